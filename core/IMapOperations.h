// What the model and the document ask of the document's map-operations
// controller; the structure layer above them implements it.
#pragma once

class CMapObject;
class CPageContext;

class IMapOperations {
 public:
  virtual ~IMapOperations() = default;
  // Takes object out of its parent's child list and tells the views; with
  // keepForUndo 0 the object is destroyed or kept for undo as the open step
  // decides. object must not be used afterwards.
  virtual void DetachTopic(CMapObject* object, int keepForUndo) = 0;
  // Numbers the topics under every central theme; with recordUndo 0
  // nothing is recorded, otherwise the reverse (136) joins the open step.
  virtual void UpdateAutoNumbering(int recordUndo) = 0;
  // Takes the numbers off again; with recordUndo non-zero 135 is recorded.
  virtual void RemoveAutoNumbering(int recordUndo) = 0;
  // The number object a topic's auto-number mark is made from; null when
  // there is none to clone.
  virtual const CMapObject* GetAutoNumberTemplate() { return nullptr; }
  // The page context the outline exports lay pages out with.
  virtual void SetPageContext(CPageContext* context) {}
};
