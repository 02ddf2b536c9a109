// The handle painters: marks copied from the page context's handle image
// strip onto its output device, centred on a device point.
#pragma once

#include "platform/base/WinTypes.h"
#include "resources/resource.h"

class CDC;
class CGdiOutputDevice;
class COutputDevice;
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

// While one lives, the painters take the clip box of the context's output
// device as it stood when the scope began, instead of asking the device for
// every cell: for a pass that draws many marks and changes neither the
// device's clip nor its device context meanwhile. Another context, another
// output device or another device context than at the start asks the device
// again.
class HandleClipScope {
 public:
  explicit HandleClipScope(CPageContext* context);
  ~HandleClipScope();
  HandleClipScope(const HandleClipScope&) = delete;
  HandleClipScope& operator=(const HandleClipScope&) = delete;

  struct Memo {
    CPageContext* context = nullptr;
    COutputDevice* output = nullptr;
    CGdiOutputDevice* device = nullptr;
    CDC* dc = nullptr;
    int kind = 0;
    RECT box{};
  };

 private:
  Memo m_memo;
  const Memo* m_previous;
  bool m_installed = false;
};

// Resize handles and the middle handles of lines.
void DrawHandleMark0(int x, int y, CPageContext* context, int state);
// The begin point of a line.
void DrawHandleMark16(int x, int y, CPageContext* context, int state);
// The end point of a line.
void DrawHandleMark32(int x, int y, CPageContext* context, int state);
// Vertices of geometry rows.
void DrawHandleMark48(int x, int y, CPageContext* context, int state);
// Rotation handles: corners of boxes, ends of lines, and the corners of
// connectors and text blocks.
void DrawHandleMark64(int x, int y, CPageContext* context, int state);
// The control point of arc rows.
void DrawHandleMark80(int x, int y, CPageContext* context, int state);
// The control point of line and spline rows and the axis-handle ends of
// elliptical arcs.
void DrawHandleMark96(int x, int y, CPageContext* context, int state);
// The rotation pin, and the anchor of connectors and text blocks.
void DrawHandleMark112(int x, int y, CPageContext* context, int state);
// A handle that cannot be edited: always the state 1 cell.
void DrawHandleMark128(int x, int y, CPageContext* context);
// Control handles.
void DrawHandleMark144(int x, int y, CPageContext* context, int state);
// The extra handles of shapes (the curve handles of a relationship).
void DrawHandleMark160(int x, int y, CPageContext* context, int state);
// A line end glued to a whole shape rather than to one of its points.
void DrawHandleMark176(int x, int y, CPageContext* context, int state);
// Connection points.
void DrawHandleMark224(int x, int y, CPageContext* context, int state);
