// How the program's heap is run, set once at start, before the first
// document is opened.
#pragma once

#include <string>

// Closing a large map frees millions of small blocks. The C library keeps
// small freed blocks apart in "fast" lists and merges them again whenever a
// large free area forms, which during such a close happens over and over
// and took most of its time; without those lists each block is merged with
// its neighbours as it is freed. Opening and editing cost the same either
// way. Does nothing where the C library offers no such setting.
void TuneHeapForLargeDocuments();

// Opening a large map touches hundreds of megabytes of new heap. Where the
// system hands out memory in 4 KB pages only on first touch, each page
// costs a fault, and on a virtual machine a costly one; on 2 MB pages the
// faults are a few hundred times fewer and the address translation cheaper.
// The C library puts its heap on such pages only when the environment asks
// before the program starts (the GLIBC_TUNABLES setting glibc.malloc.hugetlb),
// so this starts the program once more with the setting added and answers
// only where that was not done: already done, asked otherwise by the user's
// own setting, or not possible. In the new start the environment is given
// back as it was, so that programs started from ours inherit none of it.
// Call it first in main, before any thread is made.
void StartWithHeapOnHugePages(char** argv);

// The GLIBC_TUNABLES value that adds the heap on huge pages to current (null
// when the environment holds none); empty when current names the setting
// already, which is then left as the user gave it.
std::string TunablesWithHeapOnHugePages(const char* current);
