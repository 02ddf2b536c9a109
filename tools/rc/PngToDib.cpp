// PNG decoding through libpng's simplified API, then the DIB layout the platform layer reads.
#include "tools/rc/PngToDib.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace {

constexpr std::uintmax_t kMaxPngBytes = 16u << 20;

// Writes the low byte first whatever the byte order of the build machine: 40 in four bytes becomes
// 28 00 00 00 in hex.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

PackedDib PngBytesToDib(const std::uint8_t* data, std::size_t size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size))
    throw PngError(std::string("not a readable PNG: ") + image.message);
  // The sides are known once the header is read, so they are checked before the pixel buffer is
  // sized from them. Leaving here skips the finishing call, so the image must be freed by hand.
  if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide || image.height > kMaxPictureSide) {
    png_image_free(&image);
    throw PngError("picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                   " pixels; each side must be 1 to " + std::to_string(kMaxPictureSide));
  }
  // libpng converts the picture to four bytes a pixel. A row is then a multiple of 4 bytes long,
  // as a DIB requires, and needs no padding.
  image.format = PNG_FORMAT_BGRA;
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height));
  // A negative row stride asks libpng for the rows bottom-up, as a DIB keeps them.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), -static_cast<png_int_32>(stride), nullptr)) {
    // The message lives inside image, so it is copied before the image is released.
    const std::string message = image.message;
    png_image_free(&image);
    throw PngError("not a readable PNG: " + message);
  }

  PackedDib dib;
  dib.width = width;
  dib.height = height;
  // Header and pixels together: a 2 x 2 picture takes 40 + 16 = 56 bytes.
  dib.bytes.reserve(40 + pixels.size());
  PutLe(dib.bytes, 40, 4);                                         // biSize
  PutLe(dib.bytes, static_cast<std::uint32_t>(width), 4);          // biWidth
  PutLe(dib.bytes, static_cast<std::uint32_t>(height), 4);         // biHeight, positive: bottom-up
  PutLe(dib.bytes, 1, 2);                                          // biPlanes
  PutLe(dib.bytes, 32, 2);                                         // biBitCount
  PutLe(dib.bytes, 0, 4);                                          // biCompression BI_RGB
  PutLe(dib.bytes, static_cast<std::uint32_t>(pixels.size()), 4);  // biSizeImage
  PutLe(dib.bytes, 3780, 4);                                       // 96 dpi
  PutLe(dib.bytes, 3780, 4);
  PutLe(dib.bytes, 0, 4);  // biClrUsed
  PutLe(dib.bytes, 0, 4);  // biClrImportant
  dib.bytes.insert(dib.bytes.end(), pixels.begin(), pixels.end());
  return dib;
}

PackedDib PngFileToDib(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PngError("cannot open picture \"" + path + "\"");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 when the stream cannot be positioned; it must be caught before the cast to an
  // unsigned type below makes it huge.
  if (size < 0) throw PngError("cannot read picture \"" + path + "\"");
  // Checked before the buffer is allocated.
  if (static_cast<std::uintmax_t>(size) > kMaxPngBytes)
    throw PngError("picture \"" + path + "\" is larger than 16 MiB");
  in.seekg(0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (in.gcount() != size) throw PngError("cannot read picture \"" + path + "\"");
  try {
    return PngBytesToDib(bytes.data(), bytes.size());
  } catch (const PngError& e) {
    // PngBytesToDib knows only the bytes, so the path is added to its message here.
    throw PngError("\"" + path + "\": " + e.what());
  }
}
