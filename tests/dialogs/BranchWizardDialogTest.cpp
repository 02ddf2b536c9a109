// The Branch Wizard run with a scripted user over a view double: the start
// level, the masters new topics come from, removals from the end, level
// navigation, a press outside, and the stored placement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/BranchWizardView.h"
#include "core/CMapStyle.h"
#include "dialogs/CBranchWizardDialog.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CTopicTree.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/view/MapGenerationSupport.h"

namespace {

using map_generation::TextOf;

// Records what the wizard does to the map; owns the topics it places.
class BranchWizardFakeView : public IBranchWizardView {
 public:
  CPlexarDoc* GetWizardDocument() override { return &document; }
  // There is no page context in these tests, so the wizard has to work with null here.
  CPageContext* GetWizardPageContext() override { return nullptr; }
  // Keeps the topic with its parent for the checks and takes ownership of the topic. The plain
  // pointers in placed therefore stay valid as long as the view does. TRUE tells the wizard that
  // the topic was placed.
  BOOL PlaceWizardTopic(CMapObject* topic, CMapObject* parent) override {
    placed.emplace_back(topic, parent);
    owned.emplace_back(topic);
    return TRUE;
  }
  // Records the topic without deleting it, because the topics the tests remove belong to the
  // fixture and are compared by address afterwards.
  void RemoveWizardTopic(CMapObject* topic) override { removed.push_back(topic); }
  // Holds the latest mark, with null for no mark, so a test can check both the start level and
  // that closing clears it.
  void SetWizardTopic(CMapObject* topic) override { marked = topic; }
  void ShowWizardTopic(CMapObject*) override {}
  void InvalidateWizardView() override {}
  // Counted so that a test can tell one refresh for a whole command from one refresh per topic.
  void RefreshWizardPageViews() override { ++refreshes; }
  void RepaintWizardDirtyRect() override {}

  CPlexarDoc document;
  std::vector<std::pair<CMapObject*, CMapObject*>> placed;
  std::vector<std::unique_ptr<CMapObject>> owned;
  std::vector<CMapObject*> removed;
  CMapObject* marked = nullptr;
  int refreshes = 0;
};

class BranchWizardDialogTest : public ::testing::Test {
 protected:
  BranchWizardDialogTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    // The wizard stores its placement in the registry, so the tests get a store of their own. The
    // previous one is kept and put back by the destructor before m_store is destroyed.
    m_previousStore = AfxSetRegistryStore(&m_store);
  }
  ~BranchWizardDialogTest() override {
    AfxSetRegistryStore(m_previousStore);
    AfxSetResourceTables(nullptr);
  }

  // A topic of element type with its text, owned by the fixture.
  CMapObject* Topic(const char* text, int type) {
    auto master = branch_masters::CloneMaster("Main Topic");
    // Without loaded masters a plain shape takes the clone's place, so tests that need only a
    // topic's address and type can still run.
    CMapObject* topic = master != nullptr ? master.release() : new CShapeObject;
    // The type is set after cloning, because the clone brings the type of its master along.
    topic->SetElementType(type);
    // A topic whose first text block is missing or of another class keeps the text it has; the
    // cast gives null and the assignment of text is left out.
    if (auto* block = dynamic_cast<CTextBlock*>(topic->GetTextBlock(0))) block->SetText(text, nullptr, nullptr);
    // The tests' trees hold plain pointers to these topics, so they have to live until the test is
    // over.
    m_topics.emplace_back(topic);
    return topic;
  }

  using Turn = std::function<INT_PTR(CBranchWizardDialog&)>;
  // DoModal returns only after the wizard has closed, so the turn is queued first and does
  // everything that needs the open window.
  INT_PTR Run(CBranchWizardDialog& wizard, Turn turn) {
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&wizard, turn](HWND, const CString&) { return turn(wizard); });
    return wizard.DoModal();
  }

  // Fills the field for the new topic and then sends the click notification of the add button.
  // SendMessage returns after the handler has finished, so the topic has been placed or refused by
  // the next line of the test.
  static void Type(CBranchWizardDialog& wizard, const char* text) {
    ::SetWindowText(::GetDlgItem(wizard.m_hWnd, IDC_BRWIZ_NEW_TOPIC), text);
    ::SendMessage(wizard.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BRWIZ_ADD_TOPIC, BN_CLICKED), 0);
  }
  static std::vector<std::string> Entries(const CBranchWizardDialog& wizard, int id, bool combo) {
    std::vector<std::string> texts;
    HWND control = ::GetDlgItem(wizard.m_hWnd, id);
    // The combo box and the list box have separate messages for the same questions, so the flag
    // must match the kind of control behind the id.
    const int count = static_cast<int>(::SendMessage(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // Neither message is told how large the buffer is, so an entry has to stay under 256
      // characters.
      char text[256] = {};
      ::SendMessage(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      texts.emplace_back(text);
    }
    return texts;
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  branch_masters::BranchMasters m_masters;
  CRegistryStore m_store;
  CRegistryStore* m_previousStore = nullptr;
  BranchWizardFakeView m_view;
  std::vector<std::unique_ptr<CMapObject>> m_topics;
};

TEST_F(BranchWizardDialogTest, AnEmptyMapsFirstTopicComesFromTheMainMasterAndBecomesTheLevel) {
  ASSERT_TRUE(m_masters.Loaded());
  // A null payload stands for an empty map: the tree has a root node but no topic in it. The first
  // topic is put into that node instead of becoming its child.
  CTopicTree tree(nullptr);
  CBranchWizardDialog wizard(&m_view, &tree, nullptr, nullptr);
  std::vector<std::string> combo;
  const INT_PTR result = Run(wizard, [&](CBranchWizardDialog& w) {
    Type(w, "");  // nothing typed: a beep and nothing else
    Type(w, "Plan");
    // Plan became the level when it was added, so this topic is placed under it, not beside it.
    Type(w, "www.example.com");
    combo = Entries(w, IDC_BRWIZ_LEVEL_COMBO, true);
    return static_cast<INT_PTR>(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // The expected types are read from the document's own style, so the checks follow the masters it
  // is set to.
  const CMapStyle& style = m_view.document.m_Drawing.GetMapStyle();
  // Three entries were made but two topics placed, as the empty one adds nothing. ASSERT is needed
  // because the lines below index the list.
  ASSERT_EQ(m_view.placed.size(), 2u);
  CMapObject* plan = m_view.placed[0].first;
  EXPECT_EQ(m_view.placed[0].second, nullptr);
  EXPECT_EQ(plan->GetElementType(), style.GetTopicMaster());
  EXPECT_EQ(tree.GetRoot()->GetPayload(), plan) << "the first topic became the root";
  CMapObject* address = m_view.placed[1].first;
  EXPECT_EQ(m_view.placed[1].second, plan);
  EXPECT_EQ(address->GetElementType(), style.GetSubTopicMaster()) << "under a branch topic: the sub-branch master";
  // The typed text has the form of a web address, and that alone gives the topic its hyperlink and
  // double-click action.
  ASSERT_NE(address->GetHyperlink(), nullptr);
  EXPECT_EQ(address->GetHyperlink()->m_Kind, 3);
  EXPECT_EQ(address->GetDblClickAction(), 5);
  // The level has not moved down to the second topic, so the combo lists the path of Plan, which
  // is just Plan.
  EXPECT_EQ(combo, (std::vector<std::string>{"Plan"}));
  EXPECT_EQ(m_view.marked, nullptr) << "the mark goes with the wizard";
}

TEST_F(BranchWizardDialogTest, UnderTheCentralThemeTopicsComeFromTheMainMaster) {
  ASSERT_TRUE(m_masters.Loaded());
  // Type 1 marks the topic as the central theme. In the test before, the parent was a branch topic
  // and the new one came from the sub-branch master; here the parent's type leads to the main one.
  CMapObject* theme = Topic("Theme", 1);
  CTopicTree tree(theme);
  CBranchWizardDialog wizard(&m_view, &tree, theme, nullptr);
  Run(wizard, [](CBranchWizardDialog& w) {
    Type(w, "Goals");
    return static_cast<INT_PTR>(IDOK);
  });
  ASSERT_EQ(m_view.placed.size(), 1u);
  EXPECT_EQ(m_view.placed[0].second, theme);
  EXPECT_EQ(m_view.placed[0].first->GetElementType(), m_view.document.m_Drawing.GetMapStyle().GetTopicMaster());
  ASSERT_EQ(tree.GetRoot()->GetSize(), 1);
  // The wizard must enter the topic in the tree as well as hand it to the view, and both must
  // refer to the same object.
  EXPECT_EQ(tree.GetRoot()->GetChild(0)->GetPayload(), m_view.placed[0].first);
}

TEST_F(BranchWizardDialogTest, RemovingSelectedEntriesGoesFromTheEnd) {
  CMapObject* theme = Topic("Theme", 1);
  CTopicTree tree(theme);
  std::vector<CMapObject*> children;
  for (const char* text : {"a", "b", "c", "d", "e"}) {
    // The pointers are kept in list order, so children[i] is the topic behind list entry i until
    // something is removed.
    children.push_back(Topic(text, 3));
    tree.GetRoot()->AddChild(children.back());
  }
  CBranchWizardDialog wizard(&m_view, &tree, theme, nullptr);
  std::vector<std::string> left;
  Run(wizard, [&](CBranchWizardDialog& w) {
    HWND list = ::GetDlgItem(w.m_hWnd, IDC_BRWIZ_TOPIC_LIST);
    // The list allows several selections. Entries 0, 2 and 4 are a, c and e, with unselected ones
    // between them.
    for (int index : {0, 2, 4}) ::SendMessage(list, LB_SETSEL, TRUE, index);
    ::SendMessage(w.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BRWIZ_REMOVE_TOPIC, BN_CLICKED), 0);
    left = Entries(w, IDC_BRWIZ_TOPIC_LIST, false);
    return static_cast<INT_PTR>(IDOK);
  });
  // Going from the end keeps the lower indexes valid: e, c, a. If a went first, index 2 would mean
  // d instead of c.
  EXPECT_EQ(m_view.removed, (std::vector<CMapObject*>{children[4], children[2], children[0]}));
  EXPECT_EQ(left, (std::vector<std::string>{"b", "d"}));
  ASSERT_EQ(tree.GetRoot()->GetSize(), 2);
  // With a, c and e gone, the second child is d, which was children[3]. The tree must match the
  // list after the removal.
  EXPECT_EQ(tree.GetRoot()->GetChild(1)->GetPayload(), children[3]);
  // One refresh serves the whole removal, not one per removed topic.
  EXPECT_EQ(m_view.refreshes, 1);
}

TEST_F(BranchWizardDialogTest, LevelsMoveUpByTheComboAndDownByTheList) {
  CMapObject* theme = Topic("Theme", 1);
  CTopicTree tree(theme);
  // The line feed in this text has to show as a blank in the combo, where an entry takes a single
  // line.
  CMapObject* main = Topic("Main\ntopic", 3);
  tree.GetRoot()->AddChild(main);
  CTopicTreeNode* mainNode = tree.GetRoot()->GetChild(0);
  CMapObject* sub = Topic("Sub", 8);
  mainNode->AddChild(sub);
  CMapObject* leaf = Topic("Leaf", 8);
  mainNode->GetChild(0)->AddChild(leaf);
  // The tree is a single chain, Theme, Main, Sub, Leaf, and the wizard starts at its lowest topic.
  // That gives the combo four entries, from the active level up to the root.
  CBranchWizardDialog wizard(&m_view, &tree, leaf, nullptr);
  std::vector<std::string> combo;
  CMapObject* markedAtStart = nullptr;
  CMapObject* afterCombo = nullptr;
  CMapObject* afterDown = nullptr;
  CMapObject* afterUp = nullptr;
  Run(wizard, [&](CBranchWizardDialog& w) {
    markedAtStart = m_view.marked;
    combo = Entries(w, IDC_BRWIZ_LEVEL_COMBO, true);
    // CB_SETCURSEL changes the selection without a notification, so CBN_SELCHANGE is sent
    // separately, as it would be after a user's choice.
    HWND box = ::GetDlgItem(w.m_hWnd, IDC_BRWIZ_LEVEL_COMBO);
    ::SendMessage(box, CB_SETCURSEL, 2, 0);
    ::SendMessage(w.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BRWIZ_LEVEL_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    afterCombo = static_cast<CMapObject*>(w.GetActiveNode()->GetPayload());
    // With Main as the level the list shows its children, and entry 0 is Sub. The entry gets both
    // the selection and the caret before the button for going down is pressed.
    HWND list = ::GetDlgItem(w.m_hWnd, IDC_BRWIZ_TOPIC_LIST);
    ::SendMessage(list, LB_SETSEL, TRUE, 0);
    ::SendMessage(list, LB_SETCARETINDEX, 0, 0);
    ::SendMessage(w.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BRWIZ_LEVEL_DOWN, BN_CLICKED), 0);
    afterDown = static_cast<CMapObject*>(w.GetActiveNode()->GetPayload());
    ::SendMessage(w.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BRWIZ_LEVEL_UP, BN_CLICKED), 0);
    ::SendMessage(w.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BRWIZ_LEVEL_UP, BN_CLICKED), 0);
    // Two presses of the up button lead from Sub to Main and from Main to Theme.
    afterUp = static_cast<CMapObject*>(w.GetActiveNode()->GetPayload());
    return static_cast<INT_PTR>(IDOK);
  });
  EXPECT_EQ(markedAtStart, leaf);
  EXPECT_EQ(combo, (std::vector<std::string>{"Leaf", "Sub", "Main topic", "Theme"}));
  EXPECT_EQ(afterCombo, main) << "entry 2 is two levels up";
  EXPECT_EQ(afterDown, sub);
  EXPECT_EQ(afterUp, theme);
}

// A window beside the wizard that counts the presses it gets.
class BranchWizardOtherWindow : public CWnd {
 public:
  int presses = 0;

 protected:
  void OnLButtonDown(UINT, CPoint) { ++presses; }
  DECLARE_MESSAGE_MAP()
};

// Without this entry the handler would not be reached and the count would stay at zero, so the
// test would pass even if the press did get through.
BEGIN_MESSAGE_MAP(BranchWizardOtherWindow, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(BranchWizardDialogTest, APressOutsideClosesTheWizardAndGoesNoFurther) {
  BranchWizardOtherWindow other;
  // SS_NOTIFY is needed because a static control without it lets mouse input pass through and
  // would get no press of its own.
  ASSERT_TRUE(other.CreateEx(0, "Static", "map", WS_POPUP | WS_VISIBLE | SS_NOTIFY, 600, 10, 200, 200, nullptr, 0));
  CTopicTree tree(nullptr);
  CBranchWizardDialog wizard(&m_view, &tree, nullptr, nullptr);
  bool endedByPress = false;
  bool ownPressKept = false;
  const INT_PTR result = Run(wizard, [&](CBranchWizardDialog& w) {
    // A click on one of the wizard's own fields comes first, to show that mouse input alone does
    // not end it.
    m_driver.Click(::GetDlgItem(w.m_hWnd, IDC_BRWIZ_NEW_TOPIC), POINT{3, 3});
    ownPressKept = w.ContinueModal() != FALSE;
    m_driver.MouseDown(other.m_hWnd, POINT{20, 20});
    // Asked inside the turn, right after the press, because after the turn the wizard ends in any
    // case.
    endedByPress = !w.ContinueModal();
    return static_cast<INT_PTR>(IDCANCEL);
  });
  EXPECT_TRUE(ownPressKept) << "a press inside the wizard is the wizard's";
  EXPECT_TRUE(endedByPress);
  // The turn returned IDCANCEL, so IDOK can only come from the press, which had ended the wizard
  // before that.
  EXPECT_EQ(result, IDOK);
  // The press that closes the wizard is used up and does not reach the window under it.
  EXPECT_EQ(other.presses, 0);
  // The window is destroyed explicitly while its object still exists.
  other.DestroyWindow();
}

TEST_F(BranchWizardDialogTest, ThePlacementComesBackOnlyAtTheSameResolutionAndOnTheScreen) {
  CTopicTree tree(nullptr);
  // Writes one stored value, opens a fresh wizard that reads it, and returns where the window came
  // up. The wizard stores its own placement on closing, so the value is written anew for each
  // call.
  auto placed = [&](const std::vector<BYTE>& stored, DWORD type) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Brightfold\\Tessivo", 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "BRANCHWIZARD", 0, type, stored.data(), static_cast<DWORD>(stored.size()));
    RegCloseKey(key);
    CBranchWizardDialog wizard(&m_view, &tree, nullptr, nullptr);
    RECT rect{};
    Run(wizard, [&rect](CBranchWizardDialog& w) {
      ::GetWindowRect(w.m_hWnd, &rect);
      return static_cast<INT_PTR>(IDOK);
    });
    return rect;
  };
  // Builds the stored form: 11 fields of 4 bytes make 44, lowest byte first. The resolution is
  // field 0 and the rectangle is fields 7 to 10, so left starts at byte 28. The shift is done on
  // an unsigned value, which turns -1 into four bytes of 255.
  auto record = [](int dpi, int left, int top, int right, int bottom) {
    const int fields[11] = {dpi, 0, 1, -1, -1, -1, -1, left, top, right, bottom};
    std::vector<BYTE> bytes(44);
    for (int i = 0; i < 11; ++i)
      for (int b = 0; b < 4; ++b) bytes[static_cast<size_t>(i * 4 + b)] = static_cast<BYTE>(static_cast<unsigned>(fields[i]) >> (8 * b));
    return bytes;
  };
  HDC screen = ::GetDC(nullptr);
  // The resolution is asked from the screen, so the matching case matches on whatever display the
  // test runs.
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);

  const RECT same = placed(record(dpi, 100, 120, 400, 520), REG_BINARY);
  EXPECT_EQ(same.left, 100);
  EXPECT_EQ(same.top, 120);
  // This rectangle lies beyond the right edge and above the top. The window must come back wholly
  // inside the screen, so all four edges are checked.
  const RECT off = placed(record(dpi, screenWidth + 500, -900, screenWidth + 800, -500), REG_BINARY);
  EXPECT_GE(off.left, 0);
  EXPECT_GE(off.top, 0);
  EXPECT_LE(off.right, screenWidth);
  EXPECT_LE(off.bottom, screenHeight);
  // The rectangle is the one accepted above and only the resolution differs, so a window at 100,
  // 120 would mean that the field was ignored.
  const RECT other = placed(record(dpi + 24, 100, 120, 400, 520), REG_BINARY);
  EXPECT_FALSE(other.left == 100 && other.top == 120) << "another resolution keeps the template's place";
  std::vector<BYTE> shortRecord = record(dpi, 100, 120, 400, 520);
  // Cuts off the last field, leaving 40 of the 44 bytes. A record that is too short is ignored as
  // a whole, although left and top are still in it.
  shortRecord.resize(40);
  const RECT truncated = placed(shortRecord, REG_BINARY);
  EXPECT_FALSE(truncated.left == 100 && truncated.top == 120);
  // The bytes are valid here and only the registry type is wrong, which is enough for the value to
  // be ignored.
  const RECT wrongType = placed(record(dpi, 100, 120, 400, 520), REG_SZ);
  EXPECT_FALSE(wrongType.left == 100 && wrongType.top == 120);

  // Closing stores the place with the resolution in the first field.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Brightfold\\Tessivo", 0, KEY_READ, &key), ERROR_SUCCESS);
  // The buffer is larger than the record, so a longer value would show up in size.
  BYTE stored[64] = {};
  DWORD size = sizeof stored;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "BRANCHWIZARD", nullptr, &type, stored, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  // The value was last written by the test as REG_SZ, so finding REG_BINARY shows that the wizard
  // replaced it on closing.
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(size, 44u);
  // The first two bytes, lowest first, are enough for the resolution: 96 would be stored as 96 and
  // 0.
  EXPECT_EQ(stored[0] | (stored[1] << 8), dpi);
}

}  // namespace
