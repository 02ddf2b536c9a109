// Splits one resource script or header into tokens, skipping blanks and comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class TokenKind {
  End,
  Identifier,
  Number,
  String,      // text holds the raw bytes between the quotes, escapes undecoded
  Punctuator,  // one of { } , ( ) | -
  Hash,        // '#' opening a directive line
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  std::uint32_t number = 0;
  std::string file;
  int line = 0;
  bool startsLine = false;  // nothing but blanks and comments precede it on its line
};

class Lexer {
 public:
  Lexer(std::string source, std::string fileName);

  Token Next();
  const Token& Peek();
  const std::string& FileName() const { return m_file; }

 private:
  Token Scan();
  void SkipBlanksAndComments(bool& crossedLine);
  Token Make(TokenKind kind, std::string text, int line, bool startsLine) const;
  [[noreturn]] void Fail(int line, const std::string& message) const;

  std::string m_source;
  std::string m_file;
  std::size_t m_pos = 0;
  int m_line = 1;
  bool m_atFileStart = true;
  std::optional<Token> m_peeked;
};
