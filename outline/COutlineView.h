// The outline view: one central theme's topic tree as the rows of a grid
// in a window of its own, kept in step with the document, with the
// structure, note and view commands of the outline and the in-place editor
// following Undo and Redo.
#pragma once

#include <memory>
#include <vector>

#include "app/controls/CTipWnd.h"
#include "app/controls/MainFrameView.h"
#include "app/controls/SymbolsBarView.h"
#include "app/controls/TextNoteOwners.h"
#include "document/DocumentServices.h"
#include "outline/IGridCrossOwner.h"
#include "outline/IOutlineEditorHost.h"
#include "outline/grid/CGridCrossWnd.h"
#include "platform/base/CString.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/framework/CView.h"

class CCmdUI;
class CFile;
class CMapObjectArray;
struct CDoubleRect;
class CGroupObject;
class CGridCross;
class CMapObject;
class CMapOperations;
class CMapPage;
class CMenu;
class COutlineFormatCommands;
class COutlineTextEditor;
class CPageContext;
class CPlexarDoc;
class CPreviewView;
class CPrintInfo;

class COutlineView : public CView,
                     public IDocOutlineView,
                     public IMainFrameOutlineView,
                     public ITextNoteOwner,
                     public IGridCrossOwner,
                     public IOutlineEditorHost,
                     public ISymbolsBarView {
  DECLARE_DYNCREATE(COutlineView)

 public:
  // Column indexes of the outline's grid.
  static constexpr int kNoteColumn = 0;
  static constexpr int kLinkColumn = 1;
  static constexpr int kSymbolsColumn = 2;
  static constexpr int kTopicsColumn = 3;

  // The grid's host window and its engine; the engine goes first.
  class CGridHolder {
   public:
    CGridHolder() = default;
    virtual ~CGridHolder();
    CGridHolder(const CGridHolder&) = delete;
    CGridHolder& operator=(const CGridHolder&) = delete;
    // Nothing when the engine exists; FALSE, with no engine, when the host
    // window cannot be made.
    BOOL Create(const RECT& rect, CWnd* parent, IGridCrossOwner* owner);

    CGridCross* m_pGrid = nullptr;
    CGridCrossWnd* m_pWnd = nullptr;
  };

  COutlineView();
  ~COutlineView() override;

  CPlexarDoc* GetDocument() const;
  CMapOperations* GetMapOperations() const;
  CGridCross* GetGrid() const { return m_Grid.m_pGrid; }
  CGridCrossWnd* GetGridWnd() const { return m_Grid.m_pWnd; }
  COutlineTextEditor* GetTextEditor() const { return m_pTextEditor.get(); }
  COutlineFormatCommands* GetFormatCommands() const { return m_pFormatCommands.get(); }
  CTipWnd& GetTipWnd() { return m_TipWnd; }
  int GetScreenResolution() const { return m_nLogPixelsY; }
  // The central theme shown; the opener sets it before the first update.
  CMapObject* GetRootTopic() const { return m_pRootTopic; }
  void SetRootTopic(CMapObject* topic) { m_pRootTopic = topic; }
  // The page that holds the root topic; null when none does.
  CMapPage* GetPage() const;
  // The page's name, or "Page-n", cut to 20 characters and "..." past 23.
  CString GetPageTitle() const;

  // ---- the rows ----
  BOOL CreateGrid();
  // The pre-order walk from topic at depth; counter is the last row filled.
  void BuildRows(CMapObject* topic, int depth, int& counter);
  void UpdateRowTexts();
  void FocusGrid();
  void ShowTopicNote(BOOL focus);
  // The topic of the current row; null without one.
  CMapObject* GetCurrentTopic();
  BOOL IsEditing() const;

  // ---- IDocOutlineView ----
  CMapObject* GetCurrentObject() override { return m_pRootTopic; }
  void SetCurrentObject(CMapObject* object) override { m_pRootTopic = object; }
  BOOL ShowsObject(CMapObject* object) override;
  void AppendRefreshItem(CMapObject* object) override;
  void RefreshOutline(BOOL rebuild) override;
  // Undo and Redo reach the open editor through these; the editor does
  // the work.
  BOOL IsEditingText() override { return IsEditing(); }
  CMapObject* GetEditedObject() override;
  void EditorApplyCharFormat(int start, int end, UINT mask, int value) override;
  void EditorReplaceRange(int start, int end, const CString& text) override;
  void EditorFreeze() override;
  void EditorRestore(int start, int end, BOOL reformat) override;
  void EditorRelayout() override;
  void BeginTextEdit(CMapObject* object, int start, int end) override;

  // ---- IOutlineEditorHost ----
  CGridCross* GetGrid() override { return m_Grid.m_pGrid; }
  CPlexarDoc* GetDocument() override;
  CMapObject* GetRootTopic() override { return m_pRootTopic; }
  // The view's handle in the view table, which the editor's undo records
  // carry; made on first use and released when the view goes.
  int GetViewHandle() override;
  bool ComputeScrollToShow(POINT* pt, const RECT* area) override;
  bool ClampScroll(int* offsets) override;
  void ScrollTo(int x, int y, bool moveEditor) override;
  void RefreshEditor() override;
  void UpdateGridLayout() override;
  CPageContext* GetFormatPageContext() override;

  // ---- the editor's control notifications, handed to the editor ----
  int OnEditorReturn(NMHDR* header, LRESULT* result);
  int OnEditorSelChange(NMHDR* header, LRESULT* result);
  int OnEditorChange();
  int OnEditorRequestResize(NMHDR* header, LRESULT* result);
  int OnEditorProtected(NMHDR* header, LRESULT* result);

  // ---- IMainFrameOutlineView, ITextNoteOwner, IGridCrossOwner ----
  // The grid's host window, for the main frame and for the editor.
  CGridCrossWnd* GetGridWindow() override { return m_Grid.m_pWnd; }
  CWnd* GetNoteWindow() override;
  CPlexarDoc* GetNoteDocument() override { return GetDocument(); }
  void OnGridButtonUp() override { UpdateGridLayout(); }
  int GetLogPixelsY() override { return m_nLogPixelsY; }

  // ---- the framework ----
  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The text-format commands and their updates go to the format commands.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  void OnContextMenu(CWnd* window, CPoint point);
  // The pop-up the context menu shows for a row's topic, from menu 514.
  CMenu* BuildContextMenu(CMenu& menu, CMapObject* topic);

  // ---- commands ----
  void OnOutlineView();
  void OnUpdateOutlineView(CCmdUI* cmdUI);
  void OnExportOutline();
  void OnUpdateExportOutline(CCmdUI* cmdUI);
  void OnEditTextNote();
  void OnUpdateEditTextNote(CCmdUI* cmdUI);
  void OnTextNoteWindow();
  // Delete Text Note (1248): the current row's note, as one undoable step.
  void OnDeleteTextNote();
  void OnUpdateDeleteTextNote(CCmdUI* cmdUI);
  void OnAddTopic();
  void OnAddSubtopic();
  void OnRemoveTopic();
  void OnUpdateRemoveTopic(CCmdUI* cmdUI);
  void OnOutdent();
  void OnIndent();
  void OnMoveUp();
  void OnMoveDown();
  void OnUpdateOutdent(CCmdUI* cmdUI);
  void OnUpdateIndent(CCmdUI* cmdUI);
  void OnUpdateMoveUp(CCmdUI* cmdUI);
  void OnUpdateMoveDown(CCmdUI* cmdUI);
  void OnEditUndo();
  void OnEditRedo();
  void OnUpdateEditUndo(CCmdUI* cmdUI);
  void OnUpdateEditRedo(CCmdUI* cmdUI);
  void OnEditText();
  void OnUpdateEditText(CCmdUI* cmdUI);
  void OnSelectAll();
  void OnDeselectAll();
  void OnUpdateDeselectAll(CCmdUI* cmdUI);
  void OnSortBranches();
  // Search the Internet (32847): the "InetSearcher" address in the browser.
  void OnSearchInternet();
  void OnAutoNumeration();
  void OnUpdateAutoNumeration(CCmdUI* cmdUI);

  // ---- hyperlinks (COutlineViewLinks.cpp) ----
  // Hyperlink... (32924): the current row's link in the hyperlink dialog,
  // as one map operation.
  void OnEditHyperlink();
  // Open (32927): follows the current row's link; the dialog without one.
  void OnOpenHyperlink();
  void OnUpdateHyperlink(CCmdUI* cmdUI);

  // ---- the clipboard (COutlineViewClipboard.cpp) ----
  // While a cell is edited these act on the editor's text; otherwise on
  // the selected topics.
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnUpdateEditCopy(CCmdUI* cmdUI);
  void OnUpdateEditPaste(CCmdUI* cmdUI);
  // A new group owning clones of the selected rows' topics, each with its
  // tree level (a collapsed row brings its whole subtree); the bounds and
  // the last topic's page context come out. Null with nothing selected or
  // when a clone cannot be made.
  CGroupObject* CollectSelectedTopics(CDoubleRect* bounds, CPageContext** pageContext);
  // The children's texts, one line each, indented by a tab per level above
  // the smallest, "\n" between lines and none at the end.
  static CString BuildClipboardText(CMapObject* group);
  // Copies the selected topics as map objects, rich text and text.
  void CopyTopics();
  // Adds the group's branch topics at the target row; they become the
  // selection.
  void PasteTopicGroup(CGroupObject* group);
  // Text into the open editor, or topics made from its lines.
  void PasteText(const CString& text, BYTE charset);
  // "Plexar Drawing" bytes as Paste reads them; false, with nothing
  // pasted and an open edit left alone, when they cannot be read.
  bool PasteNativeBytes(const void* bytes, size_t size);
  bool PasteNativeFile(CFile* file);

  // ---- symbols (the symbols bar's, while the outline is active) ----
  // Adds the symbol to every selected branch topic that does not carry it.
  void AddSymbol(int symbolNumber) override;
  // Takes the symbol off the selected topics, each row closed up; no step
  // when no selected topic carries it.
  void RemoveSymbol(int symbolNumber) override;
  // Remove Symbols (1262): every symbol of the selected topics.
  void OnRemoveSymbols();
  void OnUpdateRemoveSymbols(CCmdUI* cmdUI);
  // disabled while no selected row is a branch topic; counts holds one
  // counter per Codes item.
  void GetSymbolState(BOOL& disabled, int& topicCount, std::vector<int>& counts) override;

  // ---- printing and print preview (COutlineViewPrint.cpp) ----
  // Print (57607) asks with the print dialog; the direct print (57608) goes
  // to the application's printer as it is.
  void OnFilePrint();
  void OnFilePrintDirect();
  // Print Preview (57609): the outline's pages in COutlinePrintPreView,
  // the symbols bar hidden meanwhile.
  void OnFilePrintPreview();
  // Puts a preview of previewClass with the tool bar barTemplate in place
  // of printView; FALSE, with the view shown again, when it cannot start.
  BOOL DoPrintPreview(UINT barTemplate, CView* printView, const CRuntimeClass* previewClass);
  // Lays the rows out on the screen for the print dialog's range, then on
  // the chosen printer, measuring with it.
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  // One page: for the preview from the paper's corner and clipped to the
  // page, for the printer from the printable area's origin.
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* preview) override;
  // The application's page in dc's pixels, from its printable origin when
  // withOrigin is set, else from 0.
  RECT GetPrintPageRect(CDC* dc, BOOL withOrigin) const;
  // Pages down the printed canvas, from the last pagination.
  int GetPrintPagesDown() const { return m_nPrintPagesDown; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  // The selected rows' topics, in row order.
  std::vector<CMapObject*> SelectedTopicList();
  void RunStructureCommand(int kind);
  void UpdateStructureCommand(CCmdUI* cmdUI, int kind);
  // Whether an undo step is open on the document (the editor's, a drag's,
  // a map operation's).
  BOOL IsUndoStepOpen() const;
  void ReleaseNoteBar();
  // Copy's work; false, with the failure reported, when nothing went on
  // the clipboard.
  bool CopyTopicsToClipboard();
  // The topic a paste adds to: the current row's, or the first topic row's
  // when the current row is none or the header.
  CMapObject* GetPasteTarget();
  // Shows the pasted topics' rows and selects them, the first current.
  void SelectPastedTopics(const CMapObjectArray& topics);

  CGridHolder m_Grid;
  std::unique_ptr<COutlineTextEditor> m_pTextEditor;
  std::unique_ptr<COutlineFormatCommands> m_pFormatCommands;
  int m_nLogPixelsY = 96;
  // The text column's widest row and its resolution while BuildRows runs.
  int m_BuildTextDpi = 96;
  int m_BuildWidest = 0;
  CMapObject* m_pRootTopic = nullptr;
  CTipWnd m_TipWnd;
  int m_nViewHandle = 0;
  int m_nPrintPagesDown = 1;
};
