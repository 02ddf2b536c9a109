// What the model asks of the document's map-operations controller, which
// the structure subsystem implements.
#pragma once

class CMapObject;

class IMapOperations {
 public:
  virtual ~IMapOperations() = default;
  // Takes object out of its parent's child list and tells the views; with
  // keepForUndo 0 the object is destroyed or kept for undo as the open step
  // decides. object must not be used afterwards.
  virtual void DetachTopic(CMapObject* object, int keepForUndo) = 0;
};
