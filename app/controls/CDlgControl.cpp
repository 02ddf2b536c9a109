/*
 * Gives one dialog control a common interface, with the control's kind deciding which window
 * message a call becomes. Calls that do not suit the kind mostly do nothing or return 0. Some
 * methods look the control up again by parent and id through SendToControl, while others use the
 * handle that Attach stored, so Attach has to come first for those.
 */
#include "app/controls/CDlgControl.h"

#include "platform/base/Exceptions.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"

namespace {

// Widens through a signed type, so -1 reaches the control as all bits set, the value many list
// messages use for "none" or "from the start".
WPARAM W(int value) { return static_cast<WPARAM>(static_cast<INT_PTR>(value)); }
LPARAM L(LPCSTR text) { return reinterpret_cast<LPARAM>(text); }

bool EndsWithAsterisk(const CString& text) { return !text.IsEmpty() && text[text.GetLength() - 1] == '*'; }

}  // namespace

// "Name" becomes "Name *". A text that already ends in an asterisk is refused, so repeated calls
// do not pile up marks, and an empty text stays empty.
bool AppendChangedMark(CString& text) {
  if (text.IsEmpty() || EndsWithAsterisk(text)) return false;
  text += " *";
  return true;
}

bool RemoveChangedMark(CString& text) {
  if (!EndsWithAsterisk(text)) return false;
  // A lone "*" has no blank before it; it goes on its own.
  text = text.Left(text.GetLength() >= 2 ? text.GetLength() - 2 : 0);
  return true;
}

void CDlgControl::Attach() {
  m_hWnd = Lookup();
  // The parent's window and its controls must exist by now; a control that is not found is
  // reported by an exception.
  if (!m_hWnd) AfxThrowNotSupportedException();
}

HWND CDlgControl::Lookup() const { return m_parent ? GetDlgItem(m_parent->m_hWnd, m_id) : nullptr; }

LRESULT CDlgControl::SendToControl(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Looks the control up for each message, so this works without Attach. A missing control gives
  // 0.
  HWND control = Lookup();
  return control ? ::SendMessage(control, message, wParam, lParam) : 0;
}

// What the number means depends on the kind: the text length of a static, the check state of a
// button, the position of a track bar, an item index for the lists.
int CDlgControl::GetValue() const {
  switch (m_kind) {
    case kEdit: return static_cast<int>(SendToControl(EM_GETSEL));
    case kStatic: return GetWindowTextLength(Lookup());
    case kButton:
    case kOwnerDrawButton: return static_cast<int>(SendToControl(BM_GETCHECK));
    // The result is -1 when nothing is selected.
    case kComboBox: return static_cast<int>(SendToControl(CB_GETCURSEL));
    case kTrackBar: return static_cast<int>(SendToControl(TBM_GETPOS));
    // This is the item with the focus rectangle, which in a multiple-selection list need not be
    // selected.
    case kListBox: return static_cast<int>(SendToControl(LB_GETCARETINDEX));
    default: return 0;
  }
}

void CDlgControl::SetValue(int value) {
  switch (m_kind) {
    case kEdit: {
      // The start comes from the high word so that -1 (all bits set) gives
      // a start of -1, which removes the selection.
      const auto start = static_cast<short>(static_cast<unsigned>(value) >> 16);
      // The low word is the end: 0x00020005 selects from 2 to 5.
      const auto end = static_cast<int>(static_cast<unsigned>(value) & 0xFFFFu);
      SendToControl(EM_SETSEL, W(start), end);
      break;
    }
    case kButton: SendToControl(BM_SETCHECK, W(value)); break;
    case kComboBox: SendToControl(CB_SETCURSEL, W(value)); break;
    case kTrackBar: SendToControl(TBM_SETPOS, TRUE, value); break;
    case kListBox: SendToControl(LB_SETCURSEL, W(value)); break;
    default: break;
  }
}

void CDlgControl::GetText(CString& text) const { text = AfxGetWindowText(m_hWnd); }

void CDlgControl::SetText(LPCSTR text) { SetWindowText(m_hWnd, text); }

void CDlgControl::SetSel(int start, int end) {
  if (m_kind == kEdit) ::SendMessage(m_hWnd, EM_SETSEL, W(start), end);
}

// Returns nonzero when the edit control took the change, and 0 for any other kind.
int CDlgControl::SetReadOnly(BOOL readOnly) {
  if (m_kind != kEdit) return 0;
  return static_cast<int>(::SendMessage(m_hWnd, EM_SETREADONLY, W(readOnly), 0));
}

void CDlgControl::SetModify(BOOL modified) {
  if (m_kind == kEdit) SendToControl(EM_SETMODIFY, W(modified));
}

BOOL CDlgControl::GetModify() const { return m_kind == kEdit ? static_cast<BOOL>(SendToControl(EM_GETMODIFY)) : 0; }

void CDlgControl::SetFocus() { ::SetFocus(m_hWnd); }

void CDlgControl::Invalidate() { InvalidateRect(m_hWnd, nullptr, TRUE); }

void CDlgControl::Update() { UpdateWindow(m_hWnd); }

void CDlgControl::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }

void CDlgControl::SetDisabledBit(bool disabled) {
  // The style bit alone, without the enable notification.
  const auto style = static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE));
  const DWORD next = disabled ? (style | WS_DISABLED) : (style & ~WS_DISABLED);
  SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
  // Changing the style directly sends no WM_ENABLE, so the control would not redraw itself in its
  // new state.
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CDlgControl::Enable() {
  // An edit control changes its read-only state together with the disabled bit; Disable does the
  // reverse of both.
  if (m_kind == kEdit) SetReadOnly(FALSE);
  SetDisabledBit(false);
  return 1;
}

int CDlgControl::Disable() {
  if (m_kind == kEdit) SetReadOnly(TRUE);
  SetDisabledBit(true);
  return 1;
}

void CDlgControl::Show() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_SHOW);
}

void CDlgControl::Hide() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}

void CDlgControl::MarkChanged() {
  if (!IsLabel()) return;
  CString text = AfxGetWindowText(m_hWnd);
  // The text is written back only when the mark was really added, which spares a needless repaint.
  if (AppendChangedMark(text)) SetWindowText(m_hWnd, text);
}

void CDlgControl::ClearChangedMark() {
  if (!IsLabel()) return;
  CString text = AfxGetWindowText(m_hWnd);
  if (RemoveChangedMark(text)) SetWindowText(m_hWnd, text);
}

int CDlgControl::AddString(LPCSTR text) {
  if (!IsList()) return 0;
  const LRESULT index = SendToControl(m_kind == kComboBox ? CB_ADDSTRING : LB_ADDSTRING, 0, L(text));
  // Callers get success or failure, not the index. Both list errors, the general one and lack of
  // space, are negative and give 0.
  return index >= 0 ? 1 : 0;
}

int CDlgControl::InsertString(LPCSTR text, int index) {
  if (!IsList()) return 0;
  // -1 would append; the accessor's callers mean the front.
  const int at = index < 0 ? 0 : index;
  const LRESULT placed = SendToControl(m_kind == kComboBox ? CB_INSERTSTRING : LB_INSERTSTRING, W(at), L(text));
  return placed >= 0 ? 1 : 0;
}

void CDlgControl::DeleteString(int index) {
  if (IsList()) ::SendMessage(m_hWnd, m_kind == kComboBox ? CB_DELETESTRING : LB_DELETESTRING, W(index), 0);
}

void CDlgControl::ResetContent() {
  if (IsList()) ::SendMessage(m_hWnd, m_kind == kComboBox ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
}

int CDlgControl::GetCount() const {
  if (!IsList()) return 0;
  return static_cast<int>(::SendMessage(m_hWnd, m_kind == kComboBox ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
}

void CDlgControl::GetItemText(int index, CString& text) const {
  if (!IsList()) return;
  const bool combo = m_kind == kComboBox;
  // The length is asked first to size the buffer, with one more for the terminator. A bad index
  // gives a negative length and empties text, whereas a control that is no list leaves text
  // untouched.
  const auto length = static_cast<int>(::SendMessage(m_hWnd, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, W(index), 0));
  if (length < 0) {
    text.Empty();
    return;
  }
  CString buffer;
  const auto copied = static_cast<int>(
      ::SendMessage(m_hWnd, combo ? CB_GETLBTEXT : LB_GETTEXT, W(index), L(buffer.GetBuffer(length + 1))));
  // A failed copy counts as length 0, because -1 would make ReleaseBuffer search for a terminator
  // in a buffer that was never filled.
  buffer.ReleaseBuffer(copied < 0 ? 0 : copied);
  text = buffer;
}

void CDlgControl::GetComboItemText(int index, CString& text) const {
  if (m_kind != kComboBox || index < 0) return;
  // Unlike GetItemText this looks the control up afresh, so it does not depend on Attach. A
  // negative index leaves text as it was.
  HWND control = Lookup();
  const auto length = static_cast<int>(::SendMessage(control, CB_GETLBTEXTLEN, W(index), 0));
  if (length < 0) {
    text.Empty();
    return;
  }
  CString buffer;
  const auto copied = static_cast<int>(::SendMessage(control, CB_GETLBTEXT, W(index), L(buffer.GetBuffer(length + 1))));
  buffer.ReleaseBuffer(copied < 0 ? 0 : copied);
  text = buffer;
}

int CDlgControl::SelectString(LPCSTR text) {
  // Starting at -1 searches the whole list for the first item that begins with text, ignoring
  // case. The result is its index, or -1 when none matches.
  return static_cast<int>(::SendMessage(m_hWnd, CB_SELECTSTRING, W(-1), L(text)));
}

void CDlgControl::ShowDropDown(BOOL show) {
  // Posted and not sent, so the list opens or closes only after the message now being handled is
  // done.
  if (m_kind == kComboBox) ::PostMessage(m_hWnd, CB_SHOWDROPDOWN, W(show), 0);
}

int CDlgControl::GetSelCount() const {
  // A single-selection list box answers -1 here, since it keeps no count.
  return m_kind == kListBox ? static_cast<int>(::SendMessage(m_hWnd, LB_GETSELCOUNT, 0, 0)) : 0;
}

int CDlgControl::GetSelItems(int maximum, int* indexes) const {
  if (m_kind != kListBox) return 0;
  // The array must have room for maximum entries; the result is the number filled in, or -1 for a
  // single-selection list.
  return static_cast<int>(::SendMessage(m_hWnd, LB_GETSELITEMS, W(maximum), reinterpret_cast<LPARAM>(indexes)));
}

void CDlgControl::SetRange(int minimum, int maximum) {
  // Both limits travel in one 32-bit value, 16 bits each, so they must fit in that range. FALSE
  // leaves the track bar without a redraw.
  if (m_kind == kTrackBar) SendToControl(TBM_SETRANGE, FALSE, MAKELONG(minimum, maximum));
}

void CDlgControl::SetTicFreq(int frequency) {
  if (m_kind == kTrackBar) SendToControl(TBM_SETTICFREQ, W(frequency));
}

void CDlgControl::SetImage(HENHMETAFILE metafile) {
  // The handle of the previous picture, which the message returns, is dropped here, so whoever set
  // that picture must have kept the handle to delete it.
  if (m_kind == kStatic) SendToControl(STM_SETIMAGE, IMAGE_ENHMETAFILE, reinterpret_cast<LPARAM>(metafile));
}
