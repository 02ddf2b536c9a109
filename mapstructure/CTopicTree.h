// A small tree of topics collected from outside data before, or while, map
// objects are made from it: each node is a pointer array of its child nodes
// with a payload it never owns.
#pragma once

#include "platform/base/CArray.h"

class CMapObject;

class CTopicTreeNode : public CPtrArray {
 public:
  CTopicTreeNode(void* payload, CTopicTreeNode* parent);
  // Destroys every child node; payloads are left alone.
  ~CTopicTreeNode() override;
  CTopicTreeNode(const CTopicTreeNode&) = delete;
  CTopicTreeNode& operator=(const CTopicTreeNode&) = delete;

  // Appends a node with that payload, this node its parent.
  void AddChild(void* payload);
  // The first node of this subtree in pre-order (this node, then each
  // child's subtree in order) whose payload is that address; null for none.
  CTopicTreeNode* Find(void* payload);
  // The nodes of the subtree, this one included.
  int CountNodes() const;
  // Destroys every child subtree and takes the new payload.
  void RemoveChildren(void* payload);
  // The payload of the node stored at position (an element of a node's
  // array), read as a map object.
  static CMapObject*& GetObjectRef(void*& position);

  CTopicTreeNode* GetChild(int index) const { return static_cast<CTopicTreeNode*>(GetAt(index)); }
  void* GetPayload() const { return m_pPayload; }
  CTopicTreeNode* GetParent() const { return m_pParent; }

 private:
  // Kept as a map-object pointer so that GetObjectRef can hand out a
  // reference to it; any other payload passes through it unchanged (the
  // builders' records are heap objects, aligned for it).
  CMapObject* m_pPayload;
  CTopicTreeNode* m_pParent;
};

class CTopicTree {
 public:
  explicit CTopicTree(void* rootPayload);
  virtual ~CTopicTree();
  CTopicTree(const CTopicTree&) = delete;
  CTopicTree& operator=(const CTopicTree&) = delete;

  CTopicTreeNode* GetRoot() const { return m_pRoot; }

 private:
  CTopicTreeNode* m_pRoot;
};
