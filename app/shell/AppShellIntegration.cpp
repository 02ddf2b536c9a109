// What the desktop and other programs ask of the program: file-type
// registration, shell commands, DDE, the command line and the OLE server.
#include "app/shell/CPlexarApp.h"

void CPlexarApp::RegisterShellFileTypes() {}

BOOL CPlexarApp::ProcessShellCommand(CCommandLineInfo& info) { return CWinApp::ProcessShellCommand(info); }

BOOL CPlexarApp::OnDDECommand(LPCTSTR command) { return CWinApp::OnDDECommand(command); }

void CPlexarApp::SetExeNameFromModule() {}

BOOL CPlexarApp::OpenCommandLineFile(LPCTSTR) { return FALSE; }
