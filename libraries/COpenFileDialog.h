// The program's file dialog for opening and importing: the layer's file
// dialog in the explorer style that remembers the folder it last showed.
#pragma once

#include "platform/ui/dialogs/CFileDialog.h"

class COpenFileDialog : public CFileDialog {
  DECLARE_DYNAMIC(COpenFileDialog)

 public:
  COpenFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                  CWnd* parent);

  // After OK the folder of the first chosen file is the one remembered.
  INT_PTR DoModal() override;

  // The folder the dialog showed last, up to and including its last
  // separator; empty when it showed none. Callers may preset it and read it
  // after the dialog, also after a cancel.
  CString m_LastFolder;

 protected:
  void OnFolderChange() override;
};
