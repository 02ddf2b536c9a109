// The painters of owner-drawn list items and buttons: line styles, line
// widths, line ends, colours and fill patterns, each drawn into one item
// rectangle, and the line-end figures they share with the drawing code.
//
// Every painter draws only inside its item rectangle: an empty or inverted
// rectangle draws nothing, and one whose coordinates lie beyond the 27-bit
// range of device coordinates draws nothing either.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/ui/controls/ControlTypes.h"

class CBrush;
class CDC;
class CGdiOutputDevice;

// One row of the line-end table: how the figure is drawn (0 nothing, 1
// filled polygon, 2 closed outline, 3 lines from the first point to each
// other one, 4 filled circle plus a closed outline through points 1 on, 5
// the same with the circle outlined), how far the line stops short of the
// tip, and the points in table units: x back along the line from the tip,
// y across it. For kinds 4 and 5 the first point is (radius, distance of
// the centre from the tip).
struct LineEndStyle {
  int kind;
  int setback;
  int count;
  POINT points[20];
};

constexpr int kLineEndStyleCount = 61;

// False for an empty or inverted rectangle and for one reaching beyond the
// 27-bit range of device coordinates: such an item draws nothing.
bool IsDrawableItemRect(const RECT& rect);

// The drawing of one item: the device context's state saved and its clip
// narrowed to the item until the object goes. Nothing may be drawn when it
// is not open (no context, or a rectangle IsDrawableItemRect refuses).
class CItemClip {
 public:
  CItemClip(CDC* dc, const RECT& rect);
  ~CItemClip();
  CItemClip(const CItemClip&) = delete;
  CItemClip& operator=(const CItemClip&) = delete;
  bool IsOpen() const { return m_saved != 0; }

 private:
  CDC* m_dc;
  int m_saved = 0;
};

// The row of a style 0..60; null for any other.
const LineEndStyle* GetLineEndStyle(int style);

// The width of the numbered label column at the device's resolution:
// base (20, or 18 for fill patterns) at 96 dots per inch, scaled.
int LabelColumnWidth(CGdiOutputDevice* device, int base);

// A line of the style across the item, right of the label "style:".
void DrawLineStyleItem(CGdiOutputDevice* device, const RECT& rect, int style);
// A line step x 4 tenths of a millimetre wide; nothing for a negative step.
void DrawLineWidthItem(CGdiOutputDevice* device, const RECT& rect, int step);
// A line with the line-end style at its left (begin) or right (end) end.
void DrawLineBeginItem(CGdiOutputDevice* device, const RECT& rect, int style);
void DrawLineEndItem(CGdiOutputDevice* device, const RECT& rect, int style);

// The device points of a line-end figure with its tip at (tipX, tipY):
// end 0 extends it to the right of the tip (a line's begin), 1 to the left.
// Fills points (20 at most) and answers how many; 0 for style 0 or a style
// outside the table.
int ArrowHeadPoints(double tipX, double tipY, int style, int end, POINT* points);
// The line-end figure at the tip, in black. Returns 1.
int DrawArrowHead(CGdiOutputDevice* device, double tipX, double tipY, int style, int end);
// 0 for the styles whose line runs into the tip (1, 3, 7, 16, 43, 44).
int ArrowHasSetback(int style);

// A colour swatch filling the item, pressed when selected, grey when
// disabled; drawn on the item's device context.
void DrawColorItem(const DRAWITEMSTRUCT* item, COLORREF color);
// The one-pixel frame around a selected picture (blue), or its erasure in
// the window colour.
void DrawItemFrame(CDC* dc, UINT state, const RECT& rect);

// A fill sample: entry 0 is " None", entries 1 .. count + 1 the solid fill
// and the table's patterns, and the entries after them the gradients 1..4
// between the two colours. patterns holds count 8x8 one-bit patterns of 16
// bytes (eight rows of two bytes, the leftmost pixel in the highest bit of
// a row's first byte).
void DrawFillPatternItem(CGdiOutputDevice* device, const RECT& rect, int index, COLORREF foreground,
                         COLORREF background, const BYTE* patterns, int count);
// The brush of a fill index: 0 the null brush, 1 a solid brush of the
// colour, 2 .. count + 1 a pattern brush of the table's entry index - 2
// (painting with the device's text and background colours). FALSE, and no
// brush, for any other index or a missing table.
BOOL CreateFillPatternBrush(int index, COLORREF color, CBrush* brush, const BYTE* patterns, int count);
