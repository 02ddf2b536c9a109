/*
 * Builds the Format Map dialog on the heap, hands it the request's palette, patterns, apply and
 * style, then runs it modally without passing the dialog's result on.
 */
#include "app/shell/FormatMapRunner.h"

#include <memory>

#include "core/CMapStyle.h"
#include "dialogs/CFormatMapDialog.h"
#include "dialogs/DialogCreation.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

void CFormatMapRunner::Run(const CFormatMapRequest& request) {
  // The style is dereferenced to construct the dialog, so a request without one opens nothing.
  if (request.style == nullptr) return;
  std::unique_ptr<CFormatMapDialog> dialog = CreateDialogOnHeap<CFormatMapDialog>(*request.style);
  if (!dialog) {
    ShowOutOfMemoryMessage();
    return;
  }
  dialog->m_pPalette = request.palette;
  dialog->m_PaletteSize = request.paletteSize;
  dialog->m_pPatterns = reinterpret_cast<const BYTE*>(request.patterns);
  dialog->m_PatternCount = static_cast<BYTE>(request.patternCount);
  dialog->m_Apply = request.apply;
  dialog->m_pCurrentStyle = request.style;
  dialog->DoModal();
}
