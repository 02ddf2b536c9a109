// Dialog creation from templates, the modal loop, the default button and
// the dialog's own messages.
#include "platform/ui/dialogs/CDialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/base/Exceptions.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/shell/Resources.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WndWidget.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/dialogs/ControlKinds.h"
#include "platform/ui/dialogs/DialogControls.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/PromptSupport.h"

// Builds dialog windows from compiled-in templates and runs them modal or modeless. DoModal and
// CreateIndirect share one path: CreateFromTemplate makes the hidden window and its controls,
// HandleInitDialog sends WM_INITDIALOG, and ShowAfterInit brings the window up. DoModal then stays
// in RunModalLoop until EndDialog sets m_ended; EndDialog itself destroys nothing, so the window
// outlives it until DoModal tears it down. OnWndMsg offers a message to CWnd first and answers the
// dialog messages that are left, among them those that keep m_defId and the look of the default
// button in step.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

constexpr char kDialogClass[] = "#32770";

// A dialog told to end from another thread ends on the user-interface
// thread through this message (registered there, read anywhere).
std::atomic<UINT> g_endDialogMessage{0};

// CreateFromTemplate calls this before it makes the window. While the number is still 0, an
// EndDialog from another thread has nothing to post and does nothing.
void RegisterEndDialogMessage() {
  if (!g_endDialogMessage.load()) g_endDialogMessage = RegisterWindowMessage("TessivoEndDialog");
}

// How long an unattended modal loop waits for the program to end a dialog
// that a script left running.
constexpr auto kUnattendedWait = std::chrono::seconds(10);

const char* DialogClass() {
  // The static's initialiser runs on the first call alone, so the class is registered once and a
  // failed registration is not tried again.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one in place of a brush; the one keeps
    // index 0 from reading as no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kDialogClass;
    return RegisterClass(&wc) != FALSE;
  }();
  (void)registered;
  return kDialogClass;
}

LOGFONT TemplateFont(const ResourceDialog& t) {
  LOGFONT lf{};
  // Points become pixels at 96 dots per inch: 8 points give MulDiv(8, 96, 72) = 11. The minus sign
  // asks for that character height rather than a cell height.
  lf.lfHeight = -MulDiv(t.pointSize, 96, 72);
  lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
  lf.lfItalic = t.italic;
  lf.lfCharSet = t.charSet;
  // The struct starts zeroed and the copy stops one short of the array, so a face name that is too
  // long is cut but still terminated.
  std::strncpy(lf.lfFaceName, t.faceName ? t.faceName : "", sizeof lf.lfFaceName - 1);
  return lf;
}

// Null and windows that are not push buttons are ignored, so callers pass the result of GetDlgItem
// without checking it.
void SetButtonLook(HWND button, bool isDefault) {
  if (!button || !ui::ctl::IsPushButton(button)) return;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(button, GWL_STYLE));
  // An owner-drawn button draws itself and is never the default: turning
  // it into a push button would lose its drawing while it has the focus.
  if ((style & BS_TYPEMASK) == BS_OWNERDRAW) return;
  const DWORD type = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  // A button that already has the wanted type is left alone, which spares it a repaint.
  if ((style & BS_TYPEMASK) == type) return;
  // Only the type bits are exchanged; alignment and the other style bits of the button survive.
  const DWORD next = (style & ~BS_TYPEMASK) | type;
  SetWindowLongPtr(button, GWL_STYLE, static_cast<LONG_PTR>(next));
  ::SendMessage(button, BM_SETSTYLE, next & 0xFFFF, TRUE);
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_nIDTemplate(templateId), m_pParentWnd(parent) {}

// A name made with MAKEINTRESOURCE is really a number in a pointer. It is moved to m_nIDTemplate
// and the name cleared, because FindTemplate gives up while a name is set. A true string name
// stays, and DoModal then returns -1.
CDialog::CDialog(LPCTSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {
  if (IS_INTRESOURCE(templateName)) {
    m_nIDTemplate = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
    m_nIDHelp = m_nIDTemplate;
    m_lpszTemplateName = nullptr;
  }
}

CDialog::~CDialog() {
  // The window goes before the font, since its controls were handed the font's handle. Derived
  // parts are already destroyed here, so virtual calls made during this step run CDialog's
  // versions.
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  delete m_font;
}

// Measures the font in a memory DC. A null font measures whatever font the DC starts with, and
// without a DC the answer is a fixed 6 by 13.
LONG CDialog::BaseUnitsOf(HFONT font) {
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return MAKELONG(6, 13);
  HGDIOBJ old = font ? dc.SelectObject(static_cast<HGDIOBJ>(font)) : nullptr;
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const CSize size = dc.GetTextExtent(kLetters, 52);
  // The caller may delete its font right after this call, as SystemBaseUnits does, so it must not
  // stay selected in the DC.
  if (old) dc.SelectObject(old);
  // Dividing the width of 52 letters by 26 gives twice the average, and adding one before halving
  // rounds it: 338 pixels give 13, then 14 / 2 = 7. The floor of 1 keeps MapDialogRect from
  // collapsing everything to zero.
  const int width = std::max(1, static_cast<int>((size.cx / 26 + 1) / 2));
  const int height = std::max(1, static_cast<int>(tm.tmHeight));
  return MAKELONG(width, height);
}

LONG CDialog::SystemBaseUnits() {
  // Measured on the first call and kept for the life of the process.
  static const LONG units = [] {
    LOGFONT lf{};
    lf.lfHeight = -MulDiv(8, 96, 72);
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, "MS Sans Serif", sizeof lf.lfFaceName - 1);
    HFONT font = CreateFontIndirect(&lf);
    const LONG result = BaseUnitsOf(font);
    DeleteObject(font);
    return result;
  }();
  return units;
}

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height. With base units of 6 by 13, a 50 by 14 rectangle at the origin becomes 75 by 23, as
// MulDiv rounds to nearest. Before a template has set m_baseUnits, the system font's units serve.
void CDialog::MapDialogRect(LPRECT rect) const {
  if (!rect) return;
  const LONG units = m_baseUnits ? m_baseUnits : SystemBaseUnits();
  const int x = LOWORD(units);
  const int y = HIWORD(units);
  rect->left = MulDiv(rect->left, x, 4);
  rect->right = MulDiv(rect->right, x, 4);
  rect->top = MulDiv(rect->top, y, 8);
  rect->bottom = MulDiv(rect->bottom, y, 8);
}

CFont* CDialog::GetFont() const { return m_font; }

const ResourceDialog* CDialog::FindTemplate() const {
  if (m_lpszTemplateName) return nullptr;  // only numeric template ids are compiled in
  return AfxFindResourceDialog(m_nIDTemplate);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  // A help id set beforehand is kept; otherwise the template id doubles as one.
  if (!m_nIDHelp) m_nIDHelp = templateId;
  m_lpszTemplateName = nullptr;
  return CreateIndirect(AfxFindResourceDialog(templateId), parent);
}

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent) {
  if (!IS_INTRESOURCE(templateName)) return FALSE;
  return Create(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName)), parent);
}

BOOL CDialog::CreateIndirect(const ResourceDialog* dialogTemplate, CWnd* parent) {
  if (!dialogTemplate) return FALSE;
  // A null parent leaves the one given to the constructor in force. A parent passed here replaces
  // it for good, which is why CFileDialog::CreateChild saves and restores the member.
  if (parent) m_pParentWnd = parent;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  // Cleared before creation, so that an EndDialog called while the dialog initialises is kept and
  // one from an earlier run is not.
  m_ended = false;
  m_result = -1;
  if (!CreateFromTemplate(*dialogTemplate, owner)) return FALSE;
  HandleInitDialog();
  if (dialogTemplate->style & WS_VISIBLE) ShowAfterInit();
  // The initialisation code may have destroyed the window, so success is judged by what is left.
  return ::IsWindow(m_hWnd);
}

BOOL CDialog::CreateFromTemplate(const ResourceDialog& t, HWND owner) {
  // The same object can be created again, so the font of an earlier run is dropped first.
  delete m_font;
  m_font = nullptr;
  if ((t.style & DS_SETFONT) && t.pointSize) {
    const LOGFONT lf = TemplateFont(t);
    m_font = new CFont;
    if (!m_font->CreateFontIndirect(&lf)) {
      delete m_font;
      m_font = nullptr;
    }
  }
  // The units must be settled before the first MapDialogRect below, because the frame and the
  // controls are all scaled by them.
  m_baseUnits = m_font ? BaseUnitsOf(static_cast<HFONT>(*m_font)) : SystemBaseUnits();

  RECT frame{t.x, t.y, t.x + t.cx, t.y + t.cy};
  MapDialogRect(&frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // The window is made hidden whatever the template says; the callers show it after WM_INITDIALOG,
  // so the user doesn't see controls being filled.
  DWORD style = t.style & ~WS_VISIBLE;
  // DS_CONTROL makes the dialog a child even when WS_CHILD is not given, and a child cannot also
  // be a popup.
  const bool child = (style & WS_CHILD) || (t.style & DS_CONTROL);
  if (child) style = (style | WS_CHILD) & ~WS_POPUP;
  int x = frame.left;
  int y = frame.top;
  // A child keeps its template position within its parent. Other dialogs are centred when the
  // template asks for it or the run is modal, and DS_ABSALIGN without DS_CENTER keeps the
  // template's numbers as screen coordinates.
  if (!child && ((t.style & DS_CENTER) || (m_modalCreation && !(t.style & DS_ABSALIGN)))) {
    const POINT at = ui::CentredOnOwner(owner, SIZE{width, height});
    x = at.x;
    y = at.y;
  } else if (!child && owner && !(t.style & DS_ABSALIGN)) {
    // Template positions count from the owner's client area.
    POINT origin{0, 0};
    ::ClientToScreen(owner, &origin);
    x += origin.x;
    y += origin.y;
  }
  WNDCLASS probe{};
  // The template's own class is used only if it is registered; otherwise the common dialog class
  // steps in.
  const char* className =
      (t.className && *t.className && GetClassInfo(nullptr, t.className, &probe)) ? t.className : DialogClass();
  RegisterEndDialogMessage();
  if (!CreateEx(t.exStyle, className, t.caption, style, x, y, width, height, owner, nullptr)) return FALSE;
  // A dialog beside a live owner stays in front of it without blocking it.
  if (m_modalCreation && !child && !m_keepOwnerEnabled) {
    if (ui::WndRecord* r = ui::Find(m_hWnd)) ui::MakeModalFor(r->widget, owner);
  }

  // IDOK is the default unless a control in the template has the default style; if several have
  // it, the last one wins.
  m_defId = IDOK;
  for (size_t i = 0; i < t.controlCount && t.controls; ++i) {
    const ResourceDialogControl& c = t.controls[i];
    RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
    MapDialogRect(&r);
    HWND control = AfxCreateDialogControl(c, m_hWnd, r);
    if (!control) {
      // With DS_NOFAILCREATE a control that cannot be made is skipped; without it the half-built
      // dialog is destroyed and creation fails.
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow();
      return FALSE;
    }
    if (m_font) ::SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*m_font)), FALSE);
    if (ui::ctl::IsPushButton(control) && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) m_defId = static_cast<UINT>(c.id);
  }
  // The template's initial list strings go in before the dialog initialises,
  // so its own code finds its lists filled.
  if (const ResourceDialogInit* init = AfxFindResourceDialogInit(t.id)) {
    for (size_t i = 0; i < init->count && init->strings; ++i) {
      const ResourceListString& entry = init->strings[i];
      if (HWND list = ::GetDlgItem(m_hWnd, entry.controlId))
        ::SendMessage(list, entry.message, 0, reinterpret_cast<LPARAM>(entry.text));
    }
  }
  return TRUE;
}

void CDialog::HandleInitDialog() {
  HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
  const LRESULT setFocus = ::SendMessage(m_hWnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
  // TRUE from the handler means it left the focus to the dialog. The first tab stop is then
  // remembered until WM_SHOWWINDOW reaches OnWndMsg.
  m_initialFocus = setFocus ? first : nullptr;
}

void CDialog::ShowAfterInit() {
  // A dialog that ended itself while initialising is not shown at all.
  if (!::IsWindow(m_hWnd) || m_ended) return;
  HWND focus = ::GetFocus();
  ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
  // If showing the window moved the focus away from a control the initialisation had chosen, it is
  // put back.
  if (focus && ::IsChild(m_hWnd, focus) && ::GetFocus() != focus) ::SetFocus(focus);
}

HWND CDialog::PreModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
  // The active window may be this dialog itself, which cannot be its own owner.
  if (owner && owner == m_hWnd) owner = nullptr;
  return owner ? ::GetAncestorTopLevel(owner) : nullptr;
}

INT_PTR CDialog::DoModal() {
  const ResourceDialog* t = FindTemplate();
  // Returns before the owner is touched, so there is nothing to undo. An object whose window
  // already exists cannot be run a second time.
  if (!t || ::IsWindow(m_hWnd)) return -1;
  HWND owner = PreModal();
  // An owner that was already disabled, say by an outer modal dialog, is not recorded here and so
  // is not wrongly enabled at the end.
  const bool disableOwner = !m_keepOwnerEnabled && owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);
  m_ended = false;
  m_result = -1;
  int result = -1;
  m_modalCreation = true;
  const BOOL made = CreateFromTemplate(*t, owner);
  m_modalCreation = false;
  if (made) {
    HandleInitDialog();
    ShowAfterInit();
    result = RunModalLoop();
    if (::IsWindow(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
  }
  // The owner is enabled and activated before the dialog's window is destroyed; a disabled owner
  // could not take the activation, which would pass to some other window.
  if (disableOwner) ::EnableWindow(owner, TRUE);
  if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
  if (::IsWindow(m_hWnd)) DestroyWindow();
  return result;
}

int CDialog::RunModalLoop() {
  m_inModalLoop = true;
  // An answer of 0 leaves the dialog to the program (a worker that ends
  // it, a timer); unattended, the loop then waits a while for that.
  bool leftToProgram = false;
  auto waitEnds = std::chrono::steady_clock::now();
  // Also ends when the window disappears without EndDialog; the result is then -1.
  while (!m_ended && ::IsWindow(m_hWnd)) {
    if (m_keepOwnerEnabled && AfxQuitRequested()) {
      m_inModalLoop = false;
      return -1;
    }
    UiTestDriver::Answer answer;
    if (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::ModalDialog, &answer)) {
      CString caption;
      GetWindowText(caption);
      // A script without an answer function counts as Cancel. Messages the answer posted are
      // handled next, before its id is acted on.
      const INT_PTR id = answer ? answer(m_hWnd, caption) : IDCANCEL;
      PumpMessages();
      leftToProgram = id == 0;
      waitEnds = std::chrono::steady_clock::now() + kUnattendedWait;
      // A non-zero id is played as a click on that control, unless the answer already ended the
      // dialog or the control is disabled. If the command doesn't end the dialog, as when OnOK
      // fails validation, the loop asks for the next scripted answer.
      if (!m_ended && id != 0 && ::IsWindow(m_hWnd)) {
        HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(id));
        if (!button || ::IsWindowEnabled(button)) {
          ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                        reinterpret_cast<LPARAM>(button));
        }
      }
      continue;
    }
    if (ui::PromptsUnattended()) {
      if (!leftToProgram || std::chrono::steady_clock::now() > waitEnds) {
        // Nobody can answer: the dialog goes as if cancelled, without its
        // cancel handling.
        EndDialog(IDCANCEL);
        break;
      }
      // Polls instead of blocking, so the deadline is noticed even if no event arrives; the short
      // sleep keeps the wait from using a full processor.
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      PumpMessages();
      QThread::msleep(2);
      continue;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    PumpMessages();
  }
  m_inModalLoop = false;
  if (!m_ended) m_result = -1;
  return m_result;
}

void CDialog::EndDialog(int result) {
  // The other thread just posts the result. The dialog's thread picks it up in OnWndMsg and calls
  // this again, so m_result and m_ended are written there.
  if (!ui::IsUiThread()) {
    if (const UINT message = g_endDialogMessage.load()) ::PostMessage(m_hWnd, message, static_cast<WPARAM>(result), 0);
    return;
  }
  m_result = result;
  m_ended = true;
  // Inside the modal loop the window stays up until DoModal hides it. Outside, nobody else would,
  // so a modeless dialog is hidden here but not destroyed.
  if (!m_inModalLoop && ::IsWindow(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed check leaves the dialog open for the user to correct the entry.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  if (!::IsWindow(m_hWnd)) return FALSE;
  // The flag sets the direction: TRUE reads the controls into members, FALSE fills the controls. A
  // failed check leaves DoDataExchange by throwing CUserException, which ends the exchange part
  // way; other exceptions pass through to the caller.
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

// With FALSE as the last argument the first is a direction, 0 for next and 1 for previous; with
// TRUE, as in GotoDlgCtrl, it is a window handle.
void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, FALSE); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, FALSE); }
void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

void CDialog::SetDefID(UINT id) { ::SendMessage(m_hWnd, DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }

int CDialog::GetCheckedRadioButton(int first, int last) const {
  // Ids in the range that have no control, or one that is not a radio button, are passed over.
  for (int id = first; id <= last; ++id) {
    if (HWND control = ::GetDlgItem(m_hWnd, id); control && ui::ctl::IsRadioButton(control) &&
                                                  ::SendMessage(control, BM_GETCHECK, 0, 0)) {
      return id;
    }
  }
  return 0;
}
CWnd* CDialog::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
  return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}
CWnd* CDialog::GetNextDlgGroupItem(CWnd* control, BOOL previous) const {
  return FromHandle(::GetNextDlgGroupItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Only keyboard messages aimed at the dialog or something inside it get dialog handling; the
  // rest go on to normal dispatch.
  if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  return ::IsDialogMessage(m_hWnd, msg);
}

// Moves the focus and lets the default look follow it, while m_defId stays as it is. With OK as
// default, tabbing from an edit field to Cancel takes the look from OK and gives it to Cancel;
// tabbing on to another edit field takes it from Cancel and returns it to OK.
LRESULT CDialog::NextDlgCtl(WPARAM wParam, LPARAM lParam) {
  HWND focus = ::GetFocus();
  // A focus outside the dialog counts as none, so the search for a tab stop starts from the
  // beginning.
  HWND current = (focus && ::IsChild(m_hWnd, focus)) ? focus : nullptr;
  HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                             : ::GetNextDlgTabItem(m_hWnd, current, wParam != 0);
  if (!next || !::IsChild(m_hWnd, next)) return 0;
  HWND defButton = ::GetDlgItem(m_hWnd, static_cast<int>(m_defId));
  if (current && current != defButton) SetButtonLook(current, false);
  const bool pushButton = ui::ctl::IsPushButton(next);
  if (pushButton && next != defButton) {
    SetButtonLook(defButton, false);
    SetButtonLook(next, true);
  } else {
    SetButtonLook(defButton, true);
  }
  ::SetFocus(next);
  // Controls that hold editable text have it all selected on arrival, so typing replaces it.
  if (ui::ctl::DialogCode(next) & DLGC_HASSETSEL) ::SendMessage(next, EM_SETSEL, 0, -1);
  return 0;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The check for 0 keeps a message numbered 0 from matching while no number has been registered.
  if (message != 0 && message == g_endDialogMessage.load()) {
    EndDialog(static_cast<int>(wParam));
    *result = 0;
    return TRUE;
  }
  if (message == WM_SHOWWINDOW && wParam) {
    // The first tab stop gets the focus when the dialog first shows,
    // unless OnInitDialog placed the focus itself.
    HWND focus = ::GetFocus();
    if (m_initialFocus && ::IsChild(m_hWnd, m_initialFocus) && !(focus && ::IsChild(m_hWnd, focus))) {
      ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_initialFocus), TRUE);
    }
    // Forgotten after the first showing, so hiding and showing the dialog again leaves the focus
    // where the user had it.
    m_initialFocus = nullptr;
  }
  // Whatever CWnd handles never reaches the switch below, which serves as the fallback.
  if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      *result = OnInitDialog();
      return TRUE;
    case DM_GETDEFID:
      *result = MAKELONG(static_cast<WORD>(m_defId), DC_HASDEFID);
      return TRUE;
    case DM_SETDEFID: {
      const UINT old = m_defId;
      m_defId = static_cast<UINT>(wParam);
      // Setting the same id again leaves the buttons as they are, including a look lent to the
      // focused button.
      if (old != m_defId) {
        SetButtonLook(::GetDlgItem(m_hWnd, static_cast<int>(old)), false);
        SetButtonLook(::GetDlgItem(m_hWnd, static_cast<int>(m_defId)), true);
      }
      *result = TRUE;
      return TRUE;
    }
    case WM_NEXTDLGCTL:
      *result = NextDlgCtl(wParam, lParam);
      return TRUE;
    // Posted rather than sent, so WM_CLOSE has returned before the cancel handling runs and
    // possibly ends the dialog.
    case WM_CLOSE:
      // Closing a dialog is its cancel command.
      ::PostMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
      *result = 0;
      return TRUE;
    case WM_GETFONT:
      *result = m_font ? reinterpret_cast<LRESULT>(static_cast<HFONT>(*m_font)) : 0;
      return TRUE;
    default:
      return FALSE;
  }
}
