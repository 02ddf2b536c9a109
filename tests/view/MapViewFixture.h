// A real map window for the view's tests: an MDI main frame, the map
// document template with the map child frame and CPlexarView, and one new
// document opened through it, with the view's client area at a fixed size.
#pragma once

#include <gtest/gtest.h>

#include "app/controls/CChildFrame.h"
#include "app/controls/PlexarApplication.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "tests/support/ShapeScene.h"
#include "view/mapview/CPlexarView.h"

// The application as the view sees it: it hands out the zoom combo and the
// text-note bar the test gives it; installed while it lives.
class ViewApplication : public IPlexarApplication {
 public:
  ViewApplication() : m_previous(SetPlexarApplication(this)) {}
  ~ViewApplication() override { SetPlexarApplication(m_previous); }
  CDocument* OpenFileByType(LPCTSTR, LPCTSTR, BOOL) override { return nullptr; }
  BOOL CheckBrowser() override { return FALSE; }
  void OpenHelpFile(const CString&) override {}
  void AddFrame(CFrameWnd*) override {}
  void RemoveFrame(CFrameWnd*) override {}
  CApplicationFlags& GetApplicationFlags() override { return m_flags; }
  CComboEx* GetZoomCombo() override { return m_combo; }
  CTextNoteBar* GetTextNoteBar() override { return m_noteBar; }

  CApplicationFlags m_flags;
  CComboEx* m_combo = nullptr;
  CTextNoteBar* m_noteBar = nullptr;

 private:
  IPlexarApplication* m_previous;
};

// The enabled state the update handlers give a command, FALSE while none
// has answered.
class EnableRecorder : public CCmdUI {
 public:
  void Enable(BOOL on = TRUE) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  BOOL enabled = FALSE;
};

class MapViewFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a new map document in a window of its own.
  CPlexarDoc* OpenMap();
  // Opens one into m_document and m_view (call through
  // ASSERT_NO_FATAL_FAILURE).
  void OpenMapView();
  static CPlexarView* ViewOf(CDocument* document, int index = 0);
  // Opens a second window on m_document; answers its view, null when none
  // opened.
  CPlexarView* SecondView();
  static CChildFrame* FrameOf(CView* view);
  // Sizes view's frame so that the view's client area is cx by cy pixels.
  void SetClientSize(CPlexarView* view, int cx, int cy);
  // Binds page 0 of m_document by hand to m_view's page context (set into
  // context) and makes its root the view's; answers the root, null when the
  // document has no page.
  CGroupObject* BindFirstPage(CPageContext*& context);
  // Gives m_document map operations of their own and m_view the same, as
  // binding a page gives them in the program; the caller hands them to
  // RemoveMapOperations before the window closes.
  CMapOperations* InstallMapOperations();
  void RemoveMapOperations(CMapOperations* operations);
  // Puts object into group on page 0 with the view's page context and a new
  // id, w by h with its pin in the middle at (x, y); the caller gives it its
  // frame.
  template <class T>
  T* PlaceMember(CGroupObject* group, T* object, double x, double y, double w, double h) {
    group->AddChild(object);
    object->SetGroup(group);
    object->SetPageContext(m_view->GetPageContext());
    object->SetObjectId(m_document->m_Drawing.GetPage(0)->NewObjectId());
    shape_scene::SetPlain(object->m_Cells.Width, w);
    shape_scene::SetPlain(object->m_Cells.Height, h);
    shape_scene::SetPlain(object->m_Cells.OriginX, x);
    shape_scene::SetPlain(object->m_Cells.OriginY, y);
    shape_scene::SetPlain(object->m_Cells.LocPinX, w / 2);
    shape_scene::SetPlain(object->m_Cells.LocPinY, h / 2);
    return object;
  }

  // Pointer messages to view's window (m_view's when none is named), each
  // delivered before the call returns; all but Hover with the left button.
  void Hover(CPoint point, UINT keys = 0, CPlexarView* view = nullptr) {
    m_driver.MouseMove(PointerWindow(view), point, keys);
    m_driver.Pump();
  }
  void Press(CPoint point, UINT keys = 0, CPlexarView* view = nullptr) {
    m_driver.MouseDown(PointerWindow(view), point, UiTestDriver::Button::Left, keys);
    m_driver.Pump();
  }
  void MoveTo(CPoint point, UINT keys = 0, CPlexarView* view = nullptr) {
    m_driver.MouseMove(PointerWindow(view), point, MK_LBUTTON | keys);
    m_driver.Pump();
  }
  void Up(CPoint point, UINT keys = 0, CPlexarView* view = nullptr) {
    m_driver.MouseUp(PointerWindow(view), point, UiTestDriver::Button::Left, keys);
    m_driver.Pump();
  }
  HWND PointerWindow(CPlexarView* view) const { return (view != nullptr ? view : m_view)->GetSafeHwnd(); }

  UiTestDriver m_driver;
  CWinApp m_app;
  CMultiDocTemplate* m_template = nullptr;
  CMDIFrameWnd* m_main = nullptr;
  CPlexarDoc* m_document = nullptr;
  CPlexarView* m_view = nullptr;
};
