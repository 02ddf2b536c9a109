// The seam of a page that formulas and map objects call: its root group,
// its object ids and its reference registry; the page itself completes it.
#pragma once

class CMapObject;
class CReferenceRegistry;

class CMapPage {
 public:
  virtual ~CMapPage() = default;
  // The group that holds the page's top-level objects (object id 0).
  virtual CMapObject* GetRootGroup() const = 0;
  // The highest object id handed out on the page.
  virtual int GetHighestObjectId() const = 0;
  virtual int NewObjectId() = 0;
  virtual CReferenceRegistry* GetRegistry() = 0;
};
