// Lines glued to an object follow it when the object is moved with the
// pointer or the keys, and undo takes them back with it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "objects/connector/CConnectorObject.h"
#include "platform/ui/Input.h"
#include "tests/view/DrawingDragSupport.h"

namespace {

using drawing_drag::DrawingDragFixture;

class MoveGlue : public DrawingDragFixture {
 protected:
  // A box with, when asked, one connection point in the middle of its
  // left side.
  CShapeObject* Target(double x, double y, bool point) {
    CShapeObject* box = Box(x, y);
    if (point) {
      auto* row = new CConnectionPointRow;
      row->X.SetDouble(0);
      row->Y.SetDouble(box->m_Cells.Height.GetValue() / 2);
      box->AddConnectionPoint(row);
    }
    return box;
  }
  static CDoublePoint End(const CMapObject* line) {
    return CDoublePoint(line->PeekLineEnds().EndX.GetValue(), line->PeekLineEnds().EndY.GetValue());
  }
  static CDoublePoint PointOf(CMapObject* box) {
    const CConnectionPointRow* row = box->GetConnectionPoint(0);
    CDoublePoint page;
    box->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    return page;
  }
  // The end touches the box's frame: on its connection point, or on a
  // side when it is glued to the whole box.
  static bool OnFrame(CMapObject* box, const CDoublePoint& end) {
    CDoublePoint low;
    CDoublePoint high;
    box->GetBounds(low, high);
    constexpr double kReach = 0.5;
    return end.x >= low.x - kReach && end.x <= high.x + kReach && end.y >= low.y - kReach && end.y <= high.y + kReach;
  }
};

TEST_F(MoveGlue, AGluedEndFollowsItsTargetMovedByThePointerOrTheKeysAndUndoTakesItBack) {
  struct Case {
    const char* name;
    int tool;
    bool point;  // glued to a connection point; else to the whole box
    bool keys;   // moved by Shift+Down; else dragged with the pointer
  };
  const Case cases[] = {
      {"connector on a point, pointer", ToolConnector, true, false},
      {"line on a point, pointer", ToolDirectConnector, true, false},
      {"line on the whole box, pointer", ToolDirectConnector, false, false},
      {"line on a point, keys", ToolDirectConnector, true, true},
  };
  double y = 150;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    y += 250;
    Target(400, y, c.point);
    CShapeObject* to = Target(1200, y, c.point);
    m_context->m_Tool = c.tool;
    Drag({Device(300, y), Device(700, y + 20), Device(c.point ? 1100 : 1200, y)});
    CMapObject* line = m_root->GetMember(m_root->GetMemberCount() - 1);
    ASSERT_EQ(line->Is2D(), 0);
    ASSERT_EQ(line->m_pGluedEnd, to);
    ASSERT_EQ(line->m_ConnectTypeEnd, c.point ? 0 : 1);
    const CDoublePoint endBefore = End(line);
    const std::string before = Dump();
    const CDoublePoint boxBefore(to->m_Cells.OriginX.GetValue(), to->m_Cells.OriginY.GetValue());

    m_context->m_Tool = ToolSelect;
    m_view->ClearSelection(-1);
    if (c.keys) {
      m_view->AddToSelection(to, 1, 1);
      Hold(VK_SHIFT);
      for (int i = 0; i < 8; ++i) m_driver.KeyDown(Window(), VK_DOWN);
      m_driver.KeyUp(Window(), VK_DOWN);
      Let(VK_SHIFT);
    } else {
      // Pressed on the unselected box and dragged at once.
      Drag({Device(1200, y), Device(1240, y + 40), Device(1300, y + 120)});
    }
    ASSERT_GT(std::abs(to->m_Cells.OriginY.GetValue() - y), 10.0) << "the box moved";
    EXPECT_EQ(line->m_pGluedEnd, to);
    if (c.point) {
      EXPECT_NEAR(End(line).x, PointOf(to).x, 1e-6);
      EXPECT_NEAR(End(line).y, PointOf(to).y, 1e-6);
    } else {
      EXPECT_TRUE(OnFrame(to, End(line))) << End(line).x << "," << End(line).y;
    }
    const std::string after = Dump();
    const CDoublePoint endAfter = End(line);

    m_document->Undo();
    EXPECT_EQ(CDoublePoint(to->m_Cells.OriginX.GetValue(), to->m_Cells.OriginY.GetValue()), boxBefore);
    EXPECT_EQ(End(line), endBefore);
    m_document->Redo();
    EXPECT_EQ(End(line), endAfter);
    // A smart connector lays its route out afresh; a plain line is the
    // same object as before, row for row.
    if (c.tool == ToolDirectConnector) {
      m_document->Undo();
      EXPECT_EQ(Dump(), before);
      m_document->Redo();
      EXPECT_EQ(Dump(), after);
    }
    m_view->ClearSelection(-1);
  }
}

}  // namespace
