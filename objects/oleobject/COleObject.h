// COleObject: the map object of type 6, which gives an object embedded in
// or linked into a map its place on a page. The embedded object itself is
// the document's container item, reached through IEmbeddedItem; the map
// object draws its presentation, sizes itself from its extent, copies it
// and parks it in memory while the document replaces its storage. Without
// an item it keeps what its records held, to write them back unchanged.
#pragma once

#include <vector>

#include "objects/mapobject/CMapObject.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/WinTypes.h"

class CDocument;
class CFile;
class CVectorPictureObject;
class IEmbeddedItem;

class COleObject : public CMapObject {
 public:
  // The base defaults; no container item, no picture copy.
  COleObject() = default;
  // Deletes the picture copy and a memory image still held; the item
  // belongs to the document and stays.
  ~COleObject() override;

  int GetType() const override { return 6; }
  void InitDblClickAction() override { m_DblClickAction = 6; }

  // ---- Drawing ----
  // The shadow, the item's presentation in the object's device rectangle
  // (which the item keeps as its position) and the outline. FALSE when the
  // object is not to be drawn or the item drew nothing (then without
  // outline).
  BOOL IsVisibleInView() override;
  // Shadow and outline without the item's presentation.
  BOOL DrawVisible() override;

  // ---- Records ----
  // The common block, then a byte count and that many bytes holding the
  // object's framework record. A record read from a file through a
  // document that can make container items is read again as the framework
  // record, which gives the object its item; a record that does not read
  // so, or one read without such a document, is kept as read and written
  // back unchanged. A negative count is damage.
  void Serialize(CArchiveStream& ar, int version) override;
  // The common block, then the container item's part: its number, its
  // drawing aspect and a counted block of its data. Loading makes a new
  // item for the archive's document when it can make one; otherwise the
  // part is kept as read. An aspect other than content, thumbnail, icon or
  // print is damage (the archive exception).
  int Serialize(CArchive& ar, int version) override;
  // A copy made by storing this object through a framework archive and
  // loading the copy from it, which gives the copy an item of its own. Null
  // without a page context or owning document, or when either way throws.
  CMapObject* Clone() const override;

  // ---- Size, frame and mapping ----
  // Sizes the object from its item's extent (HIMETRIC x 0.1 x drawing
  // scale; a missing, zero, negative or unreasonably large extent counts as
  // 10), guarded Width and Height kept, the local pin in the middle.
  void FitFrameToContent() override;
  // The undoable form, after the item changed: nothing for a missing or
  // unusable extent; otherwise Width and Height take it through undo 106
  // where they differ and may change, inside one batch edit.
  void ResetToItemSize();
  // OLE objects are never turned.
  void RotateWithSet(double angle, const CDoublePoint& centre, const CMapObjectArray* set) override {}
  void RotateAbout(double angle, const CDoublePoint& centre) override {}
  void SetLockRotate(int on) override {}
  // Stays two-dimensional: 0.
  int SetIs2D(int is2D) override { return 0; }
  // Pin and local-origin offset only: flips and Angle are ignored.
  CDoublePoint* LocalToOuter(CDoublePoint* out, const CPointTransform* frame, double x, double y) const override;
  bool MapsLocalPointsPlainly() const override { return false; }
  CDoublePoint* OuterToLocal(CDoublePoint* out, const CPointTransform* frame, double x, double y) const override;
  // The box of (0, 0) and the far outline point through frame, widened by
  // the shadow.
  int OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner,
                     int boxes) override;
  // The base end of a drag, then the item learns its new device rectangle.
  int FinishDrag(void* reserved) override;

  // ---- Hit tests ----
  // Without a selection area: strictly inside the outline or on one of its
  // edges. With one: the object's rectangle overlaps it.
  CMapObject* HitTestBounds(const CDoublePoint* point, int mode) override;
  // The resize handle within 5 device units of a page point, under the size
  // locks: TRUE with hit = (handle, 6); remember keeps the handle as the
  // object's hit index.
  BOOL HitTestHandles(const CDoublePoint& point, int hit[2], BOOL remember);

  // ---- The item ----
  // Storing: the object's framework record into a memory image it keeps,
  // then the item is deleted. Nothing without an item.
  void SaveOleItemToMemory(void* document) override;
  // Loads the object from its memory image through document (a CDocument),
  // which gives it a new item, and frees the image.
  void LoadOleItemFromMemory(void* document) override;
  // This object when key is its item.
  CMapObject* FindOleObject(const void* key) override;
  // A vector picture of the item's presentation with this object's base
  // properties; the object owns it until the next copy or Clear. Null when
  // no picture can be made.
  CMapObject* MakePictureCopy() override;
  // With an item: the picture copy goes and the item is forgotten (not
  // released). Then the base work.
  void Clear() override;

  IEmbeddedItem* GetItem() const { return m_pItem; }
  // The object shows item, which stays the document's.
  void SetItem(IEmbeddedItem* item) { m_pItem = item; }
  CVectorPictureObject* GetPictureCopy() const { return m_pPictureCopy; }
  bool HasMemoryImage() const { return m_hMemoryImage != nullptr; }

  // The object's device rectangle: (0, 0) and (Width, Height) through the
  // local-to-page and page-to-device mappings, normalised.
  RECT GetItemRect() const;

  // Whether the object holds a nested record read from a native file.
  bool HasNestedRecord() const { return m_HasNestedRecord; }
  const std::vector<BYTE>& GetNestedRecord() const { return m_NestedRecord; }

  // The drawing aspects an item can be shown in.
  static constexpr DWORD AspectContent = 1;
  static constexpr DWORD AspectThumbnail = 2;
  static constexpr DWORD AspectIcon = 4;
  static constexpr DWORD AspectDocPrint = 8;

  // The container item's part of the framework record while the object
  // has no item: the number that names its sub-storage, the aspect it is
  // drawn in and its data block, kept as read.
  DWORD m_ItemNumber = 0;
  DWORD m_DrawAspect = AspectContent;
  std::vector<BYTE> m_ItemData;

 private:
  // Steps 1 and 2 of drawing: FALSE when the object is not to be drawn.
  BOOL DrawShadow();
  void DrawFrame();
  // The item's usable extent in HIMETRIC; FALSE when there is none.
  bool GetUsableExtent(SIZE& extent) const;
  // The drawing's scale; 1 without one.
  double GetScaleValue() const;
  // Reads an OLE object's framework record from file into a scratch
  // object and hands over the item that made; the record's common block
  // goes with the scratch object. Null when the record made no item, or
  // when whole is set and the record does not end where the file does.
  static IEmbeddedItem* TakeItemFromRecord(CFile& file, CDocument* document, int version, bool whole);
  void DeletePictureCopy();
  // Fills the item fields from a kept nested record that reads as a
  // framework record; nothing for any other.
  void KeepNestedItemPart(int version);

  IEmbeddedItem* m_pItem = nullptr;
  HGLOBAL m_hMemoryImage = nullptr;
  CVectorPictureObject* m_pPictureCopy = nullptr;
  std::vector<BYTE> m_NestedRecord;
  bool m_HasNestedRecord = false;
};
