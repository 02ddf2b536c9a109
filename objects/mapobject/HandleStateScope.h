// What a group's repaint has already done for the objects below it: their
// handle state brought up to date before it repaints their areas, and their
// areas added before the group's updates, so that neither is worked out
// again for each of them.
#pragma once

class CMapObject;

// Whether InvalidateArea adds anything for object (and so brings its handle
// state up to date first): it is on a page and has bounds.
bool RepaintsItsArea(const CMapObject& object);

// Asks the memory early for the lines of object that its repaint and its
// handle state read (extent, bounds, frame, shape points, cells, flags),
// so that a walk of the objects below a group waits for them together
// rather than one after another. Changes nothing.
void ReadAheadForRepaint(const CMapObject& object);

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

// While alive, the area of every object below group as it was before
// group's updates is in the dirty rectangle: group's repaint before its
// updates added them, and nothing has been painted since, as group's
// members carry out their own updates. A null group leaves an enclosing
// scope as it is.
class CAreasAddedBelow {
 public:
  explicit CAreasAddedBelow(const CMapObject* group);
  ~CAreasAddedBelow();
  CAreasAddedBelow(const CAreasAddedBelow&) = delete;
  CAreasAddedBelow& operator=(const CAreasAddedBelow&) = delete;

  // Whether object lies below the group of an open scope.
  static bool Covers(const CMapObject& object);

 private:
  const CMapObject* m_pPrevious;
};
