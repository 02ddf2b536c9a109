// The export device's tables and page geometry.
#include "export/vector/CExportDevice.h"

#include "export/vector/ExportNumbers.h"

// Holds the colours, fonts and page geometry of one export. Colours are found by position and
// fonts by key. The starting A4 size is truncated even in points: a resolution of 720 gives 595 by
// 841.
CExportDevice::CExportDevice(const char* name, float resolutionX, float resolutionY)
    : m_name(name != nullptr ? name : ""), m_resolutionX(resolutionX), m_resolutionY(resolutionY) {
  m_colors.entries.reserve(256);
  m_pageWidth = static_cast<int>(m_resolutionX * kA4WidthInches * 0.1);
  m_pageHeight = static_cast<int>(m_resolutionY * kA4HeightInches * 0.1);
  m_pageWidthPoints = m_pageWidth;
  m_pageHeightPoints = m_pageHeight;
}

void CExportDevice::GetDefaultMatrix(float matrix[6]) {
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) matrix[i] = identity[i];
}

void CExportDevice::AddColor(int red, int green, int blue) {
  ExportColor color;
  color.red = static_cast<short>(red);
  color.green = static_cast<short>(green);
  color.blue = static_cast<short>(blue);
  m_colors.entries.push_back(color);
}

// A negative index turns into a huge unsigned one and so also gets black.
const ExportColor& CExportDevice::GetColor(unsigned index) const {
  static const ExportColor kBlack;
  return index < m_colors.entries.size() ? m_colors.entries[index] : kBlack;
}

void CExportDevice::SetPageSize(double width, double height) {
  m_pageWidthPoints = width * kPageUnitsToPoints;
  m_pageHeightPoints = height * kPageUnitsToPoints;
  m_pageWidth = exportnumbers::TruncateToInt(m_pageWidthPoints);
  m_pageHeight = exportnumbers::TruncateToInt(m_pageHeightPoints);
}

// Subtracted after scaling, so the origin is in scaled page units; y maps to 0 points.
void CExportDevice::SetMapOrigin(double x, double y) {
  m_originX = x;
  m_originY = y;
}

// Replaces the glyphs too, so call this before AddGlyph for the same key.
void CExportDevice::SetFont(int key, const ExportFont& font) { m_fonts[key] = font; }

void CExportDevice::AddGlyph(int key, const ExportGlyph& glyph) { m_fonts[key].glyphs.push_back(glyph); }

// Looking up an absent key inserts a font, which GetFonts then lists.
ExportFont& CExportDevice::FindFont(int key) { return m_fonts[key]; }
