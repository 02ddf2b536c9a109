// CSmallSortedArray: a CSmallArray kept sorted and free of duplicates, with
// its text and 16-bit number instances.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "storage/CSmallArray.h"

// Order gives int Compare(const T& a, const T& b): negative, 0 or positive.
template <class T, class Order>
class CSmallSortedArray : public CSmallArray<T> {
  using Base = CSmallArray<T>;

public:
  using Base::NPOS;

  explicit CSmallSortedArray(std::uint8_t initialSize = 0, std::uint8_t step = 1) : Base(initialSize, step) {}

  // Binary search: true and the element's index when present, else false
  // and the index at which it would be inserted.
  bool Locate(const T& element, std::uint16_t& index) const {
    std::uint16_t lo = 0;
    if (this->m_count == 0) {
      index = 0;
      return false;
    }
    std::uint16_t hi = static_cast<std::uint16_t>(this->m_count - 1);
    while (lo <= hi) {
      const std::uint16_t mid = static_cast<std::uint16_t>(lo + (hi - lo) / 2);
      const int order = Order::Compare(this->m_data[mid], element);
      if (order == 0) {
        index = mid;
        return true;
      }
      if (order < 0) {
        lo = static_cast<std::uint16_t>(mid + 1);
      } else {
        if (mid == 0) break;
        hi = static_cast<std::uint16_t>(mid - 1);
      }
    }
    index = lo;
    return false;
  }

  // Inserts unless an equal element is present; index receives the place of
  // the new or the existing element.
  bool Insert(const T& element) {
    std::uint16_t index;
    return Insert(element, index);
  }
  bool Insert(const T& element, std::uint16_t& index) {
    if (Locate(element, index)) return false;
    return Base::Insert(element, index);
  }
  void Insert(const T* elements, std::uint16_t n) {
    for (std::uint16_t i = 0; i < n; ++i) Insert(elements[i]);
  }
  // Merges other's elements [from, to); to = NPOS means all of them. Once
  // the merge runs past this array's end, the rest of the source is larger
  // and goes in with one move.
  void Insert(const CSmallSortedArray& other, std::uint16_t from, std::uint16_t to = NPOS) {
    if (to == NPOS || to > other.m_count) to = other.m_count;
    for (std::uint16_t i = from; i < to; ++i) {
      std::uint16_t index;
      if (!Locate(other.m_data[i], index) && !Base::Insert(other.m_data[i], index)) return;
      if (index + 1 >= this->m_count) {
        if (i + 1 < to)
          Base::Insert(other.m_data + i + 1, static_cast<std::uint16_t>(to - i - 1), this->m_count);
        return;
      }
    }
  }

  void Remove(std::uint16_t index, std::uint16_t n) { Base::Remove(index, n); }
  // Removes n elements from the element's place when it is present. Named
  // apart from Remove so that an array of 16-bit numbers can tell the two.
  void RemoveElement(const T& element, std::uint16_t n) {
    std::uint16_t index;
    if (Locate(element, index)) Base::Remove(index, n);
  }
};

// Unsigned 16-bit numbers in ascending order.
struct CUInt16Order {
  static int Compare(std::uint16_t a, std::uint16_t b) { return a < b ? -1 : a > b ? 1 : 0; }
};
using CSmallSortedUInt16Array = CSmallSortedArray<std::uint16_t, CUInt16Order>;

// Texts in the multibyte order of the C runtime: case-sensitive, by byte
// value, a double-byte character of the ANSI code page compared as one unit.
struct CMultiByteTextOrder {
  static int Compare(const CString* a, const CString* b);
};

// Owned texts in multibyte order; the array deletes the texts it still holds
// when it is destroyed.
class CSmallSortedStringArray : public CSmallSortedArray<CString*, CMultiByteTextOrder> {
public:
  explicit CSmallSortedStringArray(std::uint8_t initialSize = 0, std::uint8_t step = 1)
      : CSmallSortedArray(initialSize, step) {}
  ~CSmallSortedStringArray();

  // Deletes the texts of the range, then removes it.
  void DeleteRange(std::uint16_t index, std::uint16_t n);
};
