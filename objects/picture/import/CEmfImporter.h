// The enhanced-metafile importer: walks a metafile's records and describes
// its drawing as vector primitives in document units.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/picture/import/CVectorImporter.h"
#include "platform/gdi/EnhMetaFile.h"

class CDC;

// GDI pen style (its low four bits) to the output device's line pattern:
// dash 2, dot 5, dash-dot 3, dash-dot-dot 4, none 0, anything else solid 1.
int PenStyleToLinePattern(DWORD penStyle);

class CEmfImporter : public CVectorImporter {
 public:
  // The pen, brush and font records a metafile created, copied whole and
  // kept at their object index; an empty slot holds none.
  using ObjectTable = std::vector<std::vector<BYTE>>;

  // Reads the whole metafile, which stays the caller's. width and height
  // are the picture's size in the map divided by the drawing's scale; scale
  // goes to the base. A metafile that cannot be had, or no screen to
  // measure text on, leaves the list empty; one that does not begin with a
  // header record throws 0.
  CEmfImporter(HENHMETAFILE metafile, double width, double height, double scale);
  ~CEmfImporter() override;

  // Interprets one record whose nSize bytes the walk has checked to lie in
  // the metafile; every field it reads past them is refused, and a record
  // that does not hold what it claims is skipped. Always 1.
  int PlayRecord(CDC* screen, ObjectTable& table, const ENHMETARECORD* record);
  // Recomputes the scales of the two extent-based mapping modes.
  void UpdateExtentScale();

  // Logical x (y) to document units.
  double m_XScale = 1.0;
  double m_YScale = 1.0;
  // One logical unit in tenths of a millimetre for the mapping mode.
  double m_UnitSize = 1.0;
  double m_DeviceUnitSize = 1.0;
  // The scales as the header set them; record bounds use them too.
  double m_HeaderXScale = 1.0;
  double m_HeaderYScale = 1.0;
  int m_MapMode = 1;
  int m_ViewportCx = 0;
  int m_ViewportCy = 0;
  int m_WindowCx = 0;
  int m_WindowCy = 0;
  CDoublePoint m_Current;
  CDoublePoint m_FigureStart;
  int m_InPath = 0;
  // 0 none open, 1 opened by a begin-path record, 2 by a move, line or arc.
  int m_FigureState = 0;
  // A monochrome pattern brush matching a built-in pattern is selected.
  int m_PatternBrush = 0;
  CAttributePrimitive m_Attributes;
  CTextPrimitive m_TextTemplate;
  int m_HandleCount = 0;
  int m_AttributesEmitted = 1;
  HENHMETAFILE m_Metafile;
  // The target size in hundredths of a millimetre, the frame's unit.
  double m_TargetWidth;
  double m_TargetHeight;
  double m_XFit = 1.0;
  double m_YFit = 1.0;
  double m_LastWorldScaleX = 1.0;
  double m_LastWorldScaleY = 1.0;

 private:
  void EmitAttributes() { SetAttributes(m_Attributes); }
  void AttributesIfNeeded(bool mark);
  void FigureEnd(int closed);
  void FigureBegin();
  void CloseOpenFigure();
  void Line(const CDoublePoint& from, const CDoublePoint& to);
  CDoublePoint Map(double x, double y) const { return CDoublePoint(x * m_XScale, y * m_YScale); }
  void SetFixedUnitSize(double unitSize);
  void SelectStock(DWORD index);
  void SelectStored(const std::vector<BYTE>& record);
  void ArcTo(const BYTE* record, DWORD size);
  // Ends the path's figure with one attribute (the line pattern for a fill,
  // the fill pattern for a stroke) switched off for it.
  void EndPathWithout(std::int32_t CAttributePrimitive::*off, int closed);
  // small: the points are 16-bit pairs, else 32-bit.
  void Poly(DWORD type, const BYTE* record, DWORD size, bool small);
  void PolyPolygon(const BYTE* record, DWORD size, bool small);
  void Blit(DWORD type, const BYTE* record, DWORD size);
  void Text(CDC* screen, DWORD type, const BYTE* record, DWORD size);
};
