// Integer rectangle with inclusive bounds and an empty marker, and integer pairs, with their stream forms.
#include "storage/CRectangle.h"

#include "storage/CBinaryStream.h"

#include <algorithm>

namespace {

// Reads and writes integer pairs and rectangles, and does the geometry on rectangles whose right
// and bottom edges belong to them. The stream's compress mode selects between plain 32-bit values
// and a compact form, so reader and writer must use the same mode. Corners may be stored in either
// order; the tests and set operations allow for that, while an edge equal to EMPTY is a marker and
// must not be treated as a coordinate.
constexpr std::uint16_t COMPACT_MODE = 0xFFFF;

bool IsCompact(const CBinaryStream& stream) { return stream.GetCompressMode() == COMPACT_MODE; }

// The compact form: per two values one header byte (sign bit and byte count
// in the high nibble for the first value, the low nibble for the second);
// negative values are stored as their one's complement, least significant
// byte first, only as many bytes as they need.
struct CompactValue {
  std::uint32_t stored;
  std::uint8_t bytes;
  bool negative;
};

// 300 gives 2 bytes (0x012C), and -300 is stored as 299, also 2 bytes. Both 0 and -1 need no bytes
// at all, and only the sign bit tells them apart.
CompactValue Encode(std::int32_t value) {
  CompactValue c{static_cast<std::uint32_t>(value), 0, value < 0};
  if (c.negative) c.stored = ~c.stored;
  for (std::uint32_t rest = c.stored; rest; rest >>= 8) ++c.bytes;
  return c;
}

std::uint8_t HeaderNibble(const CompactValue& c) {
  return static_cast<std::uint8_t>((c.negative ? 0x8 : 0) | c.bytes);
}

// The count must be even and at most 4. All header bytes come before the first value byte: the
// pair (300, -1) becomes 0x28, 0x2C, 0x01, and an empty rectangle at the origin takes 6 bytes
// instead of 16.
void WriteCompact(CBinaryStream& stream, const std::int32_t* values, int count) {
  CompactValue enc[4];
  for (int i = 0; i < count; ++i) enc[i] = Encode(values[i]);
  for (int i = 0; i < count; i += 2)
    stream.WriteUChar(static_cast<unsigned char>(HeaderNibble(enc[i]) << 4 | HeaderNibble(enc[i + 1])));
  for (int i = 0; i < count; ++i)
    for (int b = 0; b < enc[i].bytes; ++b) stream.WriteUChar(static_cast<unsigned char>(enc[i].stored >> (8 * b)));
}

void ReadCompact(CBinaryStream& stream, std::int32_t* values, int count) {
  std::uint8_t nibbles[4] = {};
  for (int i = 0; i < count; i += 2) {
    unsigned char header = 0;
    stream.ReadUChar(header);
    nibbles[i] = header >> 4;
    nibbles[i + 1] = header & 0x0F;
  }
  for (int i = 0; i < count; ++i) {
    const int bytes = nibbles[i] & 0x7;
    if (bytes > 4) {
      // More than four bytes cannot come from a 32-bit value.
      stream.SetError(STG_E_FORMAT);
      values[i] = 0;
      // No bytes are consumed for this value, so those read after it may be misaligned; the error
      // set on the stream marks the whole result as unusable.
      continue;
    }
    std::uint32_t stored = 0;
    for (int b = 0; b < bytes; ++b) {
      unsigned char byte = 0;
      stream.ReadUChar(byte);
      stored |= static_cast<std::uint32_t>(byte) << (8 * b);
    }
    values[i] = static_cast<std::int32_t>((nibbles[i] & 0x8) ? ~stored : stored);
  }
}

}  // namespace

void CIntegerPair::Read(CBinaryStream& stream) {
  std::int32_t v[2] = {0, 0};
  if (IsCompact(stream))
    ReadCompact(stream, v, 2);
  else
    stream.ReadInt32(v[0]).ReadInt32(v[1]);
  a = v[0];
  b = v[1];
}

void CIntegerPair::Write(CBinaryStream& stream) const {
  const std::int32_t v[2] = {a, b};
  if (IsCompact(stream))
    WriteCompact(stream, v, 2);
  else
    stream.WriteInt32(a).WriteInt32(b);
}

// The corners are taken as stored, without normalizing, so a reversed or empty rectangle survives
// a round trip.
void CRectangle::Read(CBinaryStream& stream) {
  std::int32_t v[4] = {0, 0, 0, 0};
  if (IsCompact(stream))
    ReadCompact(stream, v, 4);
  else
    stream.ReadInt32(v[0]).ReadInt32(v[1]).ReadInt32(v[2]).ReadInt32(v[3]);
  *this = CRectangle(v[0], v[1], v[2], v[3]);
}

void CRectangle::Write(CBinaryStream& stream) const {
  const std::int32_t v[4] = {m_left, m_top, m_right, m_bottom};
  if (IsCompact(stream))
    WriteCompact(stream, v, 4);
  else
    stream.WriteInt32(m_left).WriteInt32(m_top).WriteInt32(m_right).WriteInt32(m_bottom);
}

// Since both edges are inclusive, left 5 with width 10 gives right 14. Width -10 gives right -4,
// again 10 columns, extending to the other side; a size of 0 sets the marker.
void CRectangle::SetSize(std::int32_t width, std::int32_t height) {
  m_right = width > 0 ? m_left + width - 1 : width < 0 ? m_left + width + 1 : EMPTY;
  m_bottom = height > 0 ? m_top + height - 1 : height < 0 ? m_top + height + 1 : EMPTY;
}

CRectangle& CRectangle::Normalize() {
  // EMPTY is lower than ordinary left values, so without the second test the marker would be
  // swapped into m_left and the rectangle would no longer count as empty.
  if (m_right < m_left && m_right != EMPTY) std::swap(m_left, m_right);
  if (m_bottom < m_top && m_bottom != EMPTY) std::swap(m_top, m_bottom);
  return *this;
}

// An empty operand adds nothing, not even its origin. Otherwise the minimum and maximum run over
// both corners of each rectangle, so the result is normalized even if the operands are not.
CRectangle& CRectangle::Union(const CRectangle& other) {
  if (other.IsEmpty()) return *this;
  if (IsEmpty()) return *this = other;
  const std::int32_t left = std::min({m_left, m_right, other.m_left, other.m_right});
  const std::int32_t right = std::max({m_left, m_right, other.m_left, other.m_right});
  const std::int32_t top = std::min({m_top, m_bottom, other.m_top, other.m_bottom});
  const std::int32_t bottom = std::max({m_top, m_bottom, other.m_top, other.m_bottom});
  return *this = CRectangle(left, top, right, bottom);
}

CRectangle& CRectangle::Intersection(const CRectangle& other) {
  if (IsEmpty()) return *this;
  if (other.IsEmpty()) return *this = Empty();
  CRectangle a = *this, b = other;
  // The max/min step below only works on ordered corners, so copies are normalized and the other
  // rectangle stays unchanged.
  a.Normalize();
  b.Normalize();
  const CRectangle result(std::max(a.m_left, b.m_left), std::max(a.m_top, b.m_top), std::min(a.m_right, b.m_right),
                          std::min(a.m_bottom, b.m_bottom));
  // Equal edges still share a column: 0..9 and 9..20 meet in 9..9. Only a reversed result means
  // that nothing is shared.
  if (result.m_right < result.m_left || result.m_bottom < result.m_top) return *this = Empty();
  return *this = result;
}

bool CRectangle::Contains(std::int32_t x, std::int32_t y) const {
  if (IsEmpty()) return false;
  return x >= std::min(m_left, m_right) && x <= std::max(m_left, m_right) && y >= std::min(m_top, m_bottom) &&
         y <= std::max(m_top, m_bottom);
}

bool CRectangle::Contains(const CRectangle& other) const {
  // An empty extent is reduced to its left or top edge, so an empty rectangle is contained when
  // its origin is. Testing two opposite corners suffices for a rectangle.
  const std::int32_t right = other.m_right == EMPTY ? other.m_left : other.m_right;
  const std::int32_t bottom = other.m_bottom == EMPTY ? other.m_top : other.m_bottom;
  return Contains(other.m_left, other.m_top) && Contains(right, bottom);
}

bool CRectangle::Overlaps(const CRectangle& other) const {
  // Intersection changes the object it is called on, hence the copy.
  CRectangle copy = *this;
  return !copy.Intersection(other).IsEmpty();
}

// Columns 5..14 become 5..15, and an empty extent becomes right equal to left, which ToInclusive
// turns back into EMPTY. The pair fits normalized rectangles, as the 1 is added whatever the
// direction.
CRectangle CRectangle::ToExclusive() const {
  return CRectangle(m_left, m_top, m_right == EMPTY ? m_left : m_right + 1, m_bottom == EMPTY ? m_top : m_bottom + 1);
}

CRectangle CRectangle::ToInclusive() const {
  return CRectangle(m_left, m_top, m_right == m_left ? EMPTY : m_right - 1, m_bottom == m_top ? EMPTY : m_bottom - 1);
}
