// The bounds of every group below an object as a walk of all members gives
// them, computed without writing anything, to hold a page's gathered
// bounds against.
#pragma once

#include <cstring>
#include <sstream>
#include <string>

#include "objects/group/CGroupObject.h"

namespace bounds_walk {

inline bool SameBits(const CDoublePoint& a, const CDoublePoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Adds object to the box as UnionBounds does; for a group, the members'
// union (or, with none but guides, the frame's corners) is checked against
// what the group stores, and each group that differs is written to
// mismatches.
inline void Walk(CMapObject* object, CDoublePoint& minimum, CDoublePoint& maximum, bool& first,
                 std::string& mismatches) {
  auto* group = dynamic_cast<CGroupObject*>(object);
  CDoublePoint low = object->m_BoundsCorner1;
  CDoublePoint high = object->m_BoundsCorner2;
  bool none = false;
  if (group != nullptr) {
    none = true;
    for (int i = group->GetMemberCount() - 1; i >= 0; --i) {
      CMapObject* member = group->GetMember(i);
      if (member->GetType() != 4) Walk(member, low, high, none, mismatches);
    }
    if (none) group->GetCornerBounds(&group->m_WorldTransform, &low, &high);
    if (!SameBits(low, group->m_BoundsCorner1) || !SameBits(high, group->m_BoundsCorner2)) {
      std::ostringstream text;
      text << "group " << group->GetObjectId() << " stores (" << group->m_BoundsCorner1.x << ", "
           << group->m_BoundsCorner1.y << ")-(" << group->m_BoundsCorner2.x << ", " << group->m_BoundsCorner2.y
           << "), the walk gives (" << low.x << ", " << low.y << ")-(" << high.x << ", " << high.y << "); ";
      mismatches += text.str();
    }
    if (none) return;
  }
  if (first) {
    minimum = low;
    maximum = high;
    first = false;
    return;
  }
  // A group adds its low corner to the lower edges and its high one to the
  // upper; so does any other object on an axis where its corners are in
  // order, and on any other axis it adds both corners to each edge.
  const auto add = [group](double from, double to, double& lower, double& upper) {
    if (group != nullptr || from <= to) {
      if (from < lower) lower = from;
      if (to > upper) upper = to;
      return;
    }
    for (const double value : {from, to}) {
      if (value < lower) lower = value;
      if (value > upper) upper = value;
    }
  };
  add(low.x, high.x, minimum.x, maximum.x);
  add(low.y, high.y, minimum.y, maximum.y);
}

// Empty when every group below root stores what the walk gives.
inline std::string Mismatches(CMapObject* root) {
  CDoublePoint low;
  CDoublePoint high;
  bool first = true;
  std::string mismatches;
  Walk(root, low, high, first, mismatches);
  return mismatches;
}

}  // namespace bounds_walk
