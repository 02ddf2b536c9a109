// The text-note window: its layout docked and floating, the caption it
// paints while docked, the keys it handles itself, and the commit of a
// changed note as one undo step.
#include "app/controls/CTextNoteBar.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "app/controls/CDlgControl.h"
#include "app/controls/TextNoteOwners.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/SystemParameters.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/bars/CDockContext.h"
#include "platform/ui/bars/CMiniDockFrameWnd.h"
#include "platform/ui/bars/FrameDocking.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "resources/resource.h"

namespace {

// The place cannot be written at most once a run is worth telling.
bool g_placementWriteReported = false;

// Walks from the start, because in a double-byte code page a trail byte can look like a lead byte,
// so stepping back from pos would be ambiguous. With a one-byte character followed by a two-byte
// one and pos 3, at takes 0, 1 and 3, and the result is 1. For pos 0 the loop does not run and the
// result is 0.
int CharStartBefore(const CString& text, int pos) {
  int at = 0;
  int last = 0;
  while (at < pos) {
    last = at;
    at += IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.GetLength() ? 2 : 1;
  }
  return last;
}

// pos must be below the length, since text[pos] is read; HandleKey checks that first. A lead byte
// at the very end of the text counts as one byte.
int CharEndAfter(const CString& text, int pos) {
  return pos + (IsDBCSLeadByte(static_cast<BYTE>(text[pos])) && pos + 1 < text.GetLength() ? 2 : 1);
}

// The range is tested before any character is read, so callers may pass start - 2 even when the
// caret is at 0 or 1.
bool LineBreakAt(const CString& text, int pos) {
  return pos >= 0 && pos + 1 < text.GetLength() && text[pos] == '\r' && text[pos + 1] == '\n';
}

}  // namespace

// "a\nb\r" becomes "a\r\nb\r\n". Each half of a complete pair sees the other half and adds
// nothing, so a second pass changes nothing.
CString NormaliseLineBreaks(const CString& text) {
  const int length = text.GetLength();
  std::string out;
  out.reserve(static_cast<size_t>(length) + 16);
  for (int i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += c;
    if (c == '\r' && (i + 1 >= length || text[i + 1] != '\n')) out += '\n';
  }
  return CString(out.data(), static_cast<int>(out.size()));
}

// ---- The edit ----

BEGIN_MESSAGE_MAP(CTextNoteEdit, CEdit)
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CTextNoteEdit::OnKillFocus(CWnd* newWindow) {
  CEdit::OnKillFocus(newWindow);
  // OnDestroy sets m_pBar to null before it destroys the edit, so the focus lost on the way down
  // commits nothing.
  if (m_pBar) m_pBar->OnFocusLeft(newWindow ? newWindow->GetSafeHwnd() : nullptr);
}

void CTextNoteEdit::OnLButtonDown(UINT flags, CPoint point) {
  // The focus is settled before the edit handles the click, and the caret is not sent to the end,
  // so the click itself decides where the caret lands.
  if (m_pBar) m_pBar->FocusEdit(FALSE);
  CEdit::OnLButtonDown(flags, point);
}

// ---- The bar ----

BEGIN_MESSAGE_MAP(CTextNoteBar, CControlBar)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
ON_MESSAGE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
ON_WM_PAINT()
ON_MESSAGE(WM_NCPAINT, OnNcPaint)
ON_WM_KILLFOCUS()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTextNoteBar::CTextNoteBar() { SetBorders(0, 0, 0, 0); }

CTextNoteBar::~CTextNoteBar() {
  // Destroyed here, while the bar is still itself, so that its place is
  // written and its edit let go.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CTextNoteBar::Create(LPCTSTR title, CWnd* parentFrame, UINT id, DWORD style) {
  const LPCSTR className =
      AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
  if (!CreateBar(className, style & (WS_CHILD | WS_VISIBLE), style, parentFrame, id)) return FALSE;
  m_Title = title ? title : "";
  // The window's own text names it where the bar floats.
  SetWindowText(m_Title);
  m_bCreated = TRUE;
  return TRUE;
}

// Needs the bar window from Create, as the edit becomes its child. Every memory failure inside the
// try block ends in the same message and DestroyWindow.
BOOL CTextNoteBar::CreateContents() {
  try {
    m_pEdit = std::make_unique<CTextNoteEdit>(this);
    const DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    // An edit that cannot be made is treated as memory running out, so it takes the cleanup path
    // below.
    if (!m_pEdit->Create(editStyle, CRect(0, 0, 0, 0), this, kEditId)) throw std::bad_alloc();
    m_pEditAccessor = std::make_unique<CDlgControl>(static_cast<int>(kEditId), CDlgControl::kEdit, this);
    m_pEditAccessor->Attach();
    ModifyStyle(WS_BORDER, 0);
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof metrics;
    // If the metrics cannot be read, m_CaptionFont stays empty and PaintCaption uses the font
    // already in its device context.
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      m_CaptionFont.CreateFontIndirect(&metrics.lfSmCaptionFont);
      SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_CaptionFont)), FALSE);
    }
    // The size is in tenths of a point, so 100 means 10 points.
    m_EditFont.CreatePointFont(100, "MS Sans Serif");
    m_pEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_EditFont)), FALSE);
    m_Placement = CTextNotePlacement::Load();
    m_pEdit->SetWindowText(m_NoteText);
    // The edit stays disabled until ShowNote gives it a note; ClearNote disables it again.
    m_pEdit->EnableWindow(FALSE);
    m_pEdit->SetSel(m_NoteText.GetLength(), m_NoteText.GetLength());
    return TRUE;
  } catch (const std::bad_alloc&) {
  } catch (const CMemoryException&) {
  }
  ShowOutOfMemoryMessage();
  DestroyWindow();
  return FALSE;
}

int CTextNoteBar::CaptionHeight() const { return GetSystemMetrics(SM_CYSMCAPTION); }

CMapObject* CTextNoteBar::GetObject() const {
  return m_ObjectHandle != 0 ? CMapObject::FromHandle(m_ObjectHandle) : nullptr;
}

// The stored pointer may outlive its view, so only the window handle saved beside it is tested,
// and the pointer itself is not followed. Once the window is gone both are cleared together.
ITextNoteView* CTextNoteBar::LiveOwnerView() {
  if (m_pOwnerView && !::IsWindow(m_hOwnerView)) {
    m_pOwnerView = nullptr;
    m_hOwnerView = nullptr;
  }
  return m_pOwnerView;
}

ITextNoteOwner* CTextNoteBar::LiveOwnerOutline() {
  if (m_pOwnerOutline && !::IsWindow(m_hOwnerOutline)) {
    m_pOwnerOutline = nullptr;
    m_hOwnerOutline = nullptr;
  }
  return m_pOwnerOutline;
}

// ---- Notes ----

void CTextNoteBar::ShowNote(CMapObject* object, LPCTSTR note, BOOL focus) {
  // The handle and text are kept even when there is no edit yet; CreateContents and ShowBar put
  // m_NoteText into the edit later. Text the edit held before is replaced without a commit.
  m_ObjectHandle = object ? object->GetHandle() : 0;
  m_NoteText = note ? NormaliseLineBreaks(CString(note)) : CString();
  if (!m_pEdit || !m_pEdit->m_hWnd) return;
  m_pEdit->SetWindowText(m_NoteText);
  // CommitInto writes only when the modified mark is set, so a freshly shown note has to start
  // without it.
  m_pEdit->SetModify(FALSE);
  m_pEdit->EnableWindow(TRUE);
  if (focus) FocusEdit(TRUE);
}

// One owner is set at a time: taking a view drops the outline, and SetOutlineNote does the
// reverse. CommitNote and HideBar rely on this to choose whom to serve.
void CTextNoteBar::SetNote(ITextNoteView* view, CMapObject* object, LPCTSTR note, BOOL focus) {
  CWnd* window = view ? view->GetNoteWindow() : nullptr;
  m_pOwnerView = view;
  m_hOwnerView = window ? window->GetSafeHwnd() : nullptr;
  m_pOwnerOutline = nullptr;
  m_hOwnerOutline = nullptr;
  ShowNote(object, note, focus);
  if (!focus) {
    // If this takes the focus from the edit, OnFocusLeft calls CommitNote, which finds the edit
    // unmodified and writes nothing.
    if (CWnd* active = CWnd::GetActiveWindow()) active->SetFocus();
  }
}

void CTextNoteBar::SetOutlineNote(ITextNoteOwner* outline, CMapObject* object, LPCTSTR note, BOOL focus) {
  CWnd* window = outline ? outline->GetNoteWindow() : nullptr;
  m_pOwnerOutline = outline;
  m_hOwnerOutline = window ? window->GetSafeHwnd() : nullptr;
  m_pOwnerView = nullptr;
  m_hOwnerView = nullptr;
  ShowNote(object, note, focus);
  if (m_pEdit && m_pEdit->m_hWnd) {
    m_pEdit->Invalidate();
    m_pEdit->UpdateWindow();
  }
  if (!focus && window) window->SetFocus();
}

// The modified mark, the object and both owners go together, so a later focus change or move finds
// nothing to commit.
void CTextNoteBar::ClearNote() {
  m_NoteText.Empty();
  if (m_pEdit && m_pEdit->m_hWnd) {
    m_pEdit->SetWindowText("");
    m_pEdit->SetModify(FALSE);
    m_pEdit->EnableWindow(FALSE);
  }
  m_ObjectHandle = 0;
  m_pOwnerView = nullptr;
  m_hOwnerView = nullptr;
  m_pOwnerOutline = nullptr;
  m_hOwnerOutline = nullptr;
}

// The focus passes through the bar to the edit. OnFocusLeft ignores moves between these two
// windows, so this order does not trigger a commit when the edit already had the focus.
void CTextNoteBar::FocusEdit(BOOL caretToEnd) {
  SetFocus();
  if (!m_pEdit || !m_pEdit->m_hWnd) return;
  m_pEdit->SetFocus();
  if (caretToEnd) {
    const int length = m_pEdit->GetWindowTextLength();
    m_pEdit->SetSel(length, length);
  }
}

// A null newFocus, as when another program takes the focus, also counts as leaving and commits.
void CTextNoteBar::OnFocusLeft(HWND newFocus) {
  if (newFocus == m_hWnd || (m_pEdit && newFocus == m_pEdit->m_hWnd)) return;
  CommitNote();
}

// ---- Committing ----

void CTextNoteBar::CommitNote() {
  // Ending a nudge or opening the step may move the focus, which would
  // come back here.
  if (m_bCommitting) return;
  m_bCommitting = true;
  // A note edited from the outline redraws all views of the document, while one edited from a view
  // invalidates that view alone. The redraw follows only when CommitInto has really written
  // something.
  if (m_pOwnerOutline) {
    if (ITextNoteOwner* outline = LiveOwnerOutline(); outline && CommitInto(*outline)) {
      if (CPlexarDoc* document = outline->GetNoteDocument()) document->RedrawAllViews(FALSE, FALSE);
    }
  } else if (ITextNoteView* view = LiveOwnerView(); view && CommitInto(*view)) {
    view->InvalidateView();
  }
  m_bCommitting = false;
}

// Returns true only when the object was changed. The old values are recorded before SetExtra
// replaces them, and all early returns come before the undo step is opened, so none leaves a step
// open.
bool CTextNoteBar::CommitInto(ITextNoteOwner& owner) {
  if (!m_pEdit || !m_pEdit->m_hWnd || !m_pEdit->GetModify()) return false;
  CPlexarDoc* document = owner.GetNoteDocument();
  // The object counts only while it lives on a page of the owner's document:
  // one removed since (kept by an undo step, or destroyed) takes no note.
  auto liveObject = [&]() -> CMapObject* {
    CMapObject* object = GetObject();
    return object && document && document->GetPageIndexOfObject(object) >= 0 ? object : nullptr;
  };
  CMapObject* object = liveObject();
  if (!object) return false;
  CString text;
  m_pEdit->GetWindowText(text);
  // Cleared before the comparison, so text that turns out to be the same is not examined again at
  // the next focus change.
  m_pEdit->SetModify(FALSE);
  // The edit holds "\r\n" breaks, so the stored note is brought to the same form first. Otherwise
  // a note stored with a bare "\n" would count as changed.
  if (text == NormaliseLineBreaks(object->PeekExtras().m_Description)) return false;
  // Ending the nudge can run other document work, so the object is looked up again afterwards.
  // With an outline as owner m_pOwnerView is null and this step is skipped.
  if (&owner == m_pOwnerView) {
    m_pOwnerView->EndKeyboardNudge();
    if (!(object = liveObject())) return false;
  }
  // Read before the note is replaced, because it decides whether the step is named as an edit or
  // an addition.
  const bool hadNote = !object->PeekExtras().m_Description.IsEmpty();
  document->BeginUndoStep();
  // The record takes the click text along with the description, although only the description
  // changes here.
  auto information =
      std::make_unique<CInformationUndoRecord>(object->PeekExtras().m_DblClickText, object->PeekExtras().m_Description);
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoInformation, object, std::move(information)));
  document->AddUndoAction(
      std::make_unique<CUndoAction>(UndoKindStepName, nullptr, hadNote ? IDS_EDIT_TEXT_NOTE : IDS_ADD_TEXT_NOTE));
  document->EndUndoStep();
  // When the note is being removed, the area is invalidated while the object still has it and
  // again after the change, so both states are covered.
  if (text.IsEmpty()) object->InvalidateArea();
  object->SetExtra(&CMapObjectExtras::m_Description, text);
  object->InvalidateArea();
  // ShowBar refills the edit from m_NoteText, so it has to follow what was written.
  m_NoteText = text;
  return true;
}

// The commit has to come first: HideBar ends in ClearNote, which drops the text, the object and
// the owner.
void CTextNoteBar::CommitAndHide() {
  CommitNote();
  HideBar();
}

// ---- Showing and hiding ----

void CTextNoteBar::ShowBar() {
  // Puts back the text last shown or committed, so an uncommitted change does not survive this
  // call.
  if (m_pEdit && m_pEdit->m_hWnd) {
    m_pEdit->SetWindowText(m_NoteText);
    m_pEdit->SetModify(FALSE);
  }
  // Set before the bar is docked or floated. The resulting size and move messages may call
  // CommitNote, but the edit was just marked unmodified.
  m_bShown = TRUE;
  CFrameWnd* frame = GetDockingFrame();
  if (!m_pDockContext || !frame) return;
  // DockBarId names the dock bar for the stored side, which OnPaint and RefreshPlacement record.
  if (m_Placement.docked) {
    frame->DockControlBar(this, m_Placement.DockBarId());
  } else {
    // The stored corner is where the last run's screen had it: the window
    // comes back on today's screen.
    const CRect screen(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN));
    const CPoint corner = m_Placement.FloatingCorner(screen, CSize(m_Placement.width, m_Placement.height));
    frame->FloatControlBar(this, corner, CBRS_ALIGN_TOP);
  }
  frame->ShowControlBar(this, TRUE, FALSE);
  frame->RecalcLayout();
  InvalidateCaption();
}

void CTextNoteBar::HideBar() {
  // Cleared first, so that size and move messages during hiding no longer commit through
  // WindowPositionChanged.
  m_bShown = FALSE;
  if (CFrameWnd* frame = GetDockingFrame(); frame && m_hWnd) {
    frame->ShowControlBar(this, FALSE, FALSE);
    frame->RecalcLayout();
  }
  // The owner's window is looked up and focused before ClearNote, which forgets both owners.
  CWnd* focus = nullptr;
  if (ITextNoteOwner* outline = LiveOwnerOutline()) {
    focus = outline->GetNoteWindow();
  } else if (ITextNoteView* view = LiveOwnerView()) {
    focus = view->GetNoteWindow();
  }
  if (focus) focus->SetFocus();
  ClearNote();
}

// The bar's parent is the dock bar and that one's parent is the floating frame, hence two steps
// up. Null when the bar is not floating.
CWnd* CTextNoteBar::FloatingWindow() const {
  if (!IsFloating()) return nullptr;
  CWnd* dock = GetParent();
  return dock ? dock->GetParent() : nullptr;
}

void CTextNoteBar::RecordFloating() {
  m_Placement.docked = 0;
  CRect rect;
  if (CWnd* floating = FloatingWindow()) {
    // The corner of the window that floats the bar, which is where
    // floating it again puts that window.
    floating->GetWindowRect(&rect);
    m_Placement.x = rect.left;
    m_Placement.y = rect.top;
    return;
  }
  // Without a floating window the corner is estimated from the bar's own rectangle by allowing for
  // a border and caption. With the bar at (300, 200) and a caption height of 20, the stored corner
  // is (298, 178).
  GetWindowRect(&rect);
  m_Placement.x = rect.left - 2;
  m_Placement.y = rect.top - CaptionHeight() - 2;
}

// While the bar is hidden only the shown flag changes; the last recorded side or corner is kept
// for the next ShowBar.
void CTextNoteBar::RefreshPlacement() {
  m_bShown = m_hWnd && (GetStyle() & WS_VISIBLE) ? TRUE : FALSE;
  m_Placement.shown = m_bShown;
  if (!m_bShown) return;
  if (!m_bDockedLayout || IsFloating()) {
    RecordFloating();
  } else {
    m_Placement.docked = 1;
    m_Placement.side = GetBarStyle();
  }
}

// ---- Layout ----

CSize CTextNoteBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  // Remembers that the last layout was a docked one; painting, edit placement and place recording
  // all consult this flag. CalcDynamicLayout clears it for a floating layout.
  m_bDockedLayout = TRUE;
  CFrameWnd* frame = GetDockingFrame();
  // The length along the dock: the largest extent when stretching, else that of the dock bar, else
  // that of the frame's client area. With neither, the rectangle stays empty and the length is 0.
  auto dockLength = [&](UINT dockId, bool width) -> LONG {
    if (stretch) return CTextNotePlacement::kMaxExtent;
    CRect rect;
    if (CDockBar* dock = AfxGetDockBar(frame, dockId)) {
      dock->GetWindowRect(&rect);
    } else if (frame) {
      frame->GetClientRect(&rect);
    }
    return width ? rect.Width() : rect.Height();
  };
  // Docked along the top or bottom, the caption is added to the stored height: 100 with a caption
  // of 20 gives 120. Docked at a side, the stored width is used as it is.
  const CSize size = horz ? CSize(dockLength(AFX_IDW_DOCKBAR_TOP, true), CaptionHeight() + m_Placement.height)
                          : CSize(m_Placement.width, dockLength(AFX_IDW_DOCKBAR_RIGHT, false));
  InvalidateCaption();
  return size;
}

// Docked modes go to the base class. For a floating bar, a length of -1 or LM_MRUWIDTH asks for
// the stored size; any other length is a resize that changes one stored dimension.
CSize CTextNoteBar::CalcDynamicLayout(int length, DWORD mode) {
  if (mode & (LM_HORZDOCK | LM_VERTDOCK)) return CControlBar::CalcDynamicLayout(length, mode);
  m_bDockedLayout = FALSE;
  if (length != -1 && !(mode & LM_MRUWIDTH)) {
    // LM_LENGTHY means that length is a height, otherwise it is a width. Clamping keeps the stored
    // size within the limits however far the user drags.
    if (mode & LM_LENGTHY) {
      m_Placement.height = std::clamp<LONG>(length, CTextNotePlacement::kMinHeight, CTextNotePlacement::kMaxExtent);
    } else {
      m_Placement.width = std::clamp<LONG>(length, CTextNotePlacement::kMinWidth, CTextNotePlacement::kMaxExtent);
    }
  }
  return CSize(m_Placement.width, m_Placement.height);
}

void CTextNoteBar::PlaceEdit(BOOL belowCaption) {
  if (!m_pEdit || !m_pEdit->m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // Leaves a margin of one pixel on every side. In a client area of 200 by 100 with a caption of
  // 20, top is 21 and the edit becomes 198 by 78. Very small windows give 0 instead of a negative
  // size.
  const int top = belowCaption ? CaptionHeight() + 1 : 1;
  m_pEdit->MoveWindow(1, top, std::max(0, client.Width() - 2), std::max(0, client.Height() - top - 1));
}

void CTextNoteBar::OnSize(UINT type, int cx, int cy) {
  // The same test as in DoPaint, so room is left above the edit whenever the caption is painted
  // there.
  PlaceEdit(m_bDockedLayout || !IsFloating());
  CControlBar::OnSize(type, cx, cy);
  WindowPositionChanged();
}

void CTextNoteBar::OnMove(int x, int y) {
  CControlBar::OnMove(x, y);
  WindowPositionChanged();
}

void CTextNoteBar::WindowPositionChanged() {
  // A pending change is written when the bar moves or changes size, but not while it is hidden or
  // being hidden.
  if (m_bShown) CommitNote();
  if (IsFloating()) {
    if (auto* floating = dynamic_cast<CMiniDockFrameWnd*>(FloatingWindow())) floating->RecalcLayout();
  }
}

void CTextNoteBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
  CCmdUI state;
  for (CWnd* control = GetWindow(GW_CHILD); control; control = control->GetWindow(GW_HWNDNEXT)) {
    const int id = control->GetDlgCtrlID();
    // Controls without a usable command id are passed over; 0xFFFF is the 16-bit form of -1, the
    // usual id of static controls.
    if (id <= 0 || id == 0xFFFF) continue;
    state.m_pOther = control;
    state.m_nID = static_cast<UINT>(id);
    // The edit stays usable without a handler, as a dialog bar's edits do.
    state.DoUpdate(target, FALSE);
  }
}

// ---- Painting ----

BOOL CTextNoteBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CTextNoteBar::OnPaint() {
  // Painting also records the place, so m_Placement follows a bar that was dragged or docked
  // without any call to RefreshPlacement.
  if (!m_bDockedLayout || IsFloating()) {
    RecordFloating();
    PlaceEdit(FALSE);
  } else {
    m_Placement.docked = 1;
    m_Placement.side = GetBarStyle();
    PlaceEdit(TRUE);
    // A wParam of 1 asks for the whole non-client area to be painted, not just an update region.
    SendMessage(WM_NCPAINT, 1, 0);
  }
  CControlBar::OnPaint();
}

void CTextNoteBar::DoPaint(CDC* dc) {
  // The bar has no frame, so its caption lies in the client area and is
  // painted with it.
  if (dc && (m_bDockedLayout || !IsFloating())) PaintCaption(*dc, m_bClosePushed);
}

LRESULT CTextNoteBar::OnNcPaint(WPARAM, LPARAM) {
  Default();
  // A frame would carry the caption; without one the client painting does.
  CRect window;
  CRect client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // Equal window and client sizes mean there is no frame, and then DoPaint has the caption to
  // itself.
  const bool framed = window.Width() != client.Width() || window.Height() != client.Height();
  if (!framed || !(m_bDockedLayout || !IsFloating())) return 0;
  if (CDC* dc = GetWindowDC()) {
    PaintCaption(*dc, m_bClosePushed);
    ReleaseDC(dc);
  }
  return 0;
}

// With a small caption button height of 18, a caption of 20 and a window 200 wide, size is 14,
// right is 196 and top is (20 + 4 - 14) / 2 + 2 = 7, giving (182, 7, 196, 21).
CRect CTextNoteBar::GetCloseButtonRect() const {
  CRect window;
  GetWindowRect(&window);
  const int size = GetSystemMetrics(SM_CYSMSIZE) - 4;
  const int right = window.Width() - 4;
  const int top = (CaptionHeight() + 4 - size) / 2 + 2;
  return CRect(right - size, top, right, top + size);
}

void CTextNoteBar::InvalidateCaption() {
  if (!m_hWnd) return;
  CRect window;
  GetWindowRect(&window);
  // Must stay the same strip as in PaintCaption, or part of the caption would keep old pixels.
  const CRect strip(1, 2, window.Width() - 2, CaptionHeight() + 2);
  InvalidateRect(&strip, FALSE);
}

void CTextNoteBar::PaintCaption(CDC& dc, BOOL pushed) {
  CRect window;
  GetWindowRect(&window);
  const int captionHeight = CaptionHeight();
  const CRect strip(1, 2, window.Width() - 2, captionHeight + 2);
  if (strip.IsRectEmpty()) return;
  // RestoreDC at the end undoes the clipping, text colour and background mode set in between.
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(&strip);
  const COLORREF from = GetSysColor(m_bCaptionActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const COLORREF to = GetSysColor(m_bCaptionActive ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  // Stays FALSE if the setting cannot be read, which leads to the plain fill.
  BOOL gradient = FALSE;
  SystemParametersInfo(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
  if (gradient) {
    // One less than the width, so the last column gets exactly the end colour; at least 1, so a
    // strip one pixel wide does not divide by zero. Going from 0 to 200 over 101 columns, column
    // 50 gets 100 and column 100 gets 200.
    const int steps = std::max(1, strip.Width() - 1);
    auto mix = [steps](int a, int b, int i) { return static_cast<BYTE>(a + (b - a) * i / steps); };
    for (int i = 0; i < strip.Width(); ++i) {
      const COLORREF colour = RGB(mix(GetRValue(from), GetRValue(to), i), mix(GetGValue(from), GetGValue(to), i),
                                  mix(GetBValue(from), GetBValue(to), i));
      dc.FillSolidRect(strip.left + i, strip.top, 1, strip.Height(), colour);
    }
  } else {
    dc.FillSolidRect(&strip, from);
  }
  CFont* oldFont = m_CaptionFont.GetSafeHandle() ? dc.SelectObject(&m_CaptionFont) : nullptr;
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  CRect textRect = strip;
  textRect.InflateRect(0, 1);
  // Centres the text, rounding an odd pixel upwards. A strip 20 high is inflated to 22; with
  // ascent 11, descent 3 and internal leading 3, offset is (22 - 17 + 1) / 2 = 3.
  const int offset = (textRect.Height() - (metrics.tmAscent + metrics.tmDescent + metrics.tmInternalLeading) + 1) / 2;
  dc.SetTextColor(GetSysColor(m_bCaptionActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  dc.SetBkMode(TRANSPARENT);
  dc.ExtTextOut(textRect.left + 2, textRect.top + offset, ETO_CLIPPED, &textRect, m_Title, nullptr);
  if (oldFont) dc.SelectObject(oldFont);
  CRect button = GetCloseButtonRect();
  DrawFrameControl(dc.GetSafeHdc(), &button, DFC_CAPTION, DFCS_CAPTIONCLOSE | (pushed ? DFCS_PUSHED : 0));
  dc.RestoreDC(saved);
}

// ---- Mouse ----

void CTextNoteBar::OnLButtonDown(UINT flags, CPoint point) {
  FocusEdit(TRUE);
  if ((m_bDockedLayout || !IsFloating()) && GetCloseButtonRect().PtInRect(point)) {
    // The flag is set just for the paint that UpdateWindow forces at once, so the button is seen
    // pushed. The bar then closes on the press, without waiting for the release.
    m_bClosePushed = true;
    InvalidateCaption();
    UpdateWindow();
    m_bClosePushed = false;
    CommitAndHide();
    // A hidden bar has nothing left to drag.
    return;
  }
  CControlBar::OnLButtonDown(flags, point);
}

LRESULT CTextNoteBar::OnNcLButtonDown(WPARAM, LPARAM lParam) {
  // The drag is left to the dock context instead of the default handling; the point arrives packed
  // in lParam, in screen coordinates.
  if (m_pDockContext) m_pDockContext->StartDrag(CPoint(static_cast<DWORD>(lParam)));
  return 0;
}

LRESULT CTextNoteBar::OnNcLButtonDblClk(WPARAM, LPARAM) {
  if (m_pDockContext) m_pDockContext->ToggleDocking();
  return 0;
}

void CTextNoteBar::OnKillFocus(CWnd* newWindow) {
  CControlBar::OnKillFocus(newWindow);
  OnFocusLeft(newWindow ? newWindow->GetSafeHwnd() : nullptr);
}

// ---- Keys ----

bool CTextNoteBar::HandleKey(UINT key, bool shift, bool control) {
  // The edit must exist, which PreTranslateMessage has checked. True means the key is used up and
  // the edit does not see it; false leaves it to the normal route.
  CTextNoteEdit& edit = *m_pEdit;
  int start = 0;
  int end = 0;
  edit.GetSel(start, end);
  CString text;
  edit.GetWindowText(text);
  const int length = text.GetLength();
  // Reads the selection afresh, because Backspace and Delete may have just widened it. TRUE lets
  // the edit undo the removal.
  auto deleteSelection = [&edit] {
    int from = 0;
    int to = 0;
    edit.GetSel(from, to);
    if (from != to) edit.ReplaceSel("", TRUE);
  };
  auto caretTo = [&edit](int at) { edit.SetSel(at, at); };
  switch (key) {
    case VK_BACK:
      // Without a selection the character before the caret is selected first, and a line break
      // counts as one. In "ab\r\ncd" with the caret at 4, the range 2 to 4 is removed.
      if (start == end && start > 0) {
        edit.SetSel(LineBreakAt(text, start - 2) ? start - 2 : CharStartBefore(text, start), start);
      }
      deleteSelection();
      return true;
    case VK_RETURN:
      if (shift || control) return false;
      edit.ReplaceSel("\r\n", TRUE);
      return true;
    case VK_ESCAPE:
      CommitAndHide();
      return true;
    case VK_LEFT:
      if (shift) return false;
      // Moves from the start of the selection and drops it; at the beginning of the text the caret
      // stays at 0.
      caretTo(LineBreakAt(text, start - 2) ? start - 2 : start > 0 ? CharStartBefore(text, start) : 0);
      return true;
    case VK_RIGHT:
      if (shift) return false;
      // Moves from the end of the selection. The test against length keeps CharEndAfter from
      // reading past the text.
      caretTo(LineBreakAt(text, end) ? end + 2 : end < length ? CharEndAfter(text, end) : length);
      return true;
    case VK_UP:
    case VK_DOWN: {
      if (shift) return false;
      // Keeps the column where the target line is long enough. In "abcdef\r\ngh" with the caret at
      // 5, Down finds the next line at 8 and its length 2, so the caret goes to 8 + 2 = 10.
      const int at = key == VK_UP ? start : end;
      const int line = edit.LineFromChar(at);
      const int column = at - edit.LineIndex(line);
      const int target = key == VK_UP ? line - 1 : line + 1;
      if (target < 0) {
        caretTo(0);
      } else if (target >= edit.GetLineCount()) {
        caretTo(length);
      } else {
        const int first = edit.LineIndex(target);
        // LineLength takes a character position, not a line number, which is why first is passed.
        caretTo(first + std::min(column, edit.LineLength(first)));
      }
      return true;
    }
    case VK_INSERT:
      if (control) {
        edit.Copy();
      } else if (shift) {
        edit.Paste();
      }
      // Insert is used up even without a modifier, when it does nothing.
      return true;
    case VK_DELETE:
      if (shift) {
        edit.Cut();
        return true;
      }
      if (start == end && start < length) {
        edit.SetSel(start, LineBreakAt(text, start) ? start + 2 : CharEndAfter(text, start));
      }
      deleteSelection();
      return true;
    case 'C':
    case 'X':
    case 'V':
    case 'Z':
      // Without Ctrl these are ordinary letters and must reach the edit to be typed.
      if (!control) return false;
      if (key == 'C') edit.Copy();
      if (key == 'X') edit.Cut();
      if (key == 'V') edit.Paste();
      if (key == 'Z' && edit.CanUndo()) edit.Undo();
      return true;
    default: return false;
  }
}

BOOL CTextNoteBar::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && m_pEdit && m_pEdit->m_hWnd) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // Taken before the key acts, to tell a first change from a later one. Ordinary typing gets
    // false from HandleKey and so is not committed here but when the focus leaves, the bar moves
    // or it is closed.
    const BOOL wasModified = m_pEdit->GetModify();
    if (HandleKey(static_cast<UINT>(msg->wParam), shift, control)) {
      // The first change of a note is written at once; the edit stays
      // marked so that the next occasion writes again.
      if (!wasModified && m_pEdit && m_pEdit->m_hWnd && m_pEdit->GetModify()) {
        CommitNote();
        if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->SetModify(TRUE);
      }
      return TRUE;
    }
  }
  return CControlBar::PreTranslateMessage(msg);
}

// ---- Closing ----

void CTextNoteBar::OnDestroy() {
  // Taken before m_bShown is cleared below; otherwise the saved place would describe a hidden bar.
  m_Placement.shown = m_bShown;
  if (!m_Placement.Save() && !g_placementWriteReported) {
    g_placementWriteReported = true;
    ShowPrompt(LoadText(IDS_TEXT_NOTE_PLACE_NOT_SAVED), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
  }
  if (m_pEdit) {
    // Gone before the bar's own window: its focus no longer counts.
    m_pEdit->m_pBar = nullptr;
    if (m_pEdit->m_hWnd) m_pEdit->DestroyWindow();
    m_pEdit.reset();
  }
  m_pEditAccessor.reset();
  m_bCreated = FALSE;
  m_bShown = FALSE;
  CControlBar::OnDestroy();
}
