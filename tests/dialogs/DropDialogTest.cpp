// Dialogs that take drops: what the base answers when a dialog overrides
// nothing, the refusal of windows that are not dialogs, no scrolling of a
// dialog, and a drop that reaches a dialog through the layer's drag loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/CDropDialog.h"
#include "platform/base/GlobalMemory.h"
#include "platform/shell/Resources.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/COleDropSource.h"
#include "resources/resource.h"

namespace {

// Overrides nothing.
class PlainDropDialog : public CDropDialog {
 public:
  PlainDropDialog() : CDropDialog(IDD_QUICK_SYMBOLS, nullptr) {}
};

// Takes a copy where it is entered and keeps the drop's point; what it
// answers for scrolling is the test's.
class TakingDropDialog : public CDropDialog {
 public:
  TakingDropDialog() : CDropDialog(IDD_QUICK_SYMBOLS, nullptr) {}
  DROPEFFECT OnDragEnter(COleDataObject*, DWORD, CPoint point) override {
    log.push_back("enter " + std::to_string(point.x) + "," + std::to_string(point.y));
    return DROPEFFECT_COPY;
  }
  BOOL OnDrop(COleDataObject*, DROPEFFECT effect, CPoint point) override {
    log.push_back("drop " + std::to_string(effect) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
    return TRUE;
  }
  DROPEFFECT OnDragScroll(DWORD, CPoint) override { return scrollAnswer; }
  std::vector<std::string> log;
  DROPEFFECT scrollAnswer = DROPEFFECT_SCROLL;
};

class DropDialog : public ::testing::Test {
 protected:
  DropDialog() { AfxSetResourceTables(&TessivoResourceTables()); }
  ~DropDialog() override { AfxSetResourceTables(nullptr); }

  // Creates the dialog modeless and shows it.
  void Show(CDropDialog& dialog) {
    ASSERT_TRUE(dialog.Create(IDD_QUICK_SYMBOLS, nullptr));
    dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    m_driver.Pump();
  }

  UiTestDriver m_driver;
};

TEST_F(DropDialog, ADialogThatOverridesNothingRefusesEveryDropAndNeverScrolls) {
  PlainDropDialog dialog;
  Show(dialog);
  CDialogDropTarget target;
  ASSERT_TRUE(target.Register(&dialog));
  const CPoint at(5, 5);
  EXPECT_EQ(DROPEFFECT_NONE, target.OnDragEnter(&dialog, nullptr, 0, at));
  EXPECT_EQ(DROPEFFECT_NONE, target.OnDragOver(&dialog, nullptr, MK_CONTROL, at));
  EXPECT_EQ(static_cast<DROPEFFECT>(-1), target.OnDropEx(&dialog, nullptr, DROPEFFECT_COPY, DROPEFFECT_COPY, at));
  EXPECT_FALSE(target.OnDrop(&dialog, nullptr, DROPEFFECT_COPY, at));
  // The base's "let the target decide" becomes no scrolling.
  EXPECT_EQ(DROPEFFECT_SCROLL, dialog.OnDragScroll(MK_SHIFT, at));
  for (DWORD keys : {0u, static_cast<DWORD>(MK_SHIFT), static_cast<DWORD>(MK_CONTROL)})
    EXPECT_EQ(DROPEFFECT_NONE, target.OnDragScroll(&dialog, keys, at)) << keys;
  EXPECT_FALSE(dialog.OnScroll(0, 0, TRUE));
  EXPECT_FALSE(dialog.OnScrollBy(CSize(5, 5), TRUE));
  target.OnDragLeave(&dialog);
  target.Revoke();
  dialog.DestroyWindow();
}

TEST_F(DropDialog, CallbacksForAWindowThatIsNoDialogAreRefused) {
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  CDialogDropTarget target;
  const CPoint at(5, 5);
  EXPECT_EQ(DROPEFFECT_NONE, target.OnDragEnter(&plain, nullptr, 0, at));
  EXPECT_EQ(DROPEFFECT_NONE, target.OnDragOver(&plain, nullptr, 0, at));
  EXPECT_EQ(static_cast<DROPEFFECT>(-1), target.OnDropEx(&plain, nullptr, DROPEFFECT_COPY, DROPEFFECT_COPY, at));
  EXPECT_FALSE(target.OnDrop(&plain, nullptr, DROPEFFECT_COPY, at));
  EXPECT_EQ(DROPEFFECT_NONE, target.OnDragScroll(&plain, 0, at));
  EXPECT_EQ(DROPEFFECT_NONE, target.OnDragEnter(nullptr, nullptr, 0, at));
  plain.DestroyWindow();
}

TEST_F(DropDialog, ADropThroughTheDragLoopReachesTheDialogsOwnOperations) {
  TakingDropDialog dialog;
  Show(dialog);
  CDialogDropTarget target;
  ASSERT_TRUE(target.Register(&dialog));
  // A scroll answer of the dialog's own other than "let the target decide"
  // is passed on.
  dialog.scrollAnswer = DROPEFFECT_COPY;
  EXPECT_EQ(DROPEFFECT_COPY, target.OnDragScroll(&dialog, 0, CPoint(1, 1)));
  dialog.scrollAnswer = DROPEFFECT_SCROLL;

  CWnd from;
  ASSERT_TRUE(from.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 700, 0, 100, 100, nullptr, nullptr));
  m_driver.Pump();
  auto* source = new COleDataSource;
  source->CacheGlobalData(CF_TEXT, GlobalAlloc(GMEM_MOVEABLE, 1));
  m_driver.MouseDown(from, {10, 10});
  m_driver.DragThrough(from, {{50, 10}});
  m_driver.DragThrough(dialog, {{20, 30}});
  m_driver.DragRelease(dialog, {20, 30});
  COleDropSource dropSource;
  DWORD effect = 0;
  EXPECT_EQ(DRAGDROP_S_DROP, DoDragDrop(source, &dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect));
  EXPECT_EQ(DROPEFFECT_COPY, effect);
  EXPECT_EQ((std::vector<std::string>{"enter 20,30", "drop 1 20,30"}), dialog.log);
  source->InternalRelease();
  target.Revoke();
  from.DestroyWindow();
  dialog.DestroyWindow();
}

}  // namespace
