// Tests of CGifLzwDecoder on hand-packed code streams.
#include "export/raster/GifLzwDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/export/GifTestData.h"

namespace {

// Feeds CGifLzwDecoder code streams packed by hand and checks the pixel lines, the result and the
// count of bad codes. Decode wires the decoder to a byte vector on one side and to a list of lines
// on the other, and most tests compare what this struct collected. The bad-code count starts at
// -1, so a count of 0 can only have come from the decoder.
struct DecodeRun {
  int result = 0;
  int badCodes = -1;
  std::vector<std::vector<BYTE>> lines;
};

DecodeRun Decode(const std::vector<BYTE>& data, int width) {
  DecodeRun run;
  std::size_t pos = 0;
  // Bytes arrive as 0 to 255, so -1 is free to mean the end of the data.
  CGifLzwDecoder decoder([&]() -> int { return pos < data.size() ? data[pos++] : -1; },
                         [&](const BYTE* line, int length) {
                           // The line is copied, so it stays valid after the callback returns.
                           run.lines.emplace_back(line, line + length);
                           return 0;
                         });
  run.result = decoder.Decode(width, &run.badCodes);
  return run;
}

// Code size 2: clear 4, end 5, first free code 6, codes start 3 bits wide.
std::vector<BYTE> Stream(const std::vector<std::pair<int, int>>& codes) { return SubBlocks(2, PackCodes(codes)); }

TEST(GifLzwDecoder, RepeatedClearCodesAreSkippedAndClearThenEndEndsTheImage) {
  // Three clears, the pixels 1 and 2, then clear and end. The 3 packed after the end code must not
  // appear.
  const DecodeRun run = Decode(Stream({{4, 3}, {4, 3}, {4, 3}, {1, 3}, {2, 3}, {4, 3}, {5, 3}, {3, 3}}), 2);
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0], (std::vector<BYTE>{1, 2}));
}

TEST(GifLzwDecoder, CodeEqualToNextFreeCodeRepeatsThePreviousStringWithoutCountingABadCode) {
  // 1, then 6 (not yet defined: "1" + "1"), then 6 again ("1 1" now defined), end.
  const DecodeRun run = Decode(Stream({{4, 3}, {1, 3}, {6, 3}, {6, 3}, {5, 3}}), 5);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.badCodes, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  // The codes give one, two and two pixels, five in all, which fills one line exactly.
  EXPECT_EQ(run.lines[0], (std::vector<BYTE>(5, 1)));
}

TEST(GifLzwDecoder, CodeAboveNextFreeCodeIsCountedAndDecodingGoesOn) {
  const DecodeRun run = Decode(Stream({{4, 3}, {2, 3}, {7, 3}, {5, 3}}), 3);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.badCodes, 1);
  ASSERT_EQ(run.lines.size(), 1u);
  // Code 7 arrives while 6 is the next free one. It is decoded as the previous string plus its
  // first pixel, here 2 2, after the single 2.
  EXPECT_EQ(run.lines[0], (std::vector<BYTE>{2, 2, 2}));
}

TEST(GifLzwDecoder, PixelCountNotAMultipleOfTheWidthEndsWithAShortLine) {
  const DecodeRun run = Decode(LiteralLzw({1, 2, 3, 4, 5}), 2);
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[2], (std::vector<BYTE>{5}));
}

TEST(GifLzwDecoder, CodesWidenAsTheTableFills) {
  // One run of equal pixels as the strings "0", "00", "000", ...: each code
  // is the next free one, and the width grows from 3 bits to 7 on the way.
  std::vector<std::pair<int, int>> codes{{4, 3}, {0, 3}};
  int nextFree = 6;
  int width = 3;
  int emitted = 1;
  for (int length = 2; emitted + length <= 3000; ++length) {
    codes.emplace_back(nextFree, width);
    emitted += length;
    // The width grows as soon as the next free code no longer fits: code 7 still takes 3 bits, and
    // the one after it takes 4. The strings end at length 76, with 2926 pixels.
    if (++nextFree >= (1 << width)) ++width;
  }
  codes.emplace_back(5, width);
  ASSERT_EQ(width, 7);
  const DecodeRun run = Decode(Stream(codes), emitted);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.badCodes, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0], std::vector<BYTE>(static_cast<std::size_t>(emitted), 0));
}

TEST(GifLzwDecoder, ErrorsStopDecoding) {
  struct Case {
    std::string name;
    std::vector<BYTE> data;
    int width;
    int expected;
    bool sinkCalled;
  };
  // With no data the source's own -1 is the result. In the last row 0x0C holds the codes 4 and 1,
  // so one pixel is decoded; it does not fill a line of two, and the sink gets nothing.
  const Case cases[] = {
      {"code size 1", {1, 1, 0, 0}, 4, CGifLzwDecoder::kBadCodeSize, false},
      {"code size 10", {10, 1, 0, 0}, 4, CGifLzwDecoder::kBadCodeSize, false},
      {"no data at all", {}, 4, -1, false},
      {"zero line width", LiteralLzw({1}), 0, CGifLzwDecoder::kOutOfMemory, false},
      // A bad code leaves the entry of code 7 pointing at itself.
      {"prefix chain in a circle", Stream({{4, 3}, {0, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}}), 100,
       CGifLzwDecoder::kCorruptCodes, false},
      // The data ends without an end code: what was decoded is delivered.
      {"truncated data", SubBlocks(2, PackCodes({{4, 3}, {1, 3}, {4, 3}, {2, 3}}), false), 2, 0, true},
      {"terminator inside the codes", {2, 1, 0x0C, 0, 0xFF, 0xFF}, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeRun run = Decode(c.data, c.width);
    EXPECT_EQ(run.result, c.expected);
    EXPECT_EQ(!run.lines.empty(), c.sinkCalled);
  }
}

TEST(GifLzwDecoder, NegativeSinkAnswerStopsDecoding) {
  const std::vector<BYTE> data = LiteralLzw({1, 2, 3, 4, 5, 6});
  std::size_t pos = 0;
  int calls = 0;
  CGifLzwDecoder decoder([&]() -> int { return pos < data.size() ? data[pos++] : -1; },
                         [&](const BYTE*, int) { return ++calls == 2 ? -7 : 0; });
  int bad = 0;
  // The sink's own negative value comes back as the result. Six pixels would make three lines, so
  // two calls show that decoding stopped at once.
  EXPECT_EQ(decoder.Decode(2, &bad), -7);
  EXPECT_EQ(calls, 2);
}

}  // namespace
