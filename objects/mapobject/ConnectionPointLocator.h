// Where a page's connection points lie while the page is bound, so that a
// line end looking for the point it lies on asks the few objects near it
// instead of walking the whole page once per end.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/CDoublePoint.h"

class CMapObject;
class CMapObjectArray;
class CPageContext;

class ConnectionPointLocator {
 public:
  // Indexes every object below top (and top itself) as it stands now.
  explicit ConnectionPointLocator(CMapObject* top);

  // The locator of the page bind in progress for top; null when none is,
  // and then the caller walks the page.
  static ConnectionPointLocator* ActiveFor(const CMapObject* top);

  // What top->FindConnectionPointAtDeep(page, target, dimension) answers,
  // with the same effect on target: the first object in the walk's order
  // (an object, then its members depth first) with a connection point on
  // page, skipping target and every group named by target.
  int FindConnectionPointAtDeep(const CDoublePoint& page, CMapObject*& target, int dimension);

  // What a walk of the top's own members answers, in order or from the
  // last: the first but self of the dimension with a connection point of
  // its own (not its members') on page, that point's index; -1, with
  // member null, when none has one.
  int FindOwnConnectionPointAmongMembers(const CDoublePoint& page, const CMapObject* self, int dimension,
                                         bool backwards, CMapObject*& member);

  // The top's member at index is being bound: until MemberBound, its
  // objects are asked directly, as binding changes them; then they are
  // indexed again as they now stand.
  void BindingMember(int index);
  void MemberBound(int index);

  // Binds group's members to the page in turn. A top group bound as a whole
  // page (placed null) has their line ends ask the points near them through
  // a locator instead of walking the page once per end.
  static void BindMembers(CMapObject* group, CPageContext* context, CMapObjectArray* placed);

  // Makes the locator the active one for its top while it lives.
  class Scope {
   public:
    explicit Scope(ConnectionPointLocator& locator);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ConnectionPointLocator* m_pPrevious;
  };

  // For tests: every answer is also asked of the walk, and the answers
  // that differ are counted.
  static void SetCheckedAgainstWalk(bool checked);
  static long CheckedAnswers();
  static long MismatchedAnswers();
  static void ResetCheckCounts();
  // For the placed objects' locator, which shares the check and its counts.
  static bool IsCheckedAgainstWalk();
  static void CountCheckedAnswer(bool agreed);

  // The grid both locators keep: the cell a page coordinate falls in (false
  // off every cell), a cell's key, and how far the match tolerance of
  // 0.000001 in an object's own frame reaches on the page.
  static constexpr double CellSide = 1.0;
  static bool CellOf(double value, std::int64_t& cell);
  static std::int64_t KeyOf(std::int64_t column, std::int64_t row);
  static double PageTolerance(const CMapObject& object);

 private:
  struct Entry {
    CMapObject* object;
    int order;
  };
  struct MemberRange {
    int begin;
    int end;
    CMapObject* member;
    // The cells its objects were entered in.
    std::vector<std::int64_t> keys;
  };
  int WalkAnswer(const CDoublePoint& page, CMapObject*& target, int dimension);
  int MembersWalkAnswer(const CDoublePoint& page, const CMapObject* self, int dimension, bool backwards,
                        CMapObject*& member) const;
  int MembersIndexedAnswer(const CDoublePoint& page, const CMapObject* self, int dimension, bool backwards,
                           CMapObject*& member);
  // The index of the top's member whose own entry has order, -1 for an
  // entry of an object below a member.
  int MemberWithOrder(int order) const;
  int IndexedAnswer(const CDoublePoint& page, CMapObject*& target, int dimension);
  // The entries that can have a point on page: those always asked, then
  // those entered in the cells around it; false for a point off every cell.
  bool EntriesNear(const CDoublePoint& page, std::vector<Entry>& entries) const;
  void IndexTree(CMapObject* object, int& order);
  void IndexObject(CMapObject* object, int order);
  void Unindex(MemberRange& range);
  static int CountTree(const CMapObject* object);

  CMapObject* m_pTop;
  std::unordered_map<std::int64_t, std::vector<Entry>> m_Cells;
  // Objects whose points cannot be placed in a cell (not finite, or a
  // frame so large that the match tolerance spans cells): always asked.
  std::vector<Entry> m_Always;
  std::vector<MemberRange> m_Members;
  int m_Binding = -1;
  std::vector<std::int64_t>* m_pKeys = nullptr;
  bool m_Valid = true;
};
