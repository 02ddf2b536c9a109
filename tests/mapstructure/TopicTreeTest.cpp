// The topic tree: pre-order search, node counts, emptying a node, payloads
// that the tree never touches, and trees too deep for a recursive walk.
#include <gtest/gtest.h>

#include <memory>

#include "mapstructure/CTopicTree.h"
#include "tests/support/MapObjectKinds.h"

namespace {

// Distinct addresses to stand for payloads; never dereferenced.
int g_payloads[8];
// Valid for i from 0 to 7, the bounds of g_payloads. Equal i gives equal addresses, so a test can
// put one payload on two nodes on purpose.
void* P(int i) { return &g_payloads[i]; }

TEST(TopicTree, ARootAloneCountsOneAndFindsOnlyItsOwnPayload) {
  CTopicTree tree(P(0));
  CTopicTreeNode* root = tree.GetRoot();
  EXPECT_EQ(1, root->CountNodes());
  EXPECT_EQ(root, root->Find(P(0)));
  EXPECT_EQ(nullptr, root->Find(P(1)));
  EXPECT_EQ(nullptr, root->GetParent());
}

// Payload 3 sits on two nodes, so the result of Find shows the visiting order. Pre-order runs 0,
// 1, 2, 3, 3, 4 and meets the node under 2 before the root's second child, which a level-by-level
// search would return first.
TEST(TopicTree, FindReturnsThePreOrderFirstOfTwoEqualPayloads) {
  // 0 ( 1 ( 2 ( 3 ) ), 3 ( 4 ) )
  CTopicTree tree(P(0));
  CTopicTreeNode* root = tree.GetRoot();
  root->AddChild(P(1));
  root->AddChild(P(3));
  CTopicTreeNode* first = root->GetChild(0);
  CTopicTreeNode* second = root->GetChild(1);
  first->AddChild(P(2));
  first->GetChild(0)->AddChild(P(3));
  second->AddChild(P(4));
  CTopicTreeNode* deep = first->GetChild(0)->GetChild(0);

  EXPECT_EQ(6, root->CountNodes());
  EXPECT_EQ(3, first->CountNodes());
  EXPECT_EQ(deep, root->Find(P(3))) << "the deep node comes first in pre-order";
  EXPECT_EQ(second, second->Find(P(3))) << "a node finds itself first";
  EXPECT_EQ(nullptr, first->Find(P(4))) << "only its own subtree";
  EXPECT_EQ(first->GetChild(0), deep->GetParent());
  EXPECT_EQ(root, second->GetParent());
}

TEST(TopicTree, RemoveChildrenEmptiesTheNodeAndTakesTheNewPayload) {
  CTopicTree tree(P(0));
  CTopicTreeNode* root = tree.GetRoot();
  root->AddChild(P(1));
  root->AddChild(P(2));
  root->GetChild(0)->AddChild(P(3));

  // A leaf only changes its payload.
  CTopicTreeNode* leaf = root->GetChild(1);
  leaf->RemoveChildren(P(5));
  EXPECT_EQ(P(5), leaf->GetPayload());
  // Root, the child with payload 1, its child with 3, and the leaf, which now holds 5.
  EXPECT_EQ(4, root->CountNodes());

  // The whole subtree goes, including the node behind leaf, so that pointer must not be used from
  // here on.
  root->RemoveChildren(P(6));
  EXPECT_EQ(0, root->GetSize());
  EXPECT_EQ(1, root->CountNodes());
  EXPECT_EQ(root, root->Find(P(6)));
  EXPECT_EQ(nullptr, root->Find(P(3)));
  root->AddChild(P(7));
  EXPECT_EQ(2, root->CountNodes()) << "the node stays usable";
}

TEST(TopicTree, GetObjectRefReadsAndWritesThePayloadOfAStoredNode) {
  mapobject_kinds::TestBox first;
  mapobject_kinds::TestBox second;
  CTopicTree tree(nullptr);
  tree.GetRoot()->AddChild(&first);
  // ElementAt gives a reference to the root's stored slot, not to the payload. GetObjectRef turns
  // that slot into a reference to the child's payload, so the assignment below changes what Find
  // compares while the child node stays the same.
  void*& position = tree.GetRoot()->ElementAt(0);
  EXPECT_EQ(&first, CTopicTreeNode::GetObjectRef(position));
  CTopicTreeNode::GetObjectRef(position) = &second;
  EXPECT_EQ(tree.GetRoot()->GetChild(0), tree.GetRoot()->Find(&second));
}

TEST(TopicTree, DestroyingATreeNeverTouchesThePayloads) {
  // The payloads are gone before the tree: the sanitizer reports any read
  // or write of them while the nodes are destroyed.
  auto tree = std::make_unique<CTopicTree>(nullptr);
  {
    auto topic = std::make_unique<mapobject_kinds::TestBox>();
    auto record = std::make_unique<int>(7);
    tree->GetRoot()->AddChild(topic.get());
    tree->GetRoot()->GetChild(0)->AddChild(record.get());
    // Drops the record node but hands the same payload back, so the topic node stays as it was.
    // Adding the record again makes three nodes: root, topic, record.
    tree->GetRoot()->GetChild(0)->RemoveChildren(topic.get());
    tree->GetRoot()->GetChild(0)->AddChild(record.get());
  }
  EXPECT_EQ(3, tree->GetRoot()->CountNodes());
  tree.reset();
}

TEST(TopicTree, ADeepChainIsCountedSearchedAndDestroyedWithoutDeepRecursion) {
  constexpr int kDepth = 200000;
  auto tree = std::make_unique<CTopicTree>(P(0));
  CTopicTreeNode* node = tree->GetRoot();
  for (int i = 0; i < kDepth; ++i) {
    // Payloads alternate between P(1) and P(2), so P(3) exists only at the bottom and Find has to
    // pass every other node to reach it.
    node->AddChild(P(1 + i % 2));
    node = node->GetChild(0);
  }
  node->AddChild(P(3));
  EXPECT_EQ(kDepth + 2, tree->GetRoot()->CountNodes());
  EXPECT_EQ(node->GetChild(0), tree->GetRoot()->Find(P(3)));
  // Removes 200000 nodes in one call and leaves the root and its child. node then refers to a
  // removed node until it is fetched again below.
  tree->GetRoot()->GetChild(0)->RemoveChildren(P(4));
  EXPECT_EQ(2, tree->GetRoot()->CountNodes());
  // Deep again, for the tree's own destruction.
  node = tree->GetRoot()->GetChild(0);
  for (int i = 0; i < kDepth; ++i) {
    node->AddChild(P(1));
    node = node->GetChild(0);
  }
  tree.reset();
}

}  // namespace
