// The Paragraph page of the Text Properties sheet: horizontal alignment and
// the three indents, shown and typed in the drawing's unit.
#pragma once

#include "dialogs/CTextSheetPage.h"

class CParagraphPage : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 134;
  static constexpr DWORD ChangedAlignment = 0x01;
  static constexpr DWORD ChangedFirstIndent = 0x02;
  static constexpr DWORD ChangedLeftIndent = 0x04;
  static constexpr DWORD ChangedRightIndent = 0x08;
  // The line-spacing values a paragraph run carries: the page neither
  // shows nor sets them, the caller passes them through.
  static constexpr DWORD ChangedSpacing1 = 0x10;
  static constexpr DWORD ChangedSpacing2 = 0x20;
  static constexpr DWORD ChangedSpacing3 = 0x40;

  CParagraphPage();

  int m_Unit = 0;
  // 0 left, 1 centre, 2 right, -1 mixed.
  int m_Alignment = -1;
  // Tenths of a millimetre.
  double m_FirstIndent = 0.0;
  double m_LeftIndent = 0.0;
  double m_RightIndent = 0.0;
  double m_dSpacing1 = 0.0;
  double m_dSpacing2 = 0.0;
  int m_nSpacing3 = 0;
  DWORD m_ChangedMask = 0;
  // -1 when every value was filled from a run.
  DWORD m_dwValid = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnAlignment();
  void OnFirstIndentChange();
  void OnLeftIndentChange();
  void OnRightIndentChange();
  DECLARE_MESSAGE_MAP()
};
