// How the program's heap is run, set once at start, before the first
// document is opened.
#pragma once

#include <cstddef>

// Closing a large map frees millions of small blocks. The C library keeps
// small freed blocks apart in "fast" lists and merges them again whenever a
// large free area forms, which during such a close happens over and over
// and took most of its time; without those lists each block is merged with
// its neighbours as it is freed. Opening and editing cost the same either
// way. Does nothing where the C library offers no such setting.
void TuneHeapForLargeDocuments();

// Slabs for the program's own allocators that fill with a large map: a
// piece of kHugePageSlabBytes aligned to its size, which the system is
// asked to back with one huge page, so that filling it costs one page
// fault instead of 512 and one address-translation entry covers it. Once
// touched, the whole piece is resident. Null where the system gives no
// such memory; the caller then takes its slab from the heap.
constexpr std::size_t kHugePageSlabBytes = std::size_t{2} << 20;
void* TakeHugePageSlab();
// Gives back a slab TakeHugePageSlab made.
void GiveBackHugePageSlab(void* slab);
