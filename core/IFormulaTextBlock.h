// The cells of a text block that formula names designate, as the formula
// names and cell lookup reach them; the text block implements it.
#pragma once

class CCell;

enum class TextBlockCell {
  TextWidth,
  TextHeight,
  TheText,
  TextOriginX,
  TextOriginY,
  TextAngle,
  TextPinX,
  TextPinY,
  VerticalAlign,
  TopMargin,
  BottomMargin,
  LeftMargin,
  RightMargin,
  TextBkgnd,
};

enum class CharRunCell { Font, Size, Color, Style };
// HeightValue1 to 3 are the two double cells and the integer cell stored
// after FirstInd: paragraph values only the laid-out height depends on.
enum class ParaRunCell { FirstInd, LeftInd, RightInd, HAlign, HeightValue1, HeightValue2, HeightValue3 };

class IFormulaTextBlock {
 public:
  virtual ~IFormulaTextBlock() = default;
  virtual CCell* GetFormulaCell(TextBlockCell which) = 0;
  virtual int GetCharRunCount() const = 0;
  // run counts from 0; null outside the runs.
  virtual CCell* GetCharRunCell(int run, CharRunCell which) = 0;
  virtual int GetParaRunCount() const = 0;
  virtual CCell* GetParaRunCell(int run, ParaRunCell which) = 0;
};
