// A binary PPM picture (P6, 8 bits a channel) as the external viewers and
// converters write it, read whole for pixel probes.
#pragma once

#include <cctype>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

namespace ppm {

struct Rgb {
  int r = -1, g = -1, b = -1;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::string bytes;  // top row first, red, green, blue

  // False when the file is missing, not P6 with 255 levels, or short.
  bool Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "P6", width, height and the largest value, with comment lines between.
    std::size_t at = 0;
    int values[3] = {0, 0, 0};
    if (data.compare(0, 2, "P6") != 0) return false;
    at = 2;
    for (int& value : values) {
      while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
        if (data[at] == '#') at = data.find('\n', at);
        if (at == std::string::npos) return false;
        ++at;
      }
      while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at])))
        value = value * 10 + (data[at++] - '0');
    }
    if (values[2] != 255 || at >= data.size()) return false;
    width = values[0];
    height = values[1];
    bytes = data.substr(at + 1);
    return width > 0 && height > 0 && bytes.size() >= static_cast<std::size_t>(width) * height * 3;
  }

  // {-1, -1, -1} outside the picture.
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return {static_cast<unsigned char>(bytes[at]), static_cast<unsigned char>(bytes[at + 1]),
            static_cast<unsigned char>(bytes[at + 2])};
  }

  // How many pixels the test accepts.
  template <typename Test>
  int Count(Test test) const {
    int count = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) count += test(At(x, y)) ? 1 : 0;
    return count;
  }
};

}  // namespace ppm
