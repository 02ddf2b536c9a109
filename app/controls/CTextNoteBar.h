// The docking window of the main frame in which the user reads and edits
// the note of the selected object, and writes it back as one undo step.
#pragma once

#include <memory>

#include "app/controls/TextNotePlacement.h"
#include "platform/base/CString.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/controls/CEdit.h"

class CDlgControl;
class CMapObject;
class CPlexarDoc;
class CTextNoteBar;
class ITextNoteOwner;
class ITextNoteView;

// Every "\n" without a "\r" before it gets one, and every "\r" without a
// "\n" after it gets one.
CString NormaliseLineBreaks(const CString& text);

// The bar's multi-line edit; it tells the bar when it loses the focus or is
// clicked.
class CTextNoteEdit : public CEdit {
 public:
  explicit CTextNoteEdit(CTextNoteBar* bar) : m_pBar(bar) {}

  void OnKillFocus(CWnd* newWindow);
  void OnLButtonDown(UINT flags, CPoint point);

  CTextNoteBar* m_pBar;

 protected:
  DECLARE_MESSAGE_MAP()
};

class CTextNoteBar : public CControlBar {
 public:
  static constexpr UINT kBarId = 1245;
  static constexpr UINT kEditId = 1247;

  CTextNoteBar();
  ~CTextNoteBar() override;

  // The bar window, hidden and empty, a child of the frame; only WS_CHILD
  // and WS_VISIBLE of style make the window, its CBRS_ bits the bar style.
  virtual BOOL Create(LPCTSTR title, CWnd* parentFrame, UINT id, DWORD style);
  // The edit, the fonts and the saved place. 0 when memory ran out: the
  // user is told and the bar window is gone.
  BOOL CreateContents();

  // Shows the object's note (line breaks made "\r\n"; empty for none) for
  // the map view, enabled; with focus the caret goes to its end in the
  // edit, else the focus goes back to the active window.
  void SetNote(ITextNoteView* view, CMapObject* object, LPCTSTR note, BOOL focus);
  // The same for the outline, whose item control takes the focus back when
  // focus is not asked for.
  void SetOutlineNote(ITextNoteOwner* outline, CMapObject* object, LPCTSTR note, BOOL focus);
  void ClearNote();
  void ShowBar();
  void HideBar();
  // Writes a changed note into the object as one undo step of the owner's
  // document ("Edit Text Note", or "Add Text Note" for an object without
  // one). Nothing when the edit is unchanged, the text is the note the
  // object has, the owner's window is gone, or the object has been
  // destroyed or has left the owner's document since the note was shown.
  virtual void CommitNote();
  virtual void CommitAndHide();
  // The update of command 1244: the shown flag follows the window, and a
  // shown bar records where it is.
  void RefreshPlacement();

  BOOL IsShown() const { return m_bShown; }
  BOOL IsCreated() const { return m_bCreated; }
  BOOL WasShown() const { return m_Placement.shown != 0; }
  ITextNoteView* GetOwnerView() const { return m_pOwnerView; }
  ITextNoteOwner* GetOwnerOutline() const { return m_pOwnerOutline; }
  CDlgControl* GetEditControl() const { return m_pEditAccessor.get(); }
  CTextNoteEdit* GetEdit() const { return m_pEdit.get(); }
  const CString& GetNoteText() const { return m_NoteText; }
  const CTextNotePlacement& GetPlacement() const { return m_Placement; }
  // The object whose note is shown, while it lives; null otherwise.
  CMapObject* GetObject() const;
  // The close button at the caption's right end, in client coordinates.
  CRect GetCloseButtonRect() const;

  BOOL PreTranslateMessage(MSG* msg) override;
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

  // The focus went from the bar or its edit to newFocus.
  void OnFocusLeft(HWND newFocus);
  // Gives the bar and then its edit the focus, the caret at the text's end
  // when asked.
  void FocusEdit(BOOL caretToEnd);

  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnPaint();
  void OnKillFocus(CWnd* newWindow);
  LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcLButtonDblClk(WPARAM wParam, LPARAM lParam);
  BOOL OnEraseBkgnd(CDC* dc);

 protected:
  void DoPaint(CDC* dc) override;

 private:
  // The caption strip with its title and close button, in window
  // coordinates (which are the client's: the bar has no frame).
  void PaintCaption(CDC& dc, BOOL pushed);
  void InvalidateCaption();
  int CaptionHeight() const;
  // The owner while its window lives; a view or outline that closed since
  // it set the note is let go.
  ITextNoteView* LiveOwnerView();
  ITextNoteOwner* LiveOwnerOutline();
  void ShowNote(CMapObject* object, LPCTSTR note, BOOL focus);
  void PlaceEdit(BOOL belowCaption);
  void RecordFloating();
  // The commit's steps 2 to 5 for either owner.
  bool CommitInto(ITextNoteOwner& owner);
  // Keys the bar handles itself; false for the others.
  bool HandleKey(UINT key, bool shift, bool control);
  void WindowPositionChanged();
  // Floating: the window that floats the bar, which the corner describes.
  CWnd* FloatingWindow() const;

  std::unique_ptr<CDlgControl> m_pEditAccessor;
  CString m_NoteText;
  // The object by its handle, which names nothing once it is destroyed.
  int m_ObjectHandle = 0;
  ITextNoteView* m_pOwnerView = nullptr;
  HWND m_hOwnerView = nullptr;
  ITextNoteOwner* m_pOwnerOutline = nullptr;
  HWND m_hOwnerOutline = nullptr;
  CFont m_EditFont;
  CFont m_CaptionFont;
  std::unique_ptr<CTextNoteEdit> m_pEdit;
  BOOL m_bCaptionActive = TRUE;
  CString m_Title;
  CTextNotePlacement m_Placement;
  BOOL m_bCreated = FALSE;
  BOOL m_bDockedLayout = FALSE;
  BOOL m_bShown = FALSE;
  bool m_bClosePushed = false;
  bool m_bCommitting = false;

  DECLARE_MESSAGE_MAP()
};
