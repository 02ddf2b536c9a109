// The Preferences sheet with its four pages' values, standing in until the
// dialogs layer brings the sheet itself: its modal run answers Cancel
// unless a test scripts the user's answer.
#pragma once

#include "dialogs/StandInDialog.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CWnd;

// "Default": lengths are texts in the base unit of the measurement unit.
struct CMeasurePage {
  CString m_PageWidth;
  CString m_PageHeight;
  // 1 the inch paper table, 2 the metric one, anything else a custom size.
  int m_PageSizeKind = 0;
  int m_MeasureIndex = 0;
  int m_PaperIndex = 0;
  CString m_SnapSensitivity;
  int m_ShowStartDialog = 0;
  int m_StartUsingTemplate = 0;
  CString m_TemplateFile;
  CString m_TemplateFolder;
};

// "File Paths".
struct CFilePage {
  CString m_DrawingFolder;
  CString m_HelpFolder;
  CString m_LibraryFolder;
  CString m_TemplateFolder;
};

// "Internet".
struct CDefaultBrowsePage {
  CString m_BrowserPath;
  CString m_SearchAddress;
};

// "Miscellaneous".
struct CMiscellaneousPage {
  BYTE m_SymbolToolTips = 0;
  CString m_BranchDistance;
  BYTE m_TextNoteToolTips = 0;
  CString m_NickName;
};

class CDefaultSheet : public CStandInDialog<CDefaultSheet> {
 public:
  CDefaultSheet(LPCTSTR caption, CWnd* parent, int firstPage);

  // TRUE when one of the four pages could not be made.
  BOOL PagesMissing() const { return FALSE; }

  CString m_Caption;
  CWnd* m_pParent = nullptr;
  int m_FirstPage = 0;
  // The property-sheet flags (PSH_NOAPPLYNOW).
  DWORD m_Flags = 0;
  CMeasurePage m_MeasurePage;
  CFilePage m_FilePage;
  CDefaultBrowsePage m_BrowsePage;
  CMiscellaneousPage m_MiscellaneousPage;
};
