// A small map of int keys to int values kept as an array of pairs sorted by
// key; font remapping and device point arrays build on it.
#pragma once

#include <vector>

struct CIntPair {
  int key = 0;
  int value = 0;
};

class CSortedIntMap {
 public:
  // Enters or replaces the value for the key.
  void SetAt(int key, int value);
  bool Lookup(int key, int& value) const;
  int GetSize() const { return static_cast<int>(m_Pairs.size()); }
  bool IsEmpty() const { return m_Pairs.empty(); }
  // Position 0..size-1.
  const CIntPair& GetAt(int position) const { return m_Pairs.at(static_cast<std::size_t>(position)); }
  CIntPair& ElementAt(int position) { return m_Pairs.at(static_cast<std::size_t>(position)); }
  // Grows with zero-filled pairs or shrinks; 0 frees the storage. The growth
  // step is kept for the framework's signature; a negative one keeps the
  // stored step. Negative sizes are refused.
  bool SetSize(int count, int growBy = -1);
  void RemoveAll() { m_Pairs.clear(); }

 private:
  std::vector<CIntPair> m_Pairs;
  int m_GrowBy = 0;
};
