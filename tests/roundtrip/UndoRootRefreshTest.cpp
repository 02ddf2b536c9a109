// An undo refreshes only the page root's members that came back, and the
// root takes its bounds from the notes its members leave: the page must
// stand as a refresh of every object of the page would leave it.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "objects/mapobject/ExtentRect.h"
#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"

namespace {

// Every object's bounds and extent, the root's first, member by member.
std::vector<double> UndoRootRefreshState(CMapObject* object) {
  std::vector<double> state{object->m_BoundsCorner1.x, object->m_BoundsCorner1.y, object->m_BoundsCorner2.x,
                            object->m_BoundsCorner2.y, object->m_ExtentRect.left, object->m_ExtentRect.right,
                            object->m_ExtentRect.top,  object->m_ExtentRect.bottom};
  for (int i = 0; i < object->GetMemberCount(); ++i) {
    if (CMapObject* member = object->GetMember(i)) {
      const std::vector<double> inner = UndoRootRefreshState(member);
      state.insert(state.end(), inner.begin(), inner.end());
    }
  }
  return state;
}

std::string UndoRootRefreshFirstDifference(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    std::ostringstream out;
    out << "value " << i << " (object " << i / 8 << ", field " << i % 8 << "): " << a[i] << " against " << b[i];
    return out.str();
  }
  return "";
}

TEST(UndoRootRefresh, AnUndoneStepLeavesThePageAsAWalkOfEveryObjectWould) {
  round_trip::MapWindow window(treepaths::BranchesFolder().c_str());
  ASSERT_TRUE(window.Ready());
  window.m_PicturePath = treepaths::TestData() + "/gdi/dash-gradient.png";
  round_trip::Session session(window);
  session.Kinds() = round_trip::DefaultStepKinds();
  using round_trip::Steps;
  const Steps grown = {{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}, {"AddSubtopic", 1, 1},
                       {"AddSubtopic", 2, 2},  {"AddSibling", 3, 0},   {"Relationship", 1, 3}};
  std::vector<Steps> lists;
  for (const Steps& tail : std::vector<Steps>{
           {{"Delete", 2, 0}, {"Undo", 0, 0}},
           {{"DeleteSelection", 0, 1}, {"Undo", 0, 0}},
           {{"RemoveTopic", 1, 0}, {"Undo", 0, 0}, {"Redo", 0, 0}, {"Undo", 0, 0}},
           {{"AddMainTopic", 0, 1}, {"Undo", 0, 0}},
       }) {
    Steps steps = grown;
    steps.insert(steps.end(), tail.begin(), tail.end());
    lists.push_back(steps);
  }
  // Drawn lists bring the other kinds' undos.
  for (std::uint32_t seed : {7u, 19u, 41u}) lists.push_back(round_trip::Generate(session.Kinds(), seed, 20));

  for (const Steps& steps : lists) {
    const round_trip::Session::Failure played = session.Play(steps);
    ASSERT_FALSE(played.Failed()) << round_trip::Describe(steps);
    CGroupObject* root = session.Root();
    ASSERT_NE(root, nullptr);
    const std::vector<double> undone = UndoRootRefreshState(root);
    // What the undo once did: every object of the page refreshed.
    root->RefreshGeometry();
    root->UpdateHandleState();
    FitPageRootExtent(*root);
    EXPECT_EQ(UndoRootRefreshFirstDifference(UndoRootRefreshState(root), undone), "")
        << round_trip::Describe(steps);
    session.Close();
  }
}

}  // namespace
