// The selection's handles, connection points and markers as the map view
// draws them onto the screen: the 25-entry rule, the drawing order and
// styles, and the erase through the back buffer.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/HandleMarks.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "resources/resource.h"
#include "objects/shape/CShapeObject.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/SelectionHandlesSupport.h"

namespace {

using namespace handles_support;

constexpr int kResizeRow = 0;
constexpr int kConnectionRow = 224;

class SelectionHandles : public HandlesScene {
 protected:
  // count boxes of 40 by 20 units in rows of six, 60 units apart.
  std::vector<TestBox*> AddBoxes(int count) {
    std::vector<TestBox*> boxes;
    for (int i = 0; i < count; ++i) boxes.push_back(AddObject(m_root, 10 + (i % 6) * 60.0, 10 + (i / 6) * 40.0));
    return boxes;
  }
  void SelectAll(const std::vector<TestBox*>& boxes) {
    for (TestBox* box : boxes) m_view->AddToSelection(box, 1, 1);
  }
  static std::vector<Mark> MarksOfRow(const std::vector<std::string>& calls, int row) {
    std::vector<Mark> marks;
    for (const Mark& mark : MarksIn(calls))
      if (mark.row == row) marks.push_back(mark);
    return marks;
  }
  // The state each device point shows at the end: the last mark on it.
  static std::map<std::pair<int, int>, int> FinalStates(const std::vector<Mark>& marks) {
    std::map<std::pair<int, int>, int> states;
    for (const Mark& mark : marks) states[{mark.x, mark.y}] = mark.state;
    return states;
  }
};

TEST_F(SelectionHandles, TwentyFiveEntriesShowHandlesTwentySixOnlyMagentaFramesAndAPointBringsHandlesBack) {
  const std::vector<TestBox*> boxes = AddBoxes(26);
  SelectAll(std::vector<TestBox*>(boxes.begin(), boxes.begin() + 25));

  std::vector<std::string> calls = DrawRecorded();
  std::vector<Mark> handles = MarksOfRow(calls, kResizeRow);
  ASSERT_EQ(handles.size(), 25u * 8u);
  // The primary entry's eight come last, in green; every other in cyan.
  for (size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i].state, i >= 24 * 8 ? 1 : 2) << i;
  EXPECT_EQ(CountContaining(calls, "#FF00FF"), 0);

  m_view->AddToSelection(boxes[25], 1, 1);
  calls = DrawRecorded();
  EXPECT_TRUE(MarksOfRow(calls, kResizeRow).empty());
  EXPECT_GE(CountContaining(calls, "pen(dot,1,#FF00FF)"), 26 * 4);
  EXPECT_EQ(CountContaining(calls, "#00C800"), 0);

  m_view->SelectPoint(0, 0, 1, boxes[3], 1);
  calls = DrawRecorded();
  handles = MarksOfRow(calls, kResizeRow);
  ASSERT_EQ(handles.size(), 26u * 8u);
  EXPECT_EQ(CountContaining(calls, "#FF00FF"), 0);
  // The selected handle in magenta: the middle of box 3's left side.
  int selected = 0;
  for (const Mark& mark : handles) selected += mark.state == 5 ? 1 : 0;
  EXPECT_EQ(selected, 1);
  EXPECT_EQ((FinalStates(handles)[{10 + 3 * 60, 20}]), 5);
}

TEST_F(SelectionHandles, ThePrimaryEntryIsDrawnLastSoItsGreenHandlesLieOnTop) {
  // Two boxes on the same place: every handle of one covers one of the other.
  TestBox* first = AddObject(m_root, 100, 100);
  TestBox* second = AddObject(m_root, 100, 100);
  m_view->AddToSelection(first, 1, 1);
  m_view->AddToSelection(second, 1, 1);

  std::vector<std::string> calls = DrawRecorded();
  std::vector<Mark> handles = MarksOfRow(calls, kResizeRow);
  ASSERT_EQ(handles.size(), 16u);
  for (const auto& [point, state] : FinalStates(handles)) EXPECT_EQ(state, 1);
  // The secondary outline in the cyan selection pen comes before the
  // primary one in green.
  int cyan = -1;
  int green = -1;
  for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
    if (cyan < 0 && calls[i].find("pen(dot,1,#0EADC9)") != std::string::npos) cyan = i;
    if (green < 0 && calls[i].find("pen(dot,1,#00C800)") != std::string::npos) green = i;
  }
  ASSERT_GE(cyan, 0);
  ASSERT_GE(green, 0);
  EXPECT_LT(cyan, green);

  m_view->MakePrimarySelection(second);
  handles = MarksOfRow(DrawRecorded(), kResizeRow);
  ASSERT_EQ(handles.size(), 16u);
  EXPECT_EQ(handles.front().state, 2);
  EXPECT_EQ(handles.back().state, 1);
}

TEST_F(SelectionHandles, AGroupWithAMemberInFocusShowsOnlyTheMembersGreyHandles) {
  auto* group = AddObject<TestGroup>(m_root, 100, 100, 200, 100);
  TestBox* member = AddObject(group, 20, 20);
  m_view->AddToSelection(member, 1, 1);
  ASSERT_EQ(m_view->GetSelectionFocus(group), member);

  const std::vector<std::string> calls = DrawRecorded();
  const std::vector<Mark> handles = MarksOfRow(calls, kResizeRow);
  ASSERT_EQ(handles.size(), 8u);
  for (const Mark& mark : handles) {
    EXPECT_EQ(mark.state, 3);
    // The member's frame runs from (120, 120) to (160, 140).
    EXPECT_TRUE(mark.x >= 120 && mark.x <= 160 && mark.y >= 120 && mark.y <= 140) << mark.x << "," << mark.y;
  }
}

TEST_F(SelectionHandles, ConnectionPointsShowTheirObjectsPlaceInTheSelection) {
  TestBox* first = AddObject(m_root, 100, 100);
  TestBox* other = AddObject(m_root, 200, 100);
  TestBox* unselected = AddObject(m_root, 300, 100);
  for (TestBox* box : {first, other, unselected}) {
    AddConnectionPoint(box, 0, 10);
    AddConnectionPoint(box, 40, 10);
  }
  auto states = [&]() { return FinalStates(MarksOfRow(DrawRecorded(), kConnectionRow)); };

  // Nothing selected: every point green.
  std::map<std::pair<int, int>, int> shown = states();
  ASSERT_EQ(shown.size(), 6u);
  for (const auto& [point, state] : shown) EXPECT_EQ(state, 1);

  m_view->AddToSelection(first, 1, 1);
  m_view->AddToSelection(other, 1, 1);
  shown = states();
  EXPECT_EQ((shown[{100, 110}]), 4);
  EXPECT_EQ((shown[{140, 110}]), 4);
  EXPECT_EQ((shown[{200, 110}]), 1);
  EXPECT_EQ((shown[{300, 110}]), 1);

  // A selected connection point of the first object shows magenta.
  m_view->SelectPoint(0, 0, 1, first, 8);
  shown = states();
  EXPECT_EQ((shown[{140, 110}]), 5);
  EXPECT_EQ((shown[{100, 110}]), 4);

  // Off: no marks at all.
  m_context->GetDrawing()->m_ShowConnectionPoints = 0;
  EXPECT_TRUE(states().empty());
}

TEST_F(SelectionHandles, TheAllObjectsSwitchShowsGroupMembersPointsInGrey) {
  auto* group = AddObject<CGroupObject>(m_root, 100, 100, 200, 100);
  TestBox* member = AddObject(group, 20, 20);
  AddConnectionPoint(member, 0, 0);
  auto memberState = [&]() {
    std::map<std::pair<int, int>, int> shown = FinalStates(MarksOfRow(DrawRecorded(), kConnectionRow));
    auto found = shown.find({120, 120});
    return found == shown.end() ? -1 : found->second;
  };
  // A member's points show only while the group is selected through it...
  EXPECT_EQ(memberState(), -1);
  m_view->AddToSelection(member, 1, 1);
  EXPECT_EQ(memberState(), 3);
  // ...or, with the switch, for every object of the page.
  m_view->ClearSelection(-1);
  m_context->GetDrawing()->m_Command33231 = 1;
  EXPECT_EQ(memberState(), 3);
}

TEST_F(SelectionHandles, HandlesReachTheScreenButNeverTheBackBuffer) {
  SetClientSize(m_view, 400, 300);
  painting_support::ShowFirstPage(m_view, kOnePixelPerUnit, 0, 0);
  m_view->GetDocument()->m_GridShown = FALSE;
  m_view->GetDocument()->m_BackgroundColor = RGB(255, 255, 255);
  TestBox* box = AddObject(m_root, 100, 100, 80, 40);
  m_view->AddToSelection(box, 1, 1);
  m_view->Invalidate(FALSE);
  m_driver.Pump();

  // The top-left handle's centre, on the box's corner: green on the
  // screen, the page's white in the back buffer.
  const HWND window = m_view->GetSafeHwnd();
  EXPECT_EQ(m_driver.Pixel(window, 100, 100), RGB(0, 200, 0));
  EXPECT_EQ(m_view->m_dcBack.GetPixel(100, 100), RGB(255, 255, 255));
  EXPECT_EQ(m_driver.Pixel(window, 97, 97), RGB(0, 200, 0));
  EXPECT_EQ(m_view->m_dcBack.GetPixel(97, 97), RGB(255, 255, 255));

  // Erasing copies the dirty area back from the buffer: with nothing
  // selected any more the handle is gone.
  m_view->ClearSelection(-1);
  m_context->SetOutputTargets(CDoubleRect(90, 110, 90, 110));
  CDC* screen = m_view->GetDC();
  m_view->DrawSelection(screen, 1);
  Device()->SetDC(nullptr);
  m_view->ReleaseDC(screen);
  EXPECT_EQ(m_driver.Pixel(window, 97, 97), RGB(255, 255, 255));
  EXPECT_TRUE(m_context->GetDrawnArea().IsNull());
}

TEST_F(SelectionHandles, EraseCopiesOnlyANonNullDirtyRectangleFromTheBuffer) {
  TestBox* box = AddObject(m_root, 100, 100);
  m_view->AddToSelection(box, 1, 1);
  m_context->SetOutputTargets(CDoubleRect());
  EXPECT_EQ(CountContaining(DrawRecorded(1), "SRCCOPY"), 0);

  // The dirty rectangle widened by 8 pixels for the handles, then cleared.
  m_context->SetOutputTargets(CDoubleRect(100, 140, 100, 120));
  const std::vector<std::string> calls = DrawRecorded(1);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().rfind("BitBlt(92,92,56,36,src,92,92,SRCCOPY)", 0), 0u) << calls.front();
  EXPECT_EQ(CountContaining(calls, "SRCCOPY"), 1);
  EXPECT_TRUE(m_context->GetDrawnArea().IsNull());
  // Without erase the handles are drawn over what is there.
  m_context->SetOutputTargets(CDoubleRect(100, 140, 100, 120));
  EXPECT_EQ(CountContaining(DrawRecorded(0), "SRCCOPY"), 0);
}

TEST_F(SelectionHandles, TheHighlightedObjectIsFramedInRed) {
  TestBox* marked = AddObject(m_root, 100, 100);
  EXPECT_EQ(CountContaining(DrawRecorded(), "#FA0000"), 0);
  m_view->m_pMarkedObject = marked;
  EXPECT_GE(CountContaining(DrawRecorded(), "pen(solid,1,#FA0000)"), 4);
  m_view->m_pMarkedObject = nullptr;
}

// Topics grown from the real Branches masters, with notes and links.
class SelectionMarkers : public SelectionHandles {
 protected:
  void SetUp() override {
    SelectionHandles::SetUp();
    m_ops = InstallMapOperations();
  }
  void TearDown() override {
    m_view->ClearSelection(-1);
    RemoveMapOperations(m_ops);
    SelectionHandles::TearDown();
  }
  struct Blit {
    int x, y, sx, sy;
    std::string op;
  };
  static std::vector<Blit> MarkerBlits(const std::vector<std::string>& calls) {
    std::vector<Blit> blits;
    for (const std::string& call : calls) {
      int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
      char op[16] = {};
      if (std::sscanf(call.c_str(), "BitBlt(%d,%d,%d,%d,src,%d,%d,%15[A-Z])", &x, &y, &w, &h, &sx, &sy, op) == 7 &&
          w == 10 && h == 10)
        blits.push_back({x, y, sx, sy, op});
    }
    return blits;
  }

  branch_masters::BranchMasters m_masters;
  CMapOperations* m_ops = nullptr;
};

TEST_F(SelectionMarkers, NotesAndLinksOfTopicsShowTheirMarkersBesideTheText) {
  ASSERT_TRUE(m_masters.Loaded());
  auto* theme = AddObject<CShapeObject>(m_root, 400, 300);
  shape_scene::AddSection(theme, shape_scene::Rectangle(0, 0, 40, 20), true);
  CMapObject* noted = m_ops->AddTopic(theme, 1);
  ASSERT_NE(noted, nullptr);
  CMapObject* linked = m_ops->AddTopic(noted, 1);
  ASSERT_NE(noted, nullptr);
  ASSERT_NE(linked, nullptr);
  m_view->ClearSelection(-1);
  EXPECT_TRUE(MarkerBlits(DrawRecorded()).empty());

  // A note: one plain copy. A link to a file: the folder through its mask.
  noted->Extras().m_Description = "note";
  linked->SetHyperlinkFromText("plan.pxd", -1);
  std::vector<Blit> blits = MarkerBlits(DrawRecorded());
  ASSERT_EQ(blits.size(), 3u);
  EXPECT_EQ(blits[0].op, "SRCCOPY");
  EXPECT_EQ(blits[1].op, "SRCAND");
  EXPECT_EQ(blits[1].sy, 0);
  EXPECT_EQ(blits[2].op, "SRCPAINT");
  EXPECT_EQ(blits[2].sx, 10);

  // The same topic with a note and an Internet link: the globe, to the
  // right of its note's marker.
  noted->Extras().m_Description = "";
  linked->Extras().m_Description = "note";
  linked->SetHyperlinkFromText("http://example.org", -1);
  blits = MarkerBlits(DrawRecorded());
  ASSERT_EQ(blits.size(), 3u);
  EXPECT_EQ(blits[0].op, "SRCCOPY");
  EXPECT_EQ(blits[2].sy, 10);
  EXPECT_GT(blits[2].x, blits[0].x + 10);
  EXPECT_EQ(blits[2].y, blits[0].y);
}

TEST(SelectionMarkerImages, MarkersHaveTheirSizesAndMasksThatLeaveThePageAroundThem) {
  AfxSetResourceTables(&TessivoResourceTables());
  CBitmap note;
  ASSERT_TRUE(note.LoadBitmap(IDB_NOTE_ICON));
  BITMAP size{};
  note.GetBitmap(&size);
  EXPECT_EQ(size.bmWidth, 10);
  EXPECT_EQ(size.bmHeight, 10);

  CBitmap link;
  ASSERT_TRUE(link.LoadBitmap(IDB_LINK_ICON));
  link.GetBitmap(&size);
  ASSERT_EQ(size.bmWidth, 20);
  ASSERT_EQ(size.bmHeight, 20);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&link);
  // Where the mask keeps the page (white), the image must add nothing.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x)
      if (dc.GetPixel(x, y) == RGB(255, 255, 255)) EXPECT_EQ(dc.GetPixel(x + 10, y), RGB(0, 0, 0)) << x << "," << y;
  dc.SelectObject(old);
  AfxSetResourceTables(nullptr);
}

}  // namespace
