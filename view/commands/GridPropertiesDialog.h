// The Grid Properties dialog as the map view's Grid command reaches it: the
// dialogs register their implementation when the program starts; without
// one the command does nothing.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CWnd;

// What the dialog shows and the user edits. The spacings are texts in unit
// (a base measurement unit); the drawing scale is what the dialog checks
// them against.
struct CGridSettings {
  CString horizontal;
  CString vertical;
  int unit = 0;
  // The "&Fixed" and "&Non-Fixed" buttons.
  int fixed = 0;
  int nonFixed = 1;
  // The selections of the two subdivision combo boxes of "&Non-Fixed".
  int horizontalSubdivision = 1;
  int verticalSubdivision = 1;
  double drawingScale = 1.0;
};

class IGridPropertiesDialog {
 public:
  virtual ~IGridPropertiesDialog() = default;
  // Runs the dialog modally over parent; on IDOK settings holds what the
  // user chose, on any other answer it is left as it was.
  virtual INT_PTR Run(CWnd* parent, CGridSettings& settings) = 0;
};

// The registered dialog, null while none is; registering null unregisters.
IGridPropertiesDialog* GetGridPropertiesDialog();
void SetGridPropertiesDialog(IGridPropertiesDialog* dialog);
