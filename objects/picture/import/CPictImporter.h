// The PICT reader: walks a QuickDraw picture's opcodes with a small drawing
// state and describes what it draws as vector primitives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/picture/import/CVectorImporter.h"
#include "platform/base/WinTypes.h"

class CPictImporter : public CVectorImporter {
 public:
  explicit CPictImporter(double scale);
  ~CPictImporter() override;

  // Reads the picture file at path (a 512-byte leading header, then the
  // picture). 0 when the picture was read to its end mark or to the end of
  // the data, -1 when the file cannot be opened or read (nothing emitted). An
  // exception raised by an opcode passes to the caller.
  int ReadFile(const char* path);
  // The same reading over bytes laid out as the file holds them, so that a
  // picture found inside another document is read without a scratch file.
  int ReadBuffer(const BYTE* data, std::size_t size);

  // Interprets the opcode whose two bytes start at position of the data being
  // read; answers how far to advance (opcode included, even), -1 at the end
  // of the picture and 0 when the opcode's data is missing or damaged, which
  // ends the walk.
  int Interpret(WORD opcode, std::size_t position);

  // Unpacks rows × rowBytes bytes of pixels from data (available bytes) by
  // the pixel map's packing into pixels. Answers the bytes consumed, or -1
  // for a packing this reader does not know or data that ends early; pixels
  // stays null then. Rows never overrun rowBytes.
  static int UnpackPixels(const BYTE* data, std::size_t available, int rowBytes, int rows, int packType,
                          int pixelSize, int width, HeapBlock<std::uint8_t>& pixels, std::size_t& pixelBytes);
  // Expands one PackBits row of packedBytes into at most rowBytes bytes of
  // row, unit bytes per unit; output past the row is dropped. Answers the
  // bytes written.
  static std::size_t UnpackRow(const BYTE* packed, std::size_t packedBytes, BYTE* row, std::size_t rowBytes,
                               int unit);

  struct RegionPoint {
    int x;
    int y;
  };
  // The outline of the region whose size word is at position, in picture
  // units; empty when the scan lines give none. Stays inside the region's
  // bytes and ends after a bounded number of steps.
  std::vector<RegionPoint> TraceRegionOutline(std::size_t position) const;

  // Page units per picture unit.
  double m_UnitFactor = 1.0;
  CBeginFigurePrimitive m_BeginFigureTemplate;
  CEndFigurePrimitive m_EndFigureTemplate;
  CLinePrimitive m_LineTemplate;
  CArcPrimitive m_ArcTemplate;
  CAttributePrimitive m_AttributeTemplate;
  CTextPrimitive m_TextTemplate;
  CBitmapPrimitive m_BitmapTemplate;
  // The current point in page units, before the base's offset and scale.
  double m_PenX = 0.0;
  double m_PenY = 0.0;
  std::int32_t m_FigureOpen = 0;
  std::int32_t m_FillPatternCode = 1;
  std::int32_t m_BackPatternCode = 1;
  std::int32_t m_PenPatternCode = 1;
  std::int16_t m_LastRectTop = 0;
  std::int16_t m_LastRectLeft = 0;
  std::int16_t m_LastRectBottom = 0;
  std::int16_t m_LastRectRight = 0;
  BYTE m_InTextBlock = 0;

 private:
  struct SavedMode {
    std::int32_t fillPattern;
    std::int32_t lineWeight;
  };

  // Big-endian reads of the data being walked; 0 past its end.
  unsigned U8(std::size_t at) const;
  unsigned U16(std::size_t at) const;
  int S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const;
  // A picture point (v, h) at at, in page units.
  CDoublePoint PointAt(std::size_t at) const;

  void StartLineFigure();
  void EmitLine(const CDoublePoint& from, const CDoublePoint& to);
  // A line that leaves the pen at its end: in a figure of its own (Line,
  // ShortLine) or in the open one (LineFrom, ShortLineFrom).
  void LineFigureTo(const CDoublePoint& from, const CDoublePoint& to, bool newFigure);
  void EndOpenFigure();
  // Sets the template for drawing mode 0..4 (frame, paint, erase, invert,
  // fill) and emits it; false for invert, which draws nothing.
  bool ApplyMode(int mode, bool polygon, SavedMode& saved);
  void RestoreMode(const SavedMode& saved, bool polygon);

  int TextItem(std::size_t textAt, int count, const CDoublePoint& anchor, int length);
  int RectangleOpcode(WORD opcode, std::size_t position, std::size_t left);
  int OvalOpcode(WORD opcode, std::size_t position, std::size_t left);
  int ArcOpcode(WORD opcode, std::size_t position, std::size_t left);
  int PolygonOpcode(WORD opcode, std::size_t position, std::size_t left);
  int RegionOpcode(WORD opcode, std::size_t position, std::size_t left);
  int BitmapOpcode(WORD opcode, std::size_t position);
  // Reads a plain shape's rectangle into the last rectangle.
  void ReadLastRect(std::size_t at);

  const BYTE* m_Data = nullptr;
  std::size_t m_Size = 0;
};
