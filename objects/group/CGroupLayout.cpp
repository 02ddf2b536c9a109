// The group's bounds, its fitting to its children, legend layout, branch
// decorations and topic numbering.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "core/GeometryHelpers.h"
#include "core/IMapOperations.h"
#include "core/ReadAhead.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/ISymbolTable.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/IPrompt.h"
#include "resources/resource.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {

bool IsGuide(const CMapObject* object) { return object != nullptr && object->GetType() == 4; }

using topic_formulas::IsGuarded;

void SetUnlessGuarded(CDoubleCell& cell, double value) {
  if (!IsGuarded(cell)) cell.SetDouble(value);
}

bool IsTopic(int elementType) { return elementType >= 2 && elementType <= 17; }

bool IsSymbol(int elementType) { return elementType == 22 || elementType >= 25; }

// The body's first member marks where the topic's text begins in the body:
// the masters' text figures read its offset, so moving it past the number
// mark moves the text clear of the mark. Those masters give the offset as
// a guarded value; a body of earlier masters (plain offset, a text that
// does not read it) is left as it was. Numbers and symbols never start a
// body.
CMapObject* TextStartOf(CMapObject* body) {
  CMapObject* first = body->GetMemberCount() > 0 ? body->GetMember(0) : nullptr;
  if (first == nullptr || !IsGuarded(first->m_Cells.OriginX)) return nullptr;
  const int type = first->GetElementType();
  return type == 18 || IsSymbol(type) ? nullptr : first;
}

// Box a grows to take in box b.
void Merge(CDoublePoint& minimum, CDoublePoint& maximum, const CDoublePoint& low, const CDoublePoint& high) {
  if (low.x < minimum.x) minimum.x = low.x;
  if (low.y < minimum.y) minimum.y = low.y;
  if (high.x > maximum.x) maximum.x = high.x;
  if (high.y > maximum.y) maximum.y = high.y;
}

double DrawingScaleOf(const CMapObject* object) {
  CPageContext* context = object->GetPageContext();
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// A position written as a formula of its value, which marks it as the
// user's own; it is compiled and takes its value at once.
void WriteValueFormula(CMapObject* object, CDoubleCell& cell, double value) {
  CString text;
  text.Format("=%f", value);
  cell.SetFormula(text);
  cell.CompileFormula(object);
  cell.ForceEvaluate();
}

// Hands a changed cell to the page's batch, inside a batch edit of its
// own; markObject also records what the change needs in the object.
void ReportCellChanged(CPageContext* context, CMapObject* object, CCell& cell, bool markObject) {
  if (context != nullptr) {
    context->BeginBatchEdit(nullptr);
    context->CellChanged(&cell, object);
    if (markObject) object->MarkCellChanged(&cell);
    context->EndBatchEdit();
  } else if (markObject) {
    object->MarkCellChanged(&cell);
  }
}

// Moves the text's start in its body by dx, written as the masters write
// it, a guarded value; back where it began it reads exactly 0 again, so
// that taking a number away leaves the bytes it found.
void MoveTextStart(CPageContext* context, CMapObject* start, double dx) {
  double at = start->m_Cells.OriginX.GetValue() + dx;
  if (std::fabs(at) < 5e-7) at = 0.0;
  WriteValueFormula(start, start->m_Cells.OriginX, at);
  ReportCellChanged(context, start, start->m_Cells.OriginX, true);
}

// The first member of the element type among object's members.
CMapObject* FindMemberOfType(const CMapObject* object, int elementType) {
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i); member != nullptr && member->GetElementType() == elementType)
      return member;
  return nullptr;
}

CMapObject* CloneOrNull(const CMapObject* source) {
  if (source == nullptr) return nullptr;
  try {
    return source->Clone();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

// ---- Bounds ----

int CGroupObject::ComputeShadowRect() {
  bool any = false;
  CDoublePoint low;
  CDoublePoint high;
  CGatheredUnion gathered;
  // A group of many members keeps edge sets, which only a gathering fills.
  gathered.exact = m_Members.GetSize() < EdgeSetMembers;
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
    CMapObject* child = m_Members[i];
    if (IsGuide(child)) continue;
    if (child->ComputeShadowRect() == 0) {
      gathered.exact = false;
      continue;
    }
    if (!any) {
      low = *child->GetBoundsCorner1();
      high = *child->GetBoundsCorner2();
      any = true;
    } else {
      Merge(low, high, *child->GetBoundsCorner1(), *child->GetBoundsCorner2());
    }
    // Nothing a later member's bounds do reaches this member's.
    GatherShownMember(child, gathered);
  }
  if (!any) GetCornerBounds(&m_WorldTransform, &low, &high);
  SetBoundsCorners(low, high);
  // The union is the members' as they now are: the next layout need not
  // gather them again, unless they change meanwhile.
  if (any) KeepUnionAsGathered(gathered);
  return any ? 1 : 0;
}

int CGroupObject::GetBounds(CDoublePoint& corner1, CDoublePoint& corner2) {
  return MembersBounds(corner1, corner2, nullptr, nullptr);
}

int CGroupObject::GetBoundsBeyond(CDoublePoint& corner1, CDoublePoint& corner2, const CDoublePoint& low,
                                  const CDoublePoint& high) {
  return MembersBounds(corner1, corner2, &low, &high);
}

// The members' answers merged in turn. Once the union holds a member, the
// rest are asked only whether they widen it, or the outer union this
// group's answer merges into: a member that merges nothing into either
// changes neither answer. Without an outer union the first member that
// shows something answers in full, so that the union starts where a walk
// of every member starts it (a first corner that is NaN keeps every later
// value out). With one, members inside it are not asked whether they show
// anything: whichever of them shows first would start the union with
// numbers inside the outer one, which later answers merge into it as they
// would into the outer union itself, unless such an answer is NaN where a
// start from inside would have kept it out; only then are those members
// asked in full, in turn, for the one that starts the union.
int CGroupObject::MembersBounds(CDoublePoint& corner1, CDoublePoint& corner2, const CDoublePoint* outerLow,
                                const CDoublePoint* outerHigh) {
  bool any = false;
  // The first member answering kBoundsWithin while the union is empty.
  int firstWithin = -1;
  const int count = m_Members.GetSize();
  // A page's objects lie all over the heap, and a walk of them waits on
  // memory more than it computes: members further on are asked for in
  // stages, each reading what the one before brought in.
  constexpr int kStep = 4;
  constexpr int kStages = 4;
  const bool ahead = count > kStep;
  auto prefetch = [&](int at, int stage) {
    if (at >= count || m_Members[at] == nullptr) return;
    if (stage < 0)
      m_Members[at]->PrefetchOwnLines();
    else
      m_Members[at]->PrefetchForBoundsWalk(stage);
  };
  if (ahead) {
    for (int i = 0; i < kStages * kStep; ++i) prefetch(i, -1);
  }
  for (int i = 0; i < count; ++i) {
    if (ahead) {
      for (int stage = -1; stage < kStages - 1; ++stage) prefetch(i + (kStages - 1 - stage) * kStep, stage);
    }
    CMapObject* member = m_Members[i];
    if (IsGuide(member)) continue;
    CDoublePoint low;
    CDoublePoint high;
    int found = 0;
    if (outerLow != nullptr)
      found = member->GetBoundsBeyond(low, high, *outerLow, *outerHigh);
    else if (any)
      found = member->GetBoundsBeyond(low, high, corner1, corner2);
    else
      found = member->GetBounds(low, high);
    if (found == kBoundsWithin) {
      if (!any && firstWithin < 0) firstWithin = i;
      continue;
    }
    if (found == 0) continue;
    if (!any) {
      const bool hasNaN = std::isnan(low.x) || std::isnan(low.y) || std::isnan(high.x) || std::isnan(high.y);
      if (firstWithin >= 0 && hasNaN) any = StartWithFirstShown(firstWithin, i, corner1, corner2);
      firstWithin = -1;
      if (!any) {
        corner1 = low;
        corner2 = high;
        any = true;
        continue;
      }
    }
    Merge(corner1, corner2, low, high);
  }
  if (any) return 1;
  return firstWithin >= 0 ? kBoundsWithin : 0;
}

void CGroupObject::PrefetchForBoundsWalk(int stage) const {
  if (stage == 0) {
    PrefetchOwnLines();
    read_ahead::ForRead(&m_Members);
  } else if (stage == 1) {
    const CMapObject* const* members = m_Members.GetData();
    for (int i = 0; i < m_Members.GetSize(); i += 8) read_ahead::ForRead(members + i);
  } else {
    for (int i = 0; i < m_Members.GetSize(); ++i)
      if (m_Members[i] != nullptr) m_Members[i]->PrefetchOwnLines();
  }
}

bool CGroupObject::StartWithFirstShown(int from, int to, CDoublePoint& corner1, CDoublePoint& corner2) {
  for (int i = from; i < to; ++i) {
    CMapObject* member = m_Members[i];
    if (IsGuide(member)) continue;
    CDoublePoint low;
    CDoublePoint high;
    if (member->GetBounds(low, high) == 0) continue;
    corner1 = low;
    corner2 = high;
    return true;
  }
  return false;
}

int CGroupObject::OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner,
                                 int boxes) {
  // The frame that maps this group's coordinates to frame's target.
  CPointTransform inner;
  GetTransform(&inner);
  CDoublePoint offset(inner.m_signX * m_LocalOffset.x, inner.m_signY * m_LocalOffset.y);
  RotatePoint(offset, inner.m_angle);
  inner.m_offsetX += offset.x;
  inner.m_offsetY += offset.y;
  inner.Apply(frame);

  bool any = false;
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
    CMapObject* child = m_Members[i];
    if (IsGuide(child)) continue;
    CDoublePoint low;
    CDoublePoint high;
    // A kind without geometry of its own answers its frame.
    child->GetCornerBounds(&inner, &low, &high);
    if (boxes == 0 && child->OffsetByShadow(&inner, &low, &high, 0) == 0) continue;
    if (!any) {
      *minCorner = low;
      *maxCorner = high;
      any = true;
    } else {
      Merge(*minCorner, *maxCorner, low, high);
    }
  }
  if (boxes != 0) return 1;
  if (any) return 1;
  GetCornerBounds(frame, minCorner, maxCorner);
  return 0;
}

void CGroupObject::ComputeChildrenBounds() {
  std::vector<CMapObject*> order;
  for (int i = 0; i < m_Members.GetSize(); ++i)
    if (!IsGuide(m_Members[i])) order.push_back(m_Members[i]);
  // The first child starts the bounds and is then taken again with the rest.
  if (!order.empty()) order.insert(order.begin(), order.front());
  bool first = true;
  CDoublePoint minimum = m_BoundsCorner1;
  CDoublePoint maximum = m_BoundsCorner2;
  for (CMapObject* child : order) {
    child->UpdateGeometry();
    child->ComputeShadowRect();
    const CDoublePoint low = *child->GetBoundsCorner1();
    const CDoublePoint high = *child->GetBoundsCorner2();
    if (first) {
      minimum = low;
      maximum = high;
      first = false;
    } else {
      Merge(minimum, maximum, low, high);
    }
    CDoubleRect area(RoundToInt(low.x), RoundToInt(high.x), RoundToInt(low.y), RoundToInt(high.y));
    if (area.left > area.right) std::swap(area.left, area.right);
    if (area.top > area.bottom) std::swap(area.top, area.bottom);
    child->SetExtentRect(CDoubleRect(area.left - 2, area.right + 2, area.top - 2, area.bottom + 2));
    child->MakePositionRelativeToGroup();
    child->MakeSizeRelativeToGroup();
    child->m_StateFlags = 0;
  }
  SetBoundsCorners(minimum, maximum);
  UpdateHandleState();
}

// ---- Fitting the frame ----

void CGroupObject::MoveFrameOrigin(const CDoublePoint& minimum, const CDoublePoint& /*maximum*/) {
  const CDoublePoint d(-minimum.x, -minimum.y);
  const CDoublePoint localPin(minimum.x - m_LocalOffset.x, minimum.y - m_LocalOffset.y);
  const CDoublePoint pin(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue());
  const CDoublePoint moved = RotatePointAround(pin, localPin, m_Cells.Angle.GetValue());
  SetUnlessGuarded(m_Cells.OriginX, moved.x);
  SetUnlessGuarded(m_Cells.OriginY, moved.y);
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    CMapObject* child = m_Members[i];
    SetUnlessGuarded(child->m_Cells.OriginX, child->m_Cells.OriginX.GetValue() + d.x);
    SetUnlessGuarded(child->m_Cells.OriginY, child->m_Cells.OriginY.GetValue() + d.y);
    if (child->Is2D() == 0) {
      CLineEndCells& ends = child->LineEnds();
      SetUnlessGuarded(ends.BeginX, ends.BeginX.GetValue() + d.x);
      SetUnlessGuarded(ends.BeginY, ends.BeginY.GetValue() + d.y);
      SetUnlessGuarded(ends.EndX, ends.EndX.GetValue() + d.x);
      SetUnlessGuarded(ends.EndY, ends.EndY.GetValue() + d.y);
    }
    // A guarded pin follows its own formula to the new frame.
    for (CDoubleCell* cell : {&child->m_Cells.OriginX, &child->m_Cells.OriginY}) {
      if (!IsGuarded(*cell)) continue;
      if (cell->HasNoCompiledFormula()) cell->CompileFormula(child);
      cell->ForceEvaluate();
    }
    child->OffsetRoute(d.x, d.y);
  }
}

void CGroupObject::FitFrameToContent() {
  m_Cells.LocPinX.SetScaledReference(&m_Cells.Width, 0.5);
  m_Cells.LocPinY.SetScaledReference(&m_Cells.Height, 0.5);
  const double angle = m_Cells.Angle.GetValue();
  SetUnlessGuarded(m_Cells.Angle, 0.0);
  const CPointTransform identity;
  CDoublePoint low;
  CDoublePoint high;
  OffsetByShadow(&identity, &low, &high, 1);
  SetUnlessGuarded(m_Cells.Angle, angle);
  // Never smaller than one unit, whatever the drawing scale.
  SetUnlessGuarded(m_Cells.Width, high.x - low.x > 1.0 ? high.x - low.x : 1.0);
  SetUnlessGuarded(m_Cells.Height, high.y - low.y > 1.0 ? high.y - low.y : 1.0);
  MoveFrameOrigin(low, high);
  const CPointTransform parent = m_WorldTransform;
  SetWorldTransform(&parent);
  RefreshLocalPin();
  UpdateHandlePoints();
  m_StateFlags &= ~0x20u;
  m_StateFlags |= 0x9E4C9u | (1u << 20) | (1u << 21) | 0x1000u;
}

void CGroupObject::FitToChildren(CPageContext* pageContext, CDoublePoint* pinOut) {
  SetPageContext(pageContext);
  SetWorldTransform(nullptr);
  SetGroup(nullptr);
  const CPointTransform identity;
  CDoublePoint low;
  CDoublePoint high;
  OffsetByShadow(&identity, &low, &high, 1);
  const double s = DrawingScaleOf(this);
  SetUnlessGuarded(m_Cells.Width, s < high.x - low.x ? high.x - low.x : s);
  SetUnlessGuarded(m_Cells.Height, s < high.y - low.y ? high.y - low.y : s);
  SetUnlessGuarded(m_Cells.LocPinX, m_Cells.Width.GetValue() / 2);
  SetUnlessGuarded(m_Cells.LocPinY, m_Cells.Height.GetValue() / 2);
  m_Cells.LocPinX.SetScaledReference(&m_Cells.Width, 0.5);
  m_Cells.LocPinY.SetScaledReference(&m_Cells.Height, 0.5);
  SetChildOffset(-m_Cells.LocPinX.GetValue(), -m_Cells.LocPinY.GetValue());
  MoveFrameOrigin(low, high);
  RefreshLocalPin();
  if (pinOut != nullptr) *pinOut = CDoublePoint(m_Cells.OriginX.GetValue() / s, m_Cells.OriginY.GetValue() / s);
  SetUnlessGuarded(m_Cells.OriginX, 0.0);
  SetUnlessGuarded(m_Cells.OriginY, 0.0);
  SetWorldTransform(nullptr);
  // The size was written outside a batch edit, so no pending update puts
  // the handle points on it: a new group would otherwise offer its corner
  // as every side middle to the lines glued to it.
  UpdateHandlePoints();
  UpdateGeometry();
  UpdateChildrenGeometry();
  ComputeShadowRect();
  UpdateHandleState();
}

// ---- Legends and decorated branches ----

void CGroupObject::LayoutLegend() {
  if (GetElementType() != 23 || m_Members.GetSize() == 0) return;
  // Symbol 2k + 1 and label 2k + 2; an unpaired last child takes no part.
  const int pairs = (m_Members.GetSize() - 1) / 2;
  const double h = m_Members[0]->GetLineFormat().LineWeight / 2;
  double y = 20 + h;
  double e = 0;
  double c = 0;
  for (int k = 0; k < pairs; ++k) {
    const double width = m_Members[2 * k + 1]->m_Cells.Width.GetValue();
    if (k == 0 || width > c) c = width;
  }
  for (int k = 0; k < pairs; ++k) {
    CShapeCellBlock& symbol = m_Members[2 * k + 1]->m_Cells;
    CMapObject* label = m_Members[2 * k + 2];
    CShapeCellBlock& text = label->m_Cells;
    text.Width.ForceEvaluate();
    text.Height.ForceEvaluate();
    if (text.OriginX.GetValue() + text.Width.GetValue() > e) e = text.OriginX.GetValue() + text.Width.GetValue();
    const double symbolHeight = symbol.Height.GetValue();
    const double textHeight = text.Height.GetValue();
    double row = 0;
    if (symbolHeight > textHeight) {
      SetUnlessGuarded(symbol.OriginY, y);
      SetUnlessGuarded(text.OriginY, y + (symbolHeight - textHeight) * 0.5);
      row = symbolHeight;
    } else {
      SetUnlessGuarded(text.OriginY, y);
      SetUnlessGuarded(symbol.OriginY, y + (textHeight - symbolHeight) * 0.5);
      row = textHeight;
    }
    SetUnlessGuarded(symbol.OriginX, h);
    SetUnlessGuarded(text.OriginX, c + h + 20);
    y += row + 20;
    label->UpdateHandlePoints();
  }
  m_Cells.Width.ClearFormula();
  m_Cells.Height.ClearFormula();
  SetUnlessGuarded(m_Cells.Width, 2 * h + e);
  SetUnlessGuarded(m_Cells.Height, 2 * h + y);
  MarkCellChanged(&m_Cells.Width);
  MarkCellChanged(&m_Cells.Height);
  if (m_pPageContext != nullptr) {
    m_pPageContext->CellChanged(&m_Cells.Width, this);
    m_pPageContext->CellChanged(&m_Cells.Height, this);
  }
  UpdateHandlePoints();
}

bool CGroupObject::HasDecoratedLine() const {
  const int type = GetElementType();
  return type >= 13 && type <= 16 && m_Members.GetSize() >= 4 && m_Members[0]->GetMemberCount() >= 3;
}

CMapObject* CGroupObject::FollowBranchLine() {
  if (!HasDecoratedLine()) return nullptr;
  CMapObject* branch = m_Members[0];
  const CPointTransform frame = m_WorldTransform;
  SetWorldTransform(&frame);
  CShapeCellBlock& line = branch->m_Cells;
  // The line's ends follow the control points, which may just have moved.
  for (CDoubleCell* cell :
       {&branch->LineEnds().BeginX, &branch->LineEnds().BeginY, &branch->LineEnds().EndX, &branch->LineEnds().EndY,
        &line.OriginX, &line.OriginY, &line.Angle, &line.Width, &line.LocPinX, &line.LocPinY})
    cell->ForceEvaluate();
  branch->ResetChildOffset();
  // The marks' sizes follow the line's length too: a mark whose size kept
  // the old length would be given a new share of the line the next time
  // the topic is put back into the map (an undo, a redo).
  for (int k = 0; k < 3; ++k) {
    if (CMapObject* decoration = branch->GetMember(k)) {
      decoration->m_Cells.Width.ForceEvaluate();
      decoration->m_Cells.Height.ForceEvaluate();
    }
  }
  return branch;
}

void CGroupObject::PlaceBranchDecorations() {
  CMapObject* branch = FollowBranchLine();
  if (branch == nullptr) return;
  double r = 0;
  CMapObject* parent = GetParent();
  CShapeCellBlock& line = branch->m_Cells;
  if (parent != nullptr) {
    const CDoublePoint low = *parent->GetBoundsCorner1();
    const CDoublePoint high = *parent->GetBoundsCorner2();
    CDoublePoint end;
    CDoublePoint begin;
    LocalToWorld(&end, CDoublePoint(branch->PeekLineEnds().EndX.GetValue(), branch->PeekLineEnds().EndY.GetValue()));
    LocalToWorld(&begin,
                 CDoublePoint(branch->PeekLineEnds().BeginX.GetValue(), branch->PeekLineEnds().BeginY.GetValue()));
    CDoublePoint crossing;
    if (IntersectSegmentWithBox(begin, end, CDoubleRect(low.x, high.x, low.y, high.y), crossing)) {
      CDoublePoint local;
      branch->WorldToLocal(&local, crossing);
      r = local.x;
    }
  }
  // Each mark is written in the masters' form, a formula on the line's
  // length, with the factor that puts it at its share of the part outside
  // the parent: it follows the line by itself when a control point moves
  // again, and binding (a redo, a reopen) keeps it as it is, where a plain
  // value would be turned into a formula of the length it met then.
  const double factors[] = {0.1, 0.3, 0.6};
  const double length = line.Width.GetValue();
  for (int k = 0; k < 3; ++k) {
    CMapObject* decoration = branch->GetMember(k);
    if (decoration == nullptr) continue;
    CDoubleCell& x = decoration->m_Cells.OriginX;
    if (IsGuarded(x)) continue;
    // The place is part of the step that moved the line: undo and redo
    // give the mark back from this record, not by placing it again from
    // the order in which their replay happens to move the line's ends.
    decoration->RecordCellUndo(&x);
    if (m_pPageContext != nullptr) m_pPageContext->ForgetChangedCell(&x, decoration);
    const double at = r + (length - r) * factors[k];
    const double factor = length > 0.0 ? at / length : factors[k];
    CString formula;
    formula.Format("Parent.Width*%f", factor);
    x.SetFormula(formula);
    // The value is the formula's own, as every later evaluation gives it;
    // a mark whose line is not on a page yet keeps the placed value.
    if (x.CompileFormula(decoration))
      x.ForceEvaluate();
    else
      x.SetDouble(at);
    decoration->MarkCellChanged(&x);
    if (m_pPageContext != nullptr) m_pPageContext->CellChanged(&x, decoration);
  }
}

// Without a parent the marks stand at the masters' shares of the whole
// line, which their formulas keep by themselves: nothing is written then.
// An undo or redo replays the marks' own records, which hold the places
// the command gave them; placing them again there would follow whichever
// end the replay moves last.
void CGroupObject::MoveControlHandle(const CDoublePoint& page, int index, int recordUndo) {
  CMapObject::MoveControlHandle(page, index, recordUndo);
  if (GetParent() == nullptr) return;
  if (m_pPageContext != nullptr && m_pPageContext->IsReplaying())
    FollowBranchLine();
  else
    PlaceBranchDecorations();
}

bool CGroupObject::ControlPointMoveChanges(const CDoublePoint& page, int index) {
  return HasDecoratedLine() || CMapObject::ControlPointMoveChanges(page, index);
}

// ---- Topic numbers ----

bool CGroupObject::SetAutoNumber(const CMapObject* numberTemplate, const CString& text) {
  if (!IsTopic(GetElementType())) return false;
  CMapObject* body = GetTopicBody();
  if (body == nullptr) return false;
  const double s = DrawingScaleOf(this);
  const double bodyWidth = body->m_Cells.Width.GetValue();
  double oldNumberWidth = 0;
  double shift = 0;
  CMapObject* number = FindMemberOfType(body, 18);
  if (number != nullptr) {
    if (number->GetText() == text) return false;
    oldNumberWidth = number->m_Cells.Width.GetValue();
    if (auto* shape = dynamic_cast<CShapeObject*>(number)) {
      shape->m_TextBlock->SetText(text, nullptr, nullptr);
      ReportCellChanged(m_pPageContext, number, shape->m_TextBlock->TheText, true);
    }
  } else {
    std::unique_ptr<CMapObject> made(CloneOrNull(numberTemplate));
    if (made == nullptr) {
      CString message;
      message.LoadString(IDS_OUT_OF_MEMORY);
      ShowPrompt(message, CString(), MB_ICONEXCLAMATION);
      return false;
    }
    // A body that holds no members takes no number either.
    if (!body->InsertMember(body->GetMemberCount(), made.get())) return false;
    number = made.release();
    number->SetElementType(18);
    number->SetExtra(&CMapObjectExtras::m_DblClickText, "AutoNumber");
    number->SetGroup(body);
    number->SetPageContext(m_pPageContext);
    number->AssignObjectId();
    CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
    number->SetLayer(drawing != nullptr ? drawing->GetCurrentLayer() : 0, false, true);
    if (drawing != nullptr) {
      const ISymbolTable* symbols = GetSymbolTable();
      CMapObjectArray fresh;
      fresh.Add(number);
      drawing->RemapFonts(fresh, symbols != nullptr ? symbols->GetCodesFontTable() : nullptr);
    }
    const CPointTransform bodyFrame = body->GetLocalFrame();
    number->SetWorldTransform(&bodyFrame);
    // The clone's formulas and outline rows still name the master's cells:
    // bound to the page as the clone, its text box and size follow the
    // number set below instead of keeping the master's one-digit width,
    // which wraps "1.1" digit by digit, and its outline follows its own size
    // as it does once the topic is redone or opened again.
    number->BindToPage(m_pPageContext, nullptr);
    number->FitSizeToText(1);
    if (s != 1.0 && m_pPageContext != nullptr && drawing != nullptr) {
      m_pPageContext->BeginBatchEdit(nullptr);
      m_pPageContext->CellChanged(&number->m_Cells.Width, number);
      m_pPageContext->CellChanged(&number->m_Cells.Height, number);
      if (CDoubleCell* scale = drawing->GetScaleCell()) m_pPageContext->CellChanged(scale, number);
      m_pPageContext->EndBatchEdit();
    }
    if (auto* shape = dynamic_cast<CShapeObject*>(number)) {
      shape->m_TextBlock->SetText(text, nullptr, nullptr);
      ReportCellChanged(m_pPageContext, number, shape->m_TextBlock->TheText, false);
    }
    CDoubleCell& y = number->m_Cells.OriginY;
    y.SetFormula("Parent.Height");
    y.AddKindMarks(CellAutoScaleMark);
    y.CompileFormula(number);
    y.ForceEvaluate();
    shift = 10 * s;
  }
  // The number's width follows its text. Played, the text's batch above
  // has worked it out; a redo numbers inside a batch of its own, which
  // would leave the width of the text before ("1" for "1.1") until it
  // ends: the width is recalculated without closing the caller's batch.
  if (m_pPageContext != nullptr) m_pPageContext->RecalculateOpenBatch();
  const double numberWidth = number->m_Cells.Width.GetValue();
  WriteValueFormula(number, number->m_Cells.OriginX, -15 * s + numberWidth / 2);
  shift += numberWidth - oldNumberWidth;
  if (shift != 0) {
    for (int i = 0; i < body->GetMemberCount(); ++i) {
      CMapObject* symbol = body->GetMember(i);
      if (symbol == nullptr || symbol == number || !IsSymbol(symbol->GetElementType())) continue;
      WriteValueFormula(symbol, symbol->m_Cells.OriginX, symbol->m_Cells.OriginX.GetValue() + shift);
    }
    if (CMapObject* start = TextStartOf(body)) MoveTextStart(m_pPageContext, start, shift);
  }
  body->m_Cells.Width.ClearFormula();
  SetUnlessGuarded(body->m_Cells.Width, bodyWidth + shift);
  ReportCellChanged(m_pPageContext, body, body->m_Cells.Width, true);
  // Every binding of the topic (a redo, the next open) re-expresses the
  // body's plain width and the number's generated pin on their groups' sizes:
  // they take those formulas now, so that what was played is what is redone
  // and reopened. The values stay.
  body->MakeSizeRelativeToGroup();
  number->MakePositionRelativeToGroup();
  return true;
}

int CGroupObject::SetAutoNumberMark(IMapOperations* ops, const CString& text) {
  const CMapObject* numberTemplate = ops != nullptr ? ops->GetAutoNumberTemplate() : nullptr;
  return numberTemplate != nullptr && SetAutoNumber(numberTemplate, text) ? 1 : 0;
}

bool CGroupObject::RemoveAutoNumberMark(IMapOperations* ops) { return RemoveAutoNumber(ops); }

bool CGroupObject::RemoveAutoNumber(IMapOperations* operations) {
  if (!IsTopic(GetElementType()) || operations == nullptr) return false;
  CMapObject* body = GetTopicBody();
  CMapObject* number = body != nullptr ? FindMemberOfType(body, 18) : nullptr;
  if (number == nullptr) return false;
  const double x = number->m_Cells.OriginX.GetValue();
  const double width = number->m_Cells.Width.GetValue();
  operations->DetachTopic(number, 0);
  const double gap = width + 10 * DrawingScaleOf(this);
  for (int i = 0; i < body->GetMemberCount(); ++i) {
    CMapObject* symbol = body->GetMember(i);
    if (symbol == nullptr || !IsSymbol(symbol->GetElementType())) continue;
    const double at = symbol->m_Cells.OriginX.GetValue();
    if (at > x) WriteValueFormula(symbol, symbol->m_Cells.OriginX, at - gap);
  }
  if (CMapObject* start = TextStartOf(body); start != nullptr && start->m_Cells.OriginX.GetValue() > x)
    MoveTextStart(m_pPageContext, start, -gap);
  SetUnlessGuarded(body->m_Cells.Width, body->m_Cells.Width.GetValue() - gap);
  // The width's formula on the group's size is written again for the
  // narrower value, as the next binding would write it.
  body->MakeSizeRelativeToGroup();
  ReportCellChanged(m_pPageContext, body, body->m_Cells.Width, true);
  return true;
}
