// Gradient description kept in a shared, counted body that is copied only when one holder changes it.
#pragma once

#include <cstdint>

struct CGradientBody;

class CGradient {
public:
  static constexpr int PARAMETER_COUNT = 7;

  CGradient();
  explicit CGradient(std::uint32_t kind);
  CGradient(std::uint32_t kind, std::uint32_t startColor, std::uint32_t endColor);
  CGradient(const CGradient& other);
  CGradient& operator=(const CGradient& other);
  ~CGradient();

  // Equal when they share a body or hold the same fields.
  bool operator==(const CGradient& other) const;

  std::uint32_t GetKind() const;
  std::uint32_t GetStartColor() const;
  std::uint32_t GetEndColor() const;
  std::uint16_t GetParameter(int index) const;

  void SetKind(std::uint32_t kind);
  void SetStartColor(std::uint32_t color);
  void SetEndColor(std::uint32_t color);
  void SetParameter(int index, std::uint16_t value);

  bool SharesBodyWith(const CGradient& other) const { return m_body == other.m_body; }

private:
  void MakeOwnBody();

  CGradientBody* m_body;
};
