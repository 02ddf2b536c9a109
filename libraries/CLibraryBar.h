// The library bar of the main frame as far as the program has it yet: the
// shape libraries it holds by their files, which one is current, and the
// sizes and flag a workspace keeps for it. Reading and showing the
// libraries' items comes with the bar itself.
#pragma once

#include <vector>

#include "document/Workspace.h"
#include "platform/base/CString.h"
#include "platform/ui/bars/CControlBar.h"

class CLibraryBar : public CControlBar, public IWorkspaceLibraryBar {
  DECLARE_DYNAMIC(CLibraryBar)

 public:
  CLibraryBar() = default;

  // The bar's window in the frame parent, with the control id.
  BOOL Create(CWnd* parent, DWORD style, UINT id);

  // Makes the library of path current when the bar holds it; otherwise
  // appends it and makes it current. TRUE when a library was made current.
  virtual BOOL OpenLibrary(LPCTSTR path);
  // Whether library index may be recorded in a workspace or template.
  // Nothing here changes a library, so there is nothing to save first.
  virtual BOOL SaveModifiedLibrary(int index);
  // The file of library index; "" past the end.
  virtual CString GetLibraryFileName(int index) const;
  virtual int GetLibraryCount() const { return static_cast<int>(m_Libraries.size()); }
  // -1 when the bar holds no library.
  int GetCurrentLibrary() const { return m_CurrentLibrary; }

  // ---- IWorkspaceLibraryBar ----
  CControlBar* GetControlBar() override { return this; }
  // Size 0..2 of m_BarSizes; {0, 0} past them.
  SIZE GetBarSize(int index) override;
  BYTE GetBarFlag() override { return m_BarFlag; }

  // Three width, height pairs the bar lays itself out by, as a workspace
  // stores them.
  SIZE m_BarSizes[3] = {{150, 150}, {150, 150}, {150, 150}};
  BYTE m_BarFlag = 0;

 private:
  std::vector<CString> m_Libraries;
  int m_CurrentLibrary = -1;
};
