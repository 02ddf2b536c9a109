// The branch commands of the map view: Detach Branch, Remove Symbols,
// Detach Object From Branch, Send to new page and the copy of a topic in
// another branch form.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "platform/base/AppInfo.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/support/ModelCompare.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/view/MapBuildSupport.h"
#include "tests/view/SymbolCommandsSupport.h"

namespace {

constexpr UINT kDetachBranch = 1261;
constexpr UINT kRemoveSymbols = 1262;
constexpr UINT kSendToNewPage = 1263;
constexpr UINT kDetachObject = 34798;

// An empty program folder: no themes library beside the program.
struct EmptyProgramFolder {
  // The object's own address goes into the folder name, so two instances alive at once in a
  // process get different folders. The folder is created before the module folder is pointed at
  // it.
  EmptyProgramFolder() {
    path = std::filesystem::temp_directory_path() /
           ("tessivo-branches-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(path);
    AfxSetModuleFolderForTesting(path.c_str());
  }
  // The override is taken back before the folder goes, so the module folder does not name a
  // removed path. The error_code overload keeps a failed removal from throwing out of the
  // destructor.
  ~EmptyProgramFolder() {
    AfxSetModuleFolderForTesting(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

// Common ground of the branch tests: it runs a command by id, measures topics in page coordinates
// and collects the message boxes a command shows. Most tests take a Dump before the command and
// compare it with one after Undo, so a step that restores just part of the model fails.
class BranchCommands : public symbol_commands::SymbolCommandsFixture {
 protected:
  // Pumps after the command, so that messages it leaves queued are handled before the test looks
  // at the result.
  void Run(UINT id) {
    Command(id);
    m_driver.Pump();
  }

  // The page point of a topic's control row.
  static CDoublePoint ControlPoint(const CMapObject* topic, int row) {
    // The row holds its X and Y in the topic's own coordinates. LocalToWorld turns them into page
    // coordinates, so points read before and after a move can be compared directly.
    CDoublePoint page;
    const CControlRow* control = topic->GetControlRow(row);
    topic->LocalToWorld(&page, CDoublePoint(control->X.GetValue(), control->Y.GetValue()));
    return page;
  }

  // Writes into the first text block of the topic's text figure. A failed ASSERT here leaves this
  // helper and not the test, so a caller that must stop wraps the call in ASSERT_NO_FATAL_FAILURE.
  static void SetTopicText(CMapObject* topic, const char* text) {
    CMapObject* figure = topic->GetTextFigure();
    ASSERT_NE(figure, nullptr);
    auto* block = dynamic_cast<CTextBlock*>(figure->GetTextBlock(0));
    ASSERT_NE(block, nullptr);
    block->TheText.SetText(CString(text));
  }

  // Compares addresses among the direct members of m_root, the root group of the first page. An
  // object nested inside a group on that page is not found, and neither is one on another page.
  bool OnRootPage(const CMapObject* object) {
    for (int i = 0; i < m_root->GetMemberCount(); ++i)
      if (m_root->GetMember(i) == object) return true;
    return false;
  }

  int PageCount() { return m_document->m_Drawing.GetPageCount(); }

  // Messages shown while the scope runs, answered OK.
  void CollectMessages() {
    // The vector is shared with the scripted answers, so an answer still queued after the fixture
    // has gone does not write to freed memory.
    auto messages = std::make_shared<std::vector<std::string>>();
    m_messages = messages;
    // Four answers are queued, more than a test expects, so that a surplus message is counted in
    // m_messages and fails the size check there.
    for (int i = 0; i < 4; ++i)
      m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [messages](HWND, const CString& text) -> INT_PTR {
        messages->push_back(text.Str());
        return IDOK;
      });
  }
  void TearDown() override {
    // Takes out the answers no message box used. The queue is reached through a static call and
    // outlives the fixture, so leftovers would answer the boxes of a later test.
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
    }
    SymbolCommandsFixture::TearDown();
  }

  std::shared_ptr<std::vector<std::string>> m_messages;
};

// Detaching shifts control rows 0 and 1 by the same 33 in x and y, so the topic moves as a whole
// and the distance between its two points stays the same.
TEST_F(BranchCommands, DetachBranchMovesBothControlPointsAndFreesTheTopic) {
  CMapObject* theme = GrowTheme(500, 400, 2, 1);
  CMapObject* topic = m_mains[0];
  // The central theme has no parent to be detached from, so the command is off for it and on for
  // its main topic.
  Select({theme});
  EXPECT_FALSE(Enabled(kDetachBranch));
  Select({topic});
  EXPECT_TRUE(Enabled(kDetachBranch));
  const CDoublePoint start = ControlPoint(topic, 0);
  const CDoublePoint place = ControlPoint(topic, 1);
  const std::string before = Dump();

  Run(kDetachBranch);

  EXPECT_EQ(topic->GetParent(), nullptr);
  EXPECT_NEAR(ControlPoint(topic, 0).x, start.x + 33, 1e-6);
  EXPECT_NEAR(ControlPoint(topic, 0).y, start.y + 33, 1e-6);
  EXPECT_NEAR(ControlPoint(topic, 1).x, place.x + 33, 1e-6);
  EXPECT_NEAR(ControlPoint(topic, 1).y, place.y + 33, 1e-6);
  EXPECT_EQ(UndoText(), "&Undo Detach Branch\tCtrl+Z");
  // Its sub-topic stays with it.
  EXPECT_EQ(m_subs[0]->GetParent(), topic);
  // The topic is still selected but has lost its parent, which is what turns the command off.
  EXPECT_FALSE(Enabled(kDetachBranch));

  // Without a parent the command does nothing.
  const INT_PTR steps = Undo()->GetSize();
  // The command is sent although it is disabled. An unchanged step count shows that it does not
  // leave an empty undo step behind.
  Run(kDetachBranch);
  EXPECT_EQ(Undo()->GetSize(), steps);

  m_document->Undo();
  EXPECT_EQ(topic->GetParent(), theme);
  EXPECT_EQ(Dump(), before);
}

TEST_F(BranchCommands, DetachBranchMovesByThirtyThreeDrawingUnits) {
  // The offset is multiplied by the drawing's scale cell: with 2.0 the 33 units become 33 * 2 = 66
  // on the page.
  m_document->m_Drawing.GetScaleCell()->SetDouble(2.0);
  GrowTheme(500, 400, 1, 0);
  CMapObject* topic = m_mains[0];
  const CDoublePoint start = ControlPoint(topic, 0);
  Select({topic});
  Run(kDetachBranch);
  EXPECT_NEAR(ControlPoint(topic, 0).x, start.x + 66, 1e-6);
  EXPECT_NEAR(ControlPoint(topic, 0).y, start.y + 66, 1e-6);
}

TEST_F(BranchCommands, RemoveSymbolsNarrowsTheTopicByTheirWidthsAndGaps) {
  GrowTheme(500, 400, 2, 0);
  CMapObject* topic = m_mains[0];
  const double bare = Width(Body(topic));
  AddSymbols(topic, {0, 1});
  // Each symbol adds its width and a gap of 10: 40 + 10 + 60 + 10 = 120 over the bare body.
  // Removing both must take off exactly these 120.
  ASSERT_DOUBLE_EQ(Width(Body(topic)), bare + 40 + 10 + 60 + 10);
  const std::string before = Dump();

  // The second topic carries no symbols. One topic with symbols in the selection is enough to
  // enable the command, and the other does not stop it.
  Select({topic, m_mains[1]});
  EXPECT_TRUE(Enabled(kRemoveSymbols));
  Run(kRemoveSymbols);

  EXPECT_TRUE(SymbolsOf(topic).empty());
  EXPECT_DOUBLE_EQ(Width(Body(topic)), bare);
  EXPECT_EQ(UndoText(), "&Undo Remove Symbols\tCtrl+Z");

  // Nothing left to remove: no further step.
  const INT_PTR steps = Undo()->GetSize();
  Run(kRemoveSymbols);
  EXPECT_EQ(Undo()->GetSize(), steps);

  m_document->Undo();
  // Undo must bring the symbols back in their old order, which the vector comparison checks as
  // well as the numbers.
  EXPECT_EQ(NumbersOf(topic), (std::vector<int>{Symbol(0), Symbol(1)}));
  EXPECT_EQ(Dump(), before);
}

TEST_F(BranchCommands, DetachObjectFromBranchFreesOnlyAttachedObjects) {
  GrowTheme(500, 400, 1, 0);
  CMapObject* topic = m_mains[0];
  CShapeObject* note = AddBox(200, 100);
  CShapeObject* plain = AddBox(300, 100);
  note->SetAttachedTo(topic, false);
  Select({plain});
  EXPECT_FALSE(Enabled(kDetachObject));
  // A mixed selection enables the command as long as one object in it is attached; the plain box
  // alone did not.
  Select({plain, note});
  ASSERT_TRUE(Enabled(kDetachObject));

  Run(kDetachObject);

  EXPECT_EQ(note->m_pAttachedTo, nullptr);
  EXPECT_FALSE(note->IsAttached());
  // Both ends of the attachment have to go: the note's pointer and the topic's list. The list may
  // be dropped altogether or kept empty.
  EXPECT_TRUE(topic->m_pAttachedObjects == nullptr || topic->m_pAttachedObjects->GetSize() == 0);
  m_document->Undo();
  EXPECT_EQ(note->m_pAttachedTo, topic);
}

TEST_F(BranchCommands, CopyTopicAsFormCarriesTextNoteFormatsAndAttachments) {
  GrowTheme(500, 400, 1, 0);
  CMapObject* topic = m_mains[0];
  SetTopicText(topic, "Budget");
  topic->Extras().m_Description = "check the figures";
  topic->SetLineColor(4);
  CShapeObject* note = AddBox(200, 100);
  note->SetAttachedTo(topic, false);
  const int subForm = m_document->m_Drawing.GetMapStyle().GetSubTopicMaster();
  // Makes sure the loop below covers two cases: a copy into another form and one into the topic's
  // own form.
  ASSERT_NE(subForm, topic->GetElementType());

  for (const int form : {subForm, topic->GetElementType()}) {
    SCOPED_TRACE(form);
    // CopyTopicAsForm returns an object that is on no page, so the caller owns it and has to free
    // it.
    std::unique_ptr<CMapObject> copy(m_view->CopyTopicAsForm(topic, form));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetElementType(), form);
    EXPECT_EQ(std::string(copy->GetText().Str()), "Budget");
    EXPECT_EQ(copy->PeekExtras().m_Description, "check the figures");
    EXPECT_EQ(copy->GetLineFormat().LineColor, 4);
    EXPECT_FALSE(OnRootPage(copy.get()));
    ASSERT_NE(copy->m_pAttachedObjects, nullptr);
    ASSERT_EQ(copy->m_pAttachedObjects->GetSize(), 1);
    // The attached copy is held by a pointer of its own. Being declared after copy, it is
    // destroyed first, while the topic it points to still exists.
    std::unique_ptr<CMapObject> attached((*copy->m_pAttachedObjects)[0]);
    EXPECT_NE(attached.get(), note);
    EXPECT_EQ(attached->m_pAttachedTo, copy.get());
  }
  // Making the copies recorded nothing.
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  // Releases the original note from its topic before the fixture takes the page down.
  note->SetAttachedTo(nullptr, false);
}

// Null and an empty string both ask for a numbered name. The number counts pages from one, so the
// page at index 2 becomes "Page-3" and the one at index 3 "Page-4".
TEST_F(BranchCommands, AddNamedPageAppendsAndShowsANamedOrNumberedPage) {
  CDrawing& drawing = m_document->m_Drawing;
  m_view->AddNamedPage("Plan");
  m_view->AddNamedPage(nullptr);
  m_view->AddNamedPage("");
  ASSERT_EQ(PageCount(), 4);
  EXPECT_EQ(std::string(drawing.GetPageName(1).Str()), "Plan");
  EXPECT_EQ(std::string(drawing.GetPageName(2).Str()), "Page-3");
  EXPECT_EQ(std::string(drawing.GetPageName(3).Str()), "Page-4");
  EXPECT_EQ(m_view->m_nCurPage, 3);
  EXPECT_EQ(m_view->GetPageContext()->GetCurrentPage(), drawing.GetPage(3));
  for (int i = 1; i < 4; ++i) EXPECT_NE(drawing.GetPage(i)->GetPageId(), drawing.GetPage(i - 1)->GetPageId());
  m_view->GoToPage(0);
}

// A theme with main topic T, whose branches reach three levels: T's two
// sub-topics, the first with one of its own; a note hangs on that one.
class SendToNewPage : public BranchCommands {
 protected:
  // Adds the third level and the note to the grown theme. The note hangs on a sub-topic and not on
  // T, so it shows whether attachments travel with a branch that is sent away.
  void GrowBranches() {
    GrowTheme(500, 400, 2, 2);
    m_topic = m_mains[0];
    m_m_deep = m_ops->AddTopic(m_subs[0], 1);
    ASSERT_NE(m_m_deep, nullptr);
    m_note = AddBox(100, 100);
    m_note->SetAttachedTo(m_subs[0], false);
    m_view->ClearSelection(-1);
  }

  // Saved, read back and prepared: the topic's link stays where the
  // command put it (it used to move from the group to the body on open).
  void ExpectTopicPageReopensUnchanged() {
    const model_compare::Bytes saved = model_compare::SaveToBytes(*m_document);
    CPlexarDoc reopened;
    // The document lives on the stack, so it must not delete itself.
    reopened.m_bAutoDelete = FALSE;
    ASSERT_TRUE(model_compare::LoadFromBytes(reopened, saved));
    CPageContext context;
    context.SetDrawing(&reopened.m_Drawing);
    CMapPage* page = reopened.m_Drawing.GetPage(0);
    // PreparePage does the work of opening a page, the point at which a link in the wrong place
    // would be moved. Without it the check would see just what was saved.
    reopened.PreparePage(page, &context);
    // The reopened document has objects of its own, so the topic is found by its id and not by its
    // address.
    CMapObject* topic = page->FindObjectById(m_topic->GetObjectId());
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->m_pHyperlink, nullptr);
    for (CMapObject* holder : {topic->GetTextFigure(), topic->GetTopicBody()}) {
      ASSERT_NE(holder, nullptr);
      ASSERT_NE(holder->m_pHyperlink, nullptr);
      EXPECT_EQ(holder->m_pHyperlink->m_Kind, kLinkKindPage);
    }
  }

  CMapObject* m_topic = nullptr;
  CMapObject* m_m_deep = nullptr;
  CShapeObject* m_note = nullptr;
};

TEST_F(SendToNewPage, MovesTheBranchesOutAndLinksTopicAndPageBothWays) {
  struct Case {
    const char* text;
    const char* page;
  };
  // The page takes its name from the topic's text. A CR LF pair becomes one space, a single CR or
  // LF does too, and the ends are trimmed: " x\ry\n" gives "x y". Empty text falls back to the
  // numbered name.
  const Case cases[] = {{"A\r\nB", "A B"}, {"", "Page-2"}, {" x\ry\n", "x y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_NO_FATAL_FAILURE(GrowBranches());
    ASSERT_NO_FATAL_FAILURE(SetTopicText(m_topic, c.text));
    const int pageId = m_document->m_Drawing.GetPage(0)->GetPageId();
    const std::string before = Dump();
    Select({m_topic});
    ASSERT_TRUE(Enabled(kSendToNewPage));

    Run(kSendToNewPage);

    ASSERT_EQ(PageCount(), 2);
    CMapPage* added = m_document->m_Drawing.GetPage(1);
    EXPECT_EQ(std::string(m_document->m_Drawing.GetPageName(1).Str()), c.page);
    EXPECT_EQ(m_view->m_nCurPage, 1);
    EXPECT_NE(added->GetPageId(), pageId);
    // The whole branch leaves the first page: both sub-topics, the third-level topic and the note
    // attached to one of them.
    for (CMapObject* source : {m_subs[0], m_subs[1], m_m_deep, static_cast<CMapObject*>(m_note)})
      EXPECT_FALSE(OnRootPage(source));
    EXPECT_TRUE(OnRootPage(m_topic));
    EXPECT_TRUE(OnRootPage(m_mains[1]));
    EXPECT_EQ(m_topic->m_Children.GetSize(), 0);
    // The topic opens the new page on a double click.
    EXPECT_EQ(m_topic->GetDblClickAction(), 5);
    // The link sits where a reopened map keeps it: on the text figure and
    // the body, none on the topic group.
    EXPECT_EQ(m_topic->m_pHyperlink, nullptr);
    for (CMapObject* holder : {m_topic->GetTextFigure(), m_topic->GetTopicBody()}) {
      ASSERT_NE(holder->m_pHyperlink, nullptr);
      EXPECT_EQ(holder->m_pHyperlink->m_Kind, kLinkKindPage);
      EXPECT_EQ(holder->m_pHyperlink->m_PageId, added->GetPageId());
    }
    // With no link on the group itself, the topic answers with the one on its text figure.
    EXPECT_EQ(m_topic->GetHyperlink(), m_topic->GetTextFigure()->m_pHyperlink);
    ExpectTopicPageReopensUnchanged();

    // One Undo takes back the whole command, page included. The pointers below are those from
    // before, so the original objects must return and not copies of them.
    m_document->Undo();
    EXPECT_EQ(PageCount(), 1);
    for (CMapObject* source : {m_subs[0], m_subs[1], m_m_deep, static_cast<CMapObject*>(m_note)})
      EXPECT_TRUE(OnRootPage(source));
    EXPECT_EQ(m_note->m_pAttachedTo, m_subs[0]);
    EXPECT_EQ(m_m_deep->GetParent(), m_subs[0]);
    EXPECT_EQ(Dump(), before);

    // Resets the document for the next case, which expects to grow its theme on an empty first
    // page. The undo list is cleared last, so that no step of this case remains.
    m_view->GoToPage(0);
    m_view->ClearSelection(-1);
    m_view->ClearPage();
    Undo()->Clear();
  }
}

// Every level moves up by one: T's text becomes the new page's central theme, its sub-topics
// become main topics and the third-level topic becomes a sub-topic.
TEST_F(SendToNewPage, BuildsTheBranchesOnTheNewPageByLevelWithFirstLevelSymbols) {
  ASSERT_NO_FATAL_FAILURE(GrowBranches());
  for (CMapObject* source : {m_subs[0], m_subs[1], m_m_deep}) ASSERT_NO_FATAL_FAILURE(SetTopicText(source, "Item"));
  ASSERT_NO_FATAL_FAILURE(SetTopicText(m_topic, "Plan"));
  // Symbols go on the first branch alone, which leaves the second as the measure of a topic
  // without them.
  AddSymbols(m_subs[0], {0, 1});
  const CMapStyle& style = m_document->m_Drawing.GetMapStyle();
  const int oldPageId = m_document->m_Drawing.GetPage(0)->GetPageId();
  const std::string before = Dump();
  Select({m_topic});

  Run(kSendToNewPage);

  ASSERT_EQ(PageCount(), 2);
  CGroupObject* page = m_view->m_pRootGroup;
  // The view has switched to the new page, so its root group is no longer the first page's.
  ASSERT_NE(page, m_root);
  CMapObject* theme = page->FindCentralTopic();
  ASSERT_NE(theme, nullptr);
  ASSERT_EQ(theme->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(std::string(theme->GetText().Str()), "Plan");
  ASSERT_NE(theme->GetHyperlink(), nullptr);
  EXPECT_EQ(theme->GetHyperlink()->m_Kind, kLinkKindPage);
  // The new theme links back to the page the branches came from, the counterpart of the link on T.
  EXPECT_EQ(theme->GetHyperlink()->m_PageId, oldPageId);
  EXPECT_EQ(theme->GetDblClickAction(), 5);

  CMapObjectArray& mains = theme->ArrangeChildren(true);
  ASSERT_EQ(mains.GetSize(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(mains[i]->GetElementType(), style.GetTopicMaster());
  CMapObject* withSymbols = mains[0];
  CMapObject* without = mains[1];
  EXPECT_EQ(NumbersOf(withSymbols), (std::vector<int>{Symbol(0), Symbol(1)}));
  EXPECT_TRUE(NumbersOf(without).empty());
  // Same text, same form: the symbols and their gaps make the difference.
  EXPECT_NEAR(Width(Body(withSymbols)) - Width(Body(without)), 40 + 10 + 60 + 10, 1e-6);
  CMapObjectArray& deeper = withSymbols->ArrangeChildren(true);
  ASSERT_EQ(deeper.GetSize(), 1);
  EXPECT_EQ(deeper[0]->GetElementType(), style.GetSubTopicMaster());

  m_document->Undo();
  EXPECT_EQ(PageCount(), 1);
  m_view->GoToPage(0);
  EXPECT_EQ(Dump(), before);
}

TEST_F(SendToNewPage, MissingMastersChangeNothingAndSaySo) {
  ASSERT_NO_FATAL_FAILURE(GrowBranches());
  Select({m_topic});
  const std::string before = Dump();
  const INT_PTR steps = Undo()->GetSize();
  CollectMessages();
  {
    // The libraries are absent just while the command runs. The closing brace brings them back
    // before the checks and the teardown.
    map_build::NoBuiltInLibraries none;
    Run(kSendToNewPage);
  }
  // Exactly one message may appear, however many masters the command would have needed.
  ASSERT_EQ(m_messages->size(), 1u);
  EXPECT_NE((*m_messages)[0].find("so the branches were not moved"), std::string::npos) << (*m_messages)[0];
  EXPECT_EQ(PageCount(), 1);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(Dump(), before);
  // The branches stayed where they were and the note is still attached, so it is released here.
  m_note->SetAttachedTo(nullptr, false);
}

TEST_F(SendToNewPage, WithoutAnyThemeAnUnreadableThemesLibraryChangesNothing) {
  // A topic standing alone on the page, with two branches of its own.
  CMapObject* topic = m_view->AddTopicFromSelection(0, 0);
  ASSERT_NE(topic, nullptr);
  m_view->EndTextEdit(FALSE, FALSE);
  // This test does not go through GrowTheme, so m_ops is given its page context here, before it
  // adds topics.
  m_ops->SetPageContext(m_context);
  ASSERT_NE(m_ops->AddTopic(topic, 1), nullptr);
  ASSERT_NE(m_ops->AddTopic(topic, 1), nullptr);
  // The case depends on this: with no central theme in the document, the command has to turn to
  // the themes library.
  ASSERT_EQ(m_document->FindCentralTheme(), nullptr);
  Select({topic});
  const std::string before = Dump();
  const INT_PTR steps = Undo()->GetSize();
  // The folder has to be in place before the command runs, as the library is looked for there. An
  // empty one makes the load fail.
  EmptyProgramFolder folder;
  prompt_support::ScriptedPrompt prompt{IDOK};

  Run(kSendToNewPage);

  EXPECT_EQ(prompt.texts, (std::vector<std::string>{"Can't load library 0.pxl"}));
  EXPECT_EQ(PageCount(), 1);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(Dump(), before);
}

TEST_F(SendToNewPage, IsOnlyForABranchTopic) {
  CMapObject* theme = GrowTheme(500, 400, 1, 0);
  Select({theme});
  EXPECT_FALSE(Enabled(kSendToNewPage));
  const INT_PTR steps = Undo()->GetSize();
  // Sent in spite of being disabled: the command must check the selection itself and add neither a
  // page nor an undo step.
  Run(kSendToNewPage);
  EXPECT_EQ(PageCount(), 1);
  EXPECT_EQ(Undo()->GetSize(), steps);
}

}  // namespace
