// Escape decoding and the UTF-8 to Windows-1252 conversion of script strings.
#include "tools/rc/StringLiteral.h"

#include <cstdint>
#include <optional>

namespace {

// Windows-1252 0x80..0x9F; 0 marks the five positions the page leaves unassigned.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// ASCII and 0xA0 to 0xFF have the same number in both sets. The rest is looked up by position:
// U+2122 stands at index 25 and becomes 0x99. The 0 entries can't match, since code point 0 has
// already returned, and U+0081 finds nothing.
std::optional<unsigned char> ToWindows1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

std::string CodePointName(char32_t cp) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // Runs until the value is used up and there are at least four digits, so 0xE9 gives U+00E9 and
  // 0x1F600 gives U+1F600.
  for (char32_t v = cp; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
  return "U+" + digits;
}

// Reads one UTF-8 sequence starting at raw[pos]; rejects overlong forms,
// surrogates and values beyond U+10FFFF.
char32_t ReadUtf8(std::string_view raw, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(raw[pos]);
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF are continuation bytes, so
  // none of them may lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
    minimum = 0x10000;
  } else {
    throw LiteralError("malformed UTF-8 in string");
  }
  // pos + extra is the index of the last byte needed, so the loop below can't read past the end.
  if (pos + static_cast<std::size_t>(extra) >= raw.size()) throw LiteralError("malformed UTF-8 in string");
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(raw[pos + i]);
    if ((next & 0xC0) != 0x80) throw LiteralError("malformed UTF-8 in string");
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (next & 0x3F);
  }
  // The lead byte alone doesn't settle this: E0 80 AF decodes to 0x2F, below the minimum of 0x800,
  // and F4 90 80 80 to 0x110000.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    throw LiteralError("malformed UTF-8 in string");
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

int OctalDigit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects pos on the backslash and leaves it just after the escape.
unsigned char ReadEscape(std::string_view raw, std::size_t& pos) {
  if (pos + 1 >= raw.size()) throw LiteralError("string ends with a lone backslash");
  const char kind = raw[pos + 1];
  pos += 2;
  switch (kind) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case '\\': return '\\';
    case '"': return '"';
    case 'x': {
      int value = 0;
      int digits = 0;
      // Stops after two digits, unlike C++ itself, so \x41B is the byte 0x41 followed by the
      // letter B.
      for (; digits < 2 && pos < raw.size() && HexDigit(raw[pos]) >= 0; ++digits) value = value * 16 + HexDigit(raw[pos++]);
      if (digits == 0) throw LiteralError("\\x needs hex digits");
      return static_cast<unsigned char>(value);
    }
    default:
      break;
  }
  if (OctalDigit(kind) >= 0) {
    // The first digit was already taken as kind, so the loop adds at most two more. Three digits
    // can reach 511: \377 is 255 and passes, \400 is 256 and is refused.
    int value = OctalDigit(kind);
    for (int digits = 1; digits < 3 && pos < raw.size() && OctalDigit(raw[pos]) >= 0; ++digits)
      value = value * 8 + OctalDigit(raw[pos++]);
    if (value > 0xFF) throw LiteralError("octal escape exceeds 255");
    return static_cast<unsigned char>(value);
  }
  throw LiteralError(std::string("unknown escape sequence '\\") + kind + "'");
}

}  // namespace

// Each round yields exactly one output byte. Escapes name that byte directly and skip the
// conversion: \x80 stays 0x80 under either code page.
std::string DecodeStringLiteral(std::string_view raw, ScriptCodePage codePage, bool allowNul) {
  std::string out;
  std::size_t pos = 0;
  while (pos < raw.size()) {
    const auto c = static_cast<unsigned char>(raw[pos]);
    unsigned char byte = 0;
    if (c == '\\') {
      byte = ReadEscape(raw, pos);
    } else if (c == '"' && pos + 1 < raw.size() && raw[pos + 1] == '"') {
      byte = '"';
      pos += 2;
    } else if (c >= 0x80 && codePage == ScriptCodePage::Utf8) {
      const char32_t cp = ReadUtf8(raw, pos);
      const std::optional<unsigned char> mapped = ToWindows1252(cp);
      if (!mapped) throw LiteralError(CodePointName(cp) + " cannot be written in code page 1252");
      byte = *mapped;
    } else {
      // Takes ASCII, high bytes of a Windows-1252 script, and a quote that isn't doubled.
      byte = c;
      ++pos;
    }
    // Checked after decoding, so it catches \0 and \x00 as well as a raw NUL.
    if (byte == 0 && !allowNul) throw LiteralError("a NUL character would end the text early");
    out += static_cast<char>(byte);
  }
  return out;
}
