// CPropertySectionReader: a growing memory stream holding one property's
// bytes, with a reader for its string values.
#include "storage/CPropertySectionReader.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/base/CodePage.h"

// Takes string values out of a growing memory stream, and empties or copies the whole stream. A
// length read from the data is checked against the bytes left before it sizes a buffer, and a
// failed read returns the position to where it began. The count of bytes left flushes first, so
// that the end of data is current, and gives 0 when the position is past that end.
std::uint32_t CPropertySectionReader::Remaining() {
  const std::uint32_t position = Tell();
  Flush();
  const std::uint32_t end = GetEndOfData();
  return end > position ? end - position : 0;
}

// Seeking past the data would grow the block, so padding that the data do
// not hold is skipped only as far as the data go.
void CPropertySectionReader::SkipWithinData(std::uint32_t count) {
  const std::uint32_t left = Remaining();
  Seek(Tell() + (count < left ? count : left));
}

int CPropertySectionReader::ReadValue(CString& text, std::uint32_t type, bool align) {
  const std::uint32_t start = Tell();
  auto fail = [&] {
    Seek(start);
    return 0;
  };
  if (type == 0) {
    if (Remaining() < 4) return fail();
    ReadUInt32(type);
  } else {
    // The element type of a vector can be passed as it stands: 0x101E (VT_VECTOR plus 30) becomes
    // 30, VT_LPSTR.
    type &= 0xFFF;
  }
  if (Remaining() < 4) return fail();
  std::uint32_t length = 0;
  ReadUInt32(length);
  if (length == 0) return fail();

  if (type == VT_LPSTR) {
    if (length > Remaining()) return fail();
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[length]);
    if (!bytes || Read(bytes.get(), length) != length || bytes[length - 1] != 0) return fail();
    text = CString(bytes.get());
    // A length of 5 skips 3 bytes; a length of 8 skips none.
    if (align) SkipWithinData((4 - length % 4) % 4);
    return 1;
  }
  if (type == VT_LPWSTR) {
    // The length counts 16-bit units here. Halving what is left, instead of doubling the length,
    // keeps the check from overflowing.
    if (length > Remaining() / 2) return fail();
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[std::size_t{length} * 2]);
    if (!bytes || Read(bytes.get(), length * 2) != length * 2) return fail();
    std::u16string wide(length, u'\0');
    for (std::uint32_t i = 0; i < length; ++i)
      wide[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (wide.back() != 0) return fail();
    wide.pop_back();
    const std::string narrow = Utf16ToCodePage(wide, CP_ACP);
    text = CString(narrow.c_str());
    if (align && length % 2 != 0) SkipWithinData(2);
    return 1;
  }
  return fail();
}

void CPropertySectionReader::Reset() {
  Seek(0);
  delete[] static_cast<std::uint8_t*>(SwitchBlock(512, 64));
}

void CPropertySectionReader::Assign(CPropertySectionReader& other) {
  // Without this return, Reset would empty the source before it is copied.
  if (&other == this) return;
  Reset();
  const std::uint32_t position = other.Tell();
  other.Seek(0);
  CopyFrom(other);
  other.Seek(position);
  Seek(position);
}
