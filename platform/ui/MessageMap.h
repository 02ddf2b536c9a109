// Message maps: static tables that tie messages, commands and notifications
// to handler methods, each table chained to its base class's.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"

// Builds for each class a static table that pairs a message, a code and an id range with a small
// function calling the class's handler. A class declares its map with DECLARE_MESSAGE_MAP and
// defines it between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP, with the ON_ macros as rows in
// between. A row's function unpacks an AFX_MSGCALL into the handler's arguments, stores an answer
// where the message has one, and returns whether the message counts as handled. Each map also
// names its base class's map, so a search can go on from a class to its base.
class CCmdTarget;

// What a handler entry is called with. For commands and notifications id is
// the command or control id and extra the CCmdUI* or AFX_NOTIFY*.
struct AFX_MSGCALL {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT id;
  void* extra;
  // Set by the rows whose handler returns a value or whose message wants TRUE. The other rows
  // leave it untouched, so the caller has to give it a starting value.
  LRESULT result;
};

// Calls the handler on target and says whether the message counts as handled.
using AFX_PMSGTHUNK = BOOL (*)(CCmdTarget* target, AFX_MSGCALL& call);

// One row of a table. Plain window messages leave nCode, nID and nLastID at 0; a command or
// notification for a single id is stored as a range whose two ends are equal.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;    // command or notification code
  UINT nID;      // first command or control id
  UINT nLastID;  // last id of a range
  const UINT* pRegisteredMessage;  // ON_REGISTERED_MESSAGE: the variable holding the number
  AFX_PMSGTHUNK pfn;               // null ends the table
};

// The base is reached through a function rather than a pointer to its table, so the base's table
// is built when it is first asked for, and the order in which source files are initialised does
// not matter.
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// WM_NOTIFY handlers receive the header and where to put the result.
struct AFX_NOTIFY {
  // The notify rows hand this pointer to the handler and do not touch AFX_MSGCALL::result, so a
  // notification's answer travels only through here.
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Filled by OnCmdMsg when it is asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

// GetMessageMap is virtual and gives the map of the object's own class, where a search starts.
// GetThisMessageMap is static and protected so that a derived class's map can take its address.
// The macro ends in private:, so members declared after it are private until another access label.
#define DECLARE_MESSAGE_MAP()                        \
 protected:                                          \
  static const AFX_MSGMAP* GetThisMessageMap();      \
  const AFX_MSGMAP* GetMessageMap() const override;  \
                                                     \
 private:

// Opens GetThisMessageMap and leaves its array unfinished, so only ON_ rows and END_MESSAGE_MAP
// may follow. The aliases give the rows and the end macro fixed names to use. A class name with a
// comma in it, such as a template with two arguments, would be split by the preprocessor and needs
// a typedef first.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                    \
    using ThisClass = theClass;                                                        \
    using TheBaseClass = baseClass;                                                    \
    static const AFX_MSGMAP_ENTRY entries[] = {

// The null row is the only mark of the table's end, since no length is stored. The statics live
// until the program ends, so the returned pointer stays valid. The base class must have its own
// GetThisMessageMap.
#define END_MESSAGE_MAP()                                                            \
  { 0, 0, 0, 0, nullptr, nullptr }                                                   \
  }                                                                                  \
  ;                                                                                  \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &entries[0]}; \
  return &messageMap;                                                                \
  }

// The lambda captures nothing, which lets it convert to the plain function pointer in the row. It
// stands inside a member function of the class, so handlers may be private. The downcast is
// unchecked: a row may only be called with a target of the class whose map holds it. A comma in
// body must stand inside parentheses, because braces do not shield it from the preprocessor.
#define TESSIVO_MSG_THUNK(body) \
  [](CCmdTarget* target, AFX_MSGCALL& call) -> BOOL { auto* self = static_cast<ThisClass*>(target); (void)self; (void)call; body }

// Commands, update handlers, control notifications
#define ON_COMMAND(theId, memberFxn) \
  {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<UINT>(theId), static_cast<UINT>(theId), nullptr, TESSIVO_MSG_THUNK(self->memberFxn(); return TRUE;)},
// The handler gets the id and decides the outcome: FALSE leaves the command unhandled, whereas
// ON_COMMAND reports TRUE whatever its handler did.
#define ON_COMMAND_EX(theId, memberFxn) \
  {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<UINT>(theId), static_cast<UINT>(theId), nullptr, TESSIVO_MSG_THUNK(return self->memberFxn(call.id) ? TRUE : FALSE;)},
// One handler serves the whole range and tells the commands apart by the id passed in: with a
// range of 100 to 109, choosing 103 calls it with 103.
#define ON_COMMAND_RANGE(theId, theLastId, memberFxn) \
  {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<UINT>(theId), static_cast<UINT>(theLastId), nullptr, TESSIVO_MSG_THUNK(self->memberFxn(call.id); return TRUE;)},
#define ON_COMMAND_EX_RANGE(theId, theLastId, memberFxn) \
  {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<UINT>(theId), static_cast<UINT>(theLastId), nullptr, TESSIVO_MSG_THUNK(return self->memberFxn(call.id) ? TRUE : FALSE;)},
// Uses the same message and ids as ON_COMMAND but another code, so one id can have both a command
// row and an update row. AfxDispatchUpdate makes the call through the lambda and its return value
// is the row's answer.
#define ON_UPDATE_COMMAND_UI(theId, memberFxn) \
  {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(theId), static_cast<UINT>(theId), nullptr, TESSIVO_MSG_THUNK(return AfxDispatchUpdate(call, [self](CCmdUI* ui) { self->memberFxn(ui); });)},
#define ON_UPDATE_COMMAND_UI_RANGE(theId, theLastId, memberFxn) \
  {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(theId), static_cast<UINT>(theLastId), nullptr, TESSIVO_MSG_THUNK(return AfxDispatchUpdate(call, [self](CCmdUI* ui) { self->memberFxn(ui); });)},
// Control notifications share WM_COMMAND with menu commands; the code in the row is what keeps the
// two apart.
#define ON_CONTROL(code, theId, memberFxn) \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(theId), static_cast<UINT>(theId), nullptr, TESSIVO_MSG_THUNK(self->memberFxn(); return TRUE;)},
#define ON_CONTROL_RANGE(code, theId, theLastId, memberFxn) \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(theId), static_cast<UINT>(theLastId), nullptr, TESSIVO_MSG_THUNK(self->memberFxn(call.id); return TRUE;)},
// The cast matters for codes defined as negative numbers: -2 is stored as 0xFFFFFFFE, the same
// value it has in the unsigned code field of NMHDR.
#define ON_NOTIFY(code, theId, memberFxn)                                                                     \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(theId), static_cast<UINT>(theId), nullptr, TESSIVO_MSG_THUNK( \
       auto* n = static_cast<AFX_NOTIFY*>(call.extra); self->memberFxn(n->pNMHDR, n->pResult); return TRUE;)},
#define ON_NOTIFY_RANGE(code, theId, theLastId, memberFxn)                                                           \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(theId), static_cast<UINT>(theLastId), nullptr, TESSIVO_MSG_THUNK( \
       auto* n = static_cast<AFX_NOTIFY*>(call.extra); self->memberFxn(call.id, n->pNMHDR, n->pResult); return TRUE;)},
// As with ON_COMMAND_EX, a handler returning FALSE leaves the notification unhandled, even if it
// has already written to pResult.
#define ON_NOTIFY_EX(code, theId, memberFxn)                                                                  \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(theId), static_cast<UINT>(theId), nullptr, TESSIVO_MSG_THUNK( \
       auto* n = static_cast<AFX_NOTIFY*>(call.extra); return self->memberFxn(call.id, n->pNMHDR, n->pResult) ? TRUE : FALSE;)},
#define ON_NOTIFY_EX_RANGE(code, theId, theLastId, memberFxn)                                                        \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(theId), static_cast<UINT>(theLastId), nullptr, TESSIVO_MSG_THUNK( \
       auto* n = static_cast<AFX_NOTIFY*>(call.extra); return self->memberFxn(call.id, n->pNMHDR, n->pResult) ? TRUE : FALSE;)},

// Any message: LRESULT memberFxn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) \
  {static_cast<UINT>(message), 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(call.result = self->memberFxn(call.wParam, call.lParam); return TRUE;)},
// The number is known only at run time, so the row keeps the variable's address and a marker
// message instead of a value. The variable must be a UINT that lives as long as the static table.
#define ON_REGISTERED_MESSAGE(messageVariable, memberFxn) \
  {WM_REGISTERED_FIRST, 0, 0, 0, &(messageVariable), TESSIVO_MSG_THUNK(call.result = self->memberFxn(call.wParam, call.lParam); return TRUE;)},

// Window messages cracked into the handler's arguments
#define TESSIVO_ON_MOUSE(message, memberFxn)                                                                  \
  {message, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->memberFxn(static_cast<UINT>(call.wParam),            \
                                                                CPoint(static_cast<DWORD>(call.lParam))); return TRUE;)},
// The handler's name is fixed, so the class must have a member of exactly this name taking the key
// flags and a CPoint.
#define ON_WM_MOUSEMOVE() TESSIVO_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() TESSIVO_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() TESSIVO_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() TESSIVO_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() TESSIVO_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() TESSIVO_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() TESSIVO_ON_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() TESSIVO_ON_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() TESSIVO_ON_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() TESSIVO_ON_MOUSE(WM_MBUTTONDBLCLK, OnMButtonDblClk)
// The high word is cast to short because the wheel's turn is signed: 0xFF88 gives -120. The
// handler's answer goes to call.result, but the row counts as handled even when that answer is
// FALSE.
#define ON_WM_MOUSEWHEEL()                                                                                \
  {WM_MOUSEWHEEL, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(                                                   \
       call.result = self->OnMouseWheel(LOWORD(call.wParam), static_cast<short>(HIWORD(call.wParam)),    \
                                        CPoint(static_cast<DWORD>(call.lParam))); return TRUE;)},
// Splits lParam into the repeat count (low word) and the flags (high word): 0x001E0001 gives 1 and
// 0x001E.
#define TESSIVO_ON_KEY(message, memberFxn)                                                                  \
  {message, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->memberFxn(static_cast<UINT>(call.wParam),          \
                                                                LOWORD(static_cast<DWORD>(call.lParam)), \
                                                                HIWORD(static_cast<DWORD>(call.lParam))); return TRUE;)},
#define ON_WM_KEYDOWN() TESSIVO_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() TESSIVO_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() TESSIVO_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() TESSIVO_ON_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() TESSIVO_ON_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() TESSIVO_ON_KEY(WM_SYSCHAR, OnSysChar)
// Width is the low word and height the high word: 0x01E00280 gives 640 by 480.
#define ON_WM_SIZE()                                                                                        \
  {WM_SIZE, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnSize(static_cast<UINT>(call.wParam),             \
                                                             static_cast<short>(LOWORD(call.lParam)),      \
                                                             static_cast<short>(HIWORD(call.lParam))); return TRUE;)},
// Positions can be negative, hence the casts to short: a low word of 0xFFF6 is -10, not 65526.
#define ON_WM_MOVE()                                                                                       \
  {WM_MOVE, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnMove(static_cast<short>(LOWORD(call.lParam)),    \
                                                             static_cast<short>(HIWORD(call.lParam))); return TRUE;)},
#define ON_WM_TIMER() \
  {WM_TIMER, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnTimer(static_cast<UINT_PTR>(call.wParam)); return TRUE;)},
#define ON_WM_CONTEXTMENU()                                                                   \
  {WM_CONTEXTMENU, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(                                      \
       self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)),            \
                           CPoint(static_cast<DWORD>(call.lParam))); return TRUE;)},
#define ON_WM_DROPFILES() \
  {WM_DROPFILES, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnDropFiles(reinterpret_cast<HDROP>(call.wParam)); return TRUE;)},
#define ON_WM_SETFOCUS() \
  {WM_SETFOCUS, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam))); return TRUE;)},
#define ON_WM_KILLFOCUS() \
  {WM_KILLFOCUS, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam))); return TRUE;)},
// The hit-test code is read as signed because some codes are negative; the high word is the mouse
// message that led here.
#define ON_WM_SETCURSOR()                                                                                  \
  {WM_SETCURSOR, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(                                                     \
       call.result = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)),             \
                                       static_cast<short>(LOWORD(call.lParam)), HIWORD(call.lParam)); return TRUE;)},
// The position is an unsigned 16-bit word, so -5 arrives as 65531. The window in lParam is null
// for a window's own scroll bars, as NonClient.cpp sends them.
#define TESSIVO_ON_SCROLL(message, memberFxn)                                                               \
  {message, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(                                                           \
       self->memberFxn(LOWORD(call.wParam), HIWORD(call.wParam),                                            \
                       AfxWndArg{reinterpret_cast<HWND>(call.lParam)}); return TRUE;)},
#define ON_WM_HSCROLL() TESSIVO_ON_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() TESSIVO_ON_SCROLL(WM_VSCROLL, OnVScroll)
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnPaint(); return TRUE;)},
// The message carries a raw HDC while the handler wants a CDC, so AfxCallEraseBkgnd stands between
// them and hands back the handler's answer.
#define ON_WM_ERASEBKGND() \
  {WM_ERASEBKGND, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(call.result = AfxCallEraseBkgnd(reinterpret_cast<HDC>(call.wParam), [self](CDC* dc) { return self->OnEraseBkgnd(dc); }); return TRUE;)},
#define ON_WM_CREATE() \
  {WM_CREATE, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(call.result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(call.lParam)); return TRUE;)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnDestroy(); return TRUE;)},
#define ON_WM_NCDESTROY() {WM_NCDESTROY, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnNcDestroy(); return TRUE;)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnClose(); return TRUE;)},
#define ON_WM_MOUSELEAVE() {WM_MOUSELEAVE, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnMouseLeave(); return TRUE;)},
// The other window comes in lParam here, unlike the focus messages, which carry it in wParam.
#define ON_WM_CAPTURECHANGED() \
  {WM_CAPTURECHANGED, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam))); return TRUE;)},
#define ON_WM_SHOWWINDOW() \
  {WM_SHOWWINDOW, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnShowWindow(static_cast<BOOL>(call.wParam), static_cast<UINT>(call.lParam)); return TRUE;)},
// The low word of wParam is the activation state; any non-zero high word means minimised.
#define ON_WM_ACTIVATE()                                                                                       \
  {WM_ACTIVATE, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(                                                          \
       self->OnActivate(LOWORD(call.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam)),            \
                        HIWORD(call.wParam) != 0); return TRUE;)},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnEnable(static_cast<BOOL>(call.wParam)); return TRUE;)},
// The handler returns nothing, so the row itself answers TRUE once the handler has filled in the
// structure.
#define ON_WM_MEASUREITEM()                                                                                       \
  {WM_MEASUREITEM, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnMeasureItem(static_cast<int>(call.wParam),         \
                                                                           reinterpret_cast<MEASUREITEMSTRUCT*>(call.lParam)); \
                                                       call.result = TRUE; return TRUE;)},
#define ON_WM_DRAWITEM()                                                                                    \
  {WM_DRAWITEM, 0, 0, 0, nullptr, TESSIVO_MSG_THUNK(self->OnDrawItem(static_cast<int>(call.wParam),         \
                                                                     reinterpret_cast<DRAWITEMSTRUCT*>(call.lParam)); \
                                                    call.result = TRUE; return TRUE;)},
