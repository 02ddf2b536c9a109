// The rich-edit control's state and procedure (private to the layer): text, selection, undo, notifications.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/CRtfDocument.h"
#include "platform/ui/richedit/RichEditMessages.h"

namespace ui::richedit {

class CRichEditLayout;

class CRichEditState {
 public:
  explicit CRichEditState(HWND window);
  ~CRichEditState();
  CRichEditState(const CRichEditState&) = delete;
  CRichEditState& operator=(const CRichEditState&) = delete;

  // The control's procedure: true when it took the message.
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 private:
  struct Snapshot {
    CRtfDocument document;
    int anchor = 0;
    int active = 0;
  };
  struct UndoStep {
    Snapshot before;
    Snapshot after;
    bool typing = false;
  };
  enum class UndoMode { Record, Discard };

  // Selection
  int SelMin() const { return std::min(m_anchor, m_active); }
  int SelMax() const { return std::max(m_anchor, m_active); }
  int Length() const { return m_document.GetTextLength(); }
  void SetSelection(int anchor, int active, bool scroll = true);
  void NotifySelChange();
  RichCharFormat FormatForInsertion(int start, int end) const;
  RichCharFormat CaretFormatAt(int position) const;
  int PreviousPosition(int position) const;
  int NextPosition(int position) const;
  int WordStart(int position) const;
  int WordEnd(int position) const;

  // Changes
  bool AllowChange(UINT message, WPARAM wParam, LPARAM lParam, int start, int end);
  bool TouchesProtected(int start, int end) const;
  // Replaces [start, end) with text in the insertion format there; false
  // when refused. The text's CR LF, CR and LF end paragraphs.
  bool ReplaceText(UINT message, WPARAM wParam, LPARAM lParam, int start, int end, const std::u16string& text,
                   UndoMode undo, bool typing);
  // A limited change is cut to the text limit (streams are not limited).
  bool ReplaceWith(UINT message, WPARAM wParam, LPARAM lParam, int start, int end, CRtfDocument inserted,
                   UndoMode undo, bool typing, bool limited = true);
  void TrimUndo();
  void AfterChange(bool textChanged);
  // WM_COMMAND with a notification code to the parent.
  void Notify(UINT code) const;
  void Restore(const Snapshot& snapshot);
  bool Undo();
  bool Redo();
  std::u16string BytesToText(const char* bytes, int count, UINT codePage) const;

  // Messages
  LRESULT OnChar(WPARAM wParam, LPARAM lParam);
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
  void OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnSetCharFormat(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetCharFormat(WPARAM wParam, LPARAM lParam) const;
  LRESULT OnSetParaFormat(LPARAM lParam);
  LRESULT OnGetParaFormat(LPARAM lParam) const;
  LRESULT OnStreamIn(WPARAM wParam, LPARAM lParam);
  LRESULT OnStreamOut(WPARAM wParam, LPARAM lParam) const;
  LRESULT OnGetTextLengthEx(WPARAM wParam) const;
  LRESULT CopyBytes(const CString& bytes, LPSTR buffer, int bufferMax, bool terminate) const;
  bool Copy() const;
  bool Paste(UINT message, UINT format);
  bool CanPaste(UINT format) const;
  void Paint();
  bool Filtered(UINT message, WPARAM wParam, LPARAM lParam);

  // Layout and view
  const CRichEditLayout& Layout();
  void Invalidate();
  RECT FormatRect() const;
  POINT ToClient(POINT layoutPoint) const;
  POINT ToLayout(POINT clientPoint) const;
  void ScrollToCaret();
  // A control made larger or given another rectangle never shows empty
  // room past its text while text lies scrolled out at the other end.
  void KeepScrollInRange();
  void ScrollToLine(int line);
  int FirstVisibleLine();
  // Lines of the first line's height that the formatting rectangle holds.
  int PageLines();
  void UpdateCaret();
  void RequestResize(bool force);

  HWND m_hwnd;
  CRtfDocument m_document;
  RichCharFormat m_defaultFormat;
  RichCharFormat m_insertFormat;  // the format typed text takes at the caret
  int m_anchor = 0;
  int m_active = 0;
  CHARRANGE m_notifiedSel{0, 0};
  std::vector<UndoStep> m_undo;
  std::vector<UndoStep> m_redo;
  bool m_groupTyping = false;
  DWORD m_eventMask = 0;
  int m_protectedDepth = 0;
  bool m_modified = false;
  bool m_overwrite = false;
  bool m_hideSelection = false;
  bool m_redraw = true;
  bool m_focused = false;
  bool m_dragging = false;
  bool m_useSysBackground = true;
  COLORREF m_background = 0;
  LONG m_limit = 32767;
  LONG m_lineWidth = 0;  // EM_SETTARGETDEVICE: 0 wraps at the window, 1 never
  bool m_hasFormatRect = false;
  RECT m_formatRect{0, 0, 0, 0};
  int m_scrollX = 0;
  int m_scrollY = 0;
  int m_lastRequestedHeight = -1;
  std::string m_leadByte;  // a double-byte character's first WM_CHAR
  std::unique_ptr<CRichEditLayout> m_layout;
  bool m_layoutDirty = true;
};

}  // namespace ui::richedit
