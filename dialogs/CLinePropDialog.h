// Line Properties: the pattern, width and colour of a line and the
// arrowheads at its ends. The caller fills the values, runs the dialog and
// applies the values whose change flag is set.
#pragma once

#include "dialogs/CContextHelpDialog.h"

class CDlgControl;

class CLinePropDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 179;
  static constexpr DWORD kHelpContext = 25;
  static constexpr int kControlCount = 6;

  explicit CLinePropDialog(CWnd* parent = nullptr);
  ~CLinePropDialog() override;
  CLinePropDialog(const CLinePropDialog&) = delete;
  CLinePropDialog& operator=(const CLinePropDialog&) = delete;

  // The width code of a width list entry (1, 4, 8, ..., 28), and the entry
  // of a code, -1 for a code the list does not hold.
  static int WidthOfEntry(int entry);
  static int EntryOfWidth(int width);

  int m_StyleChanged = 0;
  int m_WidthChanged = 0;
  int m_ColorChanged = 0;
  int m_BeginArrowChanged = 0;
  int m_EndArrowChanged = 0;
  int m_ArrowSizeChanged = 0;
  int m_LineStyle = 0;    // pattern 0..16, 0 no line
  int m_LineWidth = 1;    // width code
  int m_LineColor = 0;    // palette index
  int m_BeginArrow = 0;   // 0..60, 0 none
  int m_EndArrow = 0;
  int m_ArrowSize = 0;    // 0 tiny .. 4 huge
  const COLORREF* m_pPalette = nullptr;
  int m_ColorCount = 0;
  // 1 drops the pattern list, 2 the width list, 4 the begin-arrow list.
  int m_InitialFocus = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  void OnStyleChange();
  void OnWidthChange();
  void OnBeginChange();
  void OnEndChange();
  void OnSizeChange();
  void OnColorButton();
  LRESULT OnDrawItemMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnMeasureItemMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteControls();
  void FirstChange(int& flag, int label);
  int Selection(int slot) const;

  CDlgControl* m_controls[kControlCount] = {};
};
