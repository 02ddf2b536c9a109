// The drawing object: defaults, layers, palette, scale and paper settings,
// pages and font lookups and remapping.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/MapObjectKinds.h"
#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/IAppOptions.h"
#include "platform/shell/Resources.h"

using namespace mapobject_kinds;

namespace {

// The tables are installed for each test and taken away after it. A drawing made in a test body is
// destroyed before TearDown runs, so it has the tables for its whole life.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }
};

TEST_F(Drawing, NewDrawingStartsAtScaleOneWithNamedLayersAndDefaultFormats) {
  CDrawing drawing;
  EXPECT_EQ(drawing.GetScaleCell()->GetValue(), 1.0);
  EXPECT_STREQ(drawing.GetRatioLeft(), "1");
  EXPECT_STREQ(drawing.GetRatioRight(), "1");
  EXPECT_TRUE(drawing.IsScalePreset());
  // Row 11 is the preset whose terms are 1 and 1, so the starting scale, terms and preset agree.
  EXPECT_EQ(drawing.GetPresetIndex(), 11);
  // Layers are counted from zero but named from one, so layer 3 is "Layer 4".
  EXPECT_STREQ(drawing.GetLayerName(3), "Layer 4");
  EXPECT_STREQ(drawing.GetLayerName(8), "Layer 9");
  EXPECT_EQ(drawing.IsLayerVisible(3), 1);
  EXPECT_EQ(drawing.IsLayerLocked(3), 0);
  EXPECT_EQ(drawing.LayerUsesColor(3), 0);

  EXPECT_EQ(drawing.m_DefaultFill.FillForegnd.GetValue(), 15);
  EXPECT_EQ(drawing.m_DefaultFill.m_FillPattern, 1);
  EXPECT_EQ(drawing.m_DefaultFill.m_ShadowPatColor, 15);
  EXPECT_EQ(drawing.m_DefaultLine.LineEndSize, 2);
  EXPECT_EQ(drawing.m_DefaultCharRun.Size.GetValue(), 10);
  EXPECT_EQ(drawing.m_DefaultParaRun.HAlign.GetValue(), TextAlignCenter);
  EXPECT_EQ(drawing.m_DefaultTextBlock.VAlign.GetValue(), 1);
  EXPECT_EQ(drawing.m_DefaultTextBlock.TextBkgnd.GetValue(), 0);
}

// Answers only the page size and orientation and returns the caller's fallback for any other name,
// so the remaining defaults stay in force.
struct FakeOptions : IAppOptions {
  double GetDouble(const char* name, double fallback) const override {
    if (std::strcmp(name, "PageSizeX") == 0) return 2159.0;
    if (std::strcmp(name, "PageSizeY") == 0) return 2794.0;
    return fallback;
  }
  int GetInt(const char* name, int fallback) const override {
    return std::strcmp(name, "PageOrientation") == 0 ? 2 : fallback;
  }
};

TEST_F(Drawing, LandscapeSettingExchangesTheStoredPageSize) {
  FakeOptions options;
  // The options have to be in place before the drawing is constructed, as it reads them then. They
  // are removed straight after, which also shows that the drawing keeps its own copy of the
  // values.
  SetAppOptions(&options);
  CDrawing drawing;
  SetAppOptions(nullptr);
  // The stored size is 2159 by 2794. Orientation 2 is landscape and swaps the two once.
  EXPECT_EQ(drawing.GetPageWidth(), 2794.0);
  EXPECT_EQ(drawing.GetPageHeight(), 2159.0);
}

TEST_F(Drawing, LayerNumbersOutsideZeroToEightGiveNeutralValuesAndChangeNothing) {
  CDrawing drawing;
  // -1 and 9 are the nearest numbers outside the range, and 1000 is far beyond it. An unknown
  // layer reads as visible, unlocked and without a colour or name, so an object on one would still
  // be shown.
  for (int layer : {-1, 9, 1000}) {
    EXPECT_EQ(drawing.IsLayerVisible(layer), 1) << layer;
    EXPECT_EQ(drawing.IsLayerLocked(layer), 0) << layer;
    EXPECT_EQ(drawing.LayerUsesColor(layer), 0) << layer;
    EXPECT_EQ(drawing.GetLayerColor(layer), 0u) << layer;
    EXPECT_TRUE(drawing.GetLayerName(layer).IsEmpty()) << layer;
    drawing.SetLayerName(layer, "Changed");
    drawing.SetLayerVisible(layer, 0);
    drawing.SetCurrentLayer(layer);
  }
  // The ignored writes must not have landed on a real layer either, so all of them are checked.
  for (int layer = 0; layer < LayerCount; ++layer) {
    EXPECT_STRNE(drawing.GetLayerName(layer), "Changed");
    EXPECT_EQ(drawing.IsLayerVisible(layer), 1);
  }
  EXPECT_EQ(drawing.GetCurrentLayer(), 0);
  // 8 is the last layer and must still accept changes.
  drawing.SetLayerLocked(8, 1);
  drawing.SetCurrentLayer(8);
  EXPECT_EQ(drawing.IsLayerLocked(8), 1);
  EXPECT_EQ(drawing.GetCurrentLayer(), 8);
}

TEST_F(Drawing, ResetPaletteLoadsEveryRegionOfTheDefaultPalette) {
  CDrawing drawing;
  drawing.ResetPalette();
  // The rows include neighbours such as 15 and 16, 127 and 128, or 239 and 240, where a table
  // shifted by one entry would show.
  const struct {
    int index;
    COLORREF colour;
  } cases[] = {
      {0, RGB(0, 0, 0)},         {5, RGB(0, 127, 255)},     {9, RGB(255, 191, 0)},    {15, RGB(255, 255, 255)},
      {16, RGB(255, 255, 160)},  {23, RGB(255, 0, 160)},    {24, RGB(255, 0, 255)},   {31, RGB(255, 255, 255)},
      {33, RGB(208, 208, 160)},  {127, RGB(0, 255, 255)},   {128, RGB(0, 255, 0)},    {135, RGB(0, 0, 0)},
      {136, RGB(0, 0, 80)},      {223, RGB(208, 255, 80)},  {239, RGB(255, 255, 80)}, {240, RGB(0, 0, 0)},
      {250, RGB(160, 160, 160)}, {255, RGB(239, 239, 239)},
  };
  for (const auto& c : cases) EXPECT_EQ(drawing.GetPaletteColor(static_cast<BYTE>(c.index)), c.colour) << c.index;
}

TEST_F(Drawing, NearestColourPrefersExactThenFirstOfEqualDistances) {
  CDrawing drawing;
  drawing.ResetPalette();
  EXPECT_EQ(drawing.GetNearestColorIndex(RGB(255, 255, 255)), 15);  // 31 is white too
  EXPECT_EQ(drawing.GetNearestColorIndex(RGB(0, 0, 0)), 0);         // so are 135 and 240
  EXPECT_EQ(drawing.GetNearestColorIndex(RGB(250, 250, 250)), 15);

  // Measured from (5, 5, 0), the first two entries are equally far off, 5 in red and 5 in green,
  // so the lower index wins. The third is off by only 1 in blue and wins once the count includes
  // it. A count of zero gives -1, which callers must not use as an index.
  const COLORREF table[] = {RGB(10, 0, 0), RGB(0, 10, 0), RGB(5, 5, 1)};
  EXPECT_EQ(NearestColorIndex(RGB(5, 5, 0), table, 2), 0);  // a tie
  EXPECT_EQ(NearestColorIndex(RGB(5, 5, 0), table, 3), 2);
  EXPECT_EQ(NearestColorIndex(RGB(5, 5, 0), table, 0), -1);
}

TEST_F(Drawing, ScaleTermsGiveTheRatioWithinItsLimits) {
  const struct {
    const char* left;
    const char* right;
    double scale;
  } cases[] = {
      {"0", "1", 1e18},      {"1000", "0", 1e-12}, {"0", "0", 1e-12},  {"4", "10", 2.5},
      {"2 mm", "1 cm", 5.0}, {"1,5", "3", 2.0},    {"-1", "1", 1e-12},
  };
  for (const auto& c : cases) {
    CDrawing drawing;
    // A new drawing starts on a preset, so it is switched to a custom scale before it gets terms
    // of its own. The scale is read only after UpdateScaleAndPageSize has worked it out.
    drawing.SetCustomScale();
    drawing.SetRatio(c.left, c.right);
    drawing.UpdateScaleAndPageSize();
    EXPECT_DOUBLE_EQ(drawing.GetScale(), c.scale) << c.left << " : " << c.right;
  }
}

TEST_F(Drawing, PresetRowSetsTheTermsAndOutOfTableRowsAreRefused) {
  CDrawing drawing;
  EXPECT_TRUE(drawing.SetPresetIndex(0));
  drawing.UpdateScaleAndPageSize();
  EXPECT_STREQ(drawing.GetRatioLeft(), "1");
  EXPECT_STREQ(drawing.GetRatioRight(), "1000");
  EXPECT_EQ(drawing.GetScale(), 1000.0);

  // A refused row returns false and leaves the earlier choice, row 0, in place.
  EXPECT_FALSE(drawing.SetPresetIndex(17));
  EXPECT_FALSE(drawing.SetPresetIndex(-1));
  EXPECT_EQ(drawing.GetPresetIndex(), 0);
}

TEST_F(Drawing, ATermThatDoesNotParseKeepsThePreviousScale) {
  CDrawing drawing;
  drawing.SetCustomScale();
  drawing.SetRatio("1", "5");
  drawing.UpdateScaleAndPageSize();
  ASSERT_EQ(drawing.GetScale(), 5.0);
  // An unknown unit, no number at all, and a number with a stray letter. Each is tried on both
  // sides, since one bad term must be enough to keep the old scale of 5.
  for (const char* bad : {"2 parsecs", "abc", "1x"}) {
    drawing.SetRatio("1", bad);
    drawing.UpdateScaleAndPageSize();
    EXPECT_EQ(drawing.GetScale(), 5.0) << bad;
    drawing.SetRatio(bad, "1");
    drawing.UpdateScaleAndPageSize();
    EXPECT_EQ(drawing.GetScale(), 5.0) << bad;
  }
}

TEST_F(Drawing, ScaleIsNotWrittenOverAUserFormula) {
  CDrawing drawing;
  // The mark alone protects the cell; no formula has to be set. Without it the terms 1 : 4 would
  // give a scale of 4.
  drawing.GetScaleCell()->SetStateBits(CellUserFormula);
  drawing.SetCustomScale();
  drawing.SetRatio("1", "4");
  drawing.UpdateScaleAndPageSize();
  EXPECT_EQ(drawing.GetScale(), 1.0);
}

TEST_F(Drawing, ANewScaleRecalculatesTheFormulasOfEveryPage) {
  // The context outlives the drawing, whose pages delete their objects.
  CPageContext context;
  CDrawing drawing;
  context.SetDrawing(&drawing);
  TestShape* shapes[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto* page = new CMapPage;
    auto* root = new TestGroup;
    page->SetRootGroup(root);
    drawing.AddPage(page);
    context.SetCurrentPage(page);
    root->SetPageContext(&context);
    shapes[i] = root->Add<TestShape>(1);
    page->SetHighestObjectId(1);
    CCell& width = shapes[i]->GetTransformCells()->Width;
    // At the starting scale of 1 both formulas give 2, so the different results later can come
    // only from a new calculation.
    width.SetFormula(i == 0 ? "Scale*2" : "Scale+1");
    ASSERT_TRUE(width.CompileFormula(shapes[i]));
    width.ForceEvaluate();
  }
  drawing.SetCustomScale();
  drawing.SetRatio("1", "4");
  drawing.UpdateScaleAndPageSize();
  // With scale 4 the widths are 4*2 = 8 and 4+1 = 5. The second page is the context's current one
  // by then, so the first result shows that recalculation is not limited to that page.
  EXPECT_EQ(shapes[0]->GetTransformCells()->Width.GetDouble(), 8.0);
  EXPECT_EQ(shapes[1]->GetTransformCells()->Width.GetDouble(), 5.0);
}

TEST_F(Drawing, PaperTableRowsSetThePageSizeAndOthersLeaveIt) {
  // Sizes are in tenths of a millimetre, so A4 is 2100 by 2970. Orientation 2 swaps the table's
  // width and height. A row or type with no table entry leaves the page at 123 by 456, and the
  // last case shows that landscape does not swap it then.
  const struct {
    int type;
    int row;
    int orientation;
    double width;
    double height;
  } cases[] = {
      {2, 1, 2, 2970.0, 2100.0},  // A4 landscape
      {2, 1, 1, 2100.0, 2970.0},  {1, 0, 1, 2159.0, 2794.0}, {1, 3, 2, 4318.0, 2794.0},
      {2, 5, 1, 8410.0, 11890.0}, {2, 6, 1, 123.0, 456.0},  // past the millimetre table
      {1, 4, 1, 123.0, 456.0},                              // past the inch table
      {1, -1, 1, 123.0, 456.0},   {3, 0, 1, 123.0, 456.0},   {0, 0, 2, 123.0, 456.0},
  };
  for (const auto& c : cases) {
    CDrawing drawing;
    drawing.PageSizeType = c.type;
    drawing.SetPageSizeIndex(c.row);
    drawing.PageOrientation = c.orientation;
    // No table row has this size, so a page left alone is easy to tell from one that was set.
    drawing.PageWidth = 123.0;
    drawing.PageHeight = 456.0;
    drawing.UpdateScaleAndPageSize();
    EXPECT_DOUBLE_EQ(drawing.GetPageWidth(), c.width) << c.type << "/" << c.row;
    EXPECT_DOUBLE_EQ(drawing.GetPageHeight(), c.height) << c.type << "/" << c.row;
  }
}

// Pages with their page values and ids, as the page command gives them.
CMapPage* AddPage(CDrawing& drawing, int value, int id) {
  // The page and its root group are allocated here and handed to the drawing. The pointer returned
  // is only for the test to refer to, not to delete.
  auto* page = new CMapPage;
  page->SetPageValue(value);
  page->SetPageId(id);
  page->SetRootGroup(new TestGroup);
  drawing.AddPage(page);
  return page;
}

TEST_F(Drawing, PageNamesFollowThePageValueNotThePosition) {
  CDrawing drawing;
  CMapPage* first = AddPage(drawing, 0, 10);
  CMapPage* second = AddPage(drawing, 1, 11);
  CMapPage* third = AddPage(drawing, 2, 12);
  // The third page moves to the front.
  for (CMapPage* page : {first, second, third}) ASSERT_TRUE(drawing.RemovePage(page));
  // RemovePage gives pages back without deleting them, so the same objects can be added again in
  // the new order.
  for (CMapPage* page : {third, first, second}) drawing.AddPage(page);

  // The page now in front has page value 2, and the default name is that value plus one. A name
  // set on the page replaces the default, as the second page shows.
  EXPECT_STREQ(drawing.GetPageName(0), "Page-3");
  second->SetName("Overview");
  EXPECT_STREQ(drawing.GetPageName(2), "Overview");
  EXPECT_TRUE(drawing.GetPageName(3).IsEmpty());
  EXPECT_TRUE(drawing.GetPageName(-1).IsEmpty());

  // Ids stay with their pages through the move, while positions change: id 12 is now at 0 and id
  // 11 at 2. Unknown ids and positions give -1 or null.
  EXPECT_EQ(drawing.FindPageIndex(12), 0);
  EXPECT_EQ(drawing.GetPageById(11), second);
  EXPECT_EQ(drawing.FindPageIndex(99), -1);
  EXPECT_EQ(drawing.GetPageById(99), nullptr);
  EXPECT_EQ(drawing.GetPageId(2), 11);
  EXPECT_EQ(drawing.GetPageId(3), -1);
  EXPECT_EQ(drawing.IndexOfPage(first), 1);
}

TEST_F(Drawing, FindPageOfClimbsToTheRootGroup) {
  CDrawing drawing;
  TestShape loose;
  EXPECT_EQ(drawing.FindPageOf(&loose), nullptr);  // no pages at all

  CMapPage* first = AddPage(drawing, 0, 0);
  CMapPage* second = AddPage(drawing, 1, 1);
  auto* root = static_cast<TestGroup*>(second->GetRootGroup());
  auto* group = root->Add<TestGroup>(1);
  auto* shape = group->Add<TestShape>(2);
  EXPECT_EQ(drawing.FindPageOf(shape), second);
  EXPECT_EQ(drawing.FindPageOf(root), second);
  // An object whose top parent is no page's root gets the first page. A result that is not null
  // therefore does not prove that the object is on that page.
  EXPECT_EQ(drawing.FindPageOf(&loose), first);
}

TEST_F(Drawing, FontLookupsFallBackToTheSharedListThenArial) {
  CDrawing drawing;
  drawing.GetFontTable().Add(CFontEntry("Times New Roman", 0, 0));
  drawing.GetFontTable().Add(CFontEntry("Courier New", 0, 1));  // shown through a substitute
  // Index 2 is one past the drawing's own table and no shared list is set yet, so the last
  // fallback applies.
  EXPECT_STREQ(drawing.GetFont(2).m_FaceName, "Arial");
  EXPECT_STREQ(drawing.GetFont(-1).m_FaceName, "Arial");

  CFontMap shared;
  shared.Insert(1, CFontEntry("Verdana", 0, 0));
  shared.Insert(7, CFontEntry("Tahoma", 0, 0));
  drawing.SetSharedFonts(&shared);
  EXPECT_STREQ(drawing.GetFont(7).m_FaceName, "Tahoma");
  // The drawing's own entry comes before the shared one at the same index. GetUsableFont differs:
  // it skips an own entry that is shown through a substitute and takes the shared font instead.
  EXPECT_STREQ(drawing.GetFont(1).m_FaceName, "Courier New");
  EXPECT_STREQ(drawing.GetUsableFont(1).m_FaceName, "Verdana");
  EXPECT_STREQ(drawing.GetUsableFont(0).m_FaceName, "Times New Roman");
  EXPECT_STREQ(drawing.GetFont(70000).m_FaceName, "Arial");

  EXPECT_EQ(drawing.FindFont("Courier New", 0), 1);
  EXPECT_EQ(drawing.FindFont("Courier New", 0x100), 1);  // only the low byte counts
  // Names must match in full and in case, and the character set must match too; any difference
  // gives -1. FindFont searches only for what is asked and has no Arial fallback.
  EXPECT_EQ(drawing.FindFont("courier new", 0), -1);
  EXPECT_EQ(drawing.FindFont("Courier New", 204), -1);
  EXPECT_EQ(drawing.FindFont("Courier", 0), -1);
}

TEST_F(Drawing, RemapFontsAddsMissingFontsAndRenumbersRunsInGroups) {
  CDrawing drawing;
  drawing.GetFontTable().Add(CFontEntry("Arial", 0, 0));
  drawing.GetFontTable().Add(CFontEntry("Times New Roman", 0, 0));

  CFontMap incoming;
  // Index 1 means a different font in each table, so a run's number has no meaning until it is
  // translated.
  incoming.Insert(0, CFontEntry("Arial", 0, 0));            // same place: kept
  incoming.Insert(1, CFontEntry("Courier New", 0, 0));      // missing: added as 2
  incoming.Insert(5, CFontEntry("Times New Roman", 0, 0));  // found at 1

  TestGroup group;
  auto* inner = group.Add<TestShape>(1);
  inner->textBlock.AddRuns(3, 0);
  // The runs use each incoming font once: 0 stays 0, 1 becomes 2 and 5 becomes 1.
  const double fonts[] = {0, 1, 5};
  for (int run = 0; run < 3; ++run) inner->textBlock.charRuns[run][0].SetDouble(fonts[run]);
  TestShape top;
  top.textBlock.AddRuns(1, 0);
  top.textBlock.charRuns[0][0].SetDouble(5);
  CMapObjectArray objects;
  objects.Add(&group);
  objects.Add(&top);

  // The result matches the one font that had to be added. The group's inner shape is reached as
  // well as the shape listed directly.
  EXPECT_EQ(drawing.RemapFonts(objects, &incoming), 1);
  ASSERT_EQ(drawing.GetFontTable().GetCount(), 3);
  EXPECT_STREQ(drawing.GetFontTable().GetAt(2)->m_FaceName, "Courier New");
  EXPECT_EQ(inner->textBlock.charRuns[0][0].GetDouble(), 0.0);
  EXPECT_EQ(inner->textBlock.charRuns[1][0].GetDouble(), 2.0);
  // Each run is translated just once. This one went from 5 to 1, and a second look-up would take
  // that 1 for the incoming Courier New and turn it into 2.
  EXPECT_EQ(inner->textBlock.charRuns[2][0].GetDouble(), 1.0);
  EXPECT_EQ(top.textBlock.charRuns[0][0].GetDouble(), 1.0);

  // Without an incoming table there is nothing to translate from, so the runs keep the numbers
  // they have.
  EXPECT_EQ(drawing.RemapFonts(objects, nullptr), 0);
  EXPECT_EQ(inner->textBlock.charRuns[1][0].GetDouble(), 2.0);
}

}  // namespace
