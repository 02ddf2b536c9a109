// The application's settings: the registry values of "Default values" and
// the option values that dialogs remember while the program runs.
#pragma once

#include "core/IAppOptions.h"
#include "mapstructure/CSortOptions.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CAppOptions : public IAppOptions {
 public:
  // The built-in defaults; the background colour is the system's
  // application-workspace colour at this moment.
  CAppOptions();

  // The stored settings by their registry value names, for the model.
  double GetDouble(const char* name, double fallback) const override;
  int GetInt(const char* name, int fallback) const override;
  CString GetText(const char* name) const override;

  // Sort Branches remembers its choice in the program-wide record, which
  // the structure operations read too.
  CSortOptions& SortOptions() { return GetSortOptions(); }

  int m_XmlImportMode = 2;
  // Full paths without a trailing backslash.
  CString m_DrawingFolder;
  CString m_LibraryFolder;
  CString m_HelpFolder;
  CString m_TemplateFolder;
  // The browser program; empty: the desktop's own browser.
  CString m_BrowserPath;
  void SetBrowserPath(const CString& path);
  CString m_SearchAddress;
  int m_MeasureIndex = 7;
  // Lengths in tenths of a millimetre.
  double m_PageWidth = 2100.0;
  double m_PageHeight = 2970.0;
  // 1 the inch table, 2 the metric table, others custom.
  int m_PageSizeKind = 2;
  int m_PageSizeTableIndex = 1;
  // 1 portrait, 2 landscape (a new page takes the height as its width).
  BYTE m_PageOrientation = 2;
  int m_ValueOrFormula = 1;
  double m_SnapSensitivity = 15.0;
  BYTE m_PrintSizeMode = 0;
  BYTE m_PrintSizeCount = 0;
  int m_ShowStartDialog = 1;
  int m_StartUsingTemplate = 1;
  CString m_StartTemplateFile;
  int m_LibDocking = 1;
  int m_AutoScrolling = 1;
  int m_AutoZoomWhenEdit = 1;
  int m_ZoomMinCharSize = 7;
  COLORREF m_GridColor = 0xC0C0C0;
  COLORREF m_AppColor = 0;
  int m_SmartSelection = 0;
  int m_PictureExport[8] = {200, 200, 24, 1, 2, 0, 75, 1};
  int m_HtmlExport[12] = {0, 75, 1, 0, 1, 200, 200, 0xFFFFFF, 1, 1, 1, 1};
  int m_LastExportPictureType = 1;
  CString m_NickName;
  BYTE m_TextNoteToolTips = 1;
  double m_DistanceBetweenBranches = 65.0;
  BYTE m_SymbolToolTips = 1;
  BYTE m_ShowSymbolsBar = 1;
  int m_OutlineExport[7] = {1, 9, 1, 1, 0, 0, 0};
  int m_PrintTiling = 1;
  BYTE m_RollMainToolBar = 0;
  BYTE m_RollHelpToolBar = 0;
  BYTE m_RollTextToolBar = 0;
  BYTE m_ShowStatusBar = 0;
  int m_PictureExportMore[4] = {1, 0xFFFFFF, 0, 0};
  BYTE m_PictureExportFlags[4] = {0, 0, 0, 0};
  int m_PictureExportLast = 0;
  BYTE m_PresentationExportFlags[2] = {0, 0};
  int m_PresentationExport[2] = {0, 0};
};

// The one settings object of the program.
CAppOptions& AfxGetAppOptions();
