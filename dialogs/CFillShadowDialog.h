// Fill & Shadow: foreground, background and pattern of a shape's fill and
// of its shadow. The caller fills the values, runs the dialog and applies
// the values whose change flag is set.
#pragma once

#include "dialogs/CContextHelpDialog.h"

class CDlgControl;

class CFillShadowDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 201;
  static constexpr DWORD kHelpContext = 10;
  static constexpr int kControlCount = 6;

  explicit CFillShadowDialog(CWnd* parent = nullptr);
  ~CFillShadowDialog() override;
  CFillShadowDialog(const CFillShadowDialog&) = delete;
  CFillShadowDialog& operator=(const CFillShadowDialog&) = delete;

  // The fill pattern of a fill list entry with patternCount built-in
  // patterns (the gradients 50..53 after them), and the entry of a pattern.
  static int FillPatternOfEntry(int entry, int patternCount);
  static int EntryOfFillPattern(int pattern, int patternCount);

  int m_ShadowPatternChanged = 0;
  int m_ShadowForeChanged = 0;
  int m_ShadowBackChanged = 0;
  int m_FillBackChanged = 0;
  int m_FillPatternChanged = 0;
  int m_FillForeChanged = 0;
  int m_FillFore = 0;  // palette indexes
  int m_FillBack = 0;
  int m_FillPattern = 0;  // 0 none, 1 solid, 2..38 patterns, 50..53 gradients
  int m_ShadowFore = 0;
  int m_ShadowBack = 0;
  int m_ShadowPattern = 0;
  const COLORREF* m_pPalette = nullptr;
  int m_ColorCount = 0;
  // The built-in 8 x 8 patterns for the pattern painter.
  const BYTE* m_pPatterns = nullptr;
  BYTE m_PatternCount = 0;
  // 1 drops the fill pattern list, 2 the shadow pattern list.
  int m_InitialFocus = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  void OnFillFore();
  void OnFillBack();
  void OnShadowFore();
  void OnShadowBack();
  void OnFillPatternChange();
  void OnShadowPatternChange();
  LRESULT OnDrawItemMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteControls();
  void ChooseColor(int& value, int& flag, int label, int button, int list);
  COLORREF ColorOf(int index) const;

  CDlgControl* m_controls[kControlCount] = {};
};
