// CColor: the storage library's 32-bit RGB colour value with brightness and
// contrast arithmetic and its two stream forms.
#pragma once

#include <cstdint>

class CBinaryStream;

class CColor {
public:
  CColor() = default;
  explicit CColor(std::uint32_t value) : m_value(value) {}
  CColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
      : m_value((std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue) {}

  std::uint32_t GetColor() const { return m_value; }
  void SetColor(std::uint32_t value) { m_value = value; }
  std::uint8_t GetRed() const { return static_cast<std::uint8_t>(m_value >> 16); }
  std::uint8_t GetGreen() const { return static_cast<std::uint8_t>(m_value >> 8); }
  std::uint8_t GetBlue() const { return static_cast<std::uint8_t>(m_value); }
  void SetRed(std::uint8_t red) { SetChannel(16, red); }
  void SetGreen(std::uint8_t green) { SetChannel(8, green); }
  void SetBlue(std::uint8_t blue) { SetChannel(0, blue); }

  bool operator==(const CColor& other) const { return m_value == other.m_value; }

  // The summed channel differences over three, to the nearest integer.
  int GetColorError(const CColor& other) const;
  void IncreaseLuminance(std::uint8_t amount);
  void DecreaseLuminance(std::uint8_t amount);
  void IncreaseContrast(std::uint8_t amount);
  void DecreaseContrast(std::uint8_t amount);
  void Invert();

  // The plain form is the 32-bit value; the other one the compatible form,
  // compact when the stream's compress mode is 0xFFFF.
  static CBinaryStream& ReadColor(CBinaryStream& stream, CColor& color, bool plainForm);
  static CBinaryStream& WriteColor(CBinaryStream& stream, const CColor& color, bool plainForm);
  static CBinaryStream& ReadColorCompat(CBinaryStream& stream, CColor& color);
  static CBinaryStream& WriteColorCompat(CBinaryStream& stream, const CColor& color);

private:
  void SetChannel(int shift, std::uint8_t channel) {
    m_value = (m_value & ~(0xFFu << shift)) | (std::uint32_t{channel} << shift);
  }
  // Applies c * factor + offset to each channel, rounded and clamped.
  void ScaleChannels(double factor, double offset);

  std::uint32_t m_value = 0;
};
