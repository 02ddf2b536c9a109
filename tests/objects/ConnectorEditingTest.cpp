// Editing a connector: smart to direct and back through undo, dragged
// ends, refused point edits and the pending-update pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/shape/CTextBlock.h"
#include "tests/support/ConnectorScene.h"

namespace {

using connector_scene::AddThreeSegmentRoute;
using connector_scene::Scene;
using mapobject_kinds::TestBox;

// The code of the action that holds the connector's former smart state. Its value is handed to
// SetSmart when the step is undone.
constexpr int kUndoMakeDirect = 45;

// The rows are compared on the page because their local values change with the connector's frame:
// a direct connector has a turned box, a smart one does not.
std::vector<CDoublePoint> RowsOnPage(CConnectorObject* c) {
  std::vector<CDoublePoint> points;
  for (int r = 0; r < c->GetSection(0)->GetRowCount(); ++r) points.push_back(Scene::PageOf(c, Scene::RowPoint(c, r)));
  return points;
}

// The sizes are checked first, since the loop uses one index for both lists. A mismatch leaves
// this helper only, and the calling test goes on. The tolerance leaves room for the rounding of
// turning points into another frame and back.
void ExpectSamePoints(const std::vector<CDoublePoint>& expected, const std::vector<CDoublePoint>& actual,
                      const char* when) {
  ASSERT_EQ(expected.size(), actual.size()) << when;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(expected[i].x, actual[i].x, 1e-6) << when << " row " << i;
    EXPECT_NEAR(expected[i].y, actual[i].y, 1e-6) << when << " row " << i;
  }
}

// Applies a step's actions, newest first, as the document does for the
// codes the connector records.
void UndoConnectorStep(CConnectorObject* c, CUndoStep* step) {
  // Index 0 is the newest action, so counting up undoes the latest change first.
  for (INT_PTR i = 0; i < step->GetSize(); ++i) {
    CUndoAction* action = step->GetAt(i);
    if (action->GetCode() == UndoInsertControlRow) {
      auto* record = static_cast<CRowUndo<CControlRow>*>(action->GetRecord());
      ASSERT_TRUE(c->InsertControlRowAt(record->row.get(), record->index));
      // The connector holds the row once the insertion has succeeded, so the record must give it
      // up, or both would free it. If the insertion fails, the assertion above returns first and
      // the record still owns the row.
      record->row.release();
    } else if (action->GetCode() == kUndoMakeDirect) {
      c->SetSmart(action->GetValue());
    }
  }
}

TEST(ConnectorEditing, MakeDirectIsUndoneToTheSameSmartRoute) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  const std::vector<CDoublePoint> before = RowsOnPage(c);
  // The pointers are kept, not the values, because undo has to bring back the very same row
  // objects in the same order.
  CControlRow* rows[3] = {c->GetControlRow(0), c->GetControlRow(1), c->GetControlRow(2)};

  CUndoStep* step = scene.Undo()->BeginStep();
  c->MakeDirect();
  EXPECT_EQ(0, c->m_Smart);
  EXPECT_EQ(0, c->GetControlRowCount());
  ExpectSamePoints(before, RowsOnPage(c), "direct");
  std::vector<int> codes;
  // The step may hold other actions as well; only the two codes that UndoConnectorStep handles are
  // compared.
  for (INT_PTR i = 0; i < step->GetSize(); ++i) {
    const int code = step->GetAt(i)->GetCode();
    if (code == kUndoMakeDirect || code == UndoInsertControlRow) codes.push_back(code);
  }
  // Read newest first, the three control rows come before the change of kind. Undo therefore puts
  // the rows back while the connector is still direct and makes it smart last.
  EXPECT_EQ((std::vector<int>{30, 30, 30, 45}), codes);

  UndoConnectorStep(c, step);
  EXPECT_EQ(1, c->m_Smart);
  ASSERT_EQ(3, c->GetControlRowCount());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i], c->GetControlRow(i)) << i;
  ExpectSamePoints(before, RowsOnPage(c), "smart again");
  scene.Undo()->DiscardStep();

  // A direct connector has nothing to record.
  c->SetSmart(0);
  step = scene.Undo()->BeginStep();
  c->MakeDirect();
  EXPECT_EQ(0, step->GetSize());
  scene.Undo()->DiscardStep();
}

TEST(ConnectorEditing, MakeDirectWithoutAnOpenStepDeletesTheControlRows) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  // With a step open, the removed rows live on in its undo records. Without one nobody takes them
  // over, so MakeDirect has to delete them itself.
  ASSERT_FALSE(scene.Undo()->IsRecording());
  c->MakeDirect();
  // The leak checker of the sanitised build sees rows nobody freed.
  EXPECT_EQ(0, c->GetControlRowCount());
  EXPECT_EQ(0, c->m_Smart);
}

TEST(ConnectorEditing, ChangingKindKeepsEveryRowOnThePage) {
  // The end lies below right, above left, above right and straight below the begin.
  const struct {
    CDoublePoint begin, end;
  } cases[] = {{{100, 100}, {300, 200}}, {{300, 200}, {100, 100}}, {{50, 400}, {250, 120}}, {{10, 10}, {10, 90}}};
  for (const auto& k : cases) {
    Scene scene;
    // Width and height are taken without sign, so every case uses the same row pattern. The first
    // has w = 200 and h = 100 and gets bends at (50, 0), (50, 60) and (200, 60); the last has w =
    // 0, and its rows all lie on one vertical line.
    const double w = std::abs(k.end.x - k.begin.x);
    const double h = std::abs(k.end.y - k.begin.y);
    CConnectorObject* c = scene.AddSmart(
        k.begin, k.end, {{0, 0}, {0, 0}, {w * 0.25, 0}, {w * 0.25, h * 0.6}, {w, h * 0.6}, {w, h}});
    const std::vector<CDoublePoint> before = RowsOnPage(c);
    // Going direct lays the box along the line between the ends, so the local rows have to be
    // converted to the turned frame. Going back brings the angle to exactly 0 and converts them
    // again. The page points must survive both ways.
    c->SetSmart(0);
    EXPECT_NE(0.0, c->m_Cells.Angle.GetValue() + (k.begin.x == k.end.x ? 1 : 0));
    ExpectSamePoints(before, RowsOnPage(c), "direct");
    c->SetSmart(1);
    EXPECT_DOUBLE_EQ(0.0, c->m_Cells.Angle.GetValue());
    ExpectSamePoints(before, RowsOnPage(c), "smart");
  }
}

TEST(ConnectorEditing, SetSmartOnASmartConnectorChangesNothing) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  // The formula serves as a marker: if SetSmart did its conversion although the kind is the same,
  // it would write over the Width cell.
  c->m_Cells.Width.SetFormula("7");
  c->SetSmart(1);
  EXPECT_TRUE(c->m_Cells.Width.GetFormula() == "7");
}

TEST(ConnectorEditing, EndDragMovesOnlyTheDraggedEnd) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  c->SetGeometryEditMode(9);
  const struct {
    int part;
    CDoublePoint point;
  } drags[] = {{0, {80, 60}}, {1, {320, 260}}};
  for (const auto& d : drags) {
    // The ends and glue kinds are read afresh before each drag, because the second drag goes on
    // from the result of the first. The begin must then stay at (80, 60) while the end moves to
    // (320, 260).
    const double begin[2] = {c->PeekLineEnds().BeginX.GetValue(), c->PeekLineEnds().BeginY.GetValue()};
    const double end[2] = {c->PeekLineEnds().EndX.GetValue(), c->PeekLineEnds().EndY.GetValue()};
    const int beginKind = c->m_ConnectTypeBegin;
    const int endKind = c->m_ConnectTypeEnd;
    // The hit index tells DragTo which end to move: 0 is the begin, 1 the end.
    c->m_HitIndex = d.part;
    c->DragTo(d.point, 0);
    const bool dragsBegin = d.part == 0;
    EXPECT_DOUBLE_EQ(dragsBegin ? d.point.x : begin[0], c->PeekLineEnds().BeginX.GetValue());
    EXPECT_DOUBLE_EQ(dragsBegin ? d.point.y : begin[1], c->PeekLineEnds().BeginY.GetValue());
    EXPECT_DOUBLE_EQ(dragsBegin ? end[0] : d.point.x, c->PeekLineEnds().EndX.GetValue());
    EXPECT_DOUBLE_EQ(dragsBegin ? end[1] : d.point.y, c->PeekLineEnds().EndY.GetValue());
    // A dragged end loses its connection kind, which becomes 0; the end that stays keeps its own.
    EXPECT_EQ(dragsBegin ? 0 : beginKind, c->m_ConnectTypeBegin);
    EXPECT_EQ(dragsBegin ? endKind : 0, c->m_ConnectTypeEnd);
    // Every move lays the route again between the ends as they are now
    // (on the page, which is the root's frame).
    ASSERT_GE(c->m_RoutePath.GetSize(), 2);
    const CRouteNode* last = c->m_RoutePath[c->m_RoutePath.GetSize() - 1];
    EXPECT_NEAR(c->PeekLineEnds().EndX.GetValue(), last->x, 1e-9);
    EXPECT_NEAR(c->PeekLineEnds().EndY.GetValue(), last->y, 1e-9);
  }
}

TEST(ConnectorEditing, FinishingAnEndDragLeavesTheGlueToTheEndAndTheEditModeFree) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  c->SetGeometryEditMode(9);
  c->m_HitIndex = 1;
  c->DragTo({320, 260}, 0);
  // Both glue updates are marked as pending by hand. FinishDrag must clear them, or a later pass
  // could still move the end away from where it was dropped, while the update of the pin in the
  // group has to stay pending.
  c->m_StateFlags |= PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue;
  EXPECT_EQ(1, c->FinishDrag(nullptr));
  EXPECT_EQ(-1, c->GetGeometryEditMode());
  EXPECT_EQ(0u, c->m_StateFlags & (PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue));
  EXPECT_NE(0u, c->m_StateFlags & PendingUpdate::UpdatePinInGroup);
  EXPECT_DOUBLE_EQ(320, c->PeekLineEnds().EndX.GetValue());
  EXPECT_DOUBLE_EQ(260, c->PeekLineEnds().EndY.GetValue());
  EXPECT_EQ(nullptr, c->m_pGluedEnd);
}

TEST(ConnectorEditing, PointEditsOfASmartConnector) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  CPodArray controls;
  controls.Add(CSelectedPoint{0, 0, 0});
  // Its control rows belong to the route.
  EXPECT_EQ(0, c->DeletePoints(controls, 9));
  EXPECT_EQ(3, c->GetControlRowCount());
  EXPECT_EQ(1, c->m_Smart);
  // An empty vertex list leaves it smart; a vertex edit makes it direct.
  c->DeletePoints(CPodArray(), 0);
  EXPECT_EQ(1, c->m_Smart);
  CPodArray vertex;
  vertex.Add(CSelectedPoint{0, 3, 0});
  c->DeletePoints(vertex, 0);
  EXPECT_EQ(0, c->m_Smart);

  // Inserting a vertex or splitting the section makes it direct first.
  for (const bool split : {false, true}) {
    // Each way gets its own connector, since one that is already direct would prove nothing.
    CConnectorObject* other = AddThreeSegmentRoute(scene);
    // The point (100, 30) lies on the vertical segment between row 3 at (100, 0) and row 4 at
    // (100, 100), so row index 4 is the fitting place for it.
    const CDoublePoint at = Scene::PageOf(other, {100, 30});
    if (split) other->SplitSectionAt(0, 4, &at);
    else other->InsertVertex(0, 4, &at);
    EXPECT_EQ(0, other->m_Smart) << split;
    EXPECT_EQ(0, other->GetControlRowCount()) << split;
  }
}

TEST(ConnectorEditing, RebindingPassSuppressesGlueAndRouteButCompilesTextOrigin) {
  for (const bool rebinding : {true, false}) {
    Scene scene;
    CConnectorObject* c = AddThreeSegmentRoute(scene);
    // Glued at the begin to an object that does not lie there.
    auto* far = scene.page.root.Add<TestBox>();
    // The begin is at (100, 100), thousands of units from this object, so a glue update that
    // really runs has to let go of it.
    far->m_Cells.OriginX.SetDouble(5000);
    far->m_Cells.OriginY.SetDouble(5000);
    c->m_pGluedBegin = far;
    c->m_ConnectTypeBegin = 1;
    CTextBlock* text = c->m_TextBlock;
    // The origin must start without a compiled formula, or the checks at the end would pass
    // without the pass doing anything.
    ASSERT_TRUE(text->TextOriginX.HasNoCompiledFormula());
    c->m_StateFlags |= PendingUpdate::UpdateBeginGlue | ConnectorPending::CompileTextOrigin |
                       (rebinding ? PendingUpdate::EndsFixed : 0u);
    c->ApplyPendingUpdates();
    // With EndsFixed set the glue pointer must survive the pass; without it the same pending
    // update must drop it. The text origin is compiled in both cases.
    EXPECT_EQ(rebinding, c->m_pGluedBegin == far) << rebinding;
    EXPECT_FALSE(text->TextOriginX.HasNoCompiledFormula()) << rebinding;
    EXPECT_FALSE(text->TextOriginY.HasNoCompiledFormula()) << rebinding;
  }
}

}  // namespace
