// Pictures we write are read by ImageMagick, and pictures ImageMagick
// writes are read by us (skipped when `convert` is not installed). TGA goes
// through Pillow instead: ImageMagick 6 takes the rows of a bottom-up TGA in
// the wrong order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/raster/GifFile.h"
#include "export/raster/PngFile.h"
#include "export/raster/TgaFile.h"
#include "export/raster/TiffFile.h"
#include "tests/export/PictureTestFiles.h"

namespace {

// Exchanges a 13 x 7 pattern with ImageMagick, and with Pillow for TGA, in both directions. The
// pattern is a formula, and the DIBs we write, the PPM the tools start from and the expected
// values all come from it, so no reference pictures are stored. PPM is the go-between: what we
// write is converted to PPM and checked there, and what the tools make from a PPM is read by our
// readers and checked pixel by pixel. Colours are compared as 0xRRGGBB numbers. Each test works in
// a temporary folder that the fixture creates and removes.
constexpr int kWidth = 13;
// The odd width of 13 means that DIB rows are padded at each depth used here: 39 bytes to 40 at 24
// bits, 13 to 16 at 8 bits and 7 to 8 at 4 bits.
constexpr int kHeight = 7;

// Eight colours in a pattern that is not symmetric in either direction.
std::uint32_t PatternIndex(int x, int y) { return static_cast<std::uint32_t>((x * 3 + y * 5 + x * y) % 8); }

// Written as 0xRRGGBB. Pure red and pure blue are both present, so exchanged channels cannot go
// unnoticed.
const std::uint32_t kColours[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808000, 0x20A0C0, 0x7F7F7F};

// For example (2, 1) gives 6 + 5 + 2 = 13, modulo 8 is 5, so the colour is 0x808000.
std::uint32_t PatternColour(int x, int y) { return kColours[PatternIndex(x, y)]; }

std::vector<RGBQUAD> PatternTable() {
  std::vector<RGBQUAD> table;
  // RGBQUAD starts with blue, so the lowest byte goes first: 0x20A0C0 becomes C0, A0, 20.
  for (std::uint32_t c : kColours) table.push_back(RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0});
  return table;
}

class PictureInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    char folder[] = "/tmp/interopXXXXXX";
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable array.
    // m_folder is set only after success.
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_folder = folder;
  }
  void TearDown() override {
    // The folder name is empty after a skipped or failed SetUp, and then there is nothing to
    // remove. Setting KEEP_INTEROP in the environment keeps the pictures for inspection.
    if (!m_folder.empty() && !std::getenv("KEEP_INTEROP")) std::system(("rm -rf '" + m_folder + "'").c_str());
  }

  std::string Path(const std::string& name) const { return m_folder + "/" + name; }

  bool Convert(const std::string& options, const std::string& from, const std::string& to) const {
    // ReadPpm accepts only a maximum value of 255, so PPM output is forced to 8 bits even when the
    // input has 16.
    const std::string depth = to.ends_with(".ppm") ? " -depth 8" : "";
    const std::string command =
        "convert " + options + " '" + Path(from) + "'" + depth + " '" + Path(to) + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  // Asks the same interpreter that PillowConvert runs, so a Pillow installed for another Python
  // does not count.
  static bool HasPillow() { return std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0; }

  // Opens from with Pillow and saves it as to, with the given save arguments.
  bool PillowConvert(const std::string& from, const std::string& to, const std::string& saveArguments = "") const {
    // saveArguments is pasted straight after the second argument of save, so it must be empty or
    // begin with a comma. Its single quotes survive because the script stands in double quotes.
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                "Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2]" +
                                saveArguments + ")\" '" + Path(from) + "' '" + Path(to) + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  // The colours of a binary PPM file, top row first; empty when unreadable.
  std::vector<std::uint32_t> ReadPpm(const std::string& name, int* width, int* height) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> *width >> *height >> maxValue;
    // Takes the single whitespace byte that ends the header. Formatted input from here on would
    // swallow pixel bytes that look like spaces.
    in.get();
    // A file that did not open leaves magic empty and also ends here.
    if (magic != "P6" || maxValue != 255) return {};
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < *width * *height; ++i) {
      // Each declarator is finished before the next begins, so the bytes are read in the order
      // red, green, blue. A short file fails the check below and gives an empty result, not a
      // partial picture.
      const int r = in.get(), g = in.get(), b = in.get();
      if (!in) return {};
      pixels.push_back(static_cast<std::uint32_t>((r << 16) | (g << 8) | b));
    }
    return pixels;
  }

  void WritePatternPpm(const std::string& name) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t c = PatternColour(x, y);
        out.put(static_cast<char>(c >> 16)).put(static_cast<char>(c >> 8)).put(static_cast<char>(c));
      }
    }
  }

  // The fatal checks leave only this helper; the calling test carries on with its next case.
  void ExpectPatternPpm(const std::string& name) const {
    int width = 0;
    int height = 0;
    const std::vector<std::uint32_t> pixels = ReadPpm(name, &width, &height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    // ReadPpm sets the size even when the pixels are cut short, so this must hold before the loop
    // indexes them.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(pixels[static_cast<std::size_t>(y * kWidth + x)], PatternColour(x, y)) << x << "," << y;
      }
    }
  }

  static void ExpectPatternDib(const void* dib) {
    ASSERT_EQ(DibWidth(dib), kWidth);
    ASSERT_EQ(DibHeight(dib), kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) ASSERT_EQ(DibPixel(dib, x, y), PatternColour(x, y)) << x << "," << y;
    }
  }

  std::string m_folder;
};

TEST_F(PictureInterop, ImageMagickReadsWhatWeWrite) {
  // The holders must outlive the case table, which stores only the handles obtained from Get.
  CDibHolder trueColour(MakeDib(kWidth, kHeight, 24, {}, PatternColour));
  CDibHolder paletted(MakeDib(kWidth, kHeight, 8, PatternTable(), PatternIndex));
  CDibHolder fourBit(MakeDib(kWidth, kHeight, 4, PatternTable(), PatternIndex));
  struct Case {
    std::string name;
    bool (*write)(HGLOBAL, const char*);
    HGLOBAL dib;
  };
  const Case cases[] = {
      {"a.png", WritePngFile, trueColour.Get()}, {"b.png", WritePngFile, paletted.Get()},
      {"c.png", WritePngFile, fourBit.Get()},    {"a.tif", WriteTiffFile, trueColour.Get()},
      {"b.tif", WriteTiffFile, paletted.Get()},  {"c.tif", WriteTiffFile, fourBit.Get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.write(c.dib, Path(c.name).c_str()));
    // The extension is appended, not replaced, so a.png and a.tif get separate PPM files.
    ASSERT_TRUE(Convert("", c.name, c.name + ".ppm"));
    ExpectPatternPpm(c.name + ".ppm");
  }

  if (HasPillow()) {
    ASSERT_TRUE(WriteTgaFile(trueColour.Get(), Path("a.tga").c_str()));
    ASSERT_TRUE(PillowConvert("a.tga", "a.tga.ppm"));
    ExpectPatternPpm("a.tga.ppm");
  }

  std::vector<PALETTEENTRY> palette;
  // PALETTEENTRY starts with red, the reverse of the RGBQUAD order in PatternTable.
  for (std::uint32_t c : kColours) palette.push_back({static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0});
  const void* bits = paletted.Bits();
  // The source refers to the DIB's bits and the palette's storage, so both stay alive until the
  // file is written. The stride is passed because rows are padded from 13 to 16 bytes.
  CGifSource source{kWidth, kHeight, 8, DibBits(bits), DibStride(bits), palette.data(), 8};
  ASSERT_EQ(WriteGifFile(Path("d.gif").c_str(), source), GifWriteResult::ok);
  ASSERT_TRUE(Convert("", "d.gif", "d.gif.ppm"));
  ExpectPatternPpm("d.gif.ppm");
}

TEST_F(PictureInterop, WeReadWhatImageMagickWrites) {
  WritePatternPpm("pattern.ppm");
  struct Case {
    std::string name;
    std::string options;
    HGLOBAL (*read)(const char*);
  };
  // The 16-bit PNG must come back as the same 8-bit colours: widening repeats the byte, 0x20 to
  // 0x2020, so no precision is lost.
  const Case cases[] = {
      {"a.png", "", ReadPngFile},
      {"b.png", "-type palette", ReadPngFile},
      {"c.png", "-interlace PNG", ReadPngFile},
      {"d.png", "-depth 16", ReadPngFile},
      {"a.tif", "-compress LZW", ReadTiffFile},
      {"b.tif", "-type palette", ReadTiffFile},
      {"c.tif", "-compress Zip", ReadTiffFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.options);
    ASSERT_TRUE(Convert(c.options, "pattern.ppm", c.name));
    CDibHolder dib(c.read(Path(c.name).c_str()));
    ASSERT_TRUE(dib);
    ExpectPatternDib(dib.Bits());
  }

  if (HasPillow()) {
    // The second pass has Pillow write the same picture run-length coded.
    for (const std::string arguments : {"", ", compression='tga_rle'"}) {
      SCOPED_TRACE("tga " + arguments);
      ASSERT_TRUE(PillowConvert("pattern.ppm", "a.tga", arguments));
      CDibHolder dib(ReadTgaFile(Path("a.tga").c_str()));
      ASSERT_TRUE(dib);
      ExpectPatternDib(dib.Bits());
    }
  }

  for (const std::string options : {"", "-interlace GIF"}) {
    SCOPED_TRACE("gif " + options);
    ASSERT_TRUE(Convert(options, "pattern.ppm", "a.gif"));
    CGifPicture picture;
    ASSERT_EQ(ReadGifFile(Path("a.gif").c_str(), picture), 1);
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Pixels are palette indexes, top row first and without padding. For the interlaced file
        // this loop also shows that the rows, stored in passes, were put back in order.
        const BYTE i = picture.pixels[static_cast<std::size_t>(y * kWidth + x)];
        const std::uint32_t colour = (picture.red[i] << 16) | (picture.green[i] << 8) | picture.blue[i];
        ASSERT_EQ(colour, PatternColour(x, y)) << x << "," << y;
      }
    }
  }
}

}  // namespace
