// CSmallSortedArray: the multibyte text order and the owned text array.
#include "storage/CSmallSortedArray.h"

#include "platform/base/CodePage.h"

// Sorts texts by the numeric value of their characters in the ANSI code page, and frees the texts
// a sorted array holds by pointer. The base array moves its elements as plain bytes and deletes
// none of them, so the destructor and DeleteRange do it here.
int CMultiByteTextOrder::Compare(const CString* a, const CString* b) {
  const UINT codePage = GetACP();
  const char* pa = a->c_str();
  const char* pb = b->c_str();
  const char* endA = pa + a->GetLength();
  const char* endB = pb + b->GetLength();
  while (pa < endA && pb < endB) {
    // A double-byte character counts as one unit, lead byte high.
    const int lenA = CodePageCharLength(codePage, pa, endA);
    const int lenB = CodePageCharLength(codePage, pb, endB);
    unsigned ca = static_cast<unsigned char>(pa[0]);
    unsigned cb = static_cast<unsigned char>(pb[0]);
    // Lead 0x81 with trail 0x40 gives 0x8140, which sorts after every single-byte character.
    if (lenA == 2) ca = (ca << 8) | static_cast<unsigned char>(pa[1]);
    if (lenB == 2) cb = (cb << 8) | static_cast<unsigned char>(pb[1]);
    if (ca != cb) return ca < cb ? -1 : 1;
    pa += lenA;
    pb += lenB;
  }
  if (pa < endA) return 1;
  if (pb < endB) return -1;
  return 0;
}

CSmallSortedStringArray::~CSmallSortedStringArray() {
  for (std::uint16_t i = 0; i < m_count; ++i) delete m_data[i];
}

void CSmallSortedStringArray::DeleteRange(std::uint16_t index, std::uint16_t n) {
  if (index >= m_count) return;
  // Cut before the loop, since Remove's own cut would come after the deletes.
  if (n > m_count - index) n = static_cast<std::uint16_t>(m_count - index);
  for (std::uint16_t i = index; i < index + n; ++i) {
    delete m_data[i];
    m_data[i] = nullptr;
  }
  Remove(index, n);
}
