// The class cursor: one value shared by every window of a class, shown over
// their client areas.
#include <gtest/gtest.h>

#include "platform/ui/CWnd.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"

namespace {

class ClassCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS shared{};
    shared.lpszClassName = "ClassCursorShared";
    shared.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&shared);
  }
  static bool Make(CWnd& window, LPCSTR className, int x) {
    return window.CreateEx(0, className, "w", WS_POPUP | WS_VISIBLE, x, 0, 50, 50, nullptr, nullptr) != FALSE;
  }
  UiTestDriver driver;
};

TEST_F(ClassCursor, SettingItThroughOneWindowChangesItForEveryWindowOfTheClassOnly) {
  CWnd first, second, other;
  ASSERT_TRUE(Make(first, "ClassCursorShared", 0));
  ASSERT_TRUE(Make(second, "ClassCursorShared", 60));
  ASSERT_TRUE(Make(other, nullptr, 120));
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  const HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
  const LONG_PTR otherBefore = GetClassLongPtr(other, GCLP_HCURSOR);

  EXPECT_EQ(SetClassLongPtr(first, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cross)),
            reinterpret_cast<LONG_PTR>(arrow));
  EXPECT_EQ(GetClassLongPtr(second, GCLP_HCURSOR), reinterpret_cast<LONG_PTR>(cross));
  EXPECT_EQ(GetClassLongPtr(other, GCLP_HCURSOR), otherBefore);

  // A window made afterwards starts with the class's new value.
  CWnd later;
  ASSERT_TRUE(Make(later, "ClassCursorShared", 180));
  EXPECT_EQ(GetClassLongPtr(later, GCLP_HCURSOR), reinterpret_cast<LONG_PTR>(cross));

  // The pointer over the other window of the class shows it.
  SetCursor(arrow);
  driver.MouseMove(second, POINT{10, 10});
  EXPECT_EQ(GetCursor(), cross);

  // Put back for the other tests of the process.
  SetClassLongPtr(first, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(arrow));
  for (CWnd* window : {&first, &second, &other, &later}) window->DestroyWindow();
}

TEST_F(ClassCursor, BadWindowsAndIndexesAnswerZeroAndChangeNothing) {
  CWnd window;
  ASSERT_TRUE(Make(window, "ClassCursorShared", 0));
  const LONG_PTR before = GetClassLongPtr(window, GCLP_HCURSOR);
  EXPECT_EQ(SetClassLongPtr(nullptr, GCLP_HCURSOR, 1), 0);
  EXPECT_EQ(SetClassLongPtr(window, -99, 1), 0);
  EXPECT_EQ(GetClassLongPtr(window, -99), 0);
  EXPECT_EQ(GetClassLongPtr(window, GCLP_HCURSOR), before);
  window.DestroyWindow();
}

}  // namespace
