// CList, the framework's doubly linked list walked by POSITION, and its
// typed forms.
#pragma once

#include <vector>

#include "platform/base/CArray.h"
#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/Position.h"

// A POSITION names one node. It stays valid while other nodes are added or
// removed and becomes invalid when its own node is removed; passing an
// invalid POSITION, or one from another list, is undefined as in the
// framework. A null POSITION, and the head or tail of an empty list, are
// reported through AfxThrowInvalidIndex.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  struct Node {
    Node* next;
    Node* prev;
    TYPE data;
  };

 public:
  CList() = default;
  ~CList() override { RemoveAll(); }

  int GetCount() const { return m_count; }
  int GetSize() const { return m_count; }
  BOOL IsEmpty() const { return m_count == 0; }

  TYPE& GetHead() { return NonEmpty(m_head)->data; }
  const TYPE& GetHead() const { return NonEmpty(m_head)->data; }
  TYPE& GetTail() { return NonEmpty(m_tail)->data; }
  const TYPE& GetTail() const { return NonEmpty(m_tail)->data; }

  TYPE RemoveHead() {
    Node* node = NonEmpty(m_head);
    TYPE value = std::move(node->data);
    Unlink(node);
    return value;
  }
  TYPE RemoveTail() {
    Node* node = NonEmpty(m_tail);
    TYPE value = std::move(node->data);
    Unlink(node);
    return value;
  }

  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(GetHeadPosition(), newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(GetTailPosition(), newElement); }

  // Adds every element of newList, keeping its order; newList may be this
  // list.
  void AddHead(const CList* newList) {
    const std::vector<TYPE> values = Values(newList);
    for (auto it = values.rbegin(); it != values.rend(); ++it) AddHead(*it);
  }
  void AddTail(const CList* newList) {
    for (const TYPE& value : Values(newList)) AddTail(value);
  }

  void RemoveAll() {
    while (m_head) Unlink(m_head);
  }

  POSITION GetHeadPosition() const { return ToPosition(m_head); }
  POSITION GetTailPosition() const { return ToPosition(m_tail); }

  // Return the element at position and move position to the next (or
  // previous) node, or to nullptr past the end.
  TYPE& GetNext(POSITION& position) {
    Node* node = FromPosition(position);
    position = ToPosition(node->next);
    return node->data;
  }
  const TYPE& GetNext(POSITION& position) const {
    const Node* node = FromPosition(position);
    position = ToPosition(node->next);
    return node->data;
  }
  TYPE& GetPrev(POSITION& position) {
    Node* node = FromPosition(position);
    position = ToPosition(node->prev);
    return node->data;
  }
  const TYPE& GetPrev(POSITION& position) const {
    const Node* node = FromPosition(position);
    position = ToPosition(node->prev);
    return node->data;
  }

  TYPE& GetAt(POSITION position) { return FromPosition(position)->data; }
  const TYPE& GetAt(POSITION position) const { return FromPosition(position)->data; }
  void SetAt(POSITION position, ARG_TYPE newElement) { FromPosition(position)->data = newElement; }
  void RemoveAt(POSITION position) { Unlink(FromPosition(position)); }

  // A null position inserts at the head (InsertBefore) or the tail
  // (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    Node* next = position ? FromPosition(position) : m_head;
    Node* prev = next ? next->prev : nullptr;
    return ToPosition(Link(prev, next, newElement));
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    Node* prev = position ? FromPosition(position) : m_tail;
    Node* next = prev ? prev->next : nullptr;
    return ToPosition(Link(prev, next, newElement));
  }

  // The first node after startAfter (from the head when null) whose element
  // equals searchValue, or nullptr.
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    const Node* node = startAfter ? FromPosition(startAfter)->next : m_head;
    for (; node; node = node->next) {
      if (node->data == searchValue) return ToPosition(node);
    }
    return nullptr;
  }

  // The node at a zero-based index, or nullptr when out of range.
  POSITION FindIndex(int index) const {
    if (index < 0 || index >= m_count) return nullptr;
    const Node* node = m_head;
    while (index-- > 0) node = node->next;
    return ToPosition(node);
  }

 private:
  static POSITION ToPosition(const Node* node) {
    return reinterpret_cast<POSITION>(const_cast<Node*>(node));
  }
  static Node* FromPosition(POSITION position) {
    if (position == nullptr) AfxThrowInvalidIndex("CList position");
    return reinterpret_cast<Node*>(position);
  }
  static Node* NonEmpty(Node* end) {
    if (end == nullptr) AfxThrowInvalidIndex("CList is empty");
    return end;
  }
  static std::vector<TYPE> Values(const CList* list) {
    if (list == nullptr) AfxThrowInvalidIndex("CList source");
    std::vector<TYPE> values;
    values.reserve(static_cast<std::size_t>(list->m_count));
    for (const Node* node = list->m_head; node; node = node->next) values.push_back(node->data);
    return values;
  }

  Node* Link(Node* prev, Node* next, ARG_TYPE value) {
    Node* node = new Node{next, prev, value};
    (prev ? prev->next : m_head) = node;
    (next ? next->prev : m_tail) = node;
    ++m_count;
    return node;
  }
  void Unlink(Node* node) {
    (node->prev ? node->prev->next : m_head) = node->next;
    (node->next ? node->next->prev : m_tail) = node->prev;
    --m_count;
    delete node;
  }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  int m_count = 0;
};

// The typed lists. Pointer lists never own or delete what they point to.
class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
};

class CObList : public CList<CObject*, CObject*> {
  DECLARE_DYNAMIC(CObList)
};

class CStringList : public CList<CString, const CString&> {
  DECLARE_DYNAMIC(CStringList)
};
