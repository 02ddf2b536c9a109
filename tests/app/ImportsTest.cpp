// The imports: outline sections become pages built by the map view, one
// document per file chosen, presentations only by their name and only with
// their shape library, and a file that fails is reported before the next
// one comes in.
#include <fstream>
#include <algorithm>
#include <filesystem>

#include "exchange/presentation/PptShapeLibrary.h"
#include "platform/base/AppInfo.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Paths.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"
#include "tests/support/PptRecordBuilder.h"
#include "tests/support/TreePaths.h"

namespace commandtests {
namespace {

// The builder calls with the texts cut at their first line break, so that
// a call reads as "Indented Alpha".
std::vector<std::string> FirstLines() {
  std::vector<std::string> calls;
  // A call without a carriage return, such as "GoToPage 0", comes through whole: find answers npos
  // and substr takes everything up to the end.
  for (const std::string& call : BuilderLog()) calls.push_back(call.substr(0, call.find('\r')));
  return calls;
}

// The cast is unchecked and the result is dereferenced at once by the tests, so the index has to
// be below GetDocumentCount() and the document has to be a CPlexarDoc.
CPlexarDoc* Document(CPlexarApp& app, int index) { return static_cast<CPlexarDoc*>(app.GetDocument(index)); }

// The text holds two sections split by the ">> New Map" line. Each section goes to the builder as
// one text with its indented lines still in it, so four topics make only two "Indented" calls.
TEST_F(CommandsTest, EachOutlineSectionIsBuiltOnAPageOfItsOwn) {
  const std::string path = WriteFile("Plan.v2.txt", "Alpha\n\tBeta\n>> New Map\nGamma\n\tDelta\n");
  m_app.ImportOutlineFile(path.c_str(), FALSE);
  // A fatal check, because the next line reaches for document 0.
  ASSERT_EQ(m_app.GetDocumentCount(), 1);
  CPlexarDoc* document = Document(m_app, 0);
  // Only the last extension is dropped: "Plan.v2.txt" becomes "Plan.v2", not "Plan".
  EXPECT_EQ(document->GetTitle(), CString("Plan.v2"));
  // The second argument of the import decides this: FALSE leaves automatic numbering off, and the
  // numbered outline in the next test turns it on with TRUE.
  EXPECT_FALSE(document->m_Drawing.IsAutoNumbering());
  // A new document has one page: the first section goes there, the second
  // onto a page added for it.
  EXPECT_EQ(FirstLines(),
            (std::vector<std::string>{"GoToPage 0", "Indented Alpha", "AddNamedPage", "Indented Gamma", "OnFirstPage"}));
  // Entry 1 is the "Indented Alpha" call, after "GoToPage 0". The full log is needed here, since
  // FirstLines() has cut the subtopics away.
  EXPECT_NE(BuilderLog()[1].find("\tBeta"), std::string::npos);
  for (const std::string& call : BuilderLog()) EXPECT_EQ(call.find("New Map"), std::string::npos) << call;
  EXPECT_TRUE(m_prompt.shown.empty());
}

// A numbered import tries the numbered builder first. When that refuses, the same text goes to the
// indented builder on the same page, with its numbers kept as part of the text: "1 Alpha" is
// logged once as Numbered and once as Indented.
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
    // Both cases write to the same log, so the calls of the first would otherwise be compared
    // again in the second.
    BuilderLog().clear();
    // Sets the answer the numbered builder gives during this pass, and so whether the indented
    // builder is needed.
    g_NumberedBuilds = c.numberedBuilds;
    m_app.ImportOutlineFile(path.c_str(), TRUE);
    EXPECT_EQ(FirstLines(), c.calls);
    // The documents pile up over the passes, so the newest is at count - 1: index 0 in the first
    // pass, 1 in the second. Falling back to the indented builder does not turn numbering off.
    EXPECT_TRUE(Document(m_app, m_app.GetDocumentCount() - 1)->m_Drawing.IsAutoNumbering());
  }
}

TEST_F(CommandsTest, AnOutlineWithoutSectionsMakesNoDocument) {
  // Nothing at all, a lone separator, and a blank line before two separators of which the last has
  // no line break. None of them holds a topic, so no document may be made even for a moment that
  // lasts until the check.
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
  // Has to come before the command, which runs the file dialog while OnCmdMsg is still executing.
  ChooseFiles({first, second});
  m_app.OnCmdMsg(ID_IMPORT_INDENTED_OUTLINE, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(m_app.GetDocumentCount(), 2);
  EXPECT_EQ(Document(m_app, 0)->GetTitle(), CString("First"));
  EXPECT_EQ(Document(m_app, 1)->GetTitle(), CString("Second"));

  // Scratch() only names the path and nothing is written there, so this import fails on opening
  // the file.
  m_app.ImportOutlineFile(Scratch("Gone.txt").c_str(), FALSE);
  m_app.ImportOutlineFile(first.c_str(), FALSE);
  // Two from the command, none from Gone.txt and one more from First.txt, which may be imported
  // again while its first document is still open.
  EXPECT_EQ(m_app.GetDocumentCount(), 3);
  // The three good imports stay silent; the one message gives both the failure and the name of the
  // file.
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_NE(m_prompt.shown[0].text.find("The file could not be imported:"), std::string::npos);
  EXPECT_NE(m_prompt.shown[0].text.find("Gone.txt"), std::string::npos);
}

TEST_F(CommandsTest, ImportedDocumentsCarryThePendingFtpOrigin) {
  // The origin is set on the application before the import, which has no parameter for it; the new
  // document picks it up from there.
  m_app.m_pFtpOrigin = std::make_unique<CPlexarDoc::CFtpOrigin>(CPlexarDoc::CFtpOrigin{"ftp.example", "ann", "/maps"});
  m_app.ImportOutlineFile(WriteFile("Remote.txt", "Alpha\n").c_str(), FALSE);
  ASSERT_EQ(m_app.GetDocumentCount(), 1);
  const auto& origin = Document(m_app, 0)->m_pFtpOrigin;
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->server, CString("ftp.example"));
  EXPECT_EQ(origin->folder, CString("/maps"));
  // The document has to hold an object of its own, not the pointer kept by the application.
  EXPECT_NE(origin.get(), m_app.m_pFtpOrigin.get());
}

// The program's data folder, with the presentation shape library the build
// makes, for as long as a test lives; the library is forgotten afterwards.
class PresentationLibraryFolder {
 public:
  PresentationLibraryFolder(const std::filesystem::path& folder, bool withLibrary) {
    // Made in both cases, so that without the library only the file is missing and not its folder.
    std::filesystem::create_directories(folder / "ZuduDaze");
    // copy_file throws when the source is missing or the target exists, so a set-up that went
    // wrong fails the test and is not mistaken for a missing library.
    if (withLibrary)
      std::filesystem::copy_file(std::string(treepaths::ProgramFolder()) + "/ZuduDaze/PptObjs.pxl",
                                 folder / "ZuduDaze" / "PptObjs.pxl");
    AfxSetModuleFolderForTesting(folder.c_str());
    // A library loaded by an earlier test would still be used and hide the new folder. Dropping it
    // makes the next import look for the file here, which matters most when the file is left out.
    FreePresentationShapeLibrary();
  }
  ~PresentationLibraryFolder() {
    // Shapes loaded from the test's folder must not outlive it and serve a later test.
    FreePresentationShapeLibrary();
    AfxSetModuleFolderForTesting(nullptr);
  }
};

// A presentation of two slides.
ppt::Bytes TwoSlideDeck() {
  using ppt::Container;
  ppt::Deck deck;
  // The document container comes first and lists two slides; the two containers with a SlideAtom
  // follow it. An import should therefore give a drawing of two pages.
  deck.persist = {Container(1000, {ppt::DocumentAtom(), Container(4080, {}),
                                   Container(4080, {ppt::SlidePersistAtom(2, 256), ppt::SlidePersistAtom(3, 257)})}),
                  Container(1006, {ppt::SlideAtom(0, 0)}), Container(1006, {ppt::SlideAtom(0, 0)})};
  return deck.Build();
}

// The name alone decides whether a file is tried: ".ppt" in upper or lower case is taken, anything
// else is passed over without a message.
TEST_F(CommandsTest, PresentationsAreImportedOnlyByTheirName) {
  PresentationLibraryFolder data(m_folder / "program", true);
  const std::string deck = Scratch("Deck.ppt");
  ppt::WritePresentation(deck, TwoSlideDeck());
  const std::string upper = Scratch("deck2.PpT");
  ppt::WritePresentation(upper, TwoSlideDeck());
  struct Case {
    std::string path;
    bool imports;
  };
  // The last two files hold only "x", which is no presentation. They are refused by name, so
  // unlike a bad ".ppt" file they bring up no report.
  const Case cases[] = {{deck, true}, {upper, true}, {WriteFile("deck.pptx", "x"), false},
                        {WriteFile("deck.txt", "x"), false}};
  for (const Case& c : cases) {
    // The count is taken anew in each pass, as the two good decks each leave a document behind.
    const int before = m_app.GetDocumentCount();
    m_app.ImportPresentationFile(c.path.c_str());
    EXPECT_EQ(m_app.GetDocumentCount(), before + (c.imports ? 1 : 0)) << c.path;
  }
  EXPECT_TRUE(m_prompt.shown.empty());
  // Deck.ppt is the first case, so its document is at index 0.
  CPlexarDoc* imported = Document(m_app, 0);
  EXPECT_EQ(imported->GetTitle(), CString("Deck"));
  // The drawing exists only in memory so far, and the flag marks it as not saved yet.
  EXPECT_TRUE(imported->IsModified());
  EXPECT_EQ(imported->m_Drawing.GetPageCount(), 2);
  EXPECT_EQ(FirstLines().front(), "ClearPage");
}

TEST_F(CommandsTest, APresentationThatCannotBeReadIsReportedAndLeavesNoDocument) {
  // With the library in place and a name that is accepted, only the contents can make this import
  // fail.
  PresentationLibraryFolder data(m_folder / "program", true);
  m_app.ImportPresentationFile(WriteFile("Notes.ppt", "plain text, no compound file").c_str());
  EXPECT_EQ(m_app.GetDocumentCount(), 0);
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_EQ(m_prompt.shown[0].text, "Can`t import the file.");
}

TEST_F(CommandsTest, WithoutItsShapeLibraryThePresentationCommandDoesNothing) {
  PresentationLibraryFolder data(m_folder / "program", false);
  ChooseFiles({WriteFile("Deck.ppt", "deck")});
  m_app.OnCmdMsg(ID_IMPORT_PRESENTATION, CN_COMMAND, nullptr, nullptr);
  // The answer queued by ChooseFiles is still waiting, which shows that the command gave up before
  // it opened the dialog. The library is thus checked before the user is asked for files.
  EXPECT_TRUE(UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::FileDialog, nullptr)) << "no dialog ran";
  EXPECT_EQ(m_app.GetDocumentCount(), 0);
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_EQ(m_prompt.shown[0].text, "Can't load library PptObjs.pxl.");
}

TEST_F(CommandsTest, AnXmlFileThatFailsIsReportedOnceAndTheNextImported) {
  // The tag is never closed, so the parser fails in the middle of it. The file comes first in the
  // dialog's answer, to show that the failure does not end the loop over the files.
  const std::string broken = WriteFile("Broken.pxx", "<PlexarDocument");
  const std::string good = WriteFile("Good.pxx", "<PlexarDocument Version='101'/>");
  ChooseFiles({broken, good});
  m_app.OnCmdMsg(ID_IMPORT_XML, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // message begins with the text.
  EXPECT_EQ(m_prompt.shown[0].text.rfind("XML parsing was terminated.", 0), 0u) << m_prompt.shown[0].text;
  EXPECT_NE(m_prompt.shown[0].text.find("Broken.pxx"), std::string::npos);
  ASSERT_EQ(m_app.GetDocumentCount(), 1);
  // Named after its file, in no danger of being saved over it.
  CDocument* imported = m_app.GetOpenDocuments().front();
  EXPECT_STREQ(imported->GetTitle(), "Good");
  EXPECT_STREQ(imported->GetPathName(), "");
  EXPECT_TRUE(imported->IsModified());
  // Saving asks for a native file name; the XML file stays as it was.
  const std::string native = Scratch("Good.pxd");
  // The lambda holds references to asked and native, so both have to live until DoFileSave() has
  // run the dialog.
  bool asked = false;
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&asked, &native](HWND dialog, const CString&) -> INT_PTR {
    asked = true;
    SetDlgItemText(dialog, kFileDialogNameField, native.c_str());
    return IDOK;
  });
  // The empty path is what makes a plain save ask for a name.
  EXPECT_TRUE(imported->DoFileSave());
  EXPECT_TRUE(asked);
  // Read in binary, so that the comparison is byte for byte with no line break conversion.
  std::ifstream in(good, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<PlexarDocument Version='101'/>");
  EXPECT_TRUE(std::filesystem::exists(native));
}

TEST_F(CommandsTest, OpeningAnXmlFileAnswersTheImportedDocument) {
  const std::string path = WriteFile("Opened.pxx", "<PlexarDocument Version='101'><DocumentProperties><Title>T</Title>"
                                                   "</DocumentProperties></PlexarDocument>");
  CDocument* document = m_app.OpenFileByType(path.c_str(), nullptr, TRUE);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(m_app.GetDocumentCount(), 1);
  // This is the title from the document's properties, "T", which is separate from the file name
  // "Opened".
  EXPECT_STREQ(static_cast<CPlexarDoc*>(document)->m_Drawing.GetTitle(), "T");
  EXPECT_TRUE(m_prompt.shown.empty());
  // An empty file is not a valid XML document: the caller gets a null pointer, the count stays at
  // 1 and a single message is shown.
  EXPECT_EQ(m_app.OpenFileByType(WriteFile("Bad.pxx", "").c_str(), nullptr, TRUE), nullptr);
  EXPECT_EQ(m_app.GetDocumentCount(), 1);
  EXPECT_EQ(m_prompt.shown.size(), 1u);
}

}  // namespace
}  // namespace commandtests
