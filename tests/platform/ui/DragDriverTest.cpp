// The test driver's steps for the in-process drag loop: a pointer path
// across windows with the keys held, keys pressed and the clock moving on
// while the loop runs, and the drop at the release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CWnd.h"
#include "platform/ui/Timers.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/COleDropSource.h"
#include "platform/ui/framework/ole/COleDropTarget.h"

namespace {

std::vector<std::string> g_log;

// Logs each call with its point, the Ctrl and Shift it was told of and
// the clock's tick, and answers copy.
class LoggingTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD keys, CPoint point) override {
    return Log("enter", keys, point);
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD keys, CPoint point) override { return Log("over", keys, point); }
  void OnDragLeave(CWnd*) override { g_log.push_back("leave"); }
  DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT dropDefault, DROPEFFECT, CPoint point) override {
    g_log.push_back("drop " + std::to_string(point.x) + "," + std::to_string(point.y));
    return dropDefault;
  }

 private:
  static DROPEFFECT Log(const char* what, DWORD keys, CPoint point) {
    std::string line = std::string(what) + " " + std::to_string(point.x) + "," + std::to_string(point.y);
    if ((keys & MK_CONTROL) != 0) line += " ctrl";
    if ((keys & MK_SHIFT) != 0) line += " shift";
    line += " @" + std::to_string(GetTickCount());
    g_log.push_back(line);
    return DROPEFFECT_COPY;
  }
};

void CountTick(HWND, UINT, UINT_PTR, DWORD) { g_log.push_back("tick @" + std::to_string(GetTickCount())); }

class DragDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    ASSERT_TRUE(m_from.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(m_to.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, nullptr, nullptr));
    m_driver.Pump();
    ASSERT_TRUE(m_target.Register(&m_to));
    m_source = new COleDataSource;
    m_source->CacheGlobalData(CF_TEXT, GlobalAlloc(GMEM_MOVEABLE, 1));
    m_driver.MouseDown(m_from, {10, 10});
  }
  void TearDown() override {
    m_source->InternalRelease();
    m_target.Revoke();
    m_from.DestroyWindow();
    m_to.DestroyWindow();
  }
  DWORD Run(HRESULT expected) {
    COleDropSource dropSource;
    DWORD effect = 99;
    EXPECT_EQ(DoDragDrop(m_source, &dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), expected);
    EXPECT_FALSE(UiTestDriver::NextDragStep(nullptr)) << "the loop took every step";
    return effect;
  }

  UiTestDriver m_driver;
  CWnd m_from;
  CWnd m_to;
  LoggingTarget m_target;
  COleDataSource* m_source = nullptr;
};

TEST_F(DragDriver, APathWithKeysAndTheClockReachesTheTargetInOrder) {
  const DWORD start = GetTickCount();
  ASSERT_NE(SetTimer(m_to, 7, 100, CountTick), 0u);
  m_driver.DragThrough(m_from, {{50, 10}, {90, 10}});
  m_driver.DragThrough(m_to, {{5, 6}}, MK_CONTROL);
  m_driver.DragWait(250);
  m_driver.DragKey(m_to, VK_SHIFT, true);
  m_driver.DragThrough(m_to, {{7, 8}});
  m_driver.DragKey(m_to, VK_SHIFT, false);
  m_driver.DragRelease(m_to, {9, 9});
  EXPECT_EQ(Run(DRAGDROP_S_DROP), DROPEFFECT_COPY);
  KillTimer(m_to, 7);

  auto at = [start](const std::string& line, DWORD offset) { return line + " @" + std::to_string(start + offset); };
  EXPECT_EQ(g_log, (std::vector<std::string>{
                       at("enter 5,6 ctrl", 0),
                       at("tick", 100),
                       at("tick", 200),
                       // The loop asks again after the wait, where the pointer is.
                       // Ctrl stays down from the move that held it.
                       at("over 5,6 ctrl", 250),
                       at("over 5,6 ctrl shift", 250),
                       at("over 7,8 shift", 250),
                       at("over 7,8", 250),
                       "drop 9,9",
                   }));
}

TEST_F(DragDriver, AnEscapeStepCancelsAndTheTargetIsLeft) {
  m_driver.DragThrough(m_to, {{5, 6}});
  m_driver.DragKey(m_to, VK_ESCAPE, true);
  m_driver.DragKey(m_to, VK_ESCAPE, false);
  COleDropSource dropSource;
  DWORD effect = 99;
  EXPECT_EQ(DoDragDrop(m_source, &dropSource, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  ASSERT_FALSE(g_log.empty());
  EXPECT_EQ(g_log.back(), "leave");
  EXPECT_EQ(g_log.front().rfind("enter 5,6", 0), 0u);
  // The release of Escape was never taken: the loop ended at its press.
  EXPECT_TRUE(UiTestDriver::NextDragStep(nullptr));
  m_driver.KeyUp(m_to, VK_ESCAPE);
}

}  // namespace
