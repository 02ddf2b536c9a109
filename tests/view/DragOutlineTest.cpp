// The outlines drags leave on the window: a topic grown from the real
// Branches masters shows where it goes while the pointer moves and while it
// rests, a text-block move takes off every outline it drew wherever the
// pointer ends, and a closing window frees the picture a drag rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/CPageContext.h"
#include "core/ToolsAndDragModes.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/Input.h"
#include "tests/view/DrawingDragSupport.h"
#include "tests/view/MapBuildSupport.h"
#include "tests/view/PaintingSupport.h"

namespace {

constexpr int kDragOutlineWidth = 560;
constexpr int kDragOutlineHeight = 320;
constexpr COLORREF kDragOutlineWhite = RGB(255, 255, 255);
// The rest that shows the preview.
constexpr int kRestMilliseconds = 500;

class DragOutline : public map_build::MapBuildFixture {
 protected:
  void SetUp() override {
    MapBuildFixture::SetUp();
    if (HasFatalFailure()) return;
    SetClientSize(m_view, kDragOutlineWidth, kDragOutlineHeight);
    m_document->m_GridShown = FALSE;
    m_document->m_PageBreaksShown = FALSE;
    m_document->m_BackgroundColor = kDragOutlineWhite;
    // Half a pixel per page unit, the page's top-left at the client's.
    m_root = painting_support::ShowFirstPage(m_view, 1.25, 0, 0);
    m_view->m_snapOptions[0] = 0;
  }
  void TearDown() override {
    if (::GetCapture() == Window()) m_view->ReleaseOwnCapture();
    MapBuildFixture::TearDown();
  }

  HWND Window() { return m_view->GetSafeHwnd(); }

  // The window's pixels once pending paints are done.
  std::vector<COLORREF> Snapshot() { return painting_support::WindowPixels(m_driver, m_view, kDragOutlineWidth, kDragOutlineHeight); }
  // The window painted afresh from the document.
  std::vector<COLORREF> Repainted() {
    m_view->Invalidate(FALSE);
    return Snapshot();
  }
  // How many pixels differ inside rect.
  static int ChangedWithin(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, const CRect& rect) {
    int changed = 0;
    for (int y = std::max(0, static_cast<int>(rect.top)); y < std::min(kDragOutlineHeight, static_cast<int>(rect.bottom)); ++y)
      for (int x = std::max(0, static_cast<int>(rect.left)); x < std::min(kDragOutlineWidth, static_cast<int>(rect.right)); ++x)
        if (a[y * kDragOutlineWidth + x] != b[y * kDragOutlineWidth + x]) ++changed;
    return changed;
  }

  CRect DeviceBounds(CMapObject* object) {
    RECT bounds;
    object->GetDeviceBounds(&bounds);
    return CRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
  }
};

class TextBlockOutline : public drawing_drag::DrawingDragFixture {};

// A topic with a sub-topic taken up and to the right: while the pointer
// moves and while it rests, the window shows where the branch goes.
TEST_F(DragOutline, ADraggedTopicShowsItsBranchWhileMovingAndWhileResting) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  ASSERT_NE(m_ops->AddTopic(m_first, 1), nullptr);
  m_view->ClearSelection(-1);
  const std::vector<COLORREF> clean = Repainted();

  const CRect topic = DeviceBounds(m_first);
  ASSERT_FALSE(topic.IsRectEmpty());
  const CPoint start = topic.CenterPoint();
  const CSize offset(-60, -80);
  CRect target = topic;
  target.OffsetRect(offset);
  target.InflateRect(4, 4);
  ASSERT_GE(target.top, 0);
  ASSERT_GE(target.left, 0);

  Press(start);
  for (int step = 1; step <= 3; ++step) MoveTo(start + CSize(offset.cx * step / 3, offset.cy * step / 3));
  ASSERT_EQ(m_view->GetPageContext()->GetDragMode(), DragMove);
  const std::vector<COLORREF> moving = Snapshot();
  EXPECT_GT(ChangedWithin(clean, moving, target), 0) << "the outline where the topic goes";

  m_driver.Advance(kRestMilliseconds);
  ASSERT_EQ(m_view->m_bHoverFlag1, 1) << "the rest showed the preview";
  const std::vector<COLORREF> resting = Snapshot();
  EXPECT_GT(ChangedWithin(clean, resting, target), 0) << "the preview where the topic goes";

  // The next movement takes the preview away and the outline follows:
  // back at the same point, the window is as it was before the rest.
  MoveTo(start + offset + CSize(10, 0));
  EXPECT_EQ(m_view->m_bHoverFlag1, 0);
  MoveTo(start + offset);
  EXPECT_EQ(ChangedWithin(moving, Snapshot(), CRect(0, 0, kDragOutlineWidth, kDragOutlineHeight)), 0);

  // Escape leaves the topic where it was.
  m_driver.PressKey(Window(), VK_ESCAPE);
  m_driver.MouseUp(Window(), start + offset, UiTestDriver::Button::Left, 0);
  m_driver.Pump();
  EXPECT_EQ(DeviceBounds(m_first), topic);
}

// A text block moved by its frame's edge with the Text Box tool, through
// paths that come back onto the press point: whatever the path, the drag
// takes off every outline it drew, at the release and at Escape.
TEST_F(TextBlockOutline, APointerBackOnTheStartLeavesNoOutline) {
  struct Case {
    const char* name;
    std::vector<CSize> path;  // from the press point
    bool escape;              // Escape before the release
  };
  const Case cases[] = {
      {"released on the start", {{12, 8}, {0, 0}}, false},
      {"moved on from the start", {{12, 8}, {0, 0}, {24, 16}}, false},
      {"given up on the start", {{12, 8}, {0, 0}}, true},
  };
  SetClientSize(m_view, 800, 400);
  // One box a case, all of them laid out before the first drag.
  std::vector<CShapeObject*> boxes;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    CShapeObject* box = Box(400 + 300.0 * static_cast<double>(i), 500);
    BYTE charset = 0;
    box->m_TextBlock->SetDefaultFormat();
    box->m_TextBlock->SetText(CString("A text to move about"), &charset, nullptr);
    box->RefreshGeometry();
    boxes.push_back(box);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    CShapeObject* box = boxes[i];
    SCOPED_TRACE(c.name);
    m_view->ClearSelection(-1);
    m_view->AddToSelection(box, 1, 1);
    m_context->m_Tool = ToolTextBox;
    CDoublePoint edge;
    box->LocalToWorld(&edge, CDoublePoint(0, 30));
    const CPoint press = Device(edge);
    // The tool finds its text block under the resting pointer.
    MoveTo(press);
    ForgetRecordedCalls();
    Press(press);
    ASSERT_EQ(m_context->GetDragMode(), DragTextBlockPending);
    for (const CSize& offset : c.path) MoveTo(press + offset);
    EXPECT_EQ(m_context->GetDragMode(), DragTextBlock);
    if (c.escape) m_driver.PressKey(Window(), VK_ESCAPE);
    Up(press + c.path.back());
    ExpectCleanEnd();
    m_view->ClearSelection(-1);
  }
}

// A picture that says when it goes.
class WatchedBitmap : public CBitmap {
 public:
  explicit WatchedBitmap(bool& deleted) : m_deleted(deleted) {}
  ~WatchedBitmap() override { m_deleted = true; }

 private:
  bool& m_deleted;
};

// A window closed while a drag still holds its rendered picture frees it.
TEST_F(DragOutline, ClosingTheWindowFreesTheDragPicture) {
  CPlexarDoc* document = OpenMap();
  ASSERT_NE(document, nullptr);
  CPlexarView* view = ViewOf(document);
  ASSERT_NE(view, nullptr);
  bool deleted = false;
  view->m_pDragPicture = new WatchedBitmap(deleted);
  ASSERT_TRUE(view->m_pDragPicture->CreateBitmap(8, 8, 1, 32, nullptr));
  FrameOf(view)->DestroyWindow();
  m_driver.Pump();
  EXPECT_TRUE(deleted);
}

}  // namespace
