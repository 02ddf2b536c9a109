// CColor: the storage library's 32-bit RGB colour value with brightness and
// contrast arithmetic and its two stream forms.
#include "storage/CColor.h"

#include <algorithm>
#include <cstdlib>

#include "storage/CBinaryStream.h"

namespace {

// The compress mode that selects the compact compatible form.
constexpr std::uint16_t kCompactMode = 0xFFFF;
// When set in the first word, channel data follows; when clear, that word is itself an index into
// kPredefined.
constexpr std::uint16_t kChannelWords = 0x8000;

// Colours the compatible form names by index.
constexpr std::uint32_t kPredefined[31] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF,
    0x000000, 0xC0C0C0, 0xFFFFFF, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000,
};

// Halves go away from zero.
int Nearest(double x) {
  // The cast cuts toward zero, so the half is added to the magnitude: 2.5 gives 3 and -2.5 gives
  // -3.
  return x > 0 ? static_cast<int>(x + 0.5) : -static_cast<int>(0.5 - x);
}

// Per channel, in the order red, green, blue: the flag bits of a one-byte
// and of a two-byte channel in the compact form.
struct ChannelFlags {
  std::uint16_t oneByte;
  std::uint16_t twoBytes;
};
constexpr ChannelFlags kChannelFlags[3] = {{0x0001, 0x0002}, {0x0010, 0x0020}, {0x0100, 0x0200}};

}  // namespace

int CColor::GetColorError(const CColor& other) const {
  const int sum = std::abs(GetRed() - other.GetRed()) + std::abs(GetGreen() - other.GetGreen()) +
                  std::abs(GetBlue() - other.GetBlue());
  // Black against white sums to 765 and gives 255, the largest result; a sum of 5 gives 2.
  return Nearest(sum * 0.3333333333);
}

// The sums are formed as int, so they stop at 255 instead of wrapping: 250 plus 10 gives 255, not
// 4.
void CColor::IncreaseLuminance(std::uint8_t amount) {
  SetRed(static_cast<std::uint8_t>(std::min(GetRed() + amount, 255)));
  SetGreen(static_cast<std::uint8_t>(std::min(GetGreen() + amount, 255)));
  SetBlue(static_cast<std::uint8_t>(std::min(GetBlue() + amount, 255)));
}

// The differences are formed as int and may go negative before being raised to 0.
void CColor::DecreaseLuminance(std::uint8_t amount) {
  SetRed(static_cast<std::uint8_t>(std::max(GetRed() - amount, 0)));
  SetGreen(static_cast<std::uint8_t>(std::max(GetGreen() - amount, 0)));
  SetBlue(static_cast<std::uint8_t>(std::max(GetBlue() - amount, 0)));
}

void CColor::ScaleChannels(double factor, double offset) {
  const auto scale = [&](std::uint8_t c) {
    // The clamp must come before the narrowing cast, or a result of 260 would turn into 4.
    return static_cast<std::uint8_t>(std::clamp(Nearest(c * factor + offset), 0, 255));
  };
  SetRed(scale(GetRed()));
  SetGreen(scale(GetGreen()));
  SetBlue(scale(GetBlue()));
}

void CColor::IncreaseContrast(std::uint8_t amount) {
  if (amount == 0) return;
  // The factor 0.4985 keeps the divisor above zero: at amount 255 it is still about 0.88, a gain
  // of about 145.
  const double m = 128.0 / (128.0 - amount * 0.4985);
  // This offset leaves 128 fixed while other values move away from it. With amount 128 the gain is
  // about 1.994, so a channel of 100 becomes 72.
  ScaleChannels(m, 128.0 - m * 128.0);
}

void CColor::DecreaseContrast(std::uint8_t amount) {
  if (amount == 0) return;
  // The reciprocal of the gain in IncreaseContrast, pulling channels toward 128; at amount 255
  // they all end between 127 and 129. Rounding and clamping keep the two calls from undoing each
  // other exactly.
  const double m = (128.0 - amount * 0.4985) / 128.0;
  ScaleChannels(m, 128.0 - m * 128.0);
}

void CColor::Invert() {
  // The top byte is left alone, and a second call restores the colour.
  m_value ^= 0x00FFFFFFu;
}

CBinaryStream& CColor::ReadColor(CBinaryStream& stream, CColor& color, bool plainForm) {
  if (!plainForm) return ReadColorCompat(stream, color);
  unsigned int value = color.m_value;
  stream.ReadUInt(value);
  color.m_value = value;
  return stream;
}

CBinaryStream& CColor::WriteColor(CBinaryStream& stream, const CColor& color, bool plainForm) {
  if (!plainForm) return WriteColorCompat(stream, color);
  return stream.WriteUInt(color.m_value);
}

CBinaryStream& CColor::ReadColorCompat(CBinaryStream& stream, CColor& color) {
  std::uint16_t flags = 0;
  stream.ReadUInt16(flags);
  if (!(flags & kChannelWords)) {
    // An index past the table gives black.
    color.m_value = flags < 31 ? kPredefined[flags] : 0;
    return stream;
  }
  std::uint16_t channels[3] = {0, 0, 0};
  if (stream.GetCompressMode() == kCompactMode) {
    std::uint8_t widths[3];
    std::uint32_t total = 0;
    for (int i = 0; i < 3; ++i) {
      // The two-byte flag wins if both are set. A channel with neither flag takes no bytes and
      // stays 0.
      widths[i] = (flags & kChannelFlags[i].twoBytes) ? 2 : (flags & kChannelFlags[i].oneByte) ? 1 : 0;
      total += widths[i];
    }
    std::uint8_t bytes[6] = {};
    // At most three channels of two bytes, so total never exceeds the buffer's 6.
    stream.Read(bytes, total);
    const std::uint8_t* p = bytes;
    for (int i = 0; i < 3; ++i) {
      if (widths[i] == 2)
        channels[i] = static_cast<std::uint16_t>(p[0] << 8 | p[1]);
      else if (widths[i] == 1)
        channels[i] = static_cast<std::uint16_t>(p[0] << 8);
      p += widths[i];
    }
  } else {
    for (std::uint16_t& channel : channels) stream.ReadUInt16(channel);
  }
  // Keeps the high byte of each 16-bit channel and clears the top byte of the value: 0x1200,
  // 0x3434 and 0 give 0x123400.
  color.m_value = (std::uint32_t{channels[0]} >> 8 << 16) | (std::uint32_t{channels[1]} >> 8 << 8) |
                  (std::uint32_t{channels[2]} >> 8);
  return stream;
}

CBinaryStream& CColor::WriteColorCompat(CBinaryStream& stream, const CColor& color) {
  // Multiplying by 257 repeats the byte, so 0x12 becomes 0x1212 and 255 becomes 0xFFFF, the full
  // 16-bit range; the reader's shift by 8 gets the byte back.
  const std::uint16_t channels[3] = {static_cast<std::uint16_t>(color.GetRed() * 257),
                                     static_cast<std::uint16_t>(color.GetGreen() * 257),
                                     static_cast<std::uint16_t>(color.GetBlue() * 257)};
  if (stream.GetCompressMode() != kCompactMode) {
    stream.WriteUInt16(kChannelWords);
    for (std::uint16_t channel : channels) stream.WriteUInt16(channel);
    return stream;
  }
  std::uint16_t flags = kChannelWords;
  std::uint8_t bytes[6];
  std::uint32_t count = 0;
  for (int i = 0; i < 3; ++i) {
    const auto low = static_cast<std::uint8_t>(channels[i]);
    const auto high = static_cast<std::uint8_t>(channels[i] >> 8);
    // A zero channel sets no flag and writes no bytes. Pure red gives the flags 0x8002 followed by
    // FF FF.
    if (low != 0) {
      flags |= kChannelFlags[i].twoBytes;
      bytes[count++] = low;
      bytes[count++] = high;
    } else if (high != 0) {
      flags |= kChannelFlags[i].oneByte;
      bytes[count++] = high;
    }
  }
  // The flags go first because the reader works out the number of bytes from them.
  stream.WriteUInt16(flags);
  stream.Write(bytes, count);
  return stream;
}
