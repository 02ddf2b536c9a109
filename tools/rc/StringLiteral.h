// Turns the raw text of a script string literal into the bytes the program stores.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// The encoding of the script text itself, as set by #pragma code_page.
enum class ScriptCodePage {
  Utf8 = 65001,         // converted to Windows-1252 bytes
  Windows1252 = 1252,   // bytes taken as they stand
};

class LiteralError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes the escapes (\n \t \r \\ \" octal \ooo, hex \xhh) and doubled
// quotes of raw, converting the script's own characters to Windows-1252.
// Throws LiteralError on an unknown escape, a value above 255, malformed
// UTF-8, a character that Windows-1252 lacks, or a NUL, which would end the
// text early in the compiled table, unless allowNul (raw data, where the
// writer spells out each string's terminator).
std::string DecodeStringLiteral(std::string_view raw, ScriptCodePage codePage, bool allowNul = false);
