// The tool-bar and dialog combo box: its key handling, separator items and
// owner drawing.
#include "app/controls/CComboEx.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlWindow.h"

// Extends the system combo box with its own key handling, owner drawing and separators. Keys are
// caught in PreTranslateMessage, before accelerators and normal dispatch, and the editing keys are
// sent straight to the control. Item data carries the separator rule: DrawItem greys items whose
// data is 0, and OnSelChange moves the selection off them. Owners must therefore give each real
// item data other than 0.
IMPLEMENT_DYNCREATE(CComboEx, CComboBox)

BOOL CComboEx::Create(LPCTSTR, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      CCreateContext* context) {
  // The control classes must be registered before a window of class "COMBOBOX" can be created.
  AfxRegisterControlClasses();
  return CWnd::Create("COMBOBOX", windowName, style, rect, parent, id, context);
}

BOOL CComboEx::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return CComboBox::PreTranslateMessage(msg);
  switch (msg->wParam) {
    case VK_BACK: {
      const DWORD selection = GetEditSel();
      const int start = LOWORD(selection);
      const int end = HIWORD(selection);
      // Backspace is turned into Delete: with the caret at 5 and nothing selected, it moves to 4
      // and the character there is deleted. A selected range is deleted as it stands, and at the
      // start of the text nothing happens.
      if (start == end) {
        if (start == 0) return TRUE;
        SetEditSel(start - 1, start - 1);
      }
      SendMessage(WM_KEYDOWN, VK_DELETE, msg->lParam);
      // TRUE keeps the key from being translated, so no backspace character follows to delete a
      // second time.
      return TRUE;
    }
    case VK_RETURN: {
      CWnd* parent = GetParent();
      if (!parent) return TRUE;
      // The tool bar names itself: its owner tells the bars apart by sender.
      NMHDR header{};
      header.hwndFrom = parent->m_hWnd;
      header.idFrom = static_cast<UINT_PTR>(parent->GetDlgCtrlID());
      header.code = static_cast<UINT>(NM_RETURN);
      parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
      return TRUE;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_DELETE: SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam); return TRUE;
    case VK_UP:
    case VK_DOWN:
      // The high bit of GetKeyState means the key is down. With the list already open the arrow
      // goes to the control, which moves through the items.
      if ((GetKeyState(VK_MENU) & 0x8000) || (GetKeyState(VK_CONTROL) & 0x8000) || GetDroppedState()) {
        SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
      } else {
        ShowDropDown(TRUE);
      }
      return TRUE;
    default: return CComboBox::PreTranslateMessage(msg);
  }
}

void CComboEx::MeasureItem(LPMEASUREITEMSTRUCT item) {
  CRect client;
  GetClientRect(&client);
  item->itemWidth = static_cast<UINT>(client.Width());
  // The item id -1 stands for the selection field; list items keep the height already in the
  // structure.
  if (item->itemID == static_cast<UINT>(-1)) item->itemHeight = kSelectionFieldHeight;
}

void CComboEx::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  if (!dc) return;
  COLORREF background = ::GetSysColor(COLOR_WINDOW);
  COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
  // Tested first, so a separator looks the same even while selected or disabled.
  if (item->itemData == 0) {
    text = ::GetSysColor(COLOR_GRAYTEXT);
  } else if (item->itemState & ODS_DISABLED) {
    background = ::GetSysColor(COLOR_MENU);
    text = ::GetSysColor(COLOR_GRAYTEXT);
  } else if (item->itemState & ODS_SELECTED) {
    background = ::GetSysColor(COLOR_HIGHLIGHT);
    text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->SetTextColor(text);
  CRect rect(item->rcItem);
  dc->FillSolidRect(&rect, background);
  // An id of -1 means there is no item to draw, so only the background is filled.
  if (item->itemID != static_cast<UINT>(-1)) {
    CString label;
    GetLBText(static_cast<int>(item->itemID), label);
    dc->DrawText(label, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  dc->SetTextColor(oldText);
  dc->SetBkMode(oldMode);
}

void CComboEx::GetCurText(CString& text) const {
  const int selected = GetCurSel();
  if (selected >= 0) {
    GetLBText(selected, text);
  } else {
    GetWindowText(text);
  }
}

void CComboEx::SelectText(LPCTSTR text, BOOL exact) {
  const int found = exact ? FindStringExact(-1, text) : FindString(-1, text);
  if (found < 0) {
    // The selection is cleared first because that also empties the edit field, which would wipe
    // out the text.
    SetCurSel(-1);
    SetWindowText(text);
    return;
  }
  if (found != GetCurSel()) SetCurSel(found);
}

BOOL CComboEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The high word of wParam holds the notification code.
  if (message == WM_COMMAND && HIWORD(static_cast<DWORD_PTR>(wParam)) == CBN_SELCHANGE) {
    OnSelChange();
    return TRUE;
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, result);
}

void CComboEx::OnSelChange() {
  const int selected = GetCurSel();
  if (selected < 0 || GetItemData(selected) != 0) return;
  // With item data 0, 5, 7, choosing item 0 selects item 1. SetCurSel sends no selection
  // notification, so this does not call itself again. If every item is a separator, the selection
  // stays.
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemData(i) != 0) {
      SetCurSel(i);
      return;
    }
  }
}
