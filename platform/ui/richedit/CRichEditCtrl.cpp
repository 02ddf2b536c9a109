// The rich-edit control wrapper: the framework's calls as messages to the control.
#include "platform/ui/richedit/CRichEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/richedit/RichEditPrivate.h"

using namespace ui::richedit;

// Apart from creating and destroying the window, the members here pack their arguments into a
// window message, send it to the control and cast the reply back. The object keeps no text,
// selection or format of its own: that state lives in the control, so a window must exist before
// the calls mean anything. Records travel by address and need to stay alive only until SendMessage
// returns. The convenience overloads for selection and selected text build on the ones that send
// the message.
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

CRichEditCtrl::~CRichEditCtrl() {
  // The check skips an object whose window was never created or is already gone.
  if (IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The window class has to be registered before CWnd::Create can find it by name, so a failed
  // registration ends the call without a window.
  if (!AfxInitRichEdit()) return FALSE;
  return CWnd::Create("RICHEDIT", nullptr, style, rect, parent, id);
}

void CRichEditCtrl::GetSel(CHARRANGE& range) const { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range)); }

// The range starts at zero, so both results are defined even if the message leaves it unfilled.
void CRichEditCtrl::GetSel(long& start, long& end) const {
  CHARRANGE range{0, 0};
  GetSel(range);
  start = range.cpMin;
  end = range.cpMax;
}

void CRichEditCtrl::SetSel(CHARRANGE& range) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range)); }

// Negative values pass through unchanged, so the control sees (0, -1) as given. The casts are
// explicit because brace initialisation rejects narrowing where long is wider than LONG.
void CRichEditCtrl::SetSel(long start, long end) {
  CHARRANGE range{static_cast<LONG>(start), static_cast<LONG>(end)};
  SetSel(range);
}

void CRichEditCtrl::ReplaceSel(LPCTSTR text, BOOL canUndo) {
  // A null text is sent as an empty string, which deletes the selection.
  SendMessage(kEmReplaceSel, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text ? text : ""));
}

// Measures the selection first, then fetches it into a buffer sized from that. Positions 5 to 8
// give 4 * 3 + 1 = 13 bytes, and an empty selection still leaves one byte for the terminator.
CString CRichEditCtrl::GetSelText() const {
  long start = 0;
  long end = 0;
  GetSel(start, end);
  // A position takes at most two bytes (a double-byte character, CR LF);
  // the margin covers any multibyte page.
  std::vector<char> buffer(static_cast<std::size_t>(4 * (end - start) + 1), '\0');
  // The control's count sets the string's length; the buffer is not scanned for a terminator.
  const long count = GetSelText(buffer.data());
  return CString(buffer.data(), static_cast<int>(count));
}

// The message carries no capacity, so the caller must supply room for the selection's bytes and a
// terminating zero. The CString overload shows a sufficient size.
long CRichEditCtrl::GetSelText(LPSTR buffer) const {
  return static_cast<long>(SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer)));
}

WORD CRichEditCtrl::GetSelectionType() const { return static_cast<WORD>(SendMessage(EM_SELECTIONTYPE)); }

int CRichEditCtrl::GetTextRange(int first, int last, CString& text) const {
  // The length is asked for without GTL_USECRLF, so it is comparable with positions; the length of
  // the byte text would count paragraph marks as two.
  const long length = GetTextLengthEx(GTL_DEFAULT);
  // The end is settled before the start, because the start is then limited by it. With a length of
  // 10, (4, -1) becomes 4 to 10, while (12, 20) becomes the empty range 10 to 10.
  if (last < 0 || last > length) last = static_cast<int>(length);
  if (first < 0) first = 0;
  if (first > last) first = last;
  std::vector<char> buffer(static_cast<std::size_t>(4 * (last - first) + 1), '\0');
  TEXTRANGEA range{CHARRANGE{first, last}, buffer.data()};
  const int count = static_cast<int>(SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
  text = CString(buffer.data(), count);
  // This counts bytes, not positions, so it can exceed last - first when the range holds
  // double-byte characters or paragraph marks.
  return count;
}

long CRichEditCtrl::GetTextLength() const { return static_cast<long>(SendMessage(WM_GETTEXTLENGTH)); }

long CRichEditCtrl::GetTextLengthEx(DWORD flags, UINT codePage) const {
  GETTEXTLENGTHEX request{flags, codePage};
  // This record goes in wParam, unlike most others here, which go in lParam.
  return static_cast<long>(SendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request)));
}

// Deletes the selection without touching the clipboard, where Cut places it there first.
void CRichEditCtrl::Clear() { SendMessage(WM_CLEAR); }
void CRichEditCtrl::Copy() { SendMessage(WM_COPY); }
void CRichEditCtrl::Cut() { SendMessage(WM_CUT); }
void CRichEditCtrl::Paste() { SendMessage(WM_PASTE); }

void CRichEditCtrl::PasteSpecial(UINT clipFormat, DWORD aspect) {
  REPASTESPECIAL special{aspect, 0};
  SendMessage(EM_PASTESPECIAL, clipFormat, reinterpret_cast<LPARAM>(&special));
}

// The default format of 0 asks about any format the control can take.
BOOL CRichEditCtrl::CanPaste(UINT clipFormat) const { return static_cast<BOOL>(SendMessage(EM_CANPASTE, clipFormat)); }

int CRichEditCtrl::GetLineCount() const { return static_cast<int>(SendMessage(kEmGetLineCount)); }
long CRichEditCtrl::LineFromChar(long index) const {
  return static_cast<long>(SendMessage(EM_EXLINEFROMCHAR, 0, static_cast<LPARAM>(index)));
}
int CRichEditCtrl::LineIndex(int line) const {
  // Widening through the signed LONG_PTR turns the default -1, the caret's line, into all one
  // bits, which the control can read back as -1.
  return static_cast<int>(SendMessage(kEmLineIndex, static_cast<WPARAM>(static_cast<LONG_PTR>(line))));
}
// The index is a character position, not a line number. For the length of line n, pass
// LineIndex(n).
int CRichEditCtrl::LineLength(int index) const {
  return static_cast<int>(SendMessage(kEmLineLength, static_cast<WPARAM>(static_cast<LONG_PTR>(index))));
}

int CRichEditCtrl::GetLine(int line, LPTSTR buffer, int bufferMax) const {
  // The buffer must at least hold the size word written into it below.
  if (!buffer || bufferMax < static_cast<int>(sizeof(WORD))) return 0;
  // EM_GETLINE reads the capacity from the buffer's first WORD. The cap matters because a plain
  // cast would wrap: 70000 would arrive as 4464 instead of 65535. Copying with memcpy avoids
  // assuming that the buffer is aligned for a WORD.
  const WORD size = static_cast<WORD>(std::min(bufferMax, 0xFFFF));
  std::memcpy(buffer, &size, sizeof(size));
  return static_cast<int>(SendMessage(kEmGetLine, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}

int CRichEditCtrl::GetFirstVisibleLine() const { return static_cast<int>(SendMessage(kEmGetFirstVisibleLine)); }
void CRichEditCtrl::LineScroll(int lines, int chars) {
  // The message takes the horizontal amount first, the reverse of this method's parameters.
  SendMessage(kEmLineScroll, static_cast<WPARAM>(static_cast<LONG_PTR>(chars)), static_cast<LPARAM>(lines));
}

CPoint CRichEditCtrl::GetCharPos(long index) const {
  POINTL point{0, 0};
  // The control writes the point through wParam; it does not pack the coordinates into the reply.
  SendMessage(kEmPosFromChar, reinterpret_cast<WPARAM>(&point), static_cast<LPARAM>(index));
  return CPoint(point.x, point.y);
}

int CRichEditCtrl::CharFromPos(CPoint point) const {
  POINTL p{point.x, point.y};
  return static_cast<int>(SendMessage(kEmCharFromPos, 0, reinterpret_cast<LPARAM>(&p)));
}

void CRichEditCtrl::GetRect(LPRECT rect) const { SendMessage(kEmGetRect, 0, reinterpret_cast<LPARAM>(rect)); }
void CRichEditCtrl::SetRect(LPCRECT rect) { SendMessage(kEmSetRect, 0, reinterpret_cast<LPARAM>(rect)); }

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& format) const {
  // EM_GETCHARFORMAT serves both record versions and tells them apart by cbSize, so it is set here
  // whatever the caller left in it. The other format methods do the same.
  format.cbSize = sizeof(CHARFORMAT);
  return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2& format) const {
  format.cbSize = sizeof(CHARFORMAT2);
  return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& format) const {
  format.cbSize = sizeof(CHARFORMAT);
  return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& format) const {
  format.cbSize = sizeof(CHARFORMAT2);
  return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& format) {
  // Only the size is filled in; the caller must set dwMask to name the fields that are to be
  // applied.
  format.cbSize = sizeof(CHARFORMAT);
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2& format) {
  format.cbSize = sizeof(CHARFORMAT2);
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& format) {
  format.cbSize = sizeof(CHARFORMAT);
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2& format) {
  format.cbSize = sizeof(CHARFORMAT2);
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& format) {
  format.cbSize = sizeof(CHARFORMAT);
  // SCF_WORD works only together with SCF_SELECTION: with nothing selected, the format goes to the
  // word around the caret.
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&format)));
}
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& format) const {
  format.cbSize = sizeof(PARAFORMAT);
  return static_cast<DWORD>(SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
}
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT2& format) const {
  format.cbSize = sizeof(PARAFORMAT2);
  return static_cast<DWORD>(SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
}
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& format) {
  format.cbSize = sizeof(PARAFORMAT);
  return static_cast<BOOL>(SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
}
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT2& format) {
  format.cbSize = sizeof(PARAFORMAT2);
  return static_cast<BOOL>(SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
}

long CRichEditCtrl::GetEventMask() const { return static_cast<long>(SendMessage(EM_GETEVENTMASK)); }
// Replaces the whole mask and returns the previous one. To add an event, combine its bit with
// GetEventMask() first.
DWORD CRichEditCtrl::SetEventMask(DWORD mask) {
  return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask)));
}
BOOL CRichEditCtrl::GetModify() const { return static_cast<BOOL>(SendMessage(kEmGetModify)); }
void CRichEditCtrl::SetModify(BOOL modified) { SendMessage(kEmSetModify, static_cast<WPARAM>(modified)); }
BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly) {
  return static_cast<BOOL>(SendMessage(kEmSetReadOnly, static_cast<WPARAM>(readOnly)));
}
void CRichEditCtrl::LimitText(long maxChars) { SendMessage(EM_EXLIMITTEXT, 0, static_cast<LPARAM>(maxChars)); }
long CRichEditCtrl::GetLimitText() const { return static_cast<long>(SendMessage(kEmGetLimitText)); }
// Returns the previous colour; color has no effect when useSystemColor is non-zero.
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL useSystemColor, COLORREF color) {
  return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, static_cast<WPARAM>(useSystemColor), static_cast<LPARAM>(color)));
}
BOOL CRichEditCtrl::SetTargetDevice(HDC dc, long lineWidth) {
  return static_cast<BOOL>(SendMessage(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(dc), static_cast<LPARAM>(lineWidth)));
}
void CRichEditCtrl::HideSelection(BOOL hide, BOOL permanent) {
  SendMessage(EM_HIDESELECTION, static_cast<WPARAM>(hide), static_cast<LPARAM>(permanent));
}
// The answer does not come back from this call but reaches the parent as a REQRESIZE notification.
void CRichEditCtrl::RequestResize() { SendMessage(EM_REQUESTRESIZE); }

BOOL CRichEditCtrl::CanUndo() const { return static_cast<BOOL>(SendMessage(kEmCanUndo)); }
BOOL CRichEditCtrl::CanRedo() const { return static_cast<BOOL>(SendMessage(EM_CANREDO)); }
BOOL CRichEditCtrl::Undo() { return static_cast<BOOL>(SendMessage(kEmUndo)); }
BOOL CRichEditCtrl::Redo() { return static_cast<BOOL>(SendMessage(EM_REDO)); }
void CRichEditCtrl::EmptyUndoBuffer() { SendMessage(kEmEmptyUndoBuffer); }
// Closes the current run of typing, so that what is typed next undoes separately.
void CRichEditCtrl::StopGroupTyping() { SendMessage(EM_STOPGROUPTYPING); }

// The control pulls the data through the stream's callback during this call and reports failure in
// stream.dwError, so check that as well as the returned count. With SFF_SELECTION the data
// replaces the selection instead of the whole text.
long CRichEditCtrl::StreamIn(int format, EDITSTREAM& stream) {
  return static_cast<long>(SendMessage(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream)));
}
long CRichEditCtrl::StreamOut(int format, EDITSTREAM& stream) {
  return static_cast<long>(SendMessage(EM_STREAMOUT, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream)));
}
