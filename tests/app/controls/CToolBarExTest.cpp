// The self-drawn tool bar: its one-row layout and fixed size, rolling up by
// the gripper, separators and slots, hot tracking, the disabled look,
// presses with their drop-down column and popup-tool-bar buttons, and the
// command state its update object writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/controls/CToolBarEx.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/controls/CStatic.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "tests/app/controls/ImageStripFixture.h"

namespace {

constexpr UINT kToolBarExButtonStrip = 300;  // four 16 by 15 images
constexpr UINT kToolBarExChoiceStrip = 301;  // three 16 by 15 choices, colours 4 to 6
constexpr UINT kCmdAlign = 32862;
// The button's first command, 32862, is not in this list, so any choice visibly changes the
// command the button carries.
constexpr UINT kToolBarExChoices[] = {32863, 32864, 32865};
constexpr UINT kToolBarExCmdNew = 57600;
constexpr UINT kToolBarExCmdPopup = 32900;
constexpr UINT kToolBarExCmdOther = 32845;
constexpr UINT kLabelId = 32897;

// The program's resources with the test strips added.
const ResourceTables& ToolBarExStripResources() {
  // Function statics, built in this order, because the bitmap list below stores pointers into both
  // vectors and the tables point into that list.
  static const std::vector<BYTE> buttons = strips::StripDib(4, 16, 15);
  static const std::vector<BYTE> choices = strips::StripDib(3, 16, 15, 4);
  static const std::vector<ResourceBitmap> bitmaps = [] {
    const ResourceTables& program = TessivoResourceTables();
    // Copies the program's own entries so that the bar still finds its usual bitmaps. The ids 300
    // and 301 must not be among them, or the list would hold two entries with one id.
    std::vector<ResourceBitmap> all(program.bitmaps, program.bitmaps + program.bitmapCount);
    all.push_back({kToolBarExButtonStrip, buttons.data(), buttons.size()});
    all.push_back({kToolBarExChoiceStrip, choices.data(), choices.size()});
    // The strips are added at the end and then sorted in, so the merged list runs in ascending id
    // order.
    std::sort(all.begin(), all.end(), [](const ResourceBitmap& a, const ResourceBitmap& b) { return a.id < b.id; });
    return all;
  }();
  static const ResourceTables tables = [] {
    // Starts from the program's tables and replaces only the bitmap list, which leaves the other
    // resources as they are. The list isn't changed after this, so its data pointer stays good.
    ResourceTables t = TessivoResourceTables();
    t.bitmaps = bitmaps.data();
    t.bitmapCount = bitmaps.size();
    return t;
  }();
  return tables;
}

// A host frame that keeps what the bar sends it and answers the commands
// the bar shows, so that presses are not disabled for want of a handler.
class CToolBarExRecordingFrame : public CFrameWnd {
 public:
  std::vector<UINT> commands;
  std::vector<WPARAM> prompts;
  std::vector<UINT> popups;
  std::vector<UINT> tipRequests;
  CRect popupRect;
  // Switched off by a test to play a frame in which no command has a handler.
  bool handles = true;

  // Answering TRUE tells the framework that the command has a handler. An id of 0 is left out
  // because separators carry it. With handles off, the base class gives the usual answer.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (handles && code == CN_COMMAND && id != 0) return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    static const UINT popupToolbar = RegisterWindowMessage("Popup toolbar");
    if (message == WM_COMMAND && lParam == 0) {
      // Kept and not passed on, so the tests see just what the bar sent.
      commands.push_back(LOWORD(wParam));
      return 0;
    }
    if (message == WM_SETMESSAGESTRING) {
      prompts.push_back(wParam);
      return 0;
    }
    if (message == popupToolbar) {
      popups.push_back(static_cast<UINT>(wParam));
      popupRect = *reinterpret_cast<const RECT*>(lParam);
      return 0;
    }
    // The bar leaves its tip texts to the frame. The text goes into the structure's own buffer,
    // and snprintf is bounded by that buffer's size. It is built from the id the request carries,
    // so a test can read from the tip which command was asked for.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == TTN_NEEDTEXTA) {
      auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
      tipRequests.push_back(static_cast<UINT>(info->hdr.idFrom));
      std::snprintf(info->szText, sizeof info->szText, "Tip %u", static_cast<unsigned>(info->hdr.idFrom));
      return 1;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

class ToolBarEx : public ::testing::Test {
 protected:
  // Sets the merged tables before LoadImages needs the strips and creates the frame before the
  // bar. The buttons come before AddDropDown, which refers to one by index and widens it. The
  // layout is done last, so the positions the tests compare are final.
  ToolBarEx() {
    AfxSetResourceTables(&ToolBarExStripResources());
    m_frame = new CToolBarExRecordingFrame;
    EXPECT_TRUE(m_frame->CreateEx(0, nullptr, "Host", WS_OVERLAPPEDWINDOW, 100, 100, 640, 300, nullptr, nullptr));
    m_frame->ShowWindow(SW_SHOW);
    m_app.m_pMainWnd = m_frame;
    m_bar.SetOwner(m_frame);
    EXPECT_TRUE(m_bar.Create(m_frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, AFX_IDW_TOOLBAR));
    EXPECT_TRUE(m_bar.LoadImages(kToolBarExButtonStrip));
    // Arrow button, button, separator, popup button, separator, button.
    const UINT buttons[] = {kCmdAlign, kToolBarExCmdNew, 0, kToolBarExCmdPopup, 0, kToolBarExCmdOther};
    EXPECT_TRUE(m_bar.SetButtons(buttons, 6));
    m_bar.AddDropDown(0, kToolBarExChoiceStrip, 16);
    m_bar.SetDropDownCommands(0, kToolBarExChoices, 3);
    m_frame->RecalcLayout();
  }
  // The bar is destroyed while its frame still exists. The frame is only destroyed and not
  // deleted, because it deletes itself with its window.
  ~ToolBarEx() override {
    m_app.m_pMainWnd = nullptr;
    m_bar.DestroyWindow();
    if (::IsWindow(m_frame->GetSafeHwnd())) m_frame->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  CRect Item(int index) {
    CRect rect;
    m_bar.GetItemRect(index, &rect);
    return rect;
  }
  // The bar's place within the frame's client area, which shows whether the frame really laid it
  // out again and not just what the bar reports about itself.
  CRect BarRect() {
    CRect rect;
    m_bar.GetWindowRect(&rect);
    m_frame->ScreenToClient(&rect);
    return rect;
  }
  // True if at least one of the given bits is set. With two bits joined, a false result therefore
  // means that neither is set.
  bool Has(int index, UINT bit) { return (m_bar.GetButtonStyle(index) & bit) != 0; }
  COLORREF Pixel(int x, int y) { return m_driver.Pixel(m_bar, x, y); }
  // The bar's client point over a cell of the open image column.
  CPoint OverChoice(int cell) {
    // Cells are 22 high below a border of 1 pixel, so cell 2 is hit at 1 + 44 + 5 = 50 pixels
    // below the popup's top.
    CRect popup;
    m_bar.GetImagePopup().GetWindowRect(&popup);
    CPoint point(popup.left + 10, popup.top + 1 + cell * 22 + 5);
    m_bar.ScreenToClient(&point);
    return point;
  }

  // The bar paints its edges in these three system colours, so the pixel checks compare against
  // them and not against fixed values.
  const COLORREF m_face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF m_shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF m_highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  UiTestDriver m_driver;
  CWinApp m_app;
  CToolBarExRecordingFrame* m_frame = nullptr;  // deletes itself with its window
  CToolBarEx m_bar;
};

TEST_F(ToolBarEx, OneRowAfterTheGripperAtTheFixedSize) {
  EXPECT_STREQ(m_bar.GetRuntimeClass()->m_lpszClassName, "CToolBarEx");
  EXPECT_NE(m_bar.GetBarStyle() & CBRS_HIDE_INPLACE, 0u) << "the frame's own tool-bar id hides in place";
  // A stretched horizontal bar asks for a very large width and leaves it to the frame to cut it
  // down. The height is the part that takes effect: the row covers 2 to 24, and 3 pixels are left
  // below it.
  EXPECT_EQ(m_bar.CalcFixedLayout(TRUE, TRUE), CSize(32676, 27));
  EXPECT_EQ(BarRect().Height(), 27);

  // Left border 6 and gripper 10; rows from 1 pixel above the top border.
  EXPECT_EQ(Item(0), CRect(16, 2, 16 + 22 + 15, 24)) << "an arrow widens the button by 15";
  // Button 0 starts at 16 and is 22 + 15 = 37 wide, so this one starts at 53. It ends at 75, and
  // the 8-pixel separator puts the next button at 83.
  EXPECT_EQ(Item(1), CRect(53, 2, 75, 24));
  EXPECT_EQ(Item(2), CRect(75, 2, 83, 24)) << "a separator is the default gap wide";
  EXPECT_EQ(Item(3).left, 83);

  EXPECT_EQ(m_bar.HitTest(Item(1).left, 10), 1);
  // The right edge is outside the rectangle, so the last pixel that hits is one before it. The
  // same holds at the bottom, where 24 already misses.
  EXPECT_EQ(m_bar.HitTest(Item(1).right - 1, 10), 1);
  EXPECT_EQ(m_bar.HitTest(Item(2).left + 3, 10), -1) << "separators are never hit";
  EXPECT_EQ(m_bar.HitTest(Item(1).left + 5, 1), -1) << "above the row";
  EXPECT_EQ(m_bar.HitTest(Item(1).left + 5, 24), -1) << "below the row";
  EXPECT_EQ(m_bar.CommandToIndex(kToolBarExCmdOther), 5);
  EXPECT_EQ(m_bar.CommandToIndex(4242), -1);

  // Faces: image i of the strip on button i, drawn at (x + 3, y + 3).
  EXPECT_EQ(Pixel(Item(1).left + 3 + 5, Item(1).top + 3 + 5), strips::ImageColour(1));
  // Separators use up no image: buttons 0, 1, 3 and 5 take images 0, 1, 2 and 3 in turn.
  EXPECT_EQ(Pixel(Item(5).left + 3 + 5, Item(5).top + 3 + 5), strips::ImageColour(3));
}

TEST_F(ToolBarEx, TheGripperRollsTheBarUpAndDownAndNothingElseAnswersWhileRolled) {
  // The embedded label shows that controls are hidden while the bar is rolled up and come back
  // when it is rolled down.
  CStatic* label = static_cast<CStatic*>(
      m_bar.InsertControl(RUNTIME_CLASS(CStatic), "Line :", CRect(0, 0, 30, 50), 4, kLabelId, SS_SIMPLE));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->IsWindowVisible());

  m_driver.Click(m_bar, CPoint(5, 10));
  EXPECT_TRUE(m_bar.IsRolled());
  // Rolled up, the gripper is three times its normal width, 30 and not 10, which leaves a larger
  // target for rolling the bar down.
  EXPECT_EQ(m_bar.GetGripperWidth(), 30);
  EXPECT_EQ(BarRect().Height(), 10) << "the frame laid its bars out again";
  EXPECT_FALSE(label->IsWindowVisible());

  // To the right of the 30-pixel gripper, so the click does nothing, not even press the button
  // that normally lies there.
  m_driver.Click(m_bar, CPoint(40, 5));
  EXPECT_TRUE(m_bar.IsRolled()) << "a click in the rolled-up gripper's width rolls down, not before";
  EXPECT_TRUE(m_frame->commands.empty());

  m_driver.Click(m_bar, CPoint(25, 5));
  EXPECT_FALSE(m_bar.IsRolled());
  EXPECT_EQ(m_bar.GetGripperWidth(), 10);
  EXPECT_EQ(BarRect().Height(), 27);
  EXPECT_TRUE(label->IsWindowVisible());
  // The bar is already down. If the width were divided again, it would go from 10 to 3.
  m_bar.SetRolled(FALSE);
  EXPECT_EQ(m_bar.GetGripperWidth(), 10) << "no change, no division";
}

TEST_F(ToolBarEx, ADoubleClickNeitherFloatsNorDocks) {
  // Docked where a double click would float a framework bar.
  m_frame->EnableDocking(CBRS_ALIGN_ANY);
  // The frame and the bar must both allow docking before DockControlBar can place the bar.
  m_bar.EnableDocking(CBRS_ALIGN_ANY);
  m_frame->DockControlBar(&m_bar, AFX_IDW_DOCKBAR_TOP);
  CWnd* dock = m_bar.GetParent();
  // Makes sure the bar was really moved into a dock bar, as the test would prove little for a bar
  // that was still a direct child of the frame.
  ASSERT_NE(dock, m_frame);
  // Beside the buttons, where a press starts dragging the bar.
  m_driver.DoubleClick(m_bar, CPoint(Item(5).right + 40, 10));
  EXPECT_FALSE(m_bar.IsFloating());
  // The same parent as before the double click, so the bar was not taken out of its dock bar and
  // put back either.
  EXPECT_EQ(m_bar.GetParent(), dock);
  EXPECT_EQ(m_bar.GetDockingFrame(), m_frame);
}

TEST_F(ToolBarEx, NarrowSeparatorsDrawTheirLineAndControlSlotsNone) {
  // Turns the second separator into a slot 30 wide without a control in it. It differs from the
  // one at index 2 only in its width, so the width must be what decides whether a line is drawn.
  m_bar.SetButtonInfo(4, 0, CToolBarEx::kStyleSeparator, 30);
  const CRect narrow = Item(2);
  const CRect wide = Item(4);
  const int middle = narrow.top + 10;
  // The line is two pixels wide, a dark column and a light one, in the middle of the 8-pixel
  // separator.
  EXPECT_EQ(Pixel(narrow.left + 3, middle), m_shadow);
  EXPECT_EQ(Pixel(narrow.left + 4, middle), m_highlight);
  EXPECT_EQ(Pixel(narrow.left + 3, narrow.top + 1), m_face) << "the line starts 2 below the top";
  // Checks each column of the slot, since a line at any place in it would be wrong.
  for (int x = wide.left; x < wide.right; ++x) EXPECT_EQ(Pixel(x, middle), m_face) << x;
}

TEST_F(ToolBarEx, TheHotBorderFollowsThePointerAndLeavesWithIt) {
  const CRect news = Item(1);
  const CRect other = Item(5);
  // A plain move without a button held is enough to make a button hot.
  m_driver.MouseMove(m_bar, news.CenterPoint());
  EXPECT_EQ(m_bar.GetHotButton(), 1);
  EXPECT_TRUE(Has(1, CToolBarEx::kStyleHot));
  EXPECT_EQ(Pixel(news.left, news.top + 5), m_highlight) << "raised: light top-left";
  // The rectangle's right edge is exclusive, so the border's last column is at right - 1.
  EXPECT_EQ(Pixel(news.right - 1, news.top + 5), m_shadow);

  m_driver.MouseMove(m_bar, other.CenterPoint());
  EXPECT_EQ(m_bar.GetHotButton(), 5);
  EXPECT_FALSE(Has(1, CToolBarEx::kStyleHot));
  EXPECT_EQ(Pixel(news.left, news.top + 5), m_face) << "flat again";
  EXPECT_EQ(Pixel(other.left, other.top + 5), m_highlight);

  // Sent directly, because Windows delivers this message only after tracking was asked for and the
  // pointer has left.
  m_bar.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(m_bar.GetHotButton(), -1);
  EXPECT_FALSE(Has(5, CToolBarEx::kStyleHot));
  EXPECT_EQ(Pixel(other.left, other.top + 5), m_face);

  // A disabled button takes no hot border.
  m_bar.SetButtonStyle(1, m_bar.GetButtonStyle(1) | CToolBarEx::kStyleDisabled);
  m_driver.MouseMove(m_bar, news.CenterPoint());
  // Neither the disabled button nor the one that was hot before is reported.
  EXPECT_EQ(m_bar.GetHotButton(), -1);
}

TEST_F(ToolBarEx, TheDisabledLookShowsTheShapeInShadowWithALightEdge) {
  const CRect news = Item(1);
  // The image's shape (all but its one-pixel transparent frame) covers
  // (x + 4, y + 4) to (x + 17, y + 16).
  const int x = news.left;
  const int y = news.top;
  // The enabled image is checked first at the same pixel, so the next check proves a change and
  // not just a dark spot.
  EXPECT_EQ(Pixel(x + 4, y + 4), strips::ImageColour(1));
  m_bar.SetButtonStyle(1, m_bar.GetButtonStyle(1) | CToolBarEx::kStyleDisabled);
  EXPECT_EQ(Pixel(x + 4, y + 4), m_shadow);
  // The far corner of the shape. The 16 by 15 image is drawn 3 pixels in and loses a frame of 1
  // pixel, so its last column is 3 + 14 = 17 and its last row 3 + 13 = 16.
  EXPECT_EQ(Pixel(x + 17, y + 16), m_shadow);
  // The light copy is moved one pixel right and down, so it shows only where the dark shape
  // doesn't cover it. Its rows start at y + 5, which is why the pixel at (x + 18, y + 4) keeps the
  // face colour.
  EXPECT_EQ(Pixel(x + 18, y + 17), m_highlight) << "the edge one pixel right and below";
  EXPECT_EQ(Pixel(x + 18, y + 4), m_face) << "the edge starts one pixel down";
  EXPECT_EQ(Pixel(x + 3, y + 3), m_face);
}

TEST_F(ToolBarEx, AClickSendsTheCommandAndAReleaseAwaySendsNothing) {
  const CPoint news = Item(1).CenterPoint();
  m_driver.MouseDown(m_bar, news);
  EXPECT_TRUE(Has(1, CToolBarEx::kStylePressed));
  // The same pixel is light while the button is hot, so the border has been turned round.
  EXPECT_EQ(Pixel(Item(1).left, Item(1).top + 5), m_shadow) << "sunken while pressed";
  m_driver.MouseMove(m_bar, CPoint(news.x, news.y + 60), MK_LBUTTON);
  EXPECT_FALSE(Has(1, CToolBarEx::kStylePressed));
  m_driver.MouseMove(m_bar, news, MK_LBUTTON);
  EXPECT_TRUE(Has(1, CToolBarEx::kStylePressed));
  m_driver.MouseUp(m_bar, news);
  EXPECT_EQ(m_frame->commands, std::vector<UINT>{kToolBarExCmdNew});
  // One prompt at the press and the idle text at the release. Leaving the button and coming back
  // with the mouse held adds none.
  EXPECT_EQ(m_frame->prompts, (std::vector<WPARAM>{kToolBarExCmdNew, AFX_IDS_IDLEMESSAGE}));
  // The hot look goes as well, although the pointer is still over the button after the release.
  EXPECT_FALSE(Has(1, CToolBarEx::kStylePressed | CToolBarEx::kStyleHot));
  EXPECT_EQ(m_bar.GetPressedButton(), -1);

  m_driver.MouseDown(m_bar, news);
  m_driver.MouseMove(m_bar, CPoint(news.x, news.y + 60), MK_LBUTTON);
  m_driver.MouseUp(m_bar, CPoint(news.x, news.y + 60));
  // Still one, from the first click: a release off the button sends nothing.
  EXPECT_EQ(m_frame->commands.size(), 1u);
  EXPECT_FALSE(Has(1, CToolBarEx::kStylePressed));
}

TEST_F(ToolBarEx, ACommandNobodyHandlesIsDisabledAtThePressAndSendsNothing) {
  // With this off the command finds no handler. The bar asks at the press, before it shows a
  // prompt or pushes the button down, so both records stay empty.
  m_frame->handles = false;
  m_driver.Click(m_bar, Item(1).CenterPoint());
  EXPECT_TRUE(Has(1, CToolBarEx::kStyleDisabled));
  EXPECT_FALSE(Has(1, CToolBarEx::kStylePressed));
  EXPECT_TRUE(m_frame->commands.empty());
  EXPECT_TRUE(m_frame->prompts.empty());
  EXPECT_TRUE(m_bar.IsWindowEnabled()) << "the button, not the bar";

  m_frame->handles = true;
  // The update pass finds the handler again and clears the disabled bit. Without it the next click
  // would meet a button that is still disabled.
  m_bar.OnUpdateCmdUI(m_frame, TRUE);
  EXPECT_FALSE(Has(1, CToolBarEx::kStyleDisabled));
  m_driver.Click(m_bar, Item(1).CenterPoint());
  EXPECT_EQ(m_frame->commands, std::vector<UINT>{kToolBarExCmdNew});
}

TEST_F(ToolBarEx, TheArrowOpensTheChoicesUnderTheButtonAndTheChoiceBecomesTheButton) {
  CRect button = Item(0);
  m_bar.ClientToScreen(&button);
  // Four pixels in from the right edge, within the 15 pixels the arrow adds.
  m_driver.MouseDown(m_bar, CPoint(Item(0).right - 4, 10));
  ASSERT_TRUE(m_bar.IsDropDownOpen());
  CRect popup;
  m_bar.GetImagePopup().GetWindowRect(&popup);
  // One pixel left of the button, so that the column's border lies outside the button's edge, and
  // directly below it.
  EXPECT_EQ(popup.TopLeft(), CPoint(button.left - 1, button.bottom));

  m_driver.MouseMove(m_bar, OverChoice(2), MK_LBUTTON);
  // The button takes over the choice during the drag, before the release sends it.
  EXPECT_EQ(m_bar.GetItemID(0), kToolBarExChoices[2]);
  m_driver.MouseUp(m_bar, OverChoice(2));
  EXPECT_EQ(m_frame->commands, std::vector<UINT>{kToolBarExChoices[2]});
  EXPECT_FALSE(m_bar.IsDropDownOpen());
  EXPECT_FALSE(m_bar.GetImagePopup().IsWindowVisible());
  EXPECT_EQ(Pixel(Item(0).left + 3 + 5, Item(0).top + 3 + 5), strips::ImageColour(4 + 2)) << "the face is the choice";

  // A plain click on the image part sends what the button carries now.
  m_driver.Click(m_bar, CPoint(Item(0).left + 5, 10));
  // The same command twice: once from the release over the column and once from the click on the
  // image part, which opens nothing.
  EXPECT_EQ(m_frame->commands, (std::vector<UINT>{kToolBarExChoices[2], kToolBarExChoices[2]}));
  EXPECT_FALSE(m_bar.IsDropDownOpen());
}

TEST_F(ToolBarEx, APopupButtonAsksTheOwnerAndStaysDownUntilReset) {
  m_bar.SetButtonPopup(kToolBarExCmdPopup);
  // The popup mark is kept in nFlags, apart from the style bits, so a change of style doesn't have
  // to carry it along.
  EXPECT_NE(m_bar.GetButton(3).nFlags & CToolBarEx::kFlagPopup, 0u);
  // Makes button 3 hot before the click. The check further down relies on it: the hot button stays
  // 3 although the mouse moves over 5.
  m_driver.MouseMove(m_bar, Item(3).CenterPoint());
  m_driver.Click(m_bar, Item(3).CenterPoint());
  EXPECT_EQ(m_frame->popups, std::vector<UINT>{kToolBarExCmdPopup});
  CRect screen = Item(3);
  m_bar.ClientToScreen(&screen);
  EXPECT_EQ(m_frame->popupRect, screen);
  EXPECT_TRUE(m_frame->commands.empty());
  EXPECT_TRUE(m_bar.IsPopupToolBarOpen());
  EXPECT_TRUE(Has(3, CToolBarEx::kStylePressed));

  m_driver.Click(m_bar, Item(1).CenterPoint());
  m_driver.MouseMove(m_bar, Item(5).CenterPoint());
  EXPECT_TRUE(m_frame->commands.empty()) << "the bar ignores the mouse while the popup is open";
  EXPECT_EQ(m_bar.GetHotButton(), 3);

  // Clears both the pressed and the hot bit and lets the bar take the mouse again, so the next
  // click works without a move before it.
  m_bar.ResetPopupButton();
  EXPECT_FALSE(m_bar.IsPopupToolBarOpen());
  EXPECT_FALSE(Has(3, CToolBarEx::kStylePressed | CToolBarEx::kStyleHot));
  m_driver.Click(m_bar, Item(1).CenterPoint());
  EXPECT_EQ(m_frame->commands, std::vector<UINT>{kToolBarExCmdNew});
}

TEST_F(ToolBarEx, ControlsSitInTheirSlotsAndAreToolsOfTheirOwn) {
  CWnd* label = m_bar.InsertControl(RUNTIME_CLASS(CStatic), "Line :", CRect(0, 0, 30, 50), 4, kLabelId, SS_SIMPLE);
  ASSERT_NE(label, nullptr);
  const CRect slot = Item(4);
  EXPECT_EQ(slot.Width(), 30);
  EXPECT_EQ(m_bar.GetItemID(4), kLabelId);
  EXPECT_EQ(m_bar.GetButtonStyle(4), CToolBarEx::kStyleSeparator);
  CRect placed;
  label->GetWindowRect(&placed);
  m_bar.ScreenToClient(&placed);
  // The control is centred as 18 high and not as the 50 asked for, which puts it 2 pixels below
  // the top of the 22-pixel row.
  EXPECT_EQ(placed.TopLeft(), CPoint(slot.left, slot.top + (22 - 18) / 2));
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(label->SendMessage(WM_GETFONT)), m_bar.GetControlFont().GetSafeHandle());

  TOOLINFO info{};
  EXPECT_EQ(m_bar.OnToolHitTest(placed.CenterPoint(), &info), static_cast<INT_PTR>(kLabelId));
  // The flag says that the tool is a window of its own and not an area of the bar. Masking ignores
  // any other flags set with it.
  EXPECT_EQ(info.uFlags & TTF_IDISHWND, TTF_IDISHWND);
  // Cleared so that nothing from the control's answer is left over in the button's.
  info = TOOLINFO{};
  EXPECT_EQ(m_bar.OnToolHitTest(Item(5).CenterPoint(), &info), static_cast<INT_PTR>(kToolBarExCmdOther));
  EXPECT_EQ(CRect(info.rect), Item(5));
  EXPECT_EQ(info.uId, kToolBarExCmdOther);
  // No text is stored here; the tip asks for it when it is shown, and the frame's recorder answers
  // that request.
  EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(m_bar.OnToolHitTest(Item(2).CenterPoint(), &info), -1);
}

TEST_F(ToolBarEx, TipsNameTheCommandUnderThePointerOnceTheBarAsksForThem) {
  m_driver.MouseMove(m_bar, Item(1).CenterPoint());
  EXPECT_EQ(m_bar.GetToolTips(), nullptr) << "no tips without CBRS_TOOLTIPS";
  m_bar.SetBarStyle(m_bar.GetBarStyle() | CBRS_TOOLTIPS);
  // Moves to the button and again within it, then lets 600 milliseconds pass so that the tip's
  // delay runs out. Without a tip window it returns an empty text, so a missing tip fails the
  // comparison and is not read through a null pointer.
  auto hover = [&](int index) {
    m_driver.MouseMove(m_bar, CPoint(Item(index).left + 2, 5));
    m_driver.MouseMove(m_bar, Item(index).CenterPoint());
    m_driver.Advance(600);
    return m_bar.GetToolTips() ? std::string(m_driver.WindowText(m_bar.GetToolTips()->GetSafeHwnd()).Str()) : "";
  };
  EXPECT_EQ(hover(5), "Tip 32845");
  EXPECT_EQ(m_frame->tipRequests.back(), kToolBarExCmdOther);

  // A choice made on the drop-down button is what its tip names.
  m_driver.MouseDown(m_bar, CPoint(Item(0).right - 4, 10));
  m_driver.MouseMove(m_bar, OverChoice(1), MK_LBUTTON);
  m_driver.MouseUp(m_bar, OverChoice(1));
  // The button now carries 32864, so the tip must read "Tip 32864" and not name the original
  // 32862.
  EXPECT_EQ(hover(0), "Tip " + std::to_string(kToolBarExChoices[1]));
}

TEST_F(ToolBarEx, TheUpdateObjectWritesDisabledAndCheckedBits) {
  CToolExCmdUI state(&m_bar);
  // The update object needs both the bar and the index before it can write a state: the bar says
  // where, m_nIndex says which button.
  state.m_pOther = &m_bar;
  state.m_nIndex = 5;
  // Sets two bits: one for the checked state and one that marks the button as a check box.
  // SetCheck(0) below clears only the first, so the mark stays.
  state.SetCheck(1);
  EXPECT_EQ(m_bar.GetButtonStyle(5),
            CToolBarEx::kStyleButton | CToolBarEx::kStyleChecked | CToolBarEx::kStyleCheckBox);
  EXPECT_EQ(Pixel(Item(5).left, Item(5).top + 5), m_shadow) << "checked looks sunken";
  state.SetCheck(0);
  EXPECT_EQ(m_bar.GetButtonStyle(5), CToolBarEx::kStyleButton | CToolBarEx::kStyleCheckBox);
  state.SetRadio(TRUE);
  EXPECT_TRUE(Has(5, CToolBarEx::kStyleChecked));
  state.Enable(FALSE);
  EXPECT_TRUE(Has(5, CToolBarEx::kStyleDisabled));
  // Tells the framework's update pass that the enabled state was set, so it doesn't apply its
  // default of disabling a command without a handler.
  EXPECT_TRUE(state.m_bEnableChanged);
  EXPECT_TRUE(m_bar.IsWindowEnabled());
  state.Enable(TRUE);
  EXPECT_FALSE(Has(5, CToolBarEx::kStyleDisabled));

  // A pressed button that stays pressed keeps its style.
  m_driver.MouseDown(m_bar, Item(1).CenterPoint());
  const UINT pressed = m_bar.GetButtonStyle(1);
  // The new style still has the pressed bit, so the bar ignores the whole change and the disabled
  // bit doesn't arrive. An update during a press therefore can't disturb the button being held.
  m_bar.SetButtonStyle(1, pressed | CToolBarEx::kStyleDisabled);
  EXPECT_EQ(m_bar.GetButtonStyle(1), pressed);
  // Ends the press, so the fixture doesn't destroy the bar in the middle of one.
  m_driver.MouseUp(m_bar, Item(1).CenterPoint());
}

}  // namespace
