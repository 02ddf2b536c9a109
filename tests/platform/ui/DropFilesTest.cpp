// Files dropped from outside the program: the drop handle's reader, and
// delivery to the window that takes files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/CWnd.h"
#include "platform/ui/DropFiles.h"
#include "platform/ui/UiTestDriver.h"

namespace {

// Builds drop handles, reads them back through DragQueryFile and DragQueryPoint, and sends drops
// through the test driver to a window nested in another. PathsOf turns a handle into strings, both
// for the direct handle tests and for Receiver, which stores what it reads before it finishes the
// handle. RawBlock goes round CreateDropHandle, so that headers and lists of any shape can be
// tried. The delivery tests switch acceptance on per window and compare drop counts, because the
// driver's result tells that a drop was taken but not by whom.
std::vector<std::string> PathsOf(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // With a null buffer the call returns the length without the closing zero, so one more is
    // reserved for it. The second call returns the characters copied, and the resize cuts the zero
    // off again: "/tmp/b.pxd" gives 10, a buffer of 11, then 10.
    std::string path(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
    path.resize(DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size())));
    paths.push_back(path);
  }
  return paths;
}

// A block laid out by hand, as another program would put it on the clipboard.
HGLOBAL RawBlock(const DROPFILES& header, const std::string& list) {
  // The size asked for is the header and the list's own bytes, with nothing added to close the
  // list, so a list that lacks its final zero stays that way. The caller frees the block.
  HGLOBAL block = GlobalAlloc(GHND, sizeof header + list.size());
  auto* data = static_cast<char*>(GlobalLock(block));
  std::memcpy(data, &header, sizeof header);
  std::memcpy(data + sizeof header, list.data(), list.size());
  GlobalUnlock(block);
  return block;
}

TEST(DropHandle, ListsPathsAndPointAndCopiesWithinTheBuffer) {
  HDROP drop = CreateDropHandle({"C:\\maps\\one.pxd", "/home/u/two.pxd"}, POINT{12, 34});
  EXPECT_EQ(PathsOf(drop), (std::vector<std::string>{"C:\\maps\\one.pxd", "/home/u/two.pxd"}));
  // Five bytes hold four characters and the closing zero, so the path is cut to "C:\m" and the
  // call returns 4.
  char small[5] = "xxxx";
  EXPECT_EQ(DragQueryFile(drop, 0, small, sizeof small), 4u);
  EXPECT_STREQ(small, "C:\\m");
  EXPECT_EQ(DragQueryFile(drop, 2, small, sizeof small), 0u) << "past the last path";
  EXPECT_EQ(DragQueryFile(drop, 0, small, 0), 0u);
  POINT at{};
  EXPECT_TRUE(DragQueryPoint(drop, &at));
  EXPECT_EQ(at.x, 12);
  EXPECT_EQ(at.y, 34);
  DragFinish(drop);
  EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 0u) << "a finished handle reads as nothing";
  EXPECT_FALSE(DragQueryPoint(drop, &at));
}

TEST(DropHandle, MalformedBlocksReadAsNoFiles) {
  const DROPFILES plain{sizeof(DROPFILES), {0, 0}, FALSE, FALSE};
  DROPFILES beyond = plain;
  beyond.pFiles = 4096;
  DROPFILES inside = plain;
  inside.pFiles = 4;  // inside the header
  DROPFILES wide = plain;
  wide.fWide = TRUE;
  // The lists carry explicit lengths because a plain literal would end at its first zero.
  // "a\0b\0\0" is two names followed by the empty one that closes the list, hence a count of 2.
  const struct {
    const char* name;
    DROPFILES header;
    std::string list;
    UINT count;
  } cases[] = {
      {"well formed", plain, std::string("a\0b\0\0", 5), 2},
      {"no closing zero", plain, std::string("a\0b", 3), 0},
      {"offset beyond the block", beyond, std::string("a\0\0", 3), 0},
      {"offset inside the header", inside, std::string("a\0\0", 3), 0},
      {"wide paths", wide, std::string("a\0\0", 3), 0},
      {"empty list", plain, std::string("\0", 1), 0},
  };
  for (const auto& c : cases) {
    HGLOBAL block = RawBlock(c.header, c.list);
    EXPECT_EQ(DragQueryFile(block, 0xFFFFFFFF, nullptr, 0), c.count) << c.name;
    // The first name is "a", so its length is 1 where the block is well formed and 0 where it is
    // refused.
    EXPECT_EQ(DragQueryFile(block, 0, nullptr, 0), c.count ? 1u : 0u) << c.name;
    GlobalFree(block);
  }
}

class Receiver : public CWnd {
 public:
  std::vector<std::string> paths;
  POINT point{-1, -1};
  int drops = 0;
  void OnDropFiles(HDROP drop) {
    ++drops;
    paths = PathsOf(drop);
    // Paths and point must both be read before DragFinish, after which the handle yields neither.
    DragQueryPoint(drop, &point);
    DragFinish(drop);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Receiver, CWnd)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

class DropDelivery : public ::testing::Test {
 protected:
  DropDelivery() {
    m_top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
    m_child.CreateEx(0, nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(50, 40, 250, 200), &m_top, 1);
  }
  // The child was created with m_top as its parent, so destroying m_top takes it along.
  ~DropDelivery() override { m_top.DestroyWindow(); }
  UiTestDriver m_driver;
  Receiver m_top;
  Receiver m_child;
};

TEST_F(DropDelivery, TheAcceptingAncestorGetsThePathsAtItsOwnClientPoint) {
  const std::vector<std::string> files{"/tmp/a map.pxd", "/tmp/b.pxd"};
  EXPECT_FALSE(m_driver.DropFiles(m_child.GetSafeHwnd(), POINT{5, 6}, files)) << "nobody takes files yet";
  EXPECT_EQ(m_top.drops + m_child.drops, 0);

  m_top.DragAcceptFiles();
  EXPECT_TRUE(m_top.GetExStyle() & WS_EX_ACCEPTFILES);
  EXPECT_TRUE(m_driver.DropFiles(m_child.GetSafeHwnd(), POINT{5, 6}, files));
  EXPECT_EQ(m_child.drops, 0);
  ASSERT_EQ(m_top.drops, 1);
  EXPECT_EQ(m_top.paths, files);
  // The drop is aimed in the child's client coordinates but must arrive in those of the window
  // that takes it, so the expected point is mapped from child to top.
  POINT expected{5, 6};
  ::MapWindowPoints(m_child.GetSafeHwnd(), m_top.GetSafeHwnd(), &expected, 1);
  EXPECT_EQ(m_top.point.x, expected.x);
  EXPECT_EQ(m_top.point.y, expected.y);

  // m_top still accepts files here, so the refusal comes from its being disabled. Acceptance is
  // then withdrawn with the window enabled again, which tests the two conditions apart; the count
  // stays at 1 through both.
  m_top.EnableWindow(FALSE);
  EXPECT_FALSE(m_driver.DropFiles(m_child.GetSafeHwnd(), POINT{5, 6}, files)) << "a disabled window takes nothing";
  m_top.EnableWindow(TRUE);
  m_top.DragAcceptFiles(FALSE);
  EXPECT_FALSE(m_driver.DropFiles(m_top.GetSafeHwnd(), POINT{5, 6}, files));
  EXPECT_EQ(m_top.drops, 1);
}

TEST_F(DropDelivery, ANearerAcceptingWindowTakesTheDropAndADragWithoutFilesIsRefused) {
  m_top.DragAcceptFiles();
  m_child.DragAcceptFiles();
  EXPECT_TRUE(m_driver.DropFiles(m_child.GetSafeHwnd(), POINT{1, 2}, {"/tmp/c.pxd"}));
  EXPECT_EQ(m_child.drops, 1);
  EXPECT_EQ(m_top.drops, 0);
  EXPECT_FALSE(m_driver.DropFiles(m_child.GetSafeHwnd(), POINT{1, 2}, {})) << "no local file, nothing to take";
  EXPECT_EQ(m_child.drops, 1);
}

}  // namespace
