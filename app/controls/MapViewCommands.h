// What the application's new-map commands ask of a document's map view:
// the map view implements this beside the document's view interface, and
// the application finds it through the document's map view.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CMapObject;
class CTopicTree;

class IMapViewCommands {
 public:
  virtual ~IMapViewCommands() = default;
  // Imports the picture file onto the view's page, centred, and shows the
  // whole map. kind: 1 BMP, 2 WMF, 3 EMF, 4 JPEG or GIF, 5 PICT, 6 VSD,
  // 8 TIFF, 9 PNG, 10 TGA. FALSE when nothing was placed.
  virtual BOOL PlacePictureFile(const CString& path, int kind) = 0;
  // The central theme among the selection, else the first one on the page;
  // a new one when there is none and create is set; null otherwise.
  virtual CMapObject* FindOrCreateCentralTheme(BOOL create) = 0;
  // Deletes the page's top-level objects without undo; locked ones stay.
  virtual void ClearPage() = 0;
  // Builds the map of the tree on the page, lays it out and shows it whole.
  virtual void GenerateMap(CTopicTree* tree, int flag) = 0;
};
