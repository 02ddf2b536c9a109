// CRasterPictureObject: a map object showing one bitmap stretched over its
// box, turned and mirrored with the object; made from BMP files, pasted or
// imported bitmaps and the importers' bitmap primitives.
#pragma once

#include "objects/mapobject/CMapObject.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CDC;
class CGdiObject;
class CVectorPrimitive;
struct CDoublePoint;

class CRasterPictureObject : public CMapObject {
 public:
  CRasterPictureObject();
  // Releases the bitmap and palette as Clear does: a picture deleted
  // without being cleared leaks nothing.
  ~CRasterPictureObject() override;

  // ======== Operations of the base object ========

  // Shadow, the resampled bitmap and the frame line; 0 when the picture is
  // not to be drawn or its device size is zero, 1 otherwise.
  BOOL IsVisibleInView() override;
  // The bitmap and palette, the base rows and the handle points.
  void Clear() override;
  int GetType() const override { return 3; }
  // The common block, the bitmap as a packed DIB block (-1 for none) and
  // the two reserved values. Native files before version 11 hold a string
  // where the block is, which is read and dropped: the picture then has no
  // bitmap. A block that is not a usable DIB leaves the picture without a
  // bitmap and marks the stream damaged.
  void Serialize(CArchiveStream& ar, int version) override;
  int Serialize(CArchive& ar, int version) override;
  void InitDblClickAction() override;
  // The picture's box through frame, widened by the shadow.
  int OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner,
                     int boxes) override;
  // Null when the bitmap cannot be copied.
  CMapObject* Clone() const override;
  CMapObject* HitTestBounds(const CDoublePoint* point, int mode) override;

  // ======== The picture's own operations ========

  int GetBoundingBox(const CPointTransform* parent, CDoublePoint* minCorner, CDoublePoint* maxCorner, int reserved);
  // See PictureFrame::HitTestResizeHandle.
  virtual int HitTestResizeHandle(double x, double y, int* result, int reserved, int store);
  // This picture becomes a copy of source with a bitmap of its own and no
  // palette. Throws 0, leaving no bitmap, when the source has a bitmap that
  // cannot be copied.
  virtual void CopyPicture(const CRasterPictureObject* source);

  void InitMembers();
  // Deletes the bitmap and palette and forgets them.
  void DeleteGdiObjects();
  // Takes the handle out of bitmap (which no longer owns it) and the
  // palette, releasing those held before; sizes the picture from the
  // bitmap with its pin at (x, y).
  void AttachBitmap(CGdiObject* bitmap, HPALETTE palette, double x, double y);
  // Installs the handles, releasing those held before unless they are the
  // same; sizes and places the picture when resize is set.
  void SetBitmap(HBITMAP bitmap, HPALETTE palette, double x, double y, BOOL resize);
  // Replaces the bitmap by the one in a .bmp file and sizes and places the
  // picture. Throws 0 when the file cannot be read or is not a valid BMP;
  // the picture then keeps its old bitmap.
  void LoadBmpFile(CString path, double x, double y);
  // Builds the bitmap from a bitmap primitive, taking over and freeing its
  // blocks, and places the picture on the primitive's rectangle. Throws 0
  // for a primitive whose depth, table or rows do not hold together; the
  // picture then keeps its old bitmap. One without pixel rows only drops
  // the bitmap.
  void SetFromBitmapPrimitive(CVectorPrimitive* primitive);

  // ======== Resampling ========
  // Each answers a new DIB section that the caller deletes, or null; the
  // DIB's header is rewritten in place. The rotating ones turn by angle
  // (radians) into a section of the rotated box, whose size they leave in
  // size; the background is read from dc at (x, y) with captureBackground,
  // else white. The scaling ones answer exactly size pixels.
  static HBITMAP RotateDib(CDC* dc, HGLOBAL dib, float angle, double size[2], int x, int y, BOOL captureBackground);
  static HBITMAP RotateDibMirrorX(CDC* dc, HGLOBAL dib, float angle, double size[2], int x, int y,
                                  BOOL captureBackground);
  static HBITMAP RotateDibMirrorY(CDC* dc, HGLOBAL dib, float angle, double size[2], int x, int y,
                                  BOOL captureBackground);
  static HBITMAP RotateDibMirrorXY(CDC* dc, HGLOBAL dib, float angle, double size[2], int x, int y,
                                   BOOL captureBackground);
  static HBITMAP ScaleDib(CDC* dc, HGLOBAL dib, const int size[2]);
  static HBITMAP ScaleDibMirrorY(CDC* dc, HGLOBAL dib, const int size[2]);
  static HBITMAP ScaleDibMirrorX(CDC* dc, HGLOBAL dib, const int size[2]);
  static HBITMAP ScaleDibMirrorXY(CDC* dc, HGLOBAL dib, const int size[2]);

  HBITMAP m_Bitmap = nullptr;
  HPALETTE m_Palette = nullptr;
  // Kept for the file formats, which write them after the bitmap; a new
  // picture writes 0 and 0.
  DWORD m_Extra1 = 0;
  DWORD m_Extra2 = 0;

 private:
  // Width and height from the bitmap's pixels at the screen resolution.
  void SizeFromBitmap(double x, double y);
  // Releases held handles that differ from the new ones, then installs them.
  void ReplaceHandles(HBITMAP bitmap, HPALETTE palette);
};

// A device-dependent bitmap compatible with the screen from a .bmp file;
// null when the file cannot be opened or is not a valid BMP within the
// picture size limits.
HBITMAP ReadBmpFile(const char* path);

// Rotates point about the origin by angle and rounds to whole numbers.
void RotatePointRounded(int out[2], const double point[2], float angle);
