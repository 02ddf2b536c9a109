// The file open and save dialog: filters, default extension, several
// files at once, the checks on the chosen names, a child template of the
// caller's controls, notifications while it runs, and a folder-choosing
// mode. Paths are Windows paths in the process ANSI code page.
#pragma once

#include <vector>

#include "platform/base/Position.h"
#include "platform/ui/dialogs/CCommonDialog.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// The ids of the file-name box and the file-type list, as scripts fill
// them in: the name (or several quoted names) and the 1-based filter index.
constexpr int kFileDialogNameField = 0x0480;
constexpr int kFileDialogTypeField = 0x0470;
// The labels of those two, and the mark a child template puts where the
// standard controls go.
constexpr int kFileDialogNameLabel = 0x0442;
constexpr int kFileDialogTypeLabel = 0x0441;
constexpr int kFileDialogStandardMark = 0x045F;

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of description and patterns, each ended by '\0', the list by "\0\0"
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPSTR lpstrFile;     // in: the initial name; out: the path, or "folder\0name\0name\0\0"
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};

class CFileDialogHost;

class CFileDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFileDialog)

 public:
  // filter: "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||".
  explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                       CWnd* parent = nullptr);

  OPENFILENAME m_ofn{};
  BOOL m_bOpenFileDialog;

  // IDOK with the chosen names in m_ofn; IDCANCEL when cancelled or when
  // the names do not fit m_ofn.nMaxFile.
  INT_PTR DoModal() override;

  // The first chosen file; while the dialog runs, the file highlighted now.
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;  // without the dot
  CString GetFileTitle() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& position) const;
  // The folder being browsed (while the dialog runs) or browsed last; it
  // starts at m_ofn.lpstrInitialDir, and relative names resolve against it.
  CString GetFolderPath() const { return m_browsedFolder; }

  // Adds the controls of a dialog template (DS_CONTROL) to the dialog; this
  // object becomes that child dialog, with OnInitDialog and data exchange,
  // and its parent holds the standard controls. Where the template has a
  // control kFileDialogStandardMark the standard controls take its place:
  // template controls starting right of the mark move right, and those
  // starting below it move down, by as much as the standard controls
  // outgrow it. Without the mark they all go below the standard controls.
  // The old-style template is not used; it is kept for the callers' sake.
  void SetTemplate(UINT explorerId, UINT oldStyleId);

 protected:
  // TRUE rejects the names just chosen and keeps the dialog open.
  virtual BOOL OnFileNameOK();
  // The dialog and its child template are made, before the user sees them.
  virtual void OnInitDone();
  // While the dialog runs: another file highlighted (GetPathName answers
  // it), another folder entered (GetPathName answers the folder with a
  // separator at its end), another filter picked.
  virtual void OnFileNameChange();
  virtual void OnFolderChange();
  virtual void OnTypeChange();

  // From OnInitDone: the dialog chooses a folder instead of files. The
  // name and type fields and their labels go, the OK button reads okText
  // and the caption title; OK (or Enter) ends the dialog with IDOK and the
  // folder being browsed as its path name, without checking any name.
  void ChooseFolder(const CString& okText, const CString& title);

 private:
  friend class CFileDialogHost;
  enum class Change { FileName, Folder, Type };
  // Records what the user changed and tells the notification handler.
  void Notify(Change change, const CString& path);
  // Makes this object the child of the host: from the template when one is
  // set, else an empty child; false when it cannot be made.
  bool CreateChild(CFileDialogHost& host, SIZE standard, RECT* standardPlace);
  void KeepChosenFolder();
  // Checks the names (asking the user where the flags say so) and stores
  // them; false keeps the dialog open, unless m_fileFailed is set.
  bool Accept(const std::vector<CString>& paths, DWORD filterIndex);
  std::vector<CString> ToPaths(const CString& names, DWORD filterIndex) const;
  // What a name without an extension gets, with a default extension set:
  // the extension of the chosen type (1-based filter index) when its first
  // pattern is "*.ext", else the default extension. Empty without one.
  CString ExtensionToAdd(DWORD filterIndex) const;
  CString StartFolder() const;
  CString Title() const;
  bool RunScripted(const UiTestDriver::Answer& answer, INT_PTR* result);
  INT_PTR RunToolkitDialog();

  std::vector<char> m_filter;
  std::vector<char> m_fileBuffer;
  CString m_defaultExtension;
  std::vector<CString> m_paths;
  bool m_fileFailed = false;  // the names did not fit m_ofn.lpstrFile
  bool m_running = false;
  CString m_current;
  CString m_browsedFolder;
  UINT m_templateId = 0;
  bool m_chooseFolder = false;
  CString m_folderOkText;
  CString m_folderTitle;
};

// Steps a test script takes on a running file dialog, given the window its
// answer gets (the parent of the dialog object, holding the standard
// controls). Each changes what the dialog shows and runs its handler.
// Highlighting a file puts its name in the name field and browses its folder.
void FileDialogHighlight(HWND dialog, LPCSTR path);
void FileDialogOpenFolder(HWND dialog, LPCSTR folder);
// The 1-based filter index.
void FileDialogSelectType(HWND dialog, int index);

// Lets the user pick a folder; TRUE with the folder in *folder. Scripted
// through the file-dialog answer, with the folder in the name field.
BOOL AfxBrowseForFolder(HWND owner, LPCSTR title, LPCSTR initialFolder, CString* folder);

// The name the desktop's file dialog shows for a type, "Description
// (patterns)", with the patterns once: a description that already ends with
// its patterns in parentheses, as the program's own do, stands alone.
CString FileDialogFilterName(const CString& description, const CString& patterns);
