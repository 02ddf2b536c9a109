// CColorQuantizer: reduces a true-colour picture to at most 256 colours by
// median cut, giving an 8-bit DIB.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/GlobalMemory.h"
#include "platform/base/IProgressStepper.h"
#include "platform/gdi/GdiTypes.h"

// One object per picture. The result DIB has a 40-byte header, one RGBQUAD
// per colour (biClrUsed of them) and then one index byte per pixel in the
// source's pixel order, rows NOT padded. It belongs to the quantizer.
class CColorQuantizer {
 public:
  CColorQuantizer();

  // Reads the bitmap as 32-bit pixels (bottom row first) and quantizes
  // them. Steps the progress five times when one is given.
  CColorQuantizer* QuantizeBitmap(HBITMAP bitmap, IProgressStepper* progress);
  // pixels: width x height words, blue in bits 0-7, green 8-15, red 16-23.
  // A preferred colour (a COLORREF) that lies in a colour box becomes that
  // box's palette entry exactly.
  CColorQuantizer* QuantizePixels(const std::uint32_t* pixels, int width, int height, IProgressStepper* progress,
                                  const COLORREF* preferred);
  // A new movable block with a copy of the result, or null when there is no
  // result or no memory.
  HGLOBAL CopyDibToGlobal() const;

  // Empty when the picture was refused (a size outside the limits).
  const std::vector<BYTE>& GetResult() const { return m_result; }
  std::size_t GetResultSize() const { return m_result.size(); }
  int GetBoxCount() const { return m_boxCount; }
  int GetColorCount() const { return m_colorCount; }

 private:
  struct Box {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
  };
  struct Range {
    int low;
    int high;
  };
  enum Channel { kBlue = 0, kGreen = 1, kRed = 2 };

  void Start(IProgressStepper* progress, const COLORREF* preferred);
  void Step();
  void Record(const std::uint32_t* pixels, std::size_t count);
  void AddColor(std::uint32_t color);
  bool IsPresent(int blue, int green, int red) const;
  bool PlaneHasColor(Channel channel, int position, const Range ranges[3]) const;
  void SplitBox(Range blue, Range green, Range red, int depth);
  static int MedianIndex(const std::vector<int>& positions);
  void BuildIndexedDib(int width, int height, const std::uint32_t* pixels);

  std::vector<BYTE> m_cube;  // one bit per 24-bit colour
  std::array<Box, 256> m_boxes{};
  int m_boxCount = 0;
  std::vector<BYTE> m_result;
  int m_colorCount = 0;
  IProgressStepper* m_progress = nullptr;
  const COLORREF* m_preferred = nullptr;
  std::array<std::array<bool, 256>, 3> m_present{};
  std::array<std::array<int, 256>, 3> m_lists{};
  std::array<int, 3> m_listLengths{};
};
