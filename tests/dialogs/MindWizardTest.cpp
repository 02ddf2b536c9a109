// The new-map assistant run modally with a scripted user: the pages in
// order with their wizard buttons, the topic list's keys, the branch form
// written into the target's map style and the tree Finish builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "dialogs/CMindWizard.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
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
struct BuiltTree {
  // Takes ownership of the tree, so a test wraps the result of TakeTopicTree at once and an
  // assertion that fails later still frees it.
  explicit BuiltTree(CTopicTree* made) : tree(made) {}
  ~BuiltTree() {
    // A null tree reaches this point when the ASSERT_NE after Finish fails, and GetRoot could not
    // be called on it.
    if (tree == nullptr) return;
    // This body runs before the tree member is destroyed, so the nodes are still there to give up
    // their payloads. It visits the root and its direct children, which matches the two levels the
    // wizard tests build.
    CTopicTreeNode* root = tree->GetRoot();
    for (int i = 0; i < root->GetSize(); ++i) delete static_cast<CMapObject*>(root->GetChild(i)->GetPayload());
    delete static_cast<CMapObject*>(root->GetPayload());
  }
  // Two holders of one tree would delete the same payloads twice.
  BuiltTree(const BuiltTree&) = delete;
  BuiltTree& operator=(const BuiltTree&) = delete;
  CMapObject* Theme() const { return static_cast<CMapObject*>(tree->GetRoot()->GetPayload()); }
  // The index must be below the root's GetSize, so the tests assert the number of topics before
  // they read one.
  CMapObject* Topic(int i) const { return static_cast<CMapObject*>(tree->GetRoot()->GetChild(i)->GetPayload()); }
  std::unique_ptr<CTopicTree> tree;
};

// The members are constructed before the constructor body runs, so driver, app and masters already
// exist when the resource tables are set, and the tables are cleared again before those members
// go.
class CMindWizardTest : public ::testing::Test {
 protected:
  CMindWizardTest() { AfxSetResourceTables(&TessivoResourceTables()); }
  ~CMindWizardTest() override { AfxSetResourceTables(nullptr); }

  using Turn = std::function<INT_PTR(HWND)>;
  // Queues one answer per turn and then starts the sheet, which uses them up in order. A turn
  // returns the id of the button to press, or 0 to press none and let the sheet go on to the next
  // turn.
  INT_PTR Run(CMindWizard& wizard, const std::vector<Turn>& turns) {
    for (const auto& turn : turns)
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [turn](HWND hwnd, const CString&) { return turn(hwnd); });
    return wizard.DoModal();
  }

  // Goes through the page's window handle, so the tests call it from inside a turn, while the
  // sheet is running.
  static HWND Item(const CPropertyPage& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
  static void SetText(const CPropertyPage& page, int id, const char* text) { ::SetWindowText(Item(page, id), text); }
  static bool Enabled(HWND sheet, int id) { return ::IsWindowEnabled(::GetDlgItem(sheet, id)) != FALSE; }
  // Hands the key straight to PreTranslateMessage, bypassing the message queue. TRUE means the
  // page consumed the key and it would not travel on to the control or the sheet.
  static BOOL Key(CPropertyPage& page, int id, WPARAM key) {
    MSG msg{};
    msg.hwnd = Item(page, id);
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return page.PreTranslateMessage(&msg);
  }
  static std::vector<std::string> ListTexts(const CPropertyPage& page) {
    std::vector<std::string> texts;
    HWND list = Item(page, IDC_ASSIST_TOPIC_LIST);
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // LB_GETTEXT takes no buffer length, so a topic used here must fit in 255 characters and the
      // terminating zero.
      char text[256] = {};
      ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      texts.emplace_back(text);
    }
    return texts;
  }

  // Types the theme, adds the topics with Enter and picks the form.
  std::vector<Turn> Answers(CMindWizard& w, const char* theme, std::vector<const char*> topics, int form) {
    // One turn per page, so the wizard must start on its first page. The wizard is captured by
    // reference and has to outlive the turns, while the topics are captured by value.
    return {[&w, theme](HWND) {
              SetText(w.m_Step1, IDC_ASSIST_THEME_TEXT, theme);
              return static_cast<INT_PTR>(ID_WIZNEXT);
            },
            [&w, topics](HWND) {
              // With no topics the loop does nothing and Next is pressed on an empty list, which
              // is how the theme-only tree comes about.
              for (const char* topic : topics) {
                SetText(w.m_Step2, IDC_ASSIST_TOPIC_EDIT, topic);
                Key(w.m_Step2, IDC_ASSIST_TOPIC_EDIT, VK_RETURN);
              }
              return static_cast<INT_PTR>(ID_WIZNEXT);
            },
            [&w, form](HWND) {
              // CB_SETCURSEL sends no notification by itself. The CBN_SELCHANGE has to be sent by
              // hand, or the page would not hear of the choice.
              HWND combo = Item(w.m_Step3, IDC_ASSIST_FORM_COMBO);
              ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(form), 0);
              ::SendMessage(w.m_Step3.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ASSIST_FORM_COMBO, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(combo));
              return static_cast<INT_PTR>(ID_WIZFINISH);
            }};
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  // Tests that build a tree assert Loaded() on this first, since the topics take their element
  // types from the branch masters.
  branch_masters::BranchMasters m_masters;
};

TEST_F(CMindWizardTest, PagesComeInOrderWithTheirWizardButtons) {
  std::vector<std::string> seen;
  auto record = [&seen](HWND sheet) {
    // The trailing blanks are part of the recorded text: a page with Back and Next gives "back
    // next ", while "finish" ends without one.
    seen.push_back(std::string(Enabled(sheet, ID_WIZBACK) ? "back " : "") + (Enabled(sheet, ID_WIZNEXT) ? "next " : "") +
                   (Enabled(sheet, ID_WIZFINISH) ? "finish" : ""));
  };
  CMindWizard wizard(nullptr, 0, nullptr);
  // Each page posts its buttons: a turn left to the program delivers them.
  const Turn wait = [](HWND) { return static_cast<INT_PTR>(0); };
  // Six turns serve three pages: on each page the first lets the posted button state arrive and
  // the second records it, then moves on or cancels.
  const INT_PTR result = Run(wizard, {wait, [&](HWND h) { record(h); return static_cast<INT_PTR>(ID_WIZNEXT); },
                                      wait, [&](HWND h) { record(h); return static_cast<INT_PTR>(ID_WIZNEXT); },
                                      wait, [&](HWND h) { record(h); return static_cast<INT_PTR>(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(seen, (std::vector<std::string>{"next ", "back next ", "back finish"}));
}

TEST_F(CMindWizardTest, FinishBuildsTheThemeWithItsMainTopicsInListOrder) {
  ASSERT_TRUE(m_masters.Loaded());
  // The first case has no topics at all and must still give a root with the theme; the second
  // checks that three topics keep the order in which they were entered.
  struct Case {
    std::vector<const char*> topics;
  } cases[] = {{{}}, {{"Travel", "Budget", "Packing"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topics.size());
    // Declared before the wizard, which holds a plain pointer to it, so the wizard is destroyed
    // first.
    auto document = std::make_unique<CPlexarDoc>();
    CMindWizard wizard(nullptr, 0, document.get());
    // The constructor already sets the global; the sheet has not been run yet.
    EXPECT_EQ(g_pAssistantDoc, document.get());
    ASSERT_EQ(Run(wizard, Answers(wizard, "Holiday", c.topics, 0)), CMindWizard::kFinished);
    // The tree passes from the wizard to BuiltTree here, which then deletes both the nodes and
    // their map objects.
    BuiltTree built(wizard.TakeTopicTree());
    ASSERT_NE(built.tree, nullptr);
    EXPECT_EQ(TextOf(built.Theme()), "Holiday");
    // Stops the test on a wrong count, before the loop below asks for a child that does not exist.
    ASSERT_EQ(built.tree->GetRoot()->GetSize(), static_cast<int>(c.topics.size()));
    for (size_t i = 0; i < c.topics.size(); ++i) EXPECT_EQ(TextOf(built.Topic(static_cast<int>(i))), c.topics[i]);
  }
  // Each pass destroys its wizard at the end of the loop body, so by now the global has to be
  // cleared again.
  EXPECT_EQ(g_pAssistantDoc, nullptr) << "the assistant that set it has ended";
}

TEST_F(CMindWizardTest, TheBranchFormSetsTheMapStyle) {
  ASSERT_TRUE(m_masters.Loaded());
  // form, the built-in style it fills (-1 keeps the style), sub-branch shape.
  struct Case {
    int form;
    int builtIn;
    int subShape;
  } cases[] = {{10, 6, 0}, {4, -1, 1}, {0, 0, 0}, {3, 1, 1}, {7, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto document = std::make_unique<CPlexarDoc>();
    // A reference into the document, so after the run it shows what the wizard wrote.
    CMapStyle& style = document->m_Drawing.GetMapStyle();
    // A style the built-in fill would change everywhere.
    style.SetBuiltIn(5);
    // Copied after style 5 is set and before the wizard runs, so both start from the same values
    // and the comparison covers the members the wizard must leave alone.
    CMapStyle expected(style);
    expected.topic_shape.Assign(c.form);
    expected.sub_shape.Assign(c.subShape);
    if (c.builtIn >= 0) expected.SetBuiltIn(c.builtIn);
    // Assigned a second time because the built-in fill may bring its own main-branch shape: form
    // 10 must still read 10 after SetBuiltIn(6).
    expected.topic_shape.Assign(c.form);
    CMindWizard wizard(nullptr, 0, document.get());
    ASSERT_EQ(Run(wizard, Answers(wizard, "Theme", {"A"}, c.form)), CMindWizard::kFinished);
    BuiltTree built(wizard.TakeTopicTree());
    // The built-in fill comes after the sub-branch shape, so its own wins;
    // the main-branch shape is always the chosen form (Curved, 0, included).
    EXPECT_TRUE(style.IsEqual(expected));
    EXPECT_EQ(style.topic_shape.Get(), c.form);
    // Without a fill nothing overwrites the sub-branch shape, so it can be checked directly: form
    // 4 must leave it at 1.
    if (c.builtIn < 0) {
      EXPECT_EQ(style.sub_shape.Get(), c.subShape);
      EXPECT_EQ(style.topic_shape.Get(), c.form);
      EXPECT_TRUE(style.topic_shape.IsChanged());
    }
    ASSERT_EQ(built.tree->GetRoot()->GetSize(), 1);
    EXPECT_EQ(built.Topic(0)->GetElementType(), style.GetTopicMaster()) << "main topics take the style's master";
  }
}

TEST_F(CMindWizardTest, WithoutATargetTheTopicsAreCurvedAndAddressesBecomeLinks) {
  ASSERT_TRUE(m_masters.Loaded());
  CMindWizard wizard(nullptr, 0, nullptr);
  // Form 10 is chosen on purpose: with no document to write to, the choice must not affect the
  // element type. The theme is an address without a scheme and the second topic one with it, so
  // both spellings are covered, and "Plain" is the counterexample.
  ASSERT_EQ(Run(wizard, Answers(wizard, "www.example.org", {"Plain", "http://example.com/a"}, 10)),
            CMindWizard::kFinished);
  BuiltTree built(wizard.TakeTopicTree());
  ASSERT_EQ(built.tree->GetRoot()->GetSize(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(built.Topic(i)->GetElementType(), 3) << "MainBranchCurved";

  EXPECT_EQ(built.Topic(0)->GetHyperlink(), nullptr);
  // The pointer is asserted before its members are read, because a topic that is not an address
  // has a null hyperlink.
  ASSERT_NE(built.Topic(1)->GetHyperlink(), nullptr);
  EXPECT_EQ(built.Topic(1)->GetHyperlink()->m_Kind, 3);
  EXPECT_EQ(built.Topic(1)->GetDblClickAction(), 5);
  ASSERT_NE(built.Theme()->GetHyperlink(), nullptr);
  EXPECT_EQ(built.Theme()->GetHyperlink()->m_Kind, 3);
  EXPECT_EQ(built.Theme()->GetDblClickAction(), 5);
}

TEST_F(CMindWizardTest, EnterAddsATopicAndDeleteRemovesExactlyTheSelectedOnes) {
  // Starts on the second page, so the topic page is the one showing in the first turn.
  CMindWizard wizard(nullptr, 1, nullptr);
  CMindwizStep2& page = wizard.m_Step2;
  std::vector<std::string> afterAdd;
  std::vector<std::string> afterRemove;
  int emptyBeeps = 0;
  BOOL enterTaken = FALSE;
  Run(wizard, {[&](HWND) {
                 for (const char* topic : {"A", "B", "C", "D", "E"}) {
                   SetText(page, IDC_ASSIST_TOPIC_EDIT, topic);
                   // Overwritten by each Enter, so the value checked at the end is the one for
                   // "E".
                   enterTaken = Key(page, IDC_ASSIST_TOPIC_EDIT, VK_RETURN);
                 }
                 // The beep counter keeps running, so the test compares it before and after the
                 // two refused keys.
                 const int beeps = UiTestDriver::Beeps();
                 // Enter on an empty edit and Delete without a selection each beep once and change
                 // nothing, hence the difference of 2 and the untouched list read afterwards.
                 SetText(page, IDC_ASSIST_TOPIC_EDIT, "");
                 Key(page, IDC_ASSIST_TOPIC_EDIT, VK_RETURN);
                 Key(page, IDC_ASSIST_TOPIC_LIST, VK_DELETE);  // nothing selected
                 emptyBeeps = UiTestDriver::Beeps() - beeps;
                 afterAdd = ListTexts(page);
                 // Selected in a scattered order: E, B, D.
                 HWND list = Item(page, IDC_ASSIST_TOPIC_LIST);
                 // Positions matter when several entries go at once: after entry 1 (B) is removed,
                 // index 3 no longer means D but E. The result A, C shows that the removal copes
                 // with this shift.
                 for (int index : {4, 1, 3}) ::SendMessage(list, LB_SETSEL, TRUE, index);
                 Key(page, IDC_ASSIST_TOPIC_LIST, VK_DELETE);
                 afterRemove = ListTexts(page);
                 // Zero keeps the sheet open, and the next turn cancels it.
                 return static_cast<INT_PTR>(0);
               },
               [&](HWND) { return static_cast<INT_PTR>(IDCANCEL); }});
  EXPECT_TRUE(enterTaken) << "Enter stays with the page";
  EXPECT_EQ(afterAdd, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(emptyBeeps, 2);
  EXPECT_EQ(afterRemove, (std::vector<std::string>{"A", "C"}));
  // The page's own array must have lost the same entries as the list box. It can be read after the
  // sheet has closed because the page is a member of the wizard.
  ASSERT_EQ(page.m_Topics.GetSize(), 2);
  EXPECT_EQ(std::string(page.m_Topics[0]), "A");
  EXPECT_EQ(std::string(page.m_Topics[1]), "C");
}

TEST_F(CMindWizardTest, TheFormComboListsTheElevenFormsAndStartsAtTheTargetsShape) {
  auto document = std::make_unique<CPlexarDoc>();
  // Set before the wizard is made, since the page takes its first selection from the target's
  // style.
  document->m_Drawing.GetMapStyle().topic_shape.Assign(7);
  CMindWizard wizard(nullptr, 2, document.get());
  int count = 0;
  // Neither start value is a valid answer here, so a turn that never ran would fail the checks.
  int selected = -1;
  char last[64] = {};
  Run(wizard, {[&](HWND) {
    HWND combo = Item(wizard.m_Step3, IDC_ASSIST_FORM_COMBO);
    count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    selected = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
    ::SendMessage(combo, CB_GETLBTEXT, 10, reinterpret_cast<LPARAM>(last));
    return static_cast<INT_PTR>(IDCANCEL);
  }});
  EXPECT_EQ(count, 11);
  EXPECT_EQ(selected, 7);
  EXPECT_STREQ(last, "Star");
}

// Each form's choice shows that form's own preview, from the first showing
// of the page (the target's shape) on; the eleven previews are distinct
// pictures of the preview's size.
TEST_F(CMindWizardTest, EachBranchFormShowsItsOwnPreview) {
  auto document = std::make_unique<CPlexarDoc>();
  document->m_Drawing.GetMapStyle().topic_shape.Assign(7);
  CMindWizard wizard(nullptr, 2, document.get());
  HBITMAP first = nullptr;
  HBITMAP expected[CMindwizStep3::kFormCount] = {};
  HBITMAP shown[CMindwizStep3::kFormCount] = {};
  BITMAP sizes[CMindwizStep3::kFormCount] = {};
  Run(wizard, {[&](HWND) {
    CMindwizStep3& page = wizard.m_Step3;
    HWND preview = Item(page, IDC_ASSIST_FORM_PREVIEW);
    // Read before any selection is made, so this is the picture the page chose by itself for shape
    // 7.
    first = reinterpret_cast<HBITMAP>(::SendMessage(preview, STM_GETIMAGE, IMAGE_BITMAP, 0));
    HWND combo = Item(page, IDC_ASSIST_FORM_COMBO);
    // Runs from 10 down to 0, so the first choice already differs from the preset 7 and each step
    // changes the selection.
    for (int form = CMindwizStep3::kFormCount - 1; form >= 0; --form) {
      ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(form), 0);
      ::SendMessage(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ASSIST_FORM_COMBO, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(combo));
      // Handles and sizes are collected while the page is open; the checks after the run work on
      // these copies.
      expected[form] = static_cast<HBITMAP>(page.m_Previews[form].m_hObject);
      shown[form] = reinterpret_cast<HBITMAP>(::SendMessage(preview, STM_GETIMAGE, IMAGE_BITMAP, 0));
      ::GetObject(shown[form], sizeof(BITMAP), &sizes[form]);
    }
    return static_cast<INT_PTR>(IDCANCEL);
  }});
  EXPECT_EQ(first, expected[7]);
  for (int form = 0; form < CMindwizStep3::kFormCount; ++form) {
    EXPECT_NE(shown[form], nullptr) << form;
    EXPECT_EQ(shown[form], expected[form]) << form;
    EXPECT_EQ(sizes[form].bmWidth, 278) << form;
    EXPECT_EQ(sizes[form].bmHeight, 127) << form;
  }
  // Different handles could still show the same picture, so the resource data is compared as well.
  // Each pair is taken once: form 2 against 0 and 1, for example, which makes 55 pairs for eleven
  // forms.
  for (int form = 0; form < CMindwizStep3::kFormCount; ++form) {
    const ResourceBitmap* picture = AfxFindResourceBitmap(IDB_BRANCH_FORM_CURVED + static_cast<UINT>(form));
    ASSERT_NE(picture, nullptr) << form;
    for (int other = 0; other < form; ++other) {
      const ResourceBitmap* earlier = AfxFindResourceBitmap(IDB_BRANCH_FORM_CURVED + static_cast<UINT>(other));
      // The byte counts are compared first, so std::equal never reads past the end of a shorter
      // picture.
      EXPECT_FALSE(picture->bytes == earlier->bytes &&
                   std::equal(picture->dib, picture->dib + picture->bytes, earlier->dib))
          << form << " draws as " << other;
    }
  }
}

// The points lie on both sides of the edges. The first band holds y 10 to 121, the second 123 to
// 232 and the third 233 to 359; y 122 is a gap that belongs to no step, and x 160 is already
// outside.
TEST(CMindWizardSteps, BandsOfTheStepPictureLeaveOutTheirRightAndBottomEdges) {
  struct Case {
    int x, y, step;
  } cases[] = {{10, 10, 0},  {159, 121, 0}, {160, 50, -1}, {9, 50, -1},  {50, 122, -1}, {50, 123, 1},
               {50, 232, 1}, {50, 233, 2},  {50, 359, 2},  {50, 360, -1}, {50, 9, -1}};
  for (const Case& c : cases) EXPECT_EQ(AssistantStepAt(c.x, c.y), c.step) << c.x << "," << c.y;
}

TEST_F(CMindWizardTest, APressInAnotherStepsBandGoesToThatStep) {
  CMindWizard wizard(nullptr, 0, nullptr);
  int active = -1;
  Run(wizard, {[&](HWND) {
                 ::SendMessage(wizard.m_Step1.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 300));
                 // The press asks for the page change and no button is pressed. The index is read
                 // in the next turn, once the sheet has had the chance to switch.
                 return static_cast<INT_PTR>(0);
               },
               [&](HWND) {
                 active = wizard.GetActiveIndex();
                 return static_cast<INT_PTR>(IDCANCEL);
               }});
  // y 300 lies in the third band, so the wizard jumps from page 0 to page 2 without stopping at
  // page 1.
  EXPECT_EQ(active, 2);
}

}  // namespace
