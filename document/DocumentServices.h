// What the document needs of the windows above it: the map and outline
// views it walks, the page-tab bar of a map frame, the font-name box and the
// application. The document reaches them only through these interfaces;
// the view, frame and application classes implement them, tests give fakes.
#pragma once
#include <memory>

#include "platform/base/CList.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CArchive;
class CBitmap;
struct CDoublePoint;
class CHandleTable;
class CDocument;
class CMapObject;
class CMapPage;
class CPageContext;
class CPictureExportRequest;
class CPlexarDoc;
struct CVectorExportOptions;
struct CRenderedBits;
class CView;
class CWnd;
class IDocOutlineView;
class IProgressStepper;
class IWorkspaceLibraryBar;
struct CWorkspaceState;
struct CPendingViewState;
struct CSelectedPoint;

// The page-tab strip of a map child frame: one tab per page, each standing
// for a page index; the document keeps a tab's page equal to its position.
class ILayerBar {
 public:
  virtual ~ILayerBar() = default;
  virtual BOOL AddTab(const CString& name, int page, BOOL makeCurrent) = 0;
  // Each acts on the tab of a page.
  virtual void RemoveTab(int page) = 0;
  virtual void RenameTab(int page, const CString& name) = 0;
  virtual void SelectTab(int page) = 0;
  // How many tabs the strip holds.
  virtual int GetTabCount() = 0;
};

// A map view as the document sees it while walking its view list.
class IDocMapView {
 public:
  virtual ~IDocMapView() = default;
  // The group the view shows (the page's root or an opened group); null
  // when it shows no page.
  virtual CMapObject* GetShownObject() = 0;
  virtual CPageContext* GetPageContext() = 0;
  virtual int GetPageIndex() = 0;
  // The page-tab bar of the frame that holds the view; null without one.
  virtual ILayerBar* GetLayerBar() = 0;
  // ---- view updates ----
  virtual void InvalidateView() = 0;
  virtual int RepaintDirtyRect() = 0;
  virtual void UpdateScrollBars() = 0;
  // ---- loading ----
  // Takes over the view settings the file reader left in the document (the
  // document then holds none) and rebuilds the frame's page tabs.
  virtual void ApplyLoadedViewSettings() = 0;
  // Binds the view to page index and shows that page.
  virtual void SetUpPage(int index) = 0;
  virtual void GoToPage(int index) = 0;
  // The saved state: four grid doubles, four grid integers, eight flags of
  // the view and six of its page context.
  virtual void GetViewState(CPendingViewState& state) = 0;
  // The page has left the document: whatever the view keeps for it goes.
  virtual void ForgetPage(CMapPage* page) {}
  // The operations below do nothing for a view that has no selection,
  // page set-up or text editing of its own.
  // ---- selection ----
  // Code -1 all, -2 guide lines, -3 none (only the active handles are
  // reset), -4 the objects the page's shown branch depth hides.
  virtual int ClearSelection(int code) { return 0; }
  // Selects the object, or with topLevel its group right under the shown
  // root, and redraws its handles; rememberOrder lets a multiple selection
  // be remembered.
  virtual void AddToSelection(CMapObject* object, int rememberOrder, int topLevel) {}
  // alsoFromOrder: the remembered selection order forgets it too.
  virtual void RemoveFromSelection(CMapObject* object, int alsoFromOrder) {}
  // The object of the selection's first entry; null when none is selected.
  virtual CMapObject* GetPrimarySelection() { return nullptr; }
  // The entry whose object or picked member is the object, -1 when none.
  virtual int FindInSelection(CMapObject* object) { return -1; }
  // How many objects the selection holds.
  virtual int GetSelectionCount() { return 0; }
  // How many of them are not guide lines: what a drawing export of the
  // selection would draw.
  virtual int GetSelectedNonGuideCount() { return 0; }
  // Every entry whose selected or focus object is old gets new, and the
  // first old one in the list kept beside the selection.
  virtual void ReplaceInSelection(CMapObject* oldObject, CMapObject* newObject) {}
  // Puts newObject in oldObject's place in the selection, as its object and
  // its focus; the entry's selected points are dropped.
  virtual void ReplaceSelectionEntry(CMapObject* oldObject, CMapObject* newObject) {}
  // Appends the point record (a, b, c) of the kind to the object's entry,
  // as undo and redo restore selected points.
  virtual void SelectPoint(int a, int b, int c, CMapObject* object, int kind) {}
  virtual void RecalcSelectionBounds() {}
  // The selected control points of the object (all selected objects for
  // null) are checked against what the object still has.
  virtual void ValidatePointSelection(CMapObject* object) {}
  // The one object the view outlines in red after its selection (the
  // match Find and Replace shows); null for none.
  virtual void SetMarkedObject(CMapObject* object) {}
  // Scrolls so that the object lies inside the client area.
  virtual void ScrollIntoView(CMapObject* object) {}
  // ---- page set-up ----
  virtual void UpdateZoomLimits() {}
  // Binds every page to the view's page context, laying out the pages not
  // laid out yet.
  virtual void PrepareAllPages() {}
  // Its page context takes its output set-up from the client rectangle.
  virtual void RefitOutput() {}
  // Refits at the next paint.
  virtual void SetRefitPending() {}
  // ---- in-place text editing ----
  virtual BOOL IsEditingText() { return FALSE; }
  // Ends the editing, writing the text back when commit is set; TRUE when
  // the text changed.
  virtual BOOL EndTextEdit(BOOL commit, BOOL flag) { return FALSE; }
  // Whether the in-place editor holds text not yet written to the model.
  virtual BOOL IsTextModified() { return FALSE; }
  // Writes the in-place text back as an undo step of its own and ends the
  // editing.
  virtual void CommitTextEdit() {}
  // Sends the accumulated dirty rectangle to the views of the same page.
  virtual void RefreshPageViews() {}
  // Empties the object list the view keeps beside its selection, once
  // objects have left the model or moved between groups.
  virtual void ClearSecondObjectList() {}
  // ---- windows ----
  // The view shows group (a page's root or a group opened in a window).
  virtual void SetShownObject(CMapObject* group) {}
  // Activates or opens the outline view of a central theme; null when none opens.
  virtual IDocOutlineView* OpenOutlineView(CMapObject* object) { return nullptr; }
  // ---- the in-place editor following undone and redone text changes ----
  // Selects [start, end) and gives it the attribute the mask names (style
  // bits, size, palette colour or font-table face).
  virtual void EditorApplyCharFormat(int start, int end, UINT mask, int value) {}
  // Selects [start, end) and replaces it by text.
  virtual void EditorReplaceRange(int start, int end, const CString& text) {}
  // Freezes the editor window and hides its selection.
  virtual void EditorFreeze() {}
  // Reformats the runs in [start, end) when reformat is set, unfreezes,
  // clears the modified flag and selects [start, end) again.
  virtual void EditorRestore(int start, int end, BOOL reformat) {}
  // Lays the editor's paragraphs out again after a paragraph or block change.
  virtual void EditorRelayout() {}
  virtual void EditorSetVerticalAlign(int alignment) {}
  // Sets the background and clears the modified flag.
  virtual void EditorSetBackground(int colour) {}
  // Makes the view the active view of its frame.
  virtual void ActivateView() {}
  // Starts in-place editing of the object's text with [start, end) selected.
  virtual void BeginTextEdit(CMapObject* object, int start, int end) {}
  // Puts the picture file (a picture format code) on the shown page at the
  // page point; a file that cannot be read is reported and adds nothing.
  virtual void InsertPictureFile(CString path, int format, const CDoublePoint* position) {}
};

// An outline view as the document sees it.
class IDocOutlineView {
 public:
  virtual ~IDocOutlineView() = default;
  virtual CMapObject* GetCurrentObject() = 0;
  virtual void SetCurrentObject(CMapObject* object) = 0;
  virtual BOOL ShowsObject(CMapObject* object) = 0;
  virtual void AppendRefreshItem(CMapObject* object) = 0;
  virtual void RefreshOutline(BOOL whole) = 0;
  // ---- the in-place editor, as the map view's (IDocMapView) ----
  virtual BOOL IsEditingText() { return FALSE; }
  // The topic whose text the editor has open; null when that is not known.
  // Undo and Redo of another topic's text leave the open editor alone.
  virtual CMapObject* GetEditedObject() { return nullptr; }
  virtual void EditorApplyCharFormat(int start, int end, UINT mask, int value) {}
  virtual void EditorReplaceRange(int start, int end, const CString& text) {}
  virtual void EditorFreeze() {}
  virtual void EditorRestore(int start, int end, BOOL reformat) {}
  virtual void EditorRelayout() {}
  // Opens the topic's row for editing with [start, end) selected, as Undo
  // and Redo of its text do when no editor is open.
  virtual void BeginTextEdit(CMapObject* object, int start, int end) {}
};

// The font-name box of the main frame: face names with an item record
// {character set, marks}.
class IFontNameBox {
 public:
  virtual ~IFontNameBox() = default;
  virtual int GetCount() = 0;
  virtual CString GetFace(int index) = 0;
  virtual int GetCharset(int index) = 0;
  virtual DWORD GetMarks(int index) = 0;
  virtual void SetMarks(int index, DWORD marks) = 0;
  // The matching item's index, or -1.
  virtual int Find(const CString& face, int charset) = 0;
  // Adds an item whose record holds the character set (also as decimal
  // text) and the marks; answers its index.
  virtual int AddFont(const CString& face, int charset, DWORD marks) = 0;
};

// The printer as the application last read it, in tenths of a millimetre.
struct CPrinterMetrics {
  int marginLeft = 0;
  int marginTop = 0;
  int marginRight = 0;
  int marginBottom = 0;
  int largestMargin = 0;
  int printableWidth = 0;
  int printableHeight = 0;
  int paperWidth = 0;
  int paperHeight = 0;
  // 1 portrait, 2 landscape.
  int orientation = 1;
  // Percent.
  int scale = 100;
};

// The template information the application keeps between a template's
// body and its chunk stream.
struct CTemplateInfo {
  // Set when the opener tidies the folder and names as folder paths.
  BYTE pathOption = 0;
  // The folder of the template file when it was written.
  CString folder;
  // The shape-library files the template opens; the list that
  // SerializeFileList stores.
  CStringList libraries;
};

// What the four pages of Document Properties show and give back.
struct CDocumentPropertyValues {
  // General
  CString author;
  CString company;
  CString description;
  CString subject;
  CString title;
  // Page: 1 portrait, 2 landscape; size kind 1 standard, 2 metric, 3 custom.
  int orientation = 1;
  int sizeKind = 2;
  int paperIndex = 0;
  CString widthText;
  CString heightText;
  // Settings
  CString undoDepthText;
  CString snapText;
  int unit = 0;
  CString shadowRightText;
  CString shadowDownText;
  COLORREF background = 0xFFFFFF;
  // Printing
  int placement = 1;
  int justification = 2;
  int printOrientation = 1;
  int printSizeMode = 0;
  int fitToIndex = 1;
  int cuttingMarks = 0;
  int margin = 0;
  // The range the margin may take, in printer terms; shown only.
  int smallestMargin = 0;
  int largestMargin = 0;
};

// The Document Properties sheet of the dialogs.
class IDocumentPropertiesSheet {
 public:
  virtual ~IDocumentPropertiesSheet() = default;
  // FALSE when the pages could not be built.
  virtual BOOL BuildPages() = 0;
  // The sheet shows no Apply button.
  virtual void HideApplyButton() = 0;
  // Runs the sheet over values: IDOK or IDCANCEL. Its Page Setup button may
  // change the document's print orientation meanwhile.
  virtual INT_PTR DoModal(CDocumentPropertyValues& values) = 0;
};

// What the FTP dialog is opened with and what it ends with. There is no
// password: the dialog keeps passwords in the system's secret store.
struct CFtpDialogFields {
  // 0 save to the server, 1 open from it.
  int mode = 0;
  CString localPath;
  CString secondPath;
  int option = 0;
  // Filled before the dialog runs and read after it.
  CString server;
  CString login;
  // The remote file's path.
  CString path;
};

// The main window's record of a drag between map views: where the drag
// started and what is under the pointer now (each null when not set).
struct CMapDragState {
  CView* startView = nullptr;
  CMapPage* startPage = nullptr;
  CView* hoverView = nullptr;
  CMapPage* hoverPage = nullptr;
};

// The application object's services to its documents.
class IDocumentApplication {
 public:
  virtual ~IDocumentApplication() = default;
  // 1 while a document is opened or created, 0 otherwise, -1 at start.
  virtual int GetOpeningState() = 0;
  virtual void RegisterOpenDocument(CPlexarDoc* document) = 0;
  virtual void UnregisterDocument(CPlexarDoc* document) = 0;
  // The open documents, for the already-open test of a save.
  virtual int GetDocumentCount() = 0;
  virtual CDocument* GetDocument(int index) = 0;
  // Null when the main window has no font-name box.
  virtual IFontNameBox* GetFontNameCombo() = 0;
  virtual const CPrinterMetrics& GetPrinterMetrics() = 0;
  // The application's template file list.
  virtual void SerializeFileList(CArchive& ar) = 0;
  // The template information block's values; null when there are none.
  virtual CTemplateInfo* GetTemplateInfo() { return nullptr; }
  // The Document Properties sheet with its caption, over parent; null when
  // the application has none.
  virtual std::unique_ptr<IDocumentPropertiesSheet> CreatePropertiesSheet(const CString& caption, CWnd* parent) {
    return nullptr;
  }
  // ---- print tiles and saving variants ----
  // The user's answer whether objects outside the printable area get sheets of their own.
  virtual BOOL AddsSheetsForOutsideObjects() { return FALSE; }
  // The initial folder of the file dialogs.
  virtual CString GetDocumentFolder() { return CString(); }
  // Asks for a template name (name in: proposed, out: chosen path) and writes document there.
  virtual BOOL SaveTemplateFile(CPlexarDoc* document, CString& name, int flag) { return FALSE; }
  // Runs the FTP dialog modally over fields; IDOK (1) when the user confirmed it.
  virtual INT_PTR RunFtpDialog(CWnd* parent, CFtpDialogFields& fields) { return 2; }
  // ---- workspace ----
  // Writes the workspace of the open documents to path (null: asks for
  // the file); FALSE when it was not written.
  virtual BOOL SaveWorkspace(LPCTSTR path) { return FALSE; }
  // The workspace members that Save and Open Workspace use; null without them.
  virtual CWorkspaceState* GetWorkspaceState() { return nullptr; }
  // The main window, whose descendants give the frames' stacking order.
  virtual CWnd* GetMainWindow() { return nullptr; }
  // The library bar; null when there is none.
  virtual IWorkspaceLibraryBar* GetLibraryBar() { return nullptr; }
  // Sets the text of a pane of the current main window's status bar.
  virtual void SetStatusPaneText(int pane, const CString& text) {}
  // The normal rectangle and placement flags the next frame made takes.
  virtual void SetNextFramePlacement(const RECT& normal, UINT flags) {}
  // Keeps a frame restored from a workspace with its stacking index.
  virtual void AddRestoredFrame(CWnd* frame, int stackingIndex) {}
  // The main window's drag record; null without a main window.
  virtual CMapDragState* GetMapDragState() { return nullptr; }
};

// Installed by the application at start-up (tests install a fake); answers
// the one installed before. Null when there is none: the document then
// works without an application.
IDocumentApplication* SetDocumentApplication(IDocumentApplication* application);
IDocumentApplication* GetDocumentApplication();

// The reason the last read of a document failed, for the file opener's
// message: a string-table id, 0 for none. Process-wide, as only one file
// is opened at a time.
void SetLoadFailureReason(UINT id);
UINT GetLoadFailureReason();

// Handles that stand for views in undo records (the view whose in-place
// editor made a text change): a view takes one for its CView when it opens
// and releases it when it closes, so that a record naming a closed view
// names nothing.
CHandleTable& ViewHandleTable();

// The writers of whole pictures, which live in the export layer above the
// document. Every writer answers TRUE only when the whole file was written;
// on failure nothing is left at the path and one message naming the file
// was shown. Sizes are checked before anything large is allocated.
class IExportServices {
 public:
  virtual ~IExportServices() = default;
  // A new bitmap, owned by the caller, of the request's page, objects or
  // selection (selection through the document's active map view; without
  // one nothing counts as selected). With bits, a 32-bit bottom-up DIB
  // section whose pixels the record names. The bitmap has no handle when
  // the size is refused; null when nothing could be made at all.
  virtual CBitmap* RenderMapToBitmap(CPlexarDoc& document, CPictureExportRequest& request, CRenderedBits* bits) = 0;
  virtual BOOL ExportBmp(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) = 0;
  // quality 1..100.
  virtual BOOL ExportJpeg(CPlexarDoc& document, const CString& path, CPictureExportRequest& request,
                          int quality) = 0;
  // progress and preferred (a COLORREF the palette keeps exactly) may be null.
  virtual BOOL ExportGif(CPlexarDoc& document, const CString& path, CPictureExportRequest& request,
                         IProgressStepper* progress, const COLORREF* preferred) = 0;
  virtual BOOL ExportPng(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) = 0;
  virtual BOOL ExportTiff(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) = 0;
  // Always 24 bits, whatever the request's bit count.
  virtual BOOL ExportTga(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) = 0;
  virtual BOOL ExportEmf(CPlexarDoc& document, const CString& path, const CString& description,
                         CPictureExportRequest& request) = 0;
  // The 29 x 29 library icon of object; null when it cannot be made.
  virtual CBitmap* MakeLibraryIcon(CPlexarDoc& document, CMapObject* object) = 0;
  // The web-page export of document: with a null path it asks for the
  // file, otherwise it writes to path. TRUE when the pages were written;
  // FALSE, with nothing written, from services without it.
  virtual BOOL ExportHtml(CPlexarDoc& document, LPCTSTR path) { return FALSE; }
  // The EPS (or multi-page PostScript) and PDF exports; services without
  // them write nothing.
  virtual void ExportEps(CPlexarDoc& document, const CString& path, const CVectorExportOptions& options) {}
  virtual void ExportPdfFile(CPlexarDoc& document, const CString& path, const CVectorExportOptions& options) {}
  // ---- the export commands, over the document's active map view ----
  // The picture, EPS and web-page export by the name's extension; a null
  // path asks for the file in the Graphic File dialog. TRUE when a file
  // was written.
  virtual BOOL ExportPicture(CPlexarDoc& document, LPCTSTR path) { return FALSE; }
  // The entry (from 1) the next Graphic File dialog opens with.
  virtual void SetPictureTypeIndex(int index) {}
  // The PDF options dialog, then the PDF export to path.
  virtual BOOL ExportPdf(CPlexarDoc& document, const CString& path) { return FALSE; }
  // A presentation of every page; a null path asks for the file.
  virtual BOOL ExportPowerPoint(CPlexarDoc& document, LPCTSTR path) { return FALSE; }
  // The outline of the whole document (kind: 0 text, 1 RTF, 2 HTML),
  // opened in its program once written.
  virtual BOOL ExportOutline(CPlexarDoc& document, int kind, const CString& path) { return FALSE; }
};

// Installed by the application at start-up (tests install their own);
// answers the one installed before. Without one the document's export
// operations write nothing and answer failure.
IExportServices* SetExportServices(IExportServices* services);
IExportServices* GetExportServices();
