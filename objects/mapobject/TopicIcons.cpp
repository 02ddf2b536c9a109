// The anchor and hit box of the icons beside a topic's text.
#include "objects/mapobject/TopicIcons.h"

#include "core/CDoubleRect.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/CMapObject.h"

// Finds the place on the page beside which an icon stands, and tests whether a point or a
// rectangle hits the icon there. A caller hands the anchor to the hit test, which builds a box
// around it from the page context's units per pixel. The drawing scale is read separately and
// plays no part in that test.
CDoublePoint TextLineAnchor(const CMapObject& object, IFormulaTextBlock* block) {
  CDoublePoint anchor;
  if (object.IsBranchTopic() && block != nullptr) {
    CCell* width = block->GetFormulaCell(TextBlockCell::TextWidth);
    block->TextToLocal(&anchor, width != nullptr ? width->GetDouble() : 0.0, 0.0);
  } else {
    object.LocalToWorld(&anchor, CDoublePoint(object.m_Cells.Width.GetValue(), 0.0));
  }
  return anchor;
}

double DrawingScaleOf(const CMapObject& object) {
  CPageContext* context = object.GetPageContext();
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

CMapObject* HitTestIconAt(CMapObject* object, const CDoublePoint& anchor, CDoublePoint& point, bool snap) {
  CPageContext* context = object->GetPageContext();
  if (context == nullptr) return nullptr;
  const double px = context->GetUnitsPerPixelX();
  const double py = context->GetUnitsPerPixelY();
  // With an anchor at (100, 50) and 0.5 units per pixel, the box runs from 99.5 to 105.5 across
  // and from 47.5 to 54 in y; snapping would give (102.5, 50.75).
  const CDoubleRect box(anchor.x - px, anchor.x + 11 * px, anchor.y - 5 * py, anchor.y + 8 * py);
  if (!context->IsHitRectSet()) {
    constexpr double kSlack = 1e-8;
    if (point.x < box.left - kSlack || point.x > box.right + kSlack || point.y < box.top - kSlack ||
        point.y > box.bottom + kSlack)
      return nullptr;
    if (snap) point = CDoublePoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    return object;
  }
  // In this branch point is neither read nor moved, even with snap set.
  CDoubleRect meet;
  return meet.Intersect(box, context->m_HitRect) != 0 ? object : nullptr;
}
