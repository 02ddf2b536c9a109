// The drawing-tool commands: the tool each sets, the check marks, the tool
// kept before, the point selection and the connection points they show.
#include <gtest/gtest.h>

#include "core/CDrawing.h"
#include "core/ToolsAndDragModes.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "tests/view/SelectionHandlesSupport.h"

namespace {

using namespace handles_support;

struct ToolRow {
  UINT id;
  int tool;
  UINT key;  // the digit of its Ctrl accelerator; 0 when it has none
};

// Ten rows have a digit and four have none. The character doubles as the key code, since the
// virtual key codes of the digits equal their character codes.
constexpr ToolRow kTools[] = {
    {32774, ToolSelect, '1'},  {32778, ToolRotate, '2'},      {32777, ToolLine, '3'},
    {32787, ToolSector, '4'},  {32788, ToolArc, '5'},         {32789, ToolSpline, '6'},
    {32790, ToolRectangle, '7'}, {32791, ToolEllipse, '8'},   {32823, ToolConnector, '9'},
    {32824, ToolConnectionPoint, '0'}, {33158, ToolInsertVertex, 0}, {33027, ToolScrollHand, 0},
    {33214, ToolDirectConnector, 0}, {633, ToolRelationship, 0},
};

class ToolCommands : public HandlesScene {
 protected:
  void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }
  int Checked(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    // Set first, so that an update that does not answer shows.
    ui.SetCheck(2);
    ui.DoUpdate(m_view, FALSE);
    return ui.GetCheck();
  }
  // A box with one of its frame handles selected.
  TestBox* SelectBoxWithPoint() {
    TestBox* box = AddObject(m_root, 100, 100, 200, 120);
    // The box has to be selected first, because selected points are kept in the selection entry of
    // their object.
    m_view->AddToSelection(box, 1, 1);
    m_view->SelectPoint(0, 0, 1, box, 1);
    return box;
  }
  // Looks at the first selection entry alone, so something must be selected before the call.
  int SelectedPoints() { return m_view->GetSelection()->GetAt(0)->m_points.GetSize(); }
};

TEST_F(ToolCommands, EachCommandSetsItsToolKeepsThePreviousAndChecksOnlyItself) {
  // Starts from whatever tool the view opens with, then trails one row behind: after the Rotate
  // command the kept tool is ToolSelect, the row before it.
  int previous = m_context->m_Tool;
  for (const ToolRow& row : kTools) {
    Command(row.id);
    EXPECT_EQ(m_context->m_Tool, row.tool) << row.id;
    EXPECT_EQ(m_view->m_PreviousTool, previous) << row.id;
    previous = row.tool;
    // Asks for the state of the whole table after each command, so a check mark left on the former
    // tool is caught too.
    for (const ToolRow& other : kTools) EXPECT_EQ(Checked(other.id), other.id == row.id ? 1 : 0) << row.id << " " << other.id;
  }
}

TEST_F(ToolCommands, CtrlDigitsChooseTheTools) {
  const HWND view = m_view->GetSafeHwnd();
  m_view->SetFocus();
  // Ctrl stays down for the whole loop, and each digit is pressed and released under it.
  m_driver.KeyDown(view, VK_CONTROL);
  for (const ToolRow& row : kTools) {
    if (row.key == 0) continue;
    m_driver.PressKey(view, row.key);
    EXPECT_EQ(m_context->m_Tool, row.tool) << static_cast<char>(row.key);
  }
  m_driver.KeyUp(view, VK_CONTROL);
}

TEST_F(ToolCommands, ChoosingTheCurrentToolAgainStillClearsThePointsOnlyTheHandKeepsThem) {
  SelectBoxWithPoint();
  ASSERT_EQ(SelectedPoints(), 1);
  // The scroll hand: the selected point survives this switch, while the Select command below drops
  // it and ends point editing.
  Command(33027);
  EXPECT_EQ(SelectedPoints(), 1);
  Command(32774);
  EXPECT_EQ(SelectedPoints(), 0);
  EXPECT_EQ(m_view->m_bPointEdit, 0);
  EXPECT_EQ(m_view->m_PreviousTool, ToolScrollHand);

  m_view->SelectPoint(0, 0, 1, m_view->GetSelection()->GetAt(0)->m_pObject, 1);
  ASSERT_EQ(SelectedPoints(), 1);
  Command(32774);
  // The tool was ToolSelect already, so the command records it as its own predecessor instead of
  // returning early.
  EXPECT_EQ(m_view->m_PreviousTool, ToolSelect);
  EXPECT_EQ(SelectedPoints(), 0);
  // The selection itself stays.
  EXPECT_EQ(m_view->GetSelectionCount(), 1);
}

TEST_F(ToolCommands, ConnectionPointShowsHiddenConnectionPointsAndNothingHidesThemAgain) {
  CDrawing& drawing = m_document->m_Drawing;
  drawing.m_ShowConnectionPoints = 0;
  Command(32824);
  EXPECT_EQ(drawing.m_ShowConnectionPoints, 1);
  // A second use leaves the value at 1, so the command is no toggle.
  Command(32824);
  EXPECT_EQ(drawing.m_ShowConnectionPoints, 1);
  Command(32774);
  EXPECT_EQ(drawing.m_ShowConnectionPoints, 1);

  CCmdUI ui;
  ui.m_nID = 32824;
  // Disabled beforehand, so the item can come out enabled just if the update answers.
  ui.Enable(FALSE);
  ui.DoUpdate(m_view, FALSE);
  EXPECT_TRUE(ui.IsEnabled());
}

TEST_F(ToolCommands, AToolCommandEndsTextEditing) {
  auto* shape = AddObject<CShapeObject>(m_root, 100, 100);
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0));
  ASSERT_TRUE(m_view->IsEditingText());
  Command(32777);
  EXPECT_FALSE(m_view->IsEditingText());
}

TEST_F(ToolCommands, TheFourCommandsWithoutAToolDoNothingAndAreNeverChecked) {
  // Gives the tool a known value first, so a command that changed it would show. Checked starts
  // from 2, so its 0 means that the update did answer.
  Command(32789);
  for (UINT id = 1423; id <= 1426; ++id) {
    Command(id);
    EXPECT_EQ(m_context->m_Tool, ToolSpline) << id;
    EXPECT_EQ(Checked(id), 0) << id;
  }
}

}  // namespace
