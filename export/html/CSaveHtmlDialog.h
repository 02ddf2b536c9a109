// Save As HTML: the files a web-page export wrote, with a preview of the
// first page in the browser and their upload to an FTP server.
#pragma once

#include "app/controls/CItemDialog.h"
#include "platform/base/CString.h"
#include "platform/ui/MessageMap.h"

class CDlgControl;

class CSaveHtmlDialog : public CItemDialog {
 public:
  static constexpr UINT IDD = 170;

  explicit CSaveHtmlDialog(CWnd* parent = nullptr);
  ~CSaveHtmlDialog() override;
  CSaveHtmlDialog(const CSaveHtmlDialog&) = delete;
  CSaveHtmlDialog& operator=(const CSaveHtmlDialog&) = delete;

  void SetFolderName(const CString& name) { m_FolderName = name; }
  const CString& GetFolderName() const { return m_FolderName; }

  // The files written, one per line, lines separated by CR LF.
  CString m_FileText;

  // The first line naming an .html or .htm file; empty when none does.
  static CString FindPreviewPage(const CString& fileText);

 protected:
  BOOL OnInitDialog() override;
  void OnDestroy();
  void OnFinished();
  void OnPreview();
  void OnUpload();
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteControls();

  CString m_FolderName;
  CDlgControl* m_controls[3] = {};
};
