// Hints that bring memory a walk will soon read into the cache, so that the
// misses of independent entries overlap instead of following each other.
// A hint never faults and never changes what the program computes.
#pragma once

#include <cstddef>

namespace read_ahead {

inline void ForRead(const void* address) {
  __builtin_prefetch(address, 0);
  // GCC takes a loop whose body only prefetches for one without effect and
  // drops it whole; the empty statement keeps it.
  asm volatile("" : : "r"(address));
}

// Every cache line of bytes bytes from from, the last included.
inline void ForReadBytes(const void* from, std::size_t bytes) {
  if (from == nullptr || bytes == 0) return;
  constexpr std::size_t kLine = 64;
  const char* p = static_cast<const char*>(from);
  for (std::size_t at = 0; at < bytes; at += kLine) ForRead(p + at);
  ForRead(p + bytes - 1);
}

inline void ForWrite(const void* address) {
  __builtin_prefetch(address, 1);
  asm volatile("" : : "r"(address));
}

}  // namespace read_ahead
