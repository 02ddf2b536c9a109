// The registration of the library bar's operations and the stand-in used
// until the shape-library layer registers its own.
#include "app/shell/LibraryBarOperations.h"

#include "libraries/CLibraryBar.h"

namespace {

class CStandInLibraryBarOperations : public ILibraryBarOperations {
 public:
  // The window handle is tested before the bar's visibility is asked for. Libraries count from 0,
  // so a negative index means that none is current.
  BOOL HasCurrentLibrary(CLibraryBar& bar, BOOL itemSelected) override {
    // The stand-in bar never has an item selected.
    return bar.m_hWnd != nullptr && bar.IsVisible() && bar.GetCurrentLibrary() >= 0 && !itemSelected;
  }
  void NewLibrary(CLibraryBar&, const CString&) override {}
  void SaveCurrentLibrary(CLibraryBar&) override {}
  void SaveCurrentLibraryAs(CLibraryBar&) override {}
  void CloseCurrentLibrary(CLibraryBar&) override {}
  void CloseAllLibraries(CLibraryBar&) override {}
  void ShowLibraryProperties(CLibraryBar&) override {}
  void ShowAsIcons(CLibraryBar&) override {}
  void ShowAsText(CLibraryBar&) override {}
  void ShowItemProperties(CLibraryBar&) override {}
  void ChangeItemIcon(CLibraryBar&) override {}
  void RemoveSelectedItem(CLibraryBar&) override {}
  void CopySelectedItem(CLibraryBar&) override {}
  void CutSelectedItem(CLibraryBar&) override {}
  void OnOpenLibrary(CLibraryBar&) override {}
  // At -1 the caller still owns both the object and the icon, and has to free the icon itself.
  int AddItemFromSelection(CLibraryBar&, std::unique_ptr<CMapObject>&, HBITMAP, CFontMap&) override { return -1; }
  void SetItemTexts(CLibraryBar&, int, const CString&, const CString&) override {}
};

// Only the pointer is kept and nothing here deletes it, so the registered object must outlive its
// registration.
ILibraryBarOperations* g_Registered = nullptr;

}  // namespace

void SetLibraryBarOperations(ILibraryBarOperations* operations) { g_Registered = operations; }

ILibraryBarOperations& GetLibraryBarOperations() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // even before anything is registered.
  static CStandInLibraryBarOperations standIn;
  return g_Registered != nullptr ? *g_Registered : standIn;
}
