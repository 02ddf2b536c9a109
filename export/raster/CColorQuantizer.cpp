// Median-cut colour quantization over a presence cube of all 24-bit colours.
#include "export/raster/CColorQuantizer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi/PictureLimits.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

// Marks each colour of a picture in a cube of bits, groups the colours into at most 256 boxes, and
// writes an 8-bit DIB with one palette entry per box. Both public entries run Start, Record and
// BuildIndexedDib in that order, since each step uses the members filled by the one before. Up to
// 256 distinct colours get a box each and stay exact; beyond that, SplitBox replaces those boxes
// by median cut. The cube's 2^21 bytes hold 2^24 bits, one for each 24-bit colour.
constexpr std::size_t kCubeBytes = std::size_t{1} << 21;

int BlueOf(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
int GreenOf(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int RedOf(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
std::uint32_t MakeColor(int blue, int green, int red) {
  return static_cast<std::uint32_t>(blue) | (static_cast<std::uint32_t>(green) << 8) |
         (static_cast<std::uint32_t>(red) << 16);
}

}  // namespace

CColorQuantizer::CColorQuantizer() : m_cube(kCubeBytes, 0) {}

void CColorQuantizer::Step() {
  if (m_progress) m_progress->StepIt();
}

// Clears what an earlier picture left, so a refused picture ends with an empty result. The
// preferred colour is kept as a pointer and read only in BuildIndexedDib, so it must live until
// then.
void CColorQuantizer::Start(IProgressStepper* progress, const COLORREF* preferred) {
  m_progress = progress;
  m_preferred = preferred;
  Step();
  std::fill(m_cube.begin(), m_cube.end(), BYTE{0});
  for (auto& table : m_present) table.fill(false);
  Step();
  m_colorCount = 0;
  m_boxCount = 0;
  m_result.clear();
}

// The 256 reds fill 32 bytes and the 256 greens fill 8192. Blue 1, green 2, red 10 is byte 8192 +
// 64 + 1 = 8257, bit 2. AddColor must use the same layout.
bool CColorQuantizer::IsPresent(int blue, int green, int red) const {
  return (m_cube[static_cast<std::size_t>(blue) * 8192 + static_cast<std::size_t>(green) * 32 + red / 8] >>
          (red % 8)) & 1;
}

void CColorQuantizer::AddColor(std::uint32_t color) {
  const int blue = BlueOf(color);
  const int green = GreenOf(color);
  const int red = RedOf(color);
  BYTE& cell = m_cube[static_cast<std::size_t>(blue) * 8192 + static_cast<std::size_t>(green) * 32 + red / 8];
  const BYTE bit = static_cast<BYTE>(1u << (red % 8));
  // A colour seen before changes nothing, so m_colorCount counts distinct colours.
  if (cell & bit) return;
  cell |= bit;
  // Each early colour gets a box whose low and high corners are equal. Past 256 no more are
  // stored, as Record then builds the boxes anew.
  if (m_boxCount < 256) {
    const std::uint32_t value = color & 0xFFFFFF;
    m_boxes[m_boxCount] = Box{value, value};
    ++m_boxCount;
  }
  ++m_colorCount;
  m_present[kBlue][blue] = true;
  m_present[kGreen][green] = true;
  m_present[kRed][red] = true;
}

void CColorQuantizer::Record(const std::uint32_t* pixels, std::size_t count) {
  // Runs from the last pixel to the first, so in a picture with few colours the last pixel's
  // colour becomes palette entry 0.
  for (std::size_t i = count; i-- > 0;) AddColor(pixels[i]);
  Step();
  if (m_colorCount > 256) {
    // Lists the values that occur in each channel in ascending order. From here on, ranges are
    // positions in these lists and not colour values: reds 0, 10 and 200 become positions 0 to 2.
    for (int channel = 0; channel < 3; ++channel) {
      int length = 0;
      for (int value = 0; value < 256; ++value) {
        if (m_present[channel][value]) m_lists[channel][length++] = value;
      }
      m_listLengths[channel] = length;
    }
    m_boxCount = 0;
    SplitBox(Range{0, m_listLengths[kBlue] - 1}, Range{0, m_listLengths[kGreen] - 1},
             Range{0, m_listLengths[kRed] - 1}, 0);
  }
  Step();
}

// Tells whether the box holds at least one colour with this value in the given channel, by trying
// each pair of the other two channels within their ranges.
bool CColorQuantizer::PlaneHasColor(Channel channel, int position, const Range ranges[3]) const {
  const int value = m_lists[channel][position];
  // The two other channels, walked over their present values only.
  const Channel a = channel == kBlue ? kGreen : kBlue;
  const Channel b = channel == kRed ? kGreen : kRed;
  for (int i = ranges[a].low; i <= ranges[a].high; ++i) {
    for (int j = ranges[b].low; j <= ranges[b].high; ++j) {
      int values[3];
      values[channel] = value;
      values[a] = m_lists[a][i];
      values[b] = m_lists[b][j];
      if (IsPresent(values[kBlue], values[kGreen], values[kRed])) return true;
    }
  }
  return false;
}

// Shrinks the box to the colours inside it, then either stores it or cuts it in two and calls
// itself on both halves.
void CColorQuantizer::SplitBox(Range blue, Range green, Range red, int depth) {
  Range ranges[3] = {blue, green, red};
  for (int channel = 0; channel < 3; ++channel) {
    // A reference, so each channel is trimmed within the already trimmed ranges of the channels
    // before it.
    Range& r = ranges[channel];
    if (r.low == r.high) continue;
    while (r.low < r.high && !PlaneHasColor(static_cast<Channel>(channel), r.low, ranges)) ++r.low;
    while (r.high > r.low && !PlaneHasColor(static_cast<Channel>(channel), r.high, ranges)) --r.high;
  }
  const bool single = ranges[kBlue].low == ranges[kBlue].high && ranges[kGreen].low == ranges[kGreen].high &&
                      ranges[kRed].low == ranges[kRed].high;
  // Eight levels of halving give at most 2^8 = 256 boxes, which is what an index byte can address.
  // A box with a single colour stops earlier.
  if (depth == 8 || single) {
    if (m_boxCount < 256) {
      m_boxes[m_boxCount] = Box{MakeColor(m_lists[kBlue][ranges[kBlue].low], m_lists[kGreen][ranges[kGreen].low],
                                          m_lists[kRed][ranges[kRed].low]),
                                MakeColor(m_lists[kBlue][ranges[kBlue].high], m_lists[kGreen][ranges[kGreen].high],
                                          m_lists[kRed][ranges[kRed].high])};
      ++m_boxCount;
    }
    return;
  }
  std::vector<int> occupied[3];
  for (int channel = 0; channel < 3; ++channel) {
    for (int p = ranges[channel].low; p <= ranges[channel].high; ++p) {
      if (PlaneHasColor(static_cast<Channel>(channel), p, ranges)) occupied[channel].push_back(p);
    }
  }
  ++depth;
  const std::size_t nB = occupied[kBlue].size();
  const std::size_t nG = occupied[kGreen].size();
  const std::size_t nR = occupied[kRed].size();
  // The cut goes through the channel with the most occupied positions. Blue must lead both others
  // outright; red must beat green, so a tie between red and green goes to green.
  const Channel axis = (nB > nG && nB > nR) ? kBlue : (nR > nG ? kRed : kGreen);
  const std::vector<int>& list = occupied[axis];
  if (list.size() < 2) return;  // an empty box: nothing to store
  const int m = MedianIndex(list);
  Range lower[3] = {ranges[0], ranges[1], ranges[2]};
  Range upper[3] = {ranges[0], ranges[1], ranges[2]};
  // Occupied positions 0, 4, 9 and 10 give m = 1: the lower half ends at 4 and the upper starts at
  // 9. The empty planes between belong to neither.
  lower[axis].high = list[m];
  upper[axis].low = list[m + 1];
  SplitBox(lower[kBlue], lower[kGreen], lower[kRed], depth);
  SplitBox(upper[kBlue], upper[kGreen], upper[kRed], depth);
}

// Returns the last index of the lower half. An even count is cut in the middle; an odd one at the
// wider gap beside the middle item: 0, 5, 6 gives 0, and 2, 3, 9 gives 1. An odd list needs at
// least three items, because both neighbours are read.
int CColorQuantizer::MedianIndex(const std::vector<int>& positions) {
  const int n = static_cast<int>(positions.size());
  if (n % 2 == 0) return (n - 1) / 2;
  const int h = n / 2;
  return positions[h] - positions[h - 1] > positions[h + 1] - positions[h] ? h - 1 : h;
}

// Needs the final boxes, as m_boxCount sets both the table size and where the index bytes begin.
void CColorQuantizer::BuildIndexedDib(int width, int height, const std::uint32_t* pixels) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t tableBytes = static_cast<std::size_t>(m_boxCount) * sizeof(RGBQUAD);
  try {
    m_result.assign(sizeof(BITMAPINFOHEADER) + tableBytes + count, 0);
  } catch (const std::bad_alloc&) {
    m_result.clear();
    return;
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  header.biClrUsed = static_cast<DWORD>(m_boxCount);
  std::memcpy(m_result.data(), &header, sizeof header);

  BYTE* table = m_result.data() + sizeof header;
  for (int i = 0; i < m_boxCount; ++i) {
    const Box& box = m_boxes[i];
    RGBQUAD quad{};
    if (m_preferred && GetRValue(*m_preferred) >= RedOf(box.low) && GetRValue(*m_preferred) <= RedOf(box.high) &&
        GetGValue(*m_preferred) >= GreenOf(box.low) && GetGValue(*m_preferred) <= GreenOf(box.high) &&
        GetBValue(*m_preferred) >= BlueOf(box.low) && GetBValue(*m_preferred) <= BlueOf(box.high)) {
      // A COLORREF has red in its lowest byte while RGBQUAD starts with blue, so the parts are
      // moved one by one.
      quad = RGBQUAD{GetBValue(*m_preferred), GetGValue(*m_preferred), GetRValue(*m_preferred), 0};
    } else {
      // The entry is the midpoint of the box corners, rounded down: 10 and 21 give 15. A box of
      // one colour keeps it exactly.
      quad = RGBQUAD{static_cast<BYTE>((BlueOf(box.low) + BlueOf(box.high)) / 2),
                     static_cast<BYTE>((GreenOf(box.low) + GreenOf(box.high)) / 2),
                     static_cast<BYTE>((RedOf(box.low) + RedOf(box.high)) / 2), 0};
    }
    std::memcpy(table + i * sizeof quad, &quad, sizeof quad);
  }

  BYTE* indexes = table + tableBytes;
  std::uint32_t lastColor = 0;
  BYTE lastIndex = 0;
  bool haveLast = false;
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint32_t color = pixels[p] & 0xFFFFFF;
    // Runs of one colour reuse the last index without a search. The flag is needed because
    // lastColor starts as 0, which is also black, and a first black pixel must still be looked up.
    if (!haveLast || color != lastColor) {
      const int blue = BlueOf(color);
      const int green = GreenOf(color);
      const int red = RedOf(color);
      lastIndex = 0;
      for (int i = m_boxCount - 1; i >= 0; --i) {
        const Box& box = m_boxes[i];
        if (blue >= BlueOf(box.low) && blue <= BlueOf(box.high) && green >= GreenOf(box.low) &&
            green <= GreenOf(box.high) && red >= RedOf(box.low) && red <= RedOf(box.high)) {
          lastIndex = static_cast<BYTE>(i);
          break;
        }
      }
      lastColor = color;
      haveLast = true;
    }
    indexes[p] = lastIndex;
  }
}

CColorQuantizer* CColorQuantizer::QuantizePixels(const std::uint32_t* pixels, int width, int height,
                                                 IProgressStepper* progress, const COLORREF* preferred) {
  Start(progress, preferred);
  Step();
  if (!pixels || !IsPictureSizeAllowed(width, height)) return this;
  Record(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  BuildIndexedDib(width, height, pixels);
  return this;
}

CColorQuantizer* CColorQuantizer::QuantizeBitmap(HBITMAP bitmap, IProgressStepper* progress) {
  Start(progress, nullptr);
  BITMAP bm{};
  // A missing bitmap or a refused size returns with the result still empty.
  if (!bitmap || GetObject(bitmap, sizeof bm, &bm) == 0 || !IsPictureSizeAllowed(bm.bmWidth, bm.bmHeight)) {
    Step();
    return this;
  }
  std::vector<std::uint32_t> pixels;
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD), 0);
  try {
    pixels.assign(static_cast<std::size_t>(bm.bmWidth) * static_cast<std::size_t>(bm.bmHeight), 0);
  } catch (const std::bad_alloc&) {
    Step();
    return this;
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = bm.bmWidth;
  header.biHeight = bm.bmHeight;
  header.biPlanes = 1;
  // With 32 bits a pixel is one word and rows need no padding, so width x height words hold the
  // picture exactly. The positive height asks for the bottom row first, the order the result's
  // header also states.
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  std::memcpy(info.data(), &header, sizeof header);
  HDC screen = GetDC(nullptr);
  const int rows = screen ? GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.data(),
                                      reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS)
                          : 0;
  if (screen) ReleaseDC(nullptr, screen);
  Step();
  if (rows == 0) return this;
  Record(pixels.data(), pixels.size());
  BuildIndexedDib(bm.bmWidth, bm.bmHeight, pixels.data());
  return this;
}

// The caller gets its own block, independent of the quantizer. A movable block has to be locked to
// get an address for the copy.
HGLOBAL CColorQuantizer::CopyDibToGlobal() const {
  if (m_result.empty()) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, m_result.size());
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), m_result.data(), m_result.size());
  GlobalUnlock(block);
  return block;
}
