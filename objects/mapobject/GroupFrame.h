// A point between an owning group's frame and the page; without a group
// (an object at page level) the two are the same.
#pragma once

#include "core/CDoublePoint.h"
#include "objects/mapobject/CMapObject.h"

inline CDoublePoint GroupToPage(const CMapObject* group, const CDoublePoint& point) {
  CDoublePoint page = point;
  if (group != nullptr) group->LocalToWorld(&page, point);
  return page;
}

inline CDoublePoint PageToGroup(const CMapObject* group, const CDoublePoint& page) {
  CDoublePoint point = page;
  if (group != nullptr) group->WorldToLocal(&point, page);
  return point;
}
