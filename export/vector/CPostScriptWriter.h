// CPostScriptWriter: the export device that writes Encapsulated PostScript
// (or, with the EPS flag clear, a PostScript document of several pages),
// with fonts re-encoded from existing ones or built as Type 3 fonts.
#pragma once

#include <string>

#include "export/vector/CExportPathDevice.h"
#include "export/vector/ExportRecords.h"

struct CEpsPreview;

// A gradient as the shading pattern takes it; corners in points.
struct ExportGradient {
  ExportColor first;
  ExportColor second;
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  int type = 50;
};

class CPostScriptWriter : public CExportPathDevice {
 public:
  CPostScriptWriter(const char* name, bool eps, const CEpsPreview* preview);
  ~CPostScriptWriter() override = default;

  void SetEpsMode(bool eps) { m_eps = eps; }
  bool IsEpsMode() const { return m_eps; }
  void SetOptions(bool patternDictionaries, bool shadingPatterns, bool type3Fonts);

  // Opens the file and writes the header and the fonts: 0, or -1 when the
  // file cannot be opened, in which case the font and colour tables are
  // emptied so that nothing of this export reaches the next one.
  int BeginDocument() override;
  void BeginPage();
  void EndPage();
  // Writes the end, empties the font and colour tables and publishes the
  // file: 0, or -1 when the file could not be completed (the old file, if
  // any, then stays).
  int EndDocument();

  // The name a font is defined under: "pxsfnt_", the face's ASCII letters,
  // the code page's last two digits, the style, and the font number.
  static std::string PostScriptFontName(int key, const ExportFont& font);
  // The base font name when it is a valid PostScript name, else the
  // face's letters.
  static std::string SafeBaseFontName(const ExportFont& font);

  // Painting operations; coordinates in points, y up.
  void GetDefaultMatrix(float matrix[6]) override;
  // Width in page units, at least 0.1 point.
  void SetLineWidth(double width) override;
  void SetFillColor(const ExportColor& color) override;
  void SetStrokeColor(const ExportColor& color) override;
  void NewPath() override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void ClosePath() override;
  // 1 even-odd fill, 2 stroke, 4 even-odd clip; others write nothing.
  void Paint(int mode) override;

  void MoveToExact(double x, double y);
  void LineToExact(double x, double y);
  void RLineTo(double dx, double dy);
  void Arc(double x, double y, double radius, double startDegrees, double endDegrees);
  void SetLineStyle(int style);
  void WriteColor(const ExportColor& color);
  void FillHatchPattern(int fillType, const ExportColor& color);
  void DrawHatchLines(int fillType, const CExportPathPoint& corner1, const CExportPathPoint& corner2);
  void FillGradientShading(const ExportGradient& gradient);
  void DrawGradientBands(int type, const CExportPathPoint& corner1, const CExportPathPoint& corner2,
                         const ExportColor& second, const ExportColor& first);
  void SelectFont(int key, double size);
  // Angle in degrees; flags bits 4 and 5 ask for outlined text.
  void ShowText(double x, double y, const std::string& text, double angle, int flags);
  void DrawImage(const CExportImage& image);

  bool UsesPatternDictionaries() const { return m_patternDictionaries; }
  bool UsesShadingPatterns() const { return m_shadingPatterns; }
  bool UsesType3Fonts() const { return m_type3Fonts; }

 private:
  void WriteHeader();
  void WriteProcSet();
  void WriteReencodedFont(const ExportFont& font);
  void WriteType3Font(const ExportFont& font);
  void WriteGlyphProcedure(const ExportGlyph& glyph);
  std::string ProcSetName() const;
  // The part of a box the page can show, so that motifs over a huge or
  // damaged box stay bounded; the grid stays aligned on the box's corner.
  void ClipToPage(double& x1, double& y1, double& x2, double& y2, double grid) const;

  double m_languageLevel = 1.0;
  bool m_eps;
  int m_revision = 1001;
  const CEpsPreview* m_preview;
  bool m_patternDictionaries = false;
  bool m_shadingPatterns = false;
  bool m_type3Fonts = false;
};
