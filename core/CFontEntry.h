// One font as texts, documents and clipboard data name it: a face name of up
// to 32 bytes, a charset and whether a substitute stands in for it.
#pragma once

#include "platform/base/WinTypes.h"

constexpr int FontFaceNameBytes = 32;

class CFontEntry {
 public:
  CFontEntry();
  CFontEntry(const char* name, int charset, int replaced);
  CFontEntry(const CFontEntry& other) = default;
  CFontEntry& operator=(const CFontEntry& other) = default;

  // Copies at most 32 bytes of the name, never splitting a double-byte
  // character of the charset's code page, and NUL-fills the rest.
  void Set(const char* name, int charset, int replaced);
  // Same face (exact bytes) and charset; the replaced flag does not count.
  bool IsSame(const CFontEntry& other) const;
  // The face name: at most 32 bytes, since a full-length one has no
  // terminator.
  int GetFaceNameLength() const;
  bool HasFaceName(const char* name) const;

  // "Arial", charset 0, not replaced: what font lookups that find nothing
  // return.
  static const CFontEntry& Default();

  char m_FaceName[FontFaceNameBytes];
  BYTE m_Charset = 0;
  BYTE m_Replaced = 0;
};
