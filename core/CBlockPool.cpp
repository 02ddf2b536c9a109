/*
 * Serves small requests from a free list per size, or from a slab when that list is empty;
 * requests over 512 bytes, or aligned beyond the grain, get an allocation of their own behind a
 * linked header. A small block given back joins its list and its slab stays held until the pool is
 * destroyed, while a large one is deleted at once. Nothing here locks, so calls on one pool must
 * not overlap.
 */
#include "core/CBlockPool.h"

#include <new>

namespace {
// A slab grows to this and stays so: larger ones would only leave more of
// the last one unused.
constexpr std::size_t kLargestSlab = std::size_t{1} << 20;
}  // namespace

// Frees memory only: no destructor runs for objects still in the blocks. Each link is read before
// its holder is freed.
CBlockPool::~CBlockPool() {
  while (m_Slabs != nullptr) {
    Slab* slab = m_Slabs;
    m_Slabs = slab->next;
    ::operator delete(static_cast<void*>(slab));
  }
  while (m_Large != nullptr) {
    LargeHeader* header = m_Large;
    m_Large = header->next;
    if (header->alignment > alignof(std::max_align_t))
      ::operator delete(static_cast<void*>(header), std::align_val_t(header->alignment));
    else
      ::operator delete(static_cast<void*>(header));
  }
}

void* CBlockPool::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (bytes == 0) bytes = 1;
  if (!IsPooled(bytes, alignment)) return AllocateLarge(bytes, alignment);
  // With a grain of 8, 20 bytes give class 3, so 24 bytes are cut.
  const std::size_t size = ClassOf(bytes);
  if (FreeBlock* block = m_Free[size]) {
    m_Free[size] = block->next;
    return block;
  }
  return CutFromSlab(size * kGrain);
}

// bytes and alignment must be those of the allocation: they choose between pooled and large, and
// the list the block joins.
void CBlockPool::do_deallocate(void* block, std::size_t bytes, std::size_t alignment) {
  if (block == nullptr) return;
  if (bytes == 0) bytes = 1;
  if (!IsPooled(bytes, alignment)) {
    DeallocateLarge(block, alignment);
    return;
  }
  const std::size_t size = ClassOf(bytes);
  auto* freed = ::new (block) FreeBlock{m_Free[size]};
  m_Free[size] = freed;
}

void* CBlockPool::CutFromSlab(std::size_t bytes) {
  if (static_cast<std::size_t>(m_End - m_Next) < bytes) {
    // The slab's header keeps the blocks after it aligned to the grain.
    static_assert(sizeof(Slab) % kGrain == 0, "blocks after a slab's header keep their alignment");
    const std::size_t slabBytes = m_NextSlabBytes;
    // Allocated before any member changes, so a throw leaves the pool as it was.
    auto* slab = static_cast<Slab*>(::operator new(slabBytes));
    slab->next = m_Slabs;
    m_Slabs = slab;
    m_HeldBytes += slabBytes;
    // What is left of the old slab is handed out by size before it goes.
    while (static_cast<std::size_t>(m_End - m_Next) >= kGrain) {
      // The rest is shorter than the request, so under 512 bytes, and goes whole into one list:
      // with a grain of 8, 40 bytes left when 64 are asked for join class 5.
      const std::size_t size = ClassOf(static_cast<std::size_t>(m_End - m_Next) < kLargestPooled
                                           ? static_cast<std::size_t>(m_End - m_Next) / kGrain * kGrain
                                           : kLargestPooled);
      m_Free[size] = ::new (static_cast<void*>(m_Next)) FreeBlock{m_Free[size]};
      m_Next += size * kGrain;
    }
    m_Next = reinterpret_cast<unsigned char*>(slab) + sizeof(Slab);
    m_End = reinterpret_cast<unsigned char*>(slab) + slabBytes;
    if (m_NextSlabBytes < kLargestSlab) m_NextSlabBytes *= 2;
  }
  void* block = m_Next;
  m_Next += bytes;
  return block;
}

// The larger of the two, so that the block behind the header stays aligned.
std::size_t CBlockPool::LargeHeaderBytes(std::size_t alignment) {
  return alignment > sizeof(LargeHeader) ? alignment : sizeof(LargeHeader);
}

void* CBlockPool::AllocateLarge(std::size_t bytes, std::size_t alignment) {
  const std::size_t headerBytes = LargeHeaderBytes(alignment);
  // Without this the sum could wrap round to a small allocation for a huge request.
  if (bytes > static_cast<std::size_t>(-1) - headerBytes) throw std::bad_alloc();
  void* memory = alignment > alignof(std::max_align_t)
                     ? ::operator new(headerBytes + bytes, std::align_val_t(alignment))
                     : ::operator new(headerBytes + bytes);
  // The header sits at the start of the allocation, the block after it;
  // with a large alignment the header's room is the alignment itself.
  auto* header = ::new (memory) LargeHeader{nullptr, m_Large, bytes, alignment};
  if (m_Large != nullptr) m_Large->previous = header;
  m_Large = header;
  m_HeldBytes += headerBytes + bytes;
  return static_cast<unsigned char*>(memory) + headerBytes;
}

void CBlockPool::DeallocateLarge(void* block, std::size_t alignment) {
  auto* header = reinterpret_cast<LargeHeader*>(static_cast<unsigned char*>(block) - LargeHeaderBytes(alignment));
  if (header->previous != nullptr)
    header->previous->next = header->next;
  else
    m_Large = header->next;
  if (header->next != nullptr) header->next->previous = header->previous;
  // Takes off what AllocateLarge added, while the header can still be read.
  m_HeldBytes -= LargeHeaderBytes(alignment) + header->bytes;
  if (alignment > alignof(std::max_align_t))
    ::operator delete(static_cast<void*>(header), std::align_val_t(alignment));
  else
    ::operator delete(static_cast<void*>(header));
}
