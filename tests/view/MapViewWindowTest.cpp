// The map view's window as the map template makes it.
#include <gtest/gtest.h>

#include "tests/view/MapViewFixture.h"

namespace {

using MapViewWindow = MapViewFixture;

TEST_F(MapViewWindow, TheMapTemplateMakesAMapViewWithItsOwnPageContext) {
  CPlexarDoc* document = OpenMap();
  ASSERT_NE(document, nullptr);
  CPlexarView* view = ViewOf(document);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetPageContext(), nullptr);
  SetClientSize(view, 400, 300);
  CRect client;
  view->GetClientRect(&client);
  EXPECT_EQ(client.Width(), 400);
  EXPECT_EQ(client.Height(), 300);
}

}  // namespace
