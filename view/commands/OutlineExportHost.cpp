// What Export to Outline asks of the map commands: its options dialog, the
// file to write and opening the written outline; and the outline writer
// that Save As and File > Export reach.
#include "view/commands/OutlineExportHost.h"

#include <memory>
#include <new>

#include "document/CPlexarDoc.h"
#include "export/pictures/COutlineExportDialog.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/OutlineExportOptions.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "view/commands/CMapCommandHost.h"

// The options are copied into the dialog and back out only on OK, so a false answer leaves the
// caller's options untouched. A new option needs a line in both blocks.
bool CMapCommandHost::RunOutlineExportDialog(int type, COutlineExportOptions& options) {
  std::unique_ptr<COutlineExportDialog> dialog;
  try {
    dialog = std::make_unique<COutlineExportDialog>();
  } catch (const std::bad_alloc&) {
    // Running out of memory gives the same answer as a cancelled dialog, so the caller cannot tell
    // them apart.
    return false;
  }
  dialog->m_OutputKind = static_cast<BYTE>(type);
  dialog->m_UseIndents = options.m_UseIndents;
  dialog->m_IndentChar = options.m_IndentChar;
  dialog->m_IncludeHyperlinks = options.m_IncludeHyperlinks;
  dialog->m_IncludeNotes = options.m_IncludeNotes;
  dialog->m_UseNumeration = options.m_UseNumeration;
  dialog->m_IncludeFormatting = options.m_IncludeFormatting;
  if (dialog->DoModal() != IDOK) return false;
  options.m_UseIndents = dialog->m_UseIndents;
  options.m_IndentChar = dialog->m_IndentChar;
  options.m_IncludeHyperlinks = dialog->m_IncludeHyperlinks;
  options.m_IncludeNotes = dialog->m_IncludeNotes;
  options.m_UseNumeration = dialog->m_UseNumeration;
  options.m_IncludeFormatting = dialog->m_IncludeFormatting;
  return true;
}

bool CMapCommandHost::AskOutlineExportPath(const CString& name, const CString& extension, const CString& filter,
                                           int filterIndex, CString& path) {
  // FALSE as first argument makes this a save dialog, and the overwrite flag makes it ask before
  // an existing file is chosen.
  CFileDialog dialog(FALSE, extension, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, AfxGetMainWnd());
  // The dialog counts filters from 1, and the index is passed on unchanged, so callers must count
  // from 1 too.
  dialog.m_ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
  // On cancel the path keeps the value the caller gave it.
  if (dialog.DoModal() != IDOK) return false;
  path = dialog.GetPathName();
  return true;
}

// Nothing is returned, so the caller does not learn whether the file was opened.
void CMapCommandHost::OpenExportedOutline(const CString& path) { LaunchTarget(PathToNative(path.View())); }

BOOL COutlineExportWriter::ExportOutline(CPlexarDoc& document, int kind, const CString& path) {
  CMapOperations* operations = CMapOperations::Of(&document);
  if (operations == nullptr) return FALSE;
  // The writers answer a number of which only 1 counts as success; every other result becomes
  // FALSE. A kind outside 0 to 2 also gives FALSE, without calling a writer.
  switch (kind) {
    case 0: return operations->WriteTextOutline(path, nullptr) == 1;
    case 1: return operations->WriteRtfOutline(path, nullptr) == 1;
    case 2: return operations->WriteHtmlOutline(path, nullptr) == 1;
    default: return FALSE;
  }
}
