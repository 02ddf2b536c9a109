// CMemberList: a group's list of members, which also knows which of them
// are guide lines. Gluing an object to the guides of its page asks that of
// the page's root group for every object bound, so a walk of all members
// per question made binding a page of n shapes cost n² steps.
//
// The list is the only way to change the members (the array beneath is
// private), so every change passes the bookkeeping and the guides it
// answers are always those a walk of the members finds, in member order.
//
// The page's id index likewise asks whether an object is still a member,
// for every object that arrives on the page: a walk per question made
// taking a large step back cost n² steps, so a long list counts its members.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "objects/mapobject/CMapObject.h"

class CMemberList : private CMapObjectArray {
 public:
  CMemberList() = default;
  CMemberList(const CMemberList&) = delete;
  CMemberList& operator=(const CMemberList&) = delete;

  using CMapObjectArray::GetCount;
  using CMapObjectArray::GetSize;
  using CMapObjectArray::GetUpperBound;
  using CMapObjectArray::IsEmpty;

  // Reading: the members themselves cannot be replaced in place.
  CMapObject* GetAt(int index) const { return CMapObjectArray::GetAt(index); }
  CMapObject* operator[](int index) const { return CMapObjectArray::operator[](index); }
  CMapObject* const* GetData() const { return CMapObjectArray::GetData(); }
  // The members as a plain array, for code that reads lists of objects.
  const CMapObjectArray& Items() const { return *this; }

  // Each takes member as it stands: fully made, its kind settled.
  int Add(CMapObject* member);
  void InsertAt(int index, CMapObject* member);
  // The leaving member is not asked anything, so it may already be gone
  // (a group deleting its members clears the list afterwards).
  void RemoveAt(int index);
  // The members at places, which rise and lie inside the list, leave in
  // one pass; the others keep their order.
  void RemoveAtPlaces(const std::vector<int>& places);
  void RemoveAll();

  // The members that are guide lines (type 4), in member order.
  const std::vector<CMapObject*>& Guides() const;

  // Whether member is listed, as a walk of the list answers. The member is
  // only compared, never asked anything, so it may already be gone.
  bool Holds(const CMapObject* member) const;

  // Moves on with every change of the list: what was learnt of the
  // members' places at one count holds while the count stays.
  std::uint64_t Changes() const { return m_Changes; }

 private:
  // m_Guides lists the guides in member order unless m_GuidesStale, when a
  // guide came in somewhere other than the end (or twice): the next
  // question then walks the members once. Null while there are none, as in
  // nearly every group: a map holds two groups for each of its topics.
  mutable std::unique_ptr<std::vector<CMapObject*>> m_Guides;
  mutable bool m_GuidesStale = false;
  std::uint64_t m_Changes = 0;
  void NoteChange();

  // Shorter lists are walked: counting their members costs more than it saves.
  static constexpr int CountedFrom = 16;
  void CountIn(const CMapObject* member);
  void CountOut(const CMapObject* member);
  void AddGuide(CMapObject* guide) const;
  // How often each member is listed (none for empty places), once a long
  // list was asked; kept with every change after that. Dropped, to be
  // counted again when next asked, when keeping it failed for want of memory.
  // Null until then: most lists are never long.
  mutable std::unique_ptr<std::unordered_map<const CMapObject*, int>> m_Listed;
};
