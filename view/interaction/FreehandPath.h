// The freehand simplification of the Spline Segment tool: the points the
// pointer passed since the last knot are kept, and a new knot is fixed only
// where the path bends away from its chord, so that a long freehand stroke
// stays a handful of spline rows.
#pragma once

#include "core/CDoublePoint.h"

// The most points kept between two knots.
constexpr int kFreehandMostPoints = 100;
// How far, in device pixels, a kept point may lie from the chord before
// the path counts as bent there.
constexpr double kFreehandBend = 20.0;

// Whether the stroke needs a knot before current can be kept: a kept point
// after the first lies kFreehandBend pixels or more from the chord between
// the first kept point and current (page lengths become pixels through the
// scales of each axis), or the list is full. False for an empty list.
bool FreehandNeedsKnot(const CDoublePoint* points, int count, const CDoublePoint& current, double pixelsPerUnitX,
                       double pixelsPerUnitY);

// Takes the pointer's point into the list of count points (room for
// kFreehandMostPoints): answers true when a knot is to be fixed at *knot,
// the last kept point, the list then holding current alone. A point equal
// to the last kept one is not kept twice.
bool CollectFreehandPoint(CDoublePoint* points, int& count, const CDoublePoint& current, double pixelsPerUnitX,
                          double pixelsPerUnitY, CDoublePoint* knot);
