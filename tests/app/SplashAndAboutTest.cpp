// The splash window shown while the main frame is made, and the About box
// with its roll and its two links.
#include <memory>

#include "app/shell/CAboutDialog.h"
#include "app/shell/CSplashWindow.h"
#include "core/PathsAndLinks.h"
#include "document/LoadText.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"

namespace commandtests {
namespace {

// Drives the splash window and the About box under a hidden-desktop style owner window, using the
// driver's clock and clicks in place of real time and a real mouse. The splash's switch and its
// shown window are static state, so the fixture turns the switch off before each test and hides
// any splash left after it. The About tests each create their own box on the shared owner, measure
// or click it, and destroy it before the local dialog object goes out of scope.
class SplashAndAbout : public CommandsTest {
 protected:
  SplashAndAbout() {
    // The switch is the process's: an application started by an earlier
    // test may have left it on.
    CSplashWindow::EnableSplashScreen(FALSE);
    m_owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
    m_app.m_pMainWnd = &m_owner;
  }
  ~SplashAndAbout() override {
    // A failed ASSERT can leave a test with the splash still up, so it is hidden before its owner
    // is destroyed.
    if (CSplashWindow* splash = CSplashWindow::GetShown()) splash->HideSplashScreen();
    CSplashWindow::EnableSplashScreen(FALSE);
    m_app.m_pMainWnd = nullptr;
    m_owner.DestroyWindow();
  }
  static MSG Message(UINT message) {
    MSG msg{};
    msg.message = message;
    return msg;
  }

  CWnd m_owner;
};

TEST_F(SplashAndAbout, TheSplashShowsOnceTakesTheFirstPressAndGoesAfter750Milliseconds) {
  CSplashWindow::ShowSplashScreen(&m_owner);
  EXPECT_EQ(CSplashWindow::GetShown(), nullptr) << "disabled for embedding and automation";

  CSplashWindow::EnableSplashScreen(TRUE);
  CSplashWindow::ShowSplashScreen(&m_owner);
  CSplashWindow* splash = CSplashWindow::GetShown();
  ASSERT_NE(splash, nullptr);
  CRect rect;
  splash->GetWindowRect(&rect);
  EXPECT_EQ(rect.Width(), 418);
  EXPECT_EQ(rect.Height(), 500);
  // A second request while the splash is up must keep the same window, not stack another.
  CSplashWindow::ShowSplashScreen(&m_owner);
  EXPECT_EQ(CSplashWindow::GetShown(), splash);

  MSG move = Message(WM_MOUSEMOVE);
  EXPECT_FALSE(CSplashWindow::PreTranslateAppMessage(&move));
  MSG click = Message(WM_LBUTTONDOWN);
  // TRUE means the press was used up by closing the splash; the mouse move above returned FALSE
  // and left it open.
  EXPECT_TRUE(CSplashWindow::PreTranslateAppMessage(&click));
  EXPECT_EQ(CSplashWindow::GetShown(), nullptr);
  EXPECT_FALSE(CSplashWindow::PreTranslateAppMessage(&click)) << "the second press acts";

  // Closing by a press leaves the switch on, so the splash can be shown again for the timed half
  // of the test.
  CSplashWindow::ShowSplashScreen(&m_owner);
  ASSERT_NE(CSplashWindow::GetShown(), nullptr);
  // 749 and then 1 more test both sides of the 750 millisecond limit.
  m_driver.Advance(749);
  EXPECT_NE(CSplashWindow::GetShown(), nullptr);
  m_driver.Advance(1);
  EXPECT_EQ(CSplashWindow::GetShown(), nullptr);
}

TEST_F(SplashAndAbout, TheRollStandsStillFiveSecondsThenScrollsAndReentersOverGreen) {
  CAboutDialog about;
  ASSERT_TRUE(about.Create(IDD_ABOUTBOX, &m_owner));
  about.ShowWindow(SW_SHOW);
  CAboutAnimationWnd* roll = about.GetAnimation();
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(m_driver.WindowText(about.GetDlgItem(IDC_ABOUT_VERSION)->GetSafeHwnd()).Str(),
            ("Version: " + GetProductVersion()).Str());
  m_driver.Advance(5000);
  EXPECT_EQ(roll->GetOffset(), 0);
  // After the five seconds of rest, each 20 milliseconds moves the roll by one row.
  m_driver.Advance(20);
  EXPECT_EQ(roll->GetOffset(), 1);
  CRect area;
  roll->GetClientRect(&area);
  // The whole roll of 680 rows passes, then it comes in again from below.
  m_driver.Advance(20 * 679);
  // One step is already done, so 679 more make 680. There the offset turns to minus the window's
  // height instead of 680, which puts the roll just below the visible area.
  EXPECT_EQ(roll->GetOffset(), -area.Height());
  m_driver.Advance(20 * 10);
  EXPECT_EQ(roll->GetOffset(), -area.Height() + 10);
  // At this offset the roll's first row lies 10 rows above the bottom edge, so row 5 near the top
  // still shows the bare ground.
  EXPECT_EQ(m_driver.Pixel(roll->GetSafeHwnd(), area.Width() / 2, 5), CAboutAnimationWnd::kGround);
  about.DestroyWindow();
}

// The roll shows the whole width of its picture, its frame included, and
// lies wholly inside the box.
TEST_F(SplashAndAbout, TheRollShowsItsWholeWidthInsideTheBox) {
  CAboutDialog about;
  ASSERT_TRUE(about.Create(IDD_ABOUTBOX, &m_owner));
  about.ShowWindow(SW_SHOW);
  CAboutAnimationWnd* roll = about.GetAnimation();
  ASSERT_NE(roll, nullptr);
  CBitmap picture;
  // The picture is loaded separately to get its own width, independent of how the control was laid
  // out.
  ASSERT_TRUE(picture.LoadBitmap(IDB_ABOUT_ROLL));
  BITMAP bm{};
  picture.GetBitmap(&bm);
  CRect area;
  roll->GetClientRect(&area);
  EXPECT_GE(area.Width(), bm.bmWidth);
  CRect placed;
  roll->GetWindowRect(&placed);
  // GetWindowRect gives screen coordinates; they are converted so that they compare with the box's
  // client area.
  about.ScreenToClient(&placed);
  CRect box;
  about.GetClientRect(&box);
  EXPECT_GE(placed.left, box.left);
  EXPECT_LE(placed.right, box.right);
  EXPECT_LE(placed.bottom, box.bottom);
  about.DestroyWindow();
}

TEST_F(SplashAndAbout, ALinkOpensItsPageAndAClickBetweenTheLinksOpensNothing) {
  CAboutDialog about;
  ASSERT_TRUE(about.Create(IDD_ABOUTBOX, &m_owner));
  about.ShowWindow(SW_SHOW);
  // Gives a control's rectangle in the box's client coordinates, the ones the clicks below are
  // aimed in.
  auto rectOf = [&](int id) {
    CRect rect;
    about.GetDlgItem(id)->GetWindowRect(&rect);
    about.ScreenToClient(&rect);
    return rect;
  };
  const CRect productRect = rectOf(IDC_ABOUT_PRODUCT_LINK);
  const CRect siteRect = rectOf(IDC_ABOUT_SITE_LINK);
  // The click between the links needs the product link to end above the site link. With a bottom
  // of 100 and a top of 110, it lands at 105.
  ASSERT_LT(productRect.bottom, siteRect.top);
  const CPoint product = productRect.CenterPoint();
  const CPoint site = siteRect.CenterPoint();
  m_driver.Click(about.GetSafeHwnd(), CPoint(product.x, (productRect.bottom + siteRect.top) / 2));
  EXPECT_TRUE(m_launcher.targets.empty());
  m_driver.Click(about.GetSafeHwnd(), site);
  // ASSERT stops the test before the index below could read past the end. The site link is clicked
  // first, so its address is entry 0 and the product page is entry 1.
  ASSERT_EQ(m_launcher.targets.size(), 1u);
  EXPECT_EQ(m_launcher.targets[0], LoadText(IDS_MAKER_SITE_ADDRESS).Str());
  m_driver.Click(about.GetSafeHwnd(), product);
  ASSERT_EQ(m_launcher.targets.size(), 2u);
  EXPECT_EQ(m_launcher.targets[1], LoadText(IDS_PRODUCT_PAGE_ADDRESS).Str());
  about.DestroyWindow();
}

}  // namespace
}  // namespace commandtests
