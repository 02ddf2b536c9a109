// The picture file dialog as a script drives it: its child template beside
// the standard controls, the pane following the highlighted file, the
// mask and the check box; and the folder dialog's Select.
#include <gtest/gtest.h>

#include <string>

#include "app/controls/CFileDialogWithPreview.h"
#include "app/controls/CFolderDialog.h"
#include "platform/base/Paths.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "tests/platform/base/ScratchFolder.h"
#include "tests/support/TreePaths.h"

namespace {

using Prompt = UiTestDriver::Prompt;

// Shown by its own style, whatever its parents (a scripted dialog's
// windows stay hidden).
bool Shown(HWND window) { return (GetWindowLongPtr(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// The user clicks "Show preview" into the state: the box changes and tells
// the dialog (a hidden scripted dialog takes no real clicks).
void Toggle(HWND dialog, UINT state) {
  HWND box = GetDlgItem(dialog, CFileDialogWithPreview::kShowPreviewId);
  CheckDlgButton(dialog, CFileDialogWithPreview::kShowPreviewId, state);
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(CFileDialogWithPreview::kShowPreviewId, BN_CLICKED),
              reinterpret_cast<LPARAM>(box));
}

class PictureFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    std::filesystem::create_directories(m_scratch.Path("sub/inner"));
    m_folder = PathFromNative(m_scratch.Root().string());
  }
  void TearDown() override { AfxSetResourceTables(nullptr); }
  CString In(const char* name) const { return PathFromNative(m_scratch.Path(name)); }

  UiTestDriver m_driver;
  ScratchFolder m_scratch;
  CString m_folder;
};

TEST_F(PictureFileDialog, ThePaneFollowsTheHighlightedFileWithinTheMask) {
  std::filesystem::copy_file(treepaths::TestData() + "/pictures/im-24bit.bmp", m_scratch.Path("photo.BMP"));
  CFileDialogWithPreview dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                "Pictures|*.bmp;*.tif;*.gif||");
  dialog.SetTemplate(CFileDialogWithPreview::kTemplateId, CFileDialogWithPreview::kTemplateId);
  dialog.m_ofn.lpstrInitialDir = m_folder;
  bool answered = false;
  m_driver.AnswerNext(Prompt::FileDialog, [&](HWND host, const CString&) -> INT_PTR {
    answered = true;
    // The dialog object is the child template, child 0 of the system's
    // dialog, and its pane is the template's control 1111.
    EXPECT_EQ(GetDlgItem(host, 0), dialog.m_hWnd);
    EXPECT_EQ(dialog.m_preview.m_hWnd, GetDlgItem(dialog.m_hWnd, CFileDialogWithPreview::kPreviewId));
    EXPECT_EQ(IsDlgButtonChecked(dialog.m_hWnd, CFileDialogWithPreview::kShowPreviewId), BST_CHECKED);
    EXPECT_TRUE(dialog.m_preview.m_enabled);
    EXPECT_EQ(dialog.m_preview.m_kind, -1);
    // Beside the standard controls, which take the place of the mark.
    RECT pane{};
    GetWindowRect(dialog.m_preview.m_hWnd, &pane);
    MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&pane), 2);
    EXPECT_GE(pane.left, 420);
    EXPECT_FALSE(Shown(GetDlgItem(dialog.m_hWnd, 1119)));
    EXPECT_TRUE(Shown(dialog.m_preview.m_hWnd));

    FileDialogHighlight(host, In("photo.BMP"));
    EXPECT_EQ(dialog.m_preview.m_path, In("photo.BMP"));
    EXPECT_EQ(dialog.m_preview.m_kind, CFilePreviewStatic::kKindBmp);
    EXPECT_EQ(dialog.m_folder, m_folder + "/");
    // The pane paints itself (once the scripted dialog is shown, as only a
    // shown window paints): its picture's top-left pixel, red, centred.
    ShowWindow(host, SW_SHOWNOACTIVATE);
    RECT client{};
    GetClientRect(dialog.m_preview.m_hWnd, &client);
    EXPECT_EQ(m_driver.Pixel(dialog.m_preview.m_hWnd, (client.right - 4) / 2, (client.bottom - 2) / 2),
              RGB(255, 0, 0));

    FileDialogHighlight(host, In("scan.TIFF"));
    EXPECT_EQ(dialog.m_preview.m_kind, CFilePreviewStatic::kKindNone) << "the TIFF bit is not in the mask";
    dialog.m_mask |= CFilePreviewStatic::kKindTiff;
    FileDialogSelectType(host, 1);
    EXPECT_EQ(dialog.m_preview.m_kind, CFilePreviewStatic::kKindTiff) << "a type change reads the name again";

    FileDialogOpenFolder(host, In("sub"));
    EXPECT_EQ(dialog.m_folder, In("sub") + "/");
    EXPECT_EQ(dialog.m_preview.m_path, In("sub") + "/");
    EXPECT_EQ(dialog.m_preview.m_kind, CFilePreviewStatic::kKindNone);

    // Switched off, the pane keeps what it showed while the folder follows.
    Toggle(dialog.m_hWnd, BST_UNCHECKED);
    EXPECT_FALSE(dialog.m_previewOn);
    EXPECT_FALSE(dialog.m_preview.m_enabled);
    FileDialogHighlight(host, In("photo.BMP"));
    EXPECT_EQ(dialog.m_preview.m_path, In("sub") + "/");
    EXPECT_EQ(dialog.m_folder, m_folder + "/");
    Toggle(dialog.m_hWnd, BST_CHECKED);
    EXPECT_TRUE(dialog.m_previewOn);
    EXPECT_TRUE(dialog.m_preview.m_enabled);
    return IDOK;
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(answered);
  EXPECT_EQ(dialog.GetPathName(), In("photo.BMP")) << "the highlighted file is the one chosen";
  EXPECT_EQ(dialog.m_preview.m_hWnd, nullptr) << "the pane went with the dialog";
}

TEST_F(PictureFileDialog, FolderDialogSelectReturnsTheFolderBeingBrowsed) {
  CString target = "unchanged";
  CFolderDialog dialog(&target);
  dialog.m_ofn.lpstrInitialDir = m_folder;
  m_driver.AnswerNext(Prompt::FileDialog, [&](HWND host, const CString&) -> INT_PTR {
    EXPECT_NE(GetDlgItem(host, kFileDialogNameField), nullptr);
    EXPECT_FALSE(Shown(GetDlgItem(host, kFileDialogNameField)));
    EXPECT_FALSE(Shown(GetDlgItem(host, kFileDialogTypeField)));
    EXPECT_TRUE(Shown(GetDlgItem(host, IDOK)));
    EXPECT_EQ(AfxGetWindowText(GetDlgItem(host, IDOK)), "Select");
    EXPECT_EQ(AfxGetWindowText(host), "Choose folder");
    FileDialogOpenFolder(host, In("sub"));
    // A folder highlighted inside it is not what Select takes.
    FileDialogHighlight(host, In("sub/inner"));
    return IDOK;
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(target, In("sub"));

  m_driver.AnswerNext(Prompt::FileDialog, [&](HWND host, const CString&) -> INT_PTR {
    FileDialogOpenFolder(host, m_folder);
    return IDCANCEL;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(target, In("sub"));
}

}  // namespace
