// The shape property table and its builders.
#include "exchange/officedrawing/CShapePropertyTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/PatternBrushes.h"
#include "exchange/officedrawing/CBlipStore.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "storage/CBinaryStream.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

// An index outside the palette, or no palette at all, gives the fallback just as it was passed. A
// palette colour loses its top byte, so what is read from the palette has 24 bits.
std::uint32_t PaletteEntry(const COLORREF* palette, int paletteSize, int index, std::uint32_t fallback) {
  if (palette == nullptr || index < 0 || index >= paletteSize) return fallback;
  return palette[index] & 0xFFFFFF;
}

// Null for a null object and for one that is not a CShapeObject, so callers test the result before
// using it.
CShapeObject* ShapeOf(CMapObject* object) { return dynamic_cast<CShapeObject*>(object); }

// The rotation value of a normalised angle in hundredths of a degree.
std::uint32_t RotationValue(std::int64_t angle) {
  // Whole degrees go in the upper 16 bits. The factor 655 stands for 65536 / 100, and adding
  // 0x8000 rounds before the mask drops the fraction. For 9000: 9000 * 655 + 0x8000 = 5927768,
  // masked to 0x005A0000, which is 90 degrees.
  return static_cast<std::uint32_t>((angle * 655 + 0x8000) & 0xFFFF0000);
}

// Saturates instead of wrapping, so a vertex too far out lands on the limit and not on the
// opposite side.
std::int16_t Clamp16(std::int64_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

// Appends little-endian 16-bit values to a property's data.
void Put16(std::vector<std::uint8_t>& data, std::uint16_t value) {
  data.push_back(static_cast<std::uint8_t>(value & 0xFF));
  data.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The header of a vertex or segment array.
void PutArrayHeader(std::vector<std::uint8_t>& data, std::size_t count, std::uint16_t elementSize) {
  // The header is 6 bytes long, and AddGeometry subtracts those 6 again. The count stops at
  // 0xFFFF, so a caller must not append more elements than that after it.
  const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(count, 0xFFFF));
  Put16(data, n);
  Put16(data, n);
  Put16(data, elementSize);
}

// A double turned into master units as the freeform does it: truncated,
// and kept within what the arithmetic after it can hold.
std::int64_t TruncToMaster(double value) {
  // NaN has to be caught here, because the clamp would let it through and converting it to an
  // integer is undefined. Infinities give 0 too, not the clamp's limit.
  if (!std::isfinite(value)) return 0;
  return static_cast<std::int64_t>(std::trunc(std::clamp(value, -1e15, 1e15)));
}

// Coordinates stay 64 bits wide until a section's shift has been added; only then does Clamp16
// narrow them for the file.
struct CFreeformVertex {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

}  // namespace

// Each pointer may be null: without the store or the picture stream a pattern fill stays solid,
// and without any one of the three AddPicture answers false.
CShapePropertyTable::CShapePropertyTable(CBlipStore* blipStore, CBinaryStream* pictureStream, const CRectangle* rect)
    : m_pBlipStore(blipStore), m_pPictureStream(pictureStream), m_pRect(rect) {}

// Ids are compared by property number alone, so the blip and data flags make no difference. Since
// AddComplexProperty looks here before appending, a number occurs at most once in the table.
CShapePropertyTable::Entry* CShapePropertyTable::FindEntry(std::uint16_t id) {
  for (Entry& entry : m_Entries)
    if ((entry.id & kPropertyNumberMask) == (id & kPropertyNumberMask)) return &entry;
  return nullptr;
}

const CShapePropertyTable::Entry* CShapePropertyTable::FindEntry(std::uint16_t id) const {
  // The cast only shares the search loop, which changes nothing in the table.
  return const_cast<CShapePropertyTable*>(this)->FindEntry(id);
}

void CShapePropertyTable::AddProperty(std::uint16_t id, std::uint32_t value, bool isBlipId) {
  AddComplexProperty(id, isBlipId, value, {});
}

// Adds a property or replaces the one with the same number, flags included, so the last call for a
// number wins. The value is stored as given: for a property with data the caller must work out the
// size it announces.
void CShapePropertyTable::AddComplexProperty(std::uint16_t id, bool isBlipId, std::uint32_t value,
                                             std::vector<std::uint8_t> data) {
  if (isBlipId) id |= kPropertyIsBlip;
  if (!data.empty()) id |= kPropertyHasData;
  Entry* entry = FindEntry(id);
  if (entry != nullptr) {
    // m_BodyLength is kept equal to what Write puts after the record header: 6 bytes per entry (2
    // for the id, 4 for the value) plus its data. A replaced entry gives back only its old data,
    // as its 6 bytes stay counted. A new entry with 10 bytes of data adds 16; replacing it by a
    // plain value leaves 6.
    m_BodyLength -= entry->data.size();
  } else {
    m_Entries.emplace_back();
    entry = &m_Entries.back();
    m_BodyLength += 6;
  }
  entry->id = id;
  entry->value = value;
  if (!data.empty()) {
    m_BodyLength += data.size();
    // Stays set even if the data is later replaced by a plain value; Write still checks each
    // entry's data.
    m_HasData = true;
  }
  entry->data = std::move(data);
}

// Leaves value untouched when the property is absent, so a caller can preset a default.
bool CShapePropertyTable::GetPropertyValue(std::uint16_t id, std::uint32_t& value) const {
  const Entry* entry = FindEntry(id);
  if (entry == nullptr) return false;
  value = entry->value;
  return true;
}

void CShapePropertyTable::Write(CBinaryStream& stream, std::uint16_t version) const {
  // The entry count shares a 16-bit field with the 4-bit version, so it has 12 bits, and the
  // length has 32. Both are checked before the first byte goes out, so a table that is too large
  // leaves no partial record behind.
  if (m_BodyLength > std::numeric_limits<std::uint32_t>::max() || m_Entries.size() > 0xFFF) {
    stream.SetError(STG_E_CANT_WRITE);
    return;
  }
  // Five entries with version 3 give 0x0053.
  stream.WriteUInt16(static_cast<std::uint16_t>(m_Entries.size() << 4 | (version & 0xF)));
  stream.WriteUInt16(0xF00B);
  stream.WriteUInt32(static_cast<std::uint32_t>(m_BodyLength));
  std::vector<const Entry*> sorted;
  sorted.reserve(m_Entries.size());
  for (const Entry& entry : m_Entries) sorted.push_back(&entry);
  // Entries are ordered by number without their flags; with the flags included, properties with
  // data would sort behind the others. Sorting pointers leaves the table itself in its order of
  // insertion.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) {
    return (a->id & kPropertyNumberMask) < (b->id & kPropertyNumberMask);
  });
  for (const Entry* entry : sorted) {
    stream.WriteUInt16(entry->id);
    stream.WriteUInt32(entry->value);
  }
  if (!m_HasData) return;
  // The data blocks follow all the fixed entries and carry no ids of their own, so they must come
  // in the same sorted order for a reader to match them up.
  for (const Entry* entry : sorted)
    if (!entry->data.empty()) stream.Write(entry->data.data(), static_cast<std::uint32_t>(entry->data.size()));
}

// Takes hundredths of a degree. Zero adds nothing and leaves a rotation set earlier in place. A
// negative angle gains one turn: -9000 becomes 27000, written as 0x010E0000.
void CShapePropertyTable::SetRotation(int angle) {
  if (angle == 0) return;
  std::int64_t normal = angle;
  if (normal < 0) normal = (normal + 36000) % 36000;
  AddProperty(0x0004, RotationValue(normal));
}

// Fill first, then line, then shadow. The section, by default the shape's first, only decides on
// arrowheads; whether the shape is filled depends on all its sections.
void CShapePropertyTable::AddLineAndFill(CMapObject* shape, const COLORREF* palette, int paletteSize,
                                         const CGeometrySection* section, bool noFillOrLine) {
  if (shape == nullptr) return;
  CShapeObject* asShape = ShapeOf(shape);
  if (section == nullptr && asShape != nullptr && asShape->GetGeometrySectionCount() > 0)
    section = asShape->GetSection(0);
  AddProperty(0x0087, 1);
  std::uint32_t fill = PaletteEntry(palette, paletteSize, shape->FillForegnd.GetValue(), kWhite);
  const std::uint32_t back = PaletteEntry(palette, paletteSize, shape->m_FillPatColor, 0);
  int pattern = shape->m_FillPattern;
  const CTextBlock* text = asShape != nullptr ? asShape->m_TextBlock : nullptr;
  const int textBackground = text != nullptr ? text->TextBkgnd.GetValue() : 0;
  // Text with a background of its own takes over the shape's fill: its colour replaces the fill
  // colour, which remains the fallback for an index outside the palette, and pattern 1 makes the
  // fill solid.
  if (text != nullptr && !text->GetText().IsEmpty() && textBackground != 0) {
    fill = PaletteEntry(palette, paletteSize, textBackground, fill);
    pattern = 1;
  }
  AddProperty(0x0181, fill);
  AddProperty(0x0183, back);
  if (textBackground == 0) {
    bool filledSection = false;
    if (asShape != nullptr)
      for (int i = 0; i < asShape->GetGeometrySectionCount(); ++i) {
        const CGeometrySection* s = asShape->GetSection(i);
        filledSection = filledSection || (s != nullptr && s->Visible.GetValue() && s->Filled.GetValue());
      }
    // The fill is switched off on request, for pattern 0, or when no section is both visible and
    // filled. An object that is not a CShapeObject has no sections to look at and so gets no fill
    // either.
    if (noFillOrLine || shape->m_FillPattern == 0 || !filledSection) AddProperty(0x01BF, 0x00100000);
  }
  if (pattern >= FirstPatternCode && pattern <= LastPatternCode) {
    // Only the table's patterns have rows; without a store they go solid.
    if (m_pBlipStore != nullptr && m_pPictureStream != nullptr) {
      const WORD* rows = GetFillPatternRows(pattern);
      std::uint8_t bytes[8];
      // Each of the eight rows gives its low byte, so the blip is made from 8 bytes, one per row.
      for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(rows[i] & 0xFF);
      AddProperty(0x0180, 1);
      AddProperty(0x01BD, 0);
      AddProperty(0x0186, m_pBlipStore->AddPatternBlip(*m_pPictureStream, bytes, 8), true);
    }
  } else if (pattern >= 50 && pattern <= 53) {
    AddProperty(0x0180, 7);
    // The four patterns are the combinations of two optional properties: 50 writes both, 51 only
    // the first, 52 only the second and 53 neither.
    if (pattern == 50 || pattern == 51) AddProperty(0x018B, 0xFFA60000);
    if (pattern == 50 || pattern == 52) AddProperty(0x018C, 100);
  }
  // Patterns 39 to 49 have no rows: they stay a solid fill, as 1 does.
  AddLineProperties(shape, palette, paletteSize, section, noFillOrLine);
  AddShadowProperties(shape, palette, paletteSize, noFillOrLine);
}

void CShapePropertyTable::AddLineProperties(CMapObject* shape, const COLORREF* palette, int paletteSize,
                                            const CGeometrySection* section, bool noLine) {
  if (shape == nullptr) return;
  const std::uint32_t colour = PaletteEntry(palette, paletteSize, shape->m_LineColor, 0);
  AddProperty(0x01C0, colour);
  // The second colour is the complement of the first: 0x0000FF gives 0xFFFF00.
  AddProperty(0x01C2, colour ^ 0xFFFFFF);
  // A weight of 1 or less writes no width. Others are multiplied by 3600, so 5 gives 18000; the
  // cap of 596523 before the multiplication keeps the product within a positive 32-bit integer.
  if (shape->m_LineWeight > 1)
    AddProperty(0x01CB, static_cast<std::uint32_t>(std::min<std::int64_t>(shape->m_LineWeight, 0x7FFFFFFF / 3600) * 3600));
  AddProperty(0x017F, 0x00001001);
  std::uint32_t booleans = 0x00080008;
  // Arrowheads need a section that is neither closed nor filled and a line end on at least one
  // side. Without a section there are none.
  if (section != nullptr && section->m_Closed == 0 && !section->Filled.GetValue() &&
      (shape->m_LineBegin != 0 || shape->m_LineEnd != 0)) {
    booleans = 0x00180018;
    if (const int head = ArrowheadForLineEnd(shape->m_LineBegin); head >= 0)
      AddProperty(0x01D0, static_cast<std::uint32_t>(head));
    if (const int head = ArrowheadForLineEnd(shape->m_LineEnd); head >= 0)
      AddProperty(0x01D1, static_cast<std::uint32_t>(head));
    const int size = shape->m_LineEndSize;
    // Sizes 0 and 1 become 0, size 2 becomes 1, sizes 3 and 4 become 2; any other size writes
    // nothing. The shape has one size for both ends, so all four properties get the same value.
    const int written = size == 0 || size == 1 ? 0 : size == 2 ? 1 : size == 3 || size == 4 ? 2 : -1;
    if (written >= 0)
      for (std::uint16_t id = 0x01D2; id <= 0x01D5; ++id) AddProperty(id, static_cast<std::uint32_t>(written));
  }
  // A suppressed line is treated like pattern 0: it gets its own flag value in place of the one
  // chosen above, and no dash style.
  const int pattern = noLine ? 0 : shape->m_LinePattern;
  if (pattern == 0) {
    AddProperty(0x01FF, 0x00090000);
    return;
  }
  AddProperty(0x01FF, booleans);
  if (const std::uint32_t dash = DashStyleForLinePattern(pattern); dash != 0) AddProperty(0x01CE, dash);
}

// Nothing is written for shadow pattern 0 or when noShadow is set; AddLineAndFill passes its
// noFillOrLine here, so hiding fill and line hides the shadow as well.
void CShapePropertyTable::AddShadowProperties(CMapObject* shape, const COLORREF* palette, int paletteSize,
                                              bool noShadow) {
  if (shape == nullptr || shape->m_ShadowPattern == 0 || noShadow) return;
  AddProperty(0x0201, PaletteEntry(palette, paletteSize, shape->m_ShadowColor, kWhite));
  AddProperty(0x0205, 76200);
  AddProperty(0x0206, 76200);
  AddProperty(0x023F, 0x00020002);
}

bool CShapePropertyTable::AddPicture(CMapObject* picture) {
  if (m_pBlipStore == nullptr || m_pPictureStream == nullptr || m_pRect == nullptr) return false;
  const std::uint32_t index = m_pBlipStore->AddPictureBlip(*m_pPictureStream, picture, m_pRect);
  // Index 0 means that no blip was stored. The table is then unchanged, and the caller learns from
  // false that there is no picture to refer to.
  if (index == 0) return false;
  AddProperty(0x0104, index, true);
  return true;
}

// Turns the visible sections into one vertex array and one segment array. The rect is both input
// and output: its left and top edges move out by the shift given to the vertices. False, with
// nothing added, only for an object that is not a CShapeObject.
bool CShapePropertyTable::AddGeometry(CMapObject* shape, CRectangle& rect, double dx, double dy) {
  CShapeObject* asShape = ShapeOf(shape);
  if (asShape == nullptr) return false;
  const int sectionCount = asShape->GetGeometrySectionCount();
  const bool several = sectionCount > 1;
  std::vector<CFreeformVertex> vertices;
  std::vector<std::uint16_t> segments;
  std::int64_t ox = 0;
  std::int64_t oy = 0;
  for (int s = 0; s < sectionCount; ++s) {
    CGeometrySection* section = asShape->GetSection(s);
    if (section == nullptr || !section->Visible.GetValue()) continue;
    bool computed = true;
    // One row that is missing or has no points is enough to have the whole section's path computed
    // before the points are collected.
    for (int r = 0; r < section->GetRowCount() && computed; ++r)
      computed = section->GetRow(r) != nullptr && section->GetRow(r)->GetPoints().GetSize() > 0;
    if (!computed) section->ComputePath();
    std::vector<CDoublePoint> points;
    for (int r = 0; r < section->GetRowCount(); ++r) {
      const CGeometryRow* row = section->GetRow(r);
      if (row == nullptr) continue;
      for (int p = 0; p < row->GetPoints().GetSize(); ++p) points.push_back(row->GetPoints()[p]);
    }
    const std::size_t first = vertices.size();
    // Each section is shifted by its own most negative coordinates: with x values of -12 and 30,
    // ox becomes 12 and the vertices end at 0 and 42.
    ox = 0;
    oy = 0;
    // One pass over the points, forward or retraced; the shift that keeps
    // vertices from going negative is taken over the whole section.
    auto pass = [&](bool reverse) {
      for (std::size_t i = 0; i < points.size(); ++i) {
        const CDoublePoint page = points[reverse ? points.size() - 1 - i : i];
        CDoublePoint local;
        shape->WorldToLocal(&local, page);
        const std::int64_t x = TruncToMaster(local.x * kShapeMasterScale + dx) + m_VertexOffsetX;
        const std::int64_t y = TruncToMaster(local.y * kShapeMasterScale + dy) + m_VertexOffsetY;
        if (x < 0) ox = std::max(ox, -x);
        if (y < 0) oy = std::max(oy, -y);
        vertices.push_back({x, y});
        segments.push_back(0xAC00);
        // The joining code stands only between points. A single section of three points gives
        // 0x4000, then 0xAC00 three times with 0x0001 twice in between, then 0x8000: seven
        // entries.
        if (i + 1 < points.size()) segments.push_back(0x0001);
      }
    };
    segments.push_back(0x4000);
    pass(false);
    if (several && !section->Filled.GetValue()) {
      // An open outline among several is retraced so that the freeform
      // closes on itself without filling.
      segments.push_back(0x0001);
      // Points A, B become A, B, B, A, so the path returns to its start along itself and encloses
      // no area.
      pass(true);
    }
    // The shift can be applied only now, since any point of either pass may still have raised it.
    // Starting at first leaves the earlier sections' vertices alone.
    for (std::size_t v = first; v < vertices.size(); ++v) {
      vertices[v].x += ox;
      vertices[v].y += oy;
    }
    if (several) segments.push_back(0x6001);
  }
  segments.push_back(0x8000);

  std::vector<std::uint8_t> vertexData;
  PutArrayHeader(vertexData, vertices.size(), 0xFFF0);
  // The array's header counts 16 bits: vertices past that are not written.
  const std::size_t kept = std::min<std::size_t>(vertices.size(), 0xFFFF);
  for (std::size_t v = 0; v < kept; ++v) {
    Put16(vertexData, static_cast<std::uint16_t>(Clamp16(vertices[v].x)));
    Put16(vertexData, static_cast<std::uint16_t>(Clamp16(vertices[v].y)));
  }
  std::vector<std::uint8_t> segmentData;
  PutArrayHeader(segmentData, segments.size(), 2);
  for (std::size_t i = 0; i < std::min<std::size_t>(segments.size(), 0xFFFF); ++i) Put16(segmentData, segments[i]);

  // An angle set on the table takes precedence over the shape's own. It is converted from radians,
  // and a negative one gains a full turn to suit the ranges below.
  double degrees = (m_ShapeAngle ? *m_ShapeAngle : shape->m_Cells.Angle.GetValue()) * 180.0 / 3.1415926535;
  if (degrees < 0) degrees += 360.0;
  // The tolerance keeps rounding from deciding at the borders: 45 degrees counts as inside the
  // first range even if it comes out slightly smaller, and 135 as outside.
  constexpr double kTolerance = 1e-6;
  auto inside = [&](double low, double high) { return degrees >= low - kTolerance && degrees < high - kTolerance; };
  const bool textEmpty = asShape->m_TextBlock == nullptr || asShape->m_TextBlock->GetText().IsEmpty();
  // A shape without text that lies nearer to a quarter turn than to upright has its axes
  // exchanged: ox then moves the top edge and oy the left one, and the extents change places. A
  // rect 100 wide and 40 high gives an extent of 40 by 100.
  const bool swapped = textEmpty && (inside(45, 135) || inside(225, 315));
  // Subtracts in 64 bits and clamps, so an edge near the limit cannot overflow.
  auto shift = [](std::int32_t edge, std::int64_t by) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(edge - by, INT32_MIN, INT32_MAX));
  };
  std::int64_t extentX = 0;
  std::int64_t extentY = 0;
  if (swapped) {
    rect = CRectangle(shift(rect.Left(), oy), shift(rect.Top(), ox), rect.Right(), rect.Bottom());
    extentX = std::llabs(std::int64_t{rect.Bottom()} - rect.Top());
    extentY = std::llabs(std::int64_t{rect.Right()} - rect.Left());
  } else {
    rect = CRectangle(shift(rect.Left(), ox), shift(rect.Top(), oy), rect.Right(), rect.Bottom());
    extentX = std::llabs(std::int64_t{rect.Right()} - rect.Left());
    extentY = std::llabs(std::int64_t{rect.Bottom()} - rect.Top());
  }
  // The distance between two 32-bit edges can need 33 bits as a signed number, hence the cap.
  AddProperty(0x0142, static_cast<std::uint32_t>(std::min<std::int64_t>(extentX, 0x7FFFFFFF)));
  AddProperty(0x0143, static_cast<std::uint32_t>(std::min<std::int64_t>(extentY, 0x7FFFFFFF)));
  AddProperty(0x0144, 4);
  // Both sizes are taken before the vectors are moved from. The vertex value leaves out the 6-byte
  // header and the segment value includes it: three vertices in one section give 12 and 20.
  const auto vertexValue = static_cast<std::uint32_t>(vertexData.size() - 6);
  const auto segmentValue = static_cast<std::uint32_t>(segmentData.size());
  AddComplexProperty(0x0145, true, vertexValue, std::move(vertexData));
  AddComplexProperty(0x0146, true, segmentValue, std::move(segmentData));
  return true;
}

// Joins the points of all polygons into one continuous figure placed relative to the rect, which,
// unlike in AddGeometry, stays as it is.
bool CShapePropertyTable::AddPolygonGeometry(const std::vector<std::vector<CDoublePoint>>& polygons,
                                             const CRectangle& rect) {
  std::vector<std::pair<std::int16_t, std::int16_t>> vertices;
  for (const auto& polygon : polygons)
    for (const CDoublePoint& point : polygon) {
      // 254 input units make 576 master units, so 127 gives 288. The product is truncated before
      // the rect's corner is subtracted, and points left of or above the corner are pulled onto
      // its edge.
      const std::int64_t x = TruncToMaster(point.x * 576.0 / 254.0) - rect.Left();
      const std::int64_t y = TruncToMaster(point.y * 576.0 / 254.0) - rect.Top();
      vertices.emplace_back(Clamp16(std::max<std::int64_t>(x, 0)), Clamp16(std::max<std::int64_t>(y, 0)));
    }
  // Both arrays count their entries in 16 bits.
  if (vertices.size() > 0x7FFE) vertices.resize(0x7FFE);
  const std::size_t n = vertices.size();
  std::vector<std::uint8_t> vertexData;
  PutArrayHeader(vertexData, n, 0xFFF0);
  for (const auto& [x, y] : vertices) {
    Put16(vertexData, static_cast<std::uint16_t>(x));
    Put16(vertexData, static_cast<std::uint16_t>(y));
  }
  std::vector<std::uint8_t> segmentData;
  PutArrayHeader(segmentData, 2 * n + 1, 2);
  Put16(segmentData, 0x4000);
  for (std::size_t i = 0; i < n; ++i) {
    Put16(segmentData, 0xAC00);
    if (i + 1 < n) Put16(segmentData, 0x0001);
  }
  Put16(segmentData, 0x8000);
  AddProperty(0x0142, static_cast<std::uint32_t>(std::int64_t{rect.Right()} - rect.Left()));
  AddProperty(0x0143, static_cast<std::uint32_t>(std::int64_t{rect.Bottom()} - rect.Top()));
  AddProperty(0x0144, 4);
  AddComplexProperty(0x0145, true, static_cast<std::uint32_t>(4 * n), std::move(vertexData));
  const auto segmentSize = static_cast<std::uint32_t>(segmentData.size());
  AddComplexProperty(0x0146, true, segmentSize, std::move(segmentData));
  return true;
}

// Replaces whatever fill the table holds. Called before AddLineAndFill it would lose its colours
// again, because that method writes 0x0181 and 0x0183 itself.
void CShapePropertyTable::SetGradientDefault() {
  AddProperty(0x0180, 7);
  AddProperty(0x018B, 0xFE980000);
  AddProperty(0x0181, 0);
  AddProperty(0x0183, 0);
  AddProperty(0x018C, 100);
}

// Writes the same value as AddLineAndFill does for an unfilled shape, but judged by this one
// section; a null section changes nothing.
void CShapePropertyTable::SetNoFill(const CGeometrySection* section) {
  if (section != nullptr && !section->Filled.GetValue()) AddProperty(0x01BF, 0x00100000);
}

// Moves the rect without resizing it and adds the rotation property. The move is the path of the
// rect's centre when it is turned about the top left corner.
void CShapePropertyTable::RotateAnchor(CRectangle& rect, int angle) {
  const std::int64_t d = angle < 0 ? (std::int64_t{angle} + 36000) % 36000 : 36000 - std::int64_t{angle} % 36000;
  const double a = static_cast<double>(d) * 0.0001745329251994;
  const double halfW = static_cast<double>(DrawingRectWidth(rect)) / 2;
  const double halfH = static_cast<double>(DrawingRectHeight(rect)) / 2;
  // With angle 9000, width 100 and height 40, d is 27000, the cosine about 0 and the sine about
  // -1: moveX is 20 - 50 = -30 and moveY is -50 - 20 = -70.
  const auto moveX = static_cast<std::int64_t>(std::trunc(halfW * std::cos(a) - halfH * std::sin(a) - halfW));
  const auto moveY = static_cast<std::int64_t>(std::trunc(halfW * std::sin(a) + halfH * std::cos(a) - halfH));
  auto moved = [](std::int32_t edge, std::int64_t by, bool keepEmpty) {
    // An empty right or bottom edge is a marker, not a coordinate; moving it would turn it into an
    // ordinary edge.
    if (keepEmpty && edge == CRectangle::EMPTY) return edge;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(edge + by, INT32_MIN, INT32_MAX));
  };
  rect = CRectangle(moved(rect.Left(), moveX, false), moved(rect.Top(), moveY, false),
                    moved(rect.Right(), moveX, true), moved(rect.Bottom(), moveY, true));
  AddProperty(0x0004, RotationValue(d));
}

// 0 means that there is no dash style to write, which also covers patterns outside the table.
// Several patterns share a style: 2, 7 and 11 all give 1.
std::uint32_t DashStyleForLinePattern(int pattern) {
  static constexpr std::uint32_t kDashes[17] = {0, 0, 1, 3, 4, 5, 8, 1, 2, 10, 2, 1, 2, 4, 7, 5, 9};
  return pattern >= 0 && pattern <= 16 ? kDashes[pattern] : 0;
}

// Styles without a counterpart, 0 among them, give -1, on which AddLineProperties leaves the
// arrowhead out; 0 would pass its test as a value to write.
int ArrowheadForLineEnd(int style) {
  switch (style) {
    case 1: case 5: case 7: case 16: case 20: return 2;
    case 2: case 4: case 6: case 8: case 17: return 1;
    case 3: return 5;
    case 12: case 13: return 4;
    case 26: case 27: return 3;
    default: return -1;
  }
}

// One section with m_Closed set is enough. Missing sections are skipped, and an object that is not
// a CShapeObject answers false.
bool HasFlaggedSection(CMapObject* shape) {
  CShapeObject* asShape = ShapeOf(shape);
  if (asShape == nullptr) return false;
  for (int i = 0; i < asShape->GetGeometrySectionCount(); ++i)
    if (const CGeometrySection* section = asShape->GetSection(i); section != nullptr && section->m_Closed != 0)
      return true;
  return false;
}

// Any which other than 0 picks the second colour. Intensity is a percentage capped at 100, and no
// record gives 0. The input has red in bits 16 to 23, the result has it in the low byte: 0xFF8000
// at 50 gives red 127, green 64 and blue 0, so 0x00407F.
std::uint32_t ScaleGradientColor(const CGradientColors* record, int which) {
  if (record == nullptr) return 0;
  const std::uint32_t colour = which == 0 ? record->color1 : record->color2;
  const std::uint32_t intensity = std::min<std::uint32_t>(which == 0 ? record->intensity1 : record->intensity2, 100);
  const std::uint32_t red = ((colour >> 16) & 0xFF) * intensity / 100;
  const std::uint32_t green = ((colour >> 8) & 0xFF) * intensity / 100;
  const std::uint32_t blue = (colour & 0xFF) * intensity / 100;
  return red | green << 8 | blue << 16;
}

// Swapping twice restores a 24-bit colour; anything above those bits is dropped. 0x112233 becomes
// 0x332211.
std::uint32_t SwapRedBlue(std::uint32_t color) {
  return (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
