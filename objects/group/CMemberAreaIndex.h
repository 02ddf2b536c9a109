// CMemberAreaIndex: which members of a large group a repaint of part of
// the page may draw, found through a uniform grid over the members' extents
// instead of a bounds test of every member, so that a repaint costs what
// its area holds and not what the page holds.
//
// The grid is exact in the one way that matters: every member whose paint
// can reach an area is among those it answers. It may answer a few more
// (members that moved since the grid was built are found at their old
// place too); each still tests itself as it draws. It learns of changes
// from the group: a change of the member list (any at all) builds the grid
// again at the next question, and a member whose extent changed (its own,
// or for a member group any of its members') is placed again by itself.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CDoubleRect.h"

class CGroupObject;
class CMapObject;

class CMemberAreaIndex {
 public:
  // Groups with fewer members are walked whole: the grid would not pay.
  static constexpr int kMinimumMembers = 64;

  // Sets found to the indexes, ascending, of group's members whose paint
  // may reach area: at least every member a repaint of area would draw.
  // False, found unchanged, when area has a bound that is not a number.
  bool FindMembersMeeting(CGroupObject& group, const CDoubleRect& area, std::vector<int>& found);

  // member, listed in group, changed its extent or its members'.
  void NoteMemberChanged(const CGroupObject& group, const CMapObject* member);

  // For tests: each answer is checked against a walk of every member as
  // the repaint tests them (the area taken as the page context's repainted
  // area), and groups of any size answer through their grid.
  static void SetCheckedAgainstWalk(bool checked);
  static bool CheckedAgainstWalk();
  static long CheckedAnswers();
  static long MismatchedAnswers();
  static void ResetCheckCounts();

 private:
  // How the repaint judges a member: not drawn at all, only where extent
  // meets the repainted area, or always asked (kinds that draw beyond
  // their extent, extents that are not numbers or too large for the grid).
  enum class Judged { Never, ByExtent, Always };
  static Judged JudgeMember(CGroupObject& group, CMapObject* member, CDoubleRect& extent);

  void Rebuild(CGroupObject& group);
  void PlaceChanged(CGroupObject& group);
  // The cell range an extent (ordered) covers, clamped to the grid: the
  // edge cells reach to infinity, so that nothing falls outside.
  void CellRange(const CDoubleRect& extent, int& column1, int& column2, int& row1, int& row2) const;
  bool Visit(int index, std::vector<int>& found);
  // Whether a repaint of area would ask member's paint to go past its
  // bounds test: the walk's answer that a checked answer must hold.
  static bool WalkMayDraw(CMapObject* member, const CDoubleRect& area);

  // The member list's change count when the grid was built; the grid is
  // built again when it differs or when too many members moved since.
  std::uint64_t m_ListChanges = 0;
  bool m_Built = false;
  bool m_AllChanged = false;
  // Members (by index) whose extent changed since the last question.
  std::vector<int> m_Changed;

  double m_Left = 0.0;
  double m_Top = 0.0;
  double m_CellWidth = 1.0;
  double m_CellHeight = 1.0;
  int m_Columns = 1;
  int m_Rows = 1;
  // The members by cell: those of cell c are m_CellMembers[m_CellStart[c]]
  // up to m_CellStart[c + 1].
  std::vector<int> m_CellStart;
  std::vector<int> m_CellMembers;
  std::vector<int> m_Always;
  // Members placed again since the grid was built, judged on their own at
  // each question; m_MovedSlot gives each member's entry, or -1.
  struct CMoved {
    int index;
    Judged judged;
    CDoubleRect extent;
  };
  std::vector<CMoved> m_Moved;
  std::vector<int> m_MovedSlot;
  // The question each member was last answered in, so that a member in
  // several cells is answered once.
  std::vector<std::uint32_t> m_Seen;
  std::uint32_t m_Question = 0;
};
