// Hit tests of a shape's text, outline, fill, vertices and relationship
// handles, the nearest outline point, and the drawing of its handles.
#include <memory>

#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "core/NumericHelpers.h"
#include "geometry/CLineEndRecord.h"
#include "objects/mapobject/HandleMarks.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/Region.h"

namespace {

constexpr int kToolEditText = 2;
constexpr int kToolTextBox = 3;
constexpr int kToolInsertVertex = 14;
constexpr int kRelationship = 21;

// Decides between this class's own vertex handling and the base class, both in HitTest and in
// DrawSelectionHandles, so the two stay in step.
bool IsVertexTool(int tool) { return tool == 5 || tool == 6 || tool == 7 || tool == 9 || tool == kToolInsertVertex; }

// Without a page context the answer is 0, which is no vertex or text tool, so hit test and drawing
// fall through to the base class.
int CurrentTool(const CPageContext* context) { return context != nullptr ? context->m_Tool : 0; }

// Half-side of the square in which a point hits a vertex or handle.
double HitTolerance(const CPageContext* context) {
  // The factor follows the zoom: with a scale of 0.5 the tolerance is 5, which makes a square 10
  // units wide.
  return 10.0 * (context != nullptr ? context->GetScalePerZoom() : 1.0);
}

// The area is a square and not a circle: with a tolerance of 10, a point 9 off in both directions
// still hits, although it is about 12.7 away.
bool WithinTolerance(CDoublePoint centre, CDoublePoint p, double t) {
  return IsPointInBox(centre.x - t, centre.y - t, centre.x + t, centre.y + t, p.x, p.y);
}

// Callers may pass no info when they only need the yes or no answer.
void FillHit(CHitInfo* info, int part, int code, CDoublePoint point) {
  if (info == nullptr) return;
  info->m_Index = part;
  info->m_Code = code;
  info->m_Point = point;
}

}  // namespace

// Goes from the cheap tests to the costly ones: icons, bounds, text, outline and then fill. The
// icons come before the bounds check, so a point on an icon counts even where it lies outside the
// shape's bounds.
CMapObject* CShapeObject::HitTestBounds(const CDoublePoint* point, int mode) {
  if (point == nullptr) return nullptr;
  CDoublePoint marker = *point;
  if (HitTestNoteIcon(marker, false) != nullptr) return this;
  // The copy is refreshed, so nothing the first icon test did to it can reach the second.
  marker = *point;
  if (HitTestLinkIcon(marker, false) != nullptr) return this;
  if (CMapObject::HitTestBounds(point, mode) == nullptr) return nullptr;
  if (HitTestText(*point) != nullptr) return this;

  const bool rectangleMode = m_pPageContext != nullptr && m_pPageContext->IsHitRectSet();
  const bool noText = GetShowText() == 0 || m_TextBlock->TheText.GetText().IsEmpty();
  // A shape without a line normally has no outline to hit. The exception is a hit rectangle on a
  // shape that shows no text, which can then still be caught by its invisible outline.
  if (m_LinePattern != 0 || (rectangleMode && noText)) {
    for (int s = 0; s < m_Sections.GetSize(); ++s) {
      CGeometrySection* section = m_Sections[s];
      if (section->Visible.GetValue() == 0) continue;
      if (section->LineEndsHit(*point)) return this;
      for (int r = 0; r < section->GetRowCount(); ++r)
        if (section->GetRow(r)->CollectDevicePoints(nullptr, point) != 0) return this;
    }
  }
  // Without a fill the inside does not count, so a point that missed text and outline is a miss.
  if (m_FillPattern == 0) return nullptr;

  // The regions are owned here so that every way out frees them.
  std::unique_ptr<CRgn> shapeRegion;
  CDevicePointArray points;
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    if (section->Visible.GetValue() == 0 || section->Filled.GetValue() == 0) continue;
    // With a hit rectangle set, the rows are asked directly and no region is built for the
    // section.
    if (rectangleMode) {
      for (int r = 0; r < section->GetRowCount(); ++r)
        if (section->GetRow(r)->CollectDevicePoints(nullptr, point) != 0) return this;
      continue;
    }
    points.RemoveAll();
    for (int r = 0; r < section->GetRowCount(); ++r) section->GetRow(r)->CollectDevicePoints(&points, point);
    // Two points or fewer enclose no area.
    if (points.GetSize() <= 2) continue;
    auto region = std::make_unique<CRgn>();
    if (!region->CreatePolygonRgn(points.GetData(), points.GetSize(), ALTERNATE)) continue;
    if (shapeRegion == nullptr) {
      shapeRegion = std::move(region);
    } else {
      // XOR makes nested sections cut holes: a point inside both an outer and an inner outline is
      // counted twice and drops out, while one between the two outlines remains inside.
      shapeRegion->CombineRgn(shapeRegion.get(), region.get(), RGN_XOR);
    }
  }
  // The region is in device units, so without a page context the point could not be converted to
  // match it.
  if (shapeRegion == nullptr || m_pPageContext == nullptr) return nullptr;
  const POINT device = m_pPageContext->PageToDevicePoint(*point);
  return shapeRegion->PtInRegion(device) ? this : nullptr;
}

CMapObject* CShapeObject::HitTestText(const CDoublePoint& page) {
  if (GetShowText() == 0) return nullptr;
  return m_TextBlock->HitTestText(&page) != 0 ? this : nullptr;
}

// The tool picks the path: text block handles, the base class, or the vertex search. In the
// search, sections are tried in ascending order and the first hit wins; in an open section the two
// end points come before the handles of its rows.
BOOL CShapeObject::HitTest(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) {
  const int tool = CurrentTool(m_pPageContext);
  if (tool == kToolTextBox) {
    if (point == nullptr) return FALSE;
    CHitResult hit;
    if (m_TextBlock->HitTestHandle(*point, &hit) == 0) return FALSE;
    FillHit(info, hit.part, hit.kind, hit.point);
    return TRUE;
  }
  if (!IsVertexTool(tool)) return CMapObject::HitTest(point, info, extra, remember);
  if (point == nullptr || (m_Protection & LockVertex) != 0) return FALSE;

  const double t = HitTolerance(m_pPageContext);
  // Written before anything is hit, so the code in info can change even when the result is FALSE.
  if (info != nullptr) info->m_Code = 5;
  CDoublePoint local;
  WorldToLocal(&local, *point);
  // When given, extra must point to a CPodArray of selected points, as it is cast without a check.
  const CPodArray selected = extra != nullptr ? *static_cast<const CPodArray*>(extra) : CPodArray();
  // The shape's remembered row, section and drag part change only if the caller asked for it. A
  // null part leaves the drag part as it was.
  auto commit = [&](CGeometryRow* row, int section, const int* part) {
    if (!remember) return;
    m_LastRow = row;
    m_CurrentSection = section;
    if (part != nullptr) SetDragPart(*part);
  };

  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    const int count = section->GetRowCount();
    // The check for no rows also protects the access to the first and last row below.
    if (section->Visible.GetValue() == 0 || count == 0) continue;
    CGeometryRow* end = nullptr;
    if (section->m_Closed == 0) {
      CGeometryRow* first = section->GetRow(0);
      CGeometryRow* last = section->GetRow(count - 1);
      // When both ends are within reach, the first row wins.
      if (WithinTolerance(CDoublePoint(first->X.GetValue(), first->Y.GetValue()), local, t)) {
        end = first;
      } else if (WithinTolerance(CDoublePoint(last->X.GetValue(), last->Y.GetValue()), local, t)) {
        CCell* a = last->GetCell(2);
        CCell* b = last->GetCell(3);
        // If the end vertex and its control point are both within reach, the control point is
        // chosen; otherwise the vertex would cover it and it could not be grabbed.
        if (last->GetRowType() == RowSplineKnot && a != nullptr && b != nullptr &&
            WithinTolerance(CDoublePoint(a->GetDouble(), b->GetDouble()), local, t)) {
          CDoublePoint page;
          LocalToWorld(&page, CDoublePoint(a->GetDouble(), b->GetDouble()));
          FillHit(info, 1, 11, page);
          const int part = 1;
          commit(last, s, &part);
          return TRUE;
        }
        end = last;
      }
    }
    if (end == nullptr) {
      for (int r = 0; r < count; ++r) {
        CGeometryRow* row = section->GetRow(r);
        CHitResult hit;
        // Preset so that the code reported below has a value even if the row does not set one.
        hit.kind = 5;
        if (row->HitTestHandles(local, &hit, remember) == 0) continue;
        FillHit(info, hit.part, hit.kind, hit.point);
        commit(row, s, &hit.part);
        return TRUE;
      }
      continue;
    }
    CDoublePoint page;
    LocalToWorld(&page, CDoublePoint(end->X.GetValue(), end->Y.GetValue()));
    CSelectedPoint entry;
    entry.Section = s;
    entry.Row = end->GetRowIndex();
    entry.Index = 0;
    bool alreadySelected = false;
    // Index 0 stands for the vertex itself, so a selected control point of the same row does not
    // count as a match.
    for (int i = 0; i < selected.GetSize() && !alreadySelected; ++i) alreadySelected = selected[i] == entry;
    // An end that is already selected reports code 5 and keeps the current drag part. An
    // unselected one sets the part to 0 and reports 10, or 5 with tool 14.
    if (alreadySelected) {
      FillHit(info, 0, 5, page);
      commit(end, s, nullptr);
      return TRUE;
    }
    const int part = 0;
    commit(end, s, &part);
    FillHit(info, 0, tool == kToolInsertVertex ? 5 : 10, page);
    return TRUE;
  }
  return FALSE;
}

// Compares in page coordinates, because GetRelationshipHandles returns converted points, whereas
// the vertex search in HitTest works in local ones.
BOOL CShapeObject::HitTestExtraHandles(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) {
  if (point == nullptr || GetElementType() != kRelationship) return FALSE;
  CDoublePoint handles[2];
  if (GetRelationshipHandles(&handles[0], &handles[1]) == 0) return FALSE;
  const double t = HitTolerance(m_pPageContext);
  for (int i = 0; i < 2; ++i) {
    if (!WithinTolerance(handles[i], *point, t)) continue;
    FillHit(info, 1, 11, handles[i]);
    if (remember) {
      // Handle 0 comes from row 1 and handle 1 from row 2. Both rows exist, since
      // GetRelationshipHandles succeeds only for a single section of three rows.
      m_LastRow = m_Sections[0]->GetRow(i + 1);
      SetDragPart(1);
      m_CurrentSection = 0;
    }
    return TRUE;
  }
  return FALSE;
}

// Tests the outline alone: text and fill are ignored, and the line pattern is not consulted, so a
// shape without a line can be hit too. The line ends of all visible sections are tried before any
// row.
CMapObject* CShapeObject::HitTestGeometry(const CDoublePoint& page) {
  if (CMapObject::HitTestBounds(&page, 3) == nullptr) return nullptr;
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    if (section->Visible.GetValue() == 0) continue;
    if (section->LineEndsHit(page)) return this;
  }
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    if (section->Visible.GetValue() == 0) continue;
    for (int r = 0; r < section->GetRowCount(); ++r)
      if (section->GetRow(r)->CollectDevicePoints(nullptr, &page) != 0) return this;
  }
  return nullptr;
}

// Returns 0 and leaves out untouched when the point is not in the shape or no row offers a
// candidate. Hidden sections are not skipped.
int CShapeObject::FindNearestOutlinePoint(const CDoublePoint& page, CDoublePoint& out) {
  if (ContainsPoint(page) == 0) return 0;
  double best = -1.0;
  CDoublePoint kept;
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    const CGeometrySection* section = m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) {
      CDoublePoint candidate;
      if (section->GetRow(r)->GetNearestPoint(page, &candidate) == 0) continue;
      const double dx = candidate.x - page.x;
      const double dy = candidate.y - page.y;
      // The squared distance is enough for comparing and saves the root: a candidate 3 across and
      // 4 down counts as 25. Of equal distances the first one found stays.
      const double distance = dx * dx + dy * dy;
      if (best < 0.0 || distance < best) {
        best = distance;
        kept = candidate;
      }
    }
  }
  if (best < 0.0) return 0;
  out = kept;
  return 1;
}

// Accepts one exact layout: a single section of three rows, with a spline start in row 1 and a
// spline knot in row 2. All checks come before the first write, so a result of 0 leaves both
// outputs as they were.
int CShapeObject::GetRelationshipHandles(CDoublePoint* first, CDoublePoint* second) {
  if (m_Sections.GetSize() != 1) return 0;
  const CGeometrySection* section = m_Sections[0];
  if (section->GetRowCount() != 3) return 0;
  CGeometryRow* start = section->GetRow(1);
  CGeometryRow* knot = section->GetRow(2);
  if (start->GetRowType() != RowSplineStart || knot->GetRowType() != RowSplineKnot) return 0;
  CCell* cells[4] = {start->GetCell(2), start->GetCell(3), knot->GetCell(2), knot->GetCell(3)};
  for (CCell* cell : cells)
    if (cell == nullptr) return 0;
  LocalToWorld(first, CDoublePoint(cells[0]->GetDouble(), cells[1]->GetDouble()));
  LocalToWorld(second, CDoublePoint(cells[2]->GetDouble(), cells[3]->GetDouble()));
  return 1;
}

void CShapeObject::DrawSelectionHandles(const CPodArray* selectedPoints, int state, int pointKind) {
  if (IsHidden(1) != 0 || m_GeometryEditMode != -1) return;
  const int tool = CurrentTool(m_pPageContext);
  if (tool == kToolEditText || tool == kToolTextBox) {
    m_TextBlock->DrawOutline();
    if (tool == kToolTextBox) m_TextBlock->DrawHandles(selectedPoints, state, pointKind);
    return;
  }
  if (!IsVertexTool(tool)) {
    CMapObject::DrawSelectionHandles(selectedPoints, state, pointKind);
    return;
  }
  if ((m_TypeWord & 0x04) != 0) DrawOutline();
  // Runs backwards, opposite to the search in HitTest, so of overlapping handles the one drawn
  // last, on top, belongs to the row that is tried first.
  for (int s = m_Sections.GetSize() - 1; s >= 0; --s) {
    CGeometrySection* section = m_Sections[s];
    if (section->Visible.GetValue() == 0) continue;
    for (int r = section->GetRowCount() - 1; r >= 0; --r) {
      int rowState = 0;
      if (pointKind == 0 && selectedPoints != nullptr) {
        int counted = 0;
        for (int i = 0; i < selectedPoints->GetSize() && counted < 2; ++i) {
          const CSelectedPoint& entry = selectedPoints->GetAt(i);
          if (entry.Section != s || entry.Row != r) continue;
          // Adds up to two selected points of the row into one number, where the vertex counts as
          // 10 and another point as its index. Vertex and point 1 give 11, points 1 and 2 give 3.
          rowState += entry.Index == 0 ? 10 : entry.Index;
          ++counted;
        }
      }
      section->GetRow(r)->DrawHandles(state, rowState);
    }
  }
}

void CShapeObject::DrawExtraHandles(int state) {
  if (GetElementType() != kRelationship) return;
  CDoublePoint handles[2];
  if (GetRelationshipHandles(&handles[0], &handles[1]) == 0) return;
  // The control lines are drawn before the marks, so that the marks lie on top of them.
  m_Sections[0]->GetRow(1)->DrawControlLines();
  m_Sections[0]->GetRow(2)->DrawControlLines();
  for (const CDoublePoint& h : handles) {
    POINT device{};
    if (m_pPageContext != nullptr) device = m_pPageContext->PageToDevicePoint(h);
    DrawHandleMark160(device.x, device.y, m_pPageContext, state);
  }
}
