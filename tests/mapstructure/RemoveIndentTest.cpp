// Removing topics with their subtrees, Move Up and Move Down among
// siblings, and Outdent and Indent: which topics act, where they end up, the
// caller's array written back, and the step each leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/mapobject/StructureUndoRecords.h"
#include "resources/resource.h"
#include "tests/mapstructure/MoveScene.h"

namespace {

using namespace move_scene;

// Walks the step's records and returns the value of the first one coded UndoKindStepName, which
// the tests compare with an IDS_UNDO_ string id. A step without such a record gives 0.
int RemoveIndentStepName(const CUndoStep& step) {
  for (INT_PTR i = 0; i < step.GetSize(); ++i)
    if (step.GetAt(i)->GetCode() == UndoKindStepName) return step.GetAt(i)->GetValue();
  return 0;
}

// A central theme (id 1) with five main branches (ids 2..6, places 200
// apart downwards) in tree order.
struct FiveBranches : move_scene::Scene {
  // Id and place both follow from the index: i = 3 gives id 5 at y 600. The vector keeps creation
  // order, so tests can compare it directly with the theme's children after an undo.
  FiveBranches() {
    theme = AddTheme(1);
    for (int i = 0; i < 5; ++i) branches.push_back(AddTopic(2 + i, {400, 200.0 * i}, theme));
  }
  // Indexes count by creation, not by present position, and must lie in 0 to 4. The same call
  // therefore builds both a selection and an expected order: {1, 2, 0} gives the topics with ids
  // 3, 4 and 2.
  std::vector<CMapObject*> Pick(const std::vector<int>& indexes) {
    std::vector<CMapObject*> picked;
    for (int i : indexes) picked.push_back(branches[static_cast<size_t>(i)]);
    return picked;
  }
  CShapeObject* theme;
  std::vector<CMapObject*> branches;
};

TEST(RemoveTopics, ATopicAndItsSubTopicLeaveOnceInEitherOrder) {
  for (const bool childFirst : {false, true}) {
    SCOPED_TRACE(childFirst);
    FiveBranches s;
    CGroupObject* child = s.AddTopic(20, {700, 0}, s.branches[0], 2);
    CGroupObject* grandchild = s.AddTopic(21, {1000, 0}, child, 2);
    // The child is reached both through its selected parent and by itself. Both orders are tried
    // because the parent may already be gone, or still be there, when the child's turn comes.
    std::vector<CMapObject*> selection = childFirst ? std::vector<CMapObject*>{child, s.branches[0]}
                                                    : std::vector<CMapObject*>{s.branches[0], child};
    const int members = s.Root()->GetMemberCount();
    s.operations.RemoveTopics(selection.data(), 2);
    ASSERT_NE(s.LastStep(), nullptr);
    // One reinsert record per topic: the branch, its child and the unselected grandchild make 3.
    // Handling the child twice would raise this count.
    EXPECT_EQ(CountCode(*s.LastStep(), UndoReinsertObject), 3);
    EXPECT_EQ(s.Root()->GetMemberCount(), members - 3);
    EXPECT_EQ(Children(s.theme).size(), 4u);
    // The checks after the undo compare pointers taken before the removal, so undo has to bring
    // back the same objects, not copies.
    s.UndoStep();
    EXPECT_EQ(s.Root()->GetMemberCount(), members);
    EXPECT_EQ(grandchild->GetParent(), child);
    EXPECT_EQ(child->GetParent(), s.branches[0]);
    EXPECT_EQ(Children(s.theme), s.branches);
  }
}

TEST(RemoveTopics, ACentralThemeStaysAndLeavesNoStep) {
  FiveBranches s;
  CMapObject* selection[] = {s.theme};
  s.operations.RemoveTopics(selection, 1);
  EXPECT_EQ(s.theme->GetOwningGroup(), s.Root());
  EXPECT_EQ(Children(s.theme).size(), 5u);
  // An empty step would fail here too: refusing the theme must add nothing to the undo list.
  EXPECT_EQ(s.Undo().GetSize(), 0);
}

TEST(MoveTopicUpDown, SelectedSiblingsMoveAsABlockPastAMovableNeighbour) {
  struct Case {
    const char* name;
    bool up;
    std::vector<int> selected;
    std::vector<int> order;
  };
  // Each order lists creation indexes by new position. Moving {1, 2} up puts branch 0 behind the
  // pair: 1, 2, 0, 3, 4. With {0, 1}, branch 0 has nothing above it and branch 1 has only a
  // selected neighbour, so both stay.
  const std::vector<Case> cases = {
      {"up: the first two stay", true, {0, 1}, {0, 1, 2, 3, 4}},
      {"up: second and third", true, {1, 2}, {1, 2, 0, 3, 4}},
      {"up: the last", true, {4}, {0, 1, 2, 4, 3}},
      {"down: the last stays", false, {4}, {0, 1, 2, 3, 4}},
      {"down: third and fourth", false, {2, 3}, {0, 1, 4, 2, 3}},
      {"down: the first", false, {0}, {1, 0, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FiveBranches s;
    std::vector<CDoublePoint> places;
    for (CMapObject* branch : s.branches) places.push_back(Place(branch));
    std::vector<CMapObject*> selection = s.Pick(c.selected);
    if (c.up)
      s.operations.MoveTopicUp(selection.data(), static_cast<int>(selection.size()));
    else
      s.operations.MoveTopicDown(selection.data(), static_cast<int>(selection.size()));
    EXPECT_EQ(Children(s.theme), s.Pick(c.order));
    const bool moved = c.order != std::vector<int>{0, 1, 2, 3, 4};
    if (!moved) {
      EXPECT_EQ(s.Undo().GetSize(), 0);
      continue;
    }
    ASSERT_NE(s.LastStep(), nullptr);
    EXPECT_EQ(RemoveIndentStepName(*s.LastStep()), c.up ? IDS_UNDO_MOVE_BRANCHES_UP : IDS_UNDO_MOVE_BRANCHES_DOWN);
    // The topic now at position i stands where the one there stood.
    for (size_t i = 0; i < places.size(); ++i) {
      // For {1, 2} up, branch 1 must take the first recorded place, branch 2 the second and branch
      // 0 the third.
      const CDoublePoint now = Place(s.branches[static_cast<size_t>(c.order[i])]);
      EXPECT_NEAR(now.x, places[i].x, 1e-6) << i;
      EXPECT_NEAR(now.y, places[i].y, 1e-6) << i;
    }
    s.UndoStep();
    EXPECT_EQ(Children(s.theme), s.branches);
    for (size_t i = 0; i < places.size(); ++i) {
      const CDoublePoint back = Place(s.branches[i]);
      EXPECT_NEAR(back.y, places[i].y, 1e-6) << i;
    }
  }
}

TEST(OutdentTopics, AMainBranchStaysAndASubTopicFollowsItsParentUnderTheTheme) {
  FiveBranches s;
  CGroupObject* child = s.AddTopic(20, {700, 0}, s.branches[1], 2);
  CGroupObject* grandchild = s.AddTopic(21, {1000, 0}, child, 2);
  std::vector<CMapObject*> selection = {s.branches[0], child, grandchild};
  s.operations.OutdentTopics(selection.data(), 3);
  std::vector<CMapObject*> order = s.branches;
  // An outdented topic lands directly behind its former parent: branch 1 is at index 1, so the
  // child goes to index 2, ahead of branch 2.
  order.insert(order.begin() + 2, child);
  EXPECT_EQ(Children(s.theme), order);
  // The grandchild's parent was outdented before it: it went along.
  EXPECT_EQ(grandchild->GetParent(), child);
  EXPECT_EQ(selection, (std::vector<CMapObject*>{s.branches[0], child, grandchild}));
  ASSERT_NE(s.LastStep(), nullptr);
  EXPECT_EQ(RemoveIndentStepName(*s.LastStep()), IDS_UNDO_OUTDENT_BRANCHES);

  std::vector<CMapObject*> mainOnly = {s.branches[3]};
  // The outdent above already left a step, so the count is compared with itself and not with 0.
  // The undo further down also relies on this call adding none.
  const INT_PTR steps = s.Undo().GetSize();
  s.operations.OutdentTopics(mainOnly.data(), 1);
  EXPECT_EQ(s.Undo().GetSize(), steps);

  s.UndoStep();
  EXPECT_EQ(Children(s.theme), s.branches);
  EXPECT_EQ(Children(s.branches[1]), std::vector<CMapObject*>{child});
}

TEST(IndentTopics, AdjacentSiblingsGoLastUnderTheSameEarlierSiblingAndAFirstChildStays) {
  FiveBranches s;
  CGroupObject* child = s.AddTopic(20, {700, 0}, s.branches[0], 2);
  std::vector<CMapObject*> selection = s.Pick({1, 2});
  s.operations.IndentTopics(selection.data(), 2);
  EXPECT_EQ(Children(s.theme), s.Pick({0, 3, 4}));
  // Branch 2's nearest earlier sibling is branch 1, which moves as well, so both go under branch
  // 0. The child already there shows that they are appended behind it.
  EXPECT_EQ(Children(s.branches[0]), (std::vector<CMapObject*>{child, s.branches[1], s.branches[2]}));
  EXPECT_EQ(s.branches[2]->m_TreeLevel, 2);
  EXPECT_EQ(selection, s.Pick({1, 2}));
  ASSERT_NE(s.LastStep(), nullptr);
  EXPECT_EQ(RemoveIndentStepName(*s.LastStep()), IDS_UNDO_INDENT_BRANCHES);

  // The first child, and a block that starts with it, stay.
  std::vector<CMapObject*> first = s.Pick({0, 3});
  // The siblings are now 0, 3, 4, which makes 0 and 3 adjacent. Branch 0 has no earlier sibling to
  // go under, and branch 3 must not slip under the selected branch 0.
  const INT_PTR steps = s.Undo().GetSize();
  s.operations.IndentTopics(first.data(), 2);
  EXPECT_EQ(Children(s.theme), s.Pick({0, 3, 4}));
  EXPECT_EQ(s.Undo().GetSize(), steps);

  s.UndoStep();
  EXPECT_EQ(Children(s.theme), s.branches);
  EXPECT_EQ(Children(s.branches[0]), std::vector<CMapObject*>{child});
}

}  // namespace
