// The state of one print or preview run: the page range, the page being
// printed and where on it to draw.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"

class CPrintInfo {
 public:
  CPrintInfo() = default;
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT page) { m_nMinPage = page; }
  void SetMaxPage(UINT page) { m_nMaxPage = page; }
  UINT GetMinPage() const { return m_nMinPage; }
  UINT GetMaxPage() const { return m_nMaxPage; }
  // The range chosen for printing, clamped to the document's pages.
  UINT GetFromPage() const;
  UINT GetToPage() const;
  void SetFromPage(UINT page) { m_nFromPage = page; }
  void SetToPage(UINT page) { m_nToPage = page; }

  BOOL m_bDirect = FALSE;   // print without asking
  BOOL m_bPreview = FALSE;  // drawing for the print preview
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 1;
  CString m_strPageDesc = "Page %u\nPages %u-%u\n";
  LPVOID m_lpUserData = nullptr;
  CRect m_rectDraw;

  // The printer the run draws on, made by DoPreparePrinting (owned here),
  // and a file to print to instead of the device (the PDF-file printer
  // needs one).
  HDC m_hPrinterDC = nullptr;
  CString m_strOutputFile;
  // The print dialog's "Print to file" was checked: the view asks for the
  // file before the job starts.
  BOOL m_bPrintToFile = FALSE;

 private:
  UINT m_nMinPage = 1;
  UINT m_nMaxPage = 0xFFFF;
  UINT m_nFromPage = 0;  // 0: from the first page
  UINT m_nToPage = 0;    // 0: to the last page
};
