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
#include "platform/ui/CCmdUI.h"
#include "core/IMapOperations.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "resources/resource.h"

namespace {

// Save As's types in dialog order; the filter index counts from 1.
const CPlexarDoc::CSaveAsType kSaveAsTypes[] = {
    {IDS_FILTER_DOCUMENTS, "*.pxd"},     {IDS_FILTER_TEMPLATES, "*.pxt"}, {IDS_FILTER_WORKSPACES, "*.pxw"},
    {IDS_FILTER_BMP, "*.bmp"},           {IDS_FILTER_JPG, "*.jpg"},       {IDS_FILTER_GIF, "*.gif"},
    {IDS_FILTER_PNG, "*.png"},           {IDS_FILTER_EMF, "*.emf"},       {IDS_FILTER_EPS, "*.eps"},
    {IDS_FILTER_TIF, "*.tif; *tiff"},    {IDS_FILTER_TGA, "*.tga"},       {IDS_FILTER_PDF, "*.pdf"},
    {IDS_FILTER_PPT, "*.ppt"},           {IDS_HTML_FILTER, "*.html"},     {IDS_FILTER_TXT, "*.txt"},
    {IDS_FILTER_RTF_OUTLINE, "*.rtf"},   {IDS_FILTER_HTML_OUTLINE, "*.html"},
};
// The entry that makes an ".html" name an outline rather than web pages.
constexpr int kHtmlOutlineType = 17;

bool SaveAsTargetExists(const CString& path) {
  struct stat info;
  return ::stat(PathToNative(path.View()).c_str(), &info) == 0;
}

bool SaveAsTargetWritable(const CString& path) { return ::access(PathToNative(path.View()).c_str(), W_OK) == 0; }

// The extension after the last dot of the name, upper-cased; empty when
// the name has none.
CString SaveAsUpperExtension(const CString& path) {
  CString extension = PathExtension(path);
  if (!extension.IsEmpty()) extension = extension.Mid(1);
  extension.MakeUpper();
  return extension;
}

// Puts the current folder of the command's start back when the command
// ends, whichever way it ends.
class CSaveAsFolderKeeper {
 public:
  CSaveAsFolderKeeper() {
    char buffer[4096];
    const DWORD length = GetCurrentDirectory(sizeof buffer, buffer);
    if (length > 0 && length < sizeof buffer) m_folder = buffer;
  }
  ~CSaveAsFolderKeeper() {
    if (!m_folder.IsEmpty()) SetCurrentDirectory(m_folder);
  }
  CSaveAsFolderKeeper(const CSaveAsFolderKeeper&) = delete;
  CSaveAsFolderKeeper& operator=(const CSaveAsFolderKeeper&) = delete;

 private:
  CString m_folder;
};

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
  CString folder = application != nullptr ? application->GetDocumentFolder() : CString();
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
    // Back in the folder of the refused file, not the drawing folder.
    proposed = PathFileName(path);
    folder = PathDirectory(path);
  }
}

void CPlexarDoc::OnFileSaveAs() {
  CSaveAsFolderKeeper keptFolder;
  int count = 0;
  GetSaveAsTypes(&count);
  for (;;) {
    CString path;
    int chosenType = 0;
    if (!AskSaveAsName(count, path, &chosenType)) return;
    if (SaveAsTargetExists(path) && !SaveAsTargetWritable(path)) {
      ShowPrompt(LoadText(IDS_SAVE_AS_ACCESS_TO) + " " + path + " " + LoadText(IDS_SAVE_AS_WAS_DENIED),
                 LoadText(IDS_SAVE_AS), MB_ICONEXCLAMATION);
      return;
    }
    // The outline exports lay the pages out for the view the user sees.
    if (m_pMapOperations != nullptr) {
      if (CPageContext* context = GetActivePageContext()) m_pMapOperations->SetPageContext(context);
    }
    m_bReadOnlyTargetRefused = FALSE;
    SaveAsByExtension(path, chosenType);
    // A file made read-only since the dialog closed was refused without
    // being touched: the user names another.
    if (!m_bReadOnlyTargetRefused) return;
    m_bReadOnlyTargetRefused = FALSE;
  }
}

BOOL CPlexarDoc::SaveAsByExtension(const CString& path, int chosenType) {
  const CString extension = SaveAsUpperExtension(path);
  if (extension == "PXD") return SaveAsNative(path);
  if (extension == "PXW") return SaveAsWorkspaceFile(path);
  if (extension == "PXT") return SaveAsTemplateFile(path);
  if (extension == "PXX") return SaveAsXml(path);
  IExportServices* services = GetExportServices();
  if (services == nullptr) return FALSE;
  if (extension == "PPT") return services->ExportPowerPoint(*this, path);
  if (extension == "PDF") return services->ExportPdf(*this, path);
  if (extension == "TXT") return services->ExportOutline(*this, 0, path);
  if (extension == "RTF") return services->ExportOutline(*this, 1, path);
  if (extension == "HTML" && chosenType == kHtmlOutlineType) return services->ExportOutline(*this, 2, path);
  return services->ExportPicture(*this, path);
}

BOOL CPlexarDoc::SaveAsNative(const CString& path) {
  if (IsPathOpenElsewhere(path)) {
    ShowSaveRefusal(path, IDS_IS_ALREADY_OPEN);
    return FALSE;
  }
  // A failed save leaves the file at the path as it was (the safe-save
  // path never touches it before the new one is complete): nothing to
  // delete. A saved document takes the path as its name.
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
  return application != nullptr && application->SaveWorkspace(path);
}

// ---- Export commands ----

IDocMapView* CPlexarDoc::GetExportMapView() const {
  if (IDocMapView* active = GetActiveMapView()) return active;
  return GetFirstMapView();
}

void CPlexarDoc::OnUpdateDrawingExport(CCmdUI* cmdUI) { cmdUI->Enable(GetExportMapView() != nullptr); }

void CPlexarDoc::OnExportPicture() { ExportPicture(nullptr); }

void CPlexarDoc::OnExportPresetType(UINT id) {
  // The presets name the Graphic File dialog's entries from 1; the
  // dialog shows its last entry for a number past its list.
  static const struct {
    UINT id;
    int index;
  } kPresets[] = {{33354, 1}, {33355, 2}, {33356, 3}, {33357, 4}, {33358, 5}, {33360, 7}, {33361, 8}, {33362, 9}};
  IExportServices* services = GetExportServices();
  if (services == nullptr) return;
  for (const auto& preset : kPresets) {
    if (preset.id == id) services->SetPictureTypeIndex(preset.index);
  }
  ExportPicture(nullptr);
}

BOOL CPlexarDoc::ExportPicture(LPCTSTR path) {
  IExportServices* services = GetExportServices();
  return services != nullptr ? services->ExportPicture(*this, path) : FALSE;
}

void CPlexarDoc::OnExportPowerPoint() { ExportPowerPoint(nullptr); }

BOOL CPlexarDoc::ExportPowerPoint(LPCTSTR path) {
  IExportServices* services = GetExportServices();
  return services != nullptr ? services->ExportPowerPoint(*this, path) : FALSE;
}

void CPlexarDoc::OnExportPdf() {
  CSaveAsFolderKeeper keptFolder;
  CString proposed = ProposedName(GetTitle());
  CString path;
  for (;;) {
    const CString filter = LoadText(IDS_FILTER_PDF) + "|*.pdf||";
    CFileDialog dialog(FALSE, "PDF", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter,
                       AfxGetMainWnd());
    const CString title = AfxFrameworkString(AFX_IDS_SAVEFILE);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK) return;
    path = dialog.GetPathName();
    if (!CSafeSaveFile::IsReadOnly(path)) break;
    ShowSaveRefusal(path, IDS_IS_READ_ONLY);
    proposed = PathFileName(path);
  }
  if (SaveAsUpperExtension(path) != "PDF") path += ".pdf";
  ExportPdf(path);
}

BOOL CPlexarDoc::ExportPdf(const CString& path) {
  IExportServices* services = GetExportServices();
  return services != nullptr ? services->ExportPdf(*this, path) : FALSE;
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
