// Moving and turning an object by a relative amount: by a page offset, about
// its own pin, about a centre, and as one member of a set turned together.
#include <initializer_list>

#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using topic_formulas::Record;
using topic_formulas::RecordingUndoList;
using topic_formulas::SetUnlessGuarded;

namespace {
void AddUnlessGuarded(CDoubleCell& cell, double delta) { SetUnlessGuarded(cell, cell.GetValue() + delta); }

// Both coordinates are turned from the old point before either cell is written, so the new y never
// comes from an x already turned. The centre and the cells must be given in the same frame.
void TurnPoint(CDoubleCell& x, CDoubleCell& y, const CDoublePoint& centre, double angle) {
  const CDoublePoint turned = RotatePointAround(centre, CDoublePoint(x.GetValue(), y.GetValue()), angle);
  SetUnlessGuarded(x, turned.x);
  SetUnlessGuarded(y, turned.y);
}

// A null set holds nothing, so RotateWithSet then lets go of both ends.
bool InSet(const CMapObjectArray* set, const CMapObject* object) {
  for (int i = 0; set != nullptr && i < set->GetSize(); ++i)
    if (set->GetAt(i) == object) return true;
  return false;
}

// Each cell to the page context first, then to the object, in one order.
void HandOver(CMapObject* object, std::initializer_list<CCell*> cells) {
  // An object without a page context skips the first round but still marks its own cells.
  if (CPageContext* context = object->GetPageContext())
    for (CCell* cell : cells) context->CellChanged(cell, object);
  for (CCell* cell : cells) object->MarkCellChanged(cell);
}
}  // namespace

void CMapObject::MoveByOffset(double dx, double dy) {
  // The offset is a page displacement; the cells live in the owning group's
  // frame, which may be turned or mirrored.
  const CDoublePoint offset(dx, dy);
  CDoublePoint d = offset;
  // WorldToLocal maps points, not displacements, so the image of the page's zero point is taken
  // off again and only the frame's turn, mirroring and scale remain. If a plain shift sends (0, 0)
  // to (-100, -50) and the offset (10, 0) to (-90, -50), the difference is (10, 0) as before.
  if (m_pGroup != nullptr) {
    CDoublePoint a;
    CDoublePoint b;
    m_pGroup->WorldToLocal(&a, CDoublePoint(0.0, 0.0));
    m_pGroup->WorldToLocal(&b, offset);
    d = CDoublePoint(b.x - a.x, b.y - a.y);
  }
  // A line with one end held (m_HitIndex -2 or -3) does not have its pin shifted here; its pin
  // formulas work the place out from the ends.
  if (m_Is2D != 0 || m_HitIndex >= -1) {
    if (IsLocked(3) == 0) AddUnlessGuarded(m_Cells.OriginX, d.x);
    if (IsLocked(4) == 0) AddUnlessGuarded(m_Cells.OriginY, d.y);
  }
  // Lock 8 or lock 9 alone keeps both ends in place. Past that, lock 3 stops x and lock 4 stops y.
  // An index of -2 holds the begin and moves the end, and -3 does the reverse.
  if (m_Is2D == 0 && IsLocked(8) == 0 && IsLocked(9) == 0) {
    if (IsLocked(3) == 0) {
      if (m_HitIndex != -2) AddUnlessGuarded(LineEnds().BeginX, d.x);
      if (m_HitIndex != -3) AddUnlessGuarded(LineEnds().EndX, d.x);
    }
    if (IsLocked(4) == 0) {
      if (m_HitIndex != -2) AddUnlessGuarded(LineEnds().BeginY, d.y);
      if (m_HitIndex != -3) AddUnlessGuarded(LineEnds().EndY, d.y);
    }
    // With one end moved, an end glued to a whole target may now face the wrong way, so its side
    // is chosen again.
    if (m_HitIndex < -1) FitEndsToShapes();
  }
  // The cells are evaluated before the transform is set, so that it does not work from the values
  // before the move.
  m_Cells.OriginX.ForceEvaluate();
  m_Cells.OriginY.ForceEvaluate();
  if (m_Is2D == 0)
    for (CDoubleCell* cell : {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY})
      cell->ForceEvaluate();
  SetWorldTransform(&m_WorldTransform);
}

void CMapObject::MoveByUndoable(double dx, double dy) {
  // The area is invalidated before and after the move, since both the place left and the place
  // reached need painting.
  InvalidateArea();
  ClearCellFormula(&m_Cells.OriginX, 1);
  ClearCellFormula(&m_Cells.OriginY, 1);
  MoveByOffset(dx, dy);
  // The object hears of its moved frame itself: its parts' paths, kept in
  // page units, follow it whether or not any formula of theirs reads it.
  HandOver(this, {&m_Cells.OriginX, &m_Cells.OriginY});
  InvalidateArea();
}

void CMapObject::TurnBy(double angle) {
  // A frame mirrored once turns the page's sense of rotation around.
  const double turn = angle * m_WorldTransform.m_signX * m_WorldTransform.m_signY;
  if (m_Is2D != 0) {
    SetUnlessGuarded(m_Cells.Angle, NormalizeAngle(m_Cells.Angle.GetValue() + turn));
  } else {
    // A line's Angle is a formula over its ends, so the ends are turned and the angle follows. The
    // pin is worked out once, before the first end moves, so that both ends turn about the same
    // point.
    CDoublePoint pin;
    LocalToOuter(&pin, nullptr, GetLocPinX(), GetLocPinY());
    TurnPoint(LineEnds().BeginX, LineEnds().BeginY, pin, turn);
    TurnPoint(LineEnds().EndX, LineEnds().EndY, pin, turn);
    m_StateFlags |= PendingUpdate::UpdatePinInGroup;
  }
  SetWorldTransform(&m_WorldTransform);
}

void CMapObject::RotateAbout(double angle, const CDoublePoint& centre) {
  if (m_Is2D != 0) {
    SetUnlessGuarded(m_Cells.Angle, NormalizeAngle(m_Cells.Angle.GetValue() + angle));
    // The box has turned in place; now its pin is carried round the centre as an offset, which
    // lets MoveByOffset apply the position locks. A half turn about (0, 0) takes a pin at (10, 0)
    // to (-10, 0), an offset of (-20, 0).
    const CDoublePoint pin(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue());
    const CDoublePoint turned = RotatePointAround(centre, pin, angle);
    MoveByOffset(turned.x - pin.x, turned.y - pin.y);
    return;
  }
  // Only the end cells are written here; letting go of glue and handing the cells over is done by
  // RotateWithSet alone.
  TurnPoint(LineEnds().BeginX, LineEnds().BeginY, centre, angle);
  TurnPoint(LineEnds().EndX, LineEnds().EndY, centre, angle);
}

void CMapObject::RotateWithSet(double angle, const CDoublePoint& centre, const CMapObjectArray* set) {
  InvalidateArea();
  if (m_Is2D != 0) {
    ClearCellFormula(&m_Cells.OriginX, 1);
    ClearCellFormula(&m_Cells.OriginY, 1);
    ClearCellFormula(&m_Cells.Angle, 1);
    SetUnlessGuarded(m_Cells.Angle, NormalizeAngle(m_Cells.Angle.GetValue() + angle));
    const CDoublePoint pin(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue());
    const CDoublePoint turned = RotatePointAround(centre, pin, angle);
    MoveByOffset(turned.x - pin.x, turned.y - pin.y);
    HandOver(this, {&m_Cells.OriginX, &m_Cells.OriginY, &m_Cells.Angle});
  } else {
    for (CDoubleCell* cell : {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY})
      ClearCellFormula(cell, 1);
    // The members are references, so the loop below writes straight into the line's own fields.
    // The two numbers are separate codes for the same end: data (0 or 1) goes to the undo action,
    // number (1 or 2) to the page's connections.
    struct End {
      int data;
      int number;
      int& type;
      CMapObject*& target;
      CLinkCell& linkX;
      CLinkCell& linkY;
    };
    for (End end : {End{0, 1, m_ConnectTypeBegin, m_pGluedBegin, LineEnds().ConnectBegin, LineEnds().ConnectBeginY},
                    End{1, 2, m_ConnectTypeEnd, m_pGluedEnd, LineEnds().ConnectEnd, LineEnds().ConnectEndY}}) {
      // A target in the set turns along with the line, so the glue still holds; any other target
      // stays behind and the end must let go of it.
      if (InSet(set, end.target)) continue;
      // The kind has to be tested before it is zeroed below, or the undo would never be recorded.
      if (end.type == 1 && RecordingUndoList(this) != nullptr)
        Record(this, std::make_unique<CUndoAction>(UndoToggleConnectType, this, end.data));
      end.type = 0;
      // The page needs the target to find the connection, so the pointer is cleared only
      // afterwards.
      if (end.target != nullptr && m_pPageContext != nullptr)
        m_pPageContext->RemoveConnection(this, end.target, end.number);
      end.target = nullptr;
      end.linkX.SetLinkedCell(nullptr);
      end.linkY.SetLinkedCell(nullptr);
    }
    TurnPoint(LineEnds().BeginX, LineEnds().BeginY, centre, angle);
    TurnPoint(LineEnds().EndX, LineEnds().EndY, centre, angle);
    HandOver(this, {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY});
    // This comes after the hand-over, which may ask for glue updates; left pending, they could
    // pull the turned ends back to their targets.
    m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
  }
  m_StateFlags |= PendingUpdate::UpdatePinInGroup;
}
