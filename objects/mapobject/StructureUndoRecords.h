// The data of the undo actions that change which group holds an object:
// regrouping (2) and ungrouping (3), re-inserting (47, 49) and removing (48,
// 50) objects, and attaching to a topic (132); and of the one that puts a
// topic's children back in an earlier order (139). Objects that stay in the
// document are kept as checked handles, so that a record which outlives one
// names nothing; objects taken out of the document are owned.
#pragma once

#include <memory>
#include <vector>

#include "core/CUndoAction.h"

class CMapObject;
class CMapObjectArray;

constexpr int UndoUngroupAt = 3;
constexpr int UndoRemoveObject = 48;
constexpr int UndoReinsertObjects = 49;
constexpr int UndoRemoveObjects = 50;
constexpr int UndoAttachToTopic = 132;
constexpr int UndoDetachFromTopic = 133;
// A code of our own: sorting and moving topics among their siblings change
// the order of a parent's children, which their recorded moves alone do not
// bring back, and a later layout that keeps the order would use the wrong
// one.
constexpr int UndoChildOrder = 139;

// Objects by handle, in order.
class CObjectHandleList {
 public:
  void Add(CMapObject* object);
  int GetSize() const { return static_cast<int>(m_Handles.size()); }
  // Null for one that is gone.
  CMapObject* GetAt(int index) const;
  // Every object still there, in order; false when one is gone.
  bool Resolve(CMapObjectArray& out) const;

 private:
  std::vector<int> m_Handles;
};

// The glue that ties objects about to leave the document to the page: the
// glued ends of each object and of every member below it, and the ends of
// other lines glued to any of them. Taking objects out while Undo or Redo
// replays (nothing records then) lets all of it go; a record that puts the
// objects back glues each end again whose line and target are both there.
class CRemovedGlue {
 public:
  void Capture(CMapObject* object);
  void Restore() const;
  bool IsEmpty() const { return m_Ends.empty(); }

 private:
  struct End {
    int line;
    int target;
    int connectionX;
    int connectionY;
    int type;
    int end;  // 0 the begin, 1 the end
  };
  void CaptureEnds(CMapObject* line, const CMapObject* only);
  std::vector<End> m_Ends;
};

// 2: the target (a group out of the document, which the action owns) is
// built again around the objects, inside the parent at the index.
class CRegroupUndoRecord : public CUndoRecord {
 public:
  CMapObject* GetFormerGroup() const override { return GetParent(); }
  CMapObject* GetParent() const;

  CObjectHandleList m_Objects;
  int m_ParentHandle = 0;
  int m_Index = 0;
  int m_Layer = -1;
};

// 3: the group at the index of the parent is dissolved; its children go to
// the positions.
class CUngroupUndoRecord : public CUndoRecord {
 public:
  CMapObject* GetParent() const;

  int m_ParentHandle = 0;
  // -1: nothing to do.
  int m_Index = -1;
  std::vector<int> m_Positions;
};

// 47: where the target (removed from its group, owned by the action) goes
// back.
class CReinsertUndoRecord : public CUndoRecord {
 public:
  CMapObject* GetFormerGroup() const override { return GetGroup(); }
  CMapObject* GetGroup() const;

  int m_Index = 0;
  int m_GroupHandle = 0;
  // Filled when the record reverses a removal made while nothing recorded.
  CRemovedGlue m_Glue;
  // The removal kept the target's id taken while the record holds it, so
  // its redo keeps it taken too: a topic made after it gets the same id
  // played and redone.
  bool m_KeepsIds = false;
};

// 48: the group the target is removed from.
class CGroupUndoRecord : public CUndoRecord {
 public:
  CMapObject* GetGroup() const;

  int m_GroupHandle = 0;
  // The target's id (and its members') stays taken while it is out: the
  // reverse of a removal that kept them.
  bool m_KeepsIds = false;
};

// 49: objects out of the document, each with the index it goes back to, in
// ascending index order; the record owns them until they are back.
class CReinsertObjectsUndoRecord : public CUndoRecord {
 public:
  struct Pair {
    CMapObject* object;
    int index;
  };

  CReinsertObjectsUndoRecord() = default;
  CReinsertObjectsUndoRecord(const CReinsertObjectsUndoRecord&) = delete;
  CReinsertObjectsUndoRecord& operator=(const CReinsertObjectsUndoRecord&) = delete;
  ~CReinsertObjectsUndoRecord() override;

  // Keeps the order ascending; a pair goes after those with the same or a
  // smaller index.
  void InsertPair(CMapObject* object, int index);
  const std::vector<Pair>& GetPairs() const { return m_Pairs; }
  CMapObject* GetFormerGroup() const override;
  void ReleaseAppliedObjects() override;
  void AdoptCapturedObjects() override { m_Owns = true; }

  int m_GroupHandle = 0;
  CRemovedGlue m_Glue;

 private:
  std::vector<Pair> m_Pairs;
  bool m_Owns = true;
};

// 50: the objects removed from the target group.
class CObjectSetUndoRecord : public CUndoRecord {
 public:
  CObjectHandleList m_Objects;
};

// 132: the topic the target is attached to.
class CTopicUndoRecord : public CUndoRecord {
 public:
  CMapObject* GetTopic() const;

  int m_TopicHandle = 0;
};

// 139: the target's children in the order they go back to.
class CChildOrderUndoRecord : public CUndoRecord {
 public:
  CObjectHandleList m_Children;
};

// An action 139 that puts parent's children back in their present order;
// null for no parent.
std::unique_ptr<CUndoAction> MakeChildOrderAction(CMapObject* parent);
// Puts parent's children in the record's order. False, and nothing
// changed, unless the record names exactly the present children, each once.
bool RestoreChildOrder(CMapObject* parent, const CChildOrderUndoRecord& record);
