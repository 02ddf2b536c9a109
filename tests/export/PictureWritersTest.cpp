// The document's picture writers: every format and depth read back by an
// independent reader, the JPEG rows and the EMF header, and the failures
// that must end in one message naming the file and no file at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/raster/CColorQuantizer.h"
#include "export/raster/GifFile.h"
#include "export/raster/JpegFiles.h"
#include "tests/export/PictureExportSupport.h"
#include "tests/support/ExternalTools.h"

namespace {

using picture_export::PictureExportFixture;

std::uint32_t ReadLe32(const std::vector<unsigned char>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

class PictureWritersTest : public PictureExportFixture {
 protected:
  void SetUp() override {
    PictureExportFixture::SetUp();
    if (HasFatalFailure()) return;
    // A box 200 x 100 with its pin at (500, 400), filled with a colour no
    // 16-colour table holds: the picture is 81 x 41 pixels.
    CShapeObject* box = AddBox(500, 400, 200, 100);
    box->SetFillForegnd(100);
    box->RefreshGeometry();
    AskForObjects(m_request, 1);
  }

  CPictureExportRequest m_request;
};

TEST_F(PictureWritersTest, EveryFormatAndDepthReadsBack) {
  using Writer = std::function<BOOL(CPlexarDoc&, const CString&, CPictureExportRequest&)>;
  const Writer bmp = [](CPlexarDoc& d, const CString& p, CPictureExportRequest& r) { return d.ExportBmp(p, &r); };
  const Writer png = [](CPlexarDoc& d, const CString& p, CPictureExportRequest& r) { return d.ExportPng(p, &r); };
  const Writer tiff = [](CPlexarDoc& d, const CString& p, CPictureExportRequest& r) { return d.ExportTiff(p, &r); };
  const Writer tga = [](CPlexarDoc& d, const CString& p, CPictureExportRequest& r) { return d.ExportTga(p, &r); };
  const Writer jpeg = [](CPlexarDoc& d, const CString& p, CPictureExportRequest& r) {
    return d.ExportJpeg(p, &r, 90);
  };
  const Writer gif = [](CPlexarDoc& d, const CString& p, CPictureExportRequest& r) {
    return d.ExportGif(p, &r, nullptr, nullptr);
  };
  const struct {
    const char* name;
    WORD bits;
    Writer write;
    const char* format;  // ImageMagick's name of it
    int depth;           // bits per pixel the file's own header gives, 0: not checked
  } cases[] = {
      {"a1.bmp", 1, bmp, "BMP", 1},    {"a4.bmp", 4, bmp, "BMP", 4},     {"a8.bmp", 8, bmp, "BMP", 8},
      {"a24.bmp", 24, bmp, "BMP", 24}, {"a1.png", 1, png, "PNG", 1},     {"a4.png", 4, png, "PNG", 4},
      {"a8.png", 8, png, "PNG", 8},    {"a24.png", 24, png, "PNG", 24},  {"a24.tif", 24, tiff, "TIFF", 0},
      {"a8.tif", 8, tiff, "TIFF", 0},  {"a.jpg", 24, jpeg, "JPEG", 0},   {"a.gif", 24, gif, "GIF", 0},
      {"a8.tga", 8, tga, "TGA", 24},
  };
  const bool haveIdentify = externaltools::Have("identify");
  const bool havePngcheck = externaltools::Have("pngcheck");
  for (const auto& c : cases) {
    const std::string path = PathOf(c.name);
    m_request.m_BitCount = c.bits;
    ASSERT_TRUE(c.write(*m_document, path.c_str(), m_request)) << c.name;
    const std::vector<unsigned char> bytes = ReadAll(path);
    ASSERT_FALSE(bytes.empty()) << c.name;
    if (c.depth != 0 && std::string(c.format) == "BMP") {
      EXPECT_EQ(bytes[28], c.depth) << c.name;
    } else if (c.depth != 0 && std::string(c.format) == "PNG") {
      // IHDR: bit depth, then colour type (2 RGB; a palette or, for a
      // black and white table, grey below 24 bits).
      EXPECT_EQ(c.depth == 24 ? 8 : c.depth, bytes[24]) << c.name;
      EXPECT_EQ(c.depth == 24, bytes[25] == 2) << c.name;
    } else if (std::string(c.format) == "TGA") {
      EXPECT_EQ(bytes[16], 24) << "a TGA is always 24 bits";
    }
    if (haveIdentify) {
      int status = 0;
      const std::string seen = externaltools::Run(
          "identify -format '%m %w %h' " + externaltools::Quote(path) + " 2>/dev/null", &status);
      EXPECT_EQ(status, 0) << c.name;
      // ImageMagick names versions of some formats ("BMP3").
      EXPECT_EQ(seen.rfind(c.format, 0), 0u) << c.name << ": " << seen;
      EXPECT_NE(seen.find(" 81 41"), std::string::npos) << c.name << ": " << seen;
    }
    if (havePngcheck && std::string(c.format) == "PNG") {
      int status = 0;
      externaltools::Run("pngcheck -q " + externaltools::Quote(path) + " >/dev/null 2>&1", &status);
      EXPECT_EQ(status, 0) << c.name;
    }
  }
  EXPECT_TRUE(m_prompt.texts.empty());
}

TEST_F(PictureWritersTest, AJpegThreePixelsWideReadsItsPaddedRowsInOrder) {
  // A page of 300 x 200 fitted to 3 x 2 pixels, a white top row over a
  // bottom row that a box in the page's lower-left corner blackens in part:
  // DIB rows are 12 bytes for 9 of pixels, and a row read at the wrong
  // stride would bring black padding and bottom pixels into the top row.
  m_document->m_Drawing.PageWidth = 300;
  m_document->m_Drawing.PageHeight = 200;
  AddBox(50, 150, 100, 100)->RefreshGeometry();
  m_request.m_Mode = 0;
  m_request.m_OriginalSize = 0;
  m_request.m_Width = 3;
  m_request.m_Height = 2;
  m_request.m_Background = RGB(255, 255, 255);
  CRenderedBits bits;
  std::unique_ptr<CBitmap> reference(m_document->RenderMapToBitmap(&m_request, &bits));
  ASSERT_NE(reference, nullptr);
  ASSERT_NE(bits.m_pBits, nullptr);
  ASSERT_TRUE(m_document->ExportJpeg(PathOf("narrow.jpg").c_str(), &m_request, 100));
  const std::vector<unsigned char> file = ReadAll(PathOf("narrow.jpg"));
  int width = 0;
  int height = 0;
  std::vector<BYTE> decoded;
  ASSERT_TRUE(DecodeJpeg(
      file.data(), file.size(),
      [&](int w, int h, int) {
        width = w;
        height = h;
        decoded.resize(static_cast<std::size_t>(w) * h * 3);
        return true;
      },
      [&](int row) { return decoded.data() + static_cast<std::size_t>(row) * width * 3; }));
  ASSERT_EQ(width, 3);
  ASSERT_EQ(height, 2);
  // Each decoded pixel's brightness is near the rendered one's (the
  // section is bottom-up; colour is subsampled, brightness is not).
  const auto* words = static_cast<const std::uint32_t*>(bits.m_pBits);
  const auto luma = [](int red, int green, int blue) { return 0.299 * red + 0.587 * green + 0.114 * blue; };
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const std::uint32_t word = words[(1 - y) * 3 + x];
      const BYTE* rgb = decoded.data() + (y * 3 + x) * 3;
      EXPECT_NEAR(luma(rgb[0], rgb[1], rgb[2]),
                  luma((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF), 24)
          << x << "," << y;
    }
  }
}

TEST_F(PictureWritersTest, AGifPaletteHoldsTheQuantizersColours) {
  CRenderedBits bits;
  std::unique_ptr<CBitmap> reference(m_document->RenderMapToBitmap(&m_request, &bits));
  ASSERT_NE(bits.m_pBits, nullptr);
  CColorQuantizer quantizer;
  quantizer.QuantizePixels(static_cast<const std::uint32_t*>(bits.m_pBits), bits.m_Width, bits.m_Height, nullptr,
                           nullptr);
  ASSERT_TRUE(m_document->ExportGif(PathOf("map.gif").c_str(), &m_request, nullptr, nullptr));
  const std::vector<unsigned char> file = ReadAll(PathOf("map.gif"));
  ASSERT_GE(file.size(), 13u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
  // The global table holds 2^(n+1) entries, the smallest power that takes
  // every colour the quantizer kept.
  // The global table starts with the quantizer's colours, in its order.
  ASSERT_NE(file[10] & 0x80, 0);
  const int entries = 2 << (file[10] & 7);
  const std::vector<BYTE>& dib = quantizer.GetResult();
  const int colours = static_cast<int>(ReadLe32(std::vector<unsigned char>(dib.begin(), dib.begin() + 40), 32));
  ASSERT_GT(colours, 1);
  ASSERT_GE(entries, colours);
  ASSERT_GE(file.size(), 13u + 3u * entries);
  for (int i = 0; i < colours; ++i) {
    EXPECT_EQ(file[13 + i * 3], dib[40 + i * 4 + 2]) << i;
    EXPECT_EQ(file[13 + i * 3 + 1], dib[40 + i * 4 + 1]) << i;
    EXPECT_EQ(file[13 + i * 3 + 2], dib[40 + i * 4]) << i;
  }
}

// A map of more colours than a GIF can hold: five gradient boxes of
// different colour pairs, 64 bands each. The file holds the median cut's
// colours (at most 256) and gives every pixel the colour the cut chose for
// it; no index points past the table.
TEST_F(PictureWritersTest, AGifOfAMapWithMoreThan256ColoursHoldsTheMedianCutOfEveryPixel) {
  const BYTE pairs[5][2] = {{2, 5}, {3, 6}, {4, 7}, {9, 12}, {10, 13}};
  for (int i = 0; i < 5; ++i) {
    CShapeObject* box = AddBox(300 + (i % 3) * 250, 700 + (i / 3) * 150, 200, 100);
    box->SetFillPattern(50 + i % 4);
    box->SetFillForegnd(pairs[i][0]);
    box->SetFillPatColor(pairs[i][1]);
    box->RefreshGeometry();
  }
  AskForObjects(m_request, 1);
  CRenderedBits bits;
  std::unique_ptr<CBitmap> reference(m_document->RenderMapToBitmap(&m_request, &bits));
  ASSERT_NE(bits.m_pBits, nullptr);
  const auto* words = static_cast<const std::uint32_t*>(bits.m_pBits);
  CColorQuantizer quantizer;
  quantizer.QuantizePixels(words, bits.m_Width, bits.m_Height, nullptr, nullptr);
  ASSERT_GT(quantizer.GetColorCount(), 256) << "the map must hold more colours than a GIF";
  const std::vector<BYTE>& cut = quantizer.GetResult();
  const int boxes = quantizer.GetBoxCount();
  ASSERT_GT(boxes, 128);
  ASSERT_LE(boxes, 256);

  ASSERT_TRUE(m_document->ExportGif(PathOf("many.gif").c_str(), &m_request, nullptr, nullptr));
  CGifPicture picture;
  ASSERT_EQ(ReadGifFile(PathOf("many.gif").c_str(), picture), 1);
  ASSERT_EQ(picture.width, bits.m_Width);
  ASSERT_EQ(picture.height, bits.m_Height);
  ASSERT_GE(picture.paletteCount, boxes);
  ASSERT_LE(picture.paletteCount, 256);
  int wrong = 0;
  for (int y = 0; y < picture.height && wrong < 5; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const BYTE index = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      // The cut keeps the rendered section's bottom-up order.
      const BYTE chosen = cut[40 + 4 * boxes + static_cast<std::size_t>(picture.height - 1 - y) * picture.width + x];
      const BYTE* entry = cut.data() + 40 + 4 * chosen;
      if (index >= boxes || picture.red[index] != entry[2] || picture.green[index] != entry[1] ||
          picture.blue[index] != entry[0]) {
        ADD_FAILURE() << "pixel " << x << "," << y << " has index " << int{index} << ", the cut chose " << int{chosen};
        if (++wrong == 5) break;
      }
    }
  }
}

TEST_F(PictureWritersTest, AnEmfHasItsFrameAndMillimetresFromTheReferenceResolution) {
  // 960 x 480 pixels at 96 dpi: 25400 x 12700 hundredths of a millimetre.
  m_request.m_OriginalSize = 0;
  m_request.m_Width = 960;
  m_request.m_Height = 480;
  ASSERT_TRUE(m_document->ExportEmf(PathOf("map.emf").c_str(), "Map", &m_request));
  const std::vector<unsigned char> bytes = ReadAll(PathOf("map.emf"));
  ASSERT_GE(bytes.size(), 88u);
  EXPECT_EQ(ReadLe32(bytes, 0), 1u) << "EMR_HEADER";
  EXPECT_EQ(ReadLe32(bytes, 40), 0x464D4520u) << "\" EMF\"";
  EXPECT_EQ(ReadLe32(bytes, 24), 0u);
  EXPECT_EQ(ReadLe32(bytes, 28), 0u);
  EXPECT_EQ(ReadLe32(bytes, 32), 25400u);
  EXPECT_EQ(ReadLe32(bytes, 36), 12700u);
  const std::uint32_t deviceX = ReadLe32(bytes, 72);
  const std::uint32_t deviceY = ReadLe32(bytes, 76);
  EXPECT_EQ(ReadLe32(bytes, 80), static_cast<std::uint32_t>(deviceX / (96 / 25.4)));
  EXPECT_EQ(ReadLe32(bytes, 84), static_cast<std::uint32_t>(deviceY / (96 / 25.4)));
  EXPECT_EQ(ReadLe32(bytes, 48), bytes.size()) << "nBytes";
}

// What a failure leaves: one message naming the file, and no file.
class PictureWriterFailures : public PictureWritersTest {
 protected:
  void ExpectOneMessageAndNoFile(const std::string& path, const char* what) {
    ASSERT_EQ(m_prompt.texts.size(), 1u) << what;
    EXPECT_NE(m_prompt.texts[0].find(path), std::string::npos) << what << ": " << m_prompt.texts[0];
    EXPECT_FALSE(Exists(path)) << what;
    m_prompt.texts.clear();
  }
};

TEST_F(PictureWriterFailures, AFolderThatCannotBeWrittenIsReportedByName) {
  // Root writes into read-only folders, so a missing one stands in for it.
  std::string folder = PathOf("gone");
  if (::geteuid() != 0) {
    folder = PathOf("locked");
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
  }
  for (const char* name : {"map.png", "map.bmp", "map.jpg", "map.gif", "map.tif", "map.tga", "map.emf"}) {
    const std::string path = folder + "/" + name;
    const std::string extension = std::string(name).substr(4);
    BOOL written = TRUE;
    if (extension == "png") written = m_document->ExportPng(path.c_str(), &m_request);
    if (extension == "bmp") written = m_document->ExportBmp(path.c_str(), &m_request);
    if (extension == "jpg") written = m_document->ExportJpeg(path.c_str(), &m_request, 75);
    if (extension == "gif") written = m_document->ExportGif(path.c_str(), &m_request, nullptr, nullptr);
    if (extension == "tif") written = m_document->ExportTiff(path.c_str(), &m_request);
    if (extension == "tga") written = m_document->ExportTga(path.c_str(), &m_request);
    if (extension == "emf") written = m_document->ExportEmf(path.c_str(), "Map", &m_request);
    EXPECT_FALSE(written) << name;
    ExpectOneMessageAndNoFile(path, name);
  }
}

TEST_F(PictureWriterFailures, ARefusedSizeIsReportedBeforeAnythingLargeIsMade) {
  m_request.m_OriginalSize = 0;
  m_request.m_Width = 100000;
  m_request.m_Height = 100;
  for (const char* name : {"wide.png", "wide.jpg", "wide.gif", "wide.emf"}) {
    const std::string path = PathOf(name);
    const std::string extension = std::string(name).substr(5);
    BOOL written = TRUE;
    if (extension == "png") written = m_document->ExportPng(path.c_str(), &m_request);
    if (extension == "jpg") written = m_document->ExportJpeg(path.c_str(), &m_request, 75);
    if (extension == "gif") written = m_document->ExportGif(path.c_str(), &m_request, nullptr, nullptr);
    if (extension == "emf") written = m_document->ExportEmf(path.c_str(), "Map", &m_request);
    EXPECT_FALSE(written) << name;
    ExpectOneMessageAndNoFile(path, name);
  }
}

TEST_F(PictureWriterFailures, AWriteErrorLeavesNoHalfFile) {
  // The process may write no file larger than 64 bytes for a moment: every
  // writer's output is larger, so its writes fail part way.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string png = PathOf("cut.png");
  const std::string bmp = PathOf("cut.bmp");
  const std::string emf = PathOf("cut.emf");
  const BOOL wrotePng = m_document->ExportPng(png.c_str(), &m_request);
  const size_t pngMessages = m_prompt.texts.size();
  const BOOL wroteBmp = m_document->ExportBmp(bmp.c_str(), &m_request);
  const BOOL wroteEmf = m_document->ExportEmf(emf.c_str(), "Map", &m_request);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(wrotePng);
  EXPECT_FALSE(wroteBmp);
  EXPECT_FALSE(wroteEmf);
  ASSERT_EQ(m_prompt.texts.size(), 3u);
  EXPECT_EQ(pngMessages, 1u);
  EXPECT_NE(m_prompt.texts[0].find(png), std::string::npos);
  EXPECT_NE(m_prompt.texts[1].find(bmp), std::string::npos);
  EXPECT_NE(m_prompt.texts[2].find(emf), std::string::npos);
  for (const std::string& path : {png, bmp, emf}) EXPECT_FALSE(Exists(path)) << path;
}

}  // namespace
