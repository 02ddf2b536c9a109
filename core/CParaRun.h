// One paragraph format run of a text block: where it ends, its indents, the
// values the laid-out height depends on, and its horizontal alignment.
#pragma once

#include "core/CCell.h"

// HAlign values.
constexpr BYTE TextAlignLeft = 0;
constexpr BYTE TextAlignCenter = 1;
constexpr BYTE TextAlignRight = 2;

class CParaRun {
 public:
  CParaRun() = default;
  CParaRun(const CParaRun& other) { *this = other; }
  CParaRun& operator=(const CParaRun& other);

  // End positions, the five double values, the integer value and HAlign.
  bool IsSameFormat(const CParaRun& other) const;
  // Where a line of width used starts in a box of width available; never
  // negative.
  double GetAlignOffset(double available, double used) const;

  int m_EndPosition = 0;
  CDoubleCell LeftInd;
  CDoubleCell RightInd;
  CDoubleCell FirstInd;
  // Paragraph values that only the height of the laid-out text depends on.
  CDoubleCell HeightValue1;
  CDoubleCell HeightValue2;
  CIntCell HeightValue3;
  CByteCell HAlign;
};
