// Memory for a page's dependency graph: hundreds of thousands of small
// blocks (nodes, reader lists, index entries) made while a map opens and
// handed back all at once when the page goes. Small blocks are cut from
// large slabs and kept, once given back, in a list for their size, so that
// taking or giving one is a few instructions; the standard pool resource
// spent more on its bookkeeping than the graph did on its own work.
#pragma once

#include <cstddef>
#include <memory_resource>

class CBlockPool : public std::pmr::memory_resource {
 public:
  CBlockPool() = default;
  CBlockPool(const CBlockPool&) = delete;
  CBlockPool& operator=(const CBlockPool&) = delete;
  // Every block goes with the pool, given back or not.
  ~CBlockPool() override;

  // Blocks up to this size come from the slabs; larger ones have a block
  // of their own.
  static constexpr std::size_t kLargestPooled = 512;
  // Pooled blocks are multiples of this, and aligned to it.
  static constexpr std::size_t kGrain = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;

  // The bytes the pool holds from the system, slabs and large blocks; for
  // tests and measurements.
  std::size_t HeldBytes() const { return m_HeldBytes; }

 protected:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Slab {
    Slab* next;
  };
  // Before each large block, linked both ways so that giving it back
  // costs the same however many there are.
  struct alignas(std::max_align_t) LargeHeader {
    LargeHeader* previous;
    LargeHeader* next;
    std::size_t bytes;
    std::size_t alignment;
  };
  static constexpr std::size_t kClasses = kLargestPooled / kGrain + 1;
  static bool IsPooled(std::size_t bytes, std::size_t alignment) {
    return bytes <= kLargestPooled && alignment <= kGrain;
  }
  static std::size_t ClassOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain; }
  void* CutFromSlab(std::size_t bytes);
  void* AllocateLarge(std::size_t bytes, std::size_t alignment);
  // alignment is the one the block was made with, as the caller gives it back.
  void DeallocateLarge(void* block, std::size_t alignment);
  static std::size_t LargeHeaderBytes(std::size_t alignment);

  FreeBlock* m_Free[kClasses] = {};
  unsigned char* m_Next = nullptr;
  unsigned char* m_End = nullptr;
  Slab* m_Slabs = nullptr;
  // Slabs grow with the graph, so that a small page takes little and a
  // large one few slabs.
  std::size_t m_NextSlabBytes = 4096;
  LargeHeader* m_Large = nullptr;
  std::size_t m_HeldBytes = 0;
};
