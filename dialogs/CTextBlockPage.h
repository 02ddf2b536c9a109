// The Text Block page of the Text Properties sheet: vertical alignment, the
// four margins in the drawing's unit, and the text background.
#pragma once

#include "dialogs/CTextSheetPage.h"

class CTextBlockPage : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 143;
  static constexpr DWORD ChangedVerticalAlign = 0x01;
  static constexpr DWORD ChangedLeftMargin = 0x02;
  static constexpr DWORD ChangedRightMargin = 0x04;
  static constexpr DWORD ChangedTopMargin = 0x08;
  static constexpr DWORD ChangedBottomMargin = 0x10;
  static constexpr DWORD ChangedBackColor = 0x20;
  static constexpr DWORD ChangedTransparent = 0x40;

  // The colours of the swatch and the popup; the caller points it at the
  // document's palette.
  static const COLORREF* m_pPalette;

  CTextBlockPage();

  int m_Unit = 0;
  int m_ColorCount = -1;
  // 0 top, 1 middle, 2 bottom, -1 mixed.
  int m_VertAlign = 0;
  // Tenths of a millimetre.
  double m_LeftMargin = 0.0;
  double m_RightMargin = 0.0;
  double m_TopMargin = 0.0;
  double m_BottomMargin = 0.0;
  BYTE m_BackColorIndex = 0;
  // 1: the text has no background.
  int m_Transparent = 0;
  DWORD m_ChangedMask = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnVerticalAlignment();
  void OnLeftMarginChange();
  void OnRightMarginChange();
  void OnTopMarginChange();
  void OnBottomMarginChange();
  void OnColorButton();
  void OnTransparent();
  LRESULT OnDrawItemMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
