// The rich-edit control's window procedure: its messages, keys and mouse.
#include <QChar>
#include <algorithm>
#include <cstring>

#include "platform/base/CodePage.h"
#include "platform/base/RtfStream.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/richedit/RichEditClipboard.h"
#include "platform/ui/richedit/RichEditLayout.h"
#include "platform/ui/richedit/RichEditPrivate.h"
#include "platform/ui/richedit/RichEditState.h"

namespace ui::richedit {

namespace {

// Turns window messages into work on the control's document, selection, layout and undo lists.
// Handle is the way in: it offers input to the parent through Filtered, then answers a message
// itself or passes it to an On... method, Copy or Paste. Text edits go through ReplaceText or
// ReplaceWith, while format changes alter the document directly and then mark the layout dirty and
// repaint. Positions count a paragraph mark as one, and handlers clamp or translate what callers
// send before using it. This constant is the text limit restored when a caller asks for limit 0.
constexpr LONG kExLimitDefault = 65536;

// Byte text handed out ends each paragraph with CR LF, as the control's
// byte messages always did, though a paragraph mark is one position.
CString WithCrLf(const CString& bytes) {
  // Built in a separate string because the result can be longer than the input: "a\nb" is 3 bytes
  // and comes back as 4. Lengths given to callers must be taken after this step.
  std::string out;
  for (int i = 0; i < bytes.GetLength(); ++i) {
    const char c = bytes[i];
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return CString(out.c_str(), static_cast<int>(out.size()));
}

// GetKeyState sets the top bit while a key is down; the low bit is the toggle state and must be
// masked out.
bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Read from the window on each call and not cached, since kEmSetReadOnly and EM_HIDESELECTION
// rewrite the style while the control lives.
DWORD Style(HWND window) { return static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE)); }

// Records may be of the first or the second version; other sizes are refused.
bool CharFormatSize(UINT size) { return size == sizeof(CHARFORMATA) || size == sizeof(CHARFORMAT2A); }
bool ParaFormatSize(UINT size) { return size == sizeof(PARAFORMAT) || size == sizeof(PARAFORMAT2); }

}  // namespace

// Lets the parent swallow a key or mouse message before the control acts on it. The parent is
// asked just for the kinds enabled in m_eventMask; a nonzero reply to the EN_MSGFILTER
// notification makes this return true. With no parent nothing is filtered.
bool CRichEditState::Filtered(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool key = message >= WM_KEYFIRST && message <= WM_KEYLAST;
  const bool mouse = message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
  if (!(key && (m_eventMask & ENM_KEYEVENTS)) && !(mouse && (m_eventMask & ENM_MOUSEEVENTS))) return false;
  MSGFILTER filter{};
  filter.nmhdr = NMHDR{m_hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(m_hwnd)), EN_MSGFILTER};
  filter.msg = message;
  filter.wParam = wParam;
  filter.lParam = lParam;
  const HWND parent = GetParent(m_hwnd);
  return parent && SendMessage(parent, WM_NOTIFY, filter.nmhdr.idFrom, reinterpret_cast<LPARAM>(&filter)) != 0;
}

// Returns true when the message is dealt with, its answer being in *result, and false when the
// caller should go on with its default handling. *result starts at 0, so a case that returns early
// on a null pointer or a refused change answers 0. A message swallowed by the parent counts as
// handled.
bool CRichEditState::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  if (Filtered(message, wParam, lParam)) return true;
  // Gates clear, cut and paste below. WM_SETTEXT and kEmReplaceSel do not look at it, so a program
  // can still fill a control that the user cannot edit.
  const bool readOnly = (Style(m_hwnd) & ES_READONLY) != 0;
  switch (message) {
    case WM_GETDLGCODE: {
      UINT code = kDlgcWantChars | kDlgcHasSetSel | kDlgcWantArrows;
      // In a dialog, a multiline control must claim all keys, or Enter and Tab would go to the
      // dialog instead of reaching OnChar.
      if (Style(m_hwnd) & ES_MULTILINE) code |= kDlgcWantAllKeys;
      *result = static_cast<LRESULT>(code);
      return true;
    }
    case WM_CHAR: *result = OnChar(wParam, lParam); return true;
    case WM_KEYDOWN: *result = OnKeyDown(wParam, lParam); return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: OnMouse(message, wParam, lParam); return true;
    case WM_MOUSEWHEEL: {
      // The high word is signed: 120 is one notch and moves the view three lines up, while -240 is
      // two notches back and moves it six lines down. Without the cast to short a backward turn
      // would read as a large positive number.
      const int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
      ScrollToLine(FirstVisibleLine() - 3 * notches);
      return true;
    }
    case WM_VSCROLL: {
      const int first = FirstVisibleLine();
      const int page = PageLines();
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollToLine(first - 1); break;
        case SB_LINEDOWN: ScrollToLine(first + 1); break;
        case SB_PAGEUP: ScrollToLine(first - page); break;
        case SB_PAGEDOWN: ScrollToLine(first + page); break;
        case SB_TOP: ScrollToLine(0); break;
        case SB_BOTTOM: ScrollToLine(static_cast<int>(Layout().Lines().size()) - 1); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: ScrollToLine(static_cast<int>(HIWORD(wParam))); break;
        default: break;
      }
      return true;
    }
    case WM_SETFOCUS:
      m_focused = true;
      UpdateCaret();
      Invalidate();
      Notify(kEnSetFocus);
      return true;
    case WM_KILLFOCUS:
      m_focused = false;
      // Ends a drag in progress, so that mouse moves arriving after the focus has gone do not
      // stretch the selection.
      m_dragging = false;
      // Windows keeps one caret per message queue, so it has to be given up before another window
      // makes its own.
      DestroyCaret();
      Invalidate();
      Notify(kEnKillFocus);
      return true;
    case WM_PAINT: Paint(); return true;
    // Answering 1 tells Windows the background is done, which leaves all drawing to Paint and
    // avoids a flash of empty background.
    case WM_ERASEBKGND: *result = 1; return true;
    case WM_SIZE:
      // Line breaks can depend on the width, so the layout is marked stale before the scroll
      // position is checked against it. False is returned so that default handling still runs.
      m_layoutDirty = true;
      KeepScrollInRange();
      Invalidate();
      return false;
    case WM_SETREDRAW:
      m_redraw = wParam != 0;
      // Changes made while drawing was off have not been shown, so turning it on repaints.
      if (m_redraw) Invalidate();
      return true;
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // The window's initial title becomes the text by the same path as WM_SETTEXT. That call may
      // leave TRUE in *result, so it is set back to 0 afterwards; -1 from WM_CREATE would abort
      // the creation.
      if (cs && cs->lpszName && *cs->lpszName) Handle(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cs->lpszName), result);
      *result = 0;
      return false;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char*>(lParam);
      // The incoming bytes are read in the code page of the default format's charset, because the
      // new text will carry that format. A null pointer gives an empty text.
      const UINT codePage = RichCharsetCodePage(m_defaultFormat.charset, CP_ACP);
      const std::u16string wide = BytesToText(text, text ? static_cast<int>(std::strlen(text)) : 0, codePage);
      // Asked before anything is touched: a refusal leaves text, selection and undo lists as they
      // were and answers 0.
      if (!AllowChange(message, wParam, lParam, 0, Length())) return true;
      CRtfDocument replaced;
      // The first paragraph's format outlives the text, so it must be fetched before the document
      // is cleared.
      replaced.Paragraph(0).format = m_document.ParaFormatAt(0);
      replaced.AppendText(wide, m_defaultFormat);
      m_document.Clear();
      // The old positions may lie beyond the emptied text, so both ends go to 0 before the
      // replacement uses them.
      m_anchor = m_active = 0;
      ReplaceWith(0, 0, 0, 0, 0, std::move(replaced), UndoMode::Discard, false, false);
      // Comes after the replacement, so that a text set by the program counts as unmodified
      // whatever the edit did to the flag.
      m_modified = false;
      SetSelection(0, 0);
      *result = TRUE;
      return true;
    }
    case WM_GETTEXT: {
      // wParam is the buffer size including the closing NUL. WM_GETTEXTLENGTH counts the same CR
      // LF form, so a buffer of that length plus one holds the whole text.
      const CString text = WithCrLf(m_document.GetBytes(CP_ACP));
      *result = CopyBytes(text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam), true);
      return true;
    }
    case WM_GETTEXTLENGTH: *result = WithCrLf(m_document.GetBytes(CP_ACP)).GetLength(); return true;
    case EM_GETTEXTLENGTHEX: *result = OnGetTextLengthEx(wParam); return true;
    case kEmGetSel: {
      // The pointers receive full 32-bit positions. The packed answer has 16 bits for each end, so
      // it stops at 65535: a selection from 10 to 70000 is packed as 10 and 65535.
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelMin());
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelMax());
      *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min(SelMin(), 0xFFFF)),
                                              static_cast<WORD>(std::min(SelMax(), 0xFFFF))));
      return true;
    }
    case kEmSetSel: {
      // Cutting to 32 bits first makes -1 come out negative even when a caller passed it as
      // 0xFFFFFFFF in a 64-bit parameter.
      int anchor = static_cast<int>(static_cast<LONG>(wParam));
      int active = static_cast<int>(static_cast<LONG>(lParam));
      // The anchor is tested first. (0, -1) selects the whole text, while (-1, anything) leaves a
      // caret at the end of the old selection.
      if (anchor < 0) anchor = active = SelMax();  // removes the selection
      else if (active < 0) active = Length();
      SetSelection(anchor, active);
      return true;
    }
    case EM_EXGETSEL:
      if (auto* range = reinterpret_cast<CHARRANGE*>(lParam)) *range = CHARRANGE{SelMin(), SelMax()};
      return true;
    case EM_EXSETSEL: {
      const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
      if (!range) return true;
      // Follows the same rules for negative ends as kEmSetSel, but takes full-range positions from
      // a record and answers with the new selection end.
      if (range->cpMin < 0) SetSelection(SelMax(), SelMax());
      else if (range->cpMax < 0) SetSelection(range->cpMin, Length());
      else SetSelection(range->cpMin, range->cpMax);
      *result = SelMax();
      return true;
    }
    // One selected position gives SEL_TEXT alone; two or more add SEL_MULTICHAR.
    case EM_SELECTIONTYPE: *result = (SelMin() == SelMax()) ? SEL_EMPTY : (SelMax() - SelMin() > 1 ? SEL_TEXT | SEL_MULTICHAR : SEL_TEXT); return true;
    case kEmReplaceSel: {
      const auto* text = reinterpret_cast<const char*>(lParam);
      const int start = SelMin();
      const int end = SelMax();
      // The bytes are read in the charset that the new text will have at this place, which can
      // differ from the default format's.
      const UINT codePage = RichCharsetCodePage(FormatForInsertion(start, end).charset, CP_ACP);
      const std::u16string wide = BytesToText(text, text ? static_cast<int>(std::strlen(text)) : 0, codePage);
      // Nothing to insert and nothing to remove: leaving here avoids an empty undo step and a
      // needless change notice.
      if (wide.empty() && start == end) return true;
      // wParam says whether the edit can be undone; zero discards the undo record.
      ReplaceText(message, wParam, lParam, start, end, wide, wParam ? UndoMode::Record : UndoMode::Discard, false);
      return true;
    }
    case EM_GETSELTEXT: {
      // The message carries no buffer size. The caller must leave room for the selection's bytes,
      // one more for each paragraph mark written as CR LF, and the NUL.
      const CString text = WithCrLf(m_document.Range(SelMin(), SelMax()).GetBytes(CP_ACP));
      *result = CopyBytes(text, reinterpret_cast<LPSTR>(lParam), text.GetLength() + 1, true);
      return true;
    }
    case EM_GETTEXTRANGE: {
      auto* range = reinterpret_cast<TEXTRANGEA*>(lParam);
      if (!range || !range->lpstrText) return true;
      const int start = std::clamp(static_cast<int>(range->chrg.cpMin), 0, Length());
      // The start is clamped first and then serves as the lower bound, so a reversed range comes
      // out empty: 4 to 2 becomes 4 to 4. A negative end means the end of the text.
      const int end = range->chrg.cpMax < 0 ? Length() : std::clamp(static_cast<int>(range->chrg.cpMax), start, Length());
      const CString text = WithCrLf(m_document.Range(start, end).GetBytes(CP_ACP));
      *result = CopyBytes(text, range->lpstrText, text.GetLength() + 1, true);
      return true;
    }
    case kEmGetLineCount: *result = static_cast<LRESULT>(Layout().Lines().size()); return true;
    case kEmLineFromChar:
    case EM_EXLINEFROMCHAR: {
      // The two messages differ in where the index travels: lParam for the extended one, wParam
      // for the plain one. A negative index asks for the line where the selection starts.
      const LONG index = message == EM_EXLINEFROMCHAR ? static_cast<LONG>(lParam) : static_cast<LONG>(wParam);
      *result = Layout().LineFromPosition(index < 0 ? SelMin() : std::min<LONG>(index, Length()));
      return true;
    }
    case kEmLineIndex: {
      const auto& lines = Layout().Lines();
      int line = static_cast<int>(static_cast<LONG>(wParam));
      // -1 stands for the line holding the caret, taken from the active end and not from the
      // selection start. A line past the last answers -1.
      if (line < 0) line = Layout().LineFromPosition(m_active);
      *result = line < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(line)].start : -1;
      return true;
    }
    case kEmLineLength: {
      const auto& lines = Layout().Lines();
      // wParam is a character position, not a line number; the answer is the length of the line
      // containing it.
      const LONG index = static_cast<LONG>(wParam);
      const int line = Layout().LineFromPosition(index < 0 ? SelMin() : std::min<LONG>(index, Length()));
      *result = lines.empty() ? 0 : lines[static_cast<std::size_t>(line)].length;
      return true;
    }
    case kEmGetLine: {
      const auto& lines = Layout().Lines();
      auto* buffer = reinterpret_cast<LPSTR>(lParam);
      if (!buffer || wParam >= lines.size()) return true;
      WORD size = 0;
      // On entry the first WORD of the buffer holds its size, so it must be read before the text
      // overwrites it. memcpy is used because a character buffer need not be aligned for a WORD.
      std::memcpy(&size, buffer, sizeof(size));
      const LineInfo& info = lines[wParam];
      // No NUL is added for this message; the caller has to go by the returned count.
      const CString text = m_document.Range(info.start, info.start + info.length).GetBytes(CP_ACP);
      *result = CopyBytes(text, buffer, size, false);
      return true;
    }
    case kEmGetFirstVisibleLine: *result = FirstVisibleLine(); return true;
    case kEmLineScroll:
      ScrollToLine(FirstVisibleLine() + static_cast<int>(static_cast<LONG>(lParam)));
      // Sideways scrolling applies just when the line width is 1, the value by which
      // EM_SETTARGETDEVICE turns wrapping off. A step is 8 pixels, so wParam 3 moves 24 to the
      // right, and the offset does not go below 0.
      if (m_lineWidth == 1 && wParam) {
        m_scrollX = std::max(0, m_scrollX + static_cast<int>(static_cast<LONG>(wParam)) * 8);
        Invalidate();
        UpdateCaret();
      }
      *result = TRUE;
      return true;
    case kEmScrollCaret: ScrollToCaret(); return true;
    case kEmPosFromChar: {
      // The rich-edit form: wParam points at the POINTL to fill.
      const POINT p = ToClient(Layout().PointFromPosition(static_cast<int>(lParam)));
      // Windows maps no ordinary memory below 0x10000, so a smaller wParam cannot be a pointer. It
      // is then read as a character index, and the point comes back packed in the result.
      if (wParam >= 0x10000) {
        *reinterpret_cast<POINTL*>(wParam) = POINTL{p.x, p.y};
      } else {
        const POINT q = ToClient(Layout().PointFromPosition(static_cast<int>(wParam)));
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(q.x), static_cast<WORD>(q.y)));
      }
      return true;
    }
    case kEmCharFromPos: {
      const auto* point = reinterpret_cast<const POINTL*>(lParam);
      if (!point) return true;
      *result = std::clamp(Layout().PositionFromPoint(ToLayout(POINT{point->x, point->y})), 0, Length());
      return true;
    }
    case kEmGetRect:
      if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = FormatRect();
      return true;
    case kEmSetRect:
    case kEmSetRectNp:
      // A null pointer drops the caller's rectangle. Both forms of the message are treated alike
      // here, repaint included.
      if (const auto* rect = reinterpret_cast<const RECT*>(lParam)) {
        m_formatRect = *rect;
        m_hasFormatRect = true;
      } else {
        m_hasFormatRect = false;
      }
      m_layoutDirty = true;
      KeepScrollInRange();
      Invalidate();
      UpdateCaret();
      return true;
    case kEmGetModify: *result = m_modified ? TRUE : FALSE; return true;
    case kEmSetModify: m_modified = wParam != 0; return true;
    case kEmSetReadOnly: {
      const DWORD style = Style(m_hwnd);
      // The read-only state lives in the window style and nowhere else, so each later check sees
      // the change at once.
      SetWindowLongPtr(m_hwnd, GWL_STYLE, static_cast<LONG_PTR>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
      *result = TRUE;
      return true;
    }
    case kEmLimitText:
      // Zero means the default limit, not "no text allowed". Larger values are capped at
      // 0x7FFFFFFF before the cast, which would otherwise turn them negative.
      m_limit = wParam ? static_cast<LONG>(std::min<WPARAM>(wParam, 0x7FFFFFFF)) : kExLimitDefault;
      return true;
    case EM_EXLIMITTEXT:
      m_limit = lParam > 0 ? static_cast<LONG>(std::min<LPARAM>(lParam, 0x7FFFFFFF)) : kExLimitDefault;
      return true;
    case kEmGetLimitText: *result = m_limit; return true;
    case kEmCanUndo: *result = m_undo.empty() ? FALSE : TRUE; return true;
    case EM_CANREDO: *result = m_redo.empty() ? FALSE : TRUE; return true;
    case kEmUndo:
    case WM_UNDO: *result = Undo() ? TRUE : FALSE; return true;
    case EM_REDO: *result = Redo() ? TRUE : FALSE; return true;
    case kEmEmptyUndoBuffer:
      m_undo.clear();
      m_redo.clear();
      // Typing must not go on joining a group whose undo record has just been thrown away.
      m_groupTyping = false;
      return true;
    case EM_STOPGROUPTYPING: m_groupTyping = false; return true;
    case EM_SETEVENTMASK: {
      const DWORD previous = m_eventMask;
      m_eventMask = static_cast<DWORD>(lParam);
      *result = static_cast<LRESULT>(previous);
      return true;
    }
    case EM_GETEVENTMASK: *result = static_cast<LRESULT>(m_eventMask); return true;
    case EM_SETCHARFORMAT: *result = OnSetCharFormat(wParam, lParam); return true;
    case EM_GETCHARFORMAT: *result = OnGetCharFormat(wParam, lParam); return true;
    case EM_SETPARAFORMAT: *result = OnSetParaFormat(lParam); return true;
    case EM_GETPARAFORMAT: *result = OnGetParaFormat(lParam); return true;
    case EM_STREAMIN: *result = OnStreamIn(wParam, lParam); return true;
    case EM_STREAMOUT: *result = OnStreamOut(wParam, lParam); return true;
    case EM_HIDESELECTION:
      m_hideSelection = wParam != 0;
      if (lParam) {
        // A lasting change: the style says whether an unfocused control shows it.
        const DWORD style = Style(m_hwnd);
        SetWindowLongPtr(m_hwnd, GWL_STYLE,
                         static_cast<LONG_PTR>(m_hideSelection ? (style & ~ES_NOHIDESEL) : (style | ES_NOHIDESEL)));
        // The style now carries the choice, so the temporary flag is cleared; left set, it would
        // hide the selection on top of what the style says.
        m_hideSelection = false;
      }
      Invalidate();
      return true;
    case EM_SETBKGNDCOLOR: {
      // The previous colour is worked out before the fields change. While the system colour is in
      // use, m_background is not what was shown.
      const COLORREF previous = m_useSysBackground ? GetSysColor(COLOR_WINDOW) : m_background;
      m_useSysBackground = wParam != 0;
      m_background = static_cast<COLORREF>(lParam);
      Invalidate();
      *result = static_cast<LRESULT>(previous);
      return true;
    }
    case EM_SETTARGETDEVICE:
      m_lineWidth = static_cast<LONG>(lParam);
      // A new line width makes the old sideways offset meaningless, so the view goes back to the
      // left edge.
      m_scrollX = 0;
      m_layoutDirty = true;
      Invalidate();
      UpdateCaret();
      RequestResize(false);
      *result = TRUE;
      return true;
    case EM_REQUESTRESIZE: RequestResize(true); return true;
    case WM_CLEAR:
      if (!readOnly && SelMin() < SelMax()) ReplaceText(message, wParam, lParam, SelMin(), SelMax(), u"", UndoMode::Record, false);
      return true;
    case WM_COPY: Copy(); return true;
    case WM_CUT:
      // The text is removed only after Copy has succeeded, so a clipboard that cannot be written
      // does not cost the user the selection.
      if (!readOnly && SelMin() < SelMax() && Copy()) {
        ReplaceText(message, wParam, lParam, SelMin(), SelMax(), u"", UndoMode::Record, false);
      }
      return true;
    case WM_PASTE:
      if (!readOnly) Paste(message, 0);
      return true;
    case EM_PASTESPECIAL:
      if (!readOnly) Paste(message, static_cast<UINT>(wParam));
      return true;
    case EM_CANPASTE: *result = !readOnly && CanPaste(static_cast<UINT>(wParam)) ? TRUE : FALSE; return true;
    default: return false;
  }
}

// Shared by the messages that fill a caller's buffer. Copies as much as fits and returns the bytes
// copied, without the NUL. With bufferMax 5 and a terminator, "abcdef" gives "abcd" and 4; without
// one it gives "abcde" and 5. A null buffer or a size of 0 writes nothing, not even the NUL.
LRESULT CRichEditState::CopyBytes(const CString& bytes, LPSTR buffer, int bufferMax, bool terminate) const {
  if (!buffer || bufferMax <= 0) return 0;
  const int room = terminate ? bufferMax - 1 : bufferMax;
  const int count = std::clamp(bytes.GetLength(), 0, std::max(0, room));
  std::memcpy(buffer, bytes.c_str(), static_cast<std::size_t>(count));
  if (terminate) buffer[count] = '\0';
  return count;
}

// Measures the text in positions or in bytes. A null request asks for the default, positions
// without CR LF.
LRESULT CRichEditState::OnGetTextLengthEx(WPARAM wParam) const {
  const auto* request = reinterpret_cast<const GETTEXTLENGTHEX*>(wParam);
  const DWORD flags = request ? request->flags : GTL_DEFAULT;
  const UINT codePage = request ? request->codepage : CP_ACP;
  const bool crlf = (flags & GTL_USECRLF) != 0;
  // The last paragraph has no mark after it. Two paragraphs "ab" and "c" have one mark: 4
  // positions, 5 with CR LF, and 10 bytes for the latter in Unicode.
  const int marks = m_document.GetParagraphCount() - 1;
  if (flags & GTL_NUMBYTES) {
    if (codePage == CP_UNICODE) return 2 * (Length() + (crlf ? marks : 0));
    const int bytes = m_document.GetBytes(codePage == CP_UNICODE ? CP_ACP : codePage).GetLength();
    return bytes + (crlf ? marks : 0);
  }
  return Length() + (crlf ? marks : 0);
}

// Receives one byte per message, so a double-byte character is put together over two calls with
// m_leadByte holding the first half. The finished text then replaces the selection as typed input.
LRESULT CRichEditState::OnChar(WPARAM wParam, LPARAM lParam) {
  if (Style(m_hwnd) & ES_READONLY) return 0;
  const auto byte = static_cast<unsigned char>(wParam & 0xFF);
  std::u16string text;
  if (!m_leadByte.empty()) {
    // The second half of a double-byte character typed as two messages.
    std::string both = m_leadByte + static_cast<char>(byte);
    // Cleared before converting, so that the next byte starts a new character even if this pair
    // yields no text.
    m_leadByte.clear();
    text = BytesToText(both.data(), static_cast<int>(both.size()), CP_ACP);
  } else if (IsDBCSLeadByteEx(CP_ACP, byte)) {
    m_leadByte.assign(1, static_cast<char>(byte));
    // Nothing is inserted yet; the character waits for its second byte.
    return 0;
  } else if (byte == '\r' || byte == '\n') {
    // A single-line control drops Enter. In a multiline one both CR and LF become the single
    // paragraph mark.
    if (!(Style(m_hwnd) & ES_MULTILINE)) return 0;
    text = u"\r";
  } else if (byte == '\t') {
    if (!(Style(m_hwnd) & ES_MULTILINE)) return 0;
    text = u"\t";
  } else if (byte < 0x20 || byte == 0x7F) {
    // Backspace and the Ctrl+letter keys also arrive as control characters after OnKeyDown has
    // acted on them; inserting them would add stray characters.
    return 0;
  } else {
    const char c = static_cast<char>(byte);
    text = BytesToText(&c, 1, CP_ACP);
  }
  // Typed characters come in the input's code page; text that the caret's
  // charset cannot hold takes the input's charset, as a keyboard of that
  // language would set it.
  bool lost = false;
  // The converted bytes are not needed: the call is made to learn through "lost" whether the
  // caret's charset can hold the text.
  Utf16ToCodePage(text, RichCharsetCodePage(m_insertFormat.charset, CP_ACP), &lost);
  if (lost && SelMin() == SelMax()) m_insertFormat.charset = CodePageToCharset(GetACP());
  int start = SelMin();
  int end = SelMax();
  // Overwrite mode widens an empty selection over the next character. It stops at a paragraph mark
  // or the end of the text, so typing at a line's end does not join paragraphs.
  if (m_overwrite && start == end && text != u"\r") {
    const std::u16string all = m_document.GetText();
    if (start < static_cast<int>(all.size()) && all[static_cast<std::size_t>(start)] != u'\r') end = NextPosition(start);
  }
  // The final true sets typed text apart; the other ReplaceText calls here pass false.
  ReplaceText(WM_CHAR, wParam, lParam, start, end, text, UndoMode::Record, true);
  return 0;
}

// Handles movement, deletion and shortcuts. Movement works on the active end of the selection;
// edits are skipped when the control is read-only, while moving, selecting and copying still work.
LRESULT CRichEditState::OnKeyDown(WPARAM wParam, LPARAM lParam) {
  const bool shift = KeyHeld(VK_SHIFT);
  const bool control = KeyHeld(VK_CONTROL);
  const bool readOnly = (Style(m_hwnd) & ES_READONLY) != 0;
  const int length = Length();
  // With Shift held the anchor stays and the selection grows or shrinks; otherwise both ends go to
  // the target. Moving also ends the typing group, so text typed elsewhere becomes its own undo
  // step.
  auto move = [&](int target) {
    m_groupTyping = false;
    SetSelection(shift ? m_anchor : target, target);
  };
  // Moves by whole lines and keeps the caret's x. Going above the first line lands at 0, and going
  // below the last at the end of the text.
  auto lineMove = [&](int delta) {
    const auto& lines = Layout().Lines();
    const int line = Layout().LineFromPosition(m_active) + delta;
    if (line < 0) return move(0);
    if (line >= static_cast<int>(lines.size())) return move(length);
    const POINT here = Layout().PointFromPosition(m_active);
    const LineInfo& target = lines[static_cast<std::size_t>(line)];
    // Aims at half the target line's height, clear of the borders with its neighbours, whose
    // heights may differ.
    const int position = Layout().PositionFromPoint(POINT{here.x, target.top + target.height / 2});
    // Keeps the caret in the chosen line even when x lies beyond its text.
    move(std::clamp(position, target.start, target.start + target.length));
  };
  switch (wParam) {
    case VK_LEFT:
      // Without Shift, an arrow key first collapses the selection to its near side and moves no
      // further: with 3 to 8 selected, Left gives 3 and Right gives 8.
      if (!shift && SelMin() != SelMax()) return SetSelection(SelMin(), SelMin()), 0;
      move(control ? WordStart(m_active) : PreviousPosition(m_active));
      return 0;
    case VK_RIGHT:
      if (!shift && SelMin() != SelMax()) return SetSelection(SelMax(), SelMax()), 0;
      move(control ? WordEnd(m_active) : NextPosition(m_active));
      return 0;
    case VK_UP: lineMove(-1); return 0;
    case VK_DOWN: lineMove(1); return 0;
    case VK_PRIOR: lineMove(-PageLines()); return 0;
    case VK_NEXT: lineMove(PageLines()); return 0;
    case VK_HOME: {
      const auto& lines = Layout().Lines();
      move(control || lines.empty() ? 0 : lines[static_cast<std::size_t>(Layout().LineFromPosition(m_active))].start);
      return 0;
    }
    case VK_END: {
      const auto& lines = Layout().Lines();
      if (control || lines.empty()) return move(length), 0;
      const LineInfo& info = lines[static_cast<std::size_t>(Layout().LineFromPosition(m_active))];
      move(info.start + info.length);
      return 0;
    }
    case VK_BACK:
      if (readOnly) return 0;
      if (SelMin() != SelMax()) {
        ReplaceText(WM_KEYDOWN, wParam, lParam, SelMin(), SelMax(), u"", UndoMode::Record, false);
      } else if (m_active > 0) {
        // Steps come from PreviousPosition or WordStart and not from subtracting 1, so deletion
        // covers the same stretch that the Left key would move over.
        ReplaceText(WM_KEYDOWN, wParam, lParam, control ? WordStart(m_active) : PreviousPosition(m_active), m_active,
                    u"", UndoMode::Record, false);
      }
      return 0;
    case VK_DELETE:
      if (readOnly) return 0;
      if (shift) {
        // Shift+Delete is the older cut key, so it reports itself as WM_CUT and, like Ctrl+X,
        // deletes only after a successful copy.
        if (SelMin() < SelMax() && Copy()) ReplaceText(WM_CUT, 0, 0, SelMin(), SelMax(), u"", UndoMode::Record, false);
      } else if (SelMin() != SelMax()) {
        ReplaceText(WM_KEYDOWN, wParam, lParam, SelMin(), SelMax(), u"", UndoMode::Record, false);
      } else if (m_active < length) {
        ReplaceText(WM_KEYDOWN, wParam, lParam, m_active, control ? WordEnd(m_active) : NextPosition(m_active), u"",
                    UndoMode::Record, false);
      }
      return 0;
    case VK_INSERT:
      if (shift && !control) {
        if (!readOnly) Paste(WM_PASTE, 0);
      } else if (control && !shift) {
        Copy();
      } else if (!shift && !control) {
        m_overwrite = !m_overwrite;
      }
      return 0;
    default: break;
  }
  // Letter keys have their uppercase ASCII code as virtual key, whatever the Shift state.
  // Combinations with Shift are left out here on purpose of the test.
  if (control && !shift) {
    switch (wParam) {
      case 'A': SetSelection(0, length); break;
      case 'C': Copy(); break;
      case 'X':
        if (!readOnly && SelMin() < SelMax() && Copy()) ReplaceText(WM_CUT, 0, 0, SelMin(), SelMax(), u"", UndoMode::Record, false);
        break;
      case 'V':
        if (!readOnly) Paste(WM_PASTE, 0);
        break;
      case 'Z':
        if (!readOnly) Undo();
        break;
      case 'Y':
        if (!readOnly) Redo();
        break;
      default: break;
    }
  }
  return 0;
}

void CRichEditState::OnMouse(UINT message, WPARAM wParam, LPARAM lParam) {
  // The halves are signed: while the mouse is captured it can be left of or above the window, and
  // without the casts -5 would read as 65531.
  const POINT client{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  const int position = std::clamp(Layout().PositionFromPoint(ToLayout(client)), 0, Length());
  switch (message) {
    case WM_LBUTTONDOWN:
      if (GetFocus() != m_hwnd) SetFocus(m_hwnd);
      // Shift+click keeps the old anchor and extends to the clicked place; a plain click puts both
      // ends there.
      SetSelection((wParam & MK_SHIFT) ? m_anchor : position, position);
      m_dragging = true;
      // Capture keeps the moves and the button release coming here after the pointer leaves the
      // window, so a drag can always be finished.
      SetCapture(m_hwnd);
      break;
    case WM_LBUTTONDBLCLK: {
      // WordStart looks backwards, as Ctrl+Left does, so it is asked one position further on.
      // Otherwise a double click on a word's first letter could pick the word before.
      const int start = WordStart(NextPosition(position));
      SetSelection(start, WordEnd(start));
      break;
    }
    case WM_MOUSEMOVE:
      if (m_dragging && (wParam & MK_LBUTTON)) SetSelection(m_anchor, position);
      break;
    case WM_LBUTTONUP:
      if (m_dragging) {
        m_dragging = false;
        // Another window may have taken the capture in the meantime, and it must not be released
        // on that window's behalf.
        if (GetCapture() == m_hwnd) ReleaseCapture();
      }
      break;
    default: break;
  }
}

// Applies a format to the whole text, to the selection, or to the default, depending on the scope
// bits. Returns 0 for a null or wrongly sized record and for a refused change.
LRESULT CRichEditState::OnSetCharFormat(WPARAM wParam, LPARAM lParam) {
  const auto* cf = reinterpret_cast<const CHARFORMATA*>(lParam);
  if (!cf || !CharFormatSize(cf->cbSize)) return 0;
  const DWORD scope = static_cast<DWORD>(wParam);
  if (scope & SCF_ALL) {
    // An empty text has nothing to change, so no permission is asked, but the default and
    // insertion formats are still updated.
    if (Length() > 0 && !AllowChange(EM_SETCHARFORMAT, wParam, lParam, 0, Length())) return 0;
    m_document.SetCharFormat(0, Length(), *cf);
    m_defaultFormat.Apply(*cf);
    m_insertFormat.Apply(*cf);
    if (Length() > 0) m_modified = true;
  } else if (scope & SCF_SELECTION) {
    int start = SelMin();
    int end = SelMax();
    if (start == end && (scope & SCF_WORD)) {
      const std::u16string text = m_document.GetText();
      const int wordStart = WordStart(start);
      int wordEnd = wordStart;
      while (wordEnd < static_cast<int>(text.size()) && QChar(text[static_cast<std::size_t>(wordEnd)]).isLetterOrNumber()) ++wordEnd;
      // The caret must be strictly inside the word. In "cat dog" a caret at 5 lies between 4 and
      // 7, so "dog" is formatted; at 4 or 7 it is on the edge and just the insertion format
      // changes.
      if (wordStart < start && start < wordEnd) {
        start = wordStart;
        end = wordEnd;
      }
    }
    if (start == end) {
      // With no text affected, the format waits for the next insertion; the modified flag, the
      // layout and the screen need no update.
      m_insertFormat.Apply(*cf);
      return TRUE;
    }
    if (!AllowChange(EM_SETCHARFORMAT, wParam, lParam, start, end)) return 0;
    m_document.SetCharFormat(start, end, *cf);
    // The word around a bare caret was formatted, so the insertion format is read again to match
    // the text now at the caret.
    if (SelMin() == SelMax()) m_insertFormat = CaretFormatAt(m_active);
    m_modified = true;
  } else {
    m_defaultFormat.Apply(*cf);
    // In an empty control the next text typed should look like the new default; with text present,
    // the caret keeps the format it has.
    if (Length() == 0) m_insertFormat = m_defaultFormat;
  }
  m_layoutDirty = true;
  Invalidate();
  UpdateCaret();
  RequestResize(false);
  return TRUE;
}

// Collects the answer in the larger record and then copies as much as the caller's version holds.
// The returned mask is the one stored in the record. For a bare caret the insertion format is
// reported, not that of a neighbouring character.
LRESULT CRichEditState::OnGetCharFormat(WPARAM wParam, LPARAM lParam) const {
  auto* cf = reinterpret_cast<CHARFORMATA*>(lParam);
  if (!cf || !CharFormatSize(cf->cbSize)) return 0;
  // Kept aside because the copy below overwrites cbSize along with the rest.
  const UINT size = cf->cbSize;
  CHARFORMAT2A full{};
  if (wParam & SCF_SELECTION) {
    if (SelMin() == SelMax()) m_insertFormat.ToCharFormat(full);
    else m_document.GetCharFormat(SelMin(), SelMax(), full);
  } else {
    m_defaultFormat.ToCharFormat(full);
  }
  if (size == sizeof(CHARFORMAT2A)) {
    *static_cast<CHARFORMAT2A*>(cf) = full;
  } else {
    *cf = static_cast<const CHARFORMATA&>(full);
    // The first-version record has no room for the later fields, so their mask bits are removed as
    // well.
    cf->dwMask &= CFM_ALL;
  }
  cf->cbSize = size;
  return static_cast<LRESULT>(cf->dwMask);
}

LRESULT CRichEditState::OnSetParaFormat(LPARAM lParam) {
  const auto* pf = reinterpret_cast<const PARAFORMAT*>(lParam);
  if (!pf || !ParaFormatSize(pf->cbSize)) return 0;
  // A bare caret passes an empty range; unlike character formats, there is no pending paragraph
  // format to hold the change for later.
  m_document.SetParaFormat(SelMin(), SelMax(), *pf);
  m_modified = true;
  m_layoutDirty = true;
  Invalidate();
  UpdateCaret();
  RequestResize(false);
  return TRUE;
}

// Works as OnGetCharFormat does: fill the larger record, copy the part the caller's size allows,
// trim the mask to it and restore cbSize.
LRESULT CRichEditState::OnGetParaFormat(LPARAM lParam) const {
  auto* pf = reinterpret_cast<PARAFORMAT*>(lParam);
  if (!pf || !ParaFormatSize(pf->cbSize)) return 0;
  const UINT size = pf->cbSize;
  PARAFORMAT2 full{};
  m_document.GetParaFormat(SelMin(), SelMax(), full);
  if (size == sizeof(PARAFORMAT2)) {
    *static_cast<PARAFORMAT2*>(pf) = full;
  } else {
    *pf = static_cast<const PARAFORMAT&>(full);
    pf->dwMask &= PFM_ALL;
  }
  pf->cbSize = size;
  return static_cast<LRESULT>(pf->dwMask);
}

// Replaces the selection or the whole text with what the caller's callback supplies, and returns
// the number of positions read. A failure answers 0.
LRESULT CRichEditState::OnStreamIn(WPARAM wParam, LPARAM lParam) {
  auto* stream = reinterpret_cast<EDITSTREAM*>(lParam);
  if (!stream || !stream->pfnCallback) return 0;
  const DWORD format = static_cast<DWORD>(wParam);
  std::string bytes;
  // The stream is read to its end and parsed into a separate document first, so a broken stream
  // leaves the present text untouched.
  if (!ReadEditStream(*stream, bytes)) return 0;
  const bool selection = (format & SFF_SELECTION) != 0;
  const int start = selection ? SelMin() : 0;
  const int end = selection ? SelMax() : Length();
  CRtfDocument read;
  if (!RtfStreamIn(bytes, format, read, FormatForInsertion(start, end), m_document.ParaFormatAt(start))) return 0;
  // Counted before the document is moved from, after which its length can no longer be relied on.
  const int count = read.GetTextLength();
  if (selection) {
    if (!ReplaceWith(EM_STREAMIN, wParam, lParam, start, end, std::move(read), UndoMode::Record, false, false)) {
      return 0;
    }
    return count;
  }
  // A whole new text: nothing to undo, not modified, caret at the start.
  m_document = std::move(read);
  m_undo.clear();
  m_redo.clear();
  m_groupTyping = false;
  m_modified = false;
  // -1 is no valid position, so the SetSelection(0, 0) below is a real change even if the caret
  // was already at 0.
  m_anchor = m_active = -1;
  m_layoutDirty = true;
  Invalidate();
  SetSelection(0, 0);
  AfterChange(true);
  return count;
}

// Returns the length of the text written in positions, not the bytes sent, which depend on the
// format. A failing callback gives 0.
LRESULT CRichEditState::OnStreamOut(WPARAM wParam, LPARAM lParam) const {
  auto* stream = reinterpret_cast<EDITSTREAM*>(lParam);
  if (!stream || !stream->pfnCallback) return 0;
  const DWORD format = static_cast<DWORD>(wParam);
  const CRtfDocument part = (format & SFF_SELECTION) ? m_document.Range(SelMin(), SelMax()) : m_document;
  if (!WriteEditStream(*stream, RtfStreamOut(part, format))) return 0;
  return part.GetTextLength();
}

// Puts the selection on the clipboard as Unicode text and as RTF. An empty selection returns false
// and leaves the clipboard alone; the cut commands rely on the result before deleting.
bool CRichEditState::Copy() const {
  if (SelMin() == SelMax()) return false;
  const CRtfDocument part = m_document.Range(SelMin(), SelMax());
  // Text of every charset survives as Unicode.
  const std::string utf16 = RtfStreamOut(part, SF_TEXT | SF_UNICODE);
  std::u16string text(utf16.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Joins two bytes, low one first: 0x41 0x04 becomes 0x0441. The unsigned casts matter, since a
    // negative char of 0x80 or more would fill the upper bits with ones.
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(utf16[2 * i]) |
                                    (static_cast<unsigned char>(utf16[2 * i + 1]) << 8));
  }
  return PutClipboardText(text, RtfStreamOut(part, SF_RTF | SFF_SELECTION));
}

// Format 0 asks whether there is anything usable, RTF or plain text. A named format must be one of
// the three known here and be present itself.
bool CRichEditState::CanPaste(UINT format) const {
  if (format == 0) return HasClipboardForm(RtfClipboardFormat()) || HasClipboardForm(CF_TEXT);
  if (format != CF_TEXT && format != CF_UNICODETEXT && format != RtfClipboardFormat()) return false;
  return HasClipboardForm(format);
}

// Replaces the selection with the clipboard's content. It does not test for read-only, so callers
// must. message and format go along with the edit as its message and wParam.
bool CRichEditState::Paste(UINT message, UINT format) {
  // The richest form there is, unless the caller names one.
  if (format == 0) format = HasClipboardForm(RtfClipboardFormat()) ? RtfClipboardFormat() : CF_TEXT;
  // Checked after the format is chosen, so it covers both a default that turns out to be absent
  // and a caller's unsupported format.
  if (!CanPaste(format)) return false;
  std::string bytes;
  if (!GetClipboardForm(format, &bytes)) return false;
  const int start = SelMin();
  const int end = SelMax();
  CRtfDocument pasted;
  if (format == RtfClipboardFormat()) {
    // RTF that cannot be parsed ends the paste; there is no second try with plain text, and the
    // selection stays as it was.
    if (!RtfStreamIn(bytes, SF_RTF | SFF_SELECTION, pasted, FormatForInsertion(start, end), m_document.ParaFormatAt(start))) return false;
    return ReplaceWith(message, static_cast<WPARAM>(format), 0, start, end, std::move(pasted), UndoMode::Record, false);
  }
  const std::u16string text = format == CF_UNICODETEXT ? BytesToText(bytes.data(), static_cast<int>(bytes.size()), CP_UTF8)
                                                       : BytesToText(bytes.data(), static_cast<int>(bytes.size()), CP_ACP);
  return ReplaceText(message, static_cast<WPARAM>(format), 0, start, end, text, UndoMode::Record, false);
}

}  // namespace ui::richedit
