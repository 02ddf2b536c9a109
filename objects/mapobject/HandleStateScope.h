// The handle state a group brings up to date for every object below it
// before it repaints their areas, so that each of them does not work it out
// again for its own area.
#pragma once

class CMapObject;

// Whether InvalidateArea adds anything for object (and so brings its handle
// state up to date first): it is on a page and has bounds.
bool RepaintsItsArea(const CMapObject& object);

// While alive, InvalidateArea of an object below group takes its handle
// state as current: group's UpdateHandleState has just run for all of them.
// Objects not below group are unaffected; a null group leaves an enclosing
// scope as it is.
class CHandleStateCurrentBelow {
 public:
  explicit CHandleStateCurrentBelow(const CMapObject* group);
  ~CHandleStateCurrentBelow();
  CHandleStateCurrentBelow(const CHandleStateCurrentBelow&) = delete;
  CHandleStateCurrentBelow& operator=(const CHandleStateCurrentBelow&) = delete;

  // Whether object lies below the group of an open scope.
  static bool Covers(const CMapObject& object);

 private:
  const CMapObject* m_pPrevious;
};
