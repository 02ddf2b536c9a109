// Where the points a snap may land on lie, member by member of a page's
// root group. A move's drag step snaps up to nine points per moved object,
// and each snap asked every member of the page for its nearest vertex,
// frame, connection points and outline: the index lets a run of snaps
// with no edit between them ask only the members near each point.
#pragma once

#include <vector>

#include "core/CDoublePoint.h"

class CMapObject;
class CPlexarView;

class CSnapCandidateIndex {
 public:
  // Which points SnapPoint offers of a root member; an index holds for one
  // set of offers.
  struct Offers {
    bool vertices = false;
    bool frame = false;
    bool connectionPoints = false;
    bool middlesAndCentre = false;
    // Every connection point, edge middle and centre below the member.
    bool snapPoints = false;
    bool outline = false;

    bool operator==(const Offers& other) const;
  };

  // Bounds every point each member of root can offer, as the members
  // stand now.
  void Build(CMapObject* root, const Offers& offers);
  bool IsBuiltFor(const CMapObject* root, const Offers& offers) const;

  // Appends, in member order, the index of every member that may offer a
  // point whose squared distance from point, worked out as SnapPoint does,
  // is tolerance2 or less; tolerance2 must be finite.
  void MembersNear(const CDoublePoint& point, double tolerance2, std::vector<int>& members) const;

  // The index of the run of snaps in progress in view; null when none is,
  // and then the view asks every member.
  static CSnapCandidateIndex* ActiveFor(const CPlexarView* view);

 private:
  friend class CSnapCandidateScope;

  // A page rectangle; left above right holds nothing.
  struct Area {
    double left;
    double right;
    double top;
    double bottom;
  };
  struct Entry {
    Area area;
    int member;
    // Whether the area is where the point must lie for the member's outline
    // to offer one (a shape's outline, unbounded, lies everywhere), rather
    // than where some of its points lie.
    bool isArea;
  };

  const CMapObject* m_pRoot = nullptr;
  int m_MemberCount = 0;
  Offers m_Offers;
  bool m_Built = false;
  std::vector<Entry> m_Entries;
};

// A run of snaps with no edit of the page between them: while it lives,
// the view's snaps share one index, built at the first of them.
class CSnapCandidateScope {
 public:
  explicit CSnapCandidateScope(const CPlexarView& view);
  ~CSnapCandidateScope();
  CSnapCandidateScope(const CSnapCandidateScope&) = delete;
  CSnapCandidateScope& operator=(const CSnapCandidateScope&) = delete;

 private:
  const CPlexarView* m_pPreviousView;
  CSnapCandidateIndex* m_pPrevious;
  CSnapCandidateIndex m_Index;
};
