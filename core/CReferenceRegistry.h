// The seam of a page's reference registry that formulas and cells call;
// the registry and its recalculation complete it.
#pragma once

class CCell;
class CMapObject;

class CReferenceRegistry {
 public:
  virtual ~CReferenceRegistry() = default;
  // Makes dependent (of dependentObject) a dependent of source; a pair that
  // is there already is kept once.
  virtual void RegisterReference(CCell* source, CMapObject* sourceObject, CCell* dependent,
                                 CMapObject* dependentObject) = 0;
  // Removes the cell from the dependents of every cell it read.
  virtual void UnregisterReferencesOf(CCell* dependent) = 0;
};
