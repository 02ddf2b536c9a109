// The undo list: depth and trimming, recording, position, nesting and the menu texts.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <memory>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "platform/shell/Resources.h"
#include "resources/resource.h"

namespace {

// Counts the records alive, so that a test sees which actions were destroyed.
class CountedRecord : public CUndoRecord {
 public:
  // The counter belongs to the test and is reached through a raw pointer, so it has to outlive
  // each record that counts in it. Construction adds one and destruction takes one away, which
  // makes the value the number of records still alive.
  explicit CountedRecord(int* alive) : m_Alive(alive) { ++*m_Alive; }
  ~CountedRecord() override { --*m_Alive; }

 private:
  int* m_Alive;
};

class UndoList : public ::testing::Test {
 protected:
  // The tests compare whole menu texts, whose names are looked up by string id, so the tables have
  // to be in place before a text is asked for. TearDown takes them out again so that they don't
  // carry over into the next test.
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }

  // Records the kinds so that the step lists them in the order given
  // (newest first) and commits it.
  int CommitKinds(std::initializer_list<int> newestFirst) {
    // The newest recorded action stands at index 0 of a step, so the kinds are recorded from the
    // back of the list. {13, 69} records 69 first and 13 second, which leaves 13 at index 0 and 69
    // at index 1.
    list.BeginStep();
    for (auto it = std::rbegin(newestFirst); it != std::rend(newestFirst); ++it)
      list.RecordAction(std::make_unique<CUndoAction>(*it, nullptr));
    // The result is 1 when the step was stored in the list and 0 when it was not, so callers can
    // assert on it directly.
    return list.CommitStep();
  }

  // A step that names itself by the string id tag, so that tests can tell
  // which committed step sits where.
  int CommitTagged(int tag) {
    // The tag travels as the string id of a step-name action, the sole action of the step. TagAt
    // reads it back as the id of the step's text, so the tag need not have a text in the tables.
    list.BeginStep();
    list.RecordAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, tag));
    return list.CommitStep();
  }

  // Gives the text id of the step at the index, which for a step from CommitTagged is its tag. The
  // result is unsigned, hence the unsigned literals in the comparisons.
  UINT TagAt(INT_PTR index) const { return list.GetStepTextId(index, TRUE); }

  // The test framework builds a new fixture object for each test, so this list starts out empty
  // with its default depth in every one of them.
  CUndoList list;
};

}  // namespace

// The position is the index of the step that the next undo would take, and -1 means that there is
// none. A new list therefore has position -1 and size 0, and both menu texts take their disabled
// form.
TEST_F(UndoList, StartsEmptyWithDefaultDepth) {
  EXPECT_EQ(list.GetUndoDepth(), 30);
  EXPECT_EQ(list.GetPosition(), -1);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_FALSE(list.IsRecording());
  EXPECT_EQ(list.GetOpenStep(), nullptr);
  EXPECT_EQ(list.GetUndoText(), "Can't Undo");
  EXPECT_EQ(list.GetRedoText(), "Can't Redo");
  // Moving or removing in an empty list is allowed: the moves answer null and the removal answers
  // 0, so a caller can test the result and need not check the size first.
  EXPECT_EQ(list.StepBack(), nullptr);
  EXPECT_EQ(list.StepForward(), nullptr);
  EXPECT_EQ(list.RemoveCurrentStep(), 0);
}

// The depth is clamped, not refused: what lies below 1 becomes 1 and what lies above 1000 becomes
// 1000. The extreme int values show that the clamping itself doesn't overflow.
TEST_F(UndoList, DepthIsBroughtIntoOneToThousand) {
  const struct {
    int given;
    int kept;
  } cases[] = {{INT_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {30, 30}, {1000, 1000}, {1001, 1000}, {INT_MAX, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    list.SetUndoDepth(c.given);
    EXPECT_EQ(list.GetUndoDepth(), c.kept);
  }
}

// With the default depth of 30 the 31st commit still answers 1, because the new step is kept and
// the oldest one makes room. Tag 1 goes, so index 0 holds tag 2, index 29 holds tag 31, and the
// position stays on the last step.
TEST_F(UndoList, CommitBeyondTheDepthDropsTheOldestStep) {
  for (int tag = 1; tag <= 31; ++tag) ASSERT_EQ(CommitTagged(tag), 1);
  EXPECT_EQ(list.GetSize(), 30);
  EXPECT_EQ(list.GetPosition(), 29);
  EXPECT_EQ(TagAt(0), 2u);
  EXPECT_EQ(TagAt(29), 31u);
}

// One commit can drop several steps. Ten steps and a new one make eleven; at depth 3 the tags 9,
// 10 and 11 remain, and the position has to follow the shift down to index 2.
TEST_F(UndoList, LoweredDepthTrimsTheListAtTheNextCommit) {
  for (int tag = 1; tag <= 10; ++tag) CommitTagged(tag);
  list.SetUndoDepth(3);
  ASSERT_EQ(CommitTagged(11), 1);
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.GetPosition(), 2);
  EXPECT_EQ(TagAt(0), 9u);
  EXPECT_EQ(TagAt(2), 11u);
  // Once trimmed, the list stays at the lowered depth: this commit pushes out one step and the
  // size is 3 again.
  CommitTagged(12);
  EXPECT_EQ(list.GetSize(), 3);
}

// At the lowest depth each commit replaces the step before it. The position must come out as 0,
// the index of the new step, although the list was already full.
TEST_F(UndoList, DepthOfOneKeepsOnlyTheNewestStep) {
  list.SetUndoDepth(1);
  CommitTagged(1);
  CommitTagged(2);
  EXPECT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list.GetPosition(), 0);
  EXPECT_EQ(TagAt(0), 2u);
}

TEST_F(UndoList, UndoAndRedoMoveThePosition) {
  for (int tag = 1; tag <= 3; ++tag) CommitTagged(tag);
  // The position stands on the last step after a commit, so there is nothing to redo. The failed
  // move must leave the position at 2.
  EXPECT_EQ(list.StepForward(), nullptr);
  EXPECT_EQ(list.GetPosition(), 2);

  // StepBack answers the step that was current before the move, which is the one to undo. From
  // position 2 it gives the step at 2 and leaves the position at 1; after the third call the
  // position is -1.
  EXPECT_EQ(list.StepBack(), list.GetAt(2));
  EXPECT_EQ(list.StepBack(), list.GetAt(1));
  EXPECT_EQ(list.StepBack(), list.GetAt(0));
  EXPECT_EQ(list.GetPosition(), -1);
  EXPECT_EQ(list.GetCurrentStep(), nullptr);
  // A further undo at the start answers null and keeps -1. If it went on counting down, a later
  // StepForward would no longer land on step 0.
  EXPECT_EQ(list.StepBack(), nullptr);
  EXPECT_EQ(list.GetPosition(), -1);

  // StepForward works the other way round: it moves first and answers the step it lands on, the
  // one to redo. From -1 that is the step at index 0.
  EXPECT_EQ(list.StepForward(), list.GetAt(0));
  EXPECT_EQ(list.GetPosition(), 0);
  EXPECT_EQ(list.GetCurrentStep(), list.GetAt(0));
}

// Five steps with two undone leave position 2, with tags 4 and 5 ahead of it. The commit drops
// those two before it adds tag 6, so the tags are 1, 2, 3, 6 and the position is 3.
TEST_F(UndoList, CommitAfterUndoDropsTheRedoSteps) {
  for (int tag = 1; tag <= 5; ++tag) CommitTagged(tag);
  list.StepBack();
  list.StepBack();
  ASSERT_EQ(list.GetPosition(), 2);
  ASSERT_EQ(CommitTagged(6), 1);
  EXPECT_EQ(list.GetSize(), 4);
  EXPECT_EQ(list.GetPosition(), 3);
  EXPECT_EQ(TagAt(2), 3u);
  EXPECT_EQ(TagAt(3), 6u);
  EXPECT_EQ(list.GetRedoText(), "Can't Redo");
}

// Position -1 is the edge case of dropping the redo steps: both stored steps lie ahead of it, so
// the new step becomes index 0 of a list of one.
TEST_F(UndoList, CommitAfterUndoingEverythingStartsAfresh) {
  CommitTagged(1);
  CommitTagged(2);
  list.StepBack();
  list.StepBack();
  CommitTagged(3);
  EXPECT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list.GetPosition(), 0);
  EXPECT_EQ(TagAt(0), 3u);
}

// An empty step would give the user an Undo item that changes nothing. The commit therefore
// answers 0 and closes the step, and the undo text taken beforehand must still name the step of
// kind 13.
TEST_F(UndoList, StepWithoutActionsIsNotKept) {
  CommitKinds({13});
  const CString undoText = list.GetUndoText();
  list.BeginStep();
  EXPECT_EQ(list.CommitStep(), 0);
  EXPECT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list.GetOpenStep(), nullptr);
  EXPECT_FALSE(list.IsRecording());
  EXPECT_EQ(list.GetUndoText(), undoText);
}

// BeginStep hands out a plain pointer to the step that the list owns. It is good for looking at
// the step while it is open, and must not be used after DiscardStep.
TEST_F(UndoList, RecordingIsOnExactlyWhileAStepIsOpen) {
  CUndoStep* step = list.BeginStep();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(list.GetOpenStep(), step);
  EXPECT_TRUE(list.IsRecording());
  list.RecordAction(std::make_unique<CUndoAction>(13, nullptr));
  EXPECT_EQ(step->GetSize(), 1);

  list.DiscardStep();
  EXPECT_FALSE(list.IsRecording());
  EXPECT_EQ(list.GetOpenStep(), nullptr);
  // After a discard there is no open step, so a commit that still follows is harmless: it answers
  // 0 and stores nothing.
  EXPECT_EQ(list.CommitStep(), 0);
  EXPECT_EQ(list.GetSize(), 0);
}

// Three kinds recorded as 11, 12, 13 stand as 13, 12, 11. The naming of a step and the helper
// CommitKinds both depend on this order.
TEST_F(UndoList, ActionsStandNewestFirst) {
  CUndoStep* step = list.BeginStep();
  for (int kind : {11, 12, 13}) list.RecordAction(std::make_unique<CUndoAction>(kind, nullptr));
  ASSERT_EQ(step->GetSize(), 3);
  EXPECT_EQ(step->GetAt(0)->GetCode(), 13);
  EXPECT_EQ(step->GetAt(2)->GetCode(), 11);
  // An index past either end of the step answers null, so a caller can walk the actions without a
  // range check of its own.
  EXPECT_EQ(step->GetAt(3), nullptr);
  EXPECT_EQ(step->GetAt(-1), nullptr);
}

// RecordAction takes the action over even when no step is open to hold it. The counter is back at
// 0 right after the call, so the action and the record inside it were destroyed and not kept for a
// later step. The call doesn't open a step either.
TEST_F(UndoList, ActionWithoutOpenStepIsDestroyedAndNotStored) {
  int alive = 0;
  list.RecordAction(std::make_unique<CUndoAction>(106, nullptr, std::make_unique<CountedRecord>(&alive)));
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(list.IsRecording());
  EXPECT_EQ(list.GetOpenStep(), nullptr);
  EXPECT_EQ(list.CommitStep(), 0);
  EXPECT_EQ(list.GetSize(), 0);
}

TEST_F(UndoList, StepsDestroyTheirActionsWhenDropped) {
  // Declared outside the inner block because the records still count down when the list is
  // destroyed at the end of that block.
  int alive = 0;
  {
    CUndoList owner;
    for (int i = 0; i < 4; ++i) {
      owner.BeginStep();
      owner.RecordAction(std::make_unique<CUndoAction>(106, nullptr, std::make_unique<CountedRecord>(&alive)));
      owner.CommitStep();
    }
    // Two undos move the position from 3 to 1 but destroy nothing, since the steps at 2 and 3 can
    // still be redone.
    owner.StepBack();
    owner.StepBack();
    owner.BeginStep();
    owner.RecordAction(std::make_unique<CUndoAction>(106, nullptr, std::make_unique<CountedRecord>(&alive)));
    // Four stored records and the one in the open step make five: beginning a step and recording
    // into it doesn't touch the redo steps yet. The commit then drops two of them, which leaves
    // three.
    EXPECT_EQ(alive, 5);
    owner.CommitStep();
    EXPECT_EQ(alive, 3) << "the two redo steps go with their actions";
    owner.BeginStep();
    owner.RecordAction(std::make_unique<CUndoAction>(106, nullptr, std::make_unique<CountedRecord>(&alive)));
    // Three stored steps and one open step hold four records at this point. Clear destroys the
    // three and resets the position to -1, and recording goes on in the open step.
    owner.Clear();
    EXPECT_EQ(alive, 1) << "Clear leaves the open step";
    EXPECT_TRUE(owner.IsRecording());
    EXPECT_EQ(owner.GetPosition(), -1);
  }
  // The open step was neither committed nor discarded, so the list's own destruction has to free
  // it along with its action.
  EXPECT_EQ(alive, 0);
}

// Commands may call one another, and each brackets its work with BeginStep and CommitStep. A
// second BeginStep answers the step already open, so the inner work joins the outer step and the
// user undoes both at once.
TEST_F(UndoList, NestedStepKeepsTheOuterWork) {
  CUndoStep* outer = list.BeginStep();
  list.RecordAction(std::make_unique<CUndoAction>(69, nullptr));
  EXPECT_EQ(list.BeginStep(), outer);
  list.RecordAction(std::make_unique<CUndoAction>(75, nullptr));
  // The inner commit ends one nesting level and answers 0, as nothing was stored. If it closed the
  // step, the action of kind 13 below would find no open step and be lost.
  EXPECT_EQ(list.CommitStep(), 0);
  EXPECT_TRUE(list.IsRecording());
  EXPECT_EQ(list.GetOpenStep(), outer);
  list.RecordAction(std::make_unique<CUndoAction>(13, nullptr));
  // The second commit matches the outer BeginStep and stores one step with three actions, newest
  // first: 13, 75, 69.
  EXPECT_EQ(list.CommitStep(), 1);
  EXPECT_FALSE(list.IsRecording());
  ASSERT_EQ(list.GetSize(), 1);
  ASSERT_EQ(list.GetAt(0)->GetSize(), 3);
  EXPECT_EQ(list.GetAt(0)->GetAt(0)->GetCode(), 13);
  EXPECT_EQ(list.GetAt(0)->GetAt(2)->GetCode(), 69);
  // The next command opens a step of its own again.
  EXPECT_EQ(CommitKinds({91}), 1);
  EXPECT_EQ(list.GetSize(), 2);
}

// A discard doesn't count levels as a commit does: one call from the inner level drops the outer
// work too. The outer command's own commit then finds no step and answers 0.
TEST_F(UndoList, DiscardInsideANestedStepAbandonsTheWholeStep) {
  list.BeginStep();
  list.RecordAction(std::make_unique<CUndoAction>(69, nullptr));
  list.BeginStep();
  list.DiscardStep();
  EXPECT_FALSE(list.IsRecording());
  EXPECT_EQ(list.CommitStep(), 0);
  EXPECT_EQ(list.GetSize(), 0);
  // If the discard left the level count at 1, this commit would be taken for an inner one and
  // answer 0.
  EXPECT_EQ(CommitKinds({13}), 1) << "no nesting level is left behind";
}

// While commits are suspended, CommitStep answers 0 and the step keeps its actions. The refused
// call doesn't use up the nesting level, so a single commit after the suspension is lifted stores
// the step.
TEST_F(UndoList, SuspendedCommitLeavesTheStepOpen) {
  list.BeginStep();
  list.RecordAction(std::make_unique<CUndoAction>(13, nullptr));
  list.SetCommitSuspended(TRUE);
  EXPECT_EQ(list.CommitStep(), 0);
  EXPECT_TRUE(list.IsRecording());
  EXPECT_NE(list.GetOpenStep(), nullptr);
  EXPECT_EQ(list.GetSize(), 0);
  list.SetCommitSuspended(FALSE);
  EXPECT_EQ(list.CommitStep(), 1);
  EXPECT_EQ(list.GetSize(), 1);
}

// The position before the removal is steps - 1 - undos. With three steps and one undone it is 1;
// that step goes, the one from index 2 moves to 1, and the position stays 1. With none undone it
// is 2, which is past the end of the remaining two, so it falls to 1.
TEST_F(UndoList, RemoveCurrentStepKeepsThePositionInTheList) {
  const struct {
    int steps;
    int undos;  // before removing
    int countAfter;
    int positionAfter;
  } cases[] = {
      {3, 0, 2, 1},   // the last step: the position follows the end
      {3, 2, 2, 0},   // the first step: the position stays
      {3, 1, 2, 1},   // a middle step: the next one moves into its place
      {1, 0, 0, -1},  // the only step
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.steps << " steps, " << c.undos << " undone");
    CUndoList fresh;
    for (int i = 0; i < c.steps; ++i) {
      fresh.BeginStep();
      fresh.RecordAction(std::make_unique<CUndoAction>(13, nullptr));
      fresh.CommitStep();
    }
    for (int i = 0; i < c.undos; ++i) fresh.StepBack();
    EXPECT_EQ(fresh.RemoveCurrentStep(), 1);
    EXPECT_EQ(fresh.GetSize(), c.countAfter);
    EXPECT_EQ(fresh.GetPosition(), c.positionAfter);
  }
}

// The one step has been undone, so the position is -1 and no step is current. The step ahead of
// the position can still be redone and must not be removed in its place.
TEST_F(UndoList, RemoveCurrentStepWithNothingToUndo) {
  CommitKinds({13});
  list.StepBack();
  EXPECT_EQ(list.RemoveCurrentStep(), 0);
  EXPECT_EQ(list.GetSize(), 1);
}

// The name comes from a walk over the kinds, newest first, in which a kind may replace the name
// found so far. In {47, 13} the walk first takes Delete Object and then 13 replaces it with Size
// Object; in {47, 48} the first name stands. A kind of level 3 ends the walk, so in {13, 91, 2}
// the last kind has no say.
TEST_F(UndoList, MenuTextsNameTheStepByItsActionKinds) {
  const struct {
    std::initializer_list<int> kinds;  // newest first
    const char* undoName;
    const char* redoName;
  } cases[] = {
      {{13, 69}, "Size Object", "Size Object"},  // level 2 holds against level 1
      {{69, 13}, "Size Object", "Size Object"},
      {{13, 68}, "Double-Click Action", "Double-Click Action"},  // forced level 1
      {{47, 125}, "Edit Information", "Edit Information"},
      {{125, 47}, "Delete Object", "Add Object"},  // weak level 2 over level 1
      {{47, 69}, "Delete Object", "Add Object"},
      {{69, 47}, "Delete Object", "Add Object"},
      {{47, 48}, "Delete Object", "Add Object"},  // weak keeps the first level 2
      {{47, 13}, "Size Object", "Size Object"},   // strong replaces it
      {{69, 75}, "Fill Style", "Fill Style"},  // a later level 1 replaces a level 1
      {{106, 69}, "Line Style", "Line Style"},
      {{125, 69}, "Line Style", "Line Style"},
      {{13, 91, 2}, "Set Text", "Set Text"},  // level 3 names the step at once
      {{131, 91}, "Format Map", "Format Map"},
      {{2}, "Ungroup", "Group"},
      {{6}, "Delete Page", "Add Page"},
      {{132, 13}, "Detach Object From Branch", "Attach Object To Branch"},
      {{30}, "", "Add Control"},  // an empty entry: the name reads empty
      {{31}, "Add Control", ""},
      {{123}, "Reverse Ends", "Reverse Ends"},
      {{124}, "Edit Object", "Edit Object"},
      {{121}, "Remove HyperLink ", "Remove HyperLink "},
      {{138}, "Reorder Pages", "Reorder Pages"},  // cut at the line feed
      {{130}, "Arrange Map", "Arrange Map"},
      {{500, 1, 44}, "Move Object", "Move Object"},  // no kind of the table
  };
  for (const auto& c : cases) {
    // Reads the first kind for the trace, so a row needs at least one kind. An empty row would
    // also fail the commit check below, since an empty step is not stored.
    SCOPED_TRACE(testing::Message() << "first kind " << *c.kinds.begin() << ", " << c.kinds.size() << " kinds");
    CUndoList fresh;
    fresh.BeginStep();
    for (auto it = std::rbegin(c.kinds); it != std::rend(c.kinds); ++it)
      fresh.RecordAction(std::make_unique<CUndoAction>(*it, nullptr));
    ASSERT_EQ(fresh.CommitStep(), 1);
    EXPECT_EQ(fresh.GetUndoText(), CString("&Undo ") + c.undoName + "\tCtrl+Z");
    EXPECT_EQ(fresh.GetRedoText(), "Can't Redo");
    // The redo text names the step ahead of the position, so the step has to be undone before its
    // redo name can be seen. With a single step the undo text then falls back to Can't Undo.
    fresh.StepBack();
    EXPECT_EQ(fresh.GetUndoText(), "Can't Undo");
    EXPECT_EQ(fresh.GetRedoText(), CString("&Redo ") + c.redoName + "\tCtrl+Y");
  }
}

// Every action code of the document's vocabulary names a step of its own
// as the Undo and Redo items show it. A code without a name of its own
// leaves the list's default; an empty entry reads as nothing.
TEST_F(UndoList, EveryActionCodeNamesItsStep) {
  // Rows with this name show that a code without an entry still leaves a usable menu text. Code 42
  // has the same words written out, as there they are its own name.
  const char* none = "Move Object";
  // Both ends of the range are included, so one row can cover neighbouring codes with the same
  // names: {70, 74} runs five codes. Codes between the rows are not checked here.
  struct Names {
    int first;
    int last;
    const char* undoName;
    const char* redoName;
  };
  const Names table[] = {
      {2, 2, "Ungroup", "Group"},
      {3, 3, "Group", "Ungroup"},
      {5, 5, "Add Page", "Delete Page"},
      {6, 6, "Delete Page", "Add Page"},
      {11, 11, "Rotate Object", "Rotate Object"},
      {12, 12, "Modify Text Block", "Modify Text Block"},
      {13, 13, "Size Object", "Size Object"},
      {14, 14, "Modify Text Block", "Modify Text Block"},
      {15, 15, "Edit Figure(s)", "Edit Figure(s)"},
      {16, 17, none, none},
      {18, 18, "Size Object", "Size Object"},
      {19, 19, "Modify Connect", "Modify Connect"},
      {20, 23, "Edit Figure(s)", "Edit Figure(s)"},
      {26, 27, "Edit Figure(s)", "Edit Figure(s)"},
      {28, 29, "Add Connect", "Add Connect"},
      {30, 30, "", "Add Control"},
      {31, 31, "Add Control", ""},
      {32, 32, "", "Add Variable"},
      {33, 33, "Add Variable", ""},
      {34, 34, "", "Add Action"},
      {35, 35, "Add Action", ""},
      {36, 36, "Action", "Action"},
      {37, 37, "Set Pin", "Set Pin"},
      {38, 38, "Flip Horizontal", "Flip Horizontal"},
      {39, 39, "Flip Vertical", "Flip Vertical"},
      {42, 42, "Move Object", "Move Object"},
      {43, 43, "Modify Text Block", "Modify Text Block"},
      {45, 46, none, none},
      {47, 47, "Delete Object", "Add Object"},
      {48, 48, "Add Object", "Delete Object"},
      {49, 49, "Delete Object", "Add Object"},
      {50, 50, "Add Object", "Delete Object"},
      {65, 65, "Behaviour Properties", "Behaviour Properties"},
      {68, 68, "Double-Click Action", "Double-Click Action"},
      {69, 69, "Line Style", "Line Style"},
      {70, 74, "Line Properties", "Line Properties"},
      {75, 75, "Fill Style", "Fill Style"},
      {76, 78, "Fill Properties", "Fill Properties"},
      {79, 79, "Fill Style", "Fill Style"},
      {80, 80, "Fill Properties", "Fill Properties"},
      {81, 81, "Modify Text Properties", "Modify Text Properties"},
      {84, 88, none, none},
      {89, 90, "Modify Text Properties", "Modify Text Properties"},
      {91, 91, "Set Text", "Set Text"},
      {92, 104, "Modify Text Properties", "Modify Text Properties"},
      {106, 106, "Set Formula or Name", "Set Formula or Name"},
      {112, 112, "Modify Control", "Modify Control"},
      {113, 118, none, none},
      {120, 120, "Set Layer", "Set Layer"},
      {121, 121, "Remove HyperLink ", "Remove HyperLink "},
      {122, 122, "Edit HyperLink ", "Edit HyperLink "},
      {125, 125, "Edit Information", "Edit Information"},
      {130, 130, "Arrange Map", "Arrange Map"},
      {131, 131, "Format Map", "Format Map"},
      {132, 132, "Detach Object From Branch", "Attach Object To Branch"},
      {133, 133, "Attach Object To Branch", "Detach Object From Branch"},
      {134, 134, "Turn Into Central Theme", "Turn Into Central Theme"},
      {135, 135, "Insert Auto Numeration", "Insert Auto Numeration"},
      {136, 136, "Remove Auto Numeration", "Remove Auto Numeration"},
      {137, 137, "Branch Ordering", "Branch Ordering"},
      {138, 138, "Reorder Pages", "Reorder Pages"},
  };
  for (const Names& names : table) {
    for (int code = names.first; code <= names.last; ++code) {
      SCOPED_TRACE(code);
      // A list of its own for each code keeps the expected state simple: one step with one action,
      // so no other kind can influence the name.
      CUndoList fresh;
      fresh.BeginStep();
      fresh.RecordAction(std::make_unique<CUndoAction>(code, nullptr));
      ASSERT_EQ(fresh.CommitStep(), 1);
      EXPECT_EQ(fresh.GetUndoText(), CString("&Undo ") + names.undoName + "\tCtrl+Z");
      fresh.StepBack();
      EXPECT_EQ(fresh.GetRedoText(), CString("&Redo ") + names.redoName + "\tCtrl+Y");
    }
  }
}

// The names that operations give their steps through a step-name action.
TEST_F(UndoList, StepNameIdsHaveTheirTexts) {
  // The ids are written as plain numbers, so a change to the value behind a resource name shows up
  // here as a failing text.
  const struct {
    int id;
    const char* name;
  } cases[] = {
      {33305, "Add Branch"},
      {33307, "Add Symbol"},
      {33308, "Remove Symbol"},
      {33313, "Remove Symbols"},
      {33306, "Change Image"},
      {33309, "Add Text Note"},
      {33310, "Edit Text Note"},
      {33311, "Remove Text Note"},
      {33312, "Detach Branch"},
      {33304, "Arrange Map"},
      {34820, "Sort Branches"},
      {35203, "Move Branches To Previous Position"},
      {35204, "Move Branches To Next Position"},
      {35205, "Outdent Branches"},
      {35206, "Indent Branches"},
      {35213, "Move Branches"},
      {35162, "Change Branch Form"},
      {35207, "Insert Relationship"},
      {35237, "Branch Ordering"},
      {33116, "Send to Front"},
      {33118, "Send To Step Front"},
      {33119, "Send To Step Back"},
      {33117, "Send To Back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CUndoList fresh;
    fresh.BeginStep();
    // The third argument is the string id. Undo and redo use the same text for it, unlike the
    // paired kinds such as 47, whose two names differ.
    fresh.RecordAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, c.id));
    ASSERT_EQ(fresh.CommitStep(), 1);
    EXPECT_EQ(fresh.GetUndoText(), CString("&Undo ") + c.name + "\tCtrl+Z");
    fresh.StepBack();
    EXPECT_EQ(fresh.GetRedoText(), CString("&Redo ") + c.name + "\tCtrl+Y");
  }
}

// A step-name action takes part in the same walk as the other kinds. The rows with an empty name
// show that an id without a text still decides: the name is empty and doesn't fall back to Size
// Object from kind 13.
TEST_F(UndoList, StepNameActionCarriesItsStringId) {
  const struct {
    int id;
    const char* undoText;
  } cases[] = {
      {IDS_ADD_TEXT_NOTE, "&Undo Add Text Note\tCtrl+Z"},
      {IDS_EDIT_TEXT_NOTE, "&Undo Edit Text Note\tCtrl+Z"},
      {IDS_ARRANGE_MAP, "&Undo Arrange Map\tCtrl+Z"},
      {0, "&Undo \tCtrl+Z"},
      {39999, "&Undo \tCtrl+Z"},  // no text: the name is empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CUndoList fresh;
    fresh.BeginStep();
    // Recorded in this order the actions stand as 91, step name, 13, so the step-name action lies
    // between one kind that outranks it and one that it outranks.
    fresh.RecordAction(std::make_unique<CUndoAction>(13, nullptr));
    fresh.RecordAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, c.id));
    fresh.RecordAction(std::make_unique<CUndoAction>(91, nullptr));
    ASSERT_EQ(fresh.CommitStep(), 1);
    // The set-text action recorded last stands first and names the step.
    EXPECT_EQ(fresh.GetUndoText(), "&Undo Set Text\tCtrl+Z");
    // Replacing by null leaves an empty place at index 0 and destroys the old action, as the
    // returned pointer isn't kept. The naming passes over the empty place and comes to the
    // step-name action next.
    fresh.GetAt(0)->ReplaceAt(0, nullptr);
    EXPECT_EQ(fresh.GetUndoText(), c.undoText);
  }
}

// Ownership goes both ways through the smart pointers: the step takes the new action and the
// caller gets the old one, which stays alive for as long as the caller holds it.
TEST_F(UndoList, ReplacingAnActionHandsBackTheOldOne) {
  CUndoStep* step = list.BeginStep();
  list.RecordAction(std::make_unique<CUndoAction>(38, nullptr));
  std::unique_ptr<CUndoAction> old = step->ReplaceAt(0, std::make_unique<CUndoAction>(39, nullptr));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->GetCode(), 38);
  EXPECT_EQ(step->GetAt(0)->GetCode(), 39);
  // The step has one action, so index 1 is outside it. The given action comes back to the caller
  // and is not appended, which is why the size stays 1.
  std::unique_ptr<CUndoAction> outside = step->ReplaceAt(1, std::make_unique<CUndoAction>(11, nullptr));
  ASSERT_NE(outside, nullptr) << "an index outside the step keeps nothing";
  EXPECT_EQ(outside->GetCode(), 11);
  EXPECT_EQ(step->GetSize(), 1);
}
