// The owner-drawn picker menus: converting the resource items, their sizes,
// the "N" and "M" texts, the dash, width, line-end and hatch samples, and
// drawing kept inside the item.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/CLineEndMenu.h"
#include "app/controls/CLineStyleMenu.h"
#include "app/controls/CLineWidthMenu.h"
#include "app/controls/COwnerDrawMenu.h"
#include "app/controls/CSwatchMenu.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "platform/ui/SystemMetrics.h"
#include "resources/resource.h"

namespace {

// Tests menus that draw their own items by giving them hand-made measure and draw requests and
// inspecting the outcome. Text is checked through a recording device context that keeps calls as
// strings, samples through a raster surface read pixel by pixel. LoadMenu has to come before
// drawing, since a draw request names its item by the popup and ID that loading sets up. The
// fixture installs the resource tables before each test and clears them afterwards, so no test
// relies on what an earlier one left.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class OwnerDrawMenus : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }
};

// Draws one item of a loaded menu on a device context.
void DrawMenuItem(COwnerDrawMenu& menu, UINT id, HDC dc, const RECT& rect, UINT state = 0) {
  // Filled in the way Windows does for a menu item: hwndItem carries the popup's handle. The item
  // data is the loaded menu's own handle, the same value that conversion stores in each item.
  DRAWITEMSTRUCT draw{ODT_MENU, 0, id, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(menu.GetSubMenu(0)->m_hMenu),
                      dc, rect, reinterpret_cast<ULONG_PTR>(menu.m_hMenu)};
  menu.DrawItem(&draw);
}

class Surface {
 public:
  Surface(int width, int height, COLORREF fill = kWhite) { m_dc.Attach(CreateRasterDC(width, height, fill)); }
  ~Surface() { m_dc.DeleteDC(); }
  HDC Handle() const { return m_dc.m_hDC; }
  COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }
  // Adds up the channels, so the limit is an average of 128. White, at 765, is light; pure red, at
  // 255, counts as dark.
  bool Dark(int x, int y) const {
    const COLORREF c = At(x, y);
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
  }
  // The runs [from, to) of pixels of the colour along row y.
  std::vector<std::pair<int, int>> Runs(int y, int from, int to, COLORREF colour) const {
    // Columns 4, 5, 6 and 9 give {4, 7} and {9, 10}: a matching pixel that starts where the last
    // run ended extends it, and one after a gap opens a new run.
    std::vector<std::pair<int, int>> runs;
    for (int x = from; x < to; ++x) {
      if (At(x, y) != colour) continue;
      if (!runs.empty() && runs.back().second == x) {
        runs.back().second = x + 1;
      } else {
        runs.emplace_back(x, x + 1);
      }
    }
    return runs;
  }

 private:
  CDC m_dc;
};

// Remembers the records it is handed while its items are converted.
class RecordingMenu : public COwnerDrawMenu {
 public:
  void OnAddItem(COwnerDrawItem* item) override { added.push_back(item); }
  std::vector<COwnerDrawItem*> added;
};

}  // namespace

TEST_F(OwnerDrawMenus, CommandItemsBecomeOwnerDrawnAndSeparatorsStayPlain) {
  // Held outside the inner block so that the handle can be tested after the menu's destructor has
  // run, which must have destroyed the menu.
  HMENU loaded = nullptr;
  {
    RecordingMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_LINE_STYLE_MENU));
    loaded = menu.m_hMenu;
    HMENU popup = ::GetSubMenu(menu.m_hMenu, 0);
    ASSERT_EQ(::GetMenuItemCount(popup), 9);
    // One entry for each position in the popup, null for a separator: nine positions less two
    // separators leave seven converted items.
    const char* const codes[] = {"N", nullptr, "1", "2", "3", "4", "5", nullptr, "M"};
    for (int position = 0; position < 9; ++position) {
      const UINT state = ::GetMenuState(popup, static_cast<UINT>(position), MF_BYPOSITION);
      if (codes[position] == nullptr) {
        EXPECT_TRUE(state & MF_SEPARATOR) << position;
        EXPECT_FALSE(state & MF_OWNERDRAW) << position;
        continue;
      }
      EXPECT_TRUE(state & MF_OWNERDRAW) << position;
      // The item names its menu by handle, as the frames look it up.
      EXPECT_EQ(::GetMenuItemData(popup, static_cast<UINT>(position), MF_BYPOSITION),
                reinterpret_cast<ULONG_PTR>(menu.m_hMenu));
      const COwnerDrawItem* item = menu.FindItem(::GetMenuItemID(popup, position));
      ASSERT_NE(item, nullptr) << position;
      EXPECT_EQ(item->m_pMenu, &menu);
      EXPECT_EQ(item->m_pText->m_Text, codes[position]);
    }
    EXPECT_EQ(menu.GetItemCount(), 7);
    EXPECT_EQ(menu.added.size(), 7u);
    EXPECT_EQ(menu.FindItem(ID_LINE_STYLE_3)->m_pText->m_CommandId, static_cast<UINT>(ID_LINE_STYLE_3));
    // Separators get no record, so looking up ID 0 must find nothing.
    EXPECT_EQ(menu.FindItem(0), nullptr);
  }
  EXPECT_FALSE(::IsMenu(loaded));

  COwnerDrawMenu missing;
  EXPECT_FALSE(missing.LoadMenu(4242));
  EXPECT_EQ(missing.GetItemCount(), 0);
}

TEST_F(OwnerDrawMenus, ItemsMeasureByTheMenuBarHeight) {
  // Line-end and line-width items are 4 pixels lower than the others: with a menu bar height of 19
  // the two heights are 21 and 17.
  const UINT height = static_cast<UINT>(::GetSystemMetrics(SM_CYMENU) + 2);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<COwnerDrawMenu>()> make;
    UINT width;
    UINT height;
  };
  const Case cases[] = {
      {"base", [] { return std::make_unique<COwnerDrawMenu>(); }, 100, height},
      {"style", [] { return std::make_unique<CLineStyleMenu>(); }, 100, height},
      {"swatch", [] { return std::make_unique<CSwatchMenu>(); }, 100, height},
      {"end", [] { return std::make_unique<CLineEndMenu>(); }, 100, height - 4},
      {"width", [] { return std::make_unique<CLineWidthMenu>(); }, 120, height - 4},
  };
  for (const Case& c : cases) {
    auto menu = c.make();
    // No menu is loaded here, so the size must not depend on the item having a record. Width and
    // height start at zero, which none of the cases expects.
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, 32939, 0, 0, 0};
    menu->MeasureItem(&measure);
    EXPECT_EQ(measure.itemWidth, c.width) << c.name;
    EXPECT_EQ(measure.itemHeight, c.height) << c.name;
  }
}

TEST_F(OwnerDrawMenus, PlaceholderItemsDrawTheirTextAndKeepTheirCode) {
  struct Case {
    std::function<std::unique_ptr<COwnerDrawMenu>()> make;
    UINT resource;
    UINT id;
    // The text shown and the code kept in the record are separate. Drawing must put up the first
    // and leave the second unchanged.
    const char* drawn;
    const char* code;
  };
  const Case cases[] = {
      {[] { return std::make_unique<CLineStyleMenu>(); }, IDR_LINE_STYLE_MENU, 32931, "No Line", "N"},
      {[] { return std::make_unique<CLineStyleMenu>(); }, IDR_LINE_STYLE_MENU, 32944, "More Line Style...", "M"},
      {[] { return std::make_unique<CLineWidthMenu>(); }, IDR_LINE_WIDTH_MENU, 32938, "No Line", "N"},
      {[] { return std::make_unique<CLineWidthMenu>(); }, IDR_LINE_WIDTH_MENU, 32937, "More Line Width...", "M"},
      {[] { return std::make_unique<CLineEndMenu>(); }, IDR_LINE_END_MENU, 32945, "No Arrows", "N"},
      {[] { return std::make_unique<CLineEndMenu>(); }, IDR_LINE_END_MENU, 32955, "More Arrows...", "M"},
      {[] { return std::make_unique<CSwatchMenu>(); }, IDR_PATTERN_MENU, 32956, "No Pattern", "N"},
      {[] { return std::make_unique<CSwatchMenu>(); }, IDR_PATTERN_MENU, 32964, "More Pattern...", "M"},
      // A plain menu draws the code itself.
      {[] { return std::make_unique<COwnerDrawMenu>(); }, IDR_LINE_STYLE_MENU, 32931, "N", "N"},
  };
  for (const Case& c : cases) {
    auto menu = c.make();
    ASSERT_TRUE(menu->LoadMenu(c.resource));
    CDC dc;
    dc.Attach(CreateRecordingDC(200, 40, 96));
    DrawMenuItem(*menu, c.id, dc.m_hDC, RECT{0, 0, 100, 21}, ODS_SELECTED);
    bool found = false;
    for (const std::string& call : GetRecordedCalls(dc.m_hDC)) {
      // Matches the start of the call, so the text and rectangle are fixed while the format flags
      // after them are left open.
      found = found || call.rfind("DrawText(\"" + std::string(c.drawn) + "\",0,0,100,21,", 0) == 0;
    }
    EXPECT_TRUE(found) << c.id;
    EXPECT_EQ(menu->FindItem(c.id)->m_pText->m_Text, c.code) << c.id;
    dc.DeleteDC();
  }
}

TEST_F(OwnerDrawMenus, LineStyleSamplesRepeatTheirDashesAlongTheBand) {
  CLineStyleMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_LINE_STYLE_MENU));
  using Runs = std::vector<std::pair<int, int>>;
  struct Case {
    UINT id;
    Runs runs;  // along a band 100 px wide from x = 4
  };
  // 32940 repeats 19 pixels on and 7 off, so its runs start every 26; 32941 repeats 8 and 7, every
  // 15; 32942 goes 19, 7, 8, 7, every 41; 32943 adds another 8 and 7, every 56. The end of the
  // band can cut a dash: the one of 32942 that starts at 82 would reach 101 and stops at 100.
  const Case cases[] = {
      {32939, {{0, 100}}},
      {32940, {{0, 19}, {26, 45}, {52, 71}, {78, 97}}},
      {32941, {{0, 8}, {15, 23}, {30, 38}, {45, 53}, {60, 68}, {75, 83}, {90, 98}}},
      {32942, {{0, 19}, {26, 34}, {41, 60}, {67, 75}, {82, 100}}},
      {32943, {{0, 19}, {26, 34}, {41, 49}, {56, 75}, {82, 90}, {97, 100}}},
  };
  for (const Case& c : cases) {
    Surface surface(108, 21);
    DrawMenuItem(menu, c.id, surface.Handle(), RECT{0, 0, 108, 21});
    Runs relative;
    // The whole row is scanned, not just the band, so black left of x = 4 or from x = 104 on shows
    // up as an extra or longer run and fails the comparison.
    for (const auto& [from, to] : surface.Runs(9, 0, 108, kBlack)) relative.emplace_back(from - 4, to - 4);
    EXPECT_EQ(relative, c.runs) << c.id;
    // The band is 4 rows high, centred: rows 8 to 11.
    EXPECT_TRUE(surface.Dark(4, 8) && surface.Dark(4, 11) && !surface.Dark(4, 7) && !surface.Dark(4, 12)) << c.id;
    EXPECT_EQ(surface.At(50, 1), ::GetSysColor(COLOR_MENU)) << c.id;
  }
  // Highlighted: dashes and frame in the highlight colour.
  Surface selected(108, 21);
  DrawMenuItem(menu, 32940, selected.Handle(), RECT{0, 0, 108, 21}, ODS_SELECTED);
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(selected.At(10, 9), highlight);
  EXPECT_EQ(selected.At(50, 1), highlight);
  EXPECT_EQ(selected.At(1, 10), highlight);
  EXPECT_EQ(selected.At(0, 0), kWhite);
}

TEST_F(OwnerDrawMenus, LineWidthSamplesShowTheirScreenHeight) {
  CLineWidthMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_LINE_WIDTH_MENU));
  struct Case {
    UINT id;
    int rows;
  };
  // "28": 28 x 10 x 96 / 2540 = 10.58, cut to 10; "8": 3; "4": 1; "1" has
  // no height at all but shows as a 1-px line.
  for (const Case c : {Case{32982, 10}, Case{32935, 3}, Case{32934, 1}, Case{32932, 1}}) {
    Surface surface(120, 21);
    DrawMenuItem(menu, c.id, surface.Handle(), RECT{0, 0, 120, 21});
    int rows = 0;
    // Counts dark pixels down one column that crosses the sample, leaving out the item's top and
    // bottom rows, which belong to the frame.
    for (int y = 1; y < 20; ++y) rows += surface.Dark(100, y) ? 1 : 0;
    EXPECT_EQ(rows, c.rows) << c.id;
    // The frame along the item, the sample stopping 4 px short of it.
    EXPECT_EQ(surface.At(60, 0), ::GetSysColor(COLOR_MENU)) << c.id;
    // The sample ends at 120 - 4 = 116, so column 115 is its last.
    EXPECT_FALSE(surface.Dark(117, 10)) << c.id;
    EXPECT_TRUE(surface.Dark(115, 10)) << c.id;
  }
}

TEST_F(OwnerDrawMenus, LineEndAndHatchSamples) {
  CLineEndMenu ends;
  ASSERT_TRUE(ends.LoadMenu(IDR_LINE_END_MENU));
  // Item 100 x 17: band rows 6 to 9, mid row 8, ends at x 4 and 96.
  struct Probe {
    UINT id;
    POINT dark;
    POINT light;
  };
  // Probes at the right end mirror those at the left in the width of 100: 10 becomes 90, 9 becomes
  // 91 and 2 becomes 98. The dots' dark points are in row 5, above the line's rows 6 to 9, so the
  // line alone cannot satisfy them.
  const Probe probes[] = {
      {32946, {10, 8}, {10, 4}},   // filled triangle at the left
      {32947, {90, 8}, {90, 4}},   // at the right
      {32949, {10, 11}, {12, 10}}, // open arrow: its lower stroke, and nothing between
      {33031, {9, 5}, {2, 8}},     // dot at the left
      {33033, {91, 5}, {98, 8}},   // dots at both ends
  };
  for (const Probe& p : probes) {
    Surface surface(100, 17);
    DrawMenuItem(ends, p.id, surface.Handle(), RECT{0, 0, 100, 17});
    EXPECT_TRUE(surface.Dark(p.dark.x, p.dark.y)) << p.id;
    EXPECT_FALSE(surface.Dark(p.light.x, p.light.y)) << p.id;
    EXPECT_TRUE(surface.Dark(50, 8)) << p.id;
  }

  CSwatchMenu swatches;
  ASSERT_TRUE(swatches.LoadMenu(IDR_PATTERN_MENU));
  // The grey ground makes the white pixel proof that the swatch was painted; on a white surface
  // the check would pass with nothing drawn.
  Surface white(100, 21, RGB(90, 90, 90));
  DrawMenuItem(swatches, 32957, white.Handle(), RECT{0, 0, 100, 21});
  EXPECT_EQ(white.At(50, 10), kWhite);
  EXPECT_EQ(white.At(50, 1), ::GetSysColor(COLOR_MENU));
  // Hatch 6 is the cross: some pixels of the swatch black, some not.
  Surface cross(100, 21);
  DrawMenuItem(swatches, 32962, cross.Handle(), RECT{0, 0, 100, 21}, ODS_SELECTED);
  int dark = 0;
  for (int x = 3; x < 97; ++x) dark += cross.Dark(x, 10) ? 1 : 0;
  // Columns 3 to 96 are 94 pixels, so the two limits rule out both a swatch left almost empty and
  // one filled solid.
  EXPECT_GT(dark, 5);
  EXPECT_LT(dark, 94);
  EXPECT_EQ(cross.At(50, 1), ::GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(OwnerDrawMenus, ItemsOfAnySizeDrawOnlyInsideThemselves) {
  CLineStyleMenu styles;
  CLineWidthMenu widths;
  CLineEndMenu ends;
  CSwatchMenu swatches;
  ASSERT_TRUE(styles.LoadMenu(IDR_LINE_STYLE_MENU));
  ASSERT_TRUE(widths.LoadMenu(IDR_LINE_WIDTH_MENU));
  ASSERT_TRUE(ends.LoadMenu(IDR_LINE_END_MENU));
  ASSERT_TRUE(swatches.LoadMenu(IDR_PATTERN_MENU));
  const std::pair<COwnerDrawMenu*, UINT> items[] = {
      {&styles, 32931}, {&styles, 32939}, {&styles, 32940}, {&styles, 32943}, {&widths, 32982},
      {&widths, 32932}, {&widths, 32937}, {&ends, 32948},   {&ends, 33033},   {&swatches, 32962},
  };
  // In order: no width, reversed corners, 3 x 2 pixels, an ordinary item, and two far wider than
  // the surface. The width of the last, 4294967294, does not fit a 32-bit int, so plain arithmetic
  // on its sides would overflow.
  const RECT rects[] = {
      {50, 20, 50, 40}, {200, 40, 50, 20}, {50, 20, 53, 22}, {50, 20, 250, 40},
      {-100000000, 20, 100000000, 40}, {-0x7FFFFFFF, 20, 0x7FFFFFFF, 40},
  };
  for (const auto& [menu, id] : items) {
    for (const RECT& rect : rects) {
      Surface surface(300, 60);
      DrawMenuItem(*menu, id, surface.Handle(), rect, ODS_SELECTED);
      bool outside = false;
      for (int y = 0; y < 60 && !outside; ++y) {
        for (int x = 0; x < 300 && !outside; ++x) {
          // For the empty and the reversed rectangle this is false everywhere, so those items may
          // leave no mark at all. A stray pixel is noticed only if its colour differs from the
          // white the surface starts with.
          const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
          outside = !inside && surface.At(x, y) != kWhite;
        }
      }
      EXPECT_FALSE(outside) << id << " in " << rect.left << "," << rect.top << "," << rect.right << ","
                            << rect.bottom;
    }
  }
}
