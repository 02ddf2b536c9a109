// Fuzz target: native glyph outline buffers through the Type 3 glyph
// reader. Nothing may be read outside the buffer, and the glyph it builds
// is well formed: contour starts ascend and end with the point count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "export/vector/GlyphOutline.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<unsigned char> buffer(data, data + size);
  ExportGlyph glyph;
  AppendGlyphOutline(buffer.data(), buffer.size(), glyph);
  Check(!glyph.contourStarts.empty());
  Check(glyph.contourStarts.back() == static_cast<int>(glyph.points.size()));
  for (std::size_t i = 1; i < glyph.contourStarts.size(); ++i)
    Check(glyph.contourStarts[i - 1] <= glyph.contourStarts[i]);
  // Every point comes from at most eight bytes of input, and a spline adds
  // at most one midpoint per point.
  Check(glyph.points.size() <= size / 4 + 1);
  return 0;
}
