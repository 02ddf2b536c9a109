// The print loop shared by the views that print: the file of a printer that
// writes one, the printing dialog with its Cancel, and the pages in order.
#include "view/mapview/PrintJob.h"

#include <algorithm>

#include "document/LoadText.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dialogs/CDialog.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CPrintInfo.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

// The spooler keeps no more of a job's name.
constexpr int kPrintJobSpoolerNameLength = 31;

// The printer the next job goes to: its device and port names.
void PrintJobCurrentPrinter(CString* device, CString* port) {
  CWinApp* app = AfxGetApp();
  CString driver;
  if (app == nullptr || app->m_hDevNames == nullptr || !ReadDevNames(app->m_hDevNames, &driver, device, port)) {
    *device = GetDefaultPrinterName();
    port->Empty();
  }
}

// The dialog shown while a job prints; its Cancel asks the job to stop.
class CPrintJobDialog : public CDialog {
 public:
  BOOL m_bUserAbort = FALSE;

 protected:
  void OnCancel() override {
    m_bUserAbort = TRUE;
    DestroyWindow();
  }
};

// Lets the printing dialog's Cancel through between pages; TRUE while the
// job goes on.
BOOL PrintJobContinues(CPrintJobDialog* dialog) {
  MSG message;
  while (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (dialog != nullptr && ::IsWindow(dialog->GetSafeHwnd()) && ::IsDialogMessage(dialog->GetSafeHwnd(), &message))
      continue;
    ::DispatchMessage(&message);
  }
  return dialog == nullptr || !dialog->m_bUserAbort;
}

// The name the job goes out under: the document's title, or the frame's
// caption for a view without a document.
CString PrintJobTitle(CView* view) {
  if (CDocument* document = view->GetDocument()) return document->GetTitle();
  CString caption;
  if (CFrameWnd* frame = view->GetParentFrame()) frame->GetWindowText(caption);
  return caption;
}

// The file's name without its folder, as the printing dialog names it.
CString PrintJobFileTitle(const CString& path) {
  const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
  return path.Mid(slash + 1);
}

void PrintJobRepaint(CView* view) {
  view->Invalidate(TRUE);
  view->UpdateWindow();
}

}  // namespace

BOOL RunViewPrintJob(CView* view, CPrintInfo& info, const std::function<void(CDC& printer)>& beforeBegin) {
  if (view == nullptr || info.m_hPrinterDC == nullptr) return FALSE;
  CDocument* document = view->GetDocument();
  CString device;
  CString port;
  PrintJobCurrentPrinter(&device, &port);
  // The PDF printer writes a file, and "Print to file" asks for one: unless
  // the printer's port names it, the file is asked for, or, printing direct,
  // named after the document.
  const bool pdf = device.CompareNoCase(kPdfPrinterName) == 0;
  const bool portIsFile = !port.IsEmpty() && port[port.GetLength() - 1] != ':';
  if (info.m_strOutputFile.IsEmpty() && (info.m_bPrintToFile || pdf) && !portIsFile) {
    const CString path = document != nullptr ? document->GetPathName() : CString();
    if (info.m_bDirect && pdf && !path.IsEmpty()) {
      const int dot = path.ReverseFind('.');
      const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
      info.m_strOutputFile = (dot > slash ? path.Left(dot) : path) + ".pdf";
    } else {
      const CString name = LoadText(IDS_PRINT_FILE_DEFAULT);
      const CString filter = LoadText(IDS_PRINT_FILE_FILTER);
      const CString caption = LoadText(IDS_PRINT_TO_FILE);
      CFileDialog dialog(FALSE, nullptr, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, view);
      dialog.m_ofn.lpstrTitle = caption;
      if (dialog.DoModal() != IDOK) {
        view->OnEndPrinting(nullptr, &info);
        PrintJobRepaint(view);
        return FALSE;
      }
      info.m_strOutputFile = dialog.GetPathName();
    }
  }

  CDC dc;
  dc.Attach(info.m_hPrinterDC);
  dc.m_bPrinting = TRUE;
  const CString title = PrintJobTitle(view);
  const CString spoolName = title.Left(kPrintJobSpoolerNameLength);
  DOCINFO docInfo{static_cast<int>(sizeof(DOCINFO)), spoolName,
                  info.m_strOutputFile.IsEmpty() ? nullptr : static_cast<LPCSTR>(info.m_strOutputFile), nullptr, 0};
  if (beforeBegin) beforeBegin(dc);
  view->OnBeginPrinting(&dc, &info);

  CWnd* mainWindow = AfxGetMainWnd();
  if (mainWindow != nullptr) mainWindow->EnableWindow(FALSE);
  CPrintJobDialog printing;
  if (printing.Create(IDD_PRINTING, mainWindow)) {
    printing.SetDlgItemText(IDC_PRINTING_DOCUMENT, title);
    printing.SetDlgItemText(IDC_PRINTING_PRINTER, device);
    CString where = LoadText(info.m_strOutputFile.IsEmpty() ? IDS_PRINTING_ON_PORT : IDS_PRINTING_TO_FILE);
    where.Replace("%1", info.m_strOutputFile.IsEmpty() ? port : PrintJobFileTitle(info.m_strOutputFile));
    printing.SetDlgItemText(IDC_PRINTING_PORT, where);
    printing.ShowWindow(SW_SHOW);
    printing.UpdateWindow();
  }
  const auto finish = [&]() {
    if (mainWindow != nullptr) mainWindow->EnableWindow(TRUE);
    view->OnEndPrinting(&dc, &info);
    if (::IsWindow(printing.GetSafeHwnd())) printing.DestroyWindow();
    dc.Detach();
  };

  if (dc.StartDoc(&docInfo) == SP_ERROR) {
    finish();
    ShowPrompt(LoadText(AFX_IDP_FAILED_TO_START_PRINT), CString(), MB_OK | MB_ICONEXCLAMATION);
    PrintJobRepaint(view);
    return FALSE;
  }

  const UINT first = info.GetFromPage();
  const UINT last = info.GetToPage();
  const bool backwards = first > last;
  const UINT count = (backwards ? first - last : last - first) + 1;
  bool failed = false;
  for (UINT i = 0; i < count && !failed; ++i) {
    info.m_nCurPage = backwards ? first - i : first + i;
    view->OnPrepareDC(&dc, &info);
    CString line;
    line.Format(LoadText(IDS_PRINTING_PAGE), info.m_nCurPage);
    if (::IsWindow(printing.GetSafeHwnd())) printing.SetDlgItemText(IDC_PRINTING_PAGE, line);
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    dc.DPtoLP(&info.m_rectDraw);
    if (dc.StartPage() < 0) {
      failed = true;
      break;
    }
    // Starting a page resets the device context.
    view->OnPrepareDC(&dc, &info);
    try {
      view->OnPrint(&dc, &info);
    } catch (...) {
      // The job is dropped and the window and dialog are as after an
      // abort.
      dc.AbortDoc();
      finish();
      view->Invalidate(TRUE);
      throw;
    }
    if (dc.EndPage() < 0 || !PrintJobContinues(&printing)) failed = true;
  }
  if (failed) {
    dc.AbortDoc();
  } else {
    dc.EndDoc();
  }
  finish();
  PrintJobRepaint(view);
  return failed ? FALSE : TRUE;
}
