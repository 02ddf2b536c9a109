// The application's commands that need no open map: Preferences, help, the
// browser and the program's web pages, the resource guard, the new-map
// assistants, Find/Replace, Quick Symbols and Open from FTP.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "app/controls/MapBuilderView.h"
#include "app/shell/CAboutDialog.h"
#include "app/shell/CAppOptions.h"
#include "dialogs/CDefaultSheet.h"
#include "dialogs/CDocumSheet.h"
#include "dialogs/CMapFindReplaceDialog.h"
#include "document/CPlexarDoc.h"
#include "dialogs/CMindWizard.h"
#include "dialogs/CSolutionAssistantSheet.h"
#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/CMapObject.h"
#include "dialogs/DialogCreation.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/CSplashWindow.h"
#include "document/LoadText.h"
#include "exchange/ftp/CFTPClientDlg.h"
#include "core/MeasureText.h"
#include "platform/base/CrtCompat.h"
#include "dialogs/CQuickSymbolsDialog.h"
#include "core/MeasureUnits.h"
#include "core/PathsAndLinks.h"
#include "document/OutOfMemoryMessage.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/HelpRequest.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"
#include "platform/shell/ProgramStarter.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "platform/ui/shell/HelpViewer.h"
#include "resources/resource.h"

namespace {

// The paper sizes of the two standard page-size kinds, portrait, in the
// table's own unit.
struct PaperSize {
  double width;
  double height;
};
constexpr PaperSize kInchPapers[] = {{8.5, 11.0}, {8.5, 13.0}, {8.5, 14.0}, {11.0, 17.0}};
constexpr PaperSize kMetricPapers[] = {{148.0, 210.0}, {210.0, 297.0}, {297.0, 420.0},
                                       {420.0, 594.0}, {594.0, 841.0}, {841.0, 1189.0}};

// The paper of kind (1 inches, 2 millimetres) and index in tenths of a
// millimetre; false for a custom kind or an index past the kind's table.
bool StandardPaper(int kind, int index, double& width, double& height) {
  const PaperSize* table = nullptr;
  int count = 0;
  double factor = 0.0;
  if (kind == 1) {
    table = kInchPapers;
    count = static_cast<int>(std::size(kInchPapers));
    factor = 254.0;
  } else if (kind == 2) {
    table = kMetricPapers;
    count = static_cast<int>(std::size(kMetricPapers));
    factor = 10.0;
  }
  if (table == nullptr || index < 0 || index >= count) return false;
  width = table[index].width * factor;
  height = table[index].height * factor;
  return true;
}

bool HasDigit(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] >= '0' && text[i] <= '9') return true;
  return false;
}

enum class LengthRange { Positive, NotNegative };

// A length typed in unit replaces member only when it is one: a text
// without a number reads as 0, and a page or spacing of 0 (or one that is
// negative or infinite) wrecks every new page and layout.
void TakeTypedLength(CString text, int unit, LengthRange range, double& member) {
  if (!HasDigit(text)) return;
  const double value = ParseMeasure(text, unit);
  // Nor is one that the settings file would keep as 0.
  if (!IsStorableLength(value)) return;
  if (range == LengthRange::Positive ? !(value > 0.0) : !(value >= 0.0)) return;
  member = value;
}

CString HelpFilePath(const CString& helpFolder) { return helpFolder + "\\" + LoadText(IDS_HELP_FILE); }

}  // namespace

// ---- Preferences ----

void CPlexarApp::ShowPreferences(int page) {
  CAppOptions& options = AfxGetAppOptions();
  std::unique_ptr<CDefaultSheet> sheet = CreateDialogOnHeap<CDefaultSheet>();
  if (sheet == nullptr || sheet->IsIncomplete()) {
    ShowOutOfMemoryMessage();
    return;
  }
  sheet->SetTitle(LoadText(IDS_PREFERENCES_CAPTION));
  sheet->m_pParentWnd = GetMainWnd();
  sheet->SetActivePage(page);

  CFilePage& paths = *sheet->m_pFilePage;
  paths.m_DrawingFolder = options.m_DrawingFolder;
  paths.m_LibraryFolder = options.m_LibraryFolder;
  paths.m_HelpFolder = options.m_HelpFolder;
  paths.m_TemplateFolder = options.m_TemplateFolder;
  sheet->m_pBrowsePage->m_BrowserPath = options.m_BrowserPath;
  sheet->m_pBrowsePage->m_SearchAddress = options.m_SearchAddress;
  CMeasurePage& measures = *sheet->m_pMeasurePage;
  const int shownUnit = BaseMeasureUnit(options.m_MeasureIndex);
  measures.m_PageWidth = FormatMeasure(options.m_PageWidth, shownUnit, true);
  measures.m_PageHeight = FormatMeasure(options.m_PageHeight, shownUnit, true);
  measures.m_PageSizeKind = options.m_PageSizeKind;
  measures.m_MeasureIndex = options.m_MeasureIndex;
  measures.m_PaperIndex = options.m_PageSizeTableIndex;
  // Cut towards zero; a stored value past the integers shows as the largest.
  measures.m_SnapSensitivity.Format("%d", static_cast<int>(std::min(options.m_SnapSensitivity, 2147483647.0)));
  measures.m_ShowStartDialog = options.m_ShowStartDialog;
  measures.m_StartUsingTemplate = options.m_StartUsingTemplate;
  measures.m_TemplateFile = options.m_StartTemplateFile;
  measures.m_TemplateFolder = options.m_TemplateFolder;
  CMiscellaneousPage& misc = *sheet->m_pMiscellaneousPage;
  misc.m_SymbolToolTips = options.m_SymbolToolTips;
  misc.m_BranchDistance = FormatMeasure(options.m_DistanceBetweenBranches, shownUnit, true);
  misc.m_TextNoteToolTips = options.m_TextNoteToolTips;
  misc.m_NickName = options.m_NickName;

  if (sheet->DoModal() != IDOK) return;

  const struct {
    const CString& typed;
    CString& setting;
    CString& working;
  } folders[] = {
      {paths.m_DrawingFolder, options.m_DrawingFolder, m_DrawingFolder},
      {paths.m_LibraryFolder, options.m_LibraryFolder, m_LibraryFolder},
      {paths.m_HelpFolder, options.m_HelpFolder, m_HelpFolder},
      {paths.m_TemplateFolder, options.m_TemplateFolder, m_TemplateFolder},
  };
  for (const auto& folder : folders) {
    if (folder.typed == folder.setting) continue;
    folder.setting = folder.typed;
    folder.working = folder.typed;
  }
  options.SetBrowserPath(sheet->m_pBrowsePage->m_BrowserPath);
  options.m_SearchAddress = sheet->m_pBrowsePage->m_SearchAddress;

  options.m_PageSizeTableIndex = measures.m_PaperIndex;
  options.m_PageSizeKind = measures.m_PageSizeKind;
  if (IsMeasureUnit(measures.m_MeasureIndex)) options.m_MeasureIndex = measures.m_MeasureIndex;
  const int typedUnit = BaseMeasureUnit(options.m_MeasureIndex);
  double width = options.m_PageWidth;
  double height = options.m_PageHeight;
  TakeTypedLength(measures.m_PageWidth, typedUnit, LengthRange::Positive, width);
  TakeTypedLength(measures.m_PageHeight, typedUnit, LengthRange::Positive, height);
  // The standard kinds take the paper's size whatever was typed; a paper
  // index past its table leaves the typed size.
  StandardPaper(options.m_PageSizeKind, options.m_PageSizeTableIndex, width, height);
  options.m_PageWidth = width;
  options.m_PageHeight = height;
  if (HasDigit(measures.m_SnapSensitivity)) {
    // A number past the integers is no sensitivity; the old one stays.
    errno = 0;
    const LONG snap = CrtStrtol(measures.m_SnapSensitivity, nullptr, 10);
    if (errno != ERANGE && snap >= 0) options.m_SnapSensitivity = static_cast<double>(snap);
  }
  options.m_ShowStartDialog = measures.m_ShowStartDialog;
  options.m_StartUsingTemplate = measures.m_StartUsingTemplate;
  options.m_StartTemplateFile = measures.m_TemplateFile;

  options.m_SymbolToolTips = misc.m_SymbolToolTips;
  TakeTypedLength(misc.m_BranchDistance, typedUnit, LengthRange::NotNegative, options.m_DistanceBetweenBranches);
  options.m_TextNoteToolTips = misc.m_TextNoteToolTips;
  options.m_NickName = misc.m_NickName;

  SaveSettings();
  m_DrawingFolder = options.m_DrawingFolder;
  m_LibraryFolder = options.m_LibraryFolder;
  m_TemplateFolder = options.m_TemplateFolder;
  m_pszHelpFilePath = HelpFilePath(options.m_HelpFolder);
  if (CLibraryBar* bar = GetLibraryBar()) bar->EnableDocking(options.m_LibDocking != 0 ? CBRS_ALIGN_ANY : 0);

  if (CWnd* main = GetMainWnd()) main->Invalidate();
  for (CPlexarDoc* document : std::vector<CPlexarDoc*>(m_OpenDocuments)) document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarApp::OnPreferences() { ShowPreferences(0); }

// ---- Document Properties ----

std::unique_ptr<IDocumentPropertiesSheet> CPlexarApp::CreatePropertiesSheet(const CString& caption, CWnd* parent) {
  // The margins the sheet offers come from the printer's paper: read it
  // when nothing has yet, so that they are not all refused before a print.
  if (m_PrinterMetrics.paperWidth <= 0 || m_PrinterMetrics.paperHeight <= 0) UpdatePrinterMetrics(FALSE);
  return CreateDialogOnHeap<CDocumSheet>(caption, parent);
}

// ---- help, the browser and web pages ----

void CPlexarApp::OpenHelpFile(const CString& topic) {
  // The help opens in the help viewer of the layer, at the page of the
  // topic; no program is ever started from the help folder.
  if (OpenHelpTopic(m_pszHelpFilePath, topic) > 32) return;
  // The folder as this system names it: the help file itself is never read.
  const CString folder(PathToNative(GetDirectoryPart(m_pszHelpFilePath).Str()).c_str());
  ShowPrompt(LoadText(IDS_HELP_NOT_OPENED) + "\n" + folder, LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

BOOL CPlexarApp::CheckBrowser() {
  // Without a configured browser the desktop's own opens web pages.
  auto usable = [] {
    const CString& browser = AfxGetAppOptions().m_BrowserPath;
    return browser.IsEmpty() || IsExecutableFile(browser);
  };
  if (usable()) return TRUE;
  ShowPrompt(LoadText(IDS_CHOOSE_BROWSER), LoadText(IDS_BROWSER_SETUP), MB_OK | MB_ICONERROR);
  ShowPreferences(2);
  return usable() ? TRUE : FALSE;
}

void CPlexarApp::OpenWebPage(UINT stringId, BOOL offerPreferences) {
  if (!CheckBrowser()) return;
  const CString address = LoadText(stringId);
  const CString& browser = AfxGetAppOptions().m_BrowserPath;
  CString failure;
  if (browser.IsEmpty()) {
    const int code = LaunchTarget(address.Str());
    if (code <= 32 && code != kLaunchRefused) failure = std::strerror(code == kLaunchAccessDenied ? EACCES : ENOENT);
  } else {
    // The address is the program's one argument, never a shell's words.
    const int error = GetProgramStarter().Start(PathToNative(browser.Str()), {address.Str()});
    if (error != 0 && error != ECANCELED) failure = std::strerror(error);
  }
  if (failure.IsEmpty()) return;
  ShowPrompt(failure, LoadText(IDS_WARNING), MB_OK | MB_ICONERROR);
  ShowPrompt(LoadText(IDS_CHECK_DEFAULT_BROWSER), LoadText(IDS_HYPERLINK), MB_OK | MB_ICONINFORMATION);
  if (offerPreferences) ShowPreferences(2);
}

void CAppOptions::SetBrowserPath(const CString& path) { m_BrowserPath = path; }

BOOL CPlexarApp::PreTranslateMessage(MSG* msg) {
  if (CSplashWindow::PreTranslateAppMessage(msg)) return TRUE;
  return CWinApp::PreTranslateMessage(msg);
}

void CPlexarApp::OnAppAbout() {
  CAboutDialog about;
  about.DoModal();
}

void CPlexarApp::OnWhatsNew() { OpenHelpFile(LoadText(IDS_WHATS_NEW_TOPIC)); }

void CPlexarApp::OnHelp() { OpenHelpFile(CString()); }

void CPlexarApp::OnWebSite() { OpenWebPage(IDS_WEB_SITE_ADDRESS); }

void CPlexarApp::OnCheckForUpdate() { OpenWebPage(IDS_UPDATE_PAGE_ADDRESS); }

void CPlexarApp::OnUpdateCheckForUpdate(CCmdUI* cmdUI) {
  if (cmdUI->m_pMenu != nullptr) cmdUI->m_pMenu->DeleteMenu(cmdUI->m_nID, MF_BYCOMMAND);
}

void CPlexarApp::OnTechnicalSupport() { OpenWebPage(IDS_PRODUCT_PAGE_ADDRESS); }

void CPlexarApp::OnContextHelp() {
  SendHelpRequest(GetMainWnd(), IDH_PROGRAM_CONTEXT);
}

// ---- the resource guard ----

BOOL CPlexarApp::CheckSystemResources() {
  for (int kind = 0; kind < 3; ++kind) {
    const int freePercent = m_FreeResourcesMeter ? m_FreeResourcesMeter(kind) : 99;
    if (freePercent < 10) {
      ShowOutOfMemoryMessage();
      return TRUE;
    }
  }
  return FALSE;
}

// ---- new maps from the assistants ----

namespace {

// Raises a request flag for the length of one call.
class CRequestScope {
 public:
  explicit CRequestScope(int& flag) : m_Flag(flag) { m_Flag = 1; }
  ~CRequestScope() { m_Flag = 0; }
  CRequestScope(const CRequestScope&) = delete;
  CRequestScope& operator=(const CRequestScope&) = delete;

 private:
  int& m_Flag;
};

// Deletes the map objects a tree carries that no map took.
void DeleteSolutionTree(CTopicTree* tree) {
  if (tree == nullptr) return;
  std::vector<CTopicTreeNode*> pending{tree->GetRoot()};
  while (!pending.empty()) {
    CTopicTreeNode* node = pending.back();
    pending.pop_back();
    for (int i = 0; i < node->GetSize(); ++i) pending.push_back(node->GetChild(i));
    delete static_cast<CMapObject*>(node->GetPayload());
  }
}

}  // namespace

void CPlexarApp::OnBrainstorming() {
  CRequestScope request(m_BrainstormOnNew);
  OnFileNew();
}

void CPlexarApp::OnAssistant() {
  CRequestScope request(m_AssistantOnNew);
  OnFileNew();
}

void CPlexarApp::OnSolutionAssistant() {
  CDocument* document = NewFromStartTemplate();
  if (document == nullptr) return;
  INT_PTR result = IDCANCEL;
  CString caption;
  std::unique_ptr<CTopicTree> tree;
  std::unique_ptr<CMapObject> goal;
  CStringArray barriers;
  CStringArray solutions;
  {
    CSolutionAssistantSheet sheet;
    sheet.m_pDocument = dynamic_cast<CPlexarDoc*>(document);
    g_pAssistantDoc = sheet.m_pDocument;
    result = sheet.DoModal();
    if (result == ID_WIZFINISH) {
      tree.reset(sheet.BuildTopicTree());
      goal.reset(sheet.TakeGoal());
      barriers.Copy(sheet.m_Barriers);
      solutions.Copy(sheet.m_Solutions);
    }
    g_pAssistantDoc = nullptr;
  }
  if (result != ID_WIZFINISH) {
    DeleteSolutionTree(tree.get());
    document->OnCloseDocument();
    return;
  }
  IMapBuilderView* view = GetMapBuilderView(document);
  if (view == nullptr) {
    DeleteSolutionTree(tree.get());
    return;
  }
  view->ClearPage();
  view->BuildSolutionMap(tree.get(), goal.release(), barriers, solutions);
}

// ---- dialogs of later layers ----

void CPlexarApp::OnOpenFromFtp() {
  CFTPClientDlg dialog(GetMainWnd(), 1, nullptr, nullptr, 0);
  dialog.DoModal();
}

INT_PTR CPlexarApp::RunFtpDialog(CWnd* parent, CFtpDialogFields& fields) {
  CFTPClientDlg dialog(parent, fields.mode, fields.localPath, fields.secondPath, fields.option);
  dialog.m_strServer = fields.server;
  dialog.m_strLogin = fields.login;
  dialog.m_strPath = fields.path;
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) {
    fields.server = dialog.m_strServer;
    fields.login = dialog.m_strLogin;
    fields.path = dialog.m_strPath;
  }
  return result;
}

void CPlexarApp::OnFindReplace() {
  // Only a map window's view is searched from; an outline window's is not.
  IDocMapView* view = nullptr;
  CWnd* main = GetMainWnd();
  if (auto* frame = dynamic_cast<CFrameWnd*>(main)) {
    CFrameWnd* active = frame->GetActiveFrame();
    if (active != nullptr && active != frame && CPlexarDoc::IsFrameOfKind(active, "CChildFrame"))
      view = CPlexarDoc::AsMapView(active->GetActiveView());
  }
  CMapFindReplaceDialog dialog(view, main);
  struct Running {
    CDialog*& member;
    ~Running() { member = nullptr; }
  } running{m_pFindReplaceDialog};
  m_pFindReplaceDialog = &dialog;
  dialog.DoModal();
}

void CPlexarApp::OnQuickSymbols() {
  CQuickSymbolsDialog dialog(GetMainWnd());
  dialog.DoModal();
}
