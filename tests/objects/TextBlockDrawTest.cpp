// Drawing a text block on the recording device: text output per piece or
// per character, metafile merging, printer line breaks, background, turned
// fonts, run colours, the pixel-origin form and the device state it leaves;
// and the same text handed to a vector export's text sink.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "objects/shape/CExportTextSink.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TextBlockScene.h"
#include "tests/support/TreePaths.h"

namespace {

using textblock_scene::Run;
using TextBlockDrawScene = textblock_scene::Scene;

struct TextCall {
  int x, y;
  std::string text;
  std::string colour;
};

// The text outputs among the recorded calls.
std::vector<TextCall> TextCalls(const std::vector<std::string>& calls) {
  std::vector<TextCall> out;
  for (const std::string& call : calls) {
    if (call.rfind("ExtTextOut(", 0) != 0) continue;
    TextCall t;
    t.x = std::stoi(call.substr(11));
    t.y = std::stoi(call.substr(call.find(',') + 1));
    const std::size_t open = call.find('"');
    const std::size_t close = call.find("\") ", open + 1);
    t.text = call.substr(open + 1, close - open - 1);
    t.colour = call.substr(call.rfind(' ') + 1);
    out.push_back(t);
  }
  return out;
}

std::vector<std::string> Texts(const std::vector<TextCall>& calls) {
  std::vector<std::string> texts;
  for (const TextCall& c : calls) texts.push_back(c.text);
  return texts;
}

// The first call that starts with prefix, or empty.
std::string FirstCall(const std::vector<std::string>& calls, const std::string& prefix) {
  for (const std::string& call : calls)
    if (call.rfind(prefix, 0) == 0) return call;
  return "";
}

// Keeps the LOGFONT of every font selected through it.
class FontSpy : public CGdiOutputDevice {
 public:
  using CGdiOutputDevice::CGdiOutputDevice;
  CFont* SelectFont(CFont* font) override {
    LOGFONT logFont{};
    if (font != nullptr && font->GetLogFont(&logFont) != 0) selected.push_back(logFont);
    return CGdiOutputDevice::SelectFont(font);
  }
  std::vector<LOGFONT> selected;
};

TEST(TextDrawPieces, ScreenAtFullSizeDrawsOneOutputPerPiece) {
  TextBlockDrawScene scene;
  scene.SetText("aaa bbb");
  scene.block->TextWidth.SetDouble(500.0);
  scene.Calls();
  ASSERT_EQ(scene.block->Draw(1, 0), 1);
  const std::vector<std::string> all = scene.Calls();
  const std::vector<TextCall> calls = TextCalls(all);
  EXPECT_EQ(Texts(calls), (std::vector<std::string>{"aaa", " ", "bbb"}));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].x, 0);
  EXPECT_NEAR(calls[2].x, scene.Width("aaa ") * 0.4, 1.0);
  EXPECT_EQ(scene.block->m_Lines.GetSize(), 0);
  EXPECT_EQ(scene.block->m_RectShift, 0);

  scene.SetText("");
  EXPECT_EQ(scene.block->Draw(1, 0), 0);
  CTextBlock orphan;
  orphan.TheText.SetText(CString("x"));
  EXPECT_EQ(orphan.Draw(1, 0), 0);
}

TEST(TextDrawPieces, ZoomedViewsStretchEachCharacterToTheLaidOutWidth) {
  TextBlockDrawScene scene;
  scene.SetText("aaa bbb");
  scene.block->TextWidth.SetDouble(500.0);
  // At 130 % the fonts' whole-pixel advances do not scale with the zoom.
  scene.page.context.SetZoom(1.3);
  scene.page.context.UpdateScale();
  scene.block->m_RectShift = 12345;
  scene.Calls();
  ASSERT_EQ(scene.block->Draw(1, 0), 1);
  const std::vector<TextCall> calls = TextCalls(scene.Calls());
  EXPECT_EQ(Texts(calls), (std::vector<std::string>{"a", "a", "a", " ", "b", "b", "b"}));
  ASSERT_EQ(calls.size(), 7u);
  // Each piece starts where the layout put it, whatever the zoomed fonts
  // measure: the advances of a piece's characters sum to its laid-out width.
  EXPECT_NEAR(calls[4].x, scene.Width("aaa ") * 0.52, 1.0);
  EXPECT_LT(std::abs(scene.block->m_RectShift), 10);

  // Shift-JIS is drawn character by character, never half a pair.
  scene.page.drawing.GetFontTable().Add(CFontEntry("Arial", SHIFTJIS_CHARSET, 0));
  const std::string japanese = "\x93\xFA\x96\x7B\x8C\xEA";
  scene.block->TheText.SetText(CString(japanese));
  scene.SetRuns({{6, 10, 0, 1}});
  scene.SetParas({{6}});
  ASSERT_EQ(scene.block->Draw(1, 0), 1);
  EXPECT_EQ(Texts(TextCalls(scene.Calls())), (std::vector<std::string>{"\x93\xFA", "\x96\x7B", "\x8C\xEA"}));
}

// Measures as its base does, but is not the plain device, so nothing is
// measured at once for it.
class EachAloneDevice : public CGdiOutputDevice {
 public:
  using CGdiOutputDevice::CGdiOutputDevice;
};

// Each character of zoomed text goes where measuring it alone puts it, for
// zooms that shrink and grow, spacing between characters, and text that is
// not ASCII (measured alone as before).
TEST(TextDrawPieces, ZoomedCharactersGoWhereMeasuringEachAlonePutsThem) {
  struct Case {
    double zoom;
    const char* text;
    int characterExtra;
  };
  const Case cases[] = {{1.3, "Wavy fill, ij mm", 0},  {0.37, "Wavy fill, ij mm", 0}, {2.6, "a-b cd", 0},
                        {0.7, "Wavy fill, ij mm", 2}, {1.5, "caf\xE9 na\xEFve", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.zoom));
    std::vector<std::string> drawn[2];
    for (int afresh = 0; afresh < 2; ++afresh) {
      TextBlockDrawScene scene;
      scene.SetText(c.text);
      scene.block->TextWidth.SetDouble(500.0);
      scene.page.context.SetZoom(c.zoom);
      scene.page.context.UpdateScale();
      scene.dc.SetTextCharacterExtra(c.characterExtra);
      if (afresh == 1) {
        // The page draws through the device it holds: swap in the one that
        // measures every character alone.
        scene.page.context.SetOutputDevice(std::make_unique<EachAloneDevice>(&scene.dc));
      }
      scene.Calls();
      ASSERT_EQ(scene.block->Draw(1, 0), 1);
      for (const std::string& call : scene.Calls()) {
        if (call.rfind("ExtTextOut(", 0) == 0) drawn[afresh].push_back(call);
      }
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_GT(drawn[0].size(), 5u);
  }
}

TEST(TextDrawPieces, MetafilesMergePiecesAndPrintersBreakAsTheScreen) {
  TextBlockDrawScene scene;
  scene.SetText("aaa bbb ccc ddd");
  scene.block->TextWidth.SetDouble(scene.Width("aaa bbb ccc") + 2);
  auto spy = std::make_unique<FontSpy>(&scene.dc);
  FontSpy* metafile = spy.get();
  scene.page.context.SetOutputDevice(std::move(spy));
  metafile->m_PrintingMark = 3;
  scene.Calls();
  ASSERT_EQ(scene.block->Draw(1, 0), 1);
  EXPECT_EQ(Texts(TextCalls(scene.Calls())), (std::vector<std::string>{"aaa bbb ccc ", "ddd"}));
  // The metafile's font keeps the screen font's character width.
  ASSERT_FALSE(metafile->selected.empty());
  EXPECT_GT(metafile->selected[0].lfWidth, 0);

  // A printer at 300 dpi lays out on the screen, so its lines are the
  // screen's, and its resolution is back afterwards.
  CDC printer;
  printer.Attach(CreateRecordingDC(2400, 3000, 300));
  printer.m_bPrinting = TRUE;
  auto owned = std::make_unique<CGdiOutputDevice>(&printer);
  owned->m_PrintingMark = 2;
  scene.page.context.SetOutputDevice(std::move(owned));
  scene.page.context.SetResolution(1.2, 1.2);
  scene.page.context.UpdateScale();
  ASSERT_EQ(scene.block->Draw(1, 0), 1);
  EXPECT_EQ(scene.block->m_ScreenLayout, 1);
  EXPECT_EQ(scene.page.context.GetResolutionY(), 1.2);
  std::vector<int> lineYs;
  std::string drawn;
  for (const TextCall& call : TextCalls(GetRecordedCalls(printer.m_hDC))) {
    if (lineYs.empty() || call.y != lineYs.back()) lineYs.push_back(call.y);
    drawn += call.text;
  }
  EXPECT_EQ(lineYs.size(), 2u);
  EXPECT_EQ(drawn, "aaa bbb ccc ddd");
}

TEST(TextDrawPieces, BackgroundAngleAndRunColours) {
  TextBlockDrawScene scene;
  scene.page.drawing.SetPaletteColor(2, RGB(0, 0, 255));
  scene.page.drawing.SetPaletteColor(5, RGB(255, 0, 0));
  scene.page.drawing.SetPaletteColor(6, RGB(0, 255, 0));
  scene.block->TheText.SetText(CString("ab cd"));
  scene.SetRuns({{2, 10, 0, 0, 5}, {5, 10, 0, 0, 6}});
  scene.block->TextBkgnd.SetValue(3);
  scene.Calls();
  scene.block->Draw(1, RGB(1, 1, 1));
  const std::vector<std::string> calls = scene.Calls();
  const std::string polygon = FirstCall(calls, "Polygon(");
  EXPECT_NE(polygon.find("brush(solid,#0000FF)"), std::string::npos) << polygon;
  EXPECT_NE(polygon.find("pen(null"), std::string::npos) << polygon;
  std::vector<std::string> colours;
  for (const TextCall& call : TextCalls(calls)) colours.push_back(call.colour);
  EXPECT_EQ(colours, (std::vector<std::string>{"#FF0000", "#00FF00", "#00FF00"}));

  scene.block->TextBkgnd.SetValue(0);
  scene.block->Draw(0, RGB(1, 2, 3));
  const std::vector<std::string> plain = scene.Calls();
  EXPECT_EQ(FirstCall(plain, "Polygon("), "");
  for (const TextCall& call : TextCalls(plain)) EXPECT_EQ(call.colour, "#010203");

  auto spy = std::make_unique<FontSpy>(&scene.dc);
  FontSpy* device = spy.get();
  scene.page.context.SetOutputDevice(std::move(spy));
  scene.block->TextAngle.SetDouble(std::numbers::pi / 2);
  scene.block->Draw(1, 0);
  // Fonts selected for drawing are turned; those layout measures with are not.
  int turned = 0;
  for (const LOGFONT& f : device->selected) {
    if (f.lfEscapement == 0) continue;
    EXPECT_EQ(f.lfEscapement, -900);
    EXPECT_EQ(f.lfOrientation, -900);
    ++turned;
  }
  EXPECT_GT(turned, 0);
}

// The device's font, text colour and background mode are as before.
TEST(TextDrawPieces, DeviceStateIsPutBack) {
  TextBlockDrawScene scene;
  scene.SetText("some text");
  CFont font;
  font.CreatePointFont(200, "Arial", &scene.dc);
  CFont* original = scene.dc.SelectObject(&font);
  scene.dc.SetTextColor(RGB(9, 8, 7));
  scene.dc.SetBkMode(OPAQUE);
  LOGFONT before{};
  scene.dc.GetCurrentFont()->GetLogFont(&before);
  scene.block->Draw(1, RGB(1, 1, 1));
  scene.block->DrawInRect(scene.device, nullptr, nullptr);
  LOGFONT after{};
  scene.dc.GetCurrentFont()->GetLogFont(&after);
  EXPECT_EQ(after.lfHeight, before.lfHeight);
  EXPECT_EQ(scene.dc.GetTextColor(), RGB(9, 8, 7));
  EXPECT_EQ(scene.dc.GetBkMode(), OPAQUE);
  scene.dc.SelectObject(original);
}

// A device that fails part-way through drawing text.
class FailingTextDevice : public CGdiOutputDevice {
 public:
  using CGdiOutputDevice::CGdiOutputDevice;
  BOOL TextOut(int, int, const CString&) override { throw std::runtime_error("device lost"); }
};

// A failure while drawing leaves the device and the page context as they
// were, so whatever is drawn next is not drawn in the text's state.
TEST(TextDrawPieces, DeviceStateIsPutBackWhenDrawingFails) {
  TextBlockDrawScene scene;
  scene.SetText("some text");
  scene.page.context.SetOutputDevice(std::make_unique<FailingTextDevice>(&scene.dc));
  scene.device = nullptr;
  CFont font;
  font.CreatePointFont(200, "Arial", &scene.dc);
  CFont* original = scene.dc.SelectObject(&font);
  scene.dc.SetTextColor(RGB(9, 8, 7));
  scene.dc.SetBkMode(OPAQUE);
  LOGFONT before{};
  scene.dc.GetCurrentFont()->GetLogFont(&before);
  const double resolutionX = scene.page.context.GetResolutionX();
  const double resolutionY = scene.page.context.GetResolutionY();
  EXPECT_THROW(scene.block->Draw(1, RGB(1, 1, 1)), std::runtime_error);
  LOGFONT after{};
  scene.dc.GetCurrentFont()->GetLogFont(&after);
  EXPECT_EQ(after.lfHeight, before.lfHeight);
  EXPECT_EQ(scene.dc.GetTextColor(), RGB(9, 8, 7));
  EXPECT_EQ(scene.dc.GetBkMode(), OPAQUE);
  EXPECT_EQ(scene.page.context.GetResolutionX(), resolutionX);
  EXPECT_EQ(scene.page.context.GetResolutionY(), resolutionY);
  scene.dc.SelectObject(original);
}

// A block keeps the layout it drew with while nothing the layout reads
// changes. After each change, a block that drew before it must draw as a
// block that never drew; and the change must alter the drawing, or the
// comparison could not tell a stale layout from a fresh one.
TEST(TextDrawPieces, KeptLayoutDrawsAsAFreshOneAfterEveryChange) {
  struct Case {
    const char* what;
    void (*change)(TextBlockDrawScene&);
  };
  const Case cases[] = {
      {"text", [](TextBlockDrawScene& s) { s.SetText("aaaaaa bb cccc dd"); }},
      {"run size", [](TextBlockDrawScene& s) { s.SetRuns({{9, 16}}); }},
      {"run style", [](TextBlockDrawScene& s) { s.SetRuns({{9, 10, 1}}); }},
      {"run ends", [](TextBlockDrawScene& s) { s.SetRuns({{3, 10}, {9, 18}}); }},
      {"run font",
       [](TextBlockDrawScene& s) {
         s.page.drawing.GetFontTable().Add(CFontEntry("Courier New", 0, 0));
         s.SetRuns({{9, 10, 0, 1}});
       }},
      {"face of the run's font",
       [](TextBlockDrawScene& s) { *s.page.drawing.GetFontTable().GetAt(0) = CFontEntry("Courier New", 0, 0); }},
      {"box width", [](TextBlockDrawScene& s) { s.block->TextWidth.SetDouble(60.0); }},
      {"box height", [](TextBlockDrawScene& s) { s.block->TextHeight.SetDouble(90.0); }},
      {"left margin", [](TextBlockDrawScene& s) { s.block->LeftMargin.SetDouble(17.0); }},
      {"top margin", [](TextBlockDrawScene& s) { s.block->TopMargin.SetDouble(9.0); }},
      {"vertical alignment", [](TextBlockDrawScene& s) { s.block->VerticalAlign.SetValue(2); }},
      {"indent", [](TextBlockDrawScene& s) { s.SetParas({{9, 12.0}}); }},
      {"alignment", [](TextBlockDrawScene& s) { s.SetParas({{9, 0.0, 0.0, 0.0, 1}}); }},
      {"character extra", [](TextBlockDrawScene& s) { s.dc.SetTextCharacterExtra(3); }},
  };
  auto start = [](TextBlockDrawScene& s) {
    s.SetText("aaa bb cc");
    s.block->TextWidth.SetDouble(150.0);
    s.block->LeftMargin.SetDouble(5.0);
    s.block->VerticalAlign.SetValue(1);
  };
  // What reaches the page (a kept layout skips only the measuring).
  auto drawing = [](TextBlockDrawScene& s) {
    std::vector<std::string> out;
    for (const std::string& call : s.Calls())
      if (call.rfind("ExtTextOut(", 0) == 0 || call.rfind("Polygon(", 0) == 0) out.push_back(call);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextBlockDrawScene drawn;
    start(drawn);
    drawn.Calls();
    ASSERT_EQ(drawn.block->Draw(1, 0), 1);
    const std::vector<std::string> before = drawing(drawn);
    ASSERT_EQ(drawn.block->Draw(1, 0), 1);
    EXPECT_EQ(drawing(drawn), before);
    c.change(drawn);
    ASSERT_EQ(drawn.block->Draw(1, 0), 1);
    const std::vector<std::string> kept = drawing(drawn);

    TextBlockDrawScene fresh;
    start(fresh);
    c.change(fresh);
    fresh.Calls();
    ASSERT_EQ(fresh.block->Draw(1, 0), 1);
    EXPECT_EQ(kept, drawing(fresh));
    EXPECT_NE(kept, before);
    EXPECT_EQ(drawn.block->m_TextMin.x, fresh.block->m_TextMin.x);
    EXPECT_EQ(drawn.block->m_TextMax.y, fresh.block->m_TextMax.y);
    EXPECT_EQ(drawn.block->m_Lines.GetSize(), 0);
  }
}

TEST(TextDrawInRect, DrawsAtThePixelOriginBelowTheTopMargin) {
  TextBlockDrawScene scene;
  scene.page.drawing.SetPaletteColor(4, RGB(0, 128, 0));
  scene.block->TheText.SetText(CString("ab cd"));
  scene.SetRuns({{5, 10, 0, 0, 4}});
  scene.block->TopMargin.SetDouble(5.0);
  scene.block->TextBkgnd.SetValue(1);
  const POINT origin{10, 20};
  scene.Calls();
  ASSERT_EQ(scene.block->DrawInRect(scene.device, &origin, &scene.page.drawing), 1);
  const std::vector<std::string> calls = scene.Calls();
  EXPECT_EQ(FirstCall(calls, "Polygon(").rfind("Polygon(10,22 ", 0), 0u) << FirstCall(calls, "Polygon(");
  const std::vector<TextCall> texts = TextCalls(calls);
  ASSERT_EQ(Texts(texts), (std::vector<std::string>{"ab", " ", "cd"}));
  EXPECT_EQ(texts[0].x, 10);
  EXPECT_EQ(texts[0].y, 22);
  EXPECT_EQ(texts[0].colour, "#008000");
  EXPECT_EQ(texts[2].x, 10 + static_cast<int>(scene.Width("ab ") * 0.4));

  scene.SetText("");
  EXPECT_EQ(scene.block->DrawInRect(scene.device, &origin, nullptr), 0);
}

// Two runs over two lines with a background, drawn on a raster device and
// compared pixel by pixel with the picture kept beside the tests.
TEST(TextDrawReference, ParagraphMatchesItsReferencePicture) {
  if (!externaltools::Have("compare")) GTEST_SKIP() << "ImageMagick is not installed";
  TextBlockDrawScene scene;
  scene.page.drawing.SetPaletteColor(1, RGB(200, 0, 0));
  scene.page.drawing.SetPaletteColor(2, RGB(0, 0, 160));
  scene.page.drawing.SetPaletteColor(3, RGB(255, 240, 160));
  scene.block->TheText.SetText(CString("Bold red\nand blue"));
  scene.SetRuns({{8, 10, 1, 0, 1}, {17, 12, 2, 0, 2}});
  scene.block->TextWidth.SetDouble(250.0);
  scene.block->TextBkgnd.SetValue(4);
  CDC raster;
  raster.Attach(CreateRasterDC(100, 44));
  scene.page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&raster));
  ASSERT_EQ(scene.block->Draw(1, 0), 1);
  const std::string drawn = ::testing::TempDir() + "textblock-paragraph.png";
  ASSERT_TRUE(SaveSurfaceAsPng(raster.m_hDC, drawn));
  const std::string reference = treepaths::TestData() + "/text/paragraph.png";
  int status = -1;
  const std::string differing = externaltools::Run("compare -metric AE " + externaltools::Quote(drawn) + " " +
                                                       externaltools::Quote(reference) + " null: 2>&1",
                                                   &status);
  EXPECT_EQ(status, 0) << differing;
  EXPECT_EQ(differing.substr(0, differing.find_first_of(" (")), "0") << "pixels differ from " << reference;
  std::remove(drawn.c_str());
}

}  // namespace

namespace {

using textblock_scene::Run;

struct ExportTextCall {
  std::string what;
  std::string text;
  double x = 0;
  double y = 0;
  double angle = 0;
  double size = 0;
  int style = 0;
  int color = 0;
  double top = 0;
  double bottom = 0;
};

class RecordingTextSink : public CExportTextSink {
 public:
  void DrawText(double x, double y, const char* text, double angle) override {
    calls.push_back({"text", text, x, y, angle, m_Size, m_Style, m_Color});
  }
  void SelectColor(int color) override {
    m_Color = color;
    calls.push_back({"colour", "", 0, 0, 0, 0, 0, color});
  }
  void SelectFont(int fontIndex, double size, int style) override {
    m_FontIndex = fontIndex;
    m_Size = size;
    m_Style = style;
    calls.push_back({"font", "", 0, 0, 0, size, style});
  }
  void FillQuad(int color, double x1, double y1, double, double, double x3, double y3, double, double) override {
    ExportTextCall call{"quad", "", x1, y1, 0, 0, 0, color};
    call.top = std::min(y1, y3);
    call.bottom = std::max(y1, y3);
    (void)x3;
    calls.push_back(call);
  }
  void SetTextScale(double scale) override { calls.push_back({"scale", "", scale}); }

  std::vector<ExportTextCall> Of(const std::string& what) const {
    std::vector<ExportTextCall> out;
    for (const ExportTextCall& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }
  std::vector<ExportTextCall> calls;
};

TEST(ExportText, LikeRunsMergeOnACopyAndSingleBlanksAreSkipped) {
  textblock_scene::Scene scene;
  scene.block->TextWidth.SetDouble(1000.0);
  scene.block->TheText.SetText(CString("aaa bbb"));
  // Two runs that look alike, then the rest in another size.
  scene.SetRuns({{3, 10}, {5, 10}, {7, 12}});
  RecordingTextSink sink;
  ASSERT_EQ(scene.block->ExportText(sink), 1);
  std::vector<std::string> texts;
  for (const ExportTextCall& c : sink.Of("text")) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"aaa", "b", "bb"}));
  const std::vector<ExportTextCall> fonts = sink.Of("font");
  ASSERT_EQ(fonts.size(), 2u);
  // Sizes above a point go half a point smaller.
  EXPECT_DOUBLE_EQ(fonts[0].size, 9.5);
  EXPECT_DOUBLE_EQ(fonts[1].size, 11.5);
  EXPECT_EQ(sink.calls.front().what, "scale");
  // The document keeps its three runs.
  EXPECT_EQ(scene.block->GetCharRunCount(), 3);
  EXPECT_EQ(scene.block->GetCharRunEnd(0), 3);
  EXPECT_EQ(scene.block->GetCharRunEnd(1), 5);
}

TEST(ExportText, UnderlineAndStrikeOutBarsPerStretch) {
  const struct {
    int style;
    bool below;  // the bar under the baseline (underline) or above it
  } cases[] = {{TextStyleUnderline, true}, {TextStyleStrikeOut, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    textblock_scene::Scene scene;
    scene.block->TextWidth.SetDouble(1000.0);
    scene.block->TheText.SetText(CString("ab cd"));
    scene.SetRuns({{5, 10, c.style, 0, 7}});
    RecordingTextSink sink;
    ASSERT_EQ(scene.block->ExportText(sink), 1);
    const std::vector<ExportTextCall> texts = sink.Of("text");
    const std::vector<ExportTextCall> bars = sink.Of("quad");
    ASSERT_EQ(texts.size(), 2u);
    // One bar under each stretch, the blank's included, in the run colour.
    ASSERT_EQ(bars.size(), 3u);
    for (const ExportTextCall& bar : bars) {
      EXPECT_EQ(bar.color, 7);
      const double baseline = texts[0].y;
      if (c.below) {
        EXPECT_NEAR(bar.top, baseline + 2 * 10 / 7.2, 1e-6);
        EXPECT_NEAR(bar.bottom, baseline + 3 * 10 / 7.2, 1e-6);
      } else {
        EXPECT_LT(bar.bottom, baseline);
        EXPECT_GT(bar.top, baseline - 10 * 254.0 / 72.0 * 0.6);
      }
    }
  }
}

TEST(ExportText, AngleIsBroughtIntoOneTurn) {
  const struct {
    double cell;
    double expected;
  } cases[] = {{0.0, 0.0}, {-0.5, 2 * 3.1415926535 - 0.5}, {7.0, 7.0 - 2 * 3.1415926535}};
  for (const auto& c : cases) {
    textblock_scene::Scene scene;
    scene.SetText("x");
    scene.block->TextAngle.SetDouble(c.cell);
    RecordingTextSink sink;
    ASSERT_EQ(scene.block->ExportText(sink), 1);
    ASSERT_EQ(sink.Of("text").size(), 1u);
    EXPECT_NEAR(sink.Of("text")[0].angle, c.expected, 1e-9) << c.cell;
  }
}

TEST(ExportText, NoTextWritesNothing) {
  textblock_scene::Scene scene;
  scene.SetText("");
  RecordingTextSink sink;
  EXPECT_EQ(scene.block->ExportText(sink), 0);
  EXPECT_TRUE(sink.calls.empty());
}

}  // namespace
