// Export to Outline: the text, HTML and RTF outlines of a small map as
// golden bytes, what each option adds, escaping of hostile texts, whole
// documents page by page, the command's dispatch and failing writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/CFontEntry.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/NumericHelpers.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/CTopicTree.h"
#include "mapstructure/IMapCommandHost.h"
#include "mapstructure/OutlineExportOptions.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Clock.h"
#include "platform/shell/Resources.h"
#include "tests/document/DocumentFakes.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// The map commands as the export sees them: the options dialog answers
// with the options a test chose, the file dialog with its queued paths.
struct OutlineExportHost : IMapCommandHost {
  // Installs itself for its own lifetime and puts the former host back at the end. Copying is
  // deleted because a copy's destructor would restore the former host a second time, while this
  // one is still in use.
  OutlineExportHost() : previous(SetMapCommandHost(this)) {}
  ~OutlineExportHost() override { SetMapCommandHost(previous); }
  OutlineExportHost(const OutlineExportHost&) = delete;
  OutlineExportHost& operator=(const OutlineExportHost&) = delete;

  void EndActiveTextEdit(CPlexarDoc*) override {}
  SortDialogResult RunSortBranchesDialog(CSortOptions&) override { return SortDialogCancelled; }
  CMapObject* GetActiveOutlineRoot(CPlexarDoc*) override { return nullptr; }
  // Records the options as they were offered, before the answer replaces them, so that a test can
  // check what the dialog would have shown. Without an answer the offered options are confirmed
  // unchanged; an answer stays set for later exports too.
  bool RunOutlineExportDialog(int type, COutlineExportOptions& options) override {
    types.push_back(type);
    shown.push_back(options);
    if (!accept) return false;
    if (answer) options = *answer;
    return true;
  }
  // Each call uses up one queued path, and an empty queue counts as Cancel. A test for asking
  // again therefore queues only the paths it wants accepted.
  bool AskOutlineExportPath(const CString& name, const CString& extension, const CString& filter, int index,
                            CString& path) override {
    asked.push_back({name.c_str(), extension.c_str(), filter.c_str(), std::to_string(index)});
    if (paths.empty()) return false;
    path = CString(paths.front().c_str());
    paths.pop_front();
    return true;
  }
  void OpenExportedOutline(const CString& path) override { opened.emplace_back(path.c_str()); }

  IMapCommandHost* previous;
  bool accept = true;
  std::unique_ptr<COutlineExportOptions> answer;
  std::vector<int> types;
  std::vector<COutlineExportOptions> shown;
  // One entry for each time a path was asked for: proposed name, extension, filter and filter
  // index, the index written as text.
  std::vector<std::vector<std::string>> asked;
  std::deque<std::string> paths;
  std::vector<std::string> opened;
};

// 5 June 2026, 14:03:09.
struct OutlineExportClock : IClock {
  // Replaces the clock while the object lives, so that a time written into a file is the same on
  // each run.
  OutlineExportClock() : previous(AfxSetClock(this)) {}
  ~OutlineExportClock() override { AfxSetClock(previous); }
  OutlineExportClock(const OutlineExportClock&) = delete;
  OutlineExportClock& operator=(const OutlineExportClock&) = delete;
  std::uint64_t Milliseconds() const override { return 0; }
  std::int64_t UnixTime() const override { return 0; }
  // SYSTEMTIME puts the day of the week before the day of the month: the first 5 is Friday, the
  // second the 5th.
  SYSTEMTIME LocalTime() const override { return SYSTEMTIME{2026, 6, 5, 5, 14, 3, 9, 0}; }
  IClock* previous;
};

// Turns on indents, links, notes and numbering but leaves formatting off, because formatting
// changes the markup around each topic and has tests of its own.
COutlineExportOptions EveryOutlineOption() {
  COutlineExportOptions options;
  options.m_UseIndents = 1;
  // Character 9 is the tab, which the expected text shows once for each level below the theme.
  options.m_IndentChar = 9;
  options.m_IncludeHyperlinks = 1;
  options.m_IncludeNotes = 1;
  options.m_UseNumeration = 1;
  options.m_IncludeFormatting = 0;
  return options;
}

// A document of pages drawn through one context, Arial at font 0, and the
// map Plan: Aims; Goals (note "by May"; Budget, Staff); Risks on page 1.
struct OutlineExportScene : ::testing::Test {
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    // The options and type last used outlive a single export, so they are reset before and after
    // each test. Otherwise the order of the tests would decide what the first dialog offers.
    ResetOutlineExportSettingsForTesting();
    document = std::make_unique<CPlexarDoc>();
    // The unique_ptr owns the document, so the document must not delete itself when it is closed.
    document->m_bAutoDelete = FALSE;
    document->SetTitle("Plan.pxd");
    ops = std::make_unique<CMapOperations>(document.get());
    document->SetMapOperations(ops.get());
    docfakes::ReplacePages(document->m_Drawing, context, 3);
    // The table is emptied first so that Arial gets index 0, the font which the runs made by Topic
    // refer to.
    document->m_Drawing.GetFontTable().RemoveAll();
    document->m_Drawing.GetFontTable().Add(CFontEntry("Arial", 0, 0));
    for (int i = 0; i < 3; ++i) document->m_Drawing.GetPage(i)->SetPrepared(true);
    ops->SetPageContext(&context);
    plan = Topic(0, "Plan", nullptr);
    aims = Topic(0, "Aims", plan);
    goals = Topic(0, "Goals", plan);
    budget = Topic(0, "Budget", goals);
    staff = Topic(0, "Staff", goals);
    risks = Topic(0, "Risks", plan);
    goals->Extras().m_Description = CString("by May");
  }
  void TearDown() override {
    // The operations are declared after the document and so are destroyed before it. Detaching
    // them here keeps the document from holding a dangling pointer while it is destroyed.
    document->SetMapOperations(nullptr);
    ResetOutlineExportSettingsForTesting();
    AfxSetResourceTables(nullptr);
  }

  // A topic on page (a central theme without parent) with one run in
  // font 0 over its text.
  CShapeObject* Topic(int page, const char* text, CShapeObject* parent) {
    auto* topic = new CShapeObject;
    auto* root = static_cast<CGroupObject*>(document->m_Drawing.GetPage(page)->GetRootGroup());
    root->AddChild(topic);
    topic->SetGroup(root);
    topic->SetPageContext(&context);
    // Type 1 marks a central theme. Topics at any depth get 3 here, so their level in an outline
    // comes from the links and not from the type.
    topic->SetElementType(parent == nullptr ? 1 : 3);
    CTextBlock& block = *topic->m_TextBlock;
    block.TheText.SetText(CString(text));
    // The block's own runs are replaced by a single one that ends at the length of the text, so
    // that one font and size cover all of it.
    block.DeleteCharRuns();
    auto* run = new CCharRun;
    run->m_EndPosition = block.TheText.GetText().GetLength();
    run->Size.SetValue(10);
    block.m_Character.Add(run);
    if (parent != nullptr) {
      // The link is made by hand in both directions: the child list leads the export down the
      // tree, and the parent pointer lets it find the root from any topic.
      parent->m_Children.Add(topic);
      topic->m_pParent = parent;
    }
    return topic;
  }

  static void Link(CMapObject* topic, int kind, const char* target) {
    topic->m_pHyperlink = new CHyperlink;
    topic->m_pHyperlink->m_Kind = kind;
    topic->m_pHyperlink->m_Target = CString(target);
  }

  std::string Path(const char* name) const { return folder.File(name); }
  static std::string Read(const std::string& path) { return docfakes::TemporaryFolder::Read(path); }

  docfakes::TemporaryFolder folder;
  OutlineExportHost host;
  prompt_support::ScriptedPrompt prompt{IDOK};
  // Declared before the document and the operations, which both use it, so that it is destroyed
  // after them.
  CPageContext context;
  std::unique_ptr<CPlexarDoc> document;
  std::unique_ptr<CMapOperations> ops;
  CShapeObject* plan = nullptr;
  CShapeObject* aims = nullptr;
  CShapeObject* goals = nullptr;
  CShapeObject* budget = nullptr;
  CShapeObject* staff = nullptr;
  CShapeObject* risks = nullptr;
};

using OutlineExport = OutlineExportScene;

}  // namespace

TEST_F(OutlineExport, TextWithEveryOptionNumbersIndentsAndLabels) {
  Link(risks, kLinkKindInternet, "http://example.org/risks");
  host.answer = std::make_unique<COutlineExportOptions>(EveryOutlineOption());
  // The export starts from Budget, yet the file begins with Plan: a topic stands for its whole
  // tree, not for the branch below it.
  ASSERT_EQ(ops->WriteTextOutline(CString(Path("plan.txt").c_str()), budget), 1);
  // The theme has neither number nor indent. Budget is the first child of the second main topic,
  // hence two tabs and 2.1. Notes and links follow their topic on lines of their own, without
  // indent.
  EXPECT_EQ(Read(Path("plan.txt")),
            "Plan\r\n"
            "\t1 Aims\r\n"
            "\t2 Goals\r\n"
            ">>Note: by May\r\n"
            "\t\t2.1 Budget\r\n"
            "\t\t2.2 Staff\r\n"
            "\t3 Risks\r\n"
            ">>Link: http://example.org/risks\r\n");
  // The options confirmed stay for the next export of the run.
  EXPECT_EQ(OutlineExportOptions().m_UseNumeration, 1);
  EXPECT_EQ(RememberedOutlineType(), kOutlineText);
}

TEST_F(OutlineExport, FirstExportOfARunOffersEveryOptionOffAndWritesBareLines) {
  goals->m_TextBlock->TheText.SetText(CString(" \t\n\r  Goals\nand more  \n\n"));
  ASSERT_EQ(ops->WriteTextOutline(CString(Path("bare.txt").c_str()), plan), 1);
  ASSERT_EQ(host.shown.size(), 1u);
  const COutlineExportOptions& shown = host.shown[0];
  // A sum of 0 over the six fields stands for six separate checks. The note on Goals must then be
  // missing from the file as well.
  EXPECT_EQ(shown.m_UseIndents + shown.m_IndentChar + shown.m_IncludeHyperlinks + shown.m_IncludeNotes +
                shown.m_UseNumeration + shown.m_IncludeFormatting,
            0);
  // Leading blanks and line feeds go, trailing line feeds too; a line
  // feed inside stays, trailing spaces stay.
  EXPECT_EQ(Read(Path("bare.txt")), "Plan\r\nAims\r\nGoals\r\nand more  \r\nBudget\r\nStaff\r\nRisks\r\n");

  // Cancelled: nothing written.
  host.accept = false;
  EXPECT_EQ(ops->WriteTextOutline(CString(Path("none.txt").c_str()), plan), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("none.txt")));
}

TEST_F(OutlineExport, WholeDocumentSeparatesTreesAndAnchorsEveryPage) {
  // A second theme on page 1, none on page 2, a third on page 3.
  Topic(0, "Second", nullptr);
  CShapeObject* third = Topic(2, "Third", nullptr);
  Topic(2, "Child", third);
  host.answer = std::make_unique<COutlineExportOptions>();
  // Page 2 is made current although it holds no theme, so that the checks after each export can
  // tell a restored page from the first or last one visited.
  CMapPage* shown = document->m_Drawing.GetPage(1);
  context.SetCurrentPage(shown);
  ASSERT_EQ(ops->WriteTextOutline(CString(Path("all.txt").c_str()), nullptr), 1);
  // The separator stands between trees, not before the first one, and the empty page 2 adds none:
  // three trees give two separators.
  EXPECT_EQ(Read(Path("all.txt")),
            "Plan\r\nAims\r\nGoals\r\nBudget\r\nStaff\r\nRisks\r\n"
            ">>New Map\r\nSecond\r\n>>New Map\r\nThird\r\nChild\r\n");
  EXPECT_EQ(context.GetCurrentPage(), shown);

  ASSERT_EQ(ops->WriteHtmlOutline(CString(Path("all.html").c_str()), nullptr), 1);
  // Unlike the text outline, the HTML one marks the page without a theme too. Map-2 has to lie
  // after the last tree of page 1 and before the anchor of page 3.
  const std::string html = Read(Path("all.html"));
  const std::size_t one = html.find("<A NAME=\"Map-1\"></A>");
  const std::size_t two = html.find("<A NAME=\"Map-2\"></A>");
  const std::size_t three = html.find("<A NAME=\"Map-3\"></A>");
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, html.find("Aims"));
  EXPECT_LT(html.find("Second"), two);
  EXPECT_LT(two, three);
  EXPECT_LT(three, html.find("Third"));
  // Writing must leave the shared context as it was found, both its output mode and its current
  // page, since the pages are drawn through the same one.
  EXPECT_EQ(context.GetOutputMode(), 0);
  EXPECT_EQ(context.GetCurrentPage(), shown);

  ASSERT_EQ(ops->WriteRtfOutline(CString(Path("all.rtf").c_str()), nullptr), 1);
  const std::string rtf = Read(Path("all.rtf"));
  std::size_t trees = 0;
  // \par\ql occurs once for each tree, so counting it gives the number of trees: two on page 1 and
  // one on page 3.
  for (std::size_t at = rtf.find("\\par\\ql"); at != std::string::npos; at = rtf.find("\\par\\ql", at + 1)) ++trees;
  EXPECT_EQ(trees, 3u);
}

TEST_F(OutlineExport, HtmlIsEscapedAndReadableWithOneLineEnd) {
  document->m_Drawing.SetTitleProperty(CString("Q&A <\"x\">"));
  aims->m_TextBlock->TheText.SetText(CString("a<b & \"c\""));
  goals->Extras().m_Description = CString("by <May> & \"June\"");
  Link(risks, kLinkKindInternet, "http://example.org/?a=1&b=\"2\"");
  // The link is of the Internet kind like the others, so the writer has to judge the address
  // itself and not just the kind.
  Link(staff, kLinkKindInternet, "javascript:alert(1)");
  COutlineExportOptions options = EveryOutlineOption();
  host.answer = std::make_unique<COutlineExportOptions>(options);
  ASSERT_EQ(ops->WriteHtmlOutline(CString(Path("plan.html").c_str()), plan), 1);
  const std::string html = Read(Path("plan.html"));
  // rfind with position 0 can only match at the very start, so a result of 0 means that the file
  // begins with this text.
  EXPECT_EQ(html.rfind("<HTML>\r\n<HEAD>\r\n<TITLE>Q&amp;A &lt;&quot;x&quot;&gt;</TITLE>\r\n<META ", 0), 0u) << html;
  // Every line ends in one CR LF.
  EXPECT_EQ(html.find("\r\r"), std::string::npos);
  EXPECT_NE(html.find("<H1>\r\n<CENTER>\r\nQ&amp;A &lt;&quot;x&quot;&gt;\r\n</CENTER>"), std::string::npos);
  EXPECT_NE(html.find("<LI>a&lt;b &amp; &quot;c&quot;</LI>\r\n"), std::string::npos) << html;
  // The note comes between the topic's text and the list of its children. Numbering turns that
  // list into an ordered one, so the browser supplies the numbers and the text has none.
  EXPECT_NE(html.find("Goals\r\nby &lt;May&gt; &amp; &quot;June&quot;\r\n<OL>\r\n<LI>Budget</LI>\r\n"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<A HREF=\"http://example.org/?a=1&amp;b=&quot;2&quot;\">\r\nRisks</A>"), std::string::npos);
  // A script never becomes an address.
  EXPECT_EQ(html.find("javascript"), std::string::npos);
  const std::string end = "<HR>\r\n<A HREF=\"#TOP\"><CENTER>Back to Top</CENTER></A>\r\n</BODY>\r\n</HTML>";
  // Stops the test when the file is too short; otherwise the unsigned subtraction below would wrap
  // and substr would throw.
  ASSERT_GT(html.size(), end.size());
  EXPECT_EQ(html.substr(html.size() - end.size()), end);
  // The outside check runs only where the tool is installed. Its error stream is joined to the
  // output, so a complaint fails the test even with exit status 0.
  if (externaltools::HaveXmllint()) {
    int status = -1;
    const std::string errors =
        externaltools::Run("xmllint --html --noout " + externaltools::Quote(Path("plan.html")) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
  }
}

TEST_F(OutlineExport, HtmlWithFormattingWrapsEachTopicInATable) {
  COutlineExportOptions options;
  options.m_IncludeFormatting = 1;
  host.answer = std::make_unique<COutlineExportOptions>(options);
  aims->m_TextBlock->TextBkgnd.SetValue(3);
  ASSERT_EQ(ops->WriteHtmlOutline(CString(Path("formatted.html").c_str()), plan), 1);
  const std::string html = Read(Path("formatted.html"));
  // The stored background is one higher than the palette index: the value 3 set on Aims is looked
  // up as entry 2.
  const std::string background = "#" + ColorToHex(document->m_Drawing.GetPaletteColor(2)).Str();
  EXPECT_NE(html.find("<LI><TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 BGCOLOR=\"" + background +
                      "\"><TR><TD ALIGN=LEFT>\r\n<FONT SIZE="),
            std::string::npos)
      << html;
  // A topic without a background gets the same table with no BGCOLOR at all, not a default colour.
  EXPECT_NE(html.find("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0><TR><TD ALIGN=LEFT>\r\n<FONT"), std::string::npos);
  // Unnumbered lists without numeration.
  EXPECT_NE(html.find("</TD></TR></TABLE>\r\n<UL>\r\n"), std::string::npos);
}

TEST_F(OutlineExport, RtfEscapesEveryTextAndIndentsByLevel) {
  // The file records its creation time, so the exact header below can be compared only with the
  // clock held still.
  OutlineExportClock clock;
  document->m_Drawing.SetTitleProperty(CString("Plan {v2} \\ draft"));
  document->m_Drawing.SetAuthor(CString("Ann {A}"));
  budget->m_TextBlock->TheText.SetText(CString("Cost {total}\n2026 \\ net"));
  Topic(0, "Detail", budget);
  goals->Extras().m_Description = CString("by {May}");
  Link(risks, kLinkKindInternet, "http://example.org/{x}");
  host.answer = std::make_unique<COutlineExportOptions>(EveryOutlineOption());
  ASSERT_EQ(ops->WriteRtfOutline(CString(Path("plan.rtf").c_str()), plan), 1);
  const std::string rtf = Read(Path("plan.rtf"));
  // The title appears twice, in the info group and as the heading, and has to be escaped in both.
  // A brace left bare would open or close a group and upset the rest of the file.
  EXPECT_EQ(rtf.rfind("{\\rtf1 \\ansi\r\n\\viewkind4\\uc1\r\n{\\info {\\title Plan \\{v2\\} \\\\ draft}"
                      "{\\author Ann \\{A\\}}{\\creatim\\yr2026\\mo6\\dy5\\hr14\\min3\\sec9}}"
                      "\r\n\\pard\\qc\\b\\fs40 Plan \\{v2\\} \\\\ draft\\b0\r\n\\par\\ql"
                      "\r\n\\li0\\sb200{\\fs32 \\b Plan\\b0}\\par\\sb0",
                      0),
            0u)
      << rtf;
  // A line feed ends the paragraph; a digit after the control word is
  // kept apart from it.
  EXPECT_NE(rtf.find("\r\n\\li734\\sb200{\\fs24 2.1 }{\\fs32 \\b Cost \\{total\\}\\par\\sb0 2026 \\\\ net\\b0}\\par\\sb0"),
            std::string::npos)
      << rtf;
  // The left indent grows by 367 for each level: 2 * 367 = 734 for Budget and 3 * 367 = 1101 for
  // Detail below it.
  EXPECT_NE(rtf.find("\r\n\\li1101\\sb200{\\fs24 2.1.1 }{\\fs32 \\b Detail"), std::string::npos);
  EXPECT_NE(rtf.find("\r\n{\\fs20 >>Note: by \\{May\\}}\\par"), std::string::npos);
  EXPECT_NE(rtf.find("\r\n{\\fs20 >>Link: http://example.org/\\{x\\}}\\par"), std::string::npos);
  // The last brace closes the group opened by {\rtf1, so nothing may follow it.
  EXPECT_EQ(rtf.back(), '}');
  if (externaltools::Have("unrtf")) {
    const std::string text = externaltools::Run("unrtf --text " + externaltools::Quote(Path("plan.rtf")) + " 2>/dev/null");
    // Each search starts just after the start of the last match, so the texts must appear in this
    // order and the second "Plan" cannot be the one inside the title.
    std::size_t at = 0;
    for (const char* expected : {"Plan {v2} \\ draft", "Plan", "Aims", "Goals", "by {May}", "Cost {total}", "2026 \\ net",
                                 "Detail", "Staff", "Risks", "http://example.org/{x}"}) {
      const std::size_t found = text.find(expected, at);
      ASSERT_NE(found, std::string::npos) << expected << "\n" << text;
      at = found + 1;
    }
  }
}

TEST_F(OutlineExport, RtfWithFormattingListsEscapedFacesAndColours) {
  document->m_Drawing.GetFontTable().Add(CFontEntry("Odd {Face}", 0, 0));
  budget->m_TextBlock->m_Character[0]->Font.SetValue(1);
  // Text in code page 1251 (Cyrillic) written as characters.
  CShapeObject* cyrillic = Topic(0, "\xCF\xF0\xE8", plan);
  // This third entry has index 2. Its character set 204 is the Russian one, which tells the writer
  // how to read the bytes of the text.
  document->m_Drawing.GetFontTable().Add(CFontEntry("Arial", 204, 0));
  cyrillic->m_TextBlock->m_Character[0]->Font.SetValue(2);
  COutlineExportOptions options;
  options.m_IncludeFormatting = 1;
  host.answer = std::make_unique<COutlineExportOptions>(options);
  ASSERT_EQ(ops->WriteRtfOutline(CString(Path("formatted.rtf").c_str()), plan), 1);
  const std::string rtf = Read(Path("formatted.rtf"));
  // The braces in the face name are escaped inside the font table as well, where a bare one would
  // end the entry early.
  EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Odd \\{Face\\};}"), std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("\r\n{\\colortbl \\red"), std::string::npos);

  options.m_IncludeFormatting = 0;
  host.answer = std::make_unique<COutlineExportOptions>(options);
  ASSERT_EQ(ops->WriteRtfOutline(CString(Path("plain.rtf").c_str()), plan), 1);
  EXPECT_NE(Read(Path("plain.rtf")).find("{\\fs32 \\b \\u1055?\\u1088?\\u1080?\\b0}"), std::string::npos)
      << Read(Path("plain.rtf"));
}

TEST_F(OutlineExport, CommandChoosesTheWriterByExtensionAndOpensTheFile) {
  struct Case {
    const char* name;
    int type;
  };
  // The letter case of the extension does not matter, and .doc or no extension at all falls back
  // to text.
  const Case cases[] = {{"a.htm", kOutlineHtml}, {"b.HTML", kOutlineHtml}, {"c.rtf", kOutlineRtf},
                        {"d.TXT", kOutlineText}, {"e.doc", kOutlineText},  {"noextension", kOutlineText}};
  for (const Case& c : cases) {
    host.types.clear();
    host.opened.clear();
    host.paths.push_back(Path(c.name));
    ASSERT_EQ(ops->ExportOutline(plan), 1) << c.name;
    ASSERT_EQ(host.types.size(), 1u);
    EXPECT_EQ(host.types[0], c.type) << c.name;
    EXPECT_EQ(host.opened, std::vector<std::string>{Path(c.name)});
  }
  // The proposed name, the remembered type's extension and filter entry.
  const std::vector<std::string>& last = host.asked.back();
  EXPECT_EQ(last[0], "Plan");
  EXPECT_EQ(last[1], "txt");
  EXPECT_EQ(last[2], "Text Outlines (*.txt)|*.txt|HTML Outlines (*.html)|*.html|RTF Outlines (*.rtf)|*.rtf||");
  // The list of requests is not cleared between cases, so entry 1 belongs to b.HTML. It offers
  // what the case before it, a.htm, left behind: html and filter entry 2, counted from 1. Entry 3
  // likewise shows the type left by c.rtf.
  EXPECT_EQ(host.asked[1][1], "html");
  EXPECT_EQ(host.asked[1][3], "2");
  EXPECT_EQ(host.asked[3][1], "rtf");

  // A read-only target asks again; Cancel then ends with nothing written.
  docfakes::TemporaryFolder::Write(Path("locked.txt"), "old");
  chmod(Path("locked.txt").c_str(), 0444);
  // Only one path is queued, so the second request finds the queue empty and counts as Cancel,
  // which ends the loop of asking.
  host.paths = {Path("locked.txt")};
  host.opened.clear();
  prompt.texts.clear();
  EXPECT_EQ(ops->ExportOutline(plan), 0);
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.texts[0], "The File " + Path("locked.txt") + " is read only.");
  EXPECT_EQ(prompt.captions[0], "Write Table");
  EXPECT_EQ(Read(Path("locked.txt")), "old");
  EXPECT_TRUE(host.opened.empty());
}

TEST_F(OutlineExport, AWriteFailingPartWayKeepsTheOldFileAndOpensNothing) {
  docfakes::TemporaryFolder::Write(Path("kept.html"), "old outline");
  host.paths = {Path("kept.html")};
  // The file may not grow past 64 bytes: the write fails part-way.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Only the soft limit is lowered, because a process may raise that again up to the hard limit
  // but may not in general raise the hard one.
  small.rlim_cur = 64;
  // Passing the limit sends SIGXFSZ, which ends the process by default. With the signal ignored
  // the write returns an error instead, which is the failure wanted here.
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const int written = ops->ExportOutline(plan);
  // The limit and the signal handler are put back before the first check, so that neither a failed
  // check nor a later test runs under them.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(written, 0);
  // The old text can only survive if the target is not overwritten until the new outline is
  // complete.
  EXPECT_EQ(Read(Path("kept.html")), "old outline");
  EXPECT_TRUE(host.opened.empty());
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.texts[0], "File You Selected Could Not Be Opened.");
  // A folder that does not exist cannot be written either.
  EXPECT_EQ(ops->WriteTextOutline(CString((folder.path + "/missing/x.txt").c_str()), plan), 0);
  // The missing folder adds a second message, so this failure is reported to the user and not just
  // returned as 0.
  EXPECT_EQ(prompt.texts.size(), 2u);
}

TEST_F(OutlineExport, NumbersAndTreesFollowTheMapsOrder) {
  // An empty prefix gives the bare number with no leading dot; otherwise a dot joins the two. The
  // last number is written out in full, so 12 under 2.10 gives 2.10.12.
  EXPECT_EQ(CMapOperations::MakeOutlineNumber(CString(), 3), "3");
  EXPECT_EQ(CMapOperations::MakeOutlineNumber(CString("2"), 1), "2.1");
  EXPECT_EQ(CMapOperations::MakeOutlineNumber(CString("2.10"), 12), "2.10.12");
  // From any topic the whole tree; a parent ring is entered once.
  staff->m_Children.Add(plan);
  // Plan is now also a child of Staff, but its own parent pointer stays null, so the climb from
  // Budget still ends at Plan. On the way down Plan must not be entered again. The caller owns the
  // tree returned.
  std::unique_ptr<CTopicTree> tree(CMapOperations::BuildTopicTree(budget));
  // The ring is taken out before the first check that can end the test, so that the clean-up never
  // meets it.
  staff->m_Children.RemoveAt(staff->m_Children.GetSize() - 1);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetRoot()->GetPayload(), plan);
  // Plan, Aims, Goals, Budget, Staff and Risks make six; a second entry through Staff would raise
  // the count.
  EXPECT_EQ(tree->GetRoot()->CountNodes(), 6);
  EXPECT_EQ(CMapOperations::BuildTopicTree(nullptr), nullptr);
}
