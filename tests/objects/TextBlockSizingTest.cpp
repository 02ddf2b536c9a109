// Sizing a text box as a whole: resizing about an anchor, resetting to the
// shape's box with only the undo actions that matter, re-anchoring inside a
// running batch, nudging a side handle and the image-map outline.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/support/TextBlockKinds.h"

namespace {

using namespace textblock_kinds;

// The default transform on the 100 x 40 owner, evaluated.
void Follow(TextPage& page) {
  page.text().ResetTransform();
  page.text().EvaluateTransform();
  page.text().m_Pending = 0;
}

// Left and right edge of the box in the shape's coordinates.
std::pair<double, double> Edges(const CTextBlock& text) {
  CDoublePoint left;
  CDoublePoint right;
  text.TextToShape(&left, CDoublePoint(0, 0));
  text.TextToShape(&right, CDoublePoint(text.GetTextWidth(), 0));
  return {left.x, right.x};
}

TEST(TextBlockSizing, ResizeByKeepsTheAnchoredEdge) {
  const struct {
    int anchor;
    double left, right;
  } cases[] = {{0, -10, 110}, {-1, -20, 100}, {1, 0, 120}};
  for (const auto& c : cases) {
    TextPage page;
    Follow(page);
    CTextBlock& text = page.text();
    page.undo().BeginStep();
    EXPECT_EQ(1, text.ResizeBy(20, 0, c.anchor, 1));
    // Proportional pins: the origin is the pin's place at once.
    EXPECT_EQ(0u, text.m_Pending & TextPending::Reanchor);
    const auto [left, right] = Edges(text);
    EXPECT_DOUBLE_EQ(c.left, left) << c.anchor;
    EXPECT_DOUBLE_EQ(c.right, right) << c.anchor;
    EXPECT_EQ(40.0, text.GetTextHeight());
    ASSERT_EQ(1, page.undo().GetOpenStep()->GetSize());
    const auto* record = static_cast<CTextBoxUndoRecord*>(page.undo().GetOpenStep()->GetAt(0)->GetRecord());
    EXPECT_EQ(100.0, record->width);
    EXPECT_EQ(50.0, record->originX);
    EXPECT_EQ(CDoublePoint(-50, -20), record->offset);
    page.undo().DiscardStep();
  }
}

TEST(TextBlockSizing, ResizeByWithPlainPinsReanchorsAtTheNextPass) {
  TextPage page;
  Follow(page);
  CTextBlock& text = page.text();
  text.TextPinX.ClearFormula();
  text.TextPinY.ClearFormula();
  EXPECT_EQ(1, text.ResizeBy(20, 10, -1, -1));
  EXPECT_NE(0u, text.m_Pending & TextPending::Reanchor);
  text.ApplyPendingChanges();
  // The pin (50, 20) of the grown box sits where it was; the right and
  // bottom edges stayed.
  EXPECT_EQ(30.0, text.TextOriginX.GetValue());
  EXPECT_EQ(10.0, text.TextOriginY.GetValue());
  const auto [left, right] = Edges(text);
  EXPECT_DOUBLE_EQ(-20, left);
  EXPECT_DOUBLE_EQ(100, right);

  EXPECT_EQ(0, text.ResizeBy(0, 0, 0, 0));
  text.TextWidth.SetStateBits(CellUserFormula);
  EXPECT_EQ(0, text.ResizeBy(5, 0, 0, 0));
  EXPECT_EQ(0, text.CanSetTextWidth());
  EXPECT_EQ(1, text.CanSetTextHeight());
}

TEST(TextBlockSizing, ResetToShapeBoxRecordsOnlyWhatDiffers) {
  const struct {
    const char* name;
    double angle, width, originX;
    std::vector<int> codes;  // as the step holds them: last recorded first
  } cases[] = {
      {"nothing differs", 0, 100, 50, {}},
      {"turned", 0.5, 100, 50, {UndoTextAngle}},
      {"narrower, so off the new centre", 0, 60, 30, {UndoTextOrigin, UndoTextBox}},
      {"off centre", 0, 100, 20, {UndoTextOrigin}},
      {"all three", 0.5, 60, 10, {UndoTextOrigin, UndoTextBox, UndoTextAngle}},
  };
  for (const auto& c : cases) {
    TextPage page;
    CTextBlock& text = page.text();
    for (CCell* cell : {&text.TextWidth, &text.TextHeight, &text.TextOriginX, &text.TextOriginY, &text.TextPinX,
                        &text.TextPinY})
      cell->ClearFormula();
    text.TextWidth.SetDouble(c.width);
    text.TextHeight.SetDouble(40);
    text.TextOriginX.SetDouble(c.originX);
    text.TextOriginY.SetDouble(20);
    text.TextPinX.SetDouble(c.width / 2);
    text.TextPinY.SetDouble(20);
    text.TextAngle.SetDouble(c.angle);
    text.RefreshDerived();

    page.undo().BeginStep();
    EXPECT_EQ(c.codes.empty() ? 0 : 1, text.ResetToShapeBox()) << c.name;
    std::vector<int> codes;
    CUndoStep* step = page.undo().GetOpenStep();
    for (INT_PTR i = 0; i < step->GetSize(); ++i)
      if (step->GetAt(i)->GetCode() != UndoCellFormula) codes.push_back(step->GetAt(i)->GetCode());
    EXPECT_EQ(c.codes, codes) << c.name;
    EXPECT_EQ(0.0, text.TextAngle.GetValue()) << c.name;
    EXPECT_EQ(100.0, text.GetTextWidth()) << c.name;
    EXPECT_EQ(50.0, text.TextOriginX.GetValue()) << c.name;
    if (codes.empty()) {
      page.undo().DiscardStep();
      continue;
    }
    ASSERT_EQ(1, page.undo().CommitStep());
    ApplyTextUndoStep(text, *page.undo().StepBack());
    EXPECT_NEAR(c.angle, text.TextAngle.GetValue(), 1e-12) << c.name;
    EXPECT_NEAR(c.width, text.GetTextWidth(), 1e-9) << c.name;
    EXPECT_NEAR(c.originX, text.TextOriginX.GetValue(), 1e-9) << c.name;
  }
}

// Re-anchoring recalculates the page from inside the pending pass of a
// running batch: the recalculation joins that batch, and the pass's own
// bits and the owner's survive it.
TEST(TextBlockSizing, ReanchoringInsideABatchRecalculatesWithinIt) {
  TextPage page;
  CTextBlock& text = page.text();
  for (CCell* cell : {&text.TextOriginX, &text.TextOriginY, &text.TextPinX, &text.TextPinY}) cell->ClearFormula();
  text.TextPinX.SetDouble(10);
  text.TextPinY.SetDouble(5);
  text.m_Offset = CDoublePoint(0, 0);  // as a drag of the box leaves it: the origin holds the corner
  auto* reader = page.page.root.Add<mapobject_kinds::TestBox>(2);
  reader->m_Cells.Width.SetFormula("ObjID1.TextOriginX*2");
  ASSERT_TRUE(reader->m_Cells.Width.CompileFormula(reader));

  text.m_Pending = TextPending::Reanchor | TextPending::Bounds;
  page.owner->SetStateFlags(PendingUpdate::UpdateArea);
  page.owner->events.clear();
  page.page.context.BeginBatchEdit(nullptr);
  page.page.context.CellChanged(&page.owner->m_Cells.Height, page.owner);
  page.page.context.EndBatchEdit();

  EXPECT_LE(1, page.owner->passes);
  EXPECT_EQ(1, page.owner->depthAfterPass);  // the running batch is still open
  EXPECT_EQ(10.0, text.TextOriginX.GetValue());
  EXPECT_TRUE(text.TextOriginX.HasKind(CellScaledReference));
  EXPECT_EQ(20.0, reader->m_Cells.Width.GetDouble());
  // The pass went on with its bounds after re-anchoring.
  ASSERT_FALSE(page.owner->events.empty());
  EXPECT_EQ('B', page.owner->events.front().kind);
  EXPECT_NE(0u, page.owner->GetStateFlags() & PendingUpdate::UpdateArea);

  // Called with a batch open, the batch stays open until its own end.
  text.TextOriginX.ClearFormula();
  text.TextOriginX.SetDouble(0);
  text.m_Offset = CDoublePoint(0, 0);
  text.m_Pending = TextPending::Reanchor;
  page.page.context.BeginBatchEdit(nullptr);
  text.ApplyPendingChanges();
  EXPECT_EQ(1, page.page.page.GetBatchDepth());
  page.page.context.EndBatchEdit();
  EXPECT_EQ(0, page.page.page.GetBatchDepth());
  EXPECT_EQ(20.0, reader->m_Cells.Width.GetDouble());
}

TEST(TextBlockSizing, NudgingASideHandleFollowsTheBoxsAxis) {
  TextPage page;
  Follow(page);
  CTextBlock& text = page.text();
  text.TextAngle.SetDouble(std::numbers::pi / 6);
  text.UpdateHandlePoints();
  CDoublePoint before;
  text.TextToPage(&before, CDoublePoint(100, 20));
  CDoublePoint left;
  text.TextToPage(&left, CDoublePoint(0, 20));
  CDoublePoint moved;
  text.NudgeHandlePoint(&moved, CDoublePoint(5, 0), 5);
  EXPECT_NEAR(before.x + 5, moved.x, 1e-9);
  // Still on the line through the left and right middle handles.
  const double cross = (before.x - left.x) * (moved.y - left.y) - (before.y - left.y) * (moved.x - left.x);
  EXPECT_NEAR(0.0, cross, 1e-6);

  CDoublePoint corner;
  text.NudgeHandlePoint(&corner, CDoublePoint(5, 0), 4);
  CDoublePoint cornerPage;
  text.TextToPage(&cornerPage, CDoublePoint(100, 40));
  EXPECT_EQ(cornerPage, corner);
}

TEST(TextBlockSizing, ImageMapOutlineIsClosedAndClamped) {
  TextPage page;
  Follow(page);
  CTextBlock& text = page.text();
  CArray<POINT, POINT> points;
  text.AppendImageMapPolygon(points, CDoublePoint(), CDoublePoint(1, 1));
  EXPECT_EQ(0, points.GetSize());  // no text, no area

  text.SetText("abc", nullptr, nullptr);
  text.m_TextMin = CDoublePoint(10, 5);
  text.m_TextMax = CDoublePoint(90, 35);
  text.AppendImageMapPolygon(points, CDoublePoint(5, 5), CDoublePoint(1000, 2));
  ASSERT_EQ(5, points.GetSize());
  EXPECT_EQ(5000, points[0].x);
  EXPECT_EQ(0, points[0].y);
  EXPECT_EQ(32000, points[1].x);  // 85000 clamped
  EXPECT_EQ(60, points[2].y);
  EXPECT_EQ(points[0].x, points[4].x);
  EXPECT_EQ(points[0].y, points[4].y);
}

}  // namespace
