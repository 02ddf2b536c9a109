// The print dialog as scripts answer it: printer, range and copies coming
// back in the PRINTDLG blocks, printer DCs, defaults without a dialog, and
// the framework's print run asking through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/base/GlobalMemory.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/CPrintDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/CPrintInfo.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"

namespace {

using Prompt = UiTestDriver::Prompt;

// Runs print dialogs without a user. An answer queued on the driver receives the open dialog's
// window, edits its PRINTDLG as the controls would and returns the button to press; DoModal then
// turns that block into the range, copies, device blocks and printer DC that the tests check. The
// answer has to be queued before the call that opens the dialog, because that call does not return
// until the dialog is closed. Blocks and DCs left in m_pd belong to the test, which releases them
// through FreeBlocks, and TearDown removes the PDF.
class PrintDialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Stays empty in tests that choose no PDF printer. Removing a file that was not written is no
    // error.
    if (!m_output.empty()) std::filesystem::remove(m_output);
  }
  // Answers the next print dialog as a user picking the PDF-file printer
  // writing to file and a page range.
  void ChoosePdf(WORD from, WORD to, WORD copies = 1, INT_PTR button = IDOK) {
    // The process id keeps test programs running at the same time from writing to one file.
    m_output = "/tmp/tessivo-printdialog-" + std::to_string(getpid()) + ".pdf";
    // The answer runs later and needs its own copy; through the captured this it would read
    // whatever m_output holds by then.
    const std::string output = m_output;
    m_driver.AnswerNext(Prompt::ModalDialog, [=, this](HWND window, const CString& title) -> INT_PTR {
      auto* dialog = dynamic_cast<CPrintDialog*>(CWnd::FromHandle(window));
      // Cancelling on an unexpected window makes the caller's check of the dialog result fail.
      if (!dialog) return IDCANCEL;
      m_title = title;
      PRINTDLG& pd = dialog->m_pd;
      // The old block is freed before its handle is overwritten, as nothing else here would
      // release it.
      GlobalFree(pd.hDevNames);
      pd.hDevNames = CreateDevNamesHandle(kPdfPrinterDriver, kPdfPrinterName, output.c_str(), false);
      GlobalFree(pd.hDevMode);
      // With no settings given, the dialog has to supply the chosen printer's defaults.
      pd.hDevMode = nullptr;
      pd.Flags = (pd.Flags & ~PD_ALLPAGES) | PD_PAGENUMS;
      pd.nFromPage = from;
      pd.nToPage = to;
      pd.nCopies = copies;
      return button;
    });
  }
  // Handles the dialog did not fill in are null and are skipped, so this also suits dialogs that
  // asked for no DC.
  static void FreeBlocks(CPrintDialog& dialog) {
    if (dialog.m_pd.hDevMode) GlobalFree(dialog.m_pd.hDevMode);
    if (dialog.m_pd.hDevNames) GlobalFree(dialog.m_pd.hDevNames);
    if (dialog.m_pd.hDC) DeleteDC(dialog.m_pd.hDC);
  }

  UiTestDriver m_driver;
  std::string m_output;
  CString m_title;
};

TEST_F(PrintDialogTest, ChosenPdfPrinterGivesADcThatPrintsTheRange) {
  CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION | PD_RETURNDC);
  // The bounds 1 to 5 contain the chosen range 2 to 3, so it must come back unchanged.
  dialog.m_pd.nMinPage = 1;
  dialog.m_pd.nMaxPage = 5;
  ChoosePdf(2, 3);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(m_title, "Print");
  EXPECT_EQ(dialog.GetDeviceName(), kPdfPrinterName);
  EXPECT_EQ(dialog.GetDriverName(), kPdfPrinterDriver);
  EXPECT_EQ(dialog.GetPortName(), m_output.c_str());
  EXPECT_TRUE(dialog.PrintRange());
  EXPECT_EQ(dialog.GetFromPage(), 2);
  EXPECT_EQ(dialog.GetToPage(), 3);
  ASSERT_NE(dialog.GetDevMode(), nullptr) << "a printer chosen without settings gets its defaults";
  HDC dc = dialog.GetPrinterDC();
  ASSERT_NE(dc, nullptr);
  // The resolution shows that the DC belongs to the PDF printer and not to the default one.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), kPdfPrinterDpi);

  // The DC prints to the file the port names.
  DOCINFO info{sizeof(DOCINFO), "Range", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  // The file is read after EndDoc, when the print job is complete.
  std::ifstream pdf(m_output, std::ios::binary);
  std::string magic(5, '\0');
  pdf.read(magic.data(), 5);
  EXPECT_EQ(magic, "%PDF-");
  FreeBlocks(dialog);
}

TEST_F(PrintDialogTest, RangeOutsideTheDocumentIsHeldToItsPagesAndCopiesGoToTheDeviceMode) {
  struct Case {
    WORD from, to;
    int wantFrom, wantTo;
  };
  // Pages 0 to 99 are held to 1 to 5, the reversed 4 to 2 comes back as 2 to 4, and the single
  // page 5 stays as it is.
  const Case cases[] = {{0, 99, 1, 5}, {4, 2, 2, 4}, {5, 5, 5, 5}};
  for (const Case& c : cases) {
    CPrintDialog dialog(FALSE, PD_USEDEVMODECOPIES);
    dialog.m_pd.nMinPage = 1;
    dialog.m_pd.nMaxPage = 5;
    ChoosePdf(c.from, c.to, 3);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFromPage(), c.wantFrom) << c.from << "-" << c.to;
    EXPECT_EQ(dialog.GetToPage(), c.wantTo) << c.from << "-" << c.to;
    // The three copies move into the device mode and this count drops to 1. If both said 3, a
    // program that repeats the job itself would end up with nine.
    EXPECT_EQ(dialog.m_pd.nCopies, 1);
    ASSERT_NE(dialog.GetDevMode(), nullptr);
    EXPECT_EQ(dialog.GetDevMode()->dmCopies, 3);
    EXPECT_EQ(dialog.GetCopies(), 3);
    FreeBlocks(dialog);
  }
}

TEST_F(PrintDialogTest, CancelGivesBackTheCallersBlocksAndRange) {
  CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_RETURNDC);
  ASSERT_TRUE(GetDefaultPrinterHandles(&dialog.m_pd.hDevMode, &dialog.m_pd.hDevNames));
  // Copies the handle values and not the blocks, so the later checks ask for the very same handles
  // back.
  const PRINTDLG before = dialog.m_pd;
  const CString device = dialog.GetDeviceName();
  m_driver.AnswerNext(Prompt::ModalDialog, [](HWND window, const CString&) -> INT_PTR {
    auto* dialog = dynamic_cast<CPrintDialog*>(CWnd::FromHandle(window));
    // The caller's block stays allocated here because Cancel has to hand it back.
    dialog->m_pd.hDevNames = CreateDevNamesHandle(kPdfPrinterDriver, kPdfPrinterName, "FILE:", false);
    dialog->m_pd.Flags |= PD_PAGENUMS;
    dialog->m_pd.nFromPage = 7;
    return IDCANCEL;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.m_pd.hDevNames, before.hDevNames);
  EXPECT_EQ(dialog.m_pd.hDevMode, before.hDevMode);
  EXPECT_EQ(dialog.m_pd.Flags, before.Flags);
  EXPECT_EQ(dialog.m_pd.nFromPage, before.nFromPage);
  // PD_RETURNDC was set, but a cancelled dialog must not leave a DC behind.
  EXPECT_EQ(dialog.m_pd.hDC, nullptr);
  EXPECT_EQ(dialog.GetDeviceName(), device);
  FreeBlocks(dialog);
}

TEST_F(PrintDialogTest, DefaultsComeWithoutAnyDialog) {
  // No answer is scripted: a dialog shown here would take the offscreen
  // default and fail the checks below.
  CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_RETURNDC);
  ASSERT_TRUE(dialog.GetDefaults());
  EXPECT_EQ(dialog.GetDeviceName(), GetDefaultPrinterName());
  EXPECT_NE(dialog.GetDevMode(), nullptr);
  EXPECT_NE(dialog.GetPrinterDC(), nullptr);
  FreeBlocks(dialog);

  CPrintDialog defaults(TRUE, PD_RETURNDEFAULT);
  ASSERT_EQ(defaults.DoModal(), IDOK);
  EXPECT_EQ(defaults.GetDeviceName(), GetDefaultPrinterName());
  // The flag asks for fresh blocks; blocks handed in are refused.
  CPrintDialog given(TRUE, PD_RETURNDEFAULT);
  // The handle is borrowed from the other dialog, so it is freed once, through that dialog alone.
  given.m_pd.hDevNames = defaults.m_pd.hDevNames;
  EXPECT_EQ(given.DoModal(), IDCANCEL);
  FreeBlocks(defaults);
}

TEST_F(PrintDialogTest, PrintRunAndPrintSetupKeepTheChosenPrinterInTheApplication) {
  // The chosen printer is kept in the application object, so one must exist before the print
  // dialog runs.
  CWinApp app("PrintDialogTest");
  CPrintInfo info;
  info.SetMinPage(1);
  info.SetMaxPage(9);
  ChoosePdf(3, 4);
  ASSERT_TRUE(AfxRunPrintDialog(nullptr, &info));
  EXPECT_EQ(info.GetFromPage(), 3u);
  EXPECT_EQ(info.GetToPage(), 4u);
  // The PDF printer's port is a file path, and the print run passes it on as the output file.
  EXPECT_EQ(info.m_strOutputFile, m_output.c_str());
  CString device;
  CString driver;
  CString port;
  ASSERT_TRUE(ReadDevNames(app.m_hDevNames, &driver, &device, &port));
  EXPECT_EQ(device, kPdfPrinterName);
  // Built from the blocks the application kept, with no further dialog.
  HDC dc = app.CreatePrinterDC();
  EXPECT_NE(dc, nullptr);
  if (dc) DeleteDC(dc);

  // Print setup starts from the application's printer and shows no range.
  m_driver.AnswerNext(Prompt::ModalDialog, [this](HWND window, const CString& title) -> INT_PTR {
    m_title = title;
    auto* dialog = dynamic_cast<CPrintDialog*>(CWnd::FromHandle(window));
    // A dialog that opens on another printer is answered with OK, so that printer would be stored
    // and the device check after the call would fail.
    return dialog && dialog->GetDeviceName() == kPdfPrinterName ? IDCANCEL : IDOK;
  });
  AfxOnFilePrintSetup();
  EXPECT_EQ(m_title, "Print Setup");
  ASSERT_TRUE(ReadDevNames(app.m_hDevNames, &driver, &device, &port));
  EXPECT_EQ(device, kPdfPrinterName);

  // A cancelled print run prints nothing.
  ChoosePdf(1, 1, 1, IDCANCEL);
  EXPECT_FALSE(AfxRunPrintDialog(nullptr, &info));
}

// Blank pages are enough, since the print loop test looks for the output file and not at its
// contents.
class CBlankView : public CView {
 public:
  void OnDraw(CDC*) override {}
};

TEST_F(PrintDialogTest, FrameworkPrintRunAsksThroughTheInstalledDialog) {
  CWinApp app("PrintDialogTest");
  AfxInstallPrintDialog();
  CBlankView view;
  CPrintInfo info;
  // The upper bound must be at least 5, or the chosen range 2 to 5 would be cut.
  info.SetMaxPage(6);
  ChoosePdf(2, 5);
  ASSERT_TRUE(view.DoPreparePrinting(&info));
  EXPECT_EQ(info.GetFromPage(), 2u);
  EXPECT_EQ(info.GetToPage(), 5u);
  ASSERT_NE(info.m_hPrinterDC, nullptr);
  EXPECT_EQ(GetDeviceCaps(info.m_hPrinterDC, LOGPIXELSX), kPdfPrinterDpi);
  // Relies on DoPreparePrinting having put the range and the printer DC into info.
  ASSERT_TRUE(view.RunPrintLoop(info));
  EXPECT_TRUE(std::filesystem::exists(m_output));
  // The hook is global and would otherwise stay installed for the tests that follow.
  AfxSetPrintDialogHook(nullptr);
}

}  // namespace
