// CRC-32 (the reflected IEEE 802.3 / zlib checksum) used by the stream codec.
#pragma once

#include <cstdint>

// Chains from a running CRC (0 to start); a null pointer leaves it unchanged.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::uint32_t count);
