// The behaviour of "Edit" windows: text and selection, typing, limits, undo, clipboard, lines and painting.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/ControlWindow.h"

class CEditControl : public CControlState {
 public:
  explicit CEditControl(HWND window);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The text the edit part of a combo box shares with its owner.
  const std::string& Text() const { return m_text; }

 private:
  bool MultiLine() const { return (Style() & ES_MULTILINE) != 0; }
  bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
  int SelStart() const { return std::min(m_anchor, m_caret); }
  int SelEnd() const { return std::max(m_anchor, m_caret); }
  int Length() const { return static_cast<int>(m_text.size()); }

  // Lines start after each CR LF pair and, in a multi-line edit without
  // ES_AUTOHSCROLL, where a paragraph wraps at the width of the format rectangle.
  std::vector<int> LineStarts() const;
  void WrapParagraph(int start, int end, int width, std::vector<int>* starts) const;
  int LineOf(int index) const;
  int LineEnd(int line) const;
  std::string Shown(int from, int to) const;  // password characters stand in for the text

  RECT FormatRect() const;
  POINT PosFromChar(int index) const;
  int CharFromPoint(POINT point) const;
  void ScrollToCaret();
  void PlaceCaret();

  void SetSelection(int anchor, int caret);
  // Replaces from..to; false when the limit left no room. Notifies the
  // parent of the change.
  bool Replace(int from, int to, std::string insert, bool canUndo, bool notify);
  void Undo();
  void Copy() const;
  void Paste();
  void Type(unsigned char ch);
  void KeyDown(UINT key);
  // Character steps: a line break and a double-byte character are one step.
  int NextChar(int index) const;
  int PrevChar(int index) const;
  int WordStart(int index) const;
  int WordEnd(int index) const;
  void Paint(HDC dc) override;
  void SyncWindowText();

  std::string m_text;
  int m_anchor = 0;
  int m_caret = 0;
  bool m_modified = false;
  UINT m_limit = 32767;
  char m_password = 0;
  std::string m_undoText;
  int m_undoAnchor = 0;
  int m_undoCaret = 0;
  bool m_canUndo = false;
  int m_leftMargin = 1;
  int m_rightMargin = 1;
  RECT m_formatRect{0, 0, 0, 0};
  bool m_customRect = false;
  int m_scrollX = 0;     // pixels scrolled off at the left
  int m_firstLine = 0;   // multi-line: the top visible line
  bool m_focus = false;
  bool m_dragging = false;
  int m_pendingLead = -1;  // the first byte of a double-byte character being typed
  // The wrapped lines, kept while text, width, font and style stay the same.
  mutable std::vector<int> m_lineCache;
  mutable std::string m_lineCacheText;
  mutable int m_lineCacheWidth = -1;
  mutable HFONT m_lineCacheFont = nullptr;
  mutable DWORD m_lineCacheStyle = 0;
};
