// Snapping a page point to the grid, the rulers, guides and objects.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/MeasureUnits.h"
#include "objects/group/CGroupObject.h"
#include "view/mapview/CPlexarView.h"
#include "view/snapping/SnapCandidateIndex.h"
#include "view/snapping/TopicSnapBox.h"

namespace {

constexpr int kGuideLine = 4;
constexpr BYTE kWeakSnap = 1;
constexpr BYTE kStrongSnap = 3;

// Drag modes and tools under which a point may land on connection points,
// edge middles and centres even while the drawing hides connection points.
constexpr int kModeCreationPending = 10;
constexpr int kModeConnectorDrawn = 15;
constexpr int kModeLineEndMoved = 36;
constexpr int kModeLibraryItemPicked = 42;
constexpr int kModeLibraryItemPlaced = 43;
constexpr int kToolConnector = 12;
constexpr int kToolDirectConnector = 18;

double SquaredDistance(const CDoublePoint& a, const CDoublePoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// An object takes part in the running drag while either of its two
// operation modes is set: the drag part of a move, resize, turn or line-end
// drag, or the geometry mode of a vertex or text-block drag.
bool TakesPartInDrag(const CMapObject* object) {
  return object->m_DragPart != -1 || object->GetGeometryEditMode() != -1;
}

// The best candidate of one search. The distance is unset (-1) until a
// candidate is taken; kinds compare numerically.
struct SnapSearch {
  CDoublePoint point;
  double distance = -1.0;
  int kind = -1;
  double tolerance2 = 0.0;

  bool IsUnset() const { return distance < 0.0; }
  void Take(const CDoublePoint& candidate, double d, int candidateKind) {
    point = candidate;
    distance = d;
    kind = candidateKind;
  }
  // An object point within tolerance beats anything weaker than itself,
  // and a strong point only when strictly nearer.
  void OfferObjectPoint(const CDoublePoint& query, const CDoublePoint& candidate) {
    const double d = SquaredDistance(query, candidate);
    if (d <= tolerance2 && (IsUnset() || d < distance || kind < kStrongSnap)) Take(candidate, d, kStrongSnap);
  }
};

// To the last bit: the index must change no answer at all.
bool SameSearch(const SnapSearch& a, const SnapSearch& b) {
  return std::memcmp(&a.point, &b.point, sizeof a.point) == 0 &&
         std::memcmp(&a.distance, &b.distance, sizeof a.distance) == 0 && a.kind == b.kind;
}

CDoublePoint PageOf(const CMapObject* object, double x, double y) {
  CDoublePoint page;
  object->LocalToWorld(&page, CDoublePoint(x, y));
  return page;
}

// Frame point index of the object in page coordinates; false when the
// object holds fewer points.
bool FramePoint(CMapObject* object, int index, CDoublePoint& page) {
  if (index >= object->m_ShapePoints.GetSize()) return false;
  const CShapePoint point = object->m_ShapePoints.GetAt(index);
  page = PageOf(object, point.X, point.Y);
  return true;
}

}  // namespace

BYTE CPlexarView::SnapPoint(CDoublePoint& point) {
  if (m_gridSpacing[0] == 0.0 || m_gridSpacing[1] == 0.0) return 0;
  // A point that is not finite has no place on any lattice.
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
  CPageContext* context = m_pPageContext;
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  if (drawing == nullptr) return 0;

  const double zoom = context->GetZoom();
  const double resolutionX = context->GetResolutionX();
  const double resolutionY = context->GetResolutionY();
  const double scale = drawing->GetScale();
  const double tolerance = drawing->SnapSettings / zoom * scale / resolutionX;
  // A context that maps no pixels to the page gives no tolerance to test.
  if (!std::isfinite(tolerance)) return 0;

  const CDoublePoint p = point;
  SnapSearch best;
  best.point = p;
  best.tolerance2 = tolerance * tolerance;
  const double sx = p.x < 0.0 ? -1.0 : 1.0;
  const double sy = p.y < 0.0 ? -1.0 : 1.0;

  const bool guidesOn = m_snapOptions[4] != 0;
  std::vector<double> horizontalGuides;
  std::vector<double> verticalGuides;
  if (guidesOn && m_pRootGroup != nullptr) {
    auto takeGuide = [&](CMapObject* object) {
      if (object == nullptr || object->GetType() != kGuideLine || TakesPartInDrag(object)) return;
      const CShapeCellBlock& cells = *object->GetTransformCells();
      if (object->IsHorizontalGuide() != 0)
        horizontalGuides.push_back(cells.OriginY.GetValue());
      else
        verticalGuides.push_back(cells.OriginX.GetValue());
    };
    // The root keeps its guides in member order: a drag step snaps a
    // hundred points, and a walk of a large page for each cost more than
    // all the rest of the step.
    if (const std::vector<CMapObject*>* guides = m_pRootGroup->GetGuideMembers()) {
      for (CMapObject* guide : *guides) takeGuide(guide);
    } else {
      for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i) takeGuide(m_pRootGroup->GetMember(i));
    }
  }
  auto throughRoot = [this](const CDoublePoint& at) {
    if (m_pRootGroup == nullptr) return at;
    CDoublePoint page;
    m_pRootGroup->LocalToWorld(&page, at);
    return page;
  };

  // The grid. Lattice indexes stay in doubles: a point far off the page
  // would overflow an integer.
  if (m_snapOptions[2] != 0) {
    const double gridX = std::fabs(m_gridSpacing[0]) * scale / resolutionX / zoom;
    const double gridY = std::fabs(m_gridSpacing[1]) * scale / resolutionY / zoom;
    const double originX = m_rulerValues[2];
    const double originY = m_rulerValues[3];
    const double gx = originX + std::trunc((p.x - originX) / gridX) * gridX;
    const double gy = originY + std::trunc((p.y - originY) / gridY) * gridY;
    const double nextX = gx + sx * gridX;
    const double nextY = gy + sy * gridY;

    bool found = false;
    const CDoublePoint nodes[4] = {{gx, gy}, {nextX, gy}, {nextX, nextY}, {gx, nextY}};
    for (int i = 0; i < 4; ++i) {
      const double d = SquaredDistance(p, nodes[i]);
      if (i == 0 ? d <= best.tolerance2 : d < best.tolerance2) {
        found = true;
        if (best.IsUnset() || d < best.distance) best.Take(nodes[i], d, kStrongSnap);
      }
    }

    if (guidesOn) {
      auto strictlyBetween = [](double value, double a, double b) {
        return a < b ? a < value && value < b : b < value && value < a;
      };
      for (double guideY : horizontalGuides) {
        if (!strictlyBetween(guideY, gy, nextY)) continue;
        const double x = std::fabs(p.x - nextX) < std::fabs(p.x - gx) ? nextX : gx;
        const CDoublePoint crossing(x, guideY);
        const double d = SquaredDistance(p, crossing);
        if (d < best.tolerance2) {
          found = true;
          if (best.IsUnset() || d < best.distance) best.Take(throughRoot(crossing), d, kStrongSnap);
        }
      }
      for (double guideX : verticalGuides) {
        if (!strictlyBetween(guideX, gx, nextX)) continue;
        const double y = std::fabs(p.y - nextY) < std::fabs(p.y - gy) ? nextY : gy;
        const CDoublePoint crossing(guideX, y);
        const double d = SquaredDistance(p, crossing);
        if (d < best.tolerance2) {
          found = true;
          if (best.IsUnset() || d < best.distance) best.Take(throughRoot(crossing), d, kStrongSnap);
        }
      }
    }

    if (!found) {
      for (double x : {gx, nextX}) {
        const double d = (p.x - x) * (p.x - x);
        if (d <= best.tolerance2) {
          found = true;
          if (best.IsUnset() || d < best.distance) best.Take(CDoublePoint(x, p.y), d, kWeakSnap);
        }
      }
      for (double y : {gy, nextY}) {
        const double d = (p.y - y) * (p.y - y);
        if (d <= best.tolerance2) {
          found = true;
          if (best.IsUnset() || d < best.distance) best.Take(CDoublePoint(p.x, y), d, kWeakSnap);
        }
      }
    }
    // The cell centre is tested against the tolerance only at the end.
    if (!found) {
      const CDoublePoint centre(gx + sx * gridX / 2.0, gy + sy * gridY / 2.0);
      const double d = SquaredDistance(p, centre);
      if (best.IsUnset() || d < best.distance) best.Take(centre, d, kWeakSnap);
    }
  }

  // Ruler subdivisions, on a lattice through the page origin. The grid
  // always leaves a kind of 1 or more, so they act only with the grid off.
  if (m_snapOptions[1] != 0) {
    if (best.kind < 1) best.kind = 0;
    const int unit = drawing->GetMeasureUnit();
    const bool eighths =
        unit == UnitYards || unit == UnitFeetFractionalInches || unit == UnitInchesFractional || unit == UnitMiles;
    const double n = eighths ? 8.0 : 10.0;
    const double stepX = m_gridSpacing[2] / resolutionX / zoom / n * scale;
    const double stepY = m_gridSpacing[3] / resolutionY / zoom / n * scale;
    // Without a ruler step there is no lattice.
    const bool lattice = std::isfinite(stepX) && std::isfinite(stepY) && stepX != 0.0 && stepY != 0.0;
    if (best.kind == 0 && lattice) {
      const double kx = std::trunc(p.x / stepX) * stepX;
      const double ky = std::trunc(p.y / stepY) * stepY;
      const CDoublePoint nodes[4] = {
          {kx, ky}, {kx + sx * stepX, ky}, {kx + sx * stepX, ky + sy * stepY}, {kx, ky + sy * stepY}};
      for (int i = 0; i < 4; ++i) {
        const double d = SquaredDistance(p, nodes[i]);
        if ((i == 0 && best.IsUnset()) || d < best.distance) best.Take(nodes[i], d, kWeakSnap);
      }
    }
  }

  if (guidesOn) {
    bool crossingFound = false;
    for (double guideY : horizontalGuides) {
      for (double guideX : verticalGuides) {
        const CDoublePoint crossing(guideX, guideY);
        const double d = SquaredDistance(p, crossing);
        if (d > best.tolerance2) continue;
        crossingFound = true;
        // On equal distance the later crossing, and a crossing against a
        // grid node, wins.
        if (best.IsUnset() || d <= best.distance || best.kind < kStrongSnap) best.Take(crossing, d, kStrongSnap);
      }
    }
    if (!crossingFound) {
      auto offerLine = [&best](const CDoublePoint& candidate, double d) {
        if (d <= best.tolerance2 && best.kind < kStrongSnap && (best.IsUnset() || d < best.distance || best.kind < 1))
          best.Take(candidate, d, kWeakSnap);
      };
      for (double guideY : horizontalGuides) offerLine(CDoublePoint(p.x, guideY), (p.y - guideY) * (p.y - guideY));
      for (double guideX : verticalGuides) offerLine(CDoublePoint(guideX, p.y), (p.x - guideX) * (p.x - guideX));
    }
  }

  const bool outlines = m_snapOptions[3] != 0;
  const bool handles = m_snapOptions[5] != 0;
  const bool vertices = m_snapOptions[6] != 0;
  const bool connections = m_snapOptions[7] != 0;
  if (outlines || handles || vertices || connections) {
    const int mode = context->GetDragMode();
    const int tool = context->m_Tool;
    bool placingLine = mode == kModeConnectorDrawn || mode == kModeLineEndMoved ||
                       (mode == kModeCreationPending && (tool == kToolConnector || tool == kToolDirectConnector));
    if (!placingLine && connections && (mode == kModeLibraryItemPicked || mode == kModeLibraryItemPlaced))
      placingLine = GetSingleSelectionKind(1) == 1;
    const bool pointsShown = drawing->m_ShowConnectionPoints != 0;
    const bool allPointsShown = pointsShown && drawing->m_Command33231 != 0;

    auto searched = [](CMapObject* object) {
      return object != nullptr && object->GetType() != kGuideLine && !TakesPartInDrag(object) &&
             object->IsHidden(1) == 0;
    };
    auto offerVertex = [&](SnapSearch& search, CMapObject* object) {
      CDoublePoint at;
      if (object->NearestGeometryPoint(p, at) != 0) search.OfferObjectPoint(p, at);
    };
    // A topic offers its box where another object offers its frame.
    auto offerFrame = [&](SnapSearch& search, CMapObject* object, const CDoubleRect* box) {
      CDoublePoint frame[8];
      int count = 0;
      if (box != nullptr) {
        for (; count < 8; ++count) search.OfferObjectPoint(p, frame[count] = topic_snap::Handle(*box, count));
      } else {
        while (count < 8 && FramePoint(object, count, frame[count])) search.OfferObjectPoint(p, frame[count++]);
      }
      if (count > 6)
        search.OfferObjectPoint(p, CDoublePoint((frame[0].x + frame[6].x) / 2.0, (frame[0].y + frame[2].y) / 2.0));
    };
    auto offerConnectionPoints = [&](SnapSearch& search, CMapObject* object) {
      for (int i = 0; i < object->GetConnectionPointCount(); ++i) {
        const CConnectionPointRow* row = object->GetConnectionPoint(i);
        if (row != nullptr) search.OfferObjectPoint(p, PageOf(object, row->X.GetValue(), row->Y.GetValue()));
      }
    };
    auto offerMiddlesAndCentre = [&](SnapSearch& search, CMapObject* object, const CDoubleRect* box) {
      if (box != nullptr) {
        for (int i = 1; i < 8; i += 2) search.OfferObjectPoint(p, topic_snap::Handle(*box, i));
        search.OfferObjectPoint(p, topic_snap::Centre(*box));
        return;
      }
      CDoublePoint at;
      for (int i = 1; i < 8; i += 2)
        if (FramePoint(object, i, at)) search.OfferObjectPoint(p, at);
      const int count = object->m_ShapePoints.GetSize();
      if (count > 3) {
        const double x = object->m_ShapePoints.GetAt(3).X;
        const double y = object->m_ShapePoints.GetAt(1).Y;
        search.OfferObjectPoint(p, PageOf(object, x, y));
      }
    };

    auto offerMember = [&](SnapSearch& search, CMapObject* object) {
      if (!searched(object)) return;
      CDoubleRect topicBox;
      const CDoubleRect* box =
          (handles || (connections && placingLine) || outlines) && topic_snap::BoxOf(*object, topicBox) ? &topicBox
                                                                                                       : nullptr;
      if (vertices) offerVertex(search, object);
      if (handles) offerFrame(search, object, box);
      if (connections) {
        if (pointsShown || placingLine) offerConnectionPoints(search, object);
        if (placingLine) offerMiddlesAndCentre(search, object, box);
        if (allPointsShown) {
          CDoublePoint at;
          if (object->FindNearestSnapPoint(p, at) != 0) search.OfferObjectPoint(p, at);
        }
      }
      if (outlines) {
        CDoublePoint at;
        if (box != nullptr) {
          if (object->IsInSnapBounds(p) != 0) search.OfferObjectPoint(p, topic_snap::NearestOutlinePoint(*box, p));
        } else if (object->FindNearestOutlinePoint(p, at) != 0) {
          search.OfferObjectPoint(p, at);
        }
      }
    };
    auto walkMembers = [&](SnapSearch& search) {
      const int children = m_pRootGroup != nullptr ? m_pRootGroup->GetMemberCount() : 0;
      for (int i = 0; i < children; ++i) offerMember(search, m_pRootGroup->GetMember(i));
    };
    CSnapCandidateIndex::Offers offers;
    offers.vertices = vertices;
    offers.frame = handles;
    offers.connectionPoints = connections && (pointsShown || placingLine);
    offers.middlesAndCentre = connections && placingLine;
    offers.snapPoints = connections && allPointsShown;
    offers.outline = outlines;
    offers.snapSettings = drawing->SnapSettings;
    // A tolerance whose square overflows lets points infinitely far off
    // snap: only the walk of every member answers it.
    const CSnapCandidateIndex* index =
        m_pRootGroup != nullptr && std::isfinite(best.tolerance2)
            ? CSnapCandidateIndex::For(this, m_pRootGroup, offers, mode != 0)
            : nullptr;
    if (index != nullptr) {
      // The walk keeps the first of the nearest object points, and takes
      // it over what the grid and guides found by the same rule as each
      // point it is offered: the members are asked nearest first, and the
      // first whose bound comes after the nearest point found, or ties it
      // from a later place, ends the search.
      SnapSearch nearest;
      nearest.tolerance2 = best.tolerance2;
      int nearestMember = -1;
      CSnapCandidateIndex::Nearest members(*index, p, best.tolerance2);
      int member = 0;
      double bound = 0.0;
      while (members.Next(member, bound)) {
        if (!nearest.IsUnset() &&
            (bound > nearest.distance || (bound == nearest.distance && member > nearestMember)))
          break;
        SnapSearch own;
        own.tolerance2 = best.tolerance2;
        offerMember(own, m_pRootGroup->GetMember(member));
        if (own.IsUnset()) continue;
        if (nearest.IsUnset() || own.distance < nearest.distance ||
            (own.distance == nearest.distance && member < nearestMember)) {
          nearest = own;
          nearestMember = member;
        }
      }
      SnapSearch walked = best;
      if (!nearest.IsUnset()) best.OfferObjectPoint(p, nearest.point);
      if (CSnapCandidateIndex::CheckedAgainstWalk()) {
        walkMembers(walked);
        CSnapCandidateIndex::NoteCheckedAnswer(SameSearch(walked, best));
      }
    } else {
      walkMembers(best);
    }
    for (int i = 0; i < context->GetFocusMemberCount(); ++i) {
      CMapObject* member = context->GetFocusMember(i);
      if (!searched(member)) continue;
      if (vertices) offerVertex(best, member);
      if (handles && (member->m_TypeWord & ShowShapeHandles) != 0) offerFrame(best, member, nullptr);
      if (connections && allPointsShown) {
        offerConnectionPoints(best, member);
        if (placingLine) offerMiddlesAndCentre(best, member, nullptr);
      }
    }
  }

  // The comparison is written so that a distance that is not a number
  // never passes.
  if (best.IsUnset() || !(best.distance <= best.tolerance2)) return 0;
  point = best.point;
  return static_cast<BYTE>(best.kind);
}

void CPlexarView::SnapCurrentDragPoint() {
  if (IsAltKeyDown() != (m_snapOptions[0] != 0)) SnapPoint(m_ptDragCur);
}
