// {int32 key, int32 value} pairs kept sorted by key: the old-to-new id map
// of font merges.
#pragma once

#include <vector>

struct CIntPair {
  int key = 0;
  int value = 0;
};

class CSortedIntMap {
 public:
  // False with index = size when the map is empty or every key is below
  // the key; else index of the first key not below it, and whether it is
  // equal. A linear scan: the maps are small.
  bool Find(int key, int& index) const;
  // Replaces the value of a present key, else inserts the pair in order.
  void SetAt(int key, int value);
  bool Lookup(int key, int& value) const;
  // Whether the key is present, and its value when value is given.
  bool Lookup(int key, int* value = nullptr) const;
  int GetSize() const { return static_cast<int>(m_Pairs.size()); }
  int GetCapacity() const { return static_cast<int>(m_Pairs.capacity()); }
  bool IsEmpty() const { return m_Pairs.empty(); }
  // Position 0..size-1.
  const CIntPair& GetAt(int position) const { return m_Pairs.at(static_cast<std::size_t>(position)); }
  CIntPair& ElementAt(int position) { return m_Pairs.at(static_cast<std::size_t>(position)); }
  // Grows with zero pairs or shrinks; 0 frees the storage. Storage that
  // must grow grows by the grow step, or with step 0 by size / 8 clamped to
  // 4..1024, and at least to the size asked. A negative growBy keeps the
  // current step. Negative sizes are refused.
  bool SetSize(int count, int growBy = -1);
  void RemoveAll() { SetSize(0); }

 private:
  std::vector<CIntPair> m_Pairs;
  int m_GrowBy = 0;
};
