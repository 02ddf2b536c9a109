// The map view's window as the map template makes it: its editor child, the
// back buffer across resizes, typing into a topic, the keys it takes before
// translation, and closing one of two views of a document.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/RichEditTypes.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "tests/view/MapViewFixture.h"
#include "view/interaction/CRichEditEx.h"

namespace {

using MapViewWindow = MapViewFixture;

// The cast is unchecked, so root must really be a CGroupObject. The shape gets no page context
// here; tests that need one bind it afterwards.
CShapeObject* AddShape(CMapObject* root) {
  auto* shape = new CShapeObject;
  static_cast<CGroupObject*>(root)->AddChild(shape);
  shape->SetGroup(root);
  return shape;
}

CMapPage* AddPage(CPlexarDoc* document, const char* name) {
  auto* page = new CMapPage;
  page->SetRootGroup(new CGroupObject);
  page->SetName(name);
  // The id is the page count before this page is added, so a page joining a document of one page
  // gets id 1 and the next one id 2. Calling AddPage first would shift every id by one.
  page->SetPageId(document->GetDrawing()->GetPageCount());
  document->GetDrawing()->AddPage(page);
  return page;
}

// Builds the message by hand for a direct PreTranslateMessage call, so it passes through no queue.
// The fields not set here stay zero, and modifier keys are not part of it: a test that needs Shift
// or Ctrl must hold it through the driver.
MSG KeyMessage(CWnd* window, UINT message, UINT key) {
  MSG msg{};
  msg.hwnd = window->GetSafeHwnd();
  msg.message = message;
  msg.wParam = key;
  return msg;
}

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

  char className[32] = {};
  ::GetClassName(view->GetSafeHwnd(), className, sizeof className);
  EXPECT_STREQ(className, "PlexarView");
  // The in-place editor waits hidden, reporting what the editing code needs.
  CWnd* editor = view->GetDlgItem(1172);
  ASSERT_EQ(editor, view->m_pTextEditor);
  EXPECT_FALSE(editor->IsWindowVisible());
  EXPECT_EQ(view->m_pTextEditor->GetEventMask(),
            static_cast<long>(ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE | ENM_PROTECTED));
  EXPECT_EQ(view->m_bInPlaceFrame, 0);
  // The centre follows from the size set above: 400 / 2 and 300 / 2.
  EXPECT_EQ(view->GetClientCenter(), CPoint(200, 150));
}

TEST_F(MapViewWindow, ResizingKeepsABackBufferOfAtLeastTenPixelsAndTheInPlaceFrameUncentred) {
  CPlexarDoc* document = OpenMap();
  CPlexarView* view = ViewOf(document);
  ASSERT_NE(view, nullptr);
  SetClientSize(view, 400, 300);
  // Each buffer side is the client side but at least 10, so 5x300 gives 10x300 and 300x0 gives
  // 300x10. A refit is refused when either side is 0 or noRefit is set; the in-place flag makes no
  // difference to it, and a side of 5 still refits although its buffer is padded.
  const struct {
    int cx;
    int cy;
    int inPlace;
    int noRefit;
    int bufferWidth;
    int bufferHeight;
    BOOL refits;
  } cases[] = {
      {0, 0, 0, 0, 10, 10, FALSE},       {5, 300, 0, 0, 10, 300, TRUE},    {800, 600, 0, 0, 800, 600, TRUE},
      {800, 600, 0, 1, 800, 600, FALSE}, {0, 0, 1, 0, 10, 10, FALSE},      {5, 300, 1, 0, 10, 300, TRUE},
      {800, 600, 1, 0, 800, 600, TRUE},  {800, 600, 1, 1, 800, 600, FALSE}, {300, 0, 0, 0, 300, 10, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " in-place " << c.inPlace << " no-refit " << c.noRefit);
    view->m_bInPlaceFrame = c.inPlace;
    view->m_bNoRefitOnSize = c.noRefit;
    // From another size, so that every case is a resize.
    view->MoveWindow(0, 0, 1, 1);
    // An origin other than zero is planted before the resize, so that the zeros expected for an
    // in-place frame can only come from the resize itself.
    view->GetPageContext()->SetPageOrigin(37.0, 41.0);
    view->MoveWindow(0, 0, c.cx, c.cy);
    BITMAP bitmap{};
    ASSERT_NE(view->m_bmpBack.GetBitmap(&bitmap), 0);
    EXPECT_EQ(bitmap.bmWidth, c.bufferWidth);
    EXPECT_EQ(bitmap.bmHeight, c.bufferHeight);
    // The context keeps the true client size, not the padded one: for 5x300 it holds 5 while the
    // buffer is 10 wide.
    EXPECT_EQ(view->GetPageContext()->m_ClientRect.right, c.cx);
    EXPECT_EQ(view->GetPageContext()->m_ClientRect.bottom, c.cy);
    if (c.inPlace != 0) {
      EXPECT_EQ(view->GetPageContext()->GetPageOrigin().x, 0.0);
      EXPECT_EQ(view->GetPageContext()->GetPageOrigin().y, 0.0);
    }
    EXPECT_EQ(view->RefitsOnSize(c.cx, c.cy), c.refits);
  }
}

// Starts each test with a 400 by 300 map view whose only selected object is a fresh topic on page
// 0, ready to receive typed letters.
class MapViewTyping : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    // A fatal failure inside OpenMapView only leaves that function. The macro makes SetUp return
    // too; otherwise the lines below would use a null m_view.
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    SetClientSize(m_view, 400, 300);
    m_topic = AddShape(m_document->GetDrawing()->GetPage(0)->GetRootGroup());
    m_view->GetSelection()->Add(new CSelectionEntry(m_topic));
  }

  CString EditorText() {
    CString text;
    m_view->m_pTextEditor->GetWindowText(text);
    return text;
  }

  CShapeObject* m_topic = nullptr;
};

TEST_F(MapViewTyping, ALetterStartsEditingTheSelectedTopicAndBecomesItsFirstCharacter) {
  m_view->SetFocus();
  // The letter is sent to the view, not the editor, so the view has to open the editor and also
  // hand the letter on. If it only did the first, the editor would be visible but empty.
  m_driver.TypeText(m_view->GetSafeHwnd(), "k");
  m_driver.Pump();
  EXPECT_EQ(m_view->m_pEditedShape, m_topic);
  EXPECT_TRUE(m_view->m_pTextEditor->IsWindowVisible());
  EXPECT_EQ(EditorText(), CString("k"));
  // Further letters go to the editor, not into a second start.
  m_driver.TypeText(m_view->m_pTextEditor->GetSafeHwnd(), "o");
  m_driver.Pump();
  EXPECT_EQ(EditorText(), CString("ko"));
}

TEST_F(MapViewTyping, ControlKeysAnEmptySelectionAndARunningDragDoNotStartEditing) {
  // The first four cases keep the topic selected and no drag running, so the character alone must
  // be refused. The last two type an ordinary letter, which would otherwise start an edit, so
  // there the empty selection or the drag mode is the only reason for refusal.
  const struct {
    const char* name;
    UINT key;
    bool emptySelection;
    int dragMode;
  } cases[] = {
      {"space", 32, false, 0},         {"return", 13, false, 0},      {"backspace", 8, false, 0},
      {"escape", 27, false, 0},        {"letter, nothing selected", 'a', true, 0},
      {"letter during a drag", 'a', false, 34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSelectionList* selection = m_view->GetSelection();
    CSelectionEntry* kept = nullptr;
    if (c.emptySelection) {
      // The entry is fetched before RemoveAll and added back at the end of the case, which relies
      // on RemoveAll dropping entries without deleting them.
      kept = selection->GetAt(0);
      selection->RemoveAll();
    }
    m_view->GetPageContext()->SetDragMode(c.dragMode);
    // SendMessage returns after the view has handled the character, so the checks need no pump.
    m_view->SendMessage(WM_CHAR, c.key, 1);
    EXPECT_EQ(m_view->m_pEditedShape, nullptr);
    EXPECT_FALSE(m_view->m_pTextEditor->IsWindowVisible());
    EXPECT_EQ(EditorText(), CString());
    // Each case sets its own mode, so this matters most after the last one: the teardown must not
    // find a drag that never had a press.
    m_view->GetPageContext()->SetDragMode(0);
    if (kept != nullptr) selection->Add(kept);
  }
}

TEST_F(MapViewTyping, ShiftF10AndTheContextMenuKeyAskForTheMenuFivePixelsInsideTheTopLeft) {
  CPoint expected(5, 5);
  // The view stores the menu position in screen coordinates, so the client point (5, 5) is
  // converted before it is compared.
  m_view->ClientToScreen(&expected);

  // F10 without Shift is the counter-check: it must be left untranslated and must not touch the
  // stored position.
  MSG plainF10 = KeyMessage(m_view, WM_SYSKEYDOWN, VK_F10);
  EXPECT_FALSE(m_view->PreTranslateMessage(&plainF10));
  EXPECT_EQ(m_view->m_ptContextMenu, CPoint(-1, -1));

  // The key message carries no Shift state, so Shift has to be down in the keyboard state while
  // PreTranslateMessage runs.
  m_driver.KeyDown(m_view->GetSafeHwnd(), VK_SHIFT);
  MSG shiftF10 = KeyMessage(m_view, WM_SYSKEYDOWN, VK_F10);
  EXPECT_TRUE(m_view->PreTranslateMessage(&shiftF10));
  m_driver.KeyUp(m_view->GetSafeHwnd(), VK_SHIFT);
  EXPECT_EQ(m_view->m_ptContextMenu, expected);

  // Put back to the unset value, or the check after the menu key would pass on the position
  // Shift+F10 left behind.
  m_view->m_ptContextMenu = CPoint(-1, -1);
  MSG menuKey = KeyMessage(m_view, WM_CONTEXTMENU, 0);
  EXPECT_TRUE(m_view->PreTranslateMessage(&menuKey));
  EXPECT_EQ(m_view->m_ptContextMenu, expected);
}

TEST_F(MapViewTyping, CtrlBGoesToTheAcceleratorsUnlessTextIsBeingEdited) {
  m_driver.KeyDown(m_view->GetSafeHwnd(), VK_CONTROL);
  // A negative value means the key is down. Without this check the two FALSE results below could
  // come from Ctrl not being held at all.
  ASSERT_LT(::GetKeyState(VK_CONTROL), 0);
  MSG ctrlB = KeyMessage(m_view, WM_KEYDOWN, 'B');
  EXPECT_FALSE(m_view->PreTranslateMessage(&ctrlB));
  MSG ctrlReturn = KeyMessage(m_view, WM_KEYDOWN, VK_RETURN);
  EXPECT_FALSE(m_view->PreTranslateMessage(&ctrlReturn));

  // From here on text is being edited, and Ctrl+B and Ctrl+Return, refused just above, must now be
  // claimed by the view.
  ASSERT_TRUE(m_view->BeginTextEdit(nullptr, nullptr, 1, 0));
  const UINT claimed[] = {'B', 'E', 'L', 'R', 'U', 'F', VK_RETURN};
  for (UINT key : claimed) {
    SCOPED_TRACE(key);
    MSG msg = KeyMessage(m_view->m_pTextEditor, WM_KEYDOWN, key);
    EXPECT_TRUE(m_view->PreTranslateMessage(&msg));
  }
  // Keys the editing does not claim still reach the editor.
  MSG ctrlA = KeyMessage(m_view->m_pTextEditor, WM_KEYDOWN, 'A');
  EXPECT_FALSE(m_view->PreTranslateMessage(&ctrlA));
  m_driver.KeyUp(m_view->GetSafeHwnd(), VK_CONTROL);
}

// Closing one of two views must leave no object of any page on the closed
// view's page context, including pages the other view does not show; the
// model then reaches the context through its objects when a page is laid
// out, recalculated or an edit is undone.
TEST_F(MapViewWindow, ClosingOneOfTwoViewsRebindsEveryPageToTheSurvivor) {
  CPlexarDoc* document = OpenMap();
  ASSERT_NE(document, nullptr);
  CPlexarView* closing = ViewOf(document);
  CMapPage* second = AddPage(document, "Second");
  CMapPage* third = AddPage(document, "Third");
  CShapeObject* shape = AddShape(second->GetRootGroup());
  AddShape(third->GetRootGroup());
  // What the first visit of a page and the end of a load leave behind.
  document->PreparePage(second, closing->GetPageContext());
  third->GetRootGroup()->SetPageContext(closing->GetPageContext());

  // The second window is opened through the template directly because SecondView works on
  // m_document, which this test leaves unset.
  CFrameWnd* frame = m_template->CreateNewFrame(document, nullptr);
  ASSERT_NE(frame, nullptr);
  m_template->InitialUpdateFrame(frame, document, TRUE);
  ASSERT_NE(ViewOf(document, 1), nullptr);

  FrameOf(closing)->DestroyWindow();
  m_driver.Pump();
  CPlexarView* survivor = ViewOf(document);
  ASSERT_NE(survivor, nullptr);
  ASSERT_NE(survivor, closing);
  // ViewOf stops at the last view, so getting the survivor for index 1 as well shows that no
  // second view is left.
  ASSERT_EQ(ViewOf(document, 1), survivor);

  CPageContext* context = survivor->GetPageContext();
  CDrawing* drawing = document->GetDrawing();
  for (int i = 0; i < drawing->GetPageCount(); ++i) {
    CMapObject* root = drawing->GetPage(i)->GetRootGroup();
    EXPECT_EQ(root->GetPageContext(), context) << "page " << i;
    // Covers the direct members of each root, which is the level AddShape puts its shapes at.
    for (int m = 0; m < root->GetMemberCount(); ++m) EXPECT_EQ(root->GetMember(m)->GetPageContext(), context);
  }

  // The layout and the batch edit have no assertion of their own. They are run because they work
  // through the page context, so an object still bound to the closed view's context would be
  // caught using it here.
  document->PreparePage(third, context);
  context->BeginBatchEdit(second);
  context->CellChanged(&shape->m_Cells.Width, shape);
  context->EndBatchEdit();
  // The action is applied inside an explicit step, and the step is closed before Undo is asked to
  // take anything back.
  document->BeginUndoStep();
  CUndoAction pattern(69, shape, 3);
  EXPECT_NE(document->ApplyUndoAction(&pattern, TRUE), 0);
  document->EndUndoStep();
  document->Undo();
}

TEST_F(MapViewWindow, ClosingTheLastViewBindsThePagesToTheDocumentsOwnContext) {
  CPlexarDoc* document = OpenMap();
  ASSERT_NE(document, nullptr);
  CMapPage* second = AddPage(document, "Second");
  AddShape(second->GetRootGroup());
  CPlexarView* view = ViewOf(document);
  document->PreparePage(second, view->GetPageContext());

  // A document normally deletes itself when its last view closes, and everything after the
  // DestroyWindow would then read freed memory. The flag is set back at the end so that closing
  // the document in the teardown deletes it as usual.
  document->m_bAutoDelete = FALSE;
  FrameOf(view)->DestroyWindow();
  m_driver.Pump();
  ASSERT_EQ(ViewOf(document), nullptr);
  CPageContext* own = document->GetOwnPageContext();
  EXPECT_TRUE(CPageContext::IsLive(own));
  EXPECT_EQ(own->GetDrawing(), document->GetDrawing());
  for (int i = 0; i < document->GetDrawing()->GetPageCount(); ++i)
    EXPECT_EQ(document->GetDrawing()->GetPage(i)->GetRootGroup()->GetPageContext(), own) << "page " << i;
  document->m_bAutoDelete = TRUE;
}

// The grid values, the snap switches and the page context's settings are
// what the document saves of its first view and gives the next one it opens.
TEST_F(MapViewWindow, GridSnapAndPageContextSettingsTravelWithTheDocument) {
  CPlexarDoc* document = OpenMap();
  ASSERT_NE(document, nullptr);
  CPlexarView* view = ViewOf(document);
  // The four grid values all differ, so swapped indexes would be noticed, and the 2 among the
  // switches would be lost if a switch were stored as a mere on or off.
  const double rulerValues[4] = {2.5, 3.5, 10.0, -20.0};
  const int gridSwitches[4] = {0, 2, 0, 1};
  const int snapOptions[8] = {0, 1, 0, 1, 0, 1, 1, 0};
  const int settings[CPageContext::kViewSettingCount] = {0, 1, 0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    view->m_rulerValues[i] = rulerValues[i];
    view->m_gridSwitches[i] = gridSwitches[i];
  }
  for (int i = 0; i < 8; ++i) view->m_snapOptions[i] = snapOptions[i];
  for (int i = 0; i < CPageContext::kViewSettingCount; ++i) view->GetPageContext()->SetViewSetting(i, settings[i]);

  // mkdtemp writes the folder's real name over the X characters, so this has to be a writable
  // array and can be copied into folder only after the call.
  char pattern[] = "/tmp/tessivo-viewXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  ASSERT_TRUE(document->OnSaveDocument((folder + "/saved.pxd").c_str()));
  // A copy, so that the template opens a second document.
  std::filesystem::copy_file(folder + "/saved.pxd", folder + "/copy.pxd");
  auto* reopened = static_cast<CPlexarDoc*>(m_template->OpenDocumentFile((folder + "/copy.pxd").c_str()));
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(reopened, document);
  CPlexarView* other = ViewOf(reopened);
  ASSERT_NE(other, nullptr);
  // The fourth grid value is saved but not applied.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(other->m_rulerValues[i], i < 3 ? rulerValues[i] : 0.0) << i;
    EXPECT_EQ(other->m_gridSwitches[i], gridSwitches[i]) << i;
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(other->m_snapOptions[i], snapOptions[i]) << i;
  for (int i = 0; i < CPageContext::kViewSettingCount; ++i)
    EXPECT_EQ(other->GetPageContext()->GetViewSetting(i), settings[i]) << i;
  std::filesystem::remove_all(folder);
}

}  // namespace
