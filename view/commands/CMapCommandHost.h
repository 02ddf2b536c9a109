// What the structure operations ask of the map commands, answered through
// the map views: ending the active view's in-place edit and running the
// Sort Branches dialog. The application installs one at start-up.
#pragma once

#include "mapstructure/IMapCommandHost.h"

class CMapCommandHost final : public IMapCommandHost {
 public:
  void EndActiveTextEdit(CPlexarDoc* document) override;
  SortDialogResult RunSortBranchesDialog(CSortOptions& options) override;
  // No outline view answers for its root yet: always null.
  CMapObject* GetActiveOutlineRoot(CPlexarDoc* document) override;
};
