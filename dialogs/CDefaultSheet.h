// Preferences: the program-wide settings of new documents, folders, the
// browser and the map's spacing, on four pages. The application copies the
// settings into the pages' fields, runs the sheet and, after OK, takes the
// fields back; a page never shown keeps the values it was given.
#pragma once

#include "dialogs/CTextSheetPage.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/propsheet/CPropertySheet.h"

// "Default": how new documents start, their page size, the unit lengths
// are shown in and the snap sensitivity. Lengths are texts in the base
// unit of the measurement unit.
class CMeasurePage : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 113;
  CMeasurePage();

  int m_MeasureIndex = 7;
  // 1 the inch paper table, 2 the metric one, 3 a custom size.
  int m_PageSizeKind = 1;
  // Index into the inch or the metric paper list.
  int m_PaperIndex = 0;
  CString m_PageWidth;
  CString m_PageHeight;
  CString m_SnapSensitivity;
  // Where a template name without a folder is looked for.
  CString m_TemplateFolder;
  CString m_TemplateFile;
  int m_ShowStartDialog = 1;
  // 1 a new document starts from the template file, 0 from the settings.
  int m_StartUsingTemplate = 1;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnUseTemplate();
  void OnUseDefaults();
  void OnStandard();
  void OnMetric();
  void OnCustom();
  void OnStandardSize();
  void OnMetricSize();
  void OnUnitChange();
  void OnBrowseTemplate();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableStartChoice();
  void ShowSizeControls(int kind);
  // Takes a positive length typed in the edit into text; otherwise, in
  // default-settings mode, says so with 1095, puts text back and keeps the
  // page: false.
  bool TakeLength(int editId, CString& text);
};

// "File Paths": the documents, help, libraries and templates folders.
class CFilePage : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 111;
  CFilePage();

  CString m_DrawingFolder;
  CString m_HelpFolder;
  CString m_LibraryFolder;
  CString m_TemplateFolder;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnEditLeft();
  void OnBrowseDocuments();
  void OnBrowseHelp();
  void OnBrowseLibraries();
  void OnBrowseTemplates();
  DECLARE_MESSAGE_MAP()

 private:
  void TakeEdits();
  void BrowseFolder(int editId, CString& folder);
};

// "Internet": the browser program and the search address.
class CDefaultBrowsePage : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 148;
  CDefaultBrowsePage();

  CString m_BrowserPath;
  CString m_SearchAddress;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

// "Miscellaneous": tool tips, the distance between branches and the
// user's nick name.
class CMiscellaneousPage : public CTextSheetPage {
 public:
  static constexpr UINT IDD = 150;
  CMiscellaneousPage();

  BYTE m_SymbolToolTips = 1;
  CString m_BranchDistance;
  BYTE m_TextNoteToolTips = 1;
  CString m_NickName;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
};

class CDefaultSheet : public CPropertySheet {
 public:
  // The help contexts of the pages, in page order.
  static constexpr DWORD kFirstHelpContext = 2;

  explicit CDefaultSheet(const CString& caption = CString(), CWnd* parent = nullptr, UINT firstPage = 0);
  ~CDefaultSheet() override;
  CDefaultSheet(const CDefaultSheet&) = delete;
  CDefaultSheet& operator=(const CDefaultSheet&) = delete;

  // True when a page could not be made; the sheet must not run then.
  BOOL IsIncomplete() const;

  // Owned; null when the page could not be made.
  CMeasurePage* m_pMeasurePage = nullptr;
  CFilePage* m_pFilePage = nullptr;
  CDefaultBrowsePage* m_pBrowsePage = nullptr;
  CMiscellaneousPage* m_pMiscellaneousPage = nullptr;

  void OnSheetHelp();

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// A snap sensitivity text as a positive whole number of pixels (its
// leading digits); false for none, zero, a negative one or one past the
// integers.
bool ReadSnapSensitivity(const CString& text, int& pixels);
// Whether a length in tenths of a millimetre survives the settings file:
// finite, and not written there as zero when it is positive.
bool IsStorableLength(double length);
