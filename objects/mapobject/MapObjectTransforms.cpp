// Frames of a map object: local to group to page and back, the cached frame
// of the owning group, and moving the pin without moving the object.
#include <cmath>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/TurnCache.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LocalToOuterPoints.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {
// The batch edit that MovePinTo opens is closed however it ends.
class BatchEdit {
 public:
  // A null context is allowed, since an object may belong to no page; both ends of the batch are
  // then skipped.
  explicit BatchEdit(CPageContext* context) : m_context(context) {
    if (m_context != nullptr) m_context->BeginBatchEdit(nullptr);
  }
  ~BatchEdit() {
    if (m_context != nullptr) m_context->EndBatchEdit();
  }
  // A copy would close the same batch a second time.
  BatchEdit(const BatchEdit&) = delete;
  BatchEdit& operator=(const BatchEdit&) = delete;

 private:
  CPageContext* m_context;
};

void Announce(CMapObject* object, CCell& cell) {
  if (CPageContext* context = object->GetPageContext()) context->CellChanged(&cell, object);
  object->MarkCellChanged(&cell);
}


}  // namespace

// This is the object's placing in its group: the pin as offset, the turn and the flips.
// m_LocalOffset is not part of it, so callers must add that themselves, as GetLocalFrame does. The
// result is always 1.
int CMapObject::GetTransform(CPointTransform* out) const {
  *out = CPointTransform(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue(), m_Cells.Angle.GetValue(),
                         m_Cells.FlipX.IsTrue() ? -1 : 1, m_Cells.FlipY.IsTrue() ? -1 : 1);
  return 1;
}

// With a null frame the point stops in the owning group's coordinates, which is how PlacePin uses
// it. A CLocalToOuterPoints is built on each call, so a loop over many points does better to keep
// one, as InvalidateArea does.
CDoublePoint* CMapObject::LocalToOuter(CDoublePoint* out, const CPointTransform* frame, double x, double y) const {
  *out = CLocalToOuterPoints(*this, frame)(CDoublePoint(x, y));
  return out;
}

// The steps of LocalToOuter are undone last to first: pin, turn, flips, local offset. With the pin
// at (10, 5), a flip in x, offset (-2, -1) and no turn or outer frame, (7, 5) gives (-3, 0), then
// (3, 0), then the local point (5, 1).
CDoublePoint* CMapObject::OuterToLocal(CDoublePoint* out, const CPointTransform* frame, double x, double y) const {
  CPointTransform placed;
  GetTransform(&placed);
  placed.Apply(frame);
  double dx = x - placed.m_offsetX;
  double dy = y - placed.m_offsetY;
  if (placed.m_angle != 0.0) {
    const double c = std::cos(-placed.m_angle);
    const double s = std::sin(-placed.m_angle);
    // The new x waits in rx because the line for dy still needs the old dx.
    const double rx = dx * c - dy * s;
    dy = dx * s + dy * c;
    dx = rx;
  }
  // The signs are 1 or -1, so multiplying by them again undoes the flip.
  dx *= placed.m_signX;
  dy *= placed.m_signY;
  *out = CDoublePoint(dx - m_LocalOffset.x, dy - m_LocalOffset.y);
  return out;
}

CDoublePoint* CMapObject::LocalToWorld(CDoublePoint* out, CDoublePoint local) const {
  return LocalToOuter(out, &m_WorldTransform, local.x, local.y);
}

CDoublePoint* CMapObject::WorldToLocal(CDoublePoint* out, CDoublePoint page) const {
  return OuterToLocal(out, &m_WorldTransform, page.x, page.y);
}

POINT* CMapObject::LocalToDevice(POINT* out, CDoublePoint local) const {
  CDoublePoint page;
  LocalToWorld(&page, local);
  // Without a page there is no scale to apply, and the page coordinates are just rounded to whole
  // numbers.
  if (m_pPageContext != nullptr) {
    *out = m_pPageContext->PageToDevicePoint(page);
  } else {
    *out = POINT{static_cast<LONG>(std::lround(page.x)), static_cast<LONG>(std::lround(page.y))};
  }
  return out;
}

// The corners go round the box, not row by row. The shift is in local units, so it turns and flips
// with the object.
void CMapObject::LocalBoxToDevice(POINT corners[4], double dx, double dy) const {
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  LocalToDevice(&corners[0], CDoublePoint(dx, dy));
  LocalToDevice(&corners[1], CDoublePoint(w + dx, dy));
  LocalToDevice(&corners[2], CDoublePoint(w + dx, h + dy));
  LocalToDevice(&corners[3], CDoublePoint(dx, h + dy));
}

CPointTransform CMapObject::GetLocalFrame() const {
  CPointTransform frame;
  GetTransform(&frame);
  // Local points are shifted by the offset before the flips and the turn.
  CDoublePoint offset(frame.m_signX * m_LocalOffset.x, frame.m_signY * m_LocalOffset.y);
  // The shifted, flipped and turned offset moves the frame's origin from the pin to where local
  // (0, 0) lies: pin (10, 5) with offset (-2, -1) gives (8, 4), or (12, 4) when flipped in x.
  RotatePoint(offset, frame.m_angle);
  frame.m_offsetX += offset.x;
  frame.m_offsetY += offset.y;
  frame.Apply(&m_WorldTransform);
  return frame;
}

CPointTransform CMapObject::FrameOfGroup(const CMapObject* group) {
  return group != nullptr ? group->GetLocalFrame() : CPointTransform();
}

// The frame is taken as given and not worked out again here, so the caller must pass the owning
// group's present frame.
void CMapObject::SetWorldTransform(const CPointTransform* transform) { m_WorldTransform = CPointTransform(transform); }

// With the offset at minus the local pin, the local pin maps exactly onto the origin cells,
// whatever the turn or flips.
void CMapObject::ResetChildOffset() { m_LocalOffset = CDoublePoint(-GetLocPinX(), -GetLocPinY()); }

// The origin goes to the new place, the offset takes back the same movement so that the shape
// stays put, and MoveLocalPinTo then makes the local pin agree. A guarded axis keeps its origin,
// and with both guarded nothing is done.
void CMapObject::MovePinTo(CDoublePoint pagePoint) {
  CDoubleCell& originX = m_Cells.OriginX;
  CDoubleCell& originY = m_Cells.OriginY;
  if (topic_formulas::IsGuarded(originX) && topic_formulas::IsGuarded(originY)) return;
  ClearCellFormula(&originX, 1);
  ClearCellFormula(&originY, 1);

  // The owning group's frame is what m_WorldTransform caches.
  const CDoublePoint inGroup = m_WorldTransform.MapFromEnclosing(pagePoint);
  CDoublePoint delta;
  if (!topic_formulas::IsGuarded(originX)) {
    delta.x = inGroup.x - originX.GetValue();
    originX.SetDouble(inGroup.x);
  }
  if (!topic_formulas::IsGuarded(originY)) {
    delta.y = inGroup.y - originY.GetValue();
    originY.SetDouble(inGroup.y);
  }
  // The pin is read back from the cells because a guarded axis did not follow pagePoint.
  const CDoublePoint newPin = m_WorldTransform.MapToEnclosing(CDoublePoint(originX.GetValue(), originY.GetValue()));

  // The movement is in the group's frame, but the offset applies before flips and turn, so the
  // turn is undone first and then the flips.
  RotatePoint(delta, -m_Cells.Angle.GetValue());
  if (m_Cells.FlipX.IsTrue()) delta.x = -delta.x;
  if (m_Cells.FlipY.IsTrue()) delta.y = -delta.y;
  // Unturned, with the pin going from 10 to 14, the offset goes from -2 to -6: local x 3 lay at 10
  // + 3 - 2 = 11 and still does at 14 + 3 - 6.
  SetChildOffset(m_LocalOffset.x - delta.x, m_LocalOffset.y - delta.y);

  BatchEdit batch(m_pPageContext);
  Announce(this, originX);
  Announce(this, originY);
  // This must follow the new origin and offset, since it maps the page point back through both.
  MoveLocalPinTo(newPin);
  Announce(this, m_Cells.LocPinX);
  Announce(this, m_Cells.LocPinY);
  // The offset already matches the new local pin, so the pending update for it is dropped.
  ClearStateFlags(PendingUpdate::UpdateChildOffset);
}

void CMapObject::MoveLocalPinTo(CDoublePoint pagePoint) {
  CDoublePoint oldPin;
  // The old pin's place is worked out before anything moves, so that its mark on the page gets
  // repainted.
  LocalToWorld(&oldPin, CDoublePoint(GetLocPinX(), GetLocPinY()));
  if (m_pPageContext != nullptr)
    m_pPageContext->AddDirtyRect(CDoubleRect(oldPin.x - 1, oldPin.x + 1, oldPin.y - 1, oldPin.y + 1));
  CDoublePoint local;
  // The mapping uses the present offset, so it must come before SetChildOffset replaces it.
  WorldToLocal(&local, pagePoint);
  if (!topic_formulas::IsGuarded(m_Cells.LocPinX)) m_Cells.LocPinX.SetDouble(local.x);
  if (!topic_formulas::IsGuarded(m_Cells.LocPinY)) m_Cells.LocPinY.SetDouble(local.y);
  // The offset is taken from the cells, not from the point, so it also fits a local pin that a
  // guard kept in place.
  SetChildOffset(-GetLocPinX(), -GetLocPinY());
  SetCellProportional(&m_Cells.LocPinX, &m_Cells.Width);
  SetCellProportional(&m_Cells.LocPinY, &m_Cells.Height);
}

void CMapObject::PlacePin() {
  CDoubleCell& originX = m_Cells.OriginX;
  CDoubleCell& originY = m_Cells.OriginY;
  // An axis whose origin is not a plain value is left alone, and with no plain axis the whole call
  // does nothing.
  const bool plainX = originX.HasKind(CellPlainValue);
  const bool plainY = originY.HasKind(CellPlainValue);
  if (!plainX && !plainY) return;
  CDoublePoint pin;
  // The null frame gives the group's coordinates, which the origin cells hold. It must be read
  // before ResetChildOffset: origin 10, local pin 2 and offset -5 put the pin at 7, and with the
  // offset then reset to -2, local 0 stays at 5.
  LocalToOuter(&pin, nullptr, GetLocPinX(), GetLocPinY());

  // The announcements below must not leave bits of their own: the flags the
  // object had are what it keeps.
  const UINT savedFlags = m_StateFlags;
  m_StateFlags = 0;
  if (plainX) {
    if (!topic_formulas::IsGuarded(originX)) originX.SetDouble(pin.x);
    Announce(this, originX);
  }
  if (plainY) {
    if (!topic_formulas::IsGuarded(originY)) originY.SetDouble(pin.y);
    Announce(this, originY);
  }
  ClearStateFlags(PendingUpdate::UpdateGeometry | PendingUpdate::UpdateGuideGlue);
  ResetChildOffset();
  if (m_pPageContext != nullptr) {
    CMapPage* page = m_pPageContext->GetCurrentPage();
    // The page may be suspended already, so its earlier state is put back and not simply cleared.
    const int savedLock = page != nullptr ? page->IsSuspended() : 0;
    if (page != nullptr) page->SetSuspended(1);
    m_pPageContext->EndBatchEdit();
    if (page != nullptr) page->SetSuspended(savedLock);
  }
  m_StateFlags = savedFlags;
}
