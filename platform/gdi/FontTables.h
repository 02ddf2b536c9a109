// Reading a font file's own tables: the metric and name tables of a face
// and the 'head' table of each face in a file. Every read is bounded by the
// table it reads, so a short or damaged file yields zeros, never a read
// outside its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/gdi/FontTypes.h"

// Sizes are in font design units; y up as in the font file.
struct FontFaceMetrics {
  int unitsPerEm = 2048;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // head
  int macStyle = 0;
  int lowestRecPPEM = 0;
  int hheaAscender = 0, hheaDescender = 0, hheaLineGap = 0, advanceWidthMax = 0;
  int caretSlopeRise = 1, caretSlopeRun = 0;
  int xAvgCharWidth = 0, weightClass = 400, fsType = 0, fsSelection = 0;
  // The average width the classic faces stored: lowercase letters and space
  // weighted by their English frequency. Newer fonts store the mean of all
  // glyphs instead, which for Liberation Sans would be 1187 where Arial has
  // 904; this keeps layouts sized in average characters as they were.
  int averageCharWidth = 0;
  int subscriptXSize = 0, subscriptYSize = 0, subscriptXOffset = 0, subscriptYOffset = 0;
  int superscriptXSize = 0, superscriptYSize = 0, superscriptXOffset = 0, superscriptYOffset = 0;
  int strikeoutSize = 0, strikeoutPosition = 0;
  int firstCharIndex = 0, lastCharIndex = 0;
  int typoAscender = 0, typoDescender = 0, typoLineGap = 0;
  int winAscent = 0, winDescent = 0;
  int xHeight = 0, capHeight = 0;
  PANOSE panose{};
  DWORD unicodeRange[4] = {0, 0, 0, 0};
  DWORD codePageRange[2] = {0, 0};
  double italicAngle = 0;  // degrees, negative leaning right
  int underlinePosition = 0, underlineThickness = 0;
  bool fixedPitch = false;
  bool hasGlyf = false;
};

// What the font engine knows of a face when its tables leave a value out.
struct FontDesignDefaults {
  int unitsPerEm = 2048;
  int ascent = 0;
  int descent = 0;
};

struct FontNameSet {
  CString family, style, full;
};

// The bytes of the face's table with the given tag; empty when it has none.
using FontTableLookup = std::function<std::string(const char* tag)>;
// Up to count bytes of the file from offset; fewer at its end.
using FontFileReader = std::function<std::string(std::size_t offset, std::size_t count)>;

// Fills metrics, the advance of each long horizontal metric and the names
// from the name table (empty where the table has none).
void ReadFontMetricTables(const FontTableLookup& table, const FontDesignDefaults& defaults,
                          FontFaceMetrics& metrics, std::vector<std::uint16_t>& advances, FontNameSet& names);
// The 'head' table of each face in a font file (several for a collection).
std::vector<std::string> ReadFontFileHeadTables(const FontFileReader& readAt);
// The collection's face whose 'head' table equals head, rebuilt as a
// stand-alone font file (its offset table, directory and tables), so that
// the table offsets of the font data a face answers are valid in it; empty
// when no face matches or the collection is damaged. Data that is not a
// collection is answered as it is.
std::vector<unsigned char> StandaloneFontFace(const unsigned char* data, std::size_t size, const unsigned char* head,
                                              std::size_t headSize);
