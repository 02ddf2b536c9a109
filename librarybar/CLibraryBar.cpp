// The library bar: its window, the layout of captions and items, painting,
// hit testing, selection, scrolling, the mouse, tool tips and the libraries
// it holds.
#include "librarybar/CLibraryBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/controls/CMainStatusBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/PathsAndLinks.h"
#include "export/page/ObjectIcon.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CLibraryItemInfo.h"
#include "libraries/CShapeLibrary.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/menus/CMenu.h"
#include "resources/resource.h"

// Shows one caption per open library above a scrolling grid or list of the current library's
// items, and handles picking, swapping, adding and replacing them. m_Libraries owns the libraries
// in caption order; m_CurrentLibrary and m_SelectedItem say what the item operations work on, and
// a switch to another library sets the selection to -1. LayoutAreas turns m_ClientRect into the
// two areas and the row and column counts that painting, hit testing and scrolling share. After a
// change to the libraries, UpdateLayout has to run before those are used again; a change of size
// comes in through OnPositionChanged.
IMPLEMENT_DYNAMIC(CLibraryBar, CDropTargetBar)

BEGIN_MESSAGE_MAP(CLibraryBar, CDropTargetBar)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_PAINT()
ON_MESSAGE(WM_NCPAINT, OnNcPaint)
ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
ON_WM_SETCURSOR()
ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEWHEEL()
ON_WM_CAPTURECHANGED()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_FLOAT_LIBRARY_BAR, OnFloatLibraryBar)
ON_UPDATE_COMMAND_UI(ID_GET_OBJECT_FROM_LIBRARY, OnUpdateGetObject)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_VIEW_AS_ICON, OnUpdateShowAsIcon)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_VIEW_AS_TEXT, OnUpdateShowAsText)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kBarStyleBits = 0x0040FFFF;
constexpr UINT kBarCursor = IDC_RULER_PLAIN;

// Menus and tips take a single "&" as a prefix mark: "R&D" has to be passed as "R&&D" to be shown
// as "R&D".
CString LibraryBarDoubleAmpersands(CString text) {
  text.Replace("&", "&&");
  return text;
}

}  // namespace

CLIPFORMAT CLibraryBar::LibraryObjectFormat() {
  static UINT format = 0;
  // Windows gives the same number for the same name each time, so the number can be kept. A failed
  // registration gives 0 and is tried again at the next call.
  if (format == 0) format = RegisterClipboardFormat("Plexar Library Object");
  return static_cast<CLIPFORMAT>(format);
}

CLIPFORMAT CLibraryBar::DrawingFormat() {
  // The document registers the drawing format; asking for it registers
  // nothing new once it has.
  return static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Drawing"));
}

CLibraryBar::CLibraryBar() {
  m_CaptionHeight = ::GetSystemMetrics(SM_CYCAPTION);
  // The size is in tenths of a point, so 80 is 8 points.
  m_BarFont.CreatePointFont(80, "Ms Sans Serif");
  {
    // No window exists yet during construction, so the text is measured on a screen context. The
    // block releases that context as soon as the height is known.
    CWindowDC dc(nullptr);
    CFont* old = dc.SelectObject(&m_BarFont);
    // "A" and "g" together take in the parts above and below the base line; the 4 are spare
    // pixels. A text height of 13 gives rows of 17.
    m_TextRowHeight = dc.GetTextExtent("Ag", 2).cy + 4;
    // The old font goes back before the context is released, so that m_BarFont is not left
    // selected in it.
    dc.SelectObject(old);
  }
  LibraryObjectFormat();
}

CLibraryBar::~CLibraryBar() {
  // Timers and tracking end first, while the libraries and the window they may still refer to
  // exist.
  KillDragTimers();
  if (m_Tracking) StopTracking(FALSE);
  // A library still open here was not closed by the frame's close: only
  // Yes or No is asked, since nothing can stop the bar going now.
  while (!m_Libraries.empty()) {
    CShapeLibrary* library = m_Libraries.back().get();
    try {
      library->SaveIfModified();
    } catch (const CException&) {
      // A failed save was reported by the library; the bar goes anyway.
    }
    m_Libraries.pop_back();
  }
  DeleteDragBitmaps();
  // The window is destroyed here and not left to a base destructor: at this point OnDestroy of
  // this class still runs and the scroll bar and drop target members still exist.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CLibraryBar::Create(LPCTSTR title, CWnd* parentFrame, UINT id, DWORD style) {
  if (parentFrame == nullptr) return FALSE;
  // The style serves two ends: the bits in kBarStyleBits become the bar's own style, while the
  // window takes only WS_CHILD and WS_VISIBLE from it.
  m_dwStyle = style & kBarStyleBits;
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and OnLButtonDblClk would not
  // run.
  LPCTSTR className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  // The window starts with an empty rect; the areas get their real extent when a size arrives and
  // OnSize runs.
  if (!CWnd::Create(className, title != nullptr ? title : "", style & (WS_CHILD | WS_VISIBLE), CRect(0, 0, 0, 0),
                    parentFrame, id)) {
    return FALSE;
  }
  if (auto* frame = dynamic_cast<CFrameWnd*>(parentFrame)) m_pDockSite = frame;
  return TRUE;
}

int CLibraryBar::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // An answer of -1 makes the creation of the window fail, so a bar that was created has both its
  // scroll bar and its registered drop target.
  if (!m_ScrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), this, kScrollBarId)) return -1;
  if (!m_DropTarget.Register(this)) return -1;
  SetScrollRange(0);
  return 0;
}

void CLibraryBar::OnDestroy() {
  KillDragTimers();
  if (m_Tracking) StopTracking(FALSE);
  // OLE registers a target by its window, so this must happen while the handle is still valid. The
  // base destructor revokes once more for a bar that never came this far.
  m_DropTarget.Revoke();
  CControlBar::OnDestroy();
}

void CLibraryBar::OnClose() { Default(); }

// Nothing is drawn outside the client area; DrawBar paints the edges within it.
LRESULT CLibraryBar::OnNcPaint(WPARAM, LPARAM) { return 0; }

// ---- the libraries ----

void CLibraryBar::ShowThroughFrame(BOOL show) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || app->m_pMainWnd == nullptr) return;
  // The frame the bar is docked to comes first; the main window stands in when there is none. The
  // last TRUE lets the frame put off its new layout instead of doing it within the call.
  CFrameWnd* frame = GetDockingFrame();
  if (frame == nullptr) frame = dynamic_cast<CFrameWnd*>(app->m_pMainWnd);
  if (frame != nullptr && m_hWnd != nullptr) frame->ShowControlBar(this, show, TRUE);
}

// Makes the library of the file the current one and loads it only when it is not open yet. An
// empty path, an exception or a load count of 0 gives FALSE, and the list, the current library and
// the selection then stay as they were.
BOOL CLibraryBar::OpenLibrary(LPCTSTR path) {
  if (path == nullptr || *path == '\0') return FALSE;
  // The same file through another spelling of its path is the same
  // library: a second copy would be saved over the first.
  for (size_t i = 0; i < m_Libraries.size(); ++i) {
    const CString& open = m_Libraries[i]->GetFileName();
    if (open == path || PathsNameSameFile(open, path)) {
      // Opening the library that is already current only shows the bar; its selection and scroll
      // position stay.
      if (m_CurrentLibrary != static_cast<int>(i)) {
        m_CurrentLibrary = static_cast<int>(i);
        m_SelectedItem = -1;
        if (m_hWnd != nullptr) {
          UpdateLayout();
          Invalidate(FALSE);
        }
      }
      ShowThroughFrame(TRUE);
      return TRUE;
    }
  }
  std::unique_ptr<CShapeLibrary> library;
  int loaded = 0;
  try {
    library = std::make_unique<CShapeLibrary>();
    library->Init();
    loaded = library->LoadFromFile(path);
  } catch (const CException&) {
    return FALSE;
  }
  CShapeLibrary::LibraryFolder() = GetDirectoryPart(path);
  if (loaded == 0) return FALSE;
  // The library joins the list only after a complete load. Until then the local pointer owns it
  // and frees it on each early return.
  m_Libraries.push_back(std::move(library));
  m_CurrentLibrary = GetLibraryCount() - 1;
  m_SelectedItem = -1;
  if (m_hWnd != nullptr) UpdateLayout();
  ShowThroughFrame(TRUE);
  return TRUE;
}

BOOL CLibraryBar::HasCurrentLibrary(BOOL itemNeeded) {
  // A hidden bar counts as having no library, so a caller does not act on items the user cannot
  // see. SelectedTemplate and the adding and replacing of items keep to the same rule.
  if (m_hWnd == nullptr || !IsVisible()) return FALSE;
  if (m_CurrentLibrary < 0 || m_CurrentLibrary >= GetLibraryCount()) return FALSE;
  return !itemNeeded || m_SelectedItem >= 0;
}

CShapeLibrary* CLibraryBar::GetLibrary(int index) const {
  // Callers pass m_CurrentLibrary unchecked and depend on this null: with no library open the
  // index may be 0 while the list is empty.
  if (index < 0 || index >= GetLibraryCount()) return nullptr;
  return m_Libraries[static_cast<size_t>(index)].get();
}

CString CLibraryBar::GetLibraryFileName(int index) const {
  const CShapeLibrary* library = GetLibrary(index);
  return library != nullptr ? library->GetFileName() : CString();
}

CLibraryItem* CLibraryBar::GetSelectedItem() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  return library != nullptr ? library->GetItem(m_SelectedItem) : nullptr;
}

CMapObject* CLibraryBar::GetSelectedItemShape() {
  CLibraryItem* item = GetSelectedItem();
  return item != nullptr ? item->GetObject() : nullptr;
}

const CFontMap* CLibraryBar::GetCurrentLibraryFontMap() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  return library != nullptr ? &library->m_FontTable : nullptr;
}

HBITMAP CLibraryBar::CopySelectedItemIcon() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  return library != nullptr && m_SelectedItem >= 0 ? library->CopyItemIcon(m_SelectedItem) : nullptr;
}

std::optional<LibraryTemplateInfo> CLibraryBar::SelectedTemplate() const {
  if (m_hWnd == nullptr || !IsVisible()) return std::nullopt;
  const CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  CLibraryItem* item = library != nullptr ? library->GetItem(m_SelectedItem) : nullptr;
  CMapObject* shape = item != nullptr ? item->GetObject() : nullptr;
  if (shape == nullptr) return std::nullopt;
  LibraryTemplateInfo info;
  info.twoDimensional = shape->Is2D() != 0;
  info.protection = static_cast<unsigned>(shape->m_Protection);
  // Only the size is passed on: a width of -2.5 is reported as 2.5.
  info.width = std::fabs(shape->GetTransformCells()->Width.GetValue());
  info.height = std::fabs(shape->GetTransformCells()->Height.GetValue());
  return info;
}

// The object changes hands only on success. AddItem works with the bare pointer, and release()
// follows once it has answered an index; on -1 the caller still owns both the object and the icon.
// The item that was selected until now is passed along as the place, and the new one becomes the
// selection.
int CLibraryBar::AddItemFromSelection(std::unique_ptr<CMapObject>& object, HBITMAP icon, const CFontMap* fonts) {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (m_hWnd == nullptr || !IsVisible() || library == nullptr || object == nullptr) return -1;
  if (fonts != nullptr) library->MergeItemFonts(object.get(), fonts);
  CBitmap bitmap;
  if (icon != nullptr) bitmap.Attach(icon);
  const int index = library->AddItem(object.get(), m_SelectedItem, icon != nullptr ? &bitmap : nullptr);
  if (index < 0) {
    // Without this the CBitmap would delete the icon on leaving, although the caller still owns
    // it.
    bitmap.Detach();
    return -1;
  }
  object.release();
  m_SelectedItem = index;
  UpdateLayout();
  Invalidate(TRUE);
  return index;
}

BOOL CLibraryBar::AddItemFromSelection(std::unique_ptr<CMapObject>& object, CFontMap& fonts, CBitmap* icon) {
  if (object == nullptr) return FALSE;
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  // The checks of the other overload are made here too, before an icon is taken from the caller or
  // drawn for nothing.
  if (m_hWnd == nullptr || !IsVisible() || library == nullptr) return FALSE;
  const bool given = icon != nullptr && icon->GetSafeHandle() != nullptr;
  // From here until the call below succeeds this function holds the picture, whether it was
  // detached from the caller's bitmap or drawn here. The failure branch therefore has to tell the
  // two apart.
  HBITMAP picture = given ? static_cast<HBITMAP>(icon->Detach()) : DrawTemplateIcon(*object);
  if (AddItemFromSelection(object, picture, &fonts) >= 0) return TRUE;
  // The caller's icon goes back to it.
  if (given) {
    icon->Attach(picture);
  } else if (picture != nullptr) {
    ::DeleteObject(picture);
  }
  return FALSE;
}

BOOL CLibraryBar::ReplaceSelectedItem(std::unique_ptr<CMapObject>& object, CFontMap& fonts) {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (m_hWnd == nullptr || !IsVisible() || library == nullptr || object == nullptr) return FALSE;
  library->MergeItemFonts(object.get(), &fonts);
  if (library->ReplaceItemTemplate(object.get(), m_SelectedItem) == 0) return FALSE;
  // The library has the template now, so the caller's pointer lets go without deleting it. On the
  // FALSE paths above the caller keeps the object.
  object.release();
  Invalidate(TRUE);
  return TRUE;
}

void CLibraryBar::SetItemTexts(int item, const CString& name, const CString& prompt) {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (library == nullptr || library->GetItem(item) == nullptr) return;
  library->SetItemName(item, name);
  library->SetItemPrompt(item, prompt);
  // Cell sizes depend on the mode and the font, not on the texts, so a repaint is enough and no
  // new layout is needed.
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

BOOL CLibraryBar::GetItemToolTip(int item, CString& text) const {
  const CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  const CLibraryItem* entry = library != nullptr ? library->GetItem(item) : nullptr;
  if (entry == nullptr) return FALSE;
  text = LibraryBarDoubleAmpersands(entry->m_Name);
  return TRUE;
}

BOOL CLibraryBar::IsToolTipItem(int item) const {
  const CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  return library != nullptr && item >= 0 && item < library->GetItemCount();
}

BOOL CLibraryBar::SaveModifiedLibrary(int index) {
  CShapeLibrary* library = GetLibrary(index);
  return library != nullptr && library->SaveIfModified() != 0;
}

// All libraries are asked before any is removed. If the third of four answers 0, all four stay
// open, including those already asked.
BOOL CLibraryBar::QueryCloseAll() {
  for (auto& library : m_Libraries) {
    if (library->QuerySave() == 0) return FALSE;
  }
  m_Libraries.clear();
  m_CurrentLibrary = 0;
  m_SelectedItem = -1;
  if (m_hWnd != nullptr) UpdateLayout();
  return TRUE;
}

std::unique_ptr<CLibraryItemInfo> CLibraryBar::MakeItemInfo() {
  auto info = std::make_unique<CLibraryItemInfo>();
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  const CLibraryItem* item = library != nullptr ? library->GetItem(m_SelectedItem) : nullptr;
  // Callers get an object in any case; without a selected item it is as its constructor left it.
  if (item == nullptr) return info;
  info->m_hIcon = library->CopyItemIcon(m_SelectedItem);
  info->m_Name = item->m_Name;
  info->m_Prompt = item->m_Text;
  return info;
}

SIZE CLibraryBar::GetBarSize(int index) {
  if (index < 0 || index >= 3) return SIZE{0, 0};
  return m_BarSizes[index];
}

BOOL CLibraryBar::IsScreenPointOver(CPoint screenPoint) const {
  if (m_hWnd == nullptr || !IsVisible()) return FALSE;
  CRect rect;
  GetWindowRect(&rect);
  return rect.PtInRect(screenPoint);
}

BOOL CLibraryBar::IsHorzDocked() const {
  // m_DockSide is the control id of the parent window, read in OnPositionChanged; the dock bars at
  // the four sides of a frame have fixed ids.
  return m_DockSide == AFX_IDW_DOCKBAR_TOP || m_DockSide == AFX_IDW_DOCKBAR_BOTTOM;
}

// ---- layout ----

int CLibraryBar::GetCellWidth() const {
  if (m_TextMode == 0) return kIconCell;
  // One cell spans the item area less 4 pixels on either side, the room the drawn frame takes. A
  // mode other than 0 and 1 gives -1, which LayoutAreas turns into no rows and no columns.
  if (m_TextMode == 1) return m_ItemArea.Width() - 8;
  return -1;
}

int CLibraryBar::GetCellHeight() const {
  if (m_TextMode == 0) return kIconCell;
  if (m_TextMode == 1) return m_TextRowHeight;
  return -1;
}

// Works from m_ClientRect, which the caller has to refresh first. With a client height of 300, two
// libraries and captions of 20, the caption area runs from 4 to 44 and the item area from 48 to
// 294. The strip left free at the right holds the scroll bar.
void CLibraryBar::LayoutAreas() {
  if (m_Libraries.empty()) {
    m_CaptionArea.SetRectEmpty();
    m_ItemArea.SetRectEmpty();
    m_Columns = 0;
    m_VisibleRows = 0;
    return;
  }
  m_CaptionArea = m_ClientRect;
  m_CaptionArea.DeflateRect(4, 4);
  m_CaptionArea.bottom = m_CaptionArea.top + GetLibraryCount() * m_CaptionHeight;
  m_ItemArea = m_CaptionArea;
  m_ItemArea.left += 2;
  m_ItemArea.top = m_CaptionArea.bottom + 4;
  m_ItemArea.bottom = m_ClientRect.bottom - 6;
  m_ItemArea.right = m_CaptionArea.right - (::GetSystemMetrics(SM_CYHSCROLL) + 1);
  const int cellWidth = GetCellWidth();
  const int cellHeight = GetCellHeight();
  // Only whole cells count: an item area 200 wide leaves 192, which holds four columns of 40.
  m_Columns = m_TextMode == 1 ? 1 : (cellWidth > 0 ? (m_ItemArea.Width() - 8) / cellWidth : 0);
  m_VisibleRows = cellHeight > 0 ? (m_ItemArea.Height() - 8) / cellHeight : 0;
  // A bar smaller than its margins gives negative counts. They become 0, which the scroll limit,
  // hit testing and painting take as nothing to show.
  m_Columns = std::max(0, m_Columns);
  m_VisibleRows = std::max(0, m_VisibleRows);
}

int CLibraryBar::GetScrollLimit() const {
  const CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (library == nullptr || m_VisibleRows <= 0 || m_Columns <= 0) return 0;
  const int count = library->GetItemCount();
  // The limit is the last row that may stand at the top. With 10 items, 3 columns and 2 visible
  // rows this gives 3 - 2 = 1; since (1 + 2) * 3 = 9 does not cover 10 items, the next line raises
  // it to 2.
  int maximum = count / m_Columns - m_VisibleRows;
  if ((maximum + m_VisibleRows) * m_Columns < count) ++maximum;
  return std::max(0, maximum);
}

void CLibraryBar::SetScrollRange(int position) {
  if (m_ScrollBar.m_hWnd == nullptr) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // SIF_DISABLENOSCROLL greys the scroll bar instead of hiding it when there is nothing to scroll,
  // so the strip LayoutAreas keeps for it stays filled.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = GetScrollLimit();
  // With a page of 1 the thumb can reach nMax itself; a larger page would stop it short of the
  // last row.
  info.nPage = 1;
  info.nPos = position;
  m_ScrollBar.SetScrollInfo(&info, TRUE);
}

LRESULT CLibraryBar::OnWindowPosChanged(WPARAM, LPARAM) {
  const LRESULT result = Default();
  OnPositionChanged();
  return result;
}

// The layer reports a new size by WM_SIZE; it stands for the position
// change here.
void CLibraryBar::OnSize(UINT, int, int) { OnPositionChanged(); }

void CLibraryBar::OnPositionChanged() {
  if (CWnd* parent = GetParent()) m_DockSide = parent->GetDlgCtrlID();
  GetClientRect(&m_ClientRect);
  LayoutAreas();
  // SWP_FRAMECHANGED brings another WM_WINDOWPOSCHANGED and with it a nested call of this method.
  // The flag limits that call to the areas and the repaint; without it the calls would not end.
  if (!m_InFrameChange) {
    m_InFrameChange = TRUE;
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    m_InFrameChange = FALSE;
    if (m_ScrollBar.m_hWnd != nullptr) {
      m_ScrollBar.ShowWindow(SW_SHOW);
      m_ScrollBar.MoveWindow(m_ItemArea.right, m_ItemArea.top, ::GetSystemMetrics(SM_CYHSCROLL), m_ItemArea.Height());
    }
    // A new width can change the column count, and the old first item might then no longer begin a
    // row, so the view returns to the top.
    m_FirstVisible = 0;
    SetScrollRange(0);
  }
  Invalidate(FALSE);
}

// Serves changes of content at an unchanged size: libraries opened, closed or switched, and items
// added. Unlike OnPositionChanged it carries the scroll position over in proportion.
void CLibraryBar::UpdateLayout() {
  if (m_hWnd == nullptr) return;
  GetClientRect(&m_ClientRect);
  LayoutAreas();
  if (m_ScrollBar.m_hWnd != nullptr) {
    m_ScrollBar.ShowWindow(SW_SHOW);
    m_ScrollBar.MoveWindow(m_ItemArea.right, m_ItemArea.top, ::GetSystemMetrics(SM_CYHSCROLL), m_ItemArea.Height());
  }
  m_FirstVisible = 0;
  SCROLLINFO old{};
  old.cbSize = sizeof old;
  old.fMask = SIF_RANGE | SIF_POS;
  // The old position and range have to be read before SetScrollRange overwrites them below.
  if (m_ScrollBar.m_hWnd != nullptr) m_ScrollBar.GetScrollInfo(&old, SIF_RANGE | SIF_POS);
  const int maximum = GetScrollLimit();
  int position = 0;
  if (old.nPos != 0 && old.nMax > 0) {
    // Position 4 of an old limit of 8 becomes 3 when the new limit is 6; with 2 columns the first
    // visible item is then 6.
    position = static_cast<int>(static_cast<double>(old.nPos) * maximum / old.nMax);
    position = std::min(position, std::max(0, maximum - 1));
    m_FirstVisible = position * m_Columns;
  }
  SetScrollRange(position);
  Invalidate(FALSE);
}

// ---- painting ----

CRect CLibraryBar::GetCaptionRect(int library) const {
  const int top = library * m_CaptionHeight + 2;
  return CRect(2, top, m_ClientRect.right - 3, top + m_CaptionHeight);
}

int CLibraryBar::HitTestCaption(CPoint point) const {
  for (int i = 0; i < GetLibraryCount(); ++i) {
    if (GetCaptionRect(i).PtInRect(point)) return i;
  }
  return -1;
}

CRect CLibraryBar::GetItemRect(int item) const {
  // Before the first layout m_Columns is 0, and the divisions below need at least 1.
  const int columns = std::max(1, m_Columns);
  const int k = item - m_FirstVisible;
  // Rows above the first visible item are negative: floor division.
  int row = k / columns;
  // With 3 columns, first visible item 6 and item 4, k is -2 and -2 / 3 gives 0. The correction
  // makes the row -1 and the column 1, one row above the area. Without it the column would be
  // negative.
  if (k < 0 && row * columns != k) --row;
  const int column = k - row * columns;
  CRect cell(m_ItemArea.left + 4, m_ItemArea.top + 4, m_ItemArea.left + 4 + GetCellWidth(),
             m_ItemArea.top + 4 + GetCellHeight());
  cell.OffsetRect(column * GetCellWidth(), row * GetCellHeight());
  return cell;
}

int CLibraryBar::HitTestItem(CPoint point) const {
  const CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (library == nullptr || m_Columns <= 0) return -1;
  for (int i = 0; i < library->GetItemCount(); ++i) {
    if (GetItemRect(i).PtInRect(point)) return i;
  }
  return -1;
}

void CLibraryBar::DrawBar(CDC* dc) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  dc->FillSolidRect(&m_ClientRect, face);
  dc->FillSolidRect(&m_CaptionArea, face);
  dc->FillSolidRect(&m_ItemArea, static_cast<COLORREF>(kItemAreaColour));
  dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&m_BarFont);
  for (int i = 0; i < GetLibraryCount(); ++i) {
    CRect caption(m_CaptionArea.left, m_CaptionArea.top + i * m_CaptionHeight, m_CaptionArea.right,
                  m_CaptionArea.top + (i + 1) * m_CaptionHeight);
    m_Libraries[static_cast<size_t>(i)]->DrawCaption(dc, caption, i == m_CurrentLibrary);
  }
  if (CShapeLibrary* library = GetLibrary(m_CurrentLibrary); library != nullptr && m_Columns > 0) {
    const int cellWidth = GetCellWidth();
    const int cellHeight = GetCellHeight();
    const int count = library->GetItemCount();
    // The whole rows and one partial row below them, cut off by the frame.
    for (int row = 0; row <= m_VisibleRows; ++row) {
      for (int column = 0; column < m_Columns; ++column) {
        const int index = row * m_Columns + column + m_FirstVisible;
        // This leaves only the column loop; in a following row the first index is past the end as
        // well and stops at once.
        if (index >= count) break;
        CRect cell(m_ItemArea.left + 4 + column * cellWidth, m_ItemArea.top + 4 + row * cellHeight, 0, 0);
        cell.right = cell.left + cellWidth;
        cell.bottom = cell.top + cellHeight;
        library->DrawItem(dc, index, cell, index == m_SelectedItem, m_TextMode);
      }
    }
  }
  if (!IsFloating()) {
    dc->Draw3dRect(m_ClientRect.right - 4, m_ClientRect.top, 2, m_ClientRect.Height(), ::GetSysColor(COLOR_BTNSHADOW),
                   ::GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  // This strip is painted after the items, because the partial row can reach below the item area
  // and has to be covered there.
  CRect below(m_ClientRect.left, m_ItemArea.bottom, m_ClientRect.right, m_ClientRect.bottom);
  if (!below.IsRectEmpty()) dc->FillSolidRect(&below, face);
  CRect frame = m_ItemArea;
  const COLORREF frames[4][2] = {{RGB(255, 255, 255), RGB(0, 0, 0)},
                                 {RGB(0xDF, 0xDF, 0xDF), RGB(0x80, 0x80, 0x80)},
                                 {RGB(0x80, 0x80, 0x80), RGB(0xDF, 0xDF, 0xDF)},
                                 {RGB(0, 0, 0), RGB(255, 255, 255)}};
  // Four outlines of one pixel, each inside the one before, with the first colour at the top and
  // left and the second at the bottom and right. Together they take up the 4 pixels by which the
  // cells are set in.
  for (const auto& colours : frames) {
    dc->Draw3dRect(&frame, colours[0], colours[1]);
    frame.DeflateRect(1, 1);
  }
  dc->SelectObject(oldFont);
}

void CLibraryBar::OnPaint() {
  CPaintDC dc(this);
  DrawBar(&dc);
}

// ---- selection and scrolling ----

void CLibraryBar::InvalidateItem(int item) {
  if (item < 0 || m_hWnd == nullptr) return;
  const CRect rect = GetItemRect(item);
  InvalidateRect(&rect, FALSE);
}

void CLibraryBar::SelectItem(int item) {
  if (item == m_SelectedItem) return;
  // The old and the new cell are both marked, each while m_SelectedItem still or already names it.
  // InvalidateItem ignores -1, so clearing the selection takes the same path.
  InvalidateItem(m_SelectedItem);
  m_SelectedItem = item;
  InvalidateItem(m_SelectedItem);
  // Paints at once, so the new selection is visible before a menu or a drag takes over.
  UpdateWindow();
}

void CLibraryBar::ApplyScrollPosition(int position, BOOL erase) {
  m_ScrollBar.SetScrollPos(position, TRUE);
  // The scroll bar counts rows, m_FirstVisible counts items: row 2 with 5 columns starts at item
  // 10. Callers pass a position from 0 to GetScrollLimit.
  m_FirstVisible = position * m_Columns;
  InvalidateRect(&m_ItemArea, erase);
}

void CLibraryBar::OnVScroll(UINT code, UINT position, CWnd* scrollBar) {
  if (scrollBar == nullptr || scrollBar->m_hWnd != m_ScrollBar.m_hWnd) return;
  const int old = GetScrollPosition();
  int next = old;
  switch (code) {
    case SB_LINEUP: next = old - 1; break;
    case SB_LINEDOWN: next = old + 1; break;
    case SB_PAGEUP: next = old - m_VisibleRows; break;
    case SB_PAGEDOWN: next = old + m_VisibleRows; break;
    case SB_THUMBTRACK: next = static_cast<int>(position); break;
    case SB_TOP: next = 0; break;
    // A value past any limit; the clamp below brings it to the last position. The page steps rely
    // on the same clamp at both ends.
    case SB_BOTTOM: next = std::numeric_limits<int>::max(); break;
    default: break;
  }
  next = std::clamp(next, 0, GetScrollLimit());
  if (next == old) return;
  ApplyScrollPosition(next, TRUE);
  Default();
}

BOOL CLibraryBar::ScrollByWheel(UINT, short delta) {
  // One message moves one row, however large delta is; a negative delta goes down.
  const int next = GetScrollPosition() + (delta < 0 ? 1 : -1);
  // FALSE at either end tells the caller that nothing moved.
  if (next < 0 || next > GetScrollLimit()) return FALSE;
  ApplyScrollPosition(next, FALSE);
  Invalidate(FALSE);
  return TRUE;
}

BOOL CLibraryBar::OnMouseWheel(UINT flags, short delta, CPoint) { return ScrollByWheel(flags, delta); }

void CLibraryBar::ScrollByStep(int, int vertical) {
  if (vertical == 0) return;
  const int next = GetScrollPosition() + (vertical < 0 ? -1 : 1);
  if (next < 0 || next > GetScrollLimit()) return;
  ApplyScrollPosition(next, FALSE);
  Invalidate(FALSE);
}

// ---- the mouse ----

void CLibraryBar::SetBarCursor(UINT cursorId) {
  HCURSOR cursor = AfxLoadCursor(cursorId);
  if (cursor == nullptr) return;
  // The class cursor is what the default handling of WM_SETCURSOR brings back on later moves; the
  // call after it changes the pointer at once.
  SetClassLongPtr(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  ::SetCursor(cursor);
}

void CLibraryBar::OnLButtonDown(UINT flags, CPoint point) {
  // OnMouseMove measures from this point whether the pointer has gone far enough to start a drag.
  m_MouseDownPoint = point;
  // Captions come first, since the rects of items scrolled out at the top reach up under them.
  const int caption = HitTestCaption(point);
  if (caption >= 0) {
    if (caption != m_CurrentLibrary) {
      m_CurrentLibrary = caption;
      m_SelectedItem = -1;
      UpdateLayout();
    }
    return;
  }
  const int item = HitTestItem(point);
  if (item < 0) {
    SelectItem(-1);
    // A press beside the items moves the bar itself. StartDrag works in screen coordinates, as
    // GetWindowRect does.
    if (m_pDockBar != nullptr && m_pDockContext != nullptr) {
      CPoint screen = point;
      ClientToScreen(&screen);
      m_pDockContext->StartDrag(screen);
    } else {
      Default();
    }
    return;
  }
  // Shift and Ctrl together swap the pressed item with the selected one. The icons are held apart
  // from the items and need a swap of their own, or each picture would stay with the wrong item.
  // The selected index does not change, so it now stands for the item that was pressed.
  if ((flags & MK_SHIFT) != 0 && (flags & MK_CONTROL) != 0 && m_SelectedItem >= 0) {
    CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
    library->SwapItems(item, m_SelectedItem);
    library->SwapItemIcons(item, m_SelectedItem);
    library->SetModified(TRUE);
    Invalidate(TRUE);
    UpdateWindow();
    return;
  }
  // The capture brings moves from outside the window here too. OnMouseMove also reads it as the
  // sign that the button went down on an item.
  SetCapture();
  SelectItem(item);
}

void CLibraryBar::OnLButtonUp(UINT, CPoint point) {
  if (m_Tracking) {
    AdjustTrackPoint(point);
    StopTracking(TRUE);
  }
  if (GetCapture() == this) ReleaseCapture();
}

void CLibraryBar::OnLButtonDblClk(UINT, CPoint point) {
  if (m_pDockBar == nullptr) {
    Default();
    return;
  }
  const int item = HitTestItem(point);
  if (item < 0) {
    if (m_pDockContext != nullptr) m_pDockContext->ToggleDocking();
    return;
  }
  // The first click of the pair has already selected the item in OnLButtonDown, so the command
  // finds its object through the selection.
  if (m_SelectedItem >= 0) {
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, ID_GET_OBJECT_FROM_LIBRARY, 0);
  }
}

void CLibraryBar::OnRButtonDown(UINT, CPoint point) {
  const int caption = HitTestCaption(point);
  if (caption >= 0 && caption != m_CurrentLibrary) {
    // The context menu follows when the button is released, so the library under the pointer is
    // current before its menu opens.
    m_CurrentLibrary = caption;
    m_SelectedItem = -1;
    Invalidate(TRUE);
    UpdateLayout();
    UpdateWindow();
  }
}

void CLibraryBar::OnMButtonDown(UINT flags, CPoint point) {
  // The flags must be the middle button alone; another button, Shift or Ctrl makes them differ.
  if (flags != MK_MBUTTON) return;
  if ((::GetKeyState(VK_CONTROL) & 0x8000) != 0) return;
  StartAutoScroll(this, TRUE, FALSE);
}

void CLibraryBar::OnMouseMove(UINT flags, CPoint point) {
  // The flag is set while the pointer is away from the bar. The first move after that stores the
  // width of the status bar's first pane and widens it to the whole bar, so the prompts sent by
  // OnToolHitTest have room. OnMouseLeave puts the width back.
  if (m_StatusPanePending) {
    SetBarCursor(kBarCursor);
    IPlexarApplication* app = GetPlexarApplication();
    CMainStatusBar* status = app != nullptr ? app->GetStatusBar() : nullptr;
    if (status != nullptr && status->m_hWnd != nullptr) {
      UINT id = 0;
      UINT style = 0;
      status->GetPaneInfo(0, id, style, m_SavedPaneWidth);
      CRect client;
      status->GetClientRect(&client);
      status->SetPaneInfo(0, id, style, client.Width());
    }
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    // Windows sends WM_MOUSELEAVE once per request, so each new entry into the bar has to ask
    // again.
    if (::TrackMouseEvent(&track)) m_StatusPanePending = FALSE;
  }
  if (m_Tracking && !IsFloating()) {
    CPoint adjusted = point;
    AdjustTrackPoint(adjusted);
    MoveTracker(adjusted);
    return;
  }
  if (GetCapture() == this && m_SelectedItem >= 0) {
    const double dx = point.x - m_MouseDownPoint.x;
    const double dy = point.y - m_MouseDownPoint.y;
    // The distance is taken in a straight line: 2 across and 2 down is about 2.8 and still a
    // click, 3 across and 1 down is about 3.2 and starts the drag.
    if (std::sqrt(dx * dx + dy * dy) > 3.0) {
      // Once the capture is gone, the condition above fails for later moves, so one press starts
      // one drag.
      ReleaseCapture();
      StartItemDrag();
      return;
    }
  }
  Default();
}

void CLibraryBar::OnMouseLeave() {
  IPlexarApplication* app = GetPlexarApplication();
  CMainStatusBar* status = app != nullptr ? app->GetStatusBar() : nullptr;
  if (status != nullptr && status->m_hWnd != nullptr) {
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    // The id and style are read afresh, because SetPaneInfo sets all three values and only the
    // width is to change.
    status->GetPaneInfo(0, id, style, width);
    status->SetPaneInfo(0, id, style, m_SavedPaneWidth);
  }
  m_StatusPanePending = TRUE;
}

// ---- tool tips, keys and the context menus ----

INT_PTR CLibraryBar::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  if (info == nullptr) return -1;
  const int item = HitTestItem(point);
  CWnd* owner = GetOwner() != nullptr ? GetOwner() : GetParent();
  if (item < 0) {
    // Off the items the status bar goes back to its idle message, so the prompt of the item just
    // left does not stay.
    if (owner != nullptr) owner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    return -1;
  }
  info->rect = GetItemRect(item);
  // Each cell has an id of its own, so moving to the next cell counts as a new tool and its tip
  // replaces the old one.
  info->uId = kToolIdBase + static_cast<UINT>(item);
  info->hwnd = m_hWnd;
  // The text is not given here; the tool tip asks for it when it is about to be shown.
  info->lpszText = LPSTR_TEXTCALLBACK;
  const CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && library != nullptr) {
    const CString prompt = LibraryBarDoubleAmpersands(library->GetItem(item)->m_Text);
    // SendMessage returns only after the message is handled, so the pointer into the local string
    // stays valid for as long as it is needed.
    main->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(prompt)));
  }
  return static_cast<INT_PTR>(kToolIdBase) + item;
}

BOOL CLibraryBar::PreTranslateMessage(MSG* msg) {
  const bool shiftF10 = (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_F10 &&
                        (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  if (shiftF10 || msg->message == WM_CONTEXTMENU) {
    // One key press opens the menu once, whichever of the key and the menu
    // message it brings comes first: the later one is swallowed.
    if (msg->message == WM_CONTEXTMENU && m_MenuFromKey) {
      m_MenuFromKey = FALSE;
      return TRUE;
    }
    if (shiftF10 && m_MenuFromMessage) {
      m_MenuFromMessage = FALSE;
      return TRUE;
    }
    // The flags record which message came first. After the key, m_MenuFromKey swallows the menu
    // message that follows. After a menu message, m_MenuFromMessage is set only while Shift and
    // F10 are still held, so a menu opened in another way does not swallow a later key press.
    m_MenuFromKey = shiftF10 ? TRUE : FALSE;
    m_MenuFromMessage = !shiftF10 && (::GetKeyState(VK_F10) & 0x8000) != 0 && (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // With a library open this point lies on the first caption, so the keyboard brings up the
    // library menu and leaves the selection alone.
    CPoint corner(5, 5);
    ClientToScreen(&corner);
    ShowContextMenu(corner);
    return TRUE;
  }
  // Releasing F10 ends the pairing, so the next press opens the menu again even if the second
  // message did not come.
  if ((msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) && msg->wParam == VK_F10) {
    m_MenuFromKey = FALSE;
    m_MenuFromMessage = FALSE;
  }
  return CDropTargetBar::PreTranslateMessage(msg);
}

void CLibraryBar::OnContextMenu(CWnd*, CPoint point) {
  // A menu message sent straight to the window does not pass through PreTranslateMessage, so the
  // key's flag has to be checked here as well.
  if (m_MenuFromKey) {
    m_MenuFromKey = FALSE;
    return;
  }
  ShowContextMenu(point);
}

void CLibraryBar::ShowContextMenu(CPoint screenPoint) {
  CPoint client = screenPoint;
  ScreenToClient(&client);
  UINT menuId = IDR_LIBRARY_MENU;
  if (HitTestCaption(client) < 0) {
    const int item = HitTestItem(client);
    // Beside the items this clears the selection, and OnUpdateGetObject then disables its command.
    SelectItem(item);
    menuId = IDR_LIBRARY_ITEM_MENU;
  }
  CMenu menu;
  if (!menu.LoadMenu(menuId)) return;
  if (CMenu* popup = menu.GetSubMenu(0)) {
    // The main window is the menu's owner and so receives the chosen command. The call returns
    // once the menu has closed, so it can be destroyed right after.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, AfxGetMainWnd());
  }
  menu.DestroyMenu();
}

// ---- command updates ----

// The bar's only child is its scroll bar, which no command updates.
void CLibraryBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CLibraryBar::OnFloatLibraryBar() {}

void CLibraryBar::OnUpdateGetObject(CCmdUI* cmdUI) { cmdUI->Enable(m_SelectedItem != -1); }
// Mode 0 checks this entry and mode 1 the one for text; any other mode checks neither.
void CLibraryBar::OnUpdateShowAsIcon(CCmdUI* cmdUI) { cmdUI->SetCheck(m_TextMode == 0 ? 1 : 0); }
void CLibraryBar::OnUpdateShowAsText(CCmdUI* cmdUI) { cmdUI->SetCheck(m_TextMode == 1 ? 1 : 0); }
