// The outline adapter on small topics: the symbol icons and their tips, the
// note and hyperlink indicators and their tips, and the paths without an
// active outline view.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/CGdiOutputDevice.h"
#include "core/IAppOptions.h"
#include "objects/group/CGroupObject.h"
#include "outline/COutlineGridAdapter.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/shell/Resources.h"
#include "tests/outline/GridFakes.h"
#include "libraries/CBuiltInLibraries.h"
#include "tests/support/FakeSymbolTable.h"

using namespace grid_fakes;

namespace {
class FakeOptions : public IAppOptions {
 public:
  FakeOptions() { SetAppOptions(this); }
  ~FakeOptions() override { SetAppOptions(nullptr); }
  FakeOptions(const FakeOptions&) = delete;
  FakeOptions& operator=(const FakeOptions&) = delete;
  double GetDouble(const char*, double fallback) const override { return fallback; }
  int GetInt(const char* name, int fallback) const override {
    auto found = values.find(name);
    return found != values.end() ? found->second : fallback;
  }
  std::map<std::string, int> values;
};

// A branch topic (element type 3) whose body group holds the text shape
// and then one shape per symbol element type, each with its tip text.
struct SymbolTopic {
  explicit SymbolTopic(std::initializer_list<int> symbolTypes) {
    topic.SetElementType(3);
    topic.AddChild(body);
    body->AddChild(new CShapeObject);
    int n = 0;
    for (int type : symbolTypes) {
      auto* symbol = new CShapeObject;
      symbol->SetElementType(type);
      symbol->Extras().m_DblClickText = CString(("symbol " + std::to_string(n++)).c_str());
      body->AddChild(symbol);
    }
    row.m_pData = &topic;
  }
  CGroupObject topic;
  CGroupObject* body = new CGroupObject;
  CGridCrossRow row{nullptr, 4, 40};
};

// Blocks copied from the symbol strip (18 wide) onto a recording device.
int IconsDrawn(COutlineGridAdapter& adapter, CGridCrossRow& row, int right) {
  CDC dc;
  dc.Attach(CreateRecordingDC(400, 300));
  CGdiOutputDevice device(&dc);
  adapter.DrawIndicator(&row, 2, &device, 0, 0, right, 40);
  int count = 0;
  for (const std::string& call : GetRecordedCalls(dc.GetSafeHdc()))
    if (call.rfind("BitBlt(", 0) == 0 && call.find(",18,18,") != std::string::npos && call.find("SRCAND") != std::string::npos)
      ++count;
  device.SetDC(nullptr);
  return count;
}

struct AdapterTest : ::testing::Test {
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }
  FakeSymbolTable table;
  COutlineGridAdapter adapter;
};
}  // namespace

TEST_F(AdapterTest, NumberMarkAloneShowsNoIconAndNoTip) {
  SymbolTopic numbered({18});
  EXPECT_EQ(IconsDrawn(adapter, numbered.row, 200), 0);
  EXPECT_EQ(adapter.UpdateCellTip(&numbered.row, 2, POINT{5, 20}, RECT{0, 0, 200, 40}), CString());
}

TEST_F(AdapterTest, NarrowColumnShowsWholeIconsOnlyAndNoTipBeyondThem) {
  const int a = table.Enter(0, 1);
  const int b = table.Enter(1, 2);
  const int c = table.Enter(2, 3);
  SymbolTopic topic({a, 18, b, c});
  EXPECT_EQ(IconsDrawn(adapter, topic.row, 200), 3);
  EXPECT_EQ(IconsDrawn(adapter, topic.row, 40), 2);
  const RECT narrow{0, 0, 40, 40};
  // The number mark gets no icon: the second icon is the third symbol.
  EXPECT_EQ(adapter.UpdateCellTip(&topic.row, 2, POINT{20, 20}, narrow), CString("symbol 2"));
  EXPECT_EQ(adapter.UpdateCellTip(&topic.row, 2, POINT{38, 20}, narrow), CString());
  // Outside the icons' band.
  EXPECT_EQ(adapter.UpdateCellTip(&topic.row, 2, POINT{5, 2}, narrow), CString());
  EXPECT_EQ(adapter.UpdateCellTip(&topic.row, 2, POINT{5, 11}, narrow), CString("symbol 0"));
}

TEST_F(AdapterTest, SymbolIconsFollowTheCodesAndNeverReadPastTheStrip) {
  const int known = table.Enter(3, 4);
  const int pastStrip = table.Enter(200, 5);
  EXPECT_EQ(COutlineGridAdapter::SymbolIconIndex(known), 3);
  EXPECT_EQ(COutlineGridAdapter::SymbolIconIndex(24), -1);
  EXPECT_EQ(COutlineGridAdapter::SymbolIconIndex(300), -1);
  EXPECT_EQ(COutlineGridAdapter::SymbolIconIndex(22), GetCodesItemCount());
  SymbolTopic topic({known, pastStrip, known});
  // The icon past the strip is left out but keeps its place.
  EXPECT_EQ(IconsDrawn(adapter, topic.row, 200), 2);
}

TEST_F(AdapterTest, NoteTipsFollowTheSettingAndLinkTipsDoNot) {
  FakeOptions options;
  TopicTree tree;
  CShapeObject* topic = tree.Add("T", nullptr);
  topic->Extras().m_Description = CString("the note");
  topic->SetHyperlinkFromText(CString("http://example.org"), 3);
  CGridCrossRow row(nullptr, 4, 20);
  row.m_pData = topic;
  const RECT cell{0, 0, 20, 20};
  const POINT centre{10, 10};
  EXPECT_TRUE(adapter.HitIndicator(&row, 0, centre, cell));
  EXPECT_FALSE(adapter.HitIndicator(&row, 0, POINT{15, 10}, cell));  // the square is 5..14
  EXPECT_EQ(adapter.UpdateCellTip(&row, 0, centre, cell), CString("the note"));
  options.values["ViewTextNotesToolTips"] = 0;
  EXPECT_EQ(adapter.UpdateCellTip(&row, 0, centre, cell), CString());
  EXPECT_EQ(adapter.UpdateCellTip(&row, 1, centre, cell), topic->GetHyperlinkTip());
  EXPECT_FALSE(topic->GetHyperlinkTip().IsEmpty());
  // A link of kind -1 shows nothing, has no tip and ignores clicks.
  topic->GetHyperlink()->m_Kind = -1;
  EXPECT_FALSE(adapter.HitIndicator(&row, 1, centre, cell));
  EXPECT_EQ(adapter.UpdateCellTip(&row, 1, centre, cell), CString());
}

TEST_F(AdapterTest, WithoutAnActiveOutlineViewHeightsAre20AndWidthsZero) {
  TopicTree tree;
  CGridCrossRow row(nullptr, 4, 20);
  row.m_pData = tree.Add("Some text", nullptr);
  EXPECT_EQ(adapter.GetItemHeight(&row, 0), 20);
  EXPECT_EQ(adapter.GetItemTextWidth(&row, 0), 0);
  CString text;
  adapter.GetItemText(&row, text);
  EXPECT_EQ(text, CString("Some text"));
  EXPECT_EQ(adapter.OnEditChange(), 0);
}
