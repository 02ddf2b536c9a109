// Re-parenting a child window in the window table and its widget.
#include "platform/ui/bars/BarWindows.h"

#include <QWidget>
#include <algorithm>

#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"

namespace ui {

// Moves the handle in the window table first, from its old siblings to the end of the new parent's
// children, then the widget when both windows have one. Moving to the current parent succeeds and
// changes nothing; a window without a parent is refused.
BOOL ReparentChild(HWND child, HWND newParent) {
  WndRecord* record = Find(child);
  WndRecord* parent = Find(newParent);
  if (!record || !parent || !record->parent || child == newParent) return FALSE;
  if (record->parent == newParent) return TRUE;
  for (HWND up = newParent; up; up = Find(up) ? Find(up)->parent : nullptr) {
    if (up == child) return FALSE;  // a window cannot go inside itself
  }
  std::vector<HWND>& old = Siblings(*record);
  old.erase(std::remove(old.begin(), old.end(), child), old.end());
  record->parent = newParent;
  parent->children.push_back(child);
  if (record->widget && parent->widget) {
    record->widget->setParent(parent->widget);
    const RECT g = WidgetGeometry(*record);
    record->widget->setGeometry(g.left, g.top, g.right - g.left, g.bottom - g.top);
    // Qt hides a widget when its parent changes, so one with WS_VISIBLE must be shown again.
    if (record->style & WS_VISIBLE) record->widget->show();
  }
  ::InvalidateRect(child, nullptr, TRUE);
  return TRUE;
}

}  // namespace ui
