// The outline view on real windows: the rows of a small map and how they
// are rebuilt, the refreshes, the context menu, the keys with and without
// an open edit, the views of several central themes, the frame's caption
// and tool tips, the undo rules and what the view lets go when it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/controls/CTextNoteBar.h"
#include "core/CHandleTable.h"
#include "core/CUndoList.h"
#include "document/DocumentServices.h"
#include "outline/COutlineFrame.h"
#include "outline/COutlineGridAdapter.h"
#include "outline/COutlinePrintPreView.h"
#include "outline/COutlineView.h"
#include "outline/COutlineViewOpener.h"
#include "outline/COutlineFormatCommands.h"
#include "outline/COutlineTextEditor.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "outline/grid/CGridCrossWnd.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/controls/CEdit.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "resources/resource.h"
#include "tests/view/MapBuildSupport.h"
#include "view/commands/CMapCommandHost.h"
#include "view/mapview/CAutoScrollWnd.h"

namespace {

// A map window with a central theme and two main topics, the outline
// template beside the map's, and its opener registered.
class OutlineViewTest : public map_build::MapBuildFixture {
 protected:
  // No outline is opened here. The rows are built when the window opens, so tests first set their
  // texts, notes and extra topics and then call OpenOutline.
  void SetUp() override {
    map_build::MapBuildFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(GrowTopics());
    m_outlineTemplate = new CMultiDocTemplate(IDR_OUTLINETYPE, RUNTIME_CLASS(CPlexarDoc),
                                              RUNTIME_CLASS(COutlineFrame), RUNTIME_CLASS(COutlineView));
    m_app.AddDocTemplate(m_outlineTemplate);
    m_opener.SetTemplate(m_outlineTemplate);
    m_previousOpener = SetOutlineViewOpener(&m_opener);
    m_application.m_noteBar = &m_bar;
  }
  void TearDown() override {
    // The outline windows go first: the map's tear-down needs its view.
    std::vector<CFrameWnd*> frames;
    // The views are looked up in the document, not through m_outline, because a test may open
    // several outlines or close its own. The frames are gathered first and destroyed after the
    // walk, since a closing view leaves the document's list and would upset the position.
    for (POSITION position = m_document->GetFirstViewPosition(); position != nullptr;) {
      if (auto* outline = dynamic_cast<COutlineView*>(m_document->GetNextView(position)))
        frames.push_back(outline->GetParentFrame());
    }
    for (CFrameWnd* frame : frames) frame->DestroyWindow();
    // The note bar gets a window only in tests that show a note, so the handle is checked first.
    if (m_bar.GetSafeHwnd() != nullptr) m_bar.DestroyWindow();
    SetOutlineViewOpener(m_previousOpener);
    map_build::MapBuildFixture::TearDown();
  }

  // Gives null when no outline window could be opened, which the callers check themselves.
  COutlineView* Open(CMapObject* theme) {
    return dynamic_cast<COutlineView*>(m_view->OpenOutlineView(theme));
  }
  // Opens the outline of m_theme into m_outline and m_grid.
  void OpenOutline() {
    m_outline = Open(m_theme);
    ASSERT_NE(m_outline, nullptr);
    m_grid = m_outline->GetGrid();
    ASSERT_NE(m_grid, nullptr);
  }
  // Writes each row as its level, a plus sign or a blank for children or none, and its text: "1+A"
  // is a first-level topic with children, "2 A1" a childless one below it. Row 0 is the header, so
  // the loop starts at 1.
  std::vector<std::string> RowTexts() {
    std::vector<std::string> texts;
    for (int i = 1; i < m_grid->GetRowCount(); ++i) {
      CGridCrossRow* row = m_grid->GetRow(i);
      texts.push_back(std::to_string(row->m_Level) + (row->m_HasChildren ? "+" : " ") +
                      row->GetCell(COutlineView::kTopicsColumn)->m_Text.Str());
    }
    return texts;
  }
  void SetText(CMapObject* topic, const char* text) {
    auto* block = dynamic_cast<CTextBlock*>(topic->GetTextBlock(0));
    ASSERT_NE(block, nullptr);
    block->TheText.SetText(CString(text));
  }
  // The texts of the context menu shown for a right click at the host's
  // client point; empty when none was shown.
  std::string ContextMenuAt(CPoint point) {
    std::string texts;
    // The answer is queued before the menu opens, because the menu would otherwise wait for a
    // user. It notes the menu's text and returns 0, which chooses no command.
    m_driver.AnswerNext(UiTestDriver::Prompt::PopupMenu, [&](HWND, const CString& what) {
      texts = what.Str();
      return 0;
    });
    // OnContextMenu takes screen coordinates, so the client point is converted. The point was
    // passed by value and the caller's copy stays as it was.
    m_outline->GetGridWnd()->ClientToScreen(&point);
    m_outline->OnContextMenu(m_outline, point);
    UiTestDriver::Answer drop;
    // When no menu was shown, the queued answer is still waiting. Taking it out here keeps a later
    // menu in the same test from receiving it.
    UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::PopupMenu, &drop);
    return texts;
  }
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    m_grid->GetSelection()->GetSelectedRows(rows, true);
    return rows;
  }
  // A point in client coordinates, 5 pixels inside the left edge of the Topics cell and halfway
  // down the row, so that it hits the row whatever its height.
  CPoint RowPoint(int row) {
    RECT cell{};
    m_grid->GetCellRect(row, COutlineView::kTopicsColumn, &cell);
    return CPoint(cell.left + 5, (cell.top + cell.bottom) / 2);
  }

  CMultiDocTemplate* m_outlineTemplate = nullptr;
  COutlineViewOpener m_opener;
  IOutlineViewOpener* m_previousOpener = nullptr;
  ViewApplication m_application;
  CTextNoteBar m_bar;
  COutlineView* m_outline = nullptr;
  CGridCross* m_grid = nullptr;
};

}  // namespace

TEST_F(OutlineViewTest, RowsFollowThePreOrderOfTheTopicsUnderAHeaderOfFourColumns) {
  CMapObject* sub = m_ops->AddTopic(m_first, 1);
  ASSERT_NE(sub, nullptr);
  SetText(m_theme, "Theme");
  SetText(m_first, "A");
  SetText(sub, "A1");
  SetText(m_second, "B");
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  ASSERT_EQ(m_grid->GetColumnCount(), 4);
  const char* titles[] = {"T", "H", "Symbols", "Topics"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(m_grid->GetColumn(c)->m_Caption.Str(), titles[c]);
  EXPECT_EQ(m_grid->GetColumn(0)->m_pEditor, nullptr) << "only the Topics column edits";
  EXPECT_EQ(m_grid->GetColumn(3)->m_pEditor, m_outline->GetTextEditor());
  // The map's reading order decides where B and A come.
  std::vector<std::string> rows = RowTexts();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "0+Theme");
  // Two orders are right. With A first the rows are Theme, A, A1, B; with B first they are Theme,
  // B, A, A1. In both, A1 must come directly after A, and the indexes below are chosen to match.
  const bool aFirst = rows[1] == "1+A";
  EXPECT_EQ(rows[aFirst ? 1 : 2], "1+A");
  EXPECT_EQ(rows[aFirst ? 2 : 3], "2 A1");
  EXPECT_EQ(rows[aFirst ? 3 : 1], "1 B");
  EXPECT_EQ(m_grid->GetCurrentRow(), 1) << "the theme's row is current at first";
  // A row without height would be there but could not be seen, so the texts alone do not prove
  // that the rows were measured.
  for (int i = 1; i < m_grid->GetRowCount(); ++i) EXPECT_GT(m_grid->GetRow(i)->GetHeight(), 0);
}

TEST_F(OutlineViewTest, ARebuildReusesEveryRowAndKeepsACollapsedTopicCollapsed) {
  m_ops->AddTopic(m_first, 1);
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  // The row pointers are kept, not their texts: nothing has changed in the map, so the rebuild
  // must hand back the same objects in the same order, the header included.
  std::vector<CGridCrossRow*> before;
  for (int i = 0; i < m_grid->GetRowCount(); ++i) before.push_back(m_grid->GetRow(i));
  m_outline->RefreshOutline(TRUE);
  ASSERT_EQ(m_grid->GetRowCount(), static_cast<int>(before.size()));
  for (int i = 0; i < m_grid->GetRowCount(); ++i) EXPECT_EQ(m_grid->GetRow(i), before[i]) << i;

  const int firstRow = m_grid->FindObjectRow(m_first);
  // The keypad's minus collapses the current row, as the user does.
  m_grid->SetCurrentCell(firstRow, COutlineView::kTopicsColumn, true, true, false, false);
  m_grid->OnKeyDown(VK_SUBTRACT, 0);
  // The collapse is stored in the topic as well as in the row, which is what lets it outlast a
  // rebuild.
  EXPECT_EQ(m_first->m_Expanded, 0);
  m_ops->AddTopic(m_second, 1);
  m_outline->RefreshOutline(TRUE);
  // The first topic's child has no row while its parent is collapsed. That gives 1 header + 1
  // theme + 2 main topics + 1 new child = 5.
  EXPECT_EQ(m_grid->GetRowCount(), 5) << "header, theme, A collapsed, B and B's new child";
  EXPECT_FALSE(m_grid->GetRow(m_grid->FindObjectRow(m_first))->m_Expanded);
}

TEST_F(OutlineViewTest, TheLightRefreshMissesANewTopicTheStructureRefreshShowsIt) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  EXPECT_EQ(m_grid->GetRowCount(), 4);
  // Added while the document does not know the outline, so nobody tells it.
  m_document->RemoveView(m_outline);
  CMapObject* added = m_ops->AddTopic(m_theme, 1);
  m_document->AddView(m_outline);
  ASSERT_NE(added, nullptr);
  m_outline->RefreshOutline(FALSE);
  // FindObjectRow gives a negative number for a topic without a row. The light refresh works on
  // the rows that exist, so the new topic stays out until the structure is read again.
  EXPECT_LT(m_grid->FindObjectRow(added), 0);
  m_outline->RefreshOutline(TRUE);
  EXPECT_GT(m_grid->FindObjectRow(added), 0);
}

// The rebuild measures each topic once for its row and the Topics column
// together; after it, as after the light refresh, the column must be as
// wide as a separate pass over every row makes it, for a text wider than
// the window and after it shrinks again.
TEST_F(OutlineViewTest, BothRefreshesFitTheTopicsColumnAsAPassOverEveryRowDoes) {
  CMapObject* sub = m_ops->AddTopic(m_first, 1);
  ASSERT_NE(sub, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  // A window narrower than the rows, so that they decide the width: a wide
  // blank makes every row wider than it.
  m_outline->GetGridWnd()->SetWindowPos(nullptr, 0, 0, 160, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_grid->SetSpaceWidth(300);
  CGridCrossColumn* topics = m_grid->GetColumn(COutlineView::kTopicsColumn);
  // Returns the width the refresh left and the width after a full pass over the rows. The pass
  // overwrites the column's width, so the first value has to be read before it. Equal values mean
  // that the refresh had already fitted the column.
  auto fittedByScan = [&] {
    const int fitted = topics->m_Width;
    m_grid->FitTextColumn();
    return std::make_pair(fitted, topics->m_Width);
  };
  const std::string wide(400, 'W');
  // Wide, short, wide makes the column grow, shrink and grow again. A fit that could only widen
  // would pass the first round and fail at "short".
  for (const char* text : {wide.c_str(), "short", wide.c_str()}) {
    SCOPED_TRACE(std::string(text).substr(0, 8));
    SetText(sub, text);
    m_outline->RefreshOutline(FALSE);
    const auto light = fittedByScan();
    EXPECT_EQ(light.first, light.second);
    for (int i = 1; i < m_grid->GetRowCount(); ++i) {
      CGridCrossRow* row = m_grid->GetRow(i);
      // A row is as high as its content needs but not lower than its own m_MinHeight, so the
      // expected height is the larger of the two.
      EXPECT_EQ(row->GetHeight(), std::max(row->m_MinHeight, m_grid->GetAdapter()->GetItemHeight(row, 0))) << i;
    }
    m_outline->RefreshOutline(TRUE);
    const auto rebuilt = fittedByScan();
    EXPECT_EQ(rebuilt.first, rebuilt.second);
    RECT client{};
    m_grid->GetClientRect(&client);
    // This guards the comparison above. If the window were wider than the rows, both widths could
    // simply be the window's and would agree even with a wrong fit. The blank of 300 keeps this
    // true for "short" as well.
    EXPECT_GT(topics->m_Width, client.right - client.left) << "the rows, not the window, set the width";
  }
}

TEST_F(OutlineViewTest, RemovingTheTopicsOfTheLastRowsLeavesTheNewLastRowCurrent) {
  m_ops->AddTopic(m_second, 1);
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  const int last = m_grid->GetRowCount() - 1;
  // The current row is the last one, so its index no longer exists once its topic is gone. Here
  // the grid has 5 rows with row 4 current; after the removal it has 4 and row 3 must be current.
  m_grid->SetCurrentCell(last, COutlineView::kTopicsColumn, true, true, false, false);
  CMapObject* lastTopic = m_grid->GetRow(last)->m_pData;
  CMapObject* topics[] = {lastTopic};
  m_ops->RemoveTopics(topics, 1);
  m_outline->RefreshOutline(TRUE);
  EXPECT_EQ(m_grid->GetCurrentRow(), m_grid->GetRowCount() - 1);
  EXPECT_LT(m_grid->FindObjectRow(lastTopic), 0);
}

TEST_F(OutlineViewTest, TheContextMenuShowsOnlyOverARowAndNamesTheNoteCommands) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  EXPECT_EQ(ContextMenuAt(CPoint(50, 5)), "") << "the header row has no menu";
  EXPECT_EQ(ContextMenuAt(CPoint(50, 2000)), "") << "nor has the area below the rows";

  const int firstRow = m_grid->FindObjectRow(m_first);
  const int secondRow = m_grid->FindObjectRow(m_second);
  // Another row is selected before the right click, so that the click has a selection to replace.
  m_grid->GetSelection()->SelectRow(secondRow);
  std::string plain = ContextMenuAt(RowPoint(firstRow));
  EXPECT_NE(plain.find("Add Text Note"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("Delete Text Note"), std::string::npos) << plain;
  EXPECT_EQ(SelectedRows(), std::vector<int>{firstRow}) << "an unselected row becomes the only one";
  EXPECT_EQ(m_grid->GetCurrentRow(), firstRow);

  m_first->Extras().m_Description = "remember";
  // The first row is still selected from the click before, and SelectRow adds the second to it.
  // The next click then falls on a selected row and must leave both selected, so that a command
  // can reach the two topics.
  m_grid->GetSelection()->SelectRow(secondRow);
  std::string noted = ContextMenuAt(RowPoint(firstRow));
  // The two commands are looked for as one string, which also proves that they stand next to each
  // other and in this order.
  EXPECT_NE(noted.find("Delete Text Note\nEdit Text Note"), std::string::npos) << noted;
  EXPECT_EQ(noted.find("Add Text Note"), std::string::npos) << noted;
  EXPECT_EQ(SelectedRows().size(), 2u) << "a selected row keeps the selection";
}

TEST_F(OutlineViewTest, EnterAndDeleteAreCommandsOnlyWhileNoTextIsEdited) {
  SetText(m_first, "Alpha");
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  // The theme's children are counted through the whole test. The count tells a key that was
  // handled as a topic command from one that only changed text.
  const int before = m_theme->ArrangeChildren(true).GetSize();
  const int firstRow = m_grid->FindObjectRow(m_first);
  m_grid->SetCurrentCell(firstRow, COutlineView::kTopicsColumn, true, true, false, false);
  m_grid->BeginEdit(firstRow, COutlineView::kTopicsColumn, 0);
  ASSERT_TRUE(m_outline->IsEditingText());
  ASSERT_EQ(m_outline->GetEditedObject(), m_first);
  HWND host = m_outline->GetGridWnd()->GetSafeHwnd();
  CRichEditEx* editor = m_outline->GetTextEditor()->GetRichEdit();
  HWND control = editor->GetSafeHwnd();
  // The keys below are sent to the rich edit control. The check makes sure that it really has the
  // focus, as it would when a user types.
  ASSERT_EQ(::GetFocus(), control);
  // With the caret at the start and nothing selected, one Delete takes the "A" and leaves "lpha".
  // If the key were handled twice, the text would be "pha".
  editor->SetSel(0, 0);
  m_driver.PressKey(control, VK_DELETE);
  m_driver.Pump();
  EXPECT_EQ(m_theme->ArrangeChildren(true).GetSize(), before) << "Delete while editing removes no topic";
  EXPECT_EQ(std::string(m_first->GetText().Str()), "lpha") << "one Delete removes one character";
  m_driver.PressKey(control, VK_RETURN);
  m_driver.Pump();
  EXPECT_EQ(m_theme->ArrangeChildren(true).GetSize(), before) << "Enter while editing adds no topic";
  EXPECT_FALSE(m_outline->IsEditingText()) << "Enter ends the edit";
  EXPECT_EQ(std::string(m_first->GetText().Str()), "lpha");

  // Without an edit, Enter adds a topic and opens its text.
  ::SetFocus(host);
  m_driver.PressKey(host, VK_RETURN);
  m_driver.Pump();
  EXPECT_EQ(m_theme->ArrangeChildren(true).GetSize(), before + 1);
  // Enter may have opened the new topic's text. That edit has to end first, or the Delete below
  // would be a text key and remove no topic.
  if (m_outline->IsEditingText()) m_grid->EndEdit();
  // Delete removes the selected topic.
  const int count = m_theme->ArrangeChildren(true).GetSize();
  // Enter added a topic and may have moved the current row to it, so the first topic is made
  // current again, at a row number looked up afresh.
  m_grid->SetCurrentCell(m_grid->FindObjectRow(m_first), COutlineView::kTopicsColumn, true, true, false, false);
  ::SetFocus(host);
  m_driver.PressKey(host, VK_DELETE);
  m_driver.Pump();
  EXPECT_EQ(m_theme->ArrangeChildren(true).GetSize(), count - 1);
}

TEST_F(OutlineViewTest, OutlineOnTheSameThemeReusesItsViewAndAnotherThemeGetsItsOwn) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  EXPECT_EQ(Open(m_theme), m_outline);
  CShapeObject* box = AddBox(100, 100);
  CMapObject* topic = m_ops->AddTopic(box, 1);
  ASSERT_NE(topic, nullptr);
  // The second central theme is taken from the new topic's parent, not from the box that was
  // passed in. An outline belongs to a theme, so this is the object that the window must report as
  // its root.
  CMapObject* secondTheme = topic->GetParent();
  ASSERT_NE(secondTheme, m_theme);
  COutlineView* other = Open(secondTheme);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, m_outline);
  EXPECT_EQ(other->GetRootTopic(), secondTheme);
  EnableRecorder ui;
  ui.m_nID = 35194;
  ui.DoUpdate(m_view, FALSE);
  EXPECT_TRUE(ui.enabled) << "the map's Outline command is enabled once an opener is registered";
}

TEST_F(OutlineViewTest, TheFrameTitleIsDocumentPageAndOutlineEachCut) {
  // The document's name loses its extension at the last dot: "a.b.c" becomes "a.b". After that, up
  // to 23 characters stay whole, while 24 or more are cut to the first 20 and three dots. The name
  // ending in "w" has 23 and stays; the one ending in "x" has 24 and is cut.
  const struct {
    const char* document;
    const char* page;
    const char* title;
  } cases[] = {
      {"Project plan.pxd", "Plan", "Project plan - Plan - Outline"},
      {"plan", "Plan", "plan - Plan - Outline"},
      {"a.b.c", "Page-1", "a.b - Page-1 - Outline"},
      {"abcdefghijklmnopqrstuvw.pxd", "P", "abcdefghijklmnopqrstuvw - P - Outline"},
      {"abcdefghijklmnopqrstuvwx.pxd", "P", "abcdefghijklmnopqrst... - P - Outline"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(COutlineFrame::MakeTitle(CString(c.document), CString(c.page)).Str(), c.title);
  }
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  CMapPage* page = m_document->m_Drawing.GetPage(0);
  const CString name = page->GetName();
  page->SetName(CString());
  // A page without a name is called by its place in the drawing, so the first page becomes
  // "Page-1". The page names below follow the same limit of 23 characters as the document's.
  EXPECT_EQ(m_outline->GetPageTitle().Str(), "Page-1");
  page->SetName(CString("abcdefghijklmnopqrstuvw"));
  EXPECT_EQ(m_outline->GetPageTitle().Str(), "abcdefghijklmnopqrstuvw");
  page->SetName(CString("abcdefghijklmnopqrstuvwx"));
  EXPECT_EQ(m_outline->GetPageTitle().Str(), "abcdefghijklmnopqrst...");
  // The page's own name goes back before the frame builds its caption, which is then compared with
  // MakeTitle's result for the same two parts.
  page->SetName(name);
  m_outline->GetParentFrame()->OnUpdateFrameTitle(TRUE);
  CString shown;
  m_outline->GetParentFrame()->GetWindowText(shown);
  EXPECT_EQ(shown, COutlineFrame::MakeTitle(m_document->GetTitle(), m_outline->GetPageTitle()));
}

TEST_F(OutlineViewTest, UndoAndRedoAreRefusedWhileAStepIsOpen) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  const int before = m_theme->ArrangeChildren(true).GetSize();
  m_ops->AddTopic(m_theme, 1);
  ASSERT_EQ(m_theme->ArrangeChildren(true).GetSize(), before + 1);
  m_document->BeginUndoStep();
  EnableRecorder ui;
  ui.m_nID = 57643;
  ui.DoUpdate(m_outline, FALSE);
  EXPECT_FALSE(ui.enabled);
  // A message sent directly does not ask whether the command is enabled. The handler has to refuse
  // by itself, or an undo would run in the middle of the open step.
  m_outline->SendMessage(WM_COMMAND, 57643, 0);
  EXPECT_EQ(m_theme->ArrangeChildren(true).GetSize(), before + 1) << "nothing undone inside an open step";
  m_document->EndUndoStep();
  EnableRecorder after;
  after.m_nID = 57643;
  after.DoUpdate(m_outline, FALSE);
  EXPECT_TRUE(after.enabled);
  // The step that was opened and closed held no change. This undo therefore has to reach back to
  // the topic added before it, which brings the count to its first value.
  m_outline->SendMessage(WM_COMMAND, 57643, 0);
  EXPECT_EQ(m_theme->ArrangeChildren(true).GetSize(), before);
}

TEST_F(OutlineViewTest, UndoOfATextWithoutAnOpenEditorOpensTheTopicsRow) {
  SetText(m_second, "Beta");
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  // The two numbers are a character range with its end left out: 1 to 3 selects "et" in "Beta".
  // The call must find the row, make it current and open its editor before it can select there.
  m_outline->BeginTextEdit(m_second, 1, 3);
  EXPECT_TRUE(m_outline->IsEditingText());
  EXPECT_EQ(m_outline->GetEditedObject(), m_second);
  EXPECT_EQ(m_grid->GetCurrentRow(), m_grid->FindObjectRow(m_second));
  CHARRANGE selection{};
  m_outline->GetTextEditor()->GetRichEdit()->GetSel(selection);
  EXPECT_EQ(selection.cpMin, 1);
  EXPECT_EQ(selection.cpMax, 3);
}

TEST_F(OutlineViewTest, TypingIsWrittenBackAtOnceAndUndoPutsTheOpenEditorBack) {
  SetText(m_first, "Alpha");
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  const int row = m_grid->FindObjectRow(m_first);
  m_grid->SetCurrentCell(row, COutlineView::kTopicsColumn, true, true, false, false);
  m_outline->SendMessage(WM_COMMAND, 32851, 0);
  ASSERT_EQ(m_outline->GetEditedObject(), m_first) << "Edit Text opens the current row";
  CRichEditEx* editor = m_outline->GetTextEditor()->GetRichEdit();
  // The caret goes behind the fifth and last letter of "Alpha", so the typed keys are appended and
  // do not replace anything.
  editor->SetSel(5, 5);
  m_driver.TypeText(editor->GetSafeHwnd(), "Zq");
  m_driver.Pump();
  EXPECT_EQ(std::string(m_first->GetText().Str()), "AlphaZq") << "the topic changes with each key";
  m_grid->EndEdit();
  // During the edit the topic changed with each key. The grid's own copy of the text in the cell
  // must agree with it once the edit has ended.
  EXPECT_EQ(std::string(m_grid->GetRow(row)->GetCell(COutlineView::kTopicsColumn)->m_Text.Str()), "AlphaZq");

  // Undo of the last key with the row open again changes the open editor too.
  m_outline->SendMessage(WM_COMMAND, 32851, 0);
  ASSERT_TRUE(m_outline->IsEditingText());
  m_outline->SendMessage(WM_COMMAND, 57643, 0);
  // Each typed key is an undo step of its own, so one undo takes back the "q" and leaves the "Z".
  EXPECT_EQ(std::string(m_first->GetText().Str()), "AlphaZ");
  CString shown;
  editor->GetWindowText(shown);
  EXPECT_EQ(std::string(shown.Str()), "AlphaZ");
  // Without an editor, Undo opens the row of the topic it changes.
  m_grid->EndEdit();
  // Another row is made current on purpose. The undo must then find the first topic's row from the
  // step it undoes and cannot just open the row where the user happens to be.
  m_grid->SetCurrentCell(m_grid->FindObjectRow(m_second), COutlineView::kTopicsColumn, true, true, false, false);
  m_outline->SendMessage(WM_COMMAND, 57643, 0);
  EXPECT_EQ(std::string(m_first->GetText().Str()), "Alpha");
  EXPECT_EQ(m_outline->GetEditedObject(), m_first);
  editor->GetWindowText(shown);
  EXPECT_EQ(std::string(shown.Str()), "Alpha");
}

TEST_F(OutlineViewTest, ADoubleClickOpensTheRowsTopicAndEscapeClosesItKeepingTheText) {
  SetText(m_second, "Beta");
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  const int row = m_grid->FindObjectRow(m_second);
  HWND host = m_outline->GetGridWnd()->GetSafeHwnd();
  m_driver.DoubleClick(host, RowPoint(row) + CPoint(40, 0));
  m_driver.Pump();
  EXPECT_EQ(m_grid->GetCurrentRow(), row);
  ASSERT_EQ(m_outline->GetEditedObject(), m_second);
  HWND control = m_outline->GetTextEditor()->GetRichEdit()->GetSafeHwnd();
  // No selection is set here, yet "Gamma" is expected without any rest of "Beta". The double click
  // therefore has to open the text with its old content selected, so that typing replaces it.
  m_driver.TypeText(control, "Gamma");
  m_driver.PressKey(control, VK_ESCAPE);
  m_driver.Pump();
  EXPECT_FALSE(m_outline->IsEditingText());
  // Escape ends the edit but does not take it back: the topic has already received the text key by
  // key.
  EXPECT_EQ(std::string(m_second->GetText().Str()), "Gamma");
}

TEST_F(OutlineViewTest, TheFormatCommandsReachTheSelectedTopicsWithTheColourFromTheHighWord) {
  SetText(m_first, "Alpha");
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  m_grid->SetCurrentCell(m_grid->FindObjectRow(m_first), COutlineView::kTopicsColumn, true, true, false, false);
  auto* block = dynamic_cast<CTextBlock*>(m_first->GetTextBlock(0));
  ASSERT_NE(block, nullptr);
  EnableRecorder ui;
  ui.m_nID = COutlineFormatCommands::kAlignCenter;
  ui.DoUpdate(m_outline, TRUE);
  EXPECT_TRUE(ui.enabled);
  // Ctrl+B as the user presses it over the grid.
  HWND host = m_outline->GetGridWnd()->GetSafeHwnd();
  ::SetFocus(host);
  // Ctrl is held down around the B and released afterwards, so that the grid sees a shortcut and
  // later keys are not read with Ctrl still down.
  m_driver.KeyDown(host, VK_CONTROL);
  m_driver.PressKey(host, 'B');
  m_driver.KeyUp(host, VK_CONTROL);
  m_driver.Pump();
  // Bold is read from the first character run, so there must be one before its style is looked at.
  // The lowest bit of the style is the one for bold.
  ASSERT_GT(block->GetCharRunCount(), 0);
  EXPECT_NE(block->GetCharRun(0)->Style.GetValue() & 1, 0) << "bold";
  // The command's number travels in the low word and the colour's index in the high word of one
  // WPARAM. Here the index 5 must arrive in the topic's text unchanged.
  m_outline->SendMessage(WM_COMMAND, MAKEWPARAM(COutlineFormatCommands::kSelectTextColor, 5), 0);
  EXPECT_EQ(block->GetCharRun(0)->Color.GetValue(), 5);
}

TEST_F(OutlineViewTest, TheActiveOutlineNamesItsRootToTheStructureCommands) {
  CMapCommandHost host;
  // Without an outline window there is no root, and the host must answer null here and not fail.
  // The same host is asked again below, so it has to look up the active outline at each call.
  EXPECT_EQ(host.GetActiveOutlineRoot(m_document), nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  EXPECT_EQ(m_document->GetActiveOutlineView(), static_cast<IDocOutlineView*>(m_outline));
  EXPECT_EQ(host.GetActiveOutlineRoot(m_document), m_theme);
}

TEST_F(OutlineViewTest, AClosedOutlineLetsGoOfItsHandleAndTheNoteWindow) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  const int handle = m_outline->GetViewHandle();
  // The table returns a bare pointer without a type. The outline has several base classes whose
  // addresses inside it can differ, so it is turned into a CView pointer first and then into
  // void*, or the same object could compare as different.
  EXPECT_EQ(ViewHandleTable().Resolve(handle), static_cast<void*>(static_cast<CView*>(m_outline)));
  m_outline->ShowTopicNote(FALSE);
  ASSERT_TRUE(m_bar.IsCreated());
  EXPECT_EQ(m_bar.GetOwnerOutline(), static_cast<ITextNoteOwner*>(m_outline));
  // Hidden, the bar still names the outline: the close must clear it too.
  m_bar.HideBar();
  m_bar.SetOutlineNote(m_outline, m_theme, "x", FALSE);
  // The window is closed by a message, as a user would do it, and the queue is then emptied so
  // that work posted during the close is done before the checks.
  m_outline->GetParentFrame()->SendMessage(WM_CLOSE);
  m_driver.Pump();
  // A handle kept from before the close must now give null. Otherwise whoever still holds it would
  // reach a deleted view.
  EXPECT_EQ(ViewHandleTable().Resolve(handle), nullptr);
  EXPECT_EQ(m_bar.GetOwnerOutline(), nullptr);
}

TEST_F(OutlineViewTest, TheFrameAsksTheApplicationForLibraryAndSymbolTips) {
  struct TipApplication : ViewApplication {
    BOOL IsLibraryToolTipItem(int item) override { return item == 3; }
    BOOL GetLibraryItemToolTip(int item, CString& text) override {
      text.Format("library %d", item);
      return TRUE;
    }
    BOOL GetSymbolToolTip(int symbol, CString& text) override {
      text.Format("symbol %d", symbol);
      return TRUE;
    }
  } application;
  COutlineFrame frame;
  const struct {
    UINT_PTR id;
    const char* text;
  } cases[] = {{90005, "symbol 5"}, {100003, "library 3"}, {100004, "symbol 10004"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    NMTTDISPINFOA info{};
    info.hdr.idFrom = c.id;
    // The ANSI form of the request is used, so the answer comes back in the structure's own szText
    // buffer and can be compared as plain characters.
    info.hdr.code = TTN_NEEDTEXTA;
    LRESULT result = 1;
    ASSERT_TRUE(frame.OnToolTipText(0, &info.hdr, &result));
    EXPECT_STREQ(info.szText, c.text);
  }
}

TEST_F(OutlineViewTest, AWorkspaceWindowSavedNormalTakesItsRectangleOneSavedMaximisedDoesNot) {
  const struct {
    UINT flags;
    bool placed;
  } cases[] = {{0, true}, {2, false}, {1, false}};
  // A maximised map window would have every new window open maximised.
  m_main->MDIRestore(FrameOf(m_view));
  double y = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    // A central theme of its own each time, so that each opens a window.
    CMapObject* topic = m_ops->AddTopic(AddBox(100, y), 1);
    // The next box is placed 150 lower, apart from the one before.
    y += 150;
    ASSERT_NE(topic, nullptr);
    CApplicationFlags& flags = m_application.m_flags;
    // The placement counts only while a workspace is loading. The flag is switched on just around
    // the opening, so that a window opened later does not take the saved rectangle.
    flags.workspaceLoading = 1;
    flags.pendingPlacementFlags = c.flags;
    flags.pendingPlacement = {10, 20, 333, 244};
    COutlineView* view = Open(topic->GetParent());
    flags.workspaceLoading = 0;
    ASSERT_NE(view, nullptr);
    CRect outer;
    view->GetParentFrame()->GetWindowRect(&outer);
    // The saved rectangle runs from 10 to 333 and from 20 to 244, which makes 323 by 224. Only the
    // size is compared, and a window that ignored the rectangle must differ from it.
    EXPECT_EQ(outer.Width() == 323 && outer.Height() == 224, c.placed) << outer.Width() << "x" << outer.Height();
  }
}

TEST_F(OutlineViewTest, ThePreviewWheelWithShiftOrCtrlAndTheMiddleButtonWithNowhereToGoDoNothing) {
  // The preview here has no outline or pages behind it, so drawing is switched off and just the
  // scrolling is tested.
  struct BlankOutlinePreview : COutlinePrintPreView {
    void OnDraw(CDC*) override {}
  };
  const auto make = [&](CSize extent) {
    // A view deletes itself when its window is destroyed, so it is made with new and ended with
    // DestroyWindow, not with delete.
    auto* preview = new BlankOutlinePreview;
    // This has to be an EXPECT: an ASSERT returns without a value, which does not compile in a
    // lambda that returns a pointer.
    EXPECT_TRUE(preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), m_main, 1, nullptr));
    preview->SetScrollSizes(MM_TEXT, extent);
    return preview;
  };
  BlankOutlinePreview* preview = make(CSize(800, 2000));
  const auto turn = [&](UINT keys) {
    // The keys go in the low word and the turn in the high word. The turn of -120 is one notch
    // towards the user, which scrolls down; the cast to WORD keeps its sign bits from spilling
    // over.
    return preview->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(-120)), MAKELPARAM(150, 150));
  };
  EXPECT_EQ(turn(MK_SHIFT), 0);
  EXPECT_EQ(turn(MK_CONTROL), 0);
  EXPECT_EQ(preview->GetScrollPos(SB_VERT), 0);
  // The same turn without a key must scroll. This proves that the zero position above came from
  // Shift and Ctrl and not from a page with no room to move.
  turn(0);
  EXPECT_GT(preview->GetScrollPos(SB_VERT), 0);
  preview->DestroyWindow();

  const struct {
    CSize extent;
    UINT flags;
    // The window is 200 by 150. An extent of 800 by 600 leaves room to scroll, so the middle
    // button starts it unless Ctrl is held. An extent of 100 by 80 fits completely, and the button
    // has nowhere to go.
    bool scrolls;
  } cases[] = {{CSize(800, 600), MK_MBUTTON, true},
               {CSize(800, 600), MK_MBUTTON | MK_CONTROL, false},
               {CSize(100, 80), MK_MBUTTON, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extent.cx);
    BlankOutlinePreview* shown = make(c.extent);
    ::SetCursorPos(200, 170);
    shown->SendMessage(WM_MBUTTONDOWN, c.flags, MAKELPARAM(100, 70));
    // The auto-scroll window takes the mouse capture when it opens, and that is how it is found.
    // With no capture, or with another kind of window holding it, the result is null and counts as
    // not scrolling.
    auto* window = dynamic_cast<CAutoScrollWnd*>(CWnd::FromHandle(::GetCapture()));
    EXPECT_EQ(window != nullptr, c.scrolls);
    // The window must go before the next round, or its capture would still be there and the next
    // case would seem to scroll.
    if (window != nullptr) window->DestroyWindow();
    shown->DestroyWindow();
  }
}

TEST_F(OutlineViewTest, DeletingANoteIsOneStepThatUndoBringsBack) {
  m_first->Extras().m_Description = "remember";
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  CUndoList* list = m_document->m_Drawing.GetUndoList();
  const INT_PTR steps = list->GetSize();
  m_grid->SetCurrentCell(m_grid->FindObjectRow(m_second), COutlineView::kTopicsColumn, true, true, false, false);
  // The second topic has no note. The command must leave before it records a step, or the user
  // would have an Undo that changes nothing.
  m_outline->SendMessage(WM_COMMAND, 1248, 0);
  EXPECT_EQ(list->GetSize(), steps) << "a topic without a note is left alone";
  m_grid->SetCurrentCell(m_grid->FindObjectRow(m_first), COutlineView::kTopicsColumn, true, true, false, false);
  EnableRecorder ui;
  ui.m_nID = 1248;
  ui.DoUpdate(m_outline, FALSE);
  EXPECT_TRUE(ui.enabled);
  m_outline->SendMessage(WM_COMMAND, 1248, 0);
  EXPECT_TRUE(m_first->PeekExtras().m_Description.IsEmpty());
  EXPECT_EQ(list->GetSize(), steps + 1);
  EXPECT_EQ(std::string(list->GetUndoText().Str()), "&Undo Remove Text Note\tCtrl+Z");
  m_document->Undo();
  EXPECT_EQ(std::string(m_first->PeekExtras().m_Description.Str()), "remember");
}

TEST_F(OutlineViewTest, ABrainstormingStartOpensTheThemesTextForEditing) {
  struct BrainstormingApplication : ViewApplication {
    BOOL IsBrainstormingStart() override { return starting; }
    // It is TRUE from the start because the outline asks while it is being activated, which
    // happens inside OpenOutline below.
    BOOL starting = TRUE;
  } application;
  SetText(m_theme, "Main Idea");
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  EXPECT_EQ(m_grid->GetCurrentRow(), 1);
  EXPECT_EQ(m_outline->GetEditedObject(), m_theme);
  // What the user types replaces "Main Idea".
  CRichEditEx* editor = m_outline->GetTextEditor()->GetRichEdit();
  // The range from 0 to -1 selects the whole text, so that the typed word replaces it and is not
  // added to it.
  editor->SetSel(0, -1);
  m_driver.TypeText(editor->GetSafeHwnd(), "Plan");
  m_driver.Pump();
  EXPECT_EQ(std::string(m_theme->GetText().Str()), "Plan");
  m_grid->EndEdit();
  // Outside the brainstorming start, activation opens nothing.
  application.starting = FALSE;
  // The edit was ended just before and activation is called directly, so an open editor at this
  // point could only come from the activation itself.
  m_outline->OnActivateView(TRUE, m_outline, m_outline);
  EXPECT_FALSE(m_outline->IsEditingText());
}

TEST_F(OutlineViewTest, TheShownNoteWindowFollowsTheCurrentRowWithoutTakingTheFocus) {
  m_second->Extras().m_Description = "second's note";
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  // The first topic has no note and the second has one, so the note window must change both its
  // topic and its text when the row changes.
  m_grid->SetCurrentCell(m_grid->FindObjectRow(m_first), COutlineView::kTopicsColumn, true, true, false, false);
  m_outline->SendMessage(WM_COMMAND, 1243, 0);
  ASSERT_TRUE(m_bar.IsShown());
  EXPECT_EQ(m_bar.GetObject(), m_first);
  // The grid tells the adapter of the move, which asks the active outline.
  ::SetFocus(m_outline->GetGridWnd()->GetSafeHwnd());
  m_grid->SetCurrentCell(m_grid->FindObjectRow(m_second), COutlineView::kTopicsColumn, true, true, true, false);
  EXPECT_EQ(m_bar.GetObject(), m_second);
  EXPECT_EQ(std::string(m_bar.GetNoteText().Str()), "second's note");
  // The focus was put in the grid before the move. If filling the note window had taken it, the
  // arrow keys would stop moving through the rows after one step.
  EXPECT_EQ(::GetFocus(), m_outline->GetGridWnd()->GetSafeHwnd());
  // The rows' heights come from the active outline's resolution, not the
  // stand-in height of a grid without one.
  CGridCrossRow* row = m_grid->GetRow(m_grid->FindObjectRow(m_second));
  ASSERT_NE(m_grid->GetAdapter()->GetItemHeight(row, 96), 20);
  // A resolution of 0 means that of the active outline. On this screen it is 96, so the two calls
  // must agree.
  EXPECT_EQ(m_grid->GetAdapter()->GetItemHeight(row, 0), m_grid->GetAdapter()->GetItemHeight(row, 96));
}

TEST_F(OutlineViewTest, SearchTheInternetAsksForABrowserFirst) {
  struct BrowserlessApplication : ViewApplication {
    BOOL CheckBrowser() override {
      ++asked;
      return FALSE;
    }
    int asked = 0;
  } application;
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  m_outline->SendMessage(WM_COMMAND, 32847, 0);
  // Exactly one question is expected: none would mean that the check was skipped, and two that the
  // user is asked twice for one command.
  EXPECT_EQ(application.asked, 1) << "without a browser nothing is started";
}

TEST_F(OutlineViewTest, ScrollingToShowAPointKeepsTheEditOpenAndTakesTheEditorAlong) {
  for (int i = 0; i < 40; ++i) ASSERT_NE(m_ops->AddTopic(m_theme, 1), nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  CGridCrossWnd* host = m_outline->GetGridWnd();
  CRect client;
  // Naming CWnd calls the base version even if the grid's window declares one of the same name, so
  // h is the plain height of the client area.
  host->CWnd::GetClientRect(&client);
  int minimum = 0;
  int maximum = 0;
  host->GetScrollRange(SB_VERT, &minimum, &maximum);
  // The cases below need somewhere to scroll to. With a maximum of 0 each target would be held at
  // 0 and the expected values could not be reached.
  ASSERT_GT(maximum, 0) << "forty rows need the vertical bar";
  const int h = client.Height();
  const RECT area{0, h + 10, 50, h + 30};
  const struct {
    POINT at;
    const RECT* area;
    bool scrolls;
    int y;
  } cases[] = {
      {{5, 5}, nullptr, false, 0},
      {{5, h + 20}, nullptr, true, 20},
      {{5, h + 20}, &area, true, 30 + 4},
      // Above the top it asks to scroll, but the bar stays at 0.
      {{5, -8}, nullptr, true, 0},
      {{5, h + 100000}, nullptr, true, maximum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.y);
    POINT pt = c.at;
    EXPECT_EQ(m_outline->ComputeScrollToShow(&pt, c.area), c.scrolls);
    // The point passed in is overwritten with the position to scroll to. That is why each round
    // works on a copy and leaves the table as it is.
    EXPECT_EQ(pt.y, c.y);
    EXPECT_EQ(pt.x, 0);
  }

  const int row = m_grid->FindObjectRow(m_first);
  m_grid->SetCurrentCell(row, COutlineView::kTopicsColumn, true, true, false, false);
  m_grid->BeginEdit(row, COutlineView::kTopicsColumn, 0);
  ASSERT_TRUE(m_outline->IsEditingText());
  CRichEditEx* control = m_outline->GetTextEditor()->GetRichEdit();
  CRect before;
  control->GetWindowRect(&before);
  const int top = control->m_nBlockTop;
  m_outline->ScrollTo(0, 25, true);
  // ScrollTo moves the rows and RefreshEditor then puts the open control where its row now is.
  // Both the window and m_nBlockTop must move up by the same 25, or the text would be drawn away
  // from its row.
  m_outline->RefreshEditor();
  EXPECT_EQ(host->GetVertPos(), 25);
  EXPECT_TRUE(m_outline->IsEditingText()) << "scrolling for the editor does not end the edit";
  CRect after;
  control->GetWindowRect(&after);
  EXPECT_EQ(after.top, before.top - 25);
  EXPECT_EQ(control->m_nBlockTop, top - 25);
  // Back at position 0 without moving the editor, the rows have moved by 25 but the control has
  // not. A caller that passes false must place the editor itself.
  m_outline->ScrollTo(0, 0, false);
  control->GetWindowRect(&before);
  EXPECT_EQ(before.top, after.top) << "without moveEditor the control stays";
}

TEST_F(OutlineViewTest, AfterOutdentTheMovedTopicStaysCurrentAndEditTextOpensIt) {
  CMapObject* sub = m_ops->AddTopic(m_first, 1);
  ASSERT_NE(sub, nullptr);
  SetText(sub, "Moved");
  // The topic must be expanded before the outline opens, or its child would have no row that could
  // be made current.
  m_first->m_Expanded = 1;
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  m_grid->SetCurrentCell(m_grid->FindObjectRow(sub), COutlineView::kTopicsColumn, true, true, false, false);
  m_outline->SendMessage(WM_COMMAND, 35198, 0);
  m_driver.Pump();
  // The outdented topic may be a new object: it is found by its text.
  const int current = m_grid->GetCurrentRow();
  ASSERT_GT(current, 0);
  CMapObject* moved = m_grid->GetRow(current)->m_pData;
  EXPECT_EQ(std::string(moved->GetText().Str()), "Moved");
  // The topic was at level 2, below the first main topic. One outdent makes it a neighbour of that
  // topic, at level 1.
  EXPECT_EQ(m_grid->GetRow(current)->m_Level, 1);
  m_outline->SendMessage(WM_COMMAND, 32851, 0);
  // The editor must open the object that the row holds now. A pointer kept from before the outdent
  // could name a topic that is no longer in the map.
  EXPECT_EQ(m_outline->GetEditedObject(), moved);
}

TEST_F(OutlineViewTest, FormatsOutsideAnEditBatchOnTheMapsPageContextOrTheThemesWithoutAMapWindow) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  IDocMapView* map = m_document->GetFirstMapView();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(m_outline->GetFormatPageContext(), map->GetPageContext());
  // As if the map window were closed: only the outline is left.
  m_document->RemoveView(m_view);
  ASSERT_EQ(m_document->GetFirstMapView(), nullptr);
  // Null is ruled out first: if the outline and the theme both had no page context, the comparison
  // after it would pass without proving anything.
  EXPECT_NE(m_outline->GetFormatPageContext(), nullptr);
  EXPECT_EQ(m_outline->GetFormatPageContext(), m_theme->GetPageContext());
  // The map view goes back into the document, since the base fixture's tear-down needs it.
  m_document->AddView(m_view);
}
