// What the structure operations ask of the map commands, answered through
// the map views: ending the active view's in-place edit, running the Sort
// Branches dialog and the dialogs of Export to Outline. The application
// installs one at start-up.
#pragma once

#include "mapstructure/IMapCommandHost.h"

class CMapCommandHost final : public IMapCommandHost {
 public:
  void EndActiveTextEdit(CPlexarDoc* document) override;
  SortDialogResult RunSortBranchesDialog(CSortOptions& options) override;
  // The central theme of the document's active outline view; null when no
  // outline view of it is active.
  CMapObject* GetActiveOutlineRoot(CPlexarDoc* document) override;

  // Export to Outline (OutlineExportHost.cpp): the options dialog 386, the
  // framework's Save As dialog and the desktop's opening of the file.
  bool RunOutlineExportDialog(int type, COutlineExportOptions& options) override;
  bool AskOutlineExportPath(const CString& name, const CString& extension, const CString& filter, int filterIndex,
                            CString& path) override;
  void OpenExportedOutline(const CString& path) override;
};
