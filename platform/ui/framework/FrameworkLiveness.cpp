// The set of framework window objects alive now.
#include "platform/ui/framework/FrameworkLiveness.h"

#include <unordered_set>

namespace {
// Keeps bare addresses in one function-local set, built on first use; they are only compared,
// never dereferenced, so a deleted object can be asked about.
std::unordered_set<const void*>& Alive() {
  static std::unordered_set<const void*> objects;
  return objects;
}
}  // namespace

void AfxNoteWindowObjectAlive(const void* object) { Alive().insert(object); }
void AfxNoteWindowObjectGone(const void* object) { Alive().erase(object); }
bool AfxIsWindowObjectAlive(const void* object) { return Alive().count(object) != 0; }
