// Delete Page: which page to delete, and whether the pages left are named
// again by their new positions. The caller deletes the page.
#pragma once

#include "dialogs/CContextHelpDialog.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/ui/controls/CListBox.h"

class CDlgControl;

class CDeletePageDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 131;
  static constexpr DWORD kHelpContext = 6;

  explicit CDeletePageDialog(CWnd* parent = nullptr);
  ~CDeletePageDialog() override;
  CDeletePageDialog(const CDeletePageDialog&) = delete;
  CDeletePageDialog& operator=(const CDeletePageDialog&) = delete;

  int m_PageCount = 0;
  // In: the page selected at opening; out: the page chosen (unchanged when
  // the list has no selection).
  int m_SelectedPage = -1;
  const CStringArray* m_pPageNames = nullptr;
  // "Update Page Names", 0 or 1.
  int m_UpdateNames = 1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CDlgControl* m_pUpdateNames = nullptr;
  CListBox m_List;
};
