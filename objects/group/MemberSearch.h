// Finding an object's place among its group's members without a walk of
// the whole list each time.
#pragma once

class CMapObject;

// The index of member among group's members, -1 when the group does not
// list it. The search starts where the last search in the same group found
// its member and widens from there: undo steps, deletions and reinsertions
// take or put back one neighbour after another, so each finds its member a
// step or two away. Any list is searched whole before -1 is answered.
int FindMemberIndex(const CMapObject* group, const CMapObject* member);

// Whether object is container or lies below it, following the owning
// groups up from object and confirming each step in the group's list; an
// object whose owning groups do not lead to container is looked for by a
// walk of container.
bool ContainsObject(const CMapObject* container, const CMapObject* object);
