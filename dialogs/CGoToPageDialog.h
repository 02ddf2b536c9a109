// Go To Page: the map's pages by name; the caller shows the one chosen.
#pragma once

#include "dialogs/CContextHelpDialog.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/ui/controls/CListBox.h"

class CGoToPageDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 106;
  static constexpr DWORD kHelpContext = 15;

  explicit CGoToPageDialog(CWnd* parent = nullptr);

  int m_PageCount = 0;
  // Out: the entry chosen, -1 for none.
  int m_SelectedPage = -1;
  // In: the view's current page. The list still opens on its first entry.
  int m_CurrentPage = 0;
  // The caller's names, one per page.
  const CStringArray* m_pPageNames = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDoubleClick();
  DECLARE_MESSAGE_MAP()

 private:
  CListBox m_List;
};
