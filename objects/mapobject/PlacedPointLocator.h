// Where the connection points of a batch of objects being put on a page
// lie, so that a line end of the batch looking for a point it lies on asks
// the few objects of the batch near it instead of every one of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CDoublePoint.h"
#include "core/CReferenceRegistry.h"

class CMapObject;
class CMapObjectArray;
class CPageContext;

// Binding and fitting the batch moves its objects: the one being bound is
// asked as it stands, and so is every object the registry tells of (before
// its cells' values can change), until it is entered again after the next
// bind. Cells only take new values when set, which the registry tells of,
// or when a drain works them out; so an object entered while its cells
// wait for a drain stands where it is entered until a drain starts, and is
// asked again from then on. Without a registry to tell it, or once
// something holding the whole batch may change, it answers that every
// object is to be asked.
class PlacedPointLocator : public CObjectChangeWatcher {
 public:
  // Indexes the objects of placed (and their members) as they stand now,
  // and is the active locator for placed while it lives.
  PlacedPointLocator(const CMapObjectArray& placed, CPageContext* context);
  ~PlacedPointLocator() override;
  PlacedPointLocator(const PlacedPointLocator&) = delete;
  PlacedPointLocator& operator=(const PlacedPointLocator&) = delete;

  static PlacedPointLocator* ActiveFor(const CMapObjectArray* placed);

  // Binds placed[from] onwards to the page in order, each bound with the
  // whole batch as placed, their line ends asking a locator of the batch;
  // after runs with each index once its object is bound, before the object
  // is entered again.
  static void BindEach(CMapObjectArray& placed, CPageContext* context, int from = 0,
                       const std::function<void(int)>& after = {});

  // The objects of placed that can have a connection point (their own or a
  // member's) on page, in placed's order, from the last when backwards;
  // every other object of placed answers a deep search there with none.
  // False when the locator cannot tell: then every object is to be asked.
  bool ObjectsNear(const CDoublePoint& page, bool backwards, std::vector<CMapObject*>& near);

  // The object at index is being bound or fitted: until Bound, it is asked
  // as it stands.
  void Binding(int index);
  void Bound(int index);

  void ObjectMayChange(CMapObject* object) override;

 private:
  void Enter(int index);
  void EnterTree(CMapObject* object, int index, bool& always, std::vector<std::int64_t>& keys);
  void Leave(int index);
  // Once a drain started since the last look, every object told of before
  // is asked again.
  void TakeDrains();

  const CMapObjectArray& m_Placed;
  CReferenceRegistry* m_pRegistry = nullptr;
  std::unordered_map<const CMapObject*, int> m_Index;
  // The groups that hold the batch: one of them changing may move it all.
  std::unordered_set<const CMapObject*> m_Holders;
  std::unordered_map<std::int64_t, std::vector<int>> m_Cells;
  std::vector<std::vector<std::int64_t>> m_Keys;
  // Indexes of the batch, each held once, listed in the order they came.
  struct IndexSet {
    std::vector<char> held;
    std::vector<int> list;
    void Reset(int count) {
      held.assign(static_cast<std::size_t>(count), 0);
      list.clear();
    }
    bool Holds(int index) const { return held[static_cast<std::size_t>(index)] != 0; }
    void Add(int index) {
      if (Holds(index)) return;
      held[static_cast<std::size_t>(index)] = 1;
      list.push_back(index);
    }
    void Remove(int index) {
      if (!Holds(index)) return;
      held[static_cast<std::size_t>(index)] = 0;
      list.erase(std::remove(list.begin(), list.end(), index), list.end());
    }
    void Clear() {
      for (int index : list) held[static_cast<std::size_t>(index)] = 0;
      list.clear();
    }
  };
  // Objects with a point off every cell or a frame that stretches the
  // tolerance past the cells around a point: always asked.
  IndexSet m_Always;
  IndexSet m_Changed;
  // Told of since the last drain started: a drain may still move them.
  IndexSet m_Waiting;
  long m_DrainsSeen = 0;
  int m_Binding = -1;
  bool m_Valid = true;
  PlacedPointLocator* m_pPrevious = nullptr;
  CObjectChangeWatcher* m_pPreviousWatcher = nullptr;
};
