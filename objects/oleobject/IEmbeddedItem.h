// IEmbeddedItem: what an OLE map object asks of the container item that
// holds its embedded object. The document's item implements it, so that the
// model never includes a framework header.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CArchive;
class CDC;

class IEmbeddedItem {
 public:
  virtual ~IEmbeddedItem() = default;

  // Draws the item's presentation into rect; FALSE when it drew nothing.
  virtual BOOL DrawItem(CDC* dc, const RECT& rect, DWORD aspect) = 0;
  // The item's extent in HIMETRIC for the aspect; FALSE when it has none.
  virtual BOOL GetItemExtent(SIZE* extent, DWORD aspect) = 0;
  // The aspect the item is shown in (1 content, 2 thumbnail, 4 icon, 8
  // print).
  virtual DWORD GetItemAspect() const = 0;
  // The extent of the picture the item shows as an icon; FALSE without one.
  virtual BOOL GetIconExtent(SIZE* extent) = 0;
  // The item's own part of the framework record, read or written by the
  // archive's direction.
  virtual void SerializeItem(CArchive& ar) = 0;
  // Releases the embedded object, destroys its storage and deletes the
  // item; the pointer is gone afterwards.
  virtual void DeleteItem() = 0;
  // The item's place in device units, kept for in-place activation.
  virtual void SetItemRect(const RECT& rect) = 0;
};
