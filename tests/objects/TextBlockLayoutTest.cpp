// Text layout: pieces and line breaks measured with the real fonts at 96 dpi,
// line placement, the size queries, caret placement and the formula
// functions that answer through the layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CFormulaEngine.h"
#include "platform/base/CodePage.h"
#include "tests/support/TextBlockScene.h"

namespace {

using textblock_scene::Para;
using textblock_scene::Run;
using textblock_scene::Scene;

// The three vectors run in parallel, with one entry for each line. A line may consist of several
// pieces, and its entry comes from the piece at its head.
struct Broken {
  std::vector<std::string> lines;
  std::vector<double> widths;
  std::vector<WORD> flags;
};

// The block's text broken at width on the screen: each line's text (its
// line break left off) and width.
Broken Break(CTextBlock& block, double width, int wrap = 1) {
  textmeasure::CScreenDC screen;
  CGdiOutputDevice device(screen.Get());
  CTextLineArray list;
  // The text is kept for the whole function because the pieces hold positions into it, not
  // characters of their own.
  const CString text = block.GetText();
  block.BreakLines(list, text, width, &device, wrap);
  Broken broken;
  std::vector<int> starts;
  for (int i = 0; i < list.GetSize(); ++i) {
    // Pieces that continue a line are skipped. The head's width is that of the whole line, so
    // nothing has to be added up.
    if (!list[i]->IsLineHead()) continue;
    starts.push_back(list[i]->position);
    broken.widths.push_back(list[i]->width);
    broken.flags.push_back(list[i]->flags);
  }
  // A line runs up to the next head, and the last one up to the end of the text. For "ab\ncd" the
  // heads are at 0 and 3; the first slice is "ab\n" and loses its line break.
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int end = i + 1 < starts.size() ? starts[i + 1] : text.GetLength();
    std::string line = text.Mid(starts[i], end - starts[i]).Str();
    if (!line.empty() && line.back() == '\n') line.pop_back();
    broken.lines.push_back(line);
  }
  // The array holds plain pointers and BreakLines allocated the pieces, so the caller has to
  // delete them after the last read.
  for (int i = 0; i < list.GetSize(); ++i) delete list[i];
  return broken;
}

using Lines = std::vector<std::string>;

TEST(TextLayoutBreaks, LinesBreakAtSpacesHyphensAndWhereCharactersStopFitting) {
  Scene scene;
  struct Case {
    const char* what;
    std::string text;
    double width;
    Lines lines;
  };
  // Widths are measured with the same font, plus a unit or two of slack, so the cases do not
  // depend on fixed glyph sizes. The 0.1 % rows work like this: if "aaa bbb" measures 100, a box
  // of 100 / 1.0009 = 99.91 stretches to 100.01 and still holds it, while 100 / 1.002 = 99.80
  // stretches to 99.90 and does not.
  const Case cases[] = {
      {"after the last space", "aaa bbb ccc", scene.Width("aaa bbb") + 2, {"aaa bbb ", "ccc"}},
      {"after a hyphen", "alpha-beta", scene.Width("alpha-") + 2, {"alpha-", "beta"}},
      {"an over-long word where the device stops fitting", "abcdefgh", scene.Width("abc") + 1,
       {"abc", "def", "gh"}},
      {"no room: one character a line", "abc", 0.0, {"a", "b", "c"}},
      {"leading spaces never break", "   abc", scene.Width("   a"), {"   a", "bc"}},
      {"within 0.1 % of the width", "aaa bbb", scene.Width("aaa bbb") / 1.0009, {"aaa bbb"}},
      {"past 0.1 % of the width", "aaa bbb", scene.Width("aaa bbb") / 1.002, {"aaa ", "bbb"}},
      {"a line break inside a paragraph", "ab\ncd", 500.0, {"ab", "cd"}},
  };
  for (const Case& c : cases) {
    scene.SetText(c.text);
    EXPECT_EQ(Break(*scene.block, c.width).lines, c.lines) << c.what;
  }
  scene.SetText("aaa bbb ccc");
  // With wrap at 0 the width of 10 is ignored, although it is far too narrow for the text.
  EXPECT_EQ(Break(*scene.block, 10.0, 0).lines, Lines{"aaa bbb ccc"}) << "wrap off";
}

TEST(TextLayoutBreaks, SpacesAtABreakOrAtTheEndDoNotWidenTheLine) {
  Scene scene;
  scene.SetText("aaa bbb ccc   ");
  // The spaces at the break and at the end stay in the lines' text, so no character is lost, but
  // the widths leave them out. Right-aligned or centred text would otherwise shift by the unseen
  // spaces.
  const Broken broken = Break(*scene.block, scene.Width("aaa bbb") + 2);
  ASSERT_EQ(broken.lines, (Lines{"aaa bbb ", "ccc   "}));
  EXPECT_NEAR(broken.widths[0], scene.Width("aaa bbb"), 1e-9);
  EXPECT_NEAR(broken.widths[1], scene.Width("ccc"), 1e-9);
  // Leading spaces do count, since they move the visible text to the right.
  scene.SetText("  ab");
  EXPECT_NEAR(Break(*scene.block, 500.0).widths[0], scene.Width("  ab"), 1e-9);
}

TEST(TextLayoutBreaks, LineBreaksStartLinesOrParagraphsByTheParagraphRuns) {
  Scene scene;
  scene.SetText("ab\ncd\nef");
  // The paragraphs end at 3 and 8. The line break at index 2 closes the first paragraph, while the
  // one at 5 lies inside the second. The flags must tell "cd", which opens a paragraph, from "ef",
  // which merely goes on with it.
  scene.SetParas({{3}, {8}});
  const Broken broken = Break(*scene.block, 500.0);
  ASSERT_EQ(broken.lines, (Lines{"ab", "cd", "ef"}));
  EXPECT_EQ(broken.flags, (std::vector<WORD>{0x0002, 0x0802, 0x0801}));
}

TEST(TextLayoutBreaks, TabsAdvanceToStopsEvery127Units) {
  Scene scene;
  scene.SetText("a\tb");
  textmeasure::CScreenDC screen;
  CGdiOutputDevice device(screen.Get());
  CTextLineArray list;
  scene.block->BreakLines(list, scene.block->GetText(), 500.0, &device, 1);
  // The -1 stands for no tab piece found, which cannot match the expected width. The loop also
  // frees the pieces, because this test calls BreakLines itself to see a single piece's width.
  double tab = -1.0;
  for (int i = 0; i < list.GetSize(); ++i) {
    if ((list[i]->flags & TextPieceFlag::Tab) != 0) tab = list[i]->width;
    delete list[i];
  }
  // A tab is as wide as the distance left to the next stop, not a fixed 127: with "a" in front it
  // is shorter by the width of "a".
  EXPECT_NEAR(tab, 127.0 - scene.Width("a"), 1e-9);

  // The second tab starts exactly on the stop at 127 and must move on to 254, not collapse to
  // nothing.
  scene.SetText("\t\tb");
  EXPECT_NEAR(Break(*scene.block, 500.0).widths[0], 254.0 + scene.Width("b"), 1e-9);
  // A lone tab wider than the box makes a line of no width.
  scene.SetText("\t");
  const Broken lone = Break(*scene.block, 50.0);
  ASSERT_EQ(lone.lines.size(), 1u);
  EXPECT_EQ(lone.widths[0], 0.0);
}

TEST(TextLayoutBreaks, DoubleByteCharactersAreNeverSplit) {
  Scene scene;
  // The run below uses font index 1, which is this entry. Its character set is what makes the
  // layout read the bytes in pairs.
  scene.page.drawing.GetFontTable().Add(CFontEntry("Arial", SHIFTJIS_CHARSET, 0));
  // Shift-JIS: three kanji and four katakana, whose trail bytes include
  // ASCII letters and a brace.
  const std::string text = "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67";
  scene.block->TheText.SetText(CString(text));
  scene.SetRuns({{static_cast<int>(text.size()), 10, 0, 1}});
  scene.SetParas({{static_cast<int>(text.size())}});
  // The boxes have room for nothing, for three characters (6 bytes) and for five (10 bytes), so
  // the break falls at different places among the pairs.
  for (double width : {0.0, scene.Width(text.substr(0, 6), 10, 0, SHIFTJIS_CHARSET) + 1,
                       scene.Width(text.substr(0, 10), 10, 0, SHIFTJIS_CHARSET) + 1}) {
    const Broken broken = Break(*scene.block, width);
    ASSERT_GT(broken.lines.size(), 1u) << width;
    for (const std::string& line : broken.lines) {
      // The text is made of two-byte characters throughout, so an odd length would mean that a
      // lead byte was parted from its trail byte.
      EXPECT_EQ(line.size() % 2, 0u) << width;
      EXPECT_FALSE(line.empty()) << width;
    }
    if (width == 0.0) {
      // Fourteen bytes are seven characters, and without room each gets a line of its own.
      EXPECT_EQ(broken.lines.size(), 7u);
    }
  }
  // The caret steps by whole characters too.
  scene.block->TextWidth.SetDouble(1000.0);
  // The caret query compares its point with m_TextMin and m_TextMax, so a layout has to fill them
  // first.
  scene.block->Layout(scene.block->GetText(), 1000.0, nullptr, &scene.block->m_TextMin, &scene.block->m_TextMax, 1);
  scene.block->DeleteLines();
  for (double x = 0.0; x < scene.block->m_TextMax.x; x += 3.0) {
    EXPECT_EQ(scene.block->CharPositionAt({x, scene.block->m_TextMin.y + 1.0}) % 2, 0) << x;
  }
}

// Every layout ends with at least one character a line, however the box,
// margins, resolution and scale are set.
TEST(TextLayoutBreaks, LayoutEndsWhateverTheBoxAndResolution) {
  struct Case {
    const char* what;
    double textWidth, margin, resolution, scale;
  };
  const Case cases[] = {
      {"zero width", 0.0, 0.0, 0.4, 1.0},
      {"negative width", -50.0, 0.0, 0.4, 1.0},
      {"margins wider than the box", 10.0, 30.0, 0.4, 1.0},
      {"no resolution", 100.0, 0.0, 0.0, 1.0},
      {"no scale", 100.0, 0.0, 0.4, 0.0},
      {"unusable values", NAN, NAN, NAN, NAN},
  };
  for (const Case& c : cases) {
    // A new scene for each case keeps the odd resolutions and scales from reaching the next one.
    Scene scene;
    scene.SetText("one two\tthree-four five");
    scene.block->TextWidth.SetDouble(c.textWidth);
    scene.block->LeftMargin.SetDouble(c.margin);
    scene.block->RightMargin.SetDouble(c.margin);
    scene.page.context.SetResolution(c.resolution, c.resolution);
    scene.page.drawing.CDrawing::GetScaleCell()->SetDouble(c.scale);
    CDoublePoint topLeft;
    CDoublePoint bottomRight;
    scene.block->Layout(scene.block->GetText(), c.textWidth, scene.device, &topLeft, &bottomRight, 1);
    int heads = 0;
    for (int i = 0; i < scene.block->m_Lines.GetSize(); ++i) heads += scene.block->m_Lines[i]->IsLineHead();
    EXPECT_GT(heads, 0) << c.what;
    // The text has 23 characters. More heads than that would mean a line without any character,
    // the sign of a layout that does not move forward.
    EXPECT_LE(heads, 23) << c.what;
    EXPECT_TRUE(std::isfinite(bottomRight.y - topLeft.y)) << c.what;
    scene.block->DeleteLines();
  }
}

// Runs as documents may hold them: ends out of order, negative or past the
// text, fonts outside the table, any size; or no runs at all. The whole
// text is laid out, the part past the last run in that run's format.
TEST(TextLayoutBreaks, RunsOutOfLineWithTheTextStillCoverIt) {
  Scene scene;
  scene.block->TheText.SetText(CString("abcd efgh"));
  // The ends read 6, -3 and 2 over nine characters, so they neither rise nor reach the end of the
  // text. The sizes include the largest int and a negative number, and fonts 99 and -7 have no
  // table entry.
  scene.SetRuns({{6, 10, 0, 0}, {-3, 2147483647, 0, 99}, {2, -5, 0, -7}});
  scene.SetParas({{-1}, {400}});
  EXPECT_EQ(Break(*scene.block, 1000.0).lines, Lines{"abcd efgh"});
  scene.SetRuns({{4, 10}});
  const Broken tail = Break(*scene.block, 1000.0);
  ASSERT_EQ(tail.lines, Lines{"abcd efgh"});
  // The single run stops at 4, yet the width is that of all nine characters at its size 10, so the
  // last five were measured and not dropped.
  EXPECT_NEAR(tail.widths[0], scene.Width("abcd efgh"), 1e-9);

  // Without runs the drawing's default format (10 points) stands in.
  scene.block->DeleteCharRuns();
  scene.block->DeleteParagraphRuns();
  EXPECT_NEAR(Break(*scene.block, 1000.0).widths[0], scene.Width("abcd efgh"), 1e-9);
  // Drawing has to cope without runs as well, not just measuring.
  EXPECT_EQ(scene.block->Draw(1, 0), 1);
}

TEST(TextLayoutPlacement, EmptyTextIsOneLineOfTheRunFontAndSevenAndAHalfPerCentMore) {
  Scene scene;
  // The size of 20 belongs to the run of an empty text. It shows that the line height comes from
  // that run and not from the default of 10.
  scene.SetText("", 20);
  scene.block->TopMargin.SetDouble(5.0);
  CDoublePoint topLeft;
  CDoublePoint bottomRight;
  scene.block->Layout(CString(), 100.0, nullptr, &topLeft, &bottomRight, 1);
  ASSERT_EQ(scene.block->m_Lines.GetSize(), 1);
  // The line's height is the font's line height with its external leading.
  textmeasure::CScreenDC screen;
  LOGFONT logFont{};
  logFont.lfHeight = textmeasure::FontHeightFor(20, 0.4);
  std::snprintf(logFont.lfFaceName, sizeof(logFont.lfFaceName), "Arial");
  CFont font;
  font.CreateFontIndirect(&logFont);
  CFont* old = screen.Get()->SelectObject(&font);
  TEXTMETRIC metrics{};
  screen.Get()->GetTextMetrics(&metrics);
  // Dividing by 0.4 pixels a unit turns the device's pixels into the units that the layout
  // reports.
  const double expected = (screen.Get()->GetTextExtent(CString("\n")).cy + metrics.tmExternalLeading) / 0.4;
  // The old font goes back in before the local CFont is destroyed, because GDI must not lose a
  // font that is still selected.
  screen.Get()->SelectObject(old);
  EXPECT_NEAR(scene.block->m_Lines[0]->height, expected, 1e-9);
  EXPECT_NEAR(topLeft.y, 5.0, 1e-9);
  // The block is 7.5 % taller than its lines: a line of 80 units gives a block of 86.
  EXPECT_NEAR(bottomRight.y - topLeft.y, expected * 1.075, 1e-9);
  // No device was passed, so the layout measured on the screen and says so in this flag. With a
  // device the flag is 0, as a later test checks.
  EXPECT_EQ(scene.block->m_ScreenLayout, 1);
  scene.block->DeleteLines();
}

TEST(TextLayoutPlacement, LinesAreIndentedAlignedAndTheBlockAlignedVertically) {
  Scene scene;
  scene.SetText("ab");
  scene.block->TextHeight.SetDouble(200.0);
  scene.block->LeftMargin.SetDouble(4.0);
  scene.block->RightMargin.SetDouble(6.0);
  scene.block->TopMargin.SetDouble(10.0);
  scene.block->BottomMargin.SetDouble(20.0);
  const double w = scene.Width("ab");
  const double available = 100.0 - 10.0;
  struct Case {
    int align;
    double left, first, right;
    double x;
  };
  // The expected x starts at the left margin of 4. The last row right-aligns inside its indents: 4
  // + 15 + (90 - 22 - w) puts the text's right edge at 87, which is 100 less the margin of 6 and
  // the right indent of 7.
  const Case horizontal[] = {
      {0, 0, 0, 0, 4.0},
      {1, 0, 0, 0, 4.0 + (available - w) / 2},
      {2, 0, 0, 0, 4.0 + available - w},
      {0, 10, 5, 0, 19.0},
      {2, 10, 5, 7, 4.0 + 15.0 + (available - 22.0 - w)},
  };
  for (const Case& c : horizontal) {
    // SetParas takes the right indent before the first-line indent, the other way round from the
    // table's columns.
    scene.SetParas({{2, c.left, c.right, c.first, c.align}});
    CDoublePoint topLeft;
    CDoublePoint bottomRight;
    scene.block->Layout(scene.block->GetText(), 100.0, nullptr, &topLeft, &bottomRight, 1);
    EXPECT_NEAR(topLeft.x, c.x, 1e-9) << c.align << " " << c.left;
    EXPECT_NEAR(bottomRight.x - topLeft.x, w, 1e-9);
    // Without wrapping, lines are not aligned and their widths carry every indent.
    scene.block->Layout(scene.block->GetText(), 100.0, nullptr, &topLeft, &bottomRight, 0);
    EXPECT_NEAR(topLeft.x, 4.0 + c.left + c.first, 1e-9);
    // The width now carries the indents too: for the last row that is w + 10 + 5 + 7.
    EXPECT_NEAR(bottomRight.x - topLeft.x, w + c.left + c.first + c.right, 1e-9);
  }
  scene.SetParas({{2}});
  double height = 0.0;
  for (int align : {0, 1, 2}) {
    scene.block->VerticalAlign.SetValue(static_cast<BYTE>(align));
    CDoublePoint topLeft;
    CDoublePoint bottomRight;
    scene.block->Layout(scene.block->GetText(), 100.0, nullptr, &topLeft, &bottomRight, 1);
    // The extra 7.5 % is divided out because the lines are placed by their bare height. With a
    // height of 40 the tops are 10 for top, (10 - 20 + 160) / 2 = 75 for middle and 200 - 40 - 20
    // = 140 for bottom alignment.
    height = (bottomRight.y - topLeft.y) / 1.075;
    const double expected[] = {10.0, (10.0 - 20.0 + (200.0 - height)) / 2, 200.0 - height - 20.0};
    EXPECT_NEAR(topLeft.y, expected[align], 1e-9) << align;
  }
  scene.block->DeleteLines();
}

TEST(TextLayoutPlacement, ScreenLayoutPutsBackThePageResolutionAndTheDeviceFont) {
  Scene scene;
  scene.SetText("printer text");
  // The page's resolution differs from the screen's 0.4, so a screen layout that forgot to put it
  // back would be seen.
  scene.page.context.SetResolution(2.4, 2.4);
  CDoublePoint topLeft;
  CDoublePoint bottomRight;
  scene.block->Layout(scene.block->GetText(), 100.0, nullptr, &topLeft, &bottomRight, 1);
  EXPECT_EQ(scene.page.context.GetResolutionX(), 2.4);
  EXPECT_EQ(scene.page.context.GetResolutionY(), 2.4);
  EXPECT_EQ(scene.block->m_ScreenLayout, 1);

  CFont font;
  // CreatePointFont counts in tenths of a point, so this is a 30-point font. It is far from the
  // text's 10 points, and a layout font left selected would change tmHeight.
  font.CreatePointFont(300, "Arial", &scene.dc);
  CFont* original = scene.dc.SelectObject(&font);
  TEXTMETRIC before{};
  scene.dc.GetTextMetrics(&before);
  scene.page.context.SetResolution(0.4, 0.4);
  scene.block->Layout(scene.block->GetText(), 20.0, scene.device, &topLeft, &bottomRight, 1);
  EXPECT_EQ(scene.block->m_ScreenLayout, 0);
  TEXTMETRIC after{};
  scene.dc.GetTextMetrics(&after);
  EXPECT_EQ(after.tmHeight, before.tmHeight);
  scene.dc.SelectObject(original);
  scene.block->DeleteLines();
}

TEST(TextLayoutQueries, CaretPositionsAboveBelowAndEitherSideOfAMidpoint) {
  Scene scene;
  scene.SetText("abcd");
  scene.block->Layout(scene.block->GetText(), 100.0, nullptr, &scene.block->m_TextMin, &scene.block->m_TextMax, 1);
  scene.block->DeleteLines();
  const double y = (scene.block->m_TextMin.y + scene.block->m_TextMax.y) / 2;
  const double a = scene.Width("a");
  const double b = scene.Width("b");
  // Above or below the text the x does not matter: the caret goes to the start or to the end of
  // the text.
  EXPECT_EQ(scene.block->CharPositionAt({a, scene.block->m_TextMin.y - 1}), 0);
  EXPECT_EQ(scene.block->CharPositionAt({a, scene.block->m_TextMax.y + 1}), 4);
  EXPECT_EQ(scene.block->CharPositionAt({-5.0, y}), 0);
  // The middle of a character decides its side. At 40 % of "b" the caret stays in front of it, at
  // 1, and at 60 % it goes behind it, at 2.
  EXPECT_EQ(scene.block->CharPositionAt({a + b * 0.4, y}), 1);
  EXPECT_EQ(scene.block->CharPositionAt({a + b * 0.6, y}), 2);
  EXPECT_EQ(scene.block->CharPositionAt({90.0, y}), 4);
  // The lines were deleted before the first query, so the queries build what they need themselves
  // and must leave none behind.
  EXPECT_EQ(scene.block->m_Lines.GetSize(), 0);
}

TEST(TextLayoutQueries, PixelMeasuresOfResolutionsAndMargins) {
  // An inch is 254 tenths of a millimetre, and the result is rounded to one decimal: 96 / 254 =
  // 0.378 becomes 0.4, and 300 / 254 = 1.181 becomes 1.2.
  EXPECT_DOUBLE_EQ(PixelsPerTenthMillimeter(96), 0.4);
  EXPECT_DOUBLE_EQ(PixelsPerTenthMillimeter(72), 0.3);
  EXPECT_DOUBLE_EQ(PixelsPerTenthMillimeter(300), 1.2);

  Scene scene;
  scene.block->m_TextMin = {0.0, 0.0};
  scene.block->m_TextMax = {100.0, 50.0};
  scene.block->LeftMargin.SetDouble(10.0);
  scene.block->RightMargin.SetDouble(10.0);
  scene.block->TopMargin.SetDouble(5.0);
  scene.block->BottomMargin.SetDouble(-5.0);
  // The margins are added to the text's extent before scaling: (100 + 10 + 10) * 0.4 = 48. In the
  // height the negative margin counts as well: (50 + 5 - 5) * 1.2 = 60.
  EXPECT_EQ(scene.block->GetWidthInPixels(96), 48);
  EXPECT_EQ(scene.block->GetHeightInPixels(300), 60);
  RECT rect{0, 0, 100, 100};
  scene.block->DeflateByMargins(&rect, 96);
  EXPECT_EQ(rect.left, 4);
  EXPECT_EQ(rect.right, 96);
  EXPECT_EQ(rect.top, 2);
  EXPECT_EQ(rect.bottom, 100);  // a negative margin is not applied

  // A margin that is not a number (a damaged cell) measures nothing.
  scene.block->BottomMargin.SetDouble(std::nan(""));
  EXPECT_EQ(scene.block->GetHeightInPixels(300), 0);
  // The width does not use the bottom margin, so the damaged cell leaves it at 48.
  EXPECT_EQ(scene.block->GetWidthInPixels(96), 48);
}

// _TextWidth and _TextHeight, as size formulas use them, answer through the
// block's real layout.
TEST(TextLayoutQueries, TextSizeFormulasEvaluateThroughTheLayout) {
  Scene scene;
  scene.SetText("aaa bbb ccc");
  scene.block->LeftMargin.SetDouble(3.0);
  scene.block->RightMargin.SetDouble(2.0);
  scene.block->TopMargin.SetDouble(1.0);
  scene.block->BottomMargin.SetDouble(4.0);
  // The side margins take 5 of the extra 7 units, which leaves 2 of slack: "aaa bbb" fits on a
  // line and "ccc" has to wrap.
  scene.block->TextWidth.SetDouble(scene.Width("aaa bbb") + 7.0);
  auto evaluate = [&](const char* formula) {
    // The probe cell stands outside the block. Compiling it with the box as owner is what ties
    // TheText and TextWidth to this block.
    CDoubleCell probe;
    probe.AddKindMarks(CellNoReferences);
    probe.SetFormula(formula);
    EXPECT_TRUE(probe.CompileFormula(scene.box)) << formula;
    // The flag is shared by all evaluations, so it is set first; otherwise a failure left by an
    // earlier formula would be blamed on this one.
    CFormulaEngine::SetEvaluationOk(true);
    const double value = GetFormulaEngine().Evaluate(probe.GetCompiledFormula()).m_number;
    EXPECT_TRUE(CFormulaEngine::IsEvaluationOk()) << formula;
    return value;
  };
  // The text width is that of the unbroken text plus the side margins, 3 + 2, although the box
  // itself is too narrow for it.
  EXPECT_NEAR(evaluate("_TextWidth(TheText)"), scene.Width("aaa bbb ccc") + 5.0, 1e-9);
  // The height query includes the top and bottom margins, 1 + 4. Taking off 5 leaves one bare
  // line, so that the two wrapped lines can be doubled without counting the margins twice.
  const double oneLine = scene.block->GetTextHeightFor(CString("aaa"), 1000.0) - 5.0;
  EXPECT_NEAR(evaluate("_TextHeight(TheText;TextWidth)"), 2 * oneLine + 5.0, 1e-9);
}

}  // namespace
