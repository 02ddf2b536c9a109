// Readying objects that come onto a page: formulas compiled against the
// object, proportional cells re-based, handle points and frames set up,
// roles, topic links and attachments made consistent, and a line's ends
// glued again to what they lie on.
#include <utility>
#include <vector>

#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/ElementTypes.h"
#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ConnectionPointLocator.h"
#include "objects/mapobject/GroupFrame.h"
#include "objects/mapobject/PlacedPointLocator.h"
#include "objects/mapobject/TextFitting.h"
#include "platform/base/IProgressStepper.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {
constexpr int CentralTheme = 1;
constexpr int AttachedObject = 24;
constexpr int PageLink = 4;
constexpr int NoLink = -1;
constexpr int TwoD = 1;
constexpr int OneD = 0;
constexpr int HandlePointCount = 8;

CDrawing* DrawingOf(const CPageContext* context) { return context != nullptr ? context->GetDrawing() : nullptr; }

void StepProgress(const CPageContext* context) {
  CDrawing* drawing = DrawingOf(context);
  if (drawing != nullptr && drawing->m_pLoadProgress != nullptr) drawing->m_pLoadProgress->StepIt();
}

// A formula that does not compile is dropped; the cell keeps its value.
void CompileOrClear(CCell& cell, CMapObject* object) {
  if (!cell.CompileFormula(object)) cell.ClearFormula();
}

// A proportional cell is written again from its present value, so that it
// holds its place whatever the axis was when it was stored; the file keeps
// the value only, and the factor is the one that gives that value back, so
// that the open's recalculation does not move a cell nobody edited. At an
// axis of 0 there is no factor, and the cell keeps its value without one.
void BindAlong(CCell& cell, CCell& axis, CMapObject* object) {
  if (!cell.HasKind(CellScaledReference)) {
    CompileOrClear(cell, object);
    return;
  }
  const double axisValue = axis.GetDouble();
  if (axisValue != 0.0)
    cell.SetScaledReference(&axis, ScaleFactorGiving(cell.GetDouble(), axisValue));
  else
    cell.ClearFormula();
}

using topic_formulas::IsGuarded;

void MapObjectBindingSetUnlessGuarded(CCell& cell, double value) {
  if (!IsGuarded(cell)) cell.SetDouble(value);
}

// Exactly eight handle points at the corners and side middles of the box;
// the shown flags and guide marks of the points kept stay as they were.
void SetHandlePoints(CMapObject& object) {
  object.m_ShapePoints.SetSize(HandlePointCount);
  object.UpdateHandlePoints();
}

// The steps both bindings start with.
void BindFrames(CMapObject& object, CPageContext* context) {
  object.SetPageContext(context);
  CPageContext::SetCurrent(context);
}

void BindPlacement(CMapObject& object) {
  SetHandlePoints(object);
  object.SetChildOffset(-object.GetLocPinX(), -object.GetLocPinY());
  const CPointTransform cached = object.m_WorldTransform;
  object.SetWorldTransform(&cached);
}

// A branch topic whose group cannot carry the role loses it: every topic
// operation indexes the members, the rows and the body's text by the
// element type, and a damaged file must not send them past what is there.
void RepairTopicRole(CMapObject& object) {
  // The "TextBox" master is a single shape, the text object of a wrapped
  // picture: it never has a topic's group and rows to lose.
  if (!object.IsBranchTopic() || object.GetElementType() == element_type::TextBox) return;
  bool intact = object.GetControlRowCount() >= 2 && object.GetType() == 1 && object.IsIntactTopic();
  if (intact) {
    CMapObject* body = object.GetTopicBody();
    intact = body != nullptr && body->GetTextBlock(0) != nullptr;
  }
  if (!intact) object.SetElementType(0);
}

void CopyLinkTo(CMapObject* part, const CHyperlink& link) {
  if (part->m_pHyperlink == nullptr) part->m_pHyperlink = new CHyperlink;
  part->m_pHyperlink->Copy(link);
}

// A topic keeps its link on its text figure, with a copy on its body.
void MoveTopicLinkToParts(CMapObject& object) {
  if (!object.IsBranchTopic() || object.m_pHyperlink == nullptr || object.m_pHyperlink->m_Kind == NoLink) return;
  IFormulaTextBlock* block = object.GetTextBlock(0);
  CMapObject* figure = block != nullptr ? block->GetOwnerShape() : nullptr;
  if (figure != nullptr && figure != &object) CopyLinkTo(figure, *object.m_pHyperlink);
  if (CMapObject* body = object.GetTopicBody(); body != nullptr && body != &object)
    CopyLinkTo(body, *object.m_pHyperlink);
  delete object.m_pHyperlink;
  object.m_pHyperlink = nullptr;
}

// The text box follows its text: as wide as the text, as high as the text
// wrapped at that width.
void WriteTextSizeFormulas(CMapObject& object, bool compile) {
  IFormulaTextBlock* block = object.GetTextBlock(0);
  if (block == nullptr) return;
  CCell* width = block->GetFormulaCell(TextBlockCell::TextWidth);
  CCell* height = block->GetFormulaCell(TextBlockCell::TextHeight);
  if (width == nullptr || height == nullptr) return;
  CMapObject* owner = block->GetOwnerShape();
  if (owner == nullptr) owner = &object;
  if (compile) {
    width->ClearFormula();
    height->ClearFormula();
  }
  width->SetFormula("=_TextWidth(TheText)");
  if (compile) width->CompileFormula(owner);
  height->SetFormula("=_TextHeight(TheText;TextWidth)");
  if (compile) height->CompileFormula(owner);
  // The values read from a file may predate the text; nothing else asks
  // the freshly compiled formulas before the page is laid out.
  if (compile) {
    width->ForceEvaluate();
    height->ForceEvaluate();
    object.RefreshTextPlacement();
  }
}

// A central theme's text box always follows its text.
void SetThemeTextFormulas(CMapObject& object, bool compile) {
  if (object.GetElementType() == CentralTheme) WriteTextSizeFormulas(object, compile);
}

// The object that both formulas name; null when they name none or two. An
// object never counts as attached to itself.
CMapObject* CommonFormulaTarget(const CMapObject& object, const CCell& a, const CCell& b) {
  CMapObject* first = object.FindFormulaTarget(a.GetFormula());
  CMapObject* second = object.FindFormulaTarget(b.GetFormula());
  return first != nullptr && first == second && first != &object ? first : nullptr;
}

void RepairAttachment(CMapObject& object) {
  if (object.GetElementType() != AttachedObject) return;
  const CShapeCellBlock& cells = object.m_Cells;
  if (cells.OriginX.HasKind(CellPlainValue) || cells.OriginY.HasKind(CellPlainValue)) {
    object.SetElementType(0);
    return;
  }
  if (CMapObject* target = CommonFormulaTarget(object, cells.OriginX, cells.OriginY))
    object.SetAttachedTo(target, false);
  else
    object.SetElementType(0);
}

// ---- The line-end half ----

// One end of the line being bound. The line itself stands as the target
// while none has been found.
struct BoundEnd {
  CDoubleCell& x;
  CDoubleCell& y;
  CLinkCell& linkX;
  CLinkCell& linkY;
  int& kind;
  CMapObject*& target;
  CDoublePoint page;
  bool backwards;
};

// The cells of the target's connection point, when the index is one of its
// rows; an index from elsewhere leaves the end without cells.
void TakeCells(BoundEnd& end, CMapObject* target, int index) {
  CConnectionPointRow* row = target != nullptr ? target->GetConnectionPoint(index) : nullptr;
  if (row == nullptr) return;
  end.linkX.SetLinkedCell(&row->X);
  end.linkY.SetLinkedCell(&row->Y);
}

// The end sits on the middle of the target, in the line's own frame.
void PutOnCentre(BoundEnd& end, const CMapObject& line, CMapObject* target) {
  const CDoublePoint point = PageToGroup(line.GetOwningGroup(), target->GetCentre(false));
  MapObjectBindingSetUnlessGuarded(end.x, point.x);
  MapObjectBindingSetUnlessGuarded(end.y, point.y);
}

// The objects an end is searched among: a list, or the members of a group
// read in place (a page's siblings are many, and every line asks them).
struct Candidates {
  const CMapObjectArray* list = nullptr;
  const CMapObject* group = nullptr;
  int Count() const {
    if (list != nullptr) return list->GetSize();
    return group != nullptr ? group->GetMemberCount() : 0;
  }
  CMapObject* At(int index) const { return list != nullptr ? (*list)[index] : group->GetMember(index); }
};

template <class Visit>
void Walk(const Candidates& candidates, bool backwards, Visit visit) {
  const int count = candidates.Count();
  for (int n = 0; n < count; ++n) {
    CMapObject* object = candidates.At(backwards ? count - 1 - n : n);
    if (object != nullptr && !visit(object)) return;
  }
}

// What a deep search of every placed object in turn ends with, each find
// replacing the one before: the target and the last index taken; nothing
// about the end changes.
std::pair<CMapObject*, int> WalkPlacedAnswer(const BoundEnd& end, const CMapObject* self,
                                             const CMapObjectArray& placed, int dimension) {
  CMapObject* target = end.target;
  int taken = -1;
  Walk(Candidates{&placed, nullptr}, end.backwards, [&](CMapObject* e) {
    const int index = e->FindConnectionPointAtDeep(end.page, target, dimension);
    if (index >= 0 && target != self) taken = index;
    return true;
  });
  return {target, taken};
}

// The deep pass over a batch being put on a page. An object with no point
// near the end answers none whatever the target is, so asking only those
// the batch's locator names, in the walk's order, takes the same finds.
template <class Ask, class Take>
void SearchPlaced(BoundEnd& end, const CMapObject* self, const CMapObjectArray& placed, int dimension,
                  bool wholeObject, Ask ask, Take take) {
  PlacedPointLocator* locator = wholeObject ? nullptr : PlacedPointLocator::ActiveFor(&placed);
  std::vector<CMapObject*> near;
  if (locator == nullptr || !locator->ObjectsNear(end.page, end.backwards, near)) {
    Walk(Candidates{&placed, nullptr}, end.backwards, ask);
    return;
  }
  const bool checked = ConnectionPointLocator::IsCheckedAgainstWalk();
  const std::pair<CMapObject*, int> walked =
      checked ? WalkPlacedAnswer(end, self, placed, dimension) : std::pair<CMapObject*, int>{nullptr, -1};
  int taken = -1;
  for (CMapObject* e : near) {
    const int index = e->FindConnectionPointAtDeep(end.page, end.target, dimension);
    if (index >= 0 && end.target != self) taken = index;
    take(index);
  }
  if (checked) ConnectionPointLocator::CountCheckedAnswer(end.target == walked.first && taken == walked.second);
}

// Passes A (boxes) and B (lines) over the candidates, then the deep pass C
// over the placed objects or the topmost group.
void SearchEnd(BoundEnd& end, CMapObject& line, const Candidates& candidates, CMapObjectArray* placed,
               CMapObject* top, bool wholeObject) {
  CMapObject* const self = &line;
  // A page bind's members are asked near the point, with the walk's answer.
  ConnectionPointLocator* const members =
      !wholeObject && candidates.list == nullptr && candidates.group == top ? ConnectionPointLocator::ActiveFor(top)
                                                                            : nullptr;
  for (int dimension : {TwoD, OneD}) {
    if (end.target != self) return;
    if (members != nullptr) {
      CMapObject* found = nullptr;
      const int index = members->FindOwnConnectionPointAmongMembers(end.page, self, dimension, end.backwards, found);
      if (found == nullptr) continue;
      end.target = found;
      TakeCells(end, found, index);
      return;
    }
    Walk(candidates, end.backwards, [&](CMapObject* c) {
      if (c == self || c->Is2D() != dimension) return true;
      if (wholeObject) {
        CDoublePoint at = end.page;
        if (c->FindGluePosition(at) < 0) return true;
        end.target = c;
        PutOnCentre(end, line, c);
        return false;
      }
      const int index = c->FindConnectionPointAt(end.page);
      if (index == -1) return true;
      end.target = c;
      TakeCells(end, c, index);
      return false;
    });
  }
  for (int dimension : {TwoD, OneD}) {
    if (end.target != self) return;
    auto take = [&](int index) {
      if (index < 0 || end.target == self) return;
      if (wholeObject)
        PutOnCentre(end, line, end.target);
      else
        TakeCells(end, end.target, index);
    };
    auto ask = [&](CMapObject* e) {
      take(wholeObject ? e->FindGluePositionDeep(end.page, end.target, dimension)
                       : e->FindConnectionPointAtDeep(end.page, end.target, dimension));
      return true;
    };
    if (placed != nullptr)
      SearchPlaced(end, self, *placed, dimension, wholeObject, ask, take);
    else if (ConnectionPointLocator* locator = ConnectionPointLocator::ActiveFor(top); locator != nullptr && !wholeObject)
      take(locator->FindConnectionPointAtDeep(end.page, end.target, dimension));
    else if (top != nullptr)
      ask(top);
  }
}

void BindEnd(BoundEnd& end, CMapObject& line, const Candidates& candidates, CMapObjectArray* placed,
             CMapObject* top) {
  if (end.kind == 0)
    SearchEnd(end, line, candidates, placed, top, false);
  else if (end.target == &line)
    SearchEnd(end, line, candidates, placed, top, true);
  if (end.target == &line) {
    end.kind = 0;
    end.target = nullptr;
    end.linkX.SetLinkedCell(nullptr);
    end.linkY.SetLinkedCell(nullptr);
  }
}

// The end moves exactly onto the connection point it is glued to.
void SnapToConnectionPoint(BoundEnd& end, const CMapObject& line) {
  if (end.target == nullptr) return;
  const CCell* x = end.linkX.GetLinkedCell();
  const CCell* y = end.linkY.GetLinkedCell();
  if (x == nullptr || y == nullptr) return;
  CDoublePoint page;
  end.target->LocalToWorld(&page, CDoublePoint(x->GetDouble(), y->GetDouble()));
  const CDoublePoint point = PageToGroup(line.GetOwningGroup(), page);
  MapObjectBindingSetUnlessGuarded(end.x, point.x);
  MapObjectBindingSetUnlessGuarded(end.y, point.y);
}

// A line glued at both ends is a connector; one with a free end stays
// attached to the object its free end's formulas name.
void RepairLineAttachment(CMapObject& line) {
  if (line.GetElementType() != AttachedObject) return;
  if (line.m_pGluedBegin != nullptr && line.m_pGluedEnd != nullptr) {
    line.SetElementType(0);
    return;
  }
  if (line.m_pGluedBegin == nullptr) {
    if (CMapObject* target = CommonFormulaTarget(line, line.LineEnds().BeginX, line.LineEnds().BeginY))
      line.SetAttachedTo(target, false);
    else
      line.SetElementType(0);
  }
  if (line.m_pAttachedTo == nullptr) {
    if (CMapObject* target = CommonFormulaTarget(line, line.LineEnds().EndX, line.LineEnds().EndY))
      line.SetAttachedTo(target, false);
    else
      line.SetElementType(0);
  }
}

void BindLineEnds(CMapObject& line, CMapObjectArray* placed) {
  CLineEndCells& ends = line.LineEnds();
  for (CCell* cell : {&ends.BeginX, &ends.BeginY, &ends.EndX, &ends.EndY}) CompileOrClear(*cell, &line);
  line.MakePositionRelativeToGroup();

  CMapObject* group = line.GetOwningGroup();
  BoundEnd begin{ends.BeginX,
                 ends.BeginY,
                 ends.ConnectBegin,
                 ends.ConnectBeginY,
                 line.m_ConnectTypeBegin,
                 line.m_pGluedBegin,
                 GroupToPage(group, CDoublePoint(ends.BeginX.GetValue(), ends.BeginY.GetValue())),
                 false};
  BoundEnd end{ends.EndX,
               ends.EndY,
               ends.ConnectEnd,
               ends.ConnectEndY,
               line.m_ConnectTypeEnd,
               line.m_pGluedEnd,
               GroupToPage(group, CDoublePoint(ends.EndX.GetValue(), ends.EndY.GetValue())),
               true};
  for (BoundEnd* e : {&begin, &end}) {
    e->linkX.SetLinkedCell(nullptr);
    e->linkY.SetLinkedCell(nullptr);
    if (e->target == nullptr || e->kind != 1) e->target = &line;
  }

  // Damaged files can make an owning-group chain loop; it ends somewhere.
  CMapObject* top = group;
  for (int depth = 0; top != nullptr && top->GetOwningGroup() != nullptr && depth < 100000; ++depth)
    top = top->GetOwningGroup();

  bool inList = false;
  for (int i = 0; placed != nullptr && i < placed->GetSize() && !inList; ++i) inList = (*placed)[i] == &line;
  const Candidates candidates = inList ? Candidates{placed, nullptr} : Candidates{nullptr, group};

  BindEnd(begin, line, candidates, placed, top);
  BindEnd(end, line, candidates, placed, top);

  line.FitEndsToShapes();
  SnapToConnectionPoint(begin, line);
  SnapToConnectionPoint(end, line);
  if (CPageContext* context = line.GetPageContext(); context != nullptr) {
    if (begin.target != nullptr) context->AddConnection(&line, begin.target);
    if (end.target != nullptr) context->AddConnection(&line, end.target);
  }
  RepairLineAttachment(line);
}
}  // namespace

void CMapObject::BindToPage(CPageContext* context, CMapObjectArray* placed) {
  BindFrames(*this, context);

  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    BindAlong(m_ConnectionPoints[i]->X, m_Cells.Width, this);
    BindAlong(m_ConnectionPoints[i]->Y, m_Cells.Height, this);
  }
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
    CControlRow& row = *m_ControlRows[i];
    BindAlong(row.X, m_Cells.Width, this);
    BindAlong(row.Y, m_Cells.Height, this);
    BindAlong(row.XDyn, m_Cells.Width, this);
    BindAlong(row.YDyn, m_Cells.Height, this);
    CompileOrClear(row.XBehaviour, this);
    CompileOrClear(row.YBehaviour, this);
  }
  for (int i = 0; i < PeekExtras().m_Variables.GetSize(); ++i) {
    CompileOrClear(PeekExtras().m_Variables[i]->X, this);
    CompileOrClear(PeekExtras().m_Variables[i]->Y, this);
  }
  for (int i = 0; i < PeekExtras().m_Actions.GetSize(); ++i) {
    CActionRow& row = *PeekExtras().m_Actions[i];
    for (CCell* cell : {static_cast<CCell*>(&row.Action), static_cast<CCell*>(&row.Menu),
                        static_cast<CCell*>(&row.Prompt), static_cast<CCell*>(&row.Checked),
                        static_cast<CCell*>(&row.Disabled)})
      CompileOrClear(*cell, this);
  }
  for (CCell* cell : {static_cast<CCell*>(&m_Cells.Width), static_cast<CCell*>(&m_Cells.Height),
                      static_cast<CCell*>(&m_Cells.Angle), static_cast<CCell*>(&m_Cells.OriginX),
                      static_cast<CCell*>(&m_Cells.OriginY), static_cast<CCell*>(&m_Cells.FlipX),
                      static_cast<CCell*>(&m_Cells.FlipY), static_cast<CCell*>(&FillForegnd)})
    CompileOrClear(*cell, this);
  BindAlong(m_Cells.LocPinX, m_Cells.Width, this);
  BindAlong(m_Cells.LocPinY, m_Cells.Height, this);

  BindPlacement(*this);
  MakeSizeRelativeToGroup();
  MakePositionRelativeToGroup();

  // A page link names its page by id; ids stay when pages are deleted and
  // added, so only a page that no longer exists ends the link.
  if (m_pHyperlink != nullptr && m_pHyperlink->m_Kind == PageLink) {
    const CDrawing* drawing = DrawingOf(context);
    if (drawing != nullptr && drawing->FindPageIndex(m_pHyperlink->m_PageId) == -1) m_pHyperlink->m_Kind = NoLink;
  }
  RepairTopicRole(*this);
  MoveTopicLinkToParts(*this);
  SetThemeTextFormulas(*this, true);

  if (m_Is2D != 0) {
    RepairAttachment(*this);
    StepProgress(context);
    return;
  }
  BindLineEnds(*this, placed);
  StepProgress(GetPageContext());
}

void CMapObject::BindLineEndsAgain() {
  if (m_Is2D == 0) BindLineEnds(*this, nullptr);
}

void CMapObject::SetTextSizeFormulas() { WriteTextSizeFormulas(*this, true); }

void CMapObject::RefreshTextPlacement() {
  IFormulaTextBlock* block = GetTextBlock(0);
  if (block == nullptr) return;
  for (TextBlockCell which : {TextBlockCell::TextOriginX, TextBlockCell::TextOriginY, TextBlockCell::TextPinX,
                              TextBlockCell::TextPinY})
    if (CCell* cell = block->GetFormulaCell(which)) cell->ForceEvaluate();
  if (CMapObject* owner = block->GetOwnerShape()) owner->RefreshLocalPin();
}

void text_fitting::MeasureWrittenTextSize(CMapObject& object) {
  IFormulaTextBlock* block = object.GetTextBlock(0);
  if (block == nullptr) return;
  for (TextBlockCell which : {TextBlockCell::TextWidth, TextBlockCell::TextHeight})
    if (CCell* cell = block->GetFormulaCell(which)) cell->ForceEvaluate();
  object.RefreshTextPlacement();
}

void CMapObject::RebindToPage(CPageContext* context) {
  BindFrames(*this, context);
  BindPlacement(*this);
  if (GetElementType() != AttachedObject) {
    std::vector<CCell*> cells;
    if (m_Is2D == 0) cells = {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY};
    cells.push_back(&m_Cells.OriginX);
    cells.push_back(&m_Cells.OriginY);
    for (CCell* cell : cells) {
      if (cell->CompileFormula(this))
        cell->ForceEvaluate();
      else
        cell->ClearFormula();
    }
  }
  RepairTopicRole(*this);
  MoveTopicLinkToParts(*this);
  SetThemeTextFormulas(*this, false);
}
