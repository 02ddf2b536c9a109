// The keyboard after an in-place edit ends: the view has the focus again, so
// Enter goes on adding topics through the frame's accelerators however the
// edit was closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/CPageContext.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "tests/view/MapBuildSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

class EditFocus : public map_build::MapBuildFixture {
 protected:
  void TearDown() override {
    if (m_view->m_pEditedShape != nullptr) m_view->EndTextEdit(FALSE, FALSE);
    MapBuildFixture::TearDown();
  }

  std::vector<CMapObject*> Members() {
    std::vector<CMapObject*> members;
    for (int i = 0; i < m_root->GetMemberCount(); ++i) members.push_back(m_root->GetMember(i));
    return members;
  }
  // Keys go where the user's keys go: to the window with the focus.
  void Press(UINT key) {
    m_driver.PressKey(m_view->GetSafeHwnd(), key);
    m_driver.Pump();
  }
  void Click(CMapObject* object) {
    CDoubleRect box;
    object->GetBranchGeometry(box);
    const CRect device = m_view->GetPageContext()->PageToDeviceRect(box.left, box.right, box.top, box.bottom);
    const CPoint centre = device.CenterPoint();
    m_driver.MouseDown(m_view->GetSafeHwnd(), centre);
    m_driver.MouseUp(m_view->GetSafeHwnd(), centre);
    m_driver.Pump();
  }
  // Enter with the theme selected: one new topic, open for typing.
  void EnterAddsAnOpenTopic() {
    const std::vector<CMapObject*> before = Members();
    Press(VK_RETURN);
    std::vector<CMapObject*> added;
    for (CMapObject* member : Members())
      if (std::find(before.begin(), before.end(), member) == before.end()) added.push_back(member);
    ASSERT_EQ(added.size(), 1u);
    ASSERT_NE(m_view->m_pEditedShape, nullptr);
    EXPECT_EQ(::GetFocus(), m_view->m_pTextEditor->GetSafeHwnd());
  }
};

TEST_F(EditFocus, EnterAddsTopicsAgainAfterTheEditEnds) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  struct Case {
    const char* name;
    // The key that closes the edit; 0 for a click on the theme.
    UINT key;
  };
  const Case cases[] = {
      {"Escape", VK_ESCAPE}, {"Enter", VK_RETURN}, {"F2", VK_F2}, {"a click on the theme", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->ClearSelection(-1);
    m_view->AddToSelection(m_theme, 1, 1);
    m_view->SetFocus();
    ASSERT_NO_FATAL_FAILURE(EnterAddsAnOpenTopic());
    if (c.key != 0) {
      Press(c.key);
    } else {
      Click(m_theme);
    }
    ASSERT_EQ(m_view->m_pEditedShape, nullptr);
    EXPECT_FALSE(m_view->m_pTextEditor->IsWindowVisible());
    EXPECT_EQ(::GetFocus(), m_view->GetSafeHwnd());
    m_view->ClearSelection(-1);
    m_view->AddToSelection(m_theme, 1, 1);
    ASSERT_NO_FATAL_FAILURE(EnterAddsAnOpenTopic());
    m_view->EndTextEdit(TRUE, TRUE);
  }
}

}  // namespace
