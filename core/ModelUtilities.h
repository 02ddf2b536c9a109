// Small list and text utilities the model shares: pointer-array searches and
// reorderings, character removal and escaping, action command ids and the
// program version.
#pragma once

#include "platform/base/CArray.h"
#include "platform/base/CString.h"

// A (pointer, int) pair as the formula rewrite with object ids keeps them.
struct CPtrIntPair {
  void* key = nullptr;
  int value = 0;
};
using PairArray = CArray<CPtrIntPair, const CPtrIntPair&>;

int FindPtr(const CPtrArray& a, void* p);
// Reverses a in place without a target; with one, appends a's elements to it
// in reverse order.
void ReversePtrArray(CPtrArray& a, CObArray* target);
// The first (count + 1) / 2 elements to first, the rest to second.
void SplitPtrArray(const CPtrArray& a, CPtrArray& first, CPtrArray& second);
// When bounded, refuses an index outside the array or i equal to j; an
// unbounded swap still refuses indexes outside the array rather than touch
// memory it does not own.
bool SwapPtrs(CDWordArray& a, int i, int j, bool bounded);
// The value of the first pair whose pointer is key, or -1.
int FindValueByKey(void* key, const PairArray& pairs);
// Deletes every non-null element, empties the array and resets lastId.
template <class T>
void DeleteAllPtrs(CArray<T*, T*>& list, int& lastId) {
  for (int i = 0; i < list.GetSize(); ++i) delete list[i];
  list.RemoveAll();
  lastId = 0;
}

// Removes every c; false (s unchanged) when s has none.
bool RemoveChar(CString& s, char c);
// Puts escape before every c; false when s has none.
bool InsertBeforeChar(CString& s, char c, char escape);
// Shape actions 1..10 are the commands 33049..33058; other values 0.
int ActionCommandId(int n);
int GetVersionMajor();
int GetVersionMinor();

// The number after the first "ObjID" of a formula text, up to the next
// "."; -1 when there is no "ObjID", no "." after it, or the number reads
// as 0.
int GetFormulaObjectId(const CString& formula);
