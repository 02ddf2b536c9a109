// A smart connector's control points, fixed segments, route centre and the
// six rows it relies on.
#include <gtest/gtest.h>

#include "tests/support/ConnectorScene.h"

namespace {

using connector_scene::AddThreeSegmentRoute;
using connector_scene::Scene;

void ExpectPoint(CDoublePoint expected, CDoublePoint actual) {
  EXPECT_NEAR(expected.x, actual.x, 1e-9);
  EXPECT_NEAR(expected.y, actual.y, 1e-9);
}

TEST(ConnectorControls, DraggingControlPointMovesItsSegmentAndFixesIt) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  ExpectPoint({100, 50}, {c->GetControlRow(0)->X.GetValue(), c->GetControlRow(0)->Y.GetValue()});
  const CDoublePoint drop = Scene::PageOf(c, {150, 40});
  c->MoveControlHandle(drop, 0, 0);

  // Both bends of the vertical segment move 50 to the right; nothing else.
  ExpectPoint({150, 0}, Scene::RowPoint(c, 3));
  ExpectPoint({150, 100}, Scene::RowPoint(c, 4));
  ExpectPoint({0, 0}, Scene::RowPoint(c, 2));
  ExpectPoint({200, 100}, Scene::RowPoint(c, 5));
  EXPECT_EQ(1, c->m_FixedSegments[0].mode);
  ExpectPoint(drop, c->m_FixedSegments[0].point);
  EXPECT_EQ(100, c->GetRouteStyleCode());
  // The control point sits in the middle of the moved segment.
  ExpectPoint({150, 50}, {c->GetControlRow(0)->X.GetValue(), c->GetControlRow(0)->Y.GetValue()});
  // The moved bends follow the box like every routed row.
  c->m_Cells.Width.SetDouble(400);
  c->GetSection(0)->GetRow(3)->X.ForceEvaluate();
  EXPECT_NEAR(300, Scene::RowPoint(c, 3).x, 1e-9);
}

TEST(ConnectorControls, InactiveControlPointDoesNotMove) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  const CDoublePoint before(c->GetControlRow(1)->X.GetValue(), c->GetControlRow(1)->Y.GetValue());
  c->MoveControlHandle(Scene::PageOf(c, {60, 70}), 1, 0);
  ExpectPoint(before, {c->GetControlRow(1)->X.GetValue(), c->GetControlRow(1)->Y.GetValue()});
  EXPECT_EQ(0, c->GetRouteStyleCode());
  for (int r = 0; r < 6; ++r) EXPECT_NE(60, Scene::RowPoint(c, r).x) << r;
  // An index past the route's three controls is not a route control.
  c->MoveControlHandle(Scene::PageOf(c, {60, 70}), 7, 0);
  EXPECT_EQ(0, c->GetRouteStyleCode());
}

TEST(ConnectorControls, RouteStyleCodeHoldsOneDigitPerSegment) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  const struct {
    int code;
    int modes[3];
  } cases[] = {{210, {2, 1, 0}}, {12, {0, 1, 2}}, {0, {0, 0, 0}}, {222, {2, 2, 2}}};
  for (const auto& k : cases) {
    c->SetRouteStyleCode(k.code);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(k.modes[i], c->m_FixedSegments[i].mode) << k.code;
    EXPECT_EQ(k.code, c->GetRouteStyleCode());
  }
}

TEST(ConnectorControls, CentreIsTheMiddleOfTheRoute) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  const struct {
    int segments;
    CDoublePoint centre;
  } cases[] = {
      {0, {100, 50}},   // no route yet: the middle of the box
      {3, {100, 50}},   // the middle of the middle segment
      {2, {100, 100}},  // the middle bend
      {1, {150, 100}},  // the middle of the one segment nearest the end
      {6, {100, 50}},   // more segments than rows can hold: the box again
      {9, {100, 50}},
  };
  for (const auto& k : cases) {
    c->m_SegmentCount = static_cast<BYTE>(k.segments);
    ExpectPoint(k.centre, c->GetLocalCentre());
  }
  c->m_Smart = 0;
  c->m_SegmentCount = 3;
  ExpectPoint({100, 50}, c->GetLocalCentre());
}

TEST(ConnectorControls, ShortSectionFromADocumentIsNeverReadOutside) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  CGeometrySection* section = c->GetSection(0);
  // A document gave the section three rows: begin, one bend, end.
  for (int r = 1; r <= 3; ++r) delete section->GetRow(r);
  section->m_Rows.RemoveAt(1, 3);
  Scene::SetRow(c, 1, {100, 0});
  Scene::SetRow(c, 2, {100, 100});
  EXPECT_EQ(2, c->CountRouteSegments());
  c->m_SegmentCount = 5;
  ExpectPoint({100, 50}, c->GetLocalCentre());
  c->PlaceAllControlPoints();
  EXPECT_EQ(1, c->GetControlRow(0)->m_RowFlag);
  EXPECT_EQ(0, c->GetControlRow(1)->m_RowFlag);
  EXPECT_EQ(0, c->GetControlRow(2)->m_RowFlag);
  c->MoveControlHandle(Scene::PageOf(c, {50, 50}), 2, 0);

  // Binding to the page gives it its six rows back, the drawn path
  // unchanged, and exactly three control rows.
  c->AddControlRow(CMapObject::CreateControlRow());
  c->BindToPage(&scene.page.context, nullptr);
  ASSERT_EQ(6, section->GetRowCount());
  const CDoublePoint expected[] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 0}, {100, 100}};
  for (int r = 0; r < 6; ++r) {
    ExpectPoint(expected[r], Scene::RowPoint(c, r));
    EXPECT_EQ(r, section->GetRow(r)->GetRowIndex());
  }
  EXPECT_EQ(3, c->GetControlRowCount());
  EXPECT_EQ(2, c->m_SegmentCount);
  EXPECT_EQ(1, c->CountFlaggedControlRows());
}

TEST(ConnectorControls, SwapEndsExchangesFirstAndLastFixedSegment) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  // A drag keeps the routing from freeing the segments this test watches.
  c->SetGeometryEditMode(14);
  c->m_FixedSegments[0] = {1, {150, 0}};
  c->m_FixedSegments[1] = {2, {0, 120}};
  c->m_FixedSegments[2] = {1, {30, 0}};
  Scene::SetControl(c, 1, 1, 0, 1);
  c->SwapEnds();
  EXPECT_EQ(2, c->m_FixedSegments[0].mode);
  ExpectPoint({0, 120}, c->m_FixedSegments[0].point);
  EXPECT_EQ(1, c->m_FixedSegments[1].mode);
  ExpectPoint({150, 0}, c->m_FixedSegments[1].point);
  EXPECT_EQ(1, c->m_FixedSegments[2].mode);
  EXPECT_DOUBLE_EQ(300, c->PeekLineEnds().BeginX.GetValue());
  EXPECT_DOUBLE_EQ(100, c->PeekLineEnds().EndX.GetValue());

  // With only control point 1 active nothing is exchanged.
  Scene::SetControl(c, 1, 1, 0, 0);
  Scene::SetControl(c, 2, 1, 0, 0);
  c->SwapEnds();
  EXPECT_EQ(211, c->GetRouteStyleCode());
}

TEST(ConnectorControls, GroupOffsetMovesOnlyTheFixedCoordinateButMoveByMovesBoth) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  c->m_FixedSegments[0] = {1, {150, 40}};
  c->m_FixedSegments[1] = {2, {10, 20}};
  c->OffsetRoute(5, 7);
  ExpectPoint({155, 40}, c->m_FixedSegments[0].point);
  ExpectPoint({10, 27}, c->m_FixedSegments[1].point);
  ExpectPoint({0, 0}, c->m_FixedSegments[2].point);

  c->MoveByOffset(5, 7);
  ExpectPoint({160, 47}, c->m_FixedSegments[0].point);
  ExpectPoint({15, 34}, c->m_FixedSegments[1].point);
  ExpectPoint({0, 0}, c->m_FixedSegments[2].point);
}

TEST(ConnectorControls, ControlPointUndoRecordsEveryActivePointOnThePage) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  CUndoStep* step = scene.Undo()->BeginStep();
  c->RecordControlPointsUndo();
  ASSERT_EQ(1, step->GetSize());
  CUndoAction* action = step->GetAt(0);
  EXPECT_EQ(UndoMoveControlHandle, action->GetCode());
  auto* record = static_cast<CControlPointUndo*>(action->GetRecord());
  EXPECT_EQ(0, record->index);
  ExpectPoint({200, 150}, record->point);
  scene.Undo()->DiscardStep();
}

TEST(ConnectorControls, RegroupTakesFixedPointsFromTheControlPoints) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  c->m_FixedSegments[0] = {1, {0, 0}};
  c->m_FixedSegments[1] = {0, {3, 4}};
  c->PrepareRegroup();
  // Control point 1 at local (100, 50) of the box whose corner is (100, 100).
  ExpectPoint({200, 150}, c->m_FixedSegments[0].point);
  ExpectPoint({3, 4}, c->m_FixedSegments[1].point);
}

}  // namespace
