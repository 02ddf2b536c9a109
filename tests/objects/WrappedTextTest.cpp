// Breaking texts into lines for the outline cells: breaks after blanks and
// plus signs, words cut to the cell, line ends, widths that leave no room,
// and the real outline font against widths Pillow measures.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "objects/mapobject/OutlineFont.h"
#include "objects/mapobject/WrappedText.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CMeasuringDC.h"
#include "tests/support/ExternalTools.h"

namespace {

// Every character 10 units wide, lines 16 high; keeps what it draws.
struct FixedWidthDevice : CGdiOutputDevice {
  CSize GetTextExtent(const CString& text) override { return CSize(10 * text.GetLength(), 16); }
  BOOL TextOut(int x, int y, const CString& text) override {
    std::ostringstream call;
    call << x << "," << y << ":" << text.Str();
    drawn.push_back(call.str());
    return TRUE;
  }
  std::vector<std::string> drawn;
};

std::vector<std::string> Lines(const CString& text, int width) {
  FixedWidthDevice device;
  std::vector<std::string> lines;
  CSize size;
  for (int pos = 0, guard = 0; pos < text.GetLength() && guard < 1000; ++guard)
    lines.push_back(NextTextLine(text, pos, &device, static_cast<unsigned>(width), size).Str());
  return lines;
}

TEST(WrappedTextLines, BreaksCutsAndLineEnds) {
  using L = std::vector<std::string>;
  struct Case {
    const char* text;
    int width;
    L lines;
  } cases[] = {
      {"Hello", 100, {"Hello"}},
      // After the last blank or plus sign measured before the limit; the
      // blank stays at the end of its line.
      {"aaa bbb ccc", 60, {"aaa ", "bbb ", "ccc"}},
      {"aa+bbbbbb", 50, {"aa+", "bbbbb", "b"}},
      // A word wider than the cell is cut to what fits.
      {"abcdefghij", 35, {"abc", "def", "ghi", "j"}},
      // CR LF: the carriage return ends the line, the line feed is skipped.
      {"a\r\nb", 100, {"a\r", "b"}},
      {"a\nb\rc", 100, {"a\n", "b\r", "c"}},
      {"\r\n\r\n", 100, {"\r", "\r"}},
      // No room at all: one character a line, never none.
      {"abc", 0, {"a", "b", "c"}},
      {"abc", 5, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.lines, Lines(c.text, c.width));
  }
}

TEST(WrappedTextLines, EmptyTextAndPositionsOutsideGiveNothing) {
  FixedWidthDevice device;
  CSize size(5, 5);
  int pos = 0;
  EXPECT_EQ(CString(), NextTextLine(CString(), pos, &device, 100, size));
  EXPECT_EQ(0, size.cx);
  pos = 7;
  EXPECT_EQ(CString(), NextTextLine("abc", pos, &device, 100, size));
  pos = -1;
  EXPECT_EQ(CString(), NextTextLine("abc", pos, &device, 100, size));
}

TEST(WrappedTextDrawing, DrawsLinesDownwardsAndMeasuresTheSameHeight) {
  FixedWidthDevice device;
  const CSize drawn = DrawWrappedText("a\r\nbb cc", &device, CPoint(3, 7), 40, false);
  EXPECT_EQ(CSize(40, 48), drawn);
  EXPECT_EQ((std::vector<std::string>{"3,7:a ", "3,23:bb ", "3,39:cc"}), device.drawn);

  FixedWidthDevice measuring;
  EXPECT_EQ(drawn, DrawWrappedText("a\r\nbb cc", &measuring, CPoint(3, 7), 40, true));
  EXPECT_TRUE(measuring.drawn.empty());
}

TEST(WrappedTextDrawing, EndsForWidthsWithoutRoom) {
  for (int width : {0, -5, 1}) {
    SCOPED_TRACE(width);
    FixedWidthDevice device;
    EXPECT_EQ(48, DrawWrappedText("xyz", &device, CPoint(0, 0), width, false).cy);
    EXPECT_EQ(3u, device.drawn.size());
  }
  FixedWidthDevice device;
  EXPECT_EQ(32, DrawWrappedText("\r\n\r\n", &device, CPoint(0, 0), 100, true).cy);
  EXPECT_EQ(0, DrawWrappedText("", &device, CPoint(0, 0), 100, true).cy);
}

// The outline font on the screen's measuring DC breaks where the widths
// that Pillow measures on the same font file say it must.
TEST(WrappedTextOutlineFont, BreaksAgreeWithPillowWidths) {
  const std::string python = externaltools::PythonWith("PIL");
  if (python.empty() || !externaltools::Have("fc-match")) GTEST_SKIP() << "Pillow or fontconfig is missing";
  const std::string file = externaltools::Run("fc-match -f '%{file}' 'Liberation Serif:style=Regular'");
  if (file.empty()) GTEST_SKIP() << "Liberation Serif is not installed";

  const std::string text = "Outline notes wrap after the last blank that fits into the cell of the view";
  CMeasuringDC screen;
  ASSERT_NE(nullptr, screen.GetDC());
  CGdiOutputDevice device(screen.GetDC());
  CFont font;
  CreateOutlineFont(font, &device);
  CFont* previous = device.SelectFont(&font);

  // Pillow's advance width of every prefix at the outline font's 16 pixels.
  const std::string script =
      "import sys\nfrom PIL import ImageFont\nf = ImageFont.truetype(sys.argv[1], 16)\nt = sys.argv[2]\n"
      "print(' '.join(str(f.getlength(t[:i])) for i in range(1, len(t) + 1)))\n";
  const std::string output = externaltools::Run(python + " -c " + externaltools::Quote(script) + " " +
                                                externaltools::Quote(file) + " " + externaltools::Quote(text));
  std::vector<double> prefix;
  std::istringstream in(output);
  for (double w; in >> w;) prefix.push_back(w);
  ASSERT_EQ(text.size(), prefix.size()) << output;

  int checked = 0;
  for (int width : {90, 130, 170, 230}) {
    SCOPED_TRACE(width);
    // The rule on Pillow's widths: from each line start, stop at the first
    // prefix reaching the width and break after the last blank before it.
    std::vector<std::string> expected;
    bool clear = true;
    for (std::size_t start = 0; start < text.size();) {
      const double base = start == 0 ? 0 : prefix[start - 1];
      std::size_t i = start;
      std::size_t lastBreak = start;
      double w = 0;
      while (i < text.size() && w < width) {
        if (text[i] == ' ') lastBreak = i + 1;
        w = prefix[i] - base;
        ++i;
        // A prefix within a pixel of the limit may round either way.
        if (w > width - 1 && w < width + 1) clear = false;
      }
      const std::size_t end = lastBreak != start && w >= width ? lastBreak : i;
      expected.push_back(text.substr(start, end - start));
      start = end;
    }
    if (!clear) continue;
    ++checked;
    std::vector<std::string> actual;
    CSize size;
    for (int pos = 0; pos < static_cast<int>(text.size());)
      actual.push_back(NextTextLine(CString(text.c_str()), pos, &device, static_cast<unsigned>(width), size).Str());
    EXPECT_EQ(expected, actual);
  }
  device.SelectFont(previous);
  EXPECT_GT(checked, 0);
}

}  // namespace
