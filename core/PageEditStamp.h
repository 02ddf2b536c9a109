// A count that moves on with every change that may move a point of a
// page's objects outside a drag: a page's batch opening and closing, a
// recalculation, a group's member list changing, an object joining or
// leaving a drag, the drag mode changing. What is worked out from the
// objects' places (the snap candidates of a drag) holds while the count
// stays and no batch is open: inside an open batch cells are written before
// the batch reports them, and a drag writes only the objects that take
// part in it. One count for the process: an edit of any page costs a
// rebuild at worst, and nothing has to know which page an object is on.
#pragma once

#include <cstdint>

class CPageEditStamp {
 public:
  static std::uint64_t Current() { return s_Stamp; }
  static void Bump() { ++s_Stamp; }
  // The outermost begin and end of a page's batch.
  static void BatchOpened() {
    ++s_OpenBatches;
    ++s_Stamp;
  }
  static void BatchClosed() {
    if (s_OpenBatches > 0) --s_OpenBatches;
    ++s_Stamp;
  }
  static bool AnyBatchOpen() { return s_OpenBatches > 0; }

 private:
  static inline std::uint64_t s_Stamp = 1;
  static inline int s_OpenBatches = 0;
};
