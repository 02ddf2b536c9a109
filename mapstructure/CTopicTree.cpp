// The topic tree. Every walk keeps its own stack, so that a tree built from
// a pathologically deep outline cannot exhaust the call stack.
#include "mapstructure/CTopicTree.h"

#include <utility>
#include <vector>

namespace {

// Destroys the subtrees of the nodes given, emptying each node's array
// before it goes so that its destructor finds nothing left to walk.
void DestroySubtrees(std::vector<CTopicTreeNode*> pending) {
  while (!pending.empty()) {
    CTopicTreeNode* node = pending.back();
    pending.pop_back();
    for (int i = node->GetSize() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
    node->RemoveAll();
    delete node;
  }
}

}  // namespace

CTopicTreeNode::CTopicTreeNode(void* payload, CTopicTreeNode* parent)
    : m_pPayload(static_cast<CMapObject*>(payload)), m_pParent(parent) {}

CTopicTreeNode::~CTopicTreeNode() { RemoveChildren(m_pPayload); }

void CTopicTreeNode::AddChild(void* payload) { Add(new CTopicTreeNode(payload, this)); }

CTopicTreeNode* CTopicTreeNode::Find(void* payload) {
  std::vector<CTopicTreeNode*> pending{this};
  while (!pending.empty()) {
    CTopicTreeNode* node = pending.back();
    pending.pop_back();
    if (node->GetPayload() == payload) return node;
    for (int i = node->GetSize() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
  }
  return nullptr;
}

int CTopicTreeNode::CountNodes() const {
  int count = 0;
  std::vector<const CTopicTreeNode*> pending{this};
  while (!pending.empty()) {
    const CTopicTreeNode* node = pending.back();
    pending.pop_back();
    ++count;
    for (int i = 0; i < node->GetSize(); ++i) pending.push_back(node->GetChild(i));
  }
  return count;
}

void CTopicTreeNode::RemoveChildren(void* payload) {
  std::vector<CTopicTreeNode*> children;
  for (int i = GetSize() - 1; i >= 0; --i) children.push_back(GetChild(i));
  RemoveAll();
  DestroySubtrees(std::move(children));
  m_pPayload = static_cast<CMapObject*>(payload);
}

CMapObject*& CTopicTreeNode::GetObjectRef(void*& position) {
  return static_cast<CTopicTreeNode*>(position)->m_pPayload;
}

CTopicTree::CTopicTree(void* rootPayload) : m_pRoot(new CTopicTreeNode(rootPayload, nullptr)) {}

CTopicTree::~CTopicTree() { delete m_pRoot; }
