// The points selected inside selected objects: clicks and drag starts,
// Shift, kinds and the point-edit flag, the check that drops points an
// object no longer has, and the handle repaint of large selections.
#include <gtest/gtest.h>

#include <vector>

#include "core/CPodArray.h"
#include "objects/shape/CShapeObject.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/SelectionHandlesSupport.h"

namespace {

using namespace handles_support;

constexpr int kShift = 4;

std::vector<CSelectedPoint> PointsOf(const CSelectionEntry* entry) {
  std::vector<CSelectedPoint> points;
  for (int i = 0; i < entry->m_points.GetSize(); ++i) points.push_back(entry->m_points.GetAt(i));
  return points;
}

// A box that counts what the selection asks of it to repaint its handles.
class CountingBox : public TestBox {
 public:
  void InvalidateArea() override { ++invalidated; }
  void AddToolHandleArea(CDoubleRect&, int) override { ++handleAreas; }
  int invalidated = 0;
  int handleAreas = 0;
};

class SelectedPoints : public HandlesScene {
 protected:
  void SetUp() override {
    HandlesScene::SetUp();
    m_a = AddObject(m_root, 100, 100);
    m_b = AddObject(m_root, 200, 100);
    m_view->AddToSelection(m_a, 1, 1);
    m_view->AddToSelection(m_b, 1, 1);
  }
  CSelectionEntry* EntryOf(CMapObject* object) {
    return m_view->GetSelection()->GetEntry(m_view->FindInSelection(object));
  }
  void Shift(bool held) { m_view->m_nDragFlags = held ? kShift : 0; }
  void SetHitParts(int value) { m_view->m_nHitPart1 = m_view->m_nHitPart2 = m_view->m_nHitPart3 = value; }
  bool HitPartsReset() { return m_view->m_nHitPart1 == -1 && m_view->m_nHitPart2 == -1 && m_view->m_nHitPart3 == -1; }

  TestBox* m_a = nullptr;
  TestBox* m_b = nullptr;
};

using Points = std::vector<CSelectedPoint>;

TEST_F(SelectedPoints, APlainClickKeepsOnlyThatPointAndShiftClicksAddAndRemove) {
  m_view->ClickPoint(0, 0, 1, m_a, 0);
  EXPECT_EQ(PointsOf(EntryOf(m_a)), (Points{{0, 0, 1}}));
  EXPECT_EQ(m_view->m_bPointEdit, 1);

  // A plain click on another object's vertex clears the first object's.
  m_view->ClickPoint(0, 0, 2, m_b, 0);
  EXPECT_TRUE(PointsOf(EntryOf(m_a)).empty());
  EXPECT_EQ(EntryOf(m_a)->m_nPointKind, -1);
  EXPECT_EQ(PointsOf(EntryOf(m_b)), (Points{{0, 0, 2}}));

  Shift(true);
  m_view->ClickPoint(0, 1, 2, m_b, 0);
  m_view->ClickPoint(0, 0, 3, m_a, 0);
  EXPECT_EQ(PointsOf(EntryOf(m_b)), (Points{{0, 0, 2}, {0, 1, 2}}));
  EXPECT_EQ(PointsOf(EntryOf(m_a)), (Points{{0, 0, 3}}));

  // Shift on a selected point removes it; the last one of the selection
  // ends point editing.
  m_view->ClickPoint(0, 0, 2, m_b, 0);
  m_view->ClickPoint(0, 1, 2, m_b, 0);
  EXPECT_EQ(EntryOf(m_b)->m_nPointKind, -1);
  EXPECT_EQ(m_view->m_bPointEdit, 1);
  m_view->ClickPoint(0, 0, 3, m_a, 0);
  EXPECT_EQ(EntryOf(m_a)->m_nPointKind, -1);
  EXPECT_EQ(m_view->m_bPointEdit, 0);

  // Only vertices and connection points are clicked, only in selected objects.
  Shift(false);
  m_view->ClickPoint(0, 0, 4, m_a, 1);
  TestBox* loose = AddObject(m_root, 300, 300);
  m_view->ClickPoint(0, 0, 4, loose, 0);
  EXPECT_EQ(m_view->m_bPointEdit, 0);
  EXPECT_EQ(EntryOf(m_a)->m_nPointKind, -1);
}

TEST_F(SelectedPoints, DragStartsKeepSelectedPointsAndSingleHandlesReplaceEverything) {
  m_view->ClickPoint(0, 0, 1, m_a, 8);
  Shift(true);
  m_view->ClickPoint(0, 0, 2, m_b, 8);

  // A drag from a selected point keeps them all and drops the hit parts.
  SetHitParts(3);
  m_view->SelectPointOnDrag(0, 0, 2, m_b, 8);
  EXPECT_TRUE(HitPartsReset());
  EXPECT_EQ(PointsOf(EntryOf(m_a)), (Points{{0, 0, 1}}));
  EXPECT_EQ(PointsOf(EntryOf(m_b)), (Points{{0, 0, 2}}));

  // With Shift a new connection point joins them.
  SetHitParts(3);
  m_view->SelectPointOnDrag(0, 0, 3, m_b, 8);
  EXPECT_EQ(PointsOf(EntryOf(m_b)), (Points{{0, 0, 2}, {0, 0, 3}}));
  EXPECT_TRUE(HitPartsReset());

  // A resize handle is held alone, even with Shift; the hit parts stay.
  SetHitParts(3);
  m_view->SelectPointOnDrag(0, 0, 5, m_a, 1);
  EXPECT_EQ(PointsOf(EntryOf(m_a)), (Points{{0, 0, 5}}));
  EXPECT_EQ(EntryOf(m_a)->m_nPointKind, 1);
  EXPECT_EQ(EntryOf(m_b)->m_nPointKind, -1);
  EXPECT_EQ(m_view->m_nHitPart1, 3);
  m_view->SelectPointOnDrag(0, 0, 6, m_a, 1);
  EXPECT_EQ(PointsOf(EntryOf(m_a)), (Points{{0, 0, 6}}));

  // Without Shift a new vertex replaces the other objects' points too.
  Shift(false);
  m_view->SelectPointOnDrag(1, 2, 3, m_b, 0);
  EXPECT_EQ(EntryOf(m_a)->m_nPointKind, -1);
  EXPECT_EQ(PointsOf(EntryOf(m_b)), (Points{{1, 2, 3}}));
  EXPECT_EQ(m_view->m_bPointEdit, 1);
}

TEST_F(SelectedPoints, AnotherKindInTheSameObjectEmptiesItsEarlierRecords) {
  m_view->SelectPoint(0, 0, 1, m_a, 0);
  m_view->SelectPoint(0, 1, 1, m_a, 0);
  m_view->SelectPoint(0, 0, 2, m_a, 9);
  EXPECT_EQ(PointsOf(EntryOf(m_a)), (Points{{0, 0, 2}}));
  EXPECT_EQ(EntryOf(m_a)->m_nPointKind, 9);
  EXPECT_EQ(m_view->IsPointSelected(0, 0, 2, m_a, 9), 1);
  EXPECT_EQ(m_view->IsPointSelected(0, 0, 2, m_a, 0), 0);
  EXPECT_EQ(m_view->IsPointSelected(0, 0, 1, m_a, 0), 0);

  // Deselecting answers whether a record went; the last one ends editing.
  EXPECT_EQ(m_view->DeselectPoint(0, 0, 2, m_a, 0), 0);
  EXPECT_EQ(m_view->DeselectPoint(0, 0, 3, m_a, 9), 0);
  EXPECT_EQ(m_view->DeselectPoint(0, 0, 2, m_a, 9), 1);
  EXPECT_EQ(EntryOf(m_a)->m_nPointKind, -1);
  EXPECT_EQ(m_view->m_bPointEdit, 0);

  // Points are held by the entry of the object itself, not of its focus.
  auto* group = AddObject<TestGroup>(m_root, 400, 400, 100, 100);
  TestBox* member = AddObject(group, 10, 10);
  m_view->AddToSelection(member, 1, 1);
  m_view->SelectPoint(0, 0, 1, member, 0);
  EXPECT_EQ(EntryOf(group)->m_nPointKind, -1);
  EXPECT_EQ(m_view->ClearSelectedPointsOf(member), 0);
  EXPECT_EQ(m_view->ClearSelectedPointsOf(group), 1);
}

TEST_F(SelectedPoints, TheDocumentRestoresVerticesAndTheCheckDropsThoseOfHiddenSections) {
  auto* shape = AddObject<CShapeObject>(m_root, 300, 100);
  shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 40, 20), true);
  shape_scene::AddSection(shape, shape_scene::Rectangle(5, 5, 10, 10), false);
  m_view->AddToSelection(shape, 1, 1);

  // Undo restores the points of an action through the document.
  CPodArray restored;
  restored.Add(CSelectedPoint{0, 1, 0});
  restored.Add(CSelectedPoint{1, 2, 0});
  restored.Add(CSelectedPoint{1, 3, 0});
  m_document->ShowChangedObject(shape, &restored);
  ASSERT_EQ(PointsOf(EntryOf(shape)), (Points{{0, 1, 0}, {1, 2, 0}, {1, 3, 0}}));
  ASSERT_EQ(EntryOf(shape)->m_nPointKind, 0);

  shape->GetSection(1)->Visible.SetDouble(0);
  m_document->RefreshSelectedPoints(shape);
  EXPECT_EQ(PointsOf(EntryOf(shape)), (Points{{0, 1, 0}}));
  EXPECT_EQ(m_view->m_bPointEdit, 1);

  shape->GetSection(0)->Visible.SetDouble(0);
  m_document->RefreshSelectedPoints(nullptr);
  EXPECT_EQ(EntryOf(shape)->m_nPointKind, -1);
  EXPECT_EQ(m_view->m_bPointEdit, 0);
}

TEST_F(SelectedPoints, TheCheckDropsControlPointsThatLeftAndHandlesNoLongerShown) {
  for (int i = 0; i < 3; ++i) m_a->AddControlRow(new CControlRow);
  m_view->SelectPoint(0, 0, 0, m_a, 9);
  m_view->SelectPoint(0, 0, 1, m_a, 9);
  m_view->SelectPoint(0, 0, 2, m_a, 9);
  // A record naming a row the object does not have.
  m_view->SelectPoint(0, 0, 7, m_a, 9);
  m_view->SelectPoint(0, 0, 0, m_b, 2);

  m_a->GetControlRow(1)->YBehaviour.SetValue(5);
  m_a->GetControlRow(2)->m_HandleShown = 0;
  m_b->m_Protection |= LockRotate;
  // Given an object, only its entry is checked.
  m_view->ValidatePointSelection(m_a);
  EXPECT_EQ(PointsOf(EntryOf(m_a)), (Points{{0, 0, 0}}));
  EXPECT_EQ(EntryOf(m_b)->m_nPointKind, 2);

  m_view->ValidatePointSelection(nullptr);
  EXPECT_EQ(EntryOf(m_b)->m_nPointKind, -1);
  EXPECT_TRUE(PointsOf(EntryOf(m_b)).empty());
  EXPECT_EQ(m_view->m_bPointEdit, 1);

  m_a->GetControlRow(0)->XBehaviour.SetValue(6);
  m_view->ValidatePointSelection(nullptr);
  EXPECT_EQ(EntryOf(m_a)->m_nPointKind, -1);
  EXPECT_EQ(m_view->m_bPointEdit, 0);
}

TEST_F(SelectedPoints, EndingPointEditingBeyondTwentyFiveObjectsRepaintsEveryHandleAreaOnce) {
  m_view->ClearSelection(-1);
  std::vector<CountingBox*> boxes;
  for (int i = 0; i < 30; ++i) {
    boxes.push_back(AddObject<CountingBox>(m_root, 10 + (i % 6) * 60.0, 300 + (i / 6) * 40.0));
    m_view->AddToSelection(boxes.back(), 1, 1);
  }
  auto resetCounts = [&]() {
    for (CountingBox* box : boxes) box->invalidated = box->handleAreas = 0;
  };
  auto expectEachOnce = [&](const char* step) {
    SCOPED_TRACE(step);
    for (CountingBox* box : boxes) {
      EXPECT_EQ(box->invalidated, 1);
      EXPECT_EQ(box->handleAreas, 1);
    }
  };

  m_view->SelectPoint(0, 0, 1, boxes[4], 0);
  resetCounts();
  m_view->ClearPointSelection();
  expectEachOnce("clearing the point selection");
  EXPECT_EQ(m_view->m_bPointEdit, 0);

  m_view->SelectPoint(0, 0, 1, boxes[4], 0);
  m_view->SelectPoint(0, 0, 2, boxes[9], 0);
  resetCounts();
  m_view->ClearSelectedPointsOf(boxes[4]);
  for (CountingBox* box : boxes) EXPECT_EQ(box->invalidated, 0);
  m_view->ClearSelectedPointsOf(boxes[9]);
  expectEachOnce("the last object's points cleared");

  // Within the threshold the style does not change: nothing to repaint.
  for (int i = 25; i < 30; ++i) m_view->RemoveFromSelection(boxes[i], 1);
  m_view->SelectPoint(0, 0, 1, boxes[4], 0);
  resetCounts();
  m_view->ClearPointSelection();
  for (CountingBox* box : boxes) EXPECT_EQ(box->invalidated, 0);
}

}  // namespace
