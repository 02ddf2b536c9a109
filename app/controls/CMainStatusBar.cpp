// The main window's status bar: pane painting, the position texts and the
// key injection of a double click.
#include "app/controls/CMainStatusBar.h"

#include "app/controls/PlexarApplication.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"

BEGIN_MESSAGE_MAP(CMainStatusBar, CStatusBar)
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

bool InsertMode() {
  IPlexarApplication* application = GetPlexarApplication();
  // Without an application the editors start inserting, as the flag does.
  return !application || application->GetApplicationFlags().insertMode != 0;
}

// The low bit of GetKeyState is the toggle state; the high bit, which tells whether the key is
// held down, is masked away.
bool Toggled(int key) { return (GetKeyState(key) & 1) != 0; }

// Both halves are needed: the press alone would leave the key held down for the whole system.
void PressAndRelease(BYTE key, BYTE scanCode) {
  keybd_event(key, scanCode, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(key, scanCode, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

}  // namespace

void CMainStatusBar::SetPositionTexts(LPCTSTR selection, LPCTSTR pointer) {
  SetPaneText(kSelectionPane, selection);
  SetPaneText(kPointerPane, pointer);
}

void CMainStatusBar::ClearPositionTexts() { SetPositionTexts(" ", " "); }

// PtInRect leaves out the right and bottom edges, so a point on an edge shared by two panes counts
// for the right one, and a point in a gap gives -1.
int CMainStatusBar::HitTestPane(CPoint point) const {
  for (int i = 0; i < GetCount(); ++i) {
    CRect pane;
    GetItemRect(i, &pane);
    if (pane.PtInRect(point)) return i;
  }
  return -1;
}

COLORREF CMainStatusBar::PaneTextColor(int pane) const {
  switch (pane) {
    // Runs opposite to the two lock panes: this indicator is black while insert mode is off.
    case kOverwritePane: return InsertMode() ? kDimmed : RGB(0, 0, 0);
    case kNumLockPane: return Toggled(VK_NUMLOCK) ? RGB(0, 0, 0) : kDimmed;
    case kCapsLockPane: return Toggled(VK_CAPITAL) ? RGB(0, 0, 0) : kDimmed;
    default: return RGB(0, 0, 0);
  }
}

void CMainStatusBar::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  if (!dc) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(PaneTextColor(static_cast<int>(drawItem->itemID)));
  CFont font;
  // The size is in tenths of a point, so 85 is 8.5 points; the device context serves to convert it
  // to logical units.
  font.CreatePointFont(85, "Arial", dc);
  CFont* oldFont = dc->SelectObject(&font);
  CRect rect(drawItem->rcItem);
  dc->DrawText(GetPaneText(static_cast<int>(drawItem->itemID)), &rect, 0);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  // The local font must leave the device context before its destructor deletes it at the end of
  // the method.
  if (oldFont) dc->SelectObject(oldFont);
}

void CMainStatusBar::OnLButtonDblClk(UINT flags, CPoint point) {
  switch (HitTestPane(point)) {
    case kOverwritePane: PressAndRelease(VK_INSERT, 0); break;
    case kCapsLockPane: PressAndRelease(VK_CAPITAL, 0x45); break;
    default: break;
  }
  CStatusBar::OnLButtonDblClk(flags, point);
}
