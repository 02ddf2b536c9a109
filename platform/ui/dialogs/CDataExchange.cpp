// The data exchange and validation routines of dialogs, with the
// framework's prompts for input they cannot take.
#include "platform/ui/dialogs/CDataExchange.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/dialogs/ControlKinds.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/DialogControls.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {

// Moves values between dialog controls and variables, in the direction m_bSaveAndValidate gives.
// Each DDX routine prepares its control through CDataExchange, which remembers it; a DDV check
// that follows relies on that memory, so it must come right after the DDX of the same field. Bad
// input goes through Prompt, which shows a message and then calls Fail to focus the remembered
// control and throw. The exception ends the whole exchange, so fields already saved keep their new
// values and later ones are not reached.
const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// A decimal integer with blanks around it, in [low, high].
bool ParseInteger(const CString& text, long long low, long long high, long long* value) {
  const char* p = SkipBlanks(text);
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Refuses empty text, a lone sign and a blank between sign and digits, as in "- 5".
  if (*p < '0' || *p > '9') return false;
  long long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    // Stops long input before n can overflow. The bound lies far above UINT_MAX, the largest limit
    // passed in, so no acceptable value is lost.
    if (n > (1LL << 40)) return false;
  }
  if (*SkipBlanks(p)) return false;
  n = negative ? -n : n;
  if (n < low || n > high) return false;
  *value = n;
  return true;
}

// A decimal number (no hex, inf or nan forms) with blanks around it.
bool ParseReal(const CString& text, double* value) {
  const char* p = SkipBlanks(text);
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  bool digits = false;
  while (*q >= '0' && *q <= '9') ++q, digits = true;
  if (*q == '.') {
    ++q;
    while (*q >= '0' && *q <= '9') ++q, digits = true;
  }
  // "5." and ".5" pass, but "." alone has no digit and fails.
  if (!digits) return false;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') ++e;
    // An exponent mark needs digits after it, so "1e" is refused rather than read as 1.
    if (*e < '0' || *e > '9') return false;
    while (*e >= '0' && *e <= '9') ++e;
    q = e;
  }
  if (*SkipBlanks(q)) return false;
  errno = 0;
  // Only the part checked above reaches strtod, so the hex, inf and nan forms it would accept
  // cannot get in.
  const double d = std::strtod(CString(p, static_cast<int>(q - p)), nullptr);
  // ERANGE also reports underflow, which is let through: "1e999" is refused, while "1e-999"
  // becomes a value at or near zero.
  if (errno == ERANGE && std::isinf(d)) return false;
  *value = d;
  return true;
}

// Does not return, because Fail throws. Callers count on this: the assignment after a failed parse
// is not reached and the variable keeps its old value.
void Prompt(CDataExchange* dx, const CString& text) {
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  dx->Fail();
}

template <class T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, long long low, long long high, bool isSigned) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    long long n = 0;
    if (!ParseInteger(AfxGetWindowText(control), low, high, &n)) {
      Prompt(dx, isSigned ? "Enter an integer." : "Enter a positive integer.");
    }
    // The cast loses nothing, as low and high are the limits of T or lie within them.
    value = static_cast<T>(n);
  } else {
    char text[32];
    if (isSigned) {
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else {
      std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    }
    ::SetWindowText(control, text);
  }
}

template <class T>
void ExchangeReal(CDataExchange* dx, int id, T& value, int digits) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    double d = 0;
    // Parsing is done in double, so a float needs its own limit: "1e39" is a fine double but
    // exceeds the largest float, about 3.4e38.
    if (!ParseReal(AfxGetWindowText(control), &d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
      Prompt(dx, "Enter a number.");
    }
    value = static_cast<T>(d);
  } else {
    char text[64];
    // Six digits for a float hide its binary rounding: 0.1f appears as 0.1, not 0.100000001490116.
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    ::SetWindowText(control, text);
  }
}

template <class T>
void ValidateRange(CDataExchange* dx, T value, T low, T high, const char* format, const char* kind) {
  // Both limits are themselves allowed, and nothing is checked while loading the dialog.
  if (!dx->m_bSaveAndValidate || (low <= value && value <= high)) return;
  char buffer[160];
  CString lowText;
  CString highText;
  // For reals kind is just the marker "f"; for integers it is the printf format itself and must
  // match T, since low and high are passed to snprintf as they are.
  if (kind[0] == 'f') {
    std::snprintf(buffer, sizeof buffer, "%.*g", DBL_DIG, static_cast<double>(low));
    lowText = buffer;
    std::snprintf(buffer, sizeof buffer, "%.*g", DBL_DIG, static_cast<double>(high));
    highText = buffer;
  } else {
    std::snprintf(buffer, sizeof buffer, kind, low);
    lowText = buffer;
    std::snprintf(buffer, sizeof buffer, kind, high);
    highText = buffer;
  }
  CString text = format;
  // With limits 1 and 10 the integer message becomes "Enter an integer between 1 and 10."
  text.Replace("%1", lowText);
  text.Replace("%2", highText);
  Prompt(dx, text);
}

}  // namespace

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  // Thrown before the members change, so the previously prepared control stays the remembered one.
  if (!control) AfxThrowNotSupportedException();
  m_lastControl = control;
  m_lastIsEdit = false;
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND control = PrepareCtrl(id);
  // Must follow PrepareCtrl, which clears the flag.
  m_lastIsEdit = true;
  return control;
}

void CDataExchange::Fail() {
  // While loading there is no user input to correct, so the focus stays where it is.
  if (!m_bSaveAndValidate) AfxThrowUserException();
  // The control may have been destroyed since it was prepared, for instance while the message was
  // open.
  if (m_lastControl && ::IsWindow(m_lastControl)) {
    if (m_pDlgWnd) {
      ::SendMessage(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_lastControl), TRUE);
    } else {
      ::SetFocus(m_lastControl);
    }
    // Selecting from 0 to -1 marks the whole text, so typing replaces the bad entry.
    if (m_lastIsEdit) ::SendMessage(m_lastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

void DDX_Text(CDataExchange* dx, int id, BYTE& value) { ExchangeInteger(dx, id, value, 0, 255, false); }
void DDX_Text(CDataExchange* dx, int id, short& value) { ExchangeInteger(dx, id, value, SHRT_MIN, SHRT_MAX, true); }
void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeInteger(dx, id, value, INT_MIN, INT_MAX, true); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeInteger(dx, id, value, 0, UINT_MAX, false); }
// Held to the int range even where long has 64 bits.
void DDX_Text(CDataExchange* dx, int id, long& value) { ExchangeInteger(dx, id, value, INT_MIN, INT_MAX, true); }
void DDX_Text(CDataExchange* dx, int id, float& value) { ExchangeReal(dx, id, value, FLT_DIG); }
void DDX_Text(CDataExchange* dx, int id, double& value) { ExchangeReal(dx, id, value, DBL_DIG); }

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = AfxGetWindowText(control);
  } else {
    ::SetWindowText(control, value);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessage(control, BM_GETCHECK, 0, 0));
  } else {
    // Only the three check states exist; anything else clears the box.
    ::SendMessage(control, BM_SETCHECK, (value >= 0 && value <= 2) ? value : 0, 0);
  }
}

// Walks the siblings from the first button up to the next one with WS_GROUP. Other controls in
// between are not counted: for radio, label, radio the buttons have indexes 0 and 1. When loading,
// -1 matches no index and so clears them all.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND h = control; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    // The first button normally has WS_GROUP itself, so it is exempt from the stop test.
    if (h != control && (GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP)) break;
    if (!ui::ctl::IsRadioButton(h)) continue;
    if (dx->m_bSaveAndValidate) {
      // If several buttons are checked, the first one wins.
      if (::SendMessage(h, BM_GETCHECK, 0, 0) && value == -1) value = index;
    } else {
      ::SendMessage(h, BM_SETCHECK, index == value, 0);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    // With no selection this is CB_ERR, -1, and loading -1 clears the selection again.
    index = static_cast<int>(::SendMessage(control, CB_GETCURSEL, 0, 0));
  } else {
    ::SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = AfxGetWindowText(control);
    return;
  }
  // CB_SELECTSTRING matches by prefix and ignores case, so "Re" can select an item "Red". Only
  // when nothing matches is the text itself put in the control.
  if (::SendMessage(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR) {
    ::SetWindowText(control, value);
  }
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = AfxGetWindowText(control);
    return;
  }
  // Needs a whole-string match, still ignoring case. The message only finds the item, so it is
  // selected separately below.
  const LRESULT index = ::SendMessage(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(value.c_str()));
  if (index == CB_ERR) {
    ::SetWindowText(control, value);
  } else {
    ::SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    index = static_cast<int>(::SendMessage(control, LB_GETCURSEL, 0, 0));
  } else {
    ::SendMessage(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void DDX_LBString(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    ::SendMessage(control, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                  reinterpret_cast<LPARAM>(value.c_str()));
    return;
  }
  // Emptied first, so that no selection, an empty item or a refused length all give an empty
  // string.
  value.Empty();
  const LRESULT index = ::SendMessage(control, LB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const LRESULT length = ::SendMessage(control, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // Covers LB_ERR, which is negative, and keeps an absurd length from sizing the buffer.
  if (length <= 0 || length > (1 << 20)) return;
  // One more than the length, for the terminator that LB_GETTEXT writes.
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  ::SendMessage(control, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  buffer.back() = '\0';
  value = buffer.data();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // Runs the same in both directions. An object already bound returns before PrepareCtrl, so the
  // remembered control does not change.
  if (::IsWindow(control.m_hWnd)) return;
  HWND window = dx->PrepareCtrl(id);
  AfxBindDialogControl(control, window);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
  if (!dx->m_bSaveAndValidate) {
    // Loading also tells the edit how much it may take.
    if (HWND control = dx->LastControl()) ::SendMessage(control, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    return;
  }
  // A text of exactly maxChars passes.
  if (value.GetLength() <= maxChars) return;
  CString text;
  text.Format("Enter no more than %d characters.", maxChars);
  Prompt(dx, text);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
  ValidateRange(dx, value, minValue, maxValue, "Enter an integer between %1 and %2.", "%d");
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
  ValidateRange(dx, value, minValue, maxValue, "Enter an integer between %1 and %2.", "%u");
}
void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue) {
  ValidateRange(dx, value, minValue, maxValue, "Enter an integer between %1 and %2.", "%ld");
}
void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minValue, double maxValue) {
  // Limits 0.5 and 2 give "Enter a number between 0.5 and 2."
  ValidateRange(dx, value, minValue, maxValue, "Enter a number between %1 and %2.", "f");
}
void DDV_MinMaxFloat(CDataExchange* dx, const float& value, float minValue, float maxValue) {
  ValidateRange(dx, value, minValue, maxValue, "Enter a number between %1 and %2.", "f");
}
