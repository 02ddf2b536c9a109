// The open dialog that remembers its folder.
#include "libraries/COpenFileDialog.h"

#include "platform/base/Paths.h"

IMPLEMENT_DYNAMIC(COpenFileDialog, CFileDialog)

COpenFileDialog::COpenFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags,
                                 LPCTSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags | OFN_EXPLORER, filter, parent) {}

INT_PTR COpenFileDialog::DoModal() {
  const INT_PTR result = CFileDialog::DoModal();
  if (result == IDOK) {
    const CString folder = PathDirectory(GetPathName());
    if (!folder.IsEmpty()) m_LastFolder = folder;
  }
  return result;
}

void COpenFileDialog::OnFolderChange() {
  // The toolkit reports the file highlighted in the folder now shown. A
  // path without a separator names no folder: the remembered one is then
  // empty rather than one the dialog no longer shows.
  m_LastFolder = PathDirectory(GetPathName());
}
