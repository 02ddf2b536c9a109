// Which members of a page's root group a move drag's pointer may be over.
// Each pointer movement of a move drag looks for the topmost member under
// the pointer that is not dragged, and asked every member of the page; the
// index lets it ask only the members whose bounds lie near the pointer. It
// is kept from one pointer move to the next, and built again once the page
// edit stamp moved on.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CDoublePoint.h"
#include "core/CheckedAgainstWalk.h"

class CMapObject;

class CDropCandidateIndex : public CCheckedAgainstWalk<CDropCandidateIndex> {
 public:
  // The index for root's members as they stand now, built when it is not
  // current; null where only the walk of every member answers: while a
  // batch is open (cells are written before the batch reports them) or
  // while the page context hits everything in its hit rectangle.
  static const CDropCandidateIndex* For(CMapObject* root);

  // The members of the root that may take a hit of HitTestBounds at point,
  // by their place in the root, the last first. A member left out cannot
  // be hit there: it takes part in the drag, or the point lies outside its
  // bounds widened by the hit tolerance. Members whose hits are not bounded
  // so (a topic's note or link icon, kinds other than plain groups and
  // shapes) are always given.
  void Candidates(const CDoublePoint& point, std::vector<int>& members) const;

  // With the check against the walk on (for tests), each answer of the
  // index is checked against the walk of every member (FindDropTarget
  // reports the outcome).

 private:
  struct Area {
    double left;
    double right;
    double top;
    double bottom;
    bool Holds(const CDoublePoint& p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
  };
  struct Wide {
    Area area;
    int member;
  };

  void Build(CMapObject* root);
  bool IsCurrentFor(const CMapObject* root) const;
  // The column or row of the grid a coordinate falls in, clamped to it:
  // the same sums for a rectangle's sides and for a point, so that a point
  // inside a rectangle falls in one of its cells.
  int Column(double x) const;
  int Row(double y) const;

  const CMapObject* m_pRoot = nullptr;
  int m_MemberCount = 0;
  std::uint64_t m_Stamp = 0;
  int m_LinkCount = 0;
  bool m_Built = false;

  // A grid over the areas of the members that cover few of its cells; each
  // cell lists the members whose areas reach into it, the last first.
  Area m_Grid{};
  int m_Columns = 0;
  int m_Rows = 0;
  double m_ColumnsPerUnit = 0;
  double m_RowsPerUnit = 0;
  std::vector<int> m_CellStart;
  std::vector<int> m_CellMembers;
  // Members whose areas cover many cells, the last first.
  std::vector<Wide> m_Wide;
  // Members given for every point, the last first.
  std::vector<int> m_Always;
};
