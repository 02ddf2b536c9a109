// CPropertySectionReader: a growing memory stream holding one property's
// bytes, with a reader for its string values.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "storage/CMemoryStream.h"

// Type codes of the values a property may hold.
enum : std::uint32_t {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_LPSTR = 30,
  VT_LPWSTR = 31,
  VT_FILETIME = 64,
  VT_BLOB = 65,
  VT_BLOB_OBJECT = 70,
  VT_CF = 71,
  VT_VECTOR = 0x1000,
};

class CPropertySectionReader : public CMemoryStream {
public:
  CPropertySectionReader() : CMemoryStream(512, 64) {}

  // Reads one string value (VT_LPSTR or VT_LPWSTR) at the current position.
  // A type of 0 reads the type code from the stream first; otherwise its low
  // 12 bits are the type and no code is read. With align set the padding to
  // the next multiple of 4 is skipped as well. Returns 1 with the text, or 0
  // with the position unchanged.
  int ReadValue(CString& text, std::uint32_t type, bool align);

  // Empties the stream and starts a fresh block.
  void Reset();
  // Becomes a copy of the other's content at the other's position; the
  // other's position is kept.
  void Assign(CPropertySectionReader& other);

private:
  std::uint32_t Remaining();
  void SkipWithinData(std::uint32_t count);
};
