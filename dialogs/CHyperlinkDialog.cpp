/*
 * Edits a hyperlink, whose kind m_LinkKind holds: -1 none, 1 document, 2 program, 3 internet, 4
 * page of the map. OnInitDialog shows the members in the controls, and a click on a kind button
 * goes through ChangeKind, which keeps the target text, the enabled controls and the document's
 * page list in step with the kind. OnOK and OnGoTo both read everything back through TakeControls
 * and close only if it accepts the target. A dragged text is judged in OnDragEnter and reaches the
 * target edit through a message posted by OnDrop.
 */
#include "dialogs/CHyperlinkDialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/controls/CDlgControl.h"
#include "core/PathsAndLinks.h"
#include "dialogs/CurrentFolderKeeper.h"
#include "dialogs/DialogControls.h"
#include "document/DocumentLinks.h"
#include "document/LoadText.h"
#include "export/page/ExportPaths.h"
#include "platform/base/CFile.h"
#include "platform/base/CList.h"
#include "platform/base/Exceptions.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"
#include "platform/shell/ProgramStarter.h"
#include "platform/ui/HelpRequest.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "resources/resource.h"

namespace {

// The controls in the order of the dialog's accessor slots, with their kinds.
constexpr int kHyperlinkControlIds[] = {IDC_LINK_NONE,       IDC_LINK_DOCUMENT,          IDC_LINK_PROGRAM,
                                        IDC_LINK_INTERNET,   IDC_LINK_TARGET,            IDC_LINK_BROWSE,
                                        IDC_LINK_PAGE,       IDC_LINK_PAGE_LIST,         IDC_LINK_USE_DOCUMENT_PAGE,
                                        IDC_LINK_DOCUMENT_PAGES, IDC_LINK_AUTOPARSE,     IDC_LINK_GO_TO};
// Matched by index with the id table above; a control added to one needs its entry at the same
// place in the other.
constexpr int kHyperlinkControlKinds[] = {
    CDlgControl::kButton, CDlgControl::kButton,   CDlgControl::kButton, CDlgControl::kButton,
    CDlgControl::kEdit,   CDlgControl::kButton,   CDlgControl::kButton, CDlgControl::kComboBox,
    CDlgControl::kButton, CDlgControl::kComboBox, CDlgControl::kButton, CDlgControl::kButton};

// The kind each kind button stands for, in the order of the first slots.
struct HyperlinkKindButton {
  int slot;
  int kind;
};
// Slot and kind agree for 1 to 3, but the page button, kind 4, sits in slot 6, because slots 4 and
// 5 hold the target edit and Browse.
constexpr HyperlinkKindButton kHyperlinkKindButtons[] = {{0, -1}, {1, 1}, {2, 2}, {3, 3}, {6, 4}};

// The high bit of the key state means held down; the low bit is the toggle state and is masked
// out.
bool HyperlinkKeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

bool HyperlinkHelpModifierHeld() {
  return HyperlinkKeyHeld(VK_SHIFT) || HyperlinkKeyHeld(VK_CONTROL) || HyperlinkKeyHeld(VK_MENU);
}

// Kinds 1 to 3 keep their target in the edit; a page (4) is chosen from the list, and none (-1)
// has no target.
bool TakesTargetText(int kind) { return kind >= 1 && kind <= 3; }

// A regular file the user may run.
bool IsRunnableBrowser(const CString& path) {
  const std::string native = PathToNative(path.Str());
  struct stat info {};
  // The regular-file test is needed beside X_OK, since a directory can carry the execute
  // permission too. stat follows symbolic links, so a link to a program passes.
  return ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(native.c_str(), X_OK) == 0;
}

// Builds pairs of description and patterns separated by bars; the double bar after the last pair
// ends the filter.
CString HyperlinkFileFilter(bool programs) {
  CString filter;
  if (programs) {
    filter = LoadText(IDS_FILTER_EXECUTABLES) + "|*.exe;*.com|";
  } else {
    filter = LoadText(IDS_FILTER_DOCUMENTS) + "|*.pxd|" + LoadText(IDS_FILTER_TEMPLATES) + "|*.pxt|" +
             LoadText(IDS_FILTER_WORKSPACES) + "|*.pxw|" + LoadText(IDS_FILTER_ALL_PLEXAR) + "|*.pxd; *.pxt; *.pxw; *.pxl|";
  }
  filter += LoadText(IDS_FILTER_ALL_FILES) + "|*.*||";
  return filter;
}

// Registered as the program starts, before any dialog can be dropped on.
const UINT g_hyperlinkDropValidData = CHyperlinkDialog::DropValidDataMessage();

}  // namespace

BEGIN_MESSAGE_MAP(CHyperlinkDialog, CDropDialog)
ON_WM_DESTROY()
ON_CONTROL(BN_CLICKED, IDC_LINK_NONE, OnKindNone)
ON_CONTROL(BN_CLICKED, IDC_LINK_DOCUMENT, OnKindDocument)
ON_CONTROL(BN_CLICKED, IDC_LINK_PROGRAM, OnKindProgram)
ON_CONTROL(BN_CLICKED, IDC_LINK_INTERNET, OnKindInternet)
ON_CONTROL(BN_CLICKED, IDC_LINK_PAGE, OnKindPage)
ON_CONTROL(BN_CLICKED, IDC_LINK_USE_DOCUMENT_PAGE, OnUseDocumentPage)
ON_CONTROL(BN_CLICKED, IDC_LINK_BROWSE, OnBrowse)
ON_CONTROL(BN_CLICKED, IDC_LINK_GO_TO, OnGoTo)
ON_CONTROL(EN_SETFOCUS, IDC_LINK_TARGET, OnTargetFocus)
ON_COMMAND(ID_HELP, OnHelp)
ON_MESSAGE(WM_HELP, OnHelpInfo)
ON_REGISTERED_MESSAGE(g_hyperlinkDropValidData, OnDropValidData)
END_MESSAGE_MAP()

UINT CHyperlinkDialog::DropValidDataMessage() {
  // Registered once, on the first call, and then reused, so the message map's variable and the
  // PostMessage in OnDrop carry the same number.
  static const UINT message = RegisterWindowMessage("DropValidDataDlg");
  return message;
}

CHyperlinkDialog::CHyperlinkDialog(CWnd* parent)
    : CDropDialog(IDD, parent), m_SearchAddress(LoadText(IDS_DEFAULT_SEARCH_ADDRESS)) {}

CHyperlinkDialog::~CHyperlinkDialog() { DeleteControls(); }

// Called by OnDestroy and the destructor; the null pointers left behind make a repeat harmless and
// tell the handlers that the controls are gone.
void CHyperlinkDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

BOOL CHyperlinkDialog::OnInitDialog() {
  CDropDialog::OnInitDialog();
  m_DropTarget.Register(this);
  if (!AttachDlgControlsOrEnd(*this, kHyperlinkControlIds, kHyperlinkControlKinds, kControlCount, m_controls))
    return TRUE;
  for (Control button : {kNone, kDocument, kProgram, kInternet}) m_controls[button]->SetValue(BST_UNCHECKED);
  // The controls that depend on the kind start disabled; the switch below enables just those the
  // link's kind uses.
  for (Control off : {kBrowse, kTarget, kPageList, kGoTo}) m_controls[off]->Disable();

  if (m_pPageNames != nullptr)
    for (int i = 0; i < m_PageCount && i < m_pPageNames->GetSize(); ++i)
      m_controls[kPageList]->AddString(m_pPageNames->GetAt(i));
  m_controls[kPageList]->SetValue(0);

  m_controls[kUseDocumentPage]->SetValue(m_UseLinkPage != 0 ? BST_CHECKED : BST_UNCHECKED);
  m_controls[kUseDocumentPage]->Disable();
  m_controls[kDocumentPages]->Disable();
  m_controls[kTarget]->SetText(m_Target);

  switch (m_LinkKind) {
    case 1:
      m_controls[kDocument]->SetValue(BST_CHECKED);
      for (Control on : {kBrowse, kTarget, kGoTo, kUseDocumentPage}) m_controls[on]->Enable();
      if (m_UseLinkPage != 0) {
        m_controls[kUseDocumentPage]->SetValue(BST_CHECKED);
        // RefreshDocumentPages reads the check box and the target edit, so both are filled before
        // it. It ends by selecting the first page, so the stored page name must be selected after
        // it.
        RefreshDocumentPages();
        m_controls[kDocumentPages]->SelectString(m_LinkPageName);
      }
      break;
    case 2:
    case 3:
      m_controls[m_LinkKind == 2 ? kProgram : kInternet]->SetValue(BST_CHECKED);
      for (Control on : {kBrowse, kTarget, kGoTo}) m_controls[on]->Enable();
      break;
    case 4:
      m_controls[kPage]->SetValue(BST_CHECKED);
      m_controls[kPageList]->Enable();
      // A page that is gone selects nothing.
      m_controls[kPageList]->SetValue(m_SelectedPage);
      m_controls[kGoTo]->Enable();
      break;
    case -1:
      m_controls[kNone]->SetValue(BST_CHECKED);
      break;
    default:
      break;
  }
  m_controls[kAutoParse]->SetValue(m_AutoParse != 0 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CHyperlinkDialog::OnDestroy() {
  // The drop target is withdrawn while the window still exists.
  m_DropTarget.Revoke();
  DeleteControls();
  CDropDialog::OnDestroy();
}

// Derives the enabled controls from m_LinkKind, which must be set first. Kinds 1 to 3 open the
// target and Browse, 4 the page list, and Go To is open for all four; -1 closes them all. Only
// kind 1 can name a page in the other document, and the box for it starts unchecked.
void CHyperlinkDialog::ApplyEnabling() {
  const bool text = TakesTargetText(m_LinkKind);
  for (Control control : {kTarget, kBrowse}) text ? m_controls[control]->Enable() : m_controls[control]->Disable();
  m_LinkKind == 4 ? m_controls[kPageList]->Enable() : m_controls[kPageList]->Disable();
  text || m_LinkKind == 4 ? m_controls[kGoTo]->Enable() : m_controls[kGoTo]->Disable();
  m_controls[kUseDocumentPage]->SetValue(BST_UNCHECKED);
  m_LinkKind == 1 ? m_controls[kUseDocumentPage]->Enable() : m_controls[kUseDocumentPage]->Disable();
}

void CHyperlinkDialog::ChangeKind(int kind) {
  if (m_controls[kTarget] == nullptr) return;
  // The text typed for one kind carries over to another; clicking the
  // current kind again brings back the text the dialog was given.
  if (TakesTargetText(m_LinkKind) && m_LinkKind != kind) m_controls[kTarget]->GetText(m_Target);
  m_LinkKind = kind;
  ApplyEnabling();
  if (TakesTargetText(kind)) {
    m_controls[kTarget]->SetText(m_Target);
    m_controls[kTarget]->SetFocus();
  }
  m_controls[kUseDocumentPage]->SetValue(BST_UNCHECKED);
  // The box has just been unchecked, so this clears m_UseLinkPage and disables the document's page
  // list.
  RefreshDocumentPages();
}

void CHyperlinkDialog::OnKindNone() { ChangeKind(-1); }
void CHyperlinkDialog::OnKindDocument() { ChangeKind(1); }
void CHyperlinkDialog::OnKindProgram() { ChangeKind(2); }
void CHyperlinkDialog::OnKindInternet() { ChangeKind(3); }
void CHyperlinkDialog::OnKindPage() { ChangeKind(4); }
void CHyperlinkDialog::OnUseDocumentPage() { RefreshDocumentPages(); }

// The page list was read from the target as it stood. Entering the edit drops that choice, and
// checking the box again reads the pages of the text then present.
void CHyperlinkDialog::OnTargetFocus() {
  if (m_controls[kUseDocumentPage] == nullptr) return;
  m_controls[kUseDocumentPage]->SetValue(BST_UNCHECKED);
  RefreshDocumentPages();
}

// Sets m_UseLinkPage from the check box and, when it is checked, fills the list with the pages of
// the document named in the target edit. For a target that yields no pages the list is left empty
// and disabled while the box stays checked; TakeControls then clears the flag for want of a page
// name.
void CHyperlinkDialog::RefreshDocumentPages() {
  CDlgControl* pages = m_controls[kDocumentPages];
  if (pages == nullptr) return;
  m_UseLinkPage = m_controls[kUseDocumentPage]->GetValue() == BST_CHECKED ? 1 : 0;
  if (m_UseLinkPage == 0) {
    pages->Disable();
    return;
  }
  pages->Enable();
  pages->ResetContent();
  CString path;
  m_controls[kTarget]->GetText(path);
  CString extension = GetPathExtension(path);
  // Upper case makes the test below accept pxd in any mix of cases.
  extension.MakeUpper();
  if (extension != "PXD") {
    pages->Disable();
    return;
  }
  CStringList names;
  // Called here for the page names it puts into the list; false means there are none to show.
  if (!ExportDocumentToFile(names, path)) {
    pages->Disable();
    return;
  }
  for (POSITION at = names.GetHeadPosition(); at != nullptr;) pages->AddString(names.GetNext(at));
  pages->SetValue(0);
}

void CHyperlinkDialog::OnBrowse() {
  if (m_controls[kTarget] == nullptr) return;
  if (m_LinkKind == 1 || m_LinkKind == 2) {
    const bool programs = m_controls[kProgram]->GetValue() == BST_CHECKED;
    const CString filter = HyperlinkFileFilter(programs);
    CCurrentFolderKeeper keeper;
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, this);
    // The structure holds a pointer into m_InitialDir, so that string must not change while the
    // file dialog runs.
    dialog.m_ofn.lpstrInitialDir = m_InitialDir.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_InitialDir);
    if (dialog.DoModal() == IDOK) {
      const CString path = dialog.GetPathName();
      if (!programs) {
        m_controls[kTarget]->SetText(path);
      } else if (path.Find('"') >= 0) {
        // The stored command could not be split back into this path.
        ShowPrompt(LoadText(IDS_LINK_PROGRAM_QUOTED), LoadText(IDS_WARNING), MB_OK | MB_ICONHAND);
      } else {
        // The quotes keep a path with spaces together as the program part of the command: C:\My
        // Tools\a.exe is not split after My.
        m_controls[kTarget]->SetText("\"" + path + "\"");
      }
    }
  } else if (m_LinkKind == 3) {
    StartBrowser();
  }
  // Reached after a cancelled choice too: the page choice is dropped whether or not the target has
  // changed.
  m_controls[kUseDocumentPage]->SetValue(BST_UNCHECKED);
  RefreshDocumentPages();
}

// Opens the search address in the browser set in m_BrowserPath if that can be run, else through
// the system's launcher. Both ways leave an errno value in error, 0 for success, so the messages
// below serve either.
void CHyperlinkDialog::StartBrowser() {
  int error = 0;
  if (!m_BrowserPath.IsEmpty() && IsRunnableBrowser(m_BrowserPath)) {
    // The address is the browser's one argument, never a shell's words.
    error = GetProgramStarter().Start(PathToNative(m_BrowserPath.Str()), {m_SearchAddress.Str()});
  } else {
    const std::string address = WebAddressForBrowser(m_SearchAddress.Str());
    // An address that comes back empty is not launched and counts as a failure.
    const int code = address.empty() ? kLaunchFailed : LaunchTarget(address);
    // Launch codes above 32 mean success. A refusal leaves error at 0 and so shows no message; a
    // code of 32 or less that is neither access denied nor file not found becomes EINVAL.
    if (code <= 32 && code != kLaunchRefused)
      error = code == kLaunchAccessDenied ? EACCES : code == kLaunchFileNotFound ? ENOENT : EINVAL;
  }
  // A refused start was the user's own answer.
  if (error == 0 || error == ECANCELED) return;
  ShowPrompt(std::strerror(error), LoadText(IDS_WARNING), MB_OK | MB_ICONHAND);
  ShowPrompt(LoadText(IDS_LINK_BROWSER_FAILED), LoadText(IDS_WARNING), MB_OK | MB_ICONASTERISK);
}

// Copies the controls into the members before it judges the target, so the members have changed
// even when it returns false and the dialog stays open.
bool CHyperlinkDialog::TakeControls() {
  // With no kind button checked, m_LinkKind keeps its value.
  for (const HyperlinkKindButton& button : kHyperlinkKindButtons)
    if (m_controls[button.slot]->GetValue() == BST_CHECKED) m_LinkKind = button.kind;
  CString pageName;
  m_controls[kDocumentPages]->GetText(pageName);
  // The page flag goes only with the name of a page the list could show.
  m_UseLinkPage = m_controls[kUseDocumentPage]->GetValue() == BST_CHECKED && !pageName.IsEmpty() ? 1 : 0;
  // With the flag off, the earlier page name stays in the member, so m_LinkPageName counts only
  // together with m_UseLinkPage.
  if (m_UseLinkPage != 0) m_LinkPageName = pageName;
  m_AutoParse = m_controls[kAutoParse]->GetValue() == BST_CHECKED ? 1 : 0;
  m_controls[kTarget]->GetText(m_Target);
  m_SelectedPage = m_controls[kPageList]->GetValue();
  if (m_SelectedPage < 0) m_SelectedPage = -1;
  // A page link and no link need no target text; for the other kinds an empty one is refused.
  if (!m_Target.IsEmpty() || m_LinkKind == 4 || m_LinkKind == -1) return true;
  ShowPrompt(LoadText(IDS_LINK_TARGET_MISSING), LoadText(IDS_WARNING), MB_OK | MB_ICONHAND);
  return false;
}

void CHyperlinkDialog::OnOK() {
  if (m_controls[kTarget] == nullptr || !TakeControls()) return;
  CDropDialog::OnOK();
}

void CHyperlinkDialog::OnGoTo() {
  if (m_controls[kTarget] == nullptr || !TakeControls()) return;
  // The one difference from OnOK. It is set after TakeControls has accepted, so a refused target
  // leaves it alone.
  m_GoTo = 1;
  CDropDialog::OnOK();
}

// ---- dragging a text onto the dialog ----

CString CHyperlinkDialog::TextOfDroppedBlock(const void* block, std::size_t size) {
  if (block == nullptr || size == 0) return CString();
  const char* bytes = static_cast<const char*>(block);
  // The search for the zero stops at size, since a block need not be terminated: 16 bytes holding
  // www and a zero give length 3, and 16 bytes without a zero give 16.
  const void* zero = std::memchr(bytes, 0, size);
  const std::size_t length = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : size;
  // The string copy supplies the terminating zero that the CString constructor reads up to.
  return CString(std::string(bytes, length).c_str());
}

CString CHyperlinkDialog::TextOfDroppedStream(CFile& stream) {
  char buffer[kLongestStreamText] = {};
  UINT read = 0;
  try {
    // Reads once, so a longer stream is cut at kLongestStreamText bytes. A read that throws gives
    // an empty text.
    read = stream.Read(buffer, sizeof buffer);
  } catch (const CException&) {
    return CString();
  }
  return TextOfDroppedBlock(buffer, read);
}

// Judges the dragged text once, as it enters the dialog; OnDragOver repeats the answer from
// m_DropValid without fetching the data again. No data, no text or a text that is no hyperlink
// gives DROPEFFECT_NONE.
DROPEFFECT CHyperlinkDialog::OnDragEnter(COleDataObject* data, DWORD, CPoint) {
  m_DropValid = 0;
  if (data == nullptr) return DROPEFFECT_NONE;
  CString text;
  STGMEDIUM medium;
  if (data->GetData(CF_TEXT, &medium)) {
    // hGlobal shares its storage with the other medium types, so tymed must be checked before it
    // is used.
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
      if (const void* block = GlobalLock(medium.hGlobal)) {
        text = TextOfDroppedBlock(block, GlobalSize(medium.hGlobal));
        GlobalUnlock(medium.hGlobal);
      }
    }
    // A successful GetData leaves the medium to the caller, so it is released whatever its type;
    // the text has been copied out by then.
    ReleaseStgMedium(&medium);
  }
  if (!text.IsEmpty()) {
    m_DroppedText = text;
    m_DropValid = IsHyperlinkText(m_DroppedText) ? 1 : 0;
  }
  return m_DropValid != 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT CHyperlinkDialog::OnDragOver(COleDataObject*, DWORD, CPoint) {
  return m_DropValid != 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CHyperlinkDialog::OnDragLeave() { m_DroppedText.Empty(); }

BOOL CHyperlinkDialog::OnDrop(COleDataObject*, DROPEFFECT, CPoint) {
  SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Posted, not sent: the handler runs from the message loop after the drop call has returned. The
  // text waits in m_DroppedText until then.
  PostMessage(DropValidDataMessage());
  return FALSE;
}

LRESULT CHyperlinkDialog::OnDropValidData(WPARAM, LPARAM) {
  if (m_controls[kTarget] == nullptr) return 0;
  for (Control button : {kNone, kDocument, kProgram, kPage}) m_controls[button]->SetValue(BST_UNCHECKED);
  m_controls[kInternet]->SetValue(BST_CHECKED);
  // ChangeKind does not set the kind buttons, hence the lines above. It writes m_Target into the
  // edit, so the dropped text must follow it or it would be overwritten.
  ChangeKind(3);
  m_controls[kTarget]->SetText(m_DroppedText);
  m_DroppedText.Empty();
  return 0;
}

// ---- help ----

void CHyperlinkDialog::OnHelp() { SendHelpRequest(AfxGetMainWnd(), kHelpContext); }

// Takes F1 before the focused control sees it, if the key was meant for this dialog or one of its
// children. With Shift, Ctrl or Alt held the key goes on to the base class.
BOOL CHyperlinkDialog::PreTranslateMessage(MSG* msg) {
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !HyperlinkHelpModifierHeld() &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    OnHelp();
    return TRUE;
  }
  return CDropDialog::PreTranslateMessage(msg);
}

LRESULT CHyperlinkDialog::OnHelpInfo(WPARAM, LPARAM) {
  if (HyperlinkHelpModifierHeld()) return Default();
  OnHelp();
  return TRUE;
}
