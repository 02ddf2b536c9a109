// For tests: a shortcut that spares a walk (a kept index, a memo) can be
// told to check each answer against the walk it spares, and counts how
// the answers came out. Each class that derives from it has counts of its
// own.
#pragma once

template <class Shortcut>
class CCheckedAgainstWalk {
 public:
  static void SetCheckedAgainstWalk(bool checked) { s_Checked = checked; }
  static bool CheckedAgainstWalk() { return s_Checked; }
  static void NoteCheckedAnswer(bool agreed) {
    ++s_Answers;
    if (!agreed) ++s_Mismatches;
  }
  static long CheckedAnswers() { return s_Answers; }
  static long MismatchedAnswers() { return s_Mismatches; }
  static void ResetCheckCounts() {
    s_Answers = 0;
    s_Mismatches = 0;
  }

 private:
  static inline bool s_Checked = false;
  static inline long s_Answers = 0;
  static inline long s_Mismatches = 0;
};
