// Sort Branches over a document (the dialog, the themes of the active view,
// one progress window per theme, one undo step that also puts the child
// order back) and the automatic numbering of every page's topics.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/CSortOptions.h"
#include "mapstructure/IMapCommandHost.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CShapeObject.h"
#include "tests/document/DocumentFakes.h"

namespace {

using Texts = std::vector<std::string>;

// A topic group whose plain text a test sets; its first member is its
// body, which takes the number mark.
class TextTopic : public CGroupObject {
 public:
  // Answers from the field, so the sort and the checks read exactly what the test set, without any
  // text object among the members.
  CString GetText() override { return text; }
  CString text;
};

// The document's active map view is the one the test names.
class ViewedDocument : public CPlexarDoc {
 public:
  // Null until a test sets it, which is how a test gets a document without a map view.
  IDocMapView* GetActiveMapView() const override { return activeView; }
  IDocMapView* activeView = nullptr;
};

// The Branches library holds only the "AutoNumber" master, when a test
// gives one.
struct NumberMasterLibrary : IBuiltInLibraries {
  // Installs itself and keeps the library set before, which the destructor puts back. Objects of
  // this kind must therefore end in the reverse order of their creation.
  NumberMasterLibrary() : previous(SetBuiltInLibraries(this)) {}
  ~NumberMasterLibrary() override { SetBuiltInLibraries(previous); }
  // With numberMaster null even the right name finds nothing, which is how a test takes the master
  // away. The pointer is borrowed and not freed here.
  CMapObject* FindBranchTemplate(const char* name) override {
    return std::string(name) == "AutoNumber" ? numberMaster : nullptr;
  }
  CShapeLibrary* GetBranchesLibrary() override { return nullptr; }
  const CFontMap* GetBranchesLibraryFonts() override { return nullptr; }
  CShapeLibrary* GetCodesLibrary() override { return nullptr; }
  const CFontMap* GetCodesLibraryFonts() override { return nullptr; }
  CMapObject* GetSymbolTemplate(int) override { return nullptr; }
  int LoadBuiltInLibraries() override { return 1; }
  void FreeBuiltInLibraries() override {}
  IBuiltInLibraries* previous;
  CMapObject* numberMaster = nullptr;
};

// The map commands' side: a scripted dialog that records what it showed.
struct ScriptedHost : IMapCommandHost {
  // Active from construction to destruction, so a test needs only a local variable to have a host
  // during its calls.
  ScriptedHost() : previous(SetMapCommandHost(this)) {}
  ~ScriptedHost() override { SetMapCommandHost(previous); }
  void EndActiveTextEdit(CPlexarDoc*) override { calls.push_back("end edit"); }
  // The options are recorded before the choice overwrites them, so shown holds what the dialog
  // opened with. Any answer other than accepted leaves the caller's options as they were.
  SortDialogResult RunSortBranchesDialog(CSortOptions& options) override {
    calls.push_back("dialog");
    shown.push_back(options);
    if (answer == SortDialogAccepted) options = choice;
    return answer;
  }
  CMapObject* GetActiveOutlineRoot(CPlexarDoc*) override { return outlineRoot; }
  IMapCommandHost* previous;
  std::vector<std::string> calls;
  std::vector<CSortOptions> shown;
  SortDialogResult answer = SortDialogAccepted;
  // The first value is the method and the last is allLevels. Method 1 sorts A to Z and method 2
  // the other way round.
  CSortOptions choice{1, 0, 0};
  CMapObject* outlineRoot = nullptr;
};

// The program-wide options as a test found them come back afterwards.
struct KeptSortOptions {
  // Copies the options on entry and writes them back through the reference on exit, so a choice
  // made in one test cannot change what the next one starts with.
  KeptSortOptions() : kept(GetSortOptions()) {}
  ~KeptSortOptions() { GetSortOptions() = kept; }
  CSortOptions kept;
};

// A document of pages whose roots draw through one context, with a
// controller of its own; topics hang on the right of their parents, so
// that a topic's place among its siblings is its y.
struct NumberedMap {
  // The operations are built from the document pointer, so document has to be declared before ops:
  // members are initialized in the order of declaration.
  explicit NumberedMap(int pageCount = 1) : document(std::make_unique<ViewedDocument>()), ops(document.get()) {
    // MFC deletes a document with this flag set when its last view goes. Here the unique_ptr owns
    // it, so the flag is cleared to prevent a second delete.
    document->m_bAutoDelete = FALSE;
    document->SetMapOperations(&ops);
    CDrawing& drawing = document->m_Drawing;
    docfakes::ReplacePages(drawing, context, pageCount);
    view.context = &context;
  }
  // ops is declared after document and so destroyed before it. Without this reset the document
  // would still hold a pointer to it while being destroyed itself.
  ~NumberedMap() { document->SetMapOperations(nullptr); }

  CMapObject* Root(int page = 0) { return document->m_Drawing.GetPage(page)->GetRootGroup(); }
  TextTopic* AddTheme(int page = 0) {
    TextTopic* theme = docfakes::AddMember(Root(page), new TextTopic);
    theme->SetPageContext(&context);
    // Type 1 makes the topic a central theme; AddTopic tests for it to choose the type of what
    // hangs below.
    theme->SetElementType(1);
    return theme;
  }
  TextTopic* AddTopic(CMapObject* parent, const char* text, double y) {
    // A topic becomes a member of the group that owns its parent, not of the parent. Only AddChild
    // further down makes the tree link.
    TextTopic* topic = docfakes::AddMember(parent->GetOwningGroup(), new TextTopic);
    topic->SetPageContext(&context);
    // Type 3 is for topics directly under a theme, type 2 for all deeper ones.
    topic->SetElementType(parent->GetElementType() == 1 ? 3 : 2);
    topic->text = text;
    docfakes::AddMember(topic)->SetPageContext(&context);
    // The position is written to row 1, so two rows are needed before that index exists.
    for (int i = 0; i < 2; ++i) topic->AddControlRow(new CControlRow);
    topic->GetControlRow(1)->X.SetDouble(100);
    topic->GetControlRow(1)->Y.SetDouble(y);
    // Siblings are linked in the order of the calls, whatever their y. Tests use this to make link
    // order and place differ.
    parent->AddChild(topic, false, nullptr);
    return topic;
  }
  // The text of a topic's number mark; "-" without one.
  static std::string Number(CMapObject* topic) {
    // Type 18 is the number mark. The dash keeps a missing mark apart from a mark whose text is
    // empty.
    CMapObject* mark = topic->FindMemberByElementType(18);
    return mark != nullptr ? std::string(static_cast<const char*>(mark->GetText())) : "-";
  }
  // Reads the link order and ignores the places, so it shows whether a sort or an undo really
  // relinked the children.
  static Texts Children(CMapObject* topic) {
    Texts texts;
    for (int i = 0; i < topic->m_Children.GetSize(); ++i)
      texts.emplace_back(static_cast<const char*>(topic->m_Children[i]->GetText()));
    return texts;
  }
  CUndoList& Undo() { return *document->m_Drawing.GetUndoList(); }
  // The codes of the step Undo would take next, newest first.
  std::vector<int> LastStepCodes() {
    std::vector<int> codes;
    // The list position is the index of the step to undo next. With no step there the result is an
    // empty list, so callers need no check of their own.
    const CUndoStep* step = Undo().GetAt(Undo().GetPosition());
    for (INT_PTR i = 0; step != nullptr && i < step->GetSize(); ++i) codes.push_back(step->GetAt(i)->GetCode());
    return codes;
  }
  // The number marks a topic's body holds.
  static int MarkCount(CMapObject* topic) {
    // Looks only at direct members of the body and gives 0 when there is no body. Unlike Number,
    // it shows a second mark added beside the first.
    int count = 0;
    CMapObject* body = topic->GetTopicBody();
    for (int i = 0; body != nullptr && i < body->GetMemberCount(); ++i)
      count += body->GetMember(i)->GetElementType() == 18 ? 1 : 0;
    return count;
  }

  docfakes::ScriptedPrompt prompt;
  // Declared before document so that it outlives the pages that draw through it.
  CPageContext context;
  std::unique_ptr<ViewedDocument> document;
  CMapOperations ops;
  docfakes::RecordingMapView view;
};

// ---- Sort Branches ----

TEST(SortBranches, SortsEveryThemeOfTheViewsPageAsOneStepWithAProgressWindowEach) {
  KeptSortOptions kept;
  // Starts from default options, whatever ran before, because the check on the first dialog's
  // method depends on it.
  GetSortOptions() = CSortOptions{};
  NumberedMap map;
  map.document->activeView = &map.view;
  ScriptedHost host;
  host.choice = CSortOptions{2, 0, 1};
  docfakes::RecordingProgress progress;
  TextTopic* first = map.AddTheme();
  // All three share one y, so the expected c, b, a can come only from the texts.
  for (const char* text : {"a", "c", "b"}) map.AddTopic(first, text, 10);
  TextTopic* second = map.AddTheme();
  TextTopic* x = map.AddTopic(second, "x", 20);
  map.AddTopic(second, "y", 10);
  // A third level under x, linked p, q. It turns to q, p only if the accepted allLevels of 1 is
  // honoured.
  map.AddTopic(x, "p", 10);
  map.AddTopic(x, "q", 20);

  EXPECT_EQ(1, map.ops.SortBranches());
  EXPECT_EQ((Texts{"end edit", "dialog"}), host.calls) << "the text edit ends before the dialog shows";
  ASSERT_EQ(1u, host.shown.size());
  EXPECT_EQ(1, host.shown[0].method) << "the first dialog opens with A to Z chosen";
  EXPECT_EQ(0, host.shown[0].allLevels);
  EXPECT_EQ(2, GetSortOptions().method) << "the choice is kept for the next time";
  EXPECT_EQ(1, GetSortOptions().allLevels);

  EXPECT_EQ((Texts{"c", "b", "a"}), NumberedMap::Children(first));
  EXPECT_EQ((Texts{"y", "x"}), NumberedMap::Children(second));
  EXPECT_EQ((Texts{"q", "p"}), NumberedMap::Children(x)) << "all levels";
  ASSERT_EQ(2u, progress.windows.size());
  // The range grows with the theme: three topics give 7 here, and the four topics of the second
  // theme give 9.
  EXPECT_EQ(7, progress.windows[0]->upper);
  EXPECT_EQ(9, progress.windows[1]->upper);
  for (const auto& window : progress.windows) {
    EXPECT_EQ(0, window->lower);
    EXPECT_EQ("Sort Branches...", window->text);
    EXPECT_FALSE(window->open) << "closed once its theme is laid out";
  }
  EXPECT_EQ(1, map.Undo().GetSize()) << "one step";
  EXPECT_STREQ("&Undo Sort Branches\tCtrl+Z", map.Undo().GetUndoText());
  // The operation has ended and must not keep the page context it worked with.
  EXPECT_EQ(nullptr, map.ops.GetPageContext());

  // The next time the dialog shows the previous choice.
  host.answer = IMapCommandHost::SortDialogCancelled;
  // A cancelled dialog gives 0, but it was still shown, so its opening options can be checked
  // against the choice accepted before.
  EXPECT_EQ(0, map.ops.SortBranches());
  ASSERT_EQ(2u, host.shown.size());
  EXPECT_EQ(2, host.shown[1].method);
  EXPECT_EQ(1, host.shown[1].allLevels);
}

TEST(SortBranches, UndoPutsTheChildOrderBackAndRedoSortsAgain) {
  KeptSortOptions kept;
  NumberedMap map;
  map.document->activeView = &map.view;
  ScriptedHost host;
  host.choice = CSortOptions{1, 0, 1};
  TextTopic* theme = map.AddTheme();
  // Linked c, a, b; placed a, c, b from the top.
  TextTopic* c = map.AddTopic(theme, "c", 20);
  map.AddTopic(theme, "a", 10);
  map.AddTopic(theme, "b", 30);
  map.AddTopic(c, "z", 10);
  map.AddTopic(c, "y", 20);

  ASSERT_EQ(1, map.ops.SortBranches());
  ASSERT_EQ((Texts{"a", "b", "c"}), NumberedMap::Children(theme));
  ASSERT_EQ((Texts{"y", "z"}), NumberedMap::Children(c));
  // The second round shows that a redo leaves a state that can be undone again with the same
  // result.
  for (int round = 0; round < 2; ++round) {
    map.document->Undo();
    // The link order before the sort, not the order of the places: a, c, b here would mean that
    // undo had rebuilt it from the y values.
    EXPECT_EQ((Texts{"c", "a", "b"}), NumberedMap::Children(theme)) << round;
    EXPECT_EQ((Texts{"z", "y"}), NumberedMap::Children(c)) << round;
    map.document->Redo();
    EXPECT_EQ((Texts{"a", "b", "c"}), NumberedMap::Children(theme)) << round;
    EXPECT_EQ((Texts{"y", "z"}), NumberedMap::Children(c)) << round;
  }
  EXPECT_TRUE(map.prompt.shown.empty());
}

TEST(SortBranches, TheOutlinesRootServesWithoutAMapView) {
  KeptSortOptions kept;
  NumberedMap map;
  ScriptedHost host;
  TextTopic* theme = map.AddTheme();
  map.AddTopic(theme, "b", 10);
  map.AddTopic(theme, "a", 20);

  EXPECT_EQ(0, map.ops.SortBranches()) << "neither a map view nor an outline";
  // The outline hands over the page's root group, not a theme; the theme below it has to be found
  // from there.
  host.outlineRoot = map.Root();
  EXPECT_EQ(1, map.ops.SortBranches());
  EXPECT_EQ((Texts{"a", "b"}), NumberedMap::Children(theme));
}

TEST(SortBranches, NothingIsBegunWithoutAChoiceOrATheme) {
  struct Case {
    const char* name;
    IMapCommandHost::SortDialogResult answer;
    bool withTheme;
    bool withHost;
    const char* message;
  };
  const Case cases[] = {
      {"cancelled", IMapCommandHost::SortDialogCancelled, true, true, nullptr},
      {"no dialog", IMapCommandHost::SortDialogNotCreated, true, true,
       "There is not enough memory to complete current operation."},
      {"no map commands", IMapCommandHost::SortDialogAccepted, true, false,
       "There is not enough memory to complete current operation."},
      {"no central theme", IMapCommandHost::SortDialogAccepted, false, true, nullptr},
  };
  for (const Case& c : cases) {
    KeptSortOptions kept;
    // Method 4 differs from the 2 the host would choose, so the check at the end can tell whether
    // the choice was stored.
    GetSortOptions() = CSortOptions{4, 0, 0};
    NumberedMap map;
    map.document->activeView = &map.view;
    // In the row without a host the accepted answer is never read, since no dialog of this test
    // can run.
    std::unique_ptr<ScriptedHost> host = c.withHost ? std::make_unique<ScriptedHost>() : nullptr;
    if (host) {
      host->answer = c.answer;
      host->choice = CSortOptions{2, 0, 1};
    }
    if (c.withTheme) {
      TextTopic* theme = map.AddTheme();
      map.AddTopic(theme, "b", 10);
      map.AddTopic(theme, "a", 20);
    } else {
      // The topic hangs on a plain member that is not made a theme, so the page has content but
      // nothing to sort.
      map.AddTopic(docfakes::AddMember(map.Root()), "a", 10);
    }
    EXPECT_EQ(0, map.ops.SortBranches()) << c.name;
    EXPECT_EQ(0, map.Undo().GetSize()) << c.name;
    // An undo step left open would take in the records of whatever the user does next, so none may
    // remain after an early return.
    EXPECT_EQ(nullptr, map.Undo().GetOpenStep()) << c.name;
    // The choice is stored as soon as the dialog is accepted, even if no theme is then found: that
    // row expects 2. The cancelled, no dialog and no host rows keep 4.
    EXPECT_EQ(c.answer == IMapCommandHost::SortDialogAccepted && c.withHost ? 2 : 4, GetSortOptions().method) << c.name;
    if (c.message != nullptr) {
      ASSERT_EQ(1u, map.prompt.shown.size()) << c.name;
      EXPECT_EQ(c.message, map.prompt.shown[0].text) << c.name;
    } else {
      EXPECT_TRUE(map.prompt.shown.empty()) << c.name;
    }
  }
}

// ---- Automatic numbering ----

struct NumberingMap : NumberedMap {
  // The master is set in the body, which runs after all members are built, so its address is that
  // of a finished object although it is declared after library.
  explicit NumberingMap(int pageCount = 1) : NumberedMap(pageCount) { library.numberMaster = &master; }
  NumberMasterLibrary library;
  CShapeObject master;
};

TEST(AutoNumbering, NumbersEveryLevelInTheOrderOfThePlacesOnEveryPage) {
  NumberingMap map(2);
  TextTopic* theme = map.AddTheme();
  // Linked before a but placed below it, so numbering by link order would give b the 1 that a must
  // get.
  TextTopic* b = map.AddTopic(theme, "b", 20);
  TextTopic* a = map.AddTopic(theme, "a", 10);
  TextTopic* b2 = map.AddTopic(b, "b2", 20);
  TextTopic* b1 = map.AddTopic(b, "b1", 10);
  std::vector<TextTopic*> deep;
  // Created from y 30 up to y 10 and inserted at the front, so deep runs from top to bottom while
  // the links run the other way. deep[0] at y 10 must become 2.2.1.
  for (int i = 3; i >= 1; --i) deep.insert(deep.begin(), map.AddTopic(b2, "d", 10.0 * i));
  TextTopic* other = map.AddTopic(map.AddTheme(1), "other", 10);
  // Numbering has to visit both pages. Starting from the second one lets the test see that the
  // current page is put back afterwards.
  map.context.SetCurrentPage(map.document->m_Drawing.GetPage(1));

  map.ops.UpdateAutoNumbering(0);
  EXPECT_EQ("1", NumberedMap::Number(a));
  EXPECT_EQ("2", NumberedMap::Number(b));
  EXPECT_EQ("2.1", NumberedMap::Number(b1));
  EXPECT_EQ("2.2", NumberedMap::Number(b2));
  EXPECT_EQ((Texts{"2.2.1", "2.2.2", "2.2.3"}),
            (Texts{NumberedMap::Number(deep[0]), NumberedMap::Number(deep[1]), NumberedMap::Number(deep[2])}));
  // Counting starts again at 1 for each theme, so the two main branches of the first page do not
  // push this one to 3.
  EXPECT_EQ("1", NumberedMap::Number(other)) << "the second page too";
  EXPECT_EQ("-", NumberedMap::Number(theme)) << "a theme has no number";
  EXPECT_TRUE(map.document->m_Drawing.IsAutoNumbering());
  EXPECT_EQ(map.document->m_Drawing.GetPage(1), map.context.GetCurrentPage()) << "the page shown before";

  // A branch between the two renumbers the one after it and its topics.
  TextTopic* between = map.AddTopic(theme, "between", 15);
  map.ops.UpdateAutoNumbering(0);
  EXPECT_EQ("1", NumberedMap::Number(a));
  EXPECT_EQ("2", NumberedMap::Number(between));
  EXPECT_EQ("3", NumberedMap::Number(b));
  EXPECT_EQ("3.2.3", NumberedMap::Number(deep[2]));
  EXPECT_EQ(1, NumberedMap::MarkCount(b2)) << "the mark is updated, not added again";
}

TEST(AutoNumbering, RecordsItsReverseOnlyWhenAskedAndOnlyWithAMaster) {
  constexpr int kRemoveNumbers = 136;
  for (bool withMaster : {true, false}) {
    NumberingMap map;
    if (!withMaster) map.library.numberMaster = nullptr;
    TextTopic* topic = map.AddTopic(map.AddTheme(), "a", 10);
    // Both passes use the same map, so with a master the second one meets a topic that already has
    // its number and must still record the reverse.
    for (int recordUndo : {0, 1}) {
      // The call runs outside an operation, so the test opens and closes the step itself to give a
      // record somewhere to go.
      map.document->BeginUndoStep();
      map.ops.UpdateAutoNumbering(recordUndo);
      map.document->EndUndoStep();
      const std::vector<int> codes = map.LastStepCodes();
      const bool recorded = std::find(codes.begin(), codes.end(), kRemoveNumbers) != codes.end();
      EXPECT_EQ(withMaster && recordUndo == 1, recorded) << withMaster << recordUndo;
    }
    // Without a master the drawing must not claim to be numbered, as no topic could get a mark.
    EXPECT_EQ(withMaster, map.document->m_Drawing.IsAutoNumbering());
    EXPECT_EQ(withMaster ? "1" : "-", NumberedMap::Number(topic));
  }
}

TEST(AutoNumbering, RemovingLeavesNoPageContextBehindAndKeepsAnOperationsOwn) {
  NumberingMap map(2);
  map.AddTheme(0);
  map.AddTheme(1);
  // Sets the flag alone. The themes have no topics, so this part is about the flag and the page
  // context, not about marks.
  map.document->m_Drawing.SetAutoNumbering(true);
  map.ops.RemoveAutoNumbering(0);
  EXPECT_EQ(nullptr, map.ops.GetPageContext());
  EXPECT_FALSE(map.document->m_Drawing.IsAutoNumbering());

  // Inside an operation the operation's context stays, so that its end
  // still puts the page shown before back.
  CMapPage* shown = map.document->m_Drawing.GetPage(1);
  // The second page is shown while the operation works on the root of the first, so the end of the
  // operation has a page to restore.
  map.context.SetCurrentPage(shown);
  CMapObject* root = map.Root(0);
  ASSERT_TRUE(map.ops.BeginOperation(&root, 1, true));
  map.ops.RemoveAutoNumbering(1);
  EXPECT_EQ(&map.context, map.ops.GetPageContext());
  map.ops.EndOperation(0, 0, 0);
  EXPECT_EQ(shown, map.context.GetCurrentPage());
  // The removal's own record is the only one in the step; any further code would fail the
  // comparison.
  EXPECT_EQ((std::vector<int>{135}), map.LastStepCodes()) << "the reverse that numbers again";
}

TEST(AutoNumbering, TheCommandsStepsTakeTheNumbersOffAndPutThemBackOnUndoAndRedo) {
  NumberingMap map;
  TextTopic* theme = map.AddTheme();
  TextTopic* a = map.AddTopic(theme, "a", 10);
  TextTopic* a1 = map.AddTopic(a, "a1", 10);
  CMapObject* root = map.Root();
  // Reads both marks anew at each call, so the checks see the state after the latest undo or redo.
  auto numbers = [&] { return Texts{NumberedMap::Number(a), NumberedMap::Number(a1)}; };
  // The Auto Numeration command, on and then off, one step each.
  for (bool on : {true, false}) {
    ASSERT_TRUE(map.ops.BeginOperation(&root, 1, true));
    if (on)
      map.ops.UpdateAutoNumbering(1);
    else
      map.ops.RemoveAutoNumbering(1);
    // Each pass closes its own operation, which makes two steps: the numbering first and the
    // removal on top of it.
    map.ops.EndOperation(1, 1, 0);
  }
  EXPECT_EQ((Texts{"-", "-"}), numbers());
  EXPECT_EQ(0, NumberedMap::MarkCount(a));
  EXPECT_EQ(2, map.Undo().GetSize());

  // The removal is the newer step, so the first undo brings the numbers back and the second takes
  // them off. Two redos then return to the starting state, and the second round can repeat the
  // same checks.
  for (int round = 0; round < 2; ++round) {
    map.document->Undo();
    EXPECT_EQ((Texts{"1", "1.1"}), numbers()) << "off undone, " << round;
    EXPECT_TRUE(map.document->m_Drawing.IsAutoNumbering());
    map.document->Undo();
    EXPECT_EQ((Texts{"-", "-"}), numbers()) << "on undone, " << round;
    EXPECT_FALSE(map.document->m_Drawing.IsAutoNumbering());
    map.document->Redo();
    EXPECT_EQ((Texts{"1", "1.1"}), numbers()) << "on redone, " << round;
    map.document->Redo();
    EXPECT_EQ((Texts{"-", "-"}), numbers()) << "off redone, " << round;
  }
  // Counts the marks in the bodies directly, adding both topics so that one check covers the main
  // branch and its sub-topic.
  EXPECT_EQ(0, NumberedMap::MarkCount(a) + NumberedMap::MarkCount(a1)) << "no mark left behind";
  EXPECT_TRUE(map.prompt.shown.empty());
}

}  // namespace
