#include "core/CFormulaBlockPool.h"

#include <algorithm>
#include <functional>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define TESSIVO_POISON_FORMULA_BLOCKS 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TESSIVO_POISON_FORMULA_BLOCKS 1
#endif

namespace {

// A slab grows to this and stays so: larger ones would only be given back
// later.
constexpr std::size_t kLargestSlab = std::size_t{1} << 20;

// While a block is not handed out, the address sanitizer is told so: a
// formula read after it was freed is still caught, as it would be with a
// block of its own.
void MarkUnused([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) {
#if defined(TESSIVO_POISON_FORMULA_BLOCKS)
  __asan_poison_memory_region(block, bytes);
#endif
}

void MarkUsed([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) {
#if defined(TESSIVO_POISON_FORMULA_BLOCKS)
  __asan_unpoison_memory_region(block, bytes);
#endif
}

}  // namespace

CFormulaBlockPool::~CFormulaBlockPool() {
  for (Slab* slab : m_Slabs) {
    MarkUsed(slab, slab->bytes);
    slab->~Slab();
    ::operator delete(static_cast<void*>(slab));
  }
}

CFormulaBlockPool& CFormulaBlockPool::Formulas() {
  static CFormulaBlockPool* const pool = new CFormulaBlockPool;
  return *pool;
}

void* CFormulaBlockPool::Allocate(std::size_t bytes) {
  const std::size_t size = ClassOf(bytes);
  if (Slab* slab = m_WithFree[size]) {
    FreeBlock* block = slab->free[size];
    MarkUsed(block, size * kGrain);
    slab->free[size] = block->next;
    if (slab->free[size] == nullptr) UnlinkWithFree(slab, size);
    ++slab->live;
    ++m_LiveBlocks;
    return block;
  }
  if (m_Cutting == nullptr || static_cast<std::size_t>(m_Cutting->end - m_Cutting->next) < size * kGrain) NewSlab();
  void* block = m_Cutting->next;
  m_Cutting->next += size * kGrain;
  MarkUsed(block, size * kGrain);
  ++m_Cutting->live;
  ++m_LiveBlocks;
  return block;
}

void CFormulaBlockPool::Free(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  const std::size_t size = ClassOf(bytes);
  Slab* slab = SlabOf(block);
  auto* freed = ::new (block) FreeBlock{slab->free[size]};
  if (slab->free[size] == nullptr) LinkWithFree(slab, size);
  slab->free[size] = freed;
  MarkUnused(block, size * kGrain);
  --m_LiveBlocks;
  if (--slab->live == 0) Empty(slab);
}

CFormulaBlockPool::Slab* CFormulaBlockPool::SlabOf(const void* block) {
  // Blocks mostly go in the order they came, a slab's after each other.
  const auto* at = static_cast<const unsigned char*>(block);
  const auto holds = [at](const Slab* slab) {
    const auto* start = reinterpret_cast<const unsigned char*>(slab);
    return at >= start && at < start + slab->bytes;
  };
  if (m_LastFound != nullptr && holds(m_LastFound)) return m_LastFound;
  auto after = std::upper_bound(m_Slabs.begin(), m_Slabs.end(), at, [](const unsigned char* wanted, const Slab* slab) {
    return std::less<const void*>()(wanted, slab);
  });
  m_LastFound = *(after - 1);
  return m_LastFound;
}

void CFormulaBlockPool::NewSlab() {
  static_assert(sizeof(Slab) % kGrain == 0, "blocks after a slab's header keep their alignment");
  // Room in the list first: nothing can fail once the slab is made.
  m_Slabs.reserve(m_Slabs.size() + 1);
  const std::size_t bytes = m_NextSlabBytes;
  auto* slab = ::new (::operator new(bytes)) Slab;
  slab->bytes = bytes;
  slab->next = reinterpret_cast<unsigned char*>(slab) + sizeof(Slab);
  slab->end = reinterpret_cast<unsigned char*>(slab) + bytes;
  MarkUnused(slab->next, static_cast<std::size_t>(slab->end - slab->next));
  m_Slabs.insert(std::upper_bound(m_Slabs.begin(), m_Slabs.end(), slab, std::less<const Slab*>()), slab);
  m_HeldBytes += bytes;
  if (m_NextSlabBytes < kLargestSlab) m_NextSlabBytes *= 2;
  // What is left of the last slab stays unused: less than the largest
  // block, and the slab goes back once its blocks have.
  m_Cutting = slab;
}

void CFormulaBlockPool::LinkWithFree(Slab* slab, std::size_t size) {
  slab->previousWithFree[size] = nullptr;
  slab->nextWithFree[size] = m_WithFree[size];
  if (m_WithFree[size] != nullptr) m_WithFree[size]->previousWithFree[size] = slab;
  m_WithFree[size] = slab;
}

void CFormulaBlockPool::UnlinkWithFree(Slab* slab, std::size_t size) {
  if (slab->previousWithFree[size] != nullptr)
    slab->previousWithFree[size]->nextWithFree[size] = slab->nextWithFree[size];
  else
    m_WithFree[size] = slab->nextWithFree[size];
  if (slab->nextWithFree[size] != nullptr)
    slab->nextWithFree[size]->previousWithFree[size] = slab->previousWithFree[size];
  slab->previousWithFree[size] = nullptr;
  slab->nextWithFree[size] = nullptr;
}

void CFormulaBlockPool::Empty(Slab* slab) {
  for (std::size_t size = 1; size < kClasses; ++size) {
    if (slab->free[size] == nullptr) continue;
    UnlinkWithFree(slab, size);
    slab->free[size] = nullptr;
  }
  if (slab == m_Cutting) {
    // Kept, cut again from its start: a formula compiled and freed over
    // and over would otherwise take and give back a slab each time.
    slab->next = reinterpret_cast<unsigned char*>(slab) + sizeof(Slab);
    return;
  }
  if (slab == m_LastFound) m_LastFound = nullptr;
  m_Slabs.erase(std::lower_bound(m_Slabs.begin(), m_Slabs.end(), slab, std::less<const Slab*>()));
  m_HeldBytes -= slab->bytes;
  MarkUsed(slab, slab->bytes);
  slab->~Slab();
  ::operator delete(static_cast<void*>(slab));
}
