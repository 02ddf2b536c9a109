// The edit control wrapper: single- and multi-line text fields.
#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/controls/ControlTypes.h"

// Wraps an edit control window whose text, selection, undo state and limits live in the window
// itself. Create comes first; the calls after it query or change that window.
class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  BOOL CanUndo() const;
  int GetLineCount() const;
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
  void GetRect(LPRECT rect) const;
  DWORD GetSel() const;
  void GetSel(int& start, int& end) const;
  void SetSel(DWORD selection, BOOL noScroll = FALSE);
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  // Copies the line into buffer (no terminating zero); returns the bytes copied.
  int GetLine(int line, LPTSTR buffer, int bufferMax) const;
  TCHAR GetPasswordChar() const;
  void SetPasswordChar(TCHAR ch);
  void EmptyUndoBuffer();
  // A limit of 0 asks for the control's own maximum, not for an empty field.
  void LimitText(int maxChars = 0);
  void SetLimitText(UINT maxChars);
  UINT GetLimitText() const;
  // With -1 the answer is the line of the caret, or the line where the selection starts.
  int LineFromChar(int index = -1) const;
  int LineIndex(int line = -1) const;
  // Takes a character index, not a line number; LineIndex turns a line number into one.
  int LineLength(int index = -1) const;
  int GetFirstVisibleLine() const;
  void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  BOOL Undo();
  void Clear();
  void Copy();
  void Cut();
  void Paste();
  void SetMargins(UINT left, UINT right);
  DWORD GetMargins() const;
  CPoint PosFromChar(UINT index) const;
  int CharFromPos(CPoint point) const;
};
