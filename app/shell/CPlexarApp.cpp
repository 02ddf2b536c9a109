// The application object's construction.
#include "app/shell/CPlexarApp.h"

#include "app/shell/CAppOptions.h"
#include "platform/base/AppInfo.h"
#include "platform/base/Paths.h"

CPlexarApp::CPlexarApp() {
  m_ProgramFolder = PathFromNative(AfxGetModuleFolder().c_str());
  while (m_ProgramFolder.GetLength() > 1) {
    const char last = m_ProgramFolder[m_ProgramFolder.GetLength() - 1];
    if (last != '/' && last != '\\') break;
    m_ProgramFolder = m_ProgramFolder.Left(m_ProgramFolder.GetLength() - 1);
  }
  SetAppOptions(&AfxGetAppOptions());
}

CPlexarApp::~CPlexarApp() {
  if (GetAppOptions() == &AfxGetAppOptions()) SetAppOptions(nullptr);
}
