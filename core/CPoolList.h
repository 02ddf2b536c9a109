// A short unordered list of pointers whose block comes from a memory its
// owner names, in one word: the graph keeps one per cell that reads others
// and one per object, hundreds of thousands in a large map, nearly all
// short and most of a single entry. A single entry is the word itself and
// takes no block; a longer list's word points to a block that holds its
// counts before its entries, so that a table of lists is a key and a word a
// slot. Short lists grow by one or two entries at a time.
//
// Entries are never null and point to objects aligned to two bytes at
// least: the word's low bit tells a block from an entry.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <type_traits>

template <typename T>
class CPoolList {
  static_assert(std::is_pointer_v<T>, "an entry shares the list's word with the block's address");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  CPoolList() = default;
  CPoolList(const CPoolList&) = delete;
  CPoolList& operator=(const CPoolList&) = delete;
  // A move takes the word along and leaves the source empty, so that a
  // table can move its lists between slots; the target holds no block.
  CPoolList(CPoolList&& other) noexcept : m_Word(other.m_Word) { other.m_Word = nullptr; }
  CPoolList& operator=(CPoolList&& other) noexcept {
    if (this != &other) {
      m_Word = other.m_Word;
      other.m_Word = nullptr;
    }
    return *this;
  }
  // The owner hands the block back through Release before the list goes:
  // the list does not know its memory.
  ~CPoolList() = default;

  // A single entry is read where it stands, in the word: an iterator holds
  // only while the list stays where it is.
  iterator begin() { return IsBlock() ? Entries() : &m_Word; }
  iterator end() { return begin() + size(); }
  const_iterator begin() const { return IsBlock() ? Entries() : &m_Word; }
  const_iterator end() const { return begin() + size(); }
  std::size_t size() const {
    if (IsBlock()) return Head()->size;
    return m_Word != nullptr ? 1 : 0;
  }
  std::size_t capacity() const { return IsBlock() ? Head()->capacity : 1; }
  bool empty() const { return size() == 0; }
  T& back() { return begin()[size() - 1]; }
  void pop_back() {
    if (IsBlock())
      --Head()->size;
    else
      m_Word = nullptr;
  }

  // Running out of memory leaves the list as it was.
  void push_back(std::pmr::memory_resource* memory, T value) {
    assert(value != nullptr && (Bits(value) & 1u) == 0);
    if (m_Word == nullptr) {
      m_Word = value;
    } else if (IsBlock() && Head()->size < Head()->capacity) {
      Header* head = Head();
      Entries()[head->size++] = value;
    } else {
      GrowAndAppend(memory, value);
    }
  }
  // Room for count entries in all, made at once. Running out of memory
  // leaves the list as it was.
  void reserve(std::pmr::memory_resource* memory, std::size_t count) {
    if (count <= capacity() || count > UINT32_MAX) return;
    Regrow(memory, static_cast<std::uint32_t>(count));
  }
  // Hands the block back to memory, which it came from; the list is empty.
  void Release(std::pmr::memory_resource* memory) {
    if (IsBlock()) memory->deallocate(Head(), BlockBytes(Head()->capacity), alignof(T));
    m_Word = nullptr;
  }

 private:
  struct Header {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  static_assert(sizeof(Header) % alignof(T) == 0, "entries follow the counts aligned");

  static std::uintptr_t Bits(T value) { return reinterpret_cast<std::uintptr_t>(value); }
  static std::size_t BlockBytes(std::size_t capacity) { return sizeof(Header) + capacity * sizeof(T); }
  bool IsBlock() const { return (Bits(m_Word) & 1u) != 0; }
  Header* Head() const { return reinterpret_cast<Header*>(Bits(m_Word) & ~std::uintptr_t{1}); }
  T* Entries() const { return reinterpret_cast<T*>(Head() + 1); }

  // The list is full: a single entry or a full block. Kept out of line, so
  // that appending to a list with room stays a few instructions where it
  // is called.
  [[gnu::noinline]] void GrowAndAppend(std::pmr::memory_resource* memory, T value) {
    // Longer lists grow by half again: the graph's lists of each object's
    // nodes and reader cells, grown by doubling, stood a third empty.
    const std::uint32_t held = static_cast<std::uint32_t>(capacity());
    Regrow(memory, held < 4 ? held + 1 + held / 2 : held + held / 2);
    Header* head = Head();
    Entries()[head->size++] = value;
  }
  // Moves the entries into a block of capacity entries, which holds them.
  void Regrow(std::pmr::memory_resource* memory, std::uint32_t capacity) {
    auto* head = static_cast<Header*>(memory->allocate(BlockBytes(capacity), alignof(T)));
    const std::uint32_t count = static_cast<std::uint32_t>(size());
    if (count != 0) std::memcpy(static_cast<void*>(head + 1), begin(), count * sizeof(T));
    head->size = count;
    head->capacity = capacity;
    Release(memory);
    m_Word = reinterpret_cast<T>(reinterpret_cast<std::uintptr_t>(head) | 1u);
  }

  T m_Word = nullptr;
};
