// The text format sheet (Font, Paragraph and Text Block pages) with the
// values the views fill in before the run and read after it. Until the sheet
// itself is built it runs as a stand-in: nothing is shown and Cancel is
// answered unless a test scripts the user (CStandInDialog).
#pragma once

#include "dialogs/StandInDialog.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/propsheet/PropSheetTypes.h"

class CWnd;

// Font page. Style states are 0 off, 1 on, 2 mixed; an empty face with
// charset 0 and a size of -1 mean mixed.
class CFontPage {
 public:
  static constexpr UINT IDD = 132;
  // Changed bits.
  static constexpr DWORD ChangedFace = 0x01;  // face and charset
  static constexpr DWORD ChangedSize = 0x02;
  static constexpr DWORD ChangedColor = 0x04;
  static constexpr DWORD ChangedBold = 0x08;
  static constexpr DWORD ChangedItalic = 0x10;
  static constexpr DWORD ChangedUnderline = 0x20;
  static constexpr DWORD ChangedStrikeOut = 0x40;

  void SetFaceName(const CString& face) { m_FaceName = face; }
  CString GetFaceName() const { return m_FaceName; }

  BYTE m_nCharset = 0;
  int m_nSize = -1;
  BYTE m_nColor = 0;
  int m_nBold = 0;
  int m_nItalic = 0;
  int m_nUnderline = 0;
  int m_nStrikeOut = 0;
  int m_nColorCount = 0;
  DWORD m_dwChanged = 0;

 private:
  CString m_FaceName;
};

// Paragraph page: alignment 0 left, 1 centre, 2 right; indents in drawing
// units; the run's two spacing values and its integer value are carried but
// not shown.
class CParagraphPage {
 public:
  static constexpr UINT IDD = 134;
  static constexpr DWORD ChangedAlignment = 0x01;
  static constexpr DWORD ChangedFirstIndent = 0x02;
  static constexpr DWORD ChangedLeftIndent = 0x04;
  static constexpr DWORD ChangedRightIndent = 0x08;
  static constexpr DWORD ChangedSpacing1 = 0x10;
  static constexpr DWORD ChangedSpacing2 = 0x20;
  static constexpr DWORD ChangedSpacing3 = 0x40;

  int m_nAlignment = 0;
  double m_dFirstIndent = 0.0;
  double m_dLeftIndent = 0.0;
  double m_dRightIndent = 0.0;
  double m_dSpacing1 = 0.0;
  double m_dSpacing2 = 0.0;
  int m_nSpacing3 = 0;
  DWORD m_dwChanged = 0;
  // -1 when every value was filled from a run.
  DWORD m_dwValid = 0;
  int m_nBaseUnit = 0;
};

// Text Block page: vertical alignment 0 top, 1 middle, 2 bottom; margins in
// drawing units; the background as a palette index and a transparent switch.
class CTextBlockPage {
 public:
  static constexpr UINT IDD = 143;
  static constexpr DWORD ChangedVerticalAlign = 0x01;
  static constexpr DWORD ChangedLeftMargin = 0x02;
  static constexpr DWORD ChangedRightMargin = 0x04;
  static constexpr DWORD ChangedTopMargin = 0x08;
  static constexpr DWORD ChangedBottomMargin = 0x10;
  static constexpr DWORD ChangedBackColor = 0x20;
  static constexpr DWORD ChangedTransparent = 0x40;

  int m_nVerticalAlign = 0;
  double m_dLeftMargin = 0.0;
  double m_dRightMargin = 0.0;
  double m_dTopMargin = 0.0;
  double m_dBottomMargin = 0.0;
  BYTE m_nBackColor = 0;
  int m_bTransparent = 0;
  DWORD m_dwChanged = 0;
  int m_nColorCount = 0;
  int m_nBaseUnit = 0;
};

// The sheet: its pages in the order Font, Paragraph, Text Block.
class CTextSheet : public CStandInDialog<CTextSheet> {
 public:
  CTextSheet(const CString& caption, CWnd* parent = nullptr, UINT firstPage = 0);
  // True when one of the pages could not be created.
  BOOL IsIncomplete() const { return m_bIncomplete; }
  // For tests: sheets created while set report a missing page.
  static void SetPageCreationFails(bool fails) { PageCreationFails() = fails; }

  CString m_Caption;
  CWnd* m_pParent;
  UINT m_nFirstPage;
  // PSH_NOAPPLYNOW in dwFlags hides the Apply button.
  PROPSHEETHEADER m_psh;
  // The palette the pages show colours from, shared by the three pages.
  const COLORREF* m_pPalette = nullptr;
  CFontPage m_FontPage;
  CParagraphPage m_ParagraphPage;
  CTextBlockPage m_TextBlockPage;

 private:
  static bool& PageCreationFails();
  BOOL m_bIncomplete = FALSE;
};
