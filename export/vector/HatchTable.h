// The 8 x 8 hatch bitmaps and the line-style dash lengths that both vector
// writers draw from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

constexpr int kFirstHatchType = 2;
constexpr int kLastHatchType = 38;

// The bitmap of a hatch fill type, top row first, most significant bit
// leftmost; 0 bits are painted. Null for a type without a bitmap (below 2,
// or 39 to 49, which files may hold but no bitmap was ever made for).
const std::uint8_t* HatchRow(int fillType);

// The dash and gap lengths of line styles 2 to 16, in tenths of a
// millimetre; empty for any other style.
std::span<const double> DashLengths(int style);
