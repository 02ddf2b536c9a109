// The live blocks a pool has handed out, by address: a pool that hands out
// a block overlapping one still in use is caught as the block comes.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>

class LiveBlockSpans {
 public:
  // Fails the test when the block overlaps a live one.
  void Add(const void* block, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    auto after = m_Spans.lower_bound(start);
    if (after != m_Spans.end()) {
      ASSERT_GE(after->first, start + bytes);
    }
    if (after != m_Spans.begin()) {
      ASSERT_LE(std::prev(after)->second, start);
    }
    m_Spans.emplace(start, start + bytes);
  }
  void Remove(const void* block) { m_Spans.erase(reinterpret_cast<std::uintptr_t>(block)); }

 private:
  std::map<std::uintptr_t, std::uintptr_t> m_Spans;  // start to end of each
};
