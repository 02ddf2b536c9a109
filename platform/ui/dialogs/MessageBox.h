// Message boxes: a text, an icon and a set of buttons; returns the button
// the user chose (IDOK, IDCANCEL, IDYES ...).
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTypes.h"

constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_HELP = 0x00004000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// A null caption is "Error", as the system has it. In tests the driver's
// scripted answer decides (the owner and the text are passed to it); with
// no script and no one to answer (an offscreen run) the default button is
// the answer.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The application's message box: owned by the active window, with the
// application's name (AppInfo) as caption.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
// The text of a string-table id; an id without text shows an empty box.
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = UINT(-1));
// The answer of the type's default button (MB_DEFBUTTONn of its buttons).
int MessageBoxDefaultButton(UINT type);
// The caption of the application's message boxes; by default the product
// name of the version record.
void AfxSetAppName(LPCSTR name);
CString AfxGetAppName();
