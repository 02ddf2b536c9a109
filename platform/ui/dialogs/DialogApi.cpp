// Control access by id and the dialog keyboard interface.
#include "platform/ui/dialogs/DialogApi.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/CDialog.h"
#include "platform/ui/dialogs/ControlKinds.h"

namespace {

// Gives access to dialog controls by id and turns keyboard messages into focus moves and button
// presses. IsDialogMessage is the centre: it asks the target control which keys it wants, then
// sends Tab and arrows to the GetNextDlg functions, characters to HandleMnemonic, and Enter and
// Escape to PressButton. The navigation works on a list of the dialog's direct children in window
// order, taken afresh on each call, so the order of the children decides tab order, group limits
// and which control a label belongs to. No state is kept here between calls.
std::vector<HWND> Controls(HWND dialog) {
  std::vector<HWND> list;
  for (HWND h = ::GetWindow(dialog, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) list.push_back(h);
  return list;
}

DWORD Style(HWND window) { return static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE)); }

// The control's own state: a dialog still hidden has usable controls.
bool Usable(HWND control) {
  const DWORD style = Style(control);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The direct child of the dialog that holds the window (the window itself
// for a control).
HWND DialogChild(HWND dialog, HWND window) {
  // Climbs from the window towards the top, so focus in an inner part of a composite control leads
  // to the control itself. WS_CHILD is tested because GetParent also returns the owner of a popup.
  // A null window gives null.
  for (HWND h = window; h; h = ::GetParent(h)) {
    if (::GetParent(h) == dialog && (Style(h) & WS_CHILD)) return h;
  }
  return nullptr;
}

void PressButton(HWND dialog, int id) {
  HWND button = ::GetDlgItem(dialog, id);
  // A disabled button swallows the press, but a missing one does not: the command is still sent
  // with a null handle, so Escape reaches a dialog that has no Cancel button.
  if (button && !::IsWindowEnabled(button)) return;
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(button));
}

char MnemonicOf(HWND control) {
  const CString text = AfxGetWindowText(control);
  const char* buffer = text.c_str();
  // Stops one short of the end, so a trailing ampersand is no mnemonic. A doubled ampersand is a
  // literal one and is skipped whole: "Save && E&xit" gives 'x'.
  for (int i = 0; buffer[i] && buffer[i + 1]; ++i) {
    if (buffer[i] != '&') continue;
    if (buffer[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(buffer[i + 1])));
  }
  return 0;
}

void FocusControl(HWND dialog, HWND control) {
  ::SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

bool HandleMnemonic(HWND dialog, HWND focus, char typed) {
  const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(typed)));
  // MnemonicOf returns 0 for a control without a mnemonic, so a zero key would match such
  // controls.
  if (!key) return false;
  std::vector<HWND> list = Controls(dialog);
  if (list.empty()) return false;
  // The search begins after the focused control and reaches that one last. With four controls and
  // focus on index 1 the order is 2, 3, 0, 1, so repeated presses step through controls that share
  // a letter.
  size_t start = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == focus) start = i + 1;
  }
  for (size_t n = 0; n < list.size(); ++n) {
    HWND control = list[(start + n) % list.size()];
    if (!Usable(control) || MnemonicOf(control) != key) continue;
    const UINT code = ui::ctl::DialogCode(control);
    if (code & DLGC_STATIC) {
      // A label's mnemonic reaches the control after it.
      HWND target = control;
      for (size_t k = 1; k < list.size(); ++k) {
        HWND next = list[(start + n + k) % list.size()];
        if (Usable(next) && (Style(next) & WS_TABSTOP)) {
          target = next;
          break;
        }
      }
      if (target != control) FocusControl(dialog, target);
      return true;
    }
    // Push buttons are pressed without taking the focus; other controls are focused first, and
    // check boxes and radio buttons are then clicked.
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      PressButton(dialog, ::GetDlgCtrlID(control));
      return true;
    }
    FocusControl(dialog, control);
    if (code & (DLGC_BUTTON | DLGC_RADIOBUTTON)) ::SendMessage(control, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

bool ParseInt(const char* text, bool isSigned, long long* value) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') {
    if (!isSigned && *text == '-') return false;
    negative = *text == '-';
    ++text;
  }
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  long long n = 0;
  while (std::isdigit(static_cast<unsigned char>(*text))) {
    n = n * 10 + (*text - '0');
    // Stops long digit strings before they can overflow. The limit lets 4294967296 through, which
    // GetDlgItemInt then rejects against UINT_MAX.
    if (n > 0x100000000LL) return false;
    ++text;
  }
  while (*text == ' ' || *text == '\t') ++text;
  // Text left over after the blanks makes the whole string invalid, so "12a" is refused and not
  // read as 12.
  if (*text) return false;
  *value = negative ? -n : n;
  return true;
}

}  // namespace

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND control = ::GetDlgItem(dialog, id);
  return control ? ::SetWindowText(control, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferMax) {
  HWND control = ::GetDlgItem(dialog, id);
  if (!control) {
    // The buffer is emptied so that a caller who ignores the return value does not read old
    // contents.
    if (buffer && bufferMax > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(::GetWindowText(control, buffer, bufferMax));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The longest text is "-2147483648", 11 characters and the terminator. The value 0xFFFFFFFF is
  // written as "-1" when signed and "4294967295" when not.
  char text[16];
  if (isSigned) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Set to FALSE up front so that the early returns report failure. A return of 0 alone is
  // ambiguous, since "0" is a valid number too.
  if (translated) *translated = FALSE;
  HWND control = ::GetDlgItem(dialog, id);
  if (!control) return 0;
  const CString text = AfxGetWindowText(control);
  long long value = 0;
  if (!ParseInt(text.c_str(), isSigned != FALSE, &value)) return 0;
  if (isSigned ? (value < INT_MIN || value > INT_MAX) : (value > UINT_MAX)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = ::GetDlgItem(dialog, id);
  if (!control) return FALSE;
  ::SendMessage(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = ::GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(::SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) return FALSE;
  for (int id = first; id <= last; ++id) {
    // Ids without a control are skipped, so gaps in the range do no harm. A check id outside the
    // range clears the whole range.
    if (HWND control = ::GetDlgItem(dialog, id)) ::SendMessage(control, BM_SETCHECK, id == check, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = ::GetDlgItem(dialog, id);
  return control ? ::SendMessage(control, message, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> list = Controls(dialog);
  const size_t count = list.size();
  size_t at = count;
  for (size_t i = 0; i < count; ++i) {
    if (list[i] == control) at = i;
  }
  // Runs up to count, so the control itself is tried last and comes back when it is the sole tab
  // stop. Adding count before subtracting keeps the unsigned index from wrapping: from 0 of 5
  // backwards, (0 + 5 - 1) % 5 is 4.
  for (size_t n = 1; n <= count; ++n) {
    size_t i = 0;
    if (at == count) {
      i = previous ? count - n : n - 1;  // no control: from the first, or from the last backwards
    } else {
      i = previous ? (at + count - n) % count : (at + n) % count;
    }
    if (Usable(list[i]) && (Style(list[i]) & WS_TABSTOP)) return list[i];
  }
  return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> list = Controls(dialog);
  size_t at = list.size();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == control) at = i;
  }
  if (at == list.size()) return list.empty() ? nullptr : list.front();
  size_t first = at;
  while (first > 0 && !(Style(list[first]) & WS_GROUP)) --first;
  // Starts after the control, as its own WS_GROUP opens the group and must not close it. For a
  // group at indexes 2 to 4, going back from 2 gives offset (0 + 3 - 1) % 3 = 2, index 4.
  size_t last = at + 1;
  while (last < list.size() && !(Style(list[last]) & WS_GROUP)) ++last;
  const size_t size = last - first;
  for (size_t n = 1; n < size; ++n) {
    const size_t offset = previous ? (at - first + size - n) % size : (at - first + n) % size;
    HWND candidate = list[first + offset];
    if (Usable(candidate)) return candidate;
  }
  return control;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !::IsChild(dialog, msg->hwnd)) return FALSE;
  const UINT message = msg->message;
  if (message != WM_KEYDOWN && message != WM_CHAR && message != WM_SYSCHAR && message != WM_SYSKEYDOWN) return FALSE;
  HWND focus = ::GetFocus();
  // Focus outside the dialog counts as none, so Tab then starts from the first control.
  if (focus && focus != dialog && !::IsChild(dialog, focus)) focus = nullptr;
  const UINT code = msg->hwnd == dialog ? 0 : ui::ctl::DialogCode(msg->hwnd, msg);
  // Must come before the key handling below, so that a control asking for all keys also gets Enter
  // and Escape.
  if (code & DLGC_WANTALLKEYS) return FALSE;
  HWND current = DialogChild(dialog, focus);

  if (message == WM_SYSCHAR) return HandleMnemonic(dialog, current, static_cast<char>(msg->wParam)) ? TRUE : FALSE;
  if (message == WM_SYSKEYDOWN) {
    // Alt with a letter or digit: taking the mnemonic on the key itself
    // keeps the character from being made at all.
    const auto key = static_cast<UINT>(msg->wParam);
    // Virtual key codes of letters and digits equal their uppercase ASCII codes, so the key can be
    // used as the character.
    const bool mnemonicKey = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    return mnemonicKey && HandleMnemonic(dialog, current, static_cast<char>(key)) ? TRUE : FALSE;
  }
  if (message == WM_CHAR) {
    // A control that takes text keeps its characters; elsewhere a letter works as a mnemonic
    // without Alt.
    if (code & DLGC_WANTCHARS) return FALSE;
    return HandleMnemonic(dialog, current, static_cast<char>(msg->wParam)) ? TRUE : FALSE;
  }

  // Only WM_KEYDOWN gets this far, so wParam is a virtual key code.
  switch (msg->wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return FALSE;
      const BOOL back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      if (HWND next = GetNextDlgTabItem(dialog, current, back)) FocusControl(dialog, next);
      return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if ((code & DLGC_WANTARROWS) || !current) return FALSE;
      const BOOL back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
      HWND next = GetNextDlgGroupItem(dialog, current, back);
      if (next && next != current) {
        FocusControl(dialog, next);
        const DWORD type = Style(next) & BS_TYPEMASK;
        // The dialog code is checked as well because the type bits of the style mean something
        // else for windows that are not buttons.
        if ((ui::ctl::DialogCode(next) & DLGC_RADIOBUTTON) && type == BS_AUTORADIOBUTTON) {
          ::SendMessage(next, BM_CLICK, 0, 0);
        }
      }
      return TRUE;
    }
    case VK_RETURN: {
      // A focused push button wins, then the default id the dialog reports, then IDOK. DC_HASDEFID
      // in the high word tells a real answer from a plain 0.
      int id = IDOK;
      if (current && ui::ctl::IsPushButton(current)) {
        id = ::GetDlgCtrlID(current);
      } else {
        const auto defId = static_cast<DWORD>(::SendMessage(dialog, DM_GETDEFID, 0, 0));
        if (HIWORD(defId) == DC_HASDEFID) id = LOWORD(defId);
      }
      PressButton(dialog, id);
      return TRUE;
    }
    case VK_ESCAPE:
      PressButton(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

LONG GetDialogBaseUnits() { return CDialog::SystemBaseUnits(); }

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  // The cast gives null for a handle with no CDialog behind it, and the call then fails with
  // FALSE.
  auto* d = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
  if (!d || !rect) return FALSE;
  d->MapDialogRect(rect);
  return TRUE;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto* d = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
  if (!d) return FALSE;
  d->EndDialog(static_cast<int>(result));
  return TRUE;
}
