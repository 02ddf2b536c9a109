// How the program's heap is run: set once at start, before the first
// document is opened, and worked back to the system after a close.
#pragma once

// Closing a large map frees millions of small blocks. The C library keeps
// small freed blocks apart in "fast" lists and merges them again whenever a
// large free area forms, which during such a close happens over and over
// and took most of its time; without those lists each block is merged with
// its neighbours as it is freed. Opening and editing cost the same either
// way.
//
// Opening a large map also touches hundreds of megabytes of small blocks
// for the first time: in 4 KB pages, page faults and address-translation
// misses took about half of the open. The C library backs its heap with huge
// pages only when its start-up settings say so, so the first call starts the
// process again, once, with that setting added to GLIBC_TUNABLES; the
// restarted process gives the environment back as it was, so nothing it
// starts inherits the setting. A user's own choice of the setting, a system
// without huge pages and a failed restart leave the process as it is.
//
// Does nothing where the C library offers no such settings, or where a
// sanitizer runs the heap.
void TuneHeapForLargeDocuments();

// Closing a map gives its blocks back to the heap, not to the system: after
// a 10,000-topic map the process kept some 330 MB it no longer used, and
// working the heap's free pages back takes tens of milliseconds. So closing
// a document only asks for it, and the program's idle turn does it, once,
// after the windows have caught up. Does nothing where the C library offers
// no way to, or where a sanitizer runs the heap.
void ReturnFreedHeapSoon();
// True when it was asked for since the last time, and done now.
bool ReturnFreedHeapIfAsked();
