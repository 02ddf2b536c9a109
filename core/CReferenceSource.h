// A cell a formula reads, as the compiler collects it and the page's
// reference registry takes it.
#pragma once

class CCell;
class CMapObject;

struct CReferenceSource {
  // The object that owns the cell; null for the drawing's own cells.
  CMapObject* object;
  CCell* cell;
};
