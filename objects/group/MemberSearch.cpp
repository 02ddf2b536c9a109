// Finding an object's place among its group's members without a walk of
// the whole list each time.
#include "objects/group/MemberSearch.h"

#include "objects/mapobject/CMapObject.h"

namespace {

// Where the last search found its member, and in which group. Only a
// starting point: a stale one costs a longer search, never a wrong answer.
thread_local const CMapObject* g_lastGroup = nullptr;
thread_local int g_lastIndex = 0;

}  // namespace

int FindMemberIndex(const CMapObject* group, const CMapObject* member) {
  if (group == nullptr) return -1;
  const int count = group->GetMemberCount();
  if (count <= 0) return -1;
  int hint = group == g_lastGroup ? g_lastIndex : 0;
  if (hint < 0 || hint >= count) hint = count - 1;
  int found = -1;
  for (int distance = 0; found < 0; ++distance) {
    const int after = hint + distance;
    const int before = hint - distance;
    if (after >= count && before < 0) break;
    if (after < count && group->GetMember(after) == member)
      found = after;
    else if (distance > 0 && before >= 0 && group->GetMember(before) == member)
      found = before;
  }
  if (found >= 0) {
    g_lastGroup = group;
    g_lastIndex = found;
  }
  return found;
}

bool ContainsObject(const CMapObject* container, const CMapObject* object) {
  if (container == nullptr || object == nullptr) return false;
  const CMapObject* member = object;
  // A damaged file can make an owning-group chain loop; the walk below
  // answers then.
  for (int depth = 0; depth < 100000; ++depth) {
    if (member == container) return true;
    const CMapObject* group = member->GetOwningGroup();
    if (group == nullptr || FindMemberIndex(group, member) < 0) break;
    member = group;
  }
  return container->IsOrContains(object);
}
