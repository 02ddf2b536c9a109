// The installed string-table lookup behind CString::LoadString.
#include "platform/base/StringTable.h"

#include <atomic>

namespace {
// Keeps one process-wide lookup pointer in an atomic, so threads can swap and read it without a
// lock.
std::atomic<StringTableLookup> g_lookup{nullptr};
}

StringTableLookup AfxSetStringTableLookup(StringTableLookup lookup) { return g_lookup.exchange(lookup); }

const char* AfxFindString(UINT id) {
  const StringTableLookup lookup = g_lookup.load();
  return lookup ? lookup(id) : nullptr;
}
