// CPlexarView: the window that shows one page of a map document. It binds
// the page to a page context of its own, paints it through a back buffer
// and repaints only what changed, keeps the selection, scrolls, zooms and
// switches pages. The members are declared once here; each area of the
// view lives in a source file of its own (view/mapview/), and the mouse
// interaction and the map commands add theirs (view/interaction/,
// view/commands/).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/CTipWnd.h"
#include "app/controls/MainFrameView.h"
#include "app/controls/SymbolsBarView.h"
#include "app/controls/BranchWizardView.h"
#include "app/controls/MapBuilderView.h"
#include "app/controls/MapFrameView.h"
#include "app/controls/TextNoteOwners.h"
#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArray.h"
#include "platform/base/CGeometry.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/ole/COleDropTarget.h"
#include "platform/ui/richedit/CRichEditCtrl.h"
#include "view/mapview/CSelectionList.h"
#include "view/mapview/HandleStateMemo.h"

class CCharRun;
class CCmdUI;
struct CParaFormatChange;
class CFontMap;
class CGroupObject;
class CGuideObject;
struct CTextBlockCells;
class CMapPage;
class CMapStyle;
class CMenu;
class COutputDevice;
class CPreviewView;
class CPrintInfo;
class CRgn;
class CMapOperations;
class CPageContext;
class CPlexarDoc;
class COleDataObject;
class CRichEditEx;
class CScrollBar;
class CShapeObject;
class CTextNoteBar;
class CTopicTree;
class CTopicTreeNode;
struct COutlineEntry;
class IProgressStepper;
class CPointTransform;
class CVectorImporter;
class CVectorPictureObject;
class CVexaSrvrItem;
struct CServedLibraryItem;
class CTextBlock;
class CRtfDocument;
struct CTextFormatChange;

// What the view remembers of a page it has left, to show it again as it
// was. Keyed by the page's id: a page that leaves the document takes its
// record with it, and a new page never inherits a freed page's state.
struct CPageViewState {
  int pageId = -1;
  // The page context's effective zoom; 0 means nothing to restore.
  double contextZoom = 0.0;
  double prevZoom = 0.0;
  double zoom = 0.0;
  double prevContextZoom = 0.0;
  // The frame's scroll-bar positions (0 without the bar).
  int vertPos = 0;
  int horzPos = 0;
  double drawingScale = 0.0;
  // The page context's page origin, in device pixels.
  double pageOffsetX = 0.0;
  double pageOffsetY = 0.0;
};

// What Format Text fills and reads.
class CCharRun;
class CParaRun;
class CFontPage;
class CParagraphPage;
class CTextBlockPage;

// One point a drag, duplicate or centring moves: the selection entry or
// object index, the point's index and where it goes.
struct CPointMove {
  int entry = 0;
  int point = 0;
  double x = 0.0;
  double y = 0.0;
};
class CPointMoveArray : public CArray<CPointMove, const CPointMove&> {};

class CPlexarView : public CView,
                    public IDocMapView,
                    public IMapFrameView,
                    public IMainFrameMapView,
                    public ITextNoteView,
                    public IMapBuilderView,
                    public IBranchWizardView,
                    public ISymbolsBarView {
  DECLARE_DYNCREATE(CPlexarView)

 public:
  CPlexarView();
  ~CPlexarView() override;

  CPlexarDoc* GetDocument() const;
  CSelectionList* GetSelection() { return &m_selection; }
  virtual double GetPageWidth();
  virtual double GetPageHeight();

  // ---- the window (CPlexarView.cpp) ----
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnInitialUpdate() override;
  CPoint GetClientCenter();
  // The process-wide text-edit flag: in-place editing saves, clears and
  // restores it; the outline's Format Text reads it.
  static int GetTextEditFlag();
  static void SetTextEditFlag(int value);
  // Registered once when the program starts.
  static UINT GetImageExportPreviewMessage();
  static UINT GetPopupToolbarMessage();
  static UINT GetObjectDescriptorFormat();
  // Whether a resize to cx by cy refits the page-width, whole-page and
  // whole-map zoom modes: only to a real size, inside a frame whose two
  // scroll bars are live, and not while activation holds the zoom.
  BOOL RefitsOnSize(int cx, int cy);
  // Before the view's page context goes: every page's root is bound to a
  // surviving map view's context (the document's own when none is left),
  // then each other map view binds what it shows to its own context.
  void RebindPagesBeforeClose();
  // A new back-buffer bitmap of that size selected into the buffer DC,
  // the previous one put back and deleted first.
  void RecreateBackBuffer(int width, int height);

  // ---- page binding (PageBinding.cpp) ----
  static constexpr UINT ID_VIEW_PREVIOUS_PAGE = 32816;
  static constexpr UINT ID_VIEW_NEXT_PAGE = 32817;
  void SetUpPage(int index) override;
  void GoToPage(int index) override;
  // Centres the page (sets the page context's page origin when centre is
  // set) and answers the scroll extent, the page's beyond-the-page objects
  // included; what page binding and resizing share.
  CSize ComputeScrollExtent(BOOL centre);
  // The bounds of the shown page's members, as m_pRootGroup->GetBounds
  // answers them (0 when it has none). While a RootBoundsHold lives they
  // are walked once and kept: setting the view up around a page runs a
  // dozen zoom and scroll steps, each asking for them, none changing the
  // page, and on a large map each walk passes every object.
  int GetRootBounds(CDoublePoint& corner1, CDoublePoint& corner2);
  class RootBoundsHold {
   public:
    explicit RootBoundsHold(CPlexarView& view) : m_View(view) { ++m_View.m_nRootBoundsHolds; }
    ~RootBoundsHold() {
      if (--m_View.m_nRootBoundsHolds == 0) m_View.m_pBoundsHeldFor = nullptr;
    }
    RootBoundsHold(const RootBoundsHold&) = delete;
    RootBoundsHold& operator=(const RootBoundsHold&) = delete;

   private:
    CPlexarView& m_View;
  };
  // With the check on, every kept answer is compared with a fresh walk and
  // the answers that differ are counted; for tests that drive the map's
  // own commands.
  static void SetRootBoundsCheckedAgainstWalk(bool checked);
  static long RootBoundsCheckedAnswers();
  static long RootBoundsMismatchedAnswers();
  static void ResetRootBoundsCheckCounts();
  void SavePageViewState(CMapPage* page);
  void RestorePageViewState();
  CPageViewState* FindPageState(CMapPage* page);
  void UpdateScrollExtent();
  void RefreshExtentAndRulers();
  void RelayoutAllPages();
  // The first layout of a page in the view (wait cursor on request); FALSE
  // when the topic tree could not be finished, the page then shown as laid
  // out so far.
  BOOL LayOutPage(CMapPage* page, BOOL waitCursor);
  // The page leaves the document: the state kept for it goes.
  void ForgetPage(CMapPage* page) override;
  // "Set Active Page" from the frame's page tabs.
  void OnSetActivePage();
  void OnViewPreviousPage();
  void OnViewNextPage();
  void OnUpdateViewPageSwitch(CCmdUI* cmdUI);

  // ---- zoom (Zoom.cpp) ----
  int SetZoom(double zoom);
  BOOL ClampZoom(double* zoom);
  double EffectiveZoom(double zoom);
  double GetZoomStep(int zoomIn);
  BOOL ApplyZoomAndScale(double zoom, double drawingScale);
  void ZoomAboutPoint(const CDoublePoint* point, int mode);
  void RecentreAndSync(int force);
  void SyncZoomMode(int force);
  void UpdateZoomCombo();
  int RestoreViewPosition(const INT_PTR* position);
  void ZoomByClick();
  void ZoomToRect(const CDoubleRect& rect, int fit);
  void RefitAfterScaleChange();
  void OnViewWholeMap();
  void OnViewWholePage();
  void OnViewPageWidth();
  void OnViewActualSize();
  void OnViewZoom100();
  void OnViewZoom125();
  void OnViewZoom150();
  void OnViewZoom200();
  void OnViewZoom400();
  void OnViewZoom75();
  void OnViewZoom50();
  void OnViewZoomCustom();
  void OnViewZoomIn();
  void OnViewZoomOut();
  void OnViewLastZoom();
  void OnViewZoomBox();
  void OnUpdateViewZoom100(CCmdUI* cmdUI);
  void OnUpdateViewZoom125(CCmdUI* cmdUI);
  void OnUpdateViewZoom150(CCmdUI* cmdUI);
  void OnUpdateViewZoom200(CCmdUI* cmdUI);
  void OnUpdateViewZoom400(CCmdUI* cmdUI);
  void OnUpdateViewZoom75(CCmdUI* cmdUI);
  void OnUpdateViewZoom50(CCmdUI* cmdUI);
  void OnUpdateViewZoomIn(CCmdUI* cmdUI);
  void OnUpdateViewZoomOut(CCmdUI* cmdUI);
  void OnUpdateViewLastZoom(CCmdUI* cmdUI);
  void OnUpdateViewPageWidth(CCmdUI* cmdUI);
  void OnUpdateViewWholePage(CCmdUI* cmdUI);
  void OnUpdateViewWholeMap(CCmdUI* cmdUI);
  void OnUpdateViewZoomBox(CCmdUI* cmdUI);
  void OnZoomComboDropDown();
  void OnZoomComboCloseUp();
  void OnZoomComboKillFocus();
  // The highest zoom at which the page plus 200 units still fits in the
  // device coordinate range, floored to hundredths and at least 0.01.
  double ZoomLimit();
  // What ZoomAboutPoint hands RestoreViewPosition: the page offsets x and y
  // (whole pixels) and the horizontal and vertical scroll positions.
  void ComputeZoomPosition(const CDoublePoint* point, int mode, INT_PTR position[4]);

  // ---- ruler and grid spacing (RulerSpacing.cpp) ----
  double RulerStep() override;
  double RulerUnitsPerStep(double unitLength, double zoom) override;
  void UpdateGridSpacing() override;

  // ---- grid and page breaks (GridAndPageBreaks.cpp) ----
  void DrawGrid(COutputDevice* device, const CRect* rect);
  void DrawPageBreaks(COutputDevice* device);

  // ---- painting (Painting.cpp) ----
  // The colour around the page (the "AppColor" setting, the workspace colour without one).
  static COLORREF GetAppColor();
  void OnDraw(CDC* dc) override;
  int RepaintDirtyRect() override;
  void InvalidateView() override;
  void RefreshPageViews() override;
  void PaintPage(CDC* screen, CDC* buffer, const CRect& rect, CRgn* clip);
  void DrawPageObjects();
  void RecordHandleArea();
  void UpdateFromBackBuffer(int mode, CDC* device);
  void UpdatePageExtent();
  // The page area the selection's handles covered before the current edit:
  // filled by RecordHandleArea, consumed by the next RepaintDirtyRect.
  CDoubleRect m_rcHandleArea;
  // Set when a paint was skipped because another view of the document was
  // painting; that view asks for this one's paint again when it ends.
  int m_bPaintSkipped = 0;
  // Binds the root group and every object under it to this view's page
  // context. The root last bound and the objects' binding epoch just after
  // tell when nothing changed since, so every object of the page still
  // draws through this view.
  void BindPageObjects();
  CMapObject* m_pBoundRoot = nullptr;
  std::uint64_t m_nBoundEpoch = 0;

  // ---- scrolling (Scrolling.cpp) ----
  void UpdateScrollBars() override;
  void ApplyScrollRanges();
  void ResetScrollExtent(int mappingMode, int extentX, int extentY);
  int ScrollByCode(UINT codes, int trackPos);
  int SetScrollPosition(int dx, int dy);
  void ScrollTo(int x, int y, const void* followEditor);
  int ResolveScrollTarget(CPoint& delta);
  int CalcScrollToShow(CPoint& point, const CRect* rect);
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
  bool HasScrollBarCtrl();
  void AutoScrollStep();
  void AutoScrollBy(int dx, int dy);
  BOOL ScrollByWheel(UINT flags, short delta);
  // Scroll messages count only from the frame's own control of their
  // direction; the thumb's position is read from it in 32 bits.
  void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);
  void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
  void OnMButtonDown(UINT flags, CPoint point);
  // The frame's scroll-bar control of a direction (SB_HORZ, SB_VERT) when
  // it is a window; null in the in-place frame, which has none.
  CScrollBar* GetFrameScrollBar(int bar) const;

  // ---- handles and markers (SelectionHandles.cpp) ----
  // Handles, connection points and markers onto dc (never into the back
  // buffer); with erase the dirty rectangle is first copied back from the
  // buffer. Leaves the page context's dirty rectangle empty.
  void DrawSelection(CDC* dc, int erase);
  void DrawConnectionPoints();
  void DrawNoteMarkers();
  void DrawHyperlinkMarkers();

  // ---- selected points (SelectedPoints.cpp) ----
  int IsPointSelected(int a, int b, int c, CMapObject* object, int kind);
  void SelectPoint(int a, int b, int c, CMapObject* object, int kind) override;
  void ClickPoint(int a, int b, int c, CMapObject* object, int kind);
  void SelectPointOnDrag(int a, int b, int c, CMapObject* object, int kind);
  int DeselectPoint(int a, int b, int c, CMapObject* object, int kind);
  void ClearPointSelection();
  int ClearSelectedPointsOf(CMapObject* object);
  void ValidatePointSelection(CMapObject* object) override;
  void EndPointEditCheck();

  // ---- the drag object and the selection's kind (DragObject.cpp) ----
  int GetSingleSelectionKind(int useDragObject);
  int MakeDragObject();

  // ---- drag and hover feedback (DragFeedback.cpp) ----
  void DrawToolFeedback();
  void DrawRubberBand();
  void DrawTargetFrame(CDC* dc);
  void DrawDropTargetFrame(CDC* dc);
  void DrawHoverFeedback(int draw);
  int BuildDragPicture();
  // The page point the drag picture was built from; the picture shows at
  // this point less the drag offset.
  CDoublePoint m_ptDragPictureRef;

  // ---- point snapping (PointSnapping.cpp) ----
  BYTE SnapPoint(CDoublePoint& point);
  void SnapCurrentDragPoint();

  // ---- snapping of dragged objects (DragSnapping.cpp) ----
  CDoublePoint SnapMovedObjects();
  CDoublePoint SnapMovedTextBlock();
  CDoublePoint SnapDraggedBounds();
  void GetMovedSelectionBounds(CDoublePoint& lowest, CDoublePoint& highest);

  // ---- the drag step and its Shift constraints (DragStep.cpp) ----
  CDoublePoint TrackDragStep();
  CDoublePoint ConstrainDrag();

  // ---- drag tracking (DragTracking.cpp) ----
  void RecordPointOffsets(int kind);
  double SnapRotationAngle(const CDoublePoint& centre, const CDoublePoint& pointer, const CDoublePoint& start);
  double GetRotationSnapOffset(CMapObject* object, const CDoublePoint& centre, const CDoublePoint& pointer);
  void PanStep();
  void PaintUncoveredStrip(const CRect& rect);

  // ---- drag-end workers (DragEndWorkers.cpp) ----
  int InsertVertexOnClick();
  void MoveConnectorPoints(CPointMoveArray& moves, CMapObjectArray& objects);
  CGuideObject* CreateGuideFromRuler(int x, int y, int orientation) override;

  // ---- drawn shapes (DrawnShapes.cpp) ----
  CShapeObject* CreateRectangle(double x1, double y1, double x2, double y2);
  CShapeObject* CreateEllipse(double x1, double y1, double x2, double y2);
  CShapeObject* CreateTextFrame(double x1, double y1, double x2, double y2);
  CShapeObject* CreateRectangleFromDrag();
  CShapeObject* CreateEllipseFromDrag();
  CShapeObject* CreateTextFrameFromDrag();
  // format: the character run the text takes (null: the default one);
  // charset: the character set its font is looked up in.
  CShapeObject* CreateTextBoxForText(const CDoublePoint& centre, const CString& text, const CCharRun* format,
                                     int charset, const CTextBlockCells* cells);
  CShapeObject* CreatePastedTextBox(const CDoublePoint& centre, const CString& text, const CCharRun* format,
                                    int charset);

  // ---- deleting (Deleting.cpp) ----
  // Deletes the selected points, or when none went the selected objects, as
  // one undo step (with withUndo); objectsOnly leaves points alone. 0 when
  // nothing was selected, else 1.
  int DeleteSelection(int withUndo, int objectsOnly);
  // 0 deleted (or left alone while a handle operation runs on it), 2 the
  // only member of a group, 4 locked against deleting. Without undo the
  // object is destroyed, and undo steps that name it are dropped with it.
  int DeleteObject(CMapObject* object, int withUndo);
  // Code 2, 4 or both (6): the warnings, each once.
  void ShowDeleteMessage(int code);
  // The interaction layer's hit test and cursor at a page point.
  void SetCursorForHit(int hitOptions, const CDoublePoint& point, int flags);
  // Cut (57635); the command layer's.
  void OnEditCut();

  // ---- page commands (PageCommands.cpp) ----
  static constexpr UINT ID_PAGE_ADD = 32846;
  static constexpr UINT ID_PAGE_DELETE = 32842;
  static constexpr UINT ID_PAGE_DELETE_CURRENT = 33213;
  static constexpr UINT ID_PAGE_REORDER = 32844;
  static constexpr UINT ID_PAGE_PROPERTIES = 32840;
  static constexpr UINT ID_PAGE_GO_TO = 104;
  void OnPageAdd();
  void OnPageDelete();
  void OnPageReorder();
  void OnPageProperties();
  void OnPageGoTo();
  void OnUpdatePageAdd(CCmdUI* cmdUI);
  // Also Delete current page's (33213).
  void OnUpdatePageDelete(CCmdUI* cmdUI);
  void OnUpdatePageReorder(CCmdUI* cmdUI);
  void OnUpdatePageProperties(CCmdUI* cmdUI);
  void OnUpdatePageGoTo(CCmdUI* cmdUI);
  // The work of Delete and Reorder once the dialog has answered: the page
  // at index leaves (its links cleared, one undo step); the pages take the
  // order (for each new position the old index), which must be an
  // arrangement of all of them.
  void DeletePage(int index, int renamePages);
  void ReorderPages(const CArray<int, int>& order, int renamePages);
  // Renames every tab of the view's page-tab bar after its page, selects
  // the current page's and sets the document's title again.
  void RefreshPageTabs();
  // The command layer's: the main frame's page combo box refilled, and the
  // links of the listed objects to the page with that id cleared with undo.
  void UpdatePageCombo();
  void ClearLinksToPage(int pageId, CMapObjectArray& objects);

  // ---- line, fill, snap, palette and document properties (LineFillCommands.cpp) ----
  void OnFormatLine();
  void OnLineMoreStyles();
  void OnLineMoreWidth();
  void OnLineMoreArrows();
  void OnFormatFillShadow();
  void OnFillMorePattern();
  void OnFillMoreStyles();
  void OnSnapGlue();
  void OnColorPalette();
  void OnUpdateColorPalette(CCmdUI* cmdUI);
  void OnDocumentProperties();
  // The open-list code goes to the dialog unchanged: 0 none, 1 line styles,
  // 2 line widths, 4 begin arrows.
  void EditLineProperties(int openList);
  // 0 none, 1 fill patterns, 2 shadow patterns.
  void EditFillProperties(int openList);
  // What the format commands read and apply for an object: a mind-map
  // topic's shape that carries its line and text (its members from the last
  // to the first, nested groups alike); any other object itself.
  static CMapObject* GetFormatCarrier(CMapObject* object);

  // ---- Format Text (FormatText.cpp) ----
  void OnFormatText();
  void ReadCharRunToPage(CFontPage* page, const CCharRun* run);
  void ReadEditorCharFormat(CFontPage* page, const CHARFORMAT& format);
  void ReadParaRunToPage(CParagraphPage* page, const CParaRun* run);
  void ReadTextBlockToPage(CTextBlockPage* page, const CTextBlockCells* cells);
  // The rich-edit mask of the Font page's changes; the effects of the
  // changed styles that are on go to effects.
  DWORD MakeCharFormatMask(const CFontPage* page, DWORD* effects);
  // Positions are the text's byte positions; start equal to end sets the
  // in-place editor's insertion format instead and records nothing.
  void ApplyCharPage(CMapObject* object, const CFontPage* page, int start, int end, DWORD mask, DWORD effects);
  void ApplyParagraphPage(CMapObject* object, const CParagraphPage* page, int start, int end);
  void ApplyTextBlockPage(CMapObject* object, const CTextBlockPage* page);
  // One undoable change of an object's text through the document, which has
  // the text block record the value it replaces in the open step: a
  // character attribute (81; mask as the rich-edit character mask) or a
  // paragraph attribute (92 to 98) over the byte range [start, end) (0 and
  // -1 for the whole text), or a block property (99 to 104).
  void ApplyCharFormatAction(CMapObject* object, int value, DWORD mask, int start, int end);
  void ApplyParaFormatAction(CMapObject* object, int code, double value, int start, int end);
  void ApplyBlockPropertyAction(CMapObject* object, int code, double value);
  void StoreDefaultCharFormat(CCharRun* run, const CFontPage* page);
  void StoreDefaultParaFormat(CParaRun* run, const CParagraphPage* page);
  void StoreDefaultTextBlock(CTextBlockCells* cells, const CTextBlockPage* page);
  // Character heights between the editor's twips and points at the page
  // context's screen resolution and zoom.
  int TwipsToPoints(LONG twips);
  LONG PointsToTwips(int points);
  // The editor's format step around a change of the edited text, from
  // editor positions: a batch edit and an undo step bracketed by the
  // editor's range (actions 90 and 89); the end re-places the editor
  // (view/interaction/TextEditing.cpp).
  void BeginEditorFormatChange(int start, int end);
  void EndEditorFormatChange(int start, int end);

  // ---- hyperlinks and Internet search (Hyperlinks.cpp) ----
  // Each takes the object, or null for the selection's: Edit and Open the
  // first non-guide entry's focus object, Remove the first entry's. A topic
  // keeps its link on its text figure, with a copy on its body.
  void EditHyperlink(CMapObject* object);
  void OpenHyperlink(CMapObject* object);
  void RemoveHyperlink(CMapObject* object);
  void OnSearchInternet();
  void OnInsertHyperlink();
  void OnOpenHyperlink();
  void OnRemoveHyperlink();
  void OnUpdateInsertHyperlink(CCmdUI* cmdUI);
  void OnUpdateOpenHyperlink(CCmdUI* cmdUI);
  void OnUpdateRemoveHyperlink(CCmdUI* cmdUI);
  void OnUpdateSearchInternet(CCmdUI* cmdUI);
  // The first selected non-guide entry's focus object; null when none.
  CMapObject* GetFirstLinkCandidate();

  // ---- shape actions (ShapeActions.cpp) ----
  // Runs the n-th countable action row of the first entry's focus object
  // as one undo step; nothing when there is no such row.
  void RunShapeAction(int n);
  // Runs the object's next runnable row, cycling; nothing and no undo step
  // when it has none.
  void RunNextAction(CMapObject* object);
  // 1 and the prompt of the action row of command id (Action1..Action10);
  // 0 and text unchanged when there is no such row or no selection.
  int GetActionPrompt(UINT id, CString& text) override;
  CMapObject* GetActionTarget();
  // The index of the object's n-th countable row (n from 1); -1 when the
  // section has fewer.
  static int FindCountableAction(CMapObject* object, int n);
  // Runs one row inside the undo step the caller opened, and closes it.
  void RunActionRow(CMapObject* object, int index);

  // ---- context menu and small commands (ContextMenu.cpp) ----
  // Loads menu 220 into menu and edits its first popup for the selection;
  // answers that popup, null when the resource cannot be loaded.
  CMenu* BuildContextMenu(CMenu& menu);
  void CopySelectionAsOle(int useFocus);
  void OnEndInPlaceActivation();
  void OnCopySelectionAsOle();
  void OnEditTextNote();
  void OnOutline();
  void OnChangeMapStyle();
  void OnMapStyle(UINT id);
  void OnUpdateMapStyle(CCmdUI* cmdUI);
  void OnBranchLevel(UINT id);
  void OnUpdateBranchLevel(CCmdUI* cmdUI);
  void OnFindText();
  void OnPaletteButton();
  void OnUpdateAlwaysEnabled(CCmdUI* cmdUI);
  // Return in a tool bar's box gives the focus back; in the in-place
  // editor it ends the edit, keeping the text.
  void OnBarReturn(NMHDR* header, LRESULT* result);
  void OnEditorReturn(NMHDR* header, LRESULT* result);
  // Brings the outline view of the theme (the page's central theme when
  // null) to the front, or opens one through the registered outline opener
  // (view/commands/PageNavigation.cpp).
  IDocOutlineView* OpenOutlineView(CMapObject* theme) override;

  // ---- printing and print preview (Printing.cpp) ----
  // Print (57607) asks with the print dialog; the direct print (57608) goes
  // to the application's printer as it is.
  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();
  // The print loop of both: the print dialog unless direct, the file of a
  // printer that writes one, the printing dialog and the sheets of the range.
  void PrintSheets(BOOL direct);
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  // Prints sheet info->m_nCurPage of the document's sheet list; the page
  // context and the document's drawing flag are as they were afterwards on
  // every path, also when drawing throws.
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
  void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* preview) override;
  // Asks, for "Actual Size", whether objects outside the printed sheets get
  // sheets of their own; always 1.
  int ComputePrintTiles();
  // What the page offsets of a printed sheet depend on. Lengths on paper
  // in tenths of a millimetre, the sheet in page units.
  struct CSheetPlacement {
    int sheetsOfPage = 1;
    BOOL fitTo = FALSE;
    // 2 centre, 3 right and bottom, other values left and top.
    int justification = 1;
    CDoubleRect sheet;
    double pageWidth = 0.0;  // tenths of a millimetre
    double pageHeight = 0.0;
    double zoom = 1.0;
    CRect margins;  // unprintable
    CSize paper;
    CSize printable;
    int largestMargin = 0;
    int tilesAcross = 1;
    int tilesDown = 1;
    // The page's objects widened by twice the drawing scale, in page units
    // (used by "Fit to").
    CDoubleRect content;
    // Printer pixels per page unit at the print zoom, per tenth of a
    // millimetre.
    double pixelsPerUnitX = 1.0;
    double pixelsPerUnitY = 1.0;
    double pixelsPerTenthX = 1.0;
    double pixelsPerTenthY = 1.0;
  };
  // The page offsets, in printer pixels from the printable area's origin.
  static CDoublePoint PlaceSheet(const CSheetPlacement& placement);
  // The sheets chosen in the print dialog, 1-based; -1 none.
  int m_nFirstSheet = -1;
  int m_nLastSheet = -1;

  // ---- the auto-scroll window (AutoScroll.cpp, CAutoScrollWnd.h) ----
  // The middle button's start: the window opens for the directions whose
  // scroll-bar control is enabled.
  void StartAutoScroll(CPoint point);

  // ---- the status read-out (StatusReadout.cpp) ----
  void UpdateStatusBar();

  // ---- tool changes and selection services (SelectionServices.cpp) ----
  // Bracket a change of the page context's tool: the handle areas of the
  // old tool are marked dirty before it, those of the new one after it,
  // and the handles are drawn at once (or, when the change ended in-place
  // editing, the page's views are refreshed).
  void BeginToolChange();
  void EndToolChange();
  CDoublePoint GetZoomCentre();
  CDoublePoint GetSelectionPinCentre(CSelectionList& list);
  CDoublePoint GetRotationCentre(CSelectionList& list);
  // The average box centre of the objects that are neither hidden nor
  // locked by their layer nor guide lines; 0, centre untouched, when none.
  int GetListBounds(CMapObjectArray& objects, CDoublePoint& centre);
  // A new group, owned by the caller, of copies of the selected objects
  // other than guide lines, fitted to them (the frame's former pin to pinOut
  // when given) and at drawing scale 1; null when nothing is selected or a
  // copy fails.
  CGroupObject* CopySelectionToGroup(CDoublePoint* pinOut, int useFocus);
  BYTE PlaceTopicTree(const CDoublePoint& point, CMapObjectArray& topics);
  // New Window (57648): another map window on the view's page.
  void OnWindowNew();
  // A value of the record outside its meaning leaves the view's own.
  void ApplyLoadedViewSettings() override;

  // ---- rotation of the selection (SelectionRotation.cpp) ----
  int RotateSelection(double angle, CDoublePoint centre, CMapObjectArray* objects);
  int RecordRotateUndo(double angle, CDoublePoint centre, CMapObjectArray* objects);

  // ---- undo records of drags (UndoRecords.cpp) ----
  int RecordMoveUndo();
  int RecordTextMoveUndo();
  int RecordPointDragUndo();
  int RecordRowAddUndo();

  // ---- the object nudge step (NudgeStep.cpp) ----
  void NudgeObjectsStep(int direction, int align);
  CDoublePoint GetNudgeReference(int direction);
  // One screen pixel in page units on each axis: the keyboard step.
  CDoublePoint GetNudgeStep();
  // The first step of a nudge: the displacement that brings value to the
  // next line of the grid of steps in the arrow's direction (forward for
  // Right and Down), at least half a page unit away.
  static double FirstNudgeDisplacement(double value, double step, bool forward);

  // ---- keyboard nudge and rotation (KeyboardNudge.cpp) ----
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void NudgeSelection(UINT key, UINT repeat, UINT flags);
  void EndKeyboardNudge() override;

  // ---- keyboard nudge of points (PointNudge.cpp) ----
  void NudgeSelectedPoints(int direction, int first);
  void RecordPointNudgeUndo();

  // ---- selection (Selection.cpp) ----
  void AddToSelection(CMapObject* object, int rememberOrder, int topLevel) override;
  // Offers each of objects to the selection as AddToSelection would, one
  // after the other; the note window and the remembered order are brought
  // up to date once, to what the last offer would have left.
  void AddEachToSelection(const CMapObjectArray& objects, int rememberOrder, int topLevel);
  void RemoveFromSelection(CMapObject* object, int alsoFromOrder) override;
  int FindInSelection(CMapObject* object) override;
  CMapObject* GetSelectionFocus(CMapObject* object);
  int SetSelectionFocus(CMapObject* group, CMapObject* member);
  int HitTestFocus(CMapObject* object, const CDoublePoint& point);
  int ClearSelection(int code) override;
  int CountSelectedNonGuides(int* firstIndex);
  void ReplaceInSelection(CMapObject* oldObject, CMapObject* newObject) override;
  void ReplaceSelectionEntry(CMapObject* oldObject, CMapObject* newObject) override;
  void RemoveFromSelectionOrder(CMapObject* object);
  void SmartSelect(CMapObject* object);
  void MakePrimarySelection(CMapObject* object);
  CMapObject* GetPrimarySelection() override;
  int GetSelectionCount() override { return m_selection.GetSize(); }
  int GetSelectedNonGuideCount() override { return CountSelectedNonGuides(nullptr); }
  void RecalcSelectionBounds() override { RecordHandleArea(); }
  void ClearSecondObjectList() override { m_tempObjects.RemoveAll(); }
  // Marks the object's old and new extent and the handles it shows under
  // the current tool for repainting.
  void InvalidateHandles(CMapObject* object);
  // The entry part of AddToSelection: the object the entry names, or null
  // when object may not be selected; added tells whether an entry was made.
  CMapObject* AddSelectionEntry(CMapObject* object, int topLevel, bool& added);
  // The remembered order becomes the objects of the first count entries.
  void RememberSelectionOrder(int count);

  // ---- the document's view of the view (ViewServices.cpp) ----
  CMapObject* GetShownObject() override;
  CPageContext* GetPageContext() override { return m_pPageContext; }
  int GetPageIndex() override { return m_nCurPage; }
  ILayerBar* GetLayerBar() override;
  void GetViewState(CPendingViewState& state) override;
  BOOL IsEditingText() override { return m_pEditedShape != nullptr; }
  BOOL IsTextModified() override;
  void ActivateView() override;

  // ---- what the frame, rulers and page tabs ask (ViewServices.cpp) ----
  CDoublePoint GetScrollOffset() override;
  CDoublePoint GetCentringOffset() override;
  int GetCurrentTool() override;
  CMapObject* GetContainerGroup() override;
  double GetHorzTickSpacing() override { return m_gridSpacing[2]; }
  double GetVertTickSpacing() override { return m_gridSpacing[3]; }
  void SetKeyFlags(UINT flags) override { m_nDragFlags = static_cast<int>(flags); }
  BOOL HasTextEditor() override { return m_pEditedShape != nullptr; }

  // ---- the text-note window's owner (ViewServices.cpp) ----
  // The main frame's text-note bar while it is created and shown; null
  // otherwise.
  static CTextNoteBar* GetShownTextNoteBar();
  // The first selected mind-map topic (element type 1 to 17); null when none.
  CMapObject* GetFirstSelectedTopic();
  CWnd* GetNoteWindow() override;
  CPlexarDoc* GetNoteDocument() override { return GetDocument(); }

  // ---- drag state of the mouse interaction ----
  // Besides the members below, a drag keeps: the button-down point before
  // snapping in m_ptSavedStart (moves closer than 3 pixels to it are
  // ignored) and the previous raw point in m_ptSavedPrev; the anchor (start
  // point) in m_ptDragStart, the current point after snapping and
  // constraint in m_ptDragCur, the previous one in m_ptDragPrev, the raw
  // pointer in m_ptPointer; the device points in m_devPoints (now, before);
  // the key flags in m_nDragFlags; the hit object in m_pHitObject, the
  // object the drag works on in m_pDragObjectB, the glue target in
  // m_pDragTarget; the hit section, row and index in m_nHitPart1..3; the
  // rotation centre in m_ptRotationCentre; the leave tracking in
  // m_bTrackMouseLeave; the auto-scroll point in m_nAutoScrollX/Y; the
  // snapshots in m_connectorSnapshots; the frame count in m_nDragCount;
  // the drop kind in m_nDragSubMode; the selection order in m_tempObjects.
  // Snapping is on while m_snapOptions[0] is set.
  int m_PreviousTool = 0;
  // The pointer really moved since the drag started.
  int m_Moved = 0;
  // The next left button-down is swallowed.
  int m_IgnoreNextClick = 0;
  // Set when a drag starts: the next feedback update has nothing to erase.
  int m_FeedbackUndrawn = 0;
  // The topic the moved objects would be dropped onto, or null.
  CMapObject* m_DropTarget = nullptr;
  // The keyboard state taken at the end of a drag.
  BYTE m_KeyState[256] = {};

  // ---- mouse input and drag dispatch (view/interaction/MouseInput.cpp) ----
  // Each handler binds the window's DC to the page context's output device
  // for its length and unbinds it before it returns.
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  LRESULT OnMouseLeave();
  void OnRButtonDown(UINT flags, CPoint point);
  // Resets the drag state at a device point and lets the pickers choose the
  // pending mode, inside the undo step it opens.
  void BeginDrag(UINT flags, const CDoublePoint& devicePoint);
  // The connection tools' picker; TRUE when it chose a mode.
  BOOL PickConnectionDrag();
  // TRUE when a page object under the current point decided the mode.
  BOOL PickDragModeOnHit();
  void PickDragModeOnEmpty();
  void SelectOnRightClick(UINT flags, const CDoublePoint& devicePoint);
  // Ends a running drag at its anchor, as a release there would.
  void ForceEndDrag() override;
  // The view lets go of the mouse itself; the capture change it causes is
  // no loss.
  void ReleaseOwnCapture();
  // The mouse was taken from the view while a drag held it (another window
  // took the capture, the view was disabled): the drag ends as Escape ends
  // it, so that its undo step does not stay open.
  void OnCaptureChanged(CWnd* window);
  int m_nOwnCaptureRelease = 0;

  // ---- pickers at button-down (view/interaction/DragPickers.cpp) ----
  // Each answers 1 when it chose a pending drag mode, else 0.
  int CheckSpacePan();
  int PickHandleDrag();
  int PickSelectedObjectDrag();

  // ---- end of a drag, clicks and selection (view/interaction/DragEnd.cpp) ----
  // The end dispatcher of every mouse drag; nonzero when the page changed,
  // *redraw set when every view is to be redrawn in full.
  BOOL FinishDrag(UINT flags, const CDoublePoint& devicePoint, int* redraw);
  // Whether the clicked object becomes the click's subject; Shift toggles.
  BOOL ClickSelect(CMapObject* object);

  // ---- drag tracking and move feedback (view/interaction/TrackDrag.cpp) ----
  // One pointer movement of a running drag; the caller has copied the
  // current point to the previous one and bound a window DC to the page
  // context's output device. tracking: the view holds the capture, or a
  // move drag runs.
  void TrackDrag(UINT flags, const CDoublePoint& devicePoint, BOOL tracking);
  // The first movement of a move drag: the selection completed by the hit
  // object, one snapshot per object that moves on its own, the common frame
  // above 12 objects, the objects readied and the drop kind found.
  void BeginMoveDrag();
  // Steps the moved objects (their outlines or the common frame XORed
  // off and on) and looks for the drop target under the pointer.
  void MoveDragStep(const CDoublePoint& step, bool first);
  void FindDropTarget();
  // Steps the single dragged object of a text-block or guide drag; a guide
  // hidden by the shown branch level neither moves nor shows. A text block
  // shows its outline after every movement, the start point included, so
  // only the first movement has none to take off.
  void StepDraggedObject(const CDoublePoint& step, bool hideByLevel, bool first);

  // ---- end of move, copy, line-end and relationship drags (view/interaction/MoveDragEnd.cpp) ----
  // The end dispatcher's branches for DragMove (a copy when Ctrl is held at
  // the release; step is the constrained drag step), DragLineEnd and
  // DragRelationship. Each answers nonzero when the page changed and sets
  // *redraw when every view must be redrawn.
  BOOL FinishMoveDrag(const CDoublePoint& step, int* redraw);
  BOOL FinishLineEndDrag();
  BOOL FinishRelationshipDrag();
  // The offset a move drag has actually applied to the moved objects (the
  // sum of its steps): what puts them back exactly. The move and the copy
  // end by it rather than by the step the release computes, so that the
  // objects, their glue and the placed topics agree however the drag ended.
  CDoublePoint m_ptMoveApplied;
  // The moved objects' outlines (or the common frame) are on the screen.
  bool m_bMoveFeedbackShown = false;
  // The plain move's end: the moved objects keep their place, their glue
  // is rewritten and moved topics are placed; moved collects them.
  void PlaceMovedObjects(CMapObjectArray& moved);
  // The copy's end: the sources go back by exactly the applied offset,
  // outside undo, and their copies (new ids, selected, collected in
  // copies) take their place in a step of their own.
  void CopyMovedObjects(CMapObjectArray& copies);
  void EraseMoveOutline(CMapObject* object);
  // A relationship that did not reach a second topic leaves no trace.
  void DiscardRelationship(CMapObject* line);
  // Empties the target rectangles, taking the frame off the screen.
  void ClearTargetFrame();

  // ---- hit testing and cursors (view/interaction/HitCursors.cpp) ----
  // The connection point or glue point under point, 2-D objects before 1-D
  // ones and the topmost first, then the selection's focus members, then
  // (when the drawing asks for it) inside groups. On a hit the glue target
  // (m_pDragTarget) and the target rectangle (m_rcTargetFrame) are set,
  // *cursor becomes hitCursor and the answer is TRUE; otherwise both and
  // *cursor are left as they were.
  BOOL SearchGlueTarget(const CDoublePoint& point, UINT hitCursor, UINT* cursor);
  // The resource id of the cursor applied last; m_hCursor holds its handle
  // (null when it could not be loaded). 0 makes the next one apply whatever
  // it is.
  UINT m_nCursorId = 0;

  // ---- Undo and Redo (view/commands/UndoCommands.cpp) ----
  void OnEditUndo();
  void OnEditRedo();
  void OnUpdateEditUndo(CCmdUI* cmdUI);
  void OnUpdateEditRedo(CCmdUI* cmdUI);

  // ---- tool commands (view/commands/ToolCommands.cpp) ----
  void OnToolCommand(UINT id);
  void OnUpdateToolCommand(CCmdUI* cmdUI);
  // The commands without a tool: nothing happens, and they are never checked.
  void OnUpdateUncheckedTool(CCmdUI* cmdUI);
  // The tool a tool command chooses; -1 for other commands.
  static int ToolOfCommand(UINT id);

  // ---- view services for drags and drops (view/commands/DragServices.cpp) ----
  // Each deletes every record of its list and empties it; the destructor
  // calls all four.
  void FreeSelectionEntries();
  void FreeConnectorSnapshots();
  void FreeDropObjects();
  void FreePageViewStates();
  // New objects entering the document, held as members of a temporary
  // group at scale 1, are brought to the drawing scale about the group's
  // pin; nothing at drawing scale 1.
  void ScaleToDrawing(CMapObject* group);
  // After a click on a selected object: select becomes rotate and back; a
  // one-shot drawing tool returns to select.
  void SwitchSelectRotateTool();
  // The steps of a tool command: the handles redrawn for the new tool,
  // m_PreviousTool the tool replaced, the point selection cleared (but for
  // the Scroll Hand).
  void ChooseTool(int tool);
  // Set while the view is deactivated.
  int m_bViewInactive = 0;

  // ---- dropping onto topics and page utilities (view/commands/TopicDrops.cpp) ----
  // Attaches objects just moved or dropped onto the page to the topic under
  // the pointer; the list may change (re-parented topics replaced, objects
  // that cannot attach removed).
  void DropOntoTopic(CMapObjectArray& objects);
  // Deletes the current page's top-level objects unrecorded, last to first
  // (objects locked against deletion stay); the undo history, which could
  // name what went, is emptied when something was deleted.
  void ClearPage() override;
  // The greatest tree level among the current page's top-level objects; 0
  // for an empty page or none.
  int GetDeepestLevel();

  // ---- in-place text editing (view/interaction/TextEditing.cpp) ----
  // Twips of a page length at the current zoom (indents, tab stops).
  int LengthToTwips(double length);
  // The editor's character height (twips) of a size in points at the
  // current zoom; below 2 points counts as 1.
  LONG CharSizeToEditorHeight(double points);
  // The editor's formats of a run; mask 0 takes every attribute a run has.
  void CharRunToCharFormat(CHARFORMAT& format, const CCharRun* run, DWORD mask);
  void ParaRunToParaFormat(PARAFORMAT& format, const CParaRun* run);
  // The block's text with the formats of its runs, as the editor takes it
  // in; lastFormat is left with the last character run's format.
  CRtfDocument EditorDocumentOf(CTextBlock* block, CHARFORMAT& lastFormat);
  // Rich text keeps sizes in half points: where the editor's rounded
  // height would read back as another size than exact's, the editor takes
  // exact's height.
  void RestoreExactHeights(const CRtfDocument& exact);
  // The zoom, in steps of 0.25 from zoom and never past maximum, at which
  // text of minCharSize points shows at least minimum points; 0 when no
  // raise is needed or none can help (a size of 0 or less).
  static double ZoomForEditing(double minCharSize, double zoom, int minimum, double maximum);
  // Raises the zoom for small text ("AutoZoomWhenEdit", "ZoomMinCharSize")
  // and keeps the view position to return to.
  void ZoomTextForEditing(CShapeObject* shape);
  // The editor's formatting rectangle: its client area less the edited
  // text's margins at the current zoom.
  void UpdateEditorMargins();
  // The editor's background: the text's own background colour when it has
  // one and useTextBackground is set, else the window colour of the
  // palette; text of that very colour gets the inverse so it stays legible.
  void SetEditorBackground(int useTextBackground);
  // TextWidth and TextHeight when an edit that keeps its size began.
  double m_textSizeAtStart[2] = {0.0, 0.0};
  // Page origin x, y and scroll positions before zoom for editing.
  INT_PTR m_savedViewPosition[4] = {0, 0, 0, 0};
  // 0 none; 1 resized on the editor's request since the last commit; 2 a
  // request came while the text grows with typing.
  BYTE m_nResizePending = 0;
  // Writes the editor's pending change into the text block; linkTopic lets
  // a topic whose text is a link become a linked topic, ownStep brackets
  // the commit in an undo step of its own when none is open.
  void CommitTextEdit(int linkTopic, int ownStep);
  // After the text of shape changed its size (typed, or formatted by a
  // command): a central theme's box grows to hold it and its main branches
  // move out beyond its edges; a topic's neighbours move clear of it. Runs
  // in the caller's undo step, after the sizes are recalculated.
  void MakeRoomForText(CMapObject* shape);
  // Editor range (start, oldEnd) of the text block becomes the editor's
  // (start, newEnd), bracketed by the editor's range actions (90, and 89
  // with recordAfter).
  int CommitTextRange(int start, int oldEnd, int newEnd, int recordAfter);
  // The editor's formats over editor range (start, end), whose byte text
  // is text, into the text block's runs; 0 without a run there.
  int ApplyEditorFormatsToRuns(int start, int end, const CString& text);
  // A step of its own that only marks the start of a typing group (91).
  void RecordTextEditStart();
  // Action code with the editor range record of this view's page.
  void RecordEditorRange(int code, int start, int end, int reformat);
  // The view's character format becomes the selection's, for a caret the
  // format of the character before it.
  void TakeCaretFormat(const CHARRANGE& selection);
  // The charset of the format at the caret goes to the map-operations
  // controller (255 when the selection mixes charsets).
  void PublishCaretCharset();
  // Scrolls the view, editor and all, so that the caret at position and
  // the line below it are in sight.
  void KeepCaretInSight(long position);
  void OnEditorChange();
  void OnEditorSelChange(NMHDR* header, LRESULT* result);
  void OnEditorProtected(NMHDR* header, LRESULT* result);
  void OnEditorRequestResize(NMHDR* header, LRESULT* result);
  // Moves the editor over textBlock (null: the edited one): without rect
  // over its text box, unrotated, as wide as the laid-out text; with rect
  // (view client coordinates) there. Scrolls to keep the box's centre, or
  // with rect the caret, in sight; 1 when it scrolled.
  int PlaceTextEditor(CTextBlock* textBlock = nullptr, const RECT* rect = nullptr, UINT swpFlags = 0);
  // The editor moved vertically to its place by the vertical alignment.
  void RealignTextEditor();
  // Grows the edited text box to its text, keeping the side its alignment
  // starts from; 1 when the box changed.
  int GrowTextToFit();
  // Pasted text: replaces the editor's selection, else the whole text of
  // the first selected object, else goes into a new text box at point
  // (page units), left in editing. charset is the text's.
  int InsertPastedText(const CString& text, int charset, const CDoublePoint& point);
  // ---- the editor following undo and redo ----
  // The editor stops painting and notifying while undo changes its text.
  void LockTextEditor();
  // After undo: with an edit open, reloads the formats of editor range
  // (start, end) when reloadFormats and selects it; without one, opens
  // editing of object with that range when pageIndex is this view's page.
  // A negative end with reloadFormats is a caret at its absolute value.
  void RestoreTextEditAfterUndo(CMapObject* object, int start, int end, int reloadFormats, int pageIndex);
  // Replaces text block range (start, end), in byte positions, by text in
  // the open editor.
  void ReplaceEditorRange(const CString& text, int start, int end);
  void EditorFreeze() override;
  void EditorRestore(int start, int end, BOOL reformat) override;
  void EditorReplaceRange(int start, int end, const CString& text) override;
  void EditorApplyCharFormat(int start, int end, UINT mask, int value) override;
  void EditorSetVerticalAlign(int alignment) override;
  void EditorSetBackground(int colour) override;
  void BeginTextEdit(CMapObject* object, int start, int end) override;
  // Shows a format change of the edited text in the editor. The change is
  // the one CTextBlock::SetCharFormat takes: mask and value, its range in
  // the text block's byte positions (end -1: to the end of the text).
  // Nothing without an edit.
  void ApplyCharFormatToEditor(const CTextFormatChange& change);
  // The view's handle in the document's view handle table, which the
  // editor's undo records name; taken on first use, given back with the
  // view.
  int GetEditorViewHandle();
  struct CEditorViewHandle {
    CEditorViewHandle() = default;
    CEditorViewHandle(const CEditorViewHandle&) = delete;
    CEditorViewHandle& operator=(const CEditorViewHandle&) = delete;
    ~CEditorViewHandle();
    int value = 0;
  };
  CEditorViewHandle m_editorViewHandle;

  // ---- clipboard commands (view/interaction/Clipboard.cpp) ----
  void OnEditCopy();
  void OnEditPaste();
  void OnEditPasteInPlace();
  void OnPasteAtPointer();
  void OnEditDuplicate();
  void OnUpdateEditCopy(CCmdUI* cmdUI);
  void OnUpdateEditCut(CCmdUI* cmdUI);
  void OnUpdateEditPaste(CCmdUI* cmdUI);
  void OnUpdateEditDuplicate(CCmdUI* cmdUI);
  // The workers answer nonzero (the new object) when they pasted; point is
  // in page units, x and y in device pixels.
  int PasteNative(COleDataObject* data, const CDoublePoint& point);
  int PasteOleObject(COleDataObject* data, int x, int y);
  CMapObject* PasteBitmap(COleDataObject* data, int x, int y);
  CMapObject* PasteMetafile(COleDataObject* data, int x, int y);
  int PasteText(COleDataObject* data, const CDoublePoint& point);
  int PasteTextIntoEditor(const CDoublePoint& point);
  // Copy (1) and Cut (0): the editor's selected text while text is
  // edited, else the selected objects.
  void CopyToClipboard(int copy);
  // The shared part of the two Paste commands at a page point and device
  // point; pointer picks the context menu's order of the foreign formats.
  // A clipboard that cannot be opened throws the OLE exception.
  void PasteAt(const CDoublePoint& point, CPoint device, bool pointer);
  // A device point in the local coordinates of the page's root group.
  CDoublePoint PastePointInRoot(int x, int y);
  // Adds a new picture or embedded object to the page as one undo step and
  // selects it; layout marks the page for layout, else only for a redraw.
  void AddPastedPicture(CMapObject* object, bool layout);

  // ---- double-click actions (view/interaction/DoubleClick.cpp) ----
  // The double-click action of the topmost object under m_ptDragCur that
  // takes it (objects with none pass it to those underneath).
  void RunDoubleClickAction();
  // Shows the page the object's link (selector 2; the view's own page
  // without a link) or page-link action (selector 1) names, in this view or
  // the first of the document that shows a whole page; the page already
  // shown gets its central theme selected. "Cannot Open This Page." when
  // no page has that id.
  void GoToLinkedPage(CMapObject* object, int selector);

  // ---- text format commands (view/interaction/TextFormatCommands.cpp) ----
  // Each character format lands in one of three places: a caret in the
  // editor (the format of the next typed text; nothing recorded), the
  // edited range (one undo step), or with no edit open the whole text of
  // every selected object (one undo step, action 81 per object). The new
  // value also becomes the drawing's default where that cell is plain.
  void OnEditTextTool();
  void OnTextBoxTool();
  void OnUpdateEditTextTool(CCmdUI* cmdUI);
  void OnUpdateTextBoxTool(CCmdUI* cmdUI);
  // F2: opens editing of the first selected object, or ends the edit.
  void OnEditText();
  void OnUpdateEditText(CCmdUI* cmdUI);
  // Bold, Italic and Underline (1176 to 1178): style bits 1, 2 and 4.
  void OnCharStyle(UINT id);
  void OnUpdateCharStyle(CCmdUI* cmdUI);
  // The bit is set on everything when it is mixed or clear at the first
  // text, cleared when it is set there.
  void ToggleCharStyle(DWORD mask, DWORD effect);
  void UpdateCharStyle(CCmdUI* cmdUI, DWORD mask, DWORD effect);
  // The font-name and font-size boxes show the format at the selection,
  // unless the user is typing in them.
  void UpdateFontCombos();
  void ShowFontInCombo(const CString& face, BYTE charset, DWORD mask);
  void ShowSizeInCombo(int points, DWORD mask);
  // The colour commands carry the palette index in the command's high word.
  void OnSelectTextColor();
  void OnSelectTextBackground();
  // An index outside the palette is taken as 0 (text) or 15 (background).
  void ApplyTextColor(int index);
  void ApplyTextBackground(int index);
  void OnMoreTextColors();
  void OnMoreTextBackgroundColors();
  void OnTransparentTextBackground();
  // CBN_SELENDOK of either box gives the view the focus, whose loss the
  // box then reports.
  void OnFontComboSelEndOk();
  void OnFontNameKillFocus();
  // "12", "12 pt" or "1 cm": a number, optionally followed by a unit of
  // the units table, rounded to whole points and kept to 1638 at most; 0,
  // unreadable text or a negative size is refused with a message, and the
  // click that took the focus away is then swallowed.
  void OnFontSizeKillFocus();
  // The combo's text as whole points, before the limits: 0 when it is no
  // number.
  static int ParseFontSize(const CString& text);
  // Ctrl+F while editing: the font-name box takes the focus, opened.
  void FocusFontNameCombo();
  // Ctrl+. and Ctrl+, (1173, 1174): along the built-in font-size list.
  void OnIncreaseFontSize();
  void OnDecreaseFontSize();
  void StepFontSize(int up);
  // The editor's character height (twips) of a size in points, kept to
  // what the control takes (20 to 32760).
  LONG PointsToEditorHeight(int points);
  // Left, Centre and Right (1179 to 1181) carry the rich-edit alignments
  // 1, 3 and 2; Top, Middle and Bottom (1183 to 1185) 0, 1 and 2.
  void OnParaAlignCommand(UINT id);
  void OnUpdateParaAlignCommand(CCmdUI* cmdUI);
  void OnVerticalAlignCommand(UINT id);
  void OnUpdateVerticalAlignCommand(CCmdUI* cmdUI);
  void UpdateParaAlignment(CCmdUI* cmdUI, int richEditAlignment);
  // 0 left, 1 centre, 2 right.
  void SetParaAlignment(int alignment);
  // 0 top, 1 middle, 2 bottom; a vertical alignment held by a formula is
  // left alone while editing.
  void SetVerticalAlignment(int alignment);
  // While an edit is open: a paragraph change of the text block (codes 92
  // to 95, byte positions of the text) shown in the editor.
  void ApplyParaChangeToEditor(int code, const CParaFormatChange& change);
  // While an edit is open: a block property (99 to 104) shown in the editor.
  void UpdateEditorBlockProperty(int id, double value);

  // ---- creation and handle drags (view/interaction/CreationDrags.cpp, HandleDrags.cpp) ----
  // One movement of a drag that draws a new object or reshapes one by a
  // handle: the first movement of a pending mode decides and prepares the
  // drag and makes it active, then every movement steps the objects and
  // XORs their outlines off and on. step is the movement the drag step
  // computed for this pointer move.
  void TrackCreationOrHandleDrag(const CDoublePoint& step);
  // The end of such a drag (mode as it was at the release): the last
  // feedback comes off, the change is made final and recorded in the open
  // undo step. shownCorner is where a frame's feedback was last drawn.
  // Nonzero when the page changed; *redraw set when every view of the
  // document is to be redrawn in full.
  BOOL FinishCreationOrHandleDrag(int mode, const CDoublePoint& shownCorner, int* redraw);
  // Creation: the first movement by tool, the drag of a new path's or an
  // appended section's last point (with the freehand simplification of
  // the Spline Segment tool), and the drag of a new line's end.
  void BeginCreationDrag();
  void BeginPathDrag(bool appendSection);
  void BeginVertexContinuation();
  void BeginLineDrag();
  // False when the Branches library has no "Relationship" master: the
  // drag has then ended and the user was told.
  bool BeginRelationshipDrag();
  void StepPathDrag();
  void StepLineDrag();
  // Appends the tool's rows for one segment from anchor; second is where
  // a spline's knot goes.
  void AppendToolSegment(CShapeObject* shape, const CDoublePoint& anchor, const CDoublePoint& second);
  // Creation ends.
  CMapObject* FinishFrameDrag(int mode, const CDoublePoint& shownCorner);
  void FinishLineDrag();
  void FinishPathDrag();
  void FinishGuideDrag(const CDoublePoint& shownCorner);
  // Undo 48 for an object that came onto the page during the drag.
  void RecordObjectCreated(CMapObject* object);
  // Handles: the first movement of each pending handle mode, one step of
  // the active mode, and the ends.
  void BeginHandleDrag(int pending);
  void StepHandleDrag(const CDoublePoint& step);
  BOOL FinishHandleDrag(int mode, const CDoublePoint& shownCorner, int* redraw);
  void FinishRotateDrag(bool text, const CDoublePoint& shownCorner);
  void FinishRotateSelectionDrag(const CDoublePoint& shownCorner);
  void FinishControlDrag(const CDoublePoint& shownCorner);
  // The rotated selection frame and the radius line from the rotation
  // centre to point, drawn with the caller's XOR pen.
  void DrawRotatedFrame(const CDoublePoint& point);
  // The control handle's rubber line from its anchor to where it would go
  // for the pointer at point.
  void DrawControlLine(const CPointMove& move, const CDoublePoint& point);
  // Frames the glue target of a topic's first control handle at a page
  // point: a 10 by 10 pixel square about another object's connection
  // point, a topic's or the central theme's whole device frame, or nothing.
  void FindControlTarget(CMapObject* topic, const CDoublePoint& point);

  // ---- Paste Special and Insert Object (view/interaction/PasteSpecial.cpp) ----
  void OnEditPasteSpecial();
  void OnUpdateEditPasteSpecial(CCmdUI* cmdUI);
  void OnInsertObject();
  // Copy Object: with no text edited, some entry selected as itself.
  void OnUpdateCopyObject(CCmdUI* cmdUI);

  // ---- hover tips and export preview (view/interaction/HoverTips.cpp, PreviewNotify.cpp) ----
  // Schedules the tip for the pointer at a page point, or hides the tip
  // when nothing under it has one.
  void ShowHoverTip(const CDoublePoint& point);
  // The picture of a picture export request alive in this process, reduced
  // to its colour depth (1, 4, 8, 16, 24 or 32), as a new bitmap object the
  // sender owns; 0 for any other lParam or depth.
  LRESULT OnPreviewNotify(WPARAM wParam, LPARAM lParam);
  // The number of "ImageExport Preview Notify" in this process.
  static const UINT s_nPreviewNotifyMessage;

  // ---- Escape (view/interaction/Escape.cpp) ----
  // Cancels the drag in progress: its feedback comes off the window, what
  // it changed goes back, what it made goes away, its undo step is
  // discarded and the view is idle again. Nothing without a drag.
  void OnEscape();
  // Escape's part that depends on the drag mode; the window's DC is bound
  // to the page context's output device.
  void CancelDragChanges(int mode);
  // Takes an object the drag made out of the selection and off the page,
  // and deletes it.
  void DeleteDragCreation(CMapObject* object);

  // ---- dropping onto the view (view/interaction/DropTarget.cpp) ----
  // The view as the target of a drag of data from this or another window.
  // Besides the members below the drop keeps: the drop data kind (0 none,
  // 1 "Plexar Drawing", 2 text, 3 bitmap, 4 embedded object, 5 "Plexar
  // Library Object", 6 metafile) in m_nDropState, the last effect chosen in
  // m_nDropFlags, the busy flag of its steps in m_bInDragOver, the dragged
  // size and pick offset of the data's "Object Descriptor" in
  // m_sizeDropObject and m_sizeDropOffset (device pixels), the rendered
  // picture in m_pDragPicture (its size and place in m_nDragPicture*), the
  // picture shown in m_bHoverFlag1, pictures allowed in m_bPreviewAllowed,
  // the objects in m_dropObjects (the view owns them until the drop) and the
  // scroll point in m_nAutoScrollX/Y. Data from other programs is outside
  // input: what cannot be read gives the effect 0 and changes nothing, and
  // nothing is made or run for data merely hovering.
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave() override;
  // Nonzero when the objects were placed.
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;
  // Turns the data into drop objects placed at the device point and answers
  // the kind found (0 when nothing could be made of it).
  int BuildDropObjects(COleDataObject* data, CPoint point);
  // Each builder answers its kind, or 0 with nothing kept.
  int BuildNativeDropObjects(COleDataObject* data, CPoint point, bool library);
  int BuildTextDropObject(COleDataObject* data, CPoint point);
  int BuildBitmapDropObject(COleDataObject* data, CPoint point);
  int BuildMetafileDropObject(COleDataObject* data, CPoint point);
  // No object server runs here, so an embedded object can never be made
  // from dragged data: always 0, and nothing is created or run.
  int BuildOleDropObject(COleDataObject* data, CPoint point);
  // The effect a drop would have with the kind found and the keys held.
  DROPEFFECT ChooseDropEffect(DWORD keyState);
  // The two drop timers' steps; both run on the user-interface thread and
  // skip while a drag step of the view is under way.
  void OnDropScrollTimer();
  void ShowDropPreview(int show);
  // Renders the drop objects into m_pDragPicture; 0 when the picture would
  // be empty or 2,000,000 pixels or more.
  int RenderDropPreview();
  // Puts the drop objects on the page at the device point in one undo step
  // (none of its own while a drag from this document holds one).
  BOOL PlaceDropObjects(CPoint point);
  // A new group holding a clone of a library item's template at scale 1,
  // its pin at the origin, bound to no page; null when no clone can be made.
  CGroupObject* InstantiateLibraryItem(CMapObject* templateObject);
  // A library item dragged out of the library bar: the item made by
  // InstantiateLibraryItem and served by this view's document as "Plexar
  // Library Object" with the item's record and the library's fonts, its
  // data written only when a target asks; dragRect gets the outline the
  // pointer carries (the object's on-screen size at scale 1). The document
  // owns the item; null when it cannot be made.
  CVexaSrvrItem* ServeLibraryItem(CMapObject* templateObject, const CServedLibraryItem& record, const CFontMap& fonts,
                                  CRect& dragRect);
  // Closes the item active in place in this view: 1, or 0 when none is.
  int CloseInPlaceItem();
  // Kills both drop timers.
  void KillDropTimers();
  // Takes the drop objects' outlines (or their band) and the target frame
  // off the screen when they are on it.
  void EraseDropOutlines(bool withTargetFrame);
  // Reads "Object Descriptor" into m_sizeDropObject and m_sizeDropOffset.
  void ReadObjectDescriptor(COleDataObject* data);
  // The drop objects' outlines or band are on the screen.
  int m_bDropOutlinesDrawn = 0;
  // The periodic scroll timer and the one-shot picture timer (0 when off).
  UINT m_nDropScrollTimer = 0;
  UINT m_nDropPreviewTimer = 0;
  // Page distance from the drop objects' top-left corner to the pointer.
  CDoublePoint m_ptDropPreviewOffset;

  // ---- dragging the selection out of the view (view/interaction/DragOut.cpp) ----
  // A move drag whose pointer left the view: the move is taken back, and a
  // copy of the selection is dragged to other views, documents and
  // programs as "Plexar Drawing". A drop that moves deletes the sources
  // (never the central theme nor guides) in one undo step with the drop;
  // a drag cancelled over this view's page resumes the move from its
  // start.
  void DragSelectionOut();
  // Puts the objects of a running move drag back by exactly the offset
  // its steps applied, their formulas and glue as they were, the
  // feedback off the window; ends the snapshots.
  void PutMovedObjectsBack();

  // ---- interaction layer (view/interaction/) ----
  // The second flag restores the zoom the edit raised.
  BOOL EndTextEdit(BOOL commit, BOOL restoreZoom) override;
  // Opens editing of shape (null: the first selected object) with the
  // editor range position selected (null: everything); keepSize keeps the
  // text box from shrinking below its size now; allowZoom permits zoom for
  // editing.
  BOOL BeginTextEdit(CShapeObject* shape, const CPoint* position, int keepSize, int allowZoom);
  void CommitTextEdit() override;
  void OnTimer(UINT_PTR id);
  // The timer's id, 0 when the "AutoScrolling" setting keeps it off.
  UINT_PTR StartAutoScrollTimer();
  void StopAutoScrollTimer();
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  void OnContextMenu(CWnd* window, CPoint point);
  void StartHoverTimer();
  void StopHoverTimer();
  void FitObjectToDragRect(CMapObject* object);
  // Where the context menu was last asked for, in screen coordinates; the
  // menu itself comes with the context-menu commands.
  CPoint m_ptContextMenu{-1, -1};

  // ---- topic commands and connecting (view/commands/TopicCommands.cpp, ConnectCommands.cpp) ----
  // Add Branch (1237) and Add Topic (35195) add beside the selected topic,
  // Add Subtopic (35196) under it; none of them changes the selection.
  void OnAddBranch();
  void OnAddSubtopic();
  // Enter and Shift+Enter (33422): as Add Branch, or Add Subtopic while
  // Shift is held, and the new topic becomes the selection.
  void OnEnterAddTopic();
  void OnRemoveTopic();
  void OnOutdentTopics();
  void OnIndentTopics();
  void OnMoveTopicUp();
  void OnMoveTopicDown();
  void OnUpdateAddTopic(CCmdUI* cmdUI);
  void OnUpdateRemoveTopic(CCmdUI* cmdUI);
  void OnUpdateOutdentTopics(CCmdUI* cmdUI);
  void OnUpdateIndentTopics(CCmdUI* cmdUI);
  void OnUpdateMoveTopicUp(CCmdUI* cmdUI);
  void OnUpdateMoveTopicDown(CCmdUI* cmdUI);
  // The worker of the add commands: the parent is the first selected
  // object that can have topics, else the page's central theme; a page
  // without either gets a free-standing topic. With select the new topic
  // becomes the only selected object. It is scrolled into view and its
  // text opened for editing. Answers the new topic, null when none was
  // added (a branch shape missing from the library is reported by name).
  CMapObject* AddTopicFromSelection(int subTopic, int select);
  // Hands a topic the caller made (not yet on a page) to the document's
  // structure controller, which hangs it under parent (null: alone on the
  // page) in the view's page root. FALSE, and the topic still the
  // caller's, without a controller or a page.
  BOOL InsertTopicAtPage(CMapObject* topic, const CFontMap* libraryFonts, CMapObject* parent);
  // Fills topics with the selected branch topics in tree order (a parent
  // before its descendants, siblings in the order the layout shows them),
  // whatever order they were picked in; answers their number.
  int CollectSelectedTopics(CMapObjectArray& topics);
  // Smart Connect (32841) and Direct Connect (33215) join the first
  // selected object to each other one that is neither a guide, a smart
  // connector nor a branch topic, as one undo step.
  void OnSmartConnect();
  void OnDirectConnect();
  void OnUpdateConnect(CCmdUI* cmdUI);
  // Joins the first object of objects to each later one that is neither a
  // smart connector, a guide nor a branch topic: a routed connector, or a
  // straight line when direct, both ends glued. With recordUndo the lines
  // are recorded into the step the caller holds open.
  void ConnectObjects(const CMapObjectArray& objects, BOOL direct, BOOL recordUndo);

  // ---- object arrangement and stacking (view/commands/ObjectArrangement.cpp) ----
  // The selected plain figures (their entries' own focus, no guides, no
  // mind-map role) become one new group appended to the page root group,
  // which is selected; with recordUndo as one step. 1 when a group was made,
  // 0 when fewer than two figures could be grouped.
  int GroupSelection(BOOL recordUndo);
  // Dissolves the selected groups and metafile pictures (never topics or
  // legends) into the page root group, their members selected, as one step;
  // selected central themes only when the user agrees. 0 for an empty
  // selection, else 1.
  int UngroupSelection();
  // Offers every object of the page to the selection, in stacking order.
  void SelectAllObjects();
  void OnGroup();
  void OnGroupItems();
  void OnUngroup();
  void OnUngroupItems();
  void OnUpdateGroup(CCmdUI* cmdUI);
  void OnUpdateUngroup(CCmdUI* cmdUI);
  // Delete (32775) and Backspace (32773): the character after or before
  // the caret (or the selected text) while text is edited, else the
  // selection; Ctrl+Delete (33206) and Ctrl+Backspace (33207) only the
  // former.
  void OnEditDelete();
  void OnEditBackspace();
  void OnEditorDelete();
  void OnEditorBackspace();
  // Delete and Backspace outside a text edit: the selection as one undo step.
  void DeleteAndRedraw();
  void OnUpdateEditDelete(CCmdUI* cmdUI);
  void OnEditSelectAll();
  void OnUpdateEditSelectAll(CCmdUI* cmdUI);
  void OnShowGridLines();
  void OnSendToBack();
  void OnBringToFront();
  void OnSendToStepBack();
  void OnBringToStepFront();
  void OnUpdateStacking(CCmdUI* cmdUI);

  // ---- flips, quarter turns, centring, grid, snap and glue (view/commands/ObjectPlacement.cpp) ----
  // Mirrors the selected objects about the vertical (horizontal set) or the
  // horizontal line through the average pin of the selection, as one step;
  // lines glued at both ends to flipped objects follow them.
  void FlipSelection(BOOL horizontal);
  // Turns the selection by angle (radians) about its average pin, within
  // an undo step of its own when ownStep is set. (The three-argument
  // RotateSelection turns a given list about a given centre.)
  void RotateSelection(double angle, BOOL ownStep);
  // Rotate Right's angle: a quarter turn clockwise on the screen, which is
  // the other way round on a page whose root group is mirrored once.
  double GetQuarterTurn();
  // Moves the objects so that the centre of their bounds lies on the page
  // centre; lines glued at both ends to an object of the list follow it
  // instead of moving. The caller holds the undo step.
  void CentreObjectsOnPage(CMapObjectArray& objects);
  void OnFlipHorizontal();
  void OnFlipVertical();
  void OnUpdateFlipHorizontal(CCmdUI* cmdUI);
  void OnUpdateFlipVertical(CCmdUI* cmdUI);
  // Reverse Ends: each selected line's begin and end change places, glue
  // included, as one undo step.
  void OnReverseEnds();
  void OnUpdateReverseEnds(CCmdUI* cmdUI);
  void OnRotateLeft();
  void OnRotateRight();
  void OnUpdateRotate(CCmdUI* cmdUI);
  void OnCentrePage();
  // Also the rule of Centre Horizontally and Centre Vertically.
  void OnUpdateCentrePage(CCmdUI* cmdUI);
  void OnGridProperties();
  // Snap On / Off toggles m_snapOptions[0]; Glue On / Off the page
  // context's m_GlueOn.
  void OnSnapOnOff();
  void OnUpdateSnapOnOff(CCmdUI* cmdUI);
  void OnGlueOnOff();
  void OnUpdateGlueOnOff(CCmdUI* cmdUI);

  // ---- map arrangement, styles, sorting, numbering (view/commands/MapArrangement.cpp, MapStyles.cpp) ----
  // Stores the arrangement mode (0 radial, 1 left, 2 right, 3 top, 4
  // bottom) and lays out again the selected central themes, else every
  // theme of the page, as one step named "Arrange Map"; then shows the
  // whole map. Choosing the current mode lays the map out again.
  void ArrangeMap(int mode);
  // Stores the branch order (0 to 5) as one step; when the page has a
  // central theme the step is named "Branch Ordering", the page's pending
  // layout and the numbering follow the new order and the whole map shows.
  void SetBranchOrdering(int order);
  // A new tree, owned by the caller, of the whole map object belongs to:
  // from its root, children in display order. Null without an object.
  CTopicTree* BuildTopicTreeOf(CMapObject* object);
  // Lays out the map of the tree's root in the drawing's arrangement mode,
  // every level again; steps counts the progress steps taken. Nothing when
  // the root has no children.
  void ArrangeTopicTree(CTopicTree* tree, int& steps, IProgressStepper* progress, BYTE reorder);
  // The same for a map's root, with or without children.
  void ArrangeFromTheme(CMapObject* theme, int& steps, IProgressStepper* progress, BYTE reorder);
  // The menu commands and the drop-down lists of both, with their checks
  // and the button images; a stored value out of range reads as 0.
  void OnArrangeMap(UINT id);
  void OnBranchOrdering(UINT id);
  void OnUpdateArrangeMap(CCmdUI* cmdUI);
  void OnUpdateBranchOrdering(CCmdUI* cmdUI);
  void OnUpdateArrangeButton(CCmdUI* cmdUI);
  void OnUpdateOrderingButton(CCmdUI* cmdUI);
  // The arrangement mode and branch order of the document as the checks
  // and images read them: 0 for a stored value out of range.
  int GetShownArrangeMode();
  int GetShownBranchOrder();

  // Format Map opens the Format Map dialog (when one is registered); its
  // Apply and the map-style commands call ApplyMapStyle, which makes style
  // the document's current style and formats the branch topics of the
  // selection, of the page or of all pages again, as one step.
  void OnFormatMap();
  void ApplyMapStyle(CMapStyle* style, int selectionOnly, int allPages);
  // The fifteen branch-form commands: the selected branch topics of the
  // first one's class (main or sub-branch) take the form of elementType,
  // as one step named "Change Branch Form"; nothing unless the first
  // selected object is a branch topic.
  void OnBranchForm(UINT id);
  void SetBranchForm(int elementType);
  // The controller's operations on one topic, through the view's page
  // context. ChangeBranchForm answers the topic that now stands in the map.
  void ApplyStyleToTopic(CMapObject* topic, int forceAll);
  CMapObject* ChangeBranchForm(CMapObject* topic, int elementType);

  // Sort Branches (the controller asks for the options and sorts) and Auto
  // Numeration (numbers on or off as one step); SortAndNumbering.cpp.
  void OnSortBranches();
  void OnAutoNumeration();
  void OnUpdateAutoNumeration(CCmdUI* cmdUI);
  // The document's controller of structure operations; null when it has
  // none.
  CMapOperations* GetMapOperations();

  // ---- pages, page navigation and pictures (view/commands/PageNavigation.cpp, Pictures.cpp) ----
  // Delete current page (33213): the shown page goes, the pages are
  // renumbered.
  void OnDeleteCurrentPage();
  // Tab and Shift+Tab: the next or previous selectable object of the page,
  // or member of the group whose member is picked.
  void OnSelectNextObject();
  void OnSelectPrevObject();
  void StepSelection(bool forward);
  // Page changes by command; fromCombo: the combo already shows the page
  // and gives the view the focus instead of being refilled.
  void ChangePage(int target, bool fromCombo);
  void OnFirstPage() override;
  void OnPrevPage();
  void OnNextPage();
  void OnLastPage();
  void OnUpdateFirstPage(CCmdUI* cmdUI);
  void OnUpdateLastPage(CCmdUI* cmdUI);
  void OnPageComboDropDown();
  void OnPageComboCloseUp();
  // Called after focus changes, page switches and the initial update; a
  // place for what a page's showing needs, nothing yet.
  void OnPageShown();
  // Ctrl+Home, Ctrl+End, PageUp, PageDown.
  void OnScrollHome();
  void OnScrollEnd();
  void OnScrollPageUp();
  void OnScrollPageDown();
  // Scrolls the frame's bars to x, y keeping an open edit's editor over
  // its text.
  void ScrollToCorner(int x, int y);
  void OnCentreHorizontally();
  void OnCentreVertically();
  void OnUpdateCentreAlong(CCmdUI* cmdUI);
  // Moves the selection so that its centre meets the page centre along one
  // axis, as one undo step; glued lines follow their objects.
  void CentreSelectionAlong(bool horizontal);
  // Puts a new object on the page, selected (with undo: one step of its
  // own), and lets a topic under it take it.
  void AddObjectToPage(CMapObject* object, BOOL recordUndo);
  // The page flagged for layout, its updates applied, the scroll ranges of
  // every map view recomputed and every view redrawn.
  void RefreshAfterPageChange();
  // The selected central theme, else the page's topmost one on a usable
  // layer; with create a "Main Idea" box at the page centre becomes one,
  // as an undo step of its own; null otherwise.
  CMapObject* FindOrMakeCentralTheme(BOOL create) override;
  // The outline command is there while an outline opener is registered.
  void OnUpdateOutline(CCmdUI* cmdUI);
  // Insert Picture (33060, every supported format) and the raster-only
  // Insert Picture (32794); enabled while no text is edited.
  void OnInsertPicture();
  void OnInsertRasterPicture();
  void OnUpdateInsertPicture(CCmdUI* cmdUI);
  void RunPictureDialog(const CString& filter, bool vectors);
  // The picture format code of a file extension, in any case: 1 BMP, 2 WMF,
  // 3 EMF, 4 JPG and GIF, 5 PCT, 8 TIF and TIFF, 9 PNG, 10 TGA; 0 for any
  // other.
  static int PictureFormatOfExtension(const CString& extension);
  // The folder the picture dialogs open in; the process's, never saved.
  static CString& RememberedPictureFolder();
  // The view's client centre in the root group's coordinates.
  CDoublePoint GetInsertionPoint();
  // Reads the picture file and puts it on the page at position (null: the
  // view's centre), selected, as one undo step; a file that cannot be read
  // is reported and leaves the page, the selection and the undo list as
  // they were.
  void InsertPictureFile(CString path, int format, const CDoublePoint* position) override;
  // A new object enters the page: id, current layer, selected alone, and
  // an undo step that takes it back out.
  void PutNewObjectOnPage(CMapObject* object);
  // The importer's shapes in a new group whose pin is at position, not yet
  // on the page; throws when the importer cannot make its shapes.
  CGroupObject* PlaceImportedGroup(CVectorImporter* importer, CPointTransform* transform, CDoublePoint position);
  // Insert metafile (33043): a Windows metafile at the view's centre.
  void OnInsertMetafile();
  // The metafile picture on the page becomes a group of its shapes at its
  // place, selected; the picture leaves the page, held by the undo step
  // (nested in the caller's when one is open). Null, and nothing changed,
  // when the metafile gives no shapes or the picture may not be deleted.
  CGroupObject* ConvertMetafileToObjects(CVectorPictureObject* picture);
  // Convert selected object to metafile (33044): each selected object that
  // is not a picture or embedded object goes to "<title>_<id>.emf" in a
  // folder the user chooses (the document's at first, then the last one
  // chosen), asking before a file is replaced.
  void OnConvertToMetafile();
  static CString& MetafileFolder();
  // The files of the command in folder; answers how many were written.
  int WriteSelectionMetafiles(const CString& folder);

  // ---- central themes (view/commands/CentralThemes.cpp) ----
  // Turn Into Central Theme (33419): every selected plain object that is not
  // a guide line becomes a central theme, all in one undo step. Enabled
  // while one of them can be turned (one without text needs the Branches
  // library's "TextBox").
  void OnTurnIntoCentralTheme();
  void OnUpdateTurnIntoCentralTheme(CCmdUI* cmdUI);
  // The object that is the central theme afterwards: object itself, or the
  // new group that wraps an object without text with a "Main Idea" box.
  // Null, and nothing changed, when such an object cannot be wrapped.
  CMapObject* TurnIntoCentralTheme(CMapObject* object);
  // Change Central Theme Image (1241): the first selected central theme is
  // replaced by the object the central-theme chooser builds, which takes
  // over its text, text handle, link, place, topics and connectors, as one
  // undo step named "Change Image". Enabled while a chooser is registered
  // and the first selected object is a central theme.
  void OnChangeCentralThemeImage();
  void OnUpdateChangeCentralThemeImage(CCmdUI* cmdUI);
  // The exchange itself. The view takes image over: it goes onto the page,
  // or is freed when the exchange cannot be made. Answers the new theme, or
  // null with the page as it was.
  CMapObject* ReplaceCentralTheme(CMapObject* theme, CMapObject* image);

  // ---- generated maps (view/commands/MapGeneration.cpp) ----
  // The map builder's services (IMapBuilderView) that the generation
  // commands own (view/commands/MapGeneration.cpp, SolutionMap.cpp).
  BOOL PlacePictureFile(const CString& path, int kind) override;
  void GenerateMap(CTopicTree* tree, int flag) override;
  // The solution-finding assistant's map, on a page the caller cleared. A
  // master missing from the Branches library is reported, and nothing is
  // put on the page; the objects handed over are freed then.
  void BuildSolutionMap(CTopicTree* tree, CMapObject* goal, const CStringArray& barriers,
                        const CStringArray& solutions) override;
  // Branch Wizard (1239): the wizard runs on the topic tree of the first
  // selected map object (an empty tree without one); a second command
  // while a wizard is open does nothing.
  void OnBranchWizard();
  // What the wizard asks of the view (the wizard topic is the marked one).
  CPlexarDoc* GetWizardDocument() override;
  CPageContext* GetWizardPageContext() override;
  BOOL PlaceWizardTopic(CMapObject* topic, CMapObject* parent) override;
  void RemoveWizardTopic(CMapObject* topic) override;
  void SetWizardTopic(CMapObject* topic) override;
  void ShowWizardTopic(CMapObject* topic) override;
  void InvalidateWizardView() override;
  void RefreshWizardPageViews() override;
  void RepaintWizardDirtyRect() override;
  // Deletes topic with its subtree, deepest first (children last to first,
  // then the topic), each with undo; the caller opens and closes the step.
  // Walks with its own stack, so no depth of tree exhausts the thread's.
  void DeleteTopicSubtree(CMapObject* topic);
  // The first level of tree on the current page: the root's object as the
  // central theme (put on the page unless it is there already), the first
  // level's objects as main branches glued to it, every level below by
  // BuildMapLevel, then laid out by the drawing's arrangement mode. Objects
  // are placed by transform and moved to anchor; steps counts the progress
  // steps taken. Opens no undo step; the caller decides what it records.
  void BuildMapRoot(CTopicTree* tree, const CPointTransform& transform, CDoublePoint anchor, int& steps,
                    IProgressStepper* progress, int style);
  // Every level below node (whose object is on the page): each child's
  // object, with its attached objects, put on the page beneath the
  // existing branch topics, glued to its parent's branch connection point
  // and made its child. With style the current map style and the user's
  // locale charset are applied. Iterative: no depth recurses.
  void BuildMapLevel(CTopicTreeNode* node, const CPointTransform& transform, CDoublePoint centre, int& steps,
                     IProgressStepper* progress, int style);

  // ---- outlines, text notes and legends (view/commands/Outlines.cpp, TextNotes.cpp, Legends.cpp) ----
  // Export to Outline (1252): the outline of the whole document, once the
  // current page shows a central theme; message 33353 when it has none.
  static constexpr UINT ID_EXPORT_OUTLINE = 1252;
  void OnExportOutline();
  void OnUpdateExportOutline(CCmdUI* cmdUI);
  // Maps from outline texts (lines separated by "\r") on the current page,
  // which is cleared first; nothing is built, and the page is left alone,
  // when the text holds no topic or a master is missing (the user is told).
  void BuildMapFromIndentedText(const CString& text) override;
  // FALSE, having built nothing, when the text does not start with a number.
  BOOL BuildMapFromNumberedText(const CString& text) override;
  // The map objects of the outline's topics, each made from its master with
  // its text, note and hyperlink, in a tree that GenerateMap takes; the
  // caller owns the objects until they are on the page (DeleteTreeObjects).
  // Null, with nothing left over, when a master is missing or a copy fails.
  std::unique_ptr<CTopicTree> MakeOutlineTree(const std::vector<COutlineEntry>& entries);
  static void DeleteTreeObjects(CTopicTree* tree);
  // Text Note Window (1244), Add/Edit Text Note (1243), Delete Text Note
  // (1248).
  static constexpr UINT ID_TEXT_NOTE_WINDOW = 1244;
  static constexpr UINT ID_EDIT_TEXT_NOTE = 1243;
  static constexpr UINT ID_DELETE_TEXT_NOTE = 1248;
  void OnTextNoteWindow();
  void OnUpdateTextNoteWindow(CCmdUI* cmdUI);
  void OnUpdateEditTextNote(CCmdUI* cmdUI);
  void OnDeleteTextNote();
  void OnUpdateDeleteTextNote(CCmdUI* cmdUI);
  // Shows the main frame's text-note window (made on first use) with the
  // note of the first selected topic or central theme, a new note starting
  // with the nick name and ": "; with focus the caret goes to its end.
  // Zero when the window could not be made.
  BOOL UpdateTextNoteBar(int focus);
  // Legend (34800) and Refresh Legend (34802).
  static constexpr UINT ID_INSERT_LEGEND = 34800;
  static constexpr UINT ID_REFRESH_LEGEND = 34802;
  void OnInsertLegend();
  void OnUpdateInsertLegend(CCmdUI* cmdUI);
  void OnRefreshLegend();
  // A legend of the page's symbols in place of oldLegend (null: a new one
  // at the corner of the drawing), added to the page and selected; records
  // its addition in the caller's undo step. Nothing without the Codes
  // library or without symbols on the page.
  void BuildLegend(CMapObject* oldLegend);

  // ---- symbols and branch commands (view/commands/Symbols.cpp, BranchCommands.cpp) ----
  // What the symbols bar asks of the active map view. A symbol of number s
  // is added to every selected branch topic that does not carry one yet,
  // as one step; removing it closes the row of symbols by its width plus
  // 10 x the drawing scale, as one step named "Remove Symbol" (none when no
  // selected topic carries it). Counting fills one counter per Codes item
  // (symbol class) with the selected topics carrying such a symbol.
  void AddSymbol(int number) override;
  void RemoveSymbol(int number) override;
  void GetSymbolState(BOOL& noTopic, int& topicCount, std::vector<int>& counters) override;
  // Detach Branch (1261): the first selected topic leaves its parent, its
  // two control points moved 33 x the drawing scale right and down.
  void OnDetachBranch();
  void OnUpdateDetachBranch(CCmdUI* cmdUI);
  // Remove Symbols (1262): every symbol of the selected groups goes, each
  // group narrowed by the symbols' widths and their gaps.
  void OnRemoveSymbols();
  void OnUpdateRemoveSymbols(CCmdUI* cmdUI);
  // Send to new page (1263): the branches under the first selected topic
  // move to a new page under a new central theme, and the topic and the
  // page link to each other; one step that Undo takes back whole.
  void OnSendToNewPage();
  void OnUpdateSendToNewPage(CCmdUI* cmdUI);
  // Detach Object From Branch (34798).
  void OnDetachObjectFromBranch();
  void OnUpdateDetachObjectFromBranch(CCmdUI* cmdUI);
  // An attached object leaves its topic; for a branch topic every object
  // attached to it does, the last first. Called before an object is deleted.
  void DetachAttachedObjects(CMapObject* object);
  // A new topic of elementType carrying topic's formats, text, note and
  // copies of its attached objects, on no page yet; a plain clone when the
  // type is the topic's own. Null when the master is missing or the copy
  // cannot be made.
  CMapObject* CopyTopicAsForm(CMapObject* topic, int elementType);
  // Appends an empty page named so ("Page-<n>" for an empty or null name)
  // and shows it.
  void AddNamedPage(LPCTSTR name) override;
  // The two halves of AddNamedPage: making the page, which may fail (null,
  // nothing changed), and appending and showing it, which does not.
  CMapPage* MakeNamedPage(LPCTSTR name);
  void AppendAndShowPage(CMapPage* page);

  // ---- presets and library objects (view/commands/Presets.cpp, LibraryObjects.cpp) ----
  // The width, style, arrow and pattern items of the preset popups.
  void OnPresetCommand(UINT id);
  // Each makes the value the drawing's default and, with a selection,
  // applies it to every entry's focus object (else the object) as one undo
  // step. A colour index outside the palette changes nothing.
  void ApplyLineWidthPreset(int weight);
  void ApplyLineStylePreset(int pattern);
  void ApplyArrowPreset(int begin, int end);
  // Between a solid and a pattern fill the two fill colours change places,
  // so that the colour shown stays.
  void ApplyFillPatternPreset(int pattern);
  void ApplyFillColorPreset(int index);
  // showFirst: the line is shown before the colour is set (Select Color),
  // else after it (More Colors).
  void ApplyLineColorPreset(int index, bool showFirst);
  void ApplyShadowColorPreset(int index);
  // The colour popups' commands; the Select ones take the palette index
  // from the high word of the command's first parameter.
  void OnSelectLineColor();
  void OnSelectFillColor();
  void OnSelectShadowColor();
  void OnMoreLineColors();
  void OnMoreFillColors();
  void OnNoShadow();
  void OnPageBreaks();
  void OnUpdatePageBreaks(CCmdUI* cmdUI);
  // Action1 to Action10: enabled when the target has the n-th countable
  // action row (n from 1) and that row is not disabled.
  BOOL IsShapeActionEnabled(int n);
  void OnShapeActionCommand(UINT id);
  void OnUpdateShapeActionCommand(CCmdUI* cmdUI);
  // A free-standing template of the selection for a library (one object,
  // or a new group of copies of several in stacking order): pin at the
  // origin, sizes at drawing scale 1, place and size as plain values.
  // Without allSelected a group member picked on its own leaves its group
  // out. Null when nothing but guides is selected or no copy could be made.
  CMapObject* CopySelectionForLibrary(BOOL allSelected);
  // Places a copy of the library bar's selected item with its centre on the
  // page point, selected, and with a connector tool joins the first plain
  // object selected before to it. 1, or 0 when there is no item or no copy
  // could be made. The caller holds the undo step.
  int InsertLibraryItemAt(const CDoublePoint& point);
  void OnGetObjectFromLibrary();
  void OnPutIntoLibrary();
  void OnReplaceLibraryObject();
  void OnCopyLibraryItem();
  void OnUpdateGetObjectFromLibrary(CCmdUI* cmdUI);
  void OnUpdatePutIntoLibrary(CCmdUI* cmdUI);
  void OnUpdateReplaceLibraryObject(CCmdUI* cmdUI);
  void OnUpdateCopyLibraryItem(CCmdUI* cmdUI);

  // ---- map commands (view/commands/) ----
  // The plain arrow keys (view/commands/SortAndNumbering.cpp): while a text
  // is edited they move its caret, while points are selected they nudge
  // them; otherwise NavigateTopics (key 37 left, 38 up, 39 right, 40 down)
  // selects the neighbouring topic, or with nothing selected a central
  // theme; nothing during a drag.
  static constexpr UINT ID_SELECT_LEFT_TOPIC = 1275;
  static constexpr UINT ID_SELECT_LOWER_TOPIC = 1278;
  void OnSelectNeighbourTopic(UINT id);
  void NavigateTopics(UINT key);
  void UnscaleFromDrawing(CMapObject* object);
  void ScrollIntoView(CMapObject* object) override;
  void SetMarkedObject(CMapObject* object) override { m_pMarkedObject = object; }
  void BuildLevelMenu(CMenu* menu) override;

  // ---- members, in declaration order ----
  CRichEditEx* m_pTextEditor = nullptr;
  CHARFORMAT m_cfInsertion{};
  CRect m_rcAutoScroll;
  int m_nMapMode = 1;
  CSize m_sizeTotal{0, 0};
  CSize m_sizePage{0, 0};
  CSize m_sizeLine{0, 0};
  CDoublePoint m_ptLastOrigin;
  CDoublePoint* m_pPolyPoints = nullptr;
  int m_nPolyPoints = 0;
  int m_nDragCount = 0;
  int m_nZoomMode = 9;
  int m_nSavedTool = 0;
  int m_nCurPage = 0;
  int m_nDragFlags = 0;
  CGroupObject* m_pRootGroup = nullptr;
  // The root bounds kept while a RootBoundsHold lives, and the root they
  // were walked for (null when none are kept).
  int m_nRootBoundsHolds = 0;
  CGroupObject* m_pBoundsHeldFor = nullptr;
  int m_nHeldBoundsFound = 0;
  CDoublePoint m_HeldCorner1;
  CDoublePoint m_HeldCorner2;
  HCURSOR m_hCursor = nullptr;
  // Page width (x) and height (y) in device pixels at the current zoom.
  CDoublePoint m_sizePageDev;
  double m_dPrevDrawingScale = 1.0;
  CDoublePoint m_ptRotationCentre;
  double m_dRotationSaved = 0.0;
  double m_dRotation = 0.0;
  CDoublePoint m_ptDragA;
  CDoublePoint m_ptDragB;
  CDoublePoint m_ptDragC;
  CDoublePoint m_ptDragD;
  CMapObjectArray m_nudgeObjects;
  CDoubleRect m_rcDragBounds;
  BYTE m_bPointEdit = 0;
  // Fixed grid spacing in x and y (drawing units), then the grid origin.
  double m_rulerValues[4] = {0.0, 0.0, 0.0, 0.0};
  // Grid spacing in x and y in pixels (negative: a tenth or a fifth of the
  // ruler step), then the ruler step in x and y in pixels.
  double m_gridSpacing[4] = {0.0, 0.0, 0.0, 0.0};
  // Grid density in x and y (0 fine, 1 normal, 2 coarse), automatic
  // spacing, fixed spacing.
  int m_gridSwitches[4] = {1, 1, 1, 0};
  // Snap on, to ruler subdivisions, grid, figure geometry, guides, figure
  // handles, figure vertices, connection points.
  int m_snapOptions[8] = {1, 0, 1, 0, 1, 0, 0, 1};
  // Present and previous pointer position in device pixels.
  CPoint m_devPoints[2];
  CDoublePoint m_ptSavedPrev;
  CDoublePoint m_ptSavedStart;
  CDoublePoint m_ptPointer;
  CDoublePoint m_ptDragStart;
  CDoublePoint m_ptDragCur;
  CDoublePoint m_ptDragPrev;
  CDoublePoint m_ptNudgeOffset;
  int m_nAutoScrollX = 0;
  int m_nAutoScrollY = 0;
  COleDropTarget m_dropTarget;
  CSize m_sizeDropObject{0, 0};
  CSize m_sizeDropOffset{0, 0};
  int m_nDropState = 0;
  int m_nDropFlags = 0;
  int m_bInDragOver = 0;
  CWnd* m_pParentWnd = nullptr;
  int m_bTrackMouseLeave = 0;
  int m_bNoRefitOnSize = 0;
  // The move drag's drop kind: 0 no drop-target search, 1 only with Ctrl
  // (attached objects), 2 always (topics or plain objects).
  BYTE m_nDragSubMode = 0;
  // The glue target: the object under the pointer that a line end would
  // glue to, kept by the cursor hit test.
  CMapObject* m_pDragTarget = nullptr;
  UINT_PTR m_nHoverTimer = 0;
  UINT_PTR m_nAutoScrollTimer = 0;
  BYTE m_bGrowScrollRange = 1;
  BYTE m_bSnapZoom = 1;
  // A resting preview is shown; the drag code is busy (the next rest tick
  // shows nothing).
  int m_bHoverFlag1 = 0;
  int m_bHoverFlag2 = 0;
  int m_bInPlaceFrame = 1;
  // The object the drag creates, reshapes or starts from: a handle's
  // owner, a new shape or guide, a line's start object, a relationship's
  // start topic.
  CMapObject* m_pDragObjectB = nullptr;
  CMapObject* m_pHitObject = nullptr;
  CMapObject* m_pMarkedObject = nullptr;
  CShapeObject* m_pEditedShape = nullptr;
  CMapObject* m_pDragObject = nullptr;
  int m_bOwnDragObject = 0;
  int m_nHitPart1 = -1;
  int m_nHitPart2 = -1;
  int m_nHitPart3 = -1;
  CSelectionList m_selection;
  // The objects whose handle state selection changes found current.
  CHandleStateMemo m_handleStateMemo;
  CPtrArray m_connectorSnapshots;
  CMapObjectArray m_dropObjects;
  CArray<CPageViewState*, CPageViewState*> m_pageStates;
  void* m_pDragHook = nullptr;
  CMapObjectArray m_tempObjects;
  CPointMoveArray m_pointMoves;
  // A rotation drag's angles, one per point move: where each object's
  // angle started and the turn applied to it so far.
  CArray<double, double> m_dragPointsA;
  CArray<double, double> m_dragPointsB;
  CDC m_dcBack;
  CBitmap m_bmpBack;
  HGDIOBJ m_hOldBackBitmap = nullptr;
  // 0 idle, 1 object nudge, 2 keyboard rotation, 3 point nudge.
  BYTE m_nNudgeState = 0;
  // 0 left, 1 up, 2 right, 3 down.
  BYTE m_nNudgeDirection = 0;
  BYTE m_bLeftShiftDown = 0;
  CRect m_rcTargetFrame;
  CRect m_rcPrevTargetFrame;
  CDoublePoint m_ptEditor;
  CBitmap* m_pDragPicture = nullptr;
  int m_nDragPictureW = 0;
  int m_nDragPictureH = 0;
  int m_nDragPictureX = 0;
  int m_nDragPictureY = 0;
  int m_bPreviewAllowed = 1;
  CPageContext* m_pPageContext = nullptr;
  double m_dPrevZoom = 1.0;
  double m_dZoom = 1.0;
  double m_dPrevContextZoom = 1.0;
  BYTE m_nEditorState = 0;
  INT_PTR m_savedEditView[4] = {0, 0, 0, 0};
  CTipWnd m_tipWnd;
  int m_bPaintPending = 0;
  int m_bFullRepaint = 0;
  int m_bToolbarEdit = 0;
  CMapOperations* m_pMapOperations = nullptr;

 protected:
  int OnCreate(LPCREATESTRUCT createStruct);
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSetFocus(CWnd* oldWnd);
  void OnDestroy();
  void OnChar(UINT key, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
};

// True while the Alt key is held: snapping and the Zoom Box tool invert
// their action then.
bool IsAltKeyDown();
// Drops every object whose chain of parent topics reaches another object of
// the list: it moves with that object.
void RemoveNestedObjects(CMapObjectArray& objects);
// Lines the view scrolls per wheel notch: the wheel setting clamped to
// 1..100, or -1 for a page per notch. Read once and kept unless forceFresh.
int GetWheelScrollLines(bool forceFresh);
