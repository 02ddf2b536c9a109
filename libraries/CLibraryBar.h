// The library bar of the main frame as far as the program has it yet: the
// shape libraries it holds by their files, which one is current, the names
// of the current library's items, and the sizes and flag a workspace keeps
// for it. Reading and showing the libraries' items comes with the bar
// itself.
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
  // The same with the bar's title as its window text.
  virtual BOOL Create(LPCTSTR title, CWnd* parentFrame, UINT id, DWORD style);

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

  // Whether the bar shows a current library with an item index.
  BOOL IsToolTipItem(int item) const;
  // The item's name with every "&" doubled; FALSE when no library is
  // current or there is no such item.
  BOOL GetItemToolTip(int item, CString& text) const;
  // Whether the screen point lies on the visible bar.
  BOOL IsScreenPointOver(CPoint screenPoint) const;
  // One row per notch, up for a positive delta; never above the first row.
  void ScrollByWheel(short delta);
  int GetTopRow() const { return m_TopRow; }
  // Lets every library go before the program ends; FALSE stops the end.
  // Nothing here changes a library, so nothing is asked.
  virtual BOOL CloseAllForExit();

  // The names of the current library's items, in the bar's order.
  std::vector<CString> m_ItemNames;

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
  int m_TopRow = 0;
};
