// The brainstorming dialog: the outline reader's table, the tree's
// commands, label editing, the countdown and its stored length, saving
// that can fail, and Generate Map with and without a picture to start
// from.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/BrainstormOutline.h"
#include "dialogs/CBrainstormDialog.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/AppInfo.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/CEdit.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/support/TreePaths.h"
#include "tests/view/MapGenerationSupport.h"

namespace {

using map_generation::TextOf;

// "text@parent" per item, in order.
std::vector<std::string> BrainstormParsed(const std::string& text) {
  std::vector<std::string> out;
  // A parent is an index into the returned list, with -1 for the root, so "R\n\tC\n" reads as
  // "R@-1", "C@0". The three markers are arguments of the reader, so the rows of the table must
  // spell them exactly as they are given here.
  for (const CBrainstormOutlineItem& item : ParseBrainstormOutline(
           CString(text.data(), static_cast<int>(text.size())), ">>New Map", ">>Note: ", ">>Link: "))
    out.push_back(std::string(static_cast<LPCTSTR>(item.text)) + "@" + std::to_string(item.parent));
  return out;
}

// In the row with tabs 0 1 3 2, G jumps two levels but still hangs under C, the item just above
// it, and S with two tabs then becomes G's sibling: both have parent 1. Unindented lines are
// joined with a blank for the line feed. In the row with the empty line both line feeds turn into
// blanks and the tab stays in the text. Empty input still gives one item, an empty root.
TEST(BrainstormOutlineReader, SplitsLevelsAndDropsNotesLinksAndLaterMaps) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> items;
  } cases[] = {
      {"unindented lines join one root", "One\nTwo\nThree\n", {"One Two Three@-1"}},
      {"notes and links go", "Plan\n\tGoals\n>>Note: by May\n>>Link: http://example.com\n\t\tBudget\r\n",
       {"Plan@-1", "Goals@0", "Budget@1"}},
      {"an empty line before an indented one joins", "Root\n\n\tChild", {"Root  \tChild@-1"}},
      {"only the first map", "A\n\tB\n>>New Map\nC\n\tD\n", {"A@-1", "B@0"}},
      {"tabs 0 1 3 2", "R\n\tC\n\t\t\tG\n\t\tS\n", {"R@-1", "C@0", "G@1", "S@1"}},
      {"back up a level", "R\n\tA\n\t\tB\n\tC\n", {"R@-1", "A@0", "B@1", "C@0"}},
      {"only line feeds", "\n\n\n", {"@-1"}},
      {"a line feed and blanks at the end", "R\n\t", {"R@-1", "@0"}},
      {"empty", "", {"@-1"}},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so the row's name is printed to tell which one
  // failed.
  for (const Case& c : cases) EXPECT_EQ(BrainstormParsed(c.text), c.items) << c.name;
}

// Sets up the process-wide state the dialog reads: resource tables, a registry store of its own
// and a module folder. The members are built before the constructor's body and destroyed after the
// destructor's body, so the store and the folder exist for as long as the globals refer to them.
class BrainstormDialogTest : public ::testing::Test {
 protected:
  BrainstormDialogTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    // The call hands back the store that was in place, which the destructor needs to restore it.
    m_previousStore = AfxSetRegistryStore(&m_store);
    AfxSetModuleFolderForTesting(m_folder.path.c_str());
    // The picture set's folder starts empty. The Generate Map test relies on that for its first
    // half and copies a picture in for the second.
    std::filesystem::create_directory(m_folder.File("ZuduDaze"));
  }
  ~BrainstormDialogTest() override {
    // Undone in the reverse order of the constructor, while m_store and m_folder are still alive.
    AfxSetModuleFolderForTesting(nullptr);
    AfxSetRegistryStore(m_previousStore);
    AfxSetResourceTables(nullptr);
  }

  using Turn = std::function<INT_PTR(CBrainstormDialog&)>;
  // DoModal does not return until the dialog has ended, so whatever needs the open dialog has to
  // happen inside a turn, and the turns are queued beforehand. A turn's return value is the answer
  // given to the modal prompt, such as IDOK or IDCANCEL.
  INT_PTR Run(CBrainstormDialog& dialog, const std::vector<Turn>& turns) {
    for (const Turn& turn : turns)
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&dialog, turn](HWND, const CString&) { return turn(dialog); });
    return dialog.DoModal();
  }
  // Types text as the label of a new item under the selected one.
  static HTREEITEM Add(CBrainstormDialog& dialog, bool sub, const char* text) {
    // With sub set the item goes below the selected one. Otherwise it goes beside it, except at
    // the root, which has no siblings and takes a child instead.
    if (sub) {
      dialog.OnAddSubtopic();
    } else {
      dialog.OnAddTopic();
    }
    CTreeCtrl& tree = dialog.GetTree();
    // The command has already selected the new item, so its handle is taken here and returned;
    // callers use it to select the item again later.
    const HTREEITEM item = tree.GetSelectedItem();
    PumpMessages();  // the new item's editor opens
    // The edit control exists only while a label is being edited. If no editor opened, the item
    // keeps the label it was made with.
    if (CEdit* edit = tree.GetEditControl()) {
      edit->SetWindowText(text);
      // FALSE means the edit is not cancelled, so the typed text goes through the dialog's own
      // label handling.
      tree.EndEditLabelNow(FALSE);
    }
    return item;
  }
  // The tree as "text(children...)".
  static std::string Shape(CTreeCtrl& tree, HTREEITEM item) {
    // Works depth first: the item's text, then its children in brackets with one blank between
    // siblings. A root with A and B, where B holds B1, gives "Main Idea(A B(B1))".
    std::string out = static_cast<LPCTSTR>(tree.GetItemText(item));
    HTREEITEM child = tree.GetChildItem(item);
    // A leaf returns here without brackets, which keeps it distinct from an item that has
    // children.
    if (child == nullptr) return out;
    out += "(";
    for (; child != nullptr; child = tree.GetNextSiblingItem(child)) {
      out += Shape(tree, child);
      if (tree.GetNextSiblingItem(child) != nullptr) out += " ";
    }
    return out + ")";
  }
  static std::string Shape(CBrainstormDialog& dialog) { return Shape(dialog.GetTree(), dialog.GetTree().GetRootItem()); }
  static std::string Fields(CBrainstormDialog& dialog) {
    std::string out;
    // Hours, minutes and seconds are joined by blanks, so nine minutes reads "00 09 00".
    for (int id : {IDC_BRAIN_HOURS, IDC_BRAIN_MINUTES, IDC_BRAIN_SECONDS}) {
      char text[16] = {};
      ::GetWindowText(::GetDlgItem(dialog.m_hWnd, id), text, static_cast<int>(sizeof text));
      out += std::string(out.empty() ? "" : " ") + text;
    }
    return out;
  }
  void AnswerSaveAs(const std::string& path) {
    // The path is captured by value because the answer runs later, when the file dialog opens.
    // Call this before the save that asks for a name.
    m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [path](HWND dialog, const CString&) -> INT_PTR {
      ::SetDlgItemText(dialog, kFileDialogNameField, path.c_str());
      return IDOK;
    });
  }
  // Closes without saving when asked.
  static INT_PTR CloseUnsaved(CBrainstormDialog&) { return IDCANCEL; }

  UiTestDriver m_driver;
  CWinApp m_app;
  CRegistryStore m_store;
  CRegistryStore* m_previousStore = nullptr;
  docfakes::TemporaryFolder m_folder;
  branch_masters::BranchMasters m_masters;
};

TEST_F(BrainstormDialogTest, TopicsAreAddedMovedAndRemovedButTheRootStays) {
  CBrainstormDialog dialog(nullptr, nullptr);
  std::vector<std::string> shapes;
  // The answer has to be waiting before the message box opens, and the box comes up while DoModal
  // is still running.
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [](HWND, const CString&) { return IDNO; });
  Run(dialog, {[&](CBrainstormDialog& d) {
    CTreeCtrl& tree = d.GetTree();
    const HTREEITEM root = tree.GetRootItem();
    EXPECT_EQ(Shape(d), "Main Idea");
    tree.SelectItem(root);
    Add(d, false, "A");  // Enter on the root adds a subtopic
    const HTREEITEM b = Add(d, false, "B");
    Add(d, true, "B1");
    // After B1 was added it is the selected item, so without this the next topic would land inside
    // B.
    tree.SelectItem(b);
    PumpMessages();
    Add(d, false, "");  // an emptied label becomes eight blanks
    shapes.push_back(Shape(d));
    // The blank topic is selected at this point. The moves act on the selection, which follows the
    // moved item, so B is selected once and then goes up, right and left.
    tree.SelectItem(b);
    d.OnMoveUp();
    shapes.push_back(Shape(d));
    d.OnMoveRight();  // first child: into the front of its next sibling
    shapes.push_back(Shape(d));
    // Moving left takes B out of A and puts it directly behind its old parent, which restores the
    // order A, B.
    d.OnMoveLeft();
    shapes.push_back(Shape(d));
    tree.SelectItem(tree.GetRootItem());
    // None of the five commands may change anything while the root is selected, so the shape
    // recorded next equals the one before it.
    for (auto command : {&CBrainstormDialog::OnRemoveTopic, &CBrainstormDialog::OnMoveLeft, &CBrainstormDialog::OnMoveRight,
                         &CBrainstormDialog::OnMoveUp, &CBrainstormDialog::OnMoveDown})
      (d.*command)();
    shapes.push_back(Shape(d));
    // The root's first child is A by now, so removing it leaves B with its child B1 and the blank
    // topic.
    tree.SelectItem(tree.GetChildItem(tree.GetRootItem()));
    d.OnRemoveTopic();
    shapes.push_back(Shape(d));
    return static_cast<INT_PTR>(IDCANCEL);
  }});
  // The nine blanks before a closing bracket are one separator and the eight blanks of the emptied
  // label.
  EXPECT_EQ(shapes, (std::vector<std::string>{"Main Idea(A B(B1)         )", "Main Idea(B(B1) A         )",
                                              "Main Idea(A(B(B1))         )", "Main Idea(A B(B1)         )",
                                              "Main Idea(A B(B1)         )", "Main Idea(B(B1)         )"}));
}

TEST_F(BrainstormDialogTest, TheCountdownStoresItsLengthAndAlarmsAtZero) {
  auto first = std::make_unique<CBrainstormDialog>(nullptr, nullptr);
  std::string shownAtStart;
  Run(*first, {[&](CBrainstormDialog& d) {
    shownAtStart = Fields(d);
    ::SetWindowText(::GetDlgItem(d.m_hWnd, IDC_BRAIN_HOURS), "01");
    ::SetWindowText(::GetDlgItem(d.m_hWnd, IDC_BRAIN_MINUTES), "30");
    ::SetWindowText(::GetDlgItem(d.m_hWnd, IDC_BRAIN_SECONDS), "00");
    // The first press starts the countdown from the fields: 1 * 3600 + 30 * 60 = 5400 seconds. The
    // second press stops it again.
    d.OnTimerButton();
    EXPECT_TRUE(d.IsTimerRunning());
    d.OnTimerButton();
    return static_cast<INT_PTR>(IDCANCEL);
  }});
  // The fixture's registry store is still empty when this dialog opens, so it shows the default:
  // 540 / 60 = 9 minutes.
  EXPECT_EQ(shownAtStart, "00 09 00") << "540 seconds by default";
  // A second dialog object shares nothing with the first but the registry store, so the length it
  // shows must have come from there.
  CBrainstormDialog second(nullptr, nullptr);
  std::string shownAgain;
  bool alarmed = false;
  bool stoppedByAlarm = false;
  Run(second, {[&](CBrainstormDialog& d) {
    shownAgain = Fields(d);
    // The minutes are left blank and the other two fields are zero. A blank field counts as zero,
    // which makes the whole length zero and brings the alarm without a long wait.
    for (int id : {IDC_BRAIN_HOURS, IDC_BRAIN_MINUTES, IDC_BRAIN_SECONDS})
      ::SetWindowText(::GetDlgItem(d.m_hWnd, id), id == IDC_BRAIN_MINUTES ? "" : "00");
    // Queued before the button is pressed, so the box finds its answer whether the alarm comes
    // with the press or with a later tick.
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&alarmed](HWND, const CString& text) {
      alarmed = text == "Time is up!";
      return IDOK;
    });
    d.OnTimerButton();
    m_driver.Advance(500);
    stoppedByAlarm = !d.IsTimerRunning();
    return static_cast<INT_PTR>(IDCANCEL);
  }});
  EXPECT_EQ(shownAgain, "01 30 00") << "5400 was stored";
  EXPECT_TRUE(alarmed);
  EXPECT_TRUE(stoppedByAlarm);
}

TEST_F(BrainstormDialogTest, AStoredTimeOfTheWrongShapeCountsAsTheDefault) {
  // One value has two bytes and the other six, and neither length is accepted. The lengths are
  // given explicitly because the second value contains zero bytes, at which a plain literal would
  // end.
  for (const std::string& stored : {std::string("\x10\x0e", 2), std::string("\x10\x0e\0\0\0\0", 6)}) {
    HKEY key = nullptr;
    // RegCreateKeyEx opens the key if it is already there, so the second round of the loop writes
    // over the first round's value.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Brightfold\\Plexar\\Tessivo", 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "BRAINSTORMTIME", 0, REG_BINARY, reinterpret_cast<const BYTE*>(stored.data()),
                  static_cast<DWORD>(stored.size()));
    RegCloseKey(key);
    EXPECT_EQ(ReadBrainstormTime(), 540u) << stored.size();
  }
  // A proper write after the malformed values replaces them, and reading gives the new length and
  // no longer the default.
  WriteBrainstormTime(3600);
  EXPECT_EQ(ReadBrainstormTime(), 3600u);
}

TEST_F(BrainstormDialogTest, SavedOutlinesReadBackAndAFailedSaveStaysUnsaved) {
  const std::string path = m_folder.File("ideas.txt");
  CBrainstormDialog dialog(nullptr, nullptr);
  std::string caption;
  std::string shapeAfterRead;
  // Both flags start at the opposite of what is expected, so a turn that did not run cannot pass.
  bool savedAfterFailure = true;
  bool questionAfterFailure = false;
  Run(dialog, {[&](CBrainstormDialog& d) {
                 CTreeCtrl& tree = d.GetTree();
                 tree.SelectItem(tree.GetRootItem());
                 // The new item becomes the selected one, so Step goes under Plan and the file
                 // gets two levels of indentation.
                 Add(d, true, "Plan");
                 Add(d, true, "Step");
                 m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [](HWND, const CString&) { return IDCANCEL; });
                 EXPECT_FALSE(d.WriteOutline()) << "a cancelled Save As writes nothing";
                 // A cancelled Save As leaves the outline without a file name, which is why the
                 // next save asks for one and needs an answer queued.
                 EXPECT_TRUE(d.GetFileName().IsEmpty());
                 AnswerSaveAs(path);
                 EXPECT_TRUE(d.WriteOutline());
                 char text[128] = {};
                 ::GetWindowText(d.m_hWnd, text, static_cast<int>(sizeof text));
                 caption = text;
                 // One line per topic, one tab per level below the root, and a carriage return
                 // with each line feed.
                 EXPECT_EQ(docfakes::TemporaryFolder::Read(path), "Main Idea\r\n\tPlan\r\n\t\tStep\r\n");
                 // The folder turns read-only: the next save fails.
                 Add(d, false, "More");
                 ::chmod(m_folder.path.c_str(), 0500);
                 ::chmod(path.c_str(), 0400);
                 // The outline has a name by now, so this save opens no file dialog. The box
                 // answered here is the one about the failure.
                 m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [](HWND, const CString&) { return IDOK; });
                 // Neither the folder nor the file can be written at this moment. The permissions
                 // are put back straight afterwards so that the file can be read again and the
                 // temporary folder cleared.
                 EXPECT_FALSE(d.WriteOutline());
                 ::chmod(m_folder.path.c_str(), 0700);
                 ::chmod(path.c_str(), 0600);
                 savedAfterFailure = d.IsSaved() != FALSE;
                 // The failed save must leave the earlier contents whole, without More and without
                 // a cut-off file.
                 EXPECT_EQ(docfakes::TemporaryFolder::Read(path), "Main Idea\r\n\tPlan\r\n\t\tStep\r\n");
                 // Close asks again; Cancel keeps the dialog open.
                 m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString&) {
                   questionAfterFailure = true;
                   return IDCANCEL;
                 });
                 d.SendMessage(WM_COMMAND, IDCANCEL, 0);
                 EXPECT_TRUE(d.ContinueModal());
                 // Reading replaces the edited tree with the file's, so More, which was not saved,
                 // disappears from the shape.
                 EXPECT_TRUE(d.ReadOutline(CString(path.c_str())));
                 shapeAfterRead = Shape(d);
                 return static_cast<INT_PTR>(IDCANCEL);
               }});
  EXPECT_EQ(caption, "Brainstorming - [ideas.txt]");
  EXPECT_FALSE(savedAfterFailure);
  EXPECT_TRUE(questionAfterFailure);
  EXPECT_EQ(shapeAfterRead, "Main Idea(Plan(Step))");
}

TEST_F(BrainstormDialogTest, ATooLargeOutlineIsRefused) {
  const std::string path = m_folder.File("huge.txt");
  // The comma expression writes a one-byte file first and then passes the path on to resize_file,
  // which needs an existing file. One byte above the limit is the smallest size that must be
  // refused.
  std::filesystem::resize_file((docfakes::TemporaryFolder::Write(path, "x"), path), kBrainstormOutlineLimit + 1);
  CBrainstormDialog dialog(nullptr, nullptr);
  BOOL read = TRUE;
  std::string shape;
  Run(dialog, {[&](CBrainstormDialog& d) {
    // The refusal is reported in a message box, which must be answered before ReadOutline can
    // return.
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [](HWND, const CString&) { return IDOK; });
    read = d.ReadOutline(CString(path.c_str()));
    shape = Shape(d);
    return static_cast<INT_PTR>(IDCANCEL);
  }});
  EXPECT_FALSE(read);
  EXPECT_EQ(shape, "Main Idea");
}

TEST_F(BrainstormDialogTest, GenerateMapStartsFromThePictureSetOrSaysThereIsNone) {
  // Topics are cloned from the branch masters, so the test stops here if these could not be
  // loaded.
  ASSERT_TRUE(m_masters.Loaded());
  // Neither a central theme nor a picture set: a message, and the dialog
  // stays open with nothing made.
  CBrainstormDialog without(nullptr, nullptr);
  CString message;
  bool stillOpen = false;
  Run(without, {[&](CBrainstormDialog& d) {
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&message](HWND, const CString& text) {
      message = text;
      return IDOK;
    });
    // The command is sent from inside the turn, not returned from it, because the turn still has
    // to check that the dialog stayed open.
    d.SendMessage(WM_COMMAND, IDOK, 0);
    stillOpen = d.ContinueModal() != FALSE;
    return static_cast<INT_PTR>(IDCANCEL);
  }});
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(std::string(message), "There is no Central Image in this document.");
  EXPECT_EQ(without.DetachTopicTree(), nullptr);

  // From here on the picture set holds one picture, and the same OK that failed above can make a
  // map.
  std::filesystem::copy_file(treepaths::BranchesFolder() + "/0.pxl", m_folder.File("ZuduDaze") + "/0.pxl");
  // Declared before the dialog, which gets a plain pointer to it, so that the document is
  // destroyed after the dialog.
  auto document = std::make_unique<CPlexarDoc>();
  CBrainstormDialog dialog(nullptr, document.get());
  const INT_PTR result = Run(dialog, {[&](CBrainstormDialog& d) {
    CTreeCtrl& tree = d.GetTree();
    tree.SelectItem(tree.GetRootItem());
    Add(d, true, "Goals");
    Add(d, true, "www.example.com");
    return static_cast<INT_PTR>(IDOK);
  }});
  ASSERT_EQ(result, IDOK);
  // Detaching passes the tree to the caller, who has to delete it. The topics it points to are
  // separate objects and are deleted by hand at the end.
  std::unique_ptr<CTopicTree> tree(dialog.DetachTopicTree());
  ASSERT_NE(tree, nullptr);
  auto* root = static_cast<CMapObject*>(tree->GetRoot()->GetPayload());
  EXPECT_EQ(TextOf(root), "Main Idea");
  ASSERT_EQ(tree->GetRoot()->GetSize(), 1);
  CTopicTreeNode* goals = tree->GetRoot()->GetChild(0);
  auto* goalsTopic = static_cast<CMapObject*>(goals->GetPayload());
  EXPECT_EQ(TextOf(goalsTopic), "Goals");
  ASSERT_EQ(goals->GetSize(), 1);
  auto* address = static_cast<CMapObject*>(goals->GetChild(0)->GetPayload());
  // A label with the form of a web address becomes a topic with a hyperlink and a double-click
  // action, although nothing but the label was typed.
  ASSERT_NE(address->GetHyperlink(), nullptr);
  EXPECT_EQ(address->GetDblClickAction(), 5);
  // The nodes hold plain pointers to the topics, so the test deletes all three of them itself. The
  // tree goes afterwards, when the test's scope ends.
  delete address;
  delete goalsTopic;
  delete root;
}

}  // namespace
