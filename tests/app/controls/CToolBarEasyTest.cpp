// The tool bar of the main frame's bars: drop-down buttons with their image
// column, popup-tool-bar buttons, embedded controls and their slots in a
// wrapped layout, and the keys of an embedded edit field.
#include <gtest/gtest.h>

#include <vector>

#include "app/controls/CToolBarEasy.h"
#include "platform/base/CodePage.h"
#include "platform/shell/Resources.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/controls/CComboBox.h"
#include "platform/ui/controls/CEdit.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "tests/app/controls/ImageStripFixture.h"

namespace {

// The same two ids key the bitmap table below and the fixture's LoadImages and AddDropDown calls.
// The strips use different colours, 0 to 3 here and 4 to 7 for the choices, so one pixel tells
// which strip a button face was drawn from.
constexpr UINT kButtonStrip = 300;  // four 16 by 16 images
constexpr UINT kChoiceStrip = 301;  // four 16 by 15 choices, colours 4 to 7
constexpr UINT kBarId = 33802;
// Equal to kChoices[0], so the button starts out carrying the first choice's command while its
// face still comes from the button strip.
constexpr UINT kCmdArrange = 33295;  // the drop-down button's first command
constexpr UINT kChoices[] = {33295, 33296, 33297, 33298};
constexpr UINT kCmdNew = 32800;
constexpr UINT kCmdPopup = 32900;
constexpr UINT kCmdOther = 32801;
constexpr UINT kComboId = 901;
constexpr UINT kEditId = 902;

// The tables hold bare pointers into the two byte vectors and the bitmap array. All four objects
// are function statics, so those pointers stay good for as long as the framework keeps the table.
// They are declared in the order they depend on each other: the vectors first, then the array,
// then the table.
const ResourceTables& StripResources() {
  static const std::vector<BYTE> buttons = strips::StripDib(4, 16, 16);
  static const std::vector<BYTE> choices = strips::StripDib(4, 16, 15, 4);
  static const ResourceBitmap bitmaps[] = {{kButtonStrip, buttons.data(), buttons.size()},
                                           {kChoiceStrip, choices.data(), choices.size()}};
  static const ResourceTables tables = [] {
    ResourceTables t;
    t.bitmaps = bitmaps;
    // Must match the length of the bitmaps array above, since the table carries only a pointer and
    // this count.
    t.bitmapCount = 2;
    return t;
  }();
  return tables;
}

// A frame that keeps what its tool bar sends it.
class CRecordingFrame : public CFrameWnd {
 public:
  std::vector<UINT> commands;
  std::vector<WPARAM> prompts;
  std::vector<UINT> popups;
  std::vector<int> dropDowns;  // TBN_DROPDOWN
  CRect popupRect;
  int editDone = 0;

  // Records each message a test asks about and returns without calling the base class, so a
  // command is noted but not routed on to a handler. Everything else still goes to CFrameWnd,
  // which the frame needs for its layout.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // RegisterWindowMessage gives the same number for the same string, so this text has to match
    // the one the bar registers, letter for letter.
    static const UINT popupToolbar = RegisterWindowMessage("Popup toolbar");
    // A zero lParam marks a command that does not come from a control. Notifications from the
    // embedded combo box or edit field carry their window handle there and fall through to the
    // base class, so they don't show up in commands.
    if (message == WM_COMMAND && lParam == 0) {
      commands.push_back(LOWORD(wParam));
      return 0;
    }
    if (message == WM_SETMESSAGESTRING) {
      prompts.push_back(wParam);
      return 0;
    }
    if (message == popupToolbar) {
      popups.push_back(static_cast<UINT>(wParam));
      // Copied while the message is being handled, because the rectangle belongs to the sender and
      // the pointer need not outlive the call.
      popupRect = *reinterpret_cast<const RECT*>(lParam);
      return 0;
    }
    // The notification code is tested before lParam is read as NMTOOLBAR, as other notifications
    // come with other structures. iItem holds the button's command id and not its index.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == TBN_DROPDOWN) {
      dropDowns.push_back(reinterpret_cast<const NMTOOLBAR*>(lParam)->iItem);
      return TBDDRET_DEFAULT;
    }
    if (message == CToolBarEasy::kEditDoneMessage) {
      ++editDone;
      return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

// A control class the bar knows only through its run-time class.
class CCustomControl : public CWnd {
  // Gives the class the run-time information and the creation function that InsertControl needs to
  // make an object from RUNTIME_CLASS alone.
  DECLARE_DYNCREATE(CCustomControl)
};
IMPLEMENT_DYNCREATE(CCustomControl, CWnd)

class ToolBarEasy : public ::testing::Test {
 protected:
  // The order counts: the resource tables must be set before LoadImages looks for a strip, the
  // frame must exist before its child bar, and the buttons must be there before AddDropDown names
  // one by index. RecalcLayout comes last so that the tests read settled positions. The checks are
  // EXPECT because gtest's ASSERT macros can't be used in a constructor.
  ToolBarEasy() {
    AfxSetResourceTables(&StripResources());
    m_frame = new CRecordingFrame;
    EXPECT_TRUE(m_frame->CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW, 100, 100, 640, 300, nullptr, nullptr));
    m_frame->ShowWindow(SW_SHOW);
    m_app.m_pMainWnd = m_frame;
    EXPECT_TRUE(m_bar.Create(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(2, 2, 2, 2), kBarId));
    EXPECT_TRUE(m_bar.LoadImages(kButtonStrip));
    // Tests address these by position: 0 is the drop-down button, 1 a plain one, 3 the popup
    // button and 5 the last plain one. The separators at 2 and 4 are the places that later take
    // embedded controls.
    const UINT buttons[] = {kCmdArrange, kCmdNew, ID_SEPARATOR, kCmdPopup, ID_SEPARATOR, kCmdOther};
    EXPECT_TRUE(m_bar.SetButtons(buttons, 6));
    m_bar.AddDropDown(0, kChoiceStrip, 16);
    m_bar.SetDropDownCommands(0, kChoices, 4);
    m_frame->RecalcLayout();
  }
  // Takes things down in the reverse order: the main window pointer goes before the window it
  // names, and the bar before its parent. The frame is destroyed but not deleted here, since it
  // deletes itself with its window. The tables are withdrawn once no window is left to use them.
  ~ToolBarEasy() override {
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
  CRect PopupRect() {
    CRect rect;
    m_bar.GetImagePopup().GetWindowRect(&rect);
    return rect;
  }
  // The bar's client point over cell of the open image column.
  CPoint OverChoice(int cell) {
    // A cell is as high as a button is wide, below a border of 1 pixel. With buttons 23 wide, cell
    // 2 gives 1 + 46 + 5 = 52 pixels below the popup's top. The result may lie outside the bar,
    // but it is still in the bar's coordinates because the drag is reported to the bar.
    const CRect popup = PopupRect();
    CPoint point(popup.left + 10, popup.top + 1 + cell * m_bar.GetButtonSize().cx + 5);
    m_bar.ScreenToClient(&point);
    return point;
  }
  // Four pixels in from the right edge, which falls in the 12-pixel arrow part. A press further
  // left, on the image, is an ordinary button press.
  CPoint Arrow() { return CPoint(Item(0).right - 4, Item(0).top + 8); }
  bool Pressed(int index) { return (m_bar.GetButtonStyle(index) & TBBS_PRESSED) != 0; }
  // Samples a single pixel inside the image, clear of the button's edge and, for button 0, of the
  // arrow part. That is enough because each image in a strip has its own colour.
  COLORREF Face(int index) {
    const CRect rect = Item(index);
    return m_driver.Pixel(m_bar, rect.left + 11, rect.top + 11);
  }
  // Turns the control's screen rectangle into the bar's client coordinates, the same ones Item
  // uses, so the two can be compared or subtracted.
  CRect ControlRect(CWnd& control) {
    CRect rect;
    control.GetWindowRect(&rect);
    m_bar.ScreenToClient(&rect);
    return rect;
  }

  // Declared first so that it is built before the application object and the bar and destroyed
  // after them.
  UiTestDriver m_driver;
  CWinApp m_app;
  CRecordingFrame* m_frame = nullptr;  // deletes itself with its window
  CToolBarEasy m_bar;
};

TEST_F(ToolBarEasy, CreationGivesArrowsTheFontAndTheButtonImages) {
  EXPECT_STREQ(m_bar.GetRuntimeClass()->m_lpszClassName, "CToolBarEasy");
  EXPECT_EQ(m_bar.GetExtendedStyle() & TBSTYLE_EX_DRAWDDARROWS, TBSTYLE_EX_DRAWDDARROWS);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(m_bar.SendMessage(WM_GETFONT)), m_bar.GetControlFont().GetSafeHandle());
  EXPECT_NE(m_bar.GetButtonStyle(0) & TBBS_DROPDOWN, 0u);
  // The arrow part adds 12 pixels to the common button width.
  EXPECT_EQ(Item(0).Width(), m_bar.GetButtonSize().cx + 12);
  // The faces come from the bar's 16 by 16 strip, one image a button.
  EXPECT_EQ(Face(0), strips::ImageColour(0));
  EXPECT_EQ(Face(1), strips::ImageColour(1));
  EXPECT_FALSE(m_bar.GetImagePopup().IsWindowVisible());
  EXPECT_FALSE(m_bar.LoadImages(4242)) << "a strip that is not there is not reported as loaded";

  // A second AddDropDown on the same button adds no second record.
  m_bar.AddDropDown(0, kButtonStrip, 16);
  // An ASSERT, since the lines below read through this pointer.
  ASSERT_NE(m_bar.FindDropDown(0), nullptr);
  EXPECT_EQ(m_bar.FindDropDown(0)->images->GetImageCount(), 4);
  int width = 0;
  int height = 0;
  m_bar.FindDropDown(0)->images->GetIconSize(&width, &height);
  // Height is what tells the strips apart here: both hold four images, but the button strip is 16
  // high. Finding 15 shows that the second call left the first strip in place.
  EXPECT_EQ(height, 15);
  EXPECT_EQ(m_bar.HitTest(Item(2).left + 2, Item(2).top + 5), -1) << "separators are never hit";
  EXPECT_EQ(m_bar.HitTest(Item(3).left + 2, Item(3).top + 5), 3);
}

TEST_F(ToolBarEasy, TheArrowOpensTheImageColumnUnderTheButtonOrAboveItNearTheScreenBottom) {
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Four cells plus a border of 1 pixel at the top and bottom, for example 4 * 23 + 2 = 94.
  const int columnHeight = m_bar.GetButtonSize().cx * 4 + 2;
  // In the second pass the frame's top is 80 pixels above the screen's bottom edge. A column of 94
  // can't fit below the button there, so it has to open upwards.
  for (const bool nearBottom : {false, true}) {
    m_frame->SetWindowPos(nullptr, 100, nearBottom ? screenHeight - 80 : 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Read after the move, because the expected popup position is worked out from the button's
    // place on the screen.
    CRect button = Item(0);
    m_bar.ClientToScreen(&button);
    m_driver.MouseDown(m_bar, Arrow());
    ASSERT_TRUE(m_bar.IsDropDownOpen());
    ASSERT_TRUE(m_bar.GetImagePopup().IsWindowVisible());
    const CRect popup = PopupRect();
    EXPECT_EQ(popup.left, button.left - 1);
    EXPECT_EQ(popup.top, nearBottom ? button.top - columnHeight : button.bottom);
    EXPECT_EQ(popup.Height(), columnHeight);
    EXPECT_EQ(popup.Width(), m_bar.GetButtonSize().cy + 2);
    // The pointer is still on the arrow and not over a cell, so nothing is chosen yet. That is why
    // the release below sends no command.
    EXPECT_EQ(m_bar.GetImagePopup().GetSelection(), -1);
    EXPECT_TRUE(Pressed(0));
    m_driver.MouseUp(m_bar, Arrow());
    EXPECT_FALSE(m_bar.GetImagePopup().IsWindowVisible());
    // The release leaves the button down. This move over an empty part of the bar lifts it, so the
    // next pass starts from a clean state.
    m_driver.MouseMove(m_bar, CPoint(Item(5).right + 30, 5));
  }
  EXPECT_TRUE(m_frame->commands.empty()) << "a release with nothing chosen sends nothing";
}

TEST_F(ToolBarEasy, DraggingOntoTheThirdImageSendsItsCommandAndTheButtonKeepsIt) {
  m_driver.MouseDown(m_bar, Arrow());
  m_driver.MouseMove(m_bar, OverChoice(1), MK_LBUTTON);
  // The moves are sent to the bar and not to the popup: during the drag the bar works out the cell
  // under the pointer and tells the popup what to select.
  EXPECT_EQ(m_bar.GetImagePopup().GetSelection(), 1);
  m_driver.MouseMove(m_bar, OverChoice(2), MK_LBUTTON);
  EXPECT_EQ(m_bar.GetItemID(0), kChoices[2]) << "the button carries the choice under the mouse";
  m_driver.MouseUp(m_bar, OverChoice(2));

  EXPECT_EQ(m_frame->commands, std::vector<UINT>{kChoices[2]});
  // One prompt for the press, one for each cell the drag enters, and the idle text at the release.
  // Moving from cell 1 to cell 2 therefore gives 33295, 33296, 33297 and then the idle message.
  EXPECT_EQ(m_frame->prompts, (std::vector<WPARAM>{kCmdArrange, kChoices[1], kChoices[2], AFX_IDS_IDLEMESSAGE}));
  EXPECT_FALSE(m_bar.GetImagePopup().IsWindowVisible());
  EXPECT_FALSE(Pressed(0));
  EXPECT_EQ(m_bar.GetPressedButton(), -1);
  EXPECT_EQ(Face(0), strips::ImageColour(4 + 2)) << "the face shows the third choice";
  EXPECT_EQ(Face(1), strips::ImageColour(1)) << "other faces stay";

  // A plain click on the image part sends what the button now carries.
  m_driver.Click(m_bar, CPoint(Item(0).left + 5, Item(0).top + 8));
  // The second entry comes from the click on the image part. It repeats 33297 because the choice
  // replaced the button's command for good and not just for the drag.
  EXPECT_EQ(m_frame->commands, (std::vector<UINT>{kChoices[2], kChoices[2]}));
  EXPECT_FALSE(m_bar.IsDropDownOpen());
}

TEST_F(ToolBarEasy, AReleaseOutsideTheColumnSendsNothingAndTheNextMoveLiftsTheButton) {
  m_driver.MouseDown(m_bar, Arrow());
  // Well to the right of the buttons and far below the bar, so the point is neither on a button
  // nor over the column under button 0.
  const CPoint away(Item(5).right + 200, 150);
  m_driver.MouseMove(m_bar, away, MK_LBUTTON);
  m_driver.MouseUp(m_bar, away);
  EXPECT_TRUE(m_frame->commands.empty());
  EXPECT_EQ(m_bar.GetItemID(0), kCmdArrange);
  EXPECT_FALSE(m_bar.IsDropDownOpen());
  EXPECT_TRUE(Pressed(0)) << "down until the mouse moves over the bar";
  EXPECT_EQ(m_bar.GetPressedButton(), 0);

  // Drops the prompts of the press, so that the comparison below sees only what the next move
  // sends.
  m_frame->prompts.clear();
  m_driver.MouseMove(m_bar, CPoint(Item(5).right + 20, 5));
  EXPECT_FALSE(Pressed(0));
  EXPECT_EQ(m_bar.GetPressedButton(), -1);
  EXPECT_EQ(m_frame->prompts, std::vector<WPARAM>{AFX_IDS_IDLEMESSAGE});
}

TEST_F(ToolBarEasy, PressesFollowThePointerAndDisabledButtonsTakeNone) {
  const CPoint news = Item(1).CenterPoint();
  m_driver.MouseDown(m_bar, news);
  EXPECT_TRUE(Pressed(1));
  // Sixty pixels down is off the button while the mouse button is still held. The press is only
  // suspended, so coming back onto the button pushes it down again.
  m_driver.MouseMove(m_bar, CPoint(news.x, news.y + 60), MK_LBUTTON);
  EXPECT_FALSE(Pressed(1));
  m_driver.MouseMove(m_bar, news, MK_LBUTTON);
  EXPECT_TRUE(Pressed(1));
  m_driver.MouseMove(m_bar, CPoint(news.x, news.y + 60), MK_LBUTTON);
  m_driver.MouseUp(m_bar, CPoint(news.x, news.y + 60));
  EXPECT_TRUE(m_frame->commands.empty());
  m_driver.Click(m_bar, news);
  EXPECT_EQ(m_frame->commands, std::vector<UINT>{kCmdNew});

  // The disabled bit is added to the present style, as SetButtonStyle takes the whole style and
  // would otherwise drop the other bits.
  m_bar.SetButtonStyle(1, m_bar.GetButtonStyle(1) | TBBS_DISABLED);
  m_frame->prompts.clear();
  m_driver.Click(m_bar, news);
  // Still the one command from the enabled click above.
  EXPECT_EQ(m_frame->commands.size(), 1u);
  EXPECT_TRUE(m_frame->prompts.empty());
  EXPECT_FALSE(Pressed(1));

  // A cancelled press lets go of everything, an open column included.
  m_driver.MouseDown(m_bar, Arrow());
  // SendMessage returns only when the bar has handled the message, so the state can be checked at
  // once without pumping.
  m_bar.SendMessage(WM_CANCELMODE);
  EXPECT_FALSE(Pressed(0));
  EXPECT_FALSE(m_bar.IsDropDownOpen());
  EXPECT_FALSE(m_bar.GetImagePopup().IsWindowVisible());
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(m_bar.GetPressedButton(), -1);
}

TEST_F(ToolBarEasy, APopupButtonAsksTheFrameAndStaysDownUntilReset) {
  // Takes the command id, not the index. The style check on button 3 shows that it found the right
  // button.
  m_bar.SetButtonPopup(kCmdPopup);
  EXPECT_NE(m_bar.GetButtonStyle(3) & CToolBarEasy::kPopupButtonStyle, 0u);
  m_driver.Click(m_bar, Item(3).CenterPoint());
  EXPECT_EQ(m_frame->popups, std::vector<UINT>{kCmdPopup});
  // The frame is given the button's rectangle in screen coordinates, so the expected one is
  // converted too.
  CRect screen = Item(3);
  m_bar.ClientToScreen(&screen);
  EXPECT_EQ(m_frame->popupRect, screen);
  EXPECT_TRUE(m_frame->commands.empty());
  EXPECT_TRUE(Pressed(3));
  EXPECT_TRUE(m_bar.IsPopupToolBarOpen());

  // While the frame's popup is open the bar ignores the mouse.
  m_driver.Click(m_bar, Item(1).CenterPoint());
  m_driver.MouseMove(m_bar, Item(1).CenterPoint());
  EXPECT_TRUE(m_frame->commands.empty());
  EXPECT_TRUE(Pressed(3));

  // Lifts the button and lets the bar take the mouse again, but the remembered index survives
  // until the next move. The move below is what clears it before the following click.
  m_bar.ResetPopupButton();
  EXPECT_FALSE(Pressed(3));
  EXPECT_FALSE(m_bar.IsPopupToolBarOpen());
  EXPECT_EQ(m_bar.GetPressedButton(), 3) << "kept until the next move over the bar";
  m_driver.MouseMove(m_bar, Item(1).CenterPoint());
  EXPECT_EQ(m_bar.GetPressedButton(), -1);
  m_driver.Click(m_bar, Item(1).CenterPoint());
  EXPECT_EQ(m_frame->commands, std::vector<UINT>{kCmdNew});
}

TEST_F(ToolBarEasy, PlainCommandsKeepTheFrameworksOwnDropDown) {
  // A plain drop-down button tells the frame through TBN_DROPDOWN and never
  // opens the image column.
  m_bar.AddPlainCommand(kCmdArrange);
  m_driver.Click(m_bar, Arrow());
  // The notification names the command, so 33295 is expected here and not the button index 0.
  EXPECT_EQ(m_frame->dropDowns, std::vector<int>{static_cast<int>(kCmdArrange)});
  EXPECT_FALSE(m_bar.IsDropDownOpen());
  // The bar's own press tracking did not start: no pressed index, no prompt and no button left
  // down.
  EXPECT_EQ(m_bar.GetPressedButton(), -1);
  EXPECT_TRUE(m_frame->prompts.empty());
  EXPECT_FALSE(Pressed(0));
}

TEST_F(ToolBarEasy, TheViewSetsTheFaceOfTheCurrentChoiceUnlessAPressIsUnderWay) {
  // The arguments are the command, the button's index and the image's index in that button's
  // strip. Image 3 of the choice strip has colour 4 + 3 = 7.
  m_bar.SetDropDownImage(kChoices[3], 0, 3);
  EXPECT_EQ(m_bar.GetItemID(0), kChoices[3]);
  EXPECT_EQ(Face(0), strips::ImageColour(4 + 3));
  // The command alone is compared, so asking for image 1 under the command the button already
  // carries leaves image 3 showing.
  m_bar.SetDropDownImage(kChoices[3], 0, 1);
  EXPECT_EQ(Face(0), strips::ImageColour(4 + 3)) << "the same command changes nothing";

  // The image follows from the command's position in the list given to SetDropDownCommands:
  // kChoices[1] is at position 1, which shows colour 5. A command outside that list returns false
  // and leaves the button as it was.
  EXPECT_TRUE(m_bar.SelectDropDownCommand(kChoices[1]));
  EXPECT_EQ(m_bar.GetItemID(0), kChoices[1]);
  EXPECT_EQ(Face(0), strips::ImageColour(4 + 1));
  EXPECT_FALSE(m_bar.SelectDropDownCommand(kCmdOther));
  EXPECT_EQ(m_bar.GetItemID(0), kChoices[1]);

  // The press is on button 1 and not on the drop-down button, which shows that a press anywhere on
  // the bar holds the change back.
  m_driver.MouseDown(m_bar, Item(1).CenterPoint());
  m_bar.SetDropDownImage(kChoices[0], 0, 0);
  EXPECT_EQ(m_bar.GetItemID(0), kChoices[1]) << "not while a button is pressed";
  m_driver.MouseUp(m_bar, Item(1).CenterPoint());
  m_bar.SetDropDownImage(kChoices[0], 0, 0);
  EXPECT_EQ(m_bar.GetItemID(0), kChoices[0]);
  EXPECT_EQ(Face(0), strips::ImageColour(4));
}

TEST_F(ToolBarEasy, AComboBoxIsCentredInItsSlotAndKeepsItsSize) {
  // For a combo box the height asked for includes the dropped-down list, so the closed window
  // comes out much lower than 150.
  CWnd* combo = m_bar.InsertControl(RUNTIME_CLASS(CComboBox), "", CRect(0, 0, 150, 150), 2, kComboId,
                                    CBS_DROPDOWNLIST | WS_VSCROLL);
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->IsKindOf(RUNTIME_CLASS(CComboBox)));
  UINT id = 0;
  UINT style = 0;
  int width = 0;
  // The separator at index 2 has become the control's slot: it keeps the separator style but takes
  // the control's id and width.
  m_bar.GetButtonInfo(2, id, style, width);
  EXPECT_EQ(id, kComboId);
  EXPECT_EQ(style, TBBS_SEPARATOR);
  EXPECT_EQ(width, 150);
  const CRect slot = Item(2);
  const CRect placed = ControlRect(*combo);
  EXPECT_EQ(placed.left, slot.left);
  // A combo box is centred as if it were 18 high, whatever height was asked for. In a slot 22 high
  // that puts it (22 - 18) / 2 = 2 pixels below the top.
  EXPECT_EQ(placed.top, slot.top + (slot.Height() - 18) / 2);
  EXPECT_EQ(placed.Width(), 150);
  EXPECT_LT(placed.Height(), 150) << "the list is not part of the window";
  EXPECT_TRUE(combo->IsWindowVisible());
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(combo->SendMessage(WM_GETFONT)), m_bar.GetControlFont().GetSafeHandle());
  EXPECT_EQ(Item(3).left, slot.right) << "the buttons after the slot move along";

  CWnd* custom = m_bar.InsertControl(RUNTIME_CLASS(CCustomControl), "", CRect(0, 0, 40, 10), 4, 903, 0);
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(custom->IsKindOf(RUNTIME_CLASS(CCustomControl)));
  // For this class the height asked for, 10, is what gets centred.
  EXPECT_EQ(ControlRect(*custom).top, Item(4).top + (Item(4).Height() - 10) / 2);

  // A class that cannot be made leaves a separator of the width asked for.
  EXPECT_EQ(m_bar.InsertControl(RUNTIME_CLASS(CToolBarEasy), "", CRect(0, 0, 70, 18), 5, 904, 0), nullptr);
  m_bar.GetButtonInfo(5, id, style, width);
  EXPECT_EQ(style, TBBS_SEPARATOR);
  EXPECT_EQ(width, 70);
  // Only the two controls that were made are kept; the failed one left its slot but no entry.
  EXPECT_EQ(m_bar.GetControls().size(), 2u);
}

TEST_F(ToolBarEasy, AWrappedLayoutNeverEndsARowAtASlotAndMovesTheControlsWithTheirSlots) {
  CWnd* combo = m_bar.InsertControl(RUNTIME_CLASS(CComboBox), "", CRect(0, 0, 100, 150), 2, kComboId,
                                    CBS_DROPDOWNLIST);
  CWnd* edit = m_bar.InsertControl(RUNTIME_CLASS(CEdit), "", CRect(0, 0, 60, 18), 4, kEditId, WS_BORDER);
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(edit, nullptr);
  // Measures each control from the top left of its own slot. Equal offsets before and after a
  // layout mean the controls moved exactly as far as their slots did.
  auto offsets = [&] {
    return std::vector<CSize>{ControlRect(*combo).TopLeft() - Item(2).TopLeft(),
                               ControlRect(*edit).TopLeft() - Item(4).TopLeft()};
  };
  const std::vector<CSize> inSlots = offsets();
  const int editTop = ControlRect(*edit).top;

  // Narrow enough that a plain layout would end rows at both slots.
  const int length = 2 + 35 + 23 + 100 + 2;
  // The width is 2 + 35 + 23 + 100 + 2 = 162: the borders, the arrow button, the plain button and
  // the combo's slot. LM_COMMIT makes the bar store the wrapping, which the checks below read
  // back.
  const CSize size = m_bar.CalcDynamicLayout(length, LM_HORZ | LM_COMMIT);
  int rows = 1;
  for (int i = 0; i < m_bar.GetCount(); ++i) {
    const bool wrapped = (m_bar.GetButtonStyle(i) & TBBS_WRAPPED) != 0;
    if (i == 2 || i == 4) EXPECT_FALSE(wrapped) << "slot " << i;
    // A wrap on the last button starts no further row, so it isn't counted.
    rows += wrapped && i + 1 < m_bar.GetCount() ? 1 : 0;
  }
  // The rows are buttons 0 and 1, then 2 and 3, then 4 and 5, with the wraps after 1 and 3.
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(size.cy, Item(5).bottom + 2);
  EXPECT_LT(Item(0).top, Item(2).top);
  EXPECT_LT(Item(2).top, Item(4).top);
  EXPECT_EQ(Item(3).top, Item(2).top) << "the button after the combo shares its row";
  EXPECT_EQ(offsets(), inSlots);
  EXPECT_GT(ControlRect(*edit).top, editTop);
  // A length of -1 gives no width of its own; LM_MRUWIDTH brings back the width committed last,
  // and with it the same size.
  EXPECT_EQ(m_bar.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH), size);

  // Docked again, one row, and the controls come back with their slots.
  const CSize docked = m_bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
  EXPECT_EQ(docked.cy, Item(0).bottom + 2);
  EXPECT_EQ(Item(4).top, Item(0).top);
  EXPECT_EQ(offsets(), inSlots);
  EXPECT_EQ(ControlRect(*edit).top, editTop);
}

class ToolBarEasyEdit : public ToolBarEasy {
 protected:
  // Runs after the base fixture's constructor, so the bar is ready. ASSERT works here, unlike in a
  // constructor, and stops the test before a null edit field is used. The field needs the focus
  // for the key tests.
  void SetUp() override {
    m_edit = static_cast<CEdit*>(
        m_bar.InsertControl(RUNTIME_CLASS(CEdit), "", CRect(0, 0, 60, 18), 4, kEditId, WS_BORDER | ES_AUTOHSCROLL));
    ASSERT_NE(m_edit, nullptr);
    m_edit->SetWindowText("abc");
    m_edit->SetFocus();
  }
  CString Text() {
    CString text;
    m_edit->GetWindowText(text);
    return text;
  }
  CEdit* m_edit = nullptr;
};

TEST_F(ToolBarEasyEdit, BackspaceDeletesTheCharacterBeforeTheCaretAndNothingAtTheStart) {
  struct Case {
    int start;
    int end;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "abc"},  // swallowed at the start
      {3, 3, "ab"},   // the last of three characters
      {1, 1, "bc"},
      {0, 2, "c"},  // a selection goes
  };
  for (const Case& c : cases) {
    // Each case starts from the full text again, since the key press before it changed the field.
    m_edit->SetWindowText("abc");
    m_edit->SetSel(c.start, c.end);
    m_driver.PressKey(*m_edit, VK_BACK);
    EXPECT_STREQ(Text(), c.text) << c.start << "-" << c.end;
  }
  // A double-byte character before the caret goes whole.
  const UINT codePage = GetACP();
  // The code page holds for the whole process, so it is saved first and put back below. Under 932
  // the bytes 82 and A0 form one character. The caret at byte 3 is behind both, and one Backspace
  // has to remove the pair.
  SetProcessAnsiCodePage(932);
  m_edit->SetWindowText("a\x82\xA0");
  m_edit->SetSel(3, 3);
  m_driver.PressKey(*m_edit, VK_BACK);
  EXPECT_STREQ(Text(), "a");
  SetProcessAnsiCodePage(codePage);

  m_edit->SetWindowText("abc");
  m_edit->SetSel(3, 3);
  m_driver.PressKey(*m_edit, VK_LEFT);
  // The caret goes from 3 to 2 and Delete takes the "c" after it, which shows that these keys
  // still reach the edit control.
  m_driver.PressKey(*m_edit, VK_DELETE);
  EXPECT_STREQ(Text(), "ab");
  EXPECT_EQ(m_frame->editDone, 0);
}

TEST_F(ToolBarEasyEdit, TabAndEnterPostTheEditDoneMessageToTheMainWindow) {
  m_driver.PressKey(*m_edit, VK_TAB);
  m_driver.PressKey(*m_edit, VK_RETURN);
  // The message is posted and not sent, so the frame counts it only once the queue has been run.
  m_driver.Pump();
  EXPECT_EQ(m_frame->editDone, 2);
  EXPECT_STREQ(Text(), "abc");
  EXPECT_EQ(CWnd::GetFocus(), m_edit) << "Tab does not move on by itself";
}

}  // namespace
