// Enhanced metafile records on disk: record types, the header, and a
// bounds-checked little-endian reader and writer for record fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/GdiDcTransform.h"
#include "platform/gdi/GdiTypes.h"

// Record types written by drawing programs and read by our player.
enum : DWORD {
  EMR_HEADER = 1,
  EMR_POLYBEZIER = 2,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7,
  EMR_POLYPOLYGON = 8,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_SETBRUSHORGEX = 13,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_OFFSETCLIPRGN = 26,
  EMR_MOVETOEX = 27,
  EMR_EXCLUDECLIPRECT = 29,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SETMETARGN = 28,
  EMR_SCALEVIEWPORTEXTEX = 31,
  EMR_SCALEWINDOWEXTEX = 32,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_CHORD = 46,
  EMR_PIE = 47,
  EMR_SELECTPALETTE = 48,
  EMR_CREATEPALETTE = 49,
  EMR_SETPALETTEENTRIES = 50,
  EMR_RESIZEPALETTE = 51,
  EMR_REALIZEPALETTE = 52,
  EMR_EXTFLOODFILL = 53,
  EMR_LINETO = 54,
  EMR_ARCTO = 55,
  EMR_POLYDRAW = 56,
  EMR_SETARCDIRECTION = 57,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64,
  EMR_FLATTENPATH = 65,
  EMR_SELECTCLIPPATH = 67,
  EMR_ABORTPATH = 68,
  EMR_GDICOMMENT = 70,
  EMR_FILLRGN = 71,
  EMR_FRAMERGN = 72,
  EMR_INVERTRGN = 73,
  EMR_PAINTRGN = 74,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77,
  EMR_MASKBLT = 78,
  EMR_PLGBLT = 79,
  EMR_SETDIBITSTODEVICE = 80,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTA = 83,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYBEZIER16 = 85,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
  EMR_POLYBEZIERTO16 = 88,
  EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91,
  EMR_POLYDRAW16 = 92,
  EMR_CREATEMONOBRUSH = 93,
  EMR_CREATEDIBPATTERNBRUSHPT = 94,
  EMR_EXTCREATEPEN = 95,
  EMR_POLYTEXTOUTA = 96,
  EMR_POLYTEXTOUTW = 97,
  EMR_ALPHABLEND = 114,
  EMR_TRANSPARENTBLT = 116,
};

using RECTL = RECT;
using SIZEL = SIZE;

constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;  // " EMF"
constexpr DWORD ENHMETA_STOCK_OBJECT = 0x80000000;

// The header record's fields in memory; the base header is 88 bytes on
// disk, the two later extensions bring it to 100 and 108.
struct ENHMETAHEADER {
  DWORD iType;
  DWORD nSize;
  RECTL rclBounds;
  RECTL rclFrame;  // 0.01 mm, inclusive
  DWORD dSignature;
  DWORD nVersion;
  DWORD nBytes;
  DWORD nRecords;
  WORD nHandles;
  WORD sReserved;
  DWORD nDescription;  // UTF-16 code units
  DWORD offDescription;
  DWORD nPalEntries;
  SIZEL szlDevice;  // reference device, pixels
  SIZEL szlMillimeters;
  DWORD cbPixelFormat;
  DWORD offPixelFormat;
  DWORD bOpenGL;
  SIZEL szlMicrometers;
};
constexpr DWORD kEmfHeaderBaseSize = 88;
constexpr DWORD kEmfHeaderExt1Size = 100;
constexpr DWORD kEmfHeaderExt2Size = 108;

// A record as the enumeration callback sees it: type, size in bytes (a
// multiple of 4, at least 8), then nSize / 4 - 2 parameters.
struct ENHMETARECORD {
  DWORD iType;
  DWORD nSize;
  DWORD dParm[1];
};

// Objects made while a metafile plays, indexed by the records' object
// numbers; entry 0 is the metafile itself. The table runs on past [0].
struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
};

// Reads little-endian fields from a byte range; every read is checked and
// a failed one leaves ok() false and yields zero.
class EmfReader {
 public:
  EmfReader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

  bool ok() const { return m_ok; }
  std::size_t size() const { return m_size; }
  std::size_t pos() const { return m_pos; }
  void Seek(std::size_t pos);
  // True when count items of itemSize bytes fit from offset on.
  bool Fits(std::size_t offset, std::uint64_t count, std::size_t itemSize) const;

  BYTE U8();
  WORD U16();
  DWORD U32();
  LONG I32() { return static_cast<LONG>(U32()); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  float F32();
  RECT Rect();
  POINT Point() {
    const LONG x = I32();
    return POINT{x, I32()};
  }
  POINT Point16() {
    const int x = I16();
    return POINT{x, I16()};
  }
  const BYTE* At(std::size_t offset) const { return m_data + offset; }

 private:
  const BYTE* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  bool m_ok = true;
};

// Appends little-endian fields to a byte buffer.
class EmfWriter {
 public:
  std::vector<BYTE> bytes;

  void U8(BYTE v) { bytes.push_back(v); }
  void U16(WORD v);
  void U32(DWORD v);
  void I32(LONG v) { U32(static_cast<DWORD>(v)); }
  void F32(float v);
  void Rect(const RECT& r);
  void Point(POINT p) {
    I32(p.x);
    I32(p.y);
  }
  void Pad4();
  // Writes the type and a size placeholder; EndRecord fills in the size.
  std::size_t BeginRecord(DWORD type);
  void EndRecord(std::size_t start);
  void PatchU32(std::size_t at, DWORD v);
};

// Checks the header record against the buffer: signature, type, every size
// and offset, the description and pixel format within the header, nBytes
// within the buffer. Fills header (later extensions zero when absent).
bool ParseEmfHeader(const BYTE* data, std::size_t size, ENHMETAHEADER* header);

// Writes a header record of the base size plus a description (UTF-16).
void WriteEmfHeader(EmfWriter& out, const ENHMETAHEADER& header, const std::u16string& description);
