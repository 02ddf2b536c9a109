// Tests of the export devices: tables, page geometry, the default PDF
// operators and the text-mode output file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <clocale>
#include <limits>

#include "VectorTestSupport.h"
#include "export/vector/CExportPathDevice.h"

namespace {

using vectortest::Capture;
using vectortest::ReadFile;
using vectortest::ScratchFolder;

// Lengths are tenths of a millimetre, turned into points by x 72 / 254. The whole-number getters
// cut the fraction: 2970 is 841.89 points and reads 841, while GetPageHeightPoints keeps it.
TEST(ExportDevice, StartsAsAnA4PageWithTheMapOriginAtItsTop) {
  CExportPathDevice device("test");
  EXPECT_EQ(device.GetPageWidth(), 595);
  EXPECT_EQ(device.GetPageHeight(), 841);
  EXPECT_EQ(device.GetOriginY(), 2970.0);
  // The top-left map corner lands on the page's top edge.
  EXPECT_NEAR(device.MapY(0), 2970 * 72.0 / 254, 1e-9);
  device.SetPageSize(2100, 2970);
  EXPECT_EQ(device.GetPageWidth(), 595);
  EXPECT_NEAR(device.GetPageHeightPoints(), 841.889, 1e-3);
  // The scale multiplies the map coordinate before the origin comes off, and y is flipped because
  // page y grows upwards: x gives 200 - 100 = 100, y gives 1000 - 200 = 800.
  device.SetScale(2);
  device.SetMapOrigin(100, 1000);
  EXPECT_NEAR(device.MapX(100), (200 - 100) * 72.0 / 254, 1e-9);
  EXPECT_NEAR(device.MapY(100), (1000 - 200) * 72.0 / 254, 1e-9);
}

TEST(ExportDevice, ColourBeyondTheTableIsBlack) {
  CExportDevice device("test", 720, 720);
  device.AddColor(10, 20, 30);
  EXPECT_EQ(device.GetColor(0).green, 20);
  const ExportColor& beyond = device.GetColor(1);
  EXPECT_EQ(beyond.red + beyond.green + beyond.blue, 0);
  EXPECT_EQ(beyond.model, 2);
  EXPECT_EQ(&beyond, &device.GetColor(250));
}

TEST(ExportDevice, FontTableKeepsTheLastFontAndMakesDefaults) {
  CExportDevice device("test", 720, 720);
  ExportFont arial;
  arial.faceName = "Arial";
  ExportFont times;
  times.faceName = "Times";
  device.SetFont(7, arial);
  // The second font under key 7 replaces the first, so a lookup must not find Arial again.
  device.SetFont(7, times);
  EXPECT_EQ(device.FindFont(7).faceName, "Times");

  ExportGlyph glyph;
  glyph.code = 65;
  // No font was set under 9, so AddGlyph has to make a default one to hold the glyph. Looking up
  // the unknown key 12 gives Helvetica as well.
  device.AddGlyph(9, glyph);
  ASSERT_EQ(device.FindFont(9).glyphs.size(), 1u);
  EXPECT_EQ(device.FindFont(9).faceName, "Helvetica");
  EXPECT_EQ(device.FindFont(12).postScriptName, "Helvetica");
}

TEST(ExportDevice, DefaultOperatorsWritePdfText) {
  ScratchFolder folder;
  CExportPathDevice device("test");
  const std::string text = Capture(device, folder, [&] {
    // A null array with count 0 leaves the brackets empty, but the phase 2 is still written.
    device.SetDash(nullptr, 0, 2);
    const double lengths[] = {3, 1.5};
    device.SetDash(lengths, 2, 0);
    // Codes 1, 2 and 3 fill, stroke and do both. The starred operators use the even-odd rule, so a
    // ring inside an area stays a hole.
    device.Paint(1);
    device.Paint(2);
    device.Paint(3);
    device.MoveTo(1.5, 2);
    device.ClosePath();
  });
  EXPECT_EQ(text, "[ ] 2 d\n[ 3 1.5 ] 0 d\nf*\nS\nB*\n1.5 2 m\nh\n");
}

TEST(ExportDevice, ColourComponentsRoundHalfUpToThreeDecimals) {
  struct Case {
    int value;
    const char* text;
  };
  // 1 x 1000 / 255 = 3.92 -> 0.004; 128 -> 501.96 -> 0.502; 51 -> exactly 0.2.
  const Case cases[] = {{0, "0"}, {1, "0.004"}, {51, "0.2"}, {128, "0.502"}, {254, "0.996"}, {255, "1"}};
  // AddColor appends to the table, so a new device for each case keeps its colour at index 0.
  for (const Case& c : cases) {
    ScratchFolder folder;
    CExportPathDevice device("test");
    device.AddColor(c.value, c.value, c.value);
    const std::string text = Capture(device, folder, [&] {
      device.SetFillColor(device.GetColor(0));
      device.SetStrokeColor(device.GetColor(0));
    });
    const std::string v = c.text;
    EXPECT_EQ(text, v + " " + v + " " + v + " rg\n" + v + " " + v + " " + v + " RG\n") << c.value;
  }
}

TEST(ExportDevice, FileIsTextWithCrLfAndNumbersIgnoreTheLocale) {
  ScratchFolder folder;
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // A later setlocale call may overwrite the storage behind the returned pointer, so the name is
  // copied before the locale changes.
  const std::string saved = previous != nullptr ? previous : "C";
  // German has a decimal comma: formatting that followed the locale would write 0,5 for the line
  // width.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  CExportPathDevice device("test");
  device.SetFileName(folder.File("a.txt").c_str());
  ASSERT_EQ(device.OpenFile(), 1);
  device.SetLineWidth(0.5);
  device.MoveTo(1.25, 2.5);
  EXPECT_EQ(device.CloseFile(), 0);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(ReadFile(folder.File("a.txt")), "0.5 w\r\n1.25 2.5 m\r\n");
}

TEST(ExportDevice, NonFiniteNumbersAreWrittenAsZero) {
  ScratchFolder folder;
  CExportPathDevice device("test");
  const std::string text = Capture(device, folder, [&] {
    // PDF has no spelling for NaN or infinity, so nan or inf in the text would break the content
    // stream.
    device.MoveTo(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity());
    device.SetLineWidth(-std::numeric_limits<double>::infinity());
  });
  EXPECT_EQ(text, "0 0 m\n0 w\n");
}

TEST(ExportDevice, FileIsPublishedOnlyWhenClosedWholeAndAnOldFileSurvivesADiscard) {
  ScratchFolder folder;
  const std::string path = folder.File("keep.eps");
  {
    std::ofstream old(path);
    old << "old";
  }
  CExportPathDevice device("test");
  device.SetFileName(path.c_str());
  ASSERT_EQ(device.OpenFile(), 1);
  device.Write("new\n");
  // While the device is open the target still holds its old bytes; the new text takes its place
  // only when CloseFile succeeds.
  EXPECT_EQ(ReadFile(path), "old");
  device.DiscardFile();
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(device.CloseFile(), -1);

  device.SetFileName(folder.File("missing/x.eps").c_str());
  EXPECT_EQ(device.OpenFile(), -1);
}

TEST(ExportDevice, WriteFailureIsReportedAndKeepsTheOldFile) {
  ScratchFolder folder;
  const std::string path = folder.File("full.eps");
  {
    std::ofstream old(path);
    old << "old";
  }
  CExportPathDevice device("test");
  device.SetFileName(path.c_str());
  ASSERT_EQ(device.OpenFile(), 1);
  // A file-size limit makes the disk "full" for this process only.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit drops, because an ordinary process cannot raise a lowered hard limit
  // again.
  small.rlim_cur = 4096;
  // SIGXFSZ ends the process by default. When it is ignored, a write past the limit fails with an
  // error instead.
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // At least 20000 x 11 = 220000 bytes are offered against the 4096 allowed. The loop looks at no
  // result, since the device has to remember the failure until CloseFile.
  for (int i = 0; i < 20000; ++i) device.Write("0123456789\n");
  const int result = device.CloseFile();
  // Limit and signal handler go back before the checks, so that output from the test framework is
  // not limited too.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(device.HasWriteError());
  EXPECT_EQ(ReadFile(path), "old");
}

}  // namespace
