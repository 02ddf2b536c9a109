// Where the points a snap may land on lie, member by member of a page's
// root group. A move's drag step snaps up to nine points per moved object,
// and each snap asked every member of the page for its nearest vertex,
// frame, connection points and outline: the index lets the snaps of a drag
// ask only the members near each point. It is kept from one pointer move
// to the next, and built again once the page edit stamp moved on.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CDoublePoint.h"
#include "core/CheckedAgainstWalk.h"

class CMapObject;
class CPlexarView;

class CSnapCandidateIndex : public CCheckedAgainstWalk<CSnapCandidateIndex> {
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
    // The drawing's snap setting, by which the outlines' snap areas widen.
    double snapSettings = 0.0;

    bool operator==(const Offers& other) const;
  };

  // Bounds every point each member of root can offer, as the members
  // stand now. A member that takes part in a drag offers nothing while it
  // does, and leaving the drag moves the stamp on: it is left out. One
  // with a part below it in a drag is always asked, as that part moves
  // without a batch.
  void Build(CMapObject* root, const Offers& offers);
  bool IsBuiltFor(const CMapObject* root, const Offers& offers) const;

  // The members that may offer a point within reach of a page point,
  // nearest first: each with a bound no greater than the squared distance,
  // worked out as SnapPoint does, of any point it may offer (0 where the
  // points are not bounded). Members come in order of bound, then of
  // place, each once; those that can offer no point within the reach are
  // left out. Reach (a squared distance) must be finite. A walk of the
  // members that keeps the nearest point, the earlier on a tie, can stop
  // at the first member whose bound and place come after its best.
  class Nearest {
   public:
    Nearest(const CSnapCandidateIndex& index, const CDoublePoint& point, double reach);
    bool Next(int& member, double& bound);

   private:
    struct Item {
      double bound;
      int member;
      // A node of the tree of point rectangles, or -1 for a member.
      int node;
    };
    static bool After(const Item& a, const Item& b);
    void Push(const Item& item);
    void Open(int node);

    const CSnapCandidateIndex& m_Index;
    CDoublePoint m_Point;
    double m_Reach;
    std::vector<Item> m_Heap;
  };

  // The index SnapPoint in view asks for root's members under offers, built
  // here when it is not current: while a drag runs (dragging) or a run of
  // snaps is in progress in the view. Null where the walk of every member
  // answers.
  static const CSnapCandidateIndex* For(const CPlexarView* view, CMapObject* root, const Offers& offers,
                                        bool dragging);

  // With the check against the walk on (for tests), the kept index answers
  // every snap, built whenever it is not current, and each answer is
  // checked against the walk of every member (SnapPoint reports the
  // outcome).

 private:
  friend class CSnapCandidateScope;

  // A page rectangle; left above right holds nothing.
  struct Area {
    double left;
    double right;
    double top;
    double bottom;
  };
  // A rectangle holding points a member may offer; where filter is not -1,
  // only while the point lies in m_Filters[filter] (the snap area its
  // outline answers in).
  struct Entry {
    Area area;
    int member;
    int filter;
  };
  // A tree over the rectangles: each node bounds those below it and knows the
  // first member among them. A leaf's entries are entries[first] up to
  // first + count; an inner node's children are the next node and the
  // node second.
  struct Node {
    Area box;
    int minMember;
    int first;
    int count;
    int second;
  };
  struct Tree {
    std::vector<Entry> entries;
    std::vector<Node> nodes;
    void Build();
    int BuildNode(int first, int count);
  };

  const CMapObject* m_pRoot = nullptr;
  int m_MemberCount = 0;
  Offers m_Offers;
  bool m_Built = false;
  std::uint64_t m_Stamp = 0;
  Tree m_Points;
  std::vector<Area> m_Filters;
  // Members whose points are not bounded (a shape's outline, a member with
  // a part in a drag): asked every time.
  std::vector<int> m_Unbounded;
  // Which query last gave each member, so that it is given once.
  mutable std::vector<std::uint32_t> m_Given;
  mutable std::uint32_t m_Query = 0;
};

// A run of snaps with no edit of the page between them (the snaps of one
// drag step): while it lives, the view's snaps share one index, also where
// no drag runs and inside an open batch, where the kept index is not
// trusted and the run's own one answers.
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
