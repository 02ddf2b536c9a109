// Text drawn and measured through device contexts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "GdiTestSupport.h"
#include "platform/base/CodePage.h"

namespace {

// The box starts inside out, so if no pixel has the ink colour it stays that way and IsRectEmpty
// reports it empty. Right and bottom are exclusive: one pixel at (3, 4) gives (3, 4, 4, 5). The
// width must be the canvas's own, since rows come from dividing the index by it. Colours are
// compared exactly, so blended edge pixels would be missed; the fonts here turn antialiasing off.
CRect InkBox(const RasterCanvas& canvas, int width, COLORREF ink) {
  const auto pixels = canvas.Pixels();
  CRect box(width, 1 << 20, -1, -1);
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] != ink) continue;
    const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
    box.left = std::min<LONG>(box.left, x);
    box.top = std::min<LONG>(box.top, y);
    box.right = std::max<LONG>(box.right, x + 1);
    box.bottom = std::max<LONG>(box.bottom, y + 1);
  }
  return box;
}

// A negative height asks for character height, without internal leading. The font belongs to the
// caller and must stay alive while the DC draws with it.
void SelectArial(CDC& dc, CFont& font, int height) {
  ASSERT_TRUE(font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                              "Arial"));
  dc.SelectObject(&font);
}

}  // namespace

TEST(TextOutput, GlyphsLandInsideTheMeasuredCell) {
  RasterCanvas canvas(120, 40);
  CFont font;
  SelectArial(canvas.dc, font, -20);
  canvas.dc.SetBkMode(TRANSPARENT);
  canvas.dc.SetTextColor(RGB(0, 0, 0));
  const CString text("Hamburg");
  const CSize extent = canvas.dc.GetTextExtent(text);
  ASSERT_GT(extent.cx, 30);
  ASSERT_TRUE(canvas.dc.TextOut(10, 5, text));
  const CRect ink = InkBox(canvas, 120, RGB(0, 0, 0));
  ASSERT_FALSE(ink.IsRectEmpty());
  EXPECT_GE(ink.left, 10);
  // One pixel of overhang past the advance width is allowed: with an extent of 80, ink may end at
  // 91.
  EXPECT_LE(ink.right, 10 + extent.cx + 1);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + extent.cy);

  // Right alignment puts the same text to the left of the reference point.
  RasterCanvas right(120, 40);
  CFont font2;
  SelectArial(right.dc, font2, -20);
  right.dc.SetBkMode(TRANSPARENT);
  right.dc.SetTextAlign(TA_RIGHT | TA_TOP);
  // The reference point moves right by the extent, so the right-aligned text starts at x 10 again
  // and should cover the same pixels.
  right.dc.TextOut(10 + extent.cx, 5, text);
  EXPECT_EQ(InkBox(right, 120, RGB(0, 0, 0)), ink);
}

// Level text is drawn through a mask cut to where its glyphs can reach; a
// run moved by a world translation goes through the roomy mask any turn
// needs. Both must put down the same pixels, for glyphs that hang past
// their advance, lines under and through the text, large sizes and
// spacing that runs backwards.
TEST(TextOutput, LevelTextDrawsWhatATranslatedRunDraws) {
  struct Case {
    const char* face;
    int height;
    BYTE italic;
    BYTE underline;
    BYTE strikeOut;
    const char* text;
    bool backwards;
  };
  const Case cases[] = {
      {"Times New Roman", -40, 1, 0, 0, "fjord", false},
      {"Arial", -18, 0, 1, 1, "Lines", false},
      {"Arial", -150, 0, 0, 0, "Wg", false},
      {"Courier New", -24, 1, 1, 0, "\xC5j\xE7", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each call draws on a new canvas with a new font, so the two runs share no DC state.
    auto draw = [&](bool translated) {
      auto canvas = std::make_unique<RasterCanvas>(320, 220);
      CFont font;
      EXPECT_TRUE(font.CreateFont(c.height, 0, 0, 0, FW_NORMAL, c.italic, c.underline, c.strikeOut, ANSI_CHARSET, 0,
                                  0, NONANTIALIASED_QUALITY, 0, c.face));
      canvas->dc.SelectObject(&font);
      canvas->dc.SetBkMode(TRANSPARENT);
      canvas->dc.SetTextColor(RGB(0, 0, 0));
      int x = 40;
      // World transforms need GM_ADVANCED, so it is set first. The shift of (7, 5) is taken off
      // the text position: 33 + 7 and 25 + 5 land on the (40, 30) of the level run.
      if (translated) {
        canvas->dc.SetGraphicsMode(GM_ADVANCED);
        const XFORM shift{1, 0, 0, 1, 7, 5};
        EXPECT_TRUE(canvas->dc.SetWorldTransform(&shift));
        x -= 7;
      }
      const int length = static_cast<int>(std::strlen(c.text));
      // An advance of -12 puts each character to the left of the one before. The three-character
      // case starts at 40 + 120 = 160 and goes on to 148 and 136.
      std::vector<int> dx(static_cast<std::size_t>(length), c.backwards ? -12 : 0);
      const int y = translated ? 30 - 5 : 30;
      canvas->dc.ExtTextOut(c.backwards ? x + 120 : x, y, 0, nullptr, c.text, static_cast<UINT>(length),
                            c.backwards ? dx.data() : nullptr);
      // The font is declared after the canvas and so destroyed first; the stock font replaces it
      // in the DC before that.
      canvas->dc.SelectStockObject(SYSTEM_FONT);
      if (translated) EXPECT_TRUE(canvas->dc.ModifyWorldTransform(nullptr, MWT_IDENTITY));
      return canvas->Pixels();
    };
    const std::vector<COLORREF> level = draw(false);
    // Two blank canvases would compare equal, so the level run must have left some ink.
    EXPECT_NE(std::count(level.begin(), level.end(), RGB(0, 0, 0)), 0);
    EXPECT_EQ(level, draw(true));
  }
}

TEST(TextOutput, OpaqueBackgroundAndOpaqueRectangle) {
  RasterCanvas canvas(60, 30, RGB(0, 255, 0));
  CFont font;
  SelectArial(canvas.dc, font, -12);
  canvas.dc.SetBkColor(RGB(0, 0, 255));
  const CRect box(2, 2, 50, 25);
  // ETO_OPAQUE fills the whole rectangle, not just the cell of the letter. Right and bottom are
  // exclusive: (49, 24) is filled and (50, 25) keeps the canvas green.
  canvas.dc.ExtTextOut(5, 5, ETO_OPAQUE | ETO_CLIPPED, &box, CString("x"), nullptr);
  EXPECT_EQ(canvas.dc.GetPixel(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(canvas.dc.GetPixel(49, 24), RGB(0, 0, 255));
  EXPECT_EQ(canvas.dc.GetPixel(50, 25), RGB(0, 255, 0));
}

TEST(TextOutput, UpdateCurrentPositionAdvancesByTheExtent) {
  RasterCanvas canvas(200, 30);
  CFont font;
  SelectArial(canvas.dc, font, -14);
  // With TA_UPDATECP the coordinates passed to TextOut are ignored; the text starts at the current
  // position and moves it.
  canvas.dc.SetTextAlign(TA_UPDATECP);
  canvas.dc.MoveTo(7, 3);
  canvas.dc.TextOut(0, 0, CString("abc"));
  EXPECT_EQ(canvas.dc.GetCurrentPosition(), CPoint(7 + canvas.dc.GetTextExtent(CString("abc")).cx, 3));
  // Caller spacing replaces the font's advances.
  const int dx[] = {10, 10, 10};
  canvas.dc.ExtTextOut(0, 0, 0, nullptr, CString("abc"), dx);
  EXPECT_EQ(canvas.dc.GetCurrentPosition().x, 7 + canvas.dc.GetTextExtent(CString("abc")).cx + 30);
}

TEST(TextOutput, MeasuresAgreeAcrossDevicesAtOneResolution) {
  HDC recordingHandle = CreateRecordingDC(100, 100, 96);
  CDC recording;
  recording.Attach(recordingHandle);
  RasterCanvas raster(10, 10);
  CFont a, b;
  SelectArial(recording, a, -16);
  SelectArial(raster.dc, b, -16);
  const CString text("Mind map");
  EXPECT_EQ(recording.GetTextExtent(text), raster.dc.GetTextExtent(text));
  TEXTMETRIC tm{};
  ASSERT_TRUE(recording.GetTextMetrics(&tm));
  EXPECT_GE(tm.tmHeight, 16);
  CString face;
  recording.GetTextFace(face);
  EXPECT_EQ(face, CString("Arial"));

  // Under a mapping mode that doubles logical units the extent halves.
  raster.dc.SetMapMode(MM_ANISOTROPIC);
  raster.dc.SetWindowExt(2, 2);
  raster.dc.SetViewportExt(1, 1);
  CFont c;
  // Two logical units make a pixel here, so the 32-unit font comes out at 16 pixels like the
  // others. Its extent is in logical units and so about double, give or take rounding.
  SelectArial(raster.dc, c, -32);
  const CSize logical = raster.dc.GetTextExtent(text);
  EXPECT_NEAR(logical.cx, 2 * recording.GetTextExtent(text).cx, 2);
}

// Two DCs that measure alike answer one measure key; each change of a DC
// that alters its measures (the mapping, the character extra) alters the
// key, as does the process code page that text is read in.
TEST(TextOutput, MeasureKeyFollowsWhatMeasuresDependOn) {
  const UINT original = GetACP();
  // The measures flag says whether the text's extent must change along with the key. It is false
  // for the code page because the ASCII letters of the sample read the same in 1251 and 1252.
  struct Case {
    const char* what;
    void (*change)(CDC&, UINT);
    bool measures;
  };
  const Case cases[] = {
      {"mapping",
       [](CDC& dc, UINT) {
         dc.SetMapMode(MM_ANISOTROPIC);
         dc.SetWindowExt(3, 3);
         dc.SetViewportExt(1, 1);
       },
       true},
      {"character extra", [](CDC& dc, UINT) { dc.SetTextCharacterExtra(2); }, true},
      {"code page", [](CDC&, UINT codePage) { SetProcessAnsiCodePage(codePage == 1251 ? 1252 : 1251); }, false},
  };
  const CString text("Mind map");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The code page belongs to the process. The destructor puts it back after each pass, also when
    // an ASSERT returns early, so that later cases and tests are not affected.
    struct CodePageReset {
      UINT codePage;
      ~CodePageReset() { SetProcessAnsiCodePage(codePage); }
    } reset{original};
    RasterCanvas changed(10, 10);
    RasterCanvas same(10, 10);
    CFont a, b;
    SelectArial(changed.dc, a, -16);
    SelectArial(same.dc, b, -16);
    CDC::TextMeasureKey before, other, after;
    ASSERT_TRUE(changed.dc.GetTextMeasureKey(&before));
    ASSERT_TRUE(same.dc.GetTextMeasureKey(&other));
    EXPECT_TRUE(before == other);
    const LONG width = changed.dc.GetTextExtent(text).cx;
    c.change(changed.dc, original);
    ASSERT_TRUE(changed.dc.GetTextMeasureKey(&after));
    EXPECT_FALSE(after == before);
    if (c.measures) EXPECT_NE(changed.dc.GetTextExtent(text).cx, width);
  }
  CDC none;
  CDC::TextMeasureKey key;
  EXPECT_FALSE(none.GetTextMeasureKey(&key));
}

TEST(TextOutput, DrawTextCalcRectAndWordBreak) {
  RasterCanvas canvas(200, 100);
  CFont font;
  SelectArial(canvas.dc, font, -14);
  TEXTMETRIC tm{};
  canvas.dc.GetTextMetrics(&tm);
  // DT_CALCRECT keeps the 60-unit width as the breaking limit and extends the bottom, so the zero
  // height is only a starting value.
  CRect rect(0, 0, 60, 0);
  const int height = canvas.dc.DrawText(CString("one two three four"), &rect, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GT(height, tm.tmHeight);  // broke into several lines
  EXPECT_EQ(rect.Height(), height);
  EXPECT_LE(rect.Width(), 60);
  EXPECT_EQ(canvas.Picture().find('#'), std::string::npos);  // measuring draws nothing

  CRect box(0, 0, 200, 100);
  canvas.dc.SetBkMode(TRANSPARENT);
  canvas.dc.DrawText(CString("centred"), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const CRect ink = InkBox(canvas, 200, RGB(0, 0, 0));
  // Ink seldom fills its cell evenly, so its middle may miss the box's centre of (100, 50) by a
  // few pixels.
  EXPECT_NEAR((ink.left + ink.right) / 2, 100, 4);
  EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, 6);
}

TEST(SurfaceOutput, SavesAPng) {
  RasterCanvas canvas(3, 2, RGB(255, 0, 0));
  char path[] = "/tmp/gdi-surfaceXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ASSERT_TRUE(SaveSurfaceAsPng(canvas.dc.m_hDC, path));
  FILE* f = std::fopen(path, "rb");
  ASSERT_NE(f, nullptr);
  unsigned char header[24] = {};
  ASSERT_EQ(std::fread(header, 1, sizeof(header), f), sizeof(header));
  std::fclose(f);
  std::remove(path);
  EXPECT_EQ(std::memcmp(header, "\x89PNG\r\n\x1a\n", 8), 0);
  // After the 8-byte signature come a 4-byte length and the 4-byte chunk name, then width and
  // height as big-endian 32-bit numbers. Their low bytes are therefore 19 and 23.
  EXPECT_EQ(header[19], 3);  // IHDR width
  EXPECT_EQ(header[23], 2);  // IHDR height
  HDC recording = CreateRecordingDC(3, 2);
  EXPECT_FALSE(SaveSurfaceAsPng(recording, path));
  DeleteDC(recording);
}
