// The ids a page's deleted objects gave up, in the order they were freed.
#include "core/CFreeIdList.h"

namespace {
// Fewer gaps than this are never worth a squeeze.
constexpr std::size_t kGapsBeforeSqueezing = 32;
}  // namespace

int CFreeIdList::Add(int id) {
  m_Slots.push_back(id);
  try {
    m_Live.push_back(1);
  } catch (...) {
    m_Slots.pop_back();
    throw;
  }
  try {
    ++m_Listings.try_emplace(id, Listings{m_Slots.size() - 1, 0}).first->second.count;
  } catch (...) {
    m_Slots.pop_back();
    m_Live.pop_back();
    throw;
  }
  return static_cast<int>(m_Count++);
}

bool CFreeIdList::RemoveFirst(int id) {
  const auto found = m_Listings.find(id);
  if (found == m_Listings.end()) return false;
  Listings& listings = found->second;
  const std::size_t slot = listings.first;
  m_Live[slot] = 0;
  --m_Count;
  if (--listings.count == 0) {
    m_Listings.erase(found);
  } else {
    // A second listing of one id is rare: the walk to it is short work.
    std::size_t next = slot + 1;
    while (m_Live[next] == 0 || m_Slots[next] != id) ++next;
    listings.first = next;
  }
  DropTrailingGaps();
  if (m_Slots.size() - m_Count >= kGapsBeforeSqueezing && m_Slots.size() - m_Count > m_Count) SqueezeGaps();
  return true;
}

void CFreeIdList::PopBack() {
  const auto found = m_Listings.find(m_Slots.back());
  // Any earlier listing of the id stays its first.
  if (--found->second.count == 0) m_Listings.erase(found);
  m_Slots.pop_back();
  m_Live.pop_back();
  --m_Count;
  DropTrailingGaps();
}

void CFreeIdList::Clear() {
  m_Slots.clear();
  m_Live.clear();
  m_Listings.clear();
  m_Count = 0;
}

void CFreeIdList::Reserve(std::size_t count) {
  m_Slots.reserve(count);
  m_Live.reserve(count);
  m_Listings.reserve(count);
}

std::vector<int> CFreeIdList::Ids() const {
  std::vector<int> ids;
  ids.reserve(m_Count);
  for (std::size_t slot = 0; slot < m_Slots.size(); ++slot)
    if (m_Live[slot] != 0) ids.push_back(m_Slots[slot]);
  return ids;
}

long CFreeIdList::FirstSlotOf(int id) const {
  const auto found = m_Listings.find(id);
  return found != m_Listings.end() ? static_cast<long>(found->second.first) : -1;
}

long CFreeIdList::WalkedFirstSlotOf(int id) const {
  for (std::size_t slot = 0; slot < m_Slots.size(); ++slot)
    if (m_Live[slot] != 0 && m_Slots[slot] == id) return static_cast<long>(slot);
  return -1;
}

void CFreeIdList::DropTrailingGaps() {
  while (!m_Live.empty() && m_Live.back() == 0) {
    m_Live.pop_back();
    m_Slots.pop_back();
  }
}

void CFreeIdList::SqueezeGaps() {
  for (auto& [id, listings] : m_Listings) listings.count = -listings.count;
  std::size_t kept = 0;
  for (std::size_t slot = 0; slot < m_Slots.size(); ++slot) {
    if (m_Live[slot] == 0) continue;
    const int id = m_Slots[slot];
    // A count still negative marks an id whose first listing is not placed yet.
    Listings& listings = m_Listings.find(id)->second;
    if (listings.count < 0) {
      listings.count = -listings.count;
      listings.first = kept;
    }
    m_Slots[kept++] = id;
  }
  m_Slots.resize(kept);
  m_Live.assign(kept, 1);
}
