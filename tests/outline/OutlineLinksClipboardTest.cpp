// The outline's hyperlink and clipboard commands on a real map: editing a
// topic's link as one step with the copy on its symbol group, following
// program and Internet links only through the launcher's question, the
// copied text and rich text of the selected rows, and pasting the map's
// own data or lines of text, with damaged data pasting nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/CUndoList.h"
#include "core/IAppOptions.h"
#include "dialogs/CHyperlinkDialog.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "outline/COutlineFrame.h"
#include "outline/COutlineTextEditor.h"
#include "outline/COutlineView.h"
#include "outline/COutlineViewOpener.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"
#include "platform/shell/ProgramStarter.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "resources/resource.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ScriptedDialog.h"
#include "tests/view/MapBuildSupport.h"
#include "view/interaction/CRichEditEx.h"
#include "tests/support/CommandState.h"

namespace {

class OutlineLinksPrompt : public IPrompt {
 public:
  int ShowMessage(const CString& text, const CString&, UINT) override {
    shown.push_back(text.Str());
    return IDOK;
  }
  std::vector<std::string> shown;
};

// Keeps each target instead of opening it. Where the tests look at the list they expect it empty,
// since the links they follow go to the program starter.
class OutlineLinksLauncher : public ILauncher {
 public:
  bool Launch(const std::string& target) override {
    targets.push_back(target);
    return true;
  }
  std::vector<std::string> targets;
};

// Starts nothing and returns 0. Program and arguments are kept as one list per call, so a
// comparison shows exactly where the command line was split.
class OutlineLinksStarter : public IProgramStarter {
 public:
  int Start(const std::string& program, const std::vector<std::string>& arguments) override {
    std::vector<std::string> call{program};
    call.insert(call.end(), arguments.begin(), arguments.end());
    calls.push_back(call);
    return 0;
  }
  std::vector<std::vector<std::string>> calls;
};

// Gives the caller's own fallback for every number and an empty text for every name but
// PathBrowser, so a test controls the browser alone.
class OutlineLinksSettings : public IAppOptions {
 public:
  double GetDouble(const char*, double fallback) const override { return fallback; }
  int GetInt(const char*, int fallback) const override { return fallback; }
  CString GetText(const char* name) const override {
    return std::string(name) == "PathBrowser" ? browser : CString();
  }
  CString browser;
};

class OutlineLinksApplication : public ViewApplication {
 public:
  BOOL CheckBrowser() override { return TRUE; }
};

// Makes a movable block, as the clipboard requires, one byte longer than the data. The extra zero
// ends the string for CF_TEXT, and it also means that an empty string still asks for a real block
// of one byte.
HGLOBAL OutlineClipboardBlock(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  char* memory = static_cast<char*>(GlobalLock(block));
  std::memcpy(memory, bytes.data(), bytes.size());
  memory[bytes.size()] = '\0';
  GlobalUnlock(block);
  return block;
}

// Puts blocks of data on the clipboard as one source of this process.
void OutlineClipboardOffer(const std::vector<std::pair<CLIPFORMAT, std::string>>& blocks) {
  // The source lives on the heap because it has to outlast this function once it is on the
  // clipboard. The function gives up its own reference last and does not touch source afterwards.
  auto* source = new COleDataSource;
  for (const auto& [format, bytes] : blocks) source->CacheGlobalData(format, OutlineClipboardBlock(bytes));
  source->SetClipboard();
  source->InternalRelease();
}

// The clipboard's data in format, without the terminator a text block has;
// empty when it offers none.
std::string OutlineClipboardData(CLIPFORMAT format, bool text) {
  // GetGlobalData hands over a block that the caller must free. Its size can be larger than the
  // data put in, through the terminator and the rounding of the allocation, so text is cut at its
  // first zero while other data keeps the slack.
  COleDataObject data;
  if (!data.AttachClipboard()) return std::string();
  HGLOBAL block = data.GetGlobalData(format);
  if (block == nullptr) return std::string();
  std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  if (text) bytes = bytes.substr(0, bytes.find('\0'));
  return bytes;
}

CLIPFORMAT OutlineDrawingFormat() { return static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat()); }

// Works on a theme with the topics A and D under it, and replaces the outline's ways to the
// outside with recorders: messages, options, launcher, program starter and the question before a
// launch. Copy and cut take the selected rows, links and pasted topics go by the current one, so
// SelectRows and MakeCurrent are not interchangeable.
class OutlineLinksClipboard : public map_build::MapBuildFixture {
 protected:
  void SetUp() override {
    map_build::MapBuildFixture::SetUp();
    // A failed ASSERT in a helper leaves only that helper; the wrapper makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(GrowTopics());
    m_template = new CMultiDocTemplate(IDR_OUTLINETYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(COutlineFrame),
                                       RUNTIME_CLASS(COutlineView));
    m_app.AddDocTemplate(m_template);
    m_opener.SetTemplate(m_template);
    m_previousOpener = SetOutlineViewOpener(&m_opener);
    m_previousPrompt = SetPrompt(&m_prompt);
    m_previousOptions = GetAppOptions();
    SetAppOptions(&m_settings);
    SetLauncher(&m_launcher);
    SetProgramStarter(&m_starter);
    // m_agree is read when the question is asked, not when the hook is set, so a test can change
    // the answer between two launches.
    SetLaunchConfirmation([this](const std::string& command) {
      m_confirmations.push_back(command);
      return m_agree;
    });
    SetText(m_theme, "Theme");
    SetText(m_first, "A");
    SetText(m_second, "D");
  }
  // The dialog script and the clipboard are cleared first, since a test that failed halfway may
  // have left them set. The outline window is destroyed while the recorders are still in place,
  // and m_outline is null when the test never opened one. After that the hooks are put back in the
  // reverse of SetUp's order.
  void TearDown() override {
    ScriptDialog<CHyperlinkDialog>(nullptr);
    CDialogFactory<CHyperlinkDialog>::SetCreationFails(false);
    COleDataSource::ClearClipboard();
    if (m_outline != nullptr) m_outline->GetParentFrame()->DestroyWindow();
    SetLaunchConfirmation(nullptr);
    SetProgramStarter(nullptr);
    SetLauncher(nullptr);
    SetAppOptions(m_previousOptions);
    SetPrompt(m_previousPrompt);
    SetOutlineViewOpener(m_previousOpener);
    map_build::MapBuildFixture::TearDown();
  }
  void SetText(CMapObject* topic, const char* text) {
    auto* block = dynamic_cast<CTextBlock*>(topic->GetTextBlock(0));
    ASSERT_NE(block, nullptr);
    block->TheText.SetText(CString(text));
  }
  void OpenOutline() {
    m_outline = dynamic_cast<COutlineView*>(m_view->OpenOutlineView(m_theme));
    ASSERT_NE(m_outline, nullptr);
    m_grid = m_outline->GetGrid();
    ASSERT_NE(m_grid, nullptr);
  }
  void MakeCurrent(CMapObject* topic) {
    const int row = m_grid->FindObjectRow(topic);
    ASSERT_GT(row, 0);
    m_grid->SetCurrentCell(row, COutlineView::kTopicsColumn, true, true, false, false);
  }
  void SelectRows(std::initializer_list<CMapObject*> topics) {
    m_grid->GetSelection()->Clear();
    for (CMapObject* topic : topics) m_grid->GetSelection()->SelectRow(m_grid->FindObjectRow(topic));
  }
  bool Enabled(UINT id) { return CommandEnabled(m_outline, id, FALSE); }
  // The undo position, so a command that makes one step raises it by exactly one however many
  // topics it touches.
  int Steps() { return m_document->m_Drawing.GetUndoList()->GetPosition(); }
  // The texts of the children of topic, in the map's order.
  std::vector<std::string> ChildTexts(CMapObject* topic) {
    std::vector<std::string> texts;
    for (int i = 0; i < topic->m_Children.GetSize(); ++i) texts.push_back(topic->m_Children[i]->GetText().Str());
    return texts;
  }
  std::string EditorText() {
    CString text;
    m_outline->GetTextEditor()->GetRichEdit()->GetWindowText(text);
    return text.Str();
  }
  // A sub-topic of parent with that text.
  CMapObject* AddSub(CMapObject* parent, const char* text) {
    // The ASSERT macros need a function without a result, so a failed AddTopic is only recorded
    // here and the caller gets null.
    CMapObject* topic = m_ops->AddTopic(parent, 1);
    EXPECT_NE(topic, nullptr);
    if (topic != nullptr) SetText(topic, text);
    return topic;
  }

  CMultiDocTemplate* m_template = nullptr;
  COutlineViewOpener m_opener;
  IOutlineViewOpener* m_previousOpener = nullptr;
  IPrompt* m_previousPrompt = nullptr;
  IAppOptions* m_previousOptions = nullptr;
  OutlineLinksPrompt m_prompt;
  OutlineLinksLauncher m_launcher;
  OutlineLinksStarter m_starter;
  OutlineLinksSettings m_settings;
  OutlineLinksApplication m_application;
  std::vector<std::string> m_confirmations;
  bool m_agree = true;
  COutlineView* m_outline = nullptr;
  CGridCross* m_grid = nullptr;
};

}  // namespace

// ---- Hyperlinks ----

TEST_F(OutlineLinksClipboard, EditGivesTheTopicAndItsSymbolGroupTheLinkAsOneStepThatUndoTakesBack) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  ASSERT_NO_FATAL_FAILURE(MakeCurrent(m_first));
  EXPECT_TRUE(Enabled(32924));
  EXPECT_TRUE(Enabled(32927));
  // The link is stored twice, on the topic's text figure and on its symbol group, so both have to
  // be followed through the edit and the Undo.
  CMapObject* figure = m_first->GetTextFigure();
  CMapObject* symbols = m_first->GetTopicBody();
  ASSERT_NE(figure, nullptr);
  ASSERT_NE(symbols, nullptr);
  const int action = m_first->m_DblClickAction;
  // Action 5 is what the edit must set. Starting from 5 would make the later check of the double
  // click pass without any change.
  ASSERT_NE(action, 5);
  int pageCount = -1;
  ScriptDialog<CHyperlinkDialog>([&pageCount](CHyperlinkDialog& dialog) {
    pageCount = dialog.m_PageCount;
    EXPECT_EQ(dialog.m_LinkKind, -1) << "a topic without a link opens the dialog empty";
    dialog.m_LinkKind = 3;
    dialog.m_Target = "http://example.com/";
    return static_cast<INT_PTR>(IDOK);
  });
  const int steps = Steps();
  m_outline->OnEditHyperlink();
  EXPECT_EQ(pageCount, 1);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_FALSE(m_ops->IsInOperation());
  ASSERT_NE(figure->m_pHyperlink, nullptr);
  EXPECT_EQ(figure->m_pHyperlink->m_Kind, 3);
  EXPECT_EQ(figure->m_pHyperlink->m_Target, CString("http://example.com/"));
  ASSERT_NE(symbols->m_pHyperlink, nullptr) << "the link also works from the symbols";
  EXPECT_EQ(symbols->m_pHyperlink->m_Target, CString("http://example.com/"));
  EXPECT_EQ(m_first->m_DblClickAction, 5) << "a double click follows the link";

  // One Undo has to take back three things together: the two links and the double click action.
  m_document->Undo();
  EXPECT_EQ(figure->m_pHyperlink, nullptr);
  EXPECT_EQ(symbols->m_pHyperlink, nullptr);
  EXPECT_EQ(m_first->m_DblClickAction, action);
}

TEST_F(OutlineLinksClipboard, EditThatEndsWithoutALinkLeavesNoStepAndNoOperationOpen) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  ASSERT_NO_FATAL_FAILURE(MakeCurrent(m_first));
  const int steps = Steps();
  ScriptDialog<CHyperlinkDialog>([](CHyperlinkDialog&) { return static_cast<INT_PTR>(IDCANCEL); });
  m_outline->OnEditHyperlink();
  EXPECT_EQ(Steps(), steps);
  EXPECT_FALSE(m_ops->IsInOperation());

  // The second way to end without a link: no dialog can be made at all. This path must leave no
  // operation open either, just as Cancel does.
  CDialogFactory<CHyperlinkDialog>::SetCreationFails(true);
  m_outline->OnEditHyperlink();
  EXPECT_EQ(m_prompt.shown.size(), 1u) << "out of memory is reported";
  EXPECT_EQ(Steps(), steps);
  EXPECT_FALSE(m_ops->IsInOperation());
  EXPECT_EQ(m_first->GetHyperlink(), nullptr);
  // The next edit is a step of its own, not swallowed by a step left open.
  CDialogFactory<CHyperlinkDialog>::SetCreationFails(false);
  // If an operation were still open this addition would join it, and the undo position would not
  // move.
  m_ops->AddTopic(m_second, 1);
  EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(OutlineLinksClipboard, OpenWithoutALinkOpensTheDialogAndTheHeaderDisablesBoth) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  ASSERT_NO_FATAL_FAILURE(MakeCurrent(m_second));
  int shown = 0;
  ScriptDialog<CHyperlinkDialog>([&shown](CHyperlinkDialog&) {
    ++shown;
    return static_cast<INT_PTR>(IDCANCEL);
  });
  // A topic without a link has nothing to follow, so opening falls back to the editing dialog and
  // neither launcher nor starter is reached.
  m_outline->OnOpenHyperlink();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(m_launcher.targets.empty());
  EXPECT_TRUE(m_starter.calls.empty());

  m_grid->SetCurrentCell(0, COutlineView::kTopicsColumn, true, true, false, false);
  EXPECT_FALSE(Enabled(32924));
  EXPECT_FALSE(Enabled(32927));
  // The handler is called although its command is disabled, so it has to notice by itself that the
  // header has no topic.
  m_outline->OnOpenHyperlink();
  EXPECT_EQ(shown, 1) << "no row, no dialog";
}

// Adds a temporary directory that stands for drive C, so that links with Windows paths lead to a
// real file. That file is executable, but the starter only records the call and never runs it.
class OutlineLinkTargets : public OutlineLinksClipboard {
 protected:
  void SetUp() override {
    OutlineLinksClipboard::SetUp();
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side out of each other's directories.
    m_drive = fs::temp_directory_path() / ("tessivo-outline-links-" + std::to_string(::getpid()));
    // The space in the directory name matters: it shows whether a path is kept whole when the
    // command is split.
    fs::create_directories(m_drive / "Program Files");
    const fs::path program = m_drive / "Program Files" / "tool";
    std::ofstream(program) << "#!/bin/sh\n";
    ::chmod(program.c_str(), 0755);
    SetDriveRoot('C', m_drive.string());
  }
  void TearDown() override {
    SetDriveRoot('C', "");
    std::filesystem::remove_all(m_drive);
    OutlineLinksClipboard::TearDown();
  }
  void LinkFirst(int kind, const char* target) {
    CMapObject* figure = m_first->GetTextFigure();
    ASSERT_NE(figure, nullptr);
    // Replaces the link directly, outside any undo step. The old one is deleted first because the
    // figure holds a plain pointer; on the first call it is null, which delete accepts.
    delete figure->m_pHyperlink;
    figure->m_pHyperlink = new CHyperlink;
    figure->m_pHyperlink->m_Kind = kind;
    figure->m_pHyperlink->SetTarget(target);
  }
  std::filesystem::path m_drive;
};

TEST_F(OutlineLinkTargets, AProgramLinkAsksFirstAndGetsItsArgumentsAsAnArrayNeverAShell) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  ASSERT_NO_FATAL_FAILURE(MakeCurrent(m_first));
  const std::string program = (m_drive / "Program Files" / "tool").string();
  ASSERT_NO_FATAL_FAILURE(LinkFirst(2, "\"C:\\Program Files\\tool\" -x \"two words\"; rm -rf /"));
  m_outline->OnOpenHyperlink();
  ASSERT_EQ(m_confirmations.size(), 1u) << "the user sees the command first";
  // The quotes hold the program's path together, and its drive letter is mapped to the test's
  // directory. The semicolon right after the closing quote stays attached, giving "two words;",
  // and what follows is passed on as plain arguments, because no shell reads the line.
  const std::vector<std::vector<std::string>> started{{program, "-x", "two words;", "rm", "-rf", "/"}};
  EXPECT_EQ(m_starter.calls, started);

  // Refused: the question was the answer, so nothing is reported, nothing
  // started, nothing tried a second way.
  m_agree = false;
  m_confirmations.clear();
  m_starter.calls.clear();
  m_prompt.shown.clear();
  m_outline->OnOpenHyperlink();
  EXPECT_EQ(m_confirmations.size(), 1u);
  EXPECT_TRUE(m_starter.calls.empty());
  EXPECT_TRUE(m_launcher.targets.empty());
  EXPECT_TRUE(m_prompt.shown.empty());
}

TEST_F(OutlineLinkTargets, AnInternetLinkReachesTheBrowserAsOneArgumentAndOtherSchemesAreRefused) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  ASSERT_NO_FATAL_FAILURE(MakeCurrent(m_first));
  m_settings.browser = "C:\\Program Files\\tool";
  const std::string browser = (m_drive / "Program Files" / "tool").string();
  struct Case {
    const char* target;
    std::vector<std::vector<std::string>> started;
  } cases[] = {
      {"http://example.com/a b", {{browser, "http://example.com/a b"}}},
      {"www.example.com", {{browser, "http://www.example.com"}}},
      {"mailto:someone@example.com", {{browser, "mailto:someone@example.com"}}},
      {"file:///etc/passwd", {}},
      {"-e calc", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    m_starter.calls.clear();
    m_prompt.shown.clear();
    ASSERT_NO_FATAL_FAILURE(LinkFirst(3, c.target));
    m_outline->OnOpenHyperlink();
    EXPECT_EQ(m_starter.calls, c.started);
    EXPECT_EQ(m_prompt.shown.size(), c.started.empty() ? 1u : 0u);
  }
}

// ---- Copy and Cut ----

TEST_F(OutlineLinksClipboard, CopyPutsTheRowsAsTabIndentedTextAndRichTextInOrder) {
  CMapObject* b = AddSub(m_first, "B");
  CMapObject* c = AddSub(m_first, "C");
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  SelectRows({m_first, b, c});
  EXPECT_TRUE(Enabled(57634));
  m_outline->OnEditCopy();
  // Each level below the topmost copied topic adds a tab, and no line break follows the last line.
  EXPECT_EQ(OutlineClipboardData(CF_TEXT, true), "A\n\tB\n\tC");
  EXPECT_FALSE(OutlineClipboardData(OutlineDrawingFormat(), false).empty()) << "the topics go as map objects too";

  const std::string rtf =
      OutlineClipboardData(static_cast<CLIPFORMAT>(CPlexarDoc::GetRichTextClipboardFormat()), true);
  ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  // The rest needs an outside reader of rich text; the checks above have already run when it is
  // missing.
  if (!externaltools::Have("unrtf")) GTEST_SKIP() << "unrtf is not installed";
  const std::string path = ::testing::TempDir() + "outline-copy.rtf";
  std::ofstream(path, std::ios::binary) << rtf;
  const std::string text = externaltools::Run("unrtf --text " + externaltools::Quote(path) + " 2>/dev/null");
  // unrtf prints a heading of its own that ends in a line of dashes, and letters in it must not be
  // taken for topics. Each search starts at the previous hit, which checks the order, and a miss
  // carries on as npos into the later ones.
  const size_t a = text.find('A', text.find("-----------------"));
  const size_t bAt = text.find('B', a);
  const size_t cAt = text.find('C', bAt);
  EXPECT_NE(a, std::string::npos) << text;
  EXPECT_NE(bAt, std::string::npos) << text;
  EXPECT_NE(cAt, std::string::npos) << text;
}

TEST_F(OutlineLinksClipboard, ACollapsedRowCopiesItsSubtreeAnExpandedOneOnlyItself) {
  CMapObject* b = AddSub(m_first, "B");
  AddSub(b, "B1");
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  SelectRows({m_first});
  std::unique_ptr<CGroupObject> expanded(m_outline->CollectSelectedTopics(nullptr, nullptr));
  ASSERT_NE(expanded, nullptr);
  EXPECT_EQ(COutlineView::BuildClipboardText(expanded.get()), CString("A"));

  CGridCrossRow* row = m_grid->GetRow(m_grid->FindObjectRow(m_first));
  // Collapsing hides B and B1, so the copied row has to stand for them as well. Expanded, as
  // above, only A itself was taken.
  m_grid->CollapseRow(row);
  SelectRows({m_first});
  std::unique_ptr<CGroupObject> collapsed(m_outline->CollectSelectedTopics(nullptr, nullptr));
  ASSERT_NE(collapsed, nullptr);
  EXPECT_EQ(COutlineView::BuildClipboardText(collapsed.get()), CString("A\n\tB\n\t\tB1"));

  m_grid->GetSelection()->Clear();
  EXPECT_EQ(m_outline->CollectSelectedTopics(nullptr, nullptr), nullptr);
  EXPECT_FALSE(Enabled(57634));
}

TEST_F(OutlineLinksClipboard, CutWhileEditingCutsOnlyTextAndCutOfRowsRemovesTheTopicsAfterCopying) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  SelectRows({m_second});
  const int row = m_grid->FindObjectRow(m_second);
  m_grid->BeginEdit(row, COutlineView::kTopicsColumn, 0);
  ASSERT_TRUE(m_outline->IsEditingText());
  m_outline->GetTextEditor()->GetRichEdit()->SetSel(1, 1);
  EXPECT_FALSE(Enabled(57635)) << "no text selected";
  // The row was selected before the edit began, yet the handler must not fall back to cutting the
  // topic when the open editor has only a caret.
  m_outline->OnEditCut();
  EXPECT_GT(m_grid->FindObjectRow(m_second), 0) << "no topic goes while a text is edited";
  m_grid->EndEdit();

  SelectRows({m_second});
  const int steps = Steps();
  m_outline->OnEditCut();
  EXPECT_EQ(OutlineClipboardData(CF_TEXT, true), "D");
  EXPECT_EQ(ChildTexts(m_theme), std::vector<std::string>{"A"});
  EXPECT_EQ(Steps(), steps + 1);
  m_document->Undo();
  EXPECT_EQ(m_theme->m_Children.GetSize(), 2);
}

// ---- Paste ----

TEST_F(OutlineLinksClipboard, PastePrefersTheMapsOwnDataEndsAnOpenEditAndIsOneStep) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  SelectRows({m_second});
  m_outline->OnEditCopy();
  ASSERT_FALSE(OutlineClipboardData(OutlineDrawingFormat(), false).empty());
  ASSERT_EQ(OutlineClipboardData(CF_TEXT, true), "D") << "text is on the clipboard as well";
  // The paste goes under the current topic, A, and not under D, whose row was selected for the
  // copy.
  MakeCurrent(m_first);
  m_grid->BeginEdit(m_grid->FindObjectRow(m_first), COutlineView::kTopicsColumn, 0);
  ASSERT_TRUE(m_outline->IsEditingText());
  EXPECT_TRUE(Enabled(57637));
  const int steps = Steps();
  m_outline->OnEditPaste();
  EXPECT_FALSE(m_outline->IsEditingText());
  ASSERT_EQ(ChildTexts(m_first), std::vector<std::string>{"D"}) << "pasted as a topic, not as text";
  CMapObject* pasted = m_first->m_Children[0];
  // The paste builds a new topic from the data; it must not be the original moved to another
  // parent.
  EXPECT_NE(pasted, m_second);
  EXPECT_EQ(m_grid->GetRow(m_grid->GetCurrentRow())->m_pData, pasted) << "the pasted topic is current";
  EXPECT_EQ(Steps(), steps + 1);
  // Ending the edit and pasting must not count as two steps, so a single Undo empties A again.
  m_document->Undo();
  EXPECT_EQ(m_first->m_Children.GetSize(), 0);
}

TEST_F(OutlineLinksClipboard, DamagedDrawingDataPastesNothingAndLeavesTheEditOpen) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  SelectRows({m_second});
  m_outline->OnEditCopy();
  const std::string good = OutlineClipboardData(OutlineDrawingFormat(), false);
  // The block is larger than the data in it (its slack is never read):
  // the cuts stay well inside the copied topic's record.
  ASSERT_GT(good.size(), 3000u);
  std::vector<std::string> damaged;
  // Two kinds of damage are tried: data that stops early, from nothing at all up to 3000 bytes,
  // and data whose first 4 or 8 bytes are intact with a repeated filler byte after them.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{9}, size_t{40}, size_t{200}, size_t{1000}, size_t{3000}})
    damaged.push_back(good.substr(0, cut));
  damaged.push_back(good.substr(0, 4) + std::string(64, '\xff'));
  damaged.push_back(good.substr(0, 8) + std::string(good.size() - 8, '\x7f'));

  const int rows = m_grid->GetRowCount();
  const int steps = Steps();
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // Each case opens an edit of its own, because the paste has to fail before the editor is
    // closed.
    MakeCurrent(m_first);
    m_grid->BeginEdit(m_grid->FindObjectRow(m_first), COutlineView::kTopicsColumn, 0);
    ASSERT_TRUE(m_outline->IsEditingText());
    OutlineClipboardOffer({{OutlineDrawingFormat(), damaged[i]}});
    m_outline->OnEditPaste();
    EXPECT_TRUE(m_outline->IsEditingText()) << "bad data ends no edit";
    EXPECT_EQ(m_grid->GetRowCount(), rows);
    EXPECT_EQ(Steps(), steps);
    // The same bytes go in once more without the clipboard, now with their exact length, which
    // counts neither the terminator nor the slack of a block.
    EXPECT_FALSE(m_outline->PasteNativeBytes(damaged[i].data(), damaged[i].size()));
    m_grid->EndEdit();
  }
  EXPECT_EQ(m_first->m_Children.GetSize(), 0);
}

TEST_F(OutlineLinksClipboard, OnePastedLineMakesOneTopicOpenWithItsTextSelected) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  ASSERT_NO_FATAL_FAILURE(MakeCurrent(m_first));
  // The line break at the end must not make a second, empty topic.
  OutlineClipboardOffer({{CF_TEXT, "Hello\r\n"}});
  EXPECT_TRUE(Enabled(57637));
  const int steps = Steps();
  m_outline->OnEditPaste();
  ASSERT_EQ(ChildTexts(m_first), std::vector<std::string>{"Hello"});
  EXPECT_EQ(Steps(), steps + 1);
  ASSERT_TRUE(m_outline->IsEditingText());
  EXPECT_EQ(m_outline->GetTextEditor()->GetEditedObject(), m_first->m_Children[0]);
  long start = -1;
  long end = -1;
  m_outline->GetTextEditor()->GetRichEdit()->GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(EditorText(), "Hello");
}

TEST_F(OutlineLinksClipboard, PastedLinesFollowTheirTabsAsOneStepAndGoToTheThemeWithNoCurrentRow) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  m_grid->SetCurrentCell(0, COutlineView::kTopicsColumn, true, true, false, false);
  ASSERT_LT(m_grid->GetCurrentRow(), m_grid->GetFixedRowCount()) << "the header is current";
  // Tabs give the level: P and Q become main topics, P1 and P2 go under P, and P11 under P1. The
  // blank line makes no topic and does not break the nesting, since P2 after it still finds P.
  OutlineClipboardOffer({{CF_TEXT, "P\r\n\tP1\r\n\t\tP11\r\n\r\n\tP2\r\nQ"}});
  const int steps = Steps();
  m_outline->OnEditPaste();
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_FALSE(m_outline->IsEditingText()) << "several topics open none";
  const std::vector<std::string> mains = ChildTexts(m_theme);
  ASSERT_EQ(mains.size(), 4u);
  CMapObject* p = nullptr;
  // P is looked up by its text, because the order of the main topics is not taken for granted.
  for (int i = 0; i < m_theme->m_Children.GetSize(); ++i)
    if (m_theme->m_Children[i]->GetText() == CString("P")) p = m_theme->m_Children[i];
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ChildTexts(p), (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(ChildTexts(p->m_Children[0]), std::vector<std::string>{"P11"});
  m_document->Undo();
  EXPECT_EQ(m_theme->m_Children.GetSize(), 2);
}

TEST_F(OutlineLinksClipboard, TextPastedWhileEditingGoesIntoTheTextWithoutCarriageReturns) {
  ASSERT_NO_FATAL_FAILURE(OpenOutline());
  m_grid->BeginEdit(m_grid->FindObjectRow(m_second), COutlineView::kTopicsColumn, 0);
  ASSERT_TRUE(m_outline->IsEditingText());
  m_outline->GetTextEditor()->GetRichEdit()->SetSel(1, 1);
  // The caret stands behind the D and the text goes in there, less the carriage return: x and y
  // close up and the editor reads Dxy.
  OutlineClipboardOffer({{CF_TEXT, "x\ry"}});
  m_outline->OnEditPaste();
  EXPECT_TRUE(m_outline->IsEditingText());
  EXPECT_EQ(EditorText(), "Dxy");
  EXPECT_EQ(m_second->m_Children.GetSize(), 0);
}
