// The geometry rows' view of a shape being edited, answered from the shape.
#include "objects/shape/ShapeEditState.h"

#include "core/CPageContext.h"
#include "geometry/ArcSegment.h"
#include "geometry/CSplineKnotRow.h"
#include "objects/shape/CShapeObject.h"

namespace {

// A null owner gives null here just like an owner of another kind, so both take the path for other
// owners below.
const CShapeObject* AsShape(const CMapObject* owner) { return dynamic_cast<const CShapeObject*>(owner); }

// Holds the query that was in force before the shape's; while it is null, owners that are not
// shapes have no active row.
ActiveRowQuery g_OtherOwnersQuery = nullptr;

const CGeometryRow* ShapeActiveRow(const CMapObject* owner) {
  if (const CShapeObject* shape = AsShape(owner)) return shape->m_LastRow;
  return g_OtherOwnersQuery != nullptr ? g_OtherOwnersQuery(owner) : nullptr;
}

class ShapeSplineEditState : public ISplineEditState {
 public:
  int GetActiveHandle(const CMapObject* owner) const override {
    if (AsShape(owner) != nullptr) return owner->GetHitIndex();
    return m_pOther->GetActiveHandle(owner);
  }
  void SetActiveHandle(const CMapObject* owner, int handle) override {
    if (const CShapeObject* shape = AsShape(owner)) {
      // The rows hold their owner as const; the marker is the shape's own.
      const_cast<CShapeObject*>(shape)->m_HitIndex = handle;
      return;
    }
    m_pOther->SetActiveHandle(owner, handle);
  }
  const CGeometryRow* GetActiveRow(const CMapObject* owner) const override {
    if (const CShapeObject* shape = AsShape(owner)) return shape->m_LastRow;
    return m_pOther->GetActiveRow(owner);
  }
  CDoubleRect GetHitRect(const CMapObject* owner) const override {
    // A shape without a page context answers with a default-constructed rectangle.
    if (AsShape(owner) != nullptr) {
      CPageContext* context = owner->GetPageContext();
      return context != nullptr ? context->m_HitRect : CDoubleRect();
    }
    return m_pOther->GetHitRect(owner);
  }

  // The state that was in force before this one, set on installation; calls for owners that are
  // not shapes are forwarded to it.
  ISplineEditState* m_pOther = nullptr;
};

ShapeSplineEditState g_ShapeState;

}  // namespace

void InstallShapeEditState() {
  // The identity test lets every shape call this: installing twice would make the state its own
  // fallback, and a call for another owner would then recurse without end.
  if (&SplineEditState() != &g_ShapeState) g_ShapeState.m_pOther = SetSplineEditState(&g_ShapeState);
  // Setting the query hands back the old one. On a repeated call that is ShapeActiveRow itself,
  // which must not replace the stored fallback for the same reason.
  const ActiveRowQuery previous = SetActiveRowQuery(&ShapeActiveRow);
  if (previous != &ShapeActiveRow) g_OtherOwnersQuery = previous;
}
