// The shared list and text utilities.
#include "core/ModelUtilities.h"

#include "platform/base/CrtCompat.h"

#include <utility>

// Searches, reorders and splits pointer lists, edits short texts and reads ids out of formulas.
// The functions keep no state and work only on what the caller passes. Lookups scan from the
// front, so the first match wins, and a miss gives -1. Pointers are moved or copied but not freed
// here.
int FindPtr(const CPtrArray& a, void* p) {
  for (int i = 0; i < a.GetSize(); ++i)
    if (a[i] == p) return i;
  return -1;
}

void ReversePtrArray(CPtrArray& a, CObArray* target) {
  const int count = a.GetSize();
  if (target == nullptr) {
    for (int i = 0, j = count - 1; i < j; ++i, --j) std::swap(a[i], a[j]);
    return;
  }
  // The cast checks nothing, so with a target every element must have been stored as a CObject
  // pointer.
  for (int i = count - 1; i >= 0; --i) target->Add(static_cast<CObject*>(a[i]));
}

void SplitPtrArray(const CPtrArray& a, CPtrArray& first, CPtrArray& second) {
  // Rounding up gives first the extra element: of 5, it takes 3 and second takes 2.
  const int half = (a.GetSize() + 1) / 2;
  for (int i = 0; i < a.GetSize(); ++i) (i < half ? first : second).Add(a[i]);
}

bool SwapPtrs(CDWordArray& a, int i, int j, bool bounded) {
  const int count = a.GetSize();
  if (i < 0 || j < 0 || i >= count || j >= count) return false;
  if (bounded && i == j) return false;
  std::swap(a[i], a[j]);
  return true;
}

int FindValueByKey(void* key, const PairArray& pairs) {
  for (int i = 0; i < pairs.GetSize(); ++i)
    if (pairs[i].key == key) return pairs[i].value;
  // A stored value of -1 looks the same as a miss.
  return -1;
}

bool RemoveChar(CString& s, char c) {
  if (s.Find(c) < 0) return false;
  CString kept;
  for (int i = 0; i < s.GetLength(); ++i)
    if (s[i] != c) kept += s[i];
  s = kept;
  return true;
}

bool InsertBeforeChar(CString& s, char c, char escape) {
  if (s.Find(c) < 0) return false;
  CString escaped;
  for (int i = 0; i < s.GetLength(); ++i) {
    // Building a separate string keeps inserted escapes from being examined again, so escape may
    // equal c.
    if (s[i] == c) escaped += escape;
    escaped += s[i];
  }
  s = escaped;
  return true;
}

int ActionCommandId(int n) { return n >= 1 && n <= 10 ? 33048 + n : 0; }

int GetVersionMajor() { return 1; }

int GetVersionMinor() { return 5; }

int GetFormulaObjectId(const CString& formula) {
  const int at = formula.Find("ObjID");
  if (at < 0) return -1;
  // Skips the five characters of "ObjID": in "ObjID12.x" the digits run from 5 up to the point at
  // 7, giving 12.
  const int start = at + 5;
  const int dot = formula.Find('.', start);
  if (dot < 0) return -1;
  const int id = CrtAtoi(formula.Mid(start, dot - start));
  return id == 0 ? -1 : id;
}
