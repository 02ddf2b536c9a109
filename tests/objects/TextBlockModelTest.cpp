// The text block's data model: what each constructor leaves, the pending
// bits a changed cell sets and the order they are carried out in, computed
// texts and their runs, and the proportional bindings of origin and size.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/TextBlockKinds.h"

namespace {

using namespace textblock_kinds;

TEST(TextBlockModel, DefaultConstructorHoldsOneRunOfEachKind) {
  CTextBlock block;
  // The counts are asserted, not just expected, because the lines below dereference run 0 of each
  // kind and must not go on without it.
  ASSERT_EQ(1, block.GetCharRunCount());
  ASSERT_EQ(1, block.GetParaRunCount());
  const CCharRun* run = block.GetCharRun(0);
  EXPECT_EQ(0, run->m_EndPosition);
  EXPECT_EQ(0, run->Font.GetValue());
  EXPECT_EQ(10, run->Size.GetValue());
  EXPECT_EQ(0, run->Style.GetValue());
  EXPECT_EQ(0, run->Color.GetValue());
  const CParaRun* para = block.GetParagraphRun(0);
  EXPECT_EQ(0, para->m_EndPosition);
  EXPECT_EQ(0.0, para->LeftInd.GetValue() + para->RightInd.GetValue() + para->FirstInd.GetValue());
  EXPECT_EQ(0, para->HAlign.GetValue());
  ASSERT_EQ(8, block.m_Handles.GetSize());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(0.0, block.m_Handles.GetAt(i).X);
    EXPECT_EQ(1, block.m_Handles.GetAt(i).InUse);
  }
  EXPECT_EQ(1, block.m_ScreenLayout);
  EXPECT_EQ(0u, block.m_Pending);
  EXPECT_EQ(nullptr, block.GetOwnerShape());
}

TEST(TextBlockModel, OwnerConstructorTakesTheDrawingsDefaultsOrNothing) {
  mapobject_kinds::KindsPage page;
  // The defaults have to be in the drawing before MakeText runs, because the constructor reads
  // them while it builds the block.
  page.drawing.m_DefaultCharRun.Font.SetValue(-1);
  page.drawing.m_DefaultCharRun.Size.SetValue(14);
  page.drawing.m_DefaultParaRun.LeftInd.SetDouble(3.0);
  page.drawing.m_DefaultTextBlock.TopMargin.SetDouble(2.5);
  auto* owner = page.root.Add<TextOwner>(1);
  owner->m_Cells.Width.SetDouble(100);
  CTextBlock& withDefaults = owner->MakeText(1);
  EXPECT_EQ(owner, withDefaults.GetOwnerShape());
  // Taking the defaults leaves Reanchor set for the next ApplyPendingChanges, while the bare block
  // below starts with no pending bits at all.
  EXPECT_NE(0u, withDefaults.m_Pending & TextPending::Reanchor);
  ASSERT_EQ(1, withDefaults.GetCharRunCount());
  EXPECT_EQ(0, withDefaults.GetCharRun(0)->Font.GetValue());  // -1 in the defaults means the first font
  EXPECT_EQ(14, withDefaults.GetCharRun(0)->Size.GetValue());
  EXPECT_EQ(3.0, withDefaults.GetParagraphRun(0)->LeftInd.GetValue());
  EXPECT_EQ(2.5, withDefaults.TopMargin.GetValue());
  // The origin is held as a share of another cell, not as a fixed number, so it can follow that
  // cell when it changes.
  EXPECT_TRUE(withDefaults.TextOriginX.HasKind(CellScaledReference));

  CTextBlock& bare = owner->MakeText(0);
  EXPECT_EQ(0, bare.GetCharRunCount());
  EXPECT_EQ(0, bare.GetParaRunCount());
  EXPECT_EQ(0u, bare.m_Pending);
  // An index with no run behind it answers nullptr, so callers must test the result for a block
  // built without defaults.
  EXPECT_EQ(nullptr, bare.GetCharRun(0));

  CTextBlock noPage(nullptr, 1);  // on the clipboard: no page context, no defaults
  EXPECT_EQ(0, noPage.GetCharRunCount());
}

TEST(TextBlockModel, EachCellSetsItsPendingBits) {
  using namespace TextPending;
  TextPage page;
  CTextBlock& text = page.text();
  text.SetText("ab\ncd", nullptr, nullptr);
  // The table below keeps the addresses of cells inside these two runs, so nothing between here
  // and the end of the loop may replace or delete them.
  CCharRun& run = *text.GetCharRun(0);
  CParaRun& para = *text.GetParagraphRun(0);
  // Three masks cover most rows. Only a size change asks for new handles, and a change of place
  // leaves Relayout out, since moving or turning the block does not ask for its lines to be laid
  // out again.
  const UINT size = Relayout | Offset | InvalidateBefore | Handles | Bounds;
  const UINT place = InvalidateBefore | Placement | Bounds;
  const UINT block = Relayout | Bounds;
  const struct {
    const char* name;
    CCell* cell;
    UINT bits;
  } cases[] = {
      {"TextWidth", &text.TextWidth, size},
      {"TextHeight", &text.TextHeight, size},
      {"TextOriginX", &text.TextOriginX, place},
      {"TextOriginY", &text.TextOriginY, place},
      {"TextAngle", &text.TextAngle, place},
      {"TextPinX", &text.TextPinX, Offset | InvalidateBefore | Bounds},
      {"TextPinY", &text.TextPinY, Offset | InvalidateBefore | Bounds},
      {"VerticalAlign", &text.VerticalAlign, block},
      {"TopMargin", &text.TopMargin, block},
      {"BottomMargin", &text.BottomMargin, block},
      {"LeftMargin", &text.LeftMargin, block},
      {"RightMargin", &text.RightMargin, block},
      {"TextBkgnd", &text.TextBkgnd, block},
      {"TheText", &text.TheText, Text | Relayout | InvalidateBefore | Bounds},
      {"Char.Font", &run.Font, block},
      {"Char.Size", &run.Size, block},
      {"Char.Style", &run.Style, block},
      {"Char.Color", &run.Color, block},
      {"Para.LeftInd", &para.LeftInd, block},
      {"Para.RightInd", &para.RightInd, block},
      {"Para.FirstInd", &para.FirstInd, block},
      {"Para.HAlign", &para.HAlign, block},
  };
  for (const auto& c : cases) {
    // The word is emptied for each row and then compared whole, so a bit too many fails the row
    // just as a missing one does.
    text.m_Pending = 0;
    EXPECT_EQ(1, text.OnCellChanged(c.cell)) << c.name;
    EXPECT_EQ(c.bits, text.m_Pending) << c.name;
  }

  // Cells that are not the block's, and the run values with no formula
  // name, answer 0 and leave the bits alone.
  text.m_Pending = 0x4;
  // The casts give the braced list a single element type. The cells are of different classes, and
  // the loop could not deduce a list from mixed pointers.
  for (CCell* foreign : {static_cast<CCell*>(&page.owner->m_Cells.Width), static_cast<CCell*>(&para.HeightValue1),
                         static_cast<CCell*>(&para.HeightValue3)}) {
    EXPECT_EQ(0, text.OnCellChanged(foreign));
    EXPECT_EQ(0x4u, text.m_Pending);
  }
}

TEST(TextBlockModel, AWidthChangeEvaluatesAProportionalPinFirst) {
  TextPage page;
  CTextBlock& text = page.text();
  text.TextWidth.SetDouble(80);
  text.TextPinX.SetScaledReference(&text.TextWidth, 0.5);
  // SetDouble makes the value stale but keeps the reference to the width. The 40 below (80 * 0.5)
  // can therefore only come from OnCellChanged evaluating the pin itself, as ApplyPendingChanges
  // is never called here.
  text.TextPinX.SetDouble(0);
  text.OnCellChanged(&text.TextWidth);
  EXPECT_EQ(40.0, text.TextPinX.GetValue());
}

TEST(TextBlockModel, PendingChangesRunInTheTablesOrder) {
  TextPage page;
  CTextBlock& text = page.text();
  // Clearing the formulas of width and pin turns 60 and 30 into plain numbers that no evaluation
  // replaces, so the positions expected below are fixed.
  text.TextWidth.ClearFormula();
  text.TextWidth.SetDouble(60);
  text.TextPinX.ClearFormula();
  text.TextPinX.SetDouble(30);
  // Bits set in the reverse of the order they are carried out in.
  text.m_Pending = 0;
  for (UINT bit : {TextPending::Bounds, TextPending::Handles, TextPending::Offset, TextPending::InvalidateBefore})
    text.m_Pending |= bit;
  // Events recorded during the setup are dropped, because the checks below address the events by
  // index from 0.
  page.owner->events.clear();
  EXPECT_EQ(0, text.ApplyPendingChanges());
  // Four bits give three events: Handles and Offset record none of their own and show only through
  // the positions captured with the others. The order is redraw, bounds, redraw.
  ASSERT_EQ(3u, page.owner->events.size());
  // The old area is redrawn before anything moves...
  EXPECT_EQ('I', page.owner->events[0].kind);
  // The handle is still at 0, where construction left it, so this redraw covers the area the block
  // is about to leave.
  EXPECT_EQ(0.0, page.owner->events[0].handleX);
  // ...and the bounds are taken from the moved handles and offset.
  EXPECT_EQ('B', page.owner->events[1].kind);
  // Handle 0 has moved to the text width, 60, and the offset is the negated pin, -30. Had Bounds
  // run ahead of Handles or Offset, the old positions would show here.
  EXPECT_EQ(60.0, page.owner->events[1].handleX);
  EXPECT_EQ(-30.0, page.owner->events[1].offsetX);
  EXPECT_EQ('I', page.owner->events[2].kind);
  // Bits that were carried out are cleared, so a second call would find no work left over from
  // this one.
  EXPECT_EQ(0u, text.m_Pending);
  EXPECT_EQ(1, page.page.context.GetPendingViewUpdate());
  // The page gathers its bounds again, the owner's new ones with them.
  EXPECT_EQ(page.owner, page.page.context.GetPendingLayout());
}

TEST(TextBlockModel, AComputedTextThatChangesLengthKeepsItsFirstRuns) {
  TextPage page;
  CTextBlock& text = page.text();
  text.SetText("abcdef", nullptr, nullptr);
  // The block takes over the copies through the unique_ptr. Each kind now has two runs, and it is
  // this count of 2 that the steps below watch.
  text.InsertCharRun(std::make_unique<CCharRun>(*text.GetCharRun(0)), 1, 3, 0);
  text.InsertParagraphRun(std::make_unique<CParaRun>(*text.GetParagraphRun(0)), 1, 3, 0);

  // A plain text keeps its runs whatever its length.
  text.TheText.SetText("abcdefgh");
  text.OnCellChanged(&text.TheText);
  EXPECT_EQ(2, text.GetCharRunCount());

  // A computed one of the same length too; of a new length, one of each.
  text.TheText.SetFormula("\"12345678\"");
  ASSERT_TRUE(text.TheText.CompileFormula(page.owner));
  text.RefreshComputedText();
  EXPECT_EQ(2, text.GetCharRunCount());
  // Three characters against the former 8: the block falls back to the first run of each kind and
  // stretches or cuts it to end at 3.
  text.TheText.SetFormula("\"xyz\"");
  ASSERT_TRUE(text.TheText.CompileFormula(page.owner));
  text.RefreshComputedText();
  EXPECT_EQ("xyz", std::string(text.GetText()));
  ASSERT_EQ(1, text.GetCharRunCount());
  ASSERT_EQ(1, text.GetParaRunCount());
  EXPECT_EQ(3, text.GetCharRun(0)->m_EndPosition);
  EXPECT_EQ(3, text.GetParagraphRun(0)->m_EndPosition);
}

TEST(TextBlockModel, KeepProportionalBindsOnlyWhatItCan) {
  TextPage page;
  CTextBlock& text = page.text();
  CDoubleCell size;
  CDoubleCell cell;
  // Shares of 0.5 (0.5 of 1) and 0.25 (50 of 200) are bound, 0.4 is not, and a size of 0 has no
  // share to offer.
  const struct {
    double size;
    double value;
    bool proportional;
  } cases[] = {{1.0, 0.5, true}, {1.0, 0.4, false}, {0.0, 0.4, false}, {200.0, 50.0, true}};
  for (const auto& c : cases) {
    size.SetDouble(c.size);
    // The cell is reused by each row, so a binding left by the row before has to go first or it
    // would be taken for this row's result.
    cell.ClearFormula();
    cell.SetDouble(c.value);
    text.KeepProportional(&cell, &size);
    EXPECT_EQ(c.proportional, cell.HasKind(CellScaledReference)) << c.size << " " << c.value;
    // Binding must not move anything: the value stays the same whether or not the cell was bound.
    EXPECT_EQ(c.value, cell.GetValue());
    if (c.proportional) {
      // Doubling the size proves the binding is live: 50 of 200 becomes 100 of 400 once the cell
      // is evaluated again.
      size.SetDouble(c.size * 2);
      cell.ForceEvaluate();
      EXPECT_DOUBLE_EQ(c.value * 2, cell.GetValue());
    }
  }
  // A formula with text is the user's: left as it is.
  cell.SetFormula("7");
  text.KeepProportional(&cell, &size);
  EXPECT_TRUE(cell.HasKind(CellFormula));
}

// Shapes on the clipboard or in a library have no page context: every
// operation that would reach it leaves that part out.
TEST(TextBlockModel, OperationsWithoutAPageContextChangeOnlyTheBlock) {
  mapobject_kinds::TestBox loose;
  loose.m_Cells.Width.SetDouble(100);
  loose.m_Cells.Height.SetDouble(40);
  CTextBlock text(&loose, 1);
  // Even with the defaults asked for, an owner without a page context yields no runs, which is why
  // one of each kind is added by hand below.
  EXPECT_EQ(0, text.GetCharRunCount());
  text.SetText("abc", nullptr, nullptr);
  text.m_Character.Add(new CCharRun);
  text.m_Paragraf.Add(new CParaRun);
  text.SetText("abcd", nullptr, nullptr);
  CTextRangeEdit edit;
  edit.text = "x";
  // Start and end both lie at the length of "abcd", so nothing is replaced and the "x" is
  // appended, giving the "abcdx" checked at the end.
  edit.start = 4;
  edit.end = 4;
  EXPECT_EQ(1, text.ReplaceRange(&edit, 1));
  CTextFormatChange bold;
  bold.mask = TextStyleBold;
  bold.value = TextStyleBold;
  // Bold on the range 1 to 2 lies inside the single run, which splits into the parts before,
  // within and after it: three runs.
  bold.start = 1;
  bold.end = 2;
  text.SetCharFormat(bold, true, true);
  EXPECT_EQ(3, text.GetCharRunCount());
  text.SetBlockProperty(TextPropTopMargin, CBlockPropertyChange{4.0, 0});
  EXPECT_EQ(4.0, text.TopMargin.GetValue());
  EXPECT_EQ(1, text.ResizeBy(10, 0, 0, 0));
  // The width returns to the owner's 100, whatever the ResizeBy above made of it.
  text.ResetToShapeBox();
  EXPECT_EQ(100.0, text.GetTextWidth());
  // These bits are set by hand to force the steps that would use the page. The pass must still
  // succeed and clear them.
  text.m_Pending |= TextPending::Reanchor | TextPending::Bounds | TextPending::Handles;
  EXPECT_EQ(0, text.ApplyPendingChanges());
  EXPECT_EQ(0u, text.m_Pending);
  EXPECT_EQ("abcdx", std::string(text.GetText()));
}

TEST(TextBlockModel, CollectCellsListsEveryCellInTheShapesOrder) {
  TextPage page;
  CTextBlock& text = page.text();
  std::vector<CCell*> cells;
  text.CollectCells(cells);
  // The sum holds for one run of each kind: 8 leading block cells, 4 of the character run, 7 of
  // the paragraph run and 6 closing block cells. The character cells thus take 8 to 11 and the
  // paragraph cells 12 to 18.
  ASSERT_EQ(8u + 4u + 7u + 6u, cells.size());
  EXPECT_EQ(&text.TextWidth, cells[0]);
  EXPECT_EQ(&text.TheText, cells[7]);
  EXPECT_EQ(&text.GetCharRun(0)->Font, cells[8]);
  EXPECT_EQ(&text.GetCharRun(0)->Color, cells[10]);
  EXPECT_EQ(&text.GetParagraphRun(0)->LeftInd, cells[12]);
  EXPECT_EQ(&text.GetParagraphRun(0)->HAlign, cells[18]);
  EXPECT_EQ(&text.TextBkgnd, cells.back());
}

}  // namespace
