// What the structure operations need of the map commands above them: the
// Sort Branches dialog, the active views' in-place text editing and the
// outline's root. The map commands install the implementation; without one
// there is no dialog to show.
#pragma once

struct CSortOptions;
class CMapObject;
class CPlexarDoc;

class IMapCommandHost {
 public:
  // What the Sort Branches dialog ended with.
  enum SortDialogResult { SortDialogNotCreated = -1, SortDialogCancelled = 0, SortDialogAccepted = 1 };

  virtual ~IMapCommandHost() = default;
  // Ends the in-place text edit of document's active map view, committing a
  // changed text as an undo step of its own; nothing when none is running.
  virtual void EndActiveTextEdit(CPlexarDoc* document) = 0;
  // Runs the Sort Branches dialog modally over options, a copy that the
  // caller takes back only on SortDialogAccepted.
  virtual SortDialogResult RunSortBranchesDialog(CSortOptions& options) = 0;
  // The root group that document's active outline view shows; null when
  // the document has no active outline view.
  virtual CMapObject* GetActiveOutlineRoot(CPlexarDoc* document) = 0;
};

// Installs the host (null: none) and answers the one installed before, so
// that a test can put it back.
IMapCommandHost* SetMapCommandHost(IMapCommandHost* host);
IMapCommandHost* GetMapCommandHost();
