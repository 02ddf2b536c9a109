// Small numeric helpers shared across the program.
#include "core/NumericHelpers.h"

#include <algorithm>
#include <utility>

#include "platform/base/CrtCompat.h"
#include "platform/base/Locale.h"

// Steps through font sizes, compares and scales numbers, tests points against boxes and margins,
// and turns colours, dates and times into text. The table must stay ascending, because
// NextFontSize scans it upward and PrevFontSize downward, each acting on the first step not past
// size. The time and date functions share FormatNow and differ only in the system call they hand
// it.
const int FontSizeSteps[FontSizeStepCount] = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

int NextFontSize(int size) {
  for (int i = 0; i < FontSizeStepCount; ++i) {
    if (FontSizeSteps[i] < size) continue;
    // A size between steps gets the step just found, 13 giving 14, while a size on a step moves
    // one further, 12 giving 14.
    if (FontSizeSteps[i] > size || i == FontSizeStepCount - 1) return FontSizeSteps[i];
    return FontSizeSteps[i + 1];
  }
  return size;
}

int PrevFontSize(int size) {
  for (int i = FontSizeStepCount - 1; i >= 0; --i) {
    if (FontSizeSteps[i] > size) continue;
    // The mirror case: 13 gives 12, and 12 gives 11.
    if (FontSizeSteps[i] < size || i == 0) return FontSizeSteps[i];
    return FontSizeSteps[i - 1];
  }
  return size;
}

int CompareWithTolerance(double a, double b, double tolerance) {
  // A difference of exactly tolerance counts as equal. Equality does not chain: with tolerance 1,
  // 0 equals 1 and 1 equals 2, but 0 is below 2.
  if (a - b > tolerance) return 1;
  if (b - a > tolerance) return -1;
  return 0;
}

bool IsPointInBox(double minX, double minY, double maxX, double maxY, double x, double y) {
  return minX <= x && x <= maxX && minY <= y && y <= maxY;
}

bool IsInScrollMargin(POINT point, const RECT& rect, int marginX, int marginY) {
  // The wider type keeps right - marginX and bottom - marginY from overflowing.
  const long long x = point.x;
  const long long y = point.y;
  const long long right = rect.right;
  const long long bottom = rect.bottom;
  return (0 < x && x < marginX) || (0 < y && y < marginY) || (right - marginX < x && x < right) ||
         (bottom - marginY < y && y < bottom);
}

void ScaleRectSize(RECT& rect, double factor) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  // Converting before subtracting avoids integer overflow on very wide rectangles.
  const double width = static_cast<double>(rect.right) - rect.left;
  const double height = static_cast<double>(rect.bottom) - rect.top;
  rect.left = 0;
  rect.top = 0;
  rect.right = CrtDoubleToInt(width * factor);
  rect.bottom = CrtDoubleToInt(height * factor);
}

int MaxOfThree(int a, int b, int c) { return std::max({a, b, c}); }

CString ColorToHex(COLORREF colour) {
  // A COLORREF holds red in its lowest byte, so printing it as one number would put blue first.
  return CString(CrtFormat("%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour)));
}

int ArrowStyleCode(int code) {
  switch (code) {
    case 1:
      return 5;
    case 2:
      return 4;
    case 3:
      return 1;
    case 4:
      return 3;
    default:
      return 0;
  }
}

namespace {

// The locale functions' size protocol: ask for the size, then fill.
template <typename FormatFunction>
CString FormatNow(FormatFunction format) {
  const int size = format(nullptr, 0);
  if (size <= 0) return CString();
  CString text;
  char* buffer = text.GetBuffer(size);
  const int written = format(buffer, size);
  // -1 lets the string find its length from the terminator; 0 leaves it empty when the second call
  // fails.
  text.ReleaseBuffer(written > 0 ? -1 : 0);
  return text;
}

}  // namespace

CString GetCurrentTimeText() {
  return FormatNow([](LPSTR buffer, int size) {
    return GetTimeFormat(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, buffer, size);
  });
}

CString GetCurrentDateText() {
  return FormatNow([](LPSTR buffer, int size) {
    return GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buffer, size);
  });
}
