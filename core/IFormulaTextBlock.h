// The text block as formulas reach it: the cells formula names designate
// and the text measures of the sizing functions; the text block implements it.
#pragma once

#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CCell;
class CMapObject;
struct CBlockPropertyChange;
struct CParaFormatChange;
struct CTextFormatChange;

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
  // The exclusive end position of the run's characters; -1 outside the runs.
  virtual int GetCharRunEnd(int run) const = 0;
  virtual int GetParaRunCount() const = 0;
  virtual CCell* GetParaRunCell(int run, ParaRunCell which) = 0;
  // Lays text out with the block's runs and answers the width it needs,
  // left and right margins included, times the drawing scale; breakLines
  // off keeps it on one line whatever layoutWidth is.
  virtual double MeasureTextWidth(const CString& text, double layoutWidth, bool breakLines) = 0;
  // The height of text broken into lines at width, top and bottom margins
  // included, times the drawing scale.
  virtual double MeasureTextHeight(const CString& text, double width) = 0;

  // ---- What the map object asks of its text ----
  // A point of the block's own frame (text origin, angle and pin applied)
  // through the owner's frame to the page.
  virtual CDoublePoint* TextToLocal(CDoublePoint* out, double x, double y) = 0;
  virtual CDoublePoint* GetAnchorPoint(CDoublePoint* out) = 0;
  // The box of the block's four corners on the page, rounded to integers
  // and widened by 1 on every side.
  virtual CDoubleRect* GetDeviceRect(CDoubleRect* out) = 0;
  // The text box with its margins, to the nearest whole pixel.
  virtual int GetHeightInPixels(double resolution) = 0;
  virtual int GetWidthInPixels(double resolution) = 0;
  // To the end of the text when the change's range ends at -1; redraw
  // refreshes the owner's area.
  virtual void SetCharFormat(const CTextFormatChange& change, int recordUndo, int redraw) = 0;
  // One paragraph attribute by code 92..98.
  virtual void SetParagraphFormat(int code, const CParaFormatChange& change, int recordUndo, int redraw) = 0;
  // One block cell by id 99..104 (vertical alignment, the four margins,
  // background), recording undo.
  virtual void SetBlockProperty(int id, const CBlockPropertyChange& change) = 0;
  // Whether a page point hits the text.
  virtual int HitTest(const CDoublePoint& page) = 0;
  // Style 5 is the red topic frame.
  virtual void DrawFrame(int style) = 0;
  // The object that holds the block; for a topic, its text figure.
  virtual CMapObject* GetOwnerShape() = 0;
};
