// The library bar's files and the state a workspace keeps for it.
#include "libraries/CLibraryBar.h"

#include "platform/base/Paths.h"

IMPLEMENT_DYNAMIC(CLibraryBar, CControlBar)

BOOL CLibraryBar::Create(CWnd* parent, DWORD style, UINT id) {
  const DWORD windowStyle = style & ~CBRS_ALL & ~0xFFFFu;
  return CreateBar(nullptr, windowStyle | WS_CLIPSIBLINGS, style, parent, id);
}

BOOL CLibraryBar::OpenLibrary(LPCTSTR path) {
  if (path == nullptr || *path == '\0') return FALSE;
  for (size_t i = 0; i < m_Libraries.size(); ++i) {
    if (PathEqualNoCase(m_Libraries[i], path)) {
      m_CurrentLibrary = static_cast<int>(i);
      return TRUE;
    }
  }
  m_Libraries.emplace_back(path);
  m_CurrentLibrary = static_cast<int>(m_Libraries.size()) - 1;
  return TRUE;
}

BOOL CLibraryBar::SaveModifiedLibrary(int index) { return index >= 0 && index < GetLibraryCount(); }

CString CLibraryBar::GetLibraryFileName(int index) const {
  if (index < 0 || index >= GetLibraryCount()) return CString();
  return m_Libraries[static_cast<size_t>(index)];
}

SIZE CLibraryBar::GetBarSize(int index) {
  if (index < 0 || index >= 3) return SIZE{0, 0};
  return m_BarSizes[index];
}
