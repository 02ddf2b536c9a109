// The scripted form shared by the common dialogs.
#include "platform/ui/dialogs/CCommonDialog.h"

#include "platform/ui/MessageLoop.h"

// Lets a scripted answer stand in for a common dialog. AskScript takes the next answer, creates a
// popup, has AddScriptFields put controls in it and calls the answer with its handle. The popup is
// left open on return.
IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

namespace {
// A field of the scripted window; it goes with the window.
class CScriptField : public CWnd {
 public:
  void PostNcDestroy() override { delete this; }
};
}  // namespace

CCommonDialog::CCommonDialog(CWnd* parent) { m_pParentWnd = parent; }

HWND CCommonDialog::Owner() { return PreModal(); }

HWND CCommonDialog::AddScriptField(int id, LPCTSTR text) {
  auto* field = new CScriptField;
  if (!field->CreateEx(0, nullptr, text, WS_CHILD | WS_TABSTOP, 0, 0, 10, 10, m_hWnd,
                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)))) {
    delete field;
    return nullptr;
  }
  return field->m_hWnd;
}

bool CCommonDialog::AskScript(UiTestDriver::Prompt prompt, const CString& title, INT_PTR* result) {
  UiTestDriver::Answer answer;
  if (!UiTestDriver::NextScriptedAnswer(prompt, &answer)) return false;
  HWND owner = Owner();
  if (!CreateEx(0, nullptr, title, WS_POPUP | WS_CAPTION, 0, 0, 100, 100, owner, nullptr)) {
    *result = IDCANCEL;
    // The answer is already taken, so this counts as scripted and cancelled.
    return true;
  }
  // The fields are children of m_hWnd, so they come after CreateEx and before the answer that
  // looks for them.
  AddScriptFields();
  *result = answer ? answer(m_hWnd, title) : IDCANCEL;
  PumpMessages();
  return true;
}
