// The sorted int map.
#include "core/CSortedIntMap.h"

#include <algorithm>

// Insertion and both lookups rest on one scan that yields the position where a key is or belongs,
// so the pairs stay sorted and the keys unique as long as they enter through SetAt.
bool CSortedIntMap::Find(int key, int& index) const {
  const int size = GetSize();
  // This test also guarantees the scan below a pair to stop at, which is why the loop needs no
  // bounds check.
  if (size == 0 || m_Pairs[static_cast<std::size_t>(size - 1)].key < key) {
    index = size;
    return false;
  }
  int i = 0;
  while (m_Pairs[static_cast<std::size_t>(i)].key < key) ++i;
  index = i;
  return m_Pairs[static_cast<std::size_t>(i)].key == key;
}

void CSortedIntMap::SetAt(int key, int value) {
  int index = 0;
  if (Find(key, index)) {
    m_Pairs[static_cast<std::size_t>(index)].value = value;
    return;
  }
  SetSize(GetSize() + 1);
  // Iterators are taken after SetSize because growing may move the storage. Inserting 7 into keys
  // 2, 5, 9 has index 2 and shifts just the 9.
  std::move_backward(m_Pairs.begin() + index, m_Pairs.end() - 1, m_Pairs.end());
  m_Pairs[static_cast<std::size_t>(index)] = CIntPair{key, value};
}

bool CSortedIntMap::Lookup(int key, int& value) const { return Lookup(key, &value); }

bool CSortedIntMap::Lookup(int key, int* value) const {
  int index = 0;
  if (!Find(key, index)) return false;
  if (value != nullptr) *value = m_Pairs[static_cast<std::size_t>(index)].value;
  return true;
}

bool CSortedIntMap::SetSize(int count, int growBy) {
  if (count < 0) return false;
  if (growBy >= 0) m_GrowBy = growBy;
  if (count == 0) {
    std::vector<CIntPair>().swap(m_Pairs);
    return true;
  }
  const auto wanted = static_cast<std::size_t>(count);
  if (wanted > m_Pairs.capacity()) {
    const int step = m_GrowBy != 0 ? m_GrowBy : std::clamp(GetSize() / 8, 4, 1024);
    // With no grow step, 100 pairs in a capacity of 100 give a step of 12, so asking for 101
    // reserves 112.
    m_Pairs.reserve(std::max(wanted, m_Pairs.capacity() + static_cast<std::size_t>(step)));
  }
  m_Pairs.resize(wanted);
  return true;
}
