/*
 * Adapts a rich edit control for in-place editing: text goes in and out as bytes in the code page
 * of its charset, while the control itself is streamed UTF-16. Reading cuts the selection into
 * uniformly formatted pieces, streams each one out and converts it; writing converts first,
 * streams in and then applies the format. One callback serves both directions, steered by the
 * StreamState passed as its cookie. These helpers work by moving the real selection, so the
 * readers put it back afterwards. Key handling turns Enter and Escape into notifications to the
 * parent, and the non-client handlers draw a one-pixel frame.
 */
#include "view/interaction/CRichEditEx.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/menus/CMenu.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CRichEditEx, CRichEditCtrl)
ON_MESSAGE(WM_NCPAINT, OnNcPaint)
ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
ON_WM_CONTEXTMENU()
ON_WM_RBUTTONUP()
ON_MESSAGE(EM_EXSETSEL, OnExSetSel)
END_MESSAGE_MAP()

namespace {

// The high bit tells whether the key is down; the low bit is only its toggle state and is masked
// off.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The code page of a charset; false when the charset names none.
bool CharsetCodePage(BYTE charset, UINT* codePage) {
  CHARSETINFO info{};
  // On failure codePage is left untouched, so callers must test the result before using it.
  if (!TranslateCharsetInfo(charset, &info, TCI_SRCCHARSET)) return false;
  *codePage = info.ciACP;
  return true;
}

// Every attribute a piece must keep uniform to be converted with one page.
constexpr DWORD kUniformMask =
    CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;

}  // namespace

// Clears the control's undo buffer together with the change ranges recorded here, so neither
// describes text the other has forgotten. The modify flag goes too, because the view's Undo
// command is enabled by an editor that reports changes. Enter inserts line breaks again
// afterwards, so a caller wanting it to end the edit must set m_bEnterEndsEdit after this call.
void CRichEditEx::ResetUndo() {
  m_nLastChangeStart = m_nLastChangeEnd = 0;
  m_nPendingStart = m_nPendingEnd = 0;
  m_nReplacedLength = 0;
  m_nLastChangeKind = 1;
  m_strKept.Empty();
  EmptyUndoBuffer();
  SetModify(FALSE);
  m_bEnterEndsEdit = 0;
}

void CRichEditEx::SetOverwrite(int insertMode) {
  // Both sides are compared as truth values, so any nonzero argument matches any nonzero mode. A
  // needless key press would flip the control out of step with the member.
  if ((insertMode != 0) == (m_bInsertMode != 0)) return;
  m_bInsertMode = m_bInsertMode != 0 ? 0 : 1;
  // The control keeps its own mode and only the Insert key flips it; the
  // flag lets the posted key through without counting as the user's.
  m_wState |= kInsertKeyInFlight;
  PostMessage(WM_KEYDOWN, VK_INSERT, 1);
  // The two top bits mark the key as previously down and now released, as in a real key-up
  // message.
  PostMessage(WM_KEYUP, VK_INSERT, 0xC0000001);
}

// With a block from 10 to 110 and a height of 40, centring gives (100 - 40) / 2 + 10 = 40, bottom
// alignment 70 and the default 10. Text taller than the block starts above its top in the first
// two cases: a height of 140 centres at -10.
int CRichEditEx::GetAlignedTop(int height) const {
  switch (m_nVertAlign) {
    case 1: return (m_nBlockBottom - m_nBlockTop - height) / 2 + m_nBlockTop;
    case 2: return m_nBlockBottom - height;
    default: return m_nBlockTop;
  }
}

BOOL CRichEditEx::SetSelCharFormatQuiet(CHARFORMAT& format) {
  const int suppressed = m_bNotifySuppressed;
  m_bNotifySuppressed = 1;
  const BOOL done = SetSelectionCharFormat(format);
  // The earlier value is restored rather than zero, so a caller that had already suppressed
  // notifications keeps them suppressed.
  m_bNotifySuppressed = suppressed;
  m_wState |= kFormatPending;
  return done;
}

// A negative count deletes before the caret and a positive one after it: at 5, -1 clears 4 to 5
// and 1 clears 5 to 6. An existing selection is deleted whole and count is ignored. Reaching back
// past the start of the text deletes nothing.
void CRichEditEx::DeleteAtCaret(int count) {
  long start = 0;
  long end = 0;
  GetSel(start, end);
  if (start == end) {
    if (start + count < 0) return;
    SetSel(std::min<long>(start, start + count), std::max<long>(start, start + count));
  }
  SendMessage(WM_CLEAR);
}

// Returns the end of the longest uniformly formatted piece beginning at start, leaving that piece
// selected and its format in format. An empty range yields end + 1, so a caller's loop still moves
// on.
int CRichEditEx::FindFormatRunEnd(CHARFORMAT& format, int start, int end) {
  if (start >= end) {
    SetSel(start, end);
    format.cbSize = sizeof format;
    GetSelectionCharFormat(format);
    return end + 1;
  }
  auto uniform = [&](int last) {
    SetSel(start, last);
    CHARFORMAT read{};
    read.cbSize = sizeof read;
    return (GetSelectionCharFormat(read) & kUniformMask) == kUniformMask;
  };
  // A part of a uniform range is uniform, so the longest uniform piece can
  // be found by halving rather than by giving up one character at a time.
  int found = end;
  if (!uniform(end)) {
    int low = start + 1;  // one character is always uniform
    int high = end - 1;
    found = low;
    // Everything up to found is known to be uniform. For 10 to 20 with a change at 13, the probes
    // 15, 12, 13 and 14 answer no, yes, yes, no, leaving found at 13.
    while (low <= high) {
      const int middle = low + (high - low) / 2;
      if (uniform(middle)) {
        found = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
  }
  // The last probe may have selected another length, so the piece is selected again before its
  // format is read.
  SetSel(start, found);
  format.cbSize = sizeof format;
  GetSelectionCharFormat(format);
  return found;
}

CString CRichEditEx::GetSelTextByCharset() {
  long start = 0;
  long end = 0;
  GetSel(start, end);
  if (start == end) return CString();
  std::string bytes;
  for (int at = static_cast<int>(start); at < end;) {
    CHARFORMAT format{};
    const int pieceEnd = FindFormatRunEnd(format, at, static_cast<int>(end));
    SetSel(at, pieceEnd);
    bool converted = false;
    UINT codePage = 0;
    if (CharsetCodePage(format.bCharSet, &codePage)) {
      StreamState state;
      EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&state), 0, &CRichEditEx::StreamOutCallback};
      StreamOut(SF_TEXT | SF_UNICODE | SFF_SELECTION, stream);
      if (state.state != 1 && stream.dwError == 0) {
        // The callback's closing zero is counted here as a character, and the loop below strips it
        // before conversion.
        std::u16string wide(state.buffer.size() / 2, u'\0');
        std::memcpy(wide.data(), state.buffer.data(), wide.size() * 2);
        while (!wide.empty() && wide.back() == u'\0') wide.pop_back();
        bool lost = false;
        const std::string piece = Utf16ToCodePage(wide, codePage, &lost);
        // An empty result counts as success only for empty text; otherwise the piece takes the
        // fallback below, which reads the selection still set on it.
        if (!piece.empty() || wide.empty()) {
          bytes += piece;
          converted = true;
        }
      }
    }
    if (!converted) bytes += GetSelText().Str();
    at = pieceEnd;
  }
  SetSel(start, end);
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
  return CString(bytes.c_str(), static_cast<int>(bytes.size()));
}

CString CRichEditEx::GetTextByCharset() {
  CHARRANGE kept{};
  GetSel(kept);
  SetSel(0, -1);
  const CString text = GetSelTextByCharset();
  SetSel(kept);
  return text;
}

// Counts converted bytes without carriage returns, not control positions: a character that
// converts to two bytes counts twice. Each call converts the whole text.
long CRichEditEx::GetTextLength() { return GetTextByCharset().GetLength(); }

void CRichEditEx::ReplaceSelByCharset(const CString& text, CHARFORMAT& format) {
  long start = 0;
  long end = 0;
  GetSel(start, end);
  // The old selection goes first, so empty text amounts to a plain deletion, and start remains the
  // place where the new text begins.
  Clear();
  if (text.IsEmpty()) return;
  bool streamed = false;
  UINT codePage = 0;
  if (CharsetCodePage(format.bCharSet, &codePage)) {
    const std::u16string wide =
        CodePageToUtf16(text.Str(), codePage);
    if (!wide.empty()) {
      StreamState state;
      state.direction = 1;
      state.buffer.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
      EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&state), 0, &CRichEditEx::StreamOutCallback};
      // The callback leaves -1 once the buffer is used up, so only 1 means failure.
      streamed = StreamIn(SF_TEXT | SF_UNICODE | SFF_SELECTION, stream) > 0 && state.state != 1;
    }
  }
  if (!streamed) ReplaceSel(text, FALSE);
  // The caret follows the inserted text, however many positions its bytes
  // made, so the format lands on exactly that text.
  long caret = 0;
  long caretEnd = 0;
  GetSel(caret, caretEnd);
  SetSel(start, caretEnd);
  SetSelectionCharFormat(format);
}

// Direction 0 collects what the control writes; any other direction feeds it from the buffer. A
// nonzero return stops the stream, and state 1 tells the caller that it failed.
DWORD CRichEditEx::StreamOutCallback(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
  auto* state = reinterpret_cast<StreamState*>(cookie);
  if (done != nullptr) *done = 0;
  if (state == nullptr || size < 0 || (size > 0 && buffer == nullptr)) {
    if (state != nullptr) state->state = 1;
    return 1;
  }
  try {
    if (state->direction == 0) {
      // Collected text stays ended by a 16-bit zero.
      if (state->buffer.size() >= 2) state->buffer.resize(state->buffer.size() - 2);
      // With the old terminator removed first, chunks of 4 and 6 bytes leave the buffer at 6 and
      // then 12 bytes, with a single terminator at the end.
      state->buffer.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
      state->buffer.append(2, '\0');
      if (done != nullptr) *done = size;
      return 0;
    }
    // Limiting count to the buffer size keeps the unsigned subtraction from wrapping. Ten bytes
    // read four at a time go out as 4, 4 and 2; a further call reports 0, which ends the input.
    const std::size_t left = state->buffer.size() - std::min(state->count, state->buffer.size());
    const std::size_t portion = std::min(left, static_cast<std::size_t>(size));
    if (portion > 0) std::memcpy(buffer, state->buffer.data() + state->count, portion);
    state->count += portion;
    if (done != nullptr) *done = static_cast<LONG>(portion);
    if (state->count >= state->buffer.size()) state->state = -1;
    return 0;
  } catch (const std::bad_alloc&) {
    // The exception is turned into an error code because it must not travel through the control
    // that called back.
    state->state = 1;
    if (done != nullptr) *done = 0;
    return 1;
  }
}

void CRichEditEx::NotifyWindow(CWnd* target, UINT code) {
  if (target == nullptr) return;
  NMHDR header{};
  header.hwndFrom = GetSafeHwnd();
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  header.code = code;
  // SendMessage returns only after the target has handled the notification, so the header can live
  // on the stack.
  target->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

BOOL CRichEditEx::PreTranslateMessage(MSG* msg) {
  if (msg == nullptr || msg->hwnd != GetSafeHwnd()) return CRichEditCtrl::PreTranslateMessage(msg);
  const bool shift = KeyDown(VK_SHIFT);
  const bool control = KeyDown(VK_CONTROL);
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  // Shift+F10 arrives as a system key message, so this test must come before the filter that
  // passes on everything but WM_KEYDOWN.
  if ((keyDown && msg->wParam == VK_F10 && shift) || msg->message == WM_CONTEXTMENU) {
    CPoint corner(5, 5);
    ClientToScreen(&corner);
    ShowContextMenu(corner);
    return TRUE;
  }
  if (msg->message != WM_KEYDOWN) return CRichEditCtrl::PreTranslateMessage(msg);
  switch (msg->wParam) {
    case VK_TAB: ReplaceSel("\t", FALSE); return TRUE;
    case VK_RETURN:
      // Shift+Enter breaks the line even when Enter ends the edit. Otherwise Enter shares Escape's
      // path, and the parent gets the same NM_RETURN for both.
      if (m_bEnterEndsEdit == 0 || shift) {
        ReplaceSel("\n", TRUE);
        return TRUE;
      }
      [[fallthrough]];
    case VK_ESCAPE:
      m_bEnterEndsEdit = 0;
      NotifyWindow(GetParent(), NM_RETURN);
      return TRUE;
    case VK_INSERT:
      if ((m_wState & kInsertKeyInFlight) != 0) {
        m_wState = static_cast<WORD>(m_wState & ~kInsertKeyInFlight);
        // FALSE lets the posted key reach the control, which then flips its mode; m_bInsertMode
        // was already changed by SetOverwrite.
        return FALSE;
      }
      if (!shift && !control) {
        m_bInsertMode = m_bInsertMode != 0 ? 0 : 1;
        NotifyWindow(GetTopLevelParent(), kNotifyInsertToggled);
      }
      return FALSE;
    case 'M':
      if (control) {
        // A line break that keeps the format around the caret.
        CHARFORMAT format{};
        format.cbSize = sizeof format;
        // Read before the replacement, while the selection still covers the text whose format is
        // to be kept.
        GetSelectionCharFormat(format);
        long start = 0;
        long end = 0;
        GetSel(start, end);
        ReplaceSel("\n", FALSE);
        long caret = 0;
        long caretEnd = 0;
        GetSel(caret, caretEnd);
        SetSel(start, caretEnd);
        const int suppressed = m_bNotifySuppressed;
        m_bNotifySuppressed = 1;
        SetSelectionCharFormat(format);
        // What is typed next continues in the same format.
        SetSel(caretEnd, caretEnd);
        SetSelectionCharFormat(format);
        m_bNotifySuppressed = suppressed;
        return TRUE;
      }
      break;
    default: break;
  }
  return CRichEditCtrl::PreTranslateMessage(msg);
}

LRESULT CRichEditEx::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
  RECT* rect = reinterpret_cast<RECT*>(lParam);
  // With a nonzero wParam the message carries a parameter block whose first rectangle is the one
  // to shrink; otherwise lParam is the rectangle itself.
  if (wParam != 0 && lParam != 0) rect = &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
  if (rect != nullptr) {
    InflateRect(rect, -1, -1);
    // A window one pixel wide would end up with its right edge left of its left edge; the limit
    // makes it empty instead.
    rect->right = std::max(rect->right, rect->left);
    rect->bottom = std::max(rect->bottom, rect->top);
  }
  return 0;
}

LRESULT CRichEditEx::OnNcPaint(WPARAM, LPARAM) {
  CDC* dc = GetWindowDC();
  if (dc == nullptr) return 0;
  CRect window;
  GetWindowRect(&window);
  CPen pen(PS_DOT, 0, m_crFrame);
  CPen* old = dc->SelectObject(&pen);
  // Window coordinates start at the outer corner, so a width of 100 has its last column at 99,
  // inside the margin OnNcCalcSize reserves.
  const int right = window.Width() - 1;
  const int bottom = window.Height() - 1;
  dc->MoveTo(0, 0);
  dc->LineTo(right, 0);
  dc->LineTo(right, bottom);
  dc->LineTo(0, bottom);
  dc->LineTo(0, 0);
  // The pen must be out of the device context before it is destroyed at the end of the function.
  dc->SelectObject(old);
  ReleaseDC(dc);
  return 0;
}

void CRichEditEx::ShowContextMenu(CPoint screenPoint) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_RICHEDIT_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return;
  // The frame routes the commands to the active view.
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, GetTopLevelParent());
}

void CRichEditEx::OnContextMenu(CWnd*, CPoint point) { ShowContextMenu(point); }

void CRichEditEx::OnRButtonUp(UINT, CPoint point) {
  // The mouse message gives client coordinates, while the menu is placed in screen coordinates.
  ClientToScreen(&point);
  ShowContextMenu(point);
}

LRESULT CRichEditEx::OnExSetSel(WPARAM, LPARAM) {
  // Select-all reaches the last character: the control has no final
  // paragraph mark to leave out.
  return Default();
}
