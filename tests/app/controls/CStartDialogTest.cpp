// The start dialog: its pictures in place, the choice by click, by Enter on
// the focused button and by hover, and the flag that turns it off.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/controls/CStartDialog.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Profile.h"
#include "platform/shell/Resources.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "resources/resource.h"
#include "tests/platform/shell/ScopedRegistryStore.h"

namespace {

// Opens the start dialog over a plain owner window and checks where its picture buttons sit, what
// they paint and which choice it ends with. Layout and painting tests create the dialog modeless
// and destroy it themselves. Tests of a choice go through Run, which passes the open modal dialog
// to a callback whose clicks or keys have to end it. The outcome is then read from DoModal's
// return value, m_result and m_showAtStart. SetUp writes a File1 entry, so the button for the last
// file starts enabled.
struct ButtonCase {
  int id;
  int result;
  int x, y, height;
};
// The buttons stack without gaps, each y plus height giving the next y: 116 + 30 = 146, then 146 +
// 31 = 177. The results do not follow the order on screen.
constexpr ButtonCase kButtons[] = {
    {IDC_START_BLANK, 2, 190, 116, 30},     {IDC_START_BRAINSTORM, 6, 190, 146, 31},
    {IDC_START_ASSISTANT, 5, 190, 177, 30}, {IDC_START_TEMPLATES, 3, 190, 207, 32},
    {IDC_START_OPEN_FILE, 4, 190, 239, 31}, {IDC_START_OPEN_LAST, 7, 190, 270, 31},
};
constexpr COLORREF kNormalGround = RGB(255, 255, 255);
constexpr COLORREF kFocusedGround = RGB(226, 238, 252);
// A point of each picture's plain ground, clear of its frame and label.
constexpr POINT kGroundPoint{300, 5};

class StartDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
    SetLastFile("C:\\Maps\\last.pxd");
  }
  void TearDown() override {
    m_owner.DestroyWindow();
    AfxSetResourceTables(nullptr);
  }
  static void SetLastFile(const char* path) {
    // A null path removes the entry instead of storing an empty one.
    AfxGetProfile().WriteProfileString("Recent File List", "File1", path);
  }
  static HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
  static POINT Middle(HWND control) {
    RECT rect{};
    ::GetClientRect(control, &rect);
    return {rect.right / 2, rect.bottom / 2};
  }
  // Runs the dialog modally; `during` acts on the open dialog, which must
  // then end by itself.
  INT_PTR Run(CStartDialog& dialog, std::function<void(HWND)> during) {
    // The answer is set up before DoModal, which does not return until the dialog has ended.
    // Capturing by reference works because Run is still active while the callback runs.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
      // Pending messages are served first, so the callback meets a dialog that has finished
      // opening.
      m_driver.Pump();
      during(window);
      return 0;
    });
    return dialog.DoModal();
  }

  UiTestDriver m_driver;
  ScopedRegistryStore m_registry;
  CWnd m_owner;
};

TEST_F(StartDialog, EachButtonSitsAtItsPixelPlaceInTheSizeOfItsPicture) {
  CStartDialog dialog(&m_owner);
  ASSERT_TRUE(dialog.Create(IDD_START, &m_owner));
  for (const ButtonCase& c : kButtons) {
    SCOPED_TRACE(c.id);
    HWND button = Item(dialog.GetSafeHwnd(), c.id);
    ASSERT_NE(button, nullptr);
    RECT rect{};
    ::GetWindowRect(button, &rect);
    // GetWindowRect answers in screen coordinates, while the table holds places inside the
    // dialog's client area.
    POINT topLeft{rect.left, rect.top};
    ::ScreenToClient(dialog.GetSafeHwnd(), &topLeft);
    EXPECT_EQ(topLeft.x, c.x);
    EXPECT_EQ(topLeft.y, c.y);
    EXPECT_EQ(rect.right - rect.left, 311);
    EXPECT_EQ(rect.bottom - rect.top, c.height);
    EXPECT_TRUE(::IsWindowEnabled(button));
  }
  dialog.DestroyWindow();
}

TEST_F(StartDialog, TheBackgroundPictureFillsTheDialogAndLabelsTheCheckBox) {
  CStartDialog dialog(&m_owner);
  ASSERT_TRUE(dialog.Create(IDD_START, &m_owner));
  dialog.ShowWindow(SW_SHOW);
  HWND background = Item(dialog.GetSafeHwnd(), IDC_START_BACKGROUND);
  ASSERT_NE(background, nullptr);
  // The control hands out the bitmap it is showing and keeps using it, so the test only reads it
  // and does not delete it.
  const auto bitmap = reinterpret_cast<HBITMAP>(::SendMessage(background, STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 560);
  EXPECT_EQ(info.bmHeight, 350);
  RECT client{};
  ::GetClientRect(background, &client);
  EXPECT_EQ(client.right, 560);
  EXPECT_EQ(client.bottom, 350);
  m_driver.Pump();
  // What shows is the picture, the check box's label left of the box
  // included: the row of the label holds the picture's light ink.
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  // Selecting the bitmap into a memory DC lets its own pixels be read and compared with those on
  // screen.
  HGDIOBJ old = SelectObject(memory.GetSafeHdc(), bitmap);
  int ink = 0;
  for (int x = 260; x < 480; ++x) {
    const COLORREF shown = m_driver.Pixel(background, x, 316);
    EXPECT_EQ(shown, memory.GetPixel(x, 316)) << x;
    // A pixel counts as light ink when all three channels exceed 150. More than 20 of the 220
    // columns scanned must do so, which an unlabelled dark row would not reach.
    if (GetRValue(shown) > 150 && GetGValue(shown) > 150 && GetBValue(shown) > 150) ++ink;
  }
  // The control's bitmap is released before the memory DC goes away.
  SelectObject(memory.GetSafeHdc(), old);
  EXPECT_GT(ink, 20);
  dialog.DestroyWindow();
}

TEST_F(StartDialog, OpenLastFileIsDisabledWithItsNormalPictureWhileFile1ReadsNothing) {
  struct Case {
    const char* file1;  // nullptr: no entry
    bool enabled;
  };
  // A missing entry and the text "Nothing" both mean that there is no last file.
  for (const Case c : {Case{nullptr, false}, Case{"Nothing", false}, Case{"C:\\Maps\\a.pxd", true}}) {
    SCOPED_TRACE(c.file1 ? c.file1 : "(none)");
    SetLastFile(c.file1);
    CStartDialog dialog(&m_owner);
    ASSERT_TRUE(dialog.Create(IDD_START, &m_owner));
    dialog.ShowWindow(SW_SHOW);
    HWND last = Item(dialog.GetSafeHwnd(), IDC_START_OPEN_LAST);
    EXPECT_EQ(::IsWindowEnabled(last) != FALSE, c.enabled);
    // The focus picture is loaded only for an enabled button. Without it the button keeps its
    // white ground even when SetFocus is called on it, as the pixel below shows.
    EXPECT_EQ(dialog.m_openLastFile.m_bitmapFocus.GetSafeHandle() != nullptr, c.enabled);
    ::SetFocus(last);
    EXPECT_EQ(m_driver.Pixel(last, kGroundPoint.x, kGroundPoint.y), c.enabled ? kFocusedGround : kNormalGround);
    // The check box works whatever the list holds.
    m_driver.Click(Item(dialog.GetSafeHwnd(), IDC_START_DONT_SHOW), {3, 3});
    dialog.DestroyWindow();
    // The tick is stored although the dialog was destroyed without OK or Cancel.
    EXPECT_EQ(dialog.m_showAtStart, 0);
  }
}

TEST_F(StartDialog, AClickOnAButtonEndsWithItsResult) {
  for (const ButtonCase& c : kButtons) {
    SCOPED_TRACE(c.id);
    CStartDialog dialog(&m_owner);
    const INT_PTR end = Run(dialog, [&](HWND window) { m_driver.Click(Item(window, c.id), {20, 10}); });
    EXPECT_EQ(end, IDOK);
    // DoModal gives IDOK for each of the buttons, so only m_result tells them apart.
    EXPECT_EQ(dialog.m_result, c.result);
    EXPECT_EQ(dialog.m_showAtStart, 1);
  }
}

TEST_F(StartDialog, HoverMovesTheFocusAndEnterChoosesTheButtonUnderThePointer) {
  CStartDialog dialog(&m_owner);
  const INT_PTR end = Run(dialog, [&](HWND window) {
    HWND templates = Item(window, IDC_START_TEMPLATES);
    HWND openFile = Item(window, IDC_START_OPEN_FILE);
    m_driver.MouseMove(templates, Middle(templates));
    EXPECT_EQ(::GetFocus(), templates);
    // Holding the capture lets the button receive moves beyond its edge, which is how it notices
    // that the pointer has left.
    EXPECT_EQ(::GetCapture(), templates);
    EXPECT_EQ(m_driver.Pixel(templates, kGroundPoint.x, kGroundPoint.y), kFocusedGround);
    m_driver.MouseMove(templates, {Middle(templates).x, Middle(templates).y + 1});
    EXPECT_EQ(::GetFocus(), templates) << "a move inside keeps the highlight";

    // Leaving gives the focus to the dialog, which has no Cancel button.
    m_driver.MouseMove(templates, {Middle(templates).x, 40});
    EXPECT_EQ(::GetFocus(), window);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(m_driver.Pixel(templates, kGroundPoint.x, kGroundPoint.y), kNormalGround);

    m_driver.MouseMove(openFile, Middle(openFile));
    EXPECT_EQ(::GetFocus(), openFile);
    // The key goes to the dialog, which picks the button that hover has focused; no click is made.
    m_driver.PressKey(window, VK_RETURN);
  });
  EXPECT_EQ(end, IDOK);
  EXPECT_EQ(dialog.m_result, CStartDialog::kOpenFile);
}

TEST_F(StartDialog, EnterOnTheCheckBoxEndsWithOkAndNoChoice) {
  CStartDialog dialog(&m_owner);
  const INT_PTR end = Run(dialog, [&](HWND window) {
    ::SetFocus(Item(window, IDC_START_DONT_SHOW));
    m_driver.PressKey(window, VK_RETURN);
  });
  EXPECT_EQ(end, IDOK);
  // The check box is not a choice, so Enter there closes the dialog with kNothing, distinct from
  // kCancelled.
  EXPECT_EQ(dialog.m_result, CStartDialog::kNothing);
}

TEST_F(StartDialog, TickingTheBoxAndCancellingStillTurnsTheDialogOff) {
  CStartDialog dialog(&m_owner);
  const INT_PTR end = Run(dialog, [&](HWND window) {
    m_driver.Click(Item(window, IDC_START_DONT_SHOW), {3, 3});
    m_driver.PressKey(window, VK_ESCAPE);
  });
  EXPECT_EQ(end, IDCANCEL);
  EXPECT_EQ(dialog.m_result, CStartDialog::kCancelled);
  // Cancelling discards the choice but not the tick.
  EXPECT_EQ(dialog.m_showAtStart, 0);

  // A flag of 0 opens with the box ticked; unticking it brings the dialog back.
  CStartDialog again(&m_owner);
  // The flag is set before DoModal, because the box takes its first state from it. The box means
  // the opposite of the flag: 0 shows as ticked.
  again.m_showAtStart = 0;
  Run(again, [&](HWND window) {
    EXPECT_EQ(::SendMessage(Item(window, IDC_START_DONT_SHOW), BM_GETCHECK, 0, 0), BST_CHECKED);
    m_driver.Click(Item(window, IDC_START_DONT_SHOW), {3, 3});
    m_driver.PressKey(window, VK_ESCAPE);
  });
  EXPECT_EQ(again.m_showAtStart, 1);
}

}  // namespace
