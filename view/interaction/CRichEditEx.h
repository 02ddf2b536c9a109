// The in-place editor for topic text (the map view's child 1172, the outline
// editor's 1144): the rich-edit control with byte-text transfer per run
// charset, an insert mode its owner sets, the record of the pending change
// the owner fills from the notifications, its own keys, a context menu and a
// dotted frame. It holds no document data.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/CString.h"
#include "platform/ui/richedit/CRichEditCtrl.h"

class CRichEditEx : public CRichEditCtrl {
  DECLARE_MESSAGE_MAP()

 public:
  // State flags (m_wState).
  static constexpr WORD kFormatPending = 0x01;  // a caret format waits for the next typed text
  static constexpr WORD kFormulaText = 0x02;    // the text is a formula: every change is refused
  // Set while a zoom change hides the editor: the next paint shows it
  // again, and scrolling leaves it where it is meanwhile.
  static constexpr WORD kHiddenByZoom = 0x04;
  static constexpr WORD kZoomRestorePending = 0x08;
  static constexpr WORD kInsertKeyInFlight = 0x10;  // the Insert key SetOverwrite posted
  static constexpr WORD kReferencedText = 0x20;     // other formulas refer to the text

  // Sent to the top-level ancestor when the user toggles the insert mode.
  static constexpr UINT kNotifyInsertToggled = static_cast<UINT>(-60);

  CRichEditEx() = default;

  // A clean edit: no change recorded, nothing to undo, not modified.
  void ResetUndo();
  // Makes the control's own mode follow: 1 insert, 0 overwrite.
  void SetOverwrite(int insertMode);
  // The top of a block of that pixel height in the text box by the
  // vertical alignment.
  int GetAlignedTop(int height) const;
  // The selection's format, without the change notifications that would
  // count it as the user's edit; the format then waits for typed text.
  BOOL SetSelCharFormatQuiet(CHARFORMAT& format);
  // Deletes count positions from the caret (backwards when negative), or
  // the selection when there is one.
  void DeleteAtCaret(int count);
  // The end of the uniform piece starting at start within (start, end),
  // whose format is left in format; end + 1 when start >= end.
  int FindFormatRunEnd(CHARFORMAT& format, int start, int end);
  // The selection (or the whole text) as bytes, each piece of uniform
  // format in its charset's code page, line breaks as line feeds.
  CString GetSelTextByCharset();
  CString GetTextByCharset();
  // Bytes of GetTextByCharset: compare only with byte counts.
  long GetTextLength();
  // Replaces the selection by text given in format's charset and gives the
  // inserted text that format.
  void ReplaceSelByCharset(const CString& text, CHARFORMAT& format);

  // Both stream directions; the cookie is a StreamState.
  struct StreamState {
    int state = 0;      // 0 running, 1 failed, -1 done
    int direction = 0;  // 0 out, 1 in
    std::string buffer;
    std::size_t count = 0;  // stream-in: bytes handed over so far
  };
  static DWORD StreamOutCallback(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done);

  BOOL PreTranslateMessage(MSG* msg) override;

  LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  LRESULT OnExSetSel(WPARAM wParam, LPARAM lParam);

  BYTE m_nVertAlign = 0;  // 0 top, 1 middle, 2 bottom
  // The edited text block's top and bottom in device pixels; a vertical
  // scroll shifts both.
  int m_nBlockTop = 0;
  int m_nBlockBottom = 0;
  COLORREF m_crFrame = 0;
  int m_bNotifySuppressed = 0;
  int m_bInsertMode = 1;
  // 1 none, 2 typing, 3 deleting, 6 pasting.
  int m_nLastChangeKind = 1;
  int m_nLastChangeStart = 0;
  int m_nLastChangeEnd = 0;
  int m_nPendingStart = 0;
  int m_nPendingEnd = 0;
  int m_nReplacedLength = 0;
  WORD m_wState = 0;
  CString m_strKept;
  float m_fSavedZoom = 1.0f;
  int m_bEnterEndsEdit = 0;

 private:
  void ShowContextMenu(CPoint screenPoint);
  void NotifyWindow(CWnd* target, UINT code);
};
