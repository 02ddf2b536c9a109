// A real host window painting a small map's outline, kept as a picture
// (outline_grid_painted.png beside the test program's working folder) for a
// person to look at: indicators, expand buttons, one collapsed topic and a
// selection.
#include <gtest/gtest.h>

#include "objects/shape/CTextBlock.h"
#include "outline/grid/CGridCrossWnd.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/mapstructure/MoveScene.h"
#include "tests/outline/GridFakes.h"
#include "tests/view/OwnerWindowSupport.h"

using namespace grid_fakes;

namespace {
void NameTopic(CMapObject* topic, const char* text) {
  CMapObject* body = topic->GetTopicBody() != nullptr ? topic->GetTopicBody() : topic;
  if (auto* shape = dynamic_cast<CShapeObject*>(body); shape != nullptr) {
    shape->m_TextBlock->TheText.SetText(CString(text));
    move_scene::SetPlain(shape->m_TextBlock->TextWidth, 400);
    shape->SetShowText(1);
  }
}
}  // namespace

class GridPictureTest : public owner_window::OwnerWindowFixture<> {};

TEST_F(GridPictureTest, PaintedOutlineIsKeptAsAPicture) {
  move_scene::Scene scene;
  CShapeObject* theme = scene.AddTheme(1);
  NameTopic(theme, "Central theme");
  std::vector<CMapObject*> branches;
  const char* names[] = {"Plans", "People", "Budget", "Risks"};
  for (int i = 0; i < 4; ++i) {
    branches.push_back(scene.AddTopic(2 + i, {400, 200.0 * i}, theme));
    NameTopic(branches.back(), names[i]);
  }
  CMapObject* sub = scene.AddTopic(20, {700, 0}, branches[0]);
  NameTopic(sub, "First step");
  CMapObject* hidden = scene.AddTopic(21, {700, 200}, branches[1]);
  NameTopic(hidden, "Hidden");
  branches[1]->m_Expanded = 0;
  branches[2]->Extras().m_Description = CString("A note");
  branches[3]->SetHyperlinkFromText(CString("http://example.org"), 3);

  CGridCrossWnd host;
  ASSERT_TRUE(host.Create(RECT{0, 0, 360, 160}, &m_owner));
  CGridCross grid(&host, &host, &host.m_mouseSinks, &host.m_keySinks, &host.m_editSinks);
  AddOutlineColumns(grid, 240);
  host.m_nHeaderHeight = grid.GetFixedRowsHeight();
  ShowTree(grid, theme);
  grid.FitTextColumn();
  ASSERT_EQ(grid.GetRowCount(), 7);
  EXPECT_EQ(grid.FindObjectRow(hidden), -1);
  grid.SetCurrentCell(3, 3, true, true, false, false);
  host.Invalidate();
  host.UpdateWindow();
  EXPECT_TRUE(SaveSurfaceAsPng(host.GetBufferDC(), "outline_grid_painted.png"));
  // The collapsed topic's button is kept where it was drawn.
  EXPECT_EQ(grid.GetRow(grid.FindObjectRow(branches[1]))->m_ExpandButton.right -
                grid.GetRow(grid.FindObjectRow(branches[1]))->m_ExpandButton.left,
            13);
  host.DestroyWindow();
}
