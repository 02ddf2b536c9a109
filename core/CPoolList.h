// A short unordered list of pointers (or other plain values) whose block
// comes from a memory its owner names: a pointer and two counts, where a
// std::pmr::vector carries its allocator as well, and short lists grow by
// one or two entries at a time. The graph keeps one per cell that reads
// others and one per object, hundreds of thousands in a large map, nearly
// all short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <type_traits>

template <typename T>
class CPoolList {
  static_assert(std::is_trivially_copyable_v<T>, "entries are moved as bytes");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  CPoolList() = default;
  CPoolList(const CPoolList&) = delete;
  CPoolList& operator=(const CPoolList&) = delete;
  // A move takes the block along and leaves the source empty, so that a
  // table can move its lists between slots; the target holds no block.
  CPoolList(CPoolList&& other) noexcept { Take(other); }
  CPoolList& operator=(CPoolList&& other) noexcept {
    if (this != &other) Take(other);
    return *this;
  }
  // The owner hands the block back through Release before the list goes:
  // the list does not know its memory.
  ~CPoolList() = default;

  iterator begin() { return m_pEntries; }
  iterator end() { return m_pEntries + m_Size; }
  const_iterator begin() const { return m_pEntries; }
  const_iterator end() const { return m_pEntries + m_Size; }
  std::size_t size() const { return m_Size; }
  std::size_t capacity() const { return m_Capacity; }
  bool empty() const { return m_Size == 0; }
  T& back() { return m_pEntries[m_Size - 1]; }
  void pop_back() { --m_Size; }

  // Running out of memory leaves the list as it was.
  void push_back(std::pmr::memory_resource* memory, T value) {
    if (m_Size == m_Capacity) {
      // Longer lists grow by half again: the graph's lists of each object's
      // nodes and reader cells, grown by doubling, stood a third empty.
      const std::uint32_t capacity = m_Capacity < 4 ? m_Capacity + 1 + m_Capacity / 2 : m_Capacity + m_Capacity / 2;
      auto* grown = static_cast<T*>(memory->allocate(capacity * sizeof(T), alignof(T)));
      if (m_Size != 0) std::memcpy(static_cast<void*>(grown), m_pEntries, m_Size * sizeof(T));
      Free(memory);
      m_pEntries = grown;
      m_Capacity = capacity;
    }
    m_pEntries[m_Size++] = value;
  }
  // Room for count entries in all, made at once. Running out of memory
  // leaves the list as it was.
  void reserve(std::pmr::memory_resource* memory, std::size_t count) {
    if (count <= m_Capacity || count > UINT32_MAX) return;
    auto* grown = static_cast<T*>(memory->allocate(count * sizeof(T), alignof(T)));
    if (m_Size != 0) std::memcpy(static_cast<void*>(grown), m_pEntries, m_Size * sizeof(T));
    Free(memory);
    m_pEntries = grown;
    m_Capacity = static_cast<std::uint32_t>(count);
  }
  // Hands the block back to memory, which it came from; the list is empty.
  void Release(std::pmr::memory_resource* memory) {
    Free(memory);
    m_pEntries = nullptr;
    m_Size = 0;
    m_Capacity = 0;
  }

 private:
  void Take(CPoolList& other) {
    m_pEntries = other.m_pEntries;
    m_Size = other.m_Size;
    m_Capacity = other.m_Capacity;
    other.m_pEntries = nullptr;
    other.m_Size = 0;
    other.m_Capacity = 0;
  }
  void Free(std::pmr::memory_resource* memory) {
    if (m_pEntries != nullptr) memory->deallocate(m_pEntries, m_Capacity * sizeof(T), alignof(T));
  }

  T* m_pEntries = nullptr;
  std::uint32_t m_Size = 0;
  std::uint32_t m_Capacity = 0;
};
