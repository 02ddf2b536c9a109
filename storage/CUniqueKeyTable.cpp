// CUniqueKeyTable: pointers under unique unsigned 32-bit keys, kept in key
// order, with free-key search and a cursor.
#include "storage/CUniqueKeyTable.h"

#include <algorithm>
#include <cstdint>

namespace {

// Up to this many entries an insert scans instead of searching.
constexpr std::uint32_t kScanLimit = 24;
// The keys at or above this mark the top of the range for free-key search.
constexpr std::uint32_t kTopKey = 0xFFFFFFFEu;

// Keys share the list with the values, stored as pointer-sized numbers that must never be
// dereferenced. Entry i takes element 2 * i for its key and 2 * i + 1 for its value.
void* KeyElement(std::uint32_t key) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(key)); }

// Two list elements per entry, capped at what 16 bits hold: 40000 entries would need 80000 and get
// 65535.
std::uint16_t Elements(std::uint16_t entries) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(2u * entries, 0xFFFFu));
}

}  // namespace

CUniqueKeyTable::CUniqueKeyTable(std::uint16_t initialEntries, std::uint16_t growthEntries)
    : m_list(CBlockList::MAX_BLOCK_SIZE, Elements(initialEntries), Elements(growthEntries)) {}

std::uint32_t CUniqueKeyTable::KeyAt(std::uint32_t entry) const {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m_list.GetObject(2 * entry)));
}

// Binary search over entries that answers in element indexes, so callers halve the result to get
// an entry. The early return leaves insertAt untouched, which is why callers start it at 0, the
// right place for a key below the first.
std::uint32_t CUniqueKeyTable::FindKey(std::uint32_t key, std::uint32_t& insertAt) const {
  if (m_count == 0 || key < KeyAt(0)) return NO_KEY;
  std::int64_t lo = 0, hi = std::int64_t{m_count} - 1;
  std::uint32_t mid = 0;
  bool lastBelow = false;
  while (lo <= hi) {
    mid = static_cast<std::uint32_t>((lo + hi) / 2);
    const std::uint32_t probe = KeyAt(mid);
    if (key < probe) {
      hi = std::int64_t{mid} - 1;
      lastBelow = false;
    } else if (key == probe) {
      return 2 * mid;
    } else {
      lo = std::int64_t{mid} + 1;
      lastBelow = true;
    }
  }
  // With keys 10, 20, 30 and key 25, the last probe is 30 at entry 2 and lies above, giving
  // element 4; for key 35 it lies below, giving 6.
  insertAt = lastBelow ? 2 * mid + 2 : 2 * mid;
  return NO_KEY;
}

// Cursor moves add or subtract 2 and read the value one element on, so the cursor must stay on an
// even index.
void CUniqueKeyTable::KeepCursorOnKey() {
  const std::uint32_t pos = m_list.GetCursorPos();
  if (pos != CBlockList::NPOS && (pos & 1)) m_list.Seek(pos - 1);
}

bool CUniqueKeyTable::Insert(std::uint32_t key, void* value) {
  std::uint32_t at = 0;
  if (m_count > kScanLimit) {
    if (FindKey(key, at) != NO_KEY) return false;
  } else if (m_count > 0) {
    // Append unless a larger key turns up; 15 into 10, 20 stops at entry 1 and goes to element 2.
    at = 2 * m_count;
    for (std::uint32_t i = 0; i < m_count; ++i) {
      const std::uint32_t k = KeyAt(i);
      if (k == key) return false;
      if (k > key) {
        at = 2 * i;
        break;
      }
    }
  }
  // Key first, then value right behind it; m_count changes only once the pair is complete.
  m_list.Insert(KeyElement(key), at);
  m_list.Insert(value, at + 1);
  ++m_count;
  KeepCursorOnKey();
  return true;
}

void* CUniqueKeyTable::Remove(std::uint32_t key) {
  std::uint32_t at = 0;
  const std::uint32_t found = FindKey(key, at);
  if (found == NO_KEY) return nullptr;
  m_list.Remove(found);
  // Removing the key moved its value down to the same index.
  void* value = m_list.Remove(found);
  --m_count;
  KeepCursorOnKey();
  return value;
}

void* CUniqueKeyTable::Replace(std::uint32_t key, void* value) {
  std::uint32_t at = 0;
  const std::uint32_t found = FindKey(key, at);
  return found == NO_KEY ? nullptr : m_list.Replace(value, found + 1);
}

// Null means a missing key or a stored null; Contains tells them apart.
void* CUniqueKeyTable::Get(std::uint32_t key) const {
  std::uint32_t at = 0;
  const std::uint32_t found = FindKey(key, at);
  return found == NO_KEY ? nullptr : m_list.GetObject(found + 1);
}

bool CUniqueKeyTable::Contains(std::uint32_t key) const {
  std::uint32_t at = 0;
  return FindKey(key, at) != NO_KEY;
}

// A linear scan, since values are unordered; a value stored twice yields the entry with the lowest
// key.
std::uint32_t CUniqueKeyTable::EntryOfValue(const void* value) const {
  for (std::uint32_t i = 0; i < m_count; ++i)
    if (m_list.GetObject(2 * i + 1) == value) return i;
  return NO_KEY;
}

std::uint32_t CUniqueKeyTable::KeyOf(const void* value) const {
  const std::uint32_t entry = EntryOfValue(value);
  return entry == NO_KEY ? NO_KEY : KeyAt(entry);
}

std::uint32_t CUniqueKeyTable::IndexOfKey(std::uint32_t key, std::uint32_t& index) const {
  std::uint32_t at = 0;
  const std::uint32_t found = FindKey(key, at);
  if (found == NO_KEY) {
    index = at / 2;
    return NO_KEY;
  }
  index = found / 2;
  return index;
}

// Walks entries and numbers in step until they differ: with keys 5, 6, 8, entry 1 and start 6, it
// passes 6 and returns 7. The key at entry must not be below start, or the first comparison would
// stop too early.
std::uint32_t CUniqueKeyTable::FirstGapFrom(std::uint32_t entry, std::uint32_t start) const {
  std::uint32_t candidate = start;
  for (std::uint32_t i = entry;; ++i, ++candidate) {
    if (candidate >= kTopKey) return NO_KEY;
    if (i >= m_count || KeyAt(i) != candidate) return candidate;
  }
}

std::uint32_t CUniqueKeyTable::NextFreeKey(std::uint32_t wanted) const {
  // The not-found marker is never handed out; asking for it starts at 0.
  if (wanted == NO_KEY) wanted = 0;
  if (m_count == 0) return wanted;
  const std::uint32_t largest = KeyAt(m_count - 1);
  if (largest < wanted) return wanted;
  // Keys ascend, so nothing lies above the largest and no gap search is needed; 9 as largest gives
  // 10.
  if (largest < kTopKey) return largest + 1;
  std::uint32_t at = 0;
  const std::uint32_t found = FindKey(wanted, at);
  if (found == NO_KEY) return wanted;
  // The wanted key is taken, so the search begins one entry and one number further. The sum cannot
  // wrap, as NO_KEY was replaced by 0 above.
  const std::uint32_t gap = FirstGapFrom(found / 2 + 1, wanted + 1);
  if (gap != NO_KEY) return gap;
  // The run reached the top: the lowest free key, which 0 need not be.
  const std::uint32_t low = FirstGapFrom(0, 0);
  return low == NO_KEY ? 0 : low;
}

// A missing key leaves the cursor where it was.
void* CUniqueKeyTable::SeekKey(std::uint32_t key) {
  std::uint32_t at = 0;
  const std::uint32_t found = FindKey(key, at);
  if (found == NO_KEY) return nullptr;
  m_list.Seek(found);
  return m_list.GetObject(found + 1);
}

void* CUniqueKeyTable::SeekValue(const void* value) {
  const std::uint32_t entry = EntryOfValue(value);
  if (entry == NO_KEY) return nullptr;
  m_list.Seek(2 * entry);
  return m_list.GetObject(2 * entry + 1);
}

void* CUniqueKeyTable::First() {
  if (m_count == 0) return nullptr;
  m_list.Seek(0);
  return m_list.GetObject(1);
}

void* CUniqueKeyTable::Last() {
  if (m_count == 0) return nullptr;
  m_list.Seek(2 * m_count - 2);
  return m_list.GetObject(2 * m_count - 1);
}

void* CUniqueKeyTable::Next() {
  if (m_count == 0) return nullptr;
  const std::uint32_t pos = m_list.GetCursorPos();
  // With three entries the last key is element 4, and 4 + 2 reaches 6, the end; the cursor then
  // stays on the last entry.
  if (pos + 2 >= 2 * m_count) return nullptr;
  m_list.Seek(pos + 2);
  return m_list.GetObject(pos + 3);
}

void* CUniqueKeyTable::Prev() {
  if (m_count == 0) return nullptr;
  const std::uint32_t pos = m_list.GetCursorPos();
  if (pos < 2) return nullptr;
  m_list.Seek(pos - 2);
  // From element 4 the cursor goes to key 2 and the value is element 3, which is pos - 1.
  return m_list.GetObject(pos - 1);
}

void* CUniqueKeyTable::GetCurrent() const {
  return m_count == 0 ? nullptr : m_list.GetObject(m_list.GetCursorPos() + 1);
}
