// Lookup in the installed resource tables.
#include "platform/shell/Resources.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/base/StringTable.h"

namespace {
std::atomic<const ResourceTables*> g_tables{nullptr};
}

void AfxSetResourceTables(const ResourceTables* tables) {
  g_tables.store(tables);
  AfxSetStringTableLookup(tables ? &AfxFindResourceString : nullptr);
}

const char* AfxFindResourceString(UINT id) {
  const ResourceTables* tables = g_tables.load();
  if (!tables || !tables->strings) return nullptr;
  const ResourceString* first = tables->strings;
  const ResourceString* last = first + tables->stringCount;
  const ResourceString* found =
      std::lower_bound(first, last, id, [](const ResourceString& s, UINT wanted) { return s.id < wanted; });
  return found != last && found->id == id ? found->text : nullptr;
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  const char* text = AfxFindResourceString(id);
  const size_t length = text ? std::min(std::strlen(text), static_cast<size_t>(bufferMax - 1)) : 0;
  if (length > 0) std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
