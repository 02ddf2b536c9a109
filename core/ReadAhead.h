// Hints that bring memory a walk will soon read into the cache, so that the
// misses of independent entries overlap instead of following each other.
// A hint never faults and never changes what the program computes.
#pragma once

namespace read_ahead {

inline void ForRead(const void* address) {
  __builtin_prefetch(address, 0);
  // GCC takes a loop whose body only prefetches for one without effect and
  // drops it whole; the empty statement keeps it.
  asm volatile("" : : "r"(address));
}

inline void ForWrite(const void* address) {
  __builtin_prefetch(address, 1);
  asm volatile("" : : "r"(address));
}

}  // namespace read_ahead
