// Undo and Redo as the document runs them: the order of a step's actions,
// the swap for their reverses, one batch edit per step, failed and throwing
// actions, the depth, the roll-back of the open step, the menu texts, and
// what owned objects become on every path.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CReferenceRegistry.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/menus/MenuApi.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"

namespace {

using namespace docfakes;

constexpr int ArrangeCode = 130;
constexpr int ReinsertCode = 47;
constexpr int RemoveCode = 48;
constexpr UINT UndoItem = 57643;
constexpr UINT RedoItem = 57644;

int g_Destroyed = 0;

// A member that counts its destructions and notes whether the page it came
// from still existed and had forgotten it by then.
class CountedMember : public CGroupObject {
 public:
  ~CountedMember() override {
    ++g_Destroyed;
    if (from == nullptr) return;
    pageAlive = CMapPage::IsLive(from);
    if (!pageAlive) return;
    const auto& changed = from->GetRegistry()->GetChangedObjects();
    stillListed = std::find(changed.begin(), changed.end(), this) != changed.end();
  }
  CMapPage* from = nullptr;
  // Written by the destructor into the test's own flags.
  static inline bool pageAlive = false;
  static inline bool stillListed = false;
};

// The document with a scripted ApplyUndoAction: code 130 sets the
// arrangement mode to its value, 47 puts its target back into its group at
// the recorded index, 48 takes it out. Values of 130 listed in failing and
// codes listed in failingCodes answer 0; the value in throwing throws a
// memory exception.
class ScriptedDoc : public CPlexarDoc {
 public:
  struct Call {
    int code;
    int value;
    BOOL notify;
    BOOL recording;
    int batchDepth;
    bool replaying;
  };

  int ApplyUndoAction(CUndoAction* action, BOOL notify) override {
    CMapPage* page = m_Drawing.GetPageCount() > 0 ? m_Drawing.GetPage(0) : nullptr;
    calls.push_back({action->GetCode(), action->GetValue(), notify, m_Drawing.GetUndoList()->IsRecording(),
                     page != nullptr ? page->GetBatchDepth() : -1, context != nullptr && context->IsReplaying()});
    if (action->GetCode() == ArrangeCode) {
      if (action->GetValue() == throwing) throw CMemoryException();
      if (std::find(failing.begin(), failing.end(), action->GetValue()) != failing.end()) return 0;
      m_Drawing.SetArrangementMode(action->GetValue());
      return 1;
    }
    if (std::find(failingCodes.begin(), failingCodes.end(), action->GetCode()) != failingCodes.end()) return 0;
    if (action->GetCode() == ReinsertCode) {
      auto* record = dynamic_cast<CReinsertUndoRecord*>(action->GetRecord());
      CMapObject* group = record->GetGroup();
      if (!group->InsertMember(record->m_Index, action->GetTarget())) return 0;
      action->GetTarget()->SetGroup(group);
      return 1;
    }
    if (action->GetCode() == RemoveCode) {
      auto* record = dynamic_cast<CGroupUndoRecord*>(action->GetRecord());
      CMapObject* group = record->GetGroup();
      for (int i = 0; i < group->GetMemberCount(); ++i)
        if (group->GetMember(i) == action->GetTarget()) return group->RemoveMember(i) ? 1 : 0;
      return 0;
    }
    return 0;
  }

  std::vector<int> Values() const {
    std::vector<int> values;
    for (const Call& call : calls) values.push_back(call.value);
    return values;
  }

  std::vector<Call> calls;
  std::vector<int> failing;
  int throwing = -1;
  std::vector<int> failingCodes;
  CPageContext* context = nullptr;
};

// A scripted document on one page, shown by a map view through a page
// context, with the program's texts in place.
class UndoRedo : public ::testing::Test {
 protected:
  UndoRedo() {
    g_Destroyed = 0;
    Open();
  }
  ~UndoRedo() override { Close(); }

  void Open() {
    document = std::make_unique<ScriptedDoc>();
    document->m_bAutoDelete = FALSE;
    page = AddPage(document->m_Drawing, "P");
    root = page->GetRootGroup();
    context.SetDrawing(&document->m_Drawing);
    context.SetCurrentPage(page);
    document->context = &context;
    view.shown = root;
    view.context = &context;
    document->AddView(&view);
  }
  void Close() {
    if (document == nullptr) return;
    document->RemoveView(&view);
    document.reset();
  }

  CUndoList& List() { return *document->m_Drawing.GetUndoList(); }
  int Mode() const { return document->m_Drawing.GetArrangementMode(); }

  // A command that moves the arrangement mode through the values, one
  // recorded change each, in one step.
  void Arrange(std::initializer_list<int> values) {
    document->BeginUndoStep();
    for (int value : values) {
      document->AddUndoAction(std::make_unique<CUndoAction>(ArrangeCode, nullptr, Mode()));
      document->m_Drawing.SetArrangementMode(value);
    }
    document->EndUndoStep();
  }

  // A new counted member of the root, known to the page's batch as a
  // changed object.
  CountedMember* NewMember() {
    auto* member = AddMember(root, new CountedMember);
    member->from = page;
    member->SetPageContext(&context);
    page->AddChangedObject(member);
    return member;
  }

  // A command that deletes a new member: the step's action owns it.
  CountedMember* DeleteNewMember() {
    CountedMember* member = NewMember();
    document->BeginUndoStep();
    auto record = std::make_unique<CReinsertUndoRecord>();
    record->m_GroupHandle = root->GetHandle();
    record->m_Index = root->GetMemberCount() - 1;
    root->RemoveMember(record->m_Index);
    document->AddUndoAction(std::make_unique<CUndoAction>(ReinsertCode, member, std::move(record)));
    document->EndUndoStep();
    return member;
  }

  // A command that adds a new member: the model owns it.
  CountedMember* AddNewMember() {
    document->BeginUndoStep();
    CountedMember* member = NewMember();
    auto record = std::make_unique<CGroupUndoRecord>();
    record->m_GroupHandle = root->GetHandle();
    document->AddUndoAction(std::make_unique<CUndoAction>(RemoveCode, member, std::move(record)));
    document->EndUndoStep();
    return member;
  }

  bool InRoot(const CMapObject* object) const {
    for (int i = 0; i < root->GetMemberCount(); ++i)
      if (root->GetMember(i) == object) return true;
    return false;
  }

  ScriptedPrompt prompt;
  CPageContext context;
  RecordingMapView view;
  std::unique_ptr<ScriptedDoc> document;
  CMapPage* page = nullptr;
  CMapObject* root = nullptr;
};

TEST_F(UndoRedo, UndoReplaysNewestFirstInOneBatchAndRedoReplaysTheReversesOldestFirst) {
  Arrange({1, 2});
  document->SetModifiedFlag(FALSE);

  document->Undo();
  EXPECT_EQ(Mode(), 0);
  EXPECT_EQ(document->Values(), (std::vector<int>{1, 0}));
  for (const auto& call : document->calls) {
    EXPECT_TRUE(call.notify);
    EXPECT_FALSE(call.recording);
    EXPECT_EQ(call.batchDepth, 1);
    EXPECT_TRUE(call.replaying);
  }
  EXPECT_EQ(page->GetBatchDepth(), 0);
  EXPECT_FALSE(context.IsReplaying());
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(view.clearCodes, (std::vector<int>{-1}));
  EXPECT_EQ(view.scrollBarUpdates, 1);
  // The step now performs the changes again, the oldest first.
  const CUndoStep* step = List().GetAt(0);
  ASSERT_EQ(step->GetSize(), 2);
  EXPECT_EQ(step->GetAt(0)->GetValue(), 1);
  EXPECT_EQ(step->GetAt(1)->GetValue(), 2);
  EXPECT_EQ(List().GetPosition(), -1);
  EXPECT_STREQ(List().GetUndoText(), "Can't Undo");
  EXPECT_STREQ(List().GetRedoText(), "&Redo Arrange Map\tCtrl+Y");

  document->calls.clear();
  document->Redo();
  EXPECT_EQ(Mode(), 2);
  EXPECT_EQ(document->Values(), (std::vector<int>{1, 2}));
  EXPECT_EQ(List().GetPosition(), 0);

  // And back again: the step is the original one once more.
  document->calls.clear();
  document->Undo();
  EXPECT_EQ(document->Values(), (std::vector<int>{1, 0}));
  EXPECT_EQ(Mode(), 0);
}

TEST_F(UndoRedo, WithoutAStepUndoAndRedoDoNothing) {
  document->Undo();
  document->Redo();
  Arrange({4});
  document->Redo();
  EXPECT_TRUE(document->calls.empty());
  EXPECT_TRUE(view.clearCodes.empty());
  EXPECT_EQ(page->GetBatchDepth(), 0);
}

TEST_F(UndoRedo, AFailingActionIsDroppedAndTheRestOfTheStepStillReplays) {
  // Recorded newest first: 130(7), 130(1), 130(0); the middle one fails.
  Arrange({1, 7, 2});
  document->failing = {1};
  document->Undo();
  EXPECT_EQ(document->Values(), (std::vector<int>{7, 1, 0}));
  EXPECT_EQ(Mode(), 0);
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].text, "Part of this step could not be undone.");
  // Only the changes that happened are performed again: 0 to 7, 7 to 2.
  ASSERT_EQ(List().GetAt(0)->GetSize(), 2);
  document->failing.clear();
  document->calls.clear();
  document->Redo();
  EXPECT_EQ(document->Values(), (std::vector<int>{7, 2}));
  EXPECT_EQ(Mode(), 2);
  EXPECT_EQ(prompt.shown.size(), 1u);

  // Redo tells of its own failures with its own words.
  document->Undo();
  document->failing = {2};
  document->Redo();
  ASSERT_EQ(prompt.shown.size(), 2u);
  EXPECT_EQ(prompt.shown[1].text, "Part of this step could not be redone.");
}

TEST_F(UndoRedo, AStepWhoseEveryActionFailsLeavesTheList) {
  Arrange({1});
  Arrange({2});
  document->failing = {1};
  document->Undo();
  EXPECT_EQ(List().GetSize(), 1);
  EXPECT_EQ(List().GetPosition(), 0);
  EXPECT_STREQ(List().GetRedoText(), "Can't Redo");
  document->failing.clear();
  document->calls.clear();
  document->Undo();
  EXPECT_EQ(document->Values(), (std::vector<int>{0}));
  EXPECT_EQ(Mode(), 0);
}

TEST_F(UndoRedo, AnExceptionStopsTheReplayAndLeavesAConsistentStep) {
  // Recorded newest first: 130(5), 130(9), 130(0); applying 9 throws.
  Arrange({9, 5, 6});
  document->throwing = 9;
  document->SetModifiedFlag(FALSE);
  EXPECT_THROW(document->Undo(), CMemoryException);
  EXPECT_EQ(document->Values(), (std::vector<int>{5, 9}));
  EXPECT_EQ(Mode(), 5);
  // The batch is closed and the replay over.
  EXPECT_EQ(page->GetBatchDepth(), 0);
  EXPECT_FALSE(context.IsReplaying());
  EXPECT_TRUE(document->IsModified());
  // The step performs again exactly what was taken back.
  ASSERT_EQ(List().GetSize(), 1);
  EXPECT_EQ(List().GetPosition(), -1);
  ASSERT_EQ(List().GetAt(0)->GetSize(), 1);
  document->calls.clear();
  document->Redo();
  EXPECT_EQ(document->Values(), (std::vector<int>{6}));
  EXPECT_EQ(Mode(), 6);
}

TEST_F(UndoRedo, AStepThatThrowsBeforeAnyChangeLeavesTheList) {
  Arrange({3});
  Arrange({4});
  document->throwing = 3;
  EXPECT_THROW(document->Undo(), CMemoryException);
  EXPECT_EQ(List().GetSize(), 1);
  EXPECT_EQ(List().GetPosition(), 0);
  EXPECT_EQ(page->GetBatchDepth(), 0);
}

TEST_F(UndoRedo, ANewEditAfterUndoEndsRedo) {
  Arrange({1});
  Arrange({2});
  document->Undo();
  EXPECT_STREQ(List().GetRedoText(), "&Redo Arrange Map\tCtrl+Y");
  Arrange({3});
  EXPECT_STREQ(List().GetRedoText(), "Can't Redo");
  document->calls.clear();
  document->Redo();
  EXPECT_TRUE(document->calls.empty());
  EXPECT_EQ(List().GetSize(), 2);
}

TEST_F(UndoRedo, TheDrawingsDepthBoundsTheSteps) {
  const struct {
    int depth;
    int commits;
    int kept;
  } cases[] = {{DefaultUndoDepth, 31, 30}, {50, 50, 50}, {50, 51, 50}, {1, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << ", commits " << c.commits);
    List().Clear();
    List().SetUndoDepth(c.depth);
    document->m_Drawing.SetArrangementMode(0);
    for (int i = 1; i <= c.commits; ++i) Arrange({i});
    EXPECT_EQ(List().GetSize(), c.kept);
    document->calls.clear();
    for (int i = 0; i <= c.kept; ++i) document->Undo();
    // Undo goes back over every kept step and stops at the oldest.
    ASSERT_EQ(document->calls.size(), static_cast<size_t>(c.kept));
    EXPECT_EQ(document->calls.back().value, c.commits - c.kept);
  }
}

TEST_F(UndoRedo, RollBackAppliesTheOpenStepNewestFirstWithRecordingOff) {
  document->BeginUndoStep();
  for (int value : {1, 2}) {
    document->AddUndoAction(std::make_unique<CUndoAction>(ArrangeCode, nullptr, Mode()));
    document->m_Drawing.SetArrangementMode(value);
  }
  document->RollBackOpenStep();
  EXPECT_EQ(Mode(), 0);
  EXPECT_EQ(document->Values(), (std::vector<int>{1, 0}));
  for (const auto& call : document->calls) {
    EXPECT_FALSE(call.notify);
    EXPECT_FALSE(call.recording);
  }
  // The step is the caller's to discard.
  EXPECT_TRUE(List().IsRecording());
  ASSERT_NE(List().GetOpenStep(), nullptr);
  EXPECT_EQ(List().GetOpenStep()->GetSize(), 2);
  document->CancelUndoStep();
  EXPECT_FALSE(List().IsRecording());
  EXPECT_EQ(List().GetSize(), 0);
}

// ---- Ownership ----

TEST_F(UndoRedo, AnUndoneDeletionBelongsToTheModelAndARedoneOneToTheStep) {
  CountedMember* member = DeleteNewMember();
  for (int round = 0; round < 2; ++round) {
    document->Undo();
    EXPECT_TRUE(InRoot(member));
    document->Redo();
    EXPECT_FALSE(InRoot(member));
  }
  document->Undo();
  // A new edit drops the redo step, which holds nothing of the model.
  Arrange({1});
  EXPECT_EQ(g_Destroyed, 0);
  EXPECT_TRUE(InRoot(member));
  Close();
  EXPECT_EQ(g_Destroyed, 1);
}

TEST_F(UndoRedo, AnObjectDroppedWithItsStepIsForgottenByItsPageAndDestroyedOnce) {
  enum class Drop { Trimmed, RedoKilled, DocumentClosed };
  for (Drop drop : {Drop::Trimmed, Drop::RedoKilled, Drop::DocumentClosed}) {
    SCOPED_TRACE(static_cast<int>(drop));
    Close();
    Open();
    g_Destroyed = 0;
    CountedMember::pageAlive = false;
    CountedMember::stillListed = true;
    switch (drop) {
      case Drop::Trimmed:
        List().SetUndoDepth(1);
        DeleteNewMember();
        Arrange({1});
        break;
      case Drop::RedoKilled: {
        CountedMember* member = AddNewMember();
        document->Undo();
        EXPECT_FALSE(InRoot(member));
        page->AddChangedObject(member);
        Arrange({1});
        break;
      }
      case Drop::DocumentClosed:
        DeleteNewMember();
        Close();
        break;
    }
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_TRUE(CountedMember::pageAlive);
    EXPECT_FALSE(CountedMember::stillListed);
  }
}

TEST_F(UndoRedo, AFailedActionFreesWhatItOwnsAndItsReverseNothing) {
  // A re-insertion that fails: the object it owns goes with it.
  DeleteNewMember();
  document->failingCodes = {ReinsertCode};
  document->Undo();
  EXPECT_EQ(g_Destroyed, 1);
  EXPECT_EQ(List().GetSize(), 0);
  // A removal that fails: its reverse only borrowed the object, which stays.
  CountedMember* added = AddNewMember();
  document->failingCodes = {RemoveCode};
  document->Undo();
  EXPECT_EQ(g_Destroyed, 1);
  EXPECT_TRUE(InRoot(added));
  EXPECT_EQ(prompt.shown.size(), 2u);
  Close();
  EXPECT_EQ(g_Destroyed, 2);
}

TEST_F(UndoRedo, AnObjectPutBackByARollBackStaysWithTheModelWhenTheStepIsDiscarded) {
  auto* member = AddMember(root, new CountedMember);
  document->BeginUndoStep();
  auto record = std::make_unique<CReinsertUndoRecord>();
  record->m_GroupHandle = root->GetHandle();
  record->m_Index = 0;
  root->RemoveMember(0);
  document->AddUndoAction(std::make_unique<CUndoAction>(ReinsertCode, member, std::move(record)));
  document->RollBackOpenStep();
  document->CancelUndoStep();
  EXPECT_TRUE(InRoot(member));
  EXPECT_EQ(g_Destroyed, 0);
  Close();
  EXPECT_EQ(g_Destroyed, 1);
}

TEST_F(UndoRedo, ReadingAFileIntoTheDocumentDropsTheStepsOfItsFormerPages) {
  CPlexarDoc source;
  source.m_bAutoDelete = FALSE;
  AddPage(source.m_Drawing, "Read");
  CMemFile file;
  {
    CArchiveStream ar(&file, CArchiveStream::store);
    ASSERT_TRUE(source.SerializeBody(ar));
    ar.Flush();
  }
  DeleteNewMember();
  ASSERT_EQ(List().GetSize(), 1);
  file.SeekToBegin();
  CArchiveStream ar(&file, CArchiveStream::load);
  ASSERT_TRUE(document->SerializeBody(ar));
  EXPECT_EQ(List().GetSize(), 0);
  EXPECT_EQ(g_Destroyed, 1);
  page = nullptr;
  root = nullptr;
  Close();
  EXPECT_EQ(g_Destroyed, 1);
}

// A replayed action may close the view whose context holds the step's
// batch edit; the batch still ends on the pages it was opened on.
TEST_F(UndoRedo, TheBatchOfAViewClosedDuringTheStepStillEndsOnItsPages) {
  auto closingContext = std::make_unique<CPageContext>();
  closingContext->SetDrawing(&document->m_Drawing);
  closingContext->SetCurrentPage(page);
  RecordingMapView closing;
  closing.shown = root;
  closing.context = closingContext.get();
  document->RemoveView(&view);
  document->AddView(&closing);
  document->BeginUndoBatch();
  EXPECT_GT(page->GetBatchDepth(), 0);
  document->RemoveView(&closing);
  closingContext.reset();
  document->FlushPendingRecalc();
  EXPECT_EQ(page->GetBatchDepth(), 0);
  document->AddView(&view);
}

TEST_F(UndoRedo, AnObjectAddedByARolledBackOperationIsFreedOnce) {
  document->BeginUndoStep();
  CountedMember* member = NewMember();
  auto record = std::make_unique<CGroupUndoRecord>();
  record->m_GroupHandle = root->GetHandle();
  document->AddUndoAction(std::make_unique<CUndoAction>(RemoveCode, member, std::move(record)));
  document->RollBackOpenStep();
  document->CancelUndoStep();
  EXPECT_FALSE(InRoot(member));
  EXPECT_EQ(g_Destroyed, 1);
  Close();
  EXPECT_EQ(g_Destroyed, 1);
}

// ---- Menu texts ----

// The main window the application makes, by its class name.
class CMainFrame : public CFrameWnd {
  DECLARE_DYNAMIC(CMainFrame)
  // Tests own their frames.
  void PostNcDestroy() override {}
};
IMPLEMENT_DYNAMIC(CMainFrame, CFrameWnd)

class COtherFrame : public CFrameWnd {
  DECLARE_DYNAMIC(COtherFrame)
  void PostNcDestroy() override {}
};
IMPLEMENT_DYNAMIC(COtherFrame, CFrameWnd)

struct EditMenu {
  EditMenu() {
    bar.CreateMenu();
    edit.CreatePopupMenu();
    edit.AppendMenu(MF_STRING, UndoItem, "&Undo\tCtrl+Z");
    edit.AppendMenu(MF_STRING, RedoItem, "&Redo\tCtrl+Y");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(edit.Detach()), "&Edit");
  }
  std::string Text(UINT item) {
    CString text;
    bar.GetMenuString(item, text, MF_BYCOMMAND);
    return static_cast<const char*>(text);
  }
  CMenu bar;
  CMenu edit;
};

TEST_F(UndoRedo, MenuTextsChangeOnlyUnderTheMainFrameClassWithAMenu) {
  const struct {
    bool mainFrameClass;
    bool withMenu;
    bool changed;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mainFrameClass << c.withMenu);
    CWinApp application("Tessivo");
    CMainFrame mainFrame;
    COtherFrame otherFrame;
    CFrameWnd* frame = c.mainFrameClass ? static_cast<CFrameWnd*>(&mainFrame) : &otherFrame;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    EditMenu menu;
    if (c.withMenu) frame->SetMenu(&menu.bar);
    application.m_pMainWnd = frame;

    Arrange({1});
    document->Undo();
    const std::string undo = menu.Text(UndoItem);
    const std::string redo = menu.Text(RedoItem);
    EXPECT_EQ(undo, c.changed ? "Can't Undo" : "&Undo\tCtrl+Z");
    EXPECT_EQ(redo, c.changed ? "&Redo Arrange Map\tCtrl+Y" : "&Redo\tCtrl+Y");

    // An empty step keeps neither the list nor the texts nor the flag.
    menu.bar.ModifyMenu(UndoItem, MF_BYCOMMAND | MF_STRING, UndoItem, "kept");
    document->SetModifiedFlag(FALSE);
    document->BeginUndoStep();
    EXPECT_FALSE(document->EndUndoStep());
    EXPECT_EQ(menu.Text(UndoItem), "kept");
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(List().GetSize(), 1);

    application.m_pMainWnd = nullptr;
    if (c.withMenu) frame->SetMenu(nullptr);
    frame->DestroyWindow();
    List().Clear();
  }
}

TEST_F(UndoRedo, AfterAReplayOnlyTheActiveViewsObjectTakesItsViewsContextAgain) {
  for (bool active : {true, false}) {
    SCOPED_TRACE(active);
    CWinApp application("Tessivo");
    CMainFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &frame, 1));
    if (active) frame.SetActiveView(&view, FALSE);
    application.m_pMainWnd = &frame;
    // A re-inserted object brought another context along.
    CPageContext elsewhere;
    root->SetPageContext(&elsewhere);
    Arrange({1});
    document->Undo();
    EXPECT_EQ(root->GetPageContext(), active ? &context : &elsewhere);
    root->SetPageContext(&context);
    application.m_pMainWnd = nullptr;
    view.DestroyWindow();
    frame.DestroyWindow();
  }
}

}  // namespace
