// CExportPathDevice: an export file device with the path and paint
// operations, whose default bodies write PDF content-stream operators.
#pragma once

#include "export/vector/CExportFileDevice.h"

struct ExportOutputOptions {
  unsigned char sevenBitText = 1;  // the document holds only 7-bit text
};

class CExportPathDevice : public CExportFileDevice {
 public:
  explicit CExportPathDevice(const char* name) : CExportFileDevice(name) {}

  virtual void SetLineWidth(double width);
  virtual void SetLineCap(int cap);
  virtual void SetLineJoin(int join);
  virtual void SetMiterLimit(double limit);
  virtual void SetDash(const double* lengths, unsigned count, double phase);
  virtual void SetFlatness(double flatness);
  virtual void SetFillColor(const ExportColor& color) { SetColor(color, true); }
  virtual void SetStrokeColor(const ExportColor& color) { SetColor(color, false); }
  virtual void NewPath() {}
  virtual void MoveTo(double x, double y);
  virtual void LineTo(double x, double y);
  virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  virtual void ClosePath();
  // 1 fill (even-odd), 2 stroke, anything else fill and stroke.
  virtual void Paint(int mode);
  virtual void SetColor(const ExportColor& color, bool fill);

  void SetTextScale(double scale) { m_textScale = scale; }
  double GetTextScale() const { return m_textScale; }
  const ExportOutputOptions& GetOutputOptions() const { return m_outputOptions; }

 protected:
  double m_textScale = 1.0;
  ExportOutputOptions m_outputOptions;
};
