// The application operations whose commands are still being built: each
// answers as if nothing could be done, until its own file replaces it.
#include "app/shell/CPlexarApp.h"

CDocument* CPlexarApp::OpenFileByType(LPCTSTR /*path*/, LPCTSTR /*pageName*/, BOOL /*askBeforeReload*/) {
  return nullptr;
}

BOOL CPlexarApp::SaveTemplateFile(CPlexarDoc* /*document*/, CString& /*name*/, int /*flag*/) { return FALSE; }

void CPlexarApp::SerializeFileList(CArchive& /*ar*/) {}

BOOL CPlexarApp::CheckBrowser() { return FALSE; }

void CPlexarApp::OpenHelpFile(const CString& /*topic*/) {}
