// The Format Map dialog as the map view's Format Map command reaches it:
// the dialogs register the dialog here, and until one is registered the
// command shows nothing. Tests register a fake.
#pragma once

#include <functional>

#include "platform/base/WinTypes.h"

class CMapStyle;
class CWnd;

// What one Format Map command gives the dialog.
struct CFormatMapRequest {
  CWnd* parent = nullptr;
  // The document's current style; the dialog edits a copy of it, and
  // names it after a theme saved with its values.
  CMapStyle* style = nullptr;
  // The drawing's 256-colour palette and the built-in fill patterns (8 rows
  // of 8 bits each).
  const COLORREF* palette = nullptr;
  int paletteSize = 0;
  const WORD* patterns = nullptr;
  int patternCount = 0;
  // What Apply calls with the edited copy: selection only (its check box,
  // or Shift held), all pages (its check box).
  std::function<void(CMapStyle* style, int selectionOnly, int allPages)> apply;
};

class IFormatMapDialog {
 public:
  virtual ~IFormatMapDialog() = default;
  // Runs the dialog modally until it is closed.
  virtual void Run(const CFormatMapRequest& request) = 0;
};

// Registers the dialog (null: none) and answers the one registered before,
// so that a test can put it back.
IFormatMapDialog* SetFormatMapDialog(IFormatMapDialog* dialog);
IFormatMapDialog* GetFormatMapDialog();
