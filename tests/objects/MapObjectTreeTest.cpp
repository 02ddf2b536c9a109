// The topic tree: placing children, the drawing-order fix and its undo,
// refused cycles, levels, walks of deep trees, siblings for Find and the
// top-level group.
#include <gtest/gtest.h>

#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

struct Tree {
  Tree() {
    for (int i = 0; i < 5; ++i) {
      TestBox* topic = page.root.Add<TestBox>(i + 1);
      topic->SetElementType(i == 0 ? 1 : 3);
      topics.push_back(topic);
    }
  }
  KindsPage page;
  std::vector<TestBox*> topics;
};

std::vector<CMapObject*> Children(const CMapObject& parent) {
  std::vector<CMapObject*> list;
  for (int i = 0; i < parent.m_Children.GetSize(); ++i) list.push_back(parent.m_Children[i]);
  return list;
}

TEST(TopicTree, ChildrenArePlacedAsAsked) {
  Tree tree;
  TestBox& parent = *tree.topics[1];
  TestBox* a = tree.topics[2];
  TestBox* b = tree.topics[3];
  TestBox* c = tree.topics[4];
  ASSERT_TRUE(parent.AddChild(a, false, nullptr));
  ASSERT_TRUE(parent.AddChild(b, false, nullptr));
  EXPECT_EQ((std::vector<CMapObject*>{a, b}), Children(parent));
  // Behind the parent itself: first.
  ASSERT_TRUE(parent.AddChild(c, false, &parent));
  EXPECT_EQ((std::vector<CMapObject*>{c, a, b}), Children(parent));
  // Again behind its own predecessor: where it was.
  ASSERT_TRUE(parent.AddChild(a, false, c));
  EXPECT_EQ((std::vector<CMapObject*>{c, a, b}), Children(parent));
  // A child taken by another parent leaves the first.
  ASSERT_TRUE(tree.topics[0]->AddChild(b, false, nullptr));
  EXPECT_EQ((std::vector<CMapObject*>{c, a}), Children(parent));
  EXPECT_EQ(tree.topics[0], b->GetParent());
  // Without the order fix, levels stay as they were.
  EXPECT_EQ(0, a->m_TreeLevel);
}

TEST(TopicTree, TheOrderFixMovesAChildBelowItsParentOnce) {
  Tree tree;
  CUndoStep* step = tree.page.drawing.GetUndoList()->BeginStep();
  TestBox& parent = *tree.topics[1];  // index 1 in the root
  TestBox* above = tree.topics[4];    // index 4: drawn above the parent
  ASSERT_TRUE(parent.AddChild(above, true, nullptr));
  ASSERT_EQ(1, step->GetSize());
  EXPECT_EQ(UndoIndexInGroup, step->GetAt(0)->GetCode());
  EXPECT_EQ(4, step->GetAt(0)->GetValue());
  EXPECT_EQ(1, above->GetIndexInGroup());
  EXPECT_EQ(2, parent.GetIndexInGroup());
  EXPECT_EQ(1, above->m_TreeLevel);
  // A child already beneath its parent stays and records nothing.
  TestBox* below = tree.topics[0];
  tree.topics[0]->SetElementType(3);
  ASSERT_TRUE(parent.AddChild(below, true, nullptr));
  EXPECT_EQ(1, step->GetSize());
  EXPECT_EQ(0, below->GetIndexInGroup());
  // Undo puts the index back.
  above->SetIndexInGroup(step->GetAt(0)->GetValue());
  EXPECT_EQ(4, above->GetIndexInGroup());
  tree.page.drawing.GetUndoList()->DiscardStep();
}

TEST(TopicTree, CyclesAreRefused) {
  Tree tree;
  TestBox& a = *tree.topics[1];
  TestBox& b = *tree.topics[2];
  TestBox& c = *tree.topics[3];
  ASSERT_TRUE(a.AddChild(&b, false, nullptr));
  ASSERT_TRUE(b.AddChild(&c, false, nullptr));
  EXPECT_FALSE(c.AddChild(&a, true, nullptr));
  EXPECT_FALSE(a.AddChild(&a, false, nullptr));
  EXPECT_EQ(nullptr, a.GetParent());
  EXPECT_EQ(0, c.m_Children.GetSize());
  EXPECT_EQ(&a, c.GetRoot());
}

TEST(TopicTree, ALoopAlreadyInTheParentChainEndsTheCycleCheck) {
  // A damaged file can leave parents pointing round in a loop; adding a
  // child must still finish, and refuse anything on the loop.
  Tree tree;
  TestBox& a = *tree.topics[1];
  TestBox& b = *tree.topics[2];
  TestBox& c = *tree.topics[3];
  TestBox& outside = *tree.topics[0];
  a.m_pParent = &b;
  b.m_pParent = &c;
  c.m_pParent = &b;
  EXPECT_FALSE(a.AddChild(&c, false, nullptr));
  EXPECT_FALSE(a.AddChild(&a, false, nullptr));
  EXPECT_TRUE(a.AddChild(&outside, false, nullptr));
  EXPECT_EQ(&a, outside.GetParent());
  a.RemoveChild(&outside);
  a.m_pParent = b.m_pParent = c.m_pParent = nullptr;
}

TEST(TopicTree, LevelsAncestorsAndDescendants) {
  Tree tree;
  TestBox& theme = *tree.topics[0];
  TestBox& a = *tree.topics[1];
  TestBox& b = *tree.topics[2];
  TestBox& c = *tree.topics[3];
  ASSERT_TRUE(theme.AddChild(&a, false, nullptr));
  ASSERT_TRUE(a.AddChild(&b, false, nullptr));
  ASSERT_TRUE(a.AddChild(&c, false, nullptr));
  theme.UpdateLevels();
  EXPECT_EQ(1, a.m_TreeLevel);
  EXPECT_EQ(2, c.m_TreeLevel);
  EXPECT_TRUE(a.IsAncestorOf(&c));
  EXPECT_FALSE(c.IsAncestorOf(&a));
  // A central theme is never an ancestor, not even of its own children.
  EXPECT_FALSE(theme.IsAncestorOf(&a));
  CMapObjectArray all;
  theme.CollectDescendants(all);
  ASSERT_EQ(3, all.GetSize());
  EXPECT_EQ(&a, all[0]);
  EXPECT_EQ(&b, all[1]);
  EXPECT_EQ(&c, all[2]);
  // Detaching keeps the levels the children had.
  a.DetachFromTree();
  EXPECT_EQ(nullptr, b.GetParent());
  EXPECT_EQ(2, b.m_TreeLevel);
  EXPECT_EQ(0, theme.m_Children.GetSize());
}

TEST(TopicTree, WalksOfAVeryDeepChainDoNotOverflow) {
  constexpr int kDepth = 20000;
  std::vector<std::unique_ptr<TestBox>> chain;
  for (int i = 0; i < kDepth; ++i) {
    chain.push_back(std::make_unique<TestBox>());
    chain.back()->SetElementType(3);
    if (i > 0) {
      ASSERT_TRUE(chain[i - 1]->AddChild(chain[i].get(), false, nullptr));
    }
  }
  chain.front()->UpdateLevels();
  EXPECT_EQ(kDepth - 1, chain.back()->m_TreeLevel);
  EXPECT_TRUE(chain.front()->IsAncestorOf(chain.back().get()));
  EXPECT_EQ(chain.front().get(), chain.back()->GetRoot());
  CMapObjectArray all;
  chain.front()->CollectDescendants(all);
  EXPECT_EQ(kDepth - 1, all.GetSize());
  // Deleting from the leaf up unlinks each without walking the chain.
  while (!chain.empty()) chain.pop_back();
}

TEST(TopicTree, SiblingsWrapAndGroupsClimb) {
  KindsPage page;
  auto* first = page.root.Add<TestBox>(1);
  auto* hidden = page.root.Add<TestBox>(2);
  auto* last = page.root.Add<TestBox>(3);
  hidden->m_LayerIndex = 0;
  page.drawing.SetLayerVisible(0, 0);
  EXPECT_EQ(last, first->GetSibling(nullptr, false));
  EXPECT_EQ(first, last->GetSibling(nullptr, false));
  EXPECT_EQ(last, first->GetSibling(nullptr, true));

  KindsPage single;
  auto* only = single.root.Add<TestBox>(1);
  EXPECT_EQ(only, only->GetSibling(nullptr, false));

  // Inside a group the search goes on among the group's siblings.
  KindsPage nested;
  auto* group = nested.root.Add<TestGroup>(1);
  auto* inner = group->Add<TestBox>(2);
  auto* after = nested.root.Add<TestBox>(3);
  EXPECT_EQ(after, inner->GetSibling(nullptr, false));
}

TEST(TopicTree, TopLevelGroup) {
  KindsPage page;
  auto* outer = page.root.Add<TestGroup>(1);
  auto* middle = outer->Add<TestGroup>(2);
  auto* deep = middle->Add<TestBox>(3);
  auto* top = page.root.Add<TestBox>(4);
  EXPECT_EQ(outer, deep->GetTopLevelGroup());
  EXPECT_EQ(outer, middle->GetTopLevelGroup());
  EXPECT_EQ(nullptr, outer->GetTopLevelGroup());
  EXPECT_EQ(nullptr, top->GetTopLevelGroup());
  TestBox loose;
  EXPECT_EQ(nullptr, loose.GetTopLevelGroup());
}

}  // namespace
