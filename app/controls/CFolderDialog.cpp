/*
 * Runs the system's file dialog as a folder chooser: OnInitDone loads the captions and passes them
 * to ChooseFolder, and DoModal hands the chosen path to the caller's string.
 */
#include "app/controls/CFolderDialog.h"

namespace {
constexpr UINT kSelectText = 3021;         // "Select"
constexpr UINT kChooseFolderTitle = 3022;  // "Choose folder"
}  // namespace

IMPLEMENT_DYNAMIC(CFolderDialog, CFileDialog)

CFolderDialog::CFolderDialog(CString* target)
    : CFileDialog(TRUE, nullptr, "*..*", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr), m_target(target) {}

void CFolderDialog::OnInitDone() {
  CString select;
  CString title;
  select.LoadString(kSelectText);
  title.LoadString(kChooseFolderTitle);
  ChooseFolder(select, title);
}

INT_PTR CFolderDialog::DoModal() {
  const INT_PTR result = CFileDialog::DoModal();
  // Any result but IDOK leaves the caller's string unchanged.
  if (result == IDOK && m_target) *m_target = GetPathName();
  return result;
}
