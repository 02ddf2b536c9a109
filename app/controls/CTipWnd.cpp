/*
 * Shows a text in a small popup near a screen point after a delay. ShowTip shortens and measures
 * the text, works out the corner and starts a timer; OnTimer then places and shows the window, and
 * OnPaint draws from the text and rectangles that ShowTip stored. Create must have made the window
 * before ShowTip, since the timer belongs to it. Hide stops the timer and empties the text, and
 * RelayEvent calls it on key and button presses.
 */
#include "app/controls/CTipWnd.h"

#include <algorithm>

#include "platform/base/CodePage.h"
#include "platform/base/ResourceException.h"
#include "platform/gdi/CMeasuringDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/WindowApi.h"

namespace {

constexpr char kClassName[] = "PlexarTipWnd";

void RegisterTipClass() {
  WNDCLASS existing{};
  // Each constructor comes through here, so a class that is already registered is left alone.
  if (GetClassInfo(nullptr, kClassName, &existing)) return;
  WNDCLASS tipClass{};
  tipClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  tipClass.lpfnWndProc = DefWindowProc;
  // Windows expects a system colour used as a class brush to be given as its index plus one.
  tipClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  tipClass.lpszClassName = kClassName;
  if (!RegisterClass(&tipClass)) AfxThrowResourceException();
}

// How many bytes of text to take: at most limit, stepping over whole
// double-byte characters so that none is cut in two.
int CutLength(const CString& text, int limit) {
  const int length = text.GetLength();
  int taken = 0;
  while (taken < length) {
    const int step = IsDBCSLeadByte(static_cast<BYTE>(text[taken])) && taken + 1 < length ? 2 : 1;
    // With a limit of 5 and a two-byte character starting at 4, 4 + 2 exceeds 5 and the cut falls
    // at 4.
    if (taken + step > limit) break;
    taken += step;
  }
  return taken;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTipWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CTipWnd::CTipWnd() : m_background(GetSysColor(COLOR_INFOBK)) {
  RegisterTipClass();
  m_font.CreatePointFont(80, "MS Sans Serif");
}

CTipWnd::~CTipWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CTipWnd::Create(CWnd* view) {
  return CreateEx(0, kClassName, "", WS_POPUP, 0, 0, 10, 10, view ? view->m_hWnd : nullptr, nullptr);
}

CString CTipWnd::MakeDisplayText(const CString& text, BOOL* multiLine) {
  const int taken = CutLength(text, kMaxChars);
  CString shown;
  BOOL lines = FALSE;
  int breaksInRow = 0;
  for (int i = 0; i < taken; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') lines = TRUE;
    const bool lineFeedNext = i + 1 < taken && text[i + 1] == '\n';
    // A "\r" at the cut counts as a break too, as its "\n" may lie just beyond. At most two breaks
    // in a row are kept: "a\r\n\r\n\r\nb" loses one.
    if (c == '\r' && (lineFeedNext || i + 1 == taken)) {
      if (breaksInRow < 2) shown += "\r\n";
      ++breaksInRow;
      if (lineFeedNext) ++i;
      continue;
    }
    shown += c;
    breaksInRow = 0;
  }
  if (text.GetLength() > taken) shown += "...";
  if (multiLine) *multiLine = lines;
  return shown;
}

void CTipWnd::ShowTip(const CString& text, POINT screenPoint, BOOL multiLine) {
  BOOL hasLines = FALSE;
  const CString shown = MakeDisplayText(text, &hasLines);
  const BOOL lines = (multiLine || hasLines) ? TRUE : FALSE;
  // Repeating the same tip at the same point leaves the running delay or the visible window
  // undisturbed.
  if (shown == m_text && lines == m_multiLine && screenPoint.x == m_lastPoint.x && screenPoint.y == m_lastPoint.y) {
    return;
  }
  // Hide empties m_text, so it has to run before the new text is stored.
  Hide();
  m_multiLine = lines;
  m_text = shown;

  CMeasuringDC measuring;
  CDC* dc = measuring.GetDC();
  int screenWidth = 1024;
  int screenHeight = 768;
  CSize size(0, 0);
  if (dc) {
    screenWidth = dc->GetDeviceCaps(HORZRES);
    screenHeight = dc->GetDeviceCaps(VERTRES);
    CFont* oldFont = dc->SelectObject(&m_font);
    if (m_multiLine) {
      CRect box(0, 0, screenWidth - screenPoint.x, 0);
      dc->DrawText(m_text, &box, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
      // The extra 4 pixels are the margin of 2 on each side that OnPaint takes off again.
      size = CSize(box.Width() + 4, box.Height() + 4);
    } else {
      const CSize extent = dc->GetTextExtent(m_text);
      size = CSize(extent.cx + 4, extent.cy + 6);
    }
    dc->SelectObject(oldFont);
  }
  m_measuredRect = CRect(0, 0, size.cx, size.cy);
  m_textRect = m_measuredRect;

  m_lastPoint = screenPoint;
  m_origin = screenPoint;
  // On a screen 1024 wide, a tip of 200 at x 900 would pass 1014, so it moves to 814.
  if (m_origin.x + size.cx >= screenWidth - 10) m_origin.x = std::max<LONG>(0, (screenWidth - 10 - size.cx));
  if (m_origin.y + size.cy >= screenHeight - 10) {
    m_origin.y = std::max<LONG>(0, (screenHeight - 10 - size.cy));
  }
  const bool onPointer = screenPoint.x > m_origin.x && screenPoint.x <= m_origin.x + size.cx &&
                         screenPoint.y > m_origin.y && screenPoint.y <= m_origin.y + size.cy;
  // Moving the tip back on both axes can put it over the pointer. It then goes left of or above
  // the point, whichever is the shorter way: for a 200 by 50 tip at (1000, 750), left is 780 and
  // above is 680, so x becomes 780.
  if (onPointer) {
    const LONG left = screenPoint.x - size.cx - 20;
    const LONG above = screenPoint.y - size.cy - 20;
    if (left < above) {
      m_origin.y = above;
    } else {
      m_origin.x = left;
    }
  }

  if (m_timerId != -1) KillTimer(static_cast<UINT_PTR>(m_timerId));
  m_timerId = static_cast<INT_PTR>(SetTimer(kShowTimer, kShowDelay));
}

void CTipWnd::Hide() {
  if (!m_hWnd) return;
  if (m_timerId != -1) KillTimer(static_cast<UINT_PTR>(m_timerId));
  if (IsWindowVisible()) ShowWindow(SW_HIDE);
  m_text.Empty();
}

void CTipWnd::RelayEvent(const MSG* msg) {
  if (!msg) return;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: Hide(); break;
    default: break;
  }
}

void CTipWnd::OnTimer(UINT_PTR id) {
  if (id != kShowTimer) return;
  // Neither this call nor SW_SHOWNA activates the tip, so the focus stays where the user is
  // working.
  SetWindowPos(&wndTop, m_origin.x + 10, m_origin.y + 10, m_measuredRect.Width(), m_measuredRect.Height(),
               SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNA);
}

void CTipWnd::OnPaint() {
  CPaintDC dc(this);
  if (m_text.IsEmpty()) return;
  CRect client;
  GetClientRect(&client);
  CBrush brush;
  brush.CreateSolidBrush(m_background);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Rectangle(client.left, client.top, client.right, client.bottom);
  dc.SelectObject(oldBrush);
  CFont* oldFont = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  if (m_multiLine) {
    CRect inner = m_textRect;
    inner.DeflateRect(2, 2);
    dc.DrawText(m_text, &inner, DT_WORDBREAK | DT_EXPANDTABS);
  } else {
    CRect line = m_textRect;
    dc.DrawText(m_text, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
  }
  dc.SelectObject(oldFont);
}
