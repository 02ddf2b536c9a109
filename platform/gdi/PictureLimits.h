// The largest picture any reader, writer or drawing surface accepts,
// checked in 64 bits before anything is allocated: each side at most 16384
// pixels and 64 Mi pixels in all, so that a 32-bit pixel buffer stays
// within 256 MiB.
#pragma once

#include <cstdint>

constexpr std::int64_t kMaxPictureSide = 16384;
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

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
