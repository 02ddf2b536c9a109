#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/mapstructure/ThemeScene.h"

namespace {

using AddTopicThemeScene = theme_scene::Scene;

// A page with a plain text shape, the real Branches masters installed.
struct AddScene : AddTopicThemeScene {
  AddScene() { shape = AddTextShape(Root(), 500, 400, 120, 50, "Theme"); }
  CMapObject* Add(CMapObject* target, bool asChild) {
    CMapObject* topic = ops->AddTopic(target, asChild ? 1 : 0);
    EXPECT_NE(topic, nullptr);
    return topic;
  }
  std::vector<CMapObject*> Children(CMapObject* parent) {
    std::vector<CMapObject*> children;
    for (int i = 0; i < parent->m_Children.GetSize(); ++i) children.push_back(parent->m_Children[i]);
    return children;
  }
  branch_masters::BranchMasters masters;
  CShapeObject* shape = nullptr;
};

TEST(AddTopic, BesideAndUnderTopicsAsTheTreeSays) {
  AddScene scene;
  ASSERT_TRUE(scene.masters.Loaded());
  // A plain shape becomes the central theme and takes a main branch.
  CMapObject* first = scene.Add(scene.shape, false);
  EXPECT_EQ(scene.shape->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(first->GetElementType(), scene.Drawing().GetMapStyle().GetTopicMaster());
  EXPECT_EQ(first->GetParent(), scene.shape);
  // Beside the theme: its last child; beside a main branch: right after it.
  CMapObject* second = scene.Add(scene.shape, false);
  CMapObject* between = scene.Add(first, false);
  EXPECT_EQ(scene.Children(scene.shape), (std::vector<CMapObject*>{first, between, second}));
  // Under a main branch: a sub-branch as its last child.
  CMapObject* sub = scene.Add(first, true);
  EXPECT_EQ(sub->GetParent(), first);
  EXPECT_TRUE(element_type::IsSubBranchTopic(sub->GetElementType()));
  EXPECT_EQ(sub->m_TreeLevel, 2);
  // Each add is one step: the topic inserted, named "Add Branch"; the first
  // child of a topic also gave the parent its branch connection point.
  EXPECT_EQ(scene.StepCodes(), (std::vector<int>{UndoRemoveConnectionPoint, UndoRemoveObject, UndoKindStepName}));
  EXPECT_EQ(scene.Drawing().GetUndoList()->GetUndoText().Find("Add Branch") >= 0, true);

  // The branch start follows the parent's branch connection point.
  for (CMapObject* topic : {first, sub}) {
    CMapObject* parent = topic->GetParent();
    const int point = parent->GetBranchConnectionPoint();
    ASSERT_GE(point, 0);
    const CControlRow* start = topic->GetControlRow(0);
    EXPECT_EQ(start->X.GetFormula(), topic_formulas::ConnectionGlueFormula(true, parent->GetObjectId(), point + 1));
    EXPECT_EQ(start->Y.GetFormula(), topic_formulas::ConnectionGlueFormula(false, parent->GetObjectId(), point + 1));
    if (!parent->IsBranchTopic()) continue;
    const CConnectionPointRow* row = parent->GetConnectionPoint(point);
    CDoublePoint a;
    parent->LocalToWorld(&a, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    CDoublePoint b;
    topic->LocalToWorld(&b, CDoublePoint(start->X.GetValue(), start->Y.GetValue()));
    EXPECT_NEAR(a.x, b.x, 1e-6) << topic->GetElementType();
    EXPECT_NEAR(a.y, b.y, 1e-6) << topic->GetElementType();
  }
}

TEST(AddTopic, UnderASubBranchTheLineFollowsTheParentButNotItsColour) {
  AddScene scene;
  CMapObject* main = scene.Add(scene.shape, false);
  CMapObject* sub = scene.Add(main, true);
  CMapObject* format = sub->GetMember(sub->GetMemberCount() - 1);
  format->m_LinePattern = 7;
  format->m_LineWeight = 9;
  format->m_LineEnd = 3;
  format->m_LineColor = 200;
  CMapObject* subSub = scene.Add(sub, true);
  CMapObject* taken = subSub->GetMember(subSub->GetMemberCount() - 1);
  EXPECT_EQ(taken->m_LinePattern, 7);
  EXPECT_EQ(taken->m_LineWeight, 9);
  EXPECT_EQ(taken->m_LineEnd, 3);
  EXPECT_NE(taken->m_LineColor, 200);
}

TEST(AddTopic, UndoTakesTheTopicAndTheThemeAwayAgainAndRedoBringsThemBack) {
  AddScene scene;
  const int members = scene.Root()->GetMemberCount();
  const int controls = scene.shape->GetControlRowCount();
  const int points = scene.shape->GetConnectionPointCount();
  CMapObject* topic = scene.ops->AddTopic(scene.shape, 0);
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(scene.Root()->GetMemberCount(), members + 1);
  scene.document->Undo();
  EXPECT_EQ(scene.Root()->GetMemberCount(), members);
  EXPECT_EQ(scene.shape->GetElementType(), 0);
  EXPECT_EQ(scene.shape->m_Children.GetSize(), 0);
  EXPECT_EQ(scene.shape->GetControlRowCount(), controls);
  EXPECT_EQ(scene.shape->GetConnectionPointCount(), points);
  scene.document->Redo();
  EXPECT_EQ(scene.Root()->GetMemberCount(), members + 1);
  EXPECT_EQ(scene.shape->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(scene.shape->m_Children.GetSize(), 1);
}

// Each topic's branch start names its parent by id; the page's id index
// must find that parent, not an object that carried the id before.
void ExpectStartsFindTheirParents(const std::vector<CMapObject*>& topics, const char* step) {
  for (CMapObject* topic : topics) {
    const CControlRow* start = topic->GetControlRow(0);
    ASSERT_NE(start, nullptr) << step;
    EXPECT_EQ(topic->FindFormulaTarget(start->X.GetFormula()), topic->GetParent()) << step;
    EXPECT_EQ(topic->FindFormulaTarget(start->Y.GetFormula()), topic->GetParent()) << step;
  }
}

TEST(AddTopic, BranchStartsFindTheirParentsAfterUndoRedoIdsTakenAgainAndMoves) {
  AddScene scene;
  CMapObject* main = scene.Add(scene.shape, false);
  CMapObject* other = scene.Add(scene.shape, false);
  CMapObject* sub = scene.Add(main, true);
  CMapPage* page = scene.Page();
  const int subId = sub->GetObjectId();
  EXPECT_EQ(page->FindObjectById(subId), sub);

  // Undone, the topic lives on in the redo list with its id and group.
  scene.document->Undo();
  EXPECT_EQ(page->FindObjectById(subId), nullptr);
  scene.document->Redo();
  EXPECT_EQ(page->FindObjectById(subId), scene.Root()->FindObjectById(subId));
  EXPECT_NE(page->FindObjectById(subId), nullptr);
  scene.document->Undo();

  // New topics take the freed ids; one added under them names its parent.
  CMapObject* again = scene.Add(other, true);
  CMapObject* below = scene.Add(again, true);
  ASSERT_NE(scene.Root()->FindObjectById(subId), nullptr) << "the freed id is carried again";
  EXPECT_EQ(page->FindObjectById(subId), scene.Root()->FindObjectById(subId));
  ExpectStartsFindTheirParents({main, other, again, below}, "id taken again");

  // Moved under another parent, with its sub-topic.
  CMapObject* rows[] = {again};
  ASSERT_TRUE(scene.ops->MoveBranches({main, 1, rows, 1}));
  CMapObject* moved = rows[0];
  EXPECT_EQ(moved->GetParent(), main);
  std::vector<CMapObject*> underMain = scene.Children(main);
  std::vector<CMapObject*> all = {main, other};
  all.insert(all.end(), underMain.begin(), underMain.end());
  for (CMapObject* each : underMain) {
    std::vector<CMapObject*> grand = scene.Children(each);
    all.insert(all.end(), grand.begin(), grand.end());
  }
  ExpectStartsFindTheirParents(all, "moved");
  scene.document->Undo();
  ExpectStartsFindTheirParents({main, other}, "move undone");
  for (int id = 0; id <= page->GetHighestObjectId() + 1; ++id)
    EXPECT_EQ(page->FindObjectById(id), scene.Root()->FindObjectById(id)) << "id " << id;
}

// Undoing a sub-topic takes away the connection point it hung on; once a
// new step drops the redo list, that row is freed, and moving the parent
// must reach none of its cells.
TEST(AddTopic, AParentMovesAfterItsUndoneChildsConnectionPointIsFreed) {
  AddScene scene;
  CMapObject* main = scene.Add(scene.shape, false);
  CMapObject* other = scene.Add(scene.shape, false);
  const int points = main->GetConnectionPointCount();
  CMapObject* sub = scene.Add(main, true);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(main->GetConnectionPointCount(), points + 1);
  scene.document->Undo();
  ASSERT_EQ(main->GetConnectionPointCount(), points);
  scene.Add(other, true);

  CPageContext* context = main->GetPageContext();
  context->BeginBatchEdit(nullptr);
  main->MoveControlPoint(0.0, 40.0, 1);
  context->EndBatchEdit();
  // Hung on it again, a new sub-topic follows the point as before.
  CMapObject* again = scene.Add(main, true);
  ASSERT_NE(again, nullptr);
  ExpectStartsFindTheirParents({main, other, again}, "after the freed row");
}

TEST(AddTopic, WithoutAMasterNothingIsAddedAndNoStepKept) {
  AddTopicThemeScene scene;
  CShapeObject* shape = scene.AddTextShape(scene.Root(), 500, 400, 120, 50, "Theme");
  const int members = scene.Root()->GetMemberCount();
  EXPECT_EQ(scene.ops->AddTopic(shape, 0), nullptr);
  EXPECT_EQ(scene.Root()->GetMemberCount(), members);
  EXPECT_EQ(shape->GetElementType(), 0);
  EXPECT_EQ(scene.Drawing().GetUndoList()->GetSize(), 0);
  EXPECT_FALSE(scene.document->IsModified());
}

}  // namespace

namespace {

// The number mark a topic carries, found in its body, and its text.
CString NumberOf(CMapObject* topic) {
  CMapObject* mark = topic->FindMemberByElementType(element_type::NumberMark);
  return mark != nullptr ? mark->GetText() : CString("(none)");
}

TEST(AutoNumbering, RealMastersCarryTheirNumbersAndLoseThemAgain) {
  AddScene scene;
  CMapObject* first = scene.Add(scene.shape, false);
  CMapObject* second = scene.Add(scene.shape, false);
  CMapObject* sub = scene.Add(second, true);
  scene.ops->UpdateAutoNumbering(0);
  EXPECT_EQ(NumberOf(first), CString("1"));
  EXPECT_EQ(NumberOf(second), CString("2"));
  EXPECT_EQ(NumberOf(sub), CString("2.1"));
  scene.ops->RemoveAutoNumbering(0);
  for (CMapObject* topic : {first, second, sub}) EXPECT_EQ(NumberOf(topic), CString("(none)"));
}

}  // namespace

namespace {

TEST(AddTopic, AtDrawingScaleTwoTheBranchStillStartsAtItsParent) {
  AddScene scene;
  scene.Drawing().GetScaleCell()->SetDouble(2.0);
  CMapObject* main = scene.Add(scene.shape, false);
  CMapObject* sub = scene.Add(main, true);
  ASSERT_NE(sub, nullptr);
  const int point = main->GetBranchConnectionPoint();
  const CConnectionPointRow* row = main->GetConnectionPoint(point);
  CDoublePoint a;
  main->LocalToWorld(&a, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
  const CControlRow* start = sub->GetControlRow(0);
  CDoublePoint b;
  sub->LocalToWorld(&b, CDoublePoint(start->X.GetValue(), start->Y.GetValue()));
  EXPECT_NEAR(a.x, b.x, 1e-6);
  EXPECT_NEAR(a.y, b.y, 1e-6);
}

}  // namespace
