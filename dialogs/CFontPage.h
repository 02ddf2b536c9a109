// The Font page of the Text Properties sheet: face, size, colour and the
// four styles of the text. The caller fills the fields, and after the run
// applies only what m_ChangedMask releases.
#pragma once

#include "app/controls/CFontCombo.h"
#include "dialogs/CTextSheetPage.h"
#include "platform/base/CString.h"

class CFontPage : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 132;
  static constexpr DWORD ChangedFace = 0x01;  // face and charset
  static constexpr DWORD ChangedSize = 0x02;
  static constexpr DWORD ChangedColor = 0x04;
  static constexpr DWORD ChangedBold = 0x08;
  static constexpr DWORD ChangedItalic = 0x10;
  static constexpr DWORD ChangedUnderline = 0x20;
  static constexpr DWORD ChangedStrikeout = 0x40;

  // The colours the swatch and the popup show; the caller points it at
  // the document's palette.
  static const COLORREF* m_pPalette;

  CFontPage();

  CFontCombo m_FaceList;
  int m_ColorCount = 0;
  // Empty: the selection holds several faces, none is shown.
  CString m_FaceName;
  BYTE m_CharSet = 0;
  // -1: several sizes, the size box starts empty.
  int m_Size = -1;
  BYTE m_ColorIndex = 0;
  // 0 off, 1 on, 2 mixed (the box shows indeterminate).
  int m_Bold = 0;
  int m_Italic = 0;
  int m_Underline = 0;
  int m_Strikeout = 0;
  DWORD m_ChangedMask = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // Refuses to be left while the size box holds no positive size.
  BOOL OnKillActive() override;

  void OnFaceChosen();
  void OnFaceSelectionChange();
  void OnSizeChange();
  void OnColorButton();
  void OnBold() { ToggleStyle(0); }
  void OnItalic() { ToggleStyle(1); }
  void OnUnderline() { ToggleStyle(2); }
  void OnStrikeout() { ToggleStyle(3); }
  LRESULT OnDrawItemMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ToggleStyle(int style);
  void FillFaceList();
  // The size box's text as whole points; false after telling the user why
  // it is no size.
  bool ReadSize(int& size);
};

// The point size a size text gives: the leading number, in points unless a
// unit abbreviation follows it, rounded half up. False when it does not fit
// an int.
bool ParseFontSizeText(const CString& text, int& size);
