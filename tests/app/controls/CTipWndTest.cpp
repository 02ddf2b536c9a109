// The tool-tip pop-up on the test clock: the shown text, the delay before
// it appears, where it appears and what hides it.
#include <gtest/gtest.h>

#include <string>

#include "app/controls/CTipWnd.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/CMeasuringDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"

namespace {

TEST(TipText, LongTextsAreCutAndRunsOfLineBreaksShortened) {
  struct Case {
    std::string text;
    std::string shown;
    BOOL multiLine;
  };
  const std::string thousand(1000, 'a');
  const Case cases[] = {
      {std::string(1500, 'a'), thousand + "...", FALSE},
      {thousand, thousand, FALSE},
      {"a\r\n\r\n\r\n\r\n\r\nb", "a\r\n\r\nb", TRUE},
      {"a\nb", "a\nb", TRUE},  // a lone line feed stays a character
      {"a\r\n\nb", "a\r\n\nb", TRUE},
      {"a\rb", "a\rb", TRUE},
      {"a\r", "a\r\n", TRUE},  // a carriage return taken last is a break
      {std::string(999, 'a') + "\r\nb", std::string(999, 'a') + "\r\n...", TRUE},
      {"", "", FALSE},
  };
  for (const Case& c : cases) {
    BOOL multiLine = 2;
    const CString text(c.text.c_str(), static_cast<int>(c.text.size()));
    const CString shown = CTipWnd::MakeDisplayText(text, &multiLine);
    EXPECT_EQ(std::string(shown, shown.GetLength()), c.shown) << c.text.size();
    EXPECT_EQ(multiLine, c.multiLine) << c.text.size();
  }
}

TEST(TipText, TheCutNeverSplitsADoubleByteCharacter) {
  const UINT before = GetACP();
  SetProcessAnsiCodePage(932);
  const std::string hiragana = "\x82\xA0";  // one character, two bytes
  // The character would straddle the thousandth byte: it goes whole.
  const std::string straddling = std::string(999, 'a') + hiragana + "b";
  CString shown = CTipWnd::MakeDisplayText(CString(straddling.c_str()), nullptr);
  EXPECT_EQ(std::string(shown, shown.GetLength()), std::string(999, 'a') + "...");
  // A trail byte that looks like a lead byte does not shift the count.
  std::string pairs;
  for (int i = 0; i < 500; ++i) pairs += "\x88\x88";
  pairs += "tail";
  shown = CTipWnd::MakeDisplayText(CString(pairs.c_str()), nullptr);
  EXPECT_EQ(std::string(shown, shown.GetLength()), pairs.substr(0, 1000) + "...");
  SetProcessAnsiCodePage(before);
}

class TipWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_view.CreateEx(0, nullptr, "View", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(m_tip.Create(&m_view));
    CMeasuringDC screen;
    m_screen = CSize(screen.GetDC()->GetDeviceCaps(HORZRES), screen.GetDC()->GetDeviceCaps(VERTRES));
  }
  RECT Placed() const {
    RECT rect{};
    GetWindowRect(m_tip.m_hWnd, &rect);
    return rect;
  }
  static MSG Message(UINT message) { return MSG{nullptr, message, 0, 0, 0, {0, 0}}; }

  UiTestDriver m_driver;
  CWnd m_view;
  CTipWnd m_tip;
  CSize m_screen;
};

TEST_F(TipWindow, ItAppearsHalfASecondAfterTheRequestBesideThePoint) {
  char className[32] = {};
  GetClassName(m_tip.m_hWnd, className, sizeof className);
  EXPECT_STREQ(className, "PlexarTipWnd");
  EXPECT_EQ(GetWindow(m_tip.m_hWnd, GW_OWNER), m_view.m_hWnd);

  m_tip.ShowTip("http://example.org", POINT{100, 80}, FALSE);
  m_driver.Advance(300);
  // The same request again does not start the delay over.
  m_tip.ShowTip("http://example.org", POINT{100, 80}, FALSE);
  m_driver.Advance(199);
  EXPECT_FALSE(m_tip.IsWindowVisible());
  m_driver.Advance(1);
  ASSERT_TRUE(m_tip.IsWindowVisible());
  const RECT rect = Placed();
  EXPECT_EQ(rect.left, 110);
  EXPECT_EQ(rect.top, 90);
  EXPECT_EQ(rect.right - rect.left, m_tip.GetTipSize().cx);
  EXPECT_EQ(rect.bottom - rect.top, m_tip.GetTipSize().cy);
  EXPECT_GT(m_tip.GetTipSize().cx, 20);

  // A new point hides it and starts the delay again.
  m_tip.ShowTip("http://example.org", POINT{150, 80}, FALSE);
  EXPECT_FALSE(m_tip.IsWindowVisible());
  m_driver.Advance(499);
  EXPECT_FALSE(m_tip.IsWindowVisible());
  m_driver.Advance(1);
  EXPECT_TRUE(m_tip.IsWindowVisible());
  EXPECT_EQ(Placed().left, 160);
}

TEST_F(TipWindow, NearTheLowerRightCornerItStaysOnTheScreenAndOffThePointer) {
  const POINT point{m_screen.cx - 20, m_screen.cy - 20};
  m_tip.ShowTip("A note on this topic", point, FALSE);
  m_driver.Advance(500);
  ASSERT_TRUE(m_tip.IsWindowVisible());
  const RECT rect = Placed();
  EXPECT_GE(rect.left, 0);
  EXPECT_GE(rect.top, 0);
  EXPECT_LE(rect.right, m_screen.cx);
  EXPECT_LE(rect.bottom, m_screen.cy);
  const bool covers = point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
  EXPECT_FALSE(covers);
  // Wider than it is high, it moves to the left of the pointer.
  EXPECT_LT(rect.right, point.x);
}

TEST_F(TipWindow, AMultiLineTipWrapsToTheSpaceRightOfThePoint) {
  m_tip.ShowTip("one\r\ntwo\r\nthree", POINT{10, 10}, FALSE);
  const CSize lines = m_tip.GetTipSize();
  m_tip.ShowTip("one", POINT{10, 10}, FALSE);
  const CSize single = m_tip.GetTipSize();
  EXPECT_GE(lines.cy, 3 * (single.cy - 6) + 4);
  // A long line wraps within the screen width left of the point.
  std::string words;
  for (int i = 0; i < 100; ++i) words += "word ";
  m_tip.ShowTip(CString(words.c_str()), POINT{m_screen.cx - 200, 10}, TRUE);
  EXPECT_LE(m_tip.GetTipSize().cx, 200 + 4);
  EXPECT_GT(m_tip.GetTipSize().cy, 5 * (single.cy - 6));
}

TEST_F(TipWindow, ItPaintsABorderedBoxInTheTipColourWithTheTextInside) {
  m_tip.ShowTip("Wide note", POINT{40, 40}, FALSE);
  m_driver.Advance(500);
  ASSERT_TRUE(m_tip.IsWindowVisible());
  const CSize size = m_tip.GetTipSize();
  const COLORREF black = RGB(0, 0, 0);
  EXPECT_EQ(m_driver.Pixel(m_tip.m_hWnd, 0, 0), black);
  EXPECT_EQ(m_driver.Pixel(m_tip.m_hWnd, size.cx - 1, size.cy / 2), black);
  EXPECT_EQ(m_driver.Pixel(m_tip.m_hWnd, 1, 1), GetSysColor(COLOR_INFOBK));
  // Some dark text pixel inside the border.
  bool inked = false;
  for (int x = 2; x < size.cx - 2 && !inked; ++x) {
    for (int y = 2; y < size.cy - 2 && !inked; ++y) inked = m_driver.Pixel(m_tip.m_hWnd, x, y) == black;
  }
  EXPECT_TRUE(inked);
}

TEST_F(TipWindow, KeysAndLeftOrRightPressesHideItButAMiddlePressDoesNot) {
  for (const UINT press : {WM_KEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
    m_tip.ShowTip("note", POINT{50, 50}, FALSE);
    m_driver.Advance(500);
    const MSG middle = Message(WM_MBUTTONDOWN);
    m_tip.RelayEvent(&middle);
    EXPECT_TRUE(m_tip.IsWindowVisible());
    const MSG msg = Message(press);
    m_tip.RelayEvent(&msg);
    EXPECT_FALSE(m_tip.IsWindowVisible()) << press;
    EXPECT_TRUE(m_tip.GetText().IsEmpty());
  }
  // Hiding a pending tip stops it from appearing.
  m_tip.ShowTip("note", POINT{50, 50}, FALSE);
  m_driver.Advance(200);
  m_tip.Hide();
  m_driver.Advance(1000);
  EXPECT_FALSE(m_tip.IsWindowVisible());
}

}  // namespace
