// Small numeric helpers shared across the program: font-size steps,
// tolerant comparison, point and margin tests, colour texts, dates and times.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// The font-size steps of the text tool bar, in points.
constexpr int FontSizeStepCount = 17;
extern const int FontSizeSteps[FontSizeStepCount];

// The step above size (72 stays 72); a size above 72 is returned unchanged.
int NextFontSize(int size);
// The step below size (6 stays 6); a size below 6 is returned unchanged.
int PrevFontSize(int size);

// 1 when a exceeds b by more than tolerance, -1 when b exceeds a by more than
// tolerance, else 0. Geometry passes 0.0001.
int CompareWithTolerance(double a, double b, double tolerance);

// Edges included.
bool IsPointInBox(double minX, double minY, double maxX, double maxY, double x, double y);

// Whether point lies in the band of width marginX at the left and right, or
// marginY at the top and bottom, inside rect (whose left and top count as 0):
// where a drag starts scrolling the view.
bool IsInScrollMargin(POINT point, const RECT& rect, int marginX, int marginY);

// Normalises rect, moves it to the origin and scales its size by factor,
// truncating toward zero.
void ScaleRectSize(RECT& rect, double factor);

int MaxOfThree(int a, int b, int c);

// The colour as six upper-case hexadecimal digits, red first: RGB(255, 8, 0)
// gives "FF0800".
CString ColorToHex(COLORREF colour);

// Maps a stored line-end style code to the line-end type drawn for it.
int ArrowStyleCode(int code);

// The current local time, respectively date, in the user's default locale.
CString GetCurrentTimeText();
CString GetCurrentDateText();
