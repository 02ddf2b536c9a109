// Tests of the GIF reader and writer.
#include "export/raster/GifFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/export/GifTestData.h"
#include "tests/export/PictureTestFiles.h"

namespace {

// Checks the GIF reader on streams assembled in memory and the writer by exact bytes, by reading
// its output back and by its error results. Reader tests join a header, descriptors and LZW data,
// then pass the bytes through this helper, which returns ReadGif's result: 1 once the file is
// recognised, 0 otherwise. Writer tests build a bitmap, describe it with SourceOf and write it to
// memory or to a named file. A result of 1 does not promise a picture, so tests also look at the
// width and the pixels.
int Read(const std::vector<BYTE>& bytes, CGifPicture& picture) {
  CBytesFile file(bytes);
  return ReadGif(file, picture);
}

// A GIF ends with this byte. Some streams below leave it out, and the reader still returns 1 for
// them.
std::vector<BYTE> Trailer() { return {';'}; }

// A 16 x 16 interlaced picture whose k-th decoded line holds k.
std::vector<BYTE> InterlacedGif(int height) {
  std::vector<BYTE> gif = GifHeader(4, height, 8);
  // Flag 0x40 marks the image as interlaced; the high bit is clear, so there is no local table and
  // the global one applies.
  Append(gif, ImageDescriptor(4, height, 0x40));
  std::vector<BYTE> pixels;
  // A line holds its own number in file order, so the value found in a row tells which stored line
  // landed there.
  for (int line = 0; line < height; ++line) pixels.insert(pixels.end(), 4, static_cast<BYTE>(line));
  Append(gif, LiteralLzw(pixels));
  Append(gif, Trailer());
  return gif;
}

TEST(GifRead, InterlacedRowsArriveInPassOrder) {
  CGifPicture picture;
  ASSERT_EQ(Read(InterlacedGif(16), picture), 1);
  ASSERT_EQ(picture.width, 4);
  ASSERT_EQ(picture.height, 16);
  const int order[16] = {0, 8, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15};
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(picture.pixels[static_cast<std::size_t>(order[line]) * 4], line) << "row " << order[line];
  }
  EXPECT_EQ(picture.paletteCount, 256);
  // Without a graphic control extension there is no transparent entry, which is told as -1.
  EXPECT_EQ(picture.transparentIndex, -1);
}

TEST(GifRead, InterlacedPicturesOfFewRowsSkipEmptyPasses) {
  // Heights below 8 leave some passes without rows.
  for (int height : {1, 2, 3, 5}) {
    SCOPED_TRACE(height);
    CGifPicture picture;
    ASSERT_EQ(Read(InterlacedGif(height), picture), 1);
    std::vector<int> rowOfLine;
    for (int pass : {0, 1, 2, 3}) {
      const int start[4] = {0, 4, 2, 1};
      const int step[4] = {8, 8, 4, 2};
      // A pass whose start lies at or below the bottom edge adds nothing. Height 5 gives the rows
      // 0, 4, 2, 1, 3; height 2 gives 0 and 1, with two passes empty.
      for (int row = start[pass]; row < height; row += step[pass]) rowOfLine.push_back(row);
    }
    for (int line = 0; line < height; ++line) {
      EXPECT_EQ(picture.pixels[static_cast<std::size_t>(rowOfLine[static_cast<std::size_t>(line)]) * 4], line);
    }
  }
}

TEST(GifRead, TransparentIndexMakesA256EntryPaletteWithBlackAndWhite) {
  std::vector<BYTE> gif = GifHeader(2, 1, 2);  // entries 0, 85, 170, 255
  // A graphic control extension: four data bytes with the transparency flag set, no delay and
  // index 2 as the transparent entry, then the terminator.
  Append(gif, {0x21, 0xF9, 4, 0x01, 0, 0, 2, 0});
  Append(gif, ImageDescriptor(2, 1, 0));
  Append(gif, LiteralLzw({2, 1}, 2));
  Append(gif, Trailer());
  CGifPicture picture;
  ASSERT_EQ(Read(gif, picture), 1);
  EXPECT_EQ(picture.transparentIndex, 2);
  EXPECT_EQ(picture.paletteCount, 256);
  // Entry 2 was grey 170 in the file and is turned black. The OR of the three channels is 0 only
  // if all of them are.
  EXPECT_EQ(picture.red[2] | picture.green[2] | picture.blue[2], 0);
  EXPECT_EQ(picture.red[1], 85);
  EXPECT_EQ(picture.red[3], 255);
  // Entry 200 lies beyond the four entries of the file and is filled with white. The AND is 255
  // only if all three channels are.
  EXPECT_EQ(picture.red[200] & picture.green[200] & picture.blue[200], 255);
  EXPECT_EQ(picture.pixels, (std::vector<BYTE>{2, 1}));
}

TEST(GifRead, TransparentOnlyWhiteOfAFullTableLeavesAnotherEntryWhite) {
  std::vector<BYTE> gif = GifHeader(1, 1, 8);  // entry 255 is the only white
  Append(gif, {0x21, 0xF9, 4, 0x01, 0, 0, 255, 0});
  Append(gif, ImageDescriptor(1, 1, 0));
  Append(gif, LiteralLzw({255}));
  CGifPicture picture;
  ASSERT_EQ(Read(gif, picture), 1);
  EXPECT_EQ(picture.red[255], 0);
  // Blackening entry 255 would leave the table without white, so entry 254, grey 254 in the file,
  // is raised to full white.
  EXPECT_EQ(picture.red[254] & picture.green[254] & picture.blue[254], 255);
}

TEST(GifRead, LastImageOfTheFileRemainsAndBlocksAfterAnImageAreFound) {
  std::vector<BYTE> gif = GifHeader(3, 2, 1);
  Append(gif, ImageDescriptor(3, 2, 0));
  // One bit would do for a two-entry table, but 2 is the smallest code size GIF allows.
  Append(gif, LiteralLzw({1, 1, 1, 1, 1, 1}, 2));
  Append(gif, {0x21, 0xFE, 3, 'h', 'i', '!', 0});  // a comment between the images
  Append(gif, ImageDescriptor(2, 1, 0x80));         // with a local table of 2 entries
  Append(gif, {10, 20, 30, 40, 50, 60});
  Append(gif, LiteralLzw({1, 0}, 2));
  Append(gif, Trailer());
  CGifPicture picture;
  ASSERT_EQ(Read(gif, picture), 1);
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.height, 1);
  EXPECT_EQ(picture.pixels, (std::vector<BYTE>{1, 0}));
  // Palette and size come from the second image. Its local table has red 40 in entry 1, where the
  // global table would give 255.
  EXPECT_EQ(picture.paletteCount, 2);
  EXPECT_EQ(picture.red[1], 40);
}

TEST(GifRead, MalformedFilesStopCleanly) {
  std::vector<BYTE> truncatedInterlaced = InterlacedGif(16);
  // The cut takes the trailer, the terminator and 58 of the 146 code bytes. Enough codes remain
  // for nine full lines, so the picture keeps its size.
  truncatedInterlaced.resize(truncatedInterlaced.size() - 60);
  std::vector<BYTE> zeroWidth = GifHeader(0, 4, 1);
  Append(zeroWidth, ImageDescriptor(0, 4, 0));
  Append(zeroWidth, LiteralLzw({1, 1}, 2));
  std::vector<BYTE> huge = GifHeader(2, 2, 1);
  Append(huge, ImageDescriptor(20000, 20000, 0));
  Append(huge, LiteralLzw({1}, 2));
  std::vector<BYTE> tinyButHuge = GifHeader(2, 2, 1);
  // This asks for 67,108,864 pixels with a handful of data bytes. The expected width of 0 shows
  // that the declared size alone does not produce a picture.
  Append(tinyButHuge, ImageDescriptor(8192, 8192, 0));
  Append(tinyButHuge, LiteralLzw({1}, 2));
  std::vector<BYTE> shortTable = GifHeader(2, 2, 8);
  // The first 13 bytes are the signature and screen descriptor, so 100 of the 768 table bytes
  // remain.
  shortTable.resize(13 + 100);
  std::vector<BYTE> shortLocalTable = GifHeader(2, 2, 0);
  // Flags 0x87 announce a local table of 256 entries, and the stream ends right there.
  Append(shortLocalTable, ImageDescriptor(2, 2, 0x87));
  std::vector<BYTE> tooManyPixels = GifHeader(2, 1, 1);
  Append(tooManyPixels, ImageDescriptor(2, 1, 0));
  Append(tooManyPixels, LiteralLzw({1, 1, 1, 1, 1, 1, 1}, 2));
  std::vector<BYTE> endlessExtension = GifHeader(2, 2, 1);
  // The sub-block claims 200 bytes and two follow.
  Append(endlessExtension, {0x21, 0x01, 200, 1, 2});

  struct Case {
    std::string name;
    std::vector<BYTE> bytes;
    // The result is 0 only in the rows whose signature or screen descriptor cannot be read. Damage
    // after that gives 1, and the width then tells whether a picture came out.
    int result;
    int width;
  };
  const Case cases[] = {
      {"not a GIF", {'G', 'I', 'F', '7', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, 0, 0},
      {"empty", {}, 0, 0},
      {"short screen descriptor", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, 0, 0},
      {"truncated interlaced image", truncatedInterlaced, 1, 4},
      {"zero width", zeroWidth, 1, 0},
      {"larger than the picture limits", huge, 1, 0},
      {"largest picture from a few bytes", tinyButHuge, 1, 0},
      {"short global table", shortTable, 1, 0},
      {"short local table", shortLocalTable, 1, 0},
      {"more pixels than the picture", tooManyPixels, 1, 2},
      {"extension running past the end", endlessExtension, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGifPicture picture;
    EXPECT_EQ(Read(c.bytes, picture), c.result);
    EXPECT_EQ(picture.width, c.width);
    // The pixel buffer matches the reported size in failed cases too: width 0 goes with an empty
    // buffer.
    EXPECT_EQ(picture.pixels.size(), static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  }
}

// Describes a bitmap for the writer without copying its palette: the source keeps a pointer into
// the vector, so the vector must outlive it and must not grow meanwhile. The bitmap has to stay
// alive for the same time.
CGifSource SourceOf(const void* dib, const std::vector<PALETTEENTRY>& palette) {
  CGifSource source;
  source.width = DibWidth(dib);
  source.height = DibHeight(dib);
  source.bitCount = DibBitCount(dib);
  source.bits = DibBits(dib);
  source.stride = DibStride(dib);
  source.palette = palette.data();
  source.paletteCount = static_cast<int>(palette.size());
  return source;
}

TEST(GifWrite, TwoByTwoOfIndexZeroIsOnePacketOfNineBitCodes) {
  CDibHolder dib(MakeDib(2, 2, 8, {}, [](int, int) { return 0u; }));
  const std::vector<PALETTEENTRY> palette{{1, 2, 3, 0}};
  CMemFile file;
  ASSERT_EQ(WriteGif(file, SourceOf(dib.Bits(), palette)), GifWriteResult::ok);
  const std::vector<BYTE> bytes = FileBytes(file);
  // Signature and screen descriptor 13, table 768, image descriptor 10, code size 1, one sub-block
  // of a length byte and six data bytes, terminator 1, trailer 1: 801 bytes.
  ASSERT_EQ(bytes.size(), 13u + 768 + 10 + 1 + 7 + 1 + 1);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
  // The high bit announces a global table and the low three bits, 7, give it 2^8 = 256 entries.
  EXPECT_EQ(bytes[10], 0xE7);
  // The palette has one colour, but the table is written in full, with zeros after it.
  EXPECT_EQ((std::vector<BYTE>(bytes.begin() + 13, bytes.begin() + 19)), (std::vector<BYTE>{1, 2, 3, 0, 0, 0}));
  // Clear 256, 0, the string "00" as 258, 0, end 257.
  const std::vector<BYTE> data(bytes.begin() + 13 + 768 + 10, bytes.end());
  // Five codes of 9 bits make 45 bits and so six bytes, lowest bit first. Code 258 starts at bit
  // 18 and sets bits 19 and 26, which gives the bytes 0x08 and 0x04.
  EXPECT_EQ(data, (std::vector<BYTE>{8, 6, 0x00, 0x01, 0x08, 0x04, 0x10, 0x10, 0, ';'}));
}

TEST(GifWrite, RoundTripKeepsPixelsAndPaletteAcrossTableResets) {
  // Enough distinct strings to fill the table several times over.
  const int width = 301;
  const int height = 157;
  std::vector<PALETTEENTRY> palette;
  for (int i = 0; i < 256; ++i) palette.push_back({static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0});
  CDibHolder dib(MakeDib(width, height, 8, {}, [](int x, int y) {
    return static_cast<std::uint32_t>((x * 7 + y * 13 + (x * y) % 11) % 256);
  }));
  CMemFile file;
  ASSERT_EQ(WriteGif(file, SourceOf(dib.Bits(), palette)), GifWriteResult::ok);
  CBytesFile written(FileBytes(file));
  CGifPicture picture;
  ASSERT_EQ(ReadGif(written, picture), 1);
  ASSERT_EQ(picture.width, width);
  ASSERT_EQ(picture.height, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ASSERT_EQ(picture.pixels[static_cast<std::size_t>(y) * width + x], (x * 7 + y * 13 + (x * y) % 11) % 256)
          << x << "," << y;
    }
  }
  EXPECT_EQ(picture.paletteCount, 256);
  EXPECT_EQ(picture.green[10], 245);
}

TEST(GifWrite, FourBitPicturesAreUnpackedToOneIndexPerPixel) {
  // Values run from 0 to 14 and fit in four bits. With five pixels a row ends in the middle of a
  // byte, so the unused half must not appear as a pixel.
  CDibHolder dib(MakeDib(5, 3, 4, {}, [](int x, int y) { return static_cast<std::uint32_t>(x + 5 * y); }));
  const std::vector<PALETTEENTRY> palette(16, PALETTEENTRY{9, 9, 9, 0});
  CMemFile file;
  ASSERT_EQ(WriteGif(file, SourceOf(dib.Bits(), palette)), GifWriteResult::ok);
  CBytesFile written(FileBytes(file));
  CGifPicture picture;
  ASSERT_EQ(ReadGif(written, picture), 1);
  ASSERT_EQ(picture.pixels.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(picture.pixels[static_cast<std::size_t>(i)], i);
}

TEST(GifWrite, FailuresAreReported) {
  CDibHolder dib(MakeDib(4, 4, 8, {}, [](int x, int) { return static_cast<std::uint32_t>(x); }));
  CDibHolder trueColor(MakeDib(4, 4, 24, {}, [](int, int) { return 0u; }));
  const std::vector<PALETTEENTRY> palette(4);
  CFailingFile full(100);
  EXPECT_EQ(WriteGif(full, SourceOf(dib.Bits(), palette)), GifWriteResult::writeError);
  CMemFile file;
  EXPECT_EQ(WriteGif(file, SourceOf(trueColor.Bits(), palette)), GifWriteResult::notEightBit);
  // A source in which nothing was filled in is refused before the bit count matters.
  CGifSource empty;
  EXPECT_EQ(WriteGif(file, empty), GifWriteResult::badPicture);
  EXPECT_EQ(WriteGifFile("/nonexistent-folder/x.gif", SourceOf(dib.Bits(), palette)), GifWriteResult::cannotOpen);
}

TEST(GifWrite, NamedFileIsWrittenAndReadBack) {
  char folder[] = "/tmp/gifXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string name = std::string(folder) + "/a.gif";
  CDibHolder dib(MakeDib(3, 2, 8, {}, [](int x, int y) { return static_cast<std::uint32_t>(x + 3 * y); }));
  const std::vector<PALETTEENTRY> palette(6, PALETTEENTRY{7, 8, 9, 0});
  ASSERT_EQ(WriteGifFile(name.c_str(), SourceOf(dib.Bits(), palette)), GifWriteResult::ok);
  CGifPicture picture;
  EXPECT_EQ(ReadGifFile(name.c_str(), picture), 1);
  EXPECT_EQ(picture.pixels, (std::vector<BYTE>{0, 1, 2, 3, 4, 5}));
  // A file that cannot be opened gives 0, the same answer as one that is not a GIF.
  EXPECT_EQ(ReadGifFile((std::string(folder) + "/missing.gif").c_str(), picture), 0);
  // The file has to go first, because rmdir removes only an empty folder.
  std::remove(name.c_str());
  rmdir(folder);
}

}  // namespace
