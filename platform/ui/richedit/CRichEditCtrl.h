// The rich-edit control wrapper and the registration of its window classes.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/CodePage.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/richedit/RichEditMessages.h"

// Registers "RichEdit" (also "RICHEDIT") and "RichEdit20A"; safe to call
// more than once. TRUE once the classes exist.
BOOL AfxInitRichEdit();
// The control's procedure for a rich-edit window (DefWindowProc for others).
LRESULT AfxRichEditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Positions count UTF-16 code units of the text, a paragraph mark as one
// (the rule of CRtfDocument): a double-byte character is one position, a
// character outside the basic plane two. Byte texts come in and go out in
// each run's charset code page (the insertion format's charset for text
// coming in; DEFAULT_CHARSET takes the process ANSI page), and byte texts
// handed out end each paragraph with CR LF, two bytes for one position.
// Selecting everything selects up to the text length: no final paragraph
// mark follows the text.
class CRichEditCtrl : public CWnd {
  DECLARE_DYNAMIC(CRichEditCtrl)

 public:
  CRichEditCtrl() = default;
  // Destroys the window while the object still routes to the control.
  ~CRichEditCtrl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Text and selection
  void GetSel(CHARRANGE& range) const;
  void GetSel(long& start, long& end) const;
  // (0, -1) selects everything; a negative start removes the selection.
  void SetSel(CHARRANGE& range);
  void SetSel(long start, long end);
  void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
  CString GetSelText() const;
  long GetSelText(LPSTR buffer) const;
  WORD GetSelectionType() const;
  int GetTextRange(int first, int last, CString& text) const;
  long GetTextLength() const;
  long GetTextLengthEx(DWORD flags, UINT codePage = CP_ACP) const;
  void Clear();
  void Copy();
  void Cut();
  void Paste();
  void PasteSpecial(UINT clipFormat, DWORD aspect = 0);
  BOOL CanPaste(UINT clipFormat = 0) const;

  // Lines
  int GetLineCount() const;
  long LineFromChar(long index) const;
  int LineIndex(int line = -1) const;
  int LineLength(int index = -1) const;
  int GetLine(int line, LPTSTR buffer, int bufferMax) const;
  int GetFirstVisibleLine() const;
  void LineScroll(int lines, int chars = 0);
  CPoint GetCharPos(long index) const;
  int CharFromPos(CPoint point) const;
  void GetRect(LPRECT rect) const;
  void SetRect(LPCRECT rect);

  // Formats
  DWORD GetDefaultCharFormat(CHARFORMAT& format) const;
  DWORD GetDefaultCharFormat(CHARFORMAT2& format) const;
  DWORD GetSelectionCharFormat(CHARFORMAT& format) const;
  DWORD GetSelectionCharFormat(CHARFORMAT2& format) const;
  BOOL SetDefaultCharFormat(CHARFORMAT& format);
  BOOL SetDefaultCharFormat(CHARFORMAT2& format);
  BOOL SetSelectionCharFormat(CHARFORMAT& format);
  BOOL SetSelectionCharFormat(CHARFORMAT2& format);
  BOOL SetWordCharFormat(CHARFORMAT& format);
  DWORD GetParaFormat(PARAFORMAT& format) const;
  DWORD GetParaFormat(PARAFORMAT2& format) const;
  BOOL SetParaFormat(PARAFORMAT& format);
  BOOL SetParaFormat(PARAFORMAT2& format);

  // State
  long GetEventMask() const;
  DWORD SetEventMask(DWORD mask);
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  void LimitText(long maxChars = 0);
  long GetLimitText() const;
  COLORREF SetBackgroundColor(BOOL useSystemColor, COLORREF color);
  // Line width in twips: 0 wraps at the window, 1 never wraps.
  BOOL SetTargetDevice(HDC dc, long lineWidth);
  void HideSelection(BOOL hide, BOOL permanent = FALSE);
  void RequestResize();

  // Undo
  BOOL CanUndo() const;
  BOOL CanRedo() const;
  BOOL Undo();
  BOOL Redo();
  void EmptyUndoBuffer();
  void StopGroupTyping();

  // Streams (SF_TEXT, SF_UNICODE, SF_RTF, SFF_SELECTION)
  long StreamIn(int format, EDITSTREAM& stream);
  long StreamOut(int format, EDITSTREAM& stream);
};
