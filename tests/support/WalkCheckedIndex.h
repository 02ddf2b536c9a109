// An index kept in place of a walk, checked against the walk over the maps
// the round-trip seeds make: while the check is on, the index answers each
// question both ways and counts the answers and the disagreements.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"

namespace walk_checked {

// The counters of one index.
struct Counters {
  void (*setChecked)(bool);
  void (*reset)();
  long (*mismatched)();
  long (*checked)();
};

template <typename Index>
Counters CountersOf() {
  return {&Index::SetCheckedAgainstWalk, &Index::ResetCheckCounts, &Index::MismatchedAnswers,
          &Index::CheckedAnswers};
}

// Plays the seeds (edits, undos, saves and reopens) into one map window
// with the check on: no answer may disagree after any seed, and some must
// have been asked, or the check proved nothing; asked says why they are.
inline void ExpectAnswersAsTheWalk(const Counters& index, std::initializer_list<std::uint32_t> seeds,
                                   const char* asked) {
  round_trip::MapWindow window(treepaths::BranchesFolder().c_str());
  ASSERT_TRUE(window.Ready());
  window.m_PicturePath = treepaths::TestData() + "/gdi/dash-gradient.png";
  round_trip::Session session(window);
  session.Kinds() = round_trip::DefaultStepKinds();
  struct On {
    const Counters& index;
    explicit On(const Counters& i) : index(i) {
      index.reset();
      index.setChecked(true);
    }
    ~On() {
      index.setChecked(false);
      index.reset();
    }
  } on(index);
  for (std::uint32_t seed : seeds) {
    session.Run(round_trip::Generate(session.Kinds(), seed, 24));
    EXPECT_EQ(index.mismatched(), 0) << "seed " << seed;
  }
  EXPECT_GT(index.checked(), 0) << asked;
}

}  // namespace walk_checked
