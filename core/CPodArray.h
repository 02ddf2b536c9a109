// The points selected inside an object, as the map view's selection entry
// keeps them and hands them to the object's handle drawing and point edits.
#pragma once

#include <cstdint>

#include "platform/base/CArray.h"

// One selected point: three 32-bit values whose meaning belongs to the kind
// of point. Geometry vertices use all three (section, row, point of the
// row); every other kind uses only the third, the index of the point within
// its kind (the connection point or control row).
struct CSelectedPoint {
  int32_t Section = 0;
  int32_t Row = 0;
  int32_t Index = 0;
};
static_assert(sizeof(CSelectedPoint) == 12);

// Two records name the same point only when all three values agree.
inline bool operator==(const CSelectedPoint& a, const CSelectedPoint& b) {
  return a.Section == b.Section && a.Row == b.Row && a.Index == b.Index;
}

// The framework's array of plain records, copyable so that an operation can
// take the selection's points by value while the selection itself changes.
class CPodArray : public CArray<CSelectedPoint, const CSelectedPoint&> {
 public:
  CPodArray() = default;
  CPodArray(const CPodArray& other) : CArray() { Copy(other); }
  CPodArray& operator=(const CPodArray& other) {
    Copy(other);
    return *this;
  }

  // Whether a record with this third value is held.
  bool HoldsIndex(int index) const {
    for (int i = 0; i < GetSize(); ++i)
      if (GetAt(i).Index == index) return true;
    return false;
  }
};
