// Reorder Pages: the names and the order array are rearranged in place as
// the user moves entries; the caller rearranges the pages by the order
// array after OK.
#pragma once

#include "dialogs/CContextHelpDialog.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/ui/controls/CListBox.h"

class CDlgControl;

class CReorderPagesDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 103;
  static constexpr DWORD kHelpContext = 31;

  explicit CReorderPagesDialog(CWnd* parent = nullptr);
  ~CReorderPagesDialog() override;
  CReorderPagesDialog(const CReorderPagesDialog&) = delete;
  CReorderPagesDialog& operator=(const CReorderPagesDialog&) = delete;

  int m_PageCount = 0;
  CStringArray* m_pPageNames = nullptr;
  int m_UpdateNames = 1;
  // For each new position, the old index of the page that goes there.
  CArray<int, int>* m_pPageOrder = nullptr;
  // The entry selected at opening.
  int m_SelectedPage = 0;

  void OnMoveUp();
  void OnMoveDown();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnSelectionChange();
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // Exchanges entries first and first + 1 of the list and both arrays and
  // selects select afterwards.
  void Exchange(int first, int select);
  void UpdateButtons();
  bool CanExchange(int first) const;

  CDlgControl* m_pUpdateNames = nullptr;
  CListBox m_List;
};
