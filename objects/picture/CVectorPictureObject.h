// CVectorPictureObject: an enhanced metafile shown upright in the box of a
// map object, loaded from Windows or enhanced metafile files or handed over.
#pragma once

#include <cstdint>

#include "objects/mapobject/CMapObject.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/EnhMetaFile.h"

class CDC;
class CFile;

// The 22-byte header some Windows metafile files put before the metafile,
// kept exactly as the file stores it.
#pragma pack(push, 2)
struct PlacementHeader {
  DWORD key;
  WORD handle;
  std::int16_t left;
  std::int16_t top;
  std::int16_t right;
  std::int16_t bottom;
  WORD inch;
  DWORD reserved;
  WORD checksum;
};
#pragma pack(pop)
static_assert(sizeof(PlacementHeader) == 22);

class CVectorPictureObject : public CMapObject {
 public:
  CVectorPictureObject();
  ~CVectorPictureObject() override;

  // No metafile; rotating and flipping locked; the double-click action.
  void InitMembers();

  // Draws the metafile upright into the device rectangle of the box; 0 when
  // the picture is not to be drawn or the metafile route could not be
  // prepared. Flips, rotation, shadow and frame are not shown.
  BOOL IsVisibleInView() override;
  // The metafile, the rows and the shape points.
  void Clear() override;
  int GetType() const override { return 7; }
  // The common block, the placeable header in 24 bytes (two of them
  // padding, written as zeros), then the enhanced metafile's size and bits
  // (size 0 for none). Bits that do not make a metafile leave the picture
  // without one and mark the stream damaged.
  void Serialize(CArchiveStream& ar, int version) override;
  int Serialize(CArchive& ar, int version) override;
  void InitDblClickAction() override { m_DblClickAction = 1; }
  // The box of the four corners through frame, widened by the shadow.
  int OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner,
                     int boxes) override;
  // Null when copying the metafile fails.
  CMapObject* Clone() const override;
  CMapObject* HitTestBounds(const CDoublePoint* point, int mode) override;

  // ---- Vector picture ----
  virtual int HitTestResizeHandle(double x, double y, int* result, int reserved, int store);
  // Makes this picture a copy of source, with a metafile of its own; throws
  // when the source's metafile cannot be copied.
  virtual void CopyPicture(const CVectorPictureObject* source);

  void DeleteMetafile();
  // Reads a Windows metafile file; 0 when it cannot be opened or read.
  int LoadWmfFile(const char* path);
  // Reads a Windows metafile from the start of file, converts it and sizes
  // the picture; 0, with the picture as it was, when the file is refused.
  // The natural size comes from the placeable header, else from the
  // metafile's own window extent taken in screen pixels, else one unit of
  // the drawing scale.
  int ReadWmf(CFile* file);
  // 1 when file starts with a Windows metafile header (after the placeable
  // header when it has one).
  int IsWindowsMetafile(CFile* file);
  // Loads an enhanced metafile file and sizes the picture from its frame;
  // throws the integer 0, with the picture as it was, when it cannot.
  int LoadEmfFile(const char* path);
  // Takes over the handle, releasing the one held, and sizes the picture
  // from its frame; non-zero when the picture holds a metafile.
  int SetMetafile(HENHMETAFILE metafile);
  // Takes over the handle, releasing the one held; the box stays.
  void AttachMetafile(HENHMETAFILE metafile);
  // The pin, where its cells are not guarded.
  void SetPosition(double x, double y);
  bool IsEmpty() const { return m_Metafile == nullptr; }
  // Places size inside rect: modes 1 to 9 align to a corner, a side middle
  // or the centre and clip to rect; 10 changes nothing; 11 fits the size's
  // proportions centred in rect.
  static void AlignRect(RECT* rect, const SIZE* size, int mode);

  HENHMETAFILE m_Metafile = nullptr;
  PlacementHeader m_Header{};

 private:
  // The loaders' common end: the frame of the held metafile at the drawing
  // scale as the natural size.
  void SizeFromMetafileFrame();
  // The drawing's scale value; 1 without a drawing.
  double GetScaleValue() const;
  // The Windows-metafile route of drawing on a metafile device.
  BOOL PlayThroughWindowsMetafile(CDC* dc, const RECT& target);
};
