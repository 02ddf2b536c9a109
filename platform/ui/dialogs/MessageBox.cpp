// Message boxes: scripted in tests, the toolkit's message box otherwise.
#include "platform/ui/dialogs/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "platform/base/AppInfo.h"
#include "platform/shell/Resources.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WndWidget.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/PromptSupport.h"

namespace {

// Shows message boxes and returns the id of the chosen button. A call from a worker thread is
// first passed to the user-interface thread. There a scripted answer is tried, then the default
// button if nobody can answer, and only then is a toolkit box run. Buttons gives the ids for a
// type in display order, and the default index, the scripted answer and the clicked button are all
// resolved against that order. The AfxMessageBox forms add the active window and the application
// name, then take the same path.
std::vector<int> Buttons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
  }
}

const char* ButtonText(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDTRYAGAIN: return "&Try Again";
    case IDCONTINUE: return "&Continue";
    default: return "";
  }
}

// The string is built on first use, so it is ready even for a caller that runs during static
// initialisation.
CString& AppName() {
  static CString name;
  return name;
}

int RunToolkitBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type, const UiTestDriver::BoxLook& look) {
  QWidget* parent = nullptr;
  if (ui::WndRecord* r = ui::Find(owner); r && r->widget) parent = r->widget->window();
  QMessageBox box(parent);
  // The window manager keeps the box in front of its owner, and the box
  // centres itself on the owner as it shows.
  if (parent) ui::MakeModalFor(&box, owner);
  box.setWindowTitle(ui::ToQt(caption));
  box.setText(ui::ToQt(text));
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  const std::vector<int> ids = Buttons(type);
  std::vector<QPushButton*> buttons;
  for (int id : ids) buttons.push_back(box.addButton(ui::ToQt(ButtonText(id)), QMessageBox::ActionRole));
  // The default button field becomes a zero-based index: MB_DEFBUTTON2 is 0x100, shifted by 8
  // gives 1, which is No for MB_YESNO. MB_DEFBUTTON3 on the same box gives 2, past the end, so the
  // first button is used.
  const size_t defaultIndex = ((type & MB_DEFMASK) >> 8) < ids.size() ? ((type & MB_DEFMASK) >> 8) : 0;
  box.setDefaultButton(buttons[defaultIndex]);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == IDCANCEL) box.setEscapeButton(buttons[i]);
  }
  if (look) {
    // The zero timer fires once exec runs its event loop, so the callback sees a box that is
    // already shown. Capturing by reference works because exec does not return before the box
    // closes.
    QTimer::singleShot(0, &box, [&box, &look] {
      look(ui::ShownAsWidget(&box));
      box.reject();
    });
  }
  box.exec();
  for (size_t i = 0; i < ids.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return ids[i];
  }
  // Closed without a button: Cancel where there is one, else the only OK.
  for (int id : ids) {
    if (id == IDCANCEL) return IDCANCEL;
  }
  // A box with several buttons and no Cancel, such as MB_YESNO, gives 0 when closed this way.
  return ids.size() == 1 ? ids.front() : 0;
}

}  // namespace

int MessageBoxDefaultButton(UINT type) {
  const std::vector<int> ids = Buttons(type);
  const size_t index = (type & MB_DEFMASK) >> 8;
  // Buttons returns at least one id for every type, so front() is valid.
  return index < ids.size() ? ids[index] : ids.front();
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // Windows live on the user-interface thread: a box asked for by a worker
  // is shown there, and the worker waits for the answer.
  if (!ui::IsUiThread()) {
    // The closure holds its own copies of the strings. A CString cannot tell null from empty, so
    // hasCaption carries that difference and a null caption still becomes "Error" on the other
    // thread.
    const CString textCopy = text != nullptr ? text : "";
    const CString captionCopy = caption != nullptr ? caption : "";
    const bool hasCaption = caption != nullptr;
    return static_cast<int>(CallOnUiThread([owner, textCopy, captionCopy, hasCaption, type]() -> LRESULT {
      return MessageBox(owner, textCopy, hasCaption ? static_cast<LPCSTR>(captionCopy) : nullptr, type);
    }));
  }
  // A handle that no longer names a window is treated as no owner.
  if (owner && !IsWindow(owner)) owner = nullptr;
  UiTestDriver::Answer answer;
  if (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, &answer)) {
    // An empty answer gives 0, which matches no button, so the default button is returned.
    const INT_PTR chosen = answer ? answer(owner, CString(text)) : 0;
    // Only a button the box has can be the answer.
    for (int id : Buttons(type)) {
      if (id == chosen) return id;
    }
    return MessageBoxDefaultButton(type);
  }
  UiTestDriver::BoxLook look;
  // This is asked before the unattended check, so a test can have a real box shown on an offscreen
  // platform.
  const bool shownForTest = UiTestDriver::NextMessageBoxLook(&look);
  if (!shownForTest && ui::PromptsUnattended()) return MessageBoxDefaultButton(type);
  HWND top = owner ? GetAncestorTopLevel(owner) : nullptr;
  // The owner is enabled again only if it was enabled before. Otherwise a box nested in another
  // modal state would wake a window that the outer one had disabled.
  const bool disable = top && IsWindowEnabled(top);
  if (disable) EnableWindow(top, FALSE);
  const int result = RunToolkitBox(top, text, caption ? caption : "Error", type, look);
  if (disable) EnableWindow(top, TRUE);
  return result;
}

void AfxSetAppName(LPCSTR name) { AppName() = name; }

CString AfxGetAppName() {
  if (!AppName().IsEmpty()) return AppName();
  return AfxGetVersionString("ProductName");
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  if (!ui::IsUiThread()) {
    const CString copy = text != nullptr ? text : "";
    return static_cast<int>(CallOnUiThread([copy, type]() -> LRESULT { return AfxMessageBox(copy, type); }));
  }
  return MessageBox(GetActiveWindow(), text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT) {
  const char* text = AfxFindResourceString(stringId);
  return AfxMessageBox(text ? text : "", type, stringId);
}
