// Messages, notification records and styles of the rich-edit control, with their Windows API values.
#pragma once

#include "platform/base/RichEditTypes.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/shell/ResourceTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"

// Rich-edit messages (the plain edit control's EM_* numbers below 0x100
// work on the rich-edit control too).
constexpr UINT EM_CANPASTE = WM_USER + 50;
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_GETSELTEXT = WM_USER + 62;
constexpr UINT EM_HIDESELECTION = WM_USER + 63;
constexpr UINT EM_PASTESPECIAL = WM_USER + 64;
constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
constexpr UINT EM_SELECTIONTYPE = WM_USER + 66;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_REDO = WM_USER + 84;
constexpr UINT EM_CANREDO = WM_USER + 85;
constexpr UINT EM_STOPGROUPTYPING = WM_USER + 88;
constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;

// Styles of the rich-edit control beside the edit control's ES_*.
constexpr DWORD ES_SAVESEL = 0x00008000;

// The control reads and writes CF_TEXT, CF_UNICODETEXT and RTF; "Rich Text
// Format" is the registered name of the RTF format.
constexpr const char* CF_RTF = "Rich Text Format";

// EM_GETTEXTLENGTHEX flags
constexpr DWORD GTL_DEFAULT = 0;
constexpr DWORD GTL_USECRLF = 1;
constexpr DWORD GTL_PRECISE = 2;
constexpr DWORD GTL_CLOSE = 4;
constexpr DWORD GTL_NUMCHARS = 8;
constexpr DWORD GTL_NUMBYTES = 16;
constexpr UINT CP_UNICODE = 1200;

struct GETTEXTLENGTHEX {
  DWORD flags;
  UINT codepage;
};

struct TEXTRANGEA {
  CHARRANGE chrg;
  LPSTR lpstrText;  // receives the bytes and a terminating zero
};
using TEXTRANGE = TEXTRANGEA;

struct REPASTESPECIAL {
  DWORD dwAspect;
  DWORD_PTR dwParam;
};

// Notification records (WM_NOTIFY to the parent).
struct SELCHANGE {
  NMHDR nmhdr;
  CHARRANGE chrg;
  WORD seltyp;
};

// Sent before a change to protected text; a non-zero reply refuses it.
// msg, wParam and lParam are those of the message that would make it.
struct ENPROTECTED {
  NMHDR nmhdr;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  CHARRANGE chrg;
};

// rc: the control's client rectangle with the height its contents need.
struct REQRESIZE {
  NMHDR nmhdr;
  RECT rc;
};

// Keyboard and mouse input offered to the parent first (ENM_KEYEVENTS,
// ENM_MOUSEEVENTS); a non-zero reply drops the message.
struct MSGFILTER {
  NMHDR nmhdr;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// EM_POSFROMCHAR and EM_CHARFROMPOS carry points in this form.
struct POINTL {
  LONG x;
  LONG y;
};
