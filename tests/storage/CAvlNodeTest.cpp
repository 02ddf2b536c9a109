// Tests of the balanced directory-entry tree: rotations, lookup, removal, moves and ordered walks.
#include "storage/CAvlNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Counts every NameNode built and not yet destroyed, keys on the stack included, so a test takes
// its starting value after it has made its keys.
int g_liveNodes = 0;

// Orders by name without regard to letter case, as directory entries do.
class NameNode : public CAvlNode {
public:
  explicit NameNode(std::string name) : m_name(std::move(name)) { ++g_liveNodes; }
  ~NameNode() override { --g_liveNodes; }
  // The sign runs from this node to the other: it is 1 when other sorts after this one and -1 when
  // it sorts before. NameNode("A").Compare(NameNode("B")) gives 1, the reverse of strcmp. The cast
  // needs every node met in a tree to be a NameNode.
  std::int16_t Compare(const CAvlNode& other) const override {
    const std::string a = Upper(static_cast<const NameNode&>(other).m_name), b = Upper(m_name);
    return static_cast<std::int16_t>(a < b ? -1 : a > b ? 1 : 0);
  }
  const std::string& Name() const { return m_name; }

private:
  static std::string Upper(std::string s) {
    // toupper is undefined for negative values, so a char above 0x7F has to pass through unsigned
    // char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  std::string m_name;
};

const std::string& NameOf(const CAvlNode* node) { return static_cast<const NameNode*>(node)->Name(); }

std::vector<std::string> InOrder(CAvlNode* root) {
  std::vector<std::string> out;
  CAvlIterator it(root);
  for (CAvlNode* n = it.First(); n; n = it.Next()) out.push_back(NameOf(n));
  return out;
}

// Height of a subtree; -1 when a stored balance factor disagrees with the heights.
int CheckedHeight(const CAvlNode* node) {
  if (!node) return 0;
  const int l = CheckedHeight(node->Left()), r = CheckedHeight(node->Right());
  // Balance is left height minus right height: a node with only a left leaf has 1 - 0 = 1. The
  // negative results are tested first, since a fault reported as -1 below could otherwise pass for
  // a height and vanish in the max of the next level.
  if (l < 0 || r < 0 || l - r != node->Balance() || std::abs(l - r) > 1) return -1;
  return 1 + std::max(l, r);
}

// Owns its nodes through the root alone, because deleting a node deletes the subtree under it.
// Tests may therefore pass &root to calls that rotate the tree and put another node on top.
struct Tree {
  CAvlNode* root = nullptr;
  ~Tree() { delete root; }
  bool Add(const std::string& name) {
    auto* node = new NameNode(name);
    // Insert takes the node over only when it succeeds. A refused duplicate still belongs to the
    // caller and is deleted here, or the live count would drift.
    if (CAvlNode::Insert(&root, node)) return true;
    delete node;
    return false;
  }
};

}  // namespace

TEST(AvlTree, InsertionOrdersRotateIntoBalance) {
  struct Case {
    std::vector<std::string> order;
    std::string root;
  };
  // Three names are the fewest that force a rotation: after A, B, C without one, A would have
  // heights 0 and 2 below it. All four orders must end in the same shape.
  const Case cases[] = {
      {{"A", "B", "C"}, "B"},  // single right rotation
      {{"C", "B", "A"}, "B"},  // single left rotation
      {{"C", "A", "B"}, "B"},  // double left-right
      {{"A", "C", "B"}, "B"},  // double right-left
  };
  for (const Case& c : cases) {
    Tree t;
    for (const auto& name : c.order) ASSERT_TRUE(t.Add(name));
    EXPECT_EQ(NameOf(t.root), c.root);
    EXPECT_EQ(NameOf(t.root->Left()), "A");
    EXPECT_EQ(NameOf(t.root->Right()), "C");
    EXPECT_EQ(CheckedHeight(t.root), 2);
  }
}

TEST(AvlTree, ManyInsertionsStayBalancedAndOrdered) {
  Tree t;
  std::vector<std::string> names;
  std::uint32_t seed = 7;
  for (int i = 0; i < 500; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped. Numbers may still come up twice; Add refuses the repeat and names keeps only what
    // the tree took.
    const std::string name = "N" + std::to_string((seed >> 8) % 100000);
    if (t.Add(name)) names.push_back(name);
  }
  // Plain string order agrees with Compare here only because the names hold a capital N and
  // digits, which upper-casing leaves alone.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(InOrder(t.root), names);
  const int height = CheckedHeight(t.root);
  EXPECT_GT(height, 0);
  EXPECT_LE(height, 13);  // 1.44 log2(n) for n near 500
}

TEST(AvlTree, DuplicateInsertIsRefusedIgnoringCase) {
  Tree t;
  for (const char* n : {"Beta", "Alpha", "Gamma"}) t.Add(n);
  EXPECT_FALSE(t.Add("ALPHA"));
  EXPECT_EQ(InOrder(t.root), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(CheckedHeight(t.root), 2);
  NameNode key("gamma");
  ASSERT_NE(CAvlNode::Find(t.root, key), nullptr);
  // Find hands back the node stored in the tree, so the spelling is that of the insertion and not
  // that of the key.
  EXPECT_EQ(NameOf(CAvlNode::Find(t.root, key)), "Gamma");
  NameNode missing("Delta");
  EXPECT_EQ(CAvlNode::Find(t.root, missing), nullptr);
}

TEST(AvlTree, RemovingNodeWithTwoChildrenTakesItsPredecessor) {
  Tree t;
  // This order builds a full tree without rotation: D over B and F, with A, C, E and G as leaves.
  // The predecessor of D is C, the largest name in its left subtree.
  for (const char* n : {"D", "B", "F", "A", "C", "E", "G"}) t.Add(n);
  NameNode key("D"), leaf("a");
  // Taken after key and leaf exist, so it stands at 9: seven tree nodes and two keys.
  const int before = g_liveNodes;
  ASSERT_TRUE(CAvlNode::Remove(&t.root, key, true));
  EXPECT_EQ(g_liveNodes, before - 1);
  EXPECT_EQ(NameOf(t.root), "C");
  EXPECT_EQ(InOrder(t.root), (std::vector<std::string>{"A", "B", "C", "E", "F", "G"}));
  EXPECT_FALSE(CAvlNode::Remove(&t.root, key, true));
  // Remove reports only success or failure, so a node that is to outlive its removal must be
  // looked up beforehand.
  CAvlNode* a = CAvlNode::Find(t.root, leaf);
  ASSERT_TRUE(CAvlNode::Remove(&t.root, leaf, false));  // unlinked, still ours
  EXPECT_EQ(g_liveNodes, before - 1);
  // Deleting a node deletes its children too; the walk that follows shows that the unlinked node
  // no longer reached any part of the tree.
  delete a;
  EXPECT_EQ(InOrder(t.root), (std::vector<std::string>{"B", "C", "E", "F", "G"}));
  CAvlNode* empty = nullptr;
  EXPECT_FALSE(CAvlNode::Remove(&empty, key, true));
}

TEST(AvlTree, MoveBetweenTrees) {
  Tree source, target;
  for (const char* n : {"A", "B", "C"}) source.Add(n);
  target.Add("X");
  NameNode b("B");
  EXPECT_TRUE(CAvlNode::Move(&source.root, &target.root, b));
  EXPECT_EQ(InOrder(source.root), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(InOrder(target.root), (std::vector<std::string>{"B", "X"}));
  EXPECT_GE(CheckedHeight(target.root), 0);

  // A clash in the target leaves the node in the source.
  target.Add("C");
  NameNode c("c");
  // C is in both trees by now. The source must keep its node, for a node lost between the two
  // would be deleted by neither Tree.
  EXPECT_FALSE(CAvlNode::Move(&source.root, &target.root, c));
  EXPECT_EQ(InOrder(source.root), (std::vector<std::string>{"A", "C"}));
  NameNode z("Z");
  EXPECT_FALSE(CAvlNode::Move(&source.root, &target.root, z));
}

TEST(AvlTree, IteratorWalksBothWaysAndFindsById) {
  Tree t;
  for (const char* n : {"E", "C", "A", "D", "B"}) t.Add(n);
  CAvlIterator it(t.root);
  EXPECT_EQ(it.Count(), 5);
  std::vector<std::string> down;
  for (CAvlNode* n = it.Last(); n; n = it.Prev()) down.push_back(NameOf(n));
  EXPECT_EQ(down, (std::vector<std::string>{"E", "D", "C", "B", "A"}));
  // Positions count from 0 in ascending order: A is 0, B is 1, C is 2. With five nodes the valid
  // range is 0 to 4, hence the null results for -1 and 5.
  EXPECT_EQ(NameOf(it.Find(2)), "C");
  EXPECT_EQ(it.Find(-1), nullptr);
  EXPECT_EQ(it.Find(5), nullptr);

  CAvlIterator empty(nullptr);
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Last(), nullptr);
}

TEST(AvlTree, DeletingRootDeletesWholeTree) {
  const int before = g_liveNodes;
  {
    Tree t;
    for (int i = 0; i < 50; ++i) t.Add("K" + std::to_string(i));
    EXPECT_EQ(g_liveNodes, before + 50);
  }
  EXPECT_EQ(g_liveNodes, before);
}

// Removals rebalance: interleaved inserts and removes keep every balance
// factor true and the height within the bound inserts rely on.
TEST(AvlTree, InterleavedInsertsAndRemovesStayBalanced) {
  Tree t;
  std::vector<std::string> present;
  unsigned state = 12345;
  auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
  for (int step = 0; step < 4000; ++step) {
    // Only 600 names over 4000 steps, so duplicates, hits and misses all occur often. The vector
    // present is the plain model the tree must agree with at each step.
    const std::string name = "N" + std::to_string(next() % 600);
    const bool found = std::find(present.begin(), present.end(), name) != present.end();
    // Two steps in three insert on average, which lets the tree grow while removals keep
    // disturbing it.
    if (next() % 3 != 0) {
      EXPECT_EQ(t.Add(name), !found);
      if (!found) present.push_back(name);
    } else {
      const NameNode key(name);
      EXPECT_EQ(CAvlNode::Remove(&t.root, key, true), found);
      if (found) present.erase(std::find(present.begin(), present.end(), name));
    }
    const int height = CheckedHeight(t.root);
    ASSERT_GE(height, 0) << "step " << step;
    // An AVL tree of n nodes is at most about 1.44 log2(n + 2) high.
    ASSERT_LE(height, 1.45 * std::log2(present.size() + 2.0) + 1) << "step " << step;
  }
  std::sort(present.begin(), present.end(), [](const std::string& a, const std::string& b) {
    // A positive result means that b sorts after a, so this gives ascending order by the nodes'
    // own comparison.
    return NameNode(a).Compare(NameNode(b)) > 0;
  });
  EXPECT_EQ(InOrder(t.root), present);
}

// Removing in ascending order is the classic way to unbalance a tree that
// removes without rebalancing.
TEST(AvlTree, RemovingInOrderKeepsTheHeightLogarithmic) {
  Tree t;
  // Starting at 10000 gives all numbers five digits, so text order equals numeric order; K9 would
  // otherwise sort after K10.
  for (int i = 0; i < 1024; ++i) t.Add("K" + std::to_string(10000 + i));
  for (int i = 0; i < 1000; ++i) {
    const NameNode key("K" + std::to_string(10000 + i));
    ASSERT_TRUE(CAvlNode::Remove(&t.root, key, true));
  }
  EXPECT_GE(CheckedHeight(t.root), 0);
  // 24 nodes remain. An AVL tree of height 7 needs at least 33 nodes and one of height 6 needs 20,
  // so 6 is the exact limit.
  EXPECT_LE(CheckedHeight(t.root), 6);
}
