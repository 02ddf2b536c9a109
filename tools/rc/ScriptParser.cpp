// The resource script grammar: preprocessor lines for ids, then the resource statements.
#include "tools/rc/ScriptParser.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "tools/rc/BuiltInNames.h"
#include "tools/rc/Lexer.h"
#include "tools/rc/PngToDib.h"
#include "tools/rc/RcError.h"
#include "tools/rc/StringLiteral.h"

namespace fs = std::filesystem;

namespace {

// Limits that keep a hostile or mistaken script from exhausting memory or stack.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
constexpr std::size_t kMaxIncludeDepth = 32;
// Bounds the recursion of DefineValue and of Value, where a minus sign uses up a level just as a
// parenthesis does.
constexpr int kMaxParenDepth = 32;
constexpr std::uint32_t kMaxStringId = 0xFFFF;
constexpr std::uint32_t kMaxResourceId = 0xFFFF;
constexpr int kMaxMenuDepth = 16;
constexpr int kMaxCursorSide = 256;

// Window style bits the dialog statements set by themselves.
constexpr std::uint32_t kWsPopup = 0x80000000;
constexpr std::uint32_t kWsChild = 0x40000000;
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kWsCaption = 0x00C00000;
constexpr std::uint32_t kWsBorder = 0x00800000;
constexpr std::uint32_t kWsSysMenu = 0x00080000;
constexpr std::uint32_t kWsGroup = 0x00020000;
constexpr std::uint32_t kWsTabStop = 0x00010000;
constexpr std::uint32_t kDsSetFont = 0x40;

// The messages a DLGINIT entry may name: the 16-bit numbers the familiar
// editors write, and the 32-bit ones; both are kept as the 32-bit ones.
constexpr std::uint32_t kCbAddString = 0x0143;
constexpr std::uint32_t kLbAddString = 0x0180;
constexpr std::uint32_t kCbAddString16 = 0x0403;
constexpr std::uint32_t kLbAddString16 = 0x0401;
constexpr std::size_t kMaxDlgInitBytes = 1u << 20;

// Accelerator flags.
constexpr std::uint8_t kFVirtKey = 0x01;
constexpr std::uint8_t kFNoInvert = 0x02;
constexpr std::uint8_t kFShift = 0x04;
constexpr std::uint8_t kFControl = 0x08;
constexpr std::uint8_t kFAlt = 0x10;

// Menu item flags.
constexpr std::uint32_t kMfGrayed = 0x0001;
constexpr std::uint32_t kMfDisabled = 0x0002;
constexpr std::uint32_t kMfChecked = 0x0008;
constexpr std::uint32_t kMfPopup = 0x0010;
constexpr std::uint32_t kMfMenuBarBreak = 0x0020;
constexpr std::uint32_t kMfMenuBreak = 0x0040;
constexpr std::uint32_t kMfSeparator = 0x0800;
constexpr std::uint32_t kMfHelp = 0x4000;

// The short control statements: their window class, the style they start
// from, and the bits of that style that say which kind of control it is. A
// style written in the statement is added to the default, except that a kind
// written there replaces the default kind (COMBOBOX ..., CBS_DROPDOWN is a
// drop-down, not CBS_SIMPLE | CBS_DROPDOWN).
struct ShortControl {
  // Must be in capitals, because SameWord raises only the script's word to upper case.
  const char* keyword;
  const char* className;
  std::uint32_t style;
  // A mask of 0 means that no default bits are replaced; written style bits are then only added to
  // them.
  std::uint32_t kindMask;
  bool hasText;
};
constexpr ShortControl kShortControls[] = {
    {"LTEXT", "Static", 0x0 | kWsGroup, 0x1F, true},
    {"RTEXT", "Static", 0x2 | kWsGroup, 0x1F, true},
    {"CTEXT", "Static", 0x1 | kWsGroup, 0x1F, true},
    {"PUSHBUTTON", "Button", 0x0 | kWsTabStop, 0xF, true},
    {"DEFPUSHBUTTON", "Button", 0x1 | kWsTabStop, 0xF, true},
    {"CHECKBOX", "Button", 0x2 | kWsTabStop, 0xF, true},
    {"AUTOCHECKBOX", "Button", 0x3 | kWsTabStop, 0xF, true},
    {"RADIOBUTTON", "Button", 0x4 | kWsTabStop, 0xF, true},
    {"AUTORADIOBUTTON", "Button", 0x9 | kWsTabStop, 0xF, true},
    {"GROUPBOX", "Button", 0x7, 0xF, true},
    {"EDITTEXT", "Edit", 0x0 | kWsBorder | kWsTabStop, 0x0, false},
    {"COMBOBOX", "ComboBox", 0x1 | kWsTabStop, 0x3, false},
    {"LISTBOX", "ListBox", 0x1 | kWsBorder, 0x0, false},
    {"SCROLLBAR", "ScrollBar", 0x0, 0x0, false},
};

// Window classes a CONTROL statement may name without quotes.
constexpr const char* kPredefinedClasses[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};

// Compares without regard to case by raising a alone, so keyword must already be in capitals. Both
// must end together: "MENU" matches neither "MENUITEM" nor "MEN".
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

// Words and braces are interchangeable, so a block opened with BEGIN may be closed by '}'.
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

// The place comes from the token, so a mistake in an included file is reported under that file's
// name and line.
[[noreturn]] void Fail(const Token& at, const std::string& message) { throw RcError(at.file, at.line, message); }

// Returns the bytes unchanged, for scripts as well as for sound and metafile resources. The size
// is checked before the memory is taken, and a read that yields fewer bytes than that size is an
// error, not a shorter text.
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

// A recursive-descent parser over a stack of open files. Next and Peek deliver tokens with
// directives already carried out, Statement picks a method by the resource type, and each of those
// adds its result to m_script. Push one source, then call Run once. Errors leave as RcError, so a
// failed parse returns no partial script.
class Parser {
 public:
  explicit Parser(const std::vector<fs::path>& includeDirs) : m_includeDirs(includeDirs) {}

  // The file is noted as an input before it is read. The source goes on top of the stack, so its
  // tokens come next and the file below resumes when it ends.
  void PushFile(const fs::path& file) {
    const std::string shown = file.string();
    NoteInput(shown);
    auto source = std::make_unique<Source>(Source{Lexer(ReadWholeFile(file, shown), shown), file.parent_path(),
                                                  Identity(file)});
    m_sources.push_back(std::move(source));
  }

  void PushText(std::string text, const std::string& name) {
    m_sources.push_back(std::make_unique<Source>(Source{Lexer(std::move(text), name), std::nullopt, std::nullopt}));
  }

  // Keeps one entry per spelling, in the order of first use, however often a file is included or
  // named.
  void NoteInput(const std::string& file) {
    if (std::find(m_script.inputs.begin(), m_script.inputs.end(), file) == m_script.inputs.end())
      m_script.inputs.push_back(file);
  }

  // Reads statements until the outermost source ends, then puts the lists into the id order that
  // ResourceScript promises. The strings need no sort, since the map yields them by ascending id.
  ResourceScript Run() {
    for (Token t = Next(); t.kind != TokenKind::End; t = Next()) Statement(t);
    for (auto& [id, entry] : m_strings) m_script.strings.push_back(std::move(entry));
    SortById(m_script.bitmaps);
    SortById(m_script.accelerators);
    SortById(m_script.menus);
    SortById(m_script.dialogs);
    SortById(m_script.dialogInits);
    // Runs only after the whole script is read, so a DLGINIT may stand before the dialog it fills.
    CheckDialogInits();
    SortById(m_script.cursors);
    SortById(m_script.icons);
    SortById(m_script.waves);
    SortById(m_script.enhMetaFiles);
    // Moves the result out of the parser, which is why Run is meant for a single call.
    return std::move(m_script);
  }

 private:
  // The sort is not stable, which does not matter here: Claim has already refused a second use of
  // an id within a kind.
  template <typename Resource>
  static void SortById(std::vector<Resource>& list) {
    std::sort(list.begin(), list.end(), [](const Resource& a, const Resource& b) { return a.id < b.id; });
  }

  struct Source {
    Lexer lexer;
    std::optional<fs::path> dir;       // where quoted includes are looked up first
    std::optional<fs::path> identity;  // for #pragma once
  };

  // Resolves links and dot segments, so that one file reached by two spellings gives one identity.
  // On failure there is none, and the file is simply read each time.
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
      // Only an included source is popped. The last one stays, so the end of the script can be
      // read repeatedly and m_sources.back() remains valid.
      if (t.kind == TokenKind::End && m_sources.size() > 1) {
        m_sources.pop_back();
        continue;
      }
      if (t.kind == TokenKind::Hash) {
        // Directive reads the rest of its line straight from this lexer. An #include pushes a new
        // source, and the loop then goes on with that one.
        Directive(lexer, t);
        continue;
      }
      return t;
    }
  }

  // Looking ahead can carry out directives and close or open files, so m_sources.back() may differ
  // afterwards. The reference holds until the next call of Next or of a helper that takes tokens.
  const Token& Peek() {
    if (!m_peeked) m_peeked = Next();
    return *m_peeked;
  }

  // ---- Preprocessor lines --------------------------------------------------

  static bool MoreOnLine(Lexer& lexer) {
    // Uses the lexer's own look-ahead, which does not act on directives. A token that starts a
    // line belongs to what follows and stays in the lexer for the next read.
    const Token& t = lexer.Peek();
    return t.kind != TokenKind::End && !t.startsLine;
  }

  // Anchor is the token to blame when the line ends too early; without it the error would point at
  // the following line.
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
      // Must come before Include, so that extra words on the line are reported. The look-ahead may
      // already hold the token after the directive; it stays in this lexer and is delivered once
      // the included file has ended.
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
    // Tested before the push, so at most 32 sources are open at once.
    if (m_sources.size() >= kMaxIncludeDepth) Fail(fileToken, "#include nested too deeply");
    // The name is used as written, with no escapes decoded, unlike the names of resource files,
    // which pass through Text.
    const fs::path wanted(fileToken.text);
    std::vector<fs::path> candidates;
    if (wanted.is_absolute()) {
      candidates.push_back(wanted);
    } else {
      // The directory of the including file comes first, then the include directories in their
      // given order.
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
    // Repeating a definition with the same value is accepted, so a header may be read twice.
    // "#define A 5" followed by "#define A 0x5" passes; a 6 there fails.
    const auto [it, inserted] = m_defines.emplace(name.text, value);
    if (!inserted && it->second != value) Fail(name, "'" + name.text + "' redefined with a different value");
  }

  // A number, a name defined before, or either in parentheses.
  std::uint32_t DefineValue(Lexer& lexer, const Token& anchor, int depth) {
    const Token t = TakeOnLine(lexer, anchor, "a value for '" + anchor.text + "'");
    if (t.kind == TokenKind::Number) return t.number;
    if (t.kind == TokenKind::Identifier) return Lookup(t);
    if (IsPunctuator(t, '-')) {
      if (depth >= kMaxParenDepth) Fail(t, "expression nested too deeply");
      // Unsigned subtraction wraps, so -1 is stored as 0xFFFFFFFF and the readers that want a
      // signed number cast it back.
      return 0u - DefineValue(lexer, anchor, depth + 1);
    }
    if (IsPunctuator(t, '(')) {
      if (depth >= kMaxParenDepth) Fail(t, "parentheses nested too deeply");
      const std::uint32_t value = DefineValue(lexer, anchor, depth + 1);
      const Token close = TakeOnLine(lexer, t, "')'");
      // Only a single value fits between the parentheses: (5) and (-(5)) are read, while (1 | 2)
      // stops here at the '|'.
      if (!IsPunctuator(close, ')')) Fail(close, "expected ')', found " + Describe(close));
      return value;
    }
    Fail(t, "expected a number or a defined name, found " + Describe(t));
  }

  // A name defined by the script, else one of the predefined names.
  std::uint32_t Lookup(const Token& name) const {
    // The script's own names are searched first, so a #define can replace a predefined name.
    const auto it = m_defines.find(name.text);
    if (it != m_defines.end()) return it->second;
    if (const std::optional<std::uint32_t> builtIn = BuiltInValue(name.text)) return *builtIn;
    Fail(name, "'" + name.text + "' is not defined");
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
      // One setting for the whole parse: a page chosen in an included file stays in force after
      // that file ends.
      m_codePage = ScriptCodePage::Utf8;
    } else if (page.kind == TokenKind::Number && page.number == 1252) {
      m_codePage = ScriptCodePage::Windows1252;
    } else {
      Fail(page, "unsupported code page " + page.text + "; use 1252 or 65001");
    }
  }

  // ---- Statements ------------------------------------------------------------

  void Statement(const Token& first) {
    // Handled apart because this statement starts with its keyword, while the others start with an
    // id and name their type second.
    if (IsKeyword(first, "STRINGTABLE")) {
      StringTable(first);
      return;
    }
    // BEGIN and END are identifiers to the lexer, so without this test a stray one would be taken
    // for a resource id.
    if (IsBlockOpen(first) || IsBlockClose(first)) Fail(first, "unexpected " + Describe(first));
    if (first.kind == TokenKind::Identifier || first.kind == TokenKind::Number) {
      // The id is still an unread token at this point; each method turns it into a number, so that
      // an error can name its own kind of resource.
      const Token type = Next();
      if (type.kind == TokenKind::End) Fail(type, "unexpected end of file after " + Describe(first));
      if (IsKeyword(type, "BITMAP")) return Picture(first, PictureKind::Bitmap);
      if (IsKeyword(type, "CURSOR")) return Picture(first, PictureKind::Cursor);
      if (IsKeyword(type, "ICON")) return Picture(first, PictureKind::Icon);
      if (IsKeyword(type, "WAVE")) return Wave(first);
      if (IsKeyword(type, "ENHMETAFILE")) return EnhMetaFile(first);
      if (IsKeyword(type, "ACCELERATORS")) return Accelerators(first, type);
      if (IsKeyword(type, "MENU")) return Menu(first, type);
      if (IsKeyword(type, "DIALOG")) return Dialog(first, type, false);
      if (IsKeyword(type, "DIALOGEX")) return Dialog(first, type, true);
      if (IsKeyword(type, "DLGINIT")) return DialogInit(first, type);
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
      // The comma between id and text is optional: both 5, "Open" and 5 "Open" are accepted.
      if (IsPunctuator(Peek(), ',')) Next();
      const Token text = Next();
      if (text.kind != TokenKind::String) Fail(text, "expected the text of string " + std::to_string(id) + ", found " + Describe(text));
      // C would join two literals in a row. Here the second one would otherwise be reported as a
      // bad string id, which says less about the mistake.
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
    // Zero is a valid string id, while ResourceId refuses it for the other resources.
    if (id > kMaxStringId) Fail(t, "string id " + std::to_string(id) + " is beyond 65535");
    return id;
  }

  void AddString(std::uint32_t id, const Token& idToken, const Token& text) {
    StringResource entry;
    entry.id = id;
    // The lexer leaves escapes undecoded, so decoding faults appear only here and are tied to the
    // token of the text.
    try {
      entry.text = DecodeStringLiteral(text.text, m_codePage);
    } catch (const LiteralError& e) {
      Fail(text, e.what());
    }
    entry.file = idToken.file;
    entry.line = idToken.line;
    // String ids are unique over all tables of the script, not just within one. The message takes
    // the earlier place from the map, because entry may already have been moved from.
    const auto [it, inserted] = m_strings.emplace(id, std::move(entry));
    if (!inserted)
      Fail(idToken, "duplicate string id " + std::to_string(id) + " (first defined at " + it->second.file + ":" +
                        std::to_string(it->second.line) + ")");
  }

  // ---- Helpers shared by the resource statements -----------------------------

  enum class PictureKind { Bitmap, Cursor, Icon };

  struct Where {
    std::string file;
    int line = 0;
  };

  static const char* KindName(PictureKind kind) {
    switch (kind) {
      case PictureKind::Bitmap: return "BITMAP";
      case PictureKind::Cursor: return "CURSOR";
      case PictureKind::Icon: return "ICON";
    }
    return "";
  }

  // The id of a named resource: 1 to 65535, as the integer resource names are.
  std::uint32_t ResourceId(const Token& t, const char* kind) const {
    std::uint32_t id = 0;
    if (t.kind == TokenKind::Number) {
      id = t.number;
    } else if (t.kind == TokenKind::Identifier) {
      id = Lookup(t);
    } else {
      Fail(t, std::string("expected a ") + kind + " id, found " + Describe(t));
    }
    // The upper limit matches 16-bit integer resource names. A negative number fails too, since -1
    // arrives as 4294967295.
    if (id == 0 || id > kMaxResourceId)
      Fail(t, std::string(kind) + " id " + std::to_string(id) + " is outside 1 to 65535");
    return id;
  }

  // Records id under kind, failing when the script used it before for that kind.
  void Claim(std::map<std::uint32_t, Where>& used, std::uint32_t id, const Token& at, const char* kind) {
    // Each kind has its own map, so BITMAP 5 and ICON 5 can exist side by side while a second
    // BITMAP 5 fails.
    const auto [it, inserted] = used.emplace(id, Where{at.file, at.line});
    if (!inserted)
      Fail(at, std::string("duplicate ") + kind + " id " + std::to_string(id) + " (first defined at " +
                   it->second.file + ":" + std::to_string(it->second.line) + ")");
  }

  void SkipMemoryOptions() {
    while (IsMemoryOption(Peek())) Next();
  }

  Token OpenBlock(const char* after) {
    Token t = Next();
    if (!IsBlockOpen(t)) Fail(t, std::string("expected BEGIN or '{' after ") + after + ", found " + Describe(t));
    return t;
  }

  // Takes the next token when it closes a block; a block left open at the end
  // of the file is reported there, naming the line that opened it.
  bool CloseBlock(const Token& opener, const char* what) {
    // Called as the condition of the block loops. It takes the token only when that closes the
    // block; otherwise the token is left for the loop body.
    const Token& t = Peek();
    if (t.kind == TokenKind::End)
      Fail(t, std::string(what) + " of line " + std::to_string(opener.line) + " has no END");
    if (!IsBlockClose(t)) return false;
    Next();
    return true;
  }

  void Expect(char punctuator, const std::string& context) {
    const Token t = Next();
    if (!IsPunctuator(t, punctuator))
      Fail(t, std::string("expected '") + punctuator + "' " + context + ", found " + Describe(t));
  }

  bool TakeComma() {
    // Tells the caller whether a comma was there, which many statements use to decide if an
    // optional part follows.
    if (!IsPunctuator(Peek(), ',')) return false;
    Next();
    return true;
  }

  std::string Text(const Token& literal, bool allowNul = false) {
    // Uses the code page in force at the moment of the call. The error is given the place of the
    // literal, which the decoder does not know.
    try {
      return DecodeStringLiteral(literal.text, m_codePage, allowNul);
    } catch (const LiteralError& e) {
      Fail(literal, e.what());
    }
  }

  Token TakeString(const std::string& what) {
    Token t = Next();
    if (t.kind != TokenKind::String) Fail(t, "expected " + what + ", found " + Describe(t));
    return t;
  }

  // number | name | -value | ( expression ), in 32-bit two's complement.
  std::uint32_t Value(int depth = 0) {
    const Token t = Next();
    if (t.kind == TokenKind::Number) return t.number;
    // NOT and the block words are shut out of the name lookup, so that a missing value reads as
    // "expected a number or a name" and not as an undefined name.
    const bool name = t.kind == TokenKind::Identifier && !IsKeyword(t, "NOT") && !IsBlockOpen(t) && !IsBlockClose(t);
    if (name) return Lookup(t);
    if (IsPunctuator(t, '-') || IsPunctuator(t, '(')) {
      // Checked before going deeper. The depth is handed on through Flags and StyleTerms, so mixed
      // minus signs and parentheses share one limit.
      if (depth >= kMaxParenDepth) Fail(t, "expression nested too deeply");
      // The sign applies to the next value only and wraps in 32 bits: -5 gives 0xFFFFFFFB, which
      // Coordinate reads as -5 again.
      if (IsPunctuator(t, '-')) return 0u - Value(depth + 1);
      // Inside parentheses a whole list joined by '|' is allowed and is built up from 0, so (1 |
      // 4) gives 5.
      const std::uint32_t value = Flags(0, depth + 1);
      Expect(')', "to close the expression");
      return value;
    }
    Fail(t, "expected a number or a name, found " + Describe(t));
  }

  struct StyleTerm {
    bool clear;  // written with NOT
    std::uint32_t bits;
  };

  // [NOT] value { | [NOT] value }
  std::vector<StyleTerm> StyleTerms(int depth = 0) {
    std::vector<StyleTerm> terms;
    for (;;) {
      const bool clear = IsKeyword(Peek(), "NOT");
      if (clear) Next();
      // The terms are kept as a list and not folded at once, because Control must see which bits
      // were written before it chooses the style they apply to.
      terms.push_back({clear, Value(depth)});
      if (!IsPunctuator(Peek(), '|')) return terms;
      Next();
    }
  }

  // The terms applied in order to base: NOT clears bits, the others set them.
  static std::uint32_t Apply(std::uint32_t base, const std::vector<StyleTerm>& terms) {
    // Order matters. From 0x00810000, NOT 0x00800000 leaves 0x00010000; a later term that names
    // the bit again would set it once more.
    for (const StyleTerm& term : terms) base = term.clear ? (base & ~term.bits) : (base | term.bits);
    return base;
  }

  std::uint32_t Flags(std::uint32_t base, int depth = 0) { return Apply(base, StyleTerms(depth)); }

  std::int16_t Coordinate(const char* what) {
    // A copy, not a reference: Value consumes the look-ahead token, and the error must still point
    // at the first token of the number.
    const Token where = Peek();
    // The cast turns the wrapped value back into a signed one, so 0xFFFFFFFB becomes -5. The
    // accepted range is -32768 to 32767; 65535 is refused and not turned into -1.
    const auto value = static_cast<std::int32_t>(Value());
    if (value < -32768 || value > 32767)
      Fail(where, std::string(what) + " " + std::to_string(value) + " does not fit in 16 bits");
    return static_cast<std::int16_t>(value);
  }

  std::int16_t Extent(const char* what) {
    const Token where = Peek();
    const std::int16_t value = Coordinate(what);
    // Leaves 0 to 32767 for widths and heights; zero is accepted.
    if (value < 0) Fail(where, std::string(what) + " " + std::to_string(value) + " is negative");
    return value;
  }

  std::uint16_t Word(const char* what) {
    const Token where = Peek();
    const std::uint32_t value = Value();
    // The value is compared unsigned, so a negative number is refused as well: -1 counts as
    // 4294967295.
    if (value > 0xFFFF) Fail(where, std::string(what) + " " + std::to_string(value) + " is beyond 65535");
    return static_cast<std::uint16_t>(value);
  }

  // A file a statement names: beside the script that names it, then in the
  // include directories.
  fs::path FindResourceFile(const Token& name) {
    // Decodes the literal first, so a backslash in the path is subject to the escape rules of the
    // script's strings.
    const fs::path wanted(Text(name));
    std::vector<fs::path> candidates;
    if (wanted.is_absolute()) {
      candidates.push_back(wanted);
    } else {
      // Relies on the top source being the one that named the file. Callers therefore call this
      // straight after taking the name, before any look-ahead that could end that source.
      if (const auto& dir = m_sources.back()->dir) candidates.push_back(*dir / wanted);
      for (const fs::path& dir : m_includeDirs) candidates.push_back(dir / wanted);
    }
    for (const fs::path& candidate : candidates) {
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) {
        // Only the file that was found is noted, not the places tried before it.
        NoteInput(candidate.string());
        return candidate;
      }
    }
    Fail(name, "cannot find file \"" + wanted.string() + "\"");
  }

  // ---- BITMAP, CURSOR, ICON ----------------------------------------------------

  // id BITMAP "file.png" | id ICON "file.png" | id CURSOR "file.png" hotX, hotY
  void Picture(const Token& idToken, PictureKind kind) {
    const std::uint32_t id = ResourceId(idToken, KindName(kind));
    SkipMemoryOptions();
    const Token name = TakeString(std::string("the file name of ") + KindName(kind) + " " + std::to_string(id));
    // Must precede the Peek for the hot spot below, which may leave the script that names the
    // file.
    const fs::path file = FindResourceFile(name);
    PackedDib dib;
    try {
      dib = PngFileToDib(file.string());
    } catch (const PngError& e) {
      Fail(name, e.what());
    }
    ImageResource image;
    image.id = id;
    image.width = dib.width;
    image.height = dib.height;
    image.dib = std::move(dib.bytes);
    // Bitmaps are bound only by the decoder's larger limit. The test uses the decoded size, so it
    // comes after the conversion.
    if (kind != PictureKind::Bitmap && (image.width > kMaxCursorSide || image.height > kMaxCursorSide))
      Fail(name, std::string(KindName(kind)) + " pictures are at most " + std::to_string(kMaxCursorSide) +
                     " pixels a side");
    if (kind == PictureKind::Cursor) {
      const Token& at = Peek();
      // The hot spot must stand on the line of the file name. Otherwise the number that opens the
      // next statement would be taken for a coordinate.
      if (at.kind == TokenKind::End || at.startsLine)
        Fail(name, "expected the hot spot (x, y) of cursor " + std::to_string(id) + " after its file name");
      // Copied because at refers to the look-ahead token, which the first Coordinate replaces.
      const Token where = at;
      image.hotX = Coordinate("hot spot x");
      TakeComma();
      image.hotY = Coordinate("hot spot y");
      // Coordinates count from 0, so in a 32 x 32 picture 31 is the last one allowed and 32 is
      // outside.
      if (image.hotX < 0 || image.hotY < 0 || image.hotX >= image.width || image.hotY >= image.height)
        Fail(where, "hot spot " + std::to_string(image.hotX) + ", " + std::to_string(image.hotY) +
                        " lies outside the " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                        " picture");
    } else if (kind == PictureKind::Icon) {
      // Integer division: a picture 32 wide gets 16, one 33 wide also gets 16.
      image.hotX = image.width / 2;
      image.hotY = image.height / 2;
    }
    switch (kind) {
      case PictureKind::Bitmap:
        // Each kind checks its own ids and fills its own list. The message of Claim takes id, not
        // image, which is moved away on the next line.
        Claim(m_bitmapIds, id, idToken, "BITMAP");
        m_script.bitmaps.push_back(std::move(image));
        break;
      case PictureKind::Cursor:
        Claim(m_cursorIds, id, idToken, "CURSOR");
        m_script.cursors.push_back(std::move(image));
        break;
      case PictureKind::Icon:
        Claim(m_iconIds, id, idToken, "ICON");
        m_script.icons.push_back(std::move(image));
        break;
    }
  }

  // ---- WAVE ------------------------------------------------------------------------

  // id WAVE "file.wav": the file is kept byte for byte, once it is a RIFF
  // wave whose sizes agree with the file and which has its format and data.
  void Wave(const Token& idToken) {
    FileOfKind(idToken, "WAVE", "a wave file", WaveFault, m_waveIds, m_script.waves);
  }

  // id EnhMetaFile "file.emf" (a user-defined type): kept byte for byte,
  // once it is an enhanced metafile whose records fill it exactly.
  void EnhMetaFile(const Token& idToken) {
    FileOfKind(idToken, "EnhMetaFile", "an enhanced metafile", EnhMetaFileFault, m_enhMetaFileIds,
               m_script.enhMetaFiles);
  }

  // The file statement of one kind: its id, memory options and file name;
  // the file's bytes once check finds nothing wrong with them.
  void FileOfKind(const Token& idToken, const char* kind, const char* what, const char* (*check)(const std::string&),
                  std::map<std::uint32_t, Where>& ids, std::vector<FileResource>& into) {
    const std::uint32_t id = ResourceId(idToken, kind);
    SkipMemoryOptions();
    const Token name = TakeString(std::string("the file name of ") + kind + " " + std::to_string(id));
    const fs::path file = FindResourceFile(name);
    // The resource passes through the same 16 MiB limit as a script.
    const std::string bytes = ReadWholeFile(file, file.string());
    // The check returns a phrase that completes this sentence, or nullptr when the file is
    // accepted.
    if (const char* fault = check(bytes)) Fail(name, "\"" + Text(name) + "\" is not " + what + ": " + fault);
    FileResource resource;
    resource.id = id;
    resource.bytes.assign(bytes.begin(), bytes.end());
    Claim(ids, id, idToken, kind);
    into.push_back(std::move(resource));
  }

  // What is wrong with an enhanced metafile, or nullptr when nothing is: a
  // header record first with the signature and the file's size and record
  // count, records of whole 32-bit words inside the file, the end record last.
  static const char* EnhMetaFileFault(const std::string& bytes) {
    constexpr std::uint32_t kHeader = 1;
    constexpr std::uint32_t kEndOfFile = 14;
    constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
    // The length test must come first: it guarantees that the reads at 0 and 40 here, and at 48,
    // 52 and 4 further down, lie inside the data.
    if (bytes.size() < 88 || Le32(bytes, 0) != kHeader || Le32(bytes, 40) != kSignature)
      return "no enhanced metafile header";
    if (Le32(bytes, 48) != bytes.size()) return "its size is not the file's";
    std::uint64_t records = 0;
    std::uint32_t last = 0;
    // Walks from record to record by their stated sizes. The tests inside keep each step at 8
    // bytes or more and within the file, so the loop makes progress and finishes exactly at the
    // end.
    for (std::size_t at = 0; at < bytes.size();) {
      if (bytes.size() - at < 8) return "a record header is cut short";
      const std::uint32_t size = Le32(bytes, at + 4);
      if (size < 8 || size % 4 != 0) return "a record's size is not whole words";
      // Compared with what remains, not by adding size to at, so a huge size cannot wrap round and
      // pass.
      if (size > bytes.size() - at) return "a record runs past the end";
      // The first record was already found to be a header, so this type may not appear again at a
      // later offset.
      if (at != 0 && Le32(bytes, at) == kHeader) return "a second header";
      last = Le32(bytes, at);
      ++records;
      at += size;
    }
    // The file may be long enough while its first record is not, so the record's own size is
    // tested too.
    if (Le32(bytes, 4) < 88) return "its header record is too short";
    if (records != Le32(bytes, 52)) return "its record count is not the file's";
    if (last != kEndOfFile) return "it does not end with the end record";
    return nullptr;
  }

  // Builds the number from single bytes, so neither alignment nor the machine's byte order
  // matters. It does no range check; the caller must know that at + 4 lies within bytes. The
  // unsigned cast stops bytes above 0x7F from spreading their sign.
  static std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
  }

  // What is wrong with a RIFF wave image, or nullptr when nothing is.
  static const char* WaveFault(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
      return "no RIFF WAVE header";
    // The stored size leaves out the first 8 bytes, so a file of 144 bytes must say 136. The sum
    // is made in 64 bits so that a size near the 32-bit limit does not wrap.
    if (static_cast<std::uint64_t>(Le32(bytes, 4)) + 8 != bytes.size()) return "its RIFF size is not the file's";
    bool format = false;
    bool data = false;
    for (std::size_t at = 12; at < bytes.size();) {
      if (bytes.size() - at < 8) return "a chunk header is cut short";
      const std::uint64_t size = Le32(bytes, at + 4);
      // The subtraction cannot go below zero, because the line above has made sure of the 8 header
      // bytes.
      if (size > bytes.size() - at - 8) return "a chunk runs past the end";
      if (bytes.compare(at, 4, "fmt ") == 0) {
        if (size < 16) return "its format chunk is too short";
        format = true;
      } else if (bytes.compare(at, 4, "data") == 0) {
        // Looks only at what was passed so far, so a format chunk that follows the data does not
        // help. Chunks of other names are stepped over.
        if (!format) return "its data come before its format";
        data = true;
      }
      // Chunks start at even offsets: one with 5 bytes takes 8 + 5 + 1 = 14. If the pad byte is
      // absent at the very end, at lands past the size and the loop still stops.
      at += 8 + static_cast<std::size_t>(size) + (size & 1);
    }
    if (!format) return "no format chunk";
    if (!data) return "no data chunk";
    return nullptr;
  }

  // ---- ACCELERATORS ------------------------------------------------------------

  // event, command [, type] [, options]: the event is "A", "^A", a character
  // code or a virtual key; the type ASCII (the default) or VIRTKEY.
  void Accelerators(const Token& idToken, const Token& type) {
    AcceleratorResource table;
    table.id = ResourceId(idToken, "ACCELERATORS");
    Claim(m_acceleratorIds, table.id, idToken, "ACCELERATORS");
    SkipMemoryOptions();
    OpenBlock("ACCELERATORS");
    // Maps flags and key of the entries read so far to their line, for this table only; another
    // table may use the same keys.
    std::map<std::pair<std::uint8_t, std::uint16_t>, int> seen;
    while (!CloseBlock(type, "ACCELERATORS")) {
      const Token event = Next();
      bool control = false;
      std::uint32_t key = 0;
      if (event.kind == TokenKind::String) {
        const std::string text = Text(event);
        if (text.size() == 2 && text[0] == '^') {
          const char c = text[1];
          if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            Fail(event, "\"^\" must be followed by a letter");
          control = true;
          // Turns the letter into its control code: both "^A" and "^a" give 1, "^Z" gives 26.
          key = static_cast<std::uint32_t>((c & 0x1F));
        } else if (text.size() == 1) {
          // Goes through unsigned char so that a character above 0x7F gives 128 to 255 and not a
          // huge value from sign extension.
          key = static_cast<unsigned char>(text[0]);
        } else {
          Fail(event, "an accelerator key is one character or '^' and a letter");
        }
      } else if (event.kind == TokenKind::Number || event.kind == TokenKind::Identifier) {
        key = event.kind == TokenKind::Number ? event.number : Lookup(event);
        if (key > 0xFFFF) Fail(event, "key code " + std::to_string(key) + " is beyond 65535");
      } else {
        Fail(event, "expected an accelerator key, found " + Describe(event));
      }
      Expect(',', "after the accelerator key");
      AcceleratorEntry entry;
      entry.key = static_cast<std::uint16_t>(key);
      entry.command = Word("command id");
      bool ascii = false;
      bool virtKey = false;
      for (;;) {
        // Options may be parted by commas or blanks. The comma must be taken before Peek, since
        // taking it replaces the token that option refers to.
        const bool comma = TakeComma();
        const Token& option = Peek();
        if (IsKeyword(option, "ASCII")) {
          ascii = true;
        } else if (IsKeyword(option, "VIRTKEY")) {
          virtKey = true;
        } else if (IsKeyword(option, "NOINVERT")) {
          entry.flags |= kFNoInvert;
        } else if (IsKeyword(option, "ALT")) {
          entry.flags |= kFAlt;
        } else if (IsKeyword(option, "SHIFT")) {
          entry.flags |= kFShift;
        } else if (IsKeyword(option, "CONTROL")) {
          entry.flags |= kFControl;
        } else {
          // A comma promises another option, so a trailing one is an error. Without a comma the
          // token is left in place as the start of the next entry or the END.
          if (comma) Fail(option, "expected an accelerator option, found " + Describe(option));
          break;
        }
        Next();
      }
      // Compared after the loop, so the order of the options does not matter. With neither word
      // the entry stays ASCII, which is the absence of the virtual-key flag.
      if (ascii && virtKey) Fail(event, "an accelerator is either ASCII or VIRTKEY, not both");
      if (virtKey) {
        entry.flags |= kFVirtKey;
        if (control) Fail(event, "\"^\" keys are ASCII; write VIRTKEY keys with CONTROL");
        // Letter keys' virtual codes are the capitals: "a" would be VK_NUMPAD1.
        if (event.kind == TokenKind::String && !((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
          Fail(event, "a VIRTKEY key in quotes must be a capital letter or a digit; use a VK_ name for others");
      } else if (entry.flags & (kFShift | kFControl)) {
        Fail(event, "SHIFT and CONTROL apply only to VIRTKEY accelerators");
      }
      // The command is not part of the comparison, so one key cannot be given two commands.
      // NOINVERT is masked out because it does not change which keys are pressed: F5 with and
      // without it is still a duplicate.
      const auto [it, inserted] = seen.emplace(std::make_pair(entry.flags & ~kFNoInvert, entry.key), event.line);
      if (!inserted)
        Fail(event, "the same key is already an accelerator at line " + std::to_string(it->second));
      table.entries.push_back(entry);
    }
    m_script.accelerators.push_back(std::move(table));
  }

  // ---- MENU ----------------------------------------------------------------------

  void Menu(const Token& idToken, const Token& type) {
    MenuResource menu;
    menu.id = ResourceId(idToken, "MENU");
    Claim(m_menuIds, menu.id, idToken, "MENU");
    SkipMemoryOptions();
    OpenBlock("MENU");
    menu.items = MenuItems(type, "MENU", 0);
    m_script.menus.push_back(std::move(menu));
  }

  // Reads entries up to the closing word and calls itself for each popup. Opener is the token
  // whose line is named if the END is missing.
  std::vector<MenuItemResource> MenuItems(const Token& opener, const char* what, int depth) {
    std::vector<MenuItemResource> items;
    while (!CloseBlock(opener, what)) {
      const Token keyword = Next();
      MenuItemResource item;
      if (IsKeyword(keyword, "MENUITEM")) {
        if (IsKeyword(Peek(), "SEPARATOR")) {
          Next();
          // A separator has neither text nor id nor options, so the loop goes on at once and the
          // next token must start a new entry.
          item.flags = kMfSeparator;
          items.push_back(std::move(item));
          continue;
        }
        item.text = Text(TakeString("the text of a MENUITEM"));
        Expect(',', "after the text of a MENUITEM");
        item.id = Word("menu item id");
        item.flags |= MenuOptions();
      } else if (IsKeyword(keyword, "POPUP")) {
        // The menu's own items are at depth 0, so up to 15 popups can be nested and the sixteenth
        // is refused.
        if (depth + 1 >= kMaxMenuDepth) Fail(keyword, "menus nested too deeply");
        item.text = Text(TakeString("the text of a POPUP"));
        // A popup keeps id 0. Its options come before the block, so they are read before
        // OpenBlock.
        item.flags = kMfPopup | MenuOptions();
        OpenBlock("POPUP");
        item.items = MenuItems(keyword, "POPUP", depth + 1);
      } else {
        Fail(keyword, "expected MENUITEM, POPUP or END, found " + Describe(keyword));
      }
      items.push_back(std::move(item));
    }
    return items;
  }

  // CHECKED, GRAYED, HELP, INACTIVE, MENUBARBREAK, MENUBREAK, by commas or blanks.
  std::uint32_t MenuOptions() {
    std::uint32_t flags = 0;
    for (;;) {
      // Works like the accelerator options: commas are optional, a trailing one is an error, and
      // the first token that is no option is left for the caller.
      const bool comma = TakeComma();
      const Token& option = Peek();
      if (IsKeyword(option, "CHECKED")) {
        flags |= kMfChecked;
      } else if (IsKeyword(option, "GRAYED")) {
        flags |= kMfGrayed;
      } else if (IsKeyword(option, "HELP")) {
        flags |= kMfHelp;
      } else if (IsKeyword(option, "INACTIVE")) {
        flags |= kMfDisabled;
      } else if (IsKeyword(option, "MENUBARBREAK")) {
        flags |= kMfMenuBarBreak;
      } else if (IsKeyword(option, "MENUBREAK")) {
        flags |= kMfMenuBreak;
      } else {
        if (comma) Fail(option, "expected a menu item option, found " + Describe(option));
        return flags;
      }
      Next();
    }
  }

  // ---- DIALOG, DIALOGEX ------------------------------------------------------------

  void Dialog(const Token& idToken, const Token& type, bool extended) {
    const char* kind = extended ? "DIALOGEX" : "DIALOG";
    DialogResource dialog;
    dialog.id = ResourceId(idToken, kind);
    // DIALOG and DIALOGEX share one set of ids, since both end up in the same list.
    Claim(m_dialogIds, dialog.id, idToken, "DIALOG");
    dialog.extended = extended;
    SkipMemoryOptions();
    dialog.x = Coordinate("x");
    Expect(',', "after the dialog's x");
    dialog.y = Coordinate("y");
    Expect(',', "after the dialog's y");
    dialog.cx = Extent("width");
    Expect(',', "after the dialog's width");
    dialog.cy = Extent("height");
    // Only DIALOGEX has a help id here. In a plain DIALOG the comma is not taken, and the option
    // loop below reports it.
    if (extended && TakeComma()) dialog.helpId = Value();
    // Defaults for a dialog without a STYLE line. Weight and character set are also changed only
    // by the extended form of FONT.
    dialog.style = kWsPopup | kWsBorder | kWsSysMenu;
    dialog.weight = 400;
    dialog.charSet = 1;
    bool hasCaption = false;
    for (;;) {
      const Token& t = Peek();
      // The opening word is only looked at, because OpenBlock takes it after the loop.
      if (IsBlockOpen(t)) break;
      const Token option = Next();
      if (IsKeyword(option, "STYLE")) {
        // Starts from 0, so a written STYLE replaces the default popup, border and system menu
        // bits instead of adding to them.
        dialog.style = Flags(0);
      } else if (IsKeyword(option, "EXSTYLE")) {
        dialog.exStyle = Flags(0);
      } else if (IsKeyword(option, "CAPTION")) {
        dialog.caption = Text(TakeString("the caption text"));
        hasCaption = true;
      } else if (IsKeyword(option, "MENU")) {
        dialog.menuId = ResourceId(Next(), "MENU");
      } else if (IsKeyword(option, "CLASS")) {
        dialog.className = Text(TakeString("a quoted class name"));
      } else if (IsKeyword(option, "FONT")) {
        dialog.pointSize = Word("point size");
        Expect(',', "after the point size");
        dialog.faceName = Text(TakeString("the font's face name"));
        // The extra font values are nested because each can only follow the one before: a
        // character set needs weight and italic in front of it.
        if (extended && TakeComma()) {
          dialog.weight = Word("font weight");
          if (TakeComma()) {
            dialog.italic = Value() != 0 ? 1 : 0;
            if (TakeComma()) {
              const Token where = Peek();
              const std::uint32_t charSet = Value();
              if (charSet > 0xFF) Fail(where, "character set " + std::to_string(charSet) + " is beyond 255");
              dialog.charSet = static_cast<std::uint8_t>(charSet);
            }
          }
        }
      } else {
        Fail(option, std::string("expected BEGIN or a ") + kind + " option, found " + Describe(option));
      }
    }
    // Done after the loop so that CAPTION works whether it stands before or after STYLE, which
    // overwrites the style. An empty caption counts as well.
    if (hasCaption) dialog.style |= kWsCaption;
    // Derived from the FONT line for the same reason, so a later STYLE cannot drop the bit.
    if (dialog.pointSize != 0 || !dialog.faceName.empty()) dialog.style |= kDsSetFont;
    OpenBlock(kind);
    while (!CloseBlock(type, kind)) dialog.controls.push_back(Control(extended));
    m_script.dialogs.push_back(std::move(dialog));
  }

  // Three forms are read here. CONTROL gives text, id, class, style, then place and size; the
  // short statements give text (for some), id, place, size and then an optional style; ICON is
  // like them but may leave out the size. An extended style may follow in each, and a help id
  // after it in DIALOGEX.
  DialogControlResource Control(bool extended) {
    const Token keyword = Next();
    DialogControlResource control;
    std::uint32_t base = 0;
    std::uint32_t kindMask = 0;
    bool generic = false;
    bool icon = false;
    if (IsKeyword(keyword, "CONTROL")) {
      generic = true;
    } else if (IsKeyword(keyword, "ICON")) {
      icon = true;
      control.className = "Static";
      base = 0x3;  // SS_ICON
      kindMask = 0x1F;
    } else {
      const ShortControl* form = nullptr;
      for (const ShortControl& candidate : kShortControls) {
        if (IsKeyword(keyword, candidate.keyword)) form = &candidate;
      }
      if (!form) Fail(keyword, "expected a control statement or END, found " + Describe(keyword));
      control.className = form->className;
      base = form->style;
      kindMask = form->kindMask;
      // Edit, combo, list and scroll bar statements begin with the id, so reading a text there
      // would swallow it.
      if (form->hasText) ControlText(control);
    }
    if (generic || icon) ControlText(control);
    control.id = ControlId(extended);
    if (generic) {
      Expect(',', "after the control id");
      control.className = ClassName();
      Expect(',', "after the class name");
      control.style = Flags(0) | kWsChild | kWsVisible;
    }
    Expect(',', "before the control's x");
    control.x = Coordinate("x");
    Expect(',', "after the control's x");
    control.y = Coordinate("y");
    bool size = !icon;
    // For an icon, a comma after y is the sign that width and height follow. Without it both stay
    // 0.
    if (icon) size = TakeComma();
    if (size) {
      // The icon's comma was already taken by the test above, so only the other forms still expect
      // one.
      if (!icon) Expect(',', "after the control's y");
      control.cx = Extent("width");
      Expect(',', "after the control's width");
      control.cy = Extent("height");
    }
    if (generic) {
      if (TakeComma()) {
        control.exStyle = Flags(0);
        if (extended && TakeComma()) control.helpId = Value();
      }
      return control;
    }
    std::uint32_t style = base;
    // An icon without a size has no comma left to take, so it cannot carry a style either.
    if (size && TakeComma()) {
      const std::vector<StyleTerm> terms = StyleTerms();
      std::uint32_t written = 0;
      for (const StyleTerm& term : terms) {
        // Bits after NOT are left out: removing a bit is not a choice of another kind.
        if (!term.clear) written |= term.bits;
      }
      // For COMBOBOX the start is 0x10001. CBS_DROPDOWN (2) falls in the mask 0x3, so the default
      // 1 is cleared and the result is 0x10002. A style outside the mask leaves the default kind
      // alone.
      if (written & kindMask) style &= ~kindMask;
      style = Apply(style, terms);
      if (TakeComma()) {
        control.exStyle = Flags(0);
        if (extended && TakeComma()) control.helpId = Value();
      }
    }
    control.style = style | kWsChild | kWsVisible;
    return control;
  }

  void ControlText(DialogControlResource& control) {
    // A quoted text is stored as text; a number or name in its place is the id of a picture, from
    // 1 to 65535. The comma after it belongs to this part, so the caller goes straight on to the
    // id.
    const Token t = Peek();
    if (t.kind == TokenKind::String) {
      Next();
      control.text = Text(t);
    } else {
      control.imageId = ResourceId(Next(), "picture");
      control.hasImageId = true;
    }
    Expect(',', "after the control text");
  }

  std::int32_t ControlId(bool extended) {
    const Token where = Peek();
    const std::uint32_t value = Value();
    // DIALOG stores 16-bit ids; -1 is the usual id of controls nobody addresses.
    if (!extended && value > 0xFFFF && value != 0xFFFFFFFFu)
      Fail(where, "control id " + std::to_string(value) + " does not fit in 16 bits; use DIALOGEX");
    // In 16 bits 65535 and -1 are the same id, so both are stored as -1. In DIALOGEX the ids have
    // 32 bits and 65535 stays as it is.
    if (!extended && value == 0xFFFF) return -1;
    return static_cast<std::int32_t>(value);
  }

  std::string ClassName() {
    const Token t = Next();
    if (t.kind == TokenKind::String) {
      // A quoted name is kept as written, whether or not it is one of the predefined classes.
      std::string name = Text(t);
      if (name.empty()) Fail(t, "a control's class name is empty");
      return name;
    }
    if (t.kind == TokenKind::Identifier) {
      // An unquoted name matches in any case, but the table's spelling is returned: both BUTTON
      // and button give "Button".
      for (const char* name : kPredefinedClasses) {
        std::string upper(name);
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (IsKeyword(t, upper.c_str())) return name;
      }
    }
    Fail(t, "expected a class name, found " + Describe(t));
  }


  // ---- DLGINIT ---------------------------------------------------------------

  // The initial list strings of a dialog's combo and list boxes, in the
  // familiar raw form: a run of 16-bit words and string bytes holding, per
  // string, the control id, the message, the byte count as two words, the
  // bytes with their NUL, and a 0 word at the end.
  void DialogInit(const Token& idToken, const Token& type) {
    DialogInitResource init;
    init.id = ResourceId(idToken, "DLGINIT");
    Claim(m_dialogInitIds, init.id, idToken, "DLGINIT");
    SkipMemoryOptions();
    OpenBlock("DLGINIT");
    // The entries are first joined into one run of bytes, because the script may split words and
    // strings as it likes. DecodeDialogInit then reads the structure from that run.
    std::string bytes;
    while (!CloseBlock(type, "DLGINIT")) {
      const Token where = Peek();
      if (where.kind == TokenKind::String) {
        // NULs must be allowed, since each string of this form carries its own terminator, as in
        // "One\000".
        bytes += Text(Next(), true);
      } else {
        const std::uint32_t value = Value();
        if (value > 0xFFFF) Fail(where, "DLGINIT value " + std::to_string(value) + " does not fit in 16 bits");
        // Low byte first: 0x403 is appended as 03 and then 04, the order in which DecodeDialogInit
        // puts words together again.
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
      }
      // Tested after each addition, so the run exceeds the limit by no more than one item.
      if (bytes.size() > kMaxDlgInitBytes) Fail(where, "DLGINIT data is larger than 1 MiB");
      TakeComma();
    }
    DecodeDialogInit(bytes, idToken, init);
    m_script.dialogInits.push_back(std::move(init));
  }

  // Takes the run apart into entries. All errors point at the DLGINIT's id, since the joined bytes
  // no longer know their lines.
  static void DecodeDialogInit(const std::string& bytes, const Token& at, DialogInitResource& init) {
    std::size_t pos = 0;
    const auto word = [&](const char* what) -> std::uint32_t {
      // pos does not pass the end of the data, so the subtraction cannot wrap; a single odd byte
      // left over is also caught here.
      if (bytes.size() - pos < 2) Fail(at, std::string("DLGINIT data ends inside ") + what);
      const std::uint32_t value = static_cast<unsigned char>(bytes[pos]) |
                                  static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + 1])) << 8;
      pos += 2;
      return value;
    };
    for (;;) {
      const std::uint32_t control = word("a control id");
      if (control == 0) break;
      const std::uint32_t message = word("a message");
      const std::uint32_t low = word("a string length");
      // The low word comes first and is read in a statement of its own, which fixes the order of
      // the two reads. Words 4 and 1 would mean 0x10004 bytes.
      const std::uint32_t length = low | word("a string length") << 16;
      DialogListString entry;
      // Gives -1 the same form that ControlId uses, so that CheckDialogInits can compare the two
      // directly.
      entry.controlId = control == 0xFFFF ? -1 : static_cast<std::int32_t>(control);
      if (message == kCbAddString || message == kCbAddString16) {
        // Both spellings of a message are stored as one value, so later code has just two values
        // to tell apart.
        entry.message = kCbAddString;
      } else if (message == kLbAddString || message == kLbAddString16) {
        entry.message = kLbAddString;
      } else {
        Fail(at, "DLGINIT message " + std::to_string(message) + " of control " + std::to_string(control) +
                     " is not a combo or list box's add-string message");
      }
      // An empty string still has length 1 for its NUL, so 0 is wrong. This test also makes the
      // call of back() below valid.
      if (length == 0 || length > bytes.size() - pos)
        Fail(at, "DLGINIT string of control " + std::to_string(control) + " has a length beyond its data");
      entry.text = bytes.substr(pos, length);
      pos += length;
      if (entry.text.back() != '\0')
        Fail(at, "DLGINIT string of control " + std::to_string(control) + " does not end with its NUL");
      // The stored text is without its terminator, as DialogListString describes it.
      entry.text.pop_back();
      if (entry.text.find('\0') != std::string::npos)
        Fail(at, "DLGINIT string of control " + std::to_string(control) + " holds a NUL before its end");
      init.strings.push_back(std::move(entry));
    }
    // The 0 word must be the last thing; leftover data would point to a wrong length or a
    // misplaced 0 earlier on.
    if (pos != bytes.size()) Fail(at, "DLGINIT data goes on after its closing 0");
  }

  // Every list string needs its dialog and a control of the right class there.
  void CheckDialogInits() const {
    for (const DialogInitResource& init : m_script.dialogInits) {
      // The entry is there for each list, because DialogInit claims the id before it adds the
      // list.
      const Where& where = m_dialogInitIds.at(init.id);
      // Throws each time it is called, so the code after a failed search does not run with an end
      // iterator.
      const auto fail = [&](const std::string& message) { throw RcError(where.file, where.line, message); };
      const auto dialog = std::find_if(m_script.dialogs.begin(), m_script.dialogs.end(),
                                       [&](const DialogResource& d) { return d.id == init.id; });
      if (dialog == m_script.dialogs.end()) fail("DLGINIT " + std::to_string(init.id) + " has no dialog");
      for (const DialogListString& entry : init.strings) {
        // When several controls of the dialog share an id, the first one in the script is the one
        // tested.
        const auto control = std::find_if(dialog->controls.begin(), dialog->controls.end(),
                                          [&](const DialogControlResource& c) { return c.id == entry.controlId; });
        // Two choices are enough because DecodeDialogInit has let through only these two messages.
        const char* wanted = entry.message == kCbAddString ? "ComboBox" : "ListBox";
        if (control == dialog->controls.end())
          fail("DLGINIT " + std::to_string(init.id) + " names control " + std::to_string(entry.controlId) +
               ", which the dialog does not have");
        // The class may have been quoted in any case, so it is compared without regard to case;
        // SameWord needs its second word in capitals.
        if (!SameWord(control->className, UpperCase(wanted).c_str()))
          fail("DLGINIT " + std::to_string(init.id) + " adds a string to control " + std::to_string(entry.controlId) +
               ", which is no " + wanted);
      }
    }
  }

  static std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
  }

  // Held by reference: the caller's list must outlive the parser.
  const std::vector<fs::path>& m_includeDirs;
  // The sources are held by pointer so that a Lexer reference in use stays valid when an #include
  // makes the vector grow.
  std::vector<std::unique_ptr<Source>> m_sources;
  // The parser's own look-ahead, behind the directives. Each lexer has another one for its raw
  // tokens, and the two must not be mixed up.
  std::optional<Token> m_peeked;
  std::map<std::string, std::uint32_t> m_defines;
  // Holds resolved paths, so another spelling of a file that was marked is recognised too.
  std::set<fs::path> m_onceFiles;
  // Strings are gathered here and not in m_script, which gives both the duplicate test and the
  // final order.
  std::map<std::uint32_t, StringResource> m_strings;
  // Where each id was first used, kept per kind for the duplicate messages; CheckDialogInits also
  // takes its error places from here.
  std::map<std::uint32_t, Where> m_bitmapIds, m_cursorIds, m_iconIds, m_acceleratorIds, m_menuIds, m_dialogIds,
      m_waveIds, m_enhMetaFileIds, m_dialogInitIds;
  ResourceScript m_script;
  ScriptCodePage m_codePage = ScriptCodePage::Utf8;
};

}  // namespace

// The includeDirs reference is used only while this call runs, since the parser ends with it.
ResourceScript ParseScriptFile(const fs::path& file, const std::vector<fs::path>& includeDirs) {
  Parser parser(includeDirs);
  parser.PushFile(file);
  return parser.Run();
}

// The name is used in messages only; it is not opened, and it is not listed among the inputs.
ResourceScript ParseScriptText(std::string text, const std::string& name, const std::vector<fs::path>& includeDirs) {
  Parser parser(includeDirs);
  parser.PushText(std::move(text), name);
  return parser.Run();
}
