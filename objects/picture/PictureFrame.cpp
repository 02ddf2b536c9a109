// The box behaviour shared by the raster and the vector picture.
#include "objects/picture/PictureFrame.h"

#include "core/CDoublePoint.h"
#include "core/CPointTransform.h"
#include "objects/mapobject/CMapObject.h"

namespace PictureFrame {

void ApplyNaturalSize(CMapObject& picture, double width, double height, const CDoublePoint* pin) {}

int GetBoundingBox(CMapObject& picture, const CPointTransform* parent, CDoublePoint* minCorner,
                   CDoublePoint* maxCorner) {
  return 1;
}

CMapObject* HitTestBounds(CMapObject& picture, const CDoublePoint* point, int mode) { return nullptr; }

int HitTestResizeHandle(CMapObject& picture, double x, double y, int* result, int store) { return 0; }

}  // namespace PictureFrame
