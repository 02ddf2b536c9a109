// The TrueType PostScript-name reader.
#include "export/vector/TrueTypeName.h"

namespace {

// Built byte by byte, the value depends on neither alignment nor the machine's byte order.
uint32_t TrueTypeRead32(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

uint16_t TrueTypeRead16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

uint32_t TagValue(const char* tag) {
  if (tag == nullptr) return 0;
  uint32_t value = 0;
  bool ended = false;
  for (int i = 0; i < 4; ++i) {
    // A short tag is padded with blanks, as the format pads its own.
    if (!ended && tag[i] == 0) ended = true;
    // "cvt" gives 0x63767420; once the terminator is met, no later byte of the tag is read.
    value = (value << 8) | (ended ? ' ' : static_cast<unsigned char>(tag[i]));
  }
  return value;
}

uint16_t SwapBytes16(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }

// The first record with the tag decides: if its range is bad, the search ends with null.
const unsigned char* FindFontTable(const unsigned char* data, std::size_t size, const char* tag,
                                   std::size_t* length) {
  if (data == nullptr || size < 12) return nullptr;
  const uint32_t wanted = TagValue(tag);
  const std::size_t count = TrueTypeRead16(data + 4);
  // A directory that runs past the data is damage, whatever it holds.
  if (12 + 16 * count > size) return nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    // A 12-byte header comes before 16-byte records holding tag, checksum, offset and length, so
    // record 2 starts at 44.
    const std::size_t record = 12 + 16 * i;
    if (TrueTypeRead32(data + record) != wanted) continue;
    const std::size_t offset = TrueTypeRead32(data + record + 8);
    const std::size_t tableLength = TrueTypeRead32(data + record + 12);
    // Testing the offset first keeps the subtraction from wrapping below zero.
    if (offset > size || tableLength > size - offset) return nullptr;
    if (length != nullptr) *length = tableLength;
    return data + offset;
  }
  return nullptr;
}

bool ReadPostScriptName(CString& name, const unsigned char* data, std::size_t size) {
  std::size_t length = 0;
  const unsigned char* table = FindFontTable(data, size, "name", &length);
  if (table == nullptr || length < 6) return false;
  const std::size_t count = TrueTypeRead16(table + 2);
  const std::size_t storage = TrueTypeRead16(table + 4);
  // The text storage offset counts from the table's start, and the 12-byte name records follow a
  // 6-byte header.
  if (storage > length || 6 + 12 * count > length) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 6 + 12 * i;
    const unsigned char* r = table + record;
    if (TrueTypeRead16(r) != 1 || TrueTypeRead16(r + 2) != 0 || TrueTypeRead16(r + 4) != 0 ||
        TrueTypeRead16(r + 6) != 6)
      continue;
    const std::size_t textLength = TrueTypeRead16(r + 8);
    const std::size_t textOffset = storage + TrueTypeRead16(r + 10);
    // A matching record whose text lies outside the table ends the search; later records are not
    // tried.
    if (textOffset > length || textLength > length - textOffset) return false;
    // The text has no terminator, so its length is passed; being a 16-bit value, it fits an int.
    name = CString(reinterpret_cast<const char*>(table + textOffset), static_cast<int>(textLength));
    return true;
  }
  return false;
}
