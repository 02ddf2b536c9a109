// The grid's painting on the recording device: what is drawn where, in the
// dirty rectangle only; and one painted outline kept as a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "outline/COutlineGridAdapter.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/outline/GridFakes.h"

using namespace grid_fakes;

namespace {
struct PaintGrid : GridOnFakes {
  PaintGrid() {
    dc.Attach(CreateRecordingDC(400, 300));
    device.SetDC(&dc);
    host.m_pOutputDevice = &device;
    AddOutlineColumns(grid);
    AddBodyRows(grid, 5);
  }
  ~PaintGrid() { device.SetDC(nullptr); }
  std::vector<std::string> Paint() {
    ClearRecordedCalls(dc.GetSafeHdc());
    grid.Paint();
    return GetRecordedCalls(dc.GetSafeHdc());
  }
  CDC dc;
  CGdiOutputDevice device;
};

std::vector<std::string> Matching(const std::vector<std::string>& calls, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& call : calls)
    if (call.rfind(start, 0) == 0) found.push_back(call);
  return found;
}
}  // namespace

// Body rows at y 20 + 20 (r - 1); columns end at x 279 in a 400-pixel client.
TEST(GridPaint, GridLinesBackgroundAndSelection) {
  PaintGrid g;
  g.grid.GetSelection()->SelectRow(3);
  g.grid.GetSelection()->ReportChanges(false);
  const std::vector<std::string> calls = g.Paint();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "SelectClipRgn(0,0,400,300,5)");
  // The whole dirty rectangle in the view's background first; no cell
  // reaches past the last column or below the last row.
  char background[64];
  const COLORREF app = g.grid.GetAdapter()->GetBackgroundColor();
  std::snprintf(background, sizeof(background), "FillSolidRect(0,0,400,300,#%02X%02X%02X)", GetRValue(app),
                GetGValue(app), GetBValue(app));
  EXPECT_EQ(calls[1], background);
  const std::vector<std::string> fills = Matching(calls, "FillSolidRect(");
  for (size_t i = 1; i < fills.size(); ++i) {
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(fills[i].c_str(), "FillSolidRect(%d,%d,%d,%d", &l, &t, &r, &b), 4) << fills[i];
    EXPECT_LE(r, 279) << fills[i];
    EXPECT_LE(b, 120) << fills[i];
  }
  // The selected row's four cells, filled one pixel lower so rows touch.
  const std::vector<std::string> selected = Matching(calls, "FillSolidRect(");
  const std::vector<std::string> expected = {"FillSolidRect(0,60,19,80,#E6F8BB)", "FillSolidRect(20,60,39,80,#E6F8BB)",
                                             "FillSolidRect(40,60,79,80,#E6F8BB)",
                                             "FillSolidRect(80,60,279,80,#E6F8BB)"};
  for (const std::string& fill : expected) {
    EXPECT_NE(std::find(selected.begin(), selected.end(), fill), selected.end()) << fill;
  }
  EXPECT_EQ(std::count_if(selected.begin(), selected.end(),
                          [](const std::string& call) { return call.find("#E6F8BB") != std::string::npos; }),
            4);
  // Grid lines: one per column, and one horizontal line under the last row.
  const std::vector<std::string> lines = Matching(calls, "LineTo(");
  std::vector<std::string> gridLines;
  for (const std::string& line : lines)
    if (line.find("#161616") != std::string::npos) gridLines.push_back(line);
  const std::vector<std::string> expectedLines = {
      "LineTo(19,120) pen(solid,1,#161616)", "LineTo(39,120) pen(solid,1,#161616)",
      "LineTo(79,120) pen(solid,1,#161616)", "LineTo(279,120) pen(solid,1,#161616)",
      "LineTo(280,119) pen(solid,1,#161616)"};
  EXPECT_EQ(gridLines, expectedLines);
  // No focus frame without a current row.
  EXPECT_TRUE(Matching(calls, "SelectObject(pen(dot").empty());
}

TEST(GridPaint, FocusFrameOnlyInTheTextColumnOfTheCurrentRow) {
  PaintGrid g;
  g.grid.SetCurrentCell(2, 3, false, false, false, false);
  const std::vector<std::string> calls = g.Paint();
  std::vector<std::string> dotted;
  for (const std::string& call : calls)
    if (call.find("pen(dot,1,#111111)") != std::string::npos && call.rfind("LineTo", 0) == 0) dotted.push_back(call);
  const std::vector<std::string> expected = {"LineTo(80,40) pen(dot,1,#111111)", "LineTo(80,59) pen(dot,1,#111111)",
                                             "LineTo(278,59) pen(dot,1,#111111)",
                                             "LineTo(278,40) pen(dot,1,#111111)"};
  EXPECT_EQ(dotted, expected);
  // A current cell in another column still frames the text column.
  g.grid.SetCurrentCell(4, 1, false, false, false, false);
  std::vector<std::string> framed;
  for (const std::string& call : g.Paint())
    if (call.rfind("LineTo", 0) == 0 && call.find("pen(dot") != std::string::npos) framed.push_back(call);
  ASSERT_EQ(framed.size(), 4u);
  EXPECT_EQ(framed[0], "LineTo(80,80) pen(dot,1,#111111)");
}

TEST(GridPaint, HeaderCaptionsAreCentredBothWays) {
  PaintGrid g;
  const std::vector<std::string> texts = Matching(g.Paint(), "DrawText(");
  ASSERT_EQ(texts.size(), 4u);
  // Single line, centred, vertically centred; inside the frame and a blank
  // from its sides.
  EXPECT_EQ(texts[3].substr(0, texts[3].find(')') + 1), "DrawText(\"Topics\",85,1,274,18,0x25)");
}

TEST(GridPaint, TextStartsAfterTheButtonSlotWithOrWithoutChildren) {
  PaintGrid g;
  TopicTree tree;
  CShapeObject* root = tree.Add("R", nullptr);
  CShapeObject* child = tree.Add("C", root);
  g.grid.DeleteAllRows();
  ShowTree(g.grid, root);
  const std::vector<std::string> texts = Matching(g.Paint(), "ExtTextOut(");
  const int space = g.grid.GetSpaceWidth();
  ASSERT_GT(space, 0);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("ExtTextOut(" + std::to_string(80 + 5 + 13 + space) + ",20,", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1].rfind("ExtTextOut(" + std::to_string(80 + 5 + 13 + 13 + space) + ",40,", 0), 0u) << texts[1];
  // The leaf's button slot stays empty; the root's button is kept for clicks.
  EXPECT_EQ(g.grid.GetRow(g.grid.FindObjectRow(child))->m_ExpandButton.right, 0);
  const RECT button = g.grid.GetRow(1)->m_ExpandButton;
  EXPECT_EQ(button.left, 85);
  EXPECT_EQ(button.right - button.left, 13);
  EXPECT_EQ(button.top, 20 + (19 - 13) / 2);
}

TEST(GridPaint, OnlyTheDirtyRectangleIsDrawn) {
  PaintGrid g;
  g.grid.SetDirtyRect(RECT{0, 40, 400, 60});
  const std::vector<std::string> calls = g.Paint();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "SelectClipRgn(0,40,400,60,5)");
  EXPECT_EQ(calls[1].rfind("FillSolidRect(0,40,400,60,", 0), 0u);
  const RECT dirty = g.grid.GetDirtyRect();
  EXPECT_EQ(dirty.right - dirty.left, 0);
  // The next paint, with nothing dirty, draws the whole client again.
  EXPECT_EQ(g.Paint()[0], "SelectClipRgn(0,0,400,300,5)");
}
