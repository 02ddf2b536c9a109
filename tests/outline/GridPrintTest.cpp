// The outline's print layout and pages: rows on one canvas in printer dots,
// pages down the first column first, straddling rows on both pages, the
// optional clip to the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "outline/COutlineGridAdapter.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/outline/GridFakes.h"

using namespace grid_fakes;

namespace {
constexpr int kGridPrintDpi = 600;

// Plan with Goals (note "by May", sub-topic Budget with a sub-topic Cost)
// and Risks, shown expanded as the outline shows it.
struct GridPrintOutline : GridOnFakes {
  GridPrintOutline() {
    AddOutlineColumns(grid);
    grid.ShowHeaderRow(true);
    plan = tree.Add("Plan", nullptr);
    goals = tree.Add("Goals", plan);
    budget = tree.Add("Budget", goals);
    cost = tree.Add("Cost", budget);
    risks = tree.Add("Risks", plan);
    // Notes belong to central themes and branch topics only.
    plan->SetElementType(1);
    for (CShapeObject* topic : {goals, budget, cost, risks}) topic->SetElementType(3);
    goals->Extras().m_Description = CString("by May");
    for (CMapObject* topic : {static_cast<CMapObject*>(plan), static_cast<CMapObject*>(goals),
                              static_cast<CMapObject*>(budget), static_cast<CMapObject*>(cost)})
      topic->m_Expanded = 1;
    ShowTree(grid, plan);
  }
  CGridCrossRow* RowOf(const CMapObject* topic) { return grid.GetRow(grid.FindObjectRow(topic)); }
  int TextHeight(CMapObject* topic) {
    RECT text{};
    grid.GetAdapter()->GetItemTextExtent(RowOf(topic), kGridPrintDpi, &text);
    return text.bottom - text.top;
  }
  TopicTree tree;
  CShapeObject* plan;
  CShapeObject* goals;
  CShapeObject* budget;
  CShapeObject* cost;
  CShapeObject* risks;
};

// A recording device at the printer's resolution.
struct GridPrintDevice {
  GridPrintDevice() {
    dc.Attach(CreateRecordingDC(5000, 7000));
    device.SetDC(&dc);
  }
  ~GridPrintDevice() { device.SetDC(nullptr); }
  std::vector<std::string> Print(CGridCross& grid, int page, const RECT& rect, int down) {
    ClearRecordedCalls(dc.GetSafeHdc());
    grid.PrintPage(&device, page, rect, down);
    return GetRecordedCalls(dc.GetSafeHdc());
  }
  CDC dc;
  CGdiOutputDevice device;
};

// The y of each text drawn holding needle.
std::vector<int> GridPrintTextTops(const std::vector<std::string>& calls, const std::string& needle) {
  std::vector<int> tops;
  for (const std::string& call : calls) {
    if (call.rfind("ExtTextOut(", 0) != 0 || call.find(needle) == std::string::npos) continue;
    const std::size_t comma = call.find(',');
    tops.push_back(std::stoi(call.substr(comma + 1)));
  }
  return tops;
}
}  // namespace

TEST(GridPrint, RowsStackWithIndentsNotesAndAQuarterInchBelow) {
  GridPrintOutline o;
  int down = -1;
  EXPECT_EQ(o.grid.PaginatePrint(kGridPrintDpi, RECT{0, 0, 4800, 6000}, &down), 1);
  EXPECT_EQ(down, 1);
  // Pre-order; each row starts where the one before ended.
  const CMapObject* order[] = {o.plan, o.goals, o.budget, o.cost, o.risks};
  const int levels[] = {0, 1, 2, 3, 1};
  int y = 0;
  for (int i = 0; i < 5; ++i) {
    const RECT& block = o.RowOf(order[i])->m_PrintTextRect;
    SCOPED_TRACE(i);
    // 0.42 inch per level, truncated: 252, 504, 756 dots at 600 dpi.
    EXPECT_EQ(block.left, levels[i] * 252);
    EXPECT_EQ(block.top, y);
    y = block.bottom;
  }
  EXPECT_EQ(o.RowOf(o.cost)->m_PrintTextRect.left, 756);
  // A topic without note or link: its text and a quarter inch (150 dots).
  const RECT& risks = o.RowOf(o.risks)->m_PrintTextRect;
  EXPECT_EQ(risks.bottom - risks.top, o.TextHeight(o.risks) + 150);
  // The note adds its measured height and reaches a quarter inch in.
  const CGridCrossRow* goals = o.RowOf(o.goals);
  const RECT& note = goals->m_PrintNoteRect;
  ASSERT_GT(note.bottom, 0);
  EXPECT_EQ(goals->m_PrintTextRect.bottom - goals->m_PrintTextRect.top, o.TextHeight(o.goals) + note.bottom + 150);
  EXPECT_GE(goals->m_PrintTextRect.right, goals->m_PrintTextRect.left + note.right + 150);
  EXPECT_EQ(o.RowOf(o.plan)->m_PrintNoteRect.right, 0);
}

TEST(GridPrint, PageCountsAtTheEdges) {
  // Only the header row: one page.
  GridOnFakes bare;
  AddOutlineColumns(bare.grid);
  bare.grid.ShowHeaderRow(true);
  int down = 77;
  EXPECT_EQ(bare.grid.PaginatePrint(kGridPrintDpi, RECT{0, 0, 4800, 6000}, &down), 1);
  EXPECT_EQ(down, 1);

  GridPrintOutline o;
  // An empty rectangle, or one that does not reach past the origin: one
  // page, the count down left as it was.
  for (const RECT& empty : {RECT{0, 0, 0, 6000}, RECT{0, 0, 4800, 0}, RECT{-50, -60, 0, 0}}) {
    down = 77;
    EXPECT_EQ(o.grid.PaginatePrint(kGridPrintDpi, empty, &down), 1);
    EXPECT_EQ(down, 77);
  }
  o.grid.PaginatePrint(kGridPrintDpi, RECT{0, 0, 4800, 60000}, &down);
  const int canvas = o.RowOf(o.risks)->m_PrintTextRect.bottom;
  // A canvas exactly one page high still adds a page below it.
  EXPECT_EQ(o.grid.PaginatePrint(kGridPrintDpi, RECT{0, 0, 4800, canvas}, &down), 2);
  EXPECT_EQ(down, 2);
  EXPECT_EQ(o.grid.PaginatePrint(kGridPrintDpi, RECT{0, 0, 4800, canvas + 1}, &down), 1);
  // Narrow pages: Cost reaches past 756 dots, so two pages across.
  EXPECT_EQ(o.grid.PaginatePrint(kGridPrintDpi, RECT{0, 0, 700, canvas + 1}, &down), 2);
  EXPECT_EQ(down, 1);
}

TEST(GridPrint, LongOutlineCountsPagesDownAndPrintsEachRowOnItsPages) {
  GridOnFakes g;
  AddOutlineColumns(g.grid);
  g.grid.ShowHeaderRow(true);
  TopicTree tree;
  CShapeObject* root = tree.Add("Root", nullptr);
  root->m_Expanded = 1;
  root->SetElementType(1);
  for (int i = 0; i < 40; ++i) {
    CShapeObject* topic = tree.Add(("t" + std::to_string(i)).c_str(), root);
    topic->SetElementType(3);
    topic->Extras().m_Description = CString(("n" + std::to_string(i) + "x").c_str());
  }
  ShowTree(g.grid, root);
  ASSERT_EQ(g.grid.GetRowCount(), 42);
  int down = 0;
  g.grid.PaginatePrint(kGridPrintDpi, RECT{0, 0, 4800, 1 << 30}, &down);
  const int canvas = g.grid.GetRow(41)->m_PrintTextRect.bottom;
  const int pageHeight = 1000;
  const int pages = g.grid.PaginatePrint(kGridPrintDpi, RECT{0, 0, 4800, pageHeight}, &down);
  EXPECT_EQ(down, canvas / pageHeight + 1);
  EXPECT_EQ(pages, down);

  // Every note is drawn on each page its row's block touches, shifted by
  // the page window; a block across a border is drawn on both pages.
  GridPrintDevice printer;
  std::vector<std::vector<std::string>> printed(static_cast<std::size_t>(pages) + 1);
  // Standalone topics lay their text out when first drawn, as a map's are
  // before any outline shows them: one pass first.
  for (int page = 1; page <= pages; ++page) printer.Print(g.grid, page, RECT{0, 0, 4800, pageHeight}, down);
  for (int page = 1; page <= pages; ++page)
    printed[static_cast<std::size_t>(page)] = printer.Print(g.grid, page, RECT{0, 0, 4800, pageHeight}, down);
  int straddling = 0;
  for (int r = 2; r < g.grid.GetRowCount(); ++r) {
    CGridCrossRow* row = g.grid.GetRow(r);
    const RECT& block = row->m_PrintTextRect;
    int noteY = -1;
    const int firstPage = block.top / pageHeight + 1;
    const int lastPage = (block.bottom - 1) / pageHeight + 1;
    if (firstPage != lastPage) ++straddling;
    const std::string note = "\"n" + std::to_string(r - 2) + "x\"";
    for (int page = 1; page <= pages; ++page) {
      const std::vector<int> tops = GridPrintTextTops(printed[static_cast<std::size_t>(page)], note);
      if (page < firstPage || page > lastPage) {
        EXPECT_TRUE(tops.empty()) << "row " << r << " page " << page;
        continue;
      }
      ASSERT_EQ(tops.size(), 1u) << "row " << r << " page " << page;
      // The same place on the canvas from every page, inside the block.
      const int canvasY = tops[0] + (page - 1) * pageHeight;
      if (page == firstPage) noteY = canvasY;
      EXPECT_EQ(canvasY, noteY) << "row " << r << " page " << page;
      EXPECT_GE(canvasY, block.top);
      EXPECT_LT(canvasY, block.bottom);
    }
  }
  EXPECT_GT(straddling, 0);
}

TEST(GridPrint, PagesGoDownTheFirstColumnFirst) {
  GridPrintOutline o;
  o.risks->Extras().m_Description = CString("watch");
  int down = 0;
  o.grid.PaginatePrint(kGridPrintDpi, RECT{0, 0, 4800, 60000}, &down);
  const int canvas = o.RowOf(o.risks)->m_PrintTextRect.bottom;
  // Two pages down; Goals in the top half, Risks in the bottom half, Cost
  // (756 dots in) past the first column of pages.
  const RECT page{0, 0, 700, canvas / 2 + 1};
  const int pages = o.grid.PaginatePrint(kGridPrintDpi, page, &down);
  ASSERT_EQ(down, 2);
  ASSERT_EQ(pages, 4);
  GridPrintDevice printer;
  std::vector<std::string> printed[5];
  for (int number = 1; number <= 4; ++number) printed[number] = printer.Print(o.grid, number, page, down);
  auto on = [&](int number, const char* note) {
    return !GridPrintTextTops(printed[number], std::string("\"") + note + "\"").empty();
  };
  EXPECT_TRUE(on(1, "by May"));
  EXPECT_TRUE(on(2, "watch"));
  EXPECT_FALSE(on(1, "watch") || on(2, "by May"));
  EXPECT_FALSE(on(3, "by May") || on(3, "watch") || on(4, "watch"));
}

TEST(GridPrint, ClipsToThePageAndPutsTheOldClipBack) {
  GridPrintOutline o;
  int down = 0;
  o.grid.PaginatePrint(kGridPrintDpi, RECT{0, 0, 4800, 6000}, &down);
  GridPrintDevice printer;
  const std::vector<std::string> unclipped = printer.Print(o.grid, 1, RECT{0, 0, 4800, 6000}, down);
  for (const std::string& call : unclipped) EXPECT_EQ(call.rfind("SelectClipRgn", 0), std::string::npos) << call;

  o.grid.m_PrintingClip = true;
  printer.dc.SetViewportOrg(30, 40);
  const std::vector<std::string> clipped = printer.Print(o.grid, 1, RECT{0, 0, 4800, 6000}, down);
  std::vector<std::string> clips;
  for (const std::string& call : clipped)
    if (call.rfind("SelectClipRgn", 0) == 0) clips.push_back(call);
  ASSERT_GE(clips.size(), 2u);
  // From the viewport origin to the page's far corner in device units.
  EXPECT_EQ(clips.front().rfind("SelectClipRgn(30,40,4830,6040", 0), 0u) << clips.front();
  // The device had no clip before: none afterwards.
  CRgn after;
  after.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(printer.dc.GetClipRgn(&after), 0);
  EXPECT_GE(GridPrintTextTops(clipped, "\"by May\"").size(), 1u);
}
