// The file dialog with a child template: where the template's controls go
// beside the standard ones, and the notifications a script drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/CFileDialog.h"

namespace {

using Prompt = UiTestDriver::Prompt;

// The ids name each control by where it lies from the mark, and the test looks the controls up by
// them once the dialog is laid out.
constexpr UINT kTemplateId = 4100;
constexpr int kLeft = 501;   // left of the mark
constexpr int kRight = 502;  // starts right of the mark
constexpr int kBelow = 503;  // starts below the mark
constexpr int kBoth = 504;   // right of it and below it
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The mark covers 10 to 30 across and 0 to 40 down. kRight starts exactly at 30 and kBelow exactly
// at 40, so touching the mark's edge already counts as right of it or below it, while kLeft ends
// at 8. The layout test refers to these rows by index, so their order matters. The mark itself
// lacks WS_VISIBLE.
const ResourceDialogControl kControls[] = {
    {"Static", "", 0, false, kFileDialogStandardMark, WS_CHILD, 0, 10, 0, 20, 40, 0},
    {"Static", "l", 0, false, kLeft, kChild, 0, 0, 4, 8, 8, 0},
    {"Static", "r", 0, false, kRight, kChild, 0, 30, 4, 20, 8, 0},
    {"Static", "b", 0, false, kBelow, kChild, 0, 12, 40, 20, 8, 0},
    {"Static", "rb", 0, false, kBoth, kChild, 0, 34, 44, 20, 8, 0},
};
// The 60 by 52 units just hold the controls as laid out here, kBoth ending at 54 and 52, so the
// dialog has to grow once they are moved.
const ResourceDialog kDialogs[] = {
    {kTemplateId, false, DS_CONTROL | WS_CHILD | WS_VISIBLE, 0, 0, 0, 60, 52, 0, "", 0, "", 0, 0, 0, 0, "",
     kControls, sizeof kControls / sizeof kControls[0]},
};

// Records each notification with the path name the dialog answers then.
class CRecordingFileDialog : public CFileDialog {
 public:
  CRecordingFileDialog() : CFileDialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY) {}
  std::vector<std::string> calls;

 protected:
  BOOL OnInitDialog() override {
    // The call is logged before the base class runs, so whatever the base sets off is recorded
    // after it.
    calls.push_back("init dialog");
    return CFileDialog::OnInitDialog();
  }
  void OnInitDone() override { calls.push_back("init done"); }
  void OnFileNameChange() override { calls.push_back("file " + GetPathName().Str()); }
  void OnFolderChange() override { calls.push_back("folder " + GetPathName().Str()); }
  void OnTypeChange() override { calls.push_back("type " + GetPathName().Str()); }
};

class FileDialogTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables are installed before a test builds its dialog and withdrawn in TearDown, because
    // the pointer passed here refers to a member of this fixture.
    m_tables.dialogs = kDialogs;
    m_tables.dialogCount = 1;
    AfxSetResourceTables(&m_tables);
    char pattern[] = "/tmp/tessivo-filetemplate-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and is copied
    // to m_native after the call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_native = pattern;
    std::filesystem::create_directory(m_native + "/sub");
    std::ofstream(m_native + "/sub/a.txt") << "a";
    // m_native serves the filesystem calls, and m_folder is the same folder in the form that is
    // handed to the dialog and compared with its answers.
    m_folder = PathFromNative(m_native);
  }
  void TearDown() override {
    AfxSetResourceTables(nullptr);
    std::filesystem::remove_all(m_native);
  }

  // Where the control lies in the dialog, in pixels.
  static RECT Place(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // The rectangle is passed as two points, so both corners go from screen to dialog coordinates
    // in one call.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  UiTestDriver m_driver;
  ResourceTables m_tables;
  std::string m_native;
  CString m_folder;
};

TEST_F(FileDialogTemplate, ControlsRightOfOrBelowTheMarkMakeRoomForTheStandardControls) {
  CRecordingFileDialog dialog;
  dialog.SetTemplate(kTemplateId, kTemplateId);
  EXPECT_TRUE(dialog.m_ofn.Flags & OFN_ENABLETEMPLATE);
  bool answered = false;
  // The script runs inside DoModal, while the windows exist. The flag shows that its checks were
  // reached, which a result of IDCANCEL would not prove by itself.
  m_driver.AnswerNext(Prompt::FileDialog, [&](HWND host, const CString&) -> INT_PTR {
    answered = true;
    // The host is the whole file dialog, and the CFileDialog object's own window is a child of it
    // with id 0.
    EXPECT_EQ(GetDlgItem(host, 0), dialog.m_hWnd);
    EXPECT_EQ(GetParent(dialog.m_hWnd), host);
    // Each control where the template puts it, in the dialog's own units...
    auto templated = [&](const ResourceDialogControl& c) {
      RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
      dialog.MapDialogRect(&r);
      return r;
    };
    const RECT mark = templated(kControls[0]);
    // The standard controls take 420 by 260 pixels in place of the mark. If the mark measured 40
    // pixels across, what lies right of it would move by 380.
    const LONG dx = 420 - (mark.right - mark.left);
    const LONG dy = 260 - (mark.bottom - mark.top);
    // ...then moved by how much the standard controls outgrow the mark.
    struct Expected {
      int id;
      const ResourceDialogControl& control;
      LONG dx;
      LONG dy;
    } const expected[] = {
        {kLeft, kControls[1], 0, 0},
        {kRight, kControls[2], dx, 0},
        {kBelow, kControls[3], 0, dy},
        {kBoth, kControls[4], dx, dy},
    };
    for (const Expected& e : expected) {
      const RECT from = templated(e.control);
      const RECT now = Place(dialog.m_hWnd, e.id);
      EXPECT_EQ(now.left, from.left + e.dx) << e.id;
      EXPECT_EQ(now.top, from.top + e.dy) << e.id;
      // Controls are moved, not stretched, so the width stays as the template gave it.
      EXPECT_EQ(now.right - now.left, from.right - from.left) << e.id;
    }
    RECT client{};
    GetClientRect(dialog.m_hWnd, &client);
    // kBoth ends farthest right and farthest down and is shifted both ways, so if it fits in the
    // client area the others do too.
    EXPECT_GE(client.right, Place(dialog.m_hWnd, kBoth).right);
    EXPECT_GE(client.bottom, Place(dialog.m_hWnd, kBoth).bottom);
    EXPECT_EQ(GetWindowLongPtr(GetDlgItem(dialog.m_hWnd, kFileDialogStandardMark), GWL_STYLE) & WS_VISIBLE, 0);
    return IDCANCEL;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(IsWindow(dialog.m_hWnd));
}

TEST_F(FileDialogTemplate, HighlightingEnteringAFolderAndPickingATypeReachTheDialogInOrder) {
  CRecordingFileDialog dialog;
  dialog.SetTemplate(kTemplateId, kTemplateId);
  dialog.m_ofn.lpstrInitialDir = m_folder;
  m_driver.AnswerNext(Prompt::FileDialog, [&](HWND host, const CString&) -> INT_PTR {
    EXPECT_EQ(dialog.GetFolderPath(), m_folder);
    // Entering the folder reports a path that ends in a slash, as no file is highlighted yet. The
    // starting folder makes no entry of its own in the log.
    FileDialogOpenFolder(host, m_folder + "/sub");
    FileDialogHighlight(host, m_folder + "/sub/a.txt");
    FileDialogSelectType(host, 1);
    EXPECT_EQ(dialog.GetFolderPath(), m_folder + "/sub");
    return IDOK;
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  const std::string folder = m_folder.Str();
  // The type entry repeats a.txt because picking a type leaves the highlighted file in place.
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{
                              "init dialog",
                              "init done",
                              "folder " + folder + "/sub/",
                              "file " + folder + "/sub/a.txt",
                              "type " + folder + "/sub/a.txt",
                          }));
  // The highlighted name, in the folder browsed to, is the one chosen.
  EXPECT_EQ(dialog.GetPathName(), m_folder + "/sub/a.txt");

  // Without a template the dialog object is an empty child; the script
  // drives it the same way.
  CRecordingFileDialog plain;
  plain.m_ofn.lpstrInitialDir = m_folder;
  m_driver.AnswerNext(Prompt::FileDialog, [&](HWND host, const CString&) -> INT_PTR {
    EXPECT_EQ(GetDlgItem(host, 0), plain.m_hWnd);
    FileDialogHighlight(host, m_folder + "/sub/a.txt");
    return IDOK;
  });
  ASSERT_EQ(plain.DoModal(), IDOK);
  // With no template there is no "init dialog" entry: the log starts at OnInitDone, and the
  // highlight is reported as before.
  EXPECT_EQ(plain.calls, (std::vector<std::string>{"init done", "file " + folder + "/sub/a.txt"}));
  EXPECT_EQ(plain.GetPathName(), m_folder + "/sub/a.txt");
}

}  // namespace
