// Formatting a text block: character attributes over a range and the runs
// they split, paragraph attributes and the paragraphs a range reaches,
// block cells with undo, tidying after a read, and fonts and colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CFontEntry.h"
#include "core/CFontMap.h"
#include "core/CFontTable.h"
#include "core/CSortedIntMap.h"
#include "platform/base/RichEditTypes.h"
#include "tests/support/TextBlockKinds.h"

namespace {

using namespace textblock_kinds;

// Run ends are exclusive positions, so "abcdefg" cut at 3 and 5 reads {3, 5, 7} and the last value
// equals the text length. Comparing the whole vector checks the number of runs together with their
// borders.
std::vector<int> Ends(const CTextBlock& text) {
  std::vector<int> ends;
  for (int i = 0; i < text.GetCharRunCount(); ++i) ends.push_back(text.GetCharRun(i)->m_EndPosition);
  return ends;
}

std::vector<int> Styles(const CTextBlock& text) {
  std::vector<int> styles;
  for (int i = 0; i < text.GetCharRunCount(); ++i) styles.push_back(text.GetCharRun(i)->Style.GetValue());
  return styles;
}

// With the default range of 0 to -1 the change reaches the single run of a freshly set text, which
// the attribute table below relies on. Tests that need a cut pass both positions.
CTextFormatChange Change(UINT mask, int value, int start = 0, int end = -1) {
  CTextFormatChange change;
  change.mask = mask;
  change.value = value;
  change.start = start;
  change.end = end;
  return change;
}

TEST(TextBlockFormatting, BoldOverARangeSplitsTheRunAndRecordsTheOldStyle) {
  TextPage page;
  CTextBlock& text = page.text();
  text.SetText("abcdefg", nullptr, nullptr);
  // The step has to be open before SetCharFormat runs, because the records read through this
  // pointer are the ones added while it is open.
  CUndoStep* step = page.undo().BeginStep();
  CTextFormatChange bold = Change(TextStyleBold, TextStyleBold, 3, 5);
  bold.context = 42;
  text.SetCharFormat(bold, true, true);
  // Characters 3 and 4 turn bold. The end of the range is exclusive, so the old run 0-7 becomes
  // 0-3, 3-5 and 5-7, and the outer two keep style 0.
  EXPECT_EQ((std::vector<int>{3, 5, 7}), Ends(text));
  EXPECT_EQ((std::vector<int>{0, 1, 0}), Styles(text));
  EXPECT_NE(0u, text.m_Pending & TextPending::Relayout);

  // Index 0 holds the newest record. The two run insertions that made the cuts at 3 and 5
  // therefore sit behind the format record, which was added once the range had a run of its own.
  ASSERT_EQ(3, step->GetSize());
  ASSERT_EQ(UndoTextCharFormat, step->GetAt(0)->GetCode());
  const auto* record = static_cast<CCharFormatUndoRecord*>(step->GetAt(0)->GetRecord());
  EXPECT_EQ(0, record->oldValue);
  EXPECT_EQ(static_cast<UINT>(TextStyleBold), record->mask);
  EXPECT_EQ(3, record->start);
  EXPECT_EQ(5, record->end);
  EXPECT_EQ(42, record->context);
  EXPECT_EQ(UndoTextInsertCharRun, step->GetAt(1)->GetCode());
  EXPECT_EQ(UndoTextInsertCharRun, step->GetAt(2)->GetCode());

  // The step must be committed before StepBack can hand it out. Undoing takes back the cuts as
  // well as the bold: one run ending at 7 remains, not three runs of equal format.
  ASSERT_EQ(1, page.undo().CommitStep());
  ApplyTextUndoStep(text, *page.undo().StepBack());
  EXPECT_EQ((std::vector<int>{7}), Ends(text));
  EXPECT_EQ((std::vector<int>{0}), Styles(text));
}

TEST(TextBlockFormatting, TheFirstMaskBitDecidesTheAttribute) {
  // The last four columns are the expected cells after one change to a run that starts with style
  // 5 (bold 1 and underline 4). A style change replaces just the bits in its mask: italic on gives
  // (5 & ~2) | 2 = 7, while a mask of all style bits clears the 5 first and gives 2. When a mask
  // names several attributes, one wins in the order face, size, colour, styles, and the others
  // stay as they were: face with size and value 3 sets font 3 and leaves size 10.
  const struct {
    const char* name;
    UINT mask;
    int value;
    int font, size, colour, style;
  } cases[] = {
      {"italic on keeps bold and underline", TextStyleItalic, TextStyleItalic, 0, 10, 0, 7},
      {"italic off", TextStyleItalic, 0, 0, 10, 0, 5},
      {"all style bits", CharFormatAllStyles, TextStyleItalic, 0, 10, 0, 2},
      {"face before size", CharFormatFace | CharFormatSize, 3, 3, 10, 0, 5},
      {"size before colour", CharFormatSize | CharFormatColor, 18, 0, 18, 0, 5},
      {"colour before styles", CharFormatColor | TextStyleBold, 9, 0, 10, 9, 5},
      {"no known bit", 0x10, 1, 0, 10, 0, 5},
  };
  for (const auto& c : cases) {
    // A new page for each row keeps one row's font, size or colour from showing up in the next
    // row's expectations.
    TextPage page;
    CTextBlock& text = page.text();
    text.SetText("abc", nullptr, nullptr);
    text.GetCharRun(0)->Style.SetValue(TextStyleBold | TextStyleUnderline);
    text.SetCharFormat(Change(c.mask, c.value), false, false);
    const CCharRun& run = *text.GetCharRun(0);
    EXPECT_EQ(c.font, run.Font.GetValue()) << c.name;
    EXPECT_EQ(c.size, run.Size.GetValue()) << c.name;
    EXPECT_EQ(c.colour, run.Color.GetValue()) << c.name;
    EXPECT_EQ(c.style, run.Style.GetValue()) << c.name;
  }
}

TEST(TextBlockFormatting, GuardedCellsKeepTheirValuesAndAGuardedSizeFollowsItsFormula) {
  TextPage page;
  CTextBlock& text = page.text();
  text.SetText("abcdef", nullptr, nullptr);
  CCharRun& run = *text.GetCharRun(0);
  // The size cell gets a compiled formula worth 12, and the state assertion makes sure that it
  // really counts as a user formula before the test relies on that.
  run.Size.SetFormula("=6*2");
  ASSERT_TRUE(run.Size.CompileFormula(page.owner));
  ASSERT_TRUE(run.Size.HasState(CellUserFormula));
  // A stale 99 is planted over the formula's result. Reading 12 after the change then proves that
  // the formula was evaluated again, since neither the old value nor the requested 30 would give
  // it.
  run.Size.SetValue(99);
  run.Color.SetFormula("=4");
  ASSERT_TRUE(run.Color.CompileFormula(page.owner));
  run.Color.SetValue(4);

  page.undo().BeginStep();
  // Both requests are valid for plain cells, with the same flags that made the bold test write
  // records. Here the cells' formulas are what turns them away.
  text.SetCharFormat(Change(CharFormatSize, 30), true, true);
  text.SetCharFormat(Change(CharFormatColor, 7), true, true);
  EXPECT_EQ(12, text.GetCharRun(0)->Size.GetValue());
  EXPECT_EQ(4, text.GetCharRun(0)->Color.GetValue());
  EXPECT_EQ("=4", std::string(text.GetCharRun(0)->Color.GetFormula()));
  // A refused change must leave no record, or undoing the step would write an old value into a
  // cell that was not changed.
  EXPECT_TRUE(page.undo().GetOpenStep()->IsEmpty());
  page.undo().DiscardStep();
}

TEST(TextBlockFormatting, AParagraphRangeReachesOnlyParagraphsItEndsAfter) {
  // The paragraphs cover 0-3, 3-6 and 6-8. One is reached when the range ends at or past its own
  // end: 4 passes 3 but not 6, so one indent changes; 6 takes in the second paragraph too; -1
  // leaves the range open to the end of the text.
  const struct {
    int end;
    std::vector<double> indents;
  } cases[] = {{4, {5, 0, 0}}, {6, {5, 5, 0}}, {-1, {5, 5, 5}}};
  for (const auto& c : cases) {
    TextPage page;
    CTextBlock& text = page.text();
    text.SetText("ab\ncd\nef", nullptr, nullptr);
    text.InsertParagraphRun(std::make_unique<CParaRun>(*text.GetParagraphRun(0)), 1, 3, 0);
    text.InsertParagraphRun(std::make_unique<CParaRun>(*text.GetParagraphRun(0)), 2, 6, 0);
    // The last run's end is set by hand to the text length, 8, so that the three runs cover the
    // text exactly.
    text.GetParagraphRun(2)->m_EndPosition = 8;
    CParaFormatChange change;
    change.value = 5;
    change.end = c.end;
    text.SetParagraphFormat(TextPropLeftInd, change, false, false);
    std::vector<double> indents;
    for (int i = 0; i < 3; ++i) indents.push_back(text.GetParagraphRun(i)->LeftInd.GetValue());
    EXPECT_EQ(c.indents, indents) << "end " << c.end;
  }

  // An inverted range changes nothing; an unknown code neither.
  TextPage page;
  page.text().SetText("abc", nullptr, nullptr);
  CParaFormatChange inverted;
  inverted.value = 9;
  inverted.start = 2;
  inverted.end = 1;
  page.text().SetParagraphFormat(TextPropLeftInd, inverted, false, false);
  // An end of -1 stops the range from being inverted, so this second call tests the property code
  // alone. The 9 would show in the indent if either call had taken effect.
  inverted.end = -1;
  page.text().SetParagraphFormat(TextPropVerticalAlign, inverted, false, false);
  EXPECT_EQ(0.0, page.text().GetParagraphRun(0)->LeftInd.GetValue());
}

TEST(TextBlockFormatting, ParagraphAndBlockChangesUndoToTheirOldValues) {
  TextPage page;
  CTextBlock& text = page.text();
  text.SetText("ab\ncd", nullptr, nullptr);
  text.InsertParagraphRun(std::make_unique<CParaRun>(*text.GetParagraphRun(0)), 1, 3, 0);
  // The two paragraphs start with different alignments, 0 and 2, neither of them the centre value
  // 1. Undo can pass only by putting back a separate old value for each paragraph.
  text.GetParagraphRun(0)->HAlign.SetValue(0);
  text.GetParagraphRun(1)->HAlign.SetValue(2);
  text.TopMargin.SetDouble(1.5);
  text.VerticalAlign.SetValue(0);
  page.undo().BeginStep();
  CParaFormatChange centre;
  centre.value = TextAlignCenter;
  text.SetParagraphFormat(TextPropHAlign, centre, true, true);
  text.SetBlockProperty(TextPropTopMargin, CBlockPropertyChange{8.0, 0});
  text.SetBlockProperty(TextPropVerticalAlign, CBlockPropertyChange{2.0, 0});
  EXPECT_EQ(1, text.GetParagraphRun(0)->HAlign.GetValue());
  EXPECT_EQ(1, text.GetParagraphRun(1)->HAlign.GetValue());
  EXPECT_EQ(8.0, text.TopMargin.GetValue());
  CUndoStep* step = page.undo().GetOpenStep();
  // One paragraph call over two paragraphs gives two records, and the two block calls add one
  // each. Newest first, that is vertical alignment, top margin, second paragraph, first paragraph.
  ASSERT_EQ(4, step->GetSize());
  EXPECT_EQ(TextPropVerticalAlign, step->GetAt(0)->GetCode());
  EXPECT_EQ(TextPropTopMargin, step->GetAt(1)->GetCode());
  EXPECT_EQ(TextPropHAlign, step->GetAt(2)->GetCode());
  // The record carries the paragraph's own range, 3 to 5, although the change was given without
  // one. That range tells undo which paragraph gets the old value 2 back.
  const auto* second = static_cast<CParaFormatUndoRecord*>(step->GetAt(2)->GetRecord());
  EXPECT_EQ(2.0, second->oldValue);
  EXPECT_EQ(3, second->start);
  EXPECT_EQ(5, second->end);
  ASSERT_EQ(1, page.undo().CommitStep());
  ApplyTextUndoStep(text, *page.undo().StepBack());
  EXPECT_EQ(0, text.GetParagraphRun(0)->HAlign.GetValue());
  EXPECT_EQ(2, text.GetParagraphRun(1)->HAlign.GetValue());
  EXPECT_EQ(1.5, text.TopMargin.GetValue());
  EXPECT_EQ(0, text.VerticalAlign.GetValue());
}

TEST(TextBlockFormatting, ApplyCharFormatChangesAppliesEachDifference) {
  TextPage page;
  CTextBlock& text = page.text();
  text.SetText("abcd", nullptr, nullptr);
  CCharRun wanted(*text.GetCharRun(0));
  // Mask and value are left at 0 because the call works out the attributes by comparing the two
  // runs. The range 1 to 3 is what the caller supplies.
  CTextFormatChange change = Change(0, 0, 1, 3);
  // Two equal runs have no difference to apply, so the answer is false.
  EXPECT_FALSE(text.ApplyCharFormatChanges(*text.GetCharRun(0), wanted, change));
  wanted.Size.SetValue(16);
  wanted.Style.SetValue(TextStyleItalic);
  // The comparison works from a copy, since the call cuts up the very run that the block holds.
  const CCharRun current(*text.GetCharRun(0));
  EXPECT_TRUE(text.ApplyCharFormatChanges(current, wanted, change));
  // Size and style are two differences over the same range, yet the text is cut once: the second
  // finds the borders 1 and 3 already there.
  ASSERT_EQ((std::vector<int>{1, 3, 4}), Ends(text));
  EXPECT_EQ(16, text.GetCharRun(1)->Size.GetValue());
  EXPECT_EQ(TextStyleItalic, text.GetCharRun(1)->Style.GetValue());
  EXPECT_EQ(10, text.GetCharRun(2)->Size.GetValue());
}

TEST(TextBlockFormatting, MergeDropsExactDuplicatesOnly) {
  CTextBlock text;
  text.SetText("abcdef", nullptr, nullptr);
  // Runs are appended straight to the array, which allows repeated ends that splitting a range
  // would not give. The release() call makes the unique_ptr let go, leaving the pointer to the
  // array.
  auto add = [&text](int end, int style) {
    auto run = std::make_unique<CCharRun>(*text.GetCharRun(0));
    run->m_EndPosition = end;
    run->Style.SetValue(static_cast<BYTE>(style));
    text.m_Character.Add(run.release());
  };
  text.GetCharRun(0)->m_EndPosition = 0;  // an empty first run, as readers may leave
  add(3, 1);
  add(3, 1);  // a repeat of the one before
  add(6, 1);  // same format, another end: stays
  text.m_Character.Add(nullptr);
  // The ends are now 0, 3, 3, 6 and a null entry. The empty run, one of the twins and the null go,
  // leaving 3 and 6. The second call returns false because nothing is left to drop.
  EXPECT_TRUE(text.MergeCharRuns());
  EXPECT_EQ((std::vector<int>{3, 6}), Ends(text));
  EXPECT_FALSE(text.MergeCharRuns());
}

TEST(TextBlockFormatting, ColoursInOrderOfFirstUseThenTheBackground) {
  TextPage page;
  CDrawing& drawing = page.page.drawing;
  drawing.SetPaletteColor(1, RGB(255, 0, 0));
  drawing.SetPaletteColor(2, RGB(0, 0, 255));
  drawing.SetPaletteColor(4, RGB(0, 128, 0));
  CTextBlock& text = page.text();
  text.SetText("abcdef", nullptr, nullptr);
  // The copies share one end position, so the expected order of colours comes from the order of
  // the runs in the array.
  for (int colour : {1, 2, 1}) {
    auto run = std::make_unique<CCharRun>(*text.GetCharRun(0));
    run->Color.SetValue(static_cast<BYTE>(colour));
    text.m_Character.Add(run.release());
  }
  text.RemoveCharRun(0);  // the runs are red, blue, red
  // The background cell counts one higher than the palette: 5 stands for entry 4, the green set
  // above. Run colours use the palette index directly.
  text.TextBkgnd.SetValue(5);
  CDWordArray colours;
  text.CollectRunColors(colours);
  ASSERT_EQ(3, colours.GetSize());
  EXPECT_EQ(RGB(255, 0, 0), colours[0]);
  EXPECT_EQ(RGB(0, 0, 255), colours[1]);
  EXPECT_EQ(RGB(0, 128, 0), colours[2]);
}

TEST(TextBlockFormatting, FontBookkeepingSkipsGuardedCellsAndUnknownIndexes) {
  TextPage page;
  CTextBlock& text = page.text();
  text.SetText("abcdef", nullptr, nullptr);
  int cursor = 0;
  // The cursor is a variable handed to the call, so it is set back to 0 before the second split to
  // give both the same start. Cuts at 2 and 4 make three runs.
  text.SplitCharRuns(0, 2, cursor, false);
  cursor = 0;
  text.SplitCharRuns(2, 4, cursor, false);
  ASSERT_EQ(3, text.GetCharRunCount());
  text.GetCharRun(0)->Font.SetValue(1);
  text.GetCharRun(1)->Font.SetValue(2);
  // The state bit is set without a formula, which is enough to guard the cell. The map below does
  // have an entry for 2, so keeping 2 shows the guard at work and not a missing entry.
  text.GetCharRun(1)->Font.SetStateBits(CellUserFormula);
  text.GetCharRun(2)->Font.SetValue(70000);

  CSortedIntMap map;
  map.SetAt(1, 5);
  map.SetAt(2, 6);
  text.RemapFonts(map);
  EXPECT_EQ(5, text.GetCharRun(0)->Font.GetValue());
  EXPECT_EQ(2, text.GetCharRun(1)->Font.GetValue());

  CFontMap source;
  // The source knows id 5, the number that the first run has after the remapping, but not 2. That
  // gives one font to copy and one that must fall back to the default face.
  source.Insert(5, CFontEntry("Times New Roman", 0, 0));
  CFontMap target;
  text.AddFontsTo(target, source);
  ASSERT_EQ(2, target.GetCount());  // 5 from the source, 2 as the default face; 70000 has no id
  EXPECT_TRUE(target.FindById(5)->m_Font.HasFaceName("Times New Roman"));
  EXPECT_TRUE(target.FindById(2)->m_Font.HasFaceName("Arial"));
  EXPECT_EQ(10, text.GetMinFontSize());

  // From the drawing's table: only indexes the table has.
  CFontTable table;
  // Six faces fill the indexes 0 to 5, so here 5 means Georgia and 2 means Symbol, whatever the
  // source map above called them.
  for (const char* face : {"Arial", "Courier New", "Symbol", "Tahoma", "Verdana", "Georgia"})
    table.Add(CFontEntry(face, 0, 0));
  CFontMap collected;
  text.CollectRunFonts(collected, table);
  ASSERT_EQ(2, collected.GetCount());  // 5 and 2; 70000 lies outside the table
  EXPECT_TRUE(collected.FindById(5)->m_Font.HasFaceName("Georgia"));
  EXPECT_TRUE(collected.FindById(2)->m_Font.HasFaceName("Symbol"));
}

}  // namespace

namespace {


}  // namespace
