/*
 * Shows the files an export wrote and lets the user open its first page, pass the list to the FTP
 * dialog or close. The caller sets the file text and folder name before running it, and both stay
 * unchanged while it is open.
 */
#include "export/html/CSaveHtmlDialog.h"

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "document/DocumentServices.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"
#include "resources/resource.h"

namespace {

// The two buttons come first and the edit last, because OnInitDialog attaches them as two groups
// into the same positions of m_controls.
constexpr int kSaveHtmlIds[] = {IDC_SAVE_HTML_PREVIEW, IDC_SAVE_HTML_OK, IDC_SAVE_HTML_FILES};

}  // namespace

BEGIN_MESSAGE_MAP(CSaveHtmlDialog, CItemDialog)
ON_WM_DESTROY()
ON_COMMAND(IDC_SAVE_HTML_OK, OnFinished)
ON_COMMAND(IDC_SAVE_HTML_PREVIEW, OnPreview)
ON_COMMAND(IDC_SAVE_HTML_UPLOAD, OnUpload)
END_MESSAGE_MAP()

CSaveHtmlDialog::CSaveHtmlDialog(CWnd* parent) : CItemDialog(IDD, parent) {}

CSaveHtmlDialog::~CSaveHtmlDialog() { DeleteControls(); }

void CSaveHtmlDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

BOOL CSaveHtmlDialog::OnInitDialog() {
  CItemDialog::OnInitDialog();
  if (!AttachDlgControlsOrEnd(*this, &kSaveHtmlIds[0], 2, CDlgControl::kButton, m_controls)) return TRUE;
  if (!AttachDlgControlsOrEnd(*this, &kSaveHtmlIds[2], 1, CDlgControl::kEdit, &m_controls[2])) {
    DeleteControls();
    return TRUE;
  }
  m_controls[2]->SetText(m_FileText);
  return TRUE;
}

CString CSaveHtmlDialog::FindPreviewPage(const CString& fileText) {
  const std::string& text = fileText.Str();
  std::size_t start = 0;
  // Splitting at either character makes CR LF yield an empty line, which is skipped. After the
  // last line start becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const CString line(text.substr(start, end - start));
    if (!line.IsEmpty()) {
      const int dot = line.ReverseFind('.');
      // "map.html" gives "HTML" after the upper-casing, so case doesn't matter. The line is
      // returned as it stood.
      CString extension = dot < 0 ? line : line.Mid(dot + 1);
      extension.MakeUpper();
      if (extension == "HTML" || extension == "HTM") return line;
    }
    start = end + 1;
  }
  return CString();
}

void CSaveHtmlDialog::OnFinished() { EndDialog(IDCANCEL); }

void CSaveHtmlDialog::OnPreview() {
  const CString page = FindPreviewPage(m_FileText);
  // The page is opened as a document; nothing in it is run by us.
  if (!page.IsEmpty()) LaunchTarget(PathToNative(static_cast<const char*>(page)));
}

// The application's FTP dialog uploads the files; without one nothing is
// sent, and the dialog still closes as the upload would close it.
void CSaveHtmlDialog::OnUpload() {
  // The dialog gets the whole list of files, not a single path.
  if (IDocumentApplication* application = GetDocumentApplication()) {
    CFtpDialogFields fields;
    fields.mode = 0;
    fields.localPath = m_FileText;
    fields.secondPath = m_FolderName;
    fields.option = 1;
    application->RunFtpDialog(nullptr, fields);
  }
  EndDialog(IDCANCEL);
}

void CSaveHtmlDialog::OnDestroy() {
  DeleteControls();
  CItemDialog::OnDestroy();
}
