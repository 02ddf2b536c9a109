/*
 * Copies the grid settings into a modal dialog and, on OK alone, copies the edited values back, so
 * that any other result leaves the caller's settings as they were.
 */
#include "app/shell/GridPropertiesRunner.h"

#include <memory>

#include "dialogs/CGridPropDialog.h"
#include "dialogs/DialogCreation.h"
#include "document/OutOfMemoryMessage.h"
#include "platform/ui/dialogs/DialogApi.h"

INT_PTR CGridPropertiesRunner::Run(CWnd*, CGridSettings& settings) {
  // The dialog has no parent, as the view opens it.
  std::unique_ptr<CGridPropDialog> dialog = CreateDialogOnHeap<CGridPropDialog>();
  if (!dialog) {
    ShowOutOfMemoryMessage();
    // A dialog that could not be created answers like a cancelled one.
    return IDCANCEL;
  }
  dialog->m_HorizontalSpacing = settings.horizontal;
  dialog->m_VerticalSpacing = settings.vertical;
  dialog->m_HorizontalDensity = settings.horizontalSubdivision;
  dialog->m_VerticalDensity = settings.verticalSubdivision;
  dialog->m_Fixed = settings.fixed;
  dialog->m_NonFixed = settings.nonFixed;
  dialog->m_Unit = settings.unit;
  dialog->m_DrawingScale = settings.drawingScale;
  const INT_PTR result = dialog->DoModal();
  if (result != IDOK) return result;
  // The unit and the drawing scale are input only: the dialog receives them above, but they are
  // not written back here.
  settings.horizontal = dialog->m_HorizontalSpacing;
  settings.vertical = dialog->m_VerticalSpacing;
  settings.horizontalSubdivision = dialog->m_HorizontalDensity;
  settings.verticalSubdivision = dialog->m_VerticalDensity;
  settings.fixed = dialog->m_Fixed;
  settings.nonFixed = dialog->m_NonFixed;
  return result;
}
