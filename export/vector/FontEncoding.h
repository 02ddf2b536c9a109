// The code-page tables and the glyph-name list through which both vector
// writers name the characters of a font's code page.
#pragma once

#include <cstddef>
#include <cstdint>

struct CodePagePair {
  std::uint8_t code;
  std::uint16_t unicode;
};

struct CodePageTableInfo {
  int codePage;
  const CodePagePair* pairs;
  std::size_t count;
};

struct GlyphNameEntry {
  std::uint16_t unicode;
  const char* name;  // null in the closing 0xFFFF entry
};

// The glyph-name list, closing entry included.
extern const GlyphNameEntry kGlyphNames[];
extern const std::size_t kGlyphNameCount;

// The table of one of the twelve code pages the writers know (1250 to 1258,
// 2250 to 2252), or null.
const CodePageTableInfo* CodePageTable(int codePage);

// The first listed glyph name of the character code's Unicode value in the
// code page, or null when the page has no table, the code no pair, or the
// value no name.
const char* GlyphName(int code, int codePage);
