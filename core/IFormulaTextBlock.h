// The text block as formulas reach it: the cells formula names designate
// and the text measures of the sizing functions; the text block implements it.
#pragma once

#include "platform/base/CString.h"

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
  // Lays text out with the block's runs and answers the width it needs,
  // left and right margins included, times the drawing scale; breakLines
  // off keeps it on one line whatever layoutWidth is.
  virtual double MeasureTextWidth(const CString& text, double layoutWidth, bool breakLines) = 0;
  // The height of text broken into lines at width, top and bottom margins
  // included, times the drawing scale.
  virtual double MeasureTextHeight(const CString& text, double width) = 0;
};
