// The dialogs the map view's commands open, with the values the view fills
// in before the run and reads after it. Until the dialogs themselves are
// built, each runs as a stand-in: nothing is shown and Cancel is answered
// unless a test scripts the user (CStandInDialog).
#pragma once

#include "dialogs/StandInDialog.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CWnd;

// HyperLink.
class CHyperlinkDialog : public CStandInDialog<CHyperlinkDialog> {
 public:
  static constexpr UINT IDD = 146;
  explicit CHyperlinkDialog(CWnd* parent = nullptr);
  CWnd* m_pParent;
  int m_nKind = -1;
  CString m_Target;
  CString m_BrowserPath;
  CString m_SearchAddress;
  CString m_DocumentFolder;
  int m_nPageCount = 0;
  int m_nPage = -1;
  int m_nCurrentPage = 0;
  CStringArray m_PageNames;
  CString m_PageName;
  int m_bOpenPage = 0;
  int m_bUrlAutoParse = 0;
  int m_bGoTo = 0;
};
