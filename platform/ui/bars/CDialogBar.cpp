// Dialog bars: controls made from a template inside a control bar.
#include "platform/ui/bars/CDialogBar.h"

#include <cstring>

#include "platform/shell/Resources.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/DialogControls.h"
#include "platform/ui/framework/CFrameWnd.h"

// Builds a bar's controls from a dialog template and ties them to the docking frame. Create
// converts template units to pixels, records the template's size as the bar's default and makes
// the controls as children. From then on commands and notices go up to the frame, while
// OnUpdateCmdUI walks the children and lets the frame's update handlers set their state.
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

namespace {
bool IsPushButton(CWnd* control) {
  char name[32] = {};
  ::GetClassName(control->GetSafeHwnd(), name, sizeof name);
  if (strcasecmp(name, "Button") != 0) return false;
  // The low four bits hold the button type; plain and default push buttons are 0 and 1, and check
  // boxes and radio buttons come higher.
  return (control->GetStyle() & 0x0F) <= BS_DEFPUSHBUTTON;
}

// A control's command state: enabling and text through the window, checks
// through the button messages.
class CDialogBarCmdUI : public CCmdUI {
 public:
  void SetCheck(int check) override {
    CCmdUI::SetCheck(check);
    if (m_pOther) m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
  }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
};
}  // namespace

CDialogBar::CDialogBar() { SetBorders(0, 0, 0, 0); }

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id) {
  const ResourceDialog* dialog = AfxFindResourceDialog(templateId);
  if (!dialog || !parent) return FALSE;
  const LONG units = ::GetDialogBaseUnits();
  // A base unit of zero would shrink every control to nothing, so each is at least 1.
  const int baseX = std::max(1, static_cast<int>(LOWORD(units)));
  const int baseY = std::max(1, static_cast<int>(HIWORD(units)));
  auto toPixels = [&](int x, int y, int cx, int cy) {
    // Edges are converted, not widths, so neighbours still meet after rounding. With baseX 7, a
    // control at x 5 and 5 wide spans 35 / 4 = 8 to 70 / 4 = 17, and one starting at x 10 also
    // begins at 17.
    return CRect(x * baseX / 4, y * baseY / 8, (x + cx) * baseX / 4, (y + cy) * baseY / 8);
  };
  const CRect size = toPixels(0, 0, dialog->cx, dialog->cy);
  m_sizeDefault = CSize(size.Width(), size.Height());
  // The bar shows when either its style or its template asks for it.
  const DWORD windowStyle = WS_CHILD | ((style | dialog->style) & WS_VISIBLE) | WS_CLIPSIBLINGS;
  if (!CreateBar(nullptr, windowStyle, style, parent, id)) return FALSE;
  for (size_t i = 0; i < dialog->controlCount && dialog->controls; ++i) {
    const ResourceDialogControl& control = dialog->controls[i];
    const CRect place = toPixels(control.x, control.y, control.cx, control.cy);
    if (!AfxCreateDialogControl(control, m_hWnd, place)) {
      // Destroying the bar's window takes the controls already made with it, so no half-filled bar
      // is left.
      DestroyWindow();
      return FALSE;
    }
  }
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  if (!stretch) return m_sizeDefault;
  return horz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CDialogBarCmdUI state;
  for (CWnd* control = GetWindow(GW_CHILD); control; control = control->GetWindow(GW_HWNDNEXT)) {
    const int id = control->GetDlgCtrlID();
    // Static texts and the like, with id 0, -1 or 0xFFFF, have no command to update.
    if (id <= 0 || id == 0xFFFF) continue;
    state.m_pOther = control;
    state.m_nID = static_cast<UINT>(id);
    // Only buttons go grey for want of a handler; edits and lists stay usable.
    state.DoUpdate(target, disableIfNoHandler && IsPushButton(control));
  }
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  CFrameWnd* frame = GetDockingFrame();
  if (!frame) return CControlBar::OnCommand(wParam, lParam);
  // Unlike the base, this also forwards commands that have no control behind them.
  frame->SendMessage(WM_COMMAND, wParam, lParam);
  return TRUE;
}

BOOL CDialogBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CFrameWnd* frame = GetDockingFrame();
  if (!frame) return CControlBar::OnNotify(wParam, lParam, result);
  const LRESULT answer = frame->SendMessage(WM_NOTIFY, wParam, lParam);
  if (result) *result = answer;
  return TRUE;
}
