// Reads a TrueType font file's PostScript name, the name an EPS file
// defines the font under. The data comes from outside (a font file), so
// every offset and length is checked against the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/CString.h"

// The big-endian value of a four-letter tag; 0 for a null tag.
uint32_t TagValue(const char* tag);
uint16_t SwapBytes16(uint16_t value);
// The first byte of the table whose directory record has the tag (letter
// case counts), or null when none has or the record points outside the
// buffer. length, when given, receives the table's length.
const unsigned char* FindFontTable(const unsigned char* data, std::size_t size, const char* tag,
                                   std::size_t* length = nullptr);
// The Macintosh PostScript name (platform 1, encoding 0, language 0, name
// 6): true with name replaced by it, or false with name unchanged when
// there is none or it lies outside the 'name' table.
bool ReadPostScriptName(CString& name, const unsigned char* data, std::size_t size);
