// The export option dialogs run modally with a scripted user: the Picture
// dialog's layouts by format and its live preview, EPS and PDF Properties,
// Export to Outline, and the help each asks the main window for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "export/pictures/COutlineExportDialog.h"
#include "export/pictures/CPicturePropDialog.h"
#include "export/pictures/CVectorPropDialogs.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/export/PictureExportSupport.h"
#include "tests/support/HelpWindow.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// Runs the export option dialogs modally with a scripted user and checks what their controls show
// and what their members hold afterwards. A test sets the inputs, then Run queues a callback and
// starts the dialog; the callback examines and works the controls through window messages and
// returns the button that ends the dialog. Results are read only after that. For previews the
// Picture dialog gets either a counting window with a fixed bitmap or the real map view, and for
// help the main window records the requests.
bool Visible(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }
bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
bool Checked(HWND dialog, int id) { return ::SendMessage(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
std::string TextOf(HWND dialog, int id) { return std::string(AfxGetWindowText(::GetDlgItem(dialog, id))); }

constexpr int kDepthRadios[] = {IDC_PICTURE_BILEVEL, IDC_PICTURE_16_COLOR, IDC_PICTURE_256_COLOR, IDC_PICTURE_24_BIT};

// A stand-in for the map view that answers the preview request with a
// bitmap of a fixed size and counts the requests.
class CountingPreviewWindow : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message number is obtained at run time, so it is compared here instead of being a case
    // label; the other messages take the normal route.
    if (message != CPicturePropDialog::GetPreviewMessage()) return CWnd::WindowProc(message, wParam, lParam);
    ++requests;
    auto* bitmap = new CBitmap;
    // Created without pixel data, because the tests look only at its size: the width of 30 turns
    // up in the width edit.
    bitmap->CreateBitmap(30, 20, 1, 32, nullptr);
    // This class keeps no pointer to the bitmap and never deletes it, so ownership goes to the
    // sender with the result.
    return reinterpret_cast<LRESULT>(bitmap);
  }
  int requests = 0;
};

class ExportOptionDialogs : public ::testing::Test {
 protected:
  ExportOptionDialogs() {
    // The resource tables have to be in place before a dialog is created from its template.
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
  }
  ~ExportOptionDialogs() override {
    // The application lets go of the window before it is destroyed, so it never points at a dead
    // one.
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }
  INT_PTR Run(CDialog& dialog, const std::function<INT_PTR(HWND)>& user) {
    // Queued before DoModal, which does not return until the dialog has closed. For the same
    // reason the callback may hold user by reference.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
  prompt_support::ScriptedPrompt m_prompt{IDOK};
};

// The derived fixtures add nothing; they give each dialog a test suite name of its own.
class PicturePropDialogTest : public ExportOptionDialogs {};
class EpsPropDialogTest : public ExportOptionDialogs {};
class PdfPropDialogTest : public ExportOptionDialogs {};
class OutlineExportDialogTest : public ExportOptionDialogs {};

TEST_F(PicturePropDialogTest, ShowsTheControlsOfItsFormat) {
  // The expected layout for each format code. JPEG trades the depth buttons for the quality
  // slider, and the fixed-depth format shows the buttons but disables them.
  const struct {
    int code;
    bool depthsShown, depthsEnabled, qualityShown;
    const char* group;
  } cases[] = {
      {CPicturePropDialog::kFormatBmpPng, true, true, false, "Format"},
      {CPicturePropDialog::kFormatTiff, true, true, false, "Format"},
      {CPicturePropDialog::kFormatJpeg, false, true, true, "Quality"},
      {CPicturePropDialog::kFormatFixedDepth, true, false, false, "Format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    CPicturePropDialog dialog(nullptr);
    dialog.m_FormatCode = c.code;
    Run(dialog, [&](HWND hwnd) {
      for (int id : kDepthRadios) {
        EXPECT_EQ(Visible(hwnd, id), c.depthsShown) << id;
        // The enabled state is compared only for buttons that are shown; for JPEG it means
        // nothing.
        if (c.depthsShown) EXPECT_EQ(Enabled(hwnd, id), c.depthsEnabled) << id;
      }
      EXPECT_EQ(Visible(hwnd, IDC_PICTURE_QUALITY), c.qualityShown);
      EXPECT_EQ(Visible(hwnd, IDC_PICTURE_QUALITY_LABEL), c.qualityShown);
      EXPECT_EQ(TextOf(hwnd, IDC_PICTURE_FORMAT_GROUP), c.group);
      EXPECT_EQ(Enabled(hwnd, IDC_PICTURE_FORMAT_GROUP), c.code != CPicturePropDialog::kFormatFixedDepth);
      if (c.qualityShown) {
        // The test never sets m_Quality, so 75 is the dialog's own starting value.
        EXPECT_EQ(TextOf(hwnd, IDC_PICTURE_QUALITY_LABEL), "75");
        // Setting the position by message does not notify the parent, so the scroll message a
        // dragged slider would send is sent by hand. The label must follow it.
        HWND track = ::GetDlgItem(hwnd, IDC_PICTURE_QUALITY);
        ::SendMessage(track, TBM_SETPOS, TRUE, 90);
        ::SendMessage(hwnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 90), reinterpret_cast<LPARAM>(track));
        EXPECT_EQ(TextOf(hwnd, IDC_PICTURE_QUALITY_LABEL), "90");
      }
      return IDOK;
    });
    // The slider's value reaches the member once the dialog has ended with OK.
    if (c.qualityShown) EXPECT_EQ(dialog.m_Quality, 90);
  }
}

TEST_F(PicturePropDialogTest, AsksForAPreviewOnlyWhileItIsShown) {
  CountingPreviewWindow view;
  ASSERT_TRUE(view.CreateEx(0, nullptr, "View", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
  for (const int show : {0, 1}) {
    SCOPED_TRACE(show);
    // The one view serves both passes, so its counter starts again for each.
    view.requests = 0;
    CPicturePropDialog dialog(&view);
    dialog.m_ShowPreview = show;
    Run(dialog, [&](HWND hwnd) {
      ::SendMessage(::GetDlgItem(hwnd, IDC_PICTURE_ALL), BM_CLICK, 0, 0);
      ::SendMessage(::GetDlgItem(hwnd, IDC_PICTURE_256_COLOR), BM_CLICK, 0, 0);
      // With the preview on, the size edits follow the picture.
      if (show != 0) EXPECT_EQ(TextOf(hwnd, IDC_PICTURE_WIDTH), "30");
      return IDOK;
    });
    // With the preview shown there are three requests although the script clicks only twice;
    // hidden, the same clicks cause none.
    EXPECT_EQ(view.requests, show != 0 ? 3 : 0);
    // The choices are stored whether or not the preview is shown: All gives mode 1 and the
    // 256-colour button gives 8 bits.
    EXPECT_EQ(dialog.m_ObjectsMode, 1);
    EXPECT_EQ(dialog.m_BitCount, 8);
  }
  view.DestroyWindow();
}

TEST_F(PicturePropDialogTest, ReadsAnEmptySizeAsOnePixel) {
  CPicturePropDialog dialog(nullptr);
  // With the original size off, the zoom box is disabled and the size comes from the two edits.
  dialog.m_OriginalSize = 0;
  Run(dialog, [&](HWND hwnd) {
    EXPECT_FALSE(Enabled(hwnd, IDC_PICTURE_USE_ZOOM));
    ::SetWindowText(::GetDlgItem(hwnd, IDC_PICTURE_WIDTH), "");
    ::SetWindowText(::GetDlgItem(hwnd, IDC_PICTURE_HEIGHT), "0");
    return IDOK;
  });
  // The empty width and the zero height both end as 1, so the dialog never hands on a picture
  // without pixels.
  EXPECT_EQ(dialog.m_Width, 1);
  EXPECT_EQ(dialog.m_Height, 1);
  EXPECT_EQ(dialog.m_OriginalSize, 0);
}

TEST_F(EpsPropDialogTest, WithoutASelectionOpensOnAll) {
  CEpsPropDialog dialog;
  // Starts from the selection mode with nothing selected, a pairing the dialog has to resolve by
  // itself.
  dialog.m_ObjectsMode = 2;
  dialog.m_SelectionPresent = 0;
  const INT_PTR result = Run(dialog, [&](HWND hwnd) {
    EXPECT_FALSE(Enabled(hwnd, IDC_VECTOR_SELECTED));
    EXPECT_TRUE(Checked(hwnd, IDC_VECTOR_ALL));
    ::SendMessage(::GetDlgItem(hwnd, IDC_EPS_AI_PATTERNS), BM_CLICK, 0, 0);
    return IDOK;
  });
  EXPECT_EQ(result, IDOK);
  // The fallback to All is written back, not just displayed: the 2 set above has become 1.
  EXPECT_EQ(dialog.m_ObjectsMode, 1);
  EXPECT_EQ(dialog.m_AiPatternsShown, 1);
  // The single click on the patterns box sets both entries along with the shown flag.
  EXPECT_EQ(dialog.m_AiPatterns[0], 1);
  EXPECT_EQ(dialog.m_AiPatterns[1], 1);
}

TEST_F(PdfPropDialogTest, SelectsEveryPageAndRefusesNone) {
  CPdfPropDialog dialog;
  // The dialog writes into this array, which belongs to the test and has room for all three pages.
  // The -1 values reveal which slots it left alone.
  int selected[3] = {-1, -1, -1};
  for (const char* name : {"One", "Two", "Three"}) dialog.m_PageNames.Add(name);
  dialog.m_pSelectedPages = selected;
  const INT_PTR result = Run(dialog, [&](HWND hwnd) {
    HWND list = ::GetDlgItem(hwnd, IDC_PDF_PAGE_LIST);
    // All pages are selected at the start, so pressing OK straight away would export the whole
    // document.
    EXPECT_EQ(::SendMessage(list, LB_GETSELCOUNT, 0, 0), 3);
    EXPECT_FALSE(Enabled(hwnd, IDC_VECTOR_SELECTED)) << "several pages";
    ::SendMessage(list, LB_SETSEL, FALSE, -1);
    ::SendMessage(hwnd, WM_COMMAND, IDOK, 0);
    // OK was sent as a command from inside the callback, so its refusal can be checked while the
    // dialog is still open. The scripted prompt records the message and answers it.
    EXPECT_EQ(m_prompt.texts.size(), 1u);
    if (!m_prompt.texts.empty()) EXPECT_EQ(m_prompt.texts[0], "You must select at least one page.");
    EXPECT_TRUE(::IsWindow(hwnd)) << "the dialog stays open";
    ::SendMessage(list, LB_SETSEL, TRUE, 2);
    // Page index 2 is now selected, so this second OK is accepted.
    return IDOK;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_SelectedPageCount, 1);
  // Indexes count from zero and are packed at the front: the third page lands in slot 0, and slot
  // 1 keeps its -1.
  EXPECT_EQ(selected[0], 2);
  EXPECT_EQ(selected[1], -1);
}

TEST_F(OutlineExportDialogTest, TakesAnUnknownIndentAsASpace) {
  COutlineExportDialog dialog;
  // Zero is neither the space nor the tab character, so the dialog must choose, and the space
  // button is the one checked.
  dialog.m_IndentChar = 0;
  Run(dialog, [&](HWND hwnd) {
    EXPECT_TRUE(Checked(hwnd, IDC_OUTLINE_SPACE));
    EXPECT_FALSE(Checked(hwnd, IDC_OUTLINE_TABULATION));
    EXPECT_FALSE(Enabled(hwnd, IDC_OUTLINE_FORMATTING)) << "text has no formatting";
    // Without indents there is no indent character to choose.
    ::SendMessage(::GetDlgItem(hwnd, IDC_OUTLINE_USE_INDENTS), BM_CLICK, 0, 0);
    EXPECT_FALSE(Enabled(hwnd, IDC_OUTLINE_SPACE));
    ::SendMessage(::GetDlgItem(hwnd, IDC_OUTLINE_USE_INDENTS), BM_CLICK, 0, 0);
    EXPECT_TRUE(Enabled(hwnd, IDC_OUTLINE_SPACE));
    return IDOK;
  });
  // 32 is the space character, stored in place of the 0. The two clicks on the indent box cancel
  // out, so m_UseIndents ends as 1.
  EXPECT_EQ(dialog.m_IndentChar, 32);
  EXPECT_EQ(dialog.m_UseIndents, 1);
}

TEST_F(PicturePropDialogTest, F1AsksForEachExportDialogsContextAndWithShiftDoesNot) {
  CPicturePropDialog picture(nullptr);
  CEpsPropDialog eps;
  CPdfPropDialog pdf;
  COutlineExportDialog outline;
  // Each dialog is paired with the help context it must pass to the main window.
  const struct {
    CDialog* dialog;
    DWORD context;
  } cases[] = {{&picture, 17}, {&eps, 8}, {&pdf, 40}, {&outline, 27}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    // All four dialogs report to the same main window, so the count is cleared before each.
    m_main->requests = 0;
    Run(*c.dialog, [&](HWND hwnd) {
      m_driver.PressKey(hwnd, VK_F1);
      // The messages are pumped before the count is read.
      m_driver.Pump();
      EXPECT_EQ(m_main->requests, 1);
      EXPECT_EQ(m_main->info.dwContextId, c.context);
      m_driver.KeyDown(hwnd, VK_SHIFT);
      m_driver.PressKey(hwnd, VK_F1);
      m_driver.KeyUp(hwnd, VK_SHIFT);
      m_driver.Pump();
      // Still 1, the request from the plain F1, so the press with Shift added none.
      EXPECT_EQ(m_main->requests, 1) << "Shift+F1 is the framework's";
      return IDCANCEL;
    });
  }
}

// The Picture dialog against a real map view answering the registered
// message: the size edits follow the rendered picture.
class PicturePropDialogPreview : public picture_export::PictureExportFixture {};

TEST_F(PicturePropDialogPreview, OriginalSizeShowsTheRenderedSize) {
  CShapeObject* box = AddBox(500, 400, 200, 100);
  box->RefreshGeometry();
  // This fixture comes from the picture export tests and has no Run, so the test drives the dialog
  // itself.
  UiTestDriver driver;
  CPicturePropDialog dialog(m_view);
  dialog.m_pPage = Page();
  dialog.m_ObjectsMode = 1;
  // The view zoom is 2, but with m_UseZoom at 0 the dialog must open with the size at zoom 1.
  dialog.m_ViewZoom = 2.0;
  dialog.m_UseZoom = 0;
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) {
    // At 0.4 pixels per unit the 200 x 100 box covers 80 x 40 pixels, and the picture is one pixel
    // larger each way. Using the view zoom doubles the box, not the extra pixel: 161 x 81.
    EXPECT_EQ(TextOf(hwnd, IDC_PICTURE_WIDTH), "81");
    EXPECT_EQ(TextOf(hwnd, IDC_PICTURE_HEIGHT), "41");
    ::SendMessage(::GetDlgItem(hwnd, IDC_PICTURE_USE_ZOOM), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(hwnd, IDC_PICTURE_WIDTH), "161");
    EXPECT_EQ(TextOf(hwnd, IDC_PICTURE_HEIGHT), "81");
    EXPECT_NE(dialog.m_Preview.GetPreviewBitmap(), nullptr);
    return IDOK;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The size last shown in the edits is what the dialog hands back.
  EXPECT_EQ(dialog.m_Width, 161);
  EXPECT_EQ(dialog.m_UseZoom, 1);
}

}  // namespace
