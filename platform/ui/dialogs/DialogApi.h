// Dialog-box functions of the Windows API: control access by id, keyboard
// navigation, dialog units, and the command ids and messages dialogs use.
#pragma once

#include "platform/ui/UiTypes.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/WinMessages.h"

// Standard command ids of dialog buttons and message-box answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Dialog manager messages.
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// Texts are bytes in the process ANSI code page. Every function fails
// cleanly (0, FALSE or nothing) for a stale dialog or a missing control.
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferMax);
// Writes the number in decimal, signed or not.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Reads a decimal number with optional blanks around it (and a sign when
// isSigned); *translated says whether the text was such a number in range.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks the other radio buttons with ids first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// The next (or previous) visible, enabled control with WS_TABSTOP, wrapping
// around; the first such control for a null control.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of the control's group
// (from a WS_GROUP control up to the next one), wrapping within the group.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// The dialog keyboard interface for a message meant for the dialog or one
// of its controls: Tab, arrows, Enter, Escape and mnemonics. TRUE when the
// message was handled here and must not be dispatched.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// The base units of the system's dialog font: width in the low word,
// height in the high word.
LONG GetDialogBaseUnits();
// Dialog units of the dialog's own font to pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
BOOL EndDialog(HWND dialog, INT_PTR result);
