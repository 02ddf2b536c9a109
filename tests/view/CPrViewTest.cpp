// The map's print preview view: the middle button's auto-scroll, the wheel
// with Shift or Ctrl, and the colour around the pages.
#include <gtest/gtest.h>

#include <cstring>

#include "core/IAppOptions.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CWinApp.h"
#include "tests/view/OwnerWindowSupport.h"
#include "view/mapview/CAutoScrollWnd.h"
#include "view/mapview/CPrView.h"

namespace {

// The "AppColor" setting; the others keep their defaults.
class AppColorSetting : public IAppOptions {
 public:
  // The options in force are remembered before this object takes their place, so the destructor
  // can put them back. Nested settings must therefore end in reverse order, as scopes do.
  explicit AppColorSetting(COLORREF colour) : colour(colour), m_previous(GetAppOptions()) { SetAppOptions(this); }
  ~AppColorSetting() override { SetAppOptions(m_previous); }
  double GetDouble(const char*, double fallback) const override { return fallback; }
  // The colour is read at each call, so a test can change the field while the setting is
  // installed.
  int GetInt(const char* name, int fallback) const override {
    return std::strcmp(name, "AppColor") == 0 ? static_cast<int>(colour) : fallback;
  }
  COLORREF colour;

 private:
  IAppOptions* m_previous;
};

// A preview without pages to draw, so that only the background shows.
class BlankPreview : public CPrView {
 public:
  void OnDraw(CDC*) override {}
};

class PrintPreviewView : public owner_window::OwnerWindowFixture<> {
 protected:
  // A 200 x 150 preview whose pages take extent.
  BlankPreview* MakePreview(CSize extent) {
    // The tests end with DestroyWindow and no delete, since a framework view frees itself when its
    // window is destroyed.
    auto* preview = new BlankPreview;
    EXPECT_TRUE(preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &m_owner, 1, nullptr));
    preview->SetScrollSizes(MM_TEXT, extent);
    return preview;
  }
  // Whether a middle press opened the auto-scroll window; closes it again.
  static bool MiddlePressScrolls(CWnd* preview, UINT flags) {
    ::SetCursorPos(200, 170);
    preview->SendMessage(WM_MBUTTONDOWN, flags, MAKELPARAM(100, 70));
    // The auto-scroll window takes the mouse capture when it opens, so the capture tells whether
    // there is one. Without a capture the cast gives null and the answer is false.
    const HWND capture = ::GetCapture();
    auto* window = dynamic_cast<CAutoScrollWnd*>(CWnd::FromHandle(capture));
    if (window == nullptr) return false;
    window->DestroyWindow();
    return true;
  }
};

TEST_F(PrintPreviewView, TheMiddleButtonScrollsOnlyAloneAndWhenThereIsSomewhereToGo) {
  // The window is 200 x 150: pages of 800 x 600 exceed it both ways, 100 x 600 in height alone,
  // and 100 x 80 in neither. One direction is enough to scroll.
  const struct {
    const char* what;
    CSize extent;
    UINT flags;
    bool scrolls;
  } cases[] = {
      {"larger pages", CSize(800, 600), MK_MBUTTON, true},
      {"taller pages only", CSize(100, 600), MK_MBUTTON, true},
      {"with Ctrl", CSize(800, 600), MK_MBUTTON | MK_CONTROL, false},
      {"with Shift", CSize(800, 600), MK_MBUTTON | MK_SHIFT, false},
      {"with the left button", CSize(800, 600), MK_MBUTTON | MK_LBUTTON, false},
      {"pages that fit", CSize(100, 80), MK_MBUTTON, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPrView* preview = MakePreview(c.extent);
    EXPECT_EQ(MiddlePressScrolls(preview, c.flags), c.scrolls);
    preview->DestroyWindow();
  }
}

TEST_F(PrintPreviewView, TheWheelWithShiftOrCtrlDoesNotScroll) {
  CPrView* preview = MakePreview(CSize(800, 2000));
  const auto turn = [&](UINT keys) {
    // -120 is one wheel notch towards the user. The cast to WORD keeps the sign bits within the
    // high half of wParam.
    return preview->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(-120)), MAKELPARAM(150, 150));
  };
  EXPECT_EQ(turn(MK_SHIFT), 0);
  EXPECT_EQ(turn(MK_CONTROL), 0);
  EXPECT_EQ(preview->GetScrollPos(SB_VERT), 0);
  // The same turn without keys does scroll, which shows that the keys held it back before and not
  // a lack of room.
  turn(0);
  EXPECT_GT(preview->GetScrollPos(SB_VERT), 0);
  preview->DestroyWindow();
}

TEST_F(PrintPreviewView, TheBackgroundFollowsTheAppColorSetting) {
  CPrView* preview = MakePreview(CSize(100, 80));
  {
    AppColorSetting setting(RGB(10, 120, 30));
    preview->Invalidate();
    // The point (150, 120) lies outside the 100 x 80 page but inside the window, so it shows the
    // background.
    EXPECT_EQ(m_driver.Pixel(preview->m_hWnd, 150, 120), RGB(10, 120, 30));
    // Changed without installing the setting anew: the view must ask for the colour at each
    // painting and not keep the first one.
    setting.colour = RGB(200, 0, 90);
    preview->Invalidate();
    EXPECT_EQ(m_driver.Pixel(preview->m_hWnd, 150, 120), RGB(200, 0, 90));
  }
  // The setting is gone, so the colour falls back to the system's workspace colour.
  preview->Invalidate();
  EXPECT_EQ(m_driver.Pixel(preview->m_hWnd, 150, 120), GetSysColor(COLOR_APPWORKSPACE));
  preview->DestroyWindow();
}

}  // namespace
