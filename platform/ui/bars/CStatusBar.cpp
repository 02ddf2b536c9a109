// Status bar panes: layout, drawing and their update handlers.
#include "platform/ui/bars/CStatusBar.h"

#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/framework/CFrameWnd.h"

// Lays out and paints a row of text panes and keeps them current from command handlers. The shared
// state is m_panes: SetIndicators replaces it, the setters change single panes and invalidate, and
// PaneRects works out positions from it whenever they are needed. OnUpdateCmdUI offers the panes
// one at a time to a command target through CStatusCmdUI, which turns the answers into pane styles
// and text. A pane's stored width is that of its text area; margins and gaps are added during
// layout.
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {
// Space between a pane's edge and its text, and between panes.
constexpr int kPaneMargin = 3;
constexpr int kPaneGap = 2;

struct KeyIndicator {
  UINT id;
  int key;
};
// The toggle keys that OnUpdateCmdUI reads itself when no handler answers for their pane.
constexpr KeyIndicator kKeyIndicators[] = {
    {ID_INDICATOR_CAPS, VK_CAPITAL}, {ID_INDICATOR_NUM, VK_NUMLOCK}, {ID_INDICATOR_SCRL, VK_SCROLL}};

class CStatusCmdUI : public CCmdUI {
 public:
  explicit CStatusCmdUI(CStatusBar* bar) : m_bar(bar) {}
  void Enable(BOOL on) override {
    // During an update m_pOther is the bar itself. It is cleared around the base call so that the
    // bar's window is not enabled or disabled in place of the pane, then put back for the next
    // pane.
    CWnd* other = m_pOther;
    m_pOther = nullptr;
    CCmdUI::Enable(on);
    m_pOther = other;
    const int index = static_cast<int>(m_nIndex);
    const UINT style = m_bar->GetPaneStyle(index);
    // SBPS_DISABLED is what hides the text: DoPaint skips the text of such a pane but still draws
    // its edge.
    m_bar->SetPaneStyle(index, on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
  }
  void SetCheck(int check) override {
    CCmdUI::SetCheck(check);
    const int index = static_cast<int>(m_nIndex);
    const UINT style = m_bar->GetPaneStyle(index);
    // A nonzero check, the indeterminate 2 included, raises the pane's edge.
    m_bar->SetPaneStyle(index, check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
  }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
  void SetText(LPCTSTR text) override {
    // Hidden from the base call as in Enable: the text is meant for the pane, not for the bar's
    // window.
    CWnd* other = m_pOther;
    m_pOther = nullptr;
    CCmdUI::SetText(text);
    m_pOther = other;
    m_bar->SetPaneText(static_cast<int>(m_nIndex), text);
  }

 private:
  CStatusBar* m_bar;
};
}  // namespace

CStatusBar::CStatusBar() { SetBorders(0, 2, 0, 0); }

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) {
  // The CBRS_ bits and the low word describe the bar, not its window, so they are stripped here
  // while CreateBar still gets the full style separately.
  const DWORD windowStyle = style & ~CBRS_ALL & ~0xFFFFu;
  return CreateBar(nullptr, windowStyle | WS_CLIPSIBLINGS, style, parent, id);
}

// Measures with the stock font that DoPaint draws with, and puts the old font back before the
// device context goes away. Until there is a window, 16 stands in.
int CStatusBar::TextHeight() const {
  if (!m_hWnd) return 16;
  CClientDC dc(const_cast<CStatusBar*>(this));
  CGdiObject* old = dc.SelectStockObject(DEFAULT_GUI_FONT);
  const int height = static_cast<int>(dc.GetTextExtent("Ag", 2).cy);
  if (old) dc.SelectObject(old);
  return std::max(1, height);
}

int CStatusBar::TextWidth(const CString& text) const {
  // Measuring needs the window, so SetIndicators has to run after creation for its panes to be as
  // wide as their text.
  if (!m_hWnd || text.IsEmpty()) return 0;
  CClientDC dc(const_cast<CStatusBar*>(this));
  CGdiObject* old = dc.SelectStockObject(DEFAULT_GUI_FONT);
  const int width = static_cast<int>(dc.GetTextExtent(text).cx);
  if (old) dc.SelectObject(old);
  return width;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (count < 0 || (count > 0 && !ids)) return FALSE;
  // The new panes are built aside and moved in at the end. Bad arguments leave the old panes in
  // place, while an id without a string still gets an empty pane and just turns the answer to
  // FALSE.
  std::vector<Pane> panes;
  BOOL ok = TRUE;
  for (int i = 0; i < count; ++i) {
    Pane pane{ids[i], SBPS_NORMAL, 0, CString(), 0};
    if (ids[i] == ID_SEPARATOR) {
      if (i == 0) pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
    } else if (const char* text = AfxFindResourceString(ids[i])) {
      pane.text = text;
      pane.width = TextWidth(pane.text);
    } else {
      ok = FALSE;
    }
    panes.push_back(pane);
  }
  m_panes = std::move(panes);
  if (m_hWnd) Invalidate();
  return ok;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < m_panes.size(); ++i) {
    // With duplicate ids, such as several separators, the first pane is found.
    if (m_panes[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

UINT CStatusBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].id : 0;
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  if (index < 0 || index >= GetCount()) {
    id = 0;
    style = 0;
    width = 0;
    return;
  }
  const Pane& pane = m_panes[static_cast<size_t>(index)];
  id = pane.id;
  style = pane.style;
  width = pane.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount()) return;
  Pane& pane = m_panes[static_cast<size_t>(index)];
  pane.id = id;
  pane.style = style;
  pane.width = std::max(0, width);
  if (m_hWnd) Invalidate();
}

UINT CStatusBar::GetPaneStyle(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style) {
  // An unchanged style ends here, so the repeated updates from OnUpdateCmdUI cause no repaint.
  if (index < 0 || index >= GetCount() || m_panes[static_cast<size_t>(index)].style == style) return;
  m_panes[static_cast<size_t>(index)].style = style;
  if (m_hWnd) Invalidate();
}

BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL update) {
  if (index < 0 || index >= GetCount()) return FALSE;
  Pane& pane = m_panes[static_cast<size_t>(index)];
  const CString next = text ? text : "";
  if (pane.style & SBPS_OWNERDRAW) {
    // The raw pointer is stored, so what it points to must outlive the painting that reads it.
    // There is no test for equal text here, because the data behind the pointer may differ even
    // when the text does not.
    pane.data = reinterpret_cast<ULONG_PTR>(text);
    pane.text = next;
  } else {
    if (next == pane.text) return TRUE;
    pane.text = next;
  }
  if (m_hWnd && update) {
    const std::vector<CRect> rects = PaneRects();
    // New text does not change a pane's width, so repainting this one rectangle is enough.
    InvalidateRect(&rects[static_cast<size_t>(index)]);
  }
  return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
  if (index < 0 || index >= GetCount()) return CString();
  return m_panes[static_cast<size_t>(index)].text;
}

std::vector<CRect> CStatusBar::PaneRects() const {
  CRect client;
  GetClientRect(&client);
  const int top = client.top + m_cyTopBorder;
  const int bottom = client.bottom - m_cyBottomBorder;
  int fixed = 0;
  int stretchCount = 0;
  for (const Pane& pane : m_panes) {
    fixed += pane.width + 2 * kPaneMargin;
    if (pane.style & SBPS_STRETCH) ++stretchCount;
  }
  fixed += kPaneGap * std::max(0, GetCount() - 1);
  // With no side borders, a client width of 200 and panes of 0 (stretching) and 30, fixed is 6 +
  // 36 + 2 = 44 and spare is 156. The panes then span 0 to 162 and 164 to 200. In a window that is
  // too narrow spare is 0 and the panes run past the right edge.
  const int spare = std::max(0, client.Width() - m_cxLeftBorder - m_cxRightBorder - fixed);
  std::vector<CRect> rects;
  int x = client.left + m_cxLeftBorder;
  bool stretched = false;
  for (const Pane& pane : m_panes) {
    int width = pane.width + 2 * kPaneMargin;
    // Only the first stretching pane takes the spare room.
    if ((pane.style & SBPS_STRETCH) && !stretched) {
      width += spare;
      stretched = true;
    }
    rects.emplace_back(x, top, x + width, bottom);
    x += width + kPaneGap;
  }
  return rects;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const {
  if (!rect) return;
  if (index < 0 || index >= GetCount()) {
    *rect = CRect(0, 0, 0, 0);
    return;
  }
  *rect = PaneRects()[static_cast<size_t>(index)];
}

CSize CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  const int height = m_cyTopBorder + TextHeight() + 2 * kPaneMargin + m_cyBottomBorder;
  int width = m_cxLeftBorder + m_cxRightBorder;
  for (const Pane& pane : m_panes) width += pane.width + 2 * kPaneMargin + kPaneGap;
  // A stretched bar asks for as much width as there is, whatever its panes add up to.
  if (stretch && horz) width = 32767;
  return CSize(width, height);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
  CStatusCmdUI state(this);
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = m_panes[static_cast<size_t>(i)].id;
    // Panes stay as they are unless a handler speaks for them.
    const BOOL answered = state.DoUpdate(target, FALSE);
    if (answered) continue;
    for (const KeyIndicator& indicator : kKeyIndicators) {
      // The low bit of GetKeyState is the toggle state, so with Caps Lock on the pane is enabled
      // and shows its text, and with it off the text disappears.
      if (indicator.id == state.m_nID) state.Enable((::GetKeyState(indicator.key) & 1) != 0);
    }
  }
}

void CStatusBar::DrawItem(LPDRAWITEMSTRUCT) {}

void CStatusBar::DoPaint(CDC* dc) {
  const std::vector<CRect> rects = PaneRects();
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  CGdiObject* oldFont = dc->SelectStockObject(DEFAULT_GUI_FONT);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < GetCount(); ++i) {
    const Pane& pane = m_panes[static_cast<size_t>(i)];
    const CRect& rect = rects[static_cast<size_t>(i)];
    if (!(pane.style & SBPS_NOBORDERS)) {
      if (pane.style & SBPS_POPOUT) {
        // Light at the top left makes the pane look raised; the swapped colours below make it look
        // sunken.
        dc->Draw3dRect(&rect, light, shadow);
      } else {
        dc->Draw3dRect(&rect, shadow, light);
      }
    }
    CRect inside = rect;
    inside.DeflateRect(1, 1);
    // Tested before SBPS_DISABLED, so an owner-drawn pane reaches DrawItem even while it is
    // disabled.
    if (pane.style & SBPS_OWNERDRAW) {
      DRAWITEMSTRUCT item{};
      item.CtlID = static_cast<UINT>(GetDlgCtrlID());
      item.itemID = static_cast<UINT>(i);
      item.itemAction = ODA_DRAWENTIRE;
      item.hwndItem = m_hWnd;
      item.hDC = dc->GetSafeHdc();
      item.rcItem = inside;
      item.itemData = pane.data;
      DrawItem(&item);
      continue;
    }
    if (pane.style & SBPS_DISABLED) continue;
    CRect text = rect;
    text.DeflateRect(kPaneMargin, 0);
    dc->DrawText(pane.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (oldFont) dc->SelectObject(oldFont);
}
