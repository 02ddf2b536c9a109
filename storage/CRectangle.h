// Integer rectangle with inclusive bounds and an empty marker, and integer pairs, with their stream forms.
#pragma once

#include <cstdint>

class CBinaryStream;

// A point or a size.
struct CIntegerPair {
  std::int32_t a = 0;
  std::int32_t b = 0;

  void Read(CBinaryStream& stream);
  void Write(CBinaryStream& stream) const;
};

class CRectangle {
public:
  // A right or bottom of EMPTY marks an empty extent.
  static constexpr std::int32_t EMPTY = -32767;

  CRectangle() = default;
  CRectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
      : m_left(left), m_top(top), m_right(right), m_bottom(bottom) {}
  static CRectangle Empty() { return CRectangle(0, 0, EMPTY, EMPTY); }

  std::int32_t Left() const { return m_left; }
  std::int32_t Top() const { return m_top; }
  std::int32_t Right() const { return m_right; }
  std::int32_t Bottom() const { return m_bottom; }
  bool IsEmpty() const { return m_right == EMPTY || m_bottom == EMPTY; }
  bool operator==(const CRectangle& other) const = default;

  void SetSize(std::int32_t width, std::int32_t height);
  CRectangle& Normalize();
  CRectangle& Union(const CRectangle& other);
  CRectangle& Intersection(const CRectangle& other);
  bool Contains(std::int32_t x, std::int32_t y) const;
  bool Contains(const CRectangle& other) const;
  bool Overlaps(const CRectangle& other) const;
  CRectangle ToExclusive() const;
  CRectangle ToInclusive() const;

  void Read(CBinaryStream& stream);
  void Write(CBinaryStream& stream) const;

private:
  std::int32_t m_left = 0;
  std::int32_t m_top = 0;
  std::int32_t m_right = EMPTY;
  std::int32_t m_bottom = EMPTY;
};
