// Hanging a topic on its parent by formulas: the parent's branch connection
// point, the glue of the first control row, the offset of the second, the
// place of a new branch, the tree rebuilt from glue, and gluing control
// points to siblings' connection points and to guides.
#include <cmath>
#include <memory>

#include "core/CFormulaEngine.h"
#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "core/ModelUtilities.h"
#include "core/NumericHelpers.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using namespace topic_formulas;

namespace {
// Closes the batch edit it opened however the hanging ends.
class OptionalBatch {
 public:
  // A null member stands for no batch, whether the caller asked for none or there is no context.
  // The destructor tests the same member, so begin and end stay paired.
  OptionalBatch(CPageContext* context, bool open) : m_context(open ? context : nullptr) {
    if (m_context != nullptr) m_context->BeginBatchEdit(nullptr);
  }
  ~OptionalBatch() {
    if (m_context != nullptr) m_context->EndBatchEdit();
  }
  // A copy would end the same batch a second time.
  OptionalBatch(const OptionalBatch&) = delete;
  OptionalBatch& operator=(const OptionalBatch&) = delete;

 private:
  CPageContext* m_context;
};

void MapObjectHangingAnnounce(CMapObject* object, CCell& cell) {
  if (CPageContext* context = object->GetPageContext()) context->CellChanged(&cell, object);
}

bool IsMovable(const CCell& behaviour) {
  // The value is cut to a whole number first, so 1.5 counts as 1. Behaviours 1 and 6 pin the
  // coordinate: gluing then neither moves it nor writes a formula to it.
  const int value = static_cast<int>(behaviour.GetDouble());
  return value != 1 && value != 6;
}

bool HasTwoRows(const CMapObject* object) { return object->GetControlRowCount() >= 2; }

// Whether a parent's branch runs to the right: the test of the side
// formula, so that values and formulas agree.
bool RunsRight(CMapObject* parent) {
  // Equal values count as right. The parent must have two control rows, which TieSecondRow checks
  // before it calls this.
  return parent->GetControlRow(1)->X.GetValue() >= parent->GetControlRow(0)->X.GetValue();
}

// Row 2's formulas from its present values, following row 1. The offsets
// are written to six decimals, so the row then takes the values its
// formulas give, as a redo or the next open works them out; the callers
// tell the row's readers.
void TieSecondRow(CMapObject* object, CMapObject* parent) {
  // Both rows must exist; the callers test HasTwoRows. Row 1 must already hold its final value,
  // because the offsets are differences from it: with Y at 10 and 25 the formula gets an offset of
  // 15.
  CControlRow* first = object->GetControlRow(0);
  CControlRow* second = object->GetControlRow(1);
  WriteFormula(object, second->Y, FormatNumber("Controls.Y1+", second->Y.GetValue() - first->Y.GetValue()));
  if (parent != nullptr && parent->IsBranchTopic() && HasTwoRows(parent)) {
    // The distance is measured in the direction the parent runs, so it is positive when the child
    // runs the same way. For a parent running left, a first X of 100 and a second of 40 give 60.
    const double d = RunsRight(parent) ? second->X.GetValue() - first->X.GetValue()
                                       : first->X.GetValue() - second->X.GetValue();
    WriteFormula(object, second->X, SideFollowingFormula(parent->GetObjectId(), d));
  } else {
    WriteFormula(object, second->X, FormatNumber("Controls.X1+", second->X.GetValue() - first->X.GetValue()));
  }
  second->X.ForceEvaluate();
  second->Y.ForceEvaluate();
}
}  // namespace

// ---- The parent's branch connection point ----

int CMapObject::GetBranchConnectionPoint() {
  // Type 4 is a guide, which cannot carry a branch; callers take -1 as a refusal. For other types
  // the result is the zero-based index of an existing or a new connection point.
  if (GetType() == 4) return -1;
  const int type = GetElementType();
  const bool topic = IsIntactTopic();
  const bool followsEnd = topic && type >= 13 && type <= 16;
  const bool followsLastMember = topic && !followsEnd;
  // The centre is the fallback. It serves objects that are not intact topics and topics whose last
  // member is missing.
  CDoublePoint anchor(m_Cells.Width.GetValue() / 2, m_Cells.Height.GetValue() / 2);
  CMapObject* last = followsLastMember ? GetMember(GetMemberCount() - 1) : nullptr;
  if (followsEnd) {
    anchor = CDoublePoint(m_ControlRows[1]->X.GetValue(), m_ControlRows[1]->Y.GetValue());
  } else if (last != nullptr) {
    anchor = CDoublePoint(last->PeekLineEnds().EndX.GetValue(), last->PeekLineEnds().EndY.GetValue());
  }

  // The tolerance grows with the drawing scale, so that rounding in the stored coordinates does
  // not hide a point that is already there and lead to a second one on the same spot.
  const double tolerance = 0.0001 * DrawingScale(this);
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    const CConnectionPointRow* row = m_ConnectionPoints[i];
    if (CompareWithTolerance(row->X.GetValue(), anchor.x, tolerance) == 0 &&
        CompareWithTolerance(row->Y.GetValue(), anchor.y, tolerance) == 0)
      return i;
  }

  // Reached when no point lies at the anchor. The values are set before the formulas, and the
  // search above compares those values the next time.
  auto* row = new CConnectionPointRow;
  const int index = m_ConnectionPoints.Add(row);
  topic_formulas::SetUnlessGuarded(row->X, anchor.x);
  topic_formulas::SetUnlessGuarded(row->Y, anchor.y);
  if (followsEnd) {
    // The point follows the branch end where the search looks for it, so a
    // second child finds it again.
    WriteFormula(this, row->X, "Controls.X2");
    WriteFormula(this, row->Y, "Controls.Y2");
  } else if (last != nullptr) {
    // Members are numbered from 1 in formulas but from 0 in GetMember. With three members the last
    // is GetMember(2) and the formula reads Child3.EndX.
    WriteFormula(this, row->X, Format1("Child%d.EndX", GetMemberCount()));
    WriteFormula(this, row->Y, Format1("Child%d.EndY", GetMemberCount()));
  } else {
    SetCellProportional(&row->X, &m_Cells.Width);
    SetCellProportional(&row->Y, &m_Cells.Height);
  }
  // Undo removes the point by its index. A point that was found and reused returned earlier and
  // leaves no record.
  Record(this, std::make_unique<CUndoAction>(UndoRemoveConnectionPoint, this, index));
  return index;
}

// ---- Hanging ----

int CMapObject::GetBranchGluePoint(const CMapObject* parent) const {
  if (parent == nullptr || m_ControlRows.GetSize() < 1) return -1;
  // The number is read from the X formula, then both formulas are built anew from it and compared
  // as whole text. Glue to another object, or a Y that names another point, therefore gives -1. A
  // formula with point 3 returns index 2.
  const CString& formula = m_ControlRows[0]->X.GetFormula();
  const int n = GetConnectXIndexInFormula(formula);
  const int id = parent->GetObjectId();
  if (n < 1 || n > parent->m_ConnectionPoints.GetSize() || formula != ConnectionGlueFormula(true, id, n) ||
      m_ControlRows[0]->Y.GetFormula() != ConnectionGlueFormula(false, id, n))
    return -1;
  return n - 1;
}

void CMapObject::GlueToConnectionPoint(CMapObject* parent, bool batch, int point, bool keepPlace) {
  if (parent == nullptr || !HasTwoRows(this)) return;
  // A valid point given by the caller is used as it is. Anything else, such as -1, lets the parent
  // find or create its branch point.
  const int b =
      point >= 0 && point < parent->m_ConnectionPoints.GetSize() ? point : parent->GetBranchConnectionPoint();
  if (b < 0) return;
  // Connection points count from 1 in formulas, so index 0 becomes 1.
  const int n = b + 1;
  const int id = parent->GetObjectId();
  OptionalBatch edit(m_pPageContext, batch);
  CControlRow* first = m_ControlRows[0];
  CControlRow* second = m_ControlRows[1];
  // The first row is glued and evaluated before anything else, because TieSecondRow below measures
  // its offsets from these values.
  WriteGlueFormula(this, first->X, ConnectionGlueFormula(true, id, n));
  first->X.ForceEvaluate();
  WriteGlueFormula(this, first->Y, ConnectionGlueFormula(false, id, n));
  first->Y.ForceEvaluate();
  // The glued point is its formula's, not a value given: a parent that
  // moves later in the same batch (a redo replays a whole step in one)
  // takes the point along, as a step of its own would.
  if (m_pPageContext != nullptr) {
    m_pPageContext->FormulaCellChanged(&first->X, this);
    m_pPageContext->FormulaCellChanged(&first->Y, this);
  }
  parent->AddChildNoUndo(this, !keepPlace);
  // Without placement the levels are brought up to date here, as RestoreParentFromGlue does after
  // the same kind of link.
  if (keepPlace) UpdateLevels();
  // This follows the link and the evaluation of row 1. The second row keeps its present place at
  // this moment and from now on moves with the first.
  TieSecondRow(this, parent);
  MapObjectHangingAnnounce(this, second->X);
  MapObjectHangingAnnounce(this, second->Y);
}

void CMapObject::SetControlOffsetFormulas(CDoublePoint page, CMapObject* parent) {
  if (!HasTwoRows(this)) return;
  // The target comes in page coordinates, while the control rows hold local ones.
  const CDoublePoint local = LocalOf(this, page);
  CControlRow* second = m_ControlRows[1];
  // The old formulas go first, so that the new values are what TieSecondRow measures and not the
  // result of an earlier tie. It then replaces the plain values with formulas again.
  ClearCellFormula(&second->X, 1);
  ClearCellFormula(&second->Y, 1);
  topic_formulas::SetUnlessGuarded(second->X, local.x);
  topic_formulas::SetUnlessGuarded(second->Y, local.y);
  TieSecondRow(this, parent);
  MapObjectHangingAnnounce(this, second->X);
  MapObjectHangingAnnounce(this, second->Y);
  m_StateFlags |= PendingUpdate::UpdateControls;
}

void CMapObject::PlaceBranch(CMapObject* parent) {
  if (parent == nullptr || !HasTwoRows(this)) return;
  const double s = DrawingScale(this);
  // The glue point is the origin for most of the placing below, so row 1 must have its value
  // before this is called.
  const CDoublePoint g = PageOf(this, m_ControlRows[0]->X.GetValue(), m_ControlRows[0]->Y.GetValue());
  CDoublePoint target;
  if (parent->IsBranchTopic() && HasTwoRows(parent)) {
    const CControlRow* s1 = parent->GetControlRow(0);
    const CControlRow* s2 = parent->GetControlRow(1);
    // The side is judged on the page, so a turned or flipped parent counts by how it appears.
    // Equal X values count as right.
    const bool left = PageOf(parent, s1->X.GetValue(), s1->Y.GetValue()).x >
                      PageOf(parent, s2->X.GetValue(), s2->Y.GetValue()).x;
    const int type = parent->GetElementType();
    if (type >= 13 && type <= 16) {
      // For these types the new branch starts beyond the parent's whole branch box, while for
      // other branch types it starts from the glue point. With scale 1, a glue point at (500, 300)
      // and a parent running right, the latter gives (700, 250).
      CDoubleRect box;
      parent->GetBranchGeometry(box);
      target.x = left ? box.left - 200 * s : box.right + 200 * s;
    } else {
      target.x = left ? g.x - 200 * s : g.x + 200 * s;
    }
    target.y = g.y - 50 * s;
  } else {
    CDrawing* drawing = DrawingOf(this);
    // Without a drawing the radial arrangement is assumed.
    const int mode = drawing != nullptr ? drawing->GetArrangementMode() : ArrangeRadial;
    const CDoublePoint low = *parent->GetBoundsCorner1();
    const CDoublePoint high = *parent->GetBoundsCorner2();
    // Only ArrangeRight places the branch on the high side; the other modes use the low side. With
    // scale 1 and bounds from (100, 100) to (300, 200), ArrangeBottom gives (-100, 250).
    // ArrangeRight with the glue point at y = 150 gives (500, 100).
    target.x = mode == ArrangeRight ? high.x + 200 * s : low.x - 200 * s;
    target.y = mode == ArrangeTop ? low.y - 50 * s : (mode == ArrangeBottom ? high.y + 50 * s : g.y - 50 * s);
  }
  SetControlOffsetFormulas(target, parent);
}

void CMapObject::RestoreParentFromGlue() {
  // Both rows are required here too, since the link is read from row 1 and the hanging code relies
  // on the pair.
  if (!IsBranchTopic() || m_Is2D == 0 || !HasTwoRows(this)) return;
  const CControlRow* first = m_ControlRows[0];
  for (const CCell* cell : {&first->X, &first->Y})
    if (!cell->HasKind(CellGlueMark) || !cell->HasKind(CellFormula)) return;
  CMapObject* target = FindFormulaTarget(first->X.GetFormula());
  // X and Y must name the same object. Coordinates tied to two different objects, or to a guide,
  // do not make a parent.
  if (target == nullptr || target != FindFormulaTarget(first->Y.GetFormula()) || target->GetType() == 4) return;
  // A ring of glue from a file: the closing link is refused.
  if (target != this) target->AddChildNoUndo(this, false);
  UpdateLevels();
}

// ---- Gluing control points ----

void CMapObject::GlueControlPoint(CControlRow* row) {
  if (row == nullptr || m_pPageContext == nullptr || m_pPageContext->m_GlueOn == 0) return;
  // A row is left alone when neither coordinate is plain. When one is, the search goes on, and the
  // later tests are made per coordinate.
  if (!topic_formulas::IsPlain(row->X) && !topic_formulas::IsPlain(row->Y)) return;
  // Taken once, before any cell changes. The guide formulas below write these numbers in, so they
  // must describe the place where the control point was dropped.
  const CDoublePoint w = PageOf(this, row->X.GetValue(), row->Y.GetValue());
  const double reach = 10 * m_pPageContext->GetScalePerZoom();
  CMapObject* group = m_pGroup;
  if (group == nullptr) return;

  // The search runs from the last member to the first and stops at the first point in reach, so
  // the later member wins where two overlap.
  for (int i = group->GetMemberCount() - 1; i >= 0; --i) {
    CMapObject* candidate = group->GetMember(i);
    // A descendant already depends on this object through its branch, so gluing to it would make
    // the two follow each other.
    if (candidate == nullptr || candidate == this || IsAncestorOf(candidate)) continue;
    // The test is made in the candidate's own frame, where its connection points are stored, so
    // the square turns with the candidate.
    const CDoublePoint there = LocalOf(candidate, w);
    for (int j = 0; j < candidate->GetConnectionPointCount(); ++j) {
      const CConnectionPointRow* point = candidate->GetConnectionPoint(j);
      if (IsPointInBox(point->X.GetValue() - reach, point->Y.GetValue() - reach, point->X.GetValue() + reach,
                       point->Y.GetValue() + reach, there.x, there.y)) {
        GlueControlToConnectionPoint(candidate, j, row);
        return;
      }
    }
  }

  // Guides are looked for only in the group with id 0, the same condition as in GlueToGuides.
  // Connection points, tried above, work in any group.
  if (group->GetObjectId() != 0) return;
  // Row 1 of a branch topic holds the link to its parent, which RestoreParentFromGlue reads back,
  // so it is not tied to a guide.
  if (IsBranchTopic() && row == GetControlRow(0)) return;

  CMapObject* horizontal = nullptr;
  CMapObject* vertical = nullptr;
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    CMapObject* guide = group->GetMember(i);
    if (guide == nullptr || guide->GetType() != 4) continue;
    const CShapeCellBlock& cells = *guide->GetTransformCells();
    if (guide->IsHorizontalGuide() != 0) {
      // A later guide in reach replaces an earlier one on the same axis; the distances are not
      // compared with each other.
      if (std::fabs(cells.OriginY.GetValue() - w.y) <= reach) horizontal = guide;
    } else if (std::fabs(cells.OriginX.GetValue() - w.x) <= reach) {
      vertical = guide;
    }
  }
  // An id of 0 stands for no guide, which is why the cases below test for at least 1.
  const int hId = horizontal != nullptr ? horizontal->GetObjectId() : 0;
  const int vId = vertical != nullptr ? vertical->GetObjectId() : 0;
  const bool xMovable = IsMovable(row->XBehaviour);
  const bool yMovable = IsMovable(row->YBehaviour);
  CString text;
  if (hId >= 1 && vId >= 1) {
    // Where the two guides cross is one page point, and it has to be mapped as a whole: in a
    // turned object each local coordinate depends on both page coordinates.
    const CDoublePoint p = LocalOf(this, CDoublePoint(vertical->GetTransformCells()->OriginX.GetValue(),
                                                      horizontal->GetTransformCells()->OriginY.GetValue()));
    if (xMovable) topic_formulas::SetUnlessGuarded(row->X, p.x);
    if (yMovable) topic_formulas::SetUnlessGuarded(row->Y, p.y);
    if (topic_formulas::IsPlain(row->X) && xMovable) {
      text.Format("_LOCALX(ObjID%d.OriginX;ObjID%d.OriginY)", vId, hId);
      WriteGlueFormula(this, row->X, text);
    }
    if (topic_formulas::IsPlain(row->Y) && yMovable) {
      text.Format("_LOCALY(ObjID%d.OriginX;ObjID%d.OriginY)", vId, hId);
      WriteGlueFormula(this, row->Y, text);
    }
  } else if (vId >= 1) {
    const double x = vertical->GetTransformCells()->OriginX.GetValue();
    if (topic_formulas::IsPlain(row->X) && xMovable) {
      topic_formulas::SetUnlessGuarded(row->X, LocalOf(this, CDoublePoint(x, w.y)).x);
      // The free page coordinate is written in as a number. With guide 12 and w.y = 40 the text is
      // _LOCALX(ObjID12.OriginX;40.000000).
      text.Format("_LOCALX(ObjID%d.OriginX;%f)", vId, w.y);
      WriteGlueFormula(this, row->X, text);
    }
    // Y is tied too, although the guide sets only the page X: in a turned object a move along one
    // page axis changes both local coordinates.
    if (topic_formulas::IsPlain(row->Y) && yMovable) {
      text.Format("_LOCALY(ObjID%d.OriginX;%f)", vId, w.y);
      WriteGlueFormula(this, row->Y, text);
    }
  } else if (hId >= 1) {
    // The mirror case of the vertical guide: the page X is now the number written in, and Y takes
    // the position on the guide.
    const double y = horizontal->GetTransformCells()->OriginY.GetValue();
    if (topic_formulas::IsPlain(row->Y) && yMovable) {
      topic_formulas::SetUnlessGuarded(row->Y, LocalOf(this, CDoublePoint(w.x, y)).y);
      text.Format("_LOCALY(%f;ObjID%d.OriginY)", w.x, hId);
      WriteGlueFormula(this, row->Y, text);
    }
    if (topic_formulas::IsPlain(row->X) && xMovable) {
      text.Format("_LOCALX(%f;ObjID%d.OriginY)", w.x, hId);
      WriteGlueFormula(this, row->X, text);
    }
  }
}

void CMapObject::GlueControlToConnectionPoint(CMapObject* target, int index, CControlRow* row) {
  const CConnectionPointRow* point = target != nullptr ? target->GetConnectionPoint(index) : nullptr;
  if (point == nullptr || row == nullptr) return;
  // The point goes from the target's frame through the page into this object's frame, since the
  // two may be turned or scaled differently.
  const CDoublePoint p = LocalOf(this, PageOf(target, point->X.GetValue(), point->Y.GetValue()));
  const bool xMovable = IsMovable(row->XBehaviour);
  const bool yMovable = IsMovable(row->YBehaviour);
  // The value is set first, so the control point is already in place when the formula is written.
  // A coordinate that may not move keeps both its value and its formula.
  if (xMovable) topic_formulas::SetUnlessGuarded(row->X, p.x);
  if (yMovable) topic_formulas::SetUnlessGuarded(row->Y, p.y);
  const int id = target->GetObjectId();
  // index counts from 0, the formula from 1.
  if (topic_formulas::IsPlain(row->X) && xMovable) WriteGlueFormula(this, row->X, ConnectionGlueFormula(true, id, index + 1));
  if (topic_formulas::IsPlain(row->Y) && yMovable) WriteGlueFormula(this, row->Y, ConnectionGlueFormula(false, id, index + 1));

  // Gluing any other control point ends here. Only row 1 of a branch topic makes the target its
  // parent.
  if (!IsBranchTopic() || m_Is2D == 0 || !HasTwoRows(this) || row != m_ControlRows[0]) return;
  // Refused when it would close a ring; the topic then stays unlinked.
  target->AddChildNoUndo(this, true);
  if (target->GetElementType() == 0) {
    // A central theme's text box follows its text, as an open of the map
    // writes it: the box's sizes are recorded first, so Undo gives back
    // the sizes the shape had.
    IFormulaTextBlock* block = target->GetTextBlock(0);
    // The cells may belong to a shape other than the target, and the undo record and the change
    // marks must go to the object that owns them.
    CMapObject* owner = block != nullptr && block->GetOwnerShape() != nullptr ? block->GetOwnerShape() : target;
    CCell* sizes[2] = {block != nullptr ? block->GetFormulaCell(TextBlockCell::TextWidth) : nullptr,
                       block != nullptr ? block->GetFormulaCell(TextBlockCell::TextHeight) : nullptr};
    for (CCell* cell : sizes)
      if (cell != nullptr) owner->RecordCellUndo(cell);
    // The type turns from 0 to 1, so this block runs for the first topic glued to such a shape and
    // is skipped for the next one while the type stays 1.
    target->SetElementType(1);
    Record(this, std::make_unique<CUndoAction>(UndoBecomeCentralTheme, target));
    // The class is named in the call so that this version runs, whatever a derived class defines.
    target->CMapObject::SetTextSizeFormulas();
    // The text is laid out at its new size, as the redo that gives these
    // cells back lays it out: the file keeps the text's extent.
    for (CCell* cell : sizes) {
      if (cell == nullptr) continue;
      MapObjectHangingAnnounce(owner, *cell);
      owner->MarkCellChanged(cell);
    }
  }
  CControlRow* second = m_ControlRows[1];
  // Readers are notified before the formulas are rewritten, as GlueToGuides does with its cells.
  NotifyCellsChanged({&second->Y, &second->X});
  // Row 1 has moved, so the offsets are measured again. If its X went from 100 to 130 and the
  // second row stands at 160, the offset drops from 60 to 30 and the branch end stays where it
  // was.
  TieSecondRow(this, target);
  MapObjectHangingAnnounce(this, second->X);
  MapObjectHangingAnnounce(this, second->Y);
}
