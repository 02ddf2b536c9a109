// What the desktop and other programs ask of the program: file-type
// registration, shell commands, DDE, the command line and the OLE server.
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/CAppOptions.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/OpenerSupport.h"
#include "core/PathsAndLinks.h"
#include "document/DocumentServices.h"
#include "document/LoadText.h"
#include "platform/base/AppInfo.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/gdi/Printer.h"
#include "platform/shell/Profile.h"
#include "platform/shell/Registry.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "platform/ui/shell/DdeCommand.h"
#include "platform/ui/shell/ShellIntegration.h"
#include "resources/resource.h"

namespace {

constexpr const char* kLauncherKey = "Software\\Brightfold\\PXLaunch";
// The launcher keeps a program path of at most this many characters.
constexpr DWORD kLauncherPathLength = 260;
constexpr const char* kSettingsSection = "Default values";

// A REG_SZ default value of the key at path under the classes root, the
// text's length without its terminator; a failed write is let go.
void SetClassText(const CString& path, const CString& text) {
  HKEY key = nullptr;
  if (RegCreateKey(HKEY_CLASSES_ROOT, path, &key) != ERROR_SUCCESS) return;
  RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const char*>(text)),
                static_cast<DWORD>(text.GetLength()));
  RegCloseKey(key);
}

CString Quoted(const CString& path) { return "\"" + path + "\""; }

// The program as the shell starts it for a file: quoted, so that a path
// with blanks stays one argument.
CString OpenCommandOf(const CString& program) { return Quoted(program) + " /dde"; }

CString DdeApplicationOf(const CString& program) {
  CString name = GetFileTitlePart(program);
  name.MakeUpper();
  return name;
}

struct FileClassRow {
  const char* extension;
  UINT classId;
  UINT descriptionId;
};

// The rows every file class has: its extension, name, icon and open verb.
void WriteFileClass(const FileClassRow& row, const CString& icon, const CString& program) {
  const CString fileClass = LoadText(row.classId);
  SetClassText(row.extension, fileClass);
  SetClassText(fileClass, LoadText(row.descriptionId));
  SetClassText(fileClass + "\\DefaultIcon", icon);
  SetClassText(fileClass + "\\shell\\open\\ddeexec", "[open(\"%1\")]");
  SetClassText(fileClass + "\\shell\\open\\ddeexec\\Application", DdeApplicationOf(program));
  SetClassText(fileClass + "\\shell\\open\\ddeexec\\topic", "system");
  SetClassText(fileClass + "\\shell\\open\\command", OpenCommandOf(program));
}

// The launcher's program path: the key's default value when it names a
// program that can be run; empty otherwise.
CString LauncherProgram(HKEY launcher) {
  char buffer[kLauncherPathLength + 1] = {};
  DWORD size = kLauncherPathLength;
  DWORD type = 0;
  if (RegQueryValueEx(launcher, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return CString();
  CString path(buffer, static_cast<int>(std::min<DWORD>(size, kLauncherPathLength)));
  const int zero = path.Find('\0');
  if (zero >= 0) path = path.Left(zero);
  // Another program wrote the key: a path that names no program would make
  // every double click fail, or start something else.
  return IsExecutableFile(path) ? path : CString();
}

void SetLauncherText(HKEY launcher, const CString& name, const CString& text) {
  RegSetValueEx(launcher, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const char*>(text)),
                static_cast<DWORD>(text.GetLength()));
}

bool PrinterExists(const CString& name) {
  const std::vector<CString> printers = GetPrinterNames();
  return std::any_of(printers.begin(), printers.end(),
                     [&](const CString& printer) { return printer.CompareNoCase(name) == 0; });
}

bool IsExistingFile(LPCTSTR path) {
  struct stat info {};
  return stat(PathToNative(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// "Cannot open the file <name>", then the document reader's reason when it
// left one, else a full stop.
void ShowCannotOpen(LPCTSTR path) {
  const UINT reason = GetLoadFailureReason();
  SetLoadFailureReason(0);
  const CString why = reason != 0 ? LoadText(reason) : CString();
  CString text = LoadText(IDS_CANNOT_OPEN_FILE) + " " + path;
  text += why.IsEmpty() ? CString(".") : " " + why;
  ShowPrompt(text, LoadText(IDS_OPEN_CAPTION), MB_OK | MB_ICONEXCLAMATION);
}

// Deletes the key at path under root and, when that leaves its parent
// empty, the parent too. TRUE when the key is gone.
BOOL DeleteKeyAndEmptyParent(HKEY root, const CString& path) {
  if (RegDeleteKey(root, path) != ERROR_SUCCESS) {
    HKEY probe = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &probe) == ERROR_SUCCESS) {
      RegCloseKey(probe);
      return FALSE;
    }
  }
  const int slash = path.ReverseFind('\\');
  if (slash <= 0) return TRUE;
  const CString parent = path.Left(slash);
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, parent, 0, KEY_READ, &key) != ERROR_SUCCESS) return TRUE;
  DWORD subKeys = 0;
  DWORD values = 0;
  const bool empty = RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                     nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                     subKeys == 0 && values == 0;
  RegCloseKey(key);
  if (empty) RegDeleteKey(root, parent);
  return TRUE;
}

// The desktop's menu entry and file types, from the class rows just
// written. They go only under the user's own data folder, and only when
// missing or stale (another program path, other types), so that an
// ordinary start writes nothing.
void RegisterDesktopEntries(const CString& module) {
  ShellIntegration integration;
  integration.applicationId = "tessivo";
  integration.applicationName = LoadText(AFX_IDS_APP_TITLE).Str();
  integration.executable = module.Str();
  integration.iconName = "tessivo";
  integration.fileTypes = ReadRegisteredFileTypes({".PXD", ".PXT", ".PXL", ".PXW", ".PXX"});
  if (!ShellIntegrationIsCurrent(integration)) InstallShellIntegration(integration);
}

}  // namespace

void CPlexarApp::RegisterShellFileTypes() {
  // A file name is its own short name here.
  const CString module = AfxGetModuleFileName();
  CString program;
  bool fromLauncher = false;
  HKEY launcher = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kLauncherKey, 0, KEY_ALL_ACCESS, &launcher) == ERROR_SUCCESS) {
    program = LauncherProgram(launcher);
    CString name;
    name.Format("PX_PROG%d", 2);
    SetLauncherText(launcher, name, module);
    name.Format("PX_TITLE%d", 2);
    SetLauncherText(launcher, name, m_pszExeName);
    RegCloseKey(launcher);
  }
  if (!program.IsEmpty()) {
    fromLauncher = true;
  } else {
    program = module;
  }

  const FileClassRow document{".PXD", IDS_CLASS_DOCUMENT, IDS_DESCRIPTION_DOCUMENT};
  CString icon;
  icon.Format("%s,1", static_cast<const char*>(program));
  WriteFileClass(document, icon, program);
  const CString documentClass = LoadText(IDS_CLASS_DOCUMENT);
  SetClassText(documentClass + "\\shell\\print\\ddeexec", "[print(\"%1\")]");
  SetClassText(documentClass + "\\shell\\print\\command", OpenCommandOf(program));
  SetClassText(documentClass + "\\shell\\printto\\ddeexec", "[printto(\"%1\",\"%2\",\"%3\",\"%4\")]");
  SetClassText(documentClass + "\\shell\\printto\\command", OpenCommandOf(program));
  HKEY shellNew = nullptr;
  if (RegCreateKey(HKEY_CLASSES_ROOT, ".PXD\\ShellNew", &shellNew) == ERROR_SUCCESS) {
    const BYTE empty[1] = {0};
    RegSetValueEx(shellNew, "NullFile", 0, REG_SZ, empty, 1);
    RegCloseKey(shellNew);
  }
  icon.Format("%s,%d", static_cast<const char*>(program), fromLauncher ? 2 : 6);
  WriteFileClass({".PXT", IDS_CLASS_TEMPLATE, IDS_DESCRIPTION_TEMPLATE}, icon, program);

  const FileClassRow others[] = {{".PXL", IDS_CLASS_LIBRARY, IDS_DESCRIPTION_LIBRARY},
                                 {".PXW", IDS_CLASS_WORKSPACE, IDS_DESCRIPTION_WORKSPACE},
                                 {".PXX", IDS_CLASS_XML, IDS_DESCRIPTION_XML}};
  const int icons[] = {2, 5, 7};
  for (int i = 0; i < 3; ++i) {
    icon.Format("%s,%d", static_cast<const char*>(module), icons[i]);
    WriteFileClass(others[i], icon, module);
  }
  RegisterDesktopEntries(module);
}

BOOL CPlexarApp::ProcessShellCommand(CCommandLineInfo& info) {
  // Commands of later starts that came before the main frame go first.
  if (!m_EarlyShellCommands.empty()) HandOverShellCommand(CString());
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew: {
      if (m_pMainWnd == nullptr) return FALSE;
      m_nCmdShow = SW_SHOWNORMAL;
      CAppOptions& options = AfxGetAppOptions();
      if (options.m_ShowStartDialog != 0) {
        const CStartDialogOutcome outcome =
            m_RunStartDialog ? m_RunStartDialog(m_pMainWnd) : RunStartDialog(m_pMainWnd);
        if (outcome.end == IDOK) {
          switch (outcome.result) {
            case 2:
              m_Flags.templateOpening = 0;
              OnFileNew();
              break;
            case 3:
              OnBrowseTemplates();
              break;
            case 4:
              OnFileOpen();
              break;
            case 5:
              m_AssistantOnNew = 1;
              OnFileNew();
              m_AssistantOnNew = 0;
              break;
            case 6:
              m_BrainstormOnNew = 1;
              OnFileNew();
              m_BrainstormOnNew = 0;
              break;
            case 7: {
              const CString last = GetProfileString("Recent File List", "File1", "Nothing");
              if (last == "Nothing") {
                ShowPrompt("Not files in recent file list", LoadText(AFX_IDS_APP_TITLE), MB_OK);
              } else {
                OpenDocumentFile(last);
              }
              break;
            }
            default:
              break;
          }
        }
        options.m_ShowStartDialog = outcome.showAtStart;
        if (outcome.showAtStart == 0) WriteProfileInt(kSettingsSection, "ShowStartDlg", 0);
      } else {
        m_Flags.templateOpening = 0;
        OnFileNew();
        m_StartupDocumentMark = TRUE;
      }
      m_Flags.templateOpening = 0;
      return TRUE;
    }
    case CCommandLineInfo::FileOpen:
      m_nCmdShow = SW_SHOWNORMAL;
      return OpenCommandLineFile(info.m_strFileName) ? TRUE : FALSE;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
      m_nCmdShow = SW_HIDE;
      const bool otherPrinter = info.m_nShellCommand == CCommandLineInfo::FilePrintTo;
      // A printer the machine does not have prints nothing; its driver and
      // port are the system's business, not the caller's.
      if (otherPrinter && !PrinterExists(info.m_strPrinterName)) return FALSE;
      HGLOBAL savedNames = m_hDevNames;
      HGLOBAL savedMode = m_hDevMode;
      if (otherPrinter) {
        m_hDevNames = nullptr;
        m_hDevMode = nullptr;
        SelectPrinter(CreateDevNamesHandle(CString(), info.m_strPrinterName, CString(), false), nullptr, FALSE);
      }
      if (OpenDocumentFile(info.m_strFileName) != nullptr && m_pMainWnd != nullptr) {
        m_pCmdInfo = &info;
        m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        m_pCmdInfo = nullptr;
      }
      if (otherPrinter) SelectPrinter(savedNames, savedMode, TRUE);
      return FALSE;
    }
    case CCommandLineInfo::FileDDE:
      m_pCmdInfo = nullptr;
      m_nCmdShow = SW_SHOWNORMAL;
      return TRUE;
    case CCommandLineInfo::AppUnregister: {
      // The server's own rows go; the file types stay, as at every start
      // they are written again anyway.
      m_server.UnregisterServer();
      CProfileSettings& profile = AfxGetProfile();
      const CString appKey = "Software\\" + profile.GetRegistryKey() + "\\" + profile.GetProfileName();
      const BOOL removed = DeleteKeyAndEmptyParent(HKEY_CURRENT_USER, appKey);
      ShowPrompt(AfxFrameworkString(removed ? AFX_IDP_UNREG_DONE : AFX_IDP_UNREG_FAILURE), LoadText(AFX_IDS_APP_TITLE),
                 MB_OK);
      PostQuitMessage(0);
      return TRUE;
    }
    case CCommandLineInfo::FileNothing:
      break;
  }
  return TRUE;
}

BOOL CPlexarApp::OnDDECommand(LPCTSTR command) {
  if (command == nullptr) return FALSE;
  std::optional<DdeCommand> parsed = ParseDdeCommand(command);
  if (!parsed) return FALSE;
  if (parsed->verb == DdeVerb::PrintTo) {
    if (!PrinterExists(parsed->printer)) return FALSE;
    parsed->driver.Empty();
    parsed->port.Empty();
    return CWinApp::OnDDECommand(FormatDdeCommand(*parsed));
  }
  return CWinApp::OnDDECommand(command);
}

void CPlexarApp::SetExeNameFromModule() { m_pszExeName = ExeNameOfModule(AfxGetModuleFileName()); }

BOOL CPlexarApp::OpenCommandLineFile(LPCTSTR path) {
  if (path == nullptr || *path == '\0') {
    if (CDocTemplate* mapTemplate = opener::FirstTemplate(*this)) mapTemplate->OpenDocumentFile(nullptr);
    return TRUE;
  }
  if (!IsExistingFile(path)) {
    ShowCannotOpen(path);
    return TRUE;
  }
  const CString extension = opener::UpperExtension(path);
  if (extension.IsEmpty() || extension == "PXD" || extension == "QVT") {
    // A document that does not open leaves the blank start-up document
    // where it is.
    OpenNativeDocument(path, nullptr, TRUE);
  } else if (extension == "PXL") {
    if (m_pMainWnd != nullptr) OpenLibraryFile(path);
  } else if (extension == "PXW" || extension == "PXT" || extension == "PXX") {
    // The shell hands XML documents to the program too: they open as File
    // Open opens them.
    OpenFileByType(path, nullptr, TRUE);
  } else if (extension == "PPT") {
    // A presentation handed over by the shell is imported as File Open
    // imports it.
    ImportPresentationFile(path);
  } else {
    ShowPrompt(LoadText(IDS_NOT_A_PLEXAR_FILE), LoadText(IDS_OPEN_CAPTION), MB_OK | MB_ICONEXCLAMATION);
  }
  return TRUE;
}

CString ExeNameOfModule(const CString& modulePath) { return GetFileTitlePart(modulePath); }
