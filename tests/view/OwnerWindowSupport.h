// An application with the program's resources and a shown popup window of
// 400 by 300 pixels at (100, 100) that owns the windows a test opens, for
// tests of windows that live apart from a map window.
#pragma once

#include <gtest/gtest.h>

#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CWinApp.h"

namespace owner_window {

template <class Owner = CWnd>
class OwnerWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    if (::IsWindow(m_owner.GetSafeHwnd())) m_owner.DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  Owner m_owner;
};

}  // namespace owner_window
