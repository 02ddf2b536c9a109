// The formulas that make a line's Width, Angle and pin follow its ends,
// and the placement formulas a group writes again over its members.
#include "objects/mapobject/CMapObject.h"

namespace {
CString Format1(const char* format, double a) __attribute__((format(printf, 1, 0)));
CString Format1(const char* format, double a) {
  CString text;
  text.Format(format, a);
  return text;
}

CString Format3(const char* format, double a, double b, double c) __attribute__((format(printf, 1, 0)));
CString Format3(const char* format, double a, double b, double c) {
  CString text;
  text.Format(format, a, b, c);
  return text;
}
}  // namespace

void CMapObject::WriteLineTransformFormulas() {
  if (m_Is2D != 0) return;
  ClearCellFormula(&m_Cells.Height, 0);
  m_Cells.Width.SetFormula("_HYP(EndX-BeginX;EndY-BeginY)");
  m_Cells.Angle.SetFormula("FlipX*_PI()+_ATAN2(EndY-BeginY;EndX-BeginX)");
  // The pin's distance from the line's axis.
  const double d = m_Cells.LocPinY.GetValue() - m_Cells.Height.GetValue() / 2;
  NotifyCellsChanged({&m_Cells.Width, &m_Cells.Angle, &m_Cells.OriginX, &m_Cells.OriginY});
  const double pinX = m_Cells.LocPinX.GetValue();
  const double width = m_Cells.Width.GetValue();
  CString originX;
  CString originY;
  // A line of no length gives the pin no fraction of the way from begin to
  // end: the formula would divide by zero, so the pin stays at the begin.
  if (pinX == 0.0 || width == 0.0) {
    originX = Format1("BeginX+(_SIN(-Angle)*%f)", d);
    originY = Format1("BeginY+(_COS(-Angle)*%f)", d);
  } else if (pinX == width) {
    originX = Format1("EndX+(_SIN(-Angle)*%f)", d);
    originY = Format1("EndY+(_COS(-Angle)*%f)", d);
  } else {
    const double r = pinX / (width - pinX);
    originX = Format3("(BeginX+%f*EndX)/%f+(_SIN(-Angle)*%f)", r, r + 1, d);
    originY = Format3("(BeginY+%f*EndY)/%f+(_COS(-Angle)*%f)", r, r + 1, d);
  }
  m_Cells.OriginX.SetFormula(originX);
  m_Cells.OriginY.SetFormula(originY);
  for (CCell* cell : {&m_Cells.Width, &m_Cells.Angle, &m_Cells.OriginX, &m_Cells.OriginY}) cell->CompileFormula(this);
}

void CMapObject::RewriteFormulasInGroup() {
  if (m_pGroup != nullptr && m_pGroup->GetObjectId() != 0) {
    MakeScaleFormulas();
    RecompileCells();
  }
  WriteLineTransformFormulas();
}
