// Connection tools and glue on maps grown from the real Branches masters
// and on plain boxes: the object a line starts from is found with the same
// hit boxes that framed it under the pointer, the Connection Point tool
// moves the point it showed the move cursor for, and a routed line glued
// to a moved central theme is drawn between its ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/CPageContext.h"
#include "core/ElementTypes.h"
#include "core/ToolsAndDragModes.h"
#include "geometry/CGeometryRow.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/ui/Input.h"
#include "tests/support/TreePaths.h"
#include "tests/view/MapBuildSupport.h"
#include "tests/view/PaintingSupport.h"

namespace {

class TopicGlue : public map_build::MapBuildFixture {
 protected:
  void SetUp() override {
    MapBuildFixture::SetUp();
    if (HasFatalFailure()) return;
    SetClientSize(m_view, 900, 700);
    // Half a pixel per page unit: a connection point's hit box reaches 4
    // pixels to each side.
    m_root = painting_support::ShowFirstPage(m_view, 1.25, 0, 0);
    m_view->m_snapOptions[0] = 0;
  }
  void TearDown() override {
    if (::GetCapture() == Window()) ::ReleaseCapture();
    m_context->m_Tool = ToolSelect;
    MapBuildFixture::TearDown();
  }

  HWND Window() { return m_view->GetSafeHwnd(); }
  CPoint Device(const CDoublePoint& page) { return CPoint(m_context->PageToDevicePoint(page)); }
  // Connection point index of object, on the page.
  static CDoublePoint PointOnPage(CMapObject* object, int index) {
    const CConnectionPointRow* row = object->GetConnectionPoint(index);
    CDoublePoint page;
    object->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    return page;
  }
  CPoint CentreOf(CMapObject* object) {
    RECT bounds;
    object->GetDeviceBounds(&bounds);
    return CRect(bounds).CenterPoint();
  }
};

// Presses a few pixels off a point, as a hand gives them.
const CSize kBeside(2, -1);

TEST_F(TopicGlue, ALineToolPressFindsItsStartObjectInsideTheHitBoxesOfItsPointsButNotOnATopicsBody) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  // A sub-topic gives the first topic the point its branches start from.
  ASSERT_NE(m_ops->AddTopic(m_first, 1), nullptr);
  ASSERT_GT(m_first->GetConnectionPointCount(), 0);
  CShapeObject* box = AddBox(1000, 900, 80, 40);
  m_view->ClearSelection(-1);

  struct Case {
    const char* name;
    CPoint press;
    CMapObject* start;
  };
  const Case cases[] = {
      {"beside a topic's connection point", Device(PointOnPage(m_first, 0)) + kBeside, m_first},
      {"beside a box's centre", Device(box->GetCentre(false)) + kBeside, box},
      // Topics hang on their parents by branches: their boxes are no glue
      // points, only their connection points are.
      {"on a leaf topic's body", CentreOf(m_second->GetTopicBody()), nullptr},
  };
  for (const int tool : {ToolConnector, ToolDirectConnector}) {
    m_context->m_Tool = tool;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (tool == ToolConnector ? ", Connector" : ", Direct Connector"));
      Press(c.press);
      EXPECT_EQ(m_context->GetDragMode(), DragCreatePending);
      EXPECT_EQ(m_view->m_pDragObjectB, c.start);
      Up(c.press);
      EXPECT_EQ(m_context->GetDragMode(), DragNone);
    }
  }

  // A connector drawn from the topic's point to the central theme is glued
  // to both.
  m_context->m_Tool = ToolConnector;
  const int members = m_root->GetMemberCount();
  const CPoint from = Device(PointOnPage(m_first, 0)) + kBeside;
  const CPoint to = CentreOf(m_theme);
  Press(from);
  MoveTo(from + CSize(20, 20));
  MoveTo(to);
  Up(to);
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  CMapObject* line = m_root->GetMember(members);
  EXPECT_EQ(line->m_pGluedBegin, m_first);
  EXPECT_EQ(line->m_pGluedEnd, m_theme);
}

TEST_F(TopicGlue, AConnectionPointToolPressBesideAPointMovesThatPointInsteadOfAddingOne) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CShapeObject* box = AddBox(1000, 900, 80, 40);
  CDoublePoint corner;
  box->LocalToWorld(&corner, CDoublePoint(60, 30));
  ASSERT_EQ(box->AddConnectionPointAt(corner), 0);
  m_view->ClearSelection(-1);
  m_context->m_Tool = ToolConnectionPoint;

  const CPoint at = Device(corner) + kBeside;
  Hover(at);
  ASSERT_EQ(m_view->m_pDragTarget, box) << "the hover offered the point for moving";
  Press(at);
  EXPECT_EQ(m_context->GetDragMode(), DragConnectionPointPending);
  EXPECT_EQ(m_view->m_pDragObjectB, box);
  EXPECT_EQ(box->GetConnectionPointCount(), 1) << "no second point beside the first";

  const CPoint to = at + CSize(-30, -20);
  MoveTo(at + CSize(-10, -10));
  MoveTo(to);
  Up(to);
  ASSERT_EQ(box->GetConnectionPointCount(), 1);
  const CPoint moved = Device(PointOnPage(box, 0));
  EXPECT_LE(std::abs(moved.x - to.x), 1);
  EXPECT_LE(std::abs(moved.y - to.y), 1);
}

}  // namespace

namespace {

// The map the program's own tests open: a central theme with three main
// topics, read from its file.
class ThreeTopicsMap : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    m_map = static_cast<CPlexarDoc*>(m_template->OpenDocumentFile((treepaths::TestData() + "/maps/three-topics.pxd").c_str()));
    ASSERT_NE(m_map, nullptr);
    m_mapView = ViewOf(m_map);
    ASSERT_NE(m_mapView, nullptr);
    SetClientSize(m_mapView, 1000, 700);
    m_driver.Pump();
    m_mapView->m_snapOptions[0] = 0;
    m_root = m_mapView->m_pRootGroup;
    ASSERT_NE(m_root, nullptr);
    for (int i = 0; i < m_root->GetMemberCount(); ++i) {
      CMapObject* member = m_root->GetMember(i);
      if (member->GetElementType() == element_type::CentralTheme) m_theme = member;
      if (map_build::TextOf(member) == "Release") m_release = member;
    }
    ASSERT_NE(m_theme, nullptr);
    ASSERT_NE(m_release, nullptr);
  }
  void TearDown() override {
    if (m_map != nullptr) m_map->OnCloseDocument();
    MapViewFixture::TearDown();
  }

  static CRect DeviceBounds(CMapObject* object) {
    RECT bounds;
    object->GetDeviceBounds(&bounds);
    return CRect(bounds);
  }
  void Drag(CPoint from, CPoint to) {
    Press(from, 0, m_mapView);
    MoveTo(from + CSize(5, -5), 0, m_mapView);
    MoveTo(to, 0, m_mapView);
    Up(to, 0, m_mapView);
  }


  CPlexarDoc* m_map = nullptr;
  CPlexarView* m_mapView = nullptr;
  CGroupObject* m_root = nullptr;
  CMapObject* m_theme = nullptr;
  CMapObject* m_release = nullptr;
};

// A routed connector from a topic to the central theme, glued to the
// theme: moving the theme carries the glued end along, and the route drawn
// still runs from the line's begin to its end rather than staying in the
// frame the line had before the end moved.
TEST_F(ThreeTopicsMap, AConnectorGluedToAMovedThemeIsRoutedBetweenItsEnds) {
  const int members = m_root->GetMemberCount();
  m_mapView->GetPageContext()->m_Tool = ToolConnector;
  Drag(DeviceBounds(m_release->GetTopicBody()).CenterPoint(), DeviceBounds(m_theme).CenterPoint());
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  CMapObject* line = m_root->GetMember(members);
  ASSERT_EQ(line->m_pGluedBegin, nullptr) << "a topic's body is no glue point";
  ASSERT_EQ(line->m_pGluedEnd, m_theme);

  m_mapView->GetPageContext()->m_Tool = ToolSelect;
  m_mapView->ClearSelection(-1);
  // The theme's top edge, clear of the line through its middle.
  const CRect theme = DeviceBounds(m_theme);
  const CPoint press(theme.left + theme.Width() / 4, theme.top + 1);
  const CDoublePoint centreBefore = m_theme->GetCentre(false);
  Drag(press, press + CSize(15, -100));
  const CDoublePoint centre = m_theme->GetCentre(false);
  ASSERT_GT(std::abs(centre.y - centreBefore.y), 100.0) << "the theme moved";

  EXPECT_EQ(line->m_pGluedEnd, m_theme);
  EXPECT_NEAR(line->PeekLineEnds().EndX.GetValue(), centre.x, 1e-6);
  EXPECT_NEAR(line->PeekLineEnds().EndY.GetValue(), centre.y, 1e-6);
  const int rows = line->GetGeometryRowCount(0);
  ASSERT_GE(rows, 2);
  auto rowOnPage = [line](int index) {
    const CGeometryRow* row = line->GetGeometryRow(0, index);
    CDoublePoint page;
    line->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    return page;
  };
  const struct {
    const char* name;
    CDoublePoint route;
    CDoublePoint end;
  } ends[] = {
      {"begin", rowOnPage(0), {line->PeekLineEnds().BeginX.GetValue(), line->PeekLineEnds().BeginY.GetValue()}},
      {"end", rowOnPage(rows - 1), {line->PeekLineEnds().EndX.GetValue(), line->PeekLineEnds().EndY.GetValue()}}};
  for (const auto& e : ends) {
    EXPECT_NEAR(e.route.x, e.end.x, 1e-6) << e.name;
    EXPECT_NEAR(e.route.y, e.end.y, 1e-6) << e.name;
  }
}

}  // namespace
