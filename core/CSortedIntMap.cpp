// The sorted int map.
#include "core/CSortedIntMap.h"

#include <algorithm>

void CSortedIntMap::SetAt(int key, int value) {
  auto at =
      std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key, [](const CIntPair& pair, int k) { return pair.key < k; });
  if (at != m_Pairs.end() && at->key == key)
    at->value = value;
  else
    m_Pairs.insert(at, CIntPair{key, value});
}

bool CSortedIntMap::Lookup(int key, int& value) const {
  auto at =
      std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key, [](const CIntPair& pair, int k) { return pair.key < k; });
  if (at == m_Pairs.end() || at->key != key) return false;
  value = at->value;
  return true;
}

bool CSortedIntMap::SetSize(int count, int growBy) {
  if (count < 0) return false;
  if (growBy >= 0) m_GrowBy = growBy;
  if (count == 0) {
    std::vector<CIntPair>().swap(m_Pairs);
    return true;
  }
  if (static_cast<std::size_t>(count) > m_Pairs.capacity()) {
    int step = m_GrowBy;
    if (step == 0) step = std::clamp(static_cast<int>(m_Pairs.size()) / 8, 4, 1024);
    const std::size_t grown = m_Pairs.capacity() + static_cast<std::size_t>(step);
    m_Pairs.reserve(std::max(static_cast<std::size_t>(count), m_Pairs.empty() ? 0 : grown));
  }
  m_Pairs.resize(static_cast<std::size_t>(count));
  return true;
}
