// A map laid out by Arrange Map, or by the build of a map from an outline,
// is where a second Arrange Map in the same mode puts it: the second one
// moves no topic, in the same session and after a save and reopen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"

namespace {

// An outline of ten main topics, five sub-topics under each and leaves
// under those, 300 topics in all: a map large enough that its topics'
// boxes, summed down a side, show differences of 1e-8 in the sixth decimal
// the layout writes.
std::string ThreeLevelOutline() {
  constexpr int kMains = 10;
  constexpr int kSubs = 5;
  constexpr int kLeaves = 239;
  std::string text = "Central Topic";
  auto line = [&text](int depth, int number) {
    text += '\r';
    text.append(static_cast<size_t>(depth), '\t');
    text += "Topic " + std::to_string(number);
  };
  int leaf = kMains + kMains * kSubs;
  for (int m = 0; m < kMains; ++m) {
    line(1, m + 1);
    for (int s = 0; s < kSubs; ++s) {
      const int sub = m * kSubs + s;
      line(2, kMains + sub + 1);
      const int leaves = kLeaves / (kMains * kSubs) + (sub < kLeaves % (kMains * kSubs) ? 1 : 0);
      for (int k = 0; k < leaves; ++k) line(3, ++leaf);
    }
  }
  return text;
}

class ArrangeAgain : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.Ready());
    ASSERT_TRUE(session.Open());
    document = session.Document();
    view = session.View();
    // A new map's theme is the page's own, which the build copies.
    ASSERT_NE(view->FindOrMakeCentralTheme(TRUE), nullptr);
    view->BuildMapFromIndentedText(CString(ThreeLevelOutline().c_str()));
    window.Driver().Pump();
    int topics = 0;
    for (int i = 0; i < view->m_pRootGroup->GetMemberCount(); ++i)
      if (view->m_pRootGroup->GetMember(i)->IsBranchTopic()) ++topics;
    ASSERT_EQ(topics, 299);
  }
  void TearDown() override {
    session.Close();
    window.CloseAll();
  }

  void Arrange(CPlexarView* on, int mode) {
    on->SendMessage(WM_COMMAND, round_trip::command::FirstArrangeMode + static_cast<UINT>(mode), 0);
    window.Driver().Pump();
  }
  // The topic moves the document's last undo step records.
  static int MovesOfLastStep(CPlexarDoc* of) {
    const CUndoStep* step = of->m_Drawing.GetUndoList()->GetCurrentStep();
    int moves = 0;
    for (INT_PTR i = 0; step != nullptr && i < step->GetSize(); ++i)
      if (step->GetAt(i)->GetCode() == UndoMoveControlHandle) ++moves;
    return moves;
  }

  round_trip::MapWindow window{treepaths::BranchesFolder().c_str()};
  round_trip::Session session{window};
  CPlexarDoc* document = nullptr;
  CPlexarView* view = nullptr;
};

TEST_F(ArrangeAgain, ASecondArrangeInTheSameModeMovesNoTopicAlsoAfterAReopen) {
  // The built map is laid out radially with every branch on the left until
  // the layout turns half of them; Left and Right turn every branch to the
  // other side before the mode is arranged again.
  struct Case {
    const char* name;
    std::vector<int> modes;
  };
  const Case cases[] = {{"built, then radial", {0}}, {"left, then right twice", {1, 2, 2}},
                        {"right, then left twice", {2, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int mode : c.modes) Arrange(view, mode);
    EXPECT_EQ(MovesOfLastStep(document), 0);

    round_trip::ScratchFolder scratch;
    CPlexarDoc* reopened = window.OpenFile(round_trip::WriteFile(round_trip::NativeBytes(*document), scratch));
    ASSERT_NE(reopened, nullptr);
    POSITION position = reopened->GetFirstViewPosition();
    auto* reopenedView = dynamic_cast<CPlexarView*>(reopened->GetNextView(position));
    ASSERT_NE(reopenedView, nullptr);
    Arrange(reopenedView, c.modes.back());
    EXPECT_EQ(MovesOfLastStep(reopened), 0) << "after a save and reopen";
    reopened->OnCloseDocument();
    window.Driver().Pump();
  }
}

}  // namespace
