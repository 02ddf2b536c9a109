// Converts a PNG file into the packed DIB that bitmap, cursor and icon resources hold.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PackedDib {
  std::vector<std::uint8_t> bytes;  // BITMAPINFOHEADER, then 32-bit BGRA rows bottom-up
  int width = 0;
  int height = 0;
};

// Pictures larger than this on either side are refused.
constexpr int kMaxPictureSide = 4096;

// Reads any PNG colour type and depth; throws PngError saying what is wrong.
PackedDib PngFileToDib(const std::string& path);
PackedDib PngBytesToDib(const std::uint8_t* data, std::size_t size);
