// Picking topics with the mouse while another topic is selected: every
// topic group carries the frame of the master it was cloned from, a box
// that is never drawn and stands where none of its parts are, so a press
// on a topic must find that topic whatever the selected topic's frame runs
// through; a press on a box's frame still moves the box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CPageContext.h"
#include "core/ToolsAndDragModes.h"
#include "platform/ui/Input.h"
#include "tests/view/MapBuildSupport.h"
#include "tests/view/PaintingSupport.h"

namespace {

class TopicPicking : public map_build::MapBuildFixture {
 protected:
  void SetUp() override {
    MapBuildFixture::SetUp();
    if (HasFatalFailure()) return;
    SetClientSize(m_view, 1200, 900);
    // Half a pixel per page unit, the page's top-left at the client's.
    m_root = painting_support::ShowFirstPage(m_view, 1.25, 0, 0);
    m_view->m_snapOptions[0] = 0;
  }
  void TearDown() override {
    if (::GetCapture() == m_view->GetSafeHwnd()) ::ReleaseCapture();
    MapBuildFixture::TearDown();
  }

  CPoint Device(const CDoublePoint& page) { return CPoint(m_context->PageToDevicePoint(page)); }
  CDoublePoint Page(CPoint device) {
    CDoublePoint point(device.x, device.y);
    return m_context->DeviceToPagePoint(point);
  }
  // A device rectangle as text, for readable comparisons.
  static std::string Text(const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
  static CRect DeviceBounds(CMapObject* object) {
    RECT bounds;
    object->GetDeviceBounds(&bounds);
    return CRect(bounds);
  }
  std::vector<CMapObject*> Selected() {
    std::vector<CMapObject*> objects;
    const CSelectionList& list = *m_view->GetSelection();
    for (int i = 0; i < list.GetSize(); ++i) objects.push_back(list[i]->m_pObject);
    return objects;
  }
  // Lays the texts and the map out, as the window does after each command.
  void Settle() {
    LayOutTexts(m_root);
    m_context->SetPendingLayout(m_root);
    m_document->m_Drawing.GetPage(0)->ApplyPendingUpdates();
    m_document->RedrawAllViews(FALSE, FALSE);
    m_driver.Pump();
  }
  static void LayOutTexts(CMapObject* group) {
    for (int i = 0; i < group->GetMemberCount(); ++i) {
      group->GetMember(i)->LayoutText();
      LayOutTexts(group->GetMember(i));
    }
  }
  void Click(CPoint point) {
    Press(point);
    Up(point);
  }
  void Drag(CPoint from, CSize by) {
    Press(from);
    MoveTo(from + CSize(by.cx / 2, by.cy / 2));
    MoveTo(from + by);
    Up(from + by);
  }

  // A point of topic's text that lies on the band along the frame of the
  // other topic's group, where there is one; else the text's centre.
  CPoint OnTextAcrossFrameOf(CMapObject* topic, CMapObject* other) {
    CRect body = DeviceBounds(topic->GetTopicBody());
    body.DeflateRect(4, 4);
    const double width = other->m_Cells.Width.GetValue();
    const double height = other->m_Cells.Height.GetValue();
    double pixel = 1.0;
    const double band = m_context->DeviceToPageX(&pixel);
    for (int y = body.top; y < body.bottom; ++y) {
      for (int x = body.left; x < body.right; ++x) {
        CDoublePoint local;
        other->WorldToLocal(&local, Page(CPoint(x, y)));
        const bool insideX = local.x > -band && local.x < width + band;
        const bool insideY = local.y > -band && local.y < height + band;
        const bool nearX = std::abs(local.x) < band || std::abs(local.x - width) < band;
        const bool nearY = std::abs(local.y) < band || std::abs(local.y - height) < band;
        if (insideX && insideY && (nearX || nearY)) return CPoint(x, y);
      }
    }
    return body.CenterPoint();
  }
};

// Two main topics, the second selected, as Enter twice leaves them: a
// click on the first's text selects the first, a drag from it moves the
// first and leaves the second, a drag on the selected topic still moves
// it, and a click on empty page clears the selection.
TEST_F(TopicPicking, APressOnAnotherTopicsTextTakesThatTopicNotTheSelectedOne) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  Settle();
  CRect overlap;
  ASSERT_FALSE(overlap.IntersectRect(DeviceBounds(m_first->GetTopicBody()), DeviceBounds(m_second->GetTopicBody())))
      << "the two topics stand apart";
  const CPoint onFirst = OnTextAcrossFrameOf(m_first, m_second);
  const CDoublePoint onFirstPage = Page(onFirst);
  ASSERT_NE(m_first->HitTestBounds(&onFirstPage, 3), nullptr)
      << "the point lies on the first topic";

  Select({m_second});
  Click(onFirst);
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{m_first}) << "the click selected the topic under it";

  Select({m_second});
  const CRect firstBefore = DeviceBounds(m_first->GetTopicBody());
  const CRect secondBefore = DeviceBounds(m_second->GetTopicBody());
  const CSize by(0, -60);
  Drag(onFirst, by);
  CRect firstMoved = firstBefore;
  firstMoved.OffsetRect(by);
  EXPECT_EQ(Text(DeviceBounds(m_first->GetTopicBody())), Text(firstMoved)) << "the drag moved the topic it started on";
  EXPECT_EQ(Text(DeviceBounds(m_second->GetTopicBody())), Text(secondBefore)) << "the selected topic stayed";

  // The topic just dragged is selected; dragging it again moves it again.
  Select({m_first});
  const CRect firstNow = DeviceBounds(m_first->GetTopicBody());
  Drag(firstNow.CenterPoint(), CSize(40, 0));
  CRect firstAgain = firstNow;
  firstAgain.OffsetRect(40, 0);
  EXPECT_EQ(Text(DeviceBounds(m_first->GetTopicBody())), Text(firstAgain));

  Click(CPoint(1180, 880));
  EXPECT_TRUE(Selected().empty()) << "a click on empty page clears the selection";
}

// Five main topics with three sub-topics each: clicking each topic in turn,
// from the one clicked before, at its text's centre and where the frame of
// the one before crosses its text, selects it every time.
TEST_F(TopicPicking, EveryTopicOfAMapIsTakenByAClickWhileItsNeighbourIsSelected) {
  // The map spreads left of and above its theme: all of it in the window.
  CShapeObject* theme = AddBox(1200, 800);
  std::vector<CMapObject*> topics;
  for (int main = 0; main < 5; ++main) {
    CMapObject* topic = m_ops->AddTopic(theme, 1);
    ASSERT_NE(topic, nullptr);
    topics.push_back(topic);
    for (int sub = 0; sub < 3; ++sub) {
      CMapObject* child = m_ops->AddTopic(topic, 1);
      ASSERT_NE(child, nullptr);
      topics.push_back(child);
    }
  }
  Settle();
  CMapObject* previous = topics.back();
  for (CMapObject* topic : topics) {
    const CPoint centre = DeviceBounds(topic->GetTopicBody()).CenterPoint();
    for (const CPoint& point : {centre, OnTextAcrossFrameOf(topic, previous)}) {
      Select({previous});
      Click(point);
      EXPECT_EQ(Selected(), std::vector<CMapObject*>{topic})
          << map_build::TextOf(topic) << " at " << point.x << "," << point.y << " from " << map_build::TextOf(previous);
    }
    previous = topic;
  }
}

// A selected box keeps its frame band: a press just outside its edge moves
// it.
TEST_F(TopicPicking, ABoxFrameBandStillMovesTheSelectedBox) {
  CShapeObject* box = AddBox(400, 400, 200, 100);
  box->RefreshGeometry();
  // Two pixels left of the left edge, between its handles.
  CDoublePoint edge;
  box->LocalToWorld(&edge, CDoublePoint(0, 25));
  const CPoint outside = Device(edge) - CSize(2, 0);

  Select({box});
  EXPECT_EQ(m_view->HitTestFocus(box, Page(outside)), 1);
  Press(outside);
  EXPECT_EQ(m_context->GetDragMode(), DragMovePending);
  EXPECT_EQ(m_view->m_pHitObject, box);
  Up(outside);
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{box});
}

}  // namespace
