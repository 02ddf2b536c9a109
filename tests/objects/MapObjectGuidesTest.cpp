// Gluing boxes to guide lines: the nearest guide and corner per axis, the
// switches and kinds that refuse it, the handles marked on the guide, and
// the undo record that takes the guide formula away again.
#include <gtest/gtest.h>

#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// A horizontal guide at y 100 and a 40 × 20 box whose bottom corners 2 and
// 4 lie three units below it; the snap distance is 5 units (2 pixels at
// 0.4 pixels a unit).
struct GuideScene {
  GuideScene() {
    page.page.highestId = 20;
    page.drawing.SnapSettings = 2;
    guide = AddGuide(5, true, 100);
    box = page.root.Add<TestBox>(1);
    box->m_Cells.Width.SetDouble(40);
    box->m_Cells.Height.SetDouble(20);
    box->m_Cells.OriginX.SetDouble(300);
    box->m_Cells.OriginY.SetDouble(83);
    box->UpdateHandlePoints();
  }
  TestGuide* AddGuide(int id, bool horizontal, double at) {
    auto* g = page.root.Add<TestGuide>(id);
    g->m_Horizontal = horizontal ? 1 : 0;
    (horizontal ? g->m_Cells.OriginY : g->m_Cells.OriginX).SetDouble(at);
    return g;
  }
  KindsPage page;
  TestGuide* guide = nullptr;
  TestBox* box = nullptr;
};

class MapObjectGuideGlue : public ::testing::Test, protected GuideScene {};

TEST_F(MapObjectGuideGlue, NearCornerIsTiedToTheGuideAndFollowsIt) {
  box->GlueToGuides();
  CDoubleCell& originY = box->m_Cells.OriginY;
  // Corners 2 and 4 are equally near: the earlier corner wins.
  EXPECT_STREQ("ObjID5.OriginY+_IF(FlipX;-1;1)*LocPinX*_SIN(Angle)+_IF(FlipY;-1;1)*(LocPinY-Height)*_COS(Angle)",
               originY.GetFormula());
  EXPECT_DOUBLE_EQ(80, originY.GetValue());
  EXPECT_FALSE(box->m_Cells.OriginX.HasKind(CellFormula)) << "no vertical guide near";
  // Handles 2, 3 and 4 lie on the guide.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(i >= 2 && i <= 4 ? 1 : 0, box->m_ShapePoints.GetAt(i).GuideMark) << i;

  page.context.BeginBatchEdit(nullptr);
  guide->m_Cells.OriginY.SetDouble(150);
  page.context.CellChanged(&guide->m_Cells.OriginY, guide);
  page.context.EndBatchEdit();
  EXPECT_DOUBLE_EQ(130, originY.GetValue());
}

TEST_F(MapObjectGuideGlue, EqualDistancesKeepTheEarlierGuideAndBothAxesGlue) {
  AddGuide(6, true, 106);
  AddGuide(7, false, 342);
  box->GlueToGuides();
  EXPECT_EQ(0, box->m_Cells.OriginY.GetFormula().Find("ObjID5."));
  EXPECT_STREQ(
      "ObjID7.OriginX+_IF(FlipX;-1;1)*(LocPinX-Width)*_COS(Angle)-_IF(FlipY;-1;1)*(LocPinY-Height)*_SIN(Angle)",
      box->m_Cells.OriginX.GetFormula());
  EXPECT_DOUBLE_EQ(302, box->m_Cells.OriginX.GetValue());
}

// On a page whose root is the program's group the guides come from the
// group's own list: a guide put in before the others (as a read or an undo
// puts one back) is still the earlier of two at equal distances, and one
// taken out is no longer glued to.
TEST(MapObjectGuideGlueInAGroup, TheGroupsListedGuidesGlueAsAWalkFindsThem) {
  KindsPageOf<CGroupObject> page;
  page.page.highestId = 20;
  page.drawing.SnapSettings = 2;
  auto put = [&page](CMapObject* object, int id, int index) {
    object->SetObjectId(id);
    object->SetGroup(&page.root);
    object->SetPageContext(&page.context);
    page.root.InsertMember(index, object);
  };
  auto* box = new TestBox;
  put(box, 1, 0);
  box->m_Cells.Width.SetDouble(40);
  box->m_Cells.Height.SetDouble(20);
  box->m_Cells.OriginX.SetDouble(300);
  box->m_Cells.OriginY.SetDouble(83);
  box->UpdateHandlePoints();
  auto guide = [&put](int id, double y, int index) {
    auto* g = new TestGuide;
    g->m_Horizontal = 1;
    g->m_Cells.OriginY.SetDouble(y);
    put(g, id, index);
    return g;
  };
  guide(5, 100, 1);
  TestGuide* before = guide(6, 106, 0);
  guide(7, 400, 3);
  box->GlueToGuides();
  EXPECT_EQ(0, box->m_Cells.OriginY.GetFormula().Find("ObjID6.")) << box->m_Cells.OriginY.GetFormula();
  EXPECT_DOUBLE_EQ(86, box->m_Cells.OriginY.GetValue());
  ASSERT_TRUE(page.root.RemoveMember(0));
  delete before;
  box->m_Cells.OriginY.ClearFormula();
  box->m_Cells.OriginY.SetDouble(83);
  box->UpdateHandlePoints();
  box->GlueToGuides();
  EXPECT_EQ(0, box->m_Cells.OriginY.GetFormula().Find("ObjID5.")) << box->m_Cells.OriginY.GetFormula();
  EXPECT_DOUBLE_EQ(80, box->m_Cells.OriginY.GetValue());
}

TEST_F(MapObjectGuideGlue, RefusedKindsAndSwitches) {
  struct Case {
    const char* name;
    void (*prepare)(GuideScene&);
  };
  const Case cases[] = {
      {"topic", [](GuideScene& t) { t.box->SetElementType(2); }},
      {"attached", [](GuideScene& t) { t.box->SetElementType(24); }},
      {"line", [](GuideScene& t) { t.box->m_Is2D = 0; }},
      {"glue off", [](GuideScene& t) { t.page.context.m_GlueOn = 0; }},
      {"guides off", [](GuideScene& t) { t.page.context.m_GuidesOn = 0; }},
      {"guide glue off", [](GuideScene& t) { t.page.drawing.m_GuideGlue = 0; }},
      {"hidden guide",
       [](GuideScene& t) {
         t.guide->m_LayerIndex = 1;
         t.page.drawing.SetLayerVisible(1, 0);
       }},
  };
  for (const Case& c : cases) {
    GuideScene t;
    c.prepare(t);
    t.box->GlueToGuides();
    EXPECT_TRUE(t.box->m_Cells.OriginY.GetFormula().IsEmpty()) << c.name;
    EXPECT_EQ(83, t.box->m_Cells.OriginY.GetValue()) << c.name;
  }
  auto* group = page.root.Add<TestGroup>(9);
  auto* member = group->Add<TestBox>(10);
  auto* inner = group->Add<TestGuide>(11);
  inner->m_Horizontal = 1;
  member->GlueToGuides();
  EXPECT_TRUE(member->m_Cells.OriginY.GetFormula().IsEmpty()) << "grouped";
}

TEST_F(MapObjectGuideGlue, UndoOfTheGlueLeavesNoGuideFormula) {
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  box->GlueToGuides();
  ASSERT_EQ(1, step->GetSize());
  ASSERT_EQ(UndoCellFormula, step->GetAt(0)->GetCode());
  EXPECT_TRUE(ApplyCellUndoAction(*step->GetAt(0)));
  EXPECT_TRUE(box->m_Cells.OriginY.GetFormula().IsEmpty());
  EXPECT_TRUE(box->m_Cells.OriginY.HasKind(CellPlainValue));
  EXPECT_EQ(83, box->m_Cells.OriginY.GetValue());
  page.drawing.GetUndoList()->DiscardStep();
}

TEST_F(MapObjectGuideGlue, HandlesWithinTwoPixelsAreMarked) {
  // Two pixels are 5.4 units; the distance is cut to its whole part first.
  page.context.SetUnitsPerPixel(2.7);
  const double offsets[] = {-6.5, -5.9, 0, 5.9, 6.0};
  const int marked[] = {0, 1, 1, 1, 0};
  for (int i = 0; i < 5; ++i) {
    TestBox probe;
    probe.SetPageContext(&page.context);
    probe.m_ShapePoints.ElementAt(0).Y = 100 + offsets[i];
    probe.MarkHandlesOnGuide(1000, 100, 1);
    EXPECT_EQ(0, probe.m_ShapePoints.GetAt(0).GuideMark) << "mode 1 tests x only";
    probe.MarkHandlesOnGuide(0, 100, 2);
    EXPECT_EQ(marked[i], probe.m_ShapePoints.GetAt(0).GuideMark) << offsets[i];
  }
}

}  // namespace
