/*
 * Turns a palette of colours into tab-separated decimal text and back. Parsing carries one
 * position through the text, three numbers to an entry, and stops at the first entry it cannot
 * complete.
 */
#include "dialogs/PaletteFile.h"

#include <cstdint>
#include <cstdio>

namespace {

bool IsPaletteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One unsigned decimal number after any white space; false for anything
// else and for numbers that do not fit 32 bits.
bool ReadPaletteNumber(const std::string& text, size_t& at, std::uint32_t& value) {
  while (at < text.size() && IsPaletteSpace(text[at])) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  const size_t start = at;
  std::uint64_t number = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    number = number * 10 + static_cast<std::uint64_t>(text[at] - '0');
    // Tested after each digit, so the 64-bit number cannot itself wrap.
    if (number > UINT32_MAX) return false;
    ++at;
  }
  if (at == start) return false;
  value = static_cast<std::uint32_t>(number);
  return true;
}

}  // namespace

std::string FormatPaletteFile(const COLORREF colors[kPaletteFileEntries]) {
  std::string text;
  // The longest line, three numbers of three digits with two tabs and CR LF, takes 13 characters.
  text.reserve(kPaletteFileEntries * 14);
  char line[48];
  for (int i = 0; i < kPaletteFileEntries; ++i) {
    const COLORREF c = colors[i];
    // Red is the low byte: 0x00FF8040 is written as 64, 128, 255.
    std::snprintf(line, sizeof line, "%u\t%u\t%u\r\n", static_cast<unsigned>(c & 0xFF),
                  static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
    text += line;
  }
  return text;
}

int ParsePaletteFile(const std::string& text, COLORREF colors[kPaletteFileEntries]) {
  size_t at = 0;
  for (int i = 0; i < kPaletteFileEntries; ++i) {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    if (!ReadPaletteNumber(text, at, red) || !ReadPaletteNumber(text, at, green) ||
        !ReadPaletteNumber(text, at, blue))
      return i;
    // Written after all three numbers are read; 300 (0x12C) is stored as 44 (0x2C).
    colors[i] = (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
  }
  return kPaletteFileEntries;
}
