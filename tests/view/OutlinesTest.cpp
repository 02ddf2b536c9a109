// Export to Outline and the maps made from outline texts: the topics made
// from the masters with their texts, notes and links, and the paths that
// build nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "tests/support/ScriptedPrompt.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/IMapCommandHost.h"
#include "mapstructure/OutlineExportOptions.h"
#include "mapstructure/TopicText.h"
#include "tests/document/DocumentFakes.h"
#include "view/commands/OutlineParser.h"
#include "tests/view/MapBuildSupport.h"

namespace {

using map_build::TextOf;

// These must match the marker lines that the text export writes, because the round-trip test at
// the end parses an exported file with them.
const COutlineMarkers kOutlinesMarkers{">>Note: ", ">>Link: "};

// The map commands as Export to Outline reaches them: records the file
// dialogs asked for and cancels each.
struct RecordingExportHost : IMapCommandHost {
  // Installs itself as the host while it is being constructed and keeps the one it replaces, which
  // the destructor puts back. Hosts that overlap must therefore go in the reverse order of their
  // making.
  RecordingExportHost() : previous(SetMapCommandHost(this)) {}
  ~RecordingExportHost() override { SetMapCommandHost(previous); }
  void EndActiveTextEdit(CPlexarDoc*) override {}
  SortDialogResult RunSortBranchesDialog(CSortOptions&) override { return SortDialogCancelled; }
  CMapObject* GetActiveOutlineRoot(CPlexarDoc*) override { return nullptr; }
  // The false result is the user's cancel, and the path is left unset. The suggested name is
  // recorded first, so a test can tell that the export got as far as asking for a file.
  bool AskOutlineExportPath(const CString& name, const CString&, const CString&, int, CString&) override {
    names.emplace_back(name.c_str());
    return false;
  }
  // Tab indents, notes and links.
  bool RunOutlineExportDialog(int, COutlineExportOptions& options) override {
    // Starts from default options, so a choice not named below does not carry over from what the
    // caller passed in.
    options = COutlineExportOptions();
    options.m_UseIndents = 1;
    options.m_IndentChar = 9;
    options.m_IncludeNotes = 1;
    options.m_IncludeHyperlinks = 1;
    return true;
  }
  std::vector<std::string> names;
  IMapCommandHost* previous;
};

// The Branches library without one master.
struct LibrariesWithout : IBuiltInLibraries {
  // Takes the place of the installed libraries for its lifetime. The previous ones stay in use
  // behind it, since the lookups below are passed on to them.
  explicit LibrariesWithout(std::string name) : missing(std::move(name)), previous(SetBuiltInLibraries(this)) {}
  ~LibrariesWithout() override { SetBuiltInLibraries(previous); }
  // Null is returned for the one name given to the constructor. Another name gets the real master,
  // so a build fails at exactly the chosen level.
  CMapObject* FindBranchTemplate(const char* name) override {
    return missing == name ? nullptr : previous->FindBranchTemplate(name);
  }
  CShapeLibrary* GetBranchesLibrary() override { return previous->GetBranchesLibrary(); }
  const CFontMap* GetBranchesLibraryFonts() override { return previous->GetBranchesLibraryFonts(); }
  CShapeLibrary* GetCodesLibrary() override { return nullptr; }
  const CFontMap* GetCodesLibraryFonts() override { return nullptr; }
  CMapObject* GetSymbolTemplate(int) override { return nullptr; }
  // Reports success without loading, and freeing does nothing, so calls made through this object
  // leave the libraries behind it alone.
  int LoadBuiltInLibraries() override { return 1; }
  void FreeBuiltInLibraries() override {}
  std::string missing;
  IBuiltInLibraries* previous;
};

class Outlines : public map_build::MapBuildFixture {
 protected:
  std::vector<COutlineEntry> Indented(const char* text) { return ParseIndentedOutline(CString(text), kOutlinesMarkers); }
  // The page's top-level objects.
  std::vector<CMapObject*> PageObjects() {
    // A snapshot of pointers in page order. Comparing two of them shows objects added, removed or
    // reordered, but not changes inside an object.
    std::vector<CMapObject*> objects;
    for (int i = 0; i < m_root->GetMemberCount(); ++i) objects.push_back(m_root->GetMember(i));
    return objects;
  }
};

TEST_F(Outlines, TopicsAreMadeFromTheirLevelsMastersWithTextNoteAndLink) {
  // A failed assertion inside GrowTopics returns from that helper alone. The wrapper makes it end
  // this test too, before the theme and topics are used.
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  // The old link and note are planted so that their absence from the copied theme further down
  // means something.
  m_theme->SetHyperlinkFromText("http://old.example", kLinkKindNone);
  m_theme->Extras().m_Description = "old note";
  const auto pageBefore = PageObjects();

  std::unique_ptr<CTopicTree> tree =
      m_view->MakeOutlineTree(Indented("Theme\r\tA\rsecond line\r>>Note: n\r>>Link: calc.exe\r\t\tA1\r\tB"));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(PageObjects(), pageBefore) << "nothing goes on the page before the map is generated";

  CTopicTreeNode* root = tree->GetRoot();
  auto* theme = static_cast<CMapObject*>(root->GetPayload());
  EXPECT_NE(theme, m_theme) << "the document's theme is copied, not taken";
  EXPECT_EQ(theme->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(TextOf(theme), "Theme");
  EXPECT_EQ(theme->PeekExtras().m_Description, "") << "the old theme's note stays behind";
  EXPECT_EQ(theme->GetHyperlink(), nullptr) << "and so does its link";

  // The master follows the level: A and B on level 1 use the topic master, A1 on level 2 the
  // subtopic master.
  const CMapStyle& style = m_document->m_Drawing.GetMapStyle();
  ASSERT_EQ(root->GetSize(), 2);
  auto* a = static_cast<CMapObject*>(root->GetChild(0)->GetPayload());
  auto* b = static_cast<CMapObject*>(root->GetChild(1)->GetPayload());
  ASSERT_EQ(root->GetChild(0)->GetSize(), 1);
  auto* a1 = static_cast<CMapObject*>(root->GetChild(0)->GetChild(0)->GetPayload());
  EXPECT_EQ(TextOf(a), "A\nsecond line");
  EXPECT_EQ(a->PeekExtras().m_Description, "n");
  ASSERT_NE(a->GetHyperlink(), nullptr);
  EXPECT_EQ(a->GetHyperlink()->m_Target, "calc.exe");
  // Following it goes through the program-link rules, which ask first.
  EXPECT_EQ(a->GetHyperlink()->m_Kind, kLinkKindProgram);
  EXPECT_EQ(a->GetElementType(), style.GetTopicMaster());
  EXPECT_EQ(TextOf(b), "B");
  EXPECT_EQ(b->GetElementType(), style.GetTopicMaster());
  EXPECT_EQ(TextOf(a1), "A1");
  EXPECT_EQ(a1->GetElementType(), style.GetSubTopicMaster());
  // The tree's objects never went onto the page, so the test has to delete them. This must happen
  // while the tree still exists, because they are reached through its nodes.
  CPlexarView::DeleteTreeObjects(tree.get());
}

// Both builders end in the generated map: the old map goes, the new theme
// holds the first level, each topic hangs on the one above it with its
// branch starting on its parent, and only the numbered text numbers them.
TEST_F(Outlines, EitherTextBuildsItsMapOnTheClearedPage) {
  struct Case {
    const char* name;
    const char* text;
    bool numbered;
  };
  // Both texts describe the same tree. In the numbered one, 1.1 has two parts and follows a level
  // 1 topic, so A1 lands on level 2 below A, just as two tabs put it there. One set of checks then
  // serves both passes.
  for (const Case& c : {Case{"indented", "Theme\r\tA\r\t\tA1\r\tB", false},
                        Case{"numbered", "1 Theme\r1 A\r1.1 A1\r2 B", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(GrowTopics());
    // These pointers are compared as addresses below and not followed, since the build replaces
    // the objects behind them.
    const auto old = PageObjects();
    if (c.numbered)
      ASSERT_TRUE(m_view->BuildMapFromNumberedText(c.text));
    else
      m_view->BuildMapFromIndentedText(c.text);

    // The texts are all different, so the map has one entry per topic. A missing topic or a
    // repeated text shows up as a size other than four.
    std::map<std::string, CMapObject*> byText;
    for (CMapObject* object : PageObjects()) {
      EXPECT_EQ(std::find(old.begin(), old.end(), object), old.end()) << "the old map is gone";
      byText[TextOf(object)] = object;
    }
    ASSERT_EQ(byText.size(), 4u);
    CMapObject* theme = byText["Theme"];
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->GetElementType(), element_type::CentralTheme);
    const std::pair<const char*, const char*> hangs[] = {{"A", "Theme"}, {"B", "Theme"}, {"A1", "A"}};
    for (const auto& [child, parent] : hangs) {
      SCOPED_TRACE(child);
      CMapObject* topic = byText[child];
      // Looking up an unknown text in the map adds a null entry instead of failing, hence this
      // check before the topic is used.
      ASSERT_NE(topic, nullptr);
      EXPECT_EQ(topic->GetParent(), byText[parent]);
      const CControlRow* start = topic->GetControlRow(0);
      CDoublePoint startOnPage;
      // The branch start is stored in the child's coordinates and the connection point in the
      // parent's. Both are taken to page coordinates first, because the raw values cannot be
      // compared. The small tolerance allows for rounding in the two conversions.
      topic->LocalToWorld(&startOnPage, CDoublePoint(start->X.GetValue(), start->Y.GetValue()));
      CMapObject* above = byText[parent];
      const CConnectionPointRow* point = above->GetConnectionPoint(above->GetBranchConnectionPoint());
      ASSERT_NE(point, nullptr);
      CDoublePoint pointOnPage;
      above->LocalToWorld(&pointOnPage, CDoublePoint(point->X.GetValue(), point->Y.GetValue()));
      EXPECT_NEAR(startOnPage.x, pointOnPage.x, 1e-6);
      EXPECT_NEAR(startOnPage.y, pointOnPage.y, 1e-6);
    }
    EXPECT_EQ(m_document->m_Drawing.IsAutoNumbering(), c.numbered);
    // Turns numbering off again, so that a pass does not inherit the flag from the one before.
    m_document->m_Drawing.SetAutoNumbering(false);
  }
}

TEST_F(Outlines, AMissingMasterBuildsNothingAndSaysWhich) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  const char* sub = element_type::BranchMasterName(m_document->m_Drawing.GetMapStyle().GetSubTopicMaster());
  ASSERT_NE(sub, nullptr);
  // Installed after GrowTopics, so the starting map is still made with the full library and only
  // the builds below lack the master.
  LibrariesWithout libraries(sub);
  prompt_support::ScriptedPrompt prompt{IDOK};
  const auto pageBefore = PageObjects();

  // The text needs a third tier: A1 is on level 2, which is the level that asks for the missing
  // master. The theme and A have theirs, yet nothing may be left on the page from them.
  m_view->BuildMapFromIndentedText("T\r\tA\r\t\tA1");
  EXPECT_EQ(PageObjects(), pageBefore);
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_NE(prompt.texts[0].find(std::string("\"") + sub + "\""), std::string::npos) << prompt.texts[0];

  prompt.texts.clear();
  // The result is true although nothing was built. It says that the text was numbered and has been
  // dealt with; false is kept for text that does not start with a number.
  EXPECT_TRUE(m_view->BuildMapFromNumberedText("1 T\r1.1 A\r1.1.1 A1"));
  EXPECT_EQ(PageObjects(), pageBefore);
  EXPECT_EQ(prompt.texts.size(), 1u);
  // A build that fails must not leave the drawing numbering the topics of the old map.
  EXPECT_FALSE(m_document->m_Drawing.IsAutoNumbering());
}

TEST_F(Outlines, TheNumberedBuilderDeclinesTextWithoutANumber) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  const auto pageBefore = PageObjects();
  // The number on the second line does not help, because the first line has to start with one. The
  // page and the numbering flag stay untouched.
  EXPECT_FALSE(m_view->BuildMapFromNumberedText("Theme\r1 A"));
  EXPECT_EQ(PageObjects(), pageBefore);
  EXPECT_FALSE(m_document->m_Drawing.IsAutoNumbering());
}

TEST_F(Outlines, ExportFindsThePagesThemeOrSaysThereIsNone) {
  RecordingExportHost host;
  prompt_support::ScriptedPrompt prompt{IDOK};
  // The command is offered even without a theme. The lack of one is reported when the command
  // runs.
  EXPECT_TRUE(UpdateOf(CPlexarView::ID_EXPORT_OUTLINE).IsEnabled());
  // The box gives the page an object that is not a theme. It also stays ahead of the theme grown
  // later, which the second half of the test needs.
  AddBox(100, 100);
  Command(CPlexarView::ID_EXPORT_OUTLINE);
  EXPECT_TRUE(host.names.empty());
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.texts[0], "There is no Central Image in this document.");

  // A theme that is not the page's first object: the export asks for its
  // file through the view's page context.
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  // Guards the setup: with the theme in first place, an export that looked at nothing but the
  // first object would pass as well.
  ASSERT_NE(m_root->GetMember(0), m_theme);
  Command(CPlexarView::ID_EXPORT_OUTLINE);
  EXPECT_EQ(host.names.size(), 1u);
  EXPECT_EQ(m_view->GetMapOperations()->GetPageContext(), m_view->GetPageContext());
  // The count still stands at the one message from the first half, so the second export reported
  // nothing.
  EXPECT_EQ(prompt.texts.size(), 1u);
}

TEST_F(Outlines, AnExportedTextOutlineImportsAsTheSameTree) {
  // Supplies the export options without a dialog: tab indents, notes and links. Without notes and
  // links in the file, the comparisons at the end would fail.
  RecordingExportHost host;
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CMapObject* sub = m_ops->AddTopic(m_first, 1);
  ASSERT_NE(sub, nullptr);
  auto text = [](CMapObject* topic, const char* value) {
    dynamic_cast<CTextBlock*>(topic->GetTextBlock(0))->SetText(CString(value), nullptr, nullptr);
  };
  text(m_theme, "Plan");
  // The line break has to survive as a continuation line in the file and come back as \n when
  // parsed.
  text(m_first, "Goals\nfor the year");
  text(sub, "Budget");
  text(m_second, "Risks");
  m_first->Extras().m_Description = CString("by May");
  m_second->SetHyperlinkFromText(CString("http://example.org/"), kLinkKindNone);
  docfakes::TemporaryFolder folder;
  const std::string path = folder.File("plan.txt");
  // WriteTextOutline is called directly here, not through the view's command, so the test sets the
  // page context itself.
  m_ops->SetPageContext(m_view->GetPageContext());
  ASSERT_EQ(m_ops->WriteTextOutline(CString(path.c_str()), m_theme), 1);
  // The options chosen for this export would otherwise still be set when later tests run in the
  // same process.
  ResetOutlineExportSettingsForTesting();

  // The file as Import > Indented Outline reads it: cut into maps (one
  // here), then parsed.
  CString file(docfakes::TemporaryFolder::Read(path).c_str());
  CStringArray pieces;
  ASSERT_TRUE(SplitTextAtMapMarkers(file, pieces, CString("New Map")));
  ASSERT_EQ(pieces.GetSize(), 1);
  const std::vector<COutlineEntry> entries = ParseIndentedOutline(pieces[0], kOutlinesMarkers);
  // The expected order and levels are read from the live map and not from the file, so the parser
  // is compared with the source of the export.
  std::unique_ptr<CTopicTree> tree(CMapOperations::BuildTopicTree(m_theme));
  ASSERT_NE(tree, nullptr);
  std::vector<std::pair<CTopicTreeNode*, int>> nodes{{tree->GetRoot(), 0}};
  // The list grows while it is walked, so the loop uses an index and asks for the size each time.
  // Plan first puts Goals and Risks behind itself. Goals then puts Budget directly behind itself,
  // which gives Plan, Goals, Budget, Risks.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Pre-order, as the outline is written.
    CTopicTreeNode* node = nodes[i].first;
    // The children are collected apart and inserted in one go, since an insertion can move the
    // list's storage. Their level is read from the list before that happens.
    std::vector<std::pair<CTopicTreeNode*, int>> children;
    for (int c = 0; c < node->GetSize(); ++c) children.push_back({node->GetChild(c), nodes[i].second + 1});
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(i) + 1, children.begin(), children.end());
  }
  ASSERT_EQ(entries.size(), nodes.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto* topic = static_cast<CMapObject*>(nodes[i].first->GetPayload());
    SCOPED_TRACE(TextOf(topic));
    EXPECT_EQ(entries[i].m_Level, nodes[i].second);
    EXPECT_EQ(entries[i].m_Text.Str(), TextOf(topic));
    EXPECT_EQ(entries[i].m_Note, topic->PeekExtras().m_Description);
    const CHyperlink* link = topic->GetHyperlink();
    // A topic without a link must come back with an empty target, so a missing link is compared as
    // an empty string.
    EXPECT_EQ(entries[i].m_Link, link != nullptr ? link->m_Target : CString());
  }
}

}  // namespace
