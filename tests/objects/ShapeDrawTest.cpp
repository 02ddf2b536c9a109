// Drawing a shape on the recording device: the order of shadow, fill,
// outline and text, pens, fill routes by code and device kind, the brush
// origin, and the device and page context restored after a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/CFontEntry.h"
#include "core/PatternBrushes.h"
#include "objects/shape/TextMeasure.h"
#include "platform/base/Exceptions.h"
#include "tests/support/ShapeScene.h"

namespace {

using shape_scene::AddSection;
using shape_scene::Rectangle;
using ShapeDrawScene = shape_scene::Scene;

int Count(const std::vector<std::string>& calls, const std::string& prefix) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

std::size_t IndexOf(const std::vector<std::string>& calls, const std::string& call, std::size_t from = 0) {
  for (std::size_t i = from; i < calls.size(); ++i)
    if (calls[i] == call) return i;
  return calls.size();
}

// Throws from FillPath while armed, as a brush or memory failure would.
class FailingDevice : public CGdiOutputDevice {
 public:
  using CGdiOutputDevice::CGdiOutputDevice;
  BOOL FillPath() override {
    if (armed) throw CMemoryException();
    return CGdiOutputDevice::FillPath();
  }
  bool armed = false;
};

}  // namespace

// The shadow's fill lands displaced by the drawing's offset (20 units = 8
// pixels), then the shape's own fill, its pen and outline; everything that
// was set is put back at the end.
TEST(ShapeDraw, ShadowFillOutlineInOrderAndStateRestored) {
  ShapeDrawScene scene;
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
  scene.shape->m_FillPattern = 1;
  scene.shape->m_ShadowPattern = 1;
  scene.shape->m_LineWeight = 3;
  scene.device->m_LineStyle = 7;
  scene.Calls();
  EXPECT_TRUE(scene.shape->IsVisibleInView());
  const auto calls = scene.Calls();
  const std::size_t shadow = IndexOf(calls, "MoveTo(8,8)");
  const std::size_t fill = IndexOf(calls, "MoveTo(0,0)", shadow);
  const std::size_t pen = IndexOf(calls, "SelectObject(pen(solid,2,#000000)", fill);
  ASSERT_LT(shadow, calls.size());
  ASSERT_LT(fill, calls.size());
  ASSERT_LT(pen, calls.size()) << "3 tenths of a millimetre at 0.4 pixels each, rounded up";
  EXPECT_LT(IndexOf(calls, "FillPath()", fill), pen);
  EXPECT_LT(IndexOf(calls, "LineTo(80,40)", pen), calls.size()) << "the outline after the pen";
  EXPECT_EQ(calls.back(), "SetBkMode(OPAQUE)");
  EXPECT_EQ(scene.device->m_LineStyle, 7);
  EXPECT_EQ(scene.page.context.GetPageOffset().x, 0.0);
  EXPECT_EQ(scene.page.context.GetPageOffset().y, 0.0);
}

TEST(ShapeDraw, FillCodesChooseWhatIsFilled) {
  struct Case {
    int code;
    int fillPaths;
    int gradientBands;
  };
  const Case cases[] = {{0, 0, 0},  {1, 1, 0},  {2, 1, 0},  {38, 1, 0}, {39, 0, 0},
                        {49, 0, 0}, {50, 0, 1}, {53, 0, 1}, {54, 0, 0}};
  for (const Case& c : cases) {
    ShapeDrawScene scene;
    AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
    scene.shape->m_FillPattern = c.code;
    scene.shape->m_LinePattern = 0;
    EXPECT_TRUE(scene.shape->IsVisibleInView()) << c.code;
    const auto calls = scene.Calls();
    EXPECT_EQ(Count(calls, "FillPath("), c.fillPaths) << c.code;
    EXPECT_EQ(Count(calls, "SelectClipPath(") > 0, c.gradientBands > 0) << c.code;
    EXPECT_EQ(Count(calls, "LineTo(80,0)") > 0, c.fillPaths > 0 || c.gradientBands > 0) << c.code;
  }
}

// Without a line there is no outline; weight 0 is a hairline on screen and
// one line scale (rounded up) on paper; a huge weight cannot overflow.
TEST(ShapeDraw, OutlinePenWidths) {
  struct Case {
    int pattern;
    int weight;
    int kind;
    int width;
  };
  const Case cases[] = {{1, 0, 1, 0}, {1, 0, 2, 1}, {1, 10, 1, 4}, {1, INT_MAX, 1, 32000}, {0, 10, 1, 0}};
  for (const Case& c : cases) {
    ShapeDrawScene scene;
    AddSection(scene.shape, Rectangle(0, 0, 200, 100), false);
    scene.shape->m_FillPattern = 0;
    scene.shape->m_LinePattern = c.pattern;
    scene.shape->m_LineWeight = c.weight;
    scene.device->m_PrintingMark = c.kind;
    EXPECT_TRUE(scene.shape->IsVisibleInView());
    EXPECT_EQ(scene.device->m_PenWidth, c.width) << c.weight << " kind " << c.kind;
    EXPECT_EQ(Count(scene.Calls(), "LineTo(80,0)"), c.pattern != 0 ? 1 : 0);
  }
}

// The pattern is anchored at the shape's own origin, so moving the shape
// by 3 pixels moves the pattern by 3 pixels too.
TEST(ShapeDraw, BrushOriginFollowsTheShape) {
  ShapeDrawScene scene;
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
  scene.shape->m_FillPattern = 5;
  scene.shape->m_LinePattern = 0;
  auto origin = [&] {
    scene.Calls();
    scene.shape->IsVisibleInView();
    const auto calls = scene.Calls();
    const auto it = std::find_if(calls.begin(), calls.end(),
                                 [](const std::string& c) { return c.rfind("SetBrushOrg(", 0) == 0; });
    return it == calls.end() ? std::string() : *it;
  };
  EXPECT_EQ(origin(), "SetBrushOrg(0,0)");
  // 3 pixels at 0.4 pixels a unit.
  shape_scene::SetPlain(scene.shape->m_Cells.OriginX, scene.shape->m_Cells.OriginX.GetValue() + 7.5);
  scene.shape->m_Sections[0]->ComputePath();
  EXPECT_EQ(origin(), "SetBrushOrg(3,0)");
}

// A metafile gets every filled section in one polygon call, no path.
TEST(ShapeDraw, MetafileFillsAllSectionsWithOnePolyPolygon) {
  ShapeDrawScene scene;
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
  AddSection(scene.shape, Rectangle(50, 25, 150, 75), true);
  scene.shape->m_LinePattern = 0;
  scene.device->m_PrintingMark = 3;
  EXPECT_TRUE(scene.shape->IsVisibleInView());
  const auto calls = scene.Calls();
  EXPECT_EQ(Count(calls, "PolyPolygon("), 1);
  EXPECT_EQ(Count(calls, "FillPath("), 0);
}

TEST(ShapeDraw, ClosedSectionGetsNoExtraClosingLine) {
  ShapeDrawScene scene;
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
  AddSection(scene.shape, {{0, 0}, {200, 0}, {200, 100}}, true);
  EXPECT_EQ(scene.shape->BuildFillPath(scene.device), TRUE);
  const auto calls = scene.Calls();
  // The rectangle ends where it began; the open triangle is closed once.
  EXPECT_EQ(Count(calls, "LineTo(0,0)"), 2);
  const RECT box = scene.shape->GetFilledDeviceBounds();
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 80);
  EXPECT_EQ(box.bottom, 40);
}

// A failure inside the shadow's fill leaves the shadow offset at 0 and the
// device's pen, background mode and line style as they were.
TEST(ShapeDraw, FailureInsideTheFillRestoresDeviceAndContext) {
  ShapeDrawScene scene;
  auto owned = std::make_unique<FailingDevice>(&scene.dc);
  FailingDevice* device = owned.get();
  scene.page.context.SetOutputDevice(std::move(owned));
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
  scene.shape->m_ShadowPattern = 1;
  device->m_LineStyle = 4;
  CPen mine(PS_SOLID, 1, RGB(1, 2, 3));
  device->SelectObject(&mine);
  const int mode = device->SetBkMode(OPAQUE);
  device->armed = true;
  EXPECT_FALSE(scene.shape->IsVisibleInView());
  EXPECT_EQ(scene.page.context.GetPageOffset().x, 0.0);
  EXPECT_EQ(scene.page.context.GetPageOffset().y, 0.0);
  EXPECT_EQ(device->m_LineStyle, 4);
  EXPECT_EQ(device->SetBkMode(mode), OPAQUE);
  EXPECT_EQ(device->SelectObject(&mine), &mine);
  device->SelectObject(CPen::FromHandle(static_cast<HPEN>(::GetStockObject(BLACK_PEN))));
}

// A gradient shadow runs between the shape's fill colours, not the shadow's.
TEST(ShapeDraw, GradientShadowUsesTheFillColours) {
  ShapeDrawScene scene;
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
  scene.page.drawing.SetPaletteColor(15, RGB(0x11, 0x22, 0x33));
  scene.page.drawing.SetPaletteColor(16, RGB(0x11, 0x22, 0x33));
  scene.page.drawing.SetPaletteColor(20, RGB(0xAA, 0x00, 0x00));
  scene.page.drawing.SetPaletteColor(21, RGB(0xAA, 0x00, 0x00));
  scene.shape->FillForegnd.SetValue(15);
  scene.shape->m_FillPatColor = 16;
  scene.shape->m_ShadowColor = 20;
  scene.shape->m_ShadowPatColor = 21;
  scene.shape->m_FillPattern = 0;
  scene.shape->m_LinePattern = 0;
  scene.Calls();
  scene.shape->FillSections(scene.shape->m_ShadowColor, scene.shape->m_ShadowPatColor, 50);
  const std::vector<std::string> calls = GetRecordedCalls(scene.dc.m_hDC);
  int fillColour = 0;
  for (const std::string& c : calls) {
    EXPECT_EQ(c.find("#AA0000"), std::string::npos) << c;
    fillColour += c.find("#112233") != std::string::npos ? 1 : 0;
  }
  EXPECT_GT(fillColour, 0);
}

// Without a fill the shadow is the outline drawn displaced, in the shadow
// colour; nothing is filled.
TEST(ShapeDraw, UnfilledShapeCastsAnOutlineShadow) {
  ShapeDrawScene scene;
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), false);
  scene.page.drawing.SetPaletteColor(20, RGB(0xAA, 0x00, 0x00));
  scene.shape->m_ShadowColor = 20;
  scene.shape->m_FillPattern = 0;
  scene.shape->m_ShadowPattern = 1;
  scene.Calls();
  EXPECT_TRUE(scene.shape->IsVisibleInView());
  const auto calls = scene.Calls();
  const std::size_t shadowPen = IndexOf(calls, "SelectObject(pen(solid,1,#AA0000)");
  ASSERT_LT(shadowPen, calls.size());
  EXPECT_LT(IndexOf(calls, "LineTo(88,48)", shadowPen), calls.size());
  EXPECT_LT(IndexOf(calls, "LineTo(80,40)", shadowPen), calls.size());
  EXPECT_EQ(Count(calls, "FillPath("), 0);
}

// On a printer three times the screen's resolution a pattern is tiled as
// 24-pixel bitmaps inside the path; a solid fill still goes through the path.
TEST(ShapeDraw, PrinterTilesMagnifiedPatternsButFillsSolidsThroughThePath) {
  for (int code : {1, 2}) {
    ShapeDrawScene scene;
    AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
    scene.shape->m_FillPattern = code;
    scene.shape->m_LinePattern = 0;
    scene.dc.m_bPrinting = TRUE;
    scene.device->m_PrintingMark = 2;
    const double screen = scene.page.context.GetResolutionX();
    scene.page.context.SetResolution(screen * 3, screen * 3);
    scene.Calls();
    EXPECT_TRUE(scene.shape->IsVisibleInView());
    const auto calls = scene.Calls();
    int tiles = 0;
    for (const std::string& c : calls) tiles += c.rfind("BitBlt(", 0) == 0 && c.find(",24,24,") != std::string::npos;
    EXPECT_EQ(Count(calls, "FillPath("), code == 1 ? 1 : 0) << code;
    EXPECT_EQ(tiles > 0, code == 2) << code;
    EXPECT_EQ(Count(calls, "SelectClipPath("), code == 2 ? 1 : 0) << code;
  }
}

// Pixels on the raster device: a solid fill, pattern 2 placed from the
// shape's origin (a set pattern bit in the background colour), and a hole
// that an inner section cuts out of the fill.
TEST(ShapeDraw, RasterPixelsOfSolidPatternAndHole) {
  const COLORREF fore = RGB(200, 0, 0);
  const COLORREF back = RGB(0, 0, 200);
  const COLORREF paper = RGB(255, 255, 255);
  const WORD* rows = GetFillPatternRows(2);
  ASSERT_NE(rows, nullptr);
  for (int variant = 0; variant < 3; ++variant) {
    ShapeDrawScene scene;
    CDC raster;
    raster.Attach(CreateRasterDC(16, 16, paper));
    scene.page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&raster));
    scene.page.drawing.SetPaletteColor(15, fore);
    scene.page.drawing.SetPaletteColor(16, back);
    scene.shape->FillForegnd.SetValue(15);
    scene.shape->m_FillPatColor = 16;
    scene.shape->m_LinePattern = 0;
    scene.shape->m_FillPattern = variant == 1 ? 2 : 1;
    AddSection(scene.shape, Rectangle(0, 0, 40, 40), true);  // 16 x 16 pixels
    if (variant == 2) AddSection(scene.shape, Rectangle(10, 10, 30, 30), true);
    ASSERT_TRUE(scene.shape->IsVisibleInView());
    for (int y = 1; y < 15; ++y) {
      for (int x = 1; x < 15; ++x) {
        COLORREF expected = fore;
        if (variant == 1) expected = (rows[y % 8] & (0x80 >> (x % 8))) != 0 ? back : fore;
        if (variant == 2 && x >= 4 && x < 12 && y >= 4 && y < 12) expected = paper;
        ASSERT_EQ(raster.GetPixel(x, y), expected) << "variant " << variant << " at " << x << "," << y;
      }
    }
    scene.page.context.SetOutputDevice(nullptr);
  }
}

// An unfilled shape with a shadow draws its text twice, the shadow first;
// text it does not show casts no shadow.
TEST(ShapeDraw, TextShadowOnlyForShownText) {
  for (int show : {1, 0}) {
    ShapeDrawScene scene;
    scene.page.drawing.GetFontTable().Add(CFontEntry("Arial", 0, 0));
    AddSection(scene.shape, Rectangle(0, 0, 200, 100), false);
    CTextBlock* text = scene.shape->m_TextBlock;
    text->TheText.SetText(CString("Topic"));
    text->TextWidth.SetDouble(200);
    text->TextHeight.SetDouble(100);
    auto* run = new CCharRun;
    run->m_EndPosition = 5;
    run->Size.SetValue(10);
    text->m_Character.Add(run);
    auto* paragraph = new CParaRun;
    paragraph->m_EndPosition = 5;
    text->m_Paragraf.Add(paragraph);
    scene.shape->SetShowText(show);
    scene.shape->LayoutText();
    scene.shape->m_FillPattern = 0;
    scene.shape->m_ShadowPattern = 1;
    scene.Calls();
    EXPECT_TRUE(scene.shape->IsVisibleInView());
    const auto calls = scene.Calls();
    const int texts = Count(calls, "TextOut(") + Count(calls, "ExtTextOut(");
    EXPECT_EQ(texts, show != 0 ? 2 : 0) << show;
  }
}

// Pens of the screen are kept by what they are made of: over more line
// looks than are kept, drawn in a mixed order, every draw of a look selects
// the pen its first draw did, and no two looks share one.
TEST(ShapeDraw, KeptOutlinePensAnswerForTheirLookWhateverTheOrder) {
  ShapeDrawScene scene;
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), false);
  scene.shape->m_FillPattern = 0;
  struct Look {
    int pattern;
    int weight;
    int colour;
  };
  // The scene's page has no palette of its own, so the looks differ in
  // weight (0.4 pixels per tenth of a millimetre, rounded up).
  std::vector<Look> looks{{0, 10, 2}};
  for (int weight : {0, 3, 10, 13, 25, 40, 60, 100, 150, 200}) looks.push_back({1, weight, 0});
  std::map<std::size_t, std::string> first;
  unsigned seed = 99;
  for (int step = 0; step < 300; ++step) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t which = (seed >> 16) % looks.size();
    scene.shape->m_LinePattern = looks[which].pattern;
    scene.shape->m_LineWeight = looks[which].weight;
    scene.shape->m_LineColor = looks[which].colour;
    scene.Calls();
    ASSERT_TRUE(scene.shape->IsVisibleInView());
    std::string pen;
    for (const std::string& call : scene.Calls()) {
      if (call.rfind("SelectObject(pen(", 0) == 0) {
        pen = call;
        break;
      }
    }
    ASSERT_FALSE(pen.empty()) << step;
    const auto [at, added] = first.emplace(which, pen);
    if (!added) EXPECT_EQ(pen, at->second) << step;
  }
  std::set<std::string> distinct;
  for (const auto& [look, pen] : first) distinct.insert(pen);
  EXPECT_EQ(distinct.size(), first.size());
}

// Run fonts of the screen are kept by their whole LOGFONT: over more fonts
// than are kept, asked for in a mixed order, the font selected is the one
// asked for, and a scope puts back the font it found.
TEST(ShapeDraw, KeptRunFontsAnswerForTheirWholeLogFont) {
  ShapeDrawScene scene;
  std::vector<LOGFONT> fonts;
  for (const char* face : {"Arial", "Times New Roman"}) {
    for (LONG height : {-1, -13, -20}) {
      for (BYTE italic : {0, 1}) {
        for (LONG weight : {FW_NORMAL, FW_BOLD}) {
          LOGFONT lf{};
          lf.lfHeight = height;
          lf.lfWeight = weight;
          lf.lfItalic = italic;
          std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
          fonts.push_back(lf);
        }
      }
    }
  }
  const HGDIOBJ outside = scene.dc.GetCurrentFont()->m_hObject;
  unsigned seed = 5;
  for (int step = 0; step < 200; ++step) {
    textmeasure::CRunFontScope scope(*scene.shape->m_TextBlock, scene.device);
    for (int run = 0; run < 2; ++run) {
      seed = seed * 1103515245u + 12345u;
      LOGFONT asked = fonts[(seed >> 16) % fonts.size()];
      scope.Select(&asked);
      LOGFONT selected{};
      ASSERT_NE(scene.dc.GetCurrentFont()->GetLogFont(&selected), 0);
      EXPECT_EQ(std::memcmp(&selected, &asked, sizeof(LOGFONT)), 0) << step;
    }
  }
  EXPECT_EQ(scene.dc.GetCurrentFont()->m_hObject, outside);
}
