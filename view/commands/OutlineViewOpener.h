// How the map view reaches the outline views of its document: the outline
// subsystem registers an opener when it starts; until then the map view
// opens no outline and its Outline command stays disabled.
#pragma once

class CMapObject;
class CPlexarDoc;
class IDocOutlineView;

class IOutlineViewOpener {
 public:
  virtual ~IOutlineViewOpener() = default;
  // A new outline frame for the document whose outline view shows the
  // theme, its first update done; null when no outline view came of it.
  virtual IDocOutlineView* OpenOutlineFrame(CPlexarDoc* document, CMapObject* theme) = 0;
  // Brings the frame that holds the outline view to the front.
  virtual void ActivateOutlineFrame(IDocOutlineView* view) = 0;
};

// Answers the opener registered before; null unregisters.
IOutlineViewOpener* SetOutlineViewOpener(IOutlineViewOpener* opener);
// Null while none is registered.
IOutlineViewOpener* GetOutlineViewOpener();
