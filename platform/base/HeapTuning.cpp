#include "platform/base/HeapTuning.h"

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSIVO_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TESSIVO_LEAK_CHECKED 1
#endif
#if defined(TESSIVO_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

void TuneHeapForLargeDocuments() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
#endif
}

void* TakeHugePageSlab() {
#if defined(__linux__)
  // Twice the size, so that an aligned piece lies within; the rest goes
  // back at once.
  const std::size_t mapped = 2 * kHugePageSlabBytes;
  void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(region);
  const std::uintptr_t aligned = (start + kHugePageSlabBytes - 1) & ~(std::uintptr_t{kHugePageSlabBytes} - 1);
  if (aligned > start) munmap(region, aligned - start);
  const std::uintptr_t end = aligned + kHugePageSlabBytes;
  if (start + mapped > end) munmap(reinterpret_cast<void*>(end), start + mapped - end);
  auto* slab = reinterpret_cast<void*>(aligned);
  // Without huge pages (switched off, or none free) the slab is made of
  // ordinary pages, as a heap block would be.
  madvise(slab, kHugePageSlabBytes, MADV_HUGEPAGE);
#if defined(TESSIVO_LEAK_CHECKED)
  // What the slab's blocks point to stays reachable for the leak checker.
  __lsan_register_root_region(slab, kHugePageSlabBytes);
#endif
  return slab;
#else
  return nullptr;
#endif
}

void GiveBackHugePageSlab(void* slab) {
#if defined(__linux__)
  if (slab == nullptr) return;
#if defined(TESSIVO_LEAK_CHECKED)
  __lsan_unregister_root_region(slab, kHugePageSlabBytes);
#endif
  munmap(slab, kHugePageSlabBytes);
#else
  (void)slab;
#endif
}
