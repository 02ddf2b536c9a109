// Elliptical-arc segments: the ellipse fit of a segment row through its
// start, control and end points, its flattening, drawing, hit tests and bounds.
#pragma once

#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "core/CPointTransform.h"
#include "geometry/CGeometryRow.h"

class CSegmentRow;

// Geometry edit modes and page-context values the arc workers branch on.
constexpr int EllipseEditKeepBox = 5;
constexpr int EllipseEditDrawBox = 8;
constexpr int EllipseEditAxisHandle = 11;
constexpr int EllipseEditKeepEllipse = 16;
constexpr int SectorToolCode = 5;
constexpr int ArcToolCode = 7;
// The map view's drag mode while a new ellipse is drawn.
constexpr int EllipseCreationDragMode = 6;

// The frame of an ellipse whose major axis has cosine c and sine s.
CDoublePoint* ToEllipseFrame(CDoublePoint* out, CDoublePoint origin, CDoublePoint p, double c, double s);
CDoublePoint* FromEllipseFrame(CDoublePoint* out, CDoublePoint origin, CDoublePoint p, double c, double s);
// The ellipse parameter of p about q for an ellipse of aspect k.
double EllipseParameterOf(CDoublePoint p, CDoublePoint q, double k);

// x = aspect, y = angle of the ellipse through the row's points around the
// centre (relX × Width, relY × Height); (0, 0) when no fit exists.
CDoublePoint ComputeEllipseParameters(const CSegmentRow& row, CDoublePoint relativeCentre);

// Keeps cells and the cached ellipse consistent in the owner's edit mode.
void UpdateEllipseCells(CSegmentRow& row);
// The ellipse creation drag (drag mode 6): the row's X/Y is the dragged point.
void UpdateEllipseCreation(CSegmentRow& row);
// ArcTo rows become EllipseTo rows and back when their fit allows it.
void NormalizeArcKind(CSegmentRow& row);

void ComputeEllipsePoints(const CSegmentRow& row, CGeometryRowPoints& points);
void ExtendEllipseBounds(const CSegmentRow& row, const CGeometryRowPoints& points, const CPointTransform& transform,
                         CDoublePoint* min, CDoublePoint* max, int fromCells);
void DrawEllipsePath(const CSegmentRow& row, const CGeometryRowPoints& points, const CDoublePoint* beginCut,
                     int beginIndex, const CDoublePoint* endCut, int endIndex);
int CollectEllipseDevicePoints(const CSegmentRow& row, const CGeometryRowPoints& points, CDevicePointArray* array,
                               const CDoublePoint* page);
CDoublePoint GetNearestEllipsePoint(CSegmentRow& row, const CGeometryRowPoints& points, CDoublePoint page);
int HitTestEllipseHandle(const CSegmentRow& row, CDoublePoint local, CHitResult* hit, int setActive);
void AddEllipseHandleBounds(const CSegmentRow& row, CDoubleRect* rect, int toolCode);
// Half-length of the axis handle through the control point.
double EllipseHandleLength(const CSegmentRow& row);
