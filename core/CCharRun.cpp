// Character runs: copy, comparison and the rich-edit mask lookup.
#include "core/CCharRun.h"

// The copy constructor delegates here, so a new cell in the run must be added to this list, and to
// IsSameFormat if it affects the look.
CCharRun& CCharRun::operator=(const CCharRun& other) {
  if (this == &other) return *this;
  m_EndPosition = other.m_EndPosition;
  Font.CopyFrom(other.Font);
  Color.CopyFrom(other.Color);
  Style.CopyFrom(other.Style);
  Size.CopyFrom(other.Size);
  return *this;
}

bool CCharRun::IsSameFormat(const CCharRun& other) const {
  // Compares the values only: two runs whose cells reach the same value by different formulas
  // count as the same format.
  return m_EndPosition == other.m_EndPosition && Font.GetValue() == other.Font.GetValue() &&
         Color.GetValue() == other.Color.GetValue() && Style.GetValue() == other.Style.GetValue() &&
         Size.GetValue() == other.Size.GetValue();
}

int CCharRun::GetMaskedProperty(unsigned& mask) const {
  // The tests run in a fixed order and the first match wins: 0x40000001 selects the style and
  // comes back as 15, with the colour bit dropped.
  if ((mask & 0xFu) != 0) {
    mask = 15;
    return Style.GetValue();
  }
  if ((mask & 0x1000000u) != 0) {
    mask = 0x1000000u;
    return Style.GetValue();
  }
  if ((mask & 0x80000000u) != 0) {
    mask = 0x80000000u;
    return Size.GetValue();
  }
  if ((mask & 0x40000000u) != 0) {
    mask = 0x40000000u;
    return Color.GetValue();
  }
  // Either bit is enough, and the mask comes back with both set: 0x20000000 becomes 0x28000000.
  if ((mask & 0x28000000u) != 0) {
    mask = 0x28000000u;
    return Font.GetValue();
  }
  return 0;
}
