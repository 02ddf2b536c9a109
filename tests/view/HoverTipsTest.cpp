// The tool tip for the pointer over the map: a selected object's control
// comment under the tools that drag controls, then a symbol's name, then a
// topic's note or link text, each shown after the tip window's delay.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/IAppOptions.h"
#include "core/ToolsAndDragModes.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "objects/mapobject/MapObjectRows.h"
#include "tests/view/DragStepSupport.h"

namespace {

using drag_step::PointerFixture;

// The two tip switches of the settings, on unless a test turns them off.
class TipSwitches : public IAppOptions {
 public:
  TipSwitches() : m_previous(GetAppOptions()) { SetAppOptions(this); }
  ~TipSwitches() override { SetAppOptions(m_previous); }
  double GetDouble(const char* name, double fallback) const override {
    return m_previous != nullptr ? m_previous->GetDouble(name, fallback) : fallback;
  }
  int GetInt(const char* name, int fallback) const override {
    const auto found = m_values.find(name);
    if (found != m_values.end()) return found->second;
    return m_previous != nullptr ? m_previous->GetInt(name, fallback) : fallback;
  }
  std::map<std::string, int> m_values{{"ViewSymbolsToolTips", 1}, {"ViewTextNotesToolTips", 1}};

 private:
  IAppOptions* m_previous;
};

constexpr int kCentralTheme = 1;
constexpr int kSymbol = 22;

class HoverTips : public PointerFixture {
 protected:
  void TearDown() override {
    m_view->m_tipWnd.Hide();
    m_context->m_Tool = ToolSelect;
    PointerFixture::TearDown();
  }

  CPoint Device(const CDoublePoint& page) { return CPoint(m_context->PageToDevicePoint(page)); }
  CShapeObject* Box(double x, double y, double w, double h, int elementType = 0) {
    CShapeObject* box = AddBox(x, y, w, h);
    if (elementType != 0) box->m_TypeWord = (static_cast<UINT>(elementType) << 16) | (box->m_TypeWord & 0xFFFF);
    box->RefreshGeometry();
    return box;
  }
  // A selected box showing one free control handle in its middle.
  CShapeObject* BoxWithControl(double x, double y, const char* comment, CDoublePoint& handle) {
    CShapeObject* box = Box(x, y, 200, 120);
    box->SetShowControlHandles(1);
    auto* row = new CControlRow;
    row->X.SetDouble(100);
    row->Y.SetDouble(60);
    row->m_Comment = comment;
    box->AddControlRow(row);
    m_view->AddToSelection(box, 1, 1);
    box->LocalToWorld(&handle, CDoublePoint(100, 60));
    return box;
  }
  // A page point on the object's note marker (or link marker).
  static CDoublePoint Marker(CMapObject* object, bool link) {
    const CDoublePoint low = *object->GetBoundsCorner1();
    const CDoublePoint high = *object->GetBoundsCorner2();
    for (double y = low.y - 50; y <= high.y + 50; y += 1) {
      for (double x = low.x - 50; x <= high.x + 50; x += 1) {
        CDoublePoint probe(x, y);
        CMapObject* hit = link ? object->HitTestLinkIcon(probe, true) : object->HitTestNoteIcon(probe, true);
        if (hit != nullptr) return probe;
      }
    }
    ADD_FAILURE() << "no marker found";
    return low;
  }
  // An idle movement of the pointer to the page point; answers the tip
  // text scheduled (empty when hidden).
  std::string HoverAt(const CDoublePoint& page) {
    m_driver.MouseMove(Window(), Device(page), 0);
    m_driver.Pump();
    return m_view->m_tipWnd.GetText().Str();
  }
  bool TipShown() { return m_view->m_tipWnd.IsWindowVisible() != FALSE; }

  TipSwitches m_switches;
};

TEST_F(HoverTips, AControlCommentShowsUnderTheToolsThatDragControlsAfterHalfASecond) {
  CDoublePoint handle;
  BoxWithControl(400, 300, "Drag to set the corner radius", handle);
  const struct {
    int tool;
    bool shown;
  } cases[] = {
      {ToolSelect, true},     {ToolRotate, true},     {ToolRectangle, true},       {ToolEllipse, true},
      {ToolConnector, true},  {ToolDirectConnector, true}, {ToolTextBox, false}, {ToolEditText, false},
      {ToolLine, false},      {ToolRelationship, false},
  };
  double nudge = 0;
  for (const auto& c : cases) {
    m_view->m_tipWnd.Hide();
    m_context->m_Tool = c.tool;
    // A fresh point each time, so that each request starts the delay.
    nudge = nudge == 0 ? 1 : 0;
    const std::string text = HoverAt(CDoublePoint(handle.x + nudge, handle.y));
    EXPECT_EQ(text, c.shown ? "Drag to set the corner radius" : "") << "tool " << c.tool;
    if (!c.shown) continue;
    m_driver.Advance(499);
    EXPECT_FALSE(TipShown()) << "tool " << c.tool;
    m_driver.Advance(1);
    EXPECT_TRUE(TipShown()) << "tool " << c.tool;
  }
}

TEST_F(HoverTips, TheTipFollowsTheFirstRuleThatFindsOne) {
  CShapeObject* theme = Box(400, 300, 300, 150, kCentralTheme);
  theme->Extras().m_Description = "A note on the theme";
  theme->RefreshGeometry();
  const CDoublePoint note = Marker(theme, false);
  CShapeObject* linked = Box(1200, 300, 300, 150, kCentralTheme);
  linked->m_pHyperlink = new CHyperlink;
  linked->m_pHyperlink->m_Kind = kLinkKindInternet;
  linked->m_pHyperlink->m_Target = "http://example.org/map";
  linked->RefreshGeometry();
  const CDoublePoint link = Marker(linked, true);
  // A symbol on top of the note marker, and a selected box whose control
  // handle lies over the symbol but has no comment.
  CShapeObject* symbol = Box(note.x, note.y, 40, 40, kSymbol);
  symbol->Extras().m_DblClickText = "Priority 1";
  CDoublePoint handle;
  CShapeObject* controlled = BoxWithControl(note.x, note.y, "", handle);
  ASSERT_EQ(handle, note);

  EXPECT_EQ(HoverAt(note), "Priority 1") << "an empty comment passes on; the symbol wins over the note";
  EXPECT_EQ(HoverAt(link), "http://example.org/map");
  m_switches.m_values["ViewSymbolsToolTips"] = 0;
  EXPECT_EQ(HoverAt(note), "A note on the theme");
  m_driver.Advance(500);
  EXPECT_TRUE(TipShown());
  m_switches.m_values["ViewTextNotesToolTips"] = 0;
  EXPECT_EQ(HoverAt(CDoublePoint(note.x + 1, note.y)), "");
  EXPECT_FALSE(TipShown()) << "switched off, the tip on screen goes at the next movement";
  EXPECT_EQ(HoverAt(link), "");
  m_driver.Advance(1000);
  EXPECT_FALSE(TipShown());
  // A comment wins over everything and no switch turns it off.
  controlled->GetControlRow(0)->m_Comment = "Radius";
  EXPECT_EQ(HoverAt(note), "Radius");
}

TEST_F(HoverTips, APressedButtonDragShowsNoTip) {
  CShapeObject* theme = Box(400, 300, 300, 150, kCentralTheme);
  theme->Extras().m_Description = "A note on the theme";
  theme->RefreshGeometry();
  const CDoublePoint note = Marker(theme, false);
  Press(Device(CDoublePoint(100, 100)));
  MoveTo(Device(CDoublePoint(200, 200)));
  MoveTo(Device(note));
  EXPECT_EQ(m_view->m_tipWnd.GetText(), "");
  Up(Device(note));
}

}  // namespace
