// What point editing asks of a shape besides its hit tests: deleting the
// selected vertices, the exclusive-or feedback of a drag, the neighbours and
// handles of a vertex on the page, snapping to the nearest vertex and the
// hover outline.
#include <algorithm>
#include <utility>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CSegmentRow.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/ShapeGeometryUndo.h"

namespace {

// These three repeat the edit mode numbers used by the vertex dragging code and must stay equal to
// them, or the feedback would not match the drag.
constexpr int kShapeObjectVertexSupportDragVertex = 5;
constexpr int kShapeObjectVertexSupportPlaceSegmentVertex = 8;
constexpr int kShapeObjectVertexSupportDragHandle = 11;
// An argument for the base's drawing call, not an edit mode, although it equals
// kShapeObjectVertexSupportDragVertex.
constexpr int kMoveFeedback = 5;

CDoublePoint PageOf(const CShapeObject& shape, double x, double y) {
  CDoublePoint page;
  shape.LocalToWorld(&page, CDoublePoint(x, y));
  return page;
}

CDoublePoint PageOf(const CShapeObject& shape, const CGeometryRow* row) {
  return PageOf(shape, row->X.GetValue(), row->Y.GetValue());
}

// A row's segment starts at the previous row's point; a Start row at its own.
CDoublePoint StartOf(const CGeometryRow* row) {
  const CGeometrySection* section = row->GetSection();
  const CGeometryRow* previous =
      row->GetRowIndex() > 0 && section != nullptr ? section->GetRow(row->GetRowIndex() - 1) : nullptr;
  const CGeometryRow* from = previous != nullptr ? previous : row;
  return CDoublePoint(from->X.GetValue(), from->Y.GetValue());
}

// A row draws on from the device's current position, so the pen has to be put at the start of its
// segment first.
void MoveDeviceTo(const CShapeObject& shape, COutputDevice* device, CDoublePoint local) {
  POINT at;
  shape.LocalToDevice(&at, local);
  device->MoveTo(at.x, at.y);
}

void DrawWhole(CGeometryRow* row) { row->DrawPath(nullptr, -1, nullptr, -1); }

// Section and row are indexes. A part of 0 has the row drawn as a vertex drag, any other value as
// a handle drag.
struct FeedbackEntry {
  int section;
  int row;
  int part;
};

// The rows whose segments a drag of the selected points changes.
std::vector<FeedbackEntry> DraggedRows(const CShapeObject& shape, const CPodArray& points) {
  std::vector<FeedbackEntry> entries;
  auto rowOf = [&](int s, int r) -> CGeometryRow* {
    const CGeometrySection* section = shape.GetSection(s);
    return section != nullptr ? section->GetRow(r) : nullptr;
  };
  auto holds = [&](int s, int r) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const FeedbackEntry& e) { return e.section == s && e.row == r; });
  };
  auto add = [&](int s, int r, int part) {
    if (rowOf(s, r) != nullptr && !holds(s, r)) entries.push_back({s, r, part});
  };
  for (int i = 0; i < points.GetSize(); ++i) {
    // Duplicates are let in on purpose here: a vertex and a handle of the same row give two
    // entries, which the merge at the end needs to see.
    if (rowOf(points[i].Section, points[i].Row) != nullptr)
      entries.push_back({points[i].Section, points[i].Row, points[i].Index});
  }
  for (int i = 0; i < points.GetSize(); ++i) {
    const CSelectedPoint& p = points[i];
    const CGeometryRow* row = rowOf(p.Section, p.Row);
    if (row == nullptr) continue;
    const CGeometrySection* section = shape.GetSection(p.Section);
    const int n = section->GetRowCount();
    const bool closed = section->m_Closed != 0;
    if (p.Index == 0) {
      if (p.Row == 0) {
        add(p.Section, 1, 0);
        if (closed) add(p.Section, n - 1, 0);
      } else if (p.Row == n - 1 && closed) {
        // In a closed section the last vertex lies on the first, so the segment that leaves it is
        // row 1.
        add(p.Section, 1, 0);
      } else {
        add(p.Section, p.Row + 1, 0);
      }
    } else if ((row->GetRowType() == RowSplineKnot || row->GetRowType() == RowSplineStart) && p.Row < n - 1 &&
               section->GetRow(p.Row + 1)->GetRowType() == RowSplineKnot) {
      // A spline handle shapes the curve beyond its own row as well, so a following knot is drawn
      // with the same part.
      add(p.Section, p.Row + 1, p.Index);
    }
  }
  // The count is fixed before the loop, so rows added here are not expanded in turn. The entry is
  // copied because push_back may move the vector's storage and leave a reference dangling.
  for (std::size_t i = 0, count = entries.size(); i < count; ++i) {
    const FeedbackEntry e = entries[i];
    if (rowOf(e.section, e.row)->GetRowType() == RowSplineStart && rowOf(e.section, e.row + 1) != nullptr)
      entries.push_back({e.section, e.row + 1, e.part});
  }
  std::vector<FeedbackEntry> kept;
  for (const FeedbackEntry& e : entries) {
    // Row 0 only marks where the path starts and has no segment leading to it.
    if (e.row == 0) continue;
    auto earlier = std::find_if(kept.begin(), kept.end(),
                                [&](const FeedbackEntry& k) { return k.section == e.section && k.row == e.row; });
    if (earlier == kept.end()) {
      kept.push_back(e);
    } else if (earlier->part == 0) {
      // A row reached both as a vertex and again through another entry is drawn once, as a handle
      // drag: entries (3, part 0) and (3, part 1) leave row 3 with part 1.
      earlier->part = 1;
    }
  }
  return kept;
}

void DrawDraggedRows(CShapeObject& shape, const CPodArray* points, COutputDevice* device) {
  if (points == nullptr) return;
  // m_LastRow is borrowed for each row in turn and put back afterwards, since it is also the
  // drawing tool's cursor.
  CGeometryRow* remembered = shape.m_LastRow;
  for (const FeedbackEntry& e : DraggedRows(shape, *points)) {
    CGeometryRow* row = shape.GetSection(e.section)->GetRow(e.row);
    // The rows draw the dragged state of the active row only.
    shape.m_LastRow = row;
    MoveDeviceTo(shape, device, StartOf(row));
    shape.SetGeometryEditMode(e.part == 0 ? kShapeObjectVertexSupportDragVertex : kShapeObjectVertexSupportDragHandle);
    DrawWhole(row);
  }
  shape.m_LastRow = remembered;
}

// The segment a drawing tool is adding, and the spline knots whose curve
// its vertex bends.
void DrawAddedSegment(CShapeObject& shape, COutputDevice* device) {
  const CGeometrySection* section = shape.GetSection(shape.m_CurrentSection);
  CGeometryRow* last = shape.m_LastRow;
  // The same test that PlacedRow makes: the cursor must still be a row of the current section.
  if (section == nullptr || last == nullptr || section->GetRow(last->GetRowIndex()) != last) return;
  const int n = section->GetRowCount();
  // Checks the range first, so it can be asked about any index, even a negative one.
  auto knot = [&](int r) { return r >= 0 && r < n && section->GetRow(r)->GetRowType() == RowSplineKnot; };
  auto drawAfterEndOf = [&](int before, int r) {
    const CGeometryRow* previous = section->GetRow(before);
    MoveDeviceTo(shape, device, CDoublePoint(previous->X.GetValue(), previous->Y.GetValue()));
    DrawWhole(section->GetRow(r));
  };
  if (last->GetRowIndex() != 0) {
    MoveDeviceTo(shape, device, StartOf(last));
    DrawWhole(last);
    if (last->GetRowType() != RowSplineKnot) return;
    // A new knot also bends the curves before it. With 5 rows, row 3 is drawn from the end of row
    // 2, then row 2 from the end of row 1, each only if it is a knot. The tests on n keep n - 3
    // and n - 4 from going negative.
    if (!(n > 2 && knot(n - 2))) return;
    drawAfterEndOf(n - 3, n - 2);
    if (n > 3 && knot(n - 3)) drawAfterEndOf(n - 4, n - 3);
    return;
  }
  CGeometryRow* next = section->GetRow(1);
  if (next == nullptr) return;
  if (next->GetRowType() != RowSplineStart) {
    MoveDeviceTo(shape, device, StartOf(last));
    DrawWhole(last);
    DrawWhole(next);
    return;
  }
  // The first vertex was placed in front of a spline, so the knots near that end are redrawn, each
  // from the end of the row before it.
  for (int r = 2; r <= 3; ++r)
    if (knot(r)) drawAfterEndOf(r - 1, r);
}

}  // namespace

void CShapeObject::DrawDragFeedback(const CPodArray* points) {
  COutputDevice* device = m_pPageContext != nullptr ? m_pPageContext->GetOutputDevice() : nullptr;
  if (device == nullptr) return;
  // Only a GDI device has these dash settings; any other device draws with its own.
  if (auto* gdi = dynamic_cast<CGdiOutputDevice*>(device)) {
    gdi->m_DashScale = m_pPageContext->GetPixelsPerTenthMmX();
    gdi->m_LineStyle = 1;
  }
  const int mode = GetGeometryEditMode();
  if (mode == 2 || mode == 4 || mode == 7) {
    m_TextBlock->DrawOutline();
  } else if (mode == kShapeObjectVertexSupportDragVertex || mode == kShapeObjectVertexSupportDragHandle) {
    DrawDraggedRows(*this, points, device);
  } else if (mode == kShapeObjectVertexSupportPlaceSegmentVertex) {
    DrawAddedSegment(*this, device);
  } else {
    // The base draws the outline that the view's own drags show.
    CMapObject::DrawDragFeedback(kMoveFeedback);
  }
}

// For a handle this finds an end of its segment, for a vertex one of its neighbours, in page
// coordinates. FALSE means no row, no output or a handle on a start row. TRUE may leave *out
// untouched, as for a vertex with no neighbour, so callers should set it beforehand.
BOOL CShapeObject::GetSegmentEnd(CDoublePoint* out, const CSelectedPoint* p, BOOL leftmost) {
  const CGeometrySection* section = p != nullptr ? GetSection(p->Section) : nullptr;
  CGeometryRow* row = section != nullptr ? section->GetRow(p->Row) : nullptr;
  if (row == nullptr || out == nullptr) return FALSE;
  // Of two candidates, the one further left (or right); on the same x the
  // first when leftmost, else the second.
  auto pick = [&](CDoublePoint first, CDoublePoint second) {
    if (first.x == second.x) return leftmost ? first : second;
    // With x of 2 and 5, leftmost gives the first point and its opposite the second. The points
    // are already on the page, so left means left as seen there, even for a rotated shape.
    return (first.x < second.x) == (leftmost != 0) ? first : second;
  };
  if (p->Index != 0) {
    const int type = row->GetRowType();
    if (type == RowStart) return FALSE;
    if (type > RowSplineStart) return TRUE;
    // Here the point held in cells 2 and 3 is given in place of a segment end, whatever leftmost
    // says.
    if (type == RowEllipseTo && p->Index != 1) {
      *out = PageOf(*this, row->GetCell(2)->GetDouble(), row->GetCell(3)->GetDouble());
    } else if (type == RowSplineKnot || type == RowSplineStart) {
      *out = PageOf(*this, row);
    } else {
      const CDoublePoint start = StartOf(row);
      *out = pick(PageOf(*this, row), PageOf(*this, start.x, start.y));
    }
    return TRUE;
  }
  const int n = section->GetRowCount();
  const bool closed = section->m_Closed != 0;
  auto after = [&](int r) {
    // A spline start sits on the vertex before it and so is no real neighbour; the row after it is
    // taken, or null if the section ends there.
    if (r < n && section->GetRow(r)->GetRowType() == RowSplineStart) ++r;
    return r < n ? section->GetRow(r) : nullptr;
  };
  const CGeometryRow* next = p->Row == n - 1 ? (closed ? after(1) : nullptr) : after(p->Row + 1);
  // In a closed section the first and last rows share one place, so the search steps past the
  // twin. With 5 rows, both row 0 and row 4 have rows 1 and 3 as neighbours.
  const CGeometryRow* previous =
      p->Row == 0 ? (closed && n >= 2 ? section->GetRow(n - 2) : nullptr) : section->GetRow(p->Row - 1);
  if (next != nullptr && previous != nullptr) {
    *out = pick(PageOf(*this, next), PageOf(*this, previous));
  } else if (next != nullptr || previous != nullptr) {
    *out = PageOf(*this, next != nullptr ? next : previous);
  }
  return TRUE;
}

// A missing row, a negative handle or a missing cell gives the page position of a default local
// point, not an error, so callers must pass a handle that exists.
CDoublePoint CShapeObject::GetRowHandlePoint(int section, int row, int handle) {
  const CGeometrySection* s = GetSection(section);
  CGeometryRow* r = s != nullptr ? s->GetRow(row) : nullptr;
  CDoublePoint local;
  if (r != nullptr && handle >= 0) {
    if (handle > 1 && r->GetArchiveCode() == ArchiveSegmentRow) {
      // Handles above 1 on a segment row are not read from cells 4 and 5 but asked of the arc
      // itself.
      local = static_cast<const CSegmentRow*>(r)->GetArcControlPoint(handle);
    } else {
      const int first = handle == 0 ? 0 : (handle == 1 ? 2 : 4);
      CCell* x = r->GetCell(first);
      CCell* y = r->GetCell(first + 1);
      if (x != nullptr && y != nullptr) local = CDoublePoint(x->GetDouble(), y->GetDouble());
    }
  }
  return PageOf(*this, local.x, local.y);
}

// No limit on distance is applied, and hidden sections count too, so the caller decides whether
// the point is near enough. When 0 is returned, out is unchanged.
int CShapeObject::NearestGeometryPoint(const CDoublePoint& page, CDoublePoint& out) {
  bool found = false;
  double best = 0.0;
  CDoublePoint nearest;
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    const CGeometrySection* section = m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) {
      const CGeometryRow* row = section->GetRow(r);
      // A spline start sits on the vertex before it; snapping to it would
      // only repeat that vertex.
      if (row->GetRowType() == RowSplineStart) continue;
      const CDoublePoint at = PageOf(*this, row);
      // Squared distances order the same way as real ones and save the root: from (0, 0), a vertex
      // at (3, 4) scores 25 and beats one at (0, 6) with 36. On a tie the first one found stays.
      const double d = (at.x - page.x) * (at.x - page.x) + (at.y - page.y) * (at.y - page.y);
      if (!found || d < best) {
        found = true;
        best = d;
        nearest = at;
      }
    }
  }
  // A shape without a vertex has none to offer: no point of the page
  // stands in for it.
  if (!found) return 0;
  out = nearest;
  return 1;
}

void CShapeObject::TraceOutline() {
  if (m_LinePattern == 0) return;
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    const CGeometrySection* section = m_Sections[s];
    if (section->Visible.GetValue() == 0) continue;
    // Rows must be drawn in order from row 0, because each continues where the one before it ended
    // and the pen is not placed here.
    for (int r = 0; r < section->GetRowCount(); ++r) DrawWhole(section->GetRow(r));
  }
}

int CShapeObject::DeletePoints(const CPodArray& points, int kind) {
  // Other kinds and an empty list are left to the base class.
  if (kind != 0 || points.GetSize() == 0) return CMapObject::DeletePoints(points, kind);
  // Each vertex once, the last first, so that a deletion leaves the indexes
  // of the rows still to go as they were.
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < points.GetSize(); ++i) {
    // The point's Index is ignored, so a selected handle stands for its whole row. Rows 4, 2 and 4
    // of section 0 become the pairs (0, 2) and (0, 4), and row 4 goes first.
    const std::pair<int, int> pair(points[i].Section, points[i].Row);
    if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
  }
  std::sort(pairs.begin(), pairs.end());
  int all = 1;
  int any = 0;
  while (!pairs.empty()) {
    const int s = pairs.back().first;
    const int r = pairs.back().second;
    pairs.pop_back();
    const CGeometrySection* section = GetSection(s);
    CGeometryRow* row = section != nullptr ? section->GetRow(r) : nullptr;
    // The rows that went come from the deletion itself, recorded or not.
    DeletedVertexRows removed;
    // A pair whose row is not found counts as a failure, just like a refused deletion.
    const int result = row != nullptr ? DeleteVertex(row, &removed) : 0;
    all = all != 0 && result != 0 ? 1 : 0;
    any = any != 0 || result != 0 ? 1 : 0;
    // The first failure ends the work. Vertices already deleted stay deleted, and the result is 0
    // although the shape may have changed.
    if (all == 0) break;
    if (removed.wholeSection) {
      std::vector<std::pair<int, int>> kept;
      for (const auto& [ps, pr] : pairs) {
        // The section is gone, so its other selected rows went with it and must not be looked up
        // again.
        if (ps == s) continue;
        kept.emplace_back(ps > s ? ps - 1 : ps, pr);
      }
      pairs.swap(kept);
    } else {
      // One deletion may take a second row with it. Pairs naming either row are dropped, or a
      // later turn would delete whatever row now has that index.
      pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                 [&](const std::pair<int, int>& p) {
                                   return p.first == s && (p.second == removed.row || p.second == removed.secondRow);
                                 }),
                  pairs.end());
    }
  }
  if (any != 0) {
    // The cursor may name a row that has just left the shape, and the code that checks it calls
    // the row before comparing. This runs even after a partial failure.
    m_LastRow = nullptr;
    FitFrameToContent();
    m_StateFlags |= PendingUpdate::UpdateRowSegments;
  }
  return all;
}
