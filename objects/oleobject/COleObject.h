// COleObject: the map object of type 6, which gives an object embedded in
// or linked into a map its place on a page. It holds what its records need
// while it has no container item: the item's number and drawing aspect,
// and the nested record of a native file, kept as read.
#pragma once

#include <vector>

#include "objects/mapobject/CMapObject.h"
#include "platform/base/WinTypes.h"

class COleObject : public CMapObject {
 public:
  // The base defaults; no container item.
  COleObject() = default;
  ~COleObject() override = default;

  int GetType() const override { return 6; }
  void InitDblClickAction() override { m_DblClickAction = 6; }

  // The common block, then a byte count and that many bytes holding the
  // object's framework record. A record read from a file is kept as read
  // and written back unchanged; an object without one writes its framework
  // record at the current version. A negative count is damage.
  void Serialize(CArchiveStream& ar, int version) override;
  // The common block, then the container item's part: its number and
  // drawing aspect (two DWORDs). An aspect other than content, thumbnail,
  // icon or print is damage (the archive exception).
  int Serialize(CArchive& ar, int version) override;
  // A copy of the base part, the item's number and aspect and any kept
  // nested record; null when the copy cannot be made.
  CMapObject* Clone() const override;

  // Whether the object holds a nested record read from a native file.
  bool HasNestedRecord() const { return m_HasNestedRecord; }
  const std::vector<BYTE>& GetNestedRecord() const { return m_NestedRecord; }

  // The drawing aspects an item can be shown in.
  static constexpr DWORD AspectContent = 1;
  static constexpr DWORD AspectThumbnail = 2;
  static constexpr DWORD AspectIcon = 4;
  static constexpr DWORD AspectDocPrint = 8;

  // The container item's part of the framework record: the number that
  // names its sub-storage and the aspect it is drawn in.
  DWORD m_ItemNumber = 0;
  DWORD m_DrawAspect = AspectContent;

 private:
  std::vector<BYTE> m_NestedRecord;
  bool m_HasNestedRecord = false;
};
