// How the program's heap is run, set once at start, before the first
// document is opened.
#pragma once

// Closing a large map frees millions of small blocks. The C library keeps
// small freed blocks apart in "fast" lists and merges them again whenever a
// large free area forms, which during such a close happens over and over
// and took most of its time; without those lists each block is merged with
// its neighbours as it is freed. Opening and editing cost the same either
// way. Does nothing where the C library offers no such setting.
void TuneHeapForLargeDocuments();
