// The seam between the in-place editors and a text block: edits made in
// the rich-edit control's text, at its character positions, reach the text
// block at byte positions through CRtfDocument::BytePosition, and leave the
// block's bytes, run formats and paragraphs as the control's.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/CFontEntry.h"
#include "platform/base/CRtfDocument.h"
#include "tests/support/TextBlockKinds.h"

namespace {

using namespace textblock_kinds;

constexpr UINT AnsiPage = 1252;
constexpr BYTE ShiftJis = 128;

RichCharFormat Format(BYTE charset) {
  RichCharFormat format;
  format.charset = charset;
  format.face = charset == ShiftJis ? "MS Gothic" : "Arial";
  return format;
}

// One byte of the text: whether it is bold and the charset of its font.
// Paragraph marks have no format of their own and are left out.
using ByteFormat = std::pair<bool, int>;

std::vector<ByteFormat> FormatsOf(const CRtfDocument& document) {
  std::vector<ByteFormat> formats;
  for (std::size_t p = 0; p < document.Paragraphs().size(); ++p) {
    const RichTextParagraph& paragraph = document.Paragraphs()[p];
    for (const RichTextRun& run : paragraph.runs) {
      CRtfDocument single;
      single.AppendText(run.text, run.format);
      const int bytes = single.GetBytes(AnsiPage).GetLength();
      for (int i = 0; i < bytes; ++i) formats.emplace_back(run.format.Has(CFE_BOLD), run.format.charset);
    }
  }
  return formats;
}

std::vector<ByteFormat> FormatsOf(const CTextBlock& text, const CDrawing& drawing) {
  std::vector<ByteFormat> formats;
  int position = 0;
  for (int i = 0; i < text.GetCharRunCount(); ++i) {
    const CCharRun& run = *text.GetCharRun(i);
    for (; position < run.m_EndPosition; ++position)
      if (text.GetText()[position] != '\n')
        formats.emplace_back((run.Style.GetValue() & TextStyleBold) != 0,
                           drawing.GetFont(run.Font.GetValue()).m_Charset);
  }
  return formats;
}

// The text block of a control's text: its bytes, one run per control run
// and one paragraph run per paragraph.
struct Seam {
  Seam() {
    CFontTable& fonts = page.page.drawing.GetFontTable();
    fonts.RemoveAll();
    fonts.Add(CFontEntry("Arial", 0, 0));
    fonts.Add(CFontEntry("MS Gothic", ShiftJis, 0));
    control.AppendText(u"ab", Format(0));
    control.AppendText(u"\u65E5\u672C", Format(ShiftJis));
    control.AppendText(u"\rcd", Format(0));

    CTextBlock& text = page.text();
    text.SetText(control.GetBytes(AnsiPage), nullptr, nullptr);
    text.GetCharRun(0)->Font.SetValue(0);
    int run = 0;
    int position = 0;
    for (const RichTextParagraph& paragraph : control.Paragraphs()) {
      for (const RichTextRun& r : paragraph.runs) {
        position += static_cast<int>(r.text.size());
        Split(control.BytePosition(position, AnsiPage), r.format.charset == ShiftJis ? 1 : 0, run++);
      }
      ++position;  // the paragraph mark
    }
    const int breakAt = control.BytePosition(5, AnsiPage);
    text.InsertParagraphRun(std::make_unique<CParaRun>(*text.GetParagraphRun(0)), 1, breakAt, 0);
  }
  // Run index ends at end in the given font; a copy takes the rest.
  void Split(int end, int font, int index) {
    CTextBlock& text = page.text();
    CCharRun& run = *text.GetCharRun(index);
    run.Font.SetValue(font);
    if (end < text.GetText().GetLength())
      text.InsertCharRun(std::make_unique<CCharRun>(run), index + 1, end, 0);
  }

  // Replaces the control's [start, end) by inserted, and the text block's
  // bytes at the same place, as an in-place editor does.
  void Replace(int start, int end, const CRtfDocument& inserted) {
    CTextRangeEdit edit;
    edit.start = control.BytePosition(start, AnsiPage);
    edit.end = control.BytePosition(end, AnsiPage);
    edit.text = inserted.GetBytes(AnsiPage);
    control.Replace(start, end, inserted);
    page.text().ReplaceRange(&edit, 1);
  }

  void Bold(int start, int end) {
    CHARFORMATA cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    const int byteStart = control.BytePosition(start, AnsiPage);
    const int byteEnd = control.BytePosition(end, AnsiPage);
    control.SetCharFormat(start, end, cf);
    CTextFormatChange change;
    change.mask = TextStyleBold;
    change.value = TextStyleBold;
    change.start = byteStart;
    change.end = byteEnd;
    page.text().SetCharFormat(change, true, true);
  }

  void ExpectSame(const char* step) {
    CTextBlock& text = page.text();
    EXPECT_EQ(std::string(control.GetBytes(AnsiPage)), std::string(text.GetText())) << step;
    EXPECT_EQ(FormatsOf(control), FormatsOf(text, page.page.drawing)) << step;
    // Every run end is a whole character of the control's text.
    for (int i = 0; i < text.GetCharRunCount(); ++i) {
      const int end = text.GetCharRun(i)->m_EndPosition;
      EXPECT_EQ(end, control.BytePosition(control.CharPosition(end, AnsiPage), AnsiPage)) << step;
    }
    // A paragraph run ends after each paragraph mark.
    std::vector<int> paragraphEnds;
    int position = 0;
    for (const RichTextParagraph& paragraph : control.Paragraphs()) {
      for (const RichTextRun& run : paragraph.runs) position += static_cast<int>(run.text.size());
      paragraphEnds.push_back(control.BytePosition(++position, AnsiPage));
    }
    paragraphEnds.back() = text.GetText().GetLength();
    std::vector<int> runEnds;
    for (int i = 0; i < text.GetParaRunCount(); ++i) runEnds.push_back(text.GetParagraphRun(i)->m_EndPosition);
    EXPECT_EQ(paragraphEnds, runEnds) << step;
  }

  TextPage page;
  CRtfDocument control;
};

CRtfDocument Typed(const std::u16string& text, BYTE charset) {
  CRtfDocument typed;
  typed.AppendText(text, Format(charset));
  return typed;
}

TEST(TextBlockRichEditSeam, TypingDeletingAndBoldAcrossCodePages) {
  Seam seam;
  seam.ExpectSame("loaded");
  ASSERT_EQ(9, seam.page.text().GetText().GetLength());  // "ab", two double-byte characters, "\n", "cd"

  // A double-byte character typed between the two, then a Latin one after
  // the first Latin character.
  seam.Replace(3, 3, Typed(u"\u8A9E", ShiftJis));
  seam.ExpectSame("double-byte insertion");
  seam.Replace(1, 1, Typed(u"x", 0));
  seam.ExpectSame("Latin insertion");

  // A deletion from a Latin character into the double-byte run.
  seam.Replace(2, 4, CRtfDocument());
  seam.ExpectSame("deletion across the code pages");

  // Bold over a selection that ends inside the double-byte run.
  seam.Bold(1, 3);
  seam.ExpectSame("bold selection");

  // Deleting the paragraph mark joins the paragraphs.
  int length = 0;
  for (const RichTextRun& run : seam.control.Paragraphs()[0].runs) length += static_cast<int>(run.text.size());
  seam.Replace(length, length + 1, CRtfDocument());
  seam.ExpectSame("paragraphs joined");
}

}  // namespace
