// The library bar as the map view's library commands reach it: the current
// library, its selected item, and adding or replacing an item. The shape
// library layer registers the bar when it has one; until then there is no
// current library and the commands that need one stay disabled.
#pragma once

#include <memory>

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CBitmap;
class CFontMap;
class CLibraryItem;
class CMapObject;

class ILibraryItemSource {
 public:
  virtual ~ILibraryItemSource() = default;

  // Whether the bar is visible with a current library and, with
  // itemNeeded, a selected item of it.
  virtual BOOL HasCurrentLibrary(BOOL itemNeeded) = 0;
  // The selected item of the current library, or null.
  virtual CLibraryItem* GetSelectedItem() = 0;
  // The font table the current library's texts refer to, or null.
  virtual const CFontMap* GetCurrentLibraryFontMap() = 0;
  // A new item of the current library for the template (free-standing, at
  // scale 1), whose texts use fonts, with icon as its picture (the bar
  // takes the handle and leaves icon empty), or one the bar draws when icon
  // is null or empty. On success (TRUE) the bar has taken the template and
  // object is empty; otherwise the caller still owns it and its icon.
  virtual BOOL AddItemFromSelection(std::unique_ptr<CMapObject>& object, CFontMap& fonts, CBitmap* icon) = 0;
  // The template of the selected item replaced by object, the same way.
  // TRUE when the item was changed.
  virtual BOOL ReplaceSelectedItem(std::unique_ptr<CMapObject>& object, CFontMap& fonts) = 0;
  // A new bitmap of the selected item's icon, which the caller owns; null
  // when there is none.
  virtual HBITMAP CopySelectedItemIcon() { return nullptr; }
};

// Installs the bar's source (null: none) and answers the one installed
// before, so that a test can put it back.
ILibraryItemSource* SetLibraryItemSource(ILibraryItemSource* source);
ILibraryItemSource* GetLibraryItemSource();
