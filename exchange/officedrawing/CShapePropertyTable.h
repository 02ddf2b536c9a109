// The property table (OPT record) of an office-drawing shape, and the
// builders that turn a map object's rotation, fill, line, shadow, picture
// and outline into properties.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/CDoublePoint.h"
#include "platform/base/WinTypes.h"
#include "storage/CRectangle.h"

class CBinaryStream;
class CBlipStore;
class CGeometrySection;
class CMapObject;

// Property-id flags: the value is a picture index; data follows the table.
constexpr std::uint16_t kPropertyIsBlip = 0x4000;
constexpr std::uint16_t kPropertyHasData = 0x8000;
constexpr std::uint16_t kPropertyNumberMask = 0x3FFF;

// Master units per tenth of a millimetre for shapes and groups.
constexpr double kShapeMasterScale = 2.26772;

class CShapePropertyTable {
 public:
  CShapePropertyTable() = default;
  // The picture and pattern builders store their blips in the store, write
  // them to the picture stream and size them by rect; none may be null for
  // them to work.
  CShapePropertyTable(CBlipStore* blipStore, CBinaryStream* pictureStream, const CRectangle* rect);
  ~CShapePropertyTable() = default;
  CShapePropertyTable(const CShapePropertyTable&) = delete;
  CShapePropertyTable& operator=(const CShapePropertyTable&) = delete;

  void AddProperty(std::uint16_t id, std::uint32_t value, bool isBlipId = false);
  // Replaces an entry of the same property number; the table keeps data.
  void AddComplexProperty(std::uint16_t id, bool isBlipId, std::uint32_t value, std::vector<std::uint8_t> data);
  bool GetPropertyValue(std::uint16_t id, std::uint32_t& value) const;
  std::uint32_t GetPropertyCount() const { return static_cast<std::uint32_t>(m_Entries.size()); }
  // The record's body length, computed wide.
  std::uint64_t GetBodyLength() const { return m_BodyLength; }

  // The OPT record: entries sorted by property number, then their data in
  // the same order. A body too long for a record length writes nothing and
  // leaves STG_E_CANT_WRITE on the stream.
  void Write(CBinaryStream& stream, std::uint16_t version) const;

  // Hundredths of a degree, in 16.16 fixed point whole degrees.
  void SetRotation(int angle);

  // Palette entries are 0x00BBGGRR colours indexed by the object's colour
  // bytes; an index at or past paletteSize is not used. section decides the
  // arrowheads (null: the shape's first section).
  void AddLineAndFill(CMapObject* shape, const COLORREF* palette, int paletteSize, const CGeometrySection* section,
                      bool noFillOrLine);
  void AddLineProperties(CMapObject* shape, const COLORREF* palette, int paletteSize,
                         const CGeometrySection* section, bool noLine);
  void AddShadowProperties(CMapObject* shape, const COLORREF* palette, int paletteSize, bool noShadow);
  // The picture's blip as the shape's picture; false, with nothing added,
  // without store, stream or rectangle or when the picture was left out.
  bool AddPicture(CMapObject* picture);
  // The shape's visible sections as a freeform in its local coordinates;
  // rect is the shape's anchor, moved by what negative vertices needed.
  // Vertices beyond the 16-bit range are clamped to it.
  bool AddGeometry(CMapObject* shape, CRectangle& rect, double dx, double dy);
  // Polygons of points in tenths of a millimetre as one freeform.
  bool AddPolygonGeometry(const std::vector<std::vector<CDoublePoint>>& polygons, const CRectangle& rect);

  // Master units added to every freeform vertex after scaling.
  void SetVertexOffsets(int x, int y) {
    m_VertexOffsetX = x;
    m_VertexOffsetY = y;
  }
  // The angle (radians) AddGeometry takes in place of the shape's own.
  void SetShapeAngle(double radians) { m_ShapeAngle = radians; }

  void SetGradientDefault();
  // The no-fill flag for a section that is not Filled.
  void SetNoFill(const CGeometrySection* section);
  // The anchor turned about its centre by angle (hundredths of a degree)
  // and the rotation property for it.
  void RotateAnchor(CRectangle& rect, int angle);

 private:
  struct Entry {
    std::uint16_t id = 0;
    std::uint32_t value = 0;
    std::vector<std::uint8_t> data;
  };
  Entry* FindEntry(std::uint16_t id);
  const Entry* FindEntry(std::uint16_t id) const;

  std::vector<Entry> m_Entries;
  std::uint64_t m_BodyLength = 0;
  bool m_HasData = false;
  CBlipStore* m_pBlipStore = nullptr;
  CBinaryStream* m_pPictureStream = nullptr;
  const CRectangle* m_pRect = nullptr;
  int m_VertexOffsetX = 0;
  int m_VertexOffsetY = 0;
  std::optional<double> m_ShapeAngle;
};

// Line pattern to the dashing value (0 for none or unknown patterns).
std::uint32_t DashStyleForLinePattern(int pattern);
// The arrowhead of a line-end style, or -1 when it writes none.
int ArrowheadForLineEnd(int style);
// Whether any section of the shape has its flag byte set.
bool HasFlaggedSection(CMapObject* shape);

// A gradient's colour from two intensities in percent and two colours
// 0xRRGGBB: each channel of a colour scaled by its intensity, the result
// with red in the low byte.
struct CGradientColors {
  std::uint32_t intensity1 = 100;
  std::uint32_t intensity2 = 100;
  std::uint32_t color1 = 0;
  std::uint32_t color2 = 0;
};
std::uint32_t ScaleGradientColor(const CGradientColors* record, int which);
// Red and blue of a 24-bit colour exchanged.
std::uint32_t SwapRedBlue(std::uint32_t color);
