// Save As: one dialog listing every type the document can be stored as,
// and the writer of the type the chosen name has.
#include <sys/stat.h>
#include <unistd.h>

#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "document/LoadText.h"
#include "document/ProposedName.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "resources/resource.h"

namespace {

// The document's own types; the export types follow them in the dialog,
// each a row with its text, pattern, extension and writer.
const CPlexarDoc::CSaveAsType kSaveAsTypes[] = {
    {IDS_FILTER_DOCUMENTS, "*.pxd", "PXD", &CPlexarDoc::SaveAsNative},
    {IDS_FILTER_TEMPLATES, "*.pxt", "PXT", &CPlexarDoc::SaveAsTemplateFile},
    {IDS_FILTER_WORKSPACES, "*.pxw", "PXW", &CPlexarDoc::SaveAsWorkspaceFile},
    {IDS_FILTER_XML, "*.pxx", "PXX", &CPlexarDoc::SaveAsXml},
};

bool Exists(const CString& path) {
  struct stat info;
  return ::stat(PathToNative(path.View()).c_str(), &info) == 0;
}

bool Writable(const CString& path) { return ::access(PathToNative(path.View()).c_str(), W_OK) == 0; }

// The extension after the last dot of the name, upper-cased; empty when
// the name has none.
CString UpperExtension(const CString& path) {
  CString extension = PathExtension(path);
  if (!extension.IsEmpty()) extension = extension.Mid(1);
  extension.MakeUpper();
  return extension;
}

}  // namespace

const CPlexarDoc::CSaveAsType* CPlexarDoc::GetSaveAsTypes(int* count) {
  *count = static_cast<int>(sizeof kSaveAsTypes / sizeof kSaveAsTypes[0]);
  return kSaveAsTypes;
}

CString CPlexarDoc::SaveAsFilter(int typeCount) {
  int count = 0;
  const CSaveAsType* types = GetSaveAsTypes(&count);
  CString filter;
  for (int i = 0; i < count && i < typeCount; ++i) filter += LoadText(types[i].textId) + "|" + types[i].pattern + "|";
  return filter + "|";
}

BOOL CPlexarDoc::AskSaveAsName(int typeCount, CString& path, int* typeIndex) {
  IDocumentApplication* application = GetDocumentApplication();
  const CString folder = application != nullptr ? application->GetDocumentFolder() : CString();
  CString proposed = ProposedName(GetTitle());
  for (;;) {
    // The dialog appends the chosen type's extension to a name without one.
    CFileDialog dialog(FALSE, "PXD", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       SaveAsFilter(typeCount), AfxGetMainWnd());
    const CString title = AfxFrameworkString(AFX_IDS_SAVEFILE);
    dialog.m_ofn.lpstrTitle = title;
    if (!folder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK) return FALSE;
    path = dialog.GetPathName();
    if (typeIndex != nullptr) *typeIndex = static_cast<int>(dialog.m_ofn.nFilterIndex);
    if (!CSafeSaveFile::IsReadOnly(path)) return TRUE;
    ShowSaveRefusal(path, IDS_IS_READ_ONLY);
    proposed = PathFileName(path);
  }
}

void CPlexarDoc::OnFileSaveAs() {
  int count = 0;
  const CSaveAsType* types = GetSaveAsTypes(&count);
  CString path;
  int chosenType = 0;
  if (!AskSaveAsName(count, path, &chosenType)) return;
  if (Exists(path) && !Writable(path)) {
    ShowPrompt(LoadText(IDS_ACCESS_TO) + " " + path + " " + LoadText(IDS_WAS_DENIED), LoadText(IDS_SAVE_AS),
               MB_ICONEXCLAMATION);
    return;
  }
  // The name's extension says what is written; where two types share one,
  // the type chosen in the dialog decides.
  const CString extension = UpperExtension(path);
  const CSaveAsType* type = nullptr;
  if (chosenType >= 1 && chosenType <= count && extension == types[chosenType - 1].extension) {
    type = &types[chosenType - 1];
  }
  for (int i = 0; type == nullptr && i < count; ++i) {
    if (extension == types[i].extension) type = &types[i];
  }
  if (type != nullptr) (this->*(type->write))(path);
}

BOOL CPlexarDoc::SaveAsNative(const CString& path) {
  if (IsPathOpenElsewhere(path)) {
    ShowSaveRefusal(path, IDS_IS_ALREADY_OPEN);
    return FALSE;
  }
  // A failed save leaves the file at the path as it was (the safe-save
  // path never touches it before the new one is complete): nothing to
  // delete.
  CWaitCursor wait;
  return OnSaveDocument(path);
}

BOOL CPlexarDoc::SaveAsTemplateFile(const CString& path) {
  IDocumentApplication* application = GetDocumentApplication();
  CString name = path;
  return application != nullptr && application->SaveTemplateFile(this, name, 0);
}

BOOL CPlexarDoc::SaveAsWorkspaceFile(const CString& path) {
  IDocumentApplication* application = GetDocumentApplication();
  return application != nullptr && application->SaveWorkspaceFile(path);
}

BOOL CPlexarDoc::DoSave(LPCTSTR pathName, BOOL replace) {
  // A document without a file gets a name of the map type, its extension
  // added as Save As adds it. A read-only target is refused inside
  // OnSaveDocument; asking again here, not there, keeps the framework from
  // naming the document after the refused file once it returned.
  CString name = pathName != nullptr ? pathName : "";
  for (;;) {
    if (name.IsEmpty() && !AskSaveAsName(1, name, nullptr)) return FALSE;
    m_bReadOnlyTargetRefused = FALSE;
    if (COleServerDoc::DoSave(name, replace)) return TRUE;
    if (!m_bReadOnlyTargetRefused) return FALSE;
    m_bReadOnlyTargetRefused = FALSE;
    name.Empty();
  }
}
