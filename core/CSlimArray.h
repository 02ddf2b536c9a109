// The growable array of the lists every map object carries (rows, sections,
// text runs, a row's points): CArray's interface in half its size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/base/CArray.h"

// A large map holds several of these lists per object, most of them empty
// or of one or two elements, so the list is a pointer and two 32-bit counts
// with no table pointer: 16 bytes where a CArray takes 32. Elements no
// larger than the pointer are held in its place while they fit there: a
// shape's one section, a text block's one run of each kind, a block of
// their own each took a cache line to reach and the allocator's smallest
// chunk, four times their size. It keeps
// CArray's contract: one contiguous block (GetData and ElementAt references
// valid until the size changes), new elements value-initialised, indexes
// and counts checked through AfxThrowInvalidIndex, and running out of
// memory leaves the list as it was. Like CArray it is neither copied nor
// moved. Only for elements that are copied as bytes (pointers, points).
template <class TYPE, class ARG_TYPE = const TYPE&>
class CSlimArray {
  static_assert(std::is_trivially_copyable_v<TYPE> && std::is_trivially_destructible_v<TYPE>,
                "the list moves its elements as bytes");

 public:
  CSlimArray() = default;
  CSlimArray(const CSlimArray&) = delete;
  CSlimArray& operator=(const CSlimArray&) = delete;
  ~CSlimArray() {
    if (!IsInline()) ::operator delete(m_pData);
  }

  int GetSize() const { return static_cast<int>(m_Size); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  BOOL IsEmpty() const { return m_Size == 0; }

  // growBy is accepted for CArray's callers; the list grows by doubling.
  void SetSize(int newSize, int growBy = -1) {
    if (newSize < 0) AfxThrowInvalidIndex("CArray::SetSize");
    Resize(static_cast<std::uint32_t>(newSize));
  }
  // Room for count elements in all, so that a reader that knows its count
  // makes the block once and at its size.
  void Reserve(int count) {
    if (count < 0) AfxThrowInvalidIndex("CArray::Reserve");
    if (static_cast<std::uint32_t>(count) > m_Capacity) Reallocate(static_cast<std::uint32_t>(count));
  }
  void RemoveAll() { m_Size = 0; }
  void FreeExtra() {
    if (m_Size == m_Capacity || IsInline()) return;
    if (m_Size == 0 && kInline == 0) {
      ::operator delete(m_pData);
      m_pData = nullptr;
      m_Capacity = 0;
      return;
    }
    Reallocate(m_Size);
  }

  const TYPE& GetAt(int index) const { return Data()[Checked(index)]; }
  TYPE& GetAt(int index) { return Data()[Checked(index)]; }
  void SetAt(int index, ARG_TYPE newElement) { Data()[Checked(index)] = newElement; }
  TYPE& ElementAt(int index) { return Data()[Checked(index)]; }
  const TYPE& ElementAt(int index) const { return Data()[Checked(index)]; }
  TYPE& operator[](int index) { return Data()[Checked(index)]; }
  const TYPE& operator[](int index) const { return Data()[Checked(index)]; }

  // Null for an empty list that never had a block, as CArray's.
  TYPE* GetData() { return m_Size == 0 && IsInline() ? nullptr : Data(); }
  const TYPE* GetData() const { return m_Size == 0 && IsInline() ? nullptr : Data(); }

  void SetAtGrow(int index, ARG_TYPE newElement) {
    if (index < 0) AfxThrowInvalidIndex("CArray::SetAtGrow");
    const TYPE value = newElement;  // newElement may refer into this list
    if (index >= GetSize()) Resize(static_cast<std::uint32_t>(index) + 1);
    Data()[index] = value;
  }

  // Returns the index of the new element.
  int Add(ARG_TYPE newElement) {
    const TYPE value = newElement;  // newElement may refer into this list
    if (m_Size == m_Capacity) Reallocate(Grown(m_Size + 1));
    Data()[m_Size] = value;
    return static_cast<int>(m_Size++);
  }

  // Returns the index of the first appended element.
  int Append(const CSlimArray& source) {
    const int first = GetSize();
    InsertElements(m_Size, source.Data(), source.m_Size);
    return first;
  }

  void Copy(const CSlimArray& source) {
    if (&source == this) return;
    if (source.m_Size > m_Capacity) Reallocate(source.m_Size, false);
    if (source.m_Size != 0) std::memcpy(Data(), source.Data(), source.m_Size * sizeof(TYPE));
    m_Size = source.m_Size;
  }

  // An index at or past the end first grows the list to that size.
  void InsertAt(int index, ARG_TYPE newElement, int count = 1) {
    if (index < 0 || count < 0) AfxThrowInvalidIndex("CArray::InsertAt");
    const TYPE value = newElement;  // newElement may refer into this list
    const std::uint32_t at = static_cast<std::uint32_t>(index);
    const std::uint32_t n = static_cast<std::uint32_t>(count);
    if (at > m_Size) Resize(at);
    if (n == 0) return;
    OpenGap(at, n);
    for (std::uint32_t i = 0; i < n; ++i) Data()[at + i] = value;
  }

  void InsertAt(int startIndex, const CSlimArray* newArray) {
    if (startIndex < 0 || newArray == nullptr) AfxThrowInvalidIndex("CArray::InsertAt");
    if (newArray == this) {
      // The list into itself inserts its elements as they were before any
      // growth to startIndex, as CArray does.
      CSlimArray copy;
      copy.Copy(*this);
      InsertAt(startIndex, &copy);
      return;
    }
    const std::uint32_t at = static_cast<std::uint32_t>(startIndex);
    if (at > m_Size) Resize(at);
    InsertElements(at, newArray->Data(), newArray->m_Size);
  }

  void RemoveAt(int index, int count = 1) {
    if (index < 0 || count < 0 || count > GetSize() - index) AfxThrowInvalidIndex("CArray::RemoveAt");
    const std::uint32_t at = static_cast<std::uint32_t>(index);
    const std::uint32_t n = static_cast<std::uint32_t>(count);
    if (n == 0) return;
    std::memmove(Data() + at, Data() + at + n, (m_Size - at - n) * sizeof(TYPE));
    m_Size -= n;
  }

 private:
  static constexpr std::uint32_t MaxSize = 0x7FFFFFFF;
  // How many elements the pointer's place holds; a list of larger ones
  // always has a block of its own, or none while it never held one.
  static constexpr std::uint32_t kInline =
      sizeof(TYPE) <= sizeof(TYPE*) && alignof(TYPE) <= alignof(TYPE*) ? sizeof(TYPE*) / sizeof(TYPE) : 0;
  // The elements are in the pointer's place while the list's room is no
  // more than that place.
  bool IsInline() const { return kInline != 0 && m_Capacity <= kInline; }
  TYPE* Data() { return IsInline() ? reinterpret_cast<TYPE*>(m_Inline) : m_pData; }
  const TYPE* Data() const { return IsInline() ? reinterpret_cast<const TYPE*>(m_Inline) : m_pData; }

  std::uint32_t Grown(std::uint64_t needed) const {
    if (needed > MaxSize) throw std::bad_alloc();
    std::uint64_t grown = m_Capacity == 0 ? 1 : std::uint64_t{m_Capacity} * 2;
    if (grown < needed) grown = needed;
    return static_cast<std::uint32_t>(grown > MaxSize ? MaxSize : grown);
  }

  // A block of capacity elements holding the first m_Size (when keep is
  // set); the old block goes only once the new one is made.
  void Reallocate(std::uint32_t capacity, bool keep = true) {
    const bool wasInline = IsInline();
    if (kInline != 0 && capacity <= kInline) {
      // Back into the pointer's place, which the block's address holds
      // until the elements are out of the block.
      // (The size is within that place here: said again for the compiler.)
      const std::size_t bytes = keep ? std::min<std::size_t>(m_Size, kInline) * sizeof(TYPE) : 0;
      unsigned char elements[sizeof(TYPE*)];
      if (bytes != 0) std::memcpy(elements, Data(), bytes);
      if (!wasInline) ::operator delete(m_pData);
      if (bytes != 0) std::memcpy(m_Inline, elements, bytes);
      m_Capacity = kInline;
      return;
    }
    auto* data = static_cast<TYPE*>(::operator new(std::size_t{capacity} * sizeof(TYPE)));
    if (keep && m_Size != 0) std::memcpy(data, Data(), m_Size * sizeof(TYPE));
    if (!wasInline) ::operator delete(m_pData);
    m_pData = data;
    m_Capacity = capacity;
  }

  void Resize(std::uint32_t size) {
    if (size > m_Capacity) Reallocate(Grown(size));
    for (std::uint32_t i = m_Size; i < size; ++i) new (Data() + i) TYPE();
    m_Size = size;
  }

  // Room for n elements at at (at most m_Size); the new slots hold the old
  // bytes until the caller writes them.
  void OpenGap(std::uint32_t at, std::uint32_t n) {
    const std::uint64_t needed = std::uint64_t{m_Size} + n;
    if (needed > m_Capacity) Reallocate(Grown(needed));
    std::memmove(Data() + at + n, Data() + at, (m_Size - at) * sizeof(TYPE));
    m_Size += n;
  }

  // source may be this list's own block, which OpenGap may move.
  void InsertElements(std::uint32_t at, const TYPE* source, std::uint32_t n) {
    if (n == 0) return;
    if (source == Data()) {
      // The list into itself: the elements are taken before the block moves.
      CSlimArray copy;
      copy.Copy(*this);
      InsertElements(at, copy.Data(), n);
      return;
    }
    OpenGap(at, n);
    std::memcpy(Data() + at, source, n * sizeof(TYPE));
  }

  std::size_t Checked(int index) const {
    if (index < 0 || index >= GetSize()) AfxThrowInvalidIndex("CArray index");
    return static_cast<std::size_t>(index);
  }

  union {
    TYPE* m_pData = nullptr;
    alignas(TYPE*) unsigned char m_Inline[sizeof(TYPE*)];
  };
  std::uint32_t m_Size = 0;
  // At least kInline: the pointer's place is room the list always has.
  std::uint32_t m_Capacity = kInline;
};

static_assert(sizeof(CSlimArray<void*, void*>) == 2 * sizeof(void*), "a list costs a pointer and two counts");
