// CRtfReader: a bounded RTF reader for text, fonts, colours and the
// character and paragraph formats that the rich-edit control keeps.
#include "platform/base/CRtfReader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/CodePage.h"

namespace {

// Bounds measurements on both sides: indents and baseline offsets may go down to its negative,
// while spacing and tab stops stop at 0.
constexpr LONG kRtfReaderMaxTwips = 32760;
constexpr int kMaxUnicodeSkip = 255;
// The page FlushText falls back on when the run's own page converts its bytes to nothing.
constexpr UINT kWesternPage = 1252;

// Decides what Text does with a byte. It is part of State, so a group nested in a font table or in
// a skipped group inherits it.
enum class Destination { Body, FontTable, ColorTable, Skip };

// One font table entry, gathered piece by piece in m_font and stored by CommitFont. An absent
// charset differs from charset 0: ResolveFont then derives one from the document's page.
struct FontEntry {
  CString name;
  std::optional<BYTE> charset;
  BYTE pitchAndFamily = 0;
  UINT codePage = 0;  // from \cpg; 0 when the charset decides
};

// Everything a brace group saves and restores. OpenGroup copies the whole struct and CloseGroup
// drops the copy, so a setting that must end with its group belongs here and not in Parser.
struct State {
  Destination destination = Destination::Body;
  RichCharFormat format;
  RichParaFormat para;
  // \li and \fi are kept as read because para holds only their combination and the two words may
  // come in either order. \li720\fi-360 gives a start indent of 360 and an offset of 360 both ways
  // round.
  LONG leftIndent = 0;
  LONG firstIndent = 0;
  int font = -1;
  int unicodeSkip = 1;
};

enum class Word {
  Ansi, Mac, Pc, Pca, AnsiCodePage, DefaultFont, FontTable, ColorTable, SkippedDestination, Binary,
  Plain, Bold, Italic, Underline, UnderlineNone, Strike, StrikeDouble, Protect, Hidden, Super, Sub, NoSuperSub,
  Up, Down, Font, FontSize, Color, BackColor,
  ParagraphDefault, AlignLeft, AlignCenter, AlignRight, AlignJustify, LeftIndent, RightIndent, FirstIndent, Tab,
  SpaceBefore, SpaceAfter, TabStop,
  Unicode, UnicodeSkip, Paragraph, Line, Character,
  FontCharset, FontPitch, FontFamily, FontCodePage, Red, Green, Blue,
};

struct WordInfo {
  Word word;
  unsigned value = 0;  // the character of a Character word, the family of a FontFamily word
};

// Built once, on first use. The keys are views of string literals, so they stay valid for the life
// of the program. Lookup is case-sensitive.
const std::unordered_map<std::string_view, WordInfo>& Words() {
  static const std::unordered_map<std::string_view, WordInfo> words = [] {
    std::unordered_map<std::string_view, WordInfo> w = {
        {"ansi", {Word::Ansi}}, {"mac", {Word::Mac}}, {"pc", {Word::Pc}}, {"pca", {Word::Pca}},
        {"ansicpg", {Word::AnsiCodePage}}, {"deff", {Word::DefaultFont}}, {"fonttbl", {Word::FontTable}},
        {"colortbl", {Word::ColorTable}}, {"bin", {Word::Binary}}, {"plain", {Word::Plain}}, {"b", {Word::Bold}},
        {"i", {Word::Italic}}, {"ulnone", {Word::UnderlineNone}}, {"strike", {Word::Strike}},
        {"striked", {Word::StrikeDouble}}, {"protect", {Word::Protect}}, {"v", {Word::Hidden}},
        {"super", {Word::Super}}, {"sub", {Word::Sub}}, {"nosupersub", {Word::NoSuperSub}}, {"up", {Word::Up}},
        {"dn", {Word::Down}}, {"f", {Word::Font}}, {"fs", {Word::FontSize}}, {"cf", {Word::Color}},
        {"cb", {Word::BackColor}}, {"highlight", {Word::BackColor}}, {"pard", {Word::ParagraphDefault}},
        {"ql", {Word::AlignLeft}}, {"qc", {Word::AlignCenter}}, {"qr", {Word::AlignRight}},
        {"qj", {Word::AlignJustify}}, {"li", {Word::LeftIndent}}, {"ri", {Word::RightIndent}},
        {"fi", {Word::FirstIndent}}, {"sb", {Word::SpaceBefore}}, {"sa", {Word::SpaceAfter}},
        {"tx", {Word::TabStop}}, {"u", {Word::Unicode}}, {"uc", {Word::UnicodeSkip}}, {"par", {Word::Paragraph}},
        {"sect", {Word::Paragraph}}, {"page", {Word::Paragraph}}, {"row", {Word::Paragraph}},
        {"line", {Word::Line}}, {"tab", {Word::Tab}}, {"cell", {Word::Tab}}, {"fcharset", {Word::FontCharset}},
        {"fprq", {Word::FontPitch}}, {"cpg", {Word::FontCodePage}}, {"red", {Word::Red}},
        {"green", {Word::Green}}, {"blue", {Word::Blue}},
        {"fnil", {Word::FontFamily, 0x00}}, {"froman", {Word::FontFamily, 0x10}},
        {"fswiss", {Word::FontFamily, 0x20}}, {"fmodern", {Word::FontFamily, 0x30}},
        {"fscript", {Word::FontFamily, 0x40}}, {"fdecor", {Word::FontFamily, 0x50}},
        {"ftech", {Word::FontFamily, 0x00}}, {"fbidi", {Word::FontFamily, 0x00}},
        {"emdash", {Word::Character, 0x2014}}, {"endash", {Word::Character, 0x2013}},
        {"bullet", {Word::Character, 0x2022}}, {"lquote", {Word::Character, 0x2018}},
        {"rquote", {Word::Character, 0x2019}}, {"ldblquote", {Word::Character, 0x201C}},
        {"rdblquote", {Word::Character, 0x201D}}, {"emspace", {Word::Character, 0x2003}},
        {"enspace", {Word::Character, 0x2002}}, {"qmspace", {Word::Character, 0x2005}},
        {"zwj", {Word::Character, 0x200D}}, {"zwnj", {Word::Character, 0x200C}},
        {"ltrmark", {Word::Character, 0x200E}}, {"rtlmark", {Word::Character, 0x200F}},
    };
    // Every underline style maps to one word and so to the single CFE_UNDERLINE bit; the style
    // itself is lost.
    for (std::string_view ul : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
                                "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
                                "ulwave"})
      w.emplace(ul, WordInfo{Word::Underline});
    // Destinations whose text is not part of the document's text.
    for (std::string_view skipped :
         {"info", "stylesheet", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
          "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor", "pntext", "listtext", "xe", "tc",
          "txe", "rxe", "nonshppict", "filetbl", "revtbl", "listtable", "listoverridetable", "template",
          "bkmkstart", "bkmkend", "author", "title", "subject", "operator", "keywords", "comment", "doccomm",
          "company", "manager", "category", "creatim", "revtim", "printim", "buptim", "falt", "panose", "fldinst",
          "datafield", "objdata", "result", "themedata", "colorschememapping", "latentstyles", "datastore",
          "xmlnstbl", "rsidtbl", "generator", "pgdsctbl", "shp", "shpinst", "shptxt", "sp", "sn", "sv"})
      w.emplace(skipped, WordInfo{Word::SkippedDestination});
    return w;
  }();
  return words;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

LONG ClampTwips(std::int64_t value, LONG low) { return static_cast<LONG>(std::clamp<std::int64_t>(value, low, kRtfReaderMaxTwips)); }

// Tests a page by converting one letter. A page that fails is ignored by the callers, which keep
// the page they had.
bool IsConvertiblePage(UINT page) { return !CodePageToUtf16("A", page).empty(); }

// Reads the input in one pass. Run deals out braces, controls and plain characters; the top State
// says where they go. Body bytes collect in m_pending and reach the document through FlushText,
// while EmitUnit adds UTF-16 units directly. Whatever writes to the document must flush first, or
// text would come out of order.
class Parser {
 public:
  Parser(std::string_view input, UINT codePage, CRtfDocument& document)
      : m_in(input), m_docPage(codePage), m_doc(document) {}

  bool Run();
  bool EndedWithParagraph() const { return m_endedWithParagraph; }

 private:
  State& Top() { return m_stack.back(); }
  void OpenGroup();
  void CloseGroup();
  void ReadControl();
  void HandleWord(std::string_view name, bool hasParam, int param);
  void HandleSymbol(char c);
  void Text(BYTE byte, bool escaped = false);
  void EmitByte(BYTE byte);
  void EmitUnit(char16_t unit);
  void FlushText();
  void EndParagraph();
  void CommitFont();
  void ResolveFont(State& state);
  void ResetCharFormat(State& state);
  UINT CurrentPage();
  void SetColor(int index, bool back);

  std::string_view m_in;
  std::size_t m_pos = 0;
  UINT m_docPage;
  CRtfDocument& m_doc;
  std::vector<State> m_stack;
  // True from a '{' until the next character or control. Destination words and \* count only while
  // it holds.
  bool m_groupStart = false;
  bool m_failed = false;
  int m_skip = 0;
  int m_defaultFont = -1;
  std::map<int, FontEntry> m_fonts;
  int m_fontNumber = -1;
  FontEntry m_font;
  // An empty optional is an automatic colour, as an entry with no components gives.
  std::vector<std::optional<COLORREF>> m_colors;
  int m_rgb[3] = {0, 0, 0};
  // Tells an empty entry from black: ";" alone is automatic, "\red0\green0\blue0;" is a real
  // colour of value 0.
  bool m_rgbSet = false;
  // Bytes are held back because one character may take several of them, each written as its own
  // \'xx. They have to be converted together.
  std::string m_pending;
  RichCharFormat m_pendingFormat;
  UINT m_pendingPage = 0;
  bool m_endedWithParagraph = false;
};

bool Parser::Run() {
  // A base state below the first group, so that Top() is valid even after that group closes.
  m_stack.push_back(State{});
  ResetCharFormat(Top());
  while (m_pos < m_in.size() && !m_failed) {
    const char c = m_in[m_pos++];
    if (c == '{') {
      OpenGroup();
    } else if (c == '}') {
      CloseGroup();
      // Back at the base state means the first group has closed; whatever follows it is not read.
      if (m_stack.size() == 1) break;
    } else if (c == '\\') {
      ReadControl();
    } else if (c != '\r' && c != '\n') {
      m_groupStart = false;
      if (m_skip > 0)
        --m_skip;
      else
        Text(static_cast<BYTE>(c));
    }
  }
  // The last bytes have no later change of format to push them out.
  FlushText();
  return !m_failed;
}

void Parser::OpenGroup() {
  m_skip = 0;
  // The base state counts too: with 256 groups open the size is 257, and the next '{' fails the
  // whole read.
  if (static_cast<int>(m_stack.size()) > CRtfReader::kMaxGroupDepth) {
    m_failed = true;
    return;
  }
  // The new group starts as a copy of its parent. References from Top() do not survive this call,
  // since the vector may reallocate.
  m_stack.push_back(Top());
  m_groupStart = true;
}

void Parser::CloseGroup() {
  m_skip = 0;
  m_groupStart = false;
  // Taken before the pop, which uncovers the parent's destination.
  const Destination closing = Top().destination;
  // Stores an entry that ended without ';'. After a ';' there is nothing left to store and the
  // call only resets.
  if (closing == Destination::FontTable) CommitFont();
  if (m_stack.size() > 1) m_stack.pop_back();
  // True only on leaving the table as a whole, as the groups of single fonts lie inside a
  // FontTable parent. States that chose a font number before the table was read, usually through
  // \deff, get their face and charset now.
  if (closing == Destination::FontTable && Top().destination != Destination::FontTable)
    for (State& state : m_stack) ResolveFont(state);
}

void Parser::ReadControl() {
  if (m_pos >= m_in.size()) return;
  const char c = m_in[m_pos];
  if (!IsLetter(c)) {
    ++m_pos;
    // Runs before m_groupStart is cleared, because \* needs to see it.
    HandleSymbol(c);
    m_groupStart = false;
    return;
  }
  const std::size_t start = m_pos;
  while (m_pos < m_in.size() && IsLetter(m_in[m_pos])) ++m_pos;
  std::string_view name = m_in.substr(start, m_pos - start);
  bool negative = false;
  // A '-' belongs to the number only when a digit follows; otherwise it stays in the input as
  // text.
  if (m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && IsDigit(m_in[m_pos + 1])) {
    negative = true;
    ++m_pos;
  }
  bool hasParam = false;
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  while (m_pos < m_in.size() && IsDigit(m_in[m_pos])) {
    hasParam = true;
    // Capped at every digit, so a number of any length cannot overflow. The cap of 2^31 still lets
    // the lowest int through when negated; the positive side is clamped just below.
    value = std::min(value * 10 + (m_in[m_pos] - '0'), kLimit);
    ++m_pos;
  }
  // One space ends the control word and is part of it; a second one is text.
  if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
  if (negative) value = -value;
  const int param = static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  // An empty name matches no entry, yet the word has been consumed and still counts as one skipped
  // character.
  if (static_cast<int>(name.size()) > CRtfReader::kMaxWordLength) name = {};
  // Binary data is passed over even where it stands for a skipped character.
  if (name == "bin") {
    // Handled here, before any look at the destination, so that braces inside the raw bytes of a
    // skipped picture cannot open or close groups. The count is cut to what the input has left.
    const std::size_t count = hasParam && param > 0 ? static_cast<std::size_t>(param) : 0;
    m_pos += std::min(count, m_in.size() - m_pos);
    m_groupStart = false;
    if (m_skip > 0) --m_skip;
    return;
  }
  // A whole control word, parameter included, counts as one fallback character and has no effect.
  if (m_skip > 0) {
    --m_skip;
    m_groupStart = false;
    return;
  }
  HandleWord(name, hasParam, param);
  m_groupStart = false;
}

void Parser::HandleSymbol(char c) {
  if (c == '\'') {
    int value = -1;
    // Both digits must be there and be hex: \'e4 gives 14 * 16 + 4 = 228. Otherwise only the \' is
    // consumed and the characters after it are read as usual.
    if (m_pos + 1 < m_in.size()) {
      const int high = HexValue(m_in[m_pos]);
      const int low = HexValue(m_in[m_pos + 1]);
      if (high >= 0 && low >= 0) {
        value = high * 16 + low;
        m_pos += 2;
      }
    }
    if (m_skip > 0)
      --m_skip;
    else if (value >= 0)
      Text(static_cast<BYTE>(value), true);
    return;
  }
  if (m_skip > 0) {
    --m_skip;
    return;
  }
  switch (c) {
    case '\\':
    case '{':
    // Sent through Text rather than EmitUnit, so they join the pending bytes and also work inside
    // a font name.
    case '}': Text(static_cast<BYTE>(c)); break;
    case '~': EmitUnit(0x00A0); break;
    case '_': EmitUnit(0x2011); break;
    case '*':
      // Drops the group whole, even when the word after \* is one the table knows.
      if (m_groupStart) Top().destination = Destination::Skip;
      break;
    case '\r':
    // A backslash before a line break acts as \par. Of a CR LF pair only the CR is taken here; Run
    // passes over the LF, so just one paragraph ends.
    case '\n': EndParagraph(); break;
    case '\t': EmitUnit(u'\t'); break;
    default: break;  // optional hyphen, formula and index marks
  }
}

void Parser::HandleWord(std::string_view name, bool hasParam, int param) {
  const auto found = Words().find(name);
  if (found == Words().end()) return;
  const WordInfo info = found->second;
  State& s = Top();
  // Toggle words: \b and \b1 switch on, \b0 switches off.
  const bool on = !hasParam || param != 0;

  if (info.word == Word::SkippedDestination) {
    if (m_groupStart) s.destination = Destination::Skip;
    return;
  }
  // Stands before the remaining cases so that nothing in a skipped group can change fonts,
  // colours, pages or formats.
  if (s.destination == Destination::Skip) return;
  if (info.word == Word::FontTable || info.word == Word::ColorTable) {
    if (m_groupStart) s.destination = info.word == Word::FontTable ? Destination::FontTable : Destination::ColorTable;
    return;
  }
  if (s.destination == Destination::FontTable) {
    switch (info.word) {
      case Word::Font:
        // A new \f also closes the previous entry, so tables without a group for each font are
        // read as well.
        CommitFont();
        m_fontNumber = param;
        break;
      case Word::FontCharset: m_font.charset = static_cast<BYTE>(std::clamp(param, 0, 255)); break;
      case Word::FontPitch:
        // Pitch sits in the low bits and family in the high four, each set without touching the
        // other: \fswiss\fprq2 gives 0x22.
        m_font.pitchAndFamily = static_cast<BYTE>((m_font.pitchAndFamily & 0xF0) | (std::clamp(param, 0, 2)));
        break;
      case Word::FontFamily:
        m_font.pitchAndFamily = static_cast<BYTE>((m_font.pitchAndFamily & 0x0F) | info.value);
        break;
      case Word::FontCodePage:
        if (param > 0 && IsConvertiblePage(static_cast<UINT>(param))) m_font.codePage = static_cast<UINT>(param);
        break;
      default: break;
    }
    return;
  }
  if (s.destination == Destination::ColorTable) {
    const int component = std::clamp(param, 0, 255);
    switch (info.word) {
      case Word::Red: m_rgb[0] = component; m_rgbSet = true; break;
      case Word::Green: m_rgb[1] = component; m_rgbSet = true; break;
      case Word::Blue: m_rgb[2] = component; m_rgbSet = true; break;
      default: break;
    }
    return;
  }

  RichCharFormat& f = s.format;
  RichParaFormat& p = s.para;
  switch (info.word) {
    case Word::Ansi: break;  // the ANSI page is the one already in force
    // The document page belongs to the parser and not to the group, so it stays in force after the
    // closing brace.
    case Word::Mac: m_docPage = CP_MACCP; break;
    case Word::Pc: m_docPage = 437; break;
    case Word::Pca: m_docPage = 850; break;
    case Word::AnsiCodePage:
      if (param > 0 && IsConvertiblePage(static_cast<UINT>(param))) m_docPage = static_cast<UINT>(param);
      break;
    case Word::DefaultFont:
      m_defaultFont = param;
      // States that have not chosen a font take the default now. The table mostly comes later, in
      // which case ResolveFont finds nothing and CloseGroup repeats it.
      for (State& state : m_stack)
        if (state.font < 0) {
          state.font = param;
          ResolveFont(state);
        }
      break;
    case Word::Plain: ResetCharFormat(s); break;
    case Word::Bold: f.Set(CFE_BOLD, on); break;
    case Word::Italic: f.Set(CFE_ITALIC, on); break;
    case Word::Underline: f.Set(CFE_UNDERLINE, on); break;
    case Word::UnderlineNone: f.Set(CFE_UNDERLINE, false); break;
    case Word::Strike:
    case Word::StrikeDouble: f.Set(CFE_STRIKEOUT, on); break;
    case Word::Protect: f.Set(CFE_PROTECTED, on); break;
    case Word::Hidden: f.Set(CFE_HIDDEN, on); break;
    case Word::Super:
      // The two bits exclude each other, and \super0 clears both.
      f.Set(CFE_SUPERSCRIPT, on);
      f.Set(CFE_SUBSCRIPT, false);
      break;
    case Word::Sub:
      f.Set(CFE_SUBSCRIPT, on);
      f.Set(CFE_SUPERSCRIPT, false);
      break;
    case Word::NoSuperSub:
      f.Set(CFE_SUBSCRIPT | CFE_SUPERSCRIPT, false);
      f.offset = 0;
      break;
    case Word::Up: f.offset = ClampTwips(std::int64_t{hasParam ? param : 6} * 10, -kRtfReaderMaxTwips); break;
    case Word::Down: f.offset = ClampTwips(-std::int64_t{hasParam ? param : 6} * 10, -kRtfReaderMaxTwips); break;
    case Word::Font:
      s.font = param;
      ResolveFont(s);
      break;
    case Word::FontSize:
      // \fs24 gives 240 twips. A missing, zero or negative size leaves the height as it was.
      if (hasParam && param > 0) f.height = ClampTwips(std::int64_t{param} * 10, 1);
      break;
    case Word::Color: SetColor(hasParam ? param : 0, false); break;
    case Word::BackColor: SetColor(hasParam ? param : 0, true); break;
    case Word::ParagraphDefault:
      p = RichParaFormat{};
      // Must be reset along with the format, or the next \li or \fi would add in an indent from
      // before the \pard.
      s.leftIndent = s.firstIndent = 0;
      break;
    case Word::AlignLeft: p.alignment = PFA_LEFT; break;
    case Word::AlignCenter: p.alignment = PFA_CENTER; break;
    case Word::AlignRight: p.alignment = PFA_RIGHT; break;
    case Word::AlignJustify: p.alignment = PFA_JUSTIFY; break;
    case Word::LeftIndent:
    case Word::FirstIndent:
      (info.word == Word::LeftIndent ? s.leftIndent : s.firstIndent) = ClampTwips(param, -kRtfReaderMaxTwips);
      p.startIndent = ClampTwips(std::int64_t{s.leftIndent} + s.firstIndent, -kRtfReaderMaxTwips);
      p.offset = -s.firstIndent;
      break;
    case Word::RightIndent: p.rightIndent = ClampTwips(param, -kRtfReaderMaxTwips); break;
    case Word::SpaceBefore: p.spaceBefore = ClampTwips(param, 0); break;
    case Word::SpaceAfter: p.spaceAfter = ClampTwips(param, 0); break;
    case Word::TabStop:
      // Stops beyond the limit are dropped and the earlier ones kept.
      if (p.tabs.size() < MAX_TAB_STOPS) p.tabs.push_back(ClampTwips(param, 0));
      break;
    case Word::Unicode:
      // A NUL would end the text where the control hands it on.
      if (hasParam && param >= -32768 && param <= 65535 && param != 0) {
        EmitUnit(static_cast<char16_t>(param < 0 ? param + 65536 : param));
        m_skip = s.unicodeSkip;
      }
      break;
    case Word::UnicodeSkip: s.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip); break;
    case Word::Paragraph: EndParagraph(); break;
    case Word::Line: EmitUnit(u'\v'); break;
    case Word::Tab: EmitUnit(u'\t'); break;
    case Word::Character: EmitUnit(static_cast<char16_t>(info.value)); break;
    default: break;
  }
}

// Colours are looked up at once and not again later, unlike fonts, so the colour table has to come
// before the words that use it. An index outside the table, or an empty entry, means automatic.
void Parser::SetColor(int index, bool back) {
  RichCharFormat& f = Top().format;
  const DWORD autoBit = back ? CFE_AUTOBACKCOLOR : CFE_AUTOCOLOR;
  if (index < 0 || index >= static_cast<int>(m_colors.size()) || !m_colors[index]) {
    f.Set(autoBit, true);
    (back ? f.backColor : f.color) = 0;
    return;
  }
  f.Set(autoBit, false);
  (back ? f.backColor : f.color) = *m_colors[index];
}

void Parser::Text(BYTE byte, bool escaped) {
  switch (Top().destination) {
    case Destination::Body:
      // Raw control bytes are layout; written as \'xx they are text.
      if (byte == '\t')
        EmitUnit(u'\t');
      else if (byte >= 0x20 || (escaped && byte != 0))
        EmitByte(byte);
      break;
    case Destination::FontTable:
      if (byte == ';')
        CommitFont();
      else if (m_font.name.GetLength() < CRtfReader::kMaxFontNameLength)
        m_font.name += static_cast<char>(byte);
      break;
    case Destination::ColorTable:
      if (byte == ';') {
        // Entries are numbered by their ';' alone, so an empty one must be stored too or all later
        // indexes would shift.
        m_colors.push_back(m_rgbSet ? std::optional<COLORREF>(RGB(static_cast<BYTE>(m_rgb[0]),
                                                                  static_cast<BYTE>(m_rgb[1]),
                                                                  static_cast<BYTE>(m_rgb[2])))
                                    : std::nullopt);
        m_rgb[0] = m_rgb[1] = m_rgb[2] = 0;
        m_rgbSet = false;
      }
      break;
    case Destination::Skip: break;
  }
}

// The font's own \cpg comes first; without one, the charset in the current format decides, with
// the document page behind it.
UINT Parser::CurrentPage() {
  const State& s = Top();
  const auto found = m_fonts.find(s.font);
  if (found != m_fonts.end() && found->second.codePage != 0) return found->second.codePage;
  return RichCharsetCodePage(s.format.charset, m_docPage);
}

void Parser::EmitByte(BYTE byte) {
  const UINT page = CurrentPage();
  // Bytes are converted as one run only while page and format both stay the same.
  if (!m_pending.empty() && (m_pendingPage != page || !(m_pendingFormat == Top().format))) FlushText();
  if (m_pending.empty()) {
    m_pendingFormat = Top().format;
    m_pendingPage = page;
  }
  m_pending += static_cast<char>(byte);
  // Set with every byte, so the paragraph takes the format in force at its latest text. The index
  // needs a document with at least one paragraph.
  m_doc.Paragraph(m_doc.GetParagraphCount() - 1).format = Top().para;
  m_endedWithParagraph = false;
}

void Parser::EmitUnit(char16_t unit) {
  if (Top().destination != Destination::Body) return;
  FlushText();
  m_doc.AppendText(std::u16string_view(&unit, 1), Top().format);
  m_doc.Paragraph(m_doc.GetParagraphCount() - 1).format = Top().para;
  m_endedWithParagraph = false;
}

void Parser::FlushText() {
  if (m_pending.empty()) return;
  std::u16string text = CodePageToUtf16(m_pending, m_pendingPage);
  if (text.empty()) text = CodePageToUtf16(m_pending, kWesternPage);
  // Uses the format saved with the bytes; the one in Top() may have changed since, or its group
  // may be closed.
  m_doc.AppendText(text, m_pendingFormat);
  m_pending.clear();
}

void Parser::EndParagraph() {
  if (Top().destination != Destination::Body) return;
  FlushText();
  // The format at the paragraph's end wins, which also covers a paragraph without text. The next
  // one starts with the same format, as it holds until \pard.
  m_doc.Paragraph(m_doc.GetParagraphCount() - 1).format = Top().para;
  m_doc.AppendParagraph(Top().para);
  m_endedWithParagraph = true;
}

void Parser::CommitFont() {
  // A number used twice keeps the later entry. Without a number, what was gathered is thrown away.
  if (m_fontNumber >= 0) m_fonts[m_fontNumber] = m_font;
  m_font = FontEntry{};
  m_fontNumber = -1;
}

void Parser::ResolveFont(State& state) {
  const auto found = m_fonts.find(state.font);
  // An unknown number leaves face and charset alone; the number stays in the state and may be
  // resolved later.
  if (found == m_fonts.end()) return;
  const FontEntry& font = found->second;
  state.format.face = font.name;
  state.format.charset = font.charset ? *font.charset : CodePageToCharset(m_docPage);
  state.format.pitchAndFamily = font.pitchAndFamily;
}

void Parser::ResetCharFormat(State& state) {
  state.format = RichCharFormat{};
  state.font = m_defaultFont;
  ResolveFont(state);
}

}  // namespace

CRtfReader::CRtfReader(UINT defaultCodePage)
    : m_defaultCodePage(defaultCodePage == CP_ACP ? GetACP() : defaultCodePage) {}

bool CRtfReader::LooksLikeRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

bool CRtfReader::Read(std::string_view rtf, CRtfDocument& document, RtfScope scope) {
  document.Clear();
  if (!LooksLikeRtf(rtf)) return false;
  Parser parser(rtf, m_defaultCodePage, document);
  if (!parser.Run()) {
    document.Clear();
    return false;
  }
  // "a\par" reads as two paragraphs, the second empty. In a whole document that one goes; a
  // selection keeps it, as its mark was really selected.
  if (scope == RtfScope::WholeDocument && parser.EndedWithParagraph()) document.RemoveEmptyLastParagraph();
  document.Normalize();
  return true;
}
