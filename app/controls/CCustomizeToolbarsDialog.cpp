// The Toolbars dialog: the main frame's tool bars by their control ids.
#include "app/controls/CCustomizeToolbarsDialog.h"

#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

// Pairs each tool bar of the main frame with its check box and copies visibility both ways.
// OnInitDialog reads the bars into the boxes and OnOK writes the boxes back to the bars, both
// walking the same table, so a new bar needs one entry here and a box in the dialog. Until OK,
// ticking a box changes no bar.
struct ToolBarBox {
  UINT bar;  // the tool bar's control id in the main frame
  int box;
};
// In the order OK applies them.
constexpr ToolBarBox kToolBars[] = {
    {33800, IDC_TOOLBAR_MAIN},
    {33801, IDC_TOOLBAR_DRAWING_TOOLS},
    {33804, IDC_TOOLBAR_ADDITIONAL_TOOLS},
    {33802, IDC_TOOLBAR_ZOOM},
    {33803, IDC_TOOLBAR_LINE_AND_FILL},
    {33806, IDC_TOOLBAR_TEXT},
    {33808, IDC_TOOLBAR_BRANCH_MANAGEMENT},
    {33809, IDC_TOOLBAR_TIMER},
    {33807, IDC_TOOLBAR_MAP_MANAGEMENT},
    {33810, IDC_TOOLBAR_LIBRARY},
    {33811, IDC_TOOLBAR_PAGE},
};

// Null when there is no main window or it is not a CFrameWnd; both callers check for that.
CFrameWnd* MainFrame() { return dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); }

}  // namespace

CCustomizeToolbarsDialog::CCustomizeToolbarsDialog() : CDialog(IDD_CUSTOMIZE_TOOLBARS) {}

BOOL CCustomizeToolbarsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CFrameWnd* frame = MainFrame();
  for (const ToolBarBox& entry : kToolBars) {
    CControlBar* bar = frame ? frame->GetControlBar(entry.bar) : nullptr;
    // A bar that does not exist shows as unticked, and OnOK passes over it.
    CheckDlgButton(entry.box, bar && bar->IsWindowVisible() ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

void CCustomizeToolbarsDialog::OnOK() {
  if (CFrameWnd* frame = MainFrame()) {
    for (const ToolBarBox& entry : kToolBars) {
      CControlBar* bar = frame->GetControlBar(entry.bar);
      if (bar) frame->ShowControlBar(bar, IsDlgButtonChecked(entry.box) == BST_CHECKED, TRUE);
    }
  }
  EndDialog(IDOK);
}
