// The handle table behind GlobalAlloc and friends.
#include "platform/base/GlobalMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// A handle packs (index + 1) into the low half of a pointer-sized value and
// the slot's generation into the high half, so a freed slot's old handles
// stop matching once the slot is reused.
constexpr unsigned kIndexBits = sizeof(std::uintptr_t) * 4;
constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << kIndexBits) - 1;
constexpr std::uintptr_t kGenerationMask = ~std::uintptr_t{0} >> kIndexBits;

struct Block {
  void* data = nullptr;
  SIZE_T size = 0;
  std::uintptr_t generation = 0;
  UINT lockCount = 0;
  bool moveable = false;
  bool live = false;
};

struct Table {
  std::mutex mutex;
  std::vector<Block> blocks;
  std::vector<std::size_t> freeSlots;
};

// Never destroyed: objects with static storage (the application object
// among them) free their blocks when they go, which may be after this
// file's own statics would have been destroyed.
Table& Blocks() {
  static Table* table = new Table;
  return *table;
}

// Never a null pointer, so that a zero-size block can still be locked.
void* Allocate(SIZE_T bytes, bool zeroed) {
  const SIZE_T n = bytes ? bytes : 1;
  return zeroed ? std::calloc(n, 1) : std::malloc(n);
}

HGLOBAL MakeHandle(std::size_t index, std::uintptr_t generation) {
  return reinterpret_cast<HGLOBAL>((generation << kIndexBits) | (index + 1));
}

// The live block a handle names, or nullptr. Call with Blocks().mutex held.
Block* Find(HGLOBAL handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  const std::uintptr_t slot = value & kIndexMask;
  if (slot == 0 || slot > Blocks().blocks.size()) return nullptr;
  Block& block = Blocks().blocks[slot - 1];
  if (!block.live || (block.generation & kGenerationMask) != value >> kIndexBits) return nullptr;
  return &block;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (bytes > kGlobalMemoryMaxSize) return nullptr;
  void* data = Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!data) return nullptr;
  std::lock_guard lock(Blocks().mutex);
  std::size_t index;
  if (!Blocks().freeSlots.empty()) {
    index = Blocks().freeSlots.back();
    Blocks().freeSlots.pop_back();
  } else if (Blocks().blocks.size() < kIndexMask) {
    index = Blocks().blocks.size();
    Blocks().blocks.emplace_back();
  } else {
    std::free(data);
    return nullptr;
  }
  Block& block = Blocks().blocks[index];
  block.data = data;
  block.size = bytes;
  block.lockCount = 0;
  block.moveable = (flags & GMEM_MOVEABLE) != 0;
  block.live = true;
  return MakeHandle(index, block.generation);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
  std::lock_guard lock(Blocks().mutex);
  Block* block = Find(handle);
  if (!block) return nullptr;
  if (flags & GMEM_MODIFY) {
    block->moveable = (flags & GMEM_MOVEABLE) != 0;
    return handle;
  }
  if (block->lockCount > 0 || bytes > kGlobalMemoryMaxSize) return nullptr;
  void* data = std::realloc(block->data, bytes ? bytes : 1);
  if (!data) return nullptr;
  if ((flags & GMEM_ZEROINIT) && bytes > block->size)
    std::memset(static_cast<char*>(data) + block->size, 0, bytes - block->size);
  block->data = data;
  block->size = bytes;
  return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
  std::lock_guard lock(Blocks().mutex);
  Block* block = Find(handle);
  if (!block) return nullptr;
  if (block->moveable) ++block->lockCount;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  std::lock_guard lock(Blocks().mutex);
  Block* block = Find(handle);
  if (!block || block->lockCount == 0) return FALSE;
  --block->lockCount;
  return block->lockCount > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  std::lock_guard lock(Blocks().mutex);
  const Block* block = Find(handle);
  return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  std::lock_guard lock(Blocks().mutex);
  Block* block = Find(handle);
  if (!block) return handle;
  std::free(block->data);
  *block = Block{.generation = block->generation + 1};
  Blocks().freeSlots.push_back(static_cast<std::size_t>(block - Blocks().blocks.data()));
  return nullptr;
}

UINT GlobalFlags(HGLOBAL handle) {
  std::lock_guard lock(Blocks().mutex);
  const Block* block = Find(handle);
  if (!block) return GMEM_INVALID_HANDLE;
  return block->lockCount < GMEM_LOCKCOUNT ? block->lockCount : GMEM_LOCKCOUNT;
}
