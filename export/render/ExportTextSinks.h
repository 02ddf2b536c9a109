// The two text sinks of the vector exports: one writes through the
// program-wide PostScript writer at once, the other hands each stretch to
// the running PDF export with its font, size and colour.
#pragma once

#include "objects/shape/CExportTextSink.h"

class CPostScriptTextSink : public CExportTextSink {
 public:
  void DrawText(double x, double y, const char* text, double angle) override;
  void SelectColor(int color) override;
  void SelectFont(int fontIndex, double size, int style) override;
  void FillQuad(int color, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4) override;
  void SetTextScale(double scale) override;
};

class CPdfTextSink : public CExportTextSink {
 public:
  void DrawText(double x, double y, const char* text, double angle) override;
  void SelectColor(int color) override;
  void SelectFont(int fontIndex, double size, int style) override;
  void FillQuad(int color, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4) override;
  void SetTextScale(double scale) override;
};
