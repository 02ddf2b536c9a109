// CSmallArray: the storage library's compact dynamic array with 16-bit
// indices that grows and shrinks in whole steps, and its instances.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template <class T>
class CSmallArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

public:
  static constexpr std::uint16_t NPOS = 0xFFFF;
  static constexpr std::uint32_t MAX_COUNT = 0xFFFF;
  // Called for each element by ForEach; returning 0 stops the walk.
  using Function = int (*)(T* element, void* user);

  // initialSize slots at once; a step of 0 becomes the initial size, so an
  // array made with (0, 0) never grows and takes no element.
  explicit CSmallArray(std::uint8_t initialSize = 0, std::uint8_t step = 1)
      : m_spare(initialSize), m_step(step == 0 ? initialSize : step) {
    if (initialSize > 0) m_data = new T[initialSize];
  }
  ~CSmallArray() { delete[] m_data; }

  CSmallArray(const CSmallArray&) = delete;
  CSmallArray& operator=(const CSmallArray&) = delete;

  std::uint16_t Count() const { return m_count; }
  std::uint8_t Spare() const { return m_spare; }
  std::uint8_t Step() const { return m_step; }
  std::uint32_t Capacity() const { return std::uint32_t{m_count} + m_spare; }
  const T* GetData() const { return m_data; }
  T& operator[](std::uint16_t index) { return m_data[index]; }
  const T& operator[](std::uint16_t index) const { return m_data[index]; }

  // Inserts before index (appends at index == Count()). False, with nothing
  // changed, for an index past the end or when the array cannot grow.
  bool Insert(const T& element, std::uint16_t index) { return Insert(&element, 1, index); }
  // Inserts n elements; a null source opens n slots of unspecified contents.
  bool Insert(const T* source, std::uint16_t n, std::uint16_t index) {
    if (n == 0) return true;
    if (index > m_count || std::uint32_t{m_count} + n > MAX_COUNT) return false;
    if (m_spare < n) {
      if (m_step == 0) return false;
      const std::uint32_t slots = ((std::uint32_t{m_count} + n - 1) / m_step + 1) * m_step;
      Resize(slots > MAX_COUNT ? MAX_COUNT : slots);
    }
    std::memmove(m_data + index + n, m_data + index, (m_count - index) * sizeof(T));
    if (source != nullptr) std::memcpy(m_data + index, source, n * sizeof(T));
    m_count = static_cast<std::uint16_t>(m_count + n);
    m_spare = static_cast<std::uint8_t>(m_spare - n);
    return true;
  }

  // Overwrites one element; an index at or past the end does nothing.
  void Replace(const T& element, std::uint16_t index) {
    if (index < m_count) m_data[index] = element;
  }
  // Overwrites n elements from index, extending the array when the run
  // passes its end.
  void Replace(const T* source, std::uint16_t n, std::uint16_t index) {
    if (source == nullptr || index >= m_count) return;
    const std::uint32_t end = std::uint32_t{index} + n;
    if (end <= m_count) {
      std::memcpy(m_data + index, source, n * sizeof(T));
    } else if (end < Capacity()) {
      std::memcpy(m_data + index, source, n * sizeof(T));
      m_spare = static_cast<std::uint8_t>(Capacity() - end);
      m_count = static_cast<std::uint16_t>(end);
    } else {
      const std::uint32_t fits = Capacity() - index;
      std::memcpy(m_data + index, source, fits * sizeof(T));
      m_count = static_cast<std::uint16_t>(Capacity());
      m_spare = 0;
      Insert(source + fits, static_cast<std::uint16_t>(n - fits), m_count);
    }
  }

  // Removes n elements from index; a range past the end is cut at the end.
  // The storage shrinks once more than a step of slots would stand empty.
  void Remove(std::uint16_t index, std::uint16_t n) {
    if (n == 0 || index >= m_count) return;
    if (n > m_count - index) n = static_cast<std::uint16_t>(m_count - index);
    std::memmove(m_data + index, m_data + index + n, (m_count - index - n) * sizeof(T));
    m_count = static_cast<std::uint16_t>(m_count - n);
    // A spare count above the step wraps here and so never shrinks.
    if (n > static_cast<std::uint16_t>(m_step - m_spare))
      Resize((std::uint32_t{m_count} / m_step + 1) * m_step);
    else
      m_spare = static_cast<std::uint8_t>(m_spare + n);
  }

  // Calls function for each element from <= i < to in order until it
  // returns 0; nothing when from >= to or to > Count().
  void ForEach(std::uint16_t from, std::uint16_t to, Function function, void* user) {
    if (from >= to || to > m_count) return;
    for (std::uint16_t i = from; i < to; ++i)
      if (function(m_data + i, user) == 0) return;
  }

  // Adopts storage made with new T[] holding count elements; no spare slot.
  void TakeBuffer(T* storage, std::uint16_t count) {
    delete[] m_data;
    m_data = storage;
    m_count = count;
    m_spare = 0;
  }

protected:
  void Resize(std::uint32_t slots) {
    T* data = slots > 0 ? new T[slots] : nullptr;
    if (m_count > 0) std::memcpy(data, m_data, m_count * sizeof(T));
    delete[] m_data;
    m_data = data;
    m_spare = static_cast<std::uint8_t>(slots - m_count);
  }

  T* m_data = nullptr;
  std::uint8_t m_spare;
  std::uint8_t m_step;
  std::uint16_t m_count = 0;
};

using CSmallPtrArray = CSmallArray<void*>;
using CSmallByteArray = CSmallArray<std::uint8_t>;
using CSmallUInt16Array = CSmallArray<std::uint16_t>;
using CSmallUInt32Array = CSmallArray<std::uint32_t>;

// The pointer array whose walk passes each element's value, with a search.
class CSmallPtrValueArray : public CSmallArray<void*> {
public:
  using ValueFunction = int (*)(void* element, void* user);

  explicit CSmallPtrValueArray(std::uint8_t initialSize = 0, std::uint8_t step = 1)
      : CSmallArray<void*>(initialSize, step) {}

  void ForEach(std::uint16_t from, std::uint16_t to, ValueFunction function, void* user) {
    if (from >= to || to > m_count) return;
    for (std::uint16_t i = from; i < to; ++i)
      if (function(m_data[i], user) == 0) return;
  }
  // The first index holding element, or NPOS.
  std::uint16_t IndexOf(const void* element) const {
    for (std::uint16_t i = 0; i < m_count; ++i)
      if (m_data[i] == element) return i;
    return NPOS;
  }
  std::uint16_t IndexOf(void* const* elementAddress) const { return IndexOf(*elementAddress); }
};
