// The three calls of a drag: preparing the cells and glue the drag tears,
// each pointer step (turn, move, resize frame, line thickness, line ends),
// and finishing it by handing cells over, writing the frame back and
// gluing dropped ends; with the frame transform the resize steps use.
#include <algorithm>
#include <initializer_list>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "core/GeometryHelpers.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using topic_formulas::DrawingScale;
using topic_formulas::FormatNumber;
using topic_formulas::IsGuarded;
using topic_formulas::IsPlain;
using topic_formulas::Record;
using topic_formulas::RecordingUndoList;
using topic_formulas::SetUnlessGuarded;
using topic_formulas::SideFollowingFormula;
using topic_formulas::WriteFormula;

namespace {
constexpr int Relationship = 21;

bool MapObjectDragIsProportional(const CCell& cell) { return cell.HasKind(CellScaledReference); }

// Each cell to the page context first, then to the object, in one order.
void HandOver(CMapObject* object, std::initializer_list<CCell*> cells) {
  if (CPageContext* context = object->GetPageContext())
    for (CCell* cell : cells) context->CellChanged(cell, object);
  for (CCell* cell : cells) object->MarkCellChanged(cell);
}

// Whether an object of the list is, or contains, the object.
bool Holds(const CMapObjectArray& list, const CMapObject* object) {
  if (object == nullptr) return false;
  for (int i = 0; i < list.GetSize(); ++i)
    if (list.GetAt(i) != nullptr && list.GetAt(i)->IsOrContains(object)) return true;
  return false;
}

// One end of a line with the members its glue is kept in.
struct LineEnd {
  int data;    // of undo 117
  int number;  // for the registry: 1 begin, 2 end
  CDoubleCell& x;
  CDoubleCell& y;
  int& type;
  CMapObject*& target;
  CLinkCell& linkX;
  CLinkCell& linkY;
};

LineEnd BeginOf(CMapObject& line) {
  return {0,
          1,
          line.LineEnds().BeginX,
          line.LineEnds().BeginY,
          line.m_ConnectTypeBegin,
          line.m_pGluedBegin,
          line.LineEnds().ConnectBegin,
          line.LineEnds().ConnectBeginY};
}

LineEnd EndOf(CMapObject& line) {
  return {1,
          2,
          line.LineEnds().EndX,
          line.LineEnds().EndY,
          line.m_ConnectTypeEnd,
          line.m_pGluedEnd,
          line.LineEnds().ConnectEnd,
          line.LineEnds().ConnectEndY};
}

// The end lets go of its target; a glue to the whole target is given back
// by undo 117.
void ReleaseEnd(CMapObject& line, LineEnd end, bool recordTypeChange) {
  // With action 117 recorded, the glue record taken as the page lets go
  // holds type 0 and 117 turns it back into 1. Without it (an end torn by
  // its own drag) the glue record must hold the type itself, so the page
  // lets go before the type is cleared.
  if (recordTypeChange) {
    if (end.type == 1 && RecordingUndoList(&line) != nullptr)
      Record(&line, std::make_unique<CUndoAction>(UndoToggleConnectType, &line, end.data));
    end.type = 0;
  }
  if (end.target != nullptr && line.GetPageContext() != nullptr)
    line.GetPageContext()->RemoveConnection(&line, end.target, end.number);
  end.type = 0;
  end.target = nullptr;
  end.linkX.SetLinkedCell(nullptr);
  end.linkY.SetLinkedCell(nullptr);
}

void ClearFormulas(CMapObject& object, std::initializer_list<CCell*> cells) {
  for (CCell* cell : cells) object.ClearCellFormula(cell, 1);
}

void ClearEndFormulas(CMapObject& line) {
  ClearFormulas(line, {&line.LineEnds().BeginX, &line.LineEnds().BeginY, &line.LineEnds().EndX, &line.LineEnds().EndY});
}

// The begin of a new line takes connection point index of target.
void GlueBeginToPoint(CMapObject& line, CMapObject* target, int index) {
  line.m_pGluedBegin = target;
  line.m_ConnectTypeBegin = 0;
  CConnectionPointRow* row = target->GetConnectionPoint(index);
  line.LineEnds().ConnectBegin.SetLinkedCell(row != nullptr ? &row->X : nullptr);
  line.LineEnds().ConnectBeginY.SetLinkedCell(row != nullptr ? &row->Y : nullptr);
}

// The answer of a glue-target question: -2 the whole target, an index a
// connection point.
void GlueBeginByAnswer(CMapObject& line, CMapObject* target, int answer) {
  if (answer == -2) {
    line.m_pGluedBegin = target;
    line.m_ConnectTypeBegin = 1;
  } else {
    GlueBeginToPoint(line, target, answer);
  }
  line.FitEndsToShapes();
}

// The candidates a new line's begin asks, in order: the owning group's
// boxes and then its lines, topmost first, then the focus members' boxes
// and lines in the order picked.
std::vector<CMapObject*> BeginCandidates(CMapObject& line) {
  std::vector<CMapObject*> candidates;
  CMapObject* group = line.GetOwningGroup();
  for (int is2D : {1, 0})
    for (int i = group != nullptr ? group->GetMemberCount() - 1 : -1; i >= 0; --i) {
      CMapObject* member = group->GetMember(i);
      if (member != nullptr && member != &line && (member->Is2D() != 0) == (is2D != 0)) candidates.push_back(member);
    }
  CPageContext* context = line.GetPageContext();
  for (int is2D : {1, 0})
    for (int i = 0; context != nullptr && i < context->GetFocusMemberCount(); ++i) {
      CMapObject* member = context->GetFocusMember(i);
      if (member != nullptr && member != &line && (member->Is2D() != 0) == (is2D != 0)) candidates.push_back(member);
    }
  return candidates;
}

bool BeginSearchGoesDeep(const CMapObject& line) {
  const CPageContext* context = line.GetPageContext();
  const CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  return drawing != nullptr && drawing->m_ShowConnectionPoints != 0 && drawing->m_Command33231 != 0;
}

// The deep sweeps over the owning group's members, topmost first, while
// nothing was found: connection points of boxes, glue targets of boxes,
// then the same of lines.
void SweepForBegin(CMapObject& line, const CDoublePoint& page) {
  CMapObject* group = line.GetOwningGroup();
  if (group == nullptr) return;
  CMapObject* found = &line;
  for (int wanted : {1, 0}) {
    for (int ask = 0; ask < 2; ++ask) {
      for (int i = group->GetMemberCount() - 1; i >= 0 && found == &line; --i) {
        CMapObject* member = group->GetMember(i);
        if (member == nullptr || member == &line || (member->Is2D() != 0) != (wanted != 0)) continue;
        CDoublePoint at = page;
        if (ask == 0) {
          const int index = member->HitConnectionPointDeep(at, found, wanted);
          if (index != -1 && found != nullptr && found != &line) GlueBeginToPoint(line, found, index);
        } else {
          const int answer = member->FindGlueTargetDeep(at, found, 1, wanted);
          if (answer != -1 && found != nullptr && found != &line) GlueBeginByAnswer(line, found, answer);
        }
      }
    }
  }
}

void PrepareNewLine(CMapObject& line, void* arg) {
  CDoublePoint page(line.PeekLineEnds().BeginX.GetValue(), line.PeekLineEnds().BeginY.GetValue());
  if (CMapObject* group = line.GetOwningGroup()) group->LocalToWorld(&page, page);
  CPageContext* context = line.GetPageContext();

  if (line.GetElementType() == Relationship && arg != nullptr) {
    auto* topic = static_cast<CMapObject*>(arg);
    line.m_pGluedBegin = topic;
    line.m_ConnectTypeBegin = 1;
    if (context != nullptr) context->AddConnection(&line, topic);
    line.FitEndsToShapes();
    line.m_HitIndex = 1;
    return;
  }

  line.m_pGluedBegin = nullptr;
  for (CMapObject* candidate : BeginCandidates(line)) {
    const int point = candidate->HitConnectionPoint(page);
    if (point != -1) {
      GlueBeginToPoint(line, candidate, point);
      break;
    }
    CDoublePoint at = page;
    const int answer = candidate->FindGlueTarget(at, 1);
    if (answer == -1) continue;
    GlueBeginByAnswer(line, candidate, answer);
    break;
  }
  if (line.m_pGluedBegin == nullptr && BeginSearchGoesDeep(line)) SweepForBegin(line, page);

  if (CMapObject* target = line.m_pGluedBegin) {
    if (context != nullptr) context->AddConnection(&line, target);
    const CCell* x = line.PeekLineEnds().ConnectBegin.GetLinkedCell();
    const CCell* y = line.PeekLineEnds().ConnectBeginY.GetLinkedCell();
    if (x != nullptr && y != nullptr) {
      CDoublePoint onPage;
      target->LocalToWorld(&onPage, CDoublePoint(x->GetDouble(), y->GetDouble()));
      CDoublePoint inGroup = onPage;
      if (CMapObject* group = line.GetOwningGroup()) group->WorldToLocal(&inGroup, onPage);
      SetUnlessGuarded(line.LineEnds().BeginX, inGroup.x);
      SetUnlessGuarded(line.LineEnds().BeginY, inGroup.y);
    }
  }
  line.m_HitIndex = 1;
}

// The drag frame's origin moves to a point of the frame itself.
void MoveFrameOriginTo(CMapObject& object, double x, double y) {
  CDoublePoint origin;
  object.FrameToPage(&origin, nullptr, x, y);
  object.Extras().m_DragFrameOrigin = origin;
}

// One step of a box's resize handle on its drag frame; d is the pointer in
// the frame's own coordinates. The clamps keep every dragged extent at
// least s before a factor is taken, so no factor is 0.
void DragFrameHandle(CMapObject& object, double dx, double dy, int toggle) {
  const double w = object.PeekExtras().m_DragFrameWidth;
  const double h = object.PeekExtras().m_DragFrameHeight;
  double& W = object.Extras().m_DragFrameWidth;
  double& H = object.Extras().m_DragFrameHeight;
  const double s = DrawingScale(&object);
  const int locks = object.m_Protection;
  const bool aspect = (locks & LockAspect) != 0;
  const bool corner = toggle == 0 || aspect;
  const bool side = (toggle != 0 || aspect);
  auto origin = [&object](double x, double y) { MoveFrameOriginTo(object, x, y); };
  double k = 1.0;
  switch (object.m_HitIndex) {
    case 0:
      dx = std::min(dx, w - s);
      dy = std::min(dy, h - s);
      if (corner) {
        k = std::max((w - dx) / w, (h - dy) / h);
        origin(w - k * w, h - k * h);
        W = k * w;
        H = k * h;
      } else {
        origin(dx, dy);
        W = w - dx;
        H = h - dy;
      }
      break;
    case 1:
      dx = std::min(dx, w - s);
      if (side && (locks & LockHeight) == 0) {
        k = (w - dx) / w;
        origin(dx, (h - k * h) / 2);
        W = w - dx;
        H = k * h;
      } else {
        origin(dx, 0);
        W = w - dx;
      }
      break;
    case 2:
      dx = std::min(dx, w - s);
      dy = std::max(dy, s);
      if (corner) {
        k = std::max(dy / h, (w - dx) / w);
        origin(w - k * w, 0);
        W = k * w;
        H = k * h;
      } else {
        origin(dx, 0);
        W = w - dx;
        H = dy;
      }
      break;
    case 3:
      dy = std::max(dy, s);
      if (side && (locks & LockWidth) == 0) {
        k = dy / h;
        origin((w - k * w) / 2, 0);
        W = k * w;
      }
      H = dy;
      break;
    case 4:
      dx = std::max(dx, s);
      dy = std::max(dy, s);
      if (corner) {
        k = std::max(dx / w, dy / h);
        W = k * w;
        H = k * h;
      } else {
        W = dx;
        H = dy;
      }
      break;
    case 5:
      dx = std::max(dx, s);
      if (side && (locks & LockHeight) == 0) {
        k = dx / w;
        origin(0, (h - k * h) / 2);
        H = k * h;
      }
      W = dx;
      break;
    case 6:
      dx = std::max(dx, s);
      dy = std::min(dy, h - s);
      if (corner) {
        k = std::max((h - dy) / h, dx / w);
        origin(0, h - k * h);
        W = k * w;
        H = k * h;
      } else {
        origin(0, dy);
        W = dx;
        H = h - dy;
      }
      break;
    case 7:
      dy = std::min(dy, h - s);
      if (side && (locks & LockWidth) == 0) {
        k = (h - dy) / h;
        origin((w - k * w) / 2, dy);
        W = k * w;
      } else {
        origin(0, dy);
      }
      H = h - dy;
      break;
    default: break;  // no handle: the frame stays as it is
  }
}

// A line's thickness about its pin: handle 3 moves the y = H side, any
// other the y = 0 side; the pin keeps its relative place and the
// thickness never drops below s.
void DragLineThickness(CMapObject& object, double dy) {
  const double s = DrawingScale(&object);
  const double height = object.m_Cells.Height.GetValue();
  const double h = height == 0.0 ? s : height;
  const double p = object.GetLocPinY();
  double& H = object.Extras().m_DragFrameHeight;
  const double r = p / h;
  const double b = r * H;
  const double a = H - b;
  const bool farSide = object.m_HitIndex == 3;
  if (p == 0.0) {
    if (farSide) H = std::max(dy, s);
    return;
  }
  if (p == h) {
    if (farSide) return;
    dy = std::min(dy, H - s);
    MoveFrameOriginTo(object, 0, dy);
    H -= dy;
    return;
  }
  // A pin that rounding put on a side has no ratio to keep.
  if (a == 0.0 || b == 0.0) return;
  const double q = b / a;
  if (farSide) {
    dy = (a > 0 || b < 0) ? std::max(dy, b + s * (1 - r)) : std::min(dy, b - s * r);
    const double a2 = dy - b;
    const double b2 = q * a2;
    H = std::max(a2 + b2, s);
    MoveFrameOriginTo(object, 0, dy - H);
  } else {
    dy = (b > 0 || a < 0) ? std::min(dy, b - s * r) : std::max(dy, b + s * (1 - r));
    const double b2 = b - dy;
    const double a2 = b2 / q;
    H = std::max(a2 + b2, s);
    MoveFrameOriginTo(object, 0, dy);
  }
}
}  // namespace

// ---- Preparing ----

void CMapObject::PrepareDrag(void* arg) {
  InvalidateArea();
  switch (m_DragPart) {
    case HIT_ROTATE_HANDLE: {
      if (m_Is2D != 0) {
        ClearFormulas(*this, {&m_Cells.Angle, &m_Cells.OriginX, &m_Cells.OriginY});
        break;
      }
      const auto* list = static_cast<const CMapObjectArray*>(arg);
      if (list == nullptr) {
        ClearEndFormulas(*this);
        if (RecordingUndoList(this) != nullptr) {
          if (m_ConnectTypeBegin == 1) Record(this, std::make_unique<CUndoAction>(UndoToggleConnectType, this, 0));
          if (m_ConnectTypeEnd == 1) Record(this, std::make_unique<CUndoAction>(UndoToggleConnectType, this, 1));
        }
        // The 117s just recorded bring the types back.
        m_ConnectTypeBegin = 0;
        m_ConnectTypeEnd = 0;
        ReleaseEnd(*this, EndOf(*this), false);
        ReleaseEnd(*this, BeginOf(*this), false);
        break;
      }
      if (IsMovedIndependently(*list) == 0) {
        SetDragPart(-1);
        break;
      }
      ClearEndFormulas(*this);
      if (m_pGluedBegin != nullptr && !Holds(*list, m_pGluedBegin)) ReleaseEnd(*this, BeginOf(*this), true);
      if (m_pGluedEnd != nullptr && !Holds(*list, m_pGluedEnd)) ReleaseEnd(*this, EndOf(*this), true);
      break;
    }
    case DRAG_MOVE: {
      if (m_Is2D != 0) {
        ClearFormulas(*this, {&m_Cells.OriginX, &m_Cells.OriginY});
        if (IsBranchTopic() && GetParent() != nullptr && GetControlRowCount() >= 2) {
          SetCellProportional(&m_ControlRows[1]->X, &m_Cells.Width);
          SetCellProportional(&m_ControlRows[1]->Y, &m_Cells.Height);
        }
        break;
      }
      // The view always passes the list; without one the line moves alone.
      // The copy keeps the list as it was, whatever the steps change.
      CMapObjectArray list;
      if (arg != nullptr) list.Copy(*static_cast<const CMapObjectArray*>(arg));
      if (IsMovedIndependently(list) == 0) {
        SetDragPart(-1);
        break;
      }
      if (m_pGluedBegin != nullptr && m_pGluedEnd != nullptr) {
        ClearEndFormulas(*this);
        ReleaseEnd(*this, BeginOf(*this), true);
        ReleaseEnd(*this, EndOf(*this), true);
      } else if (m_pGluedBegin != nullptr) {
        ClearFormulas(*this, {&LineEnds().EndX, &LineEnds().EndY});
        m_HitIndex = Holds(list, m_pGluedBegin) ? -1 : -2;
      } else if (m_pGluedEnd != nullptr) {
        ClearFormulas(*this, {&LineEnds().BeginX, &LineEnds().BeginY});
        m_HitIndex = Holds(list, m_pGluedEnd) ? -1 : -3;
      } else {
        ClearEndFormulas(*this);
      }
      break;
    }
    case HIT_RESIZE_HANDLE: {
      LocalToOuter(&Extras().m_DragFrameOrigin, nullptr, 0.0, 0.0);
      const double s = DrawingScale(this);
      Extras().m_DragFrameWidth = m_Cells.Width.GetValue() == 0.0 ? s : m_Cells.Width.GetValue();
      Extras().m_DragFrameHeight = m_Cells.Height.GetValue() == 0.0 ? s : m_Cells.Height.GetValue();
      ClearCellFormula(&m_Cells.Height, 1);
      if (m_Is2D != 0) ClearFormulas(*this, {&m_Cells.Width, &m_Cells.OriginX, &m_Cells.OriginY});
      break;
    }
    case DRAG_NEW_LINE: PrepareNewLine(*this, arg); break;
    case HIT_END_POINT: {
      const LineEnd end = m_HitIndex == 0 ? BeginOf(*this) : EndOf(*this);
      ClearFormulas(*this, {&end.x, &end.y});
      // Dragging an end never records a glue-type change.
      ReleaseEnd(*this, end, false);
      InvalidateArea();
      break;
    }
    default: break;
  }
}

// ---- Stepping ----

CDoublePoint* CMapObject::PageToFrame(CDoublePoint* out, double x, double y) const {
  CPointTransform frame(PeekExtras().m_DragFrameOrigin.x, PeekExtras().m_DragFrameOrigin.y, m_Cells.Angle.GetValue(),
                        m_Cells.FlipX.IsTrue() ? -1 : 1, m_Cells.FlipY.IsTrue() ? -1 : 1);
  frame.Apply(&m_WorldTransform);
  CDoublePoint d(x - frame.m_offsetX, y - frame.m_offsetY);
  RotatePoint(d, -frame.m_angle);
  *out = CDoublePoint(d.x * frame.m_signX, d.y * frame.m_signY);
  return out;
}

void CMapObject::DragTo(const CDoublePoint& point, int toggle) {
  switch (m_DragPart) {
    case HIT_ROTATE_HANDLE: TurnBy(point.x); break;
    case DRAG_MOVE:
      MoveByOffset(point.x, point.y);
      // The branch start follows the moved topic.
      if (IsBranchTopic() && GetParent() != nullptr && GetControlRowCount() >= 1) {
        m_ControlRows[0]->X.ForceEvaluate();
        m_ControlRows[0]->Y.ForceEvaluate();
      }
      break;
    case DRAG_NEW_LINE:
    case HIT_END_POINT: {
      CDoublePoint inGroup = point;
      if (m_pGroup != nullptr) m_pGroup->WorldToLocal(&inGroup, point);
      const LineEnd end = m_HitIndex == 0 ? BeginOf(*this) : EndOf(*this);
      SetUnlessGuarded(end.x, inGroup.x);
      SetUnlessGuarded(end.y, inGroup.y);
      end.type = 0;
      ConnectEnds(m_HitIndex == 0 ? 9 : 10);
      break;
    }
    case HIT_RESIZE_HANDLE: {
      if ((m_Protection & LockAspect) != 0 && (m_Protection & (LockWidth | LockHeight)) != 0) break;
      CDoublePoint d;
      PageToFrame(&d, point.x, point.y);
      if (m_Is2D == 0)
        DragLineThickness(*this, d.y);
      else
        DragFrameHandle(*this, d.x, d.y, toggle);
      break;
    }
    default: break;
  }
}

// ---- Finishing ----

int CMapObject::FinishDrag(void* /*reserved*/) {
  switch (m_DragPart) {
    case HIT_ROTATE_HANDLE:
      if (m_Is2D != 0) {
        if (m_pPageContext != nullptr)
          for (CCell* cell : {&m_Cells.Angle, &m_Cells.OriginX, &m_Cells.OriginY})
            m_pPageContext->CellChanged(cell, this);
        for (CCell* cell : {&m_Cells.OriginX, &m_Cells.OriginY, &m_Cells.Angle}) MarkCellChanged(cell);
      } else {
        HandOver(this, {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY});
        if (m_pGluedBegin != nullptr || m_pGluedEnd != nullptr)
          m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
      }
      m_StateFlags |= PendingUpdate::UpdatePinInGroup;
      break;
    case DRAG_MOVE:
      if (m_Is2D == 0) {
        HandOver(this, {&LineEnds().BeginX, &LineEnds().BeginY});
        HandOver(this, {&LineEnds().EndX, &LineEnds().EndY});
        if (m_pGluedBegin != nullptr || m_pGluedEnd != nullptr) {
          m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
          m_StateFlags |= PendingUpdate::UpdateFitEnds;
        }
        m_HitIndex = -1;
      } else {
        HandOver(this, {&m_Cells.OriginX, &m_Cells.OriginY});
        CMapObject* parent = GetParent();
        if (IsBranchTopic() && parent != nullptr && GetControlRowCount() >= 2) KeepBranchBesideStart(parent);
      }
      m_StateFlags |= PendingUpdate::UpdatePinInGroup;
      break;
    case HIT_RESIZE_HANDLE: WriteBackDragFrame(); break;
    case DRAG_NEW_LINE:
    case HIT_END_POINT:
      if (m_HitIndex == 0) {
        ConnectEnds(13);
        HandOver(this, {&LineEnds().BeginX, &LineEnds().BeginY});
        if (m_pGluedBegin != nullptr && m_pPageContext != nullptr) m_pPageContext->AddConnection(this, m_pGluedBegin);
      } else {
        ConnectEnds(14);
        HandOver(this, {&LineEnds().EndX, &LineEnds().EndY});
        if (m_pGluedEnd != nullptr && m_pPageContext != nullptr) m_pPageContext->AddConnection(this, m_pGluedEnd);
      }
      m_StateFlags |= PendingUpdate::UpdatePinInGroup;
      m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
      break;
    default: break;
  }
  SetDragPart(-1);
  return 1;
}

void CMapObject::KeepBranchBesideStart(CMapObject* parent) {
  CControlRow* first = m_ControlRows[0];
  CControlRow* second = m_ControlRows[1];
  const double x1 = first->X.GetValue();
  const double y1 = first->Y.GetValue();
  const double x2 = second->X.GetValue();
  const double y2 = second->Y.GetValue();
  NotifyCellChanged(&second->Y);
  WriteFormula(this, second->Y, FormatNumber("Controls.Y1+", y2 - y1));
  if (parent->IsBranchTopic() && parent->GetControlRowCount() >= 2) {
    NotifyCellChanged(&second->X);
    // The side the parent's branch runs to decides, as in the formula.
    const bool right = parent->GetControlRow(1)->X.GetValue() >= parent->GetControlRow(0)->X.GetValue();
    const double d = right ? x2 - x1 : x1 - x2;
    WriteFormula(this, second->X, SideFollowingFormula(parent->GetObjectId(), d));
  } else {
    NotifyCellChanged(&second->X);
    WriteFormula(this, second->X, FormatNumber("Controls.X1+", x2 - x1));
  }
  // The offsets are written to six decimals: the point takes the value its
  // formulas give, as a redo or the next open works it out, and its
  // readers hear of it.
  for (CCell* cell : {static_cast<CCell*>(&second->X), static_cast<CCell*>(&second->Y)}) {
    cell->ForceEvaluate();
    if (m_pPageContext != nullptr) m_pPageContext->CellChanged(cell, this);
  }
}

void CMapObject::WriteBackDragFrame() {
  const double w = PeekExtras().m_DragFrameWidth;
  const double h = PeekExtras().m_DragFrameHeight;
  if (m_Is2D != 0) {
    SetUnlessGuarded(m_Cells.OriginX, PeekExtras().m_DragFrameOrigin.x);
    SetUnlessGuarded(m_Cells.OriginY, PeekExtras().m_DragFrameOrigin.y);
    if (!IsGuarded(m_Cells.Width)) {
      m_Cells.Width.SetDouble(w);
      HandOver(this, {&m_Cells.Width});
    }
  }
  if (!IsGuarded(m_Cells.Height)) {
    m_Cells.Height.SetDouble(h);
    HandOver(this, {&m_Cells.Height});
  }
  m_LocalOffset = CDoublePoint(0.0, 0.0);

  if (m_pPageContext != nullptr) {
    CDoubleRect area;
    bool first = true;
    for (CDoublePoint corner : {CDoublePoint(0, 0), CDoublePoint(0, h), CDoublePoint(w, 0), CDoublePoint(w, h)}) {
      CDoublePoint page;
      FrameToPage(&page, &m_WorldTransform, corner.x, corner.y);
      if (first) {
        area = CDoubleRect(page.x, page.x, page.y, page.y);
        first = false;
      }
      area.left = std::min(area.left, page.x);
      area.right = std::max(area.right, page.x);
      area.top = std::min(area.top, page.y);
      area.bottom = std::max(area.bottom, page.y);
    }
    m_pPageContext->AddDirtyRect(area);
  }

  CDoubleCell& originX = m_Cells.OriginX;
  CDoubleCell& originY = m_Cells.OriginY;
  if (m_Is2D == 0 && IsGuarded(m_Cells.Height)) {
    SetChildOffset(-GetLocPinX(), -GetLocPinY());
  } else if (MapObjectDragIsProportional(m_Cells.LocPinX) && MapObjectDragIsProportional(m_Cells.LocPinY) &&
             (IsPlain(originX) || IsPlain(originY))) {
    // The pin follows the new size; the origin is moved under it so that
    // the frame stays where it was dropped.
    m_Cells.LocPinX.ForceEvaluate();
    m_Cells.LocPinY.ForceEvaluate();
    CDoublePoint pin;
    LocalToOuter(&pin, nullptr, GetLocPinX(), GetLocPinY());
    if (IsPlain(originX)) {
      SetUnlessGuarded(originX, pin.x);
      HandOver(this, {&originX});
    }
    if (IsPlain(originY)) {
      SetUnlessGuarded(originY, pin.y);
      HandOver(this, {&originY});
    }
    ResetChildOffset();
    m_StateFlags |= PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup;
  } else {
    m_StateFlags |=
        PendingUpdate::UpdatePinPlacement | PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup;
  }
  SetWorldTransform(&m_WorldTransform);
  m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
}

void CMapObject::RefreshGeometry() {
  UpdateGeometry();
  ComputeShadowRect();
  InvalidateArea();
}
