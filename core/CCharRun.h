// One character format run of a text block: where it ends and its font,
// size, style and colour cells.
#pragma once

#include "core/CCell.h"

// Style bits.
constexpr BYTE TextStyleBold = 1;
constexpr BYTE TextStyleItalic = 2;
constexpr BYTE TextStyleUnderline = 4;
constexpr BYTE TextStyleStrikeOut = 8;

class CCharRun {
 public:
  CCharRun() = default;
  CCharRun(const CCharRun& other) { *this = other; }
  // The end position, then Font, Color, style and Size, each cell's typed
  // copy (value, formula text and flags).
  CCharRun& operator=(const CCharRun& other);

  // The end position takes part: equal formats ending at different places
  // are different runs.
  bool IsSameFormat(const CCharRun& other) const;
  // The property a rich-edit character-format mask selects, narrowing the
  // mask to it; 0 with the mask unchanged when it selects none.
  int GetMaskedProperty(unsigned& mask) const;

  int m_EndPosition = 0;
  CIntCell Font;
  CIntCell Size;
  CByteCell Style;
  CByteCell Color;
};
