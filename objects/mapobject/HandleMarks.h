// The handle painters: marks copied from the page context's handle image
// strip onto its output device, centred on a device point.
#pragma once

#include "resources/resource.h"

class CPageContext;

// The program-wide size of a handle cell in device pixels; 16 x 16 from the
// start, and the map view sets it again before it draws a selection.
void SetHandleCellSize(int width, int height);
int GetHandleCellWidth();
int GetHandleCellHeight();

// The strip's row at y offset row, in the state's cell (x = 16 x state),
// through the row's mask in cell 0; nothing without a page context, an
// output device or a strip.
void DrawHandleCell(int x, int y, CPageContext* context, int row, int state);

// Vertices of geometry rows.
void DrawHandleMark48(int x, int y, CPageContext* context, int state);
// The control point of arc rows.
void DrawHandleMark80(int x, int y, CPageContext* context, int state);
// The control point of line and spline rows and the axis-handle ends of
// elliptical arcs.
void DrawHandleMark96(int x, int y, CPageContext* context, int state);
// A handle that cannot be edited: always the state 1 cell.
void DrawHandleMark128(int x, int y, CPageContext* context);
