// Height-balanced binary search tree of nodes that supply their own ordering, and its in-order iterator.
#include "storage/CAvlNode.h"

#include <cstdint>
#include <limits>
#include <vector>

// Keeps nodes in order without duplicates, through static functions that get the root pointer's
// address wherever the root may change. m_balance holds left height minus right height and stays
// between -1 and 1 from one call to the next. Insert repairs the tree in a single pass down from
// the root, while removal recurses and reports each lost level upward through shrunk, with
// LeftShrunk and RightShrunk choosing the rotation. CAvlIterator writes in-order numbers into the
// nodes' m_id, then steps by looking up the next number from the root.
CAvlNode::~CAvlNode() {
  // Iterative: every node is stripped of its children before it is deleted,
  // so no recursion runs as deep as the tree.
  std::vector<CAvlNode*> pending;
  if (m_left) pending.push_back(m_left);
  if (m_right) pending.push_back(m_right);
  m_left = m_right = nullptr;
  while (!pending.empty()) {
    CAvlNode* node = pending.back();
    pending.pop_back();
    if (node->m_left) pending.push_back(node->m_left);
    if (node->m_right) pending.push_back(node->m_right);
    node->m_left = node->m_right = nullptr;
    delete node;
  }
}

CAvlNode* CAvlNode::Find(CAvlNode* root, const CAvlNode& key) {
  for (CAvlNode* node = root; node;) {
    // The tree node compares itself with the key, so a negative result means the key sorts before
    // this node and the search goes left.
    const int c = node->Compare(key);
    if (c == 0) return node;
    node = c < 0 ? node->m_left : node->m_right;
  }
  return nullptr;
}

// Lifts the left child of a left-heavy pivot: 3 with left child 2, itself with left child 1,
// becomes 2 over 1 and 3. The caller must store the returned top in the link that held pivot.
CAvlNode* CAvlNode::RotateLeft(CAvlNode* pivot) {
  CAvlNode* l = pivot->m_left;
  pivot->m_left = l->m_right;
  l->m_right = pivot;
  // Zero is right for both only if l leaned left; after a removal with an even l, RightShrunk
  // overwrites these values.
  pivot->m_balance = 0;
  l->m_balance = 0;
  return l;
}

// For a left child that leans right: its right child r rises above both, so 3, 1, 2 from the top
// down becomes 2 over 1 and 3.
CAvlNode* CAvlNode::RotateLeftRight(CAvlNode* pivot) {
  CAvlNode* l = pivot->m_left;
  CAvlNode* r = l->m_right;
  l->m_right = r->m_left;
  pivot->m_left = r->m_right;
  r->m_left = l;
  r->m_right = pivot;
  // r's left subtree went to l and its right subtree to pivot, so whichever received the shorter
  // one now leans away from it. If r was even, both end up even.
  switch (r->m_balance) {
    case 1:
      pivot->m_balance = -1;
      l->m_balance = 0;
      break;
    case -1:
      l->m_balance = 1;
      pivot->m_balance = 0;
      break;
    default:
      l->m_balance = pivot->m_balance = 0;
      break;
  }
  r->m_balance = 0;
  return r;
}

CAvlNode* CAvlNode::RotateRight(CAvlNode* pivot) {
  CAvlNode* r = pivot->m_right;
  pivot->m_right = r->m_left;
  r->m_left = pivot;
  pivot->m_balance = 0;
  r->m_balance = 0;
  return r;
}

CAvlNode* CAvlNode::RotateRightLeft(CAvlNode* pivot) {
  CAvlNode* r = pivot->m_right;
  CAvlNode* l = r->m_left;
  r->m_left = l->m_right;
  pivot->m_right = l->m_left;
  l->m_right = r;
  l->m_left = pivot;
  // Mirror case: pivot receives l's left subtree and r its right one, so a right-leaning l leaves
  // pivot leaning left.
  switch (l->m_balance) {
    case -1:
      pivot->m_balance = 1;
      r->m_balance = 0;
      break;
    case 1:
      r->m_balance = -1;
      pivot->m_balance = 0;
      break;
    default:
      r->m_balance = pivot->m_balance = 0;
      break;
  }
  l->m_balance = 0;
  return l;
}

// Expects node to be a leaf with balance 0, since neither its children nor its balance is set
// here.
bool CAvlNode::Insert(CAvlNode** root, CAvlNode* node) {
  if (!*root) {
    *root = node;
    return true;
  }
  CAvlNode* pivot = *root;
  CAvlNode* pivotParent = nullptr;
  CAvlNode* parent = nullptr;
  CAvlNode* last = nullptr;
  int lastCompare = 0;
  for (CAvlNode* n = *root; n;) {
    // Remembers the deepest unbalanced node on the path. Everything below it is even, so only the
    // part from there down needs new balances; with none found, pivot stays the root.
    if (n->m_balance != 0) {
      pivot = n;
      pivotParent = parent;
    }
    const int c = n->Compare(*node);
    // An equal node ends the call before any link or balance has changed, and node stays with the
    // caller.
    if (c == 0) return false;
    last = n;
    lastCompare = c;
    parent = n;
    n = c < 0 ? n->m_left : n->m_right;
  }
  if (lastCompare < 0)
    last->m_left = node;
  else
    last->m_right = node;

  const int change = pivot->Compare(*node) <= 0 ? 1 : -1;
  // These nodes were even and each gained a level on the side the new node went to, so their
  // balance is set outright instead of adjusted.
  for (CAvlNode* n = change > 0 ? pivot->m_left : pivot->m_right; n != node;) {
    if (n->Compare(*node) < 0) {
      n->m_balance = 1;
      n = n->m_left;
    } else {
      n->m_balance = -1;
      n = n->m_right;
    }
  }
  pivot->m_balance = static_cast<std::int16_t>(pivot->m_balance + change);

  CAvlNode* top = pivot;
  // A left child leaning the same way needs one rotation; one leaning right has its deep side in
  // the middle and needs the double one.
  if (pivot->m_balance == 2)
    top = pivot->m_left->m_balance == 1 ? RotateLeft(pivot) : RotateLeftRight(pivot);
  else if (pivot->m_balance == -2)
    top = pivot->m_right->m_balance == -1 ? RotateRight(pivot) : RotateRightLeft(pivot);

  // The rotation left the parent's link untouched, so it still points at pivot and shows which
  // side to update.
  if (!pivotParent)
    *root = top;
  else if (pivotParent->m_left == pivot)
    pivotParent->m_left = top;
  else
    pivotParent->m_right = top;
  return true;
}

// After the left subtree of *link lost one level: fixes the balance, rotates
// when needed, and says whether the whole subtree lost a level too.
bool CAvlNode::LeftShrunk(CAvlNode** link) {
  CAvlNode* node = *link;
  if (node->m_balance == 1) {
    node->m_balance = 0;
    return true;
  }
  // An even node only starts to lean; its height is unchanged, so nothing above it needs fixing.
  if (node->m_balance == 0) {
    node->m_balance = -1;
    return false;
  }
  CAvlNode* right = node->m_right;
  if (right->m_balance == 1) {
    *link = RotateRightLeft(node);
    return true;
  }
  // Read before the rotation, which zeroes both balances.
  const bool evenBefore = right->m_balance == 0;
  *link = RotateRight(node);
  if (!evenBefore) return true;
  // With an even right child the rotation keeps the height. If left has height h and right h+2,
  // node ends with h and h+1 below it, and right with h+2 and h+1.
  node->m_balance = -1;
  right->m_balance = 1;
  return false;
}

// Mirror of LeftShrunk, for a right subtree that lost one level.
bool CAvlNode::RightShrunk(CAvlNode** link) {
  CAvlNode* node = *link;
  if (node->m_balance == -1) {
    node->m_balance = 0;
    return true;
  }
  if (node->m_balance == 0) {
    node->m_balance = 1;
    return false;
  }
  CAvlNode* left = node->m_left;
  if (left->m_balance == -1) {
    *link = RotateLeftRight(node);
    return true;
  }
  const bool evenBefore = left->m_balance == 0;
  *link = RotateLeft(node);
  if (!evenBefore) return true;
  node->m_balance = 1;
  left->m_balance = -1;
  return false;
}

// Detaches the last node in order below link; its left child, if present, moves up. The returned
// node still holds its old links, which the caller must replace.
CAvlNode* CAvlNode::UnlinkRightmost(CAvlNode** link, bool& shrunk) {
  CAvlNode* node = *link;
  if (node->m_right) {
    CAvlNode* found = UnlinkRightmost(&node->m_right, shrunk);
    if (shrunk) shrunk = RightShrunk(link);
    return found;
  }
  *link = node->m_left;
  shrunk = true;
  return node;
}

// Removal rebalances on the way back up, so that the tree stays within the
// height bound that inserts rely on; recursion depth is that height.
CAvlNode* CAvlNode::UnlinkFrom(CAvlNode** link, const CAvlNode& key, bool& shrunk) {
  CAvlNode* node = *link;
  shrunk = false;
  if (!node) return nullptr;
  const int c = node->Compare(key);
  if (c < 0) {
    CAvlNode* found = UnlinkFrom(&node->m_left, key, shrunk);
    if (found && shrunk) shrunk = LeftShrunk(link);
    return found;
  }
  if (c > 0) {
    CAvlNode* found = UnlinkFrom(&node->m_right, key, shrunk);
    if (found && shrunk) shrunk = RightShrunk(link);
    return found;
  }
  // With at most one child, that child or null takes the place directly, and the subtree is one
  // level lower.
  if (!node->m_left || !node->m_right) {
    *link = node->m_left ? node->m_left : node->m_right;
    shrunk = true;
  } else {
    // The predecessor takes the node's place and balance.
    CAvlNode* moved = UnlinkRightmost(&node->m_left, shrunk);
    // Read only after the predecessor is out: if it was node's own left child, node->m_left now
    // points past it, which keeps moved from becoming its own child.
    moved->m_left = node->m_left;
    moved->m_right = node->m_right;
    moved->m_balance = node->m_balance;
    *link = moved;
    if (shrunk) shrunk = LeftShrunk(link);
  }
  // Cut loose so that deleting the node later does not take its former subtrees with it.
  node->m_left = node->m_right = nullptr;
  node->m_balance = 0;
  return node;
}

CAvlNode* CAvlNode::Unlink(CAvlNode** root, const CAvlNode& key) {
  bool shrunk = false;
  return UnlinkFrom(root, key, shrunk);
}

// Without deleteNode the node is only detached and no pointer comes back, so the caller needs its
// own.
bool CAvlNode::Remove(CAvlNode** root, const CAvlNode& key, bool deleteNode) {
  CAvlNode* node = Unlink(root, key);
  if (!node) return false;
  if (deleteNode) delete node;
  return true;
}

bool CAvlNode::Move(CAvlNode** sourceRoot, CAvlNode** targetRoot, const CAvlNode& key) {
  CAvlNode* node = Unlink(sourceRoot, key);
  if (!node) return false;
  // The node goes in as a fresh leaf; should the target already hold its
  // equal, it returns to the source so that it is never lost.
  node->m_balance = 0;
  if (Insert(targetRoot, node)) return true;
  // Cannot meet a duplicate, as the only equal node was just taken out of this tree.
  Insert(sourceRoot, node);
  return false;
}

CAvlIterator::CAvlIterator(CAvlNode* root) : m_root(root) {
  Number(root);
}

void CAvlIterator::Number(CAvlNode* root) {
  // In-order numbering without recursion; identifiers are signed 16-bit, so
  // nodes past the 32767th share the last number and are not addressed.
  std::vector<CAvlNode*> path;
  CAvlNode* node = root;
  while (node || !path.empty()) {
    while (node) {
      path.push_back(node);
      node = node->m_left;
    }
    node = path.back();
    path.pop_back();
    node->m_id = m_count;
    // Three nodes get 0, 1 and 2 and leave m_count at 3, one past the last number.
    if (m_count < std::numeric_limits<std::int16_t>::max()) ++m_count;
    node = node->m_right;
  }
}

// In-order numbers rise with the tree order, so they can be searched like the keys themselves.
CAvlNode* CAvlIterator::Find(std::int16_t id) const {
  for (CAvlNode* node = m_root; node;) {
    if (id == node->m_id) return node;
    node = id < node->m_id ? node->m_left : node->m_right;
  }
  return nullptr;
}

// A walk must begin here or with Last: m_current starts at 0, so Next alone would begin at number
// 1.
CAvlNode* CAvlIterator::First() {
  m_current = -1;
  return Next();
}

CAvlNode* CAvlIterator::Next() {
  ++m_current;
  return Find(m_current);
}

CAvlNode* CAvlIterator::Last() {
  m_current = m_count;
  return Prev();
}

// Stepping below 0 finds no node and returns null, just as Next does on reaching m_count.
CAvlNode* CAvlIterator::Prev() {
  --m_current;
  return Find(m_current);
}
