// CRtfDocument: rich text as paragraphs of formatted runs, the form in which
// the rich-edit control, its RTF and plain-text streams and the exports
// exchange text with its character and paragraph formats.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/CodePage.h"
#include "platform/base/RichEditTypes.h"

// One run's character format at the level of CHARFORMAT2. The face is kept
// as bytes, as the A records carry it; the text colour is auto while
// CFE_AUTOCOLOR is in the effects, the back colour while CFE_AUTOBACKCOLOR is.
struct RichCharFormat {
  CString face = "Arial";
  BYTE charset = ANSI_CHARSET;
  BYTE pitchAndFamily = 0;
  LONG height = 240;  // twips
  LONG offset = 0;    // twips, positive above the baseline
  COLORREF color = 0;
  COLORREF backColor = 0;
  DWORD effects = kAutoColors;

  static constexpr DWORD kAutoColors = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
  // The effect bits this model keeps; others given to Apply are dropped.
  static constexpr DWORD kKeptEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED |
                                        CFE_LINK | CFE_HIDDEN | CFE_SUBSCRIPT | CFE_SUPERSCRIPT | CFE_AUTOCOLOR |
                                        CFE_AUTOBACKCOLOR;

  bool Has(DWORD effect) const { return (effects & effect) != 0; }
  void Set(DWORD effect, bool on) { effects = on ? (effects | effect) : (effects & ~effect); }

  // Fill a record whole (mask CFM_ALL, or CFM_ALL2 for the second version);
  // cbSize is set to the record's own size.
  void ToCharFormat(CHARFORMATA& cf) const;
  void ToCharFormat(CHARFORMATW& cf) const;
  void ToCharFormat(CHARFORMAT2A& cf) const;
  void ToCharFormat(CHARFORMAT2W& cf) const;
  // Take the fields that the record's mask names. A record whose cbSize is
  // that of the second version is read as one; any other size as the first.
  void Apply(const CHARFORMATA& cf);
  void Apply(const CHARFORMATW& cf);
  // Drops effects not kept and the values of automatic colours, so that
  // formats that look alike compare equal.
  void Canonicalize();

  bool operator==(const RichCharFormat&) const = default;
};

// A paragraph's format at the level of PARAFORMAT2 (indents and spacing in
// twips; the start indent is the first line's, the offset that of the
// following lines relative to it).
struct RichParaFormat {
  WORD alignment = PFA_LEFT;
  WORD numbering = 0;
  LONG startIndent = 0;
  LONG rightIndent = 0;
  LONG offset = 0;
  LONG spaceBefore = 0;
  LONG spaceAfter = 0;
  std::vector<LONG> tabs;  // at most MAX_TAB_STOPS, ascending as given

  void ToParaFormat(PARAFORMAT& pf) const;
  void ToParaFormat(PARAFORMAT2& pf) const;
  // Take the fields that the mask names; cbSize decides the version as for
  // characters. A tab count outside 0..MAX_TAB_STOPS is clamped.
  void Apply(const PARAFORMAT& pf);

  bool operator==(const RichParaFormat&) const = default;
};

struct RichTextRun {
  RichCharFormat format;
  std::u16string text;  // never holds a paragraph mark

  bool operator==(const RichTextRun&) const = default;
};

struct RichTextParagraph {
  RichParaFormat format;
  std::vector<RichTextRun> runs;

  bool operator==(const RichTextParagraph&) const = default;
};

// Which part a stream stands for: the whole text, whose last paragraph ends
// in the document's own end mark (an RTF writer's final \par), or a
// selection, where only the marks inside the range are written.
enum class RtfScope { WholeDocument, Selection };

// Positions count UTF-16 code units of the text, each paragraph mark as one
// ('\r'), as the control counts them: a double-byte character is one
// position, a character outside the basic plane two. BytePosition and
// CharPosition convert to and from positions in the byte text that the
// model's text blocks keep, where each run is in its charset's code page and
// a paragraph mark is one byte.
class CRtfDocument {
 public:
  CRtfDocument();

  const std::vector<RichTextParagraph>& Paragraphs() const { return m_paragraphs; }
  // Always at least one paragraph; an empty document has one without runs.
  int GetParagraphCount() const { return static_cast<int>(m_paragraphs.size()); }
  RichTextParagraph& Paragraph(int index) { return m_paragraphs.at(index); }
  const RichTextParagraph& Paragraph(int index) const { return m_paragraphs.at(index); }

  void Clear();
  // Appends text in the given format to the last paragraph; CR LF, CR and LF
  // each end a paragraph, and the new paragraph takes the last one's format.
  void AppendText(std::u16string_view text, const RichCharFormat& format);
  // Starts a new, empty paragraph in the given format.
  void AppendParagraph(const RichParaFormat& format);
  // Joins neighbouring runs of equal format and drops empty runs.
  void Normalize();
  // Drops the last paragraph when it is empty and not the only one.
  void RemoveEmptyLastParagraph();

  std::u16string GetText() const;  // paragraphs joined by '\r'
  int GetTextLength() const;

  // The part [start, end) with its formats; positions are clamped, and a
  // range that starts inside a paragraph keeps that paragraph's format.
  CRtfDocument Range(int start, int end) const;

  // The format at a position: the run that holds it, or for an empty
  // paragraph the run before; the default format when there is none.
  RichCharFormat CharFormatAt(int position) const;
  const RichParaFormat& ParaFormatAt(int position) const;

  // The format over [start, end) as the control reports a selection's: the
  // first character's, with the mask bits cleared for what differs; an
  // empty range gives the format at start. Returns the mask.
  DWORD GetCharFormat(int start, int end, CHARFORMAT2A& cf) const;
  DWORD GetParaFormat(int start, int end, PARAFORMAT2& pf) const;
  // Apply the masked fields of a record to [start, end), or to every
  // paragraph that the range touches.
  void SetCharFormat(int start, int end, const CHARFORMATA& cf);
  void SetParaFormat(int start, int end, const PARAFORMAT& pf);
  // Replaces [start, end) with another document: its first paragraph's runs
  // join the paragraph at start, and its further paragraphs follow with
  // their own formats.
  void Replace(int start, int end, const CRtfDocument& inserted);

  // Byte text of each run in its charset's code page (DEFAULT_CHARSET in
  // defaultCodePage), paragraph marks as '\n'.
  CString GetBytes(UINT defaultCodePage = CP_ACP) const;
  int BytePosition(int position, UINT defaultCodePage = CP_ACP) const;
  int CharPosition(int bytePosition, UINT defaultCodePage = CP_ACP) const;

  bool operator==(const CRtfDocument&) const = default;

 private:
  void Append(const CRtfDocument& other);
  // Makes position a run boundary; returns the paragraph and the index of
  // the run that starts there (the run count when none does).
  std::pair<int, int> SplitAt(int position);
  template <typename Visit>
  void ForEachRunIn(int start, int end, Visit visit) const;
  template <typename Stop>
  std::pair<int, int> WalkPositions(UINT defaultCodePage, Stop stop) const;

  std::vector<RichTextParagraph> m_paragraphs;
};

// The code page in which a run of this charset keeps its bytes.
UINT RichCharsetCodePage(BYTE charset, UINT defaultCodePage);
