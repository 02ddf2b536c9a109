// The imports: outline sections become pages built by the map view, one
// document per file chosen, presentations only by their name, and a file
// that fails is reported before the next one comes in.
#include <algorithm>

#include "platform/base/Exceptions.h"
#include "platform/base/Paths.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"

namespace commandtests {
namespace {

// The builder calls with the texts cut at their first line break, so that
// a call reads as "Indented Alpha".
std::vector<std::string> FirstLines() {
  std::vector<std::string> calls;
  for (const std::string& call : BuilderLog()) calls.push_back(call.substr(0, call.find('\r')));
  return calls;
}

CPlexarDoc* Document(CPlexarApp& app, int index) { return static_cast<CPlexarDoc*>(app.GetDocument(index)); }

TEST_F(CommandsTest, EachOutlineSectionIsBuiltOnAPageOfItsOwn) {
  const std::string path = WriteFile("Plan.v2.txt", "Alpha\n\tBeta\n>> New Map\nGamma\n\tDelta\n");
  m_app.ImportOutlineFile(path.c_str(), FALSE);
  ASSERT_EQ(m_app.GetDocumentCount(), 1);
  CPlexarDoc* document = Document(m_app, 0);
  EXPECT_EQ(document->GetTitle(), CString("Plan.v2"));
  EXPECT_FALSE(document->m_Drawing.IsAutoNumbering());
  // A new document has one page: the first section goes there, the second
  // onto a page added for it.
  EXPECT_EQ(FirstLines(),
            (std::vector<std::string>{"GoToPage 0", "Indented Alpha", "AddNamedPage", "Indented Gamma", "OnFirstPage"}));
  EXPECT_NE(BuilderLog()[1].find("\tBeta"), std::string::npos);
  for (const std::string& call : BuilderLog()) EXPECT_EQ(call.find("New Map"), std::string::npos) << call;
  EXPECT_TRUE(m_prompt.shown.empty());
}

TEST_F(CommandsTest, ANumberedOutlineTheBuilderRejectsIsBuiltIndented) {
  const std::string path = WriteFile("Numbers.txt", "1 Alpha\n1.1 Beta\n");
  struct Case {
    bool numberedBuilds;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {true, {"GoToPage 0", "Numbered 1 Alpha", "OnFirstPage"}},
      {false, {"GoToPage 0", "Numbered 1 Alpha", "Indented 1 Alpha", "OnFirstPage"}},
  };
  for (const Case& c : cases) {
    BuilderLog().clear();
    g_NumberedBuilds = c.numberedBuilds;
    m_app.ImportOutlineFile(path.c_str(), TRUE);
    EXPECT_EQ(FirstLines(), c.calls);
    EXPECT_TRUE(Document(m_app, m_app.GetDocumentCount() - 1)->m_Drawing.IsAutoNumbering());
  }
}

TEST_F(CommandsTest, AnOutlineWithoutSectionsMakesNoDocument) {
  for (const char* text : {"", ">> New Map\n", "\n>> New Map\n>> New Map"}) {
    const std::string path = WriteFile("Empty.txt", text);
    m_app.ImportOutlineFile(path.c_str(), FALSE);
    EXPECT_EQ(m_app.GetDocumentCount(), 0) << text;
  }
  EXPECT_TRUE(BuilderLog().empty());
}

// The command imports every file chosen, in the dialog's order; one that
// cannot be read is reported and the next still comes in.
TEST_F(CommandsTest, OutlineCommandMakesOneDocumentPerFileAndReportsFailures) {
  const std::string first = WriteFile("First.txt", "One\n");
  const std::string second = WriteFile("Second.txt", "Two\n");
  ChooseFiles({first, second});
  m_app.OnCmdMsg(ID_IMPORT_INDENTED_OUTLINE, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(m_app.GetDocumentCount(), 2);
  EXPECT_EQ(Document(m_app, 0)->GetTitle(), CString("First"));
  EXPECT_EQ(Document(m_app, 1)->GetTitle(), CString("Second"));

  m_app.ImportOutlineFile(Scratch("Gone.txt").c_str(), FALSE);
  m_app.ImportOutlineFile(first.c_str(), FALSE);
  EXPECT_EQ(m_app.GetDocumentCount(), 3);
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_NE(m_prompt.shown[0].text.find("The file could not be imported:"), std::string::npos);
  EXPECT_NE(m_prompt.shown[0].text.find("Gone.txt"), std::string::npos);
}

TEST_F(CommandsTest, ImportedDocumentsCarryThePendingFtpOrigin) {
  m_app.m_pFtpOrigin = std::make_unique<CPlexarDoc::CFtpOrigin>(CPlexarDoc::CFtpOrigin{"ftp.example", "ann", "/maps"});
  m_app.ImportOutlineFile(WriteFile("Remote.txt", "Alpha\n").c_str(), FALSE);
  ASSERT_EQ(m_app.GetDocumentCount(), 1);
  const auto& origin = Document(m_app, 0)->m_pFtpOrigin;
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->server, CString("ftp.example"));
  EXPECT_EQ(origin->folder, CString("/maps"));
  EXPECT_NE(origin.get(), m_app.m_pFtpOrigin.get());
}

TEST_F(CommandsTest, PresentationsAreImportedOnlyByTheirName) {
  std::vector<std::string> imported;
  GetImportStandIns().loadPresentationLibrary = [] { return TRUE; };
  GetImportStandIns().runPresentation = [&imported](CPowerPointImporter& importer) {
    imported.push_back(importer.m_Path.Str());
    EXPECT_NE(importer.m_pDocument, nullptr);
  };
  struct Case {
    const char* path;
    bool imports;
  };
  const Case cases[] = {{"/tmp/Deck.ppt", true}, {"/tmp/deck.PpT", true}, {"/tmp/deck.pptx", false},
                        {"/tmp/deck.txt", false}, {"ppt", true}};
  for (const Case& c : cases) {
    imported.clear();
    const int before = m_app.GetDocumentCount();
    m_app.ImportPresentationFile(c.path);
    EXPECT_EQ(imported.size(), c.imports ? 1u : 0u) << c.path;
    EXPECT_EQ(m_app.GetDocumentCount(), before + (c.imports ? 1 : 0)) << c.path;
  }
  CPlexarDoc* deck = Document(m_app, 0);
  EXPECT_EQ(deck->GetTitle(), CString("Deck"));
  EXPECT_TRUE(deck->IsModified());
  EXPECT_EQ(FirstLines().front(), "ClearPage");
}

TEST_F(CommandsTest, WithoutItsShapeLibraryThePresentationCommandDoesNothing) {
  GetImportStandIns().loadPresentationLibrary = [] { return FALSE; };
  ChooseFiles({WriteFile("Deck.ppt", "deck")});
  m_app.OnCmdMsg(ID_IMPORT_PRESENTATION, CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::FileDialog, nullptr)) << "no dialog ran";
  EXPECT_EQ(m_app.GetDocumentCount(), 0);
}

TEST_F(CommandsTest, AnXmlFileThatFailsIsReportedAndTheNextImported) {
  const std::string broken = WriteFile("Broken.pxx", "<map");
  const std::string good = WriteFile("Good.pxx", "<map/>");
  std::vector<std::string> tried;
  GetImportStandIns().importXml = [&tried](CPlexarApp&, LPCTSTR path) {
    tried.push_back(PathFileName(path).Str());
    if (tried.back() == "Broken.pxx") throw CArchiveException(CArchiveException::badSchema, path);
  };
  ChooseFiles({broken, good});
  m_app.OnCmdMsg(ID_IMPORT_XML, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(tried, (std::vector<std::string>{"Broken.pxx", "Good.pxx"}));
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_NE(m_prompt.shown[0].text.find("Broken.pxx"), std::string::npos);
}

}  // namespace
}  // namespace commandtests
