// The interface state of one command (enabled, checked, text) as update
// handlers set it; menus and tool bars derive to apply it to their items.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CCmdTarget;
class CMenu;
class CWnd;

class CCmdUI {
 public:
  CCmdUI() = default;
  virtual ~CCmdUI() = default;

  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CWnd* m_pOther = nullptr;  // a tool bar or status bar holding the item
  UINT m_nIndexMax = 0;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  // Each records the state and then applies it to the item; the base class
  // applies Enable and SetText to m_pOther when that is a plain window.
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);  // 0 clear, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(LPCTSTR text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks target's update handlers for the state; with disableIfNoHandler,
  // an item that no update handler touched is enabled exactly when some
  // target handles the command. TRUE when an update handler answered.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

  // The state as last set.
  BOOL IsEnabled() const { return m_enabled; }
  int GetCheck() const { return m_check; }
  BOOL IsRadio() const { return m_radio; }
  BOOL HasText() const { return m_textSet; }
  const CString& GetText() const { return m_text; }

 private:
  BOOL m_enabled = TRUE;
  int m_check = 0;
  BOOL m_radio = FALSE;
  BOOL m_textSet = FALSE;
  CString m_text;
};
