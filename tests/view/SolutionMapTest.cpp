// The solution-finding assistant's map: the barriers box and how it grows,
// the solution arrows on both sides of it and glued to the factor tree and
// the goal, the goal frame with its picture, the arrangement mode put back,
// and a missing master leaving the page untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/ElementTypes.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CTopicTree.h"
#include "mapstructure/StructureSupport.h"
#include "objects/shape/CShapeObject.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/HyperlinkSupport.h"
#include "tests/view/MapCommandsSupport.h"
#include "tests/view/MapGenerationSupport.h"

namespace {

using map_generation::NewObject;
using map_generation::TextOf;

// The goal and the factors' theme as the assistant hands them over: a
// 200 x 100 box with its text.
CMapObject* NewBox(const char* text) {
  auto* goal = new CShapeObject;
  shape_scene::SetPlain(goal->m_Cells.Width, 200);
  shape_scene::SetPlain(goal->m_Cells.Height, 100);
  shape_scene::SetPlain(goal->m_Cells.LocPinX, 100);
  shape_scene::SetPlain(goal->m_Cells.LocPinY, 50);
  shape_scene::AddSection(goal, shape_scene::Rectangle(0, 0, 200, 100), true);
  goal->m_TextBlock->SetText(CString(text), nullptr, nullptr);
  return goal;
}

void Fill(CStringArray& array, std::initializer_list<const char*> texts) {
  for (const char* text : texts) array.Add(CString(text));
}

class SolutionMapTest : public map_commands::MapCommandsFixture {
 protected:
  // Builds the map of a factor tree of a root and one factor.
  void Build(std::initializer_list<const char*> barriers, std::initializer_list<const char*> solutions) {
    m_factor = NewBox("Factors");
    CTopicTree tree(m_factor);
    tree.GetRoot()->AddChild(NewObject("MainBranchCurved", "Money"));
    m_goal = NewBox("Win");
    CStringArray barrierTexts;
    CStringArray solutionTexts;
    Fill(barrierTexts, barriers);
    Fill(solutionTexts, solutions);
    m_view->BuildSolutionMap(&tree, m_goal, barrierTexts, solutionTexts);
    for (int i = 0; i < m_root->GetMemberCount(); ++i) {
      CMapObject* member = m_root->GetMember(i);
      if (member->Is2D() == 0) m_arrows.push_back(member);
      // The frame enters the page just before the goal.
      if (i + 1 < m_root->GetMemberCount() && m_root->GetMember(i + 1) == m_goal) m_frame = member;
    }
    m_box = FindByMaster();
  }

  // The barriers box: the 2-D object that is neither the goal, its frame
  // nor a topic.
  CMapObject* FindByMaster() {
    for (int i = 0; i < m_root->GetMemberCount(); ++i) {
      CMapObject* member = m_root->GetMember(i);
      if (member->Is2D() != 0 && member != m_goal && member != m_frame && member != m_factor &&
          !member->IsBranchTopic() && member->GetElementType() == 0)
        return member;
    }
    return nullptr;
  }

  CMapObject* Arrow(const char* text) {
    for (CMapObject* arrow : m_arrows)
      if (TextOf(arrow) == text) return arrow;
    return nullptr;
  }

  static double Cell(CMapObject* object, CDoubleCell CShapeCellBlock::*cell) {
    return (object->GetTransformCells()->*cell).GetValue();
  }

  CMapObject* m_factor = nullptr;
  CMapObject* m_goal = nullptr;
  CMapObject* m_frame = nullptr;
  CMapObject* m_box = nullptr;
  std::vector<CMapObject*> m_arrows;
};

TEST_F(SolutionMapTest, ThreeSolutionsCrossTheBoxOnBothSidesFromTheFactorsToTheGoal) {
  m_document->m_Drawing.SetArrangementMode(2);
  Build({"Cost", "Time"}, {"Plan", "Ask", "Wait"});
  ASSERT_NE(m_box, nullptr);
  ASSERT_NE(m_frame, nullptr);
  ASSERT_EQ(m_arrows.size(), 3u);
  EXPECT_EQ(TextOf(m_box), "Cost\n\nTime");

  // Arrows 1 and 0 go over the box's top edge (1 nearer), arrow 2 under its
  // bottom edge with its label turned to the other side.
  CMapObject* a0 = Arrow("Plan");
  CMapObject* a1 = Arrow("Ask");
  CMapObject* a2 = Arrow("Wait");
  ASSERT_TRUE(a0 != nullptr && a1 != nullptr && a2 != nullptr);
  const double by = Cell(m_box, &CShapeCellBlock::OriginY);
  const double bh = Cell(m_box, &CShapeCellBlock::Height);
  const double bx = Cell(m_box, &CShapeCellBlock::OriginX);
  const double bw = Cell(m_box, &CShapeCellBlock::Width);
  // Each runs just inside the edge it leaves by, its label just outside.
  const double rowHeight = dynamic_cast<CTextBlock*>(a1->GetTextBlock(0))->TextHeight.GetValue();
  EXPECT_NEAR(a1->PeekLineEnds().BeginY.GetValue() - a0->PeekLineEnds().BeginY.GetValue(), rowHeight, 0.01);
  EXPECT_GT(a1->PeekLineEnds().BeginY.GetValue(), by - bh / 2);
  EXPECT_LT(a1->PeekLineEnds().BeginY.GetValue(), by);
  EXPECT_LT(a2->PeekLineEnds().BeginY.GetValue(), by + bh / 2);
  EXPECT_GT(a2->PeekLineEnds().BeginY.GetValue(), by);
  EXPECT_NEAR((by - bh / 2) - a1->PeekLineEnds().BeginY.GetValue(),
              a2->PeekLineEnds().BeginY.GetValue() - (by + bh / 2), 0.01);
  for (CMapObject* arrow : {a0, a1, a2}) {
    EXPECT_DOUBLE_EQ(arrow->PeekLineEnds().BeginY.GetValue(), arrow->PeekLineEnds().EndY.GetValue());
    // Short labels leave the box as it was: D is the master's 200.
    EXPECT_NEAR(arrow->PeekLineEnds().BeginX.GetValue(), bx - bw / 2 - 200, 0.01);
    EXPECT_NEAR(arrow->PeekLineEnds().EndX.GetValue(), bx + bw / 2 + 200, 0.01);
    // Each end is glued to a connection point made where it lies.
    struct End {
      CMapObject* target;
      const CLinkCell& x;
      const CLinkCell& y;
      double at[2];
    };
    for (const End& end : {End{m_factor,
                               arrow->LineEnds().ConnectBegin,
                               arrow->LineEnds().ConnectBeginY,
                               {arrow->PeekLineEnds().BeginX.GetValue(), arrow->PeekLineEnds().BeginY.GetValue()}},
                           End{m_frame,
                               arrow->LineEnds().ConnectEnd,
                               arrow->LineEnds().ConnectEndY,
                               {arrow->PeekLineEnds().EndX.GetValue(), arrow->PeekLineEnds().EndY.GetValue()}}}) {
      const CCell* x = end.x.GetLinkedCell();
      const CCell* y = end.y.GetLinkedCell();
      ASSERT_TRUE(x != nullptr && y != nullptr);
      CDoublePoint point;
      end.target->LocalToWorld(&point, CDoublePoint(x->GetDouble(), y->GetDouble()));
      EXPECT_NEAR(point.x, end.at[0], 0.01);
      EXPECT_NEAR(point.y, end.at[1], 0.01);
    }
    EXPECT_EQ(arrow->m_pGluedBegin, m_factor);
    EXPECT_EQ(arrow->m_pGluedEnd, m_frame);
  }
  EXPECT_LT(a1->GetControlRow(1)->Y.GetValue(), 0);
  EXPECT_GT(a2->GetControlRow(1)->Y.GetValue(), 0);

  // The factors are laid out to the left; the mode the user had is back.
  EXPECT_LT(ControlPointOnPage(m_factor->m_Children[0], 1).x, Cell(m_factor, &CShapeCellBlock::OriginX));
  EXPECT_EQ(m_document->m_Drawing.GetArrangementMode(), 2);

  // The goal frame takes the goal's text and stands right of the arrows;
  // the goal, now a central theme, is 0.8 of its width in its own shape.
  EXPECT_EQ(TextOf(m_frame), "Win");
  EXPECT_EQ(TextOf(m_goal), "");
  EXPECT_EQ(m_goal->GetElementType(), element_type::CentralTheme);
  const double gw = Cell(m_frame, &CShapeCellBlock::Width);
  EXPECT_NEAR(Cell(m_frame, &CShapeCellBlock::OriginX), bx + bw / 2 + 200 + gw / 2, 0.01);
  EXPECT_NEAR(Cell(m_goal, &CShapeCellBlock::Width), 0.8 * gw, 0.01);
  EXPECT_NEAR(Cell(m_goal, &CShapeCellBlock::Height), 0.8 * gw / 2, 0.01);
  EXPECT_NEAR(Cell(m_goal, &CShapeCellBlock::OriginX), Cell(m_frame, &CShapeCellBlock::OriginX), 0.01);

  ASSERT_EQ(m_progress.windows.size(), 1u);
  EXPECT_EQ(m_progress.windows[0].text, "Generate Map...");
  EXPECT_EQ(m_progress.windows[0].upper, 3 * 2 + 3 + 1);
  EXPECT_EQ(m_progress.windows[0].steps, 3 * 2 + 3 + 1);

  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), 0);
}

TEST_F(SolutionMapTest, NoBarriersKeepTheBoxOfTheMaster) {
  Build({}, {"Plan"});
  ASSERT_NE(m_box, nullptr);
  EXPECT_EQ(TextOf(m_box), "Barriers");
  EXPECT_DOUBLE_EQ(Cell(m_box, &CShapeCellBlock::Width), 800);
  EXPECT_DOUBLE_EQ(Cell(m_box, &CShapeCellBlock::Height), 400);
}

TEST_F(SolutionMapTest, NoSolutionsStretchFactorsAndGoalToTheBox) {
  Build({"Cost"}, {});
  ASSERT_NE(m_box, nullptr);
  ASSERT_NE(m_frame, nullptr);
  EXPECT_TRUE(m_arrows.empty());
  const double bh = Cell(m_box, &CShapeCellBlock::Height);
  EXPECT_GE(Cell(m_factor, &CShapeCellBlock::Height), bh);
  EXPECT_GE(Cell(m_frame, &CShapeCellBlock::Height), bh);
  EXPECT_NEAR(Cell(m_factor, &CShapeCellBlock::Height), bh, 0.01) << "a theme smaller than the box grows to it";
}

TEST_F(SolutionMapTest, LongSolutionWidensTheBoxAndMovesTheArrowEndsBySixths) {
  const std::string longText(60, 'w');
  Build({"Cost"}, {longText.c_str()});
  ASSERT_EQ(m_arrows.size(), 1u);
  CMapObject* arrow = m_arrows[0];
  const double label = dynamic_cast<CTextBlock*>(arrow->GetTextBlock(0))->TextWidth.GetValue();
  const double w = Cell(m_box, &CShapeCellBlock::Width);
  ASSERT_GT(label + 100, 800) << "the label must be wider than the master's box";
  EXPECT_NEAR(w, label + 100, 0.01);
  const double bx = Cell(m_box, &CShapeCellBlock::OriginX);
  EXPECT_NEAR(arrow->PeekLineEnds().BeginX.GetValue(), bx - w / 2 - w / 6, 0.01);
  EXPECT_NEAR(arrow->PeekLineEnds().EndX.GetValue(), bx + w / 2 + w / 6, 0.01);
  // The label starts a sixth of the box's width along the arrow.
  const double length = arrow->PeekLineEnds().EndX.GetValue() - arrow->PeekLineEnds().BeginX.GetValue();
  EXPECT_NEAR(arrow->GetControlRow(0)->X.GetValue(), w / 6, 0.01);
  EXPECT_NEAR(Cell(arrow, &CShapeCellBlock::Width), length, 0.01);
}

// The real libraries, but without one master.
class LibrariesWithout : public IBuiltInLibraries {
 public:
  explicit LibrariesWithout(const char* missing) : m_missing(missing), m_real(GetBuiltInLibraries()) {
    m_previous = SetBuiltInLibraries(this);
  }
  ~LibrariesWithout() override { SetBuiltInLibraries(m_previous); }
  CMapObject* FindBranchTemplate(const char* name) override {
    return std::string(name) == m_missing ? nullptr : m_real->FindBranchTemplate(name);
  }
  CShapeLibrary* GetBranchesLibrary() override { return m_real->GetBranchesLibrary(); }
  const CFontMap* GetBranchesLibraryFonts() override { return m_real->GetBranchesLibraryFonts(); }
  CShapeLibrary* GetCodesLibrary() override { return nullptr; }
  const CFontMap* GetCodesLibraryFonts() override { return nullptr; }
  CMapObject* GetSymbolTemplate(int) override { return nullptr; }
  int LoadBuiltInLibraries() override { return 1; }
  void FreeBuiltInLibraries() override {}

 private:
  std::string m_missing;
  IBuiltInLibraries* m_real;
  IBuiltInLibraries* m_previous;
};

TEST_F(SolutionMapTest, MissingMasterIsReportedAndLeavesThePageAlone) {
  for (const char* missing : {"Barriers", "Solutions", "GOAL"}) {
    SCOPED_TRACE(missing);
    LibrariesWithout libraries(missing);
    link_support::RecordingPrompt prompt;
    IPrompt* previous = SetPrompt(&prompt);
    const int steps = Undo()->GetSize();
    // What the assistant handed over is freed: the leak checker sees it.
    Build({"Cost"}, {"Plan"});
    SetPrompt(previous);
    EXPECT_EQ(m_root->GetMemberCount(), 0);
    EXPECT_EQ(Undo()->GetSize(), steps);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find(missing), std::string::npos);
  }
}

}  // namespace
