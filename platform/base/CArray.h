// CArray, the growable array of the framework, and its typed forms.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/CObject.h"
#include "platform/base/CString.h"

// Reports an index or count outside a collection. A bad index is a fault in
// the calling code, not in user data, so it is a std::out_of_range rather
// than one of the CException classes that handlers expect.
[[noreturn]] void AfxThrowInvalidIndex(const char* what);

// Elements live in one contiguous block as in the framework: GetData and
// references from ElementAt are valid until the size changes. New elements
// are value-initialised, so scalars and plain structs start at zero.
// Indexes and counts are checked; see AfxThrowInvalidIndex.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
  static_assert(!std::is_same_v<TYPE, bool>, "std::vector<bool> has no element storage; use BOOL");

 public:
  CArray() = default;

  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  BOOL IsEmpty() const { return m_data.empty(); }

  // growBy is accepted for the framework's callers; the growth policy is the
  // vector's.
  void SetSize(int newSize, int growBy = -1) {
    if (newSize < 0) AfxThrowInvalidIndex("CArray::SetSize");
    m_data.resize(static_cast<std::size_t>(newSize));
  }
  void RemoveAll() { m_data.clear(); }
  void FreeExtra() { m_data.shrink_to_fit(); }

  const TYPE& GetAt(int index) const { return m_data[Checked(index)]; }
  TYPE& GetAt(int index) { return m_data[Checked(index)]; }
  void SetAt(int index, ARG_TYPE newElement) { m_data[Checked(index)] = newElement; }
  TYPE& ElementAt(int index) { return m_data[Checked(index)]; }
  const TYPE& ElementAt(int index) const { return m_data[Checked(index)]; }
  TYPE& operator[](int index) { return m_data[Checked(index)]; }
  const TYPE& operator[](int index) const { return m_data[Checked(index)]; }

  TYPE* GetData() { return m_data.data(); }
  const TYPE* GetData() const { return m_data.data(); }

  void SetAtGrow(int index, ARG_TYPE newElement) {
    if (index < 0) AfxThrowInvalidIndex("CArray::SetAtGrow");
    TYPE value = newElement;  // newElement may refer into this array
    if (index >= GetSize()) m_data.resize(static_cast<std::size_t>(index) + 1);
    m_data[static_cast<std::size_t>(index)] = std::move(value);
  }

  // Returns the index of the new element.
  int Add(ARG_TYPE newElement) {
    m_data.push_back(newElement);
    return GetSize() - 1;
  }

  // Returns the index of the first appended element.
  int Append(const CArray& source) {
    const int first = GetSize();
    if (&source == this) {
      const std::vector<TYPE> copy = m_data;
      m_data.insert(m_data.end(), copy.begin(), copy.end());
    } else {
      m_data.insert(m_data.end(), source.m_data.begin(), source.m_data.end());
    }
    return first;
  }

  void Copy(const CArray& source) {
    if (&source != this) m_data = source.m_data;
  }

  // An index at or past the end first grows the array to that size.
  void InsertAt(int index, ARG_TYPE newElement, int count = 1) {
    if (index < 0 || count < 0) AfxThrowInvalidIndex("CArray::InsertAt");
    TYPE value = newElement;  // newElement may refer into this array
    if (index > GetSize()) m_data.resize(static_cast<std::size_t>(index));
    m_data.insert(m_data.begin() + index, static_cast<std::size_t>(count), value);
  }

  void InsertAt(int startIndex, const CArray* newArray) {
    if (startIndex < 0 || newArray == nullptr) AfxThrowInvalidIndex("CArray::InsertAt");
    if (newArray == this) {
      const std::vector<TYPE> copy = m_data;
      InsertElements(startIndex, copy);
    } else {
      InsertElements(startIndex, newArray->m_data);
    }
  }

  void RemoveAt(int index, int count = 1) {
    if (index < 0 || count < 0 || count > GetSize() - index) AfxThrowInvalidIndex("CArray::RemoveAt");
    m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
  }

 private:
  void InsertElements(int startIndex, const std::vector<TYPE>& elements) {
    if (startIndex > GetSize()) m_data.resize(static_cast<std::size_t>(startIndex));
    m_data.insert(m_data.begin() + startIndex, elements.begin(), elements.end());
  }

  std::size_t Checked(int index) const {
    if (index < 0 || index >= GetSize()) AfxThrowInvalidIndex("CArray index");
    return static_cast<std::size_t>(index);
  }

  std::vector<TYPE> m_data;
};

// The typed arrays. Pointer arrays hold the pointers only; they never own or
// delete what the pointers point to.
class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
};

class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_DYNAMIC(CObArray)
};

class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_DYNAMIC(CDWordArray)
};

class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
};

class CWordArray : public CArray<WORD, WORD> {
  DECLARE_DYNAMIC(CWordArray)
};

class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_DYNAMIC(CByteArray)
};

class CStringArray : public CArray<CString, const CString&> {
  DECLARE_DYNAMIC(CStringArray)
};
