/*
 * Connects the controls of a dialog to a picker object that does the work of choosing an image.
 * Each control handler forwards to one picker call, and the picker is attached once the dialog's
 * controls exist and detached when the window is destroyed. The chosen object stays in the picker,
 * so the caller can still take it after the dialog has closed.
 */
#include "dialogs/CCentralThemeDialog.h"

#include "app/controls/PlexarApplication.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

constexpr char kCentralThemeHelpTopic[] = "::/HelpHtml/Central.html#ModifyIm";

bool CentralThemeDialogKeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CCentralThemeDialog, CDialog)
ON_WM_DESTROY()
ON_CONTROL(CBN_SELCHANGE, IDC_CENTRAL_THEME_SET, OnSetChange)
ON_CONTROL(STN_CLICKED, IDC_CENTRAL_THEME_GRID, OnImageClick)
ON_CONTROL(BN_CLICKED, IDC_CENTRAL_THEME_ADD_SET, OnAddLibrary)
ON_CONTROL(BN_CLICKED, IDC_CENTRAL_THEME_REMOVE_SET, OnRemoveSet)
ON_CONTROL(BN_CLICKED, IDC_CENTRAL_THEME_PICTURE_FILE, OnImageFromFile)
ON_COMMAND(ID_HELP, OnHelp)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

CCentralThemeDialog::CCentralThemeDialog(CWnd* parent, CPlexarDoc* document) : CDialog(IDD, parent) {
  m_Picker.m_pDocument = document;
}

// The picker writes the user's sets back when the window goes, whether the
// dialog ended with OK or Cancel; a candidate not taken goes with it.
CCentralThemeDialog::~CCentralThemeDialog() = default;

BOOL CCentralThemeDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Attached after the base class has initialised the dialog.
  m_Picker.Attach(this);
  return TRUE;
}

void CCentralThemeDialog::OnDestroy() {
  // Detached before the base class handles the destruction, while the dialog window still exists.
  m_Picker.Detach();
  CDialog::OnDestroy();
}

void CCentralThemeDialog::OnSetChange() { m_Picker.OnSetChange(); }

void CCentralThemeDialog::OnImageClick() { m_Picker.TakeImage(); }

void CCentralThemeDialog::OnAddLibrary() { m_Picker.AddSets(); }

void CCentralThemeDialog::OnRemoveSet() { m_Picker.RemoveCurrentSet(); }

void CCentralThemeDialog::OnImageFromFile() { m_Picker.PictureFromFile(); }

void CCentralThemeDialog::OnHelp() {
  if (IPlexarApplication* app = GetPlexarApplication()) app->OpenHelpFile(kCentralThemeHelpTopic);
}

LRESULT CCentralThemeDialog::OnHelpInfo(WPARAM, LPARAM) {
  // With a modifier key held, the help request goes to default handling instead of opening the
  // topic.
  if (CentralThemeDialogKeyHeld(VK_SHIFT) || CentralThemeDialogKeyHeld(VK_CONTROL) ||
      CentralThemeDialogKeyHeld(VK_MENU))
    return Default();
  OnHelp();
  return TRUE;
}
