// Control creation for dialog templates and the dialog code of controls.
#include "platform/ui/dialogs/DialogControls.h"

#include <cctype>
#include <set>
#include <string>

#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlWindow.h"
#include "platform/ui/controls/StaticControl.h"
#include "platform/ui/dialogs/ControlKinds.h"
#include "platform/ui/dialogs/DialogApi.h"

namespace {

// Creates the child windows of dialog templates and works out how each control takes part in
// keyboard navigation. AfxCreateDialogControl makes a window by class name, falls back to a
// self-deleting plain object, and stores the template's class name as a window property.
// AfxBindDialogControl later swaps that plain object for the caller's own, or subclasses the
// window when it has some other object. DialogCode asks the control itself first and uses the
// stored class name only when the answer is zero, so the name must be set at creation.
std::string Upper(const char* name) {
  std::string s(name ? name : "");
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Names live for the process, so the pointers kept in windows stay valid.
const char* Intern(const char* name) {
  static std::set<std::string> names;
  // Set nodes do not move when others are inserted, so a returned pointer outlasts later calls.
  // Equal names share one entry, and null is stored as the empty string.
  return names.insert(name ? name : "").first->c_str();
}

constexpr char kClassProp[] = "TessivoDialogControlClass";

// The object of a control whose class nobody registered: a plain window.
class CPlainControl : public CWnd {
 public:
  // The object frees itself once its window is gone, which is why AfxCreateDialogControl keeps no
  // pointer to it.
  void PostNcDestroy() override { delete this; }
};

bool IsPlain(const CWnd* wnd) { return dynamic_cast<const CPlainControl*>(wnd) != nullptr; }

// A bitmap static of a template shows the bitmap its text names and takes
// that bitmap's size, unless it asks to keep its own.
void ShowTemplateBitmap(const ResourceDialogControl& control, HWND hwnd) {
  if (!control.hasImageId || (control.style & SS_TYPEMASK) != SS_BITMAP) return;
  if (Upper(control.className) != "STATIC") return;
  HBITMAP bitmap = LoadBitmap(nullptr, control.imageId);
  if (bitmap == nullptr) return;
  // Only a refused bitmap is deleted here. An adopted one stays in use by the control and must not
  // be freed.
  if (!AfxAdoptStaticBitmap(hwnd, bitmap)) {
    DeleteObject(bitmap);
    return;
  }
  BITMAP info{};
  if ((control.style & SS_REALSIZECONTROL) == 0 && GetObject(bitmap, sizeof info, &info) != 0)
    ::SetWindowPos(hwnd, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

HWND AfxCreateDialogControl(const ResourceDialogControl& control, HWND dialog, const RECT& pixels) {
  // Templates name common controls by class; the program need not have
  // registered them before its first dialog.
  InitCommonControls();
  const char* className = control.className ? control.className : "";
  // The window is made hidden even if the template wants it visible. It is shown at the end, after
  // the bitmap has set its size, so it does not appear at the wrong size first.
  const DWORD style = (control.style | WS_CHILD) & ~WS_VISIBLE;
  const int width = pixels.right - pixels.left;
  const int height = pixels.bottom - pixels.top;
  auto menuId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id));
  HWND hwnd = ::CreateWindowEx(control.exStyle, className, control.text, style, pixels.left, pixels.top, width,
                               height, dialog, menuId, nullptr, nullptr);
  if (!hwnd) {
    // A class nobody registered stands in as a plain window.
    auto* plain = new CPlainControl;
    if (plain->CreateEx(control.exStyle, nullptr, control.text, style, pixels.left, pixels.top, width, height,
                        dialog, menuId)) {
      hwnd = plain->m_hWnd;
    }
  }
  if (!hwnd) return nullptr;
  ui::ctl::SetControlClassName(hwnd, className);
  ShowTemplateBitmap(control, hwnd);
  if (control.style & WS_VISIBLE) ::ShowWindow(hwnd, SW_SHOWNA);
  return hwnd;
}

BOOL AfxBindDialogControl(CWnd& control, HWND window) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  if (r->wnd == &control) return TRUE;
  if (!IsPlain(r->wnd)) return AfxSubclassWindow(control, window);
  CWnd* plain = r->wnd;
  // The handle is cleared before the delete so that the dying object no longer refers to the
  // window, which lives on under the new object.
  plain->m_hWnd = nullptr;
  delete plain;
  r->wnd = &control;
  control.m_hWnd = window;
  return TRUE;
}

namespace ui::ctl {

void SetControlClassName(HWND control, const char* className) {
  ::SetProp(control, kClassProp, reinterpret_cast<HANDLE>(const_cast<char*>(Intern(className))));
}

const char* ControlClassName(HWND control) {
  if (HANDLE name = ::GetProp(control, kClassProp)) return static_cast<const char*>(name);
  const ui::WndRecord* r = ui::Find(control);
  return r ? r->windowClass.name.c_str() : "";
}

UINT DialogCode(HWND control, const MSG* msg) {
  const LRESULT answer = ::SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0,
                                       reinterpret_cast<LPARAM>(msg));
  // A control that answers zero is treated like one that gave no answer, and its class name and
  // style decide.
  if (answer) return static_cast<UINT>(answer);
  const std::string name = Upper(ControlClassName(control));
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(control, GWL_STYLE));
  if (name == "BUTTON") {
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return DLGC_RADIOBUTTON;
      // A group box has the BUTTON class but counts as static, so neither IsPushButton nor
      // IsRadioButton accepts it.
      case BS_GROUPBOX: return DLGC_STATIC;
      default: return DLGC_BUTTON;
    }
  }
  if (name == "EDIT") return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (name == "STATIC") return DLGC_STATIC;
  return 0;
}

bool IsPushButton(HWND control) {
  return (DialogCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

bool IsRadioButton(HWND control) { return (DialogCode(control) & DLGC_RADIOBUTTON) != 0; }

}  // namespace ui::ctl
