/*
 * Keeps the list of control accessors behind a sheet page, from the moment AttachControls fills it
 * until the page's window is destroyed. The list is all or nothing: a failure partway deletes what
 * was made and posts a cancel to the sheet. Control and MarkChanged look accessors up by id in
 * that list.
 */
#include "dialogs/CTextSheetPage.h"

#include <algorithm>
#include <memory>
#include <new>

#include "app/controls/CDlgControl.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CTextSheetPage, CPropertyPage)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTextSheetPage::~CTextSheetPage() { DeleteControls(); }

// Runs from OnDestroy, from a failed attach and from the destructor; clearing the list lets it run
// again without deleting twice.
void CTextSheetPage::DeleteControls() {
  for (CDlgControl* control : m_controls) delete control;
  m_controls.clear();
}

bool CTextSheetPage::AttachControls(const ControlSpec* specs, int count) {
  try {
    m_controls.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      auto control = std::make_unique<CDlgControl>(specs[i].id, specs[i].kind, this);
      control->Attach();
      // The reserve above leaves push_back nothing to allocate, so the pointer given up by release
      // cannot be lost to an exception.
      m_controls.push_back(control.release());
    }
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const CException&) {
  }
  DeleteControls();
  ShowOutOfMemoryMessage();
  // The page is being made inside the sheet's own handling: the sheet
  // ends once that is over.
  if (HWND sheet = ::GetParent(m_hWnd)) ::PostMessage(sheet, WM_COMMAND, IDCANCEL, 0);
  return false;
}

CDlgControl* CTextSheetPage::Control(int id) const {
  for (CDlgControl* control : m_controls)
    if (control->m_id == id) return control;
  return nullptr;
}

void CTextSheetPage::MarkChanged(int id) {
  if (CDlgControl* control = Control(id)) control->MarkChanged();
}

void CTextSheetPage::OnDestroy() {
  DeleteControls();
  CPropertyPage::OnDestroy();
}
