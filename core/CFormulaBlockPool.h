// Memory for compiled formulas. A map compiles dozens of formulas for each
// of its topics, each one block of a few dozen bytes, and the allocator's
// header and rounding added a seventh to every one of them. Blocks are cut
// from slabs in the order they are asked for, so that the formulas of one
// object lie together, and a block given back serves the next of its size.
// A slab whose blocks have all come back goes back to the system at once,
// so that closing a map gives back what its formulas held, however many
// other maps stay open.
//
// Formulas are compiled and freed on the program's main thread only, as
// cells are: the pool takes no lock.
#pragma once

#include <cstddef>
#include <vector>

class CFormulaBlockPool {
 public:
  CFormulaBlockPool() = default;
  CFormulaBlockPool(const CFormulaBlockPool&) = delete;
  CFormulaBlockPool& operator=(const CFormulaBlockPool&) = delete;
  // Every slab goes with the pool, its blocks given back or not.
  ~CFormulaBlockPool();

  // The pool of every compiled formula. It is never destroyed: formulas
  // held by other statics may be freed after it would have been.
  static CFormulaBlockPool& Formulas();

  // Blocks up to this size come from the slabs; a larger one is better
  // off with a block of its own.
  static constexpr std::size_t kLargestPooled = 512;
  // Blocks are multiples of this, and aligned to it.
  static constexpr std::size_t kGrain = 8;
  // Whether a block of bytes is taken from the pool. A pool that serves no
  // more leaves its blocks to be given back as they come; for comparing
  // formulas with blocks of their own.
  bool Serves(std::size_t bytes) const { return m_Serving && bytes <= kLargestPooled; }
  void SetServing(bool serving) { m_Serving = serving; }

  // A block of bytes, at most kLargestPooled. Throws std::bad_alloc when
  // no slab can be had.
  void* Allocate(std::size_t bytes);
  // Gives back a block that Allocate made with the same bytes.
  void Free(void* block, std::size_t bytes);

  // For tests and measurements: what the pool holds from the system, its
  // slabs, and the blocks not given back.
  std::size_t HeldBytes() const { return m_HeldBytes; }
  std::size_t SlabCount() const { return m_Slabs.size(); }
  std::size_t LiveBlocks() const { return m_LiveBlocks; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  static constexpr std::size_t kClasses = kLargestPooled / kGrain + 1;
  // Each slab keeps the blocks given back to it by size, and is listed,
  // for each size it has one of, among the slabs a block of that size can
  // be taken from: giving back a slab then leaves nothing pointing into it
  // but its own lists.
  struct Slab {
    std::size_t bytes;
    std::size_t live = 0;
    unsigned char* next;
    unsigned char* end;
    FreeBlock* free[kClasses] = {};
    Slab* previousWithFree[kClasses] = {};
    Slab* nextWithFree[kClasses] = {};
  };
  static std::size_t ClassOf(std::size_t bytes) { return bytes < kGrain ? 1 : (bytes + kGrain - 1) / kGrain; }
  Slab* SlabOf(const void* block);
  void NewSlab();
  void LinkWithFree(Slab* slab, std::size_t size);
  void UnlinkWithFree(Slab* slab, std::size_t size);
  // A slab with no live block: out of every list, and back to the system
  // unless it is the one blocks are cut from.
  void Empty(Slab* slab);

  // Ordered by address, for finding a block's slab.
  std::vector<Slab*> m_Slabs;
  Slab* m_Cutting = nullptr;
  Slab* m_LastFound = nullptr;
  Slab* m_WithFree[kClasses] = {};
  // Slabs grow with the formulas, so that a small document takes little
  // and a large one few slabs.
  std::size_t m_NextSlabBytes = std::size_t{64} << 10;
  std::size_t m_HeldBytes = 0;
  std::size_t m_LiveBlocks = 0;
  bool m_Serving = true;
};
