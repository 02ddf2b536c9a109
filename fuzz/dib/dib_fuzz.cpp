// Fuzz target: bytes read as a .bmp file, or else as a packed DIB, then
// converted to pixels and back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi/Dib.h"
#include "platform/gdi/Palette.h"

namespace {

// Conversion is linear in the pixel count; larger pictures are valid but
// only slow the fuzzer down.
constexpr std::uint64_t kMaxFuzzPixels = std::uint64_t{1} << 22;

void Convert(const PackedDibView& view, const CPaletteData& palette) {
  const DibLayout& layout = view.layout;
  if (static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.height) > kMaxFuzzPixels) return;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
  if (!DibToPixels(layout, view.bits, view.bitsBytes, pixels.data(), layout.width, palette.Entries().data(),
                   palette.Entries().size()))
    return;
  std::vector<BYTE> bits;
  PixelsToDib(pixels.data(), layout.width, layout, bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CPaletteData palette = HalftonePalette();
  if (const std::optional<std::vector<BYTE>> packed = ReadBmpFile(data, size)) {
    if (const std::optional<PackedDibView> view = ParsePackedDib(packed->data(), packed->size())) Convert(*view, palette);
    WriteBmpFile(packed->data(), packed->size());
    return 0;
  }
  if (const std::optional<PackedDibView> view = ParsePackedDib(data, size)) Convert(*view, palette);
  // The same bytes with their colour table read as palette indexes.
  DibLayout layout;
  if (ValidateDibHeader(data, size, DIB_PAL_COLORS, &layout) && layout.infoBytes <= size) {
    const std::size_t rest = size - layout.infoBytes;
    DibLayout checked;
    if (ValidateDib(data, size, rest, &checked, DIB_PAL_COLORS)) {
      Convert(PackedDibView{checked, data + checked.infoBytes, checked.imageBytes}, palette);
    }
  }
  return 0;
}
