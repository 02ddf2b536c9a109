// Paragraph runs: copy, comparison and line alignment.
#include "core/CParaRun.h"

// Copies, compares and aligns paragraph runs. Assignment and IsSameFormat cover the same end
// position and seven cells, so a field added to one belongs in the other too.
CParaRun& CParaRun::operator=(const CParaRun& other) {
  if (this == &other) return *this;
  m_EndPosition = other.m_EndPosition;
  LeftInd.CopyFrom(other.LeftInd);
  RightInd.CopyFrom(other.RightInd);
  FirstInd.CopyFrom(other.FirstInd);
  HeightValue1.CopyFrom(other.HeightValue1);
  HeightValue2.CopyFrom(other.HeightValue2);
  HeightValue3.CopyFrom(other.HeightValue3);
  HAlign.CopyFrom(other.HAlign);
  return *this;
}

bool CParaRun::IsSameFormat(const CParaRun& other) const {
  return m_EndPosition == other.m_EndPosition && LeftInd.GetValue() == other.LeftInd.GetValue() &&
         RightInd.GetValue() == other.RightInd.GetValue() && FirstInd.GetValue() == other.FirstInd.GetValue() &&
         HeightValue1.GetValue() == other.HeightValue1.GetValue() &&
         HeightValue2.GetValue() == other.HeightValue2.GetValue() &&
         HeightValue3.GetValue() == other.HeightValue3.GetValue() && HAlign.GetValue() == other.HAlign.GetValue();
}

double CParaRun::GetAlignOffset(double available, double used) const {
  double offset = 0.0;
  // Any alignment value other than centre or right leaves the offset at 0.
  if (HAlign.GetValue() == TextAlignCenter)
    offset = (available - used) / 2.0;
  else if (HAlign.GetValue() == TextAlignRight)
    offset = available - used;
  // A line wider than its box starts at the left edge: centred, available 100 and used 120 give
  // -10, returned as 0.
  return offset > 0.0 ? offset : 0.0;
}
