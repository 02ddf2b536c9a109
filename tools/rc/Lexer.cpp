// Tokenizer for the resource script subset: names, numbers, strings and directives.
#include "tools/rc/Lexer.h"

#include <utility>

#include "tools/rc/RcError.h"

namespace {

// Letters are tested by ASCII range, so the answer does not depend on the locale, and a byte above
// 0x7F neither starts nor continues a name.
bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Quotes a visible ASCII character and spells out the rest in hex, so a stray byte 0xE9 reads
// "byte 0xE9" in the message. The parameter is unsigned so that the shift gives an index from 0 to
// 15.
std::string Printable(unsigned char c) {
  if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 0xF];
}

}  // namespace

Lexer::Lexer(std::string source, std::string fileName)
    : m_source(std::move(source)), m_file(std::move(fileName)) {}

Token Lexer::Next() {
  if (m_peeked) {
    Token t = std::move(*m_peeked);
    m_peeked.reset();
    return t;
  }
  return Scan();
}

// The reference points into m_peeked and holds only until Next empties it. A caller that reads on
// must copy the token first.
const Token& Lexer::Peek() {
  if (!m_peeked) m_peeked = Scan();
  return *m_peeked;
}

Token Lexer::Make(TokenKind kind, std::string text, int line, bool startsLine) const {
  Token t;
  t.kind = kind;
  t.text = std::move(text);
  t.file = m_file;
  t.line = line;
  t.startsLine = startsLine;
  return t;
}

void Lexer::Fail(int line, const std::string& message) const { throw RcError(m_file, line, message); }

// Sets crossedLine when a newline is passed but does not clear it, so the value Scan puts in
// beforehand survives. A newline inside a block comment counts too, which ends a directive there.
void Lexer::SkipBlanksAndComments(bool& crossedLine) {
  const std::size_t n = m_source.size();
  while (m_pos < n) {
    const char c = m_source[m_pos];
    if (c == '\n') {
      ++m_line;
      ++m_pos;
      crossedLine = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++m_pos;
    } else if (c == '/' && m_pos + 1 < n && m_source[m_pos + 1] == '/') {
      while (m_pos < n && m_source[m_pos] != '\n') ++m_pos;
    } else if (c == '/' && m_pos + 1 < n && m_source[m_pos + 1] == '*') {
      // Kept because m_line moves on inside the comment; the error names the line where the
      // comment opened.
      const int startLine = m_line;
      m_pos += 2;
      for (;;) {
        if (m_pos + 1 >= n) Fail(startLine, "unterminated comment");
        if (m_source[m_pos] == '*' && m_source[m_pos + 1] == '/') break;
        if (m_source[m_pos] == '\n') {
          ++m_line;
          crossedLine = true;
        }
        ++m_pos;
      }
      m_pos += 2;
    } else {
      return;
    }
  }
}

Token Lexer::Scan() {
  // The first token of a file counts as starting a line, although no newline precedes it. Without
  // this a '#' on the first line would be refused.
  bool crossedLine = m_atFileStart;
  m_atFileStart = false;
  SkipBlanksAndComments(crossedLine);
  const int line = m_line;
  // The position stays at the end, so further calls return End again.
  if (m_pos >= m_source.size()) return Make(TokenKind::End, {}, line, true);

  const char c = m_source[m_pos];
  if (IsNameStart(c)) {
    const std::size_t start = m_pos;
    while (m_pos < m_source.size() && IsNameChar(m_source[m_pos])) ++m_pos;
    return Make(TokenKind::Identifier, m_source.substr(start, m_pos - start), line, crossedLine);
  }
  if (IsDigit(c)) {
    // Letters are taken along with the digits, so "12ab" is refused as one malformed number and
    // not split into 12 and a name.
    const std::size_t start = m_pos;
    while (m_pos < m_source.size() && IsNameChar(m_source[m_pos])) ++m_pos;
    std::string spelling = m_source.substr(start, m_pos - start);
    // A trailing L (long) is allowed, as C headers and scripts write it.
    if (spelling.size() > 1 && (spelling.back() == 'L' || spelling.back() == 'l')) spelling.pop_back();
    const bool hex = spelling.size() > 2 && spelling[0] == '0' && (spelling[1] == 'x' || spelling[1] == 'X');
    // A leading zero means octal to a C++ compiler reading the same header.
    if (!hex && spelling.size() > 1 && spelling[0] == '0')
      Fail(line, "number '" + spelling + "' has a leading zero; write it in decimal or hex");
    std::uint64_t value = 0;
    for (std::size_t i = hex ? 2 : 0; i < spelling.size(); ++i) {
      const int digit = hex ? HexValue(spelling[i]) : (IsDigit(spelling[i]) ? spelling[i] - '0' : -1);
      if (digit < 0) Fail(line, "malformed number '" + spelling + "'");
      value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
      // Tested after each digit, so value is at most 0xFFFFFFFF before the next multiplication and
      // the 64-bit sum cannot wrap. 4294967295 passes and 4294967296 fails.
      if (value > 0xFFFFFFFFu) Fail(line, "number '" + spelling + "' does not fit in 32 bits");
    }
    Token t = Make(TokenKind::Number, spelling, line, crossedLine);
    t.number = static_cast<std::uint32_t>(value);
    return t;
  }
  if (c == '"') {
    const std::size_t start = ++m_pos;
    for (;;) {
      if (m_pos >= m_source.size() || m_source[m_pos] == '\n') Fail(line, "unterminated string literal");
      const char d = m_source[m_pos];
      if (d == '\\') {
        // Steps over the escaped character so that \" does not end the literal. A newline is not
        // skipped, so the loop still reports the unterminated string.
        if (m_pos + 1 < m_source.size() && m_source[m_pos + 1] != '\n') ++m_pos;
      } else if (d == '"') {
        // A doubled quote stands inside the literal: "a""b" gives the raw text a""b, with both
        // quotes left for the decoder.
        if (m_pos + 1 < m_source.size() && m_source[m_pos + 1] == '"') {
          ++m_pos;
        } else {
          break;
        }
      }
      ++m_pos;
    }
    Token t = Make(TokenKind::String, m_source.substr(start, m_pos - start), line, crossedLine);
    // The closing quote is passed only after the text was cut out, since the length is taken from
    // m_pos.
    ++m_pos;
    return t;
  }
  if (c == '{' || c == '}' || c == ',' || c == '(' || c == ')' || c == '|' || c == '-') {
    ++m_pos;
    return Make(TokenKind::Punctuator, std::string(1, c), line, crossedLine);
  }
  if (c == '#') {
    if (!crossedLine) Fail(line, "'#' may only open a directive at the start of a line");
    ++m_pos;
    return Make(TokenKind::Hash, "#", line, true);
  }
  Fail(line, "unexpected " + Printable(static_cast<unsigned char>(c)));
}
