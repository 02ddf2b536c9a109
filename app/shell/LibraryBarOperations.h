// The library bar's operations that the main frame's library commands and
// Paste Item call. The shape-library layer registers the working set; until
// one is registered the frame uses a stand-in that answers from the bar it
// has: libraries by their files only, no item ever selected, nothing to
// save, show or add.
#pragma once

#include <memory>

#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"

class CFontMap;
class CLibraryBar;
class CMapObject;

class ILibraryBarOperations {
 public:
  virtual ~ILibraryBarOperations() = default;

  // Whether the bar is visible and a library is current; with
  // itemSelected, also whether an item of it is selected.
  virtual BOOL HasCurrentLibrary(CLibraryBar& bar, BOOL itemSelected) = 0;
  // An empty library named from the first free base + number + ".pxl",
  // made current.
  virtual void NewLibrary(CLibraryBar& bar, const CString& basePath) = 0;
  virtual void SaveCurrentLibrary(CLibraryBar& bar) = 0;
  virtual void SaveCurrentLibraryAs(CLibraryBar& bar) = 0;
  // Asks to save a changed library first.
  virtual void CloseCurrentLibrary(CLibraryBar& bar) = 0;
  virtual void CloseAllLibraries(CLibraryBar& bar) = 0;
  virtual void ShowLibraryProperties(CLibraryBar& bar) = 0;
  virtual void ShowAsIcons(CLibraryBar& bar) = 0;
  virtual void ShowAsText(CLibraryBar& bar) = 0;
  virtual void ShowItemProperties(CLibraryBar& bar) = 0;
  virtual void ChangeItemIcon(CLibraryBar& bar) = 0;
  // Asks "Are you sure you want to remove the item?" first.
  virtual void RemoveSelectedItem(CLibraryBar& bar) = 0;
  // Sends the Copy Library Item command to the main window.
  virtual void CopySelectedItem(CLibraryBar& bar) = 0;
  // Copy, then Remove with its question.
  virtual void CutSelectedItem(CLibraryBar& bar) = 0;
  // The bar's own Open Library dialog.
  virtual void OnOpenLibrary(CLibraryBar& bar) = 0;
  // A new item of the current library for the object, before the selected
  // item or last, selected; the fonts are merged into the library. On
  // success (the new index, 0 or more) the bar has taken the object (object
  // is then empty) and the icon (which it frees); at -1, when the bar is
  // hidden or has no current library, it has taken neither.
  virtual int AddItemFromSelection(CLibraryBar& bar, std::unique_ptr<CMapObject>& object, HBITMAP icon,
                                   CFontMap& fonts) = 0;
  virtual void SetItemTexts(CLibraryBar& bar, int item, const CString& name, const CString& secondText) = 0;
};

// Null gives the stand-in back.
void SetLibraryBarOperations(ILibraryBarOperations* operations);
// The registered operations, or the stand-in.
ILibraryBarOperations& GetLibraryBarOperations();
