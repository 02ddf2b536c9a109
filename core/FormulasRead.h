// How many cells have been read with a formula: what reads a page takes the
// difference across it to size the page's dependency graph at once.
#pragma once

#include <cstddef>

// Counts on the calling thread only, so that a read elsewhere does not
// change what a reader sees across its own read.
std::size_t FormulasReadOnThisThread();
