// Document Properties: the settings stored with a document on four pages.
// The document fills a values record, the sheet shows it on its pages and,
// after OK, gives back what the pages hold; it changes no model object.
#pragma once

#include "dialogs/CTextSheetPage.h"
#include "document/DocumentServices.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/propsheet/CPropertySheet.h"

class CDocumSheet;

// "General": the five descriptive properties; nothing is checked.
class CGeneralProp : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 112;
  CGeneralProp();
  CString m_Author;
  CString m_Company;
  CString m_Description;
  CString m_Subject;
  CString m_Title;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
};

// "Page": orientation and size; the custom size is in portrait form.
class CDrawPropPage : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 110;
  CDrawPropPage();
  int m_Orientation = 1;
  int m_SizeKind = 1;
  int m_SizeIndex = 1;
  CString m_CustomWidth;
  CString m_CustomHeight;
  // The unit the texts are read in, kept by the Settings page.
  int m_Unit = 0;

  // The custom texts as this page shows them, or holds them when it was
  // never shown.
  void ShownSize(CString& width, CString& height) const;
  void ShowSize(const CString& width, const CString& height);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnStandard();
  void OnMetric();
  void OnCustom();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowKindControls(int kind);
};

// "Settings": unit, background, undo depth, snap and shadow offset.
class CSetingPage : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 114;
  CSetingPage();
  CString m_UndoDepth;
  CString m_SnapSensitivity;
  int m_Unit = 0;
  CString m_ShadowRight;
  CString m_ShadowDown;
  COLORREF m_BackColor = RGB(255, 255, 255);
  CDocumSheet* m_pSheet = nullptr;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnUnitChange();
  void OnBackground();
  LRESULT OnDrawItemMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// "Printing": placement, orientation, justification, print size, margin
// and cutting marks.
class CPrintPropPage : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 115;
  CPrintPropPage();
  int m_Placement = 1;
  int m_Justification = 1;
  int m_Orientation = 1;
  BYTE m_PrintSize = 0;
  int m_FitPagesIndex = 0;
  int m_CuttingMarks = 1;
  int m_Margin = 0;
  int m_MinMargin = 0;
  int m_MaxMargin = 100;
  int m_Unit = 0;

  // The margin text as shown, or as the page would show it.
  CString MarginText() const;
  // Shows a margin typed in another unit in this page's unit.
  void ConvertMargin(int oldUnit, int newUnit);

  // The placement pictures shown beside the placement buttons 3002 and
  // 3000, while the page's window lives; null when one could not be loaded.
  HENHMETAFILE m_PlacementPictures[2] = {};

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnDestroy();
  void OnPlacement1();
  void OnPlacement2();
  void OnPlacementPicture1();
  void OnPlacementPicture2();
  void OnPrintSize();
  void OnActualSize();
  void OnFitTo();
  void OnZoom();
  void OnPageSetup();
  DECLARE_MESSAGE_MAP()

 private:
  void ChoosePrintSize(int size);
};

class CDocumSheet : public CPropertySheet, public IDocumentPropertiesSheet {
 public:
  static constexpr DWORD kFirstHelpContext = 11;

  explicit CDocumSheet(const CString& caption = CString(), CWnd* parent = nullptr, UINT firstPage = 0);
  ~CDocumSheet() override;
  CDocumSheet(const CDocumSheet&) = delete;
  CDocumSheet& operator=(const CDocumSheet&) = delete;

  BOOL IsIncomplete() const;
  // IDocumentPropertiesSheet
  BOOL BuildPages() override { return IsIncomplete() ? FALSE : TRUE; }
  void HideApplyButton() override { m_psh.dwFlags |= PSH_NOAPPLYNOW; }
  INT_PTR DoModal(CDocumentPropertyValues& values) override;
  using CPropertySheet::DoModal;

  // Owned; null when the page could not be made.
  CGeneralProp* m_pGeneral = nullptr;
  CDrawPropPage* m_pPage = nullptr;
  CSetingPage* m_pSettings = nullptr;
  CPrintPropPage* m_pPrinting = nullptr;

  // Every length of the sheet from the old unit's base to the new one's.
  void ConvertLengths(int oldUnit, int newUnit);
  void OnSheetHelp();

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
