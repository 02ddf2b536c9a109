// The font entry and its bounded face-name copy.
#include "core/CFontEntry.h"

#include <cstring>

#include "platform/base/CodePage.h"

// Copies, measures and compares a face name held in a fixed 32-byte buffer. A full name has no
// terminator, so every length is taken with a bound. Set clears the buffer before copying, which
// lets IsSame compare names without leftover bytes.
CFontEntry::CFontEntry() { std::memset(m_FaceName, 0, sizeof m_FaceName); }

CFontEntry::CFontEntry(const char* name, int charset, int replaced) : CFontEntry() { Set(name, charset, replaced); }

void CFontEntry::Set(const char* name, int charset, int replaced) {
  std::memset(m_FaceName, 0, sizeof m_FaceName);
  if (name != nullptr) {
    const UINT codePage = CharsetToCodePage(static_cast<BYTE>(charset));
    // The window is one byte longer than the buffer, so a double-byte character starting at offset
    // 31 lies wholly inside it and is dropped whole: 31 + 2 exceeds 32.
    const char* end = name + strnlen(name, FontFaceNameBytes + 1);
    int used = 0;
    for (const char* p = name; p < end;) {
      const int length = CodePageCharLength(codePage, p, end);
      if (length <= 0 || used + length > FontFaceNameBytes) break;
      std::memcpy(m_FaceName + used, p, static_cast<std::size_t>(length));
      used += length;
      p += length;
    }
  }
  m_Charset = static_cast<BYTE>(charset);
  m_Replaced = static_cast<BYTE>(replaced);
}

int CFontEntry::GetFaceNameLength() const { return static_cast<int>(strnlen(m_FaceName, FontFaceNameBytes)); }

bool CFontEntry::HasFaceName(const char* name) const {
  if (name == nullptr) return false;
  const std::size_t length = static_cast<std::size_t>(GetFaceNameLength());
  // A longer argument measures 33 here, so it cannot match an entry that holds its first 32 bytes.
  return strnlen(name, FontFaceNameBytes + 1) == length && std::memcmp(m_FaceName, name, length) == 0;
}

bool CFontEntry::IsSame(const CFontEntry& other) const {
  return m_Charset == other.m_Charset && std::strncmp(m_FaceName, other.m_FaceName, sizeof m_FaceName) == 0;
}

const CFontEntry& CFontEntry::Default() {
  static const CFontEntry entry("Arial", 0, 0);
  return entry;
}
