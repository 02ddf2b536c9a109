// The rich-edit control's view: layout on demand, scrolling, the caret, painting and resize requests.
#include <QImage>
#include <algorithm>

#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/richedit/RichEditLayout.h"
#include "platform/ui/richedit/RichEditState.h"

namespace ui::richedit {

// Maps the laid-out text to the window: builds the layout, keeps the scroll offset, places the
// caret, paints, and asks the parent for a fitting height. The formatting rectangle is the client
// area unless one was set, and Layout rebuilds its lines only when m_layoutDirty is set. ToClient
// and ToLayout convert between text and window coordinates using that rectangle's origin and the
// scroll offset. Code that changes the text or the wrapping width must set the dirty flag first,
// or scrolling, caret and painting work from old lines.
RECT CRichEditState::FormatRect() const {
  if (m_hasFormatRect) return m_formatRect;
  RECT client{0, 0, 0, 0};
  GetClientRect(m_hwnd, &client);
  return client;
}

const CRichEditLayout& CRichEditState::Layout() {
  if (m_layoutDirty) {
    const RECT format = FormatRect();
    // -1 stands for no wrapping. A line width above 1 is in twips, 1440 to the inch, and becomes
    // pixels at 96 to the inch: 2880 gives 192.
    int wrap = -1;
    if (m_lineWidth == 0) wrap = std::max(1, static_cast<int>(format.right - format.left));
    else if (m_lineWidth > 1) wrap = std::max(1, MulDiv(m_lineWidth, 96, 1440));
    m_layout->Build(m_document, m_insertFormat, wrap);
    m_layoutDirty = false;
  }
  return *m_layout;
}

// With the rectangle's left at 4 and a scroll of 10, layout x 30 lands at 24; ToLayout turns 24
// back into 30.
POINT CRichEditState::ToClient(POINT p) const {
  const RECT format = FormatRect();
  return POINT{p.x + format.left - m_scrollX, p.y + format.top - m_scrollY};
}

POINT CRichEditState::ToLayout(POINT p) const {
  const RECT format = FormatRect();
  return POINT{p.x - format.left + m_scrollX, p.y - format.top + m_scrollY};
}

void CRichEditState::Invalidate() {
  // No erase is asked for, as Paint fills the whole surface itself.
  if (m_redraw && IsWindow(m_hwnd)) InvalidateRect(m_hwnd, nullptr, FALSE);
}

int CRichEditState::FirstVisibleLine() {
  const auto& lines = Layout().Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].top + std::max(1, lines[i].height) > m_scrollY) return static_cast<int>(i);
  }
  return lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
}

int CRichEditState::PageLines() {
  const auto& lines = Layout().Lines();
  const int lineHeight = std::max(1, lines.empty() ? 1 : lines.front().height);
  const RECT format = FormatRect();
  return std::max(1, static_cast<int>(format.bottom - format.top) / lineHeight);
}

void CRichEditState::ScrollToLine(int line) {
  const auto& lines = Layout().Lines();
  if (lines.empty()) return;
  line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
  const int top = lines[static_cast<std::size_t>(line)].top;
  if (top == m_scrollY) return;
  m_scrollY = top;
  Invalidate();
  UpdateCaret();
}

void CRichEditState::ScrollToCaret() {
  const RECT format = FormatRect();
  const int width = format.right - format.left;
  const int height = format.bottom - format.top;
  if (width <= 0 || height <= 0) return;
  int lineHeight = 0;
  const POINT caret = Layout().PointFromPosition(m_active, &lineHeight);
  int scrollX = m_scrollX;
  int scrollY = m_scrollY;
  // Scrolls just far enough: for a 20-pixel line at 95 in a view 100 high, the offset goes from 0
  // to 15.
  if (caret.y < scrollY) scrollY = caret.y;
  else if (caret.y + lineHeight > scrollY + height) scrollY = std::max(0, caret.y + lineHeight - height);
  // Sideways it jumps further, so typing does not scroll at each character: in an unscrolled view
  // 300 wide, a caret at 310 gives an offset of 110 and stands two thirds across.
  if (caret.x < scrollX) scrollX = std::max(0, caret.x - width / 3);
  else if (caret.x >= scrollX + width) scrollX = caret.x - width * 2 / 3;
  if (scrollX != m_scrollX || scrollY != m_scrollY) {
    m_scrollX = scrollX;
    m_scrollY = scrollY;
    Invalidate();
  }
}

void CRichEditState::KeepScrollInRange() {
  const RECT format = FormatRect();
  const int width = format.right - format.left;
  const int height = format.bottom - format.top;
  if (width <= 0 || height <= 0) return;
  const int scrollX = std::clamp(m_scrollX, 0, std::max(0, Layout().Width() - width));
  // Text 500 high in a view of 200 allows offsets from 0 to 300; text that fits allows only 0.
  const int scrollY = std::clamp(m_scrollY, 0, std::max(0, Layout().Height() - height));
  if (scrollX == m_scrollX && scrollY == m_scrollY) return;
  m_scrollX = scrollX;
  m_scrollY = scrollY;
  Invalidate();
}

void CRichEditState::UpdateCaret() {
  if (!m_focused || !IsWindow(m_hwnd)) return;
  int lineHeight = 0;
  const POINT p = ToClient(Layout().PointFromPosition(m_active, &lineHeight));
  // Made anew each time because its height follows the line. A new caret stays hidden until
  // ShowCaret, so a selected range shows none.
  CreateCaret(m_hwnd, nullptr, 1, std::max(1, lineHeight));
  SetCaretPos(p.x, p.y);
  if (SelMin() == SelMax()) ShowCaret(m_hwnd);
}

void CRichEditState::RequestResize(bool force) {
  const RECT format = FormatRect();
  RECT client{0, 0, 0, 0};
  GetClientRect(m_hwnd, &client);
  // The insets of the formatting rectangle stay; the text's height changes.
  const int insets = (client.bottom - client.top) - (format.bottom - format.top);
  const int needed = Layout().Height() + std::max(0, insets);
  if (!force && needed == m_lastRequestedHeight) return;
  // Stored before the send, so an unforced call made while the parent answers returns early if the
  // height is the same.
  m_lastRequestedHeight = needed;
  if (!(m_eventMask & ENM_REQUESTRESIZE)) return;
  REQRESIZE request{};
  request.nmhdr = NMHDR{m_hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(m_hwnd)), EN_REQUESTRESIZE};
  request.rc = RECT{client.left, client.top, client.right, client.top + needed};
  if (HWND parent = GetParent(m_hwnd)) {
    SendMessage(parent, WM_NOTIFY, request.nmhdr.idFrom, reinterpret_cast<LPARAM>(&request));
  }
}

void CRichEditState::Paint() {
  PAINTSTRUCT ps{};
  BeginPaint(m_hwnd, &ps);
  ui::WndRecord* record = ui::Find(m_hwnd);
  if (record && record->surface && record->surface->width > 0 && record->surface->height > 0) {
    GdiSurface& surface = *record->surface;
    // The image wraps the surface's own pixels, four bytes each, so drawing needs no copy back.
    QImage image(reinterpret_cast<uchar*>(surface.pixels.data()), surface.width, surface.height, surface.width * 4,
                 QImage::Format_RGB32);
    const COLORREF background = m_useSysBackground ? GetSysColor(COLOR_WINDOW) : m_background;
    RECT client{0, 0, surface.width, surface.height};
    const bool showSelection = !m_hideSelection && (m_focused || (GetWindowLongPtr(m_hwnd, GWL_STYLE) & ES_NOHIDESEL));
    const RECT format = FormatRect();
    // The margins outside the formatting rectangle take the background.
    image.fill(QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    RECT clip{std::max<LONG>(format.left, 0), std::max<LONG>(format.top, 0), std::min(format.right, client.right),
              std::min(format.bottom, client.bottom)};
    if (clip.left < clip.right && clip.top < clip.bottom) {
      Layout().Paint(image, clip, ToClient(POINT{0, 0}), showSelection ? SelMin() : 0, showSelection ? SelMax() : 0,
                     background);
    }
  }
  EndPaint(m_hwnd, &ps);
}

}  // namespace ui::richedit
