// Properties every pointer drag of the map view keeps, checked over whole
// presses, moves and releases: the XOR feedback it draws on the window is
// gone once it ends, however it ends, and it leaves at most one undo step
// that takes the document back exactly and forward again. Also the click
// rules for members of a selected group and for link markers under a band.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/CUndoList.h"
#include "core/ToolsAndDragModes.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "platform/gdi/GdiBackend.h"
#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiInternal.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/view/DragStepSupport.h"
#include "tests/view/HyperlinkSupport.h"

namespace {

using drag_step::PointerFixture;

// Every DC the view asks for is a recorder; the DCs are kept alive past
// their release so that the calls of a whole drag can be read afterwards.
HWND g_recordedWindow = nullptr;
std::vector<std::shared_ptr<GdiDc>> g_recordedDcs;

// Each request for the recorded window gets a new recorder, so the drawing of one drag may be
// spread over several DCs. That is why they are collected in a list and counted together.
HDC ProvideRecordingDc(HWND window) {
  if (window != g_recordedWindow) {
    // Other windows (the rulers) draw as usual.
    ui::InstallWindowDcProvider();
    // With this function still installed, GetDC would come straight back here and recurse without
    // end. The default provider is therefore in place for just this one call.
    HDC dc = ::GetDC(window);
    SetWindowDcProvider(&ProvideRecordingDc);
    return dc;
  }
  HDC dc = CreateRecordingDC(1600, 1200);
  g_recordedDcs.push_back(gdi::FindDc(dc));
  return dc;
}

class DragOracles : public PointerFixture {
 protected:
  // A failed assertion in the base SetUp returns from that function only, so it is checked before
  // the view is used. The provider goes in last, which keeps the DCs asked for during the base
  // setup out of the record.
  void SetUp() override {
    PointerFixture::SetUp();
    if (HasFatalFailure()) return;
    g_recordedWindow = m_view->GetSafeHwnd();
    g_recordedDcs.clear();
    SetWindowDcProvider(&ProvideRecordingDc);
  }
  // The default provider returns before the base teardown, so nothing drawn there reaches a
  // recorder, and the recorders kept by the list are let go.
  void TearDown() override {
    ui::InstallWindowDcProvider();
    g_recordedWindow = nullptr;
    g_recordedDcs.clear();
    PointerFixture::TearDown();
  }

  CPoint Device(double x, double y) { return CPoint(m_context->PageToDevicePoint(CDoublePoint(x, y))); }
  // The offsets are page units from the object's current origin, read anew at each call. Once a
  // drag has moved the object, the same arguments give another window point, so a point that must
  // stay fixed has to be stored first, as the XOR test does with its start point.
  CPoint Inside(CMapObject* object, double dx = 30, double dy = 20) {
    return Device(object->m_Cells.OriginX.GetValue() + dx, object->m_Cells.OriginY.GetValue() + dy);
  }
  CShapeObject* Box(double x, double y, double w = 200, double h = 100) {
    CShapeObject* box = AddBox(x, y, w, h);
    box->RefreshGeometry();
    return box;
  }
  CShapeObject* AddBoxIn(CGroupObject* group, double x, double y, double w = 200, double h = 100) {
    CShapeObject* shape = Add(group, new CShapeObject, x, y, w, h);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, w, h), true);
    shape->RefreshGeometry();
    return shape;
  }
  void RightClickAt(CPoint point) {
    // The flags carry MK_LBUTTON because the left button is still held while the right one clicks
    // in the middle of a drag.
    m_driver.MouseDown(Window(), point, UiTestDriver::Button::Right, MK_LBUTTON);
    m_driver.MouseUp(Window(), point, UiTestDriver::Button::Right, MK_LBUTTON);
    m_driver.Pump();
  }
  bool Selected(CMapObject* object) { return m_view->FindInSelection(object) >= 0; }
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }

  // The XOR calls the window's DCs recorded since the last clearing, each
  // with the number of times it was drawn.
  std::map<std::string, int> XorCalls() {
    // The whole logged text is the key, so a figure drawn with other coordinates in its text is
    // counted apart. Drawing at one place and erasing at another thus shows up as two odd counts
    // instead of one even count.
    std::map<std::string, int> counts;
    for (const auto& dc : g_recordedDcs) {
      const std::vector<std::string>* log = dc->Backend().RecordedLog();
      if (log == nullptr) continue;
      for (const std::string& call : *log)
        if (call.find(" rop2=XORPEN") != std::string::npos) ++counts[call];
    }
    return counts;
  }
  // Call this before the drag asks for its DC: a recorder handed out earlier is no longer in the
  // list, and what it records later is not counted.
  void ForgetRecordedCalls() { g_recordedDcs.clear(); }

  // The page as a text: every object in page order with its kind, id,
  // place, size and angle, groups with their members nested.
  std::string Dump() {
    std::ostringstream out;
    DumpGroup(out, m_root, 0);
    return out.str();
  }
  static void DumpGroup(std::ostringstream& out, CGroupObject* group, int depth) {
    for (int i = 0; i < group->GetMemberCount(); ++i) {
      CMapObject* object = group->GetMember(i);
      // Dumps are compared as strings, so undo and redo have to bring back the same ids, parents
      // and page order as well as the geometry. Numbers have the stream's default six significant
      // digits: 1234.567 reads 1234.57.
      out << std::string(depth * 2, ' ') << object->GetObjectId() << " type " << object->GetElementType() << " at "
          << object->m_Cells.OriginX.GetValue() << "," << object->m_Cells.OriginY.GetValue() << " size "
          << object->m_Cells.Width.GetValue() << "x" << object->m_Cells.Height.GetValue() << " angle "
          << object->m_Cells.Angle.GetValue() << " parent "
          << (object->GetParent() != nullptr ? object->GetParent()->GetObjectId() : 0) << " level "
          << object->m_TreeLevel << "\n";
      if (auto* members = dynamic_cast<CGroupObject*>(object)) DumpGroup(out, members, depth + 1);
    }
  }

};

// How a drag is brought to its end.
enum class Ending { Release, RightClickThenRelease, ForcedEnd };

TEST_F(DragOracles, EveryXorFigureOfADragIsTakenOffHoweverTheDragEnds) {
  std::vector<CShapeObject*> boxes;
  // Five boxes to a row, 250 apart across and 150 down: box 7 has column 2 and row 1 and so lies
  // at 800, 450. The topic and the empty area lie beyond the last row.
  for (int i = 0; i < 13; ++i) boxes.push_back(Box(300 + 250 * (i % 5), 300 + 150 * (i / 5)));
  // A topic: a plain shape dropped onto it is attached to it.
  CShapeObject* topic = Box(1600, 850);
  topic->SetElementType(2);
  const CPoint emptyArea = Device(2000, 1200);
  struct Case {
    const char* name;
    int selected;  // boxes selected before the press on the first one; -1: a band on empty area
    Ending ending;
    bool ontoTopic = false;  // the drag stops over the topic, a drop target
  };
  const Case cases[] = {
      {"move of one, released", 0, Ending::Release},
      {"move of one, right click on the way", 0, Ending::RightClickThenRelease},
      {"move of one, forced end", 0, Ending::ForcedEnd},
      {"move of one onto a topic, released", 0, Ending::Release, true},
      {"move of one onto a topic, forced end", 0, Ending::ForcedEnd, true},
      {"move of thirteen, released", 13, Ending::Release},
      {"move of thirteen, right click on the way", 13, Ending::RightClickThenRelease},
      {"move of thirteen, forced end", 13, Ending::ForcedEnd},
      {"rubber band, released", -1, Ending::Release},
      {"rubber band, right click on the way", -1, Ending::RightClickThenRelease},
      {"rubber band, forced end", -1, Ending::ForcedEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->ClearSelection(-1);
    // With 0 or -1 the loop adds nothing. For 0 the press itself has to pick up the first box; for
    // -1 it lands on the empty area and starts the band.
    for (int i = 0; i < c.selected; ++i) m_view->AddToSelection(boxes[i], 1, 1);
    const CPoint from = c.selected >= 0 ? Inside(boxes[0]) : emptyArea;
    const int steps = Undo()->GetPosition();
    // Forgotten only after the selection is set up, so that what selecting drew is not counted as
    // feedback of the drag.
    ForgetRecordedCalls();
    Press(from);
    const CPoint path[] = {CPoint(from.x + 10, from.y + 4), CPoint(from.x + 25, from.y - 6),
                           c.ontoTopic ? Inside(topic) : CPoint(from.x - 30, from.y - 40)};
    for (const CPoint& to : path) MoveTo(to);
    ASSERT_EQ(m_context->GetDragMode(), c.selected >= 0 ? DragMove : DragRubberBand);
    if (c.ontoTopic) EXPECT_EQ(m_view->m_DropTarget, topic);
    if (c.ending == Ending::RightClickThenRelease) {
      RightClickAt(path[2]);
      EXPECT_EQ(m_context->GetDragMode(), c.selected >= 0 ? DragMove : DragRubberBand) << "the drag goes on";
    }
    if (c.ending == Ending::ForcedEnd)
      m_view->ForceEndDrag();
    else
      Up(path[2]);
    EXPECT_EQ(m_context->GetDragMode(), DragNone);
    const std::map<std::string, int> calls = XorCalls();
    EXPECT_FALSE(calls.empty()) << "the drag showed its feedback";
    // Drawing the same XOR figure twice restores the pixels below it, so an even count means it is
    // gone. A count of 3 would leave it on the window.
    for (const auto& [call, count] : calls) EXPECT_EQ(count % 2, 0) << call;
    // The next case starts from the same page.
    while (Undo()->GetPosition() > steps) m_document->Undo();
  }
}

TEST_F(DragOracles, EachDragIsAtMostOneStepThatUndoAndRedoReplayExactly) {
  CShapeObject* a = Box(400, 300);
  CShapeObject* b = Box(800, 300);
  Box(1200, 700);
  const CPoint emptyArea = Device(2000, 1200);
  struct Case {
    const char* name;
    std::function<void()> drag;
    int steps;
  };
  const Case cases[] = {
      {"move",
       [&] {
         Press(Inside(a));
         MoveTo(Inside(a, 80, 60));
         Up(Inside(a, 80, 60));
       },
       1},
      {"move of two with a copy made at the release",
       [&] {
         m_view->ClearSelection(-1);
         m_view->AddToSelection(a, 1, 1);
         m_view->AddToSelection(b, 1, 1);
         Press(Inside(b));
         MoveTo(Inside(b, 30, 120));
         // Ctrl goes down after the last move, so the copy can only be decided by the key state at
         // the release.
         Hold(VK_CONTROL);
         Up(Inside(b, 30, 120), MK_CONTROL);
         Let(VK_CONTROL);
       },
       1},
      {"rubber band",
       [&] {
         Press(emptyArea);
         // The band spans the boxes from beyond their lower right to their upper left. It may
         // change the selection, but that is not part of the document, hence 0 steps.
         MoveTo(Device(250, 200));
         Up(Device(250, 200));
       },
       0},
      {"click",
       [&] { ClickAt(Inside(b)); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Dump();
    // The cases build on each other: each ends with its redo, so the next starts from the changed
    // page. The size goes from 0 to 1 with the move, to 2 with the copy, and stays there for the
    // band and the click.
    const int steps = Undo()->GetSize();
    c.drag();
    ASSERT_EQ(m_context->GetDragMode(), DragNone);
    ASSERT_EQ(Undo()->GetOpenStep(), nullptr);
    const std::string after = Dump();
    ASSERT_EQ(Undo()->GetSize(), steps + c.steps);
    if (c.steps == 0) {
      EXPECT_EQ(after, before);
      continue;
    }
    // Without this a drag that did nothing would pass the undo and redo comparisons below.
    EXPECT_NE(after, before);
    m_document->Undo();
    EXPECT_EQ(Dump(), before);
    m_document->Redo();
    EXPECT_EQ(Dump(), after);
  }
}

TEST_F(DragOracles, AClickOnAnotherMemberOfASelectedGroupMovesOnlyTheFocus) {
  auto* group = Add(m_root, new CGroupObject, 800, 600, 600, 200);
  CShapeObject* left = AddBoxIn(group, 100, 100);
  CShapeObject* right = AddBoxIn(group, 500, 100);
  CShapeObject* other = Box(1800, 600);
  group->RefreshGeometry();
  // Adding a member selects its group and makes the member the group's focus, as the assertion
  // below confirms. The selection then holds two entries, the group and the other box.
  m_view->AddToSelection(left, 1, 1);
  m_view->AddToSelection(other, 0, 1);
  ASSERT_EQ(m_view->GetSelectionFocus(group), left);

  CDoublePoint onRight;
  // The point 100, 50 is the middle of the 200 by 100 box in its own coordinates. It lies inside a
  // group, so it has to be converted to page coordinates before it becomes a window point.
  right->LocalToWorld(&onRight, CDoublePoint(100, 50));
  ClickAt(CPoint(m_context->PageToDevicePoint(onRight)));
  EXPECT_EQ(m_view->GetSelectionCount(), 2);
  EXPECT_TRUE(Selected(group));
  EXPECT_TRUE(Selected(other));
  EXPECT_EQ(m_view->GetSelectionFocus(group), right);
  EXPECT_EQ(Undo()->GetSize(), 0);
}

TEST_F(DragOracles, ATopicDroppedOntoAnotherIsOneStepThatUndoAndRedoReplay) {
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  auto* ops = new CMapOperations(m_document);
  // The document and the view each hold their own pointer to the operations, and both are set
  // here. The test keeps ownership and deletes the object at its end.
  m_document->SetMapOperations(ops);
  m_view->m_pMapOperations = ops;
  CShapeObject* theme = Box(1000, 800);
  CMapObject* first = ops->AddTopic(theme, 1);
  CMapObject* second = ops->AddTopic(theme, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  CMapObject* sub = ops->AddTopic(first, 1);
  ASSERT_NE(sub, nullptr);
  m_view->ClearSelection(-1);
  // The middle of a topic's frame, its topmost member.
  auto onTopic = [this](CMapObject* topic) {
    auto* group = dynamic_cast<CGroupObject*>(topic);
    CMapObject* frame = group->GetMember(group->GetMemberCount() - 1);
    const CDoublePoint* a = frame->GetBoundsCorner1();
    const CDoublePoint* b = frame->GetBoundsCorner2();
    return Device((a->x + b->x) / 2, (a->y + b->y) / 2);
  };
  const std::string before = Dump();
  const int steps = Undo()->GetSize();

  // Both points are taken before the press, because the drag may move the topics they are computed
  // from.
  const CPoint from = onTopic(sub);
  const CPoint onto = onTopic(second);
  Press(from);
  MoveTo(CPoint(from.x + 8, from.y + 8));
  MoveTo(onto);
  EXPECT_EQ(m_view->m_DropTarget, second);
  Up(onto);
  EXPECT_EQ(sub->GetParent(), second);
  const std::string after = Dump();
  // The new parent and whatever the drop rearranged must share one step, so that a single undo
  // brings back both the old parent and the old dump.
  EXPECT_EQ(Undo()->GetSize(), steps + 1);
  m_document->Undo();
  EXPECT_EQ(sub->GetParent(), first);
  EXPECT_EQ(Dump(), before);
  m_document->Redo();
  EXPECT_EQ(sub->GetParent(), second);
  EXPECT_EQ(Dump(), after);

  // The selection, the drop target and both pointers to the operations are cleared before the
  // delete, so neither the view nor the document is left with a dangling pointer during teardown.
  m_view->ClearSelection(-1);
  m_view->m_DropTarget = nullptr;
  m_view->m_pMapOperations = nullptr;
  m_document->SetMapOperations(nullptr);
  delete ops;
}

class BandOverALink : public DragOracles {
 protected:
  void SetUp() override {
    DragOracles::SetUp();
    if (HasFatalFailure()) return;
    // The earlier prompt and options are kept because the replacements are members of this fixture
    // and end with it. TearDown puts them back before the base teardown; the launcher has no saved
    // predecessor and is set to null.
    m_previousPrompt = SetPrompt(&m_prompt);
    m_previousOptions = GetAppOptions();
    SetAppOptions(&m_settings);
    SetLauncher(&m_launcher);
  }
  void TearDown() override {
    SetLauncher(nullptr);
    SetAppOptions(m_previousOptions);
    SetPrompt(m_previousPrompt);
    DragOracles::TearDown();
  }

  link_support::RecordingPrompt m_prompt;
  link_support::RecordingLauncher m_launcher;
  link_support::LinkSettings m_settings;
  link_support::LinkApplication m_application;
  IPrompt* m_previousPrompt = nullptr;
  IAppOptions* m_previousOptions = nullptr;
};

TEST_F(BandOverALink, ABandEndingOnTheSelectedObjectsLinkMarkerFollowsTheLink) {
  CShapeObject* theme = Box(400, 300);
  // A central theme shows its link marker beside its text.
  theme->m_TypeWord = (1u << 16) | (theme->m_TypeWord & 0xFFFF);
  theme->m_pHyperlink = new CHyperlink;
  theme->m_pHyperlink->m_Kind = kLinkKindInternet;
  theme->m_pHyperlink->SetTarget("www.example.org");
  theme->RefreshGeometry();
  CDoublePoint marker;
  bool found = false;
  // The marker's place depends on the text layout, so it is searched for in steps of one page unit
  // around the theme. Both loops test found and stop at the first hit.
  for (double y = 200; y <= 400 && !found; y += 1) {
    for (double x = 250; x <= 550 && !found; x += 1) {
      CDoublePoint probe(x, y);
      if (theme->HitTestLinkIcon(probe, true) != nullptr) {
        marker = probe;
        found = true;
      }
    }
  }
  ASSERT_TRUE(found) << "the theme shows a link marker";
  const CPoint onMarker(m_context->PageToDevicePoint(marker));
  struct Case {
    const char* name;
    int tool;
    CPoint press;
  };
  // The first band starts away from the theme and only ends on the marker; the second is pressed
  // and released on the same point, so it has no extent.
  const Case cases[] = {
      {"a band of the select tool released on the marker", ToolSelect, Device(900, 600)},
      {"a zoom box click on the marker", ToolZoomBox, onMarker},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->ClearSelection(-1);
    m_view->AddToSelection(theme, 1, 1);
    // Cleared for each case, so the single expected target proves that this release launched the
    // link exactly once. The target was stored without a scheme and is launched with one.
    m_launcher.targets.clear();
    m_context->m_Tool = c.tool;
    Press(c.press);
    ASSERT_EQ(m_context->GetDragMode(), DragRubberBand);
    MoveTo(onMarker);
    Up(onMarker);
    EXPECT_EQ(m_launcher.targets, std::vector<std::string>{"http://www.example.org"});
    EXPECT_TRUE(m_prompt.shown.empty());
  }
  m_context->m_Tool = ToolSelect;
}

}  // namespace
