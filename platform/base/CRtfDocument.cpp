// CRtfDocument: rich text as paragraphs of formatted runs, with the format
// records' conversions and the position rules between characters and bytes.
#include "platform/base/CRtfDocument.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The sizes the rich-edit control accepts: 1638 points at most.
constexpr LONG kMaxTwips = 32760;

// The effects that a first-version record can carry. FillFirstVersion cuts down to these, so
// hidden, subscript, superscript and the automatic back colour do not reach a reader of the
// smaller record.
constexpr DWORD kFirstVersionEffects =
    CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_LINK | CFE_AUTOCOLOR;

// FillSecondVersion writes one of these two weights from the bold effect. On the way back
// ApplySecondVersion takes 700 and above as bold, so a weight of 600 is kept as plain.
constexpr WORD kNormalWeight = 400;
constexpr WORD kBoldWeight = 700;

// The callers choose the lower end: 1 for a character height, 0 for paragraph spacing, -kMaxTwips
// for offsets and indents, which may be negative.
LONG ClampTwips(LONG value, LONG low) { return std::clamp(value, low, kMaxTwips); }

// cbSize alone decides whether Apply casts to the larger record, so a caller that sets the second
// version's size must pass a whole second-version record.
bool IsSecondVersion(const CHARFORMATA& cf) { return cf.cbSize == sizeof(CHARFORMAT2A); }
bool IsSecondVersion(const CHARFORMATW& cf) { return cf.cbSize == sizeof(CHARFORMAT2W); }

void CopyFace(const CString& face, char (&out)[RICHEDIT_FACESIZE]) {
  const auto length = std::min<std::size_t>(face.Str().size(), RICHEDIT_FACESIZE - 1);
  std::memcpy(out, face.c_str(), length);
  out[length] = '\0';
}

// The face is converted before it is cut, so the limit here counts UTF-16 units, where the byte
// overload counts bytes. Both keep the last element for the terminator.
void CopyFace(const CString& face, WCHAR (&out)[RICHEDIT_FACESIZE]) {
  const std::u16string wide = CodePageToUtf16(face.View(), CP_ACP);
  const auto length = std::min<std::size_t>(wide.size(), RICHEDIT_FACESIZE - 1);
  std::copy_n(wide.begin(), length, out);
  out[length] = u'\0';
}

// The array may be full to its last element with no terminator, so the search for the end is
// bounded by the array size. The wide overload below does the same.
CString FaceOf(const char (&face)[RICHEDIT_FACESIZE]) {
  return CString(std::string_view(face, strnlen(face, RICHEDIT_FACESIZE)));
}

CString FaceOf(const WCHAR (&face)[RICHEDIT_FACESIZE]) {
  std::size_t length = 0;
  while (length < RICHEDIT_FACESIZE && face[length] != u'\0') ++length;
  return CString(Utf16ToCodePage(std::u16string_view(face, length), CP_ACP));
}

// Record may also be a second-version type, as FillSecondVersion calls this first; sizeof then
// covers the larger record, so its extra fields are zeroed as well.
template <typename Record>
void FillFirstVersion(const RichCharFormat& f, Record& cf) {
  std::memset(&cf, 0, sizeof cf);
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_ALL;
  cf.dwEffects = f.effects & kFirstVersionEffects;
  cf.yHeight = f.height;
  cf.yOffset = f.offset;
  cf.crTextColor = f.color;
  cf.bCharSet = f.charset;
  cf.bPitchAndFamily = f.pitchAndFamily;
  CopyFace(f.face, cf.szFaceName);
}

template <typename Record>
void FillSecondVersion(const RichCharFormat& f, Record& cf) {
  FillFirstVersion(f, cf);
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_ALL | CFM_HIDDEN | CFM_SUBSCRIPT | CFM_BACKCOLOR | CFM_WEIGHT | CFM_UNDERLINETYPE;
  // This must follow FillFirstVersion, which has stored only the first-version effects. The weight
  // and underline type below have no fields of their own in the model and are derived from the
  // effect bits.
  cf.dwEffects = f.effects;
  cf.wWeight = f.Has(CFE_BOLD) ? kBoldWeight : kNormalWeight;
  cf.crBackColor = f.backColor;
  cf.bUnderlineType = f.Has(CFE_UNDERLINE) ? CFU_UNDERLINE : CFU_UNDERLINENONE;
}

template <typename Record>
void ApplyFirstVersion(RichCharFormat& f, const Record& cf) {
  const DWORD mask = cf.dwMask;
  // Replaces the given bits only when the record's mask names them. With CFM_BOLD in the mask and
  // no CFE_BOLD in the effects, bold is switched off; without CFM_BOLD it stays as it was.
  auto effect = [&](DWORD maskBit, DWORD bits) {
    if (mask & maskBit) f.effects = (f.effects & ~bits) | (cf.dwEffects & bits);
  };
  effect(CFM_BOLD, CFE_BOLD);
  effect(CFM_ITALIC, CFE_ITALIC);
  effect(CFM_UNDERLINE, CFE_UNDERLINE);
  effect(CFM_STRIKEOUT, CFE_STRIKEOUT);
  effect(CFM_PROTECTED, CFE_PROTECTED);
  effect(CFM_LINK, CFE_LINK);
  // CFM_COLOR governs both the colour value and the automatic flag, so a record that gives a
  // colour without CFE_AUTOCOLOR also ends the automatic colour.
  effect(CFM_COLOR, CFE_AUTOCOLOR);
  if (mask & CFM_COLOR) f.color = cf.crTextColor;
  // A height of zero or less becomes 1 twip, and 40000 becomes 32760.
  if (mask & CFM_SIZE) f.height = ClampTwips(cf.yHeight, 1);
  if (mask & CFM_OFFSET) f.offset = ClampTwips(cf.yOffset, -kMaxTwips);
  if (mask & CFM_FACE) {
    f.face = FaceOf(cf.szFaceName);
    f.pitchAndFamily = cf.bPitchAndFamily;
  }
  if (mask & CFM_CHARSET) f.charset = cf.bCharSet;
}

template <typename Record>
void ApplySecondVersion(RichCharFormat& f, const Record& cf) {
  const DWORD mask = cf.dwMask;
  auto effect = [&](DWORD maskBit, DWORD bits) {
    if (mask & maskBit) f.effects = (f.effects & ~bits) | (cf.dwEffects & bits);
  };
  effect(CFM_HIDDEN, CFE_HIDDEN);
  // Both bits are replaced together, so they exclude each other as the record does: applying
  // superscript to subscript text clears the subscript bit.
  effect(CFM_SUBSCRIPT, CFE_SUBSCRIPT | CFE_SUPERSCRIPT);
  effect(CFM_BACKCOLOR, CFE_AUTOBACKCOLOR);
  if (mask & CFM_BACKCOLOR) f.backColor = cf.crBackColor;
  // The weight speaks for bold only when the bold bit itself is not given.
  if ((mask & CFM_WEIGHT) && !(mask & CFM_BOLD)) f.Set(CFE_BOLD, cf.wWeight >= kBoldWeight);
}

int RunLength(const RichTextRun& run) { return static_cast<int>(run.text.size()); }

int ParagraphLength(const RichTextParagraph& paragraph) {
  int length = 0;
  for (const RichTextRun& run : paragraph.runs) length += RunLength(run);
  return length;
}

// Code units in the character that starts at text[i].
std::size_t CharUnits(std::u16string_view text, std::size_t i) {
  const char16_t c = text[i];
  // A high surrogate counts as two units only when a low one follows. A lone surrogate counts as
  // one, so a walk over the text still moves on and does not read past the end.
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) return 2;
  return 1;
}

int ByteLengthOf(std::u16string_view character, UINT codePage) {
  return static_cast<int>(Utf16ToCodePage(character, codePage).size());
}

// The mask bits under which two formats agree.
DWORD SameCharFields(const RichCharFormat& a, const RichCharFormat& b) {
  DWORD mask = 0;
  constexpr DWORD kPlainEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED |
                                  CFE_LINK | CFE_HIDDEN;
  // The XOR marks the effects that differ and its complement those that agree. For bold italic
  // against bold, only the italic bit differs, so CFM_ITALIC is left out and CFM_BOLD stays.
  mask |= kPlainEffects & ~(a.effects ^ b.effects);  // these effect bits equal their mask bits
  if (((a.effects ^ b.effects) & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT)) == 0) mask |= CFM_SUBSCRIPT;
  // Two automatic colours agree whatever values are stored beside the flag; an automatic and an
  // explicit colour differ even when the values are equal. The back colour follows the same rule.
  if (a.Has(CFE_AUTOCOLOR) == b.Has(CFE_AUTOCOLOR) && (a.Has(CFE_AUTOCOLOR) || a.color == b.color)) mask |= CFM_COLOR;
  if (a.Has(CFE_AUTOBACKCOLOR) == b.Has(CFE_AUTOBACKCOLOR) && (a.Has(CFE_AUTOBACKCOLOR) || a.backColor == b.backColor))
    mask |= CFM_BACKCOLOR;
  if (a.height == b.height) mask |= CFM_SIZE;
  if (a.offset == b.offset) mask |= CFM_OFFSET;
  if (a.face == b.face && a.pitchAndFamily == b.pitchAndFamily) mask |= CFM_FACE;
  if (a.charset == b.charset) mask |= CFM_CHARSET;
  // FillSecondVersion derives the weight and the underline type from these effects, so they agree
  // exactly when the effects do.
  if (a.Has(CFE_BOLD) == b.Has(CFE_BOLD)) mask |= CFM_WEIGHT;
  if (a.Has(CFE_UNDERLINE) == b.Has(CFE_UNDERLINE)) mask |= CFM_UNDERLINETYPE;
  return mask;
}

// GetParaFormat ANDs this result into the mask it reports, even for a single paragraph compared
// with itself. A field added to ToParaFormat needs a test here too, or its mask bit would be
// cleared every time.
DWORD SameParaFields(const RichParaFormat& a, const RichParaFormat& b) {
  DWORD mask = 0;
  if (a.startIndent == b.startIndent) mask |= PFM_STARTINDENT;
  if (a.rightIndent == b.rightIndent) mask |= PFM_RIGHTINDENT;
  if (a.offset == b.offset) mask |= PFM_OFFSET;
  if (a.alignment == b.alignment) mask |= PFM_ALIGNMENT;
  if (a.tabs == b.tabs) mask |= PFM_TABSTOPS;
  if (a.numbering == b.numbering) mask |= PFM_NUMBERING;
  if (a.spaceBefore == b.spaceBefore) mask |= PFM_SPACEBEFORE;
  if (a.spaceAfter == b.spaceAfter) mask |= PFM_SPACEAFTER;
  return mask;
}

}  // namespace

// DEFAULT_CHARSET names no page of its own and takes the caller's, with CP_ACP resolved to the
// actual page number. For other charsets defaultCodePage has no effect.
UINT RichCharsetCodePage(BYTE charset, UINT defaultCodePage) {
  if (charset == DEFAULT_CHARSET) return defaultCodePage == CP_ACP ? GetACP() : defaultCodePage;
  return CharsetToCodePage(charset);
}

void RichCharFormat::ToCharFormat(CHARFORMATA& cf) const { FillFirstVersion(*this, cf); }
void RichCharFormat::ToCharFormat(CHARFORMATW& cf) const { FillFirstVersion(*this, cf); }
void RichCharFormat::ToCharFormat(CHARFORMAT2A& cf) const { FillSecondVersion(*this, cf); }
void RichCharFormat::ToCharFormat(CHARFORMAT2W& cf) const { FillSecondVersion(*this, cf); }

void RichCharFormat::Apply(const CHARFORMATA& cf) {
  ApplyFirstVersion(*this, cf);
  // Second-version mask bits in a record of the first version's size are ignored, since the fields
  // they name are not there to read.
  if (IsSecondVersion(cf)) ApplySecondVersion(*this, static_cast<const CHARFORMAT2A&>(cf));
  Canonicalize();
}

void RichCharFormat::Apply(const CHARFORMATW& cf) {
  ApplyFirstVersion(*this, cf);
  if (IsSecondVersion(cf)) ApplySecondVersion(*this, static_cast<const CHARFORMAT2W&>(cf));
  Canonicalize();
}

// Equality compares every field, so a leftover colour value under an automatic flag would keep two
// runs apart that look the same, and Normalize would not join them.
void RichCharFormat::Canonicalize() {
  effects &= kKeptEffects;
  if (Has(CFE_AUTOCOLOR)) color = 0;
  if (Has(CFE_AUTOBACKCOLOR)) backColor = 0;
}

void RichParaFormat::ToParaFormat(PARAFORMAT& pf) const {
  std::memset(&pf, 0, sizeof pf);
  pf.cbSize = sizeof pf;
  pf.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING;
  pf.wNumbering = numbering;
  pf.dxStartIndent = startIndent;
  pf.dxRightIndent = rightIndent;
  pf.dxOffset = offset;
  pf.wAlignment = alignment;
  // Tabs is a public vector and may hold more entries than rgxTabs has room for; the surplus is
  // left out.
  const auto count = std::min<std::size_t>(tabs.size(), MAX_TAB_STOPS);
  pf.cTabCount = static_cast<SHORT>(count);
  std::copy_n(tabs.begin(), count, pf.rgxTabs);
}

void RichParaFormat::ToParaFormat(PARAFORMAT2& pf) const {
  std::memset(&pf, 0, sizeof pf);
  ToParaFormat(static_cast<PARAFORMAT&>(pf));
  // The first-version overload has set cbSize to the smaller size and assigned the mask, so the
  // size is corrected and the spacing bits are added only after that call.
  pf.cbSize = sizeof pf;
  pf.dwMask |= PFM_SPACEBEFORE | PFM_SPACEAFTER;
  pf.dySpaceBefore = spaceBefore;
  pf.dySpaceAfter = spaceAfter;
}

void RichParaFormat::Apply(const PARAFORMAT& pf) {
  const DWORD mask = pf.dwMask;
  // PFM_STARTINDENT sets the indent and wins when both bits are given; PFM_OFFSETINDENT moves the
  // present one, so 720 with 360 gives 1080. The record's value is clamped before the addition,
  // which keeps the sum from overflowing, and the sum is clamped again.
  if (mask & PFM_STARTINDENT)
    startIndent = ClampTwips(pf.dxStartIndent, -kMaxTwips);
  else if (mask & PFM_OFFSETINDENT)
    startIndent = ClampTwips(startIndent + ClampTwips(pf.dxStartIndent, -kMaxTwips), -kMaxTwips);
  if (mask & PFM_RIGHTINDENT) rightIndent = ClampTwips(pf.dxRightIndent, -kMaxTwips);
  if (mask & PFM_OFFSET) offset = ClampTwips(pf.dxOffset, -kMaxTwips);
  // An alignment outside the known range is ignored and the old one kept, unlike the measures,
  // which are clamped.
  if ((mask & PFM_ALIGNMENT) && pf.wAlignment >= PFA_LEFT && pf.wAlignment <= PFA_JUSTIFY) alignment = pf.wAlignment;
  if (mask & PFM_NUMBERING) numbering = pf.wNumbering;
  if (mask & PFM_TABSTOPS) {
    // The count comes from the caller's record, and clamping it keeps the copy inside rgxTabs. A
    // count of zero or less removes all tabs.
    const int count = std::clamp<int>(pf.cTabCount, 0, MAX_TAB_STOPS);
    tabs.assign(pf.rgxTabs, pf.rgxTabs + count);
  }
  if (pf.cbSize == sizeof(PARAFORMAT2)) {
    const auto& pf2 = static_cast<const PARAFORMAT2&>(pf);
    if (mask & PFM_SPACEBEFORE) spaceBefore = ClampTwips(pf2.dySpaceBefore, 0);
    if (mask & PFM_SPACEAFTER) spaceAfter = ClampTwips(pf2.dySpaceAfter, 0);
  }
}

// The list of paragraphs starts with one entry and must not become empty, because other methods
// call front() and back() on it unchecked. Clear and RemoveEmptyLastParagraph keep to this.
CRtfDocument::CRtfDocument() : m_paragraphs(1) {}

void CRtfDocument::Clear() { m_paragraphs.assign(1, RichTextParagraph{}); }

void CRtfDocument::AppendText(std::u16string_view text, const RichCharFormat& format) {
  std::size_t i = 0;
  // The loop also runs with i at the end of the text. After a final mark that pass finds nothing
  // to add and leaves, so "a\r" gives two paragraphs, the second one empty.
  while (i <= text.size()) {
    std::size_t mark = text.find_first_of(u"\r\n", i);
    const std::size_t pieceEnd = mark == std::u16string_view::npos ? text.size() : mark;
    if (pieceEnd > i) {
      // Fetched again on each pass, since AppendParagraph can move the paragraphs in memory and
      // adds a new last one.
      auto& runs = m_paragraphs.back().runs;
      if (runs.empty() || !(runs.back().format == format)) runs.push_back(RichTextRun{format, {}});
      runs.back().text.append(text.substr(i, pieceEnd - i));
    }
    if (mark == std::u16string_view::npos) break;
    AppendParagraph(m_paragraphs.back().format);
    i = mark + 1;
    // CR LF counts as one mark, but only within one call: a CR that ends one text and an LF that
    // starts the next make two paragraphs.
    if (text[mark] == u'\r' && i < text.size() && text[i] == u'\n') ++i;
  }
}

// The temporary copies the format before the vector grows, so the argument may refer to a
// paragraph of this document, as it does in AppendText.
void CRtfDocument::AppendParagraph(const RichParaFormat& format) { m_paragraphs.push_back(RichTextParagraph{format, {}}); }

void CRtfDocument::Normalize() {
  for (RichTextParagraph& paragraph : m_paragraphs) {
    std::vector<RichTextRun> merged;
    for (RichTextRun& run : paragraph.runs) {
      // Empty runs are dropped before the comparison, so that equal runs on both sides of one can
      // join: bold "a", an empty plain run and bold "b" become bold "ab".
      if (run.text.empty()) continue;
      if (!merged.empty() && merged.back().format == run.format)
        merged.back().text += run.text;
      else
        merged.push_back(std::move(run));
    }
    paragraph.runs = std::move(merged);
  }
}

void CRtfDocument::RemoveEmptyLastParagraph() {
  if (m_paragraphs.size() > 1 && ParagraphLength(m_paragraphs.back()) == 0) m_paragraphs.pop_back();
}

std::u16string CRtfDocument::GetText() const {
  std::u16string text;
  for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
    if (i > 0) text += u'\r';
    for (const RichTextRun& run : m_paragraphs[i].runs) text += run.text;
  }
  return text;
}

int CRtfDocument::GetTextLength() const {
  // Marks stand only between paragraphs, one fewer than there are paragraphs: "ab" and "c" give 1
  // + 2 + 1 = 4, the size of GetText's result.
  int length = static_cast<int>(m_paragraphs.size()) - 1;
  for (const RichTextParagraph& paragraph : m_paragraphs) length += ParagraphLength(paragraph);
  return length;
}

CRtfDocument CRtfDocument::Range(int start, int end) const {
  const int length = GetTextLength();
  start = std::clamp(start, 0, length);
  // Clamped after start and with start as its lower bound, so a reversed range becomes an empty
  // one.
  end = std::clamp(end, start, length);
  CRtfDocument out;
  out.m_paragraphs[0].format = ParaFormatAt(start);
  int position = 0;
  for (std::size_t i = 0; i < m_paragraphs.size() && position <= end; ++i) {
    int runStart = position;
    for (const RichTextRun& run : m_paragraphs[i].runs) {
      const int runEnd = runStart + RunLength(run);
      const int low = std::max(runStart, start);
      const int high = std::min(runEnd, end);
      if (low < high) {
        auto& runs = out.m_paragraphs.back().runs;
        runs.push_back(RichTextRun{run.format, run.text.substr(low - runStart, high - low)});
      }
      runStart = runEnd;
    }
    const int mark = runStart;
    // A mark inside the range opens a paragraph in the format of the one that follows it. From
    // "ab\rcd", the range 1 to 4 takes "b", the mark at 2 and "c"; the range 1 to 2 stops before
    // the mark and stays one paragraph.
    if (i + 1 < m_paragraphs.size() && start <= mark && mark < end) out.AppendParagraph(m_paragraphs[i + 1].format);
    position = mark + 1;
  }
  out.Normalize();
  return out;
}

RichCharFormat CRtfDocument::CharFormatAt(int position) const {
  const RichTextRun* before = nullptr;
  int runStart = 0;
  for (const RichTextParagraph& paragraph : m_paragraphs) {
    for (const RichTextRun& run : paragraph.runs) {
      const int runEnd = runStart + RunLength(run);
      if (position >= runStart && position < runEnd) return run.format;
      // Remembers the last run with text that ends at or before the position. It serves a position
      // on a paragraph mark, and an empty paragraph, which takes the format from an earlier
      // paragraph.
      if (runEnd > runStart && runEnd <= position) before = &run;
      runStart = runEnd;
    }
    ++runStart;  // the paragraph mark
    if (runStart > position) break;
  }
  return before ? before->format : RichCharFormat{};
}

const RichParaFormat& CRtfDocument::ParaFormatAt(int position) const {
  int paragraphStart = 0;
  for (const RichTextParagraph& paragraph : m_paragraphs) {
    const int mark = paragraphStart + ParagraphLength(paragraph);
    // A mark belongs to the paragraph it ends: in "ab\rcd" position 2 gives the first paragraph
    // and 3 the second. Positions past the end fall through to the last paragraph.
    if (position <= mark) return paragraph.format;
    paragraphStart = mark + 1;
  }
  return m_paragraphs.back().format;
}

CString CRtfDocument::GetBytes(UINT defaultCodePage) const {
  std::string bytes;
  for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
    // One byte per mark, as WalkPositions counts it; the two must also choose the code page alike,
    // or converted positions would not fit these bytes.
    if (i > 0) bytes += '\n';
    for (const RichTextRun& run : m_paragraphs[i].runs)
      bytes += Utf16ToCodePage(run.text, RichCharsetCodePage(run.format.charset, defaultCodePage));
  }
  return CString(std::string_view(bytes));
}

// Walks the text character by character, counting positions and bytes in
// each run's code page, until stop(characters, bytes, width of the next
// character in bytes) says so; a paragraph mark counts one of each. Returns
// the counts where it stopped, or at the end.
template <typename Stop>
std::pair<int, int> CRtfDocument::WalkPositions(UINT defaultCodePage, Stop stop) const {
  int characters = 0;
  int bytes = 0;
  for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
    if (i > 0) {
      if (stop(characters, bytes, 1)) return {characters, bytes};
      ++characters;
      ++bytes;
    }
    for (const RichTextRun& run : m_paragraphs[i].runs) {
      const UINT page = RichCharsetCodePage(run.format.charset, defaultCodePage);
      const std::u16string_view text = run.text;
      for (std::size_t k = 0; k < text.size();) {
        const std::size_t units = CharUnits(text, k);
        const int width = ByteLengthOf(text.substr(k, units), page);
        if (stop(characters, bytes, width)) return {characters, bytes};
        bytes += width;
        // Positions count UTF-16 units, so a surrogate pair adds two here while its bytes are
        // added once.
        characters += static_cast<int>(units);
        k += units;
      }
    }
  }
  return {characters, bytes};
}

// With characters one, two and one bytes wide, position 2 gives byte 3. A position inside a
// surrogate pair gives the byte after the pair, and one past the end the full byte length.
int CRtfDocument::BytePosition(int position, UINT defaultCodePage) const {
  return WalkPositions(defaultCodePage, [position](int characters, int, int) { return characters >= position; })
      .second;
}

// With characters one, two and one bytes wide, bytes 1 and 2 both give position 1 and byte 3 gives
// position 2. A byte position past the end gives the text length.
int CRtfDocument::CharPosition(int bytePosition, UINT defaultCodePage) const {
  // A byte position inside a character stands for that character; a
  // paragraph mark is one byte, so the same test serves it.
  return WalkPositions(defaultCodePage,
                       [bytePosition](int, int bytes, int width) { return bytes + width > bytePosition; })
      .first;
}

template <typename Visit>
void CRtfDocument::ForEachRunIn(int start, int end, Visit visit) const {
  int runStart = 0;
  for (const RichTextParagraph& paragraph : m_paragraphs) {
    for (const RichTextRun& run : paragraph.runs) {
      const int runEnd = runStart + RunLength(run);
      // Runs that only touch the range at an edge are not visited. An empty range visits the run
      // it lies strictly inside, and none when it falls on a run boundary.
      if (runStart < end && runEnd > start) visit(run);
      runStart = runEnd;
    }
    ++runStart;
  }
}

DWORD CRtfDocument::GetCharFormat(int start, int end, CHARFORMAT2A& cf) const {
  std::optional<RichCharFormat> first;
  // Starts with all bits set, so a range within one run keeps the whole mask that ToCharFormat
  // writes. Comparing each later run with the first is enough, since a field is uniform only if
  // all runs match it.
  DWORD mask = ~DWORD{0};
  ForEachRunIn(start, end, [&](const RichTextRun& run) {
    if (!first)
      first = run.format;
    else
      mask &= SameCharFields(*first, run.format);
  });
  // Reached when no run overlaps the range, such as an empty range on a run boundary or in an
  // empty paragraph.
  if (!first) first = CharFormatAt(start);
  first->ToCharFormat(cf);
  cf.dwMask &= mask;
  return cf.dwMask;
}

DWORD CRtfDocument::GetParaFormat(int start, int end, PARAFORMAT2& pf) const {
  const RichParaFormat& first = ParaFormatAt(start);
  DWORD mask = ~DWORD{0};
  int paragraphStart = 0;
  for (const RichTextParagraph& paragraph : m_paragraphs) {
    // The last position covered is end - 1, or start for an empty range. In "ab\rcd" the range 0
    // to 3 takes in the first mark but not the second paragraph, which starts at 3.
    if (paragraphStart > std::max(start, end - 1)) break;
    const int mark = paragraphStart + ParagraphLength(paragraph);
    if (mark >= start) mask &= SameParaFields(first, paragraph.format);
    paragraphStart = mark + 1;
  }
  first.ToParaFormat(pf);
  pf.dwMask &= mask;
  return pf.dwMask;
}

std::pair<int, int> CRtfDocument::SplitAt(int position) {
  int runStart = 0;
  for (std::size_t p = 0; p < m_paragraphs.size(); ++p) {
    auto& runs = m_paragraphs[p].runs;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const int runEnd = runStart + RunLength(runs[r]);
      // A boundary that already exists is returned as it is, so no empty run is created.
      if (position == runStart) return {static_cast<int>(p), static_cast<int>(r)};
      if (position > runStart && position < runEnd) {
        // The tail is copied out before the run is shortened. The split leaves text and positions
        // unchanged, so boundaries made earlier stay valid.
        RichTextRun tail{runs[r].format, runs[r].text.substr(position - runStart)};
        runs[r].text.resize(position - runStart);
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, std::move(tail));
        return {static_cast<int>(p), static_cast<int>(r) + 1};
      }
      runStart = runEnd;
    }
    // The position is on the paragraph mark or in a paragraph without runs, where no run starts.
    if (position <= runStart) return {static_cast<int>(p), static_cast<int>(runs.size())};
    ++runStart;
  }
  return {static_cast<int>(m_paragraphs.size()) - 1, static_cast<int>(m_paragraphs.back().runs.size())};
}

void CRtfDocument::SetCharFormat(int start, int end, const CHARFORMATA& cf) {
  const int length = GetTextLength();
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  if (start == end) return;
  // After both splits each run with text lies wholly inside or outside the range, so the loop can
  // format whole runs. For "abcd" and 1 to 3 the runs are "a", "bc" and "d", and only "bc"
  // changes.
  SplitAt(start);
  SplitAt(end);
  int runStart = 0;
  for (RichTextParagraph& paragraph : m_paragraphs) {
    for (RichTextRun& run : paragraph.runs) {
      const int runEnd = runStart + RunLength(run);
      if (runStart >= start && runEnd <= end && runEnd > runStart) run.format.Apply(cf);
      runStart = runEnd;
    }
    ++runStart;
  }
  // Joins the pieces again where the new format equals a neighbour's, including splits that turned
  // out to change nothing.
  Normalize();
}

void CRtfDocument::SetParaFormat(int start, int end, const PARAFORMAT& pf) {
  int paragraphStart = 0;
  for (RichTextParagraph& paragraph : m_paragraphs) {
    // The same end rule as in GetParaFormat, so that setting a range changes the paragraphs that
    // reading it reports. A paragraph touched only in part is formatted as a whole.
    if (paragraphStart > std::max(start, end - 1)) break;
    const int mark = paragraphStart + ParagraphLength(paragraph);
    if (mark >= start) paragraph.format.Apply(pf);
    paragraphStart = mark + 1;
  }
}

// The format of the other document's first paragraph is dropped, since its runs join the present
// last paragraph. The other document must not be this one, because the inserted ranges would then
// point into the vectors being changed.
void CRtfDocument::Append(const CRtfDocument& other) {
  auto& runs = m_paragraphs.back().runs;
  runs.insert(runs.end(), other.m_paragraphs.front().runs.begin(), other.m_paragraphs.front().runs.end());
  m_paragraphs.insert(m_paragraphs.end(), other.m_paragraphs.begin() + 1, other.m_paragraphs.end());
}

void CRtfDocument::Replace(int start, int end, const CRtfDocument& inserted) {
  const int length = GetTextLength();
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  // The result is built apart and moved in at the end, so the tail is still read from the old text
  // and inserted may be this very document. Replacing 1 to 4 of "ab\rcd" with "X" joins "a", "X"
  // and "d" in the first paragraph's format. If inserted has several paragraphs, the tail joins
  // its last one and takes that format.
  CRtfDocument result = Range(0, start);
  result.Append(inserted);
  result.Append(Range(end, length));
  result.Normalize();
  *this = std::move(result);
}
