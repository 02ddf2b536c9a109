// What the structure operations need of the map commands above them: the
// Sort Branches dialog, the active views' in-place text editing, the
// outline's root and the dialogs and opening of Export to Outline. The map
// commands install the implementation; without one there is no dialog to
// show.
#pragma once

#include "platform/base/CString.h"

struct COutlineExportOptions;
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

  // ---- Export to Outline ----
  // Each answers as a cancelled dialog where the host offers none.
  // The "Export to Outline" options for an outline of type (0 text, 1 HTML,
  // 2 RTF) over options, a copy that the caller takes back only on true.
  virtual bool RunOutlineExportDialog(int type, COutlineExportOptions& options) { return false; }
  // The Save As dialog of the export, proposing name with the default
  // extension (without the dot), the filter and its 1-based index;
  // prompts before overwriting. True with the chosen path.
  virtual bool AskOutlineExportPath(const CString& name, const CString& extension, const CString& filter,
                                    int filterIndex, CString& path) {
    return false;
  }
  // Opens a written outline as the desktop opens such a file.
  virtual void OpenExportedOutline(const CString& path) {}
};

// Installs the host (null: none) and answers the one installed before, so
// that a test can put it back.
IMapCommandHost* SetMapCommandHost(IMapCommandHost* host);
IMapCommandHost* GetMapCommandHost();
