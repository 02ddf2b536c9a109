// The order of a topic's children by the places of their branches, the
// auto-number labels written in that order, and the arrow-key moves between
// topics and objects on a page.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using namespace topic_formulas;

namespace {
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;

// Where a topic's branch leaves its parent (P1) and reaches it (P2), on the
// page; false for an object without both control rows.
bool BranchEnds(const CMapObject* object, CDoublePoint& p1, CDoublePoint& p2) {
  if (object == nullptr || object->GetControlRowCount() < 2) return false;
  const CControlRow* first = object->GetControlRow(0);
  const CControlRow* second = object->GetControlRow(1);
  p1 = PageOf(object, first->X.GetValue(), first->Y.GetValue());
  p2 = PageOf(object, second->X.GetValue(), second->Y.GetValue());
  return true;
}

bool GoesRight(const CMapObject* object) {
  return object->GetControlRow(1)->X.GetValue() > object->GetControlRow(0)->X.GetValue();
}
bool GoesUp(const CMapObject* object) {
  return object->GetControlRow(1)->Y.GetValue() < object->GetControlRow(0)->Y.GetValue();
}

struct Entry {
  CMapObject* child;
  double y;
  // The entry's place in its list before the sort: equal ends keep it.
  std::size_t place = 0;
};

// Stable sort by the branch end's y: an entry goes before the first
// earlier one that is strictly lower on the page. A theme with thousands of
// children must not pay a scan of the sorted part per child: with numbers
// for ends, that is a sort by the end and then the old place. An end that
// is not a number compares with nothing, and where it stands then decides
// the order: such a list keeps the insertion the order was defined by.
void SortByY(std::vector<Entry>& list) {
  if (std::none_of(list.begin(), list.end(), [](const Entry& entry) { return std::isnan(entry.y); })) {
    for (std::size_t i = 0; i < list.size(); ++i) list[i].place = i;
    std::sort(list.begin(), list.end(),
              [](const Entry& a, const Entry& b) { return a.y < b.y || (a.y == b.y && a.place < b.place); });
    return;
  }
  for (std::size_t i = 1; i < list.size(); ++i) {
    const Entry entry = list[i];
    std::size_t at = 0;
    while (at < i && list[at].y <= entry.y) ++at;
    for (std::size_t k = i; k > at; --k) list[k] = list[k - 1];
    list[at] = entry;
  }
}

CDoubleRect BoxOf(CMapObject* object) {
  if (object->IsIntactTopic()) {
    CDoubleRect box;
    object->GetBranchGeometry(box);
    return box;
  }
  const CDoublePoint a = *object->GetBoundsCorner1();
  const CDoublePoint b = *object->GetBoundsCorner2();
  return CDoubleRect(a.x, b.x, a.y, b.y);
}

CDoublePoint BranchEndOf(const CMapObject* object) {
  const CControlRow* second = object->GetControlRow(1);
  return PageOf(object, second->X.GetValue(), second->Y.GetValue());
}

// The topic children that have a branch end, in list order.
std::vector<std::pair<CMapObject*, CDoublePoint>> ChildEnds(const CMapObjectArray& children, const CMapObject* skip) {
  std::vector<std::pair<CMapObject*, CDoublePoint>> ends;
  for (int i = 0; i < children.GetSize(); ++i) {
    CMapObject* child = children[i];
    if (child == nullptr || child == skip || child->GetControlRowCount() < 2) continue;
    ends.emplace_back(child, BranchEndOf(child));
  }
  return ends;
}

// The entry with the smallest score among those accepted; the earlier
// wins a tie.
template <class Accept, class Score>
CMapObject* Best(const std::vector<std::pair<CMapObject*, CDoublePoint>>& ends, Accept accept, Score score) {
  CMapObject* best = nullptr;
  double bestScore = std::numeric_limits<double>::infinity();
  for (const auto& [child, q] : ends) {
    if (!accept(q)) continue;
    const double s = score(q);
    if (best == nullptr || s < bestScore) {
      best = child;
      bestScore = s;
    }
  }
  return best;
}

CMapObject* TopicMove(CMapObject* self, int key, const CDoublePoint& p1, const CDoublePoint& p2) {
  CMapObject* parent = self->GetParent();
  CMapObject* parentOrSelf = parent != nullptr ? parent : self;
  const auto children = ChildEnds(self->ArrangeChildren(false), nullptr);
  auto smallestY = [](const CDoublePoint& q) { return q.y; };
  auto nearestY = [&](const CDoublePoint& q) { return std::fabs(p2.y - q.y); };
  switch (key) {
    case kLeft: {
      if (p1.x <= p2.x) return parentOrSelf;
      CMapObject* found = Best(children, [&](const CDoublePoint& q) { return q.x <= p2.x; }, smallestY);
      return found != nullptr ? found : self;
    }
    case kRight: {
      if (p2.x <= p1.x) return parentOrSelf;
      CMapObject* found = Best(children, [&](const CDoublePoint& q) { return q.x >= p2.x; }, smallestY);
      return found != nullptr ? found : self;
    }
    case kUp:
    case kDown: {
      const bool up = key == kUp;
      if (parent != nullptr) {
        auto siblings = ChildEnds(parent->ArrangeChildren(false), self);
        if (!parent->IsBranchTopic()) {
          std::erase_if(siblings, [&](const auto& entry) {
            const CDoublePoint& q = entry.second;
            return !((p2.x >= p1.x && q.x >= p1.x) || (p2.x <= p1.x && q.x <= p1.x));
          });
        }
        if (!siblings.empty()) {
          CMapObject* found =
              Best(siblings, [&](const CDoublePoint& q) { return up ? q.y <= p2.y : q.y >= p2.y; }, nearestY);
          if (found != nullptr) return found;
          // Wrap to the far end of the siblings.
          return Best(siblings, [](const CDoublePoint&) { return true; },
                      [&](const CDoublePoint& q) { return up ? -q.y : q.y; });
        }
        if (up ? p1.y <= p2.y : p2.y <= p1.y) return parent;
      }
      CMapObject* found =
          Best(children, [&](const CDoublePoint& q) { return up ? q.y <= p2.y : q.y >= p2.y; }, nearestY);
      return found != nullptr ? found : self;
    }
    default: return self;
  }
}

double Hypot(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// The distance of a box from R in the key's direction, or a negative value
// when the box does not lie that way.
double BoxDistance(int key, const CDoublePoint& r, const CDoubleRect& box) {
  constexpr double kWiden = 1e-8;
  if (r.x >= box.left - kWiden && r.x <= box.right + kWiden && r.y >= box.top - kWiden &&
      r.y <= box.bottom + kWiden) {
    switch (key) {
      case kLeft: return std::fabs(r.x - box.left);
      case kRight: return std::fabs(r.x - box.right);
      case kUp: return std::fabs(r.y - box.top);
      default: return std::fabs(r.y - box.bottom);
    }
  }
  auto toSide = [](double along, double low, double high, double across, double side) {
    if (along >= low && along <= high) return std::fabs(across - side);
    return Hypot(across - side, along - (along > high ? high : low));
  };
  switch (key) {
    case kLeft: return box.right <= r.x ? toSide(r.y, box.top, box.bottom, r.x, box.right) : -1;
    case kRight: return box.left >= r.x ? toSide(r.y, box.top, box.bottom, r.x, box.left) : -1;
    case kUp: return box.bottom <= r.y ? toSide(r.x, box.left, box.right, r.y, box.bottom) : -1;
    default: return box.top >= r.y ? toSide(r.x, box.left, box.right, r.y, box.top) : -1;
  }
}
}  // namespace

// ---- Branch order ----

CMapObjectArray& CMapObject::ArrangeChildren(bool reorder) {
  if (!reorder || m_Children.GetSize() < 2) return m_Children;
  // Children without both control rows (damaged ones from a file) keep
  // their order after the sorted ones.
  std::vector<Entry> lists[4];
  std::vector<CMapObject*> unsorted;
  const bool theme = GetElementType() == 1;
  for (int i = 0; i < m_Children.GetSize(); ++i) {
    CMapObject* child = m_Children[i];
    if (child == nullptr || child->GetControlRowCount() < 2) {
      unsorted.push_back(child);
      continue;
    }
    const int side = GoesRight(child) ? 2 : 0;
    const int list = theme ? side + (GoesUp(child) ? 0 : 1) : side;
    lists[list].push_back({child, BranchEndOf(child).y, 0});
  }
  for (auto& list : lists) SortByY(list);

  struct Part {
    int list;
    bool reversed;
  };
  std::vector<Part> order;
  if (!theme) {
    const bool selfGoesLeft = m_ControlRows.GetSize() >= 2 && m_ControlRows[0]->X.GetValue() > m_ControlRows[1]->X.GetValue();
    order = selfGoesLeft ? std::vector<Part>{{2, false}, {0, false}} : std::vector<Part>{{0, false}, {2, false}};
  } else {
    // A, B, C, D: left up, left down, right up, right down.
    constexpr int A = 0, B = 1, C = 2, D = 3;
    CDrawing* drawing = DrawingOf(this);
    switch (drawing != nullptr ? drawing->GetMainTopicOrder() : 0) {
      case 1: order = {{D, false}, {B, true}, {A, true}, {C, false}}; break;
      case 2: order = {{A, false}, {B, false}, {D, true}, {C, true}}; break;
      case 3: order = {{B, false}, {D, true}, {C, true}, {A, false}}; break;
      case 4: order = {{C, false}, {D, false}, {A, false}, {B, false}}; break;
      case 5: order = {{A, false}, {B, false}, {C, false}, {D, false}}; break;
      default: order = {{C, false}, {D, false}, {B, true}, {A, true}}; break;
    }
  }
  m_Children.RemoveAll();
  for (const Part& part : order) {
    const std::vector<Entry>& list = lists[part.list];
    if (part.reversed) {
      for (auto it = list.rbegin(); it != list.rend(); ++it) m_Children.Add(it->child);
    } else {
      for (const Entry& entry : list) m_Children.Add(entry.child);
    }
  }
  for (CMapObject* child : unsorted) m_Children.Add(child);
  return m_Children;
}

void CMapObject::ApplyAutoNumbering(IMapOperations* ops, int number, CString prefix) {
  if (ops == nullptr) return;
  // The walk keeps its own stack and visits each object once, so neither a
  // deep map nor a damaged tree can exhaust it.
  struct Step {
    CMapObject* object;
    int number;
    CString prefix;
  };
  std::vector<Step> pending{{this, number, prefix}};
  std::unordered_set<const CMapObject*> seen;
  while (!pending.empty()) {
    Step step = std::move(pending.back());
    pending.pop_back();
    CMapObject* object = step.object;
    if (object == nullptr || !seen.insert(object).second) continue;
    CString label;
    if (object->IsBranchTopic()) {
      if (step.prefix.IsEmpty())
        label.Format("%d", step.number);
      else
        label.Format("%s.%d", step.prefix.c_str(), step.number);
      object->SetAutoNumberMark(ops, label);
    }
    if (object->m_Children.GetSize() == 0) continue;
    CMapObjectArray& children = object->ArrangeChildren(true);
    for (int i = children.GetSize() - 1; i >= 0; --i) pending.push_back({children[i], i + 1, label});
  }
}

void CMapObject::RemoveAutoNumbering(IMapOperations* ops) {
  std::vector<CMapObject*> pending{this};
  std::unordered_set<const CMapObject*> seen;
  std::vector<CMapObject*> numbered;
  while (!pending.empty()) {
    CMapObject* object = pending.back();
    pending.pop_back();
    if (object == nullptr || !seen.insert(object).second) continue;
    if (object->IsBranchTopic()) numbered.push_back(object);
    if (object->m_Children.GetSize() == 0) continue;
    CMapObjectArray& children = object->ArrangeChildren(true);
    for (int i = children.GetSize() - 1; i >= 0; --i) pending.push_back(children[i]);
  }
  // The marks go in the reverse of the order numbering gives them, so that
  // the page's free ids (handed out most recently freed first) give each
  // topic's mark the id it had when the numbering is put back, as a redo
  // of taking it away does.
  for (auto it = numbered.rbegin(); it != numbered.rend(); ++it) (*it)->RemoveAutoNumberMark(ops);
}

// ---- Arrow keys ----

CMapObject* CMapObject::FindObjectInDirection(int key) {
  if (key < kLeft || key > kDown) return this;
  CMapObject* group = m_pGroup;
  if (group != nullptr && group->GetMemberCount() == 1 && group->GetMember(0) == this) return this;

  CDoublePoint p1;
  CDoublePoint p2;
  if (IsIntactTopic() && BranchEnds(this, p1, p2)) return TopicMove(this, key, p1, p2);

  const bool horizontalKey = key == kLeft || key == kRight;
  const bool guide = GetType() == 4;
  const bool horizontalGuide = guide && IsHorizontalGuide() != 0;
  CDoublePoint r;
  if (guide) {
    if (horizontalGuide == horizontalKey) return this;
    if (horizontalKey)
      r.x = m_Cells.OriginX.GetValue();
    else
      r.y = m_Cells.OriginY.GetValue();
  } else {
    const CDoubleRect box = BoxOf(this);
    switch (key) {
      case kLeft: r = CDoublePoint(box.left, (box.top + box.bottom) / 2); break;
      case kRight: r = CDoublePoint(box.right, (box.top + box.bottom) / 2); break;
      case kUp: r = CDoublePoint((box.left + box.right) / 2, box.top); break;
      default: r = CDoublePoint((box.left + box.right) / 2, box.bottom); break;
    }
  }

  if (GetElementType() == 1 && m_Children.GetSize() > 0) {
    const auto children = ChildEnds(m_Children, nullptr);
    CMapObject* found = nullptr;
    switch (key) {
      case kLeft:
        found = Best(children, [&](const CDoublePoint& q) { return q.x <= r.x; }, [](const CDoublePoint& q) { return q.y; });
        break;
      case kRight:
        found = Best(children, [&](const CDoublePoint& q) { return q.x >= r.x; }, [](const CDoublePoint& q) { return q.y; });
        break;
      default: {
        const bool up = key == kUp;
        found = Best(children, [&](const CDoublePoint& q) { return up ? q.y <= r.y : q.y >= r.y; },
                     [&](const CDoublePoint& q) { return Hypot(r.x - q.x, r.y - q.y); });
        break;
      }
    }
    if (found != nullptr) return found;
  }

  if (group == nullptr) return this;
  CMapObject* best = nullptr;
  double bestDistance = 0.0;
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    CMapObject* member = group->GetMember(i);
    if (member == nullptr || member == this) continue;
    if (member->m_LayerIndex != -1 && member->IsHidden(3) != 0) continue;
    double d = -1;
    if (member->GetType() == 4) {
      const bool memberHorizontal = member->IsHorizontalGuide() != 0;
      if (memberHorizontal == horizontalKey) continue;
      const double g = horizontalKey ? member->GetTransformCells()->OriginX.GetValue()
                                     : member->GetTransformCells()->OriginY.GetValue();
      switch (key) {
        case kLeft: d = g <= r.x ? std::fabs(r.x - g) : -1; break;
        case kRight: d = g >= r.x ? std::fabs(r.x - g) : -1; break;
        case kUp: d = g <= r.y ? std::fabs(r.y - g) : -1; break;
        default: d = g >= r.y ? std::fabs(r.y - g) : -1; break;
      }
    } else {
      const CDoubleRect box = BoxOf(member);
      CDoublePoint from = r;
      if (guide) {
        if (horizontalKey)
          from.y = (box.top + box.bottom) / 2;
        else
          from.x = (box.left + box.right) / 2;
      }
      d = BoxDistance(key, from, box);
    }
    if (d < 0) continue;
    if (best == nullptr || d < bestDistance) {
      best = member;
      bestDistance = d;
    }
  }
  return best != nullptr ? best : this;
}
