// The edit control wrapper over the "Edit" window class.
#include "platform/ui/controls/CEdit.h"

#include <algorithm>
#include <string>

#include "platform/ui/controls/ControlWindow.h"

// Turns edit control calls into EM_ and clipboard messages and unpacks their answers. The class
// keeps no text, selection or limit of its own: the window holds them, so Create must succeed
// before the other methods can tell anything. Where a message packs two values into one result,
// such as a selection or a point, the method either splits the words or passes the packed value
// on.
IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The "Edit" class has to be registered before a window of that class can be made.
  AfxRegisterControlClasses();
  return CWnd::Create("Edit", nullptr, style, rect, parent, id);
}

BOOL CEdit::CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
int CEdit::GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
void CEdit::SetModify(BOOL modified) { SendMessage(EM_SETMODIFY, static_cast<WPARAM>(modified)); }
void CEdit::GetRect(LPRECT rect) const { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
DWORD CEdit::GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
void CEdit::GetSel(int& start, int& end) const {
  // One message brings both ends, the start in the low word and the end in the high word:
  // 0x00050002 gives start 2 and end 5.
  const DWORD sel = GetSel();
  start = LOWORD(sel);
  end = HIWORD(sel);
}
void CEdit::SetSel(DWORD selection, BOOL noScroll) {
  // The words go as they are, unsigned: 0xFFFF is a position past the end.
  SendMessage(EM_SETSEL, LOWORD(selection), HIWORD(selection));
  if (!noScroll) SendMessage(EM_SCROLLCARET);
}
void CEdit::SetSel(int start, int end, BOOL noScroll) {
  // Here the values keep their sign, so 0 and -1 select the whole text and a start of -1 removes
  // the selection. The packed overload cannot express this.
  SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
  if (!noScroll) SendMessage(EM_SCROLLCARET);
}
int CEdit::GetLine(int line, LPTSTR buffer, int bufferMax) const {
  // Without room for a single character there is nothing to copy, and the size word is not
  // written.
  if (!buffer || bufferMax < 1) return 0;
  // The message takes the buffer's size in its first word.
  std::string temp(static_cast<size_t>(std::max(bufferMax, 2)), '\0');
  // The size goes in low byte first: for 300, which is 0x012C, the bytes are 0x2C and 0x01. The
  // temporary has at least two bytes so that this word fits even when bufferMax is 1.
  temp[0] = static_cast<char>(bufferMax & 0xFF);
  temp[1] = static_cast<char>((bufferMax >> 8) & 0xFF);
  const int copied = static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(temp.data())));
  // Caps the copy at what the caller's buffer holds, whatever count the control reports.
  const int count = std::min(copied, bufferMax);
  std::copy(temp.begin(), temp.begin() + count, buffer);
  return count;
}
TCHAR CEdit::GetPasswordChar() const { return static_cast<TCHAR>(SendMessage(EM_GETPASSWORDCHAR)); }
// Going through unsigned char stops a character above 0x7F from being sign-extended into a large
// WPARAM.
void CEdit::SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch)); }
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
void CEdit::LimitText(int maxChars) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxChars)); }
void CEdit::SetLimitText(UINT maxChars) { SendMessage(EM_SETLIMITTEXT, maxChars); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
int CEdit::LineFromChar(int index) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(index))); }
int CEdit::LineIndex(int line) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
int CEdit::LineLength(int index) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(index))); }
int CEdit::GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) {
  SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly))); }
BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }
void CEdit::SetMargins(UINT left, UINT right) {
  // Both flags are set, so the two margins change together; the left one travels in the low word.
  SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(static_cast<WORD>(left), static_cast<WORD>(right)));
}
DWORD CEdit::GetMargins() const { return static_cast<DWORD>(SendMessage(EM_GETMARGINS)); }
CPoint CEdit::PosFromChar(UINT index) const {
  const auto pos = static_cast<DWORD>(SendMessage(EM_POSFROMCHAR, index));
  // The words are read as signed because a character scrolled out of view can lie left of or above
  // the client area: 0xFFF6 becomes -10, not 65526.
  return CPoint(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
}
int CEdit::CharFromPos(CPoint point) const {
  // The answer is returned packed: the character index is in the low word and the line number in
  // the high word.
  return static_cast<int>(
      SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y))));
}

