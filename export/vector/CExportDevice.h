// CExportDevice: what the EPS and PDF writers share: the colour and font
// tables of one export, the page geometry and the mapping from page units
// (tenths of a millimetre, y down) to points (y up).
#pragma once

#include <map>
#include <string>
#include <vector>

// A colour of the export's table. Entries made here are RGB.
struct ExportColor {
  int colorSpace = 1;  // 0 g, 1 rg, 2 k, 3 cs, 4 sc, 5 scn
  int model = 2;       // 1 grey (level in red), 2 RGB, 3 CMYK
  short red = 0;
  short green = 0;
  short blue = 0;

  int GreyLevel() const { return (red + green + blue) / 3; }
};

struct ExportColorTable {
  int components = 3;
  int bitsPerColor = 24;
  std::vector<ExportColor> entries;
};

struct ExportGlyphPoint {
  enum Kind { kContourStart = 128, kOnCurve = 129, kQuadraticControl = 131 };
  int kind = kOnCurve;
  double x = 0;
  double y = 0;
};

// One character's outline in font units of the 1000-unit em.
struct ExportGlyph {
  int code = 0;     // in the font's code page
  int advance = 0;
  std::vector<ExportGlyphPoint> points;
  // The first point of every contour, then the point count: contour i runs
  // from contourStarts[i] to contourStarts[i + 1].
  std::vector<int> contourStarts;
};

struct ExportFont {
  std::vector<ExportGlyph> glyphs;
  int bboxLeft = 0;
  int bboxBottom = 0;
  int bboxRight = 0;
  int bboxTop = 0;
  std::string faceName = "Helvetica";
  std::string postScriptName = "Helvetica";
  // The existing font a re-encoded font is derived from.
  std::string baseFontName = "Helvetica";
  int codePage = 1252;
  double bboxWidth = 0;
};

// Font keys hold the export's font number in bits 0 to 23 and the style in
// bits 24 (bold) and 25 (italic).
constexpr int kExportFontNumberMask = 0xFFFFFF;
constexpr int kExportFontStyleShift = 24;

// Page units to points.
constexpr double kPageUnitsToPoints = 72.0 / 254.0;

class CExportDevice {
 public:
  // The A4 page in inches, the page every device starts with.
  static constexpr double kA4WidthInches = 8.267716535433072;
  static constexpr double kA4HeightInches = 11.692913385826772;

  CExportDevice(const char* name, float resolutionX, float resolutionY);
  virtual ~CExportDevice() = default;
  CExportDevice(const CExportDevice&) = delete;
  CExportDevice& operator=(const CExportDevice&) = delete;

  virtual int BeginDocument() { return 0; }
  virtual void GetDefaultMatrix(float matrix[6]);
  virtual void SetScale(double scale) { m_scale = scale; }

  const std::string& GetName() const { return m_name; }

  // Appends an RGB entry; its index is the count before the call.
  void AddColor(int red, int green, int blue);
  // The entry, or the one black default for an index beyond the table.
  const ExportColor& GetColor(unsigned index) const;
  const ExportColorTable& GetColorTable() const { return m_colors; }
  void ClearColors() { m_colors.entries.clear(); }

  // Width and height in page units.
  void SetPageSize(double width, double height);
  int GetPageWidth() const { return m_pageWidth; }
  int GetPageHeight() const { return m_pageHeight; }
  double GetPageWidthPoints() const { return m_pageWidthPoints; }
  double GetPageHeightPoints() const { return m_pageHeightPoints; }

  double GetScale() const { return m_scale; }
  void SetMapOrigin(double x, double y);
  double GetOriginX() const { return m_originX; }
  double GetOriginY() const { return m_originY; }
  // A map point to points: the scale, the origin and 72/254 applied, y up.
  double MapX(double x) const { return (m_scale * x - m_originX) * kPageUnitsToPoints; }
  double MapY(double y) const { return (m_originY - m_scale * y) * kPageUnitsToPoints; }

  int GetPageCounter() const { return m_pageCounter; }
  void SetPageCounter(int pages) { m_pageCounter = pages; }

  // A copy of the font replaces any font under the key.
  void SetFont(int key, const ExportFont& font);
  // Appends a copy of the glyph; a key without a font gets a default one.
  void AddGlyph(int key, const ExportGlyph& glyph);
  // The font under the key, made with the defaults when there is none.
  ExportFont& FindFont(int key);
  void ClearFonts() { m_fonts.clear(); }
  // Ascending key order, the order the writers define fonts in.
  const std::map<int, ExportFont>& GetFonts() const { return m_fonts; }

 protected:
  std::string m_name;
  ExportColorTable m_colors;
  int m_pageWidth = 0;
  int m_pageHeight = 0;
  double m_pageWidthPoints = 0;
  double m_pageHeightPoints = 0;
  float m_resolutionX;
  float m_resolutionY;
  int m_pageCounter = 0;
  double m_scale = 1.0;
  double m_originX = 0.0;
  double m_originY = 2970.0;
  std::map<int, ExportFont> m_fonts;
};
