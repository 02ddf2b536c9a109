// Buttons: checking, radio groups, pressing with mouse and space bar, painting and owner drawing.
#include "platform/ui/controls/ButtonControl.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"

// Runs a button window by turning its messages into check, pushed and focus state and painting
// from that state. Mouse and space bar presses both go through SetPushed, which redraws, and end
// in Clicked, which updates automatic buttons and then notifies the parent. Check changes travel
// as BM_SETCHECK messages back into Handle, so one place normalises the value and redraws. Paint
// only reads the state, and hands owner-drawn buttons on before drawing anything itself.
CButtonControl::CButtonControl(HWND window) : CControlState(window) {}

// Button types are numbers, not flags, so they are compared whole: BS_AUTORADIOBUTTON is 9 and
// BS_AUTOCHECKBOX is 3, which share a bit.
bool CButtonControl::IsRadio() const { return Kind() == BS_RADIOBUTTON || Kind() == BS_AUTORADIOBUTTON; }

bool CButtonControl::IsCheckable() const {
  switch (Kind()) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE: return true;
    default: return false;
  }
}

// The early return keeps repeated key-downs and mouse moves inside the button from causing a
// redraw each time.
void CButtonControl::SetPushed(bool pushed) {
  if (m_pushed == pushed) return;
  m_pushed = pushed;
  Redraw();
}

// With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A, then forward: A
// and B are unchecked if they are checked radios, C is skipped and D ends the walk. Without any
// WS_GROUP before it, the walk starts at the first sibling.
void CButtonControl::UncheckGroupSiblings() {
  // The group runs from the nearest sibling at or before this button with
  // WS_GROUP up to the next one with WS_GROUP.
  HWND first = m_hwnd;
  while (!(GetWindowLongPtr(first, GWL_STYLE) & WS_GROUP)) {
    HWND previous = GetWindow(first, GW_HWNDPREV);
    if (!previous) break;
    first = previous;
  }
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
    // The first window may carry WS_GROUP itself, so only a later one ends the group.
    if (h != first && (GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP)) break;
    if (h == m_hwnd) continue;
    // The cast gives null for siblings that are not buttons of this class, so labels or edits
    // inside the group are passed over.
    auto other = std::dynamic_pointer_cast<CButtonControl>(AfxControlState(h));
    if (other && other->IsRadio() && other->m_check != BST_UNCHECKED) SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void CButtonControl::Clicked() {
  switch (Kind()) {
    case BS_AUTOCHECKBOX: SendMessage(m_hwnd, BM_SETCHECK, m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0); break;
    // Cycles unchecked 0, checked 1, indeterminate 2, then back to 0.
    case BS_AUTO3STATE: SendMessage(m_hwnd, BM_SETCHECK, (m_check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
      SendMessage(m_hwnd, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroupSiblings();
      break;
    default: break;
  }
  // The messages sent above can run code that destroys the window, so it is checked again before
  // the parent is told.
  if (Alive()) Notify(BN_CLICKED);
}

void CButtonControl::Paint(HDC dc) {
  const RECT rc = Client();
  const DWORD kind = Kind();
  if (kind == BS_OWNERDRAW) {
    // The flags add up, so a pushed button with focus reports ODS_SELECTED and ODS_FOCUS together.
    UINT state = 0;
    if (m_pushed) state |= ODS_SELECTED;
    if (m_focus) state |= ODS_FOCUS;
    if (!Enabled()) state |= ODS_DISABLED;
    DRAWITEMSTRUCT item{ODT_BUTTON, Id(), 0, ODA_DRAWENTIRE, state, m_hwnd, dc, rc, 0};
    SendDrawItem(item);
    return;
  }
  CDC* cdc = CDC::FromHandle(dc);
  // BS_PUSHLIKE gives check boxes and radio buttons the push button look, which is why the checked
  // state also counts as down further on.
  const bool push = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || (Style() & BS_PUSHLIKE);
  FillRect(dc, &rc, ColorBrush(push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE));
  if (!Enabled()) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const CString text = AfxGetWindowText(m_hwnd);
  HGDIOBJ oldFont = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  RECT textRect = rc;
  if (kind == BS_GROUPBOX) {
    // The frame starts half a line down so that its top edge runs behind the middle of the
    // caption: a line height of 16 puts it at 8.
    const int half = LineHeight() / 2;
    RECT frame{rc.left, rc.top + half, rc.right, rc.bottom};
    cdc->Draw3dRect(&frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (!text.IsEmpty()) {
      const SIZE size = Measure(text, text.GetLength());
      // The label is 4 pixels wider than the text, which starts 2 pixels in. Filling it first
      // wipes out the frame line behind the caption.
      RECT label{rc.left + 8, rc.top, rc.left + 8 + size.cx + 4, rc.top + size.cy};
      FillRect(dc, &label, ColorBrush(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE));
      textRect = RECT{label.left + 2, label.top, label.right, label.bottom};
      DrawText(dc, text, text.GetLength(), &textRect, DT_LEFT | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
    return;
  }
  if (push) {
    const bool down = m_pushed || (IsCheckable() && m_check == BST_CHECKED);
    RECT face = rc;
    if (kind == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&face, -1, -1);
    }
    cdc->Draw3dRect(&face, GetSysColor(down ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                    GetSysColor(down ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
    if (down) OffsetRect(&textRect, 1, 1);
  } else {
    // The check box or radio circle sits at the left, 13 pixels square.
    const int box = 13;
    // Centres the box vertically: a client height of 21 gives top 4 and bottom 17.
    const int top = (rc.bottom - box) / 2;
    RECT mark{rc.left, top, rc.left + box, top + box};
    HBRUSH well = GetSysColorBrush(m_pushed ? COLOR_BTNFACE : COLOR_WINDOW);
    if (IsRadio()) {
      // A radio button is told from a check box by its round well and dot.
      HGDIOBJ oldPen = SelectObject(dc, CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
      HGDIOBJ oldBrush = SelectObject(dc, well);
      Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
      if (m_check != BST_UNCHECKED) {
        SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
        // SelectObject returns the pen it replaces, here the shadow pen, which can be deleted once
        // it is no longer selected. The last pen goes the same way when oldPen is put back below.
        DeleteObject(SelectObject(dc, CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT))));
        // An inset of 4 on each side of the 13 pixel square leaves a 5 pixel dot.
        Ellipse(dc, mark.left + 4, mark.top + 4, mark.right - 4, mark.bottom - 4);
      }
      SelectObject(dc, oldBrush);
      DeleteObject(SelectObject(dc, oldPen));
    } else {
      FillRect(dc, &mark, well);
      FrameRect(dc, &mark, GetSysColorBrush(COLOR_BTNSHADOW));
      if (m_check == BST_INDETERMINATE) {
        RECT inner = mark;
        InflateRect(&inner, -3, -3);
        FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNSHADOW));
      } else if (m_check != BST_UNCHECKED) {
        // A tick, two pixels thick: the mark users read as "on".
        HGDIOBJ oldPen = SelectObject(dc, CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT)));
        // The second pass draws the same three points one pixel lower, which thickens the line.
        for (int thick = 0; thick < 2; ++thick) {
          const POINT tick[] = {{mark.left + 3, mark.top + 5 + thick},
                                {mark.left + 5, mark.top + 7 + thick},
                                {mark.left + 10, mark.top + 2 + thick}};
          Polyline(dc, tick, 3);
        }
        DeleteObject(SelectObject(dc, oldPen));
      }
    }
    textRect.left = mark.right + 4;
  }
  // An image is drawn only if its handle, stored type and style bit agree; otherwise the text is
  // drawn. Centring uses textRect, so the image follows the one pixel shift of a pressed button: 0
  // to 100 puts a 32 pixel icon at 34, and 1 to 101 puts it at 35.
  if (m_image && m_imageType == IMAGE_ICON && (Style() & BS_ICON)) {
    const auto icon = static_cast<HICON>(m_image);
    const SIZE size = AfxControlIconSize(icon);
    AfxDrawControlIcon(dc, (textRect.left + textRect.right - size.cx) / 2, (textRect.top + textRect.bottom - size.cy) / 2,
                       icon);
  } else if (m_image && m_imageType == IMAGE_BITMAP && (Style() & BS_BITMAP)) {
    BITMAP bm{};
    if (GetObject(m_image, sizeof(bm), &bm)) {
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, m_image);
      BitBlt(dc, (textRect.left + textRect.right - bm.bmWidth) / 2, (textRect.top + textRect.bottom - bm.bmHeight) / 2,
             bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
      // The bitmap must leave the memory DC before that DC is deleted, as it belongs to whoever
      // set it and is used again at the next paint.
      SelectObject(source, old);
      DeleteDC(source);
    }
  } else {
    UINT format = DT_SINGLELINE | DT_VCENTER;
    format |= push ? DT_CENTER : DT_LEFT;
    DrawText(dc, text, text.GetLength(), &textRect, format);
  }
  if (m_focus && push) {
    RECT focus = rc;
    InflateRect(&focus, -4, -4);
    cdc->DrawFocusRect(&focus);
  }
  SelectObject(dc, oldFont);
}

LRESULT CButtonControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK: return IsCheckable() ? m_check : BST_UNCHECKED;
    case BM_SETCHECK: {
      if (!IsCheckable()) return 0;
      UINT check = static_cast<UINT>(wParam);
      // Only three-state buttons keep the indeterminate state.
      if (check == BST_INDETERMINATE && Kind() != BS_3STATE && Kind() != BS_AUTO3STATE) check = BST_CHECKED;
      // The value is unsigned here, so both 7 and a passed -1 end up as BST_CHECKED.
      if (check > BST_INDETERMINATE) check = BST_CHECKED;
      if (check != m_check) {
        m_check = check;
        Redraw();
      }
      return 0;
    }
    case BM_GETSTATE: {
      // The check value fills the low two bits and the flags sit above it: checked 1, pushed 4 and
      // focused 8 give 13.
      LRESULT state = IsCheckable() ? m_check : 0;
      if (m_pushed) state |= BST_PUSHED;
      if (m_focus) state |= BST_FOCUS;
      return state;
    }
    case BM_SETSTATE: SetPushed(wParam != 0); return 0;
    case BM_SETSTYLE: {
      const auto style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
      // Only the low 16 bits, the button's own styles, are replaced; window styles such as
      // WS_VISIBLE and WS_GROUP stay. For example 0x50010003 with 9 becomes 0x50010009.
      SetWindowLongPtr(m_hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & 0xFFFF0000u) | (wParam & 0xFFFF)));
      if (lParam) Redraw();
      return 0;
    }
    case BM_CLICK:
      if (!Enabled() || !IsWindowVisible(m_hwnd)) return 0;
      // The button is released again before Clicked, so a parent that asks for the state during
      // BN_CLICKED does not see it pushed.
      SetPushed(true);
      SetPushed(false);
      Clicked();
      return 0;
    case BM_SETIMAGE: {
      const auto type = static_cast<UINT>(wParam);
      if (type != IMAGE_BITMAP && type != IMAGE_ICON) return 0;
      // Bitmap and icon share one slot. The old handle is returned only if it has the type being
      // set, so a caller never gets an icon back as a bitmap.
      HANDLE previous = m_imageType == type ? m_image : nullptr;
      m_image = reinterpret_cast<HANDLE>(lParam);
      m_imageType = type;
      Redraw();
      return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE: return m_imageType == static_cast<UINT>(wParam) ? reinterpret_cast<LRESULT>(m_image) : 0;
    case WM_GETDLGCODE:
      switch (Kind()) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case WM_SETTEXT: {
      // The default procedure stores the text first, because Paint reads it back from the window.
      const LRESULT result = DefWindowProc(m_hwnd, message, wParam, lParam);
      Redraw();
      return result;
    }
    case WM_LBUTTONDBLCLK:
      // Radio and owner-drawn buttons (and any with BS_NOTIFY) report the
      // double click; the others take it as a second press.
      if (IsRadio() || Kind() == BS_OWNERDRAW || (Style() & BS_NOTIFY)) {
        // No tracking starts here, so the button-up that follows is ignored and gives no extra
        // click.
        Notify(BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (Kind() == BS_GROUPBOX) return 0;
      // Capture keeps mouse messages coming after the pointer leaves the button, so the release is
      // seen wherever it happens.
      SetCapture(m_hwnd);
      m_tracking = true;
      SetFocus(m_hwnd);
      SetPushed(true);
      return 0;
    case WM_MOUSEMOVE:
      if (m_tracking && GetCapture() == m_hwnd) {
        // Under capture the pointer can be left of or above the client area. The signed cast keeps
        // 0xFFFB as -5 instead of 65531.
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const RECT rc = Client();
        SetPushed(PtInRect(&rc, p) != FALSE);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!m_tracking) return 0;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler then
      // finds nothing to cancel.
      m_tracking = false;
      // Must be read before SetPushed clears it. It is false when the last move was outside, and
      // then the release does not click.
      const bool inside = m_pushed;
      SetPushed(false);
      if (GetCapture() == m_hwnd) ReleaseCapture();
      if (inside && Alive()) Clicked();
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing capture to another window cancels the press without a click.
      if (m_tracking && reinterpret_cast<HWND>(lParam) != m_hwnd) {
        m_tracking = false;
        SetPushed(false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && Kind() != BS_GROUPBOX) {
        m_spaceDown = true;
        SetPushed(true);
      }
      return 0;
    case WM_KEYUP:
      // A space released here counts only if it was also pressed here; focus loss clears
      // m_spaceDown, so a key held across a focus change does not click.
      if (wParam == VK_SPACE && m_spaceDown) {
        m_spaceDown = false;
        SetPushed(false);
        Clicked();
      }
      return 0;
    case WM_SETFOCUS:
      m_focus = true;
      Redraw();
      if (Style() & BS_NOTIFY) Notify(BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      m_focus = false;
      m_spaceDown = false;
      // A press held by the mouse stays, since the button-up or the capture change will end it.
      if (m_pushed && !m_tracking) SetPushed(false);
      Redraw();
      if (Style() & BS_NOTIFY) Notify(BN_KILLFOCUS);
      return 0;
    default: return CControlState::Handle(message, wParam, lParam);
  }
}
