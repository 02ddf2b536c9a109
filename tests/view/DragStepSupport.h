// A map window whose view shows page 0 bound by hand, with helpers that set
// the view's drag members as the drag state machine sets them, for the
// drag-step, constraint and drag-tracking tests.
#pragma once

#include <optional>
#include <vector>

#include "core/CPageContext.h"
#include "core/PathsAndLinks.h"
#include "platform/ui/Input.h"
#include "tests/view/PointNudgeSupport.h"

namespace drag_step {

// The view's drag points, in page units.
struct DragPoints {
  CDoublePoint start{0, 0};
  CDoublePoint current{0, 0};
  CDoublePoint previous{0, 0};
  CDoublePoint pointer{50, 5};
  CDoublePoint savedStart{7, 8};
  CDoublePoint savedPrev{9, 10};
  CDoublePoint nudge{-4, -6};
};

// The library bar's selected item while it lives.
class LibraryItem : public ILibrarySelection {
 public:
  explicit LibraryItem(LibraryTemplateInfo info) : m_info(info) { SetLibrarySelection(this); }
  ~LibraryItem() override { SetLibrarySelection(nullptr); }
  std::optional<LibraryTemplateInfo> SelectedTemplate() const override { return m_info; }

 private:
  LibraryTemplateInfo m_info;
};

class DragFixture : public point_nudge::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    ShowAtZoomOne();
  }
  void TearDown() override {
    m_view->m_pHitObject = nullptr;
    m_context->SetDragMode(0);
    PageFixture::TearDown();
  }

  // A drag in mode with tool and key flags; snapping off unless a test
  // turns it on.
  void SetDrag(int mode, int tool, int flags, const DragPoints& points) {
    m_context->SetDragMode(mode);
    m_context->m_Tool = tool;
    m_view->m_nDragFlags = flags;
    m_view->m_snapOptions[0] = 0;
    m_view->m_ptDragStart = points.start;
    m_view->m_ptDragCur = points.current;
    m_view->m_ptDragPrev = points.previous;
    m_view->m_ptPointer = points.pointer;
    m_view->m_ptSavedStart = points.savedStart;
    m_view->m_ptSavedPrev = points.savedPrev;
    m_view->m_ptNudgeOffset = points.nudge;
  }

  void ExpectDragPoints(const DragPoints& expected, const char* name) {
    EXPECT_EQ(m_view->m_ptDragStart, expected.start) << name;
    EXPECT_EQ(m_view->m_ptDragCur, expected.current) << name;
    EXPECT_EQ(m_view->m_ptDragPrev, expected.previous) << name;
    EXPECT_EQ(m_view->m_ptPointer, expected.pointer) << name;
    EXPECT_EQ(m_view->m_ptNudgeOffset, expected.nudge) << name;
  }

  static CDoublePoint OnPage(const CMapObject* object, double x, double y) {
    CDoublePoint page;
    object->LocalToWorld(&page, CDoublePoint(x, y));
    return page;
  }
};

// A drag fixture driven by real pointer and key messages to the view's
// window, snapping off; keys still held and the capture are given back
// at the end.
class PointerFixture : public DragFixture {
 protected:
  void SetUp() override {
    DragFixture::SetUp();
    m_view->m_snapOptions[0] = 0;
  }
  void TearDown() override {
    if (::GetCapture() == Window()) ::ReleaseCapture();
    for (UINT key : m_heldKeys) m_driver.KeyUp(Window(), key);
    DragFixture::TearDown();
  }

  HWND Window() { return m_view->GetSafeHwnd(); }
  void Hold(UINT key) {
    m_driver.KeyDown(Window(), key);
    m_heldKeys.push_back(key);
  }
  void Let(UINT key) {
    m_driver.KeyUp(Window(), key);
    std::erase(m_heldKeys, key);
  }
  void ClickAt(CPoint point, UINT keys = 0) {
    Press(point, keys);
    Up(point, keys);
  }

  std::vector<UINT> m_heldKeys;
};

}  // namespace drag_step
