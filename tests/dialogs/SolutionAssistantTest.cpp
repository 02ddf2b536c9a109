// The solution-finding assistant run modally with a scripted user: the
// factors kept per category, the list steps' keys and the Situational
// Analysis tree that Finish leads to.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/CMindWizard.h"
#include "dialogs/CSolutionAssistantSheet.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "resources/resource.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/view/MapGenerationSupport.h"

namespace {

using map_generation::TextOf;

// Deletes the tree's objects with the tree.
struct SolutionAssistantTree {
  // Takes ownership of the tree. Null is accepted, and the destructor then has nothing to walk.
  explicit SolutionAssistantTree(CTopicTree* made) : tree(made) {}
  // Visits the nodes with an explicit stack and deletes each payload after pushing that node's
  // children. The nodes stay usable during the walk because the tree itself goes only afterwards,
  // when the unique_ptr member is destroyed.
  ~SolutionAssistantTree() {
    if (tree == nullptr) return;
    std::vector<CTopicTreeNode*> pending{tree->GetRoot()};
    while (!pending.empty()) {
      CTopicTreeNode* node = pending.back();
      pending.pop_back();
      for (int i = 0; i < node->GetSize(); ++i) pending.push_back(node->GetChild(i));
      delete static_cast<CMapObject*>(node->GetPayload());
    }
  }
  // Two owners of one tree would delete the same payloads twice.
  SolutionAssistantTree(const SolutionAssistantTree&) = delete;
  SolutionAssistantTree& operator=(const SolutionAssistantTree&) = delete;
  // The cast is not checked at run time, so it relies on the tree carrying only CMapObject
  // payloads.
  CMapObject* At(CTopicTreeNode* node) const { return static_cast<CMapObject*>(node->GetPayload()); }
  std::unique_ptr<CTopicTree> tree;
};

class SolutionAssistantTest : public ::testing::Test {
 protected:
  SolutionAssistantTest() { AfxSetResourceTables(&TessivoResourceTables()); }
  // One test points the global g_pAssistantDoc at a document that dies with its test body.
  // Clearing it here keeps the stale pointer from reaching the next test.
  ~SolutionAssistantTest() override {
    g_pAssistantDoc = nullptr;
    AfxSetResourceTables(nullptr);
  }

  using Turn = std::function<INT_PTR()>;
  // Queues one answer per wizard step, in order and all before DoModal starts. A full run takes
  // four turns: three that answer Next and a last one that answers Finish.
  INT_PTR Run(CSolutionAssistantSheet& sheet, const std::vector<Turn>& turns) {
    for (const auto& turn : turns)
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [turn](HWND, const CString&) { return turn(); });
    return sheet.DoModal();
  }

  static HWND Item(const CPropertyPage& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
  // Fills the edit field and commits the text in one of two ways: a click notification from the
  // Add button, or the Enter key. Passing an empty text is allowed and still goes through the
  // commit.
  static void Type(CPropertyPage& page, int id, const char* text, bool enter) {
    ::SetWindowText(Item(page, id), text);
    if (!enter) {
      ::SendMessage(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SOLUTION_ADD, BN_CLICKED), 0);
      return;
    }
    // Enter is built as a raw message and handed to the sheet's PreTranslateMessage. Sending
    // WM_KEYDOWN straight to the edit field would bypass that hook, and the hook is what keeps
    // Enter from acting as the wizard's default button.
    MSG msg{};
    msg.hwnd = Item(page, id);
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    // A parent that is not a property sheet gives null here, which fails the check below instead
    // of being dereferenced.
    auto* sheet = dynamic_cast<CPropertySheet*>(page.GetParent());
    EXPECT_TRUE(sheet != nullptr && sheet->PreTranslateMessage(&msg)) << "Enter is consumed";
  }
  // CB_SETCURSEL changes the selection without notifying the parent, so CBN_SELCHANGE is sent by
  // hand. Without it the page would not learn that the category had changed.
  static void Category(CSolutionFactorsPage& page, int index) {
    HWND combo = Item(page, IDC_SOLUTION_CATEGORY);
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessage(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SOLUTION_CATEGORY, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(combo));
  }
  // Reads the entries from the list control itself, so the result is what the user sees and not
  // what the sheet has stored. An entry must fit the 256-byte buffer with its terminator, because
  // LB_GETTEXT takes no length.
  static std::vector<std::string> List(const CPropertyPage& page, int id) {
    std::vector<std::string> texts;
    HWND list = Item(page, id);
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[256] = {};
      ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      texts.emplace_back(text);
    }
    return texts;
  }
  // Converts stored texts to the type List returns, so both can be compared with the same kind of
  // expected vector.
  static std::vector<std::string> Texts(const std::vector<CString>& stored) {
    std::vector<std::string> texts;
    for (const CString& text : stored) texts.emplace_back(static_cast<LPCTSTR>(text));
    return texts;
  }
  // A turn that leaves the page untouched and only answers with the given button.
  static Turn Press(INT_PTR button) {
    return [button] { return button; };
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  branch_masters::BranchMasters m_masters;
};

TEST_F(SolutionAssistantTest, FinishingWithoutFactorsGivesSevenEmptyCategoryBranches) {
  ASSERT_TRUE(m_masters.Loaded());
  // Declared before the sheet and so destroyed after it, since the sheet keeps a pointer to the
  // document.
  auto document = std::make_unique<CPlexarDoc>();
  CSolutionAssistantSheet sheet;
  sheet.m_pDocument = document.get();
  g_pAssistantDoc = document.get();
  ASSERT_EQ(Run(sheet, {Press(ID_WIZNEXT), Press(ID_WIZNEXT), Press(ID_WIZNEXT), Press(ID_WIZFINISH)}),
            ID_WIZFINISH);
  SolutionAssistantTree built(sheet.BuildTopicTree());
  ASSERT_NE(built.tree, nullptr);
  CTopicTreeNode* root = built.tree->GetRoot();
  EXPECT_EQ(TextOf(built.At(root)), "Situational\nAnalysis");
  EXPECT_EQ(built.At(root)->GetOwningGroup(), nullptr);
  EXPECT_DOUBLE_EQ(built.At(root)->m_Cells.OriginX.GetValue(), 0.0);
  const char* categories[] = {"Who", "What", "Where", "When", "Why", "How", "Etc."};
  // Asserted rather than expected, because the loop below reads children 0 to 6.
  ASSERT_EQ(root->GetSize(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(TextOf(built.At(root->GetChild(i))), categories[i]);
    EXPECT_EQ(root->GetChild(i)->GetSize(), 0);
  }
  // The test takes the goal over from the sheet and has to delete it, which the unique_ptr does.
  std::unique_ptr<CMapObject> goal(sheet.TakeGoal());
  EXPECT_NE(goal, nullptr) << "step 1 makes the goal on Finish";
}

TEST_F(SolutionAssistantTest, FactorsStayWithTheirCategory) {
  ASSERT_TRUE(m_masters.Loaded());
  CSolutionAssistantSheet sheet;
  CSolutionFactorsPage& factors = *sheet.m_pFactorsPage;
  // Lists are captured during the turn and compared after it, because the page's controls exist
  // only while the sheet is running.
  std::vector<std::string> whyShown;
  std::vector<std::string> whatShownAgain;
  const INT_PTR result = Run(
      sheet, {Press(ID_WIZNEXT),
              [&] {
                Category(factors, 1);  // What
                Type(factors, IDC_SOLUTION_FACTOR_EDIT, "Budget", true);
                Type(factors, IDC_SOLUTION_FACTOR_EDIT, "http://example.com/plan", false);
                Category(factors, 4);  // Why
                whyShown = List(factors, IDC_SOLUTION_FACTOR_LIST);
                // Returning to What must bring back both entries in the order they were added, one
                // by Enter and one by the Add button. Why, visited in between, must show neither
                // of them.
                Category(factors, 1);
                whatShownAgain = List(factors, IDC_SOLUTION_FACTOR_LIST);
                Category(factors, 0);  // Who: Next without switching stores it
                Type(factors, IDC_SOLUTION_FACTOR_EDIT, "Team", true);
                return static_cast<INT_PTR>(ID_WIZNEXT);
              },
              Press(ID_WIZNEXT), Press(ID_WIZFINISH)});
  ASSERT_EQ(result, ID_WIZFINISH);
  EXPECT_TRUE(whyShown.empty());
  EXPECT_EQ(whatShownAgain, (std::vector<std::string>{"Budget", "http://example.com/plan"}));
  // The factors are keyed by the category's text, while the combo box above was driven by index: 1
  // is What and 0 is Who.
  EXPECT_EQ(Texts(sheet.m_Factors["What"]), (std::vector<std::string>{"Budget", "http://example.com/plan"}));
  EXPECT_EQ(Texts(sheet.m_Factors["Who"]), (std::vector<std::string>{"Team"}));

  SolutionAssistantTree built(sheet.BuildTopicTree());
  ASSERT_NE(built.tree, nullptr);
  // The branches follow the same order as the categories, so child 1 is What.
  CTopicTreeNode* what = built.tree->GetRoot()->GetChild(1);
  ASSERT_EQ(what->GetSize(), 2);
  CMapObject* budget = built.At(what->GetChild(0));
  CMapObject* address = built.At(what->GetChild(1));
  EXPECT_EQ(TextOf(budget), "Budget");
  // Of the two factors only the web address becomes a link. The plain word gets no hyperlink
  // object at all.
  EXPECT_EQ(budget->GetHyperlink(), nullptr);
  ASSERT_NE(address->GetHyperlink(), nullptr);
  EXPECT_EQ(address->GetHyperlink()->m_Kind, 3);
  EXPECT_EQ(address->GetDblClickAction(), 5);
  EXPECT_EQ(built.tree->GetRoot()->GetChild(0)->GetSize(), 1) << "Who keeps Team";
}

// Three commits, "Time", an empty text and "Money", leave two entries. Remove with no current
// entry keeps both, and Remove with entry 0 current takes "Time", so "Money" alone reaches
// m_Barriers.
TEST_F(SolutionAssistantTest, ListStepsAddOnEnterAndRemoveOnlyTheCurrentEntry) {
  CSolutionAssistantSheet sheet;
  CSolutionBarriersPage& barriers = *sheet.m_pBarriersPage;
  std::vector<std::string> afterEnter;
  std::vector<std::string> afterRemoveWithoutCurrent;
  int activeAfterEnter = -1;
  const INT_PTR result =
      Run(sheet, {Press(ID_WIZNEXT), Press(ID_WIZNEXT),
                  [&] {
                    Type(barriers, IDC_SOLUTION_BARRIER_EDIT, "Time", true);
                    Type(barriers, IDC_SOLUTION_BARRIER_EDIT, "", true);  // an empty text adds nothing
                    Type(barriers, IDC_SOLUTION_BARRIER_EDIT, "Money", true);
                    afterEnter = List(barriers, IDC_SOLUTION_BARRIER_LIST);
                    // Pages count from 0, so step 3 is index 2. Had Enter pressed Next as well,
                    // the index would have moved on.
                    activeAfterEnter = sheet.GetActiveIndex();
                    ::SendMessage(Item(barriers, IDC_SOLUTION_BARRIER_LIST), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                    ::SendMessage(barriers.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SOLUTION_REMOVE, BN_CLICKED), 0);
                    afterRemoveWithoutCurrent = List(barriers, IDC_SOLUTION_BARRIER_LIST);
                    ::SendMessage(Item(barriers, IDC_SOLUTION_BARRIER_LIST), LB_SETCURSEL, 0, 0);
                    ::SendMessage(barriers.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SOLUTION_REMOVE, BN_CLICKED), 0);
                    return static_cast<INT_PTR>(ID_WIZNEXT);
                  },
                  Press(ID_WIZFINISH)});
  ASSERT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(afterEnter, (std::vector<std::string>{"Time", "Money"}));
  EXPECT_EQ(activeAfterEnter, 2) << "Enter stays on step 3";
  EXPECT_EQ(afterRemoveWithoutCurrent, afterEnter);
  // GetAt(0) below needs an entry, so a wrong size stops the test here.
  ASSERT_EQ(sheet.m_Barriers.GetSize(), 1);
  EXPECT_EQ(std::string(sheet.m_Barriers.GetAt(0)), "Money");
  EXPECT_EQ(sheet.m_Solutions.GetSize(), 0);
}

// In "a  b " the double space yields an empty piece between "a" and "b", while nothing is added
// after the final space. A leading space keeps its empty piece, so " x" gives two pieces, and an
// empty text gives none.
TEST(SolutionAssistantSplit, KeepsEmptyPiecesButNoEmptyTail) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {{"Who What", {"Who", "What"}}, {"a  b ", {"a", "", "b"}}, {"", {}}, {" x", {"", "x"}}};
  for (const Case& c : cases) {
    CStringArray pieces;
    SplitString(c.text, ' ', &pieces);
    std::vector<std::string> got;
    for (int i = 0; i < pieces.GetSize(); ++i) got.emplace_back(static_cast<LPCTSTR>(pieces.GetAt(i)));
    EXPECT_EQ(got, c.pieces) << c.text;
  }
}

}  // namespace
