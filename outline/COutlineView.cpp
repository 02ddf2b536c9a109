// The outline view's window, grid and rows: making the grid and its
// columns, the pre-order walk that fills the rows in place, the refreshes
// the document asks for, the text-note window, the context menu, the keys
// and the order in which it all goes.
#include "outline/COutlineView.h"

#include <algorithm>

#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CHandleTable.h"
#include "core/CMapPage.h"
#include "core/IAppOptions.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "outline/COutlineGridAdapter.h"
#include "outline/COutlineFormatCommands.h"
#include "outline/COutlineTextEditor.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "outline/grid/CGridCrossWnd.h"
#include "platform/base/UserName.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/menus/CMenu.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"

// Drives a four-column grid from a topic tree and keeps the two in step. OnInitialUpdate makes the
// grid, lets BuildRows walk down from the root topic and then makes the first topic row current,
// so the root must be set before it runs. Later, RefreshOutline either repeats that walk or has
// UpdateRowTexts measure the existing rows again. Each row holds a plain pointer to its topic,
// which the current-topic lookup, the note window and the context menu read back. Keys are turned
// into WM_COMMAND messages, with an open edit getting its keys before the structure commands do.
IMPLEMENT_DYNCREATE(COutlineView, CView)

namespace {

// The message map writes 35195 to 35197 and 1248 as plain numbers, so a changed id must be changed
// in both places. 1176 and 1178 have no entry in that map; as text-format commands they leave
// through OnCmdMsg.
constexpr UINT kOutlineViewAddTopic = 35195;
constexpr UINT kOutlineViewAddSubtopic = 35196;
constexpr UINT kOutlineViewRemoveTopic = 35197;
constexpr UINT kOutlineViewBold = 1176;
constexpr UINT kOutlineViewUnderline = 1178;
constexpr UINT kOutlineViewDeleteNote = 1248;

// Null while there is no application object, so callers test the result before using the bar.
CTextNoteBar* OutlineViewNoteBar() {
  IPlexarApplication* application = GetPlexarApplication();
  return application != nullptr ? application->GetTextNoteBar() : nullptr;
}

// The settings' nick name; the login name when the program has no settings.
CString OutlineViewNickName() {
  // Settings decide even when their nick name is empty; the login name is not tried then.
  if (const IAppOptions* options = GetAppOptions()) return options->GetText("NickName");
  char user[256] = {};
  // GetUserName takes the buffer's size here and fails when the name does not fit; the result is
  // then an empty string.
  DWORD size = sizeof user;
  return GetUserName(user, &size) ? CString(user) : CString();
}

// A resource text may hold two parts split by a newline: "Long text\nShort" gives "Long text" here
// and "Short" from OutlineViewTipPart. Without a newline both return the whole text.
CString OutlineViewFirstLine(UINT id) {
  CString text = LoadText(id);
  const int newline = text.Find('\n');
  return newline >= 0 ? text.Left(newline) : text;
}

CString OutlineViewTipPart(UINT id) {
  CString text = LoadText(id);
  const int newline = text.Find('\n');
  // The + 1 steps over the newline itself; a text that ends in its newline gives an empty string.
  return newline >= 0 ? text.Mid(newline + 1) : text;
}

}  // namespace

// ---- The grid holder ----

COutlineView::CGridHolder::~CGridHolder() {
  // The engine was built with pointers to the window and to its three sink lists, so it must go
  // while the window object still exists.
  delete m_pGrid;
  m_pGrid = nullptr;
  // Windows destroys child windows along with their parent, so the handle may be gone already; the
  // C++ object has to be deleted either way.
  if (m_pWnd != nullptr && ::IsWindow(m_pWnd->GetSafeHwnd())) m_pWnd->DestroyWindow();
  delete m_pWnd;
  m_pWnd = nullptr;
}

// Can be called again after a failure: the window object made the first time is kept and only its
// window is tried again. For that reason m_pWnd can be set without a live window, and users of it
// test IsWindow.
BOOL COutlineView::CGridHolder::Create(const RECT& rect, CWnd* parent, IGridCrossOwner* owner) {
  if (m_pGrid != nullptr) return TRUE;
  if (m_pWnd == nullptr) m_pWnd = new CGridCrossWnd;
  if (!::IsWindow(m_pWnd->GetSafeHwnd()) && !m_pWnd->Create(rect, parent)) return FALSE;
  m_pWnd->m_pOwner = owner;
  m_pGrid = new CGridCross(m_pWnd, m_pWnd, &m_pWnd->m_mouseSinks, &m_pWnd->m_keySinks, &m_pWnd->m_editSinks);
  // The window gets its own copy of the header height, taken once from the new engine.
  m_pWnd->m_nHeaderHeight = m_pGrid->GetFixedRowsHeight();
  return TRUE;
}

// ---- Construction and destruction ----

COutlineView::COutlineView()
    : m_pTextEditor(std::make_unique<COutlineTextEditor>()),
      m_pFormatCommands(std::make_unique<COutlineFormatCommands>(this, m_pTextEditor.get())) {
  // The vertical resolution goes into the row height measurements. It stays at the default 96 when
  // no CDC can be had for the screen.
  HDC screen = ::GetDC(nullptr);
  if (CDC* dc = CDC::FromHandle(screen)) m_nLogPixelsY = dc->GetDeviceCaps(LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
}

COutlineView::~COutlineView() {
  ReleaseNoteBar();
  // The editor's control lives in the grid's window: the editor goes first,
  // after the commands that use it.
  m_pFormatCommands.reset();
  // Reset by hand because member order would not do it in time for the steps below; the grid
  // holder itself is destroyed only after this body.
  m_pTextEditor.reset();
  if (::IsWindow(m_TipWnd.GetSafeHwnd())) m_TipWnd.DestroyWindow();
  // The tip window is declared after the grid holder and so is destroyed before it; the adapter
  // must drop its pointer while the engine still lives.
  if (CGridCross* grid = m_Grid.m_pGrid) grid->GetAdapter()->m_pTipWnd = nullptr;
  // The holder's destructor takes the engine and its window.
  if (m_nViewHandle != 0) {
    // 0 means that no handle was ever made. Releasing it keeps later lookups from finding a view
    // that is gone.
    ViewHandleTable().Release(m_nViewHandle);
    m_nViewHandle = 0;
  }
}

void COutlineView::ReleaseNoteBar() {
  // Whether shown or not: a bar left naming this view would reach a view
  // that is gone.
  CTextNoteBar* bar = OutlineViewNoteBar();
  // Compared as the ITextNoteOwner base, so a note that belongs to another outline view stays in
  // the bar.
  if (bar != nullptr && bar->GetOwnerOutline() == static_cast<ITextNoteOwner*>(this)) bar->ClearNote();
}

// Null both without a document and when the document is of another class.
CPlexarDoc* COutlineView::GetDocument() const { return dynamic_cast<CPlexarDoc*>(CView::GetDocument()); }

CMapOperations* COutlineView::GetMapOperations() const {
  CPlexarDoc* document = GetDocument();
  return document != nullptr ? dynamic_cast<CMapOperations*>(document->GetMapOperations()) : nullptr;
}

CMapPage* COutlineView::GetPage() const {
  CPlexarDoc* document = GetDocument();
  // Without a root topic there is nothing to look up, so a view not yet set up has no page.
  if (document == nullptr || m_pRootTopic == nullptr) return nullptr;
  return document->m_Drawing.FindPageOf(m_pRootTopic);
}

CString COutlineView::GetPageTitle() const {
  CMapPage* page = GetPage();
  if (page == nullptr) return CString();
  CString title = page->GetName();
  if (title.IsEmpty()) {
    CPlexarDoc* document = GetDocument();
    // The index counts from 0 and the title from 1: the page at index 2 gets "-3". The document
    // needs no test, since GetPage found the page through it.
    title.Format("%s-%d", static_cast<const char*>(LoadText(IDS_PAGE)),
                 document->m_Drawing.IndexOfPage(page) + 1);
    return title;
  }
  // A name of 23 characters stays whole; one of 24 becomes 20 characters plus "...", again 23. The
  // made-up title above is not cut.
  if (title.GetLength() > 23) title = title.Left(20) + "...";
  return title;
}

// ---- Window messages ----

BEGIN_MESSAGE_MAP(COutlineView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDBLCLK()
ON_WM_CONTEXTMENU()
ON_COMMAND(35194, OnOutlineView)
ON_UPDATE_COMMAND_UI(35194, OnUpdateOutlineView)
ON_COMMAND(1252, OnExportOutline)
ON_UPDATE_COMMAND_UI(1252, OnUpdateExportOutline)
ON_COMMAND(1243, OnEditTextNote)
ON_UPDATE_COMMAND_UI(1243, OnUpdateEditTextNote)
ON_COMMAND(1244, OnTextNoteWindow)
ON_COMMAND(1248, OnDeleteTextNote)
ON_UPDATE_COMMAND_UI(1248, OnUpdateDeleteTextNote)
ON_COMMAND(35195, OnAddTopic)
ON_COMMAND(35196, OnAddSubtopic)
ON_COMMAND(35197, OnRemoveTopic)
ON_UPDATE_COMMAND_UI(35197, OnUpdateRemoveTopic)
ON_COMMAND(35198, OnOutdent)
ON_COMMAND(35199, OnIndent)
ON_COMMAND(35200, OnMoveUp)
ON_COMMAND(35201, OnMoveDown)
ON_UPDATE_COMMAND_UI(35198, OnUpdateOutdent)
ON_UPDATE_COMMAND_UI(35199, OnUpdateIndent)
ON_UPDATE_COMMAND_UI(35200, OnUpdateMoveUp)
ON_UPDATE_COMMAND_UI(35201, OnUpdateMoveDown)
ON_COMMAND(57643, OnEditUndo)
ON_COMMAND(57644, OnEditRedo)
ON_UPDATE_COMMAND_UI(57643, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(57644, OnUpdateEditRedo)
ON_COMMAND(32851, OnEditText)
ON_UPDATE_COMMAND_UI(32851, OnUpdateEditText)
ON_COMMAND(57642, OnSelectAll)
ON_COMMAND(35164, OnDeselectAll)
ON_UPDATE_COMMAND_UI(35164, OnUpdateDeselectAll)
ON_COMMAND(34819, OnSortBranches)
ON_COMMAND(32847, OnSearchInternet)
ON_COMMAND(35233, OnAutoNumeration)
ON_UPDATE_COMMAND_UI(35233, OnUpdateAutoNumeration)
ON_COMMAND(1262, OnRemoveSymbols)
ON_UPDATE_COMMAND_UI(1262, OnUpdateRemoveSymbols)
// Hyperlinks and the clipboard
ON_COMMAND(32924, OnEditHyperlink)
ON_COMMAND(32927, OnOpenHyperlink)
ON_UPDATE_COMMAND_UI(32924, OnUpdateHyperlink)
ON_UPDATE_COMMAND_UI(32927, OnUpdateHyperlink)
ON_COMMAND(57634, OnEditCopy)
ON_COMMAND(57635, OnEditCut)
ON_COMMAND(57637, OnEditPaste)
ON_UPDATE_COMMAND_UI(57634, OnUpdateEditCopy)
ON_UPDATE_COMMAND_UI(57635, OnUpdateEditCopy)
ON_UPDATE_COMMAND_UI(57637, OnUpdateEditPaste)
// Printing and print preview.
ON_COMMAND(57607, OnFilePrint)
ON_COMMAND(57608, OnFilePrintDirect)
ON_COMMAND(57609, OnFilePrintPreview)
END_MESSAGE_MAP()

int COutlineView::OnCreate(LPCREATESTRUCT cs) {
  // -1 makes the window's creation fail, so the tip window is not attempted then.
  if (CView::OnCreate(cs) == -1) return -1;
  m_TipWnd.Create(this);
  return 0;
}

void COutlineView::OnDestroy() {
  // The adapter must not show tips in a window that is gone.
  if (CGridCross* grid = GetGrid()) grid->GetAdapter()->m_pTipWnd = nullptr;
  // The destructor makes the same test, so whichever of the two runs first destroys the window and
  // the other skips it.
  if (::IsWindow(m_TipWnd.GetSafeHwnd())) m_TipWnd.DestroyWindow();
  CView::OnDestroy();
}

void COutlineView::OnSize(UINT type, int cx, int cy) {
  // The edit is ended before the host window changes size, while its cell is still where the
  // editor was opened.
  if (IsEditing()) GetGrid()->EndEdit();
  CView::Default();
  CGridCross* grid = GetGrid();
  // Size messages can arrive before CreateGrid has run.
  if (grid == nullptr) return;
  CGridCrossWnd* host = GetGridWnd();
  // SWP_NOMOVE makes the two zeros ignored: only the size changes, and the host goes on covering
  // the client area from its corner.
  host->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateGridLayout();
  host->UpdateWindow();
  (void)type;
}

// TRUE reports the background as done. The host window covers the client area, so erasing here
// would only add flicker.
BOOL COutlineView::OnEraseBkgnd(CDC*) { return TRUE; }

void COutlineView::OnMouseMove(UINT, CPoint point) {
  // Called for its effect, the result being dropped. The point needs no conversion because the
  // host lies at the view's client origin.
  if (CGridCross* grid = GetGrid()) grid->GetToolTipText(point.x, point.y);
}

BOOL COutlineView::OnMouseWheel(UINT flags, short delta, CPoint point) {
  CGridCrossWnd* host = GetGridWnd();
  return host != nullptr && ::IsWindow(host->GetSafeHwnd()) ? host->DoMouseWheel(flags, delta, point) : FALSE;
}

void COutlineView::OnLButtonDblClk(UINT, CPoint) {}

// CView requires this method, but the rows are painted in the grid's own window.
void COutlineView::OnDraw(CDC*) {}

void COutlineView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  CView::OnPrepareDC(dc, info);
  if (dc != nullptr) dc->SetBkMode(TRANSPARENT);
}

// ---- The grid and its rows ----

BOOL COutlineView::CreateGrid() {
  // A second call leaves the grid and its columns alone; without this test four more columns would
  // be appended.
  if (GetGrid() != nullptr) return TRUE;
  CRect client;
  GetClientRect(&client);
  if (!m_Grid.Create(client, this, this)) return FALSE;
  CGridCross* grid = GetGrid();
  grid->GetAdapter()->SetOutlineView(this);
  const int width = client.Width();
  // For a client 1000 wide the columns get 25, 25, 150 and 1000 - 50 - 150 - 1 = 799, one less
  // than the full width in total.
  const int narrow = static_cast<int>(width * 0.025);
  const int symbols = static_cast<int>(width * 0.15);
  // The order of these calls sets the column indexes, which must match kNoteColumn to
  // kTopicsColumn.
  grid->AppendColumn(narrow, LoadText(IDS_OUTLINE_COLUMN_NOTE));
  grid->AppendColumn(narrow, LoadText(IDS_OUTLINE_COLUMN_LINK));
  grid->AppendColumn(symbols, LoadText(IDS_OUTLINE_COLUMN_SYMBOLS));
  grid->AppendColumn(width - 2 * narrow - symbols - 1, LoadText(IDS_OUTLINE_COLUMN_TOPICS));
  // Only the Topics column has an editor; the others are read-only.
  if (m_pTextEditor->Create(GetGridWnd(), this)) {
    // The column gets a plain pointer; the view stays the owner. When the editor cannot be made
    // the grid is still usable, just without editing, and the result is still TRUE.
    grid->GetColumn(kTopicsColumn)->m_pEditor = m_pTextEditor.get();
    m_pTextEditor->m_pGrid = grid;
  }
  return TRUE;
}

// Fills existing rows before adding new ones, so a rebuild does not empty the grid first. With one
// header row, root A, its children B and C, and D under an expanded B, the rows are A 1, B 2, D 3,
// C 4. Outside callers start at depth 0: only that call sets the counter, trims left-over rows and
// fits the column.
void COutlineView::BuildRows(CMapObject* topic, int depth, int& counter) {
  CGridCross* grid = GetGrid();
  // Leaves before SuspendRedraw, so a null topic cannot leave the grid suspended.
  if (topic == nullptr || grid == nullptr) return;
  if (depth == 0) {
    grid->SuspendRedraw();
    // Rows are about to receive other topics, so a selection or current cell kept by row number
    // would point at the wrong ones.
    grid->ClearSelection();
    grid->ForgetCurrentCell();
    m_pRootTopic = topic;
    counter = grid->GetFixedRowCount();
    m_BuildTextDpi = CGridCross::GetTextColumnDpi();
    m_BuildWidest = 0;
  } else {
    ++counter;
  }
  // A row is added only when the walk has run past the last one; the counter then takes the index
  // that AppendRow returns.
  if (counter >= grid->GetRowCount()) counter = grid->AppendRow(false, false);
  CGridCrossRow* row = grid->GetRow(counter);
  row->m_pData = topic;
  row->m_Level = depth;
  // The text's width for the text column is taken with its height, so the
  // column is fitted without a second visit to every topic.
  int width = 0;
  int height = 0;
  grid->GetAdapter()->GetItemTextSize(row, m_BuildTextDpi, m_nLogPixelsY, &width, &height);
  row->SetHeight(height);
  // Row 0 is left out of the fit, which matters when the grid has no fixed rows and the root
  // itself lands there.
  if (counter >= 1) m_BuildWidest = std::max(m_BuildWidest, grid->PreferredTextWidth(row, width));
  if (CGridCrossCell* cell = row->GetCell(kTopicsColumn)) cell->m_Text = topic->GetText();
  std::vector<CMapObject*> children;
  grid->GetAdapter()->GetChildren(row, children);
  // Set even when the topic is collapsed, so the row still knows of children that have no rows of
  // their own.
  row->m_HasChildren = !children.empty();
  row->m_Expanded = topic->m_Expanded != 0;
  if (row->m_Expanded) {
    // The counter is shared by reference: after a child's whole subtree it stands on that
    // subtree's last row, and the next sibling continues from there.
    for (CMapObject* child : children) BuildRows(child, depth + 1, counter);
  }
  if (depth == 0) {
    // The tree may have shrunk since the last walk. Rows past the counter go from the end
    // backwards, so the indexes still to be deleted do not shift.
    for (int last = grid->GetRowCount() - 1; last > counter; --last) grid->DeleteRow(last, false, false);
    // Fixed rows after the header are not built here but count for the
    // column all the same.
    for (int r = 1; r < grid->GetFixedRowCount() && r < grid->GetRowCount(); ++r) {
      CGridCrossRow* fixed = grid->GetRow(r);
      m_BuildWidest = std::max(m_BuildWidest, grid->PreferredTextWidth(
                                                  fixed, grid->GetAdapter()->GetItemTextWidth(fixed, m_BuildTextDpi)));
    }
    grid->FitTextColumnTo(m_BuildWidest);
    grid->ResumeRedraw();
  }
  if (m_pTextEditor->IsEditing()) m_pTextEditor->FitToText();
}

// Rows are neither added nor removed here, and every topic pointer is followed as it stands. After
// topics were added, deleted or moved BuildRows is needed instead.
void COutlineView::UpdateRowTexts() {
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return;
  // As in BuildRows, each topic is visited once: its text's width for the
  // text column is taken with the height, and the column is fitted to the
  // widest row after the header, as FitTextColumn would measure it.
  const int textDpi = CGridCross::GetTextColumnDpi();
  int widest = 0;
  // Starts at 1 to leave the header out, so a long header text does not widen the column.
  for (int i = 1; i < grid->GetFixedRowCount() && i < grid->GetRowCount(); ++i) {
    CGridCrossRow* fixed = grid->GetRow(i);
    widest = std::max(widest, grid->PreferredTextWidth(fixed, grid->GetAdapter()->GetItemTextWidth(fixed, textDpi)));
  }
  for (int i = grid->GetFixedRowCount(); i < grid->GetRowCount(); ++i) {
    CGridCrossRow* row = grid->GetRow(i);
    if (row == nullptr) continue;
    int width = 0;
    // A row without a topic keeps its height and text and enters the fit with a text width of 0.
    if (row->m_pData != nullptr) {
      int height = 0;
      grid->GetAdapter()->GetItemTextSize(row, textDpi, m_nLogPixelsY, &width, &height);
      row->SetHeight(height);
      if (CGridCrossCell* cell = row->GetCell(kTopicsColumn)) cell->m_Text = row->m_pData->GetText();
    }
    if (i >= 1) widest = std::max(widest, grid->PreferredTextWidth(row, width));
  }
  grid->FitTextColumnTo(widest);
  grid->ResumeRedraw();
}

void COutlineView::RefreshOutline(BOOL rebuild) {
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return;
  if (rebuild) {
    int counter = 0;
    BuildRows(m_pRootTopic, 0, counter);
  } else {
    UpdateRowTexts();
  }
  const int current = grid->GetCurrentRow();
  const int last = grid->GetRowCount() - 1;
  // Rows may have gone from under the current cell: with 5 rows left and row 7 current, row 4
  // becomes current. When only fixed rows remain nothing is chosen.
  if ((current < 0 || current > last) && last >= grid->GetFixedRowCount()) {
    grid->SetCurrentCell(last, kTopicsColumn, false, false, false, false);
  }
  grid->Redraw();
}

void COutlineView::FocusGrid() {
  CGridCrossWnd* host = GetGridWnd();
  if (host != nullptr && ::IsWindow(host->GetSafeHwnd()))
    host->SetFocus();
  else
    CWnd::SetFocus();
}

CMapObject* COutlineView::GetCurrentTopic() {
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return nullptr;
  const int current = grid->GetCurrentRow();
  // One test covers both no current row, a negative index, and the header rows, which stand for no
  // topic.
  if (current < grid->GetFixedRowCount()) return nullptr;
  CGridCrossRow* row = grid->GetRow(current);
  return row != nullptr ? row->m_pData : nullptr;
}

BOOL COutlineView::IsEditing() const {
  return m_pTextEditor != nullptr && m_pTextEditor->IsEditing() ? TRUE : FALSE;
}

BOOL COutlineView::ShowsObject(CMapObject* object) {
  CGridCross* grid = GetGrid();
  // Only topics with a row count: one under a collapsed parent got none from BuildRows, so the
  // answer for it is FALSE.
  return grid != nullptr && object != nullptr && grid->FindObjectRow(object) >= 0 ? TRUE : FALSE;
}

// A changed topic's text and height come with the next light refresh;
// rows are never added for it here.
void COutlineView::AppendRefreshItem(CMapObject*) {}

// ---- The text-note window ----

void COutlineView::ShowTopicNote(BOOL focus) {
  CTextNoteBar* bar = OutlineViewNoteBar();
  if (bar == nullptr) return;
  // The bar belongs to the application and is shared by the views, so it is created on first use
  // and afterwards only shown.
  if (!bar->IsCreated()) {
    // Docking needs the frame as the bar's parent, as the map view's bar has.
    if (!bar->Create(OutlineViewTipPart(IDS_TEXT_NOTE_WINDOW), AfxGetMainWnd(), CTextNoteBar::kBarId,
                     WS_CHILD | WS_VISIBLE)) {
      return;
    }
    if (!bar->CreateContents()) return;
    bar->SetBarStyle(bar->GetBarStyle() | 0x34);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    bar->SetBarStyle(bar->GetBarStyle() | 0x30);
  }
  if (!bar->IsShown()) bar->ShowBar();
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return;
  if (grid->GetCurrentRow() < grid->GetFixedRowCount()) {
    // With no topic row current, a note left in the bar would belong to a topic that is no longer
    // the current one.
    if (bar->IsShown()) bar->ClearNote();
    return;
  }
  CMapObject* topic = GetCurrentTopic();
  if (topic == nullptr) return;
  CString note = topic->PeekExtras().m_Description;
  // An empty note is offered with the writer's name in front: nick name "Editor" gives "Editor: ".
  // Only the text handed to the bar changes here, not the topic.
  if (note.IsEmpty()) {
    const CString nickName = OutlineViewNickName();
    if (!nickName.IsEmpty()) note = nickName + ": ";
  }
  bar->SetOutlineNote(this, topic, note, focus);
}

CWnd* COutlineView::GetNoteWindow() {
  CGridCrossWnd* host = GetGridWnd();
  // The cast gives both branches one type, since the host window and the view share only a base
  // class. The view stands in until the host has a window.
  return host != nullptr && ::IsWindow(host->GetSafeHwnd()) ? static_cast<CWnd*>(host) : this;
}

// ---- The first update and activation ----

void COutlineView::OnInitialUpdate() {
  CreateGrid();
  if (CGridCross* grid = GetGrid()) {
    int counter = 0;
    // The rows must exist before the next call can make the first of them, the root topic's,
    // current.
    BuildRows(m_pRootTopic, 0, counter);
    grid->SetCurrentCell(grid->GetFixedRowCount(), kTopicsColumn, false, false, false, false);
    grid->GetAdapter()->m_pTipWnd = &m_TipWnd;
  }
  CView::OnInitialUpdate();
}

void COutlineView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  CView::OnActivateView(activate, activateView, deactiveView);
  CTextNoteBar* bar = OutlineViewNoteBar();
  if (activate) {
    FocusGrid();
    CGridCross* grid = GetGrid();
    IPlexarApplication* application = GetPlexarApplication();
    // A brainstorming start opens the root topic's text for typing at once; the cell is made
    // current before the edit begins on it.
    if (grid != nullptr && application != nullptr && application->IsBrainstormingStart()) {
      const int first = grid->GetFixedRowCount();
      grid->SetCurrentCell(first, kTopicsColumn, true, false, false, false);
      grid->BeginEdit(first, kTopicsColumn, 0);
    }
    // Hands an open note window over to this view's current topic; FALSE leaves the focus with the
    // grid.
    if (bar != nullptr && bar->IsCreated() && bar->IsShown()) ShowTopicNote(FALSE);
    return;
  }
  if (IsEditing()) GetGrid()->EndEdit();
  // Only when the bar still names this view: by now it may already show another view's note.
  if (bar != nullptr && bar->IsCreated() && bar->IsShown() &&
      bar->GetOwnerOutline() == static_cast<ITextNoteOwner*>(this)) {
    // Commit comes first, while the bar still holds the text and its topic; clearing first would
    // lose what was typed.
    bar->CommitNote();
    bar->ClearNote();
  }
}

// ---- Keys ----

BOOL COutlineView::PreTranslateMessage(MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN) return CView::PreTranslateMessage(msg);
  // The high bit of GetKeyState tells whether the key is down; the low bit is only its toggle
  // state.
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const UINT key = static_cast<UINT>(msg->wParam);
  // Placed before the editing test, so both keys work with and without an open edit. Shift is not
  // looked at, so Ctrl+Shift+B is bold as well.
  if (control && (key == 'B' || key == 'U')) {
    SendMessage(WM_COMMAND, key == 'B' ? kOutlineViewBold : kOutlineViewUnderline, 0);
    return TRUE;
  }
  CGridCross* grid = GetGrid();
  if (grid != nullptr && grid->IsEditing()) {
    // A key the editor took is not handed on: it would move or delete twice.
    if (!shift && m_pTextEditor->OnKey(static_cast<int>(key))) return TRUE;
    // While text is edited the word and line keys are the control's, not the
    // outline's structure commands.
    if (control && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN)) {
      ::DispatchMessage(msg);
      return TRUE;
    }
    return CView::PreTranslateMessage(msg);
  }
  // Reached only with no edit open: Enter adds a topic and Shift+Enter a subtopic, while
  // Ctrl+Enter goes on to the base class.
  if (grid != nullptr && key == VK_RETURN && !control) {
    SendMessage(WM_COMMAND, shift ? kOutlineViewAddSubtopic : kOutlineViewAddTopic, 0);
    return TRUE;
  }
  if (grid != nullptr && key == VK_DELETE && !control && !shift) {
    SendMessage(WM_COMMAND, kOutlineViewRemoveTopic, 0);
    return TRUE;
  }
  return CView::PreTranslateMessage(msg);
}

// ---- The context menu ----

CMenu* COutlineView::BuildContextMenu(CMenu& menu, CMapObject* topic) {
  if (!menu.LoadMenu(IDR_OUTLINE_CONTEXT)) return nullptr;
  // The pop-up is part of the caller's menu object and is valid only as long as that object lives.
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr || topic == nullptr || topic->PeekExtras().m_Description.IsEmpty()) return popup;
  const UINT count = popup->GetMenuItemCount();
  for (UINT i = 0; i < count; ++i) {
    if (popup->GetMenuItemID(static_cast<int>(i)) != 1243) continue;
    // Inserting at i pushes the note item to i + 1: found at 3, it ends at 4 with the delete item
    // at 3. It is therefore modified by its command id, not by position, and the break keeps the
    // loop from meeting it again and inserting a second delete item.
    popup->InsertMenu(i, MF_BYPOSITION | MF_STRING, kOutlineViewDeleteNote, OutlineViewFirstLine(IDS_DELETE_TEXT_NOTE));
    popup->ModifyMenu(1243, MF_BYCOMMAND | MF_STRING, 1243, LoadText(IDS_EDIT_TEXT_NOTE));
    break;
  }
  return popup;
}

void COutlineView::OnContextMenu(CWnd*, CPoint point) {
  CGridCross* grid = GetGrid();
  CGridCrossWnd* host = GetGridWnd();
  if (grid == nullptr || host == nullptr) return;
  // A copy is converted for the hit test, because the menu below needs the point in screen
  // coordinates.
  CPoint local = point;
  host->ScreenToClient(&local);
  const CGridCrossCellPos cell = grid->HitTest(local.x, local.y, true);
  // No menu over the header or outside the cells.
  if (cell.row < grid->GetFixedRowCount() || cell.column < 0) return;
  CGridCrossSelection* selection = grid->GetSelection();
  const bool selected = selection->IsSelected(cell.row);
  // A click on a selected row keeps a selection of several rows, so a command can act on all of
  // them; a click elsewhere selects that row alone.
  if (!selected) {
    selection->Clear();
    selection->SelectRow(cell.row);
  }
  grid->SetCurrentCell(cell.row, kTopicsColumn, false, false, true, false);
  CGridCrossRow* row = grid->GetRow(cell.row);
  CMenu menu;
  CMenu* popup = BuildContextMenu(menu, row != nullptr ? row->m_pData : nullptr);
  if (popup == nullptr) return;
  CWnd* owner = this;
  // Climbs from the view to the first window that is not a child, normally the frame. The menu's
  // owner receives the chosen command, and the frame passes it on through the usual command
  // routing.
  while (owner != nullptr && (owner->GetStyle() & WS_CHILD) != 0 && owner->GetParent() != nullptr)
    owner = owner->GetParent();
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, owner);
}
