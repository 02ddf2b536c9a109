// What the structure operations ask of the map commands, answered through
// the map views: ending the active view's in-place edit and running the
// Sort Branches dialog. The application installs one at start-up.
#pragma once

#include "mapstructure/IMapCommandHost.h"

class CMapCommandHost final : public IMapCommandHost {
 public:
  void EndActiveTextEdit(CPlexarDoc* document) override;
  SortDialogResult RunSortBranchesDialog(CSortOptions& options) override;
  // The central theme of the document's active outline view; null when no
  // outline view of it is active.
  CMapObject* GetActiveOutlineRoot(CPlexarDoc* document) override;
};
