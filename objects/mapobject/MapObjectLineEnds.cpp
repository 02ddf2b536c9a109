// Gluing the ends of a line to the objects they lie on: which target, which
// connection point or the whole target, and the end moved onto it.
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/GroupFrame.h"

namespace {
constexpr int Relationship = 21;
constexpr int TwoD = 1;
constexpr int OneD = 0;

// One end of a line: its cells, its glue kind and its target.
struct LineEnd {
  CDoubleCell& x;
  CDoubleCell& y;
  CLinkCell& linkX;
  CLinkCell& linkY;
  int& kind;
  CMapObject*& target;
  CMapObject* otherTarget;
};

void MapObjectLineEndsSetUnlessGuarded(CCell& cell, double value) {
  if (!cell.HasState(CellUserFormula)) cell.SetDouble(value);
}

// The end takes the cells of the target's connection point; an index that
// is not one of the target's rows leaves the target without cells.
void TakeConnectionPoint(LineEnd& end, CMapObject* target, int index) {
  end.target = target;
  end.kind = 0;
  CConnectionPointRow* row = target != nullptr ? target->GetConnectionPoint(index) : nullptr;
  if (row == nullptr) return;
  end.linkX.SetLinkedCell(&row->X);
  end.linkY.SetLinkedCell(&row->Y);
}

bool BothSearchSwitchesOn(const CPageContext* context) {
  const CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  return drawing != nullptr && drawing->m_ShowConnectionPoints != 0 && drawing->m_Command33231 != 0;
}


// The candidate lists in search order: siblings 2-D, siblings 1-D, focus
// members 2-D, focus members 1-D; only placed objects (not being dragged
// or created) and never the line itself.
std::vector<CMapObject*> GlueCandidates(CMapObject* line) {
  std::vector<CMapObject*> candidates;
  CMapObject* group = line->GetOwningGroup();
  CPageContext* context = line->GetPageContext();
  for (int is2D : {TwoD, OneD}) {
    for (int i = 0; group != nullptr && i < group->GetMemberCount(); ++i) {
      CMapObject* member = group->GetMember(i);
      if (member != nullptr && member != line && (member->Is2D() != 0) == (is2D == TwoD) && member->m_DragPart == -1)
        candidates.push_back(member);
    }
  }
  for (int is2D : {TwoD, OneD}) {
    for (int i = 0; context != nullptr && i < context->GetFocusMemberCount(); ++i) {
      CMapObject* member = context->GetFocusMember(i);
      if (member != nullptr && member != line && (member->Is2D() != 0) == (is2D == TwoD) && member->m_DragPart == -1)
        candidates.push_back(member);
    }
  }
  return candidates;
}

// Writes a glue centre (page) into the end cells, in the line's group frame.
void PutOnCentre(LineEnd& end, const CMapObject* line, CMapObject* target) {
  const CDoublePoint point = PageToGroup(line->GetOwningGroup(), target->GetCentre(false));
  MapObjectLineEndsSetUnlessGuarded(end.x, point.x);
  MapObjectLineEndsSetUnlessGuarded(end.y, point.y);
}

void ConnectRelationshipEnd(CMapObject* line, LineEnd& end, CDoublePoint page) {
  if (end.kind == 1) {
    if (end.target == nullptr || end.target->FindGluePosition(page) < 0)
      end.kind = 0;
    else
      PutOnCentre(end, line, end.target);
  }
  if (end.kind != 0) return;
  CMapObjectArray siblings;
  CMapObject* group = line->GetOwningGroup();
  for (int i = 0; group != nullptr && i < group->GetMemberCount(); ++i) siblings.Add(group->GetMember(i));
  end.target = CMapObject::FindChildAt(siblings, page, end.otherTarget);
  if (end.target != nullptr) end.kind = 1;
}

// Sweeps the line's siblings with one deep question, while nothing was found.
template <class Ask>
void DeepSweep(CMapObject* line, CMapObject*& found, Ask ask) {
  CMapObject* group = line->GetOwningGroup();
  for (int i = 0; group != nullptr && found == line && i < group->GetMemberCount(); ++i) {
    CMapObject* member = group->GetMember(i);
    if (member != nullptr && member != line && ask(member)) return;
  }
}

void ConnectPointEnd(CMapObject* line, LineEnd& end, CDoublePoint page, int flags) {
  end.target = nullptr;
  const int create = flags & 4;
  for (CMapObject* candidate : GlueCandidates(line)) {
    const int hit = candidate->HitConnectionPoint(page);
    if (hit != -1) {
      TakeConnectionPoint(end, candidate, hit);
      return;
    }
    const int answer = candidate->FindGlueTarget(page, create);
    if (answer == -1) continue;
    end.target = candidate;
    if (create != 0 && answer != -2) {
      TakeConnectionPoint(end, candidate, answer);
    } else if (answer == -2 && (flags & 8) != 0) {
      const CDoublePoint point = PageToGroup(line->GetOwningGroup(), page);
      MapObjectLineEndsSetUnlessGuarded(end.x, point.x);
      MapObjectLineEndsSetUnlessGuarded(end.y, point.y);
      end.kind = 1;
    }
    return;
  }
  if (!BothSearchSwitchesOn(line->GetPageContext())) return;
  CMapObject* found = line;
  auto hitPoint = [&](int dimension) {
    return [&, dimension](CMapObject* member) {
      CDoublePoint at = page;
      const int index = member->HitConnectionPointDeep(at, found, dimension);
      if (index == -1) return false;
      TakeConnectionPoint(end, found, index);
      return true;
    };
  };
  auto glueTarget = [&](int dimension) {
    return [&, dimension](CMapObject* member) {
      CDoublePoint at = page;
      const int index = member->FindGlueTargetDeep(at, found, create, dimension);
      if (index == -1) return false;
      end.target = found;
      if (create != 0 && index != -2)
        TakeConnectionPoint(end, found, index);
      else if (index == -2 && (flags & 8) != 0)
        end.kind = 1;
      return true;
    };
  };
  DeepSweep(line, found, hitPoint(TwoD));
  DeepSweep(line, found, glueTarget(TwoD));
  DeepSweep(line, found, hitPoint(OneD));
  DeepSweep(line, found, glueTarget(OneD));
  end.target = found == line ? nullptr : found;
}

void ConnectWholeEnd(CMapObject* line, LineEnd& end, CDoublePoint page) {
  if (end.target != nullptr) {
    CDoublePoint at = page;
    if (end.target->FindGluePosition(at) < 0)
      end.target = nullptr;
    else
      PutOnCentre(end, line, end.target);
  }
  if (end.target == nullptr) {
    for (CMapObject* candidate : GlueCandidates(line)) {
      CDoublePoint at = page;
      if (candidate->FindGluePosition(at) < 0) continue;
      end.target = candidate;
      PutOnCentre(end, line, candidate);
      break;
    }
  }
  if (end.target == nullptr && BothSearchSwitchesOn(line->GetPageContext())) {
    CMapObject* found = line;
    for (int dimension : {TwoD, OneD})
      DeepSweep(line, found, [&](CMapObject* member) { return member->FindGluePositionDeep(page, found, dimension) != -1; });
    end.target = found == line ? nullptr : found;
  }
  if (end.target == nullptr) end.kind = 0;
}

void ConnectOneEnd(CMapObject* line, LineEnd& end, int flags) {
  const CDoublePoint page = GroupToPage(line->GetOwningGroup(), CDoublePoint(end.x.GetValue(), end.y.GetValue()));
  end.linkX.SetLinkedCell(nullptr);
  end.linkY.SetLinkedCell(nullptr);
  if (line->GetElementType() == Relationship)
    ConnectRelationshipEnd(line, end, page);
  else if (end.kind == 0)
    ConnectPointEnd(line, end, page, flags);
  else
    ConnectWholeEnd(line, end, page);
}

// Moves an end glued to a connection point onto that point.
void SnapToConnectionPoint(const CMapObject* line, LineEnd& end) {
  const CCell* x = end.linkX.GetLinkedCell();
  const CCell* y = end.linkY.GetLinkedCell();
  if (end.target == nullptr || x == nullptr || y == nullptr) return;
  CDoublePoint page;
  end.target->LocalToWorld(&page, CDoublePoint(x->GetDouble(), y->GetDouble()));
  const CDoublePoint point = PageToGroup(line->GetOwningGroup(), page);
  MapObjectLineEndsSetUnlessGuarded(end.x, point.x);
  MapObjectLineEndsSetUnlessGuarded(end.y, point.y);
}
}  // namespace

void CMapObject::ConnectEnds(int flags) {
  if (m_Is2D != 0) return;
  LineEnd begin{LineEnds().BeginX,
                LineEnds().BeginY,
                LineEnds().ConnectBegin,
                LineEnds().ConnectBeginY,
                m_ConnectTypeBegin,
                m_pGluedBegin,
                nullptr};
  LineEnd end{LineEnds().EndX, LineEnds().EndY, LineEnds().ConnectEnd, LineEnds().ConnectEndY, m_ConnectTypeEnd,
              m_pGluedEnd,     nullptr};
  if ((flags & 1) != 0) {
    begin.otherTarget = m_pGluedEnd;
    ConnectOneEnd(this, begin, flags);
  }
  if ((flags & 2) != 0) {
    end.otherTarget = m_pGluedBegin;
    ConnectOneEnd(this, end, flags);
  }
  FitEndsToShapes();
  if ((flags & 1) != 0) SnapToConnectionPoint(this, begin);
  if ((flags & 2) != 0) SnapToConnectionPoint(this, end);
}

void CMapObject::ReconnectEnds(int flag) {
  if (flag == 0 || m_Is2D != 0) return;
  if (m_pPageContext != nullptr) {
    // Only the page's entries go. The registry calls back to let go of the
    // glue, but ConnectEnds decides again from the glue as it stands (an
    // end glued as a whole keeps its target), and nothing is let go that
    // undo would have to bring back: while the targets are out of the
    // members the call-back finds nothing held and records nothing.
    CMapObject* begin = m_pGluedBegin;
    CMapObject* end = m_pGluedEnd;
    m_pGluedBegin = nullptr;
    m_pGluedEnd = nullptr;
    if (begin != nullptr) m_pPageContext->RemoveConnection(this, begin, 1);
    if (end != nullptr) m_pPageContext->RemoveConnection(this, end, 2);
    m_pGluedBegin = begin;
    m_pGluedEnd = end;
  }
  ConnectEnds(3);
  // A target found without a connection point or the whole target (a side
  // middle met without flag 4) is no glue.
  auto keep = [this](CMapObject*& target, const CLinkCell& link, int kind) {
    if (target == nullptr) return;
    if ((link.GetLinkedCell() != nullptr && kind == 0) || kind == 1) {
      if (m_pPageContext != nullptr) m_pPageContext->AddConnection(this, target);
    } else {
      target = nullptr;
    }
  };
  keep(m_pGluedBegin, LineEnds().ConnectBegin, m_ConnectTypeBegin);
  keep(m_pGluedEnd, LineEnds().ConnectEnd, m_ConnectTypeEnd);
}
