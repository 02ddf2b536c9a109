// Handle state, the extent rectangle and the page areas an object adds to
// the page context's dirty rectangle when it or its handles change.
#include <algorithm>

#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "core/ReadAhead.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ExtentRect.h"
#include "objects/mapobject/HandleStateScope.h"
#include "objects/mapobject/LocalToOuterPoints.h"
#include "objects/mapobject/TopicIcons.h"

namespace {

// A point with a one-unit margin, as a rectangle.
CDoubleRect AroundPoint(const CDoublePoint& p) { return CDoubleRect(p.x - 1, p.x + 1, p.y - 1, p.y + 1); }

void AddRect(CDoubleRect& area, const CDoubleRect& rect) { area.Union(area, rect); }

// The group whose members' handle state its UpdateHandleState has just
// made current, while it repaints their areas.
const CMapObject* g_HandleStateCurrentBelow = nullptr;

// The group whose repaint before its updates added the areas of everything
// below it, while its members carry out theirs.
const CMapObject* g_AreasAddedBelow = nullptr;

bool Below(const CMapObject& object, const CMapObject* group) {
  if (group == nullptr) return false;
  for (const CMapObject* above = object.m_pGroup; above != nullptr; above = above->m_pGroup)
    if (above == group) return true;
  return false;
}

// Whether the updates the flags record end in a repaint of their own, as
// ApplyPendingUpdates decides: the second repaint is left out only when
// no step between the two would run.
bool RepaintFollowsUpdates(UINT flags) {
  namespace P = PendingUpdate;
  if ((flags & P::UpdateHandles) == 0) return false;
  return (flags & P::UpdateArea) == 0 || (flags & P::StepsBetweenRepaints) != 0;
}

}  // namespace

CHandleStateCurrentBelow::CHandleStateCurrentBelow(const CMapObject* group)
    : m_pPrevious(g_HandleStateCurrentBelow) {
  if (group != nullptr) g_HandleStateCurrentBelow = group;
}

CHandleStateCurrentBelow::~CHandleStateCurrentBelow() { g_HandleStateCurrentBelow = m_pPrevious; }

bool CHandleStateCurrentBelow::Covers(const CMapObject& object) { return Below(object, g_HandleStateCurrentBelow); }

CAreasAddedBelow::CAreasAddedBelow(const CMapObject* group) : m_pPrevious(g_AreasAddedBelow) {
  if (group != nullptr) g_AreasAddedBelow = group;
}

CAreasAddedBelow::~CAreasAddedBelow() { g_AreasAddedBelow = m_pPrevious; }

bool CAreasAddedBelow::Covers(const CMapObject& object) { return Below(object, g_AreasAddedBelow); }

bool RepaintsItsArea(const CMapObject& object) {
  if (object.m_pPageContext == nullptr) return false;
  return !(object.m_BoundsCorner1.x == 0 && object.m_BoundsCorner1.y == 0 && object.m_BoundsCorner2.x == 0 &&
           object.m_BoundsCorner2.y == 0);
}

void ReadAheadForRepaint(const CMapObject& object) {
  read_ahead::ForRead(&object);
  read_ahead::ForRead(&object.m_ExtentRect);
  read_ahead::ForRead(&object.m_ExtentRect.bottom);
  read_ahead::ForRead(&object.m_LocalOffset);
  read_ahead::ForRead(&object.m_WorldTransform);
  read_ahead::ForRead(&object.m_ShapePoints);
  read_ahead::ForReadBytes(&object.m_Cells, sizeof object.m_Cells);
  read_ahead::ForRead(&object.m_BoundsCorner1);
  read_ahead::ForRead(&object.m_StateFlags);
}

namespace {

// Clears the guide marks of points whose glue went: all of them when the
// pin is free on both axes; of five marks (glued to a vertical and a
// horizontal guide, three handles on each and one corner shared), those
// on the side whose glue went, the other side keeping its three.
void ClearGuideMarksOfFreeSides(const CMapObject& object, CShapePoint* points, int count) {
  const auto clearMarks = [&](std::initializer_list<int> indexes) {
    for (int index : indexes)
      if (index < count) points[index].GuideMark = 0;
  };
  const auto marked = [&](int index) { return index < count && points[index].GuideMark != 0; };
  const bool freeX = object.m_Cells.OriginX.HasNoCompiledFormula();
  const bool freeY = object.m_Cells.OriginY.HasNoCompiledFormula();
  if (freeX && freeY) {
    for (int i = 0; i < count; ++i) points[i].GuideMark = 0;
    return;
  }
  int set = 0;
  for (int i = 0; i < count; ++i)
    if (points[i].GuideMark != 0) ++set;
  if (set != 5) return;
  if (freeX) {
    clearMarks({1, 5});
    if (marked(7))
      clearMarks({2, 4});
    else
      clearMarks({0, 6});
  }
  if (freeY) {
    clearMarks({3, 7});
    if (marked(1))
      clearMarks({4, 6});
    else
      clearMarks({0, 2});
  }
}

}  // namespace

void CMapObject::UpdateHandleState() {
  // Every repaint of an object comes here, many times over in a batch that
  // moves a map: the points are walked in place, and only when a mark is
  // there to clear, so that a frame kept as its size stays so. Without a
  // mark the glue of the pin, on lines of its own, is not asked for.
  const int count = m_ShapePoints.HasGuideMarks() ? m_ShapePoints.GetSize() : 0;
  if (count > 0) ClearGuideMarksOfFreeSides(*this, &m_ShapePoints.ElementAt(0), count);

  // A page's root covers its bounds exactly, as its layout leaves it: a
  // repaint of the root must not widen what the page saves.
  if (GetType() == 1 && m_pGroup == nullptr && m_ObjectId == 0)
    FitPageRootExtent(*this);
  else
    SetExtentRect(ExtentFromBounds(*this));
}

CDoubleRect ExtentFromBounds(CMapObject& object) {
  const CDoublePoint& low = object.m_BoundsCorner1;
  const CDoublePoint& high = object.m_BoundsCorner2;
  CDoubleRect extent(low.x, high.x, low.y, high.y);
  if (extent.left > extent.right) std::swap(extent.left, extent.right);
  if (extent.top > extent.bottom) std::swap(extent.top, extent.bottom);
  if ((object.m_TypeWord & (ShowAlignBox | ShowShapeHandles)) != 0) {
    const double w = object.m_Cells.Width.GetValue();
    const double h = object.m_Cells.Height.GetValue();
    const CLocalToOuterPoints toWorld(object, &object.m_WorldTransform);
    const auto add = [&extent](const CDoublePoint& page) {
      extent.left = std::min(extent.left, page.x);
      extent.right = std::max(extent.right, page.x);
      extent.top = std::min(extent.top, page.y);
      extent.bottom = std::max(extent.bottom, page.y);
    };
    if (toWorld.TurnsNothing()) {
      // Unturned, the corners (w, 0) and (0, h) repeat the x and y of the
      // other two, and taking a value again leaves a minimum or maximum
      // as it was, NaN and signed zeros included.
      add(toWorld(CDoublePoint(0, 0)));
      add(toWorld(CDoublePoint(w, h)));
    } else {
      for (const CDoublePoint& local : {CDoublePoint(0, 0), CDoublePoint(w, 0), CDoublePoint(0, h), CDoublePoint(w, h)})
        add(toWorld(local));
    }
  }
  return CDoubleRect(extent.left - 2, extent.right + 2, extent.top - 2, extent.bottom + 2);
}

void FitPageRootExtent(CMapObject& root) {
  CDoubleRect extent = ExtentFromBounds(root);
  extent.left += 2.0;
  extent.top += 2.0;
  extent.right -= 2.0;
  extent.bottom -= 2.0;
  root.SetExtentRect(extent);
}

bool CMapObject::InvalidateAreaBeforeUpdates() {
  // What a repaint needs of a batch is where the object was painted and
  // where it ends. The first lies in the dirty rectangle already when the
  // group above added it before its own updates; the second comes with
  // the object's repaint after its updates. A repaint here would add a
  // state in between, never painted, and work its handle state out once
  // more: in a batch that moves a map, once more for every object of it.
  if (RepaintFollowsUpdates(m_StateFlags) && CAreasAddedBelow::Covers(*this)) return false;
  InvalidateArea();
  return true;
}

void CMapObject::InvalidateArea() {
  if (!RepaintsItsArea(*this)) return;
  if (!CHandleStateCurrentBelow::Covers(*this)) UpdateHandleState();
  CDoubleRect& dirty = m_pPageContext->m_DirtyRect;
  AddRect(dirty, m_ExtentRect);
  if (m_ConnectionPoints.GetSize() > 0) {
    const CLocalToOuterPoints toWorld(*this, &m_WorldTransform);
    for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
      const CConnectionPointRow* row = m_ConnectionPoints[i];
      AddRect(dirty, AroundPoint(toWorld(CDoublePoint(row->X.GetValue(), row->Y.GetValue()))));
    }
  }
  // Only topics show icons, and most show none: the text block, which a
  // group finds among its members, is asked for only when there are some.
  // A topic's link may sit on its text figure, found through that block,
  // so the link is looked for only while some link exists at all.
  if (IsBranchTopic() || GetElementType() == 1) {
    const CHyperlink* link = CHyperlink::LiveCount() > 0 ? GetHyperlink() : nullptr;
    const int icons = (PeekExtras().m_Description.IsEmpty() ? 0 : 1) + (link != nullptr && link->m_Kind != -1 ? 1 : 0);
    IFormulaTextBlock* block = icons > 0 ? GetTextBlock(0) : nullptr;
    if (block != nullptr) {
      const CDoublePoint anchor = TextLineAnchor(*this, block);
      const double px = m_pPageContext->GetUnitsPerPixelX();
      const double py = m_pPageContext->GetUnitsPerPixelY();
      const double iconWidth = 10 * px + 5 * DrawingScaleOf(*this);
      double width = 0;
      for (int i = 0; i < icons; ++i) width += iconWidth;
      if (width > 0)
        AddRect(dirty, CDoubleRect(anchor.x - px, anchor.x + width + px, anchor.y - 5 * py, anchor.y + 8 * py));
    }
  }
  if (IsAttached() && m_pAttachedTo != nullptr) {
    CDoubleRect box;
    m_pAttachedTo->GetBranchGeometry(box);
    AddRect(dirty, box);
  }
}

void CMapObject::AddToolHandleArea(CDoubleRect& rect, int tool) {
  switch (tool) {
    case ToolRotate: {
      CDoublePoint pin;
      LocalToWorld(&pin, CDoublePoint(m_Cells.LocPinX.GetValue(), m_Cells.LocPinY.GetValue()));
      AddRect(rect, AroundPoint(pin));
      break;
    }
    case ToolEditText:
    case ToolTextBox:
      if (IFormulaTextBlock* block = GetTextBlock(0)) {
        CDoubleRect box;
        block->GetDeviceRect(&box);
        AddRect(rect, box);
        if (tool == ToolTextBox) {
          CDoublePoint anchor;
          block->GetAnchorPoint(&anchor);
          AddRect(rect, AroundPoint(anchor));
        }
      }
      break;
    case ToolSector:
    case ToolLine:
    case ToolArc:
    case ToolSpline:
    case ToolInsertVertex:
      AddVertexHandleArea(rect, tool);
      break;
    default:
      break;
  }
  if ((m_TypeWord & ShowControlHandles) != 0) {
    for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
      const CControlRow* row = m_ControlRows[i];
      CDoublePoint page;
      LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
      AddRect(rect, AroundPoint(page));
    }
  }
  if (m_Is2D == 0) {
    // The ends are in the owning group's frame.
    for (const CDoublePoint& end : {CDoublePoint(PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue()),
                                    CDoublePoint(PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue())}) {
      CDoublePoint page = end;
      if (m_pGroup != nullptr) m_pGroup->LocalToWorld(&page, end);
      AddRect(rect, AroundPoint(page));
    }
  }
  AddExtraHandleArea(rect, tool);
}
