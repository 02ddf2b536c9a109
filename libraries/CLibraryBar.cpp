// The library bar's files and the state a workspace keeps for it.
#include "libraries/CLibraryBar.h"

#include <algorithm>

#include "platform/base/Paths.h"
#include "platform/ui/UiTypes.h"

// Keeps the library bar's state: an ordered list of library paths, the index of the current one,
// the item names and the scroll row. OpenLibrary selects or appends a path without reading the
// file, and CloseAllForExit empties the list and sets the index to -1, which turns the tool tip
// queries off.
IMPLEMENT_DYNAMIC(CLibraryBar, CControlBar)

BOOL CLibraryBar::Create(CWnd* parent, DWORD style, UINT id) {
  // The control bar bits and the low word are kept out of the window style; CreateBar gets the
  // full style separately.
  const DWORD windowStyle = style & ~CBRS_ALL & ~0xFFFFu;
  return CreateBar(nullptr, windowStyle | WS_CLIPSIBLINGS, style, parent, id);
}

BOOL CLibraryBar::Create(LPCTSTR title, CWnd* parentFrame, UINT id, DWORD style) {
  if (!Create(parentFrame, style, id)) return FALSE;
  SetWindowText(title != nullptr ? title : "");
  return TRUE;
}

BOOL CLibraryBar::IsToolTipItem(int item) const {
  return m_hWnd != nullptr && IsVisible() && m_CurrentLibrary >= 0 && item >= 0 &&
         item < static_cast<int>(m_ItemNames.size());
}

BOOL CLibraryBar::GetItemToolTip(int item, CString& text) const {
  if (m_CurrentLibrary < 0 || item < 0 || item >= static_cast<int>(m_ItemNames.size())) return FALSE;
  text = m_ItemNames[static_cast<size_t>(item)];
  // A tool tip takes a single "&" as a prefix mark, so "R&D" goes out as "R&&D".
  text.Replace("&", "&&");
  return TRUE;
}

BOOL CLibraryBar::IsScreenPointOver(CPoint screenPoint) const {
  if (m_hWnd == nullptr || !IsVisible()) return FALSE;
  CRect rect;
  GetWindowRect(&rect);
  return rect.PtInRect(screenPoint);
}

void CLibraryBar::ScrollByWheel(short delta) {
  // WHEEL_DELTA is 120, so a delta of -240 moves from row 3 to row 5, and 120 from row 0 stays at
  // 0.
  m_TopRow = std::max(0, m_TopRow - delta / WHEEL_DELTA);
}

BOOL CLibraryBar::CloseAllForExit() {
  m_Libraries.clear();
  m_ItemNames.clear();
  m_CurrentLibrary = -1;
  m_TopRow = 0;
  return TRUE;
}

BOOL CLibraryBar::OpenLibrary(LPCTSTR path) {
  if (path == nullptr || *path == '\0') return FALSE;
  for (size_t i = 0; i < m_Libraries.size(); ++i) {
    // Compared without case, so one path in two spellings gets one entry.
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
