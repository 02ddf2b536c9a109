// Largest picture the raster readers and writers accept, checked in 64 bits
// before anything is allocated.
#pragma once

#include <cstdint>

constexpr std::int64_t kMaxPictureSide = 16384;
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 28;

inline bool IsPictureSizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// Whether dataBytes of a file can hold a picture of pictureBytes when no
// coding packs more than maxRatio bytes of picture into one byte of data;
// a tiny file that claims a huge picture is refused before allocating it.
inline bool IsPictureSizePlausible(std::int64_t pictureBytes, std::int64_t dataBytes, std::int64_t maxRatio) {
  return pictureBytes <= (dataBytes + 1) * maxRatio;
}
