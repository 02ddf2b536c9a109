// PictureFrame: the box behaviour that the raster and the vector picture
// share: sizing from the picture, bounds, the two hit tests and cloning.
// Both are boxes without geometry whose outline runs from the local point
// (0, 0) to (Width, Height); each class's operations call these.
#pragma once

class CMapObject;
class CPointTransform;
struct CDoublePoint;

namespace PictureFrame {

// Sizes the picture to its natural size (page units), never below one unit
// of the drawing scale, with the local pin in the middle; guarded Width,
// Height and pin cells keep their values. A null pin leaves GPinX and GPinY
// alone. Then the bounds, the handle positions and the repaint area follow.
void ApplyNaturalSize(CMapObject& picture, double width, double height, const CDoublePoint* pin);

// The four corners mapped through parent, widened by the shadow; 1.
int GetBoundingBox(CMapObject& picture, const CPointTransform* parent, CDoublePoint* minCorner,
                   CDoublePoint* maxCorner);

// A point (while the page's hit rectangle is empty) or a rectangle
// selection: the picture when hit, else null.
CMapObject* HitTestBounds(CMapObject& picture, const CDoublePoint* point, int mode);

// The resize handle within 5 local units of the page point (x, y) under the
// select tools and the size locks: 1 with result[0] the handle and result[1]
// the resize hit code, else 0. store keeps the handle as the hit part.
int HitTestResizeHandle(CMapObject& picture, double x, double y, int* result, int store);

// A new picture copying source, or null when construction or the copy
// throws (the half-made copy is deleted).
template <class Picture>
CMapObject* ClonePicture(const Picture& source);

}  // namespace PictureFrame

template <class Picture>
CMapObject* PictureFrame::ClonePicture(const Picture& source) {
  Picture* copy = nullptr;
  try {
    copy = new Picture();
    copy->CopyPicture(&source);
    return copy;
  } catch (...) {
    delete copy;
    return nullptr;
  }
}
