// The seam of the page context through which model code reaches the
// current page, its registry and the drawing; the page context completes it.
#pragma once

#include "core/CFormulaEngine.h"

class CCell;
class CDrawing;
class CMapObject;
class CMapPage;

class CPageContext {
 public:
  virtual ~CPageContext() = default;
  // Null while no page is current.
  virtual CMapPage* GetCurrentPage() const = 0;
  virtual CDrawing* GetDrawing() const = 0;
  // The pairs of old and new object ids while objects are duplicated or
  // pasted; null otherwise.
  virtual const CObjectIdCopyTable* GetCopyTable() const = 0;
  // Drops the references that the cell's formula registered, in the
  // registry of the page that holds the object.
  virtual void UnregisterReferencesOf(CCell* cell, CMapObject* object) = 0;
  // Reports a changed cell to the batch under way.
  virtual int CellChanged(CCell* cell, CMapObject* object) = 0;
  virtual void AddFreeId(int id, CMapObject* object) = 0;
  virtual void RemoveFreeId(int id, CMapObject* object) = 0;
};
