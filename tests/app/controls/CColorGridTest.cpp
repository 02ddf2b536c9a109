// The palette grid (its frames, the highlight colours, hover tracking and
// the selection) and the Choose Color dialog that ends at a click on a
// swatch.
#include <gtest/gtest.h>

#include <functional>

#include "app/controls/CChooseColorDialog.h"
#include "app/controls/CColorGrid.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/dialogs/CColorDialog.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"

namespace {

// The colour of the cells a test does not single out. It differs from its own highlight, so a
// frame around such a cell can be seen.
constexpr COLORREF kGrey = RGB(128, 128, 128);

// In the grid's client coordinates, as both TrackMouse and the driver's clicks take them.
CPoint Centre(int index) { return CColorGrid::GetSwatchRect(index).CenterPoint(); }

// Puts a real grid into a visible popup and checks it by the pixels it paints. The grid is
// declared after its parent and is therefore destroyed before it.
class ColorGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 100, 100, 320, 320, nullptr, nullptr));
  }
  // Colours and selection are set before the window exists, so its first painting already shows
  // them. Cells 17, 40 and 41 stand out from the grey: white, black and one with three different
  // channels.
  void MakeGrid(int selection) {
    for (COLORREF& colour : m_grid.m_Colors) colour = kGrey;
    m_grid.m_Colors[17] = RGB(255, 255, 255);
    m_grid.m_Colors[40] = RGB(0, 0, 0);
    m_grid.m_Colors[41] = RGB(10, 200, 230);
    m_grid.SetSelection(selection);
    ASSERT_TRUE(m_grid.Create(0, 0, &m_parent));
  }
  COLORREF Pixel(int x, int y) { return m_driver.Pixel(m_grid.m_hWnd, x, y); }
  // The two outline pixels and the inside of a swatch's top-left corner.
  void ExpectFrame(int index, COLORREF frame, COLORREF inside) {
    const CRect swatch = CColorGrid::GetSwatchRect(index);
    EXPECT_EQ(Pixel(swatch.left, swatch.top), frame) << index;
    EXPECT_EQ(Pixel(swatch.left + 1, swatch.top + 1), frame) << index;
    // Right and bottom lie just outside the rectangle, so the last pixel of the swatch is one
    // less.
    EXPECT_EQ(Pixel(swatch.right - 1, swatch.bottom - 1), frame) << index;
    EXPECT_EQ(Pixel(swatch.left + 2, swatch.top + 2), inside) << index;
  }

  UiTestDriver m_driver;
  CWnd m_parent;
  CColorGrid m_grid;
};

// A value outside -1 to 255 is ignored and the earlier selection stays: 256 and -2 both leave 5.
// The value -1 clears the selection and is also the state of a new grid.
TEST_F(ColorGrid, SelectionTakesOnlyMinusOneTo255) {
  EXPECT_EQ(m_grid.GetSelection(), -1);
  const struct {
    int set;
    int expected;
  } steps[] = {{5, 5}, {256, 5}, {-2, 5}, {255, 255}, {-1, -1}, {0, 0}};
  for (const auto& step : steps) {
    m_grid.SetSelection(step.set);
    EXPECT_EQ(m_grid.GetSelection(), step.expected) << step.set;
  }
}

TEST_F(ColorGrid, FramesLinesAndHighlightColours) {
  MakeGrid(17);
  CRect client;
  m_grid.GetClientRect(&client);
  // Sixteen cells of 18 pixels, 17 of swatch and 1 of line, make 288; four pixels of frame on
  // either side bring it to 296.
  EXPECT_EQ(client.Size(), CSize(296, 296));
  EXPECT_EQ(m_grid.GetDlgCtrlID(), 0xFFFF);
  // The four nested frames.
  EXPECT_EQ(Pixel(0, 0), RGB(223, 223, 223));
  EXPECT_EQ(Pixel(295, 295), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(1, 1), RGB(225, 225, 225));
  EXPECT_EQ(Pixel(294, 294), RGB(127, 127, 127));
  EXPECT_EQ(Pixel(2, 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(3, 3), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(292, 292), RGB(0, 0, 0));
  // The grid lines right of and below each swatch.
  EXPECT_EQ(Pixel(4 + 17, 10), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(10, 4 + 17), RGB(0, 0, 0));
  // The line right of the last column is at 4 + 270 + 17 = 291, the last pixel before the frame.
  EXPECT_EQ(Pixel(4 + 18 * 15 + 17, 4 + 18 * 15 + 5), RGB(0, 0, 0));

  // The selected white swatch and the hot first one are framed; a swatch
  // that is neither is plain.
  ExpectFrame(17, RGB(35, 35, 35), RGB(255, 255, 255));
  // The first cell is hot before the mouse has moved, so a new grid with a selection elsewhere
  // shows two frames.
  EXPECT_EQ(m_grid.GetHotIndex(), 0);
  ExpectFrame(0, CColorGrid::HighlightOf(kGrey), kGrey);
  ExpectFrame(40, RGB(0, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(CColorGrid::HighlightOf(RGB(0, 0, 0)), RGB(220, 220, 220));
  // Each channel is its distance from 220: 10 gives 210, 200 gives 20 and 230 gives 10. White
  // gives 35 in the same way.
  EXPECT_EQ(CColorGrid::HighlightOf(RGB(10, 200, 230)), RGB(210, 20, 10));
}

// Moving on must restore the cell left behind, except when that is the selected one, which keeps
// its frame whether or not it is hot.
TEST_F(ColorGrid, TheFrameFollowsTheMouseAndTheSelectionKeepsItsOwn) {
  MakeGrid(17);
  m_driver.Pump();
  m_grid.TrackMouse(Centre(40).x, Centre(40).y);
  EXPECT_EQ(m_grid.GetHotIndex(), 40);
  ExpectFrame(40, RGB(220, 220, 220), RGB(0, 0, 0));
  ExpectFrame(0, kGrey, kGrey);

  // Onto the selected cell and away again.
  m_grid.TrackMouse(Centre(17).x, Centre(17).y);
  ExpectFrame(40, RGB(0, 0, 0), RGB(0, 0, 0));
  m_grid.TrackMouse(Centre(41).x, Centre(41).y);
  EXPECT_EQ(m_grid.GetHotIndex(), 41);
  ExpectFrame(17, RGB(35, 35, 35), RGB(255, 255, 255));
  ExpectFrame(41, RGB(210, 20, 10), RGB(10, 200, 230));

  // The outer frame and beyond are not cells; a grid line belongs to the
  // cell on its left.
  for (const CPoint off : {CPoint(3, 50), CPoint(50, 2), CPoint(292, 50), CPoint(50, 300), CPoint(-1, -1)}) {
    m_grid.TrackMouse(off.x, off.y);
    EXPECT_EQ(m_grid.GetHotIndex(), 41) << off.x << "," << off.y;
  }
  m_grid.TrackMouse(4 + 17, 4);
  EXPECT_EQ(m_grid.GetHotIndex(), 0);
  // The outermost line still counts: (291 - 4) / 18 is 15 for column and row, and 15 * 16 + 15 is
  // 255.
  m_grid.TrackMouse(291, 291);
  EXPECT_EQ(m_grid.GetHotIndex(), 255);
}

// Counts the cells whose corner pixel is not their own colour. One is left, the hot cell; the
// first cell, hot at the start, must have lost its frame.
TEST_F(ColorGrid, NoSelectionFramesOnlyTheHotCell) {
  MakeGrid(-1);
  m_grid.TrackMouse(Centre(41).x, Centre(41).y);
  int framed = 0;
  for (int index = 0; index < CColorGrid::kCellCount; ++index) {
    const CRect swatch = CColorGrid::GetSwatchRect(index);
    framed += Pixel(swatch.left, swatch.top) != m_grid.m_Colors[index];
  }
  EXPECT_EQ(framed, 1);
}

// The system's colour dialog opens black for the parent, and only OK
// changes the hot swatch.
TEST_F(ColorGrid, EditingTheHotColourKeepsTheChoiceOnlyOnOk) {
  MakeGrid(17);
  m_grid.TrackMouse(Centre(41).x, Centre(41).y);
  // Cancel comes first, while cell 41 still has its original colour to be compared with.
  for (const INT_PTR answer : {INT_PTR{IDCANCEL}, INT_PTR{IDOK}}) {
    HWND owner = nullptr;
    COLORREF initial = CLR_INVALID;
    // The answer is arranged beforehand, because EditHotColor does not return until the dialog has
    // ended.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
      auto* dialog = static_cast<CColorDialog*>(CWnd::FromHandle(window));
      owner = ::GetWindow(window, GW_OWNER);
      initial = dialog->GetColor();
      dialog->SetCurrentColor(RGB(5, 6, 7));
      return answer;
    });
    m_grid.EditHotColor();
    EXPECT_EQ(owner, m_parent.m_hWnd);
    EXPECT_EQ(initial, RGB(0, 0, 0));
    EXPECT_EQ(m_grid.m_Colors[41], answer == IDOK ? RGB(5, 6, 7) : RGB(10, 200, 230)) << answer;
    EXPECT_EQ(m_grid.m_Colors[40], RGB(0, 0, 0));
  }
}

class ChooseColor : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
  }
  void TearDown() override {
    m_owner.DestroyWindow();
    AfxSetResourceTables(nullptr);
  }
  // Runs the dialog; `during` acts on the open dialog, which must then end
  // by itself.
  INT_PTR Run(CChooseColorDialog& dialog, const std::function<void(HWND)>& during) {
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
      m_driver.Pump();
      during(window);
      return 0;
    });
    return dialog.DoModal();
  }

  UiTestDriver m_driver;
  CWnd m_owner;
};

// The choice is passed on as the hot index; the selection given beforehand stays at 3. The mouse
// moves first because the hot cell follows the movement.
TEST_F(ChooseColor, AClickOnASwatchEndsWithTheHotIndex) {
  CChooseColorDialog dialog(&m_owner);
  dialog.GetGrid()->SetSelection(3);
  CRect window;
  CRect client;
  const INT_PTR result = Run(dialog, [&](HWND) {
    // Measured while the dialog is open, since its window is gone once DoModal returns.
    dialog.GetWindowRect(&window);
    dialog.GetClientRect(&client);
    const HWND grid = dialog.GetGrid()->m_hWnd;
    ASSERT_NE(grid, nullptr);
    m_driver.MouseMove(grid, Centre(37));
    m_driver.Click(grid, Centre(37));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.GetGrid()->GetHotIndex(), 37);
  EXPECT_EQ(dialog.GetGrid()->GetSelection(), 3);
  EXPECT_EQ(window.Width(), 300);
  EXPECT_GE(client.Width(), 296);
  EXPECT_GE(client.Height(), 296);
}

// The first two clicks hit the grid's left and lower frame, the third goes to the dialog itself.
// None may end it or move the hot cell, so Escape is what closes it, with IDCANCEL.
TEST_F(ChooseColor, ClicksOffTheSwatchesDoNotClose) {
  CChooseColorDialog dialog(&m_owner);
  bool stillOpen = false;
  const INT_PTR result = Run(dialog, [&](HWND window) {
    const HWND grid = dialog.GetGrid()->m_hWnd;
    m_driver.MouseMove(grid, Centre(20));
    m_driver.Click(grid, CPoint(2, 100));
    m_driver.Click(grid, CPoint(100, 293));
    m_driver.Click(window, CPoint(298, 100));
    m_driver.Pump();
    stillOpen = IsWindow(window) && IsWindowVisible(window);
    m_driver.PressKey(window, VK_ESCAPE);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dialog.GetGrid()->GetHotIndex(), 20);
}

}  // namespace
