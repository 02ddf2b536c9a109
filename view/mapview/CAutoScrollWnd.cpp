// The middle-button auto-scroll window: its creation under the pointer, the
// 10 ms step that scrolls its owner, and its closing.
#include "view/mapview/CAutoScrollWnd.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CPreviewView.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

// Scrolls an owner window from a popup that owns itself. Create either leaves the window captured
// and ticking or deletes the object; each timer tick then turns the pointer's offset from the
// stored anchor into a step, hands it to the owner and sets a matching cursor. Mouse buttons, keys
// and loss of focus all end in DestroyWindow, whose OnDestroy undoes the capture, the timer and
// the pointer shift before PostNcDestroy frees the object.
BEGIN_MESSAGE_MAP(CAutoScrollWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_MBUTTONDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

// Below this many pixels from the anchor an axis does not move.
constexpr int kDeadZone = 5;
// Integer division drops the fraction, so an offset of 5 to 7 pixels passes the dead zone yet
// still gives a step of 0; 8 gives 1 and 40 gives 5.
constexpr int kSpeedDivisor = 8;

}  // namespace

BOOL CAutoScrollWnd::Create(CWnd* owner, BOOL vertical, BOOL horizontal) {
  m_pOwner = owner;
  m_hOwner = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
  if (vertical) m_bNoVertical = FALSE;
  if (horizontal) m_bNoHorizontal = FALSE;
  if ((m_bNoVertical && m_bNoHorizontal) || !OwnerAlive()) {
    delete this;
    return FALSE;
  }
  m_bmpArrows.LoadBitmap(IDB_AUTOSCROLL);
  LPCSTR windowClass = AfxRegisterWndClass(CS_SAVEBITS);
  if (!CreateEx(WS_EX_TOOLWINDOW, windowClass, "", WS_POPUP | WS_CLIPSIBLINGS, 0, 0, 1, 1, nullptr, nullptr)) {
    // A window that never came to be is not destroyed either, so nothing
    // else would free the object.
    delete this;
    return FALSE;
  }
  CRgn shape;
  // The system owns the region once SetWindowRgn takes it, so Detach keeps the CRgn destructor
  // from deleting it.
  if (shape.CreateEllipticRgn(2, 2, 29, 29)) SetWindowRgn(static_cast<HRGN>(shape.Detach()), FALSE);

  CPoint pointer;
  ::GetCursorPos(&pointer);
  // The shifted pointer position becomes both the anchor and the window's top left corner: a press
  // at (200, 100) puts both at (185, 85), and the 30-pixel window is centred on the press. A tick
  // before the pointer moves sees an offset of zero.
  pointer.Offset(-kPointerShift, -kPointerShift);
  ::SetCursorPos(pointer.x, pointer.y);
  m_ptAnchor = pointer;
  // Kept in the owner's client coordinates, because OnTimer converts the pointer the same way
  // before subtracting.
  m_pOwner->ScreenToClient(&m_ptAnchor);

  CRect place(m_ptAnchor, CSize(kSize, kSize));
  m_pOwner->ClientToScreen(&place);
  MoveWindow(place.left, place.top, place.Width(), place.Height(), FALSE);
  ShowWindow(SW_SHOW);
  SetCapture();
  m_nTimer = SetTimer(kTimerId, kTimerPeriod);
  m_nImageX = m_bNoVertical ? kImageSize : (m_bNoHorizontal ? 2 * kImageSize : 0);
  return TRUE;
}

// Offsets (40, -20) give a step of (5, -2) and the up-right cursor; with noVertical the same
// offsets give (5, 0) and the right cursor.
CAutoScrollWnd::CStep CAutoScrollWnd::ComputeStep(int dx, int dy, BOOL noHorizontal, BOOL noVertical) {
  if (std::abs(dx) < kDeadZone || noHorizontal) dx = 0;
  if (std::abs(dy) < kDeadZone || noVertical) dy = 0;
  CStep step;
  step.sx = dx / kSpeedDivisor;
  step.sy = dy / kSpeedDivisor;
  if (step.sx == 0 && step.sy == 0) {
    step.cursorId = noVertical ? IDC_AUTOSCROLL_REST_HORZ
                               : (noHorizontal ? IDC_AUTOSCROLL_REST_VERT : IDC_AUTOSCROLL_REST_BOTH);
  } else if (step.sy == 0) {
    step.cursorId = step.sx > 0 ? IDC_AUTOSCROLL_RIGHT : IDC_AUTOSCROLL_LEFT;
  } else if (step.sx == 0) {
    step.cursorId = step.sy > 0 ? IDC_AUTOSCROLL_DOWN : IDC_AUTOSCROLL_UP;
  } else if (step.sy < 0) {
    step.cursorId = step.sx < 0 ? IDC_AUTOSCROLL_UP_LEFT : IDC_AUTOSCROLL_UP_RIGHT;
  } else {
    step.cursorId = step.sx < 0 ? IDC_AUTOSCROLL_DOWN_LEFT : IDC_AUTOSCROLL_DOWN_RIGHT;
  }
  return step;
}

void CAutoScrollWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.Width() <= 25 || client.Height() <= 25 || m_bmpArrows.GetSafeHandle() == nullptr) return;
  CDC images;
  if (!images.CreateCompatibleDC(&dc)) return;
  CBitmap* old = images.SelectObject(&m_bmpArrows);
  const int x = client.left + std::max((client.Width() - kImageSize) / 2, 1);
  const int y = client.top + std::max((client.Height() - kImageSize) / 2, 1);
  dc.BitBlt(x, y, kImageSize, kImageSize, &images, m_nImageX, 0, SRCCOPY);
  images.SelectObject(old);
}

void CAutoScrollWnd::OnTimer(UINT_PTR id) {
  if (id != kTimerId) {
    Default();
    return;
  }
  if (!OwnerAlive()) {
    // DestroyWindow ends in delete this, so no member may be touched after it.
    DestroyWindow();
    return;
  }
  CPoint pointer;
  ::GetCursorPos(&pointer);
  m_pOwner->ScreenToClient(&pointer);
  const CStep step = ComputeStep(pointer.x - m_ptAnchor.x, pointer.y - m_ptAnchor.y, m_bNoHorizontal, m_bNoVertical);
  ScrollOwner(step.sx, step.sy);
  ::SetCursor(AfxLoadCursor(step.cursorId));
}

void CAutoScrollWnd::ScrollOwner(int sx, int sy) {
  if (auto* view = dynamic_cast<CPlexarView*>(m_pOwner)) {
    view->AutoScrollBy(sx, sy);
    return;
  }
  if (auto* preview = dynamic_cast<CPreviewView*>(m_pOwner)) {
    const int oldX = preview->GetScrollPos(SB_HORZ);
    const int oldY = preview->GetScrollPos(SB_VERT);
    // The inner max keeps the upper bound at 0 or more, since std::clamp is undefined when its
    // bounds are crossed.
    const int newX = std::clamp(oldX + sx, 0, std::max(0, preview->GetScrollLimit(SB_HORZ)));
    const int newY = std::clamp(oldY + sy, 0, std::max(0, preview->GetScrollLimit(SB_VERT)));
    if (newX == oldX && newY == oldY) return;
    if (newX != oldX) preview->SetScrollPos(SB_HORZ, newX, TRUE);
    if (newY != oldY) preview->SetScrollPos(SB_VERT, newY, TRUE);
    // A larger position moves the content the other way: going from 100 to 105 shifts the picture
    // by -5.
    preview->ScrollWindow(oldX - newX, oldY - newY);
    preview->Invalidate(FALSE);
    return;
  }
  if (auto* rows = dynamic_cast<IAutoScrollRows*>(m_pOwner)) {
    if (sy != 0) rows->ScrollStep(0, sy);
  }
}

// The pointer is moved back by the shift from wherever it is now, so the user's own movement is
// kept.
void CAutoScrollWnd::OnDestroy() {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_nTimer != 0) {
    KillTimer(m_nTimer);
    m_nTimer = 0;
  }
  ::SetCursor(nullptr);
  CPoint pointer;
  ::GetCursorPos(&pointer);
  ::SetCursorPos(pointer.x + kPointerShift, pointer.y + kPointerShift);
  CWnd::OnDestroy();
  if (OwnerAlive()) {
    if (auto* view = dynamic_cast<CPlexarView*>(m_pOwner)) view->UpdateScrollBars();
    m_pOwner->Invalidate(TRUE);
  }
}

void CAutoScrollWnd::OnMButtonDown(UINT, CPoint) { DestroyWindow(); }
void CAutoScrollWnd::OnLButtonDown(UINT, CPoint) { DestroyWindow(); }
void CAutoScrollWnd::OnRButtonDown(UINT, CPoint) { DestroyWindow(); }
void CAutoScrollWnd::OnKeyDown(UINT, UINT, UINT) { DestroyWindow(); }
void CAutoScrollWnd::OnKillFocus(CWnd*) { DestroyWindow(); }

void CAutoScrollWnd::PostNcDestroy() { delete this; }

BOOL StartAutoScroll(CWnd* owner, BOOL vertical, BOOL horizontal) {
  auto* window = new CAutoScrollWnd;
  return window->Create(owner, vertical, horizontal);
}
