// Combo boxes: the edit part or selection field, the list they keep their items in, dropping it down and the notifications.
#include "platform/ui/controls/ComboBoxControl.h"

#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ListBoxControl.h"

namespace {
// Runs a combo box as a parent of an optional edit window and a list window that owns the items
// and the selection. Handle translates CB_ messages into LB_ or EM_ ones, and turns keys and
// clicks into selection changes or dropping. The children report back through WM_COMMAND to
// OnChildCommand, which renames their codes to CBN_ notifications. Since an owner may destroy the
// combo while handling a notification, code that goes on afterwards checks Alive first. WM_CREATE
// must have built the children before the rest can work.
bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }
}  // namespace

CComboBoxControl::CComboBoxControl(HWND window) : CControlState(window) {}

// A simple combo has no button. Otherwise it is nearly square, though not under 12 pixels wide: a
// field of 24 gives 22, one of 10 gives 12.
int CComboBoxControl::ButtonWidth() const { return Kind() == CBS_SIMPLE ? 0 : std::max(12, m_fieldHeight - 2); }

// The list holds the one copy of the selection, and -1 means none.
int CComboBoxControl::Selected() const { return static_cast<int>(SendMessage(m_list, LB_GETCURSEL, 0, 0)); }

void CComboBoxControl::Layout() {
  const RECT rc = Client();
  m_width = rc.right;
  // The edit leaves room for the button; the clamp keeps a very narrow combo from giving it a
  // negative width.
  if (m_edit) MoveWindow(m_edit, 0, 0, std::max(0, static_cast<int>(rc.right - ButtonWidth())), m_fieldHeight, TRUE);
  if (Kind() == CBS_SIMPLE && m_list) {
    MoveWindow(m_list, 0, m_fieldHeight, rc.right, std::max(0, static_cast<int>(rc.bottom - m_fieldHeight)), TRUE);
  }
}

void CComboBoxControl::SetEditText(const char* text) {
  // Setting the edit's text makes it send EN_UPDATE and EN_CHANGE. The flag lets OnChildCommand
  // tell these from the user's typing and keep them from the owner.
  m_settingText = true;
  if (m_edit) SendMessage(m_edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  m_settingText = false;
  // The combo keeps the text as its own window text too, which Paint draws when there is no edit.
  // Going to DefWindowProc avoids Handle's WM_SETTEXT case, which would call back into this
  // method.
  DefWindowProc(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  Redraw();
}

void CComboBoxControl::ShowSelectedText() {
  const int index = Selected();
  auto list = std::dynamic_pointer_cast<CListBoxControl>(AfxControlState(m_list));
  if (!list) return;
  // An owner-drawn list without CBS_HASSTRINGS holds only item data, so there is no text to show
  // and the field becomes empty.
  const bool strings = !(Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (Style() & CBS_HASSTRINGS);
  const std::string text = index >= 0 && index < list->Count() && strings ? list->ItemText(index) : std::string();
  SetEditText(text.c_str());
  if (m_edit) SendMessage(m_edit, EM_SETSEL, 0, -1);
}

// For changes made by the keyboard, which the owner must hear of; CB_SETCURSEL changes the
// selection without CBN_SELCHANGE. The text is updated before the notification, so that a handler
// reads the new value.
void CComboBoxControl::SelectByUser(int index) {
  if (index == Selected()) return;
  SendMessage(m_list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowSelectedText();
  Notify(CBN_SELCHANGE);
}

void CComboBoxControl::ShowList(bool show) {
  if (Kind() == CBS_SIMPLE || show == m_dropped || !m_list) return;
  if (!show) {
    CloseList(true);
    return;
  }
  // Sent before the list is measured, so an owner that fills the list in its handler gets a height
  // that fits the new items.
  Notify(CBN_DROPDOWN);
  if (!Alive()) return;
  auto list = std::dynamic_pointer_cast<CListBoxControl>(AfxControlState(m_list));
  POINT origin{0, m_fieldHeight};
  ClientToScreen(m_hwnd, &origin);
  const int itemHeight = list ? list->ItemHeight() : LineHeight();
  const int wanted = list ? std::max(list->ItemsHeight(), itemHeight) + 2 : itemHeight + 2;
  // The list shrinks to its items but is capped by the height set at creation, and has room for at
  // least one item. With 16-pixel items and a cap of 100, twenty items give 100, two give 34 and
  // none gives 18.
  const int height = std::max(itemHeight + 2, std::min(wanted, m_droppedHeight > 0 ? m_droppedHeight : wanted));
  // A combo near the screen's foot (one on a bottom tool bar) drops its
  // list upwards, where it can be seen, when it fits there and not below.
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // On a screen 768 high, a list of 100 starting at 700 would end at 800. With a field of 24 it
  // moves to 700 - 24 - 100 = 576 and ends at the top of the field.
  if (origin.y + height > screenHeight && origin.y - m_fieldHeight - height >= 0) {
    origin.y -= m_fieldHeight + height;
  }
  m_dropped = true;
  SetWindowPos(m_list, HWND_TOP, origin.x, origin.y, m_width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // Clicks anywhere come to the list while it is down, so that one outside closes it.
  SetCapture(m_list);
  const int selected = Selected();
  // Brings the selected item into view, as the list may have been scrolled elsewhere.
  if (selected >= 0) SendMessage(m_list, LB_SETTOPINDEX, static_cast<WPARAM>(selected), 0);
  Redraw();
}

void CComboBoxControl::CloseList(bool ok) {
  if (!m_dropped) return;
  // The owner hears whether the choice was accepted while the list is still down, and CBN_CLOSEUP
  // only once it is hidden. The flag ok affects just this notification, not the selection.
  Notify(ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!Alive()) return;
  // Cleared before the window is hidden and the capture released, so that messages these cause
  // find the list already closed.
  m_dropped = false;
  ShowWindow(m_list, SW_HIDE);
  // Another window may have taken the capture meanwhile, and must keep it.
  if (GetCapture() == m_list) ReleaseCapture();
  Redraw();
  Notify(CBN_CLOSEUP);
}

void CComboBoxControl::OnChildCommand(HWND child, WORD code) {
  if (child == m_edit) {
    switch (code) {
      case EN_UPDATE:
        if (!m_settingText) Notify(CBN_EDITUPDATE);
        return;
      case EN_CHANGE: {
        const CString text = AfxGetWindowText(m_edit);
        // Copies the edit's text to the combo's own window text. This comes before the flag test,
        // so that text set by the program is mirrored too.
        DefWindowProc(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
        if (m_settingText) return;
        // Text the user edits is no longer the item it was chosen from: an
        // owner that reads the selection first must find none, or it acts
        // on the item the user typed over.
        if (Selected() >= 0) SendMessage(m_list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        Notify(CBN_EDITCHANGE);
        return;
      }
      case EN_SETFOCUS:
        // Focus coming back from the list or the combo itself is not news to the owner; m_focus
        // keeps CBN_SETFOCUS to one per visit.
        if (!m_focus) {
          m_focus = true;
          Notify(CBN_SETFOCUS);
        }
        return;
      case EN_KILLFOCUS: {
        const HWND focus = GetFocus();
        // Moving between the parts of the combo does not count as losing the focus.
        if (focus == m_hwnd || focus == m_list) return;
        m_focus = false;
        // A list left open is dismissed first, so its closing notifications come before
        // CBN_KILLFOCUS.
        CloseList(false);
        if (Alive()) Notify(CBN_KILLFOCUS);
        return;
      }
      case EN_MAXTEXT: return;
      default: return;
    }
  }
  if (child == m_list) {
    switch (code) {
      case LBN_SELCHANGE:
        // The field is updated first, so that the owner's CBN_SELCHANGE handler finds the new
        // text.
        ShowSelectedText();
        Notify(CBN_SELCHANGE);
        return;
      case LBN_DBLCLK:
        if (Kind() == CBS_SIMPLE) Notify(CBN_DBLCLK);
        return;
      case kComboListChosen: CloseList(true); return;
      case kComboListDismissed: CloseList(false); return;
      default: return;
    }
  }
}

void CComboBoxControl::Paint(HDC dc) {
  const RECT rc = Client();
  const RECT field{0, 0, rc.right, m_fieldHeight};
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  CDC* cdc = CDC::FromHandle(dc);
  // Only this kind draws its own field; in the others the edit window covers that area.
  if (Kind() == CBS_DROPDOWNLIST) {
    RECT text{1, 1, rc.right - ButtonWidth() - 1, m_fieldHeight - 1};
    FillRect(dc, &text, ColorBrush(WM_CTLCOLORLISTBOX, dc, COLOR_WINDOW));
    const int selected = Selected();
    if (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
      UINT state = ODS_COMBOBOXEDIT;
      // The field shows the focus only while the list is up; when dropped, the list has the
      // highlight.
      if (m_focus && !m_dropped) state |= ODS_SELECTED | ODS_FOCUS;
      if (!Enabled()) state |= ODS_DISABLED;
      const auto data = selected >= 0 ? static_cast<ULONG_PTR>(SendMessage(m_list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0)) : 0;
      // With nothing selected the item number is -1 as unsigned and the data 0, so the owner's
      // drawing code must expect an item that does not exist.
      DRAWITEMSTRUCT item{ODT_COMBOBOX, Id(), static_cast<UINT>(selected), ODA_DRAWENTIRE, state, m_hwnd, dc, text, data};
      SendDrawItem(item);
    } else {
      const CString value = AfxGetWindowText(m_hwnd);
      if (m_focus && !m_dropped) {
        FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      }
      SetBkMode(dc, TRANSPARENT);
      const int saved = SaveDC(dc);
      SelectObject(dc, Font());
      RECT inner = text;
      inner.left += 2;
      // DT_NOPREFIX draws an ampersand as it is instead of underlining the next letter.
      DrawText(dc, value, value.GetLength(), &inner, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      RestoreDC(dc, saved);
    }
  }
  if (Kind() != CBS_SIMPLE) {
    RECT button{rc.right - ButtonWidth(), 0, rc.right, m_fieldHeight};
    // Swapping the light and dark edges makes the button look pressed while the list is down.
    cdc->Draw3dRect(&button, GetSysColor(m_dropped ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                    GetSysColor(m_dropped ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
    // The arrow: a small triangle pointing down.
    const int cx = (button.left + button.right) / 2;
    const int cy = m_fieldHeight / 2 - 1;
    // Each row is two pixels narrower than the one above: 7, 5, 3 and 1.
    for (int row = 0; row < 4; ++row) {
      RECT line{cx - 3 + row, cy + row, cx + 4 - row, cy + row + 1};
      FillRect(dc, &line, GetSysColorBrush(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    }
  }
  // Drawn last, so that the frame lies over the field and the button's outer edge.
  FrameRect(dc, &field, GetSysColorBrush(COLOR_BTNSHADOW));
}

LRESULT CComboBoxControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Keeps the sign of wParam, so -1 can stand for no item or, in the height messages, for the
  // field.
  const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case WM_CREATE: {
      const RECT rc = Client();
      m_fieldHeight = LineHeight() + 8;
      if (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        MEASUREITEMSTRUCT measure{ODT_COMBOBOX, Id(), static_cast<UINT>(-1), 0, static_cast<UINT>(LineHeight()), 0};
        SendMeasureItem(measure);
        // The owner's item height plus 6 becomes the field height, so 20 gives 26. An answer of 0
        // keeps the default based on the font.
        if (measure.itemHeight > 0) m_fieldHeight = static_cast<int>(measure.itemHeight) + 6;
      }
      const HINSTANCE none = nullptr;
      if (HasEdit()) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        if (Style() & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
        if (Style() & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
        m_edit = CreateWindowEx(0, "Edit", "", editStyle, 0, 0, rc.right, m_fieldHeight, m_hwnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), none, nullptr);
        // Returning -1 from WM_CREATE makes the creation of the combo fail.
        if (!m_edit) return -1;
      }
      // A simple combo's list is a child that stays visible. The other kinds use a hidden popup,
      // which can reach beyond the combo and its parent.
      const DWORD listStyle = Kind() == CBS_SIMPLE ? (WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL)
                                                   : (WS_POPUP | WS_BORDER | WS_VSCROLL);
      // Hands the combo's window and style over just before the list is made. The call after
      // creation resets them, also when creation failed, so that they do not carry over to a later
      // list box.
      CListBoxControl::PrepareComboList(m_hwnd, Style());
      m_list = CreateWindowEx(WS_EX_TOOLWINDOW, "ComboLBox", "", listStyle, 0, m_fieldHeight, rc.right,
                              std::max(0, static_cast<int>(rc.bottom - m_fieldHeight)), m_hwnd, nullptr, none, nullptr);
      CListBoxControl::PrepareComboList(nullptr, 0);
      if (!m_list) return -1;
      // A dropping combo is as high as its field; the height it was made
      // with is the height of the dropped list.
      m_droppedHeight = std::max(0, static_cast<int>(rc.bottom - m_fieldHeight));
      m_width = rc.right;
      if (Kind() != CBS_SIMPLE) SetWindowPos(m_hwnd, nullptr, 0, 0, rc.right, m_fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_SIZE: Layout(); return 0;
    case WM_DESTROY:
      // A child list goes with its parent; the popup is destroyed here.
      if (m_list && !(GetWindowLongPtr(m_list, GWL_STYLE) & WS_CHILD)) DestroyWindow(m_list);
      return 0;
    case WM_COMMAND: OnChildCommand(reinterpret_cast<HWND>(lParam), HIWORD(static_cast<DWORD_PTR>(wParam))); return 0;
    // The list's results can be returned as they are because LB_ERR and CB_ERR have the same
    // value.
    case CB_ADDSTRING: return SendMessage(m_list, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return SendMessage(m_list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      // Must be asked before the deletion, after which the list no longer has that selection. Only
      // a drop-down list then refreshes its field; an edit keeps the text the user sees.
      const bool wasSelected = index >= 0 && index == Selected();
      const LRESULT result = SendMessage(m_list, LB_DELETESTRING, wParam, 0);
      if (wasSelected && Kind() == CBS_DROPDOWNLIST) ShowSelectedText();
      return result;
    }
    case CB_RESETCONTENT:
      SendMessage(m_list, LB_RESETCONTENT, 0, 0);
      SetEditText("");
      return CB_OKAY;
    case CB_GETCOUNT: return SendMessage(m_list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return Selected();
    case CB_SETCURSEL: {
      // An index out of range clears the selection, as -1 does.
      LRESULT result = SendMessage(m_list, LB_SETCURSEL, wParam, 0);
      // The caller still gets CB_ERR, but the list and the field are both left without a
      // selection.
      if (result == LB_ERR) {
        SendMessage(m_list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        result = CB_ERR;
      }
      ShowSelectedText();
      return result;
    }
    case CB_GETLBTEXT: return SendMessage(m_list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendMessage(m_list, LB_GETTEXTLEN, wParam, 0);
    case CB_FINDSTRING: return SendMessage(m_list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendMessage(m_list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      const auto found = static_cast<int>(SendMessage(m_list, LB_FINDSTRING, wParam, lParam));
      // When nothing matches, the selection and the text stay as they were.
      if (found == LB_ERR) return CB_ERR;
      SendMessage(m_list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
      ShowSelectedText();
      return found;
    }
    case CB_GETITEMDATA: return SendMessage(m_list, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return SendMessage(m_list, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX: return SendMessage(m_list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return SendMessage(m_list, LB_SETTOPINDEX, wParam, 0);
    case CB_SETITEMHEIGHT:
      if (lParam < 0 || lParam > 255) return CB_ERR;
      // Index -1 sets the field, with the same 6 pixels added as at creation: 20 makes the field
      // 26 high, and CB_GETITEMHEIGHT takes them off again and answers 20.
      if (index == -1) {
        m_fieldHeight = static_cast<int>(lParam) + 6;
        if (Kind() != CBS_SIMPLE) SetWindowPos(m_hwnd, nullptr, 0, 0, m_width, m_fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        Redraw();
        return 0;
      }
      return SendMessage(m_list, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      if (index == -1) return m_fieldHeight - 6;
      return SendMessage(m_list, LB_GETITEMHEIGHT, wParam, 0);
    case CB_SHOWDROPDOWN:
      if (wParam) {
        ShowList(true);
      } else {
        CloseList(true);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE: return m_dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      // Covers the field and the list at its full height below it, whether or not the list is
      // down.
      RECT r{0, 0, m_width, m_fieldHeight + m_droppedHeight};
      POINT origin{0, 0};
      ClientToScreen(m_hwnd, &origin);
      OffsetRect(&r, origin.x, origin.y);
      *reinterpret_cast<RECT*>(lParam) = r;
      return TRUE;
    }
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
      // The caller must set cbSize beforehand; another size is refused and nothing is written.
      if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
      const int button = Kind() == CBS_SIMPLE ? 0 : ButtonWidth();
      info->rcItem = RECT{1, 1, m_width - button - 1, m_fieldHeight - 1};
      info->rcButton = RECT{m_width - button, 0, m_width, m_fieldHeight};
      info->stateButton = 0;
      info->hwndCombo = m_hwnd;
      info->hwndItem = m_edit;
      info->hwndList = m_list;
      return TRUE;
    }
    case CB_LIMITTEXT:
      if (m_edit) SendMessage(m_edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!m_edit) return CB_ERR;
      return SendMessage(m_edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL: {
      if (!m_edit) return CB_ERR;
      // The words are sign-extended, so 0xFFFF becomes -1, which the edit takes as the end of the
      // text when it is the end position.
      const int start = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
      const int end = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)));
      SendMessage(m_edit, EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(start)), end);
      return TRUE;
    }
    case WM_SETTEXT: {
      const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (!m_edit) {
        // The selection field shows items only: the text selects the item it names.
        const auto found = static_cast<int>(SendMessage(m_list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
        if (found == LB_ERR) return CB_ERR;
        SendMessage(m_list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        ShowSelectedText();
        return TRUE;
      }
      SetEditText(text);
      return TRUE;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO: return m_edit ? SendMessage(m_edit, message, wParam, lParam) : 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (Kind() == CBS_SIMPLE) return 0;
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (p.y >= m_fieldHeight) return 0;
      // Taking the focus sends notifications to the owner, so the combo may be gone before the
      // list is dropped.
      SetFocus(m_edit ? m_edit : m_hwnd);
      if (!Alive()) return 0;
      if (m_dropped) {
        CloseList(true);
      } else {
        ShowList(true);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      const bool alt = Held(VK_MENU);
      // F4, Alt+Down and Alt+Up toggle the list. This test comes first so that those arrows do not
      // move the selection.
      if (wParam == VK_F4 || ((wParam == VK_DOWN || wParam == VK_UP) && alt)) {
        if (m_dropped) {
          CloseList(true);
        } else {
          ShowList(true);
        }
        return 0;
      }
      // Enter accepts and Escape cancels; they are caught before other keys are passed to the open
      // list.
      if (m_dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        CloseList(wParam == VK_RETURN);
        return 0;
      }
      if (m_dropped) return SendMessage(m_list, WM_KEYDOWN, wParam, lParam);
      const bool moves = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_HOME || wParam == VK_END ||
                         wParam == VK_PRIOR || wParam == VK_NEXT;
      // Editing keys reach the edit field even when the list is empty.
      if (!moves) return m_edit ? SendMessage(m_edit, WM_KEYDOWN, wParam, lParam) : 0;
      const int count = static_cast<int>(SendMessage(m_list, LB_GETCOUNT, 0, 0));
      if (count == 0) return 0;
      const int selected = Selected();
      int target = selected;
      switch (wParam) {
        // The limits also cover an empty selection: from -1, Up and Down both give 0. With 10
        // items and item 4 selected, Page Down aims at 12 and stops at 9.
        case VK_UP: target = std::max(0, selected - 1); break;
        case VK_DOWN: target = std::min(count - 1, selected + 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = count - 1; break;
        case VK_PRIOR: target = std::max(0, selected - 8); break;
        case VK_NEXT: target = std::min(count - 1, selected + 8); break;
        default:
          return m_edit ? SendMessage(m_edit, WM_KEYDOWN, wParam, lParam) : 0;
      }
      SelectByUser(target);
      return 0;
    }
    case WM_CHAR: {
      if (m_edit) return SendMessage(m_edit, WM_CHAR, wParam, lParam);
      if (wParam < 0x20) return 0;
      const char text[2] = {static_cast<char>(wParam & 0xFF), 0};
      // The search starts after the selected item, so typing the same letter again steps through
      // the items that begin with it.
      const auto found = static_cast<int>(SendMessage(m_list, LB_FINDSTRING, static_cast<WPARAM>(Selected()), reinterpret_cast<LPARAM>(text)));
      if (found != LB_ERR) SelectByUser(found);
      return 0;
    }
    case WM_SETFOCUS:
      // The edit takes over the focus, and its EN_SETFOCUS leads to CBN_SETFOCUS, so none is sent
      // here.
      if (m_edit) {
        SetFocus(m_edit);
        SendMessage(m_edit, EM_SETSEL, 0, -1);
        return 0;
      }
      m_focus = true;
      Redraw();
      Notify(CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS: {
      // With an edit, its EN_KILLFOCUS handles the loss of focus; doing it here as well would
      // report it when the focus merely passes to the edit.
      if (m_edit) return 0;
      const auto next = reinterpret_cast<HWND>(wParam);
      if (next == m_list) return 0;
      m_focus = false;
      CloseList(false);
      if (!Alive()) return 0;
      Redraw();
      Notify(CBN_KILLFOCUS);
      return 0;
    }
    case WM_SETFONT:
      // The children are separate windows and draw with their own font, so they are told as well
      // as the base class.
      if (m_edit) SendMessage(m_edit, WM_SETFONT, wParam, lParam);
      if (m_list) SendMessage(m_list, WM_SETFONT, wParam, lParam);
      return CControlState::Handle(message, wParam, lParam);
    case WM_ENABLE:
      // Both children follow the combo, or they would still take input while it is disabled.
      if (m_edit) EnableWindow(m_edit, wParam != 0);
      if (m_list) EnableWindow(m_list, wParam != 0);
      Redraw();
      return 0;
    default: return CControlState::Handle(message, wParam, lParam);
  }
}
