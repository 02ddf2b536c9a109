// The document object: its members, new, open and save of native files,
// the completion of a load, the display toggles and the view loops.
#include "document/CPlexarDoc.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/CArchiveStream.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/IAppOptions.h"
#include "core/PathsAndLinks.h"
#include "document/CPendingViewState.h"
#include "document/DocumentServices.h"
#include "document/LoadText.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/IProgressStepper.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/COleServerItem.h"
#include "resources/resource.h"

IMPLEMENT_DYNCREATE(CPlexarDoc, COleServerDoc)

BEGIN_MESSAGE_MAP(CPlexarDoc, COleServerDoc)
  ON_COMMAND(32922, OnViewGrid)
  ON_UPDATE_COMMAND_UI(32922, OnUpdateViewGrid)
  ON_COMMAND(33037, OnViewGuides)
  ON_UPDATE_COMMAND_UI(33037, OnUpdateViewGuides)
  ON_COMMAND(33038, OnViewConnectionPoints)
  ON_UPDATE_COMMAND_UI(33038, OnUpdateViewConnectionPoints)
  ON_COMMAND(33231, OnConnectionPointOption)
  ON_UPDATE_COMMAND_UI(33231, OnUpdateConnectionPointOption)
  ON_UPDATE_COMMAND_UI(32965, OnUpdateUnlessEmbedded)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateUnlessEmbedded)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateUnlessEmbedded)
  ON_UPDATE_COMMAND_UI(33036, OnUpdateUnlessEmbedded)
  ON_UPDATE_COMMAND_UI(33030, OnUpdateUnlessEmbedded)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateUnlessEmbedded)
  ON_UPDATE_COMMAND_UI(32986, OnUpdateUnlessEmbedded)
  ON_COMMAND(35164, OnDeselectAll)
  ON_UPDATE_COMMAND_UI(35164, OnUpdateDeselectAll)
  ON_COMMAND(33036, OnSaveAsTemplate)
  ON_COMMAND(33234, OnSaveCopyAs)
  ON_COMMAND(33228, OnSend)
  ON_UPDATE_COMMAND_UI(33228, OnUpdateSend)
  ON_COMMAND(35167, OnSaveToFtp)
  ON_COMMAND(ID_EXPORT_XML, OnExportXml)
  ON_COMMAND(ID_FILE_EXPORT_HTML, OnExportHtml)
  ON_COMMAND(ID_FILE_EXPORT_PICTURE, OnExportPicture)
  ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT_PICTURE, OnUpdateDrawingExport)
  ON_COMMAND(ID_FILE_EXPORT_POWERPOINT, OnExportPowerPoint)
  ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT_POWERPOINT, OnUpdateDrawingExport)
  ON_COMMAND(ID_FILE_EXPORT_PDF, OnExportPdf)
  ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT_PDF, OnUpdateDrawingExport)
  ON_COMMAND_RANGE(ID_EXPORT_PRESET_BMP, ID_EXPORT_PRESET_EMF, OnExportPresetType)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EXPORT_PRESET_BMP, ID_EXPORT_PRESET_EMF, OnUpdateDrawingExport)
  ON_COMMAND_RANGE(ID_EXPORT_PRESET_TIFF, ID_EXPORT_PRESET_NINTH, OnExportPresetType)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EXPORT_PRESET_TIFF, ID_EXPORT_PRESET_NINTH, OnUpdateDrawingExport)
END_MESSAGE_MAP()

namespace {

// Borrowed, not owned, and null until SetDocumentApplication is called. The document's methods
// test it and go on without it.
IDocumentApplication* g_application = nullptr;
// A string id, set where a load is refused without a prompt of its own.
UINT g_loadFailureReason = 0;
// Shared by all documents: the folder of the one last loaded or saved under a path.
CString g_lastDocumentFolder;
// Zero means not registered yet; the document constructor fills in both formats.
UINT g_drawingFormat = 0;
UINT g_richTextFormat = 0;

// A file shorter than this cannot hold a document header and one page.
constexpr ULONGLONG kShortestDocument = 100;
// A map of ten thousand topics is some 40 MB: a small buffer would read and
// write it in ten thousand system calls.
constexpr int kStreamBuffer = 64 * 1024;
// The interaction mode of a page context while connection points are edited.
constexpr int kConnectionPointMode = 13;
// Settings the application has unless the user changed them.
constexpr int kDefaultMeasureIndex = 7;
constexpr int kDefaultGridColor = 0xC0C0C0;
// In the order of m_Bitmaps: PreparePages loads entry i into bitmap i.
const UINT kBitmapIds[3] = {136, 409, 478};

// Null when the main window is missing or is no frame window, so callers must test the result.
CFrameWnd* MainActiveFrame() {
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  return main != nullptr ? main->GetActiveFrame() : nullptr;
}

}  // namespace

// Answers the application set before, so that a caller can put it back later.
IDocumentApplication* SetDocumentApplication(IDocumentApplication* application) {
  IDocumentApplication* previous = g_application;
  g_application = application;
  return previous;
}

IDocumentApplication* GetDocumentApplication() { return g_application; }

void SetLoadFailureReason(UINT id) { g_loadFailureReason = id; }
UINT GetLoadFailureReason() { return g_loadFailureReason; }

// ---- Construction ----

CPlexarDoc::CPlexarDoc() {
  EnableCompoundFile(TRUE);
  // The formats are registered once and shared by later documents. Zero is also what a failed
  // registration returns, so the next document tries again.
  if (g_drawingFormat == 0) g_drawingFormat = RegisterClipboardFormat("Plexar Drawing");
  if (g_richTextFormat == 0) g_richTextFormat = RegisterClipboardFormat("Rich Text Format");
  InitMembers();
  MakeMapOperations();
}

// The clipboard comes first because rendering its delayed formats still needs the document's
// contents. The global memory images and the pending view state belong to the document and are
// freed here, unless a view took the state over and left the pointer null.
CPlexarDoc::~CPlexarDoc() {
  FlushOwnClipboardData();
  if (IDocumentApplication* application = GetDocumentApplication()) application->UnregisterDocument(this);
  ReleaseTemporaryFiles();
  delete m_pPendingViewState;
  m_pPendingViewState = nullptr;
  for (HGLOBAL image : m_ObjectImages) GlobalFree(image);
  m_ObjectImages.clear();
  m_pFtpOrigin.reset();
  for (CBitmap& bitmap : m_Bitmaps) bitmap.DeleteObject();
}

void CPlexarDoc::FlushOwnClipboardData() {
  // The delayed formats (the drawing when it is delayed, text, rich text,
  // pictures) are rendered by the item, which goes with this document:
  // rendered now, while the item and the document are whole, they stay
  // on the clipboard for a paste after the close.
  COleDataSource* source = COleDataSource::GetClipboardOwner();
  // Delayed data that another document put on the clipboard is left alone.
  COleServerItem* item = source != nullptr ? source->GetRenderItem() : nullptr;
  if (item != nullptr && item->GetDocument() == this) COleDataSource::FlushClipboard();
}

void CPlexarDoc::InitMembers() {
  m_GridShown = TRUE;
  const IAppOptions* options = GetAppOptions();
  // The drawing gets the same unit on the next line; the two copies have to agree.
  m_MeasureUnit = options != nullptr ? options->GetInt("MeasureIndex", kDefaultMeasureIndex) : kDefaultMeasureIndex;
  m_Drawing.SetMeasureUnit(m_MeasureUnit);
  m_GridColor = static_cast<COLORREF>(options != nullptr ? options->GetInt("GridColor", kDefaultGridColor)
                                                         : kDefaultGridColor);
  m_BackgroundColor = 0xFFFFFF;
  m_DefaultBackground = TRUE;
  m_PageBreaksShown = m_Drawing.PrintSize == 0;
  m_pPendingViewState = nullptr;
  m_Drawing.SetOwner(this);
  // This resets all the print settings, so the orientation and the scale must be set after it.
  m_PrintSettings = CPrintSettings();
  m_PrintSettings.orientation = ChooseOrientation();
  IDocumentApplication* application = GetDocumentApplication();
  const int printerScale = application != nullptr ? application->GetPrinterMetrics().scale : 0;
  // The field is 16 bits wide: a scale of 70000 would be cut to 4464, so it becomes 100, as does
  // zero or a negative scale.
  m_PrintSettings.printScale = static_cast<WORD>(printerScale > 0 && printerScale <= 0xFFFF ? printerScale : 100);
  m_pFtpOrigin.reset();
}

UINT CPlexarDoc::GetDrawingClipboardFormat() { return g_drawingFormat; }

UINT CPlexarDoc::GetRichTextClipboardFormat() { return g_richTextFormat; }

void CPlexarDoc::SetTitle(LPCTSTR title) { COleServerDoc::SetTitle(CString(title)); }

// ---- New document and its pages ----

BOOL CPlexarDoc::OnNewDocument() {
  if (!COleServerDoc::OnNewDocument()) return FALSE;
  IDocumentApplication* application = GetDocumentApplication();
  // In opening state 1 the document starts without a page. Without an application it gets one.
  if (application == nullptr || application->GetOpeningState() != 1) CreateDefaultPage();
  if (IsEmbedded()) {
    m_Drawing.PageWidth = 1000.0;
    m_Drawing.PageHeight = 1000.0;
  }
  if (application != nullptr) application->RegisterOpenDocument(this);
  // OnSaveDocument compares this copy with the window title to tell whether the drawing's title
  // was changed since.
  m_Drawing.Title = GetTitle();
  return TRUE;
}

// Gives pages their position as id and value: ids 0, 2, 5 become 0, 1, 2 and the next page gets 3.
// Ids noted elsewhere before the call are not updated here.
void CPlexarDoc::RenumberPages() {
  const int count = m_Drawing.GetPageCount();
  for (int position = 0; position < count; ++position) {
    CMapPage* page = m_Drawing.GetPage(position);
    page->SetPageId(position);
    page->SetPageValue(position);
  }
  m_PageCounter = count;
  m_Drawing.SetNextPageId(count);
}

void CPlexarDoc::CreateDefaultPage() {
  // Makes a second call harmless, which OnOpenDocument relies on for an empty file.
  if (m_Drawing.GetPageCount() > 0) return;
  try {
    auto page = std::make_unique<CMapPage>();
    page->SetRootGroup(new CGroupObject);
    page->SetPageId(m_PageCounter++);
    page->SetPageValue(0);
    // An empty page has nothing to lay out, and whatever comes onto it is
    // bound as it comes: laying it out again later would bind every object
    // a second time and narrow the root's bounds, unlike a redo or a reopen.
    page->SetPrepared(true);
    // The drawing takes the page over, but the pointer is released after AddPage returns, so that
    // a throw before then still frees the page.
    m_Drawing.AddPage(page.get());
    page.release();
  } catch (...) {
    // Whatever was thrown is reported as a lack of memory, and the view, palette and font steps
    // below are skipped.
    ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), CString(), MB_ICONEXCLAMATION);
    return;
  }
  // The page needs its document and its final id before the view sets it up.
  PreparePages();
  if (IDocMapView* view = GetFirstMapView()) view->SetUpPage(0);
  m_Drawing.ResetPalette();
  IDocumentApplication* application = GetDocumentApplication();
  LoadFontListFromCombo(application != nullptr ? application->GetFontNameCombo() : nullptr);
  CIntCell& font = m_Drawing.m_DefaultCharRun.Font;
  // A formula the user gave the default font wins. Otherwise the preferred font is looked up in
  // the list just loaded, and entry 0 serves when it is not there.
  if (!font.HasState(CellUserFormula)) {
    const CFontEntry& preferred = CFontEntry::Default();
    const int index = m_Drawing.FindFont(preferred.m_FaceName, preferred.m_Charset);
    font.SetValue(index < 0 ? 0 : index);
  }
}

// Ties the pages to this document after a load or for a new map, and numbers them from 0 in
// drawing order. Root groups lose any parent and offset, and their pins become 0 unless a user
// formula drives them. It may run again on the same document, which is why the counter restarts.
void CPlexarDoc::PreparePages() {
  m_PageCounter = 0;
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) {
    CMapPage* page = m_Drawing.GetPage(i);
    page->SetDocument(this);
    if (CMapObject* root = page->GetRootGroup()) {
      root->SetGroup(nullptr);
      CShapeCellBlock* cells = root->GetTransformCells();
      for (CDoubleCell* cell : {&cells->OriginX, &cells->OriginY, &cells->LocPinX, &cells->LocPinY}) {
        if (!cell->HasState(CellUserFormula)) cell->SetDouble(0.0);
      }
      root->SetChildOffset(0.0, 0.0);
      root->SetWorldTransform(nullptr);
    }
    page->SetPageId(m_PageCounter++);
  }
  // Pages the drawing adds later must not take an id given here.
  m_Drawing.SetNextPageId(m_PageCounter);
  for (int i = 0; i < 3; ++i) {
    // On a repeated run the bitmap object still holds the earlier bitmap, which must go before
    // another is loaded.
    m_Bitmaps[i].DeleteObject();
    m_Bitmaps[i].LoadBitmap(kBitmapIds[i]);
  }
}

// ---- Open ----

BOOL CPlexarDoc::SerializeNativeFile(CArchiveStream& ar) {
  // Loading and saving share this path, so body and chunks keep the same order both ways. When the
  // body fails, the chunks are not touched.
  if (!SerializeBody(ar)) return FALSE;
  SerializeChunks(ar);
  return TRUE;
}

BOOL CPlexarDoc::OnOpenDocument(LPCTSTR pathName) {
  IDocumentApplication* application = GetDocumentApplication();
  // Without a path the contents come from the storage of an embedded object. This branch sets no
  // path and does not register the document as open.
  if (pathName == nullptr) {
    m_OpenFromStorage = TRUE;
    MarkEmbedded();
    try {
      LoadFromStorage();
    } catch (CException& e) {
      ReportSaveLoadException(nullptr, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
      return FALSE;
    }
    PreparePages();
    OnDocumentLoaded(TRUE);
    return TRUE;
  }

  if (IsStorageDocument(pathName)) {
    if (!OpenStorageFile(pathName) || m_Drawing.GetPageCount() == 0) return FALSE;
    // The order matters: the object images are saved before the root storage is reset and restored
    // after it.
    SaveOleObjectImages();
    if (!ResetRootStorage()) return FALSE;
    RestoreOleObjectImages();
    PreparePages();
    SetPathName(pathName, TRUE);
    OnDocumentLoaded(TRUE);
    if (application != nullptr) application->RegisterOpenDocument(this);
    return TRUE;
  }

  m_PendingNewStorage = FALSE;
  // Noted now because the flag is overwritten below, before the temporary files are dealt with.
  const BOOL wasModified = IsModified();
  m_LastPath = pathName;

  CFileException error;
  // Other programs may read the file during the load but not write to it.
  CFile* file = GetFile(pathName, CFile::modeRead | CFile::shareDenyWrite, &error);
  if (file == nullptr) {
    ReportSaveLoadException(pathName, &error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }

  // A short file is never written over: an empty one is a new map that
  // will be saved there, anything else too short to be a map is damage.
  ULONGLONG length = 0;
  try {
    length = file->GetLength();
  } catch (CException& e) {
    // Releasing with TRUE aborts the file: it is closed without raising a second error over the
    // one being reported.
    ReleaseFile(file, TRUE);
    ReportSaveLoadException(pathName, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  if (length == 0) {
    ReleaseFile(file, FALSE);
    if (!OnNewDocument()) return FALSE;
    // Adds the page that OnNewDocument leaves out in opening state 1; otherwise a page exists and
    // this does nothing.
    CreateDefaultPage();
    SetPathName(pathName, TRUE);
    return TRUE;
  }
  if (length < kShortestDocument) {
    ReleaseFile(file, FALSE);
    // No prompt appears here; the reason waits for GetLoadFailureReason. A file of 99 bytes ends
    // here, one of 100 goes on to the reader.
    SetLoadFailureReason(IDS_DOCUMENT_DAMAGED);
    return FALSE;
  }

  // Up to here a failure leaves the old contents in place; from here on they are gone.
  DeleteContents();
  // The document counts as modified while it is half read. The flag is cleared further down, once
  // the contents are complete.
  SetModifiedFlag(TRUE);
  BOOL read = FALSE;
  BOOL damaged = FALSE;
  try {
    CArchiveStream ar(file, CArchiveStream::load, kStreamBuffer);
    ar.SetDocument(this);
    CWaitCursor wait;
    read = SerializeNativeFile(ar);
    // Asked while the archive still exists. Damage is no failure: the document opens with what
    // could be read, and the user is told at the end.
    damaged = ar.IsDamaged();
    ar.Flush();
  } catch (CException& e) {
    ReleaseFile(file, TRUE);
    DeleteContents();
    ReportSaveLoadException(pathName, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  } catch (...) {
    // Record readers still throw plain values for unreadable data.
    ReleaseFile(file, TRUE);
    DeleteContents();
    // Thrown values carry no cause, so they are reported as a bad file format.
    CArchiveException damage(CArchiveException::badSchema, pathName);
    ReportSaveLoadException(pathName, &damage, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  ReleaseFile(file, FALSE);
  if (!read) return FALSE;

  // Only now that the new contents are in is what belonged to the old
  // ones let go.
  if (m_bCompoundFile && !IsEmbedded() && !ResetRootStorage()) return FALSE;
  // Temporary files of a document without changes stay listed, and the destructor removes them.
  if (wasModified) ReleaseTemporaryFiles();

  SetModifiedFlag(FALSE);
  PreparePages();
  // The path comes before OnDocumentLoaded, which takes the document folder and the progress
  // text's title from it.
  SetPathName(pathName, TRUE);
  OnDocumentLoaded(TRUE);
  if (application != nullptr) application->RegisterOpenDocument(this);
  if (damaged) ShowPrompt(LoadText(IDS_READ_WITH_DAMAGE), GetTitle(), MB_ICONEXCLAMATION);
  return TRUE;
}

void CPlexarDoc::ReleaseTemporaryFiles() {
  for (const CTemporaryFile& temporary : m_TemporaryFiles) {
    // A failed removal is ignored, and as the list is cleared afterwards, it is not tried again.
    if (!temporary.path.IsEmpty()) std::remove(PathToNative(static_cast<const char*>(temporary.path)).c_str());
  }
  m_TemporaryFiles.clear();
}

// ---- Save ----

void CPlexarDoc::ShowSaveRefusal(LPCTSTR pathName, UINT reason) {
  const CString text = LoadText(IDS_THE_FILE) + " " + pathName + " " + LoadText(reason);
  ShowPrompt(text, LoadText(IDS_SAVE_AS), MB_ICONEXCLAMATION);
}

BOOL CPlexarDoc::IsPathOpenElsewhere(LPCTSTR pathName) const {
  IDocumentApplication* application = GetDocumentApplication();
  if (application == nullptr) return FALSE;
  // Names differing only in letter case are one document's, as on the
  // file systems the paths come from; beyond the text, the file itself
  // decides, so "./", ".." or a symbolic link still find the open document.
  CString wanted(pathName);
  wanted.MakeUpper();
  for (int i = 0; i < application->GetDocumentCount(); ++i) {
    CDocument* other = application->GetDocument(i);
    // The document itself is skipped, or saving under its own path would be refused.
    if (other == nullptr || other == this) continue;
    const CString path = other->GetPathName();
    // A document that was never saved has no path to clash with.
    if (path.IsEmpty()) continue;
    CString upper = path;
    upper.MakeUpper();
    if (upper == wanted || PathsNameSameFile(path, pathName)) return TRUE;
  }
  return FALSE;
}

void CPlexarDoc::ApplyPendingNewStorage() {
  // A storage reset put off until the file is written. OnSaveDocument runs it after a successful
  // and after a failed write, and clearing the flag keeps it from running twice.
  if (!m_PendingNewStorage) return;
  ResetRootStorage();
  m_PendingNewStorage = FALSE;
}

// Takes the file over: it is committed or aborted here, and the caller must not use it afterwards,
// whatever the answer. Failures are reported here too, so the caller has no message to show.
BOOL CPlexarDoc::WriteNativeFile(CFile* file, LPCTSTR pathName) {
  BOOL written = FALSE;
  try {
    {
      // The inner block ends the archive before the file is released, because the archive still
      // refers to the file.
      CArchiveStream ar(file, CArchiveStream::store, kStreamBuffer);
      ar.SetDocument(this);
      CWaitCursor wait;
      written = SerializeNativeFile(ar);
      ar.Flush();
    }
    if (written) {
      // Committing publishes the new file; it throws, leaving the old one,
      // when the data cannot reach the disk.
      CFile* done = file;
      // Cleared before the commit: if that throws, the handlers below see null and do not release
      // the file a second time.
      file = nullptr;
      ReleaseFile(done, FALSE);
      return TRUE;
    }
  } catch (CException& e) {
    if (file != nullptr) ReleaseFile(file, TRUE);
    ReportSaveLoadException(pathName, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  } catch (...) {
    if (file != nullptr) ReleaseFile(file, TRUE);
    ReportSaveLoadException(pathName, nullptr, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  // Reached when serializing answered FALSE without throwing. The abort discards the new data.
  ReleaseFile(file, TRUE);
  ReportSaveLoadException(pathName, nullptr, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
  return FALSE;
}

BOOL CPlexarDoc::OnSaveDocument(LPCTSTR pathName) {
  // Text still being typed is put into the map first, or the file would lack it.
  CommitTextEdit(nullptr);
  // No container exists here to take the document's storage.
  if (pathName == nullptr) return OnUpdateDocument();

  // Both refusals come before GetFile, whose create mode would already start on the target.
  if (CSafeSaveFile::IsReadOnly(pathName)) {
    ShowSaveRefusal(pathName, IDS_IS_READ_ONLY);
    m_bReadOnlyTargetRefused = TRUE;
    return FALSE;
  }
  if (IsPathOpenElsewhere(pathName)) {
    ShowSaveRefusal(pathName, IDS_IS_ALREADY_OPEN);
    return FALSE;
  }

  CFileException error;
  CFile* file = GetFile(pathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error);
  if (file == nullptr) {
    ReportSaveLoadException(pathName, &error, TRUE, AFX_IDP_INVALID_FILENAME);
    return FALSE;
  }

  // The title is part of what is written, so it changes before the write and is put back if that
  // fails.
  const CString oldTitleProperty = m_Drawing.Title;
  // A map without a path takes its title from the file name, but a title that no longer matches
  // the window's was set on purpose and stays.
  if (GetPathName().IsEmpty() && GetTitle() == m_Drawing.Title) m_Drawing.Title = PathFileTitle(pathName);

  if (!WriteNativeFile(file, pathName)) {
    m_Drawing.Title = oldTitleProperty;
    ApplyPendingNewStorage();
    return FALSE;
  }

  SetModifiedFlag(FALSE);
  // RememberDocumentFolder reads the path set here, so it must follow.
  SetPathName(pathName, TRUE);
  RememberDocumentFolder();
  ApplyPendingNewStorage();
  RedrawAllViews(FALSE, FALSE);
  return TRUE;
}

// ---- Load completion ----

void CPlexarDoc::OnDocumentLoaded(BOOL opened) {
  RememberDocumentFolder();

  // Background, A, B becomes A, B, Background; a page that stands alone is not moved.
  // OpenForSearch makes the same move for documents read without a window, and the two must stay
  // alike so that page indexes found in a search still fit.
  if (m_Drawing.GetPageCount() > 1) {
    CMapPage* first = m_Drawing.GetPage(0);
    if (first->GetName() == "Background Page") {
      m_Drawing.RemovePage(first);
      m_Drawing.AddPage(first);
    }
  }
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) {
    CMapPage* page = m_Drawing.GetPage(i);
    if (CMapObject* root = page->GetRootGroup()) root->SetGroup(nullptr);
    page->RebuildObjectIds();
  }

  CView* firstView = m_viewList.empty() ? nullptr : m_viewList.front();
  IDocMapView* view = AsMapView(firstView);
  // A document without a map view is finished here; the rest needs a window.
  if (view != nullptr) {
    view->ApplyLoadedViewSettings();
    view->SetUpPage(0);
    CMapPage* page0 = m_Drawing.GetPage(0);
    int count = 0;
    // The progress range covers the objects of the first page.
    if (page0 != nullptr && page0->GetRootGroup() != nullptr) page0->GetRootGroup()->CountObjects(count);

    std::unique_ptr<IProgressStepper> progress = OpenProgressWindow(firstView->GetSafeHwnd());
    if (progress) {
      progress->SetRange(0, count);
      progress->SetText(opened ? LoadText(IDS_OPEN_DOCUMENT) + GetTitle() : GetTitle());
    }
    // Clears the drawing's pointer even when a step below throws. Being declared after the
    // progress window, it is destroyed before it, so the drawing is not left pointing at a
    // destroyed object.
    struct ProgressHold {
      CDrawing& drawing;
      ~ProgressHold() { drawing.m_pLoadProgress = nullptr; }
    } hold{m_Drawing};
    m_Drawing.m_pLoadProgress = progress.get();

    view->GoToPage(0);
    CPageContext* context = view->GetPageContext();
    // Starts at 1 because GoToPage has dealt with page 0. The other pages get the view's context
    // first, then the parents that their glue implies.
    for (int i = 1; i < m_Drawing.GetPageCount(); ++i) {
      CMapObject* root = m_Drawing.GetPage(i)->GetRootGroup();
      if (root == nullptr) continue;
      root->SetPageContext(context);
      root->RestoreParentFromGlue();
    }
    if (ILayerBar* bar = GetLayerBar(view)) {
      // Tabs follow page order, so this has to come after the background page was moved.
      for (int i = 0; i < m_Drawing.GetPageCount(); ++i) bar->RenameTab(i, GetPageName(i));
      bar->SelectTab(0);
    }
  }
  m_Drawing.m_pLoadProgress = nullptr;
}

CString CPlexarDoc::GetPageName(int index) const { return m_Drawing.GetPageName(index); }

ILayerBar* CPlexarDoc::GetLayerBar(IDocMapView* view) { return view != nullptr ? view->GetLayerBar() : nullptr; }

// ---- Text editing and the document folder ----

void CPlexarDoc::CommitTextEdit(CFrameWnd* frame) {
  // Null stands for the active frame of the main window, which OnSaveDocument uses.
  if (frame == nullptr) frame = MainActiveFrame();
  if (frame == nullptr) return;
  IDocMapView* view = AsMapView(frame->GetActiveView());
  if (view == nullptr || !view->IsEditingText()) return;
  // The views are refreshed when ending the edit answers true.
  if (view->EndTextEdit(TRUE, TRUE)) view->RefreshPageViews();
}

void CPlexarDoc::RememberDocumentFolder() {
  // An embedded or unsaved document has no path and leaves the remembered folder as it was.
  if (!GetPathName().IsEmpty()) g_lastDocumentFolder = GetDirectoryPart(GetPathName());
}

const CString& CPlexarDoc::GetLastDocumentFolder() { return g_lastDocumentFolder; }

// ---- Display toggles ----

void CPlexarDoc::OnViewGrid() {
  m_GridShown = !m_GridShown;
  UpdateAllViews(nullptr);
}

void CPlexarDoc::OnUpdateViewGrid(CCmdUI* cmdUI) { cmdUI->SetCheck(m_GridShown ? 1 : 0); }

void CPlexarDoc::OnViewGuides() {
  m_Drawing.m_ShowGuides = !m_Drawing.m_ShowGuides;
  // The selection is dealt with before the redraw, so the views are drawn in their new state.
  DeselectInViews(-2);
  RedrawAllViews(FALSE, FALSE);
}

void CPlexarDoc::OnUpdateViewGuides(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(m_Drawing.m_ShowGuides ? 1 : 0);
}

void CPlexarDoc::OnViewConnectionPoints() {
  m_Drawing.m_ShowConnectionPoints = !m_Drawing.m_ShowConnectionPoints;
  DeselectInViews(-3);
  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    CPageContext* context = view != nullptr ? view->GetPageContext() : nullptr;
    // A view in the middle of editing connection points returns to mode 0, whichever way the
    // toggle went.
    if (context != nullptr && context->GetInteractionMode() == kConnectionPointMode) context->SetInteractionMode(0);
  }
  UpdateAllViews(nullptr);
}

void CPlexarDoc::OnUpdateViewConnectionPoints(CCmdUI* cmdUI) {
  cmdUI->SetCheck(m_Drawing.m_ShowConnectionPoints ? 1 : 0);
}

void CPlexarDoc::OnConnectionPointOption() {
  // The option is independent of whether connection points are shown, and hiding them does not
  // reset it.
  m_Drawing.m_Command33231 = !m_Drawing.m_Command33231;
  DeselectInViews(-3);
  UpdateAllViews(nullptr);
}

void CPlexarDoc::OnUpdateConnectionPointOption(CCmdUI* cmdUI) {
  cmdUI->SetCheck(m_Drawing.m_Command33231 ? 1 : 0);
  // The command is greyed while connection points are hidden, but its check mark still shows the
  // stored choice.
  cmdUI->Enable(m_Drawing.m_ShowConnectionPoints ? TRUE : FALSE);
}
