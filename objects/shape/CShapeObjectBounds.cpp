// The box a shape's drawing covers and the handle areas it adds to a
// repaint.
#include <algorithm>
#include <cmath>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "geometry/CLineEndRecord.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"

namespace {

// Works out the box around a shape and widens a repaint rectangle by its handles. GetBoundingBox
// finds a starting point in one pass over the sections, extends the box by every visible row in a
// second, then adds line ends, half the line weight, text and shadow. OffsetByShadow hands its
// work to the same method.
double DrawingScale(const CPageContext* context) {
  const CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  return drawing != nullptr ? drawing->GetScale() : 1.0;
}

bool IsFinite(const CDoublePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The first row's point starts the box only when the section can give one.
bool IsVisibleWithRows(const CGeometrySection* section) {
  return section != nullptr && section->Visible.GetValue() != 0 && section->GetRowCount() > 0;
}

}  // namespace

// Returns 1 when geometry or text gave the box, and 0 when it had to fall back on the shape's
// corners. In both cases min and max are filled in.
int CShapeObject::GetBoundingBox(const CPointTransform* t, CDoublePoint* min, CDoublePoint* max, int geometryOnly) {
  const CPointTransform frame(t);
  const double scale = DrawingScale(m_pPageContext);
  bool haveBox = false;
  for (int s = m_Sections.GetSize() - 1; s >= 0 && !haveBox; --s) {
    const CGeometrySection* section = m_Sections[s];
    if (!IsVisibleWithRows(section)) continue;
    const CGeometryRow* first = section->GetRow(0);
    CDoublePoint start;
    LocalToOuter(&start, &frame, first->X.GetValue(), first->Y.GetValue());
    // A NaN or infinite point must not seed the box, so the search goes on to the next section
    // down.
    if (!IsFinite(start)) continue;
    *min = *max = start;
    haveBox = true;
  }
  if (haveBox) {
    for (int s = m_Sections.GetSize() - 1; s >= 0; --s) {
      CGeometrySection* section = m_Sections[s];
      if (!IsVisibleWithRows(section)) continue;
      for (int r = section->GetRowCount() - 1; r >= 0; --r)
        section->GetRow(r)->ExtendBounds(frame, min, max, geometryOnly);
    }
    // Geometry alone stops here, without line ends, line weight, text or shadow.
    if (geometryOnly != 0) return 1;
    for (int s = 0; s < m_Sections.GetSize(); ++s) {
      CGeometrySection* section = m_Sections[s];
      if (section->Visible.GetValue() != 0) ExtendByLineEnds(section, scale, min, max);
    }
    // In doubles: a stored weight of any size cannot overflow here.
    const double half = static_cast<double>(m_LineWeight / 2) * scale;
    // The outline straddles its path, so half the weight goes on each side: weight 4 at scale 2
    // moves every edge out by 4.
    min->x -= half;
    min->y -= half;
    max->x += half;
    max->y += half;
  }
  bool haveText = false;
  if (GetShowText() != 0 && !m_TextBlock->TheText.GetText().IsEmpty()) {
    // The last argument is 1 when no section has set min and max, so there is no box yet to
    // extend.
    m_TextBlock->AddToBounds(min, max, haveBox ? 0 : 1);
    haveText = true;
  }
  if (!haveBox && !haveText) {
    GetCornerBounds(&frame, min, max);
    return 0;
  }
  // The class name is needed: this class's own OffsetByShadow calls GetBoundingBox, and an
  // unqualified call would recurse without end.
  CMapObject::OffsetByShadow(&frame, min, max, 0);
  return 1;
}

int CShapeObject::OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner,
                                 int) {
  return GetBoundingBox(frame, minCorner, maxCorner, 0);
}

void CShapeObject::AddExtraHandleArea(CDoubleRect& rect, int reason) {
  switch (reason) {
    case 0: case 1: case 8: case 10: case 12: case 18: case 19: case 20: break;
    default: return;
  }
  if (GetElementType() != 21) return;
  CDoublePoint handles[2];
  if (GetRelationshipHandles(&handles[0], &handles[1]) == 0) return;
  for (const CDoublePoint& h : handles) {
    // One unit each way around the handle: (10, 20) gives 9 to 11 in x and 19 to 21 in y.
    const CDoubleRect box(h.x - 1, h.x + 1, h.y - 1, h.y + 1);
    // An all-zero rectangle counts as empty and is replaced; a union would drag the area out to
    // the origin.
    if (rect.left == 0 && rect.right == 0 && rect.top == 0 && rect.bottom == 0) {
      rect = box;
      continue;
    }
    rect.left = std::min(rect.left, box.left);
    rect.top = std::min(rect.top, box.top);
    rect.right = std::max(rect.right, box.right);
    rect.bottom = std::max(rect.bottom, box.bottom);
  }
}
