// Detaching topics and their attachments, moving one topic under another
// parent and dropping a list of topics onto a target: what moves where, what
// the step records, what is refused, and what Undo brings back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "resources/resource.h"
#include "tests/mapstructure/BranchFormScene.h"
#include "tests/mapstructure/MoveScene.h"

namespace {

using namespace move_scene;

// Every object id of the page, with how often it occurs.
void CollectIds(CMapObject* object, std::multiset<int>& ids) {
  // Ids go into a multiset so that a repeated one is kept twice and shows up when the counts are
  // compared.
  ids.insert(object->GetObjectId());
  for (int i = 0; i < object->GetMemberCount(); ++i) CollectIds(object->GetMember(i), ids);
}

// True when no id occurs twice below root; root's own id is not looked at. A set drops repeats, so
// ids 2, 2 and 502 give a set of 2 against a multiset of 3 and the answer is false.
bool IdsAreUnique(CMapObject* root) {
  std::multiset<int> ids;
  for (int i = 0; i < root->GetMemberCount(); ++i) CollectIds(root->GetMember(i), ids);
  return std::set<int>(ids.begin(), ids.end()).size() == ids.size();
}

// The value of the step's name action, or 0 when the step has none, so a missing name fails a
// comparison with a resource id.
int StepName(const CUndoStep& step) {
  for (INT_PTR i = 0; i < step.GetSize(); ++i)
    if (step.GetAt(i)->GetCode() == UndoKindStepName) return step.GetAt(i)->GetValue();
  return 0;
}

// theme 1; main branches a 2 and b 3; c 4 under a.
struct Tree : move_scene::Scene {
  // Parents are made before their children because AddTopic glues to an existing parent. Each
  // topic also takes its id plus 500 for its body, so 502, 503 and 504 are in use too.
  Tree() {
    theme = AddTheme(1);
    a = AddTopic(2, {400, 0}, theme);
    b = AddTopic(3, {400, 200}, theme);
    c = AddTopic(4, {700, 0}, a, 2);
  }
  // Plain pointers that nothing resets: after a call that destroys a topic, its field must not be
  // read again.
  CShapeObject* theme;
  CGroupObject* a;
  CGroupObject* b;
  CGroupObject* c;
};

// Removing a takes its child c along, which leaves the theme and b on the page. The same objects,
// not copies, have to return on Undo, since the test goes on using the old pointers.
TEST(DetachTopic, RemovedTopicsComeBackWithTheirIdsWhileNewTopicsTakeOthers) {
  Tree s;
  const int indexOfA = s.a->GetIndexInGroup();
  CMapObject* remove[] = {s.a};
  s.operations.RemoveTopics(remove, 1);
  ASSERT_EQ(s.Root()->GetMemberCount(), 2);
  EXPECT_EQ(Children(s.theme), std::vector<CMapObject*>{s.b});
  ASSERT_NE(s.LastStep(), nullptr);
  // One record for a and one for c: topics are all direct members of the page's root group, so a
  // child topic needs its own reinsertion.
  EXPECT_EQ(CountCode(*s.LastStep(), UndoReinsertObject), 2);

  // A topic made while the removed ones wait in the step.
  CGroupObject* fresh = s.AddTopic(0, {600, 400}, nullptr);
  // Ids 2 and 4 belong to no object on the page now, but the step still holds their owners.
  // Handing one out here would leave two objects with the same id after Undo.
  fresh->AssignObjectId();
  EXPECT_NE(fresh->GetObjectId(), 2);
  EXPECT_NE(fresh->GetObjectId(), 4);

  s.UndoStep();
  EXPECT_EQ(s.a->GetIndexInGroup(), indexOfA);
  EXPECT_EQ(s.a->GetParent(), s.theme);
  EXPECT_EQ(s.c->GetParent(), s.a);
  // The new topic is still on the page, so this compares its id and all body ids with those that
  // came back.
  EXPECT_TRUE(IdsAreUnique(s.Root()));
  // The glue of c names a by its id and finds a, not the newcomer.
  EXPECT_EQ(s.c->FindFormulaTarget(s.c->GetControlRow(0)->X.GetFormula()), s.a);
}

// Two ways to lose the topic for good: no open step with argument 1, and an open step with
// argument 0. The handle is read first because b dangles after the call; looking it up then has to
// give null.
TEST(DetachTopic, WithoutAStepOrWithoutKeepingTheObjectIsDestroyedAndItsIdFreed) {
  for (const bool openStep : {false, true}) {
    SCOPED_TRACE(openStep);
    Tree s;
    const int handle = s.b->GetHandle();
    if (openStep) s.document->BeginUndoStep();
    s.operations.DetachTopic(s.b, openStep ? 0 : 1);
    EXPECT_EQ(CMapObject::FromHandle(handle), nullptr);
    EXPECT_EQ(Children(s.theme), std::vector<CMapObject*>{s.a});
    const std::vector<int>& free = s.page->GetFreeIds();
    EXPECT_NE(std::find(free.begin(), free.end(), 3), free.end());
    if (openStep) {
      // A destroyed object cannot be brought back, so the open step must hold no record of it.
      EXPECT_EQ(s.Undo().GetOpenStep()->GetSize(), 0);
      s.document->EndUndoStep();
    }
  }
}

TEST(DetachTopic, AnObjectNoGroupListsIsLeftAlone) {
  Tree s;
  auto* stray = new CGroupObject;
  // The stray names the root as its group but was never added to it, so the root does not list it.
  // The call must neither clear that group nor delete the object, which the test deletes itself.
  stray->SetGroup(s.Root());
  s.operations.DetachTopic(stray, 0);
  EXPECT_EQ(stray->GetOwningGroup(), s.Root());
  delete stray;
}

TEST(DetachAttachment, ClearsTheTiesToTheTopicAndKeepsGlueToOtherObjects) {
  Tree s;
  auto* box = s.Adopt(new CShapeObject, 20);
  PlaceBox(*box, 600, 100, 30, 30);
  box->SetAttachedTo(s.a, false);
  box->FollowAttachTarget();
  // Makes sure there is a formula to lose; without it the check for an empty one after detaching
  // would prove nothing.
  ASSERT_FALSE(box->m_Cells.OriginX.GetFormula().IsEmpty());

  auto* line = s.Adopt(new CShapeObject, 21);
  // As a line, this object is tied by its two ends: the begin names object 1, the theme, and the
  // end names object 2, the topic being detached. Only the end's formulas may go.
  line->m_Is2D = 0;
  line->SetAttachedTo(s.a, false);
  for (CDoubleCell* cell : {&line->LineEnds().BeginX, &line->LineEnds().BeginY}) {
    cell->SetFormula("ObjID1.Width");
    cell->CompileFormula(line);
  }
  line->m_pGluedBegin = s.theme;
  for (CDoubleCell* cell : {&line->LineEnds().EndX, &line->LineEnds().EndY}) {
    cell->SetFormula("ObjID2.Controls.X2");
    cell->CompileFormula(line);
  }

  s.document->BeginUndoStep();
  s.operations.DetachAttachments(s.a);
  // One record for the box and one for the line, counted while the step is still open.
  EXPECT_EQ(CountCode(*s.Undo().GetOpenStep(), UndoAttachToTopic), 2);
  s.document->EndUndoStep();
  line->m_pGluedBegin = nullptr;

  EXPECT_EQ(s.a->m_pAttachedObjects, nullptr);
  for (CMapObject* object : {static_cast<CMapObject*>(box), static_cast<CMapObject*>(line)}) {
    EXPECT_EQ(object->m_pAttachedTo, nullptr);
    EXPECT_EQ(object->GetElementType(), 0);
  }
  EXPECT_TRUE(box->m_Cells.OriginX.GetFormula().IsEmpty());
  EXPECT_TRUE(box->m_Cells.OriginY.GetFormula().IsEmpty());
  EXPECT_TRUE(line->PeekLineEnds().EndX.GetFormula().IsEmpty());
  EXPECT_TRUE(line->PeekLineEnds().EndY.GetFormula().IsEmpty());
  EXPECT_EQ(line->PeekLineEnds().BeginX.GetFormula(), CString("ObjID1.Width"));
  EXPECT_EQ(line->PeekLineEnds().BeginY.GetFormula(), CString("ObjID1.Width"));

  s.UndoStep();
  EXPECT_EQ(box->m_pAttachedTo, s.a);
  EXPECT_EQ(line->m_pAttachedTo, s.a);
  EXPECT_FALSE(box->m_Cells.OriginX.GetFormula().IsEmpty());
}

// b already stands after a under the theme, so the request changes nothing: no record is made, and
// the order and the glue formula stay as they were.
TEST(MoveTopicToParent, TheParentItAlreadyHasReturnsTheTopicUnchanged) {
  Tree s;
  const CString glue = s.b->GetControlRow(0)->X.GetFormula();
  s.document->BeginUndoStep();
  EXPECT_EQ(s.operations.MoveTopicToParent(s.b, s.a, s.theme), s.b);
  EXPECT_EQ(s.Undo().GetOpenStep()->GetSize(), 0);
  s.document->EndUndoStep();
  EXPECT_EQ(Children(s.theme), (std::vector<CMapObject*>{s.a, s.b}));
  EXPECT_EQ(s.b->GetControlRow(0)->X.GetFormula(), glue);
}

TEST(MoveTopicToParent, RecordsTheBranchStartOnlyOfAFloatingTopic) {
  for (const bool floating : {true, false}) {
    SCOPED_TRACE(floating);
    Tree s;
    CGroupObject* topic = floating ? s.AddTopic(9, {900, 500}, nullptr) : s.c;
    // Read before the move, because the record has to hold the old place in page coordinates.
    const CDoublePoint place = Place(topic);
    s.operations.SetPageContext(&s.context);
    s.document->BeginUndoStep();
    EXPECT_EQ(s.operations.MoveTopicToParent(topic, nullptr, s.b), topic);
    std::vector<int> indexes;
    const CUndoStep& step = *s.Undo().GetOpenStep();
    // Index 0 of a step is its newest action, so walking down from the end gives the records in
    // the order they were made.
    for (INT_PTR i = step.GetSize() - 1; i >= 0; --i) {
      if (step.GetAt(i)->GetCode() != UndoMoveControlHandle || step.GetAt(i)->GetTarget() != topic) continue;
      auto* record = dynamic_cast<CControlPointUndo*>(step.GetAt(i)->GetRecord());
      ASSERT_NE(record, nullptr);
      indexes.push_back(record->index);
      if (record->index == 1) {
        EXPECT_NEAR(record->point.x, place.x, 1e-6);
        EXPECT_NEAR(record->point.y, place.y, 1e-6);
      }
    }
    s.document->EndUndoStep();
    s.operations.SetPageContext(nullptr);
    // The moves of the placement that follow record their own; the first
    // ones are those of the move itself.
    ASSERT_GE(indexes.size(), floating ? 2u : 1u);
    if (floating) EXPECT_EQ(std::vector<int>(indexes.begin(), indexes.begin() + 2), (std::vector<int>{0, 1}));
    else EXPECT_EQ(indexes.front(), 1);
    EXPECT_EQ(topic->GetParent(), s.b);
    EXPECT_EQ(Children(s.b), std::vector<CMapObject*>{topic});
    // The branch start is now glued to the new parent, b, whose id is 3.
    EXPECT_NE(topic->GetControlRow(0)->X.GetFormula().Find("ObjID3."), -1);
  }
}

// c hangs under a, so moving a below c would close a loop. The refusal returns the topic itself,
// just as a successful move can, so only the parents show that nothing happened.
TEST(MoveTopicToParent, NeverUnderItsOwnSubtree) {
  Tree s;
  s.operations.SetPageContext(&s.context);
  EXPECT_EQ(s.operations.MoveTopicToParent(s.a, nullptr, s.c), s.a);
  s.operations.SetPageContext(nullptr);
  EXPECT_EQ(s.a->GetParent(), s.theme);
  EXPECT_EQ(s.c->GetParent(), s.a);
}

TEST(MoveBranches, DroppedRowsBecomeTheTargetsFirstChildrenInTheirOrder) {
  Tree s;
  CGroupObject* d = s.AddTopic(5, {400, 400}, s.theme);
  CGroupObject* e = s.AddTopic(6, {400, 600}, s.theme);
  CMapObject* rows[] = {s.b, d, e};
  // The request gives the target, 1 for children or 0 for siblings, the topics and their count.
  EXPECT_TRUE(s.operations.MoveBranches({s.a, 1, rows, 3}));
  EXPECT_EQ(Children(s.a), (std::vector<CMapObject*>{s.b, d, e, s.c}));
  EXPECT_EQ(Children(s.theme), std::vector<CMapObject*>{s.a});
  ASSERT_NE(s.LastStep(), nullptr);
  EXPECT_EQ(StepName(*s.LastStep()), IDS_UNDO_MOVE_BRANCHES);
  // b now hangs under a, which hangs under the theme.
  EXPECT_EQ(s.b->m_TreeLevel, 2);

  s.UndoStep();
  for (CMapObject* topic : {static_cast<CMapObject*>(s.b), static_cast<CMapObject*>(d), static_cast<CMapObject*>(e)})
    EXPECT_EQ(topic->GetParent(), s.theme);
  EXPECT_EQ(Children(s.a), std::vector<CMapObject*>{s.c});
}

// With a as target, c lands right behind it: a, c, b. The theme has no parent to give it siblings,
// so c becomes its first child instead: c, a, b.
TEST(MoveBranches, SiblingsFollowABranchTopicAndLeadACentralTheme) {
  {
    Tree s;
    CMapObject* rows[] = {s.c};
    EXPECT_TRUE(s.operations.MoveBranches({s.a, 0, rows, 1}));
    EXPECT_EQ(Children(s.theme), (std::vector<CMapObject*>{s.a, s.c, s.b}));
  }
  {
    Tree s;
    CMapObject* rows[] = {s.c};
    EXPECT_TRUE(s.operations.MoveBranches({s.theme, 0, rows, 1}));
    EXPECT_EQ(Children(s.theme), (std::vector<CMapObject*>{s.c, s.a, s.b}));
  }
}

// c is listed next to its own parent a. Only a changes parent; moving c as well would flatten the
// subtree into two children of b.
TEST(MoveBranches, ASubTopicWhoseParentIsDroppedTooTravelsWithIt) {
  Tree s;
  CMapObject* rows[] = {s.a, s.c};
  EXPECT_TRUE(s.operations.MoveBranches({s.b, 1, rows, 2}));
  EXPECT_EQ(Children(s.b), std::vector<CMapObject*>{s.a});
  EXPECT_EQ(Children(s.a), std::vector<CMapObject*>{s.c});
}

TEST(MoveBranches, RefusalsChangeNothingAndLeaveNoStep) {
  Tree s;
  CGroupObject* floating = s.AddTopic(9, {900, 500}, nullptr);
  struct Case {
    const char* name;
    CMapObject* target;
    BYTE asChild;
    std::vector<CMapObject*> topics;
  };
  const std::vector<Case> cases = {
      {"empty list", s.b, 1, {}},
      {"target among the topics", s.b, 1, {s.a, s.b}},
      {"target in a moved subtree", s.c, 1, {s.a}},
      {"siblings of a parentless topic", floating, 0, {s.b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the request takes an array the call may write replaced topics into, while
    // the cases are const.
    std::vector<CMapObject*> topics = c.topics;
    const INT_PTR steps = s.Undo().GetSize();
    EXPECT_FALSE(s.operations.MoveBranches({c.target, c.asChild, topics.data(), static_cast<int>(topics.size())}));
    EXPECT_EQ(s.Undo().GetSize(), steps);
    EXPECT_EQ(Children(s.theme), (std::vector<CMapObject*>{s.a, s.b}));
    EXPECT_EQ(Children(s.a), std::vector<CMapObject*>{s.c});
    // A refusal must also leave the operation state, not only the tree and the undo list, as it
    // was.
    EXPECT_FALSE(s.operations.IsInOperation());
  }
}

}  // namespace

namespace {

// A sub-branch moved under the central theme takes the style's main-branch
// form: the caller's array then holds the new object, and Undo brings the
// sub-branch back under its old parent.
TEST(MoveBranches, ASubBranchMovedUnderTheThemeComesBackAsANewMainBranch) {
  formscene::FormMap m;
  CShapeObject* theme = m.Place(formscene::MakeBox(200, 100), 1);
  theme->SetElementType(1);
  CGroupObject* main = m.AddTopic(3, 2, 400, 0);
  m.Hang(main, theme);
  CGroupObject* sub = m.AddTopic(2, 3, 700, 0);
  m.Hang(sub, main);
  CMapObject* rows[] = {sub};
  EXPECT_TRUE(m.ops->MoveBranches({theme, 0, rows, 1}));
  // The change of form replaced the object, so callers must go on with the array's entry and not
  // with the pointer they passed in.
  ASSERT_NE(rows[0], sub);
  EXPECT_TRUE(element_type::IsMainBranchTopic(rows[0]->GetElementType()));
  EXPECT_EQ(rows[0]->GetParent(), theme);
  EXPECT_EQ(rows[0]->GetOwningGroup(), m.Root());
  // The old sub-branch is off the page but still alive for Undo, which puts this very object back.
  EXPECT_EQ(sub->GetIndexInGroup(), -1);

  m.document->Undo();
  EXPECT_EQ(sub->GetParent(), main);
  EXPECT_EQ(sub->GetOwningGroup(), m.Root());
  EXPECT_GE(sub->GetIndexInGroup(), 0);
  // The replacement main branch has to go again, or the theme would list two children here.
  EXPECT_EQ(Children(theme), std::vector<CMapObject*>{main});
}

}  // namespace
