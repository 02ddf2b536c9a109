// Map styles reaching the topics and the branch-form commands, in a real
// map window over topics grown from the real Branches masters: the forms and
// fills the commands give, the topics a mixed selection changes, the style
// applied to the selection, the page or all pages as one step, and the
// Format Map dialog reached through its registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "core/CUndoStep.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/UndoRoundTrip.h"
#include "tests/view/MapCommandsSupport.h"
#include "view/commands/FormatMapDialog.h"

namespace {

using map_commands::MapCommandsFixture;

using Fill = std::array<int, 3>;

// The object that carries a topic's fill: the topic, or for a group its
// last shape member.
CMapObject* ShapePart(CMapObject* topic) {
  if (topic->GetType() != 1) return topic;
  for (int i = topic->GetMemberCount() - 1; i >= 0; --i)
    if (CMapObject* member = topic->GetMember(i); member != nullptr && member->GetType() == 2) return member;
  return topic;
}

Fill FillOf(CMapObject* topic) {
  CMapObject* shape = ShapePart(topic);
  return {static_cast<int>(shape->FillForegnd.GetValue()), shape->m_FillPatColor, shape->m_FillPattern};
}

class MapStyles : public MapCommandsFixture {
 protected:
  CMapObject* Selected(int index = 0) { return m_view->m_selection[index]->m_pObject; }
  std::vector<int> TypesOf(const std::vector<CMapObject*>& objects) {
    std::vector<int> types;
    for (CMapObject* object : objects) types.push_back(object->GetElementType());
    return types;
  }
  // The element types of a root's members, in drawing order.
  static std::vector<int> MemberTypes(CMapObject* root) {
    std::vector<int> types;
    for (int i = 0; i < root->GetMemberCount(); ++i) types.push_back(root->GetMember(i)->GetElementType());
    return types;
  }
  static int Count(const std::vector<int>& types, int type) {
    int n = 0;
    for (int t : types) n += t == type ? 1 : 0;
    return n;
  }
  // The document's style with only the main-branch shape marked to be
  // applied: Cloudy, element type 13.
  CMapStyle CloudyStyle() {
    CMapStyle style(m_document->m_Drawing.GetMapStyle());
    style.topic_shape.Assign(kCloudyShape);
    return style;
  }
  static constexpr int kCloudyShape = 7;
  static constexpr int kCloudy = 13;
};

TEST_F(MapStyles, EachFormCommandGivesItsFormAndTheDecorativeFormsTheirFill) {
  CMapObject* theme = GrowTheme(500, 400, 1, 1);
  struct Case {
    UINT command;
    int type;
    Fill preset;  // {-1, ...}: the fill the topic had
  };
  const Fill kept{-1, -1, -1};
  const Case mainCases[] = {
      {35157, 13, {5, 15, 52}}, {35151, 7, kept},         {35152, 8, kept},         {35153, 9, kept},
      {35154, 10, kept},        {35155, 11, kept},        {35156, 12, {7, 15, 52}}, {35158, 14, {1, 2, 52}},
      {35159, 15, {5, 4, 52}},  {35160, 16, {2, 1, 52}},  {35148, 3, kept},
  };
  const Case subCases[] = {{35149, 5, kept}, {35161, 17, {7, 15, 52}}, {35150, 6, kept}, {35147, 2, kept}};
  auto run = [&](CMapObject* topic, const Case* cases, size_t count) {
    Select({topic});
    for (size_t i = 0; i < count; ++i) {
      const Case& c = cases[i];
      const Fill before = FillOf(Selected());
      const int steps = static_cast<int>(Undo()->GetSize());
      Command(c.command);
      CMapObject* now = Selected();
      EXPECT_EQ(now->GetElementType(), c.type) << "command " << c.command;
      EXPECT_EQ(FillOf(now), c.preset[0] < 0 ? before : c.preset) << "command " << c.command;
      EXPECT_EQ(static_cast<int>(Undo()->GetSize()), steps + 1);
      EXPECT_EQ(UndoText(), "&Undo Change Branch Form\tCtrl+Z");
    }
  };
  run(m_mains[0], mainCases, std::size(mainCases));
  run(m_subs[0], subCases, std::size(subCases));

  // One Undo puts the form before back.
  m_document->Undo();
  ASSERT_EQ(theme->m_Children.GetSize(), 1);
  CMapObject* main = theme->m_Children[0];
  ASSERT_EQ(main->m_Children.GetSize(), 1);
  EXPECT_EQ(main->m_Children[0]->GetElementType(), 6);
}

TEST_F(MapStyles, AMixedSelectionChangesTheFirstOnesClassAndSkipsFormsAlreadyHeld) {
  GrowTheme(500, 400, 2, 2);
  CMapObject* main0 = m_mains[0];
  CMapObject* main1 = m_mains[1];
  CMapObject* sub0 = m_subs[0];
  CMapObject* sub1 = m_subs[1];
  CMapObject* theme = main0->GetParent();
  const std::vector<int> subTypes = TypesOf({sub0, sub1});

  Select({main0, sub0, main1, sub1});
  Command(35157);  // Cloudy, a main-branch form
  EXPECT_EQ(Selected(0)->GetElementType(), 13);
  EXPECT_EQ(Selected(2)->GetElementType(), 13);
  EXPECT_EQ(Selected(1), sub0);
  EXPECT_EQ(Selected(3), sub1);
  EXPECT_EQ(TypesOf({sub0, sub1}), subTypes);

  // A sub-branch form with a sub-topic first leaves the main topics.
  CMapObject* cloudy = Selected(2);
  Select({sub1, cloudy});
  Command(35150);  // Rectangular, a sub-branch form
  EXPECT_EQ(Selected(0)->GetElementType(), 6);
  EXPECT_EQ(Selected(1), cloudy);

  // Every selected topic has the form already: a step with its label only.
  Select({cloudy});
  const INT_PTR steps = Undo()->GetSize();
  Command(35157);
  EXPECT_EQ(Selected(), cloudy);
  ASSERT_EQ(Undo()->GetSize(), steps + 1);
  EXPECT_EQ(Undo()->GetAt(Undo()->GetPosition())->GetSize(), 1);

  // A central theme first: nothing happens, no step.
  Select({theme, cloudy});
  Command(35156);
  EXPECT_EQ(Undo()->GetSize(), steps + 1);
  EXPECT_EQ(cloudy->GetElementType(), 13);
}

TEST_F(MapStyles, ApplyingAStyleToThePageReformsEveryMainBranchAsOneStep) {
  GrowTheme(500, 400, 3, 1);
  CMapStyle style = CloudyStyle();
  const int mainType = m_mains[0]->GetElementType();
  const int subType = m_subs[0]->GetElementType();
  ASSERT_NE(mainType, kCloudy);
  const int members = m_root->GetMemberCount();
  Undo()->Clear();

  m_view->ApplyMapStyle(&style, 0, 0);

  const std::vector<int> types = MemberTypes(m_root);
  EXPECT_EQ(Count(types, kCloudy), 3) << "every main branch, each once";
  EXPECT_EQ(Count(types, subType), 1) << "the sub-branch shape was not marked";
  EXPECT_EQ(Count(types, 1), 1);
  ASSERT_EQ(m_progress.windows.size(), 1u);
  EXPECT_EQ(m_progress.windows[0].text, "Format Map");
  EXPECT_EQ(m_progress.windows[0].upper, members);
  EXPECT_EQ(m_progress.windows[0].steps, members);
  const CMapStyle& current = m_document->m_Drawing.GetMapStyle();
  EXPECT_EQ(current.topic_shape.Get(), kCloudyShape);
  EXPECT_FALSE(current.topic_shape.IsChanged()) << "the style counts as applied";
  EXPECT_EQ(Undo()->GetSize(), 1);
  EXPECT_EQ(UndoText(), "&Undo Format Map\tCtrl+Z");

  m_document->Undo();
  EXPECT_EQ(Count(MemberTypes(m_root), mainType), 3);
  EXPECT_NE(m_document->m_Drawing.GetMapStyle().topic_shape.Get(), kCloudyShape);

  // An empty selection still records the style as one step.
  m_view->ClearSelection(-1);
  m_view->ApplyMapStyle(&style, 1, 0);
  EXPECT_EQ(Count(MemberTypes(m_root), mainType), 3);
  EXPECT_EQ(m_document->m_Drawing.GetMapStyle().topic_shape.Get(), kCloudyShape);
  EXPECT_EQ(UndoText(), "&Undo Format Map\tCtrl+Z");
}

TEST_F(MapStyles, ApplyingToTheSelectionLeavesTheOtherTopicsAndTheTheme) {
  CMapObject* theme = GrowTheme(500, 400, 3, 0);
  CMapStyle style = CloudyStyle();
  const int mainType = m_mains[0]->GetElementType();
  Select({m_mains[1], theme});
  m_view->ApplyMapStyle(&style, 1, 0);
  EXPECT_EQ(Selected(0)->GetElementType(), kCloudy);
  EXPECT_EQ(Selected(1), theme);
  EXPECT_EQ(TypesOf({m_mains[0], m_mains[2]}), (std::vector<int>{mainType, mainType}));
  ASSERT_EQ(m_progress.windows.size(), 1u);
  EXPECT_EQ(m_progress.windows[0].upper, 2);
}

TEST_F(MapStyles, ApplyingToAllPagesVisitsEveryPageAndReturnsToTheViewsOwn) {
  CDrawing& drawing = m_document->m_Drawing;
  CMapPage* first = drawing.GetPage(0);
  CMapPage* second = docfakes::AddPage(drawing, "Second");
  docfakes::AddPage(drawing, "Empty")->GetRootGroup()->SetPageContext(m_context);
  auto* secondRoot = static_cast<CGroupObject*>(second->GetRootGroup());
  secondRoot->SetPageContext(m_context);
  GrowTheme(500, 400, 2, 0);
  m_context->SetCurrentPage(second);
  GrowTheme(500, 400, 2, 1, secondRoot);
  const int subType = m_subs[0]->GetElementType();
  m_context->SetCurrentPage(first);
  CMapStyle style = CloudyStyle();
  Undo()->Clear();

  m_view->ApplyMapStyle(&style, 0, 1);

  EXPECT_EQ(Count(MemberTypes(m_root), kCloudy), 2);
  EXPECT_EQ(Count(MemberTypes(secondRoot), kCloudy), 2);
  EXPECT_EQ(Count(MemberTypes(secondRoot), subType), 1);
  EXPECT_EQ(m_context->GetCurrentPage(), first);
  ASSERT_EQ(m_progress.windows.size(), 1u);
  EXPECT_EQ(m_progress.windows[0].upper, m_root->GetMemberCount() + secondRoot->GetMemberCount());
  EXPECT_EQ(Undo()->GetSize(), 1);
}

// The saved bytes with the page's id allocator left out: ids once given
// are not given again, Undo or not.
undotrip::Bytes BytesWithoutIdCount(CPlexarDoc& document) {
  CMapPage* page = document.m_Drawing.GetPage(0);
  const int highest = page->GetHighestObjectId();
  page->SetHighestObjectId(0);
  undotrip::Bytes bytes = undotrip::Snapshot(document);
  page->SetHighestObjectId(highest);
  return bytes;
}

// The page points where a topic's branch ends (control point 2) and where
// its box stands: the box of an arrow form hangs on that point by its pin.
std::pair<CDoublePoint, CDoublePoint> EndAndBoxPin(CMapObject* topic) {
  CDoublePoint end;
  const CControlRow* row = topic->GetControlRow(1);
  topic->LocalToWorld(&end, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
  CMapObject* box = topic->GetMember(1);
  CDoublePoint pin;
  box->LocalToWorld(&pin, CDoublePoint(box->m_Cells.LocPinX.GetValue(), box->m_Cells.LocPinY.GetValue()));
  return {end, pin};
}

TEST_F(MapStyles, AStyleOfArrowFormsKeepsEveryBodyAtItsBranchEndThroughUndoAndRedo) {
  GrowTheme(500, 400, 3, 3);
  CMapStyle style(m_document->m_Drawing.GetMapStyle());
  style.topic_shape.Assign(6);  // Arrow, element type 12
  style.sub_shape.Assign(3);    // Arrow, element type 17
  style.sub_font_size.Assign(30);  // and room to make for larger texts
  Undo()->Clear();
  const auto before = BytesWithoutIdCount(*m_document);

  m_view->ApplyMapStyle(&style, 0, 0);
  const auto after = BytesWithoutIdCount(*m_document);

  int topics = 0;
  for (int i = 0; i < m_root->GetMemberCount(); ++i) {
    CMapObject* topic = m_root->GetMember(i);
    const int type = topic->GetElementType();
    if (type != 12 && type != 17) continue;
    ++topics;
    const auto [end, pin] = EndAndBoxPin(topic);
    EXPECT_NEAR(pin.x, end.x, 1e-6) << "topic " << i << " of type " << type;
    EXPECT_NEAR(pin.y, end.y, 1e-6) << "topic " << i << " of type " << type;
  }
  EXPECT_EQ(topics, 6);

  m_document->Undo();
  EXPECT_EQ(BytesWithoutIdCount(*m_document), before);
  m_document->Redo();
  EXPECT_EQ(BytesWithoutIdCount(*m_document), after);
}

// The dialog as a test registers it: it applies the style it was given
// with the flags the test names.
class FakeFormatMapDialog : public IFormatMapDialog {
 public:
  FakeFormatMapDialog() : m_previous(SetFormatMapDialog(this)) {}
  ~FakeFormatMapDialog() override { SetFormatMapDialog(m_previous); }
  void Run(const CFormatMapRequest& request) override {
    ++runs;
    paletteSize = request.paletteSize;
    patternCount = request.patternCount;
    CMapStyle copy(*request.style);
    copy.topic_shape.Assign(7);
    request.apply(&copy, 1, 0);
  }
  int runs = 0;
  int paletteSize = 0;
  int patternCount = 0;

 private:
  IFormatMapDialog* m_previous;
};

TEST_F(MapStyles, FormatMapRunsTheRegisteredDialogWhoseApplyFormatsTheMap) {
  GrowTheme(500, 400, 2, 0);
  const int mainType = m_mains[0]->GetElementType();
  const INT_PTR steps = Undo()->GetSize();
  Command(33294);
  EXPECT_EQ(Undo()->GetSize(), steps) << "without a dialog nothing is shown or changed";

  FakeFormatMapDialog dialog;
  Select({m_mains[0]});
  Command(33294);
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_EQ(dialog.paletteSize, 256);
  EXPECT_EQ(dialog.patternCount, 37);
  EXPECT_EQ(Selected()->GetElementType(), kCloudy);
  EXPECT_EQ(m_mains[1]->GetElementType(), mainType);
  EXPECT_EQ(UndoText(), "&Undo Format Map\tCtrl+Z");
}

}  // namespace

namespace {

using map_commands::MapCommandsFixture;

class MapStyleRoom : public MapCommandsFixture {};

// Sub-topics whose style makes their text much larger stay clear of each
// other, as after any command that makes a text larger; one Undo puts
// them back where they stood.
TEST_F(MapStyleRoom, SubTopicsGrownByAStyleKeepClearOfEachOtherAndUndoRestores) {
  GrowTheme(500, 400, 1, 4);
  CMapObject* main = m_mains[0];
  CMapStyle style(m_document->m_Drawing.GetMapStyle());
  style.sub_font_size.Assign(36);
  Undo()->Clear();
  const auto before = BytesWithoutIdCount(*m_document);

  m_view->ApplyMapStyle(&style, 0, 0);

  struct Span {
    double y, top, bottom;
  };
  std::vector<Span> spans;
  for (int i = 0; i < main->m_Children.GetSize(); ++i) {
    CMapObject* child = main->m_Children[i];
    const CControlRow* row = child->GetControlRow(1);
    CDoublePoint end;
    child->LocalToWorld(&end, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    double range[2] = {0.0, 0.0};
    bool first = true;
    child->GetSubtreeExtent(range, first);
    spans.push_back({end.y, range[0], range[1]});
  }
  ASSERT_EQ(spans.size(), 4u);
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.y < b.y; });
  for (size_t i = 1; i < spans.size(); ++i)
    EXPECT_GE(spans[i].top, spans[i - 1].bottom) << "sub-topics " << i - 1 << " and " << i << " overlap";
  EXPECT_EQ(Undo()->GetSize(), 1);

  m_document->Undo();
  EXPECT_EQ(BytesWithoutIdCount(*m_document), before);
}

}  // namespace
