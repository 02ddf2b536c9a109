// A command's state as its menu item would show it: the target's update
// handlers run as the menu runs them.
#pragma once

#include "platform/ui/CCmdUI.h"

// disableIfNoHandler as CCmdUI::DoUpdate takes it: with TRUE, a command no
// update handler touches is enabled exactly when some target handles it.
inline bool CommandEnabled(CCmdTarget* target, UINT id, BOOL disableIfNoHandler = TRUE) {
  CCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(target, disableIfNoHandler);
  return ui.IsEnabled() != FALSE;
}

// The check mark (0 clear, 1 checked, 2 indeterminate).
inline int CommandCheck(CCmdTarget* target, UINT id, BOOL disableIfNoHandler = TRUE) {
  CCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(target, disableIfNoHandler);
  return ui.GetCheck();
}
