// The map code on topics, symbols and number marks cloned from the masters
// the build generates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/IFormulaTextBlock.h"
#include "libraries/CShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/mapstructure/MastersScene.h"

namespace {

using branch_masters::BranchMasters;
using branch_masters::CloneMaster;
using MasterUseScene = masters_scene::Scene;

CShapeObject* TextFigureOf(CGroupObject* topic) {
  return dynamic_cast<CShapeObject*>(topic->GetMember(topic->GetMemberCount() - 1));
}

}  // namespace

// A numbered topic whose text is empty has no text: its number mark (and
// so its symbols, which hang on the body after it) never answers for the
// topic or for the body.
TEST(MasterUse, ANumberMarkNeverAnswersForItsTopicsText) {
  BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  const CMapObject* numberMaster = branch_masters::SharedLibraries().FindBranchTemplate("AutoNumber");
  ASSERT_NE(numberMaster, nullptr);
  for (const char* name : {"SubBranchCurved", "MainBranchStraight", "MainBranchRectangular", "MainBranchArrow"}) {
    SCOPED_TRACE(name);
    MasterUseScene scene;
    auto* topic = dynamic_cast<CGroupObject*>(scene.Place(CloneMaster(name), 1000, 1000));
    ASSERT_NE(topic, nullptr);
    CShapeObject* figure = TextFigureOf(topic);
    ASSERT_NE(figure, nullptr);
    ASSERT_TRUE(topic->SetAutoNumber(numberMaster, "1.2"));
    CMapObject* body = topic->GetTopicBody();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(2, body->GetMemberCount());
    EXPECT_EQ(topic->GetTextBlock(0), figure->m_TextBlock);
    EXPECT_EQ(topic->GetTextOwner(), figure);

    figure->m_TextBlock->SetText("", nullptr, nullptr);
    EXPECT_STREQ("", topic->GetText());
    EXPECT_STREQ("", body->GetText());
    EXPECT_EQ(topic->GetTextBlock(0), figure->m_TextBlock);
    EXPECT_EQ(body->GetTextBlock(0), body->GetMember(0)->GetTextBlock(0));
    EXPECT_EQ(body->GetTextOwner(), body->GetMember(0)->GetTextOwner());
  }
}

// Children of a boxed main branch (forms 13 to 16) start at its place,
// control row 2, the middle of the box; those of an arrow (12, 17) at the
// arrow's tip, the end of its text figure.
TEST(MasterUse, ChildrenAttachWhereTheFormSays) {
  BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  const struct {
    const char* name;
    bool atPlace;
  } forms[] = {{"MainBranchCloudy", true}, {"MainBranchRectangular", true}, {"MainBranchRound", true},
               {"MainBranchStar", true},   {"MainBranchArrow", false},     {"SubBranchArrow", false}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    MasterUseScene scene;
    auto* topic = dynamic_cast<CGroupObject*>(scene.Place(CloneMaster(f.name), 1000, 1000));
    ASSERT_NE(topic, nullptr);
    const int point = topic->GetBranchConnectionPoint();
    ASSERT_GE(point, 0);
    const CConnectionPointRow* row = topic->GetConnectionPoint(point);
    ASSERT_NE(row, nullptr);
    CDoublePoint expected;
    if (f.atPlace) {
      expected = CDoublePoint(topic->GetControlRow(1)->X.GetValue(), topic->GetControlRow(1)->Y.GetValue());
    } else {
      CMapObject* figure = TextFigureOf(topic);
      expected = CDoublePoint(figure->PeekLineEnds().EndX.GetValue(), figure->PeekLineEnds().EndY.GetValue());
    }
    EXPECT_NEAR(expected.x, row->X.GetValue(), 1e-6);
    EXPECT_NEAR(expected.y, row->Y.GetValue(), 1e-6);
  }
}

// The three marks on a boxed main branch's line stand along the part of the
// line outside its parent's box, also after the branch's start is moved,
// and keep the masters' form, a formula on the line's length (the round
// trip's ADecoratedBranchMovedAndUndoneKeepsItsMarks undoes and redoes it).
TEST(MasterUse, BranchDecorationsFollowAMovedStart) {
  BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  for (const char* name : {"MainBranchCloudy", "MainBranchRectangular", "MainBranchRound", "MainBranchStar"}) {
    SCOPED_TRACE(name);
    MasterUseScene scene;
    auto* topic = dynamic_cast<CGroupObject*>(scene.Place(CloneMaster(name), 1000, 1000));
    ASSERT_NE(topic, nullptr);
    auto* parent = dynamic_cast<CGroupObject*>(scene.Place(CloneMaster(name), 0, 0));
    ASSERT_NE(parent, nullptr);
    CMapObject* line = topic->GetMember(0);
    ASSERT_GE(line->GetMemberCount(), 3);
    const CControlRow* start = topic->GetControlRow(0);
    CDoublePoint startPage;
    topic->LocalToWorld(&startPage, CDoublePoint(start->X.GetValue(), start->Y.GetValue()));
    // The parent's box reaches a third of the way along the moved line.
    const CDoublePoint newStart(startPage.x - 300, startPage.y);
    parent->SetBoundsCorners(CDoublePoint(newStart.x - 100, newStart.y - 100),
                             CDoublePoint(newStart.x + 100, newStart.y + 100));
    topic->m_pParent = parent;
    topic->MoveControlHandle(newStart, 0, 0);
    scene.Settle(topic);
    parent->SetBoundsCorners(CDoublePoint(newStart.x - 100, newStart.y - 100),
                             CDoublePoint(newStart.x + 100, newStart.y + 100));

    ASSERT_GT(line->m_Cells.Width.GetValue(), 200.0);
    for (int k = 0; k < 3; ++k) {
      CMapObject* mark = line->GetMember(k);
      CDoublePoint at;
      line->LocalToWorld(&at, CDoublePoint(mark->m_Cells.OriginX.GetValue(), mark->m_Cells.OriginY.GetValue()));
      EXPECT_GT(std::max(std::abs(at.x - newStart.x), std::abs(at.y - newStart.y)), 100 - 1e-6)
          << "mark " << k << " at " << at.x << ", " << at.y << " stands outside the parent's box";
      if (k > 0) EXPECT_GT(mark->m_Cells.OriginX.GetValue(), line->GetMember(k - 1)->m_Cells.OriginX.GetValue());
      const std::string formula = mark->m_Cells.OriginX.GetFormula().c_str();
      EXPECT_EQ(0u, formula.find("Parent.Width*")) << "mark " << k << " follows the line: " << formula;
    }
    topic->m_pParent = nullptr;
  }
}

// A topic moved inside a batch, as an arrangement moves every topic: the
// area to repaint takes where it was at once, and where it went when the
// batch is recalculated.
TEST(MasterUse, ATopicMovedInABatchRepaintsWhereItWasAndWhereItWent) {
  BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  MasterUseScene scene;
  auto* parent = dynamic_cast<CGroupObject*>(scene.Place(CloneMaster("MainBranchRound"), 0, 0));
  auto* topic = dynamic_cast<CGroupObject*>(scene.Place(CloneMaster("MainBranchRound"), 1000, 1000));
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(topic, nullptr);
  topic->m_pParent = parent;
  // The scene takes the topics down without a tree between them.
  struct Unhang {
    CMapObject* topic;
    ~Unhang() { topic->m_pParent = nullptr; }
  } unhang{topic};
  const CDoubleRect& dirty = scene.context.m_DirtyRect;
  auto expectRepaints = [&](const CDoublePoint& low, const CDoublePoint& high) {
    for (const CDoublePoint& corner : {low, high}) {
      EXPECT_LE(dirty.left, corner.x);
      EXPECT_GE(dirty.right, corner.x);
      EXPECT_LE(dirty.top, corner.y);
      EXPECT_GE(dirty.bottom, corner.y);
    }
  };
  const CDoublePoint oldLow = *topic->GetBoundsCorner1();
  const CDoublePoint oldHigh = *topic->GetBoundsCorner2();
  const CControlRow* place = topic->GetControlRow(1);
  ASSERT_NE(place, nullptr);
  CDoublePoint at;
  topic->LocalToWorld(&at, CDoublePoint(place->X.GetValue(), place->Y.GetValue()));

  scene.context.m_DirtyRect = CDoubleRect();
  scene.context.BeginBatchEdit(nullptr);
  topic->MoveControlPointTo(CDoublePoint(at.x + 5000, at.y - 3000), 1, true);
  {
    SCOPED_TRACE("before the batch ends");
    expectRepaints(oldLow, oldHigh);
  }
  scene.context.EndBatchEdit();

  const CDoublePoint newLow = *topic->GetBoundsCorner1();
  const CDoublePoint newHigh = *topic->GetBoundsCorner2();
  ASSERT_GT(newHigh.x, oldHigh.x + 4000) << "the topic's bounds followed its place";
  SCOPED_TRACE("after the batch");
  expectRepaints(oldLow, oldHigh);
  expectRepaints(newLow, newHigh);
}
