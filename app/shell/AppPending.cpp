// The application operations whose commands are still being built: each
// answers as if nothing could be done, until its own file replaces it.
#include "app/shell/CPlexarApp.h"
#include "platform/ui/framework/CDocTemplate.h"

CDocument* CPlexarApp::OpenFileByType(LPCTSTR path, LPCTSTR /*pageName*/, BOOL /*askBeforeReload*/) {
  if (path != nullptr) return nullptr;
  POSITION position = GetFirstDocTemplatePosition();
  CDocTemplate* firstTemplate = position != nullptr ? GetNextDocTemplate(position) : nullptr;
  return firstTemplate != nullptr ? firstTemplate->OpenDocumentFile(nullptr) : nullptr;
}

CDocument* CPlexarApp::NewFromStartTemplate() { return OpenFileByType(nullptr, nullptr, TRUE); }

CDocument* CPlexarApp::OpenTemplateAsNew(LPCTSTR /*path*/) { return nullptr; }

BOOL CPlexarApp::SaveTemplateFile(CPlexarDoc* /*document*/, CString& /*name*/, int /*flag*/) { return FALSE; }

void CPlexarApp::ImportOutlineFile(LPCTSTR /*path*/, BOOL /*numbered*/) {}

void CPlexarApp::ImportPresentationFile(LPCTSTR /*path*/) {}

void CPlexarApp::ShowPreferences(int /*page*/) {}

BOOL CPlexarApp::CheckSystemResources() { return FALSE; }

BOOL CPlexarApp::CheckBrowser() { return FALSE; }

void CPlexarApp::OpenHelpFile(const CString& /*topic*/) {}
