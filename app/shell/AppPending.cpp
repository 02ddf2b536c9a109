// The application operations whose commands are still being built: each
// answers as if nothing could be done, until its own file replaces it.
#include "app/shell/CPlexarApp.h"

void CPlexarApp::ImportOutlineFile(LPCTSTR /*path*/, BOOL /*numbered*/) {}

void CPlexarApp::ImportPresentationFile(LPCTSTR /*path*/) {}

void CPlexarApp::ShowPreferences(int /*page*/) {}

BOOL CPlexarApp::CheckSystemResources() { return FALSE; }

BOOL CPlexarApp::CheckBrowser() { return FALSE; }

void CPlexarApp::OpenHelpFile(const CString& /*topic*/) {}
