// Sort Branches through the map commands' host and its dialog, Auto
// Numeration switched on and off, and the arrow-key commands that move the
// selection from topic to topic, in a real map window.
#include <gtest/gtest.h>

#include <string>

#include "core/CDrawing.h"
#include "core/ToolsAndDragModes.h"
#include "mapstructure/CSortOptions.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "resources/resource.h"
#include "tests/view/MapCommandsSupport.h"
#include "view/commands/CMapCommandHost.h"
#include "view/interaction/CRichEditEx.h"

namespace {

using map_commands::MapCommandsFixture;
using map_commands::NumberOf;

constexpr UINT kSortBranches = 34819;
constexpr UINT kAutoNumeration = 35233;
constexpr UINT kLeft = 1275;
constexpr UINT kRight = 1277;
constexpr UINT kDown = 1278;
constexpr int kZoomActual = 1;

// The command host and the sort options outlive a test, so SetUp keeps the previous host and a
// copy of the options, and TearDown puts both back. Without that the host pointer would still name
// a destroyed m_host, and the chosen sort method would carry over into the next test.
class SortAndNumbering : public MapCommandsFixture {
 protected:
  void SetUp() override {
    MapCommandsFixture::SetUp();
    m_previousHost = SetMapCommandHost(&m_host);
    m_savedOptions = GetSortOptions();
  }
  void TearDown() override {
    GetSortOptions() = m_savedOptions;
    SetMapCommandHost(m_previousHost);
    MapCommandsFixture::TearDown();
  }
  // Looks at the first selection entry only, and gives null for an empty selection. A test that
  // must rule out further entries checks GetSize as well.
  CMapObject* Selected() { return m_view->m_selection.GetSize() > 0 ? m_view->m_selection[0]->m_pObject : nullptr; }

  CMapCommandHost m_host;
  IMapCommandHost* m_previousHost = nullptr;
  CSortOptions m_savedOptions;
};

TEST_F(SortAndNumbering, SortBranchesAsksThroughItsDialogAndFitsTheMapOnlyWhenItSorted) {
  GrowTheme(500, 400, 3, 0);
  // Starting from a known zoom mode makes both outcomes visible: the cancelled sort must keep this
  // value, the finished one must replace it.
  m_view->m_nZoomMode = kZoomActual;
  const INT_PTR steps = Undo()->GetSize();
  CString caption;
  // The answer is registered before Command because the dialog is modal: it has to be answered
  // while the command is still running.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND dialog, const CString& text) {
    caption = text;
    return IDCANCEL;
  });
  Command(kSortBranches);
  EXPECT_EQ(caption, "Sort Branches");
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(m_view->m_nZoomMode, kZoomActual) << "a cancelled sort leaves the view";

  // The click is sent from inside the handler, while the dialog's controls exist. Returning IDOK
  // then accepts the choice, which shows up below as method 4 in the shared options.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND dialog, const CString&) {
    ::SendMessage(::GetDlgItem(dialog, IDC_SORT_BY_NUMBER), BM_CLICK, 0, 0);
    return IDOK;
  });
  Command(kSortBranches);
  EXPECT_EQ(GetSortOptions().method, 4);
  EXPECT_EQ(Undo()->GetSize(), steps + 1);
  EXPECT_EQ(UndoText(), "&Undo Sort Branches\tCtrl+Z");
  EXPECT_NE(m_view->m_nZoomMode, kZoomActual) << "the whole map is shown";
}

TEST_F(SortAndNumbering, AutoNumerationTwiceLeavesTheMapAsItWasInTwoSteps) {
  GrowTheme(500, 400, 2, 1);
  const INT_PTR steps = Undo()->GetSize();
  // Asks the view for the command's state the way a menu does, with a new CCmdUI each time so that
  // no earlier check mark is carried over.
  auto checked = [&] {
    CCmdUI ui;
    ui.m_nID = kAutoNumeration;
    m_view->OnCmdMsg(kAutoNumeration, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.GetCheck();
  };
  EXPECT_EQ(checked(), 0);

  Command(kAutoNumeration);
  EXPECT_TRUE(m_document->m_Drawing.IsAutoNumbering());
  EXPECT_EQ(checked(), 1);
  EXPECT_EQ(NumberOf(m_subs[0]), "1.1");

  Command(kAutoNumeration);
  EXPECT_FALSE(m_document->m_Drawing.IsAutoNumbering());
  EXPECT_EQ(checked(), 0);
  // NumberOf gives "-" for a topic without a number, so the main topics and the subtopic must all
  // have lost theirs.
  for (CMapObject* topic : {m_mains[0], m_mains[1], m_subs[0]}) EXPECT_EQ(NumberOf(topic), "-");
  EXPECT_EQ(Undo()->GetSize(), steps + 2);

  // Switching off was a step of its own, so one Undo takes back only that and brings back the flag
  // together with the numbers.
  m_document->Undo();
  EXPECT_TRUE(m_document->m_Drawing.IsAutoNumbering());
  EXPECT_EQ(NumberOf(m_subs[0]), "1.1");
}

TEST_F(SortAndNumbering, ArrowsWhileEditingMoveTheCaretAndLeaveTheSelection) {
  GrowTheme(500, 400, 1, 0);
  Select({m_mains[0]});
  ASSERT_TRUE(m_view->BeginTextEdit(nullptr, nullptr, 1, 1));
  CRichEditEx* editor = m_view->m_pTextEditor;
  m_driver.TypeText(editor->GetSafeHwnd(), "abc");
  long start = 0;
  long end = 0;
  editor->GetSel(start, end);
  // Three typed characters put the caret at 3. Left must take it to 2, with start and end equal
  // because no text gets selected.
  ASSERT_EQ(start, 3);

  Command(kLeft);
  editor->GetSel(start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 2);
  EXPECT_NE(m_view->m_pEditedShape, nullptr);
  EXPECT_EQ(Selected(), m_mains[0]);
  m_view->EndTextEdit(TRUE, TRUE);
}

TEST_F(SortAndNumbering, NavigationPicksThemesWithNothingSelectedAndWaitsForADrag) {
  // No objects: nothing to take.
  Command(kRight);
  EXPECT_EQ(Selected(), nullptr);

  CMapObject* earlier = GrowTheme(300, 400, 1, 0);
  CMapObject* later = GrowTheme(900, 400, 1, 0);
  // Read after the second GrowTheme, when m_mains holds the topics of the later theme.
  const CMapObject* laterTopic = m_mains[0];
  ASSERT_LT(earlier->GetIndexInGroup(), later->GetIndexInGroup());
  // With nothing selected, Left takes the later theme and Down the earlier one. The index check
  // above guarantees that the two differ in group order.
  Command(kLeft);
  EXPECT_EQ(Selected(), later);
  m_view->ClearSelection(-1);
  Command(kDown);
  EXPECT_EQ(Selected(), earlier);

  // From a theme the base object picks the neighbour in the direction.
  Select({later});
  Command(kRight);
  EXPECT_EQ(Selected(), laterTopic);
  EXPECT_EQ(m_view->m_selection.GetSize(), 1);

  m_context->SetDragMode(DragMove);
  Select({later});
  Command(kRight);
  EXPECT_EQ(Selected(), later) << "no move while a drag runs";
  m_context->SetDragMode(DragNone);
}

TEST_F(SortAndNumbering, ThePlainArrowKeysNavigateButSelectedPointsStillMove) {
  CMapObject* theme = GrowTheme(500, 400, 1, 0);
  m_view->SetFocus();
  Select({theme});
  m_driver.PressKey(m_view->GetSafeHwnd(), VK_RIGHT);
  EXPECT_EQ(Selected(), m_mains[0]);

  CShapeObject* box = AddBox(200, 200);
  m_view->ClearSelection(-1);
  m_view->AddToSelection(box, 1, 1);
  // A picked point in the entry together with m_bPointEdit turns the same key press into a point
  // move: x must grow while the box stays selected.
  CSelectionEntry* entry = m_view->m_selection[0];
  entry->m_nPointKind = 0;
  entry->m_points.Add(CSelectedPoint{0, 0, 0});
  m_view->m_bPointEdit = 1;
  const double before = box->GetRowHandlePoint(0, 0, 0).x;
  m_driver.PressKey(m_view->GetSafeHwnd(), VK_RIGHT);
  EXPECT_GT(box->GetRowHandlePoint(0, 0, 0).x, before);
  EXPECT_EQ(Selected(), box);
}

TEST_F(SortAndNumbering, WithoutAThemeTheArrowsWrapRoundThePagesObjects) {
  CMapObject* first = AddBox(100, 100);
  // The middle box is never expected. With three objects on the page, a command that took just any
  // neighbour would not pass for one that wraps to an end.
  AddBox(300, 100);
  CMapObject* last = AddBox(500, 100);
  Command(kLeft);
  EXPECT_EQ(Selected(), first) << "after the last object comes the first";
  m_view->ClearSelection(-1);
  Command(kRight);
  EXPECT_EQ(Selected(), last) << "before the first object comes the last";
}

}  // namespace
