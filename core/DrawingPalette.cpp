// The default document palette and the nearest-colour lookup.
#include "core/DrawingPalette.h"

namespace {

// Row order is entry order: row i becomes palette entry i, so swapping two rows changes the colour
// behind an index already in use.
constexpr BYTE kBasic[16][3] = {{0, 0, 0},       {255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                {0, 255, 255},   {0, 127, 255}, {255, 0, 255}, {191, 191, 191},
                                {127, 127, 127}, {255, 191, 0}, {255, 127, 0}, {127, 127, 0},
                                {0, 127, 127},   {0, 0, 191},   {127, 0, 127}, {255, 255, 255}};
constexpr BYTE kGreens[8] = {255, 208, 176, 143, 111, 64, 31, 0};
constexpr BYTE kRedsCool[7] = {255, 208, 160, 127, 80, 32, 0};
constexpr BYTE kRedsWarm[7] = {0, 32, 80, 127, 160, 208, 255};
constexpr BYTE kGreys[16] = {0, 15, 31, 47, 63, 79, 95, 111, 127, 143, 160, 175, 191, 207, 223, 239};

// Seven blocks of 16: the block's red, green falling then rising through
// kGreens, and blue low for the first half, high for the second.
void FillBlocks(COLORREF* out, const BYTE (&reds)[7], BYTE blueLow, BYTE blueHigh) {
  for (int block = 0; block < 7; ++block) {
    for (int k = 0; k < 16; ++k) {
      // k = 7 and k = 8 both read kGreens[7], which is 0, so the halves mirror each other and meet
      // without green; k = 15 is back at kGreens[0], 255.
      const BYTE green = k < 8 ? kGreens[k] : kGreens[15 - k];
      out[block * 16 + k] = RGB(reds[block], green, k < 8 ? blueLow : blueHigh);
    }
  }
}

}  // namespace

void LoadDefaultPalette(COLORREF (&table)[PaletteSize]) {
  for (int i = 0; i < 16; ++i) table[i] = RGB(kBasic[i][0], kBasic[i][1], kBasic[i][2]);
  // The parts must tile the table exactly: each FillBlocks call writes 7 * 16 = 112 entries, so
  // the two cover 16 to 127 and 128 to 239, and the greys end at 255.
  FillBlocks(table + 16, kRedsCool, 160, 255);
  FillBlocks(table + 128, kRedsWarm, 0, 80);
  for (int i = 0; i < 16; ++i) table[240 + i] = RGB(kGreys[i], kGreys[i], kGreys[i]);
}

int NearestColorIndex(COLORREF colour, const COLORREF* table, int count) {
  if (table == nullptr) return -1;
  int best = -1;
  long bestDistance = 0;
  for (int i = 0; i < count; ++i) {
    // Squaring drops the sign of the difference, and the largest possible sum, 3 * 255 * 255 =
    // 195075, fits a long.
    const long dr = static_cast<long>(GetRValue(colour)) - GetRValue(table[i]);
    const long dg = static_cast<long>(GetGValue(colour)) - GetGValue(table[i]);
    const long db = static_cast<long>(GetBValue(colour)) - GetBValue(table[i]);
    const long distance = dr * dr + dg * dg + db * db;
    if (distance == 0) return i;
    // best < 0 admits the first entry whatever its distance.
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}
