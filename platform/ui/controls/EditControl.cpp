// Edit controls: the text, its selection and lines, typing and editing keys, undo, the clipboard and painting.
#include "platform/ui/controls/EditControl.h"

#include <algorithm>
#include <cctype>

#include "platform/base/CodePage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlClipboard.h"
#include "platform/ui/dialogs/DialogApi.h"

namespace {
// Implements the window behaviour of an edit control: Handle receives each message and turns it
// into text changes, selection moves, scrolling or answers about lines. Typed characters go
// through Type and key presses through KeyDown, and both end in Replace when the text changes or
// in SetSelection when only the caret moves. Indexes are byte offsets into m_text; LineStarts
// splits that text into lines, and PosFromChar and CharFromPoint convert between offsets and
// client coordinates using the scroll state. Painting, mouse hits and caret placement share this
// geometry, so a change to one conversion shows in all three. Replace and Undo copy the text to
// the window text before they notify the parent.
bool EditControlHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }
// Only these four bytes separate words, so punctuation belongs to the word it touches.
bool IsWordChar(char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }
}  // namespace

CEditControl::CEditControl(HWND window) : CControlState(window) {
  // The style seen at construction picks the default mask; EM_SETPASSWORDCHAR can later replace or
  // remove it.
  if (Style() & ES_PASSWORD) m_password = '*';
}

// Returns the offset at which each line begins, in ascending order and with at least one entry, so
// callers may index the line that LineOf gives. "ab\r\ncd" gives {0, 4}, and "ab\r\n" also gives
// {0, 4}, the second line being empty.
std::vector<int> CEditControl::LineStarts() const {
  if (!MultiLine()) return std::vector<int>{0};
  const bool wrap = !(Style() & ES_AUTOHSCROLL);
  const RECT fr = FormatRect();
  // Zero stands for no wrapping, and the same number is part of the cache key.
  const int width = wrap ? static_cast<int>(fr.right - fr.left) : 0;
  // The text is compared in full, so no code that changes m_text has to invalidate the cache by
  // hand.
  if (m_lineCacheWidth == width && m_lineCacheFont == Font() && m_lineCacheStyle == Style() &&
      m_lineCacheText == m_text) {
    return m_lineCache;
  }
  std::vector<int> starts;
  size_t start = 0;
  while (true) {
    const size_t lineBreak = m_text.find("\r\n", start);
    const int end = lineBreak == std::string::npos ? Length() : static_cast<int>(lineBreak);
    starts.push_back(static_cast<int>(start));
    // The paragraph's own start is already in the list; WrapParagraph adds just the later ones,
    // which keeps the order LineOf's binary search needs.
    if (width > 0) WrapParagraph(static_cast<int>(start), end, width, &starts);
    if (lineBreak == std::string::npos) break;
    start = lineBreak + 2;
  }
  m_lineCache = starts;
  m_lineCacheText = m_text;
  m_lineCacheWidth = width;
  m_lineCacheFont = Font();
  m_lineCacheStyle = Style();
  return starts;
}

// Fills lines greedily: it measures ever longer runs from the line start until one is too wide,
// then picks a cut. With room for five characters, "hello world" fits up to offset 5, the blank
// there is skipped and the next line starts at 6. The start of the paragraph must already be in
// the list.
void CEditControl::WrapParagraph(int start, int end, int width, std::vector<int>* starts) const {
  int lineStart = start;
  while (lineStart < end) {
    // The longest run of whole characters that fits, and the last blank in it.
    int fit = lineStart;
    int afterBlank = -1;
    for (int i = lineStart; i < end;) {
      const int next = NextChar(i);
      // The run is measured as it is shown and as a whole, so the widths agree with those
      // PosFromChar uses for placing characters.
      const std::string run = Shown(lineStart, next);
      if (CControlState::Measure(run.data(), static_cast<int>(run.size())).cx > width) break;
      if (m_text[static_cast<size_t>(i)] == ' ' || m_text[static_cast<size_t>(i)] == '\t') afterBlank = next;
      fit = next;
      i = next;
    }
    // The rest of the paragraph fits, so no further line starts in it.
    if (fit >= end) return;
    // Break after the last blank; a word wider than the line breaks where it must.
    int cut = afterBlank > lineStart ? afterBlank : std::max(fit, NextChar(lineStart));
    while (cut < end && m_text[static_cast<size_t>(cut)] == ' ') ++cut;
    // Only blanks remained; they stay on the current line instead of opening an empty one.
    if (cut >= end) return;
    starts->push_back(cut);
    // The cut lies at least one character past the old start, so the loop ends even when the width
    // is less than a single character.
    lineStart = cut;
  }
}

int CEditControl::LineOf(int index) const {
  const std::vector<int> starts = LineStarts();
  const auto it = std::upper_bound(starts.begin(), starts.end(), index);
  return static_cast<int>(it - starts.begin()) - 1;
}

int CEditControl::LineEnd(int line) const {
  const std::vector<int> starts = LineStarts();
  // A line number out of range answers with the end of the text, as does the last line.
  if (line < 0 || line >= static_cast<int>(starts.size())) return Length();
  if (line + 1 >= static_cast<int>(starts.size())) return Length();
  // A wrapped line ends where the next begins; a paragraph before its line break.
  const int next = starts[static_cast<size_t>(line) + 1];
  return (next >= 2 && m_text.compare(static_cast<size_t>(next) - 2, 2, "\r\n") == 0) ? next - 2 : next;
}

// The mask has one character per byte, so offsets into the shown string match offsets into m_text.
// The end is clamped against the start, which makes a reversed range come out empty.
std::string CEditControl::Shown(int from, int to) const {
  from = std::clamp(from, 0, Length());
  to = std::clamp(to, from, Length());
  if (m_password && !MultiLine()) return std::string(static_cast<size_t>(to - from), m_password);
  return m_text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

RECT CEditControl::FormatRect() const {
  // A rectangle set with EM_SETRECT is used as it is, without taking off borders or margins.
  if (m_customRect) return m_formatRect;
  RECT r = Client();
  int border = 0;
  if (Style() & WS_BORDER) border = 1;
  // The client edge outranks the plain border, in the same order Paint draws them.
  if (GetWindowLongPtr(m_hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) border = 2;
  InflateRect(&r, -border, -border);
  r.left += m_leftMargin;
  r.right -= m_rightMargin;
  return r;
}

// Measures the shown text from the line start to the index and applies scrolling and alignment.
// The result may lie outside the format rectangle or be negative; ScrollToCaret depends on that to
// learn how far to scroll.
POINT CEditControl::PosFromChar(int index) const {
  const RECT fr = FormatRect();
  const int line = LineOf(index);
  const std::vector<int> starts = LineStarts();
  const int start = starts[static_cast<size_t>(line)];
  const std::string before = Shown(start, index);
  int x = fr.left + CControlState::Measure(before.data(), static_cast<int>(before.size())).cx - m_scrollX;
  const DWORD align = Style() & (ES_CENTER | ES_RIGHT);
  if (align) {
    const std::string whole = Shown(start, LineEnd(line));
    const int width = CControlState::Measure(whole.data(), static_cast<int>(whole.size())).cx;
    const int room = fr.right - fr.left - width;
    // Alignment applies only while the line is narrower than the rectangle. With 100 pixels for a
    // line of 40, centring adds 30 and right alignment 60; a wider line starts at the left so that
    // scrolling can reach all of it.
    if (room > 0) x += (align & ES_CENTER) ? room / 2 : room;
  }
  return POINT{x, fr.top + (line - m_firstLine) * LineHeight()};
}

int CEditControl::CharFromPoint(POINT point) const {
  const RECT fr = FormatRect();
  const std::vector<int> starts = LineStarts();
  int line = m_firstLine + (point.y - fr.top) / std::max(1, LineHeight());
  // Integer division rounds towards zero, so a point 3 pixels above the top would count as the
  // first visible line. Choosing the line above lets a drag past the top edge scroll upwards.
  if (point.y < fr.top) line = m_firstLine - 1;
  line = std::clamp(line, 0, static_cast<int>(starts.size()) - 1);
  const int start = starts[static_cast<size_t>(line)];
  const int end = LineEnd(line);
  // The boundary nearest the point: before a character when the point
  // falls in its left half.
  int best = start;
  int previous = PosFromChar(start).x;
  for (int i = start; i < end;) {
    // Stepping is held to the line's end, so the search cannot run on into the next line.
    const int after = std::min(NextChar(i), end);
    const int next = PosFromChar(after).x;
    // For a character drawn from 10 to 18 the middle is 14: x = 13 returns the offset before it, x
    // = 14 moves on to the next character.
    if (point.x < (previous + next) / 2) return i;
    previous = next;
    best = i = after;
  }
  return best;
}

// Changes the scroll state by the least amount that brings the caret into view. It only sets the
// numbers; callers place the caret and redraw afterwards.
void CEditControl::ScrollToCaret() {
  const RECT fr = FormatRect();
  if (MultiLine()) {
    const int visible = std::max(1, static_cast<int>((fr.bottom - fr.top) / std::max(1, LineHeight())));
    const int line = LineOf(m_caret);
    if (line < m_firstLine) m_firstLine = line;
    if (line >= m_firstLine + visible) m_firstLine = line - visible + 1;
  }
  const int x = PosFromChar(m_caret).x;
  if (x < fr.left) m_scrollX -= fr.left - x;
  // One pixel is kept at the right for the caret itself. With the right edge at 100 and the caret
  // at 120, scrolling grows by 21 and the caret lands at 99.
  if (x > fr.right - 1) m_scrollX += x - (fr.right - 1);
  m_scrollX = std::max(0, m_scrollX);
}

void CEditControl::PlaceCaret() {
  // The caret exists only between WM_SETFOCUS and WM_KILLFOCUS, so without the focus there is
  // nothing to move.
  if (!m_focus) return;
  const POINT p = PosFromChar(m_caret);
  SetCaretPos(p.x, p.y);
}

// The anchor is the end that stays put and the caret the end that moves, so the anchor may be the
// greater one; SelStart and SelEnd put them in order. Scrolling comes before placing the caret
// because the caret's position depends on it.
void CEditControl::SetSelection(int anchor, int caret) {
  m_anchor = std::clamp(anchor, 0, Length());
  m_caret = std::clamp(caret, 0, Length());
  ScrollToCaret();
  PlaceCaret();
  Redraw();
}

// Goes straight to DefWindowProc, because sending WM_SETTEXT to the window would reach Handle and
// reset the selection, scrolling and undo state.
void CEditControl::SyncWindowText() { DefWindowProc(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_text.c_str())); }

// Typing, deleting, pasting and EM_REPLACESEL change the text here. The order matters: limit
// first, then the undo copy, then the edit, and the parent's notifications last, when text,
// selection and window text agree.
bool CEditControl::Replace(int from, int to, std::string insert, bool canUndo, bool notify) {
  from = std::clamp(from, 0, Length());
  to = std::clamp(to, from, Length());
  // Text ends at a zero byte, as it travels through the window text.
  insert = insert.substr(0, insert.find('\0'));
  // The replaced part frees its own space: with a limit of 10, a length of 8 and 3 bytes replaced,
  // 5 may go in. The number is signed because text set by WM_SETTEXT can already exceed the limit,
  // and then nothing fits.
  const long long room = static_cast<long long>(m_limit) - (Length() - (to - from));
  if (static_cast<long long>(insert.size()) > room) {
    insert.resize(static_cast<size_t>(std::max(0LL, room)));
    Notify(EN_MAXTEXT);
    // The parent's handler may have destroyed the control during the notification.
    if (!Alive()) return false;
    // With nothing to insert and nothing to remove, the undo copy and the modified flag stay as
    // they are. A selection is still deleted even when no inserted byte fits.
    if (insert.empty() && from == to) return false;
  }
  // One level of undo is a copy of the whole text and selection, taken before the edit.
  if (canUndo) {
    m_undoText = m_text;
    m_undoAnchor = m_anchor;
    m_undoCaret = m_caret;
    m_canUndo = true;
  }
  m_text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), insert);
  // The selection collapses behind the inserted text.
  m_anchor = m_caret = from + static_cast<int>(insert.size());
  m_modified = true;
  SyncWindowText();
  ScrollToCaret();
  PlaceCaret();
  Redraw();
  if (notify) {
    Notify(EN_UPDATE);
    if (Alive()) Notify(EN_CHANGE);
  }
  return true;
}

// Swaps the current state with the saved one and leaves m_canUndo set, so the next call swaps
// back. After typing c behind "ab", the first undo gives "ab" and keeps "abc" as the saved text.
void CEditControl::Undo() {
  if (!m_canUndo) return;
  // Undoing again brings the change back, as one level of undo does.
  std::swap(m_text, m_undoText);
  std::swap(m_anchor, m_undoAnchor);
  std::swap(m_caret, m_undoCaret);
  m_anchor = std::clamp(m_anchor, 0, Length());
  m_caret = std::clamp(m_caret, 0, Length());
  m_modified = true;
  SyncWindowText();
  ScrollToCaret();
  PlaceCaret();
  Redraw();
  Notify(EN_UPDATE);
  if (Alive()) Notify(EN_CHANGE);
}

void CEditControl::Copy() const {
  // Masked text never reaches the clipboard, and an empty selection leaves the clipboard's
  // contents alone.
  if (m_password || SelStart() == SelEnd()) return;
  ControlClipboard::SetText(m_text.substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelEnd() - SelStart())));
}

void CEditControl::Paste() {
  if (ReadOnly()) return;
  std::string text = ControlClipboard::Text();
  // A single line takes the text up to the first line break.
  if (!MultiLine()) text = text.substr(0, text.find_first_of("\r\n"));
  for (char& c : text) {
    // The character functions take unsigned byte values; a negative char would be undefined for
    // them.
    const auto byte = static_cast<unsigned char>(c);
    if (Style() & ES_UPPERCASE) c = static_cast<char>(std::toupper(byte));
    if (Style() & ES_LOWERCASE) c = static_cast<char>(std::tolower(byte));
  }
  Replace(SelStart(), SelEnd(), text, true, true);
}

// The lead byte test needs a following byte, so a lone lead byte at the end counts as one step.
// The result does not pass the end of the text.
int CEditControl::NextChar(int index) const {
  if (index >= Length()) return Length();
  if (m_text.compare(static_cast<size_t>(index), 2, "\r\n") == 0) return index + 2;
  if (IsDBCSLeadByte(static_cast<BYTE>(m_text[static_cast<size_t>(index)])) && index + 1 < Length()) return index + 2;
  return index + 1;
}

int CEditControl::PrevChar(int index) const {
  if (index <= 0) return 0;
  if (index >= 2 && m_text.compare(static_cast<size_t>(index) - 2, 2, "\r\n") == 0) return index - 2;
  // Lead bytes can only be told from the start of the paragraph.
  const size_t lineBreak = m_text.rfind("\r\n", static_cast<size_t>(index) - 1);
  int at = lineBreak == std::string::npos ? 0 : static_cast<int>(lineBreak) + 2;
  // The index stands between the CR and LF of one pair, so the step back is a single byte.
  if (at >= index) return index - 1;
  int previous = at;
  // Walks forward until the index is reached and remembers the step before it. For a single byte
  // followed by a double-byte character, index 3 is reached through 0, 1 and 3, and the answer is
  // 1.
  while (at < index) {
    previous = at;
    at = NextChar(at);
  }
  return previous;
}

// Skips blanks to the left and then the word before them: in "one two", index 4 goes to 0 and
// index 6 to 4.
int CEditControl::WordStart(int index) const {
  while (index > 0 && !IsWordChar(m_text[static_cast<size_t>(index) - 1])) --index;
  while (index > 0 && IsWordChar(m_text[static_cast<size_t>(index) - 1])) --index;
  return index;
}

// Skips the rest of the word and the blanks behind it, so the caret lands where the next word
// begins: in "one two", index 0 goes to 4.
int CEditControl::WordEnd(int index) const {
  while (index < Length() && IsWordChar(m_text[static_cast<size_t>(index)])) ++index;
  while (index < Length() && !IsWordChar(m_text[static_cast<size_t>(index)])) ++index;
  return index;
}

// Handles WM_CHAR in a fixed order: editing shortcuts, dialog keys, the read-only check,
// backspace, double-byte input and finally the style filters. Selecting and copying come before
// the read-only check and so work in a read-only edit.
void CEditControl::Type(unsigned char ch) {
  switch (ch) {
    case 0x01: SetSelection(0, Length()); return;  // Ctrl+A
    case 0x03: Copy(); return;                     // Ctrl+C
    case 0x16: Paste(); return;                    // Ctrl+V
    case 0x18:                                     // Ctrl+X
      // Copy refuses masked text, so cutting it would delete the selection without keeping it
      // anywhere.
      if (ReadOnly() || m_password) return;
      Copy();
      Replace(SelStart(), SelEnd(), "", true, true);
      return;
    case 0x1A: if (!ReadOnly()) Undo(); return;  // Ctrl+Z
    default: break;
  }
  // In a dialog, a multi-line edit that does not take line breaks presses the
  // default button on Enter and closes the dialog on Escape, as a single-line
  // one leaves to the dialog; one that takes lines keeps Escape from
  // discarding them.
  if (MultiLine() && !(Style() & ES_WANTRETURN) && (ch == '\r' || ch == 0x1B)) {
    HWND parent = ::GetParent(m_hwnd);
    const LRESULT defaultId = parent ? ::SendMessage(parent, DM_GETDEFID, 0, 0) : 0;
    // Only a dialog with a default button answers with this mark; under other parents the key is
    // handled like any other character.
    if (HIWORD(defaultId) == DC_HASDEFID) {
      // Both messages are posted, so the dialog acts on them after this key has been handled.
      if (ch == 0x1B) {
        ::PostMessage(parent, WM_CLOSE, 0, 0);
      } else {
        const int id = LOWORD(defaultId);
        ::PostMessage(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(parent, id)));
      }
      return;
    }
  }
  if (ReadOnly()) return;
  if (ch == '\b') {
    if (SelStart() != SelEnd()) {
      Replace(SelStart(), SelEnd(), "", true, true);
    } else if (m_caret > 0) {
      // PrevChar makes one backspace remove a whole line break or double-byte character.
      Replace(PrevChar(m_caret), m_caret, "", true, true);
    }
    return;
  }
  std::string insert;
  if (m_pendingLead >= 0) {
    // The trail byte completes the character begun by the lead byte.
    insert.assign(1, static_cast<char>(m_pendingLead));
    m_pendingLead = -1;
    // The pair goes in before the case and digit filters, since a trail byte may have the value of
    // an ASCII letter. A control character here drops the lead byte and is then handled by itself.
    if (ch >= 0x20) {
      insert.push_back(static_cast<char>(ch));
      Replace(SelStart(), SelEnd(), insert, true, true);
      return;
    }
    insert.clear();
  }
  if (IsDBCSLeadByte(ch) && !(Style() & ES_NUMBER)) {
    // Nothing is inserted until the second byte arrives, so the text never holds half of a typed
    // character in between.
    m_pendingLead = ch;
    return;
  }
  // Either byte is stored as the full pair, because line splitting looks only for CR LF.
  if (ch == '\r' || ch == '\n') {
    if (!MultiLine()) return;
    insert = "\r\n";
  } else if (ch == '\t') {
    if (!MultiLine()) return;
    insert = "\t";
  } else if (ch < 0x20 || ch == 0x7F) {
    return;
  } else {
    if ((Style() & ES_NUMBER) && !std::isdigit(ch)) return;
    if (Style() & ES_UPPERCASE) ch = static_cast<unsigned char>(std::toupper(ch));
    if (Style() & ES_LOWERCASE) ch = static_cast<unsigned char>(std::tolower(ch));
    insert.assign(1, static_cast<char>(ch));
  }
  Replace(SelStart(), SelEnd(), insert, true, true);
}

// Each movement key works out a new caret, and the last line applies it. Delete and Insert return
// early, as Replace sets the caret itself.
void CEditControl::KeyDown(UINT key) {
  const bool shift = EditControlHeld(VK_SHIFT);
  const bool control = EditControlHeld(VK_CONTROL);
  int caret = m_caret;
  const std::vector<int> starts = LineStarts();
  const int line = LineOf(caret);
  switch (key) {
    case VK_LEFT:
      // Without Shift, an arrow first collapses the selection to the side it points to and moves
      // no further.
      if (!shift && SelStart() != SelEnd()) {
        caret = SelStart();
      } else if (control) {
        caret = WordStart(caret);
      } else {
        caret = PrevChar(caret);
      }
      break;
    case VK_RIGHT:
      if (!shift && SelStart() != SelEnd()) {
        caret = SelEnd();
      } else if (control) {
        caret = WordEnd(caret);
      } else {
        caret = NextChar(caret);
      }
      break;
    case VK_HOME: caret = control ? 0 : starts[static_cast<size_t>(line)]; break;
    case VK_END: caret = control ? Length() : LineEnd(line); break;
    case VK_UP:
    case VK_DOWN: {
      if (!MultiLine()) {
        caret = key == VK_UP ? std::max(0, caret - 1) : std::min(Length(), caret + 1);
        break;
      }
      const int target = key == VK_UP ? line - 1 : line + 1;
      // On the first or last line the caret stays, but leaving the switch still collapses a
      // selection when Shift is up.
      if (target < 0 || target >= static_cast<int>(starts.size())) break;
      POINT p = PosFromChar(caret);
      // Aims at the same x one line away. CharFromPoint counts from the top visible line, so this
      // also finds lines scrolled out of view; SetSelection then scrolls to them.
      p.y += (target - line) * LineHeight();
      caret = CharFromPoint(p);
      break;
    }
    case VK_DELETE:
      if (ReadOnly()) return;
      if (shift) {
        Copy();
        Replace(SelStart(), SelEnd(), "", true, true);
      } else if (SelStart() != SelEnd()) {
        Replace(SelStart(), SelEnd(), "", true, true);
      } else if (m_caret < Length()) {
        Replace(m_caret, NextChar(m_caret), "", true, true);
      }
      return;
    case VK_INSERT:
      if (control) Copy();
      if (shift) Paste();
      return;
    default: return;
  }
  // With Shift the anchor stays and the selection grows or shrinks; otherwise both ends meet at
  // the caret.
  SetSelection(shift ? m_anchor : caret, caret);
}

void CEditControl::Paint(HDC dc) {
  const RECT rc = Client();
  // Read-only and disabled edits take the colours of a static control, as the platform's own do.
  const bool grey = ReadOnly() || !Enabled();
  HBRUSH brush = grey ? ColorBrush(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE) : ColorBrush(WM_CTLCOLOREDIT, dc, COLOR_WINDOW);
  FillRect(dc, &rc, brush);
  if (GetWindowLongPtr(m_hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
    CDC::FromHandle(dc)->Draw3dRect(&rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  } else if (Style() & WS_BORDER) {
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  const COLORREF text = GetSysColor(Enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  const RECT fr = FormatRect();
  const int saved = SaveDC(dc);
  // The background and border are drawn before this clip, since they reach outside the format
  // rectangle.
  IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
  SelectObject(dc, Font());
  const bool showSelection = m_focus || (Style() & ES_NOHIDESEL);
  const std::vector<int> starts = LineStarts();
  for (int line = m_firstLine; line < static_cast<int>(starts.size()); ++line) {
    const int start = starts[static_cast<size_t>(line)];
    const int end = LineEnd(line);
    const POINT origin = PosFromChar(start);
    if (origin.y >= fr.bottom) break;
    // Unselected, selected and unselected again.
    const int cuts[4] = {start, std::clamp(showSelection ? SelStart() : end, start, end),
                         std::clamp(showSelection ? SelEnd() : end, start, end), end};
    // For a line from 10 to 20 with 13 to 16 selected, the cuts are 10, 13, 16 and 20. A hidden
    // selection moves both inner cuts to the end, which leaves the first part as the whole line.
    for (int part = 0; part < 3; ++part) {
      if (cuts[part + 1] <= cuts[part]) continue;
      const std::string run = Shown(cuts[part], cuts[part + 1]);
      const POINT at = PosFromChar(cuts[part]);
      if (part == 1) {
        // The opaque background fills the highlight behind the text, so no separate rectangle is
        // drawn.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
      }
      TextOut(dc, at.x, at.y, run.data(), static_cast<int>(run.size()));
    }
  }
  RestoreDC(dc, saved);
}

LRESULT CEditControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // The name may be a resource number instead of a pointer, and then it must not be read as
      // text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) m_text = cs->lpszName;
      SyncWindowText();
      return 0;
    }
    case WM_SETTEXT: {
      // A null pointer empties the control. The length limit is not applied here, as it concerns
      // typing and inserting.
      m_text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      m_anchor = m_caret = 0;
      m_scrollX = 0;
      m_firstLine = 0;
      m_modified = false;
      m_canUndo = false;
      SyncWindowText();
      PlaceCaret();
      Redraw();
      // Multi-line edits do not report text set this way.
      if (!MultiLine()) {
        Notify(EN_UPDATE);
        if (Alive()) Notify(EN_CHANGE);
      }
      return TRUE;
    }
    case EM_GETSEL: {
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelStart());
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelEnd());
      // The full positions go out through the pointers; the return value has 16 bits for each, so
      // larger ones are held at 65535.
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min(SelStart(), 0xFFFF)), static_cast<WORD>(std::min(SelEnd(), 0xFFFF))));
    }
    case EM_SETSEL: {
      const auto start = static_cast<int>(static_cast<INT_PTR>(wParam));
      auto end = static_cast<int>(lParam);
      // A start of -1 drops the selection and keeps the caret. Otherwise a negative end means the
      // end of the text, so 0 and -1 select everything.
      if (start == -1) {
        SetSelection(m_caret, m_caret);
        return 0;
      }
      if (end < 0) end = Length();
      SetSelection(start < 0 ? Length() : start, end);
      return 0;
    }
    case EM_REPLACESEL: {
      const char* text = reinterpret_cast<const char*>(lParam);
      // There is no read-only check here, so a program can still change text the user cannot.
      // wParam decides whether the change can be undone.
      Replace(SelStart(), SelEnd(), text ? text : "", wParam != 0, true);
      return 0;
    }
    case EM_GETMODIFY: return m_modified ? TRUE : FALSE;
    case EM_SETMODIFY: m_modified = wParam != 0; return 0;
    // Zero asks for the largest limit. Text already longer is kept; Replace looks at the limit at
    // the next insertion.
    case EM_LIMITTEXT: m_limit = wParam ? static_cast<UINT>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return m_limit;
    case EM_SETREADONLY: {
      const auto style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
      SetWindowLongPtr(m_hwnd, GWL_STYLE, static_cast<LONG_PTR>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
      Redraw();
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      if (MultiLine()) return 0;
      m_password = static_cast<char>(wParam & 0xFF);
      const auto style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
      // The style bit follows the mask character, and a zero character shows the text plainly
      // again.
      SetWindowLongPtr(m_hwnd, GWL_STYLE, static_cast<LONG_PTR>(m_password ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
      Redraw();
      return 0;
    }
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(m_password);
    case EM_CANUNDO: return m_canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
      if (!m_canUndo) return FALSE;
      Undo();
      return TRUE;
    case EM_EMPTYUNDOBUFFER: m_canUndo = false; return 0;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(LineStarts().size());
    case EM_LINEINDEX: {
      const std::vector<int> starts = LineStarts();
      const auto line = static_cast<int>(static_cast<INT_PTR>(wParam));
      if (line == -1) return starts[static_cast<size_t>(LineOf(m_caret))];
      if (line < 0 || line >= static_cast<int>(starts.size())) return -1;
      return starts[static_cast<size_t>(line)];
    }
    case EM_LINEFROMCHAR: {
      const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
      if (index < 0) return LineOf(SelStart());
      return LineOf(std::min(index, Length()));
    }
    case EM_LINELENGTH: {
      const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
      const std::vector<int> starts = LineStarts();
      if (index < 0) {
        // The unselected characters on the lines the selection touches.
        const int first = LineOf(SelStart());
        const int last = LineOf(SelEnd());
        if (SelStart() == SelEnd()) return LineEnd(first) - starts[static_cast<size_t>(first)];
        // In "ab\r\ncd" with 1 to 5 selected, one character is left before the selection and one
        // after it, so the answer is 2.
        return (SelStart() - starts[static_cast<size_t>(first)]) + (LineEnd(last) - SelEnd());
      }
      // wParam is a character offset, not a line number.
      const int line = LineOf(std::min(index, Length()));
      return LineEnd(line) - starts[static_cast<size_t>(line)];
    }
    case EM_GETLINE: {
      auto* buffer = reinterpret_cast<unsigned char*>(lParam);
      if (!buffer) return 0;
      // The caller passes the buffer's size in its first two bytes, low byte first, so it must be
      // read before the copy overwrites it. Bytes 0 and 1 mean 256. No terminating zero is
      // written.
      const size_t room = buffer[0] | (static_cast<size_t>(buffer[1]) << 8);
      const std::vector<int> starts = LineStarts();
      const auto line = MultiLine() ? static_cast<int>(static_cast<INT_PTR>(wParam)) : 0;
      if (line < 0 || line >= static_cast<int>(starts.size())) return 0;
      const int start = starts[static_cast<size_t>(line)];
      const size_t count = std::min(room, static_cast<size_t>(LineEnd(line) - start));
      std::copy_n(m_text.begin() + start, count, buffer);
      return static_cast<LRESULT>(count);
    }
    case EM_GETFIRSTVISIBLELINE: {
      if (MultiLine()) return m_firstLine;
      // A single line answers with its first visible character.
      return CharFromPoint(POINT{FormatRect().left, FormatRect().top});
    }
    case EM_SCROLLCARET:
      ScrollToCaret();
      PlaceCaret();
      Redraw();
      return TRUE;
    case EM_SETMARGINS: {
      const int average = std::max(1, CControlState::Measure("x", 1).cx);
      const auto left = LOWORD(static_cast<DWORD_PTR>(lParam));
      const auto right = HIWORD(static_cast<DWORD_PTR>(lParam));
      if (wParam & EC_LEFTMARGIN) m_leftMargin = left == EC_USEFONTINFO ? average / 2 : left;
      if (wParam & EC_RIGHTMARGIN) m_rightMargin = right == EC_USEFONTINFO ? average / 2 : right;
      Redraw();
      return 0;
    }
    case EM_GETMARGINS: return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_leftMargin), static_cast<WORD>(m_rightMargin)));
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect();
      return 0;
    case EM_SETRECT:
      if (lParam) {
        // The rectangle replaces the computed one until a null pointer brings that back.
        m_formatRect = *reinterpret_cast<const RECT*>(lParam);
        m_customRect = true;
      } else {
        m_customRect = false;
      }
      Redraw();
      return 0;
    case EM_POSFROMCHAR: {
      const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
      if (index < 0 || index >= Length()) return -1;
      const POINT p = PosFromChar(index);
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    case EM_CHARFROMPOS: {
      // The halves are signed, so 0xFFFF is -1 and points left of or above the window keep their
      // meaning.
      const POINT p{static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))), static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
      const int index = CharFromPoint(p);
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(index), static_cast<WORD>(LineOf(index))));
    }
    case WM_CUT:
      if (ReadOnly() || m_password) return 0;
      Copy();
      Replace(SelStart(), SelEnd(), "", true, true);
      return 0;
    case WM_COPY: Copy(); return 0;
    case WM_PASTE: Paste(); return 0;
    case WM_CLEAR:
      if (!ReadOnly() && SelStart() != SelEnd()) Replace(SelStart(), SelEnd(), "", true, true);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // This makes the dialog pass on Enter, Escape and Tab, which Type then inserts or turns into
      // the dialog's own commands.
      if (MultiLine()) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_CHAR: Type(static_cast<unsigned char>(wParam & 0xFF)); return 0;
    case WM_KEYDOWN: KeyDown(static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONDOWN: {
      // Focus comes first, so that the caret exists when SetSelection places it.
      SetFocus(m_hwnd);
      SetCapture(m_hwnd);
      m_dragging = true;
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const int index = CharFromPoint(p);
      SetSelection((wParam & MK_SHIFT) ? m_anchor : index, index);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const int index = CharFromPoint(p);
      int start = index;
      int end = index;
      while (start > 0 && IsWordChar(m_text[static_cast<size_t>(start) - 1])) --start;
      while (end < Length() && IsWordChar(m_text[static_cast<size_t>(end)])) ++end;
      SetSelection(start, end);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_dragging && GetCapture() == m_hwnd) {
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        SetSelection(m_anchor, CharFromPoint(p));
      }
      return 0;
    case WM_LBUTTONUP:
      if (m_dragging) {
        m_dragging = false;
        if (GetCapture() == m_hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: m_dragging = false; return 0;
    case WM_SETFOCUS:
      // PlaceCaret does nothing until this is set. The caret is created hidden, so it is
      // positioned before it is shown.
      m_focus = true;
      CreateCaret(m_hwnd, nullptr, 1, LineHeight());
      PlaceCaret();
      ShowCaret(m_hwnd);
      Redraw();
      Notify(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      m_focus = false;
      DestroyCaret();
      Redraw();
      Notify(EN_KILLFOCUS);
      return 0;
    case WM_SIZE:
      // A new width can wrap the text differently and move the caret's line; the line cache
      // notices the width by itself.
      ScrollToCaret();
      return 0;
    default: return CControlState::Handle(message, wParam, lParam);
  }
}
