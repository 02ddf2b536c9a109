// The resource script grammar: preprocessor lines for ids, then the resource statements.
#include "tools/rc/ScriptParser.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "tools/rc/Lexer.h"
#include "tools/rc/RcError.h"
#include "tools/rc/StringLiteral.h"

namespace fs = std::filesystem;

namespace {

// Limits that keep a hostile or mistaken script from exhausting memory or stack.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
constexpr std::size_t kMaxIncludeDepth = 32;
constexpr int kMaxParenDepth = 32;
constexpr std::uint32_t kMaxStringId = 0xFFFF;

bool SameWord(const std::string& a, const char* keyword) {
  std::size_t i = 0;
  for (; i < a.size() && keyword[i] != '\0'; ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != keyword[i]) return false;
  }
  return i == a.size() && keyword[i] == '\0';
}

// Keywords of the script are case-insensitive, as in the familiar syntax.
bool IsKeyword(const Token& t, const char* upperKeyword) {
  return t.kind == TokenKind::Identifier && SameWord(t.text, upperKeyword);
}

bool IsPunctuator(const Token& t, char c) {
  return t.kind == TokenKind::Punctuator && t.text.size() == 1 && t.text[0] == c;
}

bool IsBlockOpen(const Token& t) { return IsKeyword(t, "BEGIN") || IsPunctuator(t, '{'); }
bool IsBlockClose(const Token& t) { return IsKeyword(t, "END") || IsPunctuator(t, '}'); }

// Load and memory options of the 16-bit era; accepted and without effect.
bool IsMemoryOption(const Token& t) {
  for (const char* option : {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL"}) {
    if (IsKeyword(t, option)) return true;
  }
  return false;
}

std::string Describe(const Token& t) {
  switch (t.kind) {
    case TokenKind::End: return "end of file";
    case TokenKind::String: return "a string";
    case TokenKind::Hash: return "'#'";
    default: return "'" + t.text + "'";
  }
}

[[noreturn]] void Fail(const Token& at, const std::string& message) { throw RcError(at.file, at.line, message); }

std::string ReadWholeFile(const fs::path& file, const std::string& shownName) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) throw RcError(shownName, 0, "cannot read file: " + ec.message());
  if (size > kMaxFileBytes) throw RcError(shownName, 0, "file is larger than 16 MiB");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RcError(shownName, 0, "cannot open file");
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) throw RcError(shownName, 0, "cannot read file");
  return text;
}

class Parser {
 public:
  explicit Parser(const std::vector<fs::path>& includeDirs) : m_includeDirs(includeDirs) {}

  void PushFile(const fs::path& file) {
    const std::string shown = file.string();
    auto source = std::make_unique<Source>(Source{Lexer(ReadWholeFile(file, shown), shown), file.parent_path(),
                                                  Identity(file)});
    m_sources.push_back(std::move(source));
  }

  void PushText(std::string text, const std::string& name) {
    m_sources.push_back(std::make_unique<Source>(Source{Lexer(std::move(text), name), std::nullopt, std::nullopt}));
  }

  ResourceScript Run() {
    for (Token t = Next(); t.kind != TokenKind::End; t = Next()) Statement(t);
    ResourceScript script;
    for (auto& [id, entry] : m_strings) script.strings.push_back(std::move(entry));
    return script;
  }

 private:
  struct Source {
    Lexer lexer;
    std::optional<fs::path> dir;       // where quoted includes are looked up first
    std::optional<fs::path> identity;  // for #pragma once
  };

  static std::optional<fs::path> Identity(const fs::path& file) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(file, ec);
    if (ec) return std::nullopt;
    return canonical;
  }

  // The next token of the statement grammar: directives are carried out as
  // they come and the end of an included file continues the includer.
  Token Next() {
    if (m_peeked) {
      Token t = std::move(*m_peeked);
      m_peeked.reset();
      return t;
    }
    for (;;) {
      Lexer& lexer = m_sources.back()->lexer;
      Token t = lexer.Next();
      if (t.kind == TokenKind::End && m_sources.size() > 1) {
        m_sources.pop_back();
        continue;
      }
      if (t.kind == TokenKind::Hash) {
        Directive(lexer, t);
        continue;
      }
      return t;
    }
  }

  const Token& Peek() {
    if (!m_peeked) m_peeked = Next();
    return *m_peeked;
  }

  // ---- Preprocessor lines --------------------------------------------------

  static bool MoreOnLine(Lexer& lexer) {
    const Token& t = lexer.Peek();
    return t.kind != TokenKind::End && !t.startsLine;
  }

  static Token TakeOnLine(Lexer& lexer, const Token& anchor, const std::string& expected) {
    if (!MoreOnLine(lexer)) Fail(anchor, "expected " + expected);
    return lexer.Next();
  }

  static void EndOfLine(Lexer& lexer) {
    if (MoreOnLine(lexer)) {
      const Token extra = lexer.Next();
      Fail(extra, "unexpected " + Describe(extra) + " at the end of the directive");
    }
  }

  void Directive(Lexer& lexer, const Token& hash) {
    const Token name = TakeOnLine(lexer, hash, "a directive name after '#'");
    if (name.kind == TokenKind::Identifier && name.text == "include") {
      const Token file = TakeOnLine(lexer, name, "a quoted file name after #include");
      if (file.kind != TokenKind::String || file.text.empty()) Fail(file, "expected a quoted file name after #include");
      EndOfLine(lexer);
      Include(file);
    } else if (name.kind == TokenKind::Identifier && name.text == "define") {
      Define(lexer, name);
    } else if (name.kind == TokenKind::Identifier && name.text == "pragma") {
      Pragma(lexer, name);
    } else {
      Fail(name, "unsupported directive #" + name.text);
    }
  }

  void Include(const Token& fileToken) {
    if (m_sources.size() >= kMaxIncludeDepth) Fail(fileToken, "#include nested too deeply");
    const fs::path wanted(fileToken.text);
    std::vector<fs::path> candidates;
    if (wanted.is_absolute()) {
      candidates.push_back(wanted);
    } else {
      if (const auto& dir = m_sources.back()->dir) candidates.push_back(*dir / wanted);
      for (const fs::path& dir : m_includeDirs) candidates.push_back(dir / wanted);
    }
    for (const fs::path& candidate : candidates) {
      std::error_code ec;
      if (!fs::is_regular_file(candidate, ec)) continue;
      const std::optional<fs::path> identity = Identity(candidate);
      if (identity && m_onceFiles.count(*identity)) return;
      PushFile(candidate);
      return;
    }
    Fail(fileToken, "cannot find include file \"" + fileToken.text + "\"");
  }

  void Define(Lexer& lexer, const Token& directive) {
    const Token name = TakeOnLine(lexer, directive, "a name after #define");
    if (name.kind != TokenKind::Identifier) Fail(name, "expected a name after #define, found " + Describe(name));
    const std::uint32_t value = DefineValue(lexer, name, 0);
    EndOfLine(lexer);
    const auto [it, inserted] = m_defines.emplace(name.text, value);
    if (!inserted && it->second != value) Fail(name, "'" + name.text + "' redefined with a different value");
  }

  // A number, a name defined before, or either in parentheses.
  std::uint32_t DefineValue(Lexer& lexer, const Token& anchor, int depth) {
    const Token t = TakeOnLine(lexer, anchor, "a value for '" + anchor.text + "'");
    if (t.kind == TokenKind::Number) return t.number;
    if (t.kind == TokenKind::Identifier) return Lookup(t);
    if (IsPunctuator(t, '(')) {
      if (depth >= kMaxParenDepth) Fail(t, "parentheses nested too deeply");
      const std::uint32_t value = DefineValue(lexer, anchor, depth + 1);
      const Token close = TakeOnLine(lexer, t, "')'");
      if (!IsPunctuator(close, ')')) Fail(close, "expected ')', found " + Describe(close));
      return value;
    }
    Fail(t, "expected a number or a defined name, found " + Describe(t));
  }

  std::uint32_t Lookup(const Token& name) const {
    const auto it = m_defines.find(name.text);
    if (it == m_defines.end()) Fail(name, "'" + name.text + "' is not defined");
    return it->second;
  }

  void Pragma(Lexer& lexer, const Token& directive) {
    const Token name = TakeOnLine(lexer, directive, "a pragma name");
    if (name.kind == TokenKind::Identifier && name.text == "once") {
      EndOfLine(lexer);
      if (const auto& identity = m_sources.back()->identity) m_onceFiles.insert(*identity);
      return;
    }
    if (name.kind != TokenKind::Identifier || name.text != "code_page") Fail(name, "unsupported #pragma " + name.text);
    const Token open = TakeOnLine(lexer, name, "'(' after code_page");
    if (!IsPunctuator(open, '(')) Fail(open, "expected '(' after code_page");
    const Token page = TakeOnLine(lexer, open, "a code page number");
    const Token close = TakeOnLine(lexer, page, "')'");
    if (!IsPunctuator(close, ')')) Fail(close, "expected ')' after the code page");
    EndOfLine(lexer);
    if (page.kind == TokenKind::Number && page.number == 65001) {
      m_codePage = ScriptCodePage::Utf8;
    } else if (page.kind == TokenKind::Number && page.number == 1252) {
      m_codePage = ScriptCodePage::Windows1252;
    } else {
      Fail(page, "unsupported code page " + page.text + "; use 1252 or 65001");
    }
  }

  // ---- Statements ------------------------------------------------------------

  void Statement(const Token& first) {
    if (IsKeyword(first, "STRINGTABLE")) {
      StringTable(first);
      return;
    }
    if (IsBlockOpen(first) || IsBlockClose(first)) Fail(first, "unexpected " + Describe(first));
    // Named resources (name TYPE ...) get their parsers here as they are added.
    if (first.kind == TokenKind::Identifier || first.kind == TokenKind::Number) {
      const Token type = Next();
      if (type.kind == TokenKind::End) Fail(type, "unexpected end of file after " + Describe(first));
      Fail(first, "unsupported statement '" + first.text + " " + (type.kind == TokenKind::String ? "\"...\"" : type.text) + "'");
    }
    Fail(first, "unexpected " + Describe(first));
  }

  void StringTable(const Token& keyword) {
    Token t = Next();
    while (IsMemoryOption(t)) t = Next();
    if (!IsBlockOpen(t)) Fail(t, "expected BEGIN or '{' after STRINGTABLE, found " + Describe(t));
    for (t = Next(); !IsBlockClose(t); t = Next()) {
      if (t.kind == TokenKind::End)
        Fail(t, "STRINGTABLE of line " + std::to_string(keyword.line) + " has no END");
      const std::uint32_t id = StringId(t);
      if (IsPunctuator(Peek(), ',')) Next();
      const Token text = Next();
      if (text.kind != TokenKind::String) Fail(text, "expected the text of string " + std::to_string(id) + ", found " + Describe(text));
      if (Peek().kind == TokenKind::String)
        Fail(Peek(), "adjacent string literals are not joined; write the text as one literal");
      AddString(id, t, text);
    }
  }

  std::uint32_t StringId(const Token& t) const {
    std::uint32_t id = 0;
    if (t.kind == TokenKind::Number) {
      id = t.number;
    } else if (t.kind == TokenKind::Identifier) {
      id = Lookup(t);
    } else {
      Fail(t, "expected a string id, found " + Describe(t));
    }
    if (id > kMaxStringId) Fail(t, "string id " + std::to_string(id) + " is beyond 65535");
    return id;
  }

  void AddString(std::uint32_t id, const Token& idToken, const Token& text) {
    StringResource entry;
    entry.id = id;
    try {
      entry.text = DecodeStringLiteral(text.text, m_codePage);
    } catch (const LiteralError& e) {
      Fail(text, e.what());
    }
    entry.file = idToken.file;
    entry.line = idToken.line;
    const auto [it, inserted] = m_strings.emplace(id, std::move(entry));
    if (!inserted)
      Fail(idToken, "duplicate string id " + std::to_string(id) + " (first defined at " + it->second.file + ":" +
                        std::to_string(it->second.line) + ")");
  }

  const std::vector<fs::path>& m_includeDirs;
  std::vector<std::unique_ptr<Source>> m_sources;
  std::optional<Token> m_peeked;
  std::map<std::string, std::uint32_t> m_defines;
  std::set<fs::path> m_onceFiles;
  std::map<std::uint32_t, StringResource> m_strings;
  ScriptCodePage m_codePage = ScriptCodePage::Utf8;
};

}  // namespace

ResourceScript ParseScriptFile(const fs::path& file, const std::vector<fs::path>& includeDirs) {
  Parser parser(includeDirs);
  parser.PushFile(file);
  return parser.Run();
}

ResourceScript ParseScriptText(std::string text, const std::string& name, const std::vector<fs::path>& includeDirs) {
  Parser parser(includeDirs);
  parser.PushText(std::move(text), name);
  return parser.Run();
}
