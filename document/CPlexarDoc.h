// The document: one open map. It owns the drawing (pages, fonts, palette,
// undo list), reads and writes the native file and the framework archive,
// keeps the print settings and tells its views of changes. Views, frames and
// the application are reached through document/DocumentServices.h.
#pragma once
#include <memory>
#include <vector>
#include "core/CDoubleRect.h"
#include "core/CDrawing.h"
#include "core/IArchiveDocument.h"
#include "core/IDrawingOwner.h"
#include "core/IMapOperations.h"
#include "core/IPageDocument.h"
#include "platform/base/CGeometry.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/framework/ole/COleServerDoc.h"
#include "platform/ui/framework/ole/OleAutomation.h"

class CArchiveStream;
class CCmdUI;
class CFontMap;
class CFile;
class CFrameWnd;
struct CDocumentPropertyValues;
struct CLinkCollection;
class CGroupObject;
class CMapPage;
class CPageContext;
class CPageIndexUndoRecord;
class CPageOrderUndoRecord;
class CPageUndoRecord;
class CPictureExportRequest;
struct CVectorExportOptions;
struct CRenderedBits;
class IProgressStepper;
class CPodArray;
class CReinsertObjectsUndoRecord;
class CMapObject;
class CMapObjectArray;
class COleObject;
class CVexaCntrItem;
class IEmbeddedItem;
class COleServerItem;
struct CWorkspaceView;
class CSortedIntMap;
class CUndoAction;
class CUndoStep;
class CUngroupUndoRecord;
class IDocMapView;
class IDocOutlineView;
class IFontNameBox;
class ILayerBar;
struct CPendingViewState;

// The document's print settings, edited by Document Properties and stored
// packed in the native file. The drawing keeps the print size mode, the
// fit-to index and the page's own orientation and size.
struct CPrintSettings {
  // 1 or 2: the order in which the sheets of a page are printed.
  BYTE placementMethod = 1;
  // 1 left and top of page, 2 centre, 3 right and bottom.
  BYTE justification = 2;
  // 1 portrait, 2 landscape.
  BYTE orientation = 1;
  // Percent.
  WORD printScale = 100;
  // The least margin of a printed sheet, tenths of a millimetre.
  int margin = 0;
  // 0 off, 1 cutting marks printed.
  BYTE cuttingMarks = 0;
};

// The codes that move pages and objects in and out of their lists (2, 3, 5,
// 6, 47 to 50, 138): applying them never destroys what they take out.
bool IsStructuralUndoCode(int code);

class CPlexarDoc : public COleServerDoc,
                   public IArchiveDocument,
                   public IPageDocument,
                   public IDrawingOwner {
  DECLARE_DYNCREATE(CPlexarDoc)

 public:
  CPlexarDoc();
  ~CPlexarDoc() override;
  // Renders now what the clipboard's data source would ask this document's
  // server item for later, so that it outlives the document.
  void FlushOwnClipboardData();

  CDrawing* GetDrawing() override { return &m_Drawing; }

  // ---- IArchiveDocument, IDrawingOwner ----
  CDocument* GetFrameworkDocument() override { return this; }
  bool HasDocTemplate() override { return GetDocTemplate() != nullptr; }
  IMapOperations* GetMapOperations() override { return m_pMapOperations; }
  CString GetTitle() const override { return m_strTitle; }
  CString GetPathName() const override { return m_strPathName; }

  // ---- Document object: members, new, open, save, load completion ----
  void InitMembers();
  // Makes the document's controller through the registered factory.
  void MakeMapOperations();
  void SetTitle(LPCTSTR title) override;
  void DeleteContents() override {}
  BOOL OnNewDocument() override;
  // A file of 0 bytes opens as a new, unsaved document with its path; one
  // of 1 to 99 bytes is refused as damaged (the load-failure reason says
  // so). The document's root storage and temporary files are replaced only
  // once the new file has been read.
  BOOL OnOpenDocument(LPCTSTR pathName) override;
  // The file is written through the safe-save path: a failure of any kind
  // leaves the old file as it was and the document as it was.
  // A read-only target is refused with a warning and saves nothing; the
  // Save or Save As under way then asks for another name (DoSave).
  BOOL OnSaveDocument(LPCTSTR pathName) override;
  // Without a name, asks for one of the map type; then asks for another
  // name as long as the chosen one is read-only, so that the document's path
  // becomes the name it was saved under and never the refused one.
  BOOL DoSave(LPCTSTR pathName, BOOL replace = TRUE) override;
  virtual void PreparePages();
  virtual void CreateDefaultPage();
  // Gives the pages the page ids and values 0, 1, 2, ... in list order, and
  // the next page made the id after them.
  void RenumberPages();
  void OnDocumentLoaded(BOOL opened);
  CString GetPageName(int index) const;
  ILayerBar* GetLayerBar(IDocMapView* view);
  // Ends in-place text editing in the frame's active map view, keeping the
  // text; null: the main window's active frame.
  void CommitTextEdit(CFrameWnd* frame = nullptr);
  // The process-wide folder of the last document opened or saved.
  void RememberDocumentFolder();
  static const CString& GetLastDocumentFolder();
  // The clipboard formats of the program's drawing data and of rich text,
  // registered by the first document made.
  static UINT GetDrawingClipboardFormat();
  static UINT GetRichTextClipboardFormat();

  // ---- Views of the document ----
  // Null for views of other kinds.
  static IDocMapView* AsMapView(CView* view);
  static IDocOutlineView* AsOutlineView(CView* view);
  IDocMapView* GetFirstMapView() const;
  void RedrawAllViews(BOOL refit, BOOL renumber);
  void RecalcSelectionBounds();
  void RefreshSelectedPoints(CMapObject* object);
  void RefreshViewsAfterProperties(BOOL zoom);
  // Every outline view whose object lies in root is refreshed; every map
  // view whose shown group is root or holds it takes dirty as its page
  // context's dirty rectangle and repaints it at once.
  void RepaintPageViews(CMapObject* root, CDoubleRect dirty);
  void ReplaceOutlineTarget(CMapObject* oldObject, CMapObject* newObject);
  void UpdateAllScrollBars() override;
  void UpdateViewSelections(CMapObject* object) override;
  // After a model change: every map view lets go of what left, shows what
  // came back; views whose subject is gone close.
  void DeselectInViews(int code);
  void RemoveFromSelections(CMapObject* object);
  void ReplaceObjectInViews(CMapObject* oldObject, CMapObject* newObject);
  void ShowChangedObject(CMapObject* object, const CPodArray* points);
  void BeginUndoBatch();
  // While an Undo or Redo applies an action, the page that holds what it
  // changes is the batch context's current page, its batch open until the
  // step's flush: its own registry recalculates the object and its own
  // root gathers the bounds. Returns the page that was current when it
  // switched, null when it did not.
  CMapPage* EnterUndoActionPage(CMapObject* object);
  void LeaveUndoActionPage(CMapPage* previous);
  void FlushPendingRecalc();
  void CloseViewsOfObject(CMapObject* object);
  void CloseCollectedViews();
  BOOL IsActiveView(CView* view) const;
  int GetPageIndexOfObject(CMapObject* object) const;

  // ---- Native file body ----
  // Reads or writes, by the stream's direction, the header, the pages, the
  // saved view state, the document's flags and the drawing's settings.
  // Reading answers FALSE for a refused header or a damaged page or
  // settings part (the pages are then gone and GetLoadFailureReason says
  // why); it throws only what the stream throws while reading the header.
  BOOL SerializeBody(CArchiveStream& ar);
  // The print settings as the file's one double: the six digits of the
  // settings and the drawing's two in the integer part, the scale in the
  // five after the point, all negated.
  double PackPrintSettings() const;
  // The reverse; a value of 0 or more gives the defaults. FALSE when the
  // value could not mean settings (non-finite, a digit or the scale out of
  // its range) and defaults were taken for what it could not mean.
  BOOL UnpackPrintSettings(double packed);
  // The margin from its stored negation; FALSE when it could not be one.
  BOOL UnpackPrintMargin(double stored);

 private:
  BOOL StoreBody(CArchiveStream& ar);
  BOOL LoadBody(CArchiveStream& ar);
  // The map view whose grid and option state the file keeps: the one that
  // shows the earliest page any map view shows, else the last one met.
  IDocMapView* FindSavedView() const;
  void DestroyPages();

 public:

  // ---- Chunk stream ----
  // Storing: "HYPL", "MIND", then the kept chunks in their order. Loading:
  // chunk after chunk to a clean end of the data. A chunk that cannot be
  // framed (negative length, a length past the end, a file ending inside
  // it) or read (a damaged "MIND" or "HYPL") marks the stream damaged; a
  // damaged payload is skipped by its length and the chunks after it are
  // still read.
  virtual void SerializeChunks(CArchiveStream& ar);
  // Storing: one framed "HYPL" chunk into ar, of the whole document when
  // object is null, else of the object's subtree; the payload is padded
  // with zeros to whole 4096-byte steps. Loading: ar stands on a payload of
  // that form, applied to the pages or to the subtree. 1.
  int SerializeHyperlinkChunk(CArchiveStream& ar, CMapObject* object) override;

  // A chunk whose tag has no defined contents, kept as read and written
  // back unchanged after "MIND". Only a load appends to the list.
  struct CKeptChunk {
    // The four tag letters in file order, as a little-endian int32.
    DWORD tag = 0;
    std::vector<BYTE> bytes;
  };
  std::vector<CKeptChunk> m_KeptChunks;

  // ---- Fonts ----
  // The fonts the texts and the default character format use, under their
  // indexes in the drawing's font list.
  void CollectUsedFonts(CFontMap& fonts);
  // Renumbers the runs of every text and, unless its cell is guarded, the
  // default character format.
  void RemapFontIds(const CSortedIntMap& map);
  // The drawing's merge of pasted, dropped and generated objects' fonts.
  int MergeFonts(CMapObjectArray& objects, const CFontMap* fonts);
  // Marks each entry missing or present in the font-name box: a missing
  // face is added to the box marked 0x800, a present one is marked 0x2.
  // 0 without a box.
  int AddFontsToFontCombo(CFontMap& fonts);
  // The merge after a load: the file's fonts keep their ids where the box
  // order lets them, the box's unused fonts fill the gaps, and any other
  // file font is appended and its runs renumbered. Without a box the
  // file's fonts are merged all the same.
  // Answers how many run font indexes named no font of the merged list and
  // took the default font, so that a reader can count it as damage.
  int MergeLoadedFonts(CFontMap& fonts);
  // Appends the box's fonts the drawing lacks and clears the missing flag
  // of those it has.
  void AddComboFontsToDrawing(IFontNameBox* box);
  // Appends every font of the box to the drawing's list, as a new
  // document starts with them.
  void LoadFontListFromCombo(IFontNameBox* box);

  // ---- Print settings and page metrics ----
  // The printer's sheet in tenths of a millimetre, each value optional:
  // the unprintable margins, the paper, the printable size and the largest
  // margin. Lengths are scaled by printer scale / document print scale when
  // the two differ; in document terms a printer turned the other way than
  // the document gives every pair exchanged, and a divisor other than 1
  // divides each value. Each step truncates toward zero.
  void GetPageMetrics(CRect* margins, CSize* paperSize, CSize* printableSize, int* largestMargin,
                      BOOL documentTerms, double divisor);
  // The sheet in document terms, as a page measures its fit scale.
  CPageMetrics GetPageMetrics() override;
  void GetTileCounts(int& across, int& down) override;
  double GetMinimumPrintMargin() override;
  int GetPrintSize() override;
  double GetDrawingScale() override;
  BYTE GetOrientation(int unused = 0) const { return m_PrintSettings.orientation; }
  void SetOrientation(BYTE orientation) { m_PrintSettings.orientation = orientation; }
  WORD GetPrintScale() const { return m_PrintSettings.printScale; }
  void SetPrintScale(WORD scale) { m_PrintSettings.printScale = scale; }
  // The orientation that tiles the drawing's page on fewer sheets of the
  // printer's paper; the printer's own on a tie.
  BYTE ChooseOrientation();
  // Every page measures its fit scale again.
  void RecomputeFitScales();

  // ---- Print tiles ----
  // One printed sheet: the part of a page it shows, in the page's object
  // coordinates, and the page's 0-based index.
  struct CPrintTile {
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    int pageIndex = 0;
  };
  // The most sheets one page is cut into; a larger page is not printed
  // and the user is told so.
  static constexpr int kMaxSheetsPerPage = 10000;
  // Appends the sheets of page pageNumber (1-based) at zoom, in the order
  // of the placement method; the list is never emptied here. A page that
  // needs no sheet (no paper, no printable area, a zoom or scale that is
  // not positive) or too many appends nothing.
  void AddPrintTiles(int pageNumber, double zoom);
  // The sheets of the pages being printed, in print order; the map view
  // empties it.
  std::vector<CPrintTile> m_PrintTiles;

  // ---- Save As ----
  // One type of the Save As dialog: its text (a string id) and pattern.
  struct CSaveAsType {
    UINT textId;
    const char* pattern;
  };
  // The types in dialog order (the filter index counts from 1).
  static const CSaveAsType* GetSaveAsTypes(int* count);
  // "text|pattern|" for the first typeCount types, and the closing "|".
  static CString SaveAsFilter(int typeCount);
  // The XML export (command 33406, and Save As to ".pxx"): asks for a name
  // when there is none, appends ".pxx", lays the pages out and has the
  // registered XML writer write the file; "Problem in export!" for any
  // failure, which leaves a file at the path as it was.
  void OnExportXml();
  BOOL ExportXml(LPCTSTR fileName);
  // The web-page export through the registered export services: with a
  // null path it asks for the file. FALSE, with nothing written, without
  // services.
  BOOL ExportHtml(LPCTSTR path);
  // File > Export > HTML...
  void OnExportHtml();
  BOOL SaveAsXml(const CString& path);
  // Save As: asks for a name and type, then the writer of the name's
  // extension stores the document under that name. Only the native type
  // renames the document.
  void OnFileSaveAs();
  // The writer of the upper-cased extension; chosenType (from 1) tells an
  // HTML outline from web pages. Everything not the document's own goes
  // to the export services; a name of no known type writes nothing.
  BOOL SaveAsByExtension(const CString& path, int chosenType);
  BOOL SaveAsNative(const CString& path);
  BOOL SaveAsTemplateFile(const CString& path);
  BOOL SaveAsWorkspaceFile(const CString& path);
  // ---- the Export menu, through the export services ----
  // The map view the drawing exports draw from: the active one, else the
  // first; null for a document shown only in outlines.
  IDocMapView* GetExportMapView() const;
  // The drawing exports are offered only while a map view exists.
  void OnUpdateDrawingExport(CCmdUI* cmdUI);
  // Graphic File: ExportPicture without a name.
  void OnExportPicture();
  // Commands 33354-33362: the Graphic File dialog's entry, then Graphic File.
  void OnExportPresetType(UINT id);
  // A picture, EPS or web-page export by the name's extension; null asks.
  BOOL ExportPicture(LPCTSTR path);
  void OnExportPowerPoint();
  BOOL ExportPowerPoint(LPCTSTR path);
  // The PDF file dialog, then ExportPdf; ".pdf" is appended to another
  // extension.
  void OnExportPdf();
  // The PDF options, then the PDF export to path.
  BOOL ExportPdf(const CString& path);

  // ---- Saving variants: template, copy, mail, FTP ----
  // Save As Template: the application writes the template; the document
  // keeps its own path and title.
  void OnSaveAsTemplate();
  void OnSaveCopyAs();
  // Asks for a name and writes the whole document there, leaving the
  // document's path, title and modified flag as they are. A name whose
  // extension is not "pxd" gets ".pxd" appended. TRUE only when the copy
  // was written, with its path in path; FALSE leaves path as it was.
  BOOL SaveCopyToFile(CString& path);
  // Mails the document: an embedded one as a copy it writes first, any
  // other after it is saved.
  void OnSend();
  void OnUpdateSend(CCmdUI* cmdUI);
  // Uploads the document's file through the FTP dialog, saving it first
  // when the user says so, and remembers where it went.
  void OnSaveToFtp();

  // ---- Framework archive ----
  void Serialize(CArchive& ar) override;

  // ---- Template information and compound storage ----
  // Whether the path is to be opened through compound storage: only a real
  // compound file is. Looks at the file and changes nothing.
  BOOL IsStorageDocument(LPCTSTR pathName);
  // Opens the compound file at the path (or, with none, the root storage
  // held) and reads the document from its "Contents" stream; a flat file
  // is refused, never converted. FALSE on any failure.
  BOOL OpenStorageFile(LPCTSTR pathName);
  // A fresh temporary root storage in place of the one held.
  BOOL ResetRootStorage();
  // Each OLE object keeps or takes back a memory image of itself while the
  // root storage is replaced.
  void SaveOleObjectImages();
  void RestoreOleObjectImages();
  // Reads the document and then the application's file list from the
  // "Contents" stream of a compound file, and moves its embedded objects
  // into a fresh temporary root storage. Failures are thrown.
  void LoadFromCompoundFile(LPCTSTR pathName);

  // ---- Members ----
  // A file made for an embedded object, deleted with the document's
  // contents.
  struct CTemporaryFile {
    CMapObject* object = nullptr;
    CString path;
  };
  // Where the last save to an FTP server went. No password: the FTP
  // dialog keeps passwords in the system's secret store.
  struct CFtpOrigin {
    CString server;
    CString login;
    CString folder;
  };
  std::vector<CTemporaryFile> m_TemporaryFiles;
  CString m_LastPath;
  COLORREF m_GridColor = 0;
  COLORREF m_BackgroundColor = 0xFFFFFF;
  BOOL m_DefaultBackground = TRUE;
  // The 4 x 4 custom grid of the tool bars' colour popups; the frames copy
  // it into each popup before it opens.
  COLORREF m_CustomColors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  // Declared before the drawing so that it outlives the objects bound to it.
  std::unique_ptr<CPageContext> m_pOwnPageContext;
  CDrawing m_Drawing;
  CBitmap m_Bitmaps[3];
  int m_PageCounter = 0;
  int m_MeasureUnit = 0;
  CPendingViewState* m_pPendingViewState = nullptr;
  std::unique_ptr<CFtpOrigin> m_pFtpOrigin;
  BOOL m_GridShown = TRUE;
  BOOL m_PageBreaksShown = TRUE;
  // Set while a map view of the document paints, so that no other view of
  // it paints in between.
  int m_Painting = 0;
  // Memory images of the embedded objects while the root storage is
  // replaced; each is freed with the document.
  std::vector<HGLOBAL> m_ObjectImages;
  BOOL m_LoadedFromFile[2] = {FALSE, FALSE};
  BOOL m_PendingNewStorage = FALSE;
  BOOL m_OpenFromStorage = FALSE;
  CPrintSettings m_PrintSettings;
  // The controller in use: the document's own, or one a test installed.
  IMapOperations* m_pMapOperations = nullptr;
  std::unique_ptr<IMapOperations> m_OwnMapOperations;
  // Views whose subject left the model, closed by CloseCollectedViews.
  std::vector<CView*> m_CloseList;
  // The context whose batch edit an Undo or Redo opened, and the pages it
  // opened it on.
  CPageContext* m_pUndoBatchContext = nullptr;
  std::vector<CMapPage*> m_UndoBatchPages;
  // Pages not shown whose batch the step's actions opened.
  std::vector<CMapPage*> m_UndoOtherPages;

 protected:
  // The body and then the chunk stream of a native file, through one
  // stream; FALSE when the body failed without an exception.
  virtual BOOL SerializeNativeFile(CArchiveStream& ar);

 private:
  void ReleaseTemporaryFiles();
  void ApplyPendingNewStorage();
  // Writes the native file into file, opened through the safe-save path,
  // and commits it. On any failure the file is abandoned, the old one left
  // as it was, the user told, and FALSE answered.
  BOOL WriteNativeFile(CFile* file, LPCTSTR pathName);
  void ShowSaveRefusal(LPCTSTR pathName, UINT reason);
  // Set by OnSaveDocument when it refused a read-only target.
  BOOL m_bReadOnlyTargetRefused = FALSE;
  BOOL IsPathOpenElsewhere(LPCTSTR pathName) const;
  // The Save As dialog with the first typeCount types, coming back while
  // the chosen file is read-only; FALSE when cancelled. typeIndex, when
  // given, receives the chosen type (from 1).
  BOOL AskSaveAsName(int typeCount, CString& path, int* typeIndex);

 public:
  // ---- Undo ----
  // The action that takes action back once it has been applied, built from
  // the model's present state; null for a code that no operation records.
  // Changes nothing. Objects that applying will take out of the document
  // (a page, rows, a section, a run, a link, a group's members) are only
  // borrowed by the reverse (it is marked captured) until the caller adopts
  // them after the action has been applied.
  std::unique_ptr<CUndoAction> MakeReverseAction(CUndoAction* action);
  // Performs one action on the model: nonzero when it was carried out (also
  // when there was nothing to do), 0 for a code outside the table, a value
  // out of its range or an operation that refused. With notify set the
  // views show what changed. Opens no batch edit and no undo step: the
  // caller's batch recalculates what depends on the change. Virtual only so
  // that tests can make an action fail or throw.
  virtual int ApplyUndoAction(CUndoAction* action, BOOL notify);

  // ---- Undo steps ----
  // Commits a modified in-place text as a step of its own, then opens a
  // step on the drawing's undo list and returns it.
  CUndoStep* BeginUndoStep();
  // Puts the action at the front of the open step, which owns it from then.
  void AddUndoAction(std::unique_ptr<CUndoAction> action);
  // Closes the open step; only when it was kept (it holds actions) are the
  // menu texts refreshed and the document marked modified. TRUE when kept.
  BOOL EndUndoStep();
  // Discards the open step and its actions; recording ends.
  void CancelUndoStep();
  // The first map view whose in-place editor holds modified text commits it
  // as its own step.
  void CommitPendingTextEdits();
  // Rewrites the main window's Undo and Redo menu items from the undo list.
  void UpdateUndoMenuText();

  // ---- Undo and Redo ----
  // Takes back the step at the undo position, or performs again the step
  // after it, inside one batch edit; nothing without such a step. The step
  // then holds the reverses of the changes that happened: an action that
  // fails is dropped with what it owns, the others still replay, and the
  // user is told once. An exception stops the replay: the batch is closed,
  // the step keeps the reverses of what was applied (a step left with none
  // leaves the list) and the exception goes on to the caller. While a step
  // is open (a drag or a command under way) both do nothing.
  void Undo();
  void Redo();
  // FALSE while a step is being recorded: Undo and Redo then refuse.
  BOOL CanReplaySteps() const;
  // Applies the open step's actions newest first with recording off, for
  // the Escape key, and switches recording back. The applied actions let go
  // of what the model took back, so that discarding the step afterwards
  // frees only what stayed out of the document.
  void RollBackOpenStep();

 private:
  void ReplayStep(CUndoStep* step, BOOL undoing);
  // The page context the active map view of this document shows its
  // object through, given to that object again after a replay.
  void RebindActiveViewContext();

  // The structural codes (pages, page order, grouping, objects entering and
  // leaving groups) and every other code, each in its own source file.
  int ApplyStructureAction(CUndoAction* action, BOOL notify);
  int ApplyEditAction(CUndoAction* action, BOOL notify);

 public:
  // ---- Services ----
  // The main window's active map (outline) view when it belongs to this
  // document, else null.
  virtual IDocMapView* GetActiveMapView() const;
  virtual IDocOutlineView* GetActiveOutlineView() const;
  CPageContext* GetActivePageContext() const;
  // The first central theme met walking the pages in order and each page's
  // top-level objects from the last to the first; null when there is none.
  CMapObject* FindCentralTheme() const;
  // An opened or imported picture file placed at the centre of the page of
  // the first map view; nothing without one.
  void PlacePictureFile(const CString& path, int format);
  // ---- Picture export, through the installed export services ----
  // Each answers failure and writes nothing while no services are installed.
  CBitmap* RenderMapToBitmap(CPictureExportRequest* request, CRenderedBits* bits);
  BOOL ExportBmp(const CString& path, CPictureExportRequest* request);
  BOOL ExportJpeg(const CString& path, CPictureExportRequest* request, int quality);
  BOOL ExportGif(const CString& path, CPictureExportRequest* request, IProgressStepper* progress,
                 const COLORREF* preferred);
  BOOL ExportPng(const CString& path, CPictureExportRequest* request);
  BOOL ExportTiff(const CString& path, CPictureExportRequest* request);
  BOOL ExportTga(const CString& path, CPictureExportRequest* request);
  BOOL ExportEmf(const CString& path, const CString& description, CPictureExportRequest* request);
  CBitmap* MakeLibraryIcon(CMapObject* object);
  // Both need an active map view; fileNamePart is not used.
  void ExportEps(const CString& path, CString fileNamePart, const CVectorExportOptions& options);
  void ExportPdfFile(const CString& path, const CVectorExportOptions& options);
  // Every map view that shows a page puts newObject in oldObject's place in
  // its selection, dropping the entry's selected points.
  void ReplaceSelectedObject(CMapObject* oldObject, CMapObject* newObject);
  // Tells every map view that the page has left the document.
  void ForgetPageInViews(CMapPage* page);
  // Walks the maps this one links to, reading each linked file once into
  // the record without a window; targets outside the map's folder or on the
  // network are read only when the user agrees.
  void CollectLinkedDocuments(CLinkCollection& record);
  // A document read from the file at path that no window shows: the body
  // and, with withChunks, the chunk stream. Null when it cannot be read.
  static std::unique_ptr<CPlexarDoc> ReadWithoutWindows(LPCTSTR path, BOOL withChunks);

  // ---- Page preparation and automation ----
  // Readies a page for context: the first time the page is bound, its
  // objects sized to their texts and laid out; later only bound again.
  // Answers context.
  CPageContext* PreparePage(CMapPage* page, CPageContext* context);
  // The dispatch interface that other programs reach the document through.
  const CDispatchTable& GetAutomationTable();
  // "ShowWindow": activates the first view's frame, then its parent frame.
  void AutomationShowWindow();
  // "CreateBox": a box of width x and height y at the origin of the group
  // that the active view shows; its object id, or -1 when nothing was made.
  LONG AutomationCreateBox(double x, double y);

 private:
  CDispatchTable m_AutomationTable;

 public:
  // ---- Commands and Document Properties ----
  // Runs the Document Properties sheet; the page size is the one the
  // calling view shows.
  void EditProperties(double pageWidth, double pageHeight);
  // Every page's root group recomputes its shadow rectangle and extent.
  void RecomputeShadows();
  void FillPropertyValues(CDocumentPropertyValues& values, double pageWidth, double pageHeight);
  // Applies what the sheet gave back after OK (shown: what it was given);
  // texts that hold no number keep the stored value.
  void ApplyPropertyValues(CDocumentPropertyValues& values, const CDocumentPropertyValues& shown);

 private:
  void CollectLinkedDocumentsAt(CLinkCollection& record, int depth);

  // ---- Structural undo ----
  // Each answers 0, with nothing changed, when its record no longer fits
  // the model (an index outside the list, a group or page that is gone, an
  // object that is not where the record says): the action then keeps what
  // it owns.
  // 47: object back into group at index, with its cells, id and glue.
  int InsertObjectAt(CMapObject* object, CMapObject* group, int index);
  // 49: the pairs' objects back into group, each at its index in order.
  int InsertObjectsAt(CMapObject* group, const CReinsertObjectsUndoRecord& pairs);
  // 48: object out of group, not destroyed; views let go of it. Its ids
  // stay taken with keepIds (the redo of a removal that kept them).
  int RemoveObjectFromGroup(CMapObject* object, CMapObject* group, bool keepIds);
  // 50: the objects out of group, as 48 for each.
  int RemoveObjectsFromGroup(CMapObject* group, const CMapObjectArray& objects);
  // 2: group built again around the action's objects inside its parent.
  int RegroupObjects(CUndoAction* action, CGroupObject* group);
  // 3: the group at the record's index dissolved into its parent; the
  // group object is not destroyed.
  int UngroupAtIndex(const CUngroupUndoRecord& record);
  // 6, 5 and 138: the page list, with the views and their page tabs.
  int InsertPageAt(const CPageUndoRecord& record);
  int RemovePageAt(const CPageIndexUndoRecord& record);
  int RestorePageOrder(const CPageOrderUndoRecord& record);
  // A group whose members changed recomputes its geometry, bounds and
  // handles; while a step replays, a page's root group does so once, when
  // the step is done, however many of its members came and went. The
  // members that came (entered) are the only ones a root refreshes then:
  // the others kept their geometry, and the root's bounds follow them
  // through the notes its members leave.
  void RefreshChangedGroup(CMapObject* group, const std::vector<CMapObject*>& entered = {});
  void RefreshDeferredGroups();
  bool m_DeferRootRefresh = false;
  struct DeferredRootRefresh {
    CMapObject* root = nullptr;
    std::vector<CMapObject*> entered;
  };
  std::vector<DeferredRootRefresh> m_DeferredRefresh;

 public:
  // ---- Frames and windows ----
  // The extent rectangle, in HIMETRIC, of the item that serves the
  // document to a container; the server item implements it.
  class IItemExtent {
   public:
    virtual ~IItemExtent() = default;
    virtual CRect GetExtentRect() const = 0;
    virtual void SetExtentRect(const CRect& extent) = 0;
  };
  // Whether the frame's runtime class has that name: "CChildFrame" (a map
  // frame), "COutlineFrame", "CGridFrame" or "CEditFrame".
  static BOOL IsFrameOfKind(const CFrameWnd* frame, const char* className);
  // Only the last map frame of the document asks to save; outline and
  // other frames close without asking.
  BOOL CanCloseFrame(CFrameWnd* frame) override;
  // The server items refresh their pictures, then the framework's prompt;
  // unless it was cancelled, the outline frames close. FALSE on cancel.
  BOOL SaveModified() override;
  // Ends in-place text editing in the frame's active map view.
  void PreCloseFrame(CFrameWnd* frame) override;
  // Refreshes the titles of the frames and the Undo and Redo texts. Window
  // numbers are given only when a group window opens.
  void UpdateFrameCounts() override;
  // The frames keep their own menus, also while the document is embedded.
  HMENU GetDefaultMenu() override { return nullptr; }
  // The embedded item's extent becomes {0, 0, width, height} of the new
  // position, in HIMETRIC.
  void OnSetItemRects(LPCRECT position, LPCRECT clip) override;
  // Sends a close to every outline, grid and edit frame of the document.
  void CloseOutlineFrames();
  // One more map frame, showing group on the page at pageIndex, with a
  // tab per page; the map frames are numbered again from 0. Null when no
  // frame or no map view pane results (a frame made stays open).
  IDocMapView* OpenGroupWindow(CMapObject* group, int pageIndex);
  // Every map view but the closing one binds the group it shows to its own
  // page context again.
  void RebindViewContexts(IDocMapView* closingView);
  // The page context the pages are bound to while no map view is left to
  // hold them; made on first use, over the document's drawing.
  CPageContext* GetOwnPageContext();
  // A tab for the new page on the strip of every map frame; TRUE when a
  // strip added one.
  BOOL AddPageTabToViews(const CString& name, CMapPage* page);
  // The active map view goes to the first page named exactly so (letter
  // case counts). FALSE for null, no such page or no active map view.
  BOOL GoToPageByName(LPCTSTR name);
  // A frame of its own for a document read outside the framework, shown at
  // the named page. FALSE, after the framework's message, when no frame
  // can be made; the document's auto-delete flag is as it was on every
  // way out.
  BOOL ShowInNewFrame(LPCTSTR pathName, LPCTSTR pageName);
  // The windows of a workspace for this document: the first whole-page
  // map view takes the first map record, each later map record opens a
  // window, an outline record opens the outline of its central theme, and
  // each frame takes its placement. FALSE at once, with no window made,
  // without a whole-page map view or for a map record whose page (0 up to
  // the page count) or root is missing; FALSE after the walk when another
  // record's page or object is missing or its window did not open.
  BOOL RestoreWorkspaceWindows(const std::vector<CWorkspaceView>& records);
  // Unless the page is fixed, the page takes the item's extent (HIMETRIC)
  // in tenths of a millimetre, and the first view sets the page up again.
  void SetPageSizeFromItem(COleServerItem* item);
  // Set by an open from a container's storage and by an embedding that the
  // file did not fix the page of; never cleared.
  void MarkEmbedded() { m_bEmbedded = TRUE; }
  BOOL IsFixedPage() const { return m_LoadedFromFile[1]; }
  // The item whose extent last sized the page.
  COleServerItem* m_pSizingItem = nullptr;

 public:
  // ---- Applying edits ----
  // The document's map-operations controller. The structure layer, which
  // lies above the document, registers how one is made; every document
  // then makes its own at construction and deletes it with itself.
  using MapOperationsFactory = std::unique_ptr<IMapOperations> (*)(CPlexarDoc& document);
  // Answers the factory registered before, so that a test can put it back.
  static MapOperationsFactory SetMapOperationsFactory(MapOperationsFactory factory);
  // Puts a controller the caller keeps in place of the document's own (null:
  // the document's own again, or none). Without a controller codes 135 and
  // 136 have no effect.
  void SetMapOperations(IMapOperations* operations);

 private:
  // The view a text record names by its handle, when it is still open and
  // is the active view; null otherwise.
  CView* ActiveViewOfHandle(int handle) const;
  // After a text action changed the model, the in-place editor of the view
  // its record names follows, so that the editor shows what the model holds.
  void FollowTextEditor(CUndoAction& action);

 protected:
  // ---- Display toggles ----
  void OnViewGrid();
  void OnUpdateViewGrid(CCmdUI* cmdUI);
  void OnViewGuides();
  void OnUpdateViewGuides(CCmdUI* cmdUI);
  void OnViewConnectionPoints();
  void OnUpdateViewConnectionPoints(CCmdUI* cmdUI);
  void OnConnectionPointOption();
  void OnUpdateConnectionPointOption(CCmdUI* cmdUI);
  void OnDeselectAll();
  void OnUpdateDeselectAll(CCmdUI* cmdUI);
  // File and window commands that an embedded document leaves to its
  // container.
  void OnUpdateUnlessEmbedded(CCmdUI* cmdUI);

  DECLARE_MESSAGE_MAP()

 public:
  // ---- Embedded objects ----
  // A new container item of this document, for a record to read.
  IEmbeddedItem* CreateEmbeddedItem() override;
  // The first OLE object, page by page, whose item is the given one; null
  // when none is.
  COleObject* FindOleObjectOfItem(CVexaCntrItem* item);
  // The container item of the view's first selected object when that is
  // an OLE object; null otherwise.
  COleClientItem* GetPrimarySelectedItem(CView* view) override;
  // ---- Server item and data transfer ----
  // Whether the group holds an embedded OLE object at any depth.
  static BOOL ContainsEmbeddedObject(const CMapObject* group);
  // The item that stands for the first page's root group; null without a
  // page. Unless the page size is fixed, the document becomes embedded.
  COleServerItem* OnGetEmbeddedItem() override;
};
