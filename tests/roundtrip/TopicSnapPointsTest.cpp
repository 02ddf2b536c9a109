// A topic offers a snap the points of its box, where its handles are
// drawn, and never those of its group's frame: that is the box its master
// was made in, left where its branch leaves the parent. The kept snap
// index answers these snaps as the walk of every member does.
#include <gtest/gtest.h>

#include <cstring>

#include "core/CDrawing.h"
#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"
#include "view/snapping/SnapCandidateIndex.h"

namespace {

using round_trip::Session;

TEST(TopicSnapPoints, ATopicOffersItsBoxNotItsMastersFrame) {
  round_trip::MapWindow window(treepaths::BranchesFolder().c_str());
  ASSERT_TRUE(window.Ready());
  Session session(window);
  session.Kinds() = round_trip::DefaultStepKinds();
  ASSERT_FALSE(session.Play({{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}}).Failed());
  CPlexarView* view = session.View();
  CMapObject* topic = session.Pick(0, true);
  ASSERT_NE(topic, nullptr);
  ASSERT_TRUE(topic->IsIntactTopic());
  session.Document()->m_Drawing.SnapSettings = 10.0;

  CDoubleRect box;
  topic->GetBranchGeometry(box);
  const CDoublePoint rightTop = topic->GetHandlePoint(6, nullptr);
  ASSERT_GE(topic->m_ShapePoints.GetSize(), 8);
  CDoublePoint frameCorner;
  topic->LocalToWorld(&frameCorner, CDoublePoint(topic->m_ShapePoints.GetAt(4).X, topic->m_ShapePoints.GetAt(4).Y));
  ASSERT_GT(std::fabs(frameCorner.x - rightTop.x) + std::fabs(frameCorner.y - rightTop.y), 100.0)
      << "the master's frame lies apart from the box";
  const double middle = (box.top + box.bottom) / 2;

  constexpr int kOutline = 3;
  constexpr int kHandles = 5;
  const struct {
    const char* name;
    int option;
    CDoublePoint near;
    bool snaps;
    CDoublePoint onto;
  } cases[] = {
      {"beside the box's right top handle", kHandles, {rightTop.x + 3, rightTop.y + 2}, true, rightTop},
      {"beside the frame's corner", kHandles, {frameCorner.x + 3, frameCorner.y + 2}, false, frameCorner},
      {"just outside the box's right edge", kOutline, {box.right + 4, middle}, true, {box.right, middle}},
  };
  CSnapCandidateIndex::ResetCheckCounts();
  CSnapCandidateIndex::SetCheckedAgainstWalk(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(view->m_snapOptions, 0, sizeof view->m_snapOptions);
    view->m_snapOptions[0] = 1;
    view->m_snapOptions[c.option] = 1;
    CDoublePoint point = c.near;
    const BYTE kind = view->SnapPoint(point);
    if (c.snaps) {
      EXPECT_NE(kind, 0);
      EXPECT_DOUBLE_EQ(point.x, c.onto.x);
      EXPECT_DOUBLE_EQ(point.y, c.onto.y);
    } else {
      EXPECT_FALSE(point.x == c.onto.x && point.y == c.onto.y);
    }
  }
  CSnapCandidateIndex::SetCheckedAgainstWalk(false);
  EXPECT_GT(CSnapCandidateIndex::CheckedAnswers(), 0);
  EXPECT_EQ(CSnapCandidateIndex::MismatchedAnswers(), 0);
  CSnapCandidateIndex::ResetCheckCounts();
  session.Close();
}

}  // namespace
