// Height-balanced binary search tree of nodes that supply their own ordering, and its in-order iterator.
#pragma once

#include <cstdint>

// Trees are a pointer to their root node; operations that may change the root
// take its address. Deleting a node deletes everything below it.
class CAvlNode {
public:
  CAvlNode() = default;
  CAvlNode(const CAvlNode&) = delete;
  CAvlNode& operator=(const CAvlNode&) = delete;
  virtual ~CAvlNode();

  // Negative when other orders before this node, 0 when equal, positive after.
  virtual std::int16_t Compare(const CAvlNode& other) const = 0;

  static CAvlNode* Find(CAvlNode* root, const CAvlNode& key);
  static bool Insert(CAvlNode** root, CAvlNode* node);
  static bool Remove(CAvlNode** root, const CAvlNode& key, bool deleteNode);
  static bool Move(CAvlNode** sourceRoot, CAvlNode** targetRoot, const CAvlNode& key);

  std::int16_t Id() const { return m_id; }
  std::int16_t Balance() const { return m_balance; }
  CAvlNode* Left() const { return m_left; }
  CAvlNode* Right() const { return m_right; }

private:
  friend class CAvlIterator;

  static CAvlNode* RotateLeft(CAvlNode* pivot);
  static CAvlNode* RotateLeftRight(CAvlNode* pivot);
  static CAvlNode* RotateRight(CAvlNode* pivot);
  static CAvlNode* RotateRightLeft(CAvlNode* pivot);
  static CAvlNode* Unlink(CAvlNode** root, const CAvlNode& key);
  static CAvlNode* UnlinkFrom(CAvlNode** link, const CAvlNode& key, bool& shrunk);
  static CAvlNode* UnlinkRightmost(CAvlNode** link, bool& shrunk);
  static bool LeftShrunk(CAvlNode** link);
  static bool RightShrunk(CAvlNode** link);

  std::int16_t m_id = 0;
  std::int16_t m_balance = 0;
  CAvlNode* m_left = nullptr;
  CAvlNode* m_right = nullptr;
};

// Numbers the nodes of a tree in order when constructed; the numbers go stale
// once the tree changes, so a tree being walked must not be changed.
class CAvlIterator {
public:
  explicit CAvlIterator(CAvlNode* root);

  CAvlNode* First();
  CAvlNode* Next();
  CAvlNode* Last();
  CAvlNode* Prev();
  CAvlNode* Find(std::int16_t id) const;
  std::int16_t Count() const { return m_count; }

private:
  void Number(CAvlNode* node);

  CAvlNode* m_root;
  std::int16_t m_count = 0;
  std::int16_t m_current = 0;
};
