// The XML import from a file to a finished document, with an application
// double: the target document, templates, failures and their one message,
// and what the import leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "core/CCharRun.h"
#include "core/CFontEntry.h"
#include "core/CParaRun.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "resources/resource.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ModelCompare.h"
#include "tests/objects/KindRecordSupport.h"
#include "tests/support/ShapeScene.h"
#include "tests/support/TreePaths.h"
#include "tests/xml/XmlReaderFixture.h"
#include "xml/reader/XmlImportDriver.h"
#include "xml/writer/Base64Coder.h"
#include "xml/writer/CXMLArch.h"
#include "export/raster/DibUtils.h"
#include "platform/base/GlobalMemory.h"

namespace {

// A document that tells when it is closed.
class CTrackedDocument : public CPlexarDoc {
 public:
  // MFC deletes a document inside OnCloseDocument when m_bAutoDelete is set. The application
  // double holds these documents in unique_ptrs, so the flag is cleared; otherwise a closed
  // document would be deleted twice, and a test could not look at it after the close.
  explicit CTrackedDocument(int* closed) : m_pClosed(closed) { m_bAutoDelete = FALSE; }
  // Counts before handing over to the base class, so the close is noted whatever the base does
  // afterwards.
  void OnCloseDocument() override {
    ++*m_pClosed;
    CPlexarDoc::OnCloseDocument();
  }

 private:
  // Points at CImportApplication::closed and is not owned. The documents made by one application
  // share the counter, so it tells how many were closed, not which.
  int* m_pClosed;
};

// Stands in for the application during an import. It writes down what the import asks for, in
// order, and hands out documents that it owns itself. Tests set the public fields first, run the
// import, and then read calls, documents and closed.
class CImportApplication : public IPlexarApplication {
 public:
  CDocument* OpenFileByType(LPCTSTR, LPCTSTR, BOOL) override { return nullptr; }
  BOOL CheckBrowser() override { return FALSE; }
  void OpenHelpFile(const CString&) override {}
  void AddFrame(CFrameWnd*) override {}
  void RemoveFrame(CFrameWnd*) override {}
  CApplicationFlags& GetApplicationFlags() override { return flags; }

  // Make supplies the document, which has a default page and belongs to this object; the import
  // gets a borrowed pointer. The log entry tells tests that no template was used.
  CDocument* NewFromStartTemplate() override {
    calls.push_back("start template");
    return Make();
  }
  CDocument* OpenTemplateAsNew(LPCTSTR path) override {
    // The flag is written into the log at the moment of the call. That is how a test can see that
    // templateOpening was 1 while the template opened, although it is back at -1 when the import
    // returns.
    calls.push_back(std::string("template ") + path + " opening " + std::to_string(flags.templateOpening));
    CTrackedDocument* document = Make();
    // Merge tests need the objects of a real native file and set loadTemplates. Other tests name
    // files that hold no map at all, such as the text "template", and get a default document with
    // a recognisable title instead.
    if (loadTemplates) {
      document->OnOpenDocument(path);
    } else {
      document->m_Drawing.SetTitleProperty("from template");
    }
    return document;
  }
  void CopyPendingFtpOrigin(CDocument*) override { calls.push_back("ftp origin"); }
  void AddRecentFile(LPCTSTR path) override {
    // Throws before the log entry is made, so a failing call leaves no "recent" line. The import
    // calls this late, after the parse, which makes it a handy place to cause a failure when the
    // document is already built.
    if (failRecentFile) throw ErrInternalError("recent files");
    calls.push_back(std::string("recent ") + path);
  }
  CString GetTemplateFolder() const override { return templateFolder.c_str(); }
  bool FindLibraryFile(const CString& name, const CString& folder, CString& path) override {
    // Two folders are searched: the one the test set as library folder and the one the caller
    // passes. A library lying elsewhere is not found, however the file spells its path.
    return FindLibraryFileInFolders(name, {libraryFolder.c_str(), folder}, path);
  }

  // The raw pointer stays valid when the vector grows, because only the unique_ptrs move and not
  // the documents. The default page means that page 0 exists at once, so a test can add objects to
  // its root group without further steps.
  CTrackedDocument* Make() {
    documents.push_back(std::make_unique<CTrackedDocument>(&closed));
    documents.back()->CreateDefaultPage();
    return documents.back().get();
  }

  CApplicationFlags flags;
  // Entries are in call order, so tests compare either the whole vector or its first entry. Tests
  // that import several times clear it in between to make calls[0] belong to the latest import.
  std::vector<std::string> calls;
  // Closed documents stay here until the application double is destroyed. The size therefore
  // counts the documents ever made, including those that a test made with Make itself.
  std::vector<std::unique_ptr<CTrackedDocument>> documents;
  int closed = 0;
  bool failRecentFile = false;
  bool loadTemplates = false;
  std::string templateFolder;
  std::string libraryFolder;
};

// What this reader rebuilds of an object, as one line per object, depth
// first; texts and formats are not compared here, and the element type is
// not in the file.
void DescribeImportedObjects(CMapObject* parent, std::vector<std::string>& lines) {
  for (int index = 0; index < parent->GetMemberCount(); ++index) {
    CMapObject* object = parent->GetMember(index);
    // Empty slots and objects of type 4 are passed over, and with type 4 the recursion into
    // members is skipped too. Two pages that differ only in such objects give the same lines.
    if (object == nullptr || object->GetType() == 4) continue;
    const CShapeCellBlock& cells = object->m_Cells;
    // snprintf cuts a longer line at 511 characters instead of writing past the buffer. Numbers
    // are printed with four decimals, so differences too small to show there do not count as a
    // change.
    char line[512];
    std::snprintf(line, sizeof line,
                  "id %d kind %d layer %d flags %u 2d %d size %.4f %.4f angle %.4f pin %.4f %.4f "
                  "flip %.0f %.0f loc %.4f %.4f resize %d",
                  object->GetObjectId(), object->GetType(), object->m_LayerIndex, object->GetDisplayFlags(),
                  object->Is2D(), cells.Width.GetDouble(), cells.Height.GetDouble(),
                  cells.Angle.GetDouble(), cells.OriginX.GetDouble(), cells.OriginY.GetDouble(),
                  cells.FlipX.GetDouble(), cells.FlipY.GetDouble(), cells.LocPinX.GetDouble(),
                  cells.LocPinY.GetDouble(), object->m_ResizeBehaviour);
    std::string text = line;
    // Ends and glue are described for objects with Is2D 0 only. Glue is written as the id of the
    // object at the other side, or 0 for none, because pointers from two documents could not be
    // compared.
    if (object->Is2D() == 0) {
      std::snprintf(line, sizeof line, " ends %.4f %.4f %.4f %.4f glued %d %d types %d %d",
                    object->PeekLineEnds().BeginX.GetDouble(), object->PeekLineEnds().BeginY.GetDouble(),
                    object->PeekLineEnds().EndX.GetDouble(), object->PeekLineEnds().EndY.GetDouble(),
                    object->m_pGluedBegin != nullptr ? object->m_pGluedBegin->GetObjectId() : 0,
                    object->m_pGluedEnd != nullptr ? object->m_pGluedEnd->GetObjectId() : 0, object->m_ConnectTypeBegin,
                    object->m_ConnectTypeEnd);
      text += line;
    }
    // The description is joined outside the fixed buffer, so its length does not matter. The
    // parent's line is pushed before the recursion, which puts a group in front of its members,
    // for example 2, then 7 and 8.
    lines.push_back(text + " desc " + object->PeekExtras().m_Description.c_str());
    DescribeImportedObjects(object, lines);
  }
}

// The position counts pages from 0 and is not a page id. A page without a root group gives an
// empty list, just like a page without objects.
std::vector<std::string> DescribeImportedPage(CPlexarDoc* document, int position) {
  std::vector<std::string> lines;
  if (CMapObject* root = document->m_Drawing.GetPage(position)->GetRootGroup()) DescribeImportedObjects(root, lines);
  return lines;
}

// Reads the bytes as they are, without newline translation, since the results are compared byte
// for byte. A file that cannot be opened gives an empty string.
std::string ReadWholeTestFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every element of that name in the text, from its start to its end.
std::vector<std::string> XmlTestBlocks(const std::string& text, const std::string& tag) {
  std::vector<std::string> blocks;
  const std::string open = "<" + tag, close = "</" + tag + ">";
  // The search goes on one character after the last opening tag and not after its end, so an
  // element nested in another of the same name gets a block of its own.
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const char next = at + open.size() < text.size() ? text[at + open.size()] : '\0';
    // Looks at the character after the name to keep longer names out: "<Text" also begins
    // "<TextWidth>". An element written as "<Text/>" has a slash there and is skipped as well, so
    // a block is found only where there is a separate closing tag.
    if (next != '>' && next != ' ') continue;
    const std::size_t end = text.find(close, at);
    // An opening tag without any closing tag after it ends the search; the blocks found so far are
    // still returned.
    if (end == std::string::npos) break;
    blocks.push_back(text.substr(at, end + close.size() - at));
  }
  return blocks;
}

// Base for the import tests. One application double and one statistics object serve a test, while
// each call of Import brings its own CXMLArch. A test builds a document with AddTo or writes XML
// text, imports it, and checks the new document beside m_App, m_Result and the prompts.
class XmlImportDriverTest : public XmlReaderTest {
 protected:
  // object, with id, appended to group.
  template <class T>
  static T* AddTo(CMapObject* group, int id, T* object = nullptr) {
    // A caller may pass an object it has made; otherwise a default one is created. The id is set
    // by hand because the tests name objects by fixed ids in glue, in XML text and in expected
    // lines.
    if (object == nullptr) object = new T;
    object->m_ObjectId = id;
    object->m_LayerIndex = 0;
    object->SetGroup(group);
    // The cast is unchecked, so the group passed must really be a CGroupObject, such as a page's
    // root group. Members are appended, so the order of AddTo calls is the index that tests later
    // use with GetMember.
    static_cast<CGroupObject*>(group)->AddMemberAtEnd(object);
    return object;
  }
  // Takes the page's position, which can differ from its page id once pages were removed or read
  // from a file.
  static CMapObject* Root(CPlexarDoc* document, int page) {
    return document->m_Drawing.GetPage(page)->GetRootGroup();
  }
  CPlexarDoc* ExportAndImport(CPlexarDoc* original, const std::string& name) {
    const std::string exported = File(name);
    {
      // The inner block ends the exporting CXMLArch before Import creates another, so writing and
      // reading do not share one. A failed export returns null, which the tests' ASSERT_NE catches
      // the same way as a failed import.
      CXMLArch scope;
      if (!scope.ExportXmlDocument(original, exported.c_str())) return nullptr;
    }
    return Import(exported);
  }

  CPlexarDoc* Import(const std::string& path) {
    CXMLArch scope;
    // m_Result is filled anew here, so it describes the latest import. A test that needs the
    // figures of an earlier one must copy them first.
    return ImportXmlDocument(scope, m_App, path.c_str(), &m_Result);
  }

  CImportApplication m_App;
  CXmlImportStatistics m_Result;
};

TEST_F(XmlImportDriverTest, AFileWithoutTemplateBuildsANamedDocumentFromTheStartTemplate) {
  // The values are chosen to tell apart sources and conversions. PageWidth has both a number and a
  // different Str, and the number 2000 wins. PageHeight has only Str, where "29,7 cm" with a
  // decimal comma becomes 2970, so a centimetre is 100 units.
  const std::string path = Write("Plan.pxx", Document(R"(<DocumentProperties>
  <Title>Caf&#xE9;</Title><Subject>S</Subject>
  <PageSettings><PageWidth Str="21,57">2000</PageWidth><PageHeight Str="29,7 cm"/></PageSettings>
  <DocumentSettings><Units>Mm</Units><Scale Type="Metric">0.01</Scale><ShadowOffset X="-5" Y="3"/></DocumentSettings>
</DocumentProperties>
<Pages><Page Name="One" ID="1"><Shapes/></Page><Page Name="Two" ID="7"/></Pages>)"));
  CPlexarDoc* document = Import(path);
  ASSERT_NE(document, nullptr);
  // The whole log is compared, so the order counts: the document is made first, and the recent
  // file entry and the ftp origin follow it. An extra call would fail here too.
  EXPECT_EQ(m_App.calls, (std::vector<std::string>{"start template", "recent " + path, "ftp origin"}));
  CDrawing& drawing = document->m_Drawing;
  // The character reference for é arrives as the single byte E9 of the document's own character
  // set, not as the two bytes UTF-8 has for it. The drawing's title comes from the file's text,
  // while the document's title below is the file name without its extension.
  EXPECT_STREQ(drawing.GetTitle(), "Caf\xE9");
  EXPECT_STREQ(document->GetTitle(), "Plan");
  // The imported map is a new document without a path, and it is marked as modified. In MFC that
  // makes Save ask for a file name, so the XML file is not overwritten with native data.
  EXPECT_STREQ(document->GetPathName(), "");
  EXPECT_TRUE(document->IsModified());
  EXPECT_DOUBLE_EQ(drawing.PageWidth, 2000.0);
  EXPECT_DOUBLE_EQ(drawing.PageHeight, 2970.0);
  EXPECT_EQ(drawing.GetMeasureUnit(), 8);
  EXPECT_DOUBLE_EQ(drawing.GetScale(), 0.01);
  EXPECT_TRUE(drawing.IsScalePreset());
  // The scale 0.01 is recognised as one of the presets, with 100 on the right side of its ratio. A
  // scale given as Custom is not treated as a preset, as ACustomScaleToNothingKeepsTheScale
  // checks.
  EXPECT_EQ(drawing.GetPresetIndex(), 3);
  EXPECT_STREQ(drawing.GetRatioRight(), "100");
  // The file says -5 for X, but a negative offset is not taken and 20 is expected in its place.
  // The positive Y of 3 is kept as given.
  EXPECT_DOUBLE_EQ(drawing.ShadowOffsetX, 20.0);
  EXPECT_DOUBLE_EQ(drawing.ShadowOffsetY, 3.0);
  ASSERT_EQ(drawing.GetPageCount(), 2);
  EXPECT_STREQ(drawing.GetPage(0)->GetName(), "One");
  EXPECT_STREQ(drawing.GetPage(1)->GetName(), "Two");
  // The file calls this page 7, yet its id is 1. Page ids are given out by the new document, so
  // whatever refers to a page by the file's number has to be translated.
  EXPECT_EQ(drawing.GetPage(1)->GetPageId(), 1);
  EXPECT_EQ(m_Result.pageCount, 2);
  EXPECT_EQ(m_Result.warningCount, 0);
  EXPECT_TRUE(m_Result.succeeded);
  EXPECT_EQ(m_App.closed, 0);
  EXPECT_TRUE(m_Prompt.texts.empty());
}

TEST_F(XmlImportDriverTest, TwoFilesGetTheirOwnDocumentsPagesAndStatistics) {
  CPlexarDoc* first = Import(Write("A.pxx", Document("<Pages><Page ID='1'/><Page ID='2'/></Pages><Odd/>")));
  ASSERT_NE(first, nullptr);
  // Copied because the next import writes into the same m_Result. The unknown element Odd gives
  // the first file one warning, and the second import must begin again at 0.
  const CXmlImportStatistics firstResult = m_Result;
  CPlexarDoc* second = Import(Write("B.pxx", Document("<Pages><Page Name='Only' ID='1'/></Pages>")));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->m_Drawing.GetPageCount(), 2);
  EXPECT_EQ(second->m_Drawing.GetPageCount(), 1);
  EXPECT_EQ(firstResult.pageCount, 2);
  EXPECT_EQ(firstResult.warningCount, 1);
  EXPECT_EQ(m_Result.pageCount, 1);
  EXPECT_EQ(m_Result.warningCount, 0);
  EXPECT_EQ(m_Result.invalidCount, 0);
  EXPECT_STREQ(first->GetTitle(), "A");
  EXPECT_STREQ(second->GetTitle(), "B");
}

TEST_F(XmlImportDriverTest, ACustomScaleToNothingKeepsTheScale) {
  CPlexarDoc* document =
      Import(Write("Zero.pxx", Document("<DocumentProperties><DocumentSettings><Scale Type='Custom' Custom='1:0'>0"
                                        "</Scale></DocumentSettings></DocumentProperties>")));
  ASSERT_NE(document, nullptr);
  // A ratio of 1:0 would mean a division by zero. It is refused with one warning and the scale
  // stays at 1. For 1:2 the result is 0.5 although the element's own text says 0, so the Custom
  // attribute decides.
  EXPECT_DOUBLE_EQ(document->m_Drawing.GetScale(), 1.0);
  EXPECT_EQ(m_Result.warningCount, 1);
  CPlexarDoc* half =
      Import(Write("Half.pxx", Document("<DocumentProperties><DocumentSettings><Scale Type='Custom' Custom='1:2'>0"
                                        "</Scale></DocumentSettings></DocumentProperties>")));
  ASSERT_NE(half, nullptr);
  EXPECT_DOUBLE_EQ(half->m_Drawing.GetScale(), 0.5);
  EXPECT_FALSE(half->m_Drawing.IsScalePreset());
}

TEST_F(XmlImportDriverTest, AFailedParseClosesOnlyTheDocumentItMade) {
  // A bystander made before the import and marked as modified. If the failure path closed or reset
  // documents beyond its own, the closed count or this flag would show it.
  CTrackedDocument* other = m_App.Make();
  other->SetModifiedFlag(TRUE);
  // The unclosed element and the lone "<" at the end make the text malformed. The parser meets
  // this after the document was created, so there is something to close: two documents exist and
  // one close is counted.
  EXPECT_EQ(Import(Write("Broken.pxx", Document("<DocumentProperties><Title>x</Title>") + "<")), nullptr);
  EXPECT_EQ(m_App.closed, 1);
  ASSERT_EQ(m_App.documents.size(), 2u);
  EXPECT_TRUE(other->IsModified());
  // A failure is shown to the user once. The parse log must be closed as well, so that nothing of
  // this file remains open for the next import.
  EXPECT_EQ(m_Prompt.texts.size(), 1u);
  EXPECT_FALSE(m_Result.succeeded);
  EXPECT_FALSE(XmlParseLog().IsOpen());
}

TEST_F(XmlImportDriverTest, AFailureAfterTheParseIsShownOnceAndLeavesNoDocument) {
  // The XML itself is fine; the exception comes from AddRecentFile, after the parse. The document
  // is complete by then and still has to be closed, and the caller gets null instead of a pointer
  // to it.
  m_App.failRecentFile = true;
  EXPECT_EQ(Import(Write("Late.pxx", Document(""))), nullptr);
  ASSERT_EQ(m_Prompt.texts.size(), 1u);
  // The exception's own text, "recent files", ends up after "Description:". Since there is just
  // one prompt, the error is not reported a second time on its way out.
  EXPECT_EQ(m_Prompt.texts[0], "Internal error occurred \nDescription:recent files.");
  EXPECT_EQ(m_App.closed, 1);
  EXPECT_FALSE(m_Result.succeeded);
}

TEST_F(XmlImportDriverTest, TemplatesBesideTheFileOpenAndOthersOnlyWhenTheUserAgrees) {
  // The folder's name contains a dot, so code that looks for an extension in the whole path
  // instead of the file name would go wrong here.
  mkdir(File("with.dot").c_str(), 0700);
  const std::string beside = Write("with.dot/Base.pxt", "template");
  const std::string xml = Write("with.dot/Merge.pxx", "<PlexarDocument Template='Base.pxt'/>");
  ASSERT_NE(Import(xml), nullptr);
  // The bare name Base.pxt was joined to the folder of the XML file. "opening 1" is the flag
  // during the open, and the next check sees it restored to -1.
  EXPECT_EQ(m_App.calls[0], "template " + beside + " opening 1");
  EXPECT_EQ(m_App.flags.templateOpening, -1);
  EXPECT_TRUE(m_Result.templateUsed);
  EXPECT_TRUE(m_Prompt.texts.empty());

  // Elsewhere: the user is asked, and a refusal builds into an empty
  // document with the warning.
  char other[] = "/tmp/xmltemplate-XXXXXX";
  // A fresh folder outside the one the XML files are written to, so the template is neither beside
  // the file nor, at this point, in the template folder.
  const std::string folder = mkdtemp(other);
  const std::string far = folder + "/Far.pxd";
  std::ofstream(far) << "map";
  m_App.calls.clear();
  // The answer to the one question the import is expected to ask. Refusing the template does not
  // stop the import: it goes on with the start template, counts one warning and reports
  // templateUsed as false.
  m_Prompt.answers = {IDNO};
  ASSERT_NE(Import(Write("Far.pxx", "<PlexarDocument Template='" + far + "'/>")), nullptr);
  EXPECT_EQ(m_Prompt.texts.size(), 1u);
  EXPECT_EQ(m_App.calls[0], "start template");
  EXPECT_FALSE(m_Result.templateUsed);
  EXPECT_EQ(m_Result.warningCount, 1);

  // Among the templates, no question; a folder is never opened.
  m_App.templateFolder = folder;
  m_App.calls.clear();
  m_Prompt.texts.clear();
  ASSERT_NE(Import(Write("Far2.pxx", "<PlexarDocument Template='" + far + "'/>")), nullptr);
  EXPECT_EQ(m_App.calls[0], "template " + far + " opening 1");
  EXPECT_TRUE(m_Prompt.texts.empty());
  m_App.calls.clear();
  // The folder lies under the template folder setting and exists, so neither place nor existence
  // rules it out. It must still be turned down because it is not a file.
  ASSERT_NE(Import(Write("Dir.pxx", "<PlexarDocument Template='" + folder + "'/>")), nullptr);
  EXPECT_EQ(m_App.calls[0], "start template");
  std::system(("rm -rf " + externaltools::Quote(folder)).c_str());
}

TEST_F(XmlImportDriverTest, AnExportedSampleMapParsesWithoutWarnings) {
  const std::string sample = std::string(treepaths::ProgramFolder()) + "/Samples/Getting Started.pxd";
  struct stat status {};
  // The sample maps are a product of the build. Without them the test is reported as skipped and
  // not as failed.
  if (stat(sample.c_str(), &status) != 0) GTEST_SKIP() << "the sample maps are not built";
  CTrackedDocument* original = m_App.Make();
  ASSERT_TRUE(original->OnOpenDocument(sample.c_str()));
  const std::string exported = File("Sample.pxx");
  {
    CXMLArch scope;
    ASSERT_TRUE(scope.ExportXmlDocument(original, exported.c_str()));
  }
  CPlexarDoc* imported = Import(exported);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0) << m_Result.warningCount;
  EXPECT_EQ(m_Result.invalidCount, 0);
  ASSERT_EQ(imported->m_Drawing.GetPageCount(), original->m_Drawing.GetPageCount());
  EXPECT_STREQ(imported->m_Drawing.GetTitle(), original->m_Drawing.GetTitle());
  // shapeCount covers the shapes of the whole file, as the hand-made map shows with 8 on one page
  // and 1 on the other. Comparing it with page 0 alone therefore holds as long as the sample has
  // its shapes on that page.
  EXPECT_EQ(m_Result.shapeCount, static_cast<int>(DescribeImportedPage(original, 0).size()));
  for (int position = 0; position < original->m_Drawing.GetPageCount(); ++position) {
    EXPECT_EQ(DescribeImportedPage(imported, position), DescribeImportedPage(original, position)) << position;
  }
  // What the reader reads so far is written again as it was.
  const std::string again = File("Again.pxx");
  {
    CXMLArch scope;
    ASSERT_TRUE(scope.ExportXmlDocument(imported, again.c_str()));
  }
  const std::string first = ReadWholeTestFile(exported), second = ReadWholeTestFile(again);
  // Compared as a bool, so that a difference prints one line and not two complete files. The loop
  // over tags then names the kind of element that differs.
  EXPECT_TRUE(first == second) << "the second export differs";
  for (const char* tag : {"Text", "FillFormat", "LineProperties", "DefaultSettings", "Layers", "Fonts", "ColorPalette", "Protection", "Connections"}) {
    const std::vector<std::string> blocks = XmlTestBlocks(first, tag);
    // Two files that both lack an element would agree on it, so the sample must contain at least
    // one block of each listed kind for the comparison to mean something.
    EXPECT_FALSE(blocks.empty()) << tag;
    EXPECT_EQ(XmlTestBlocks(second, tag), blocks) << tag;
  }
}

TEST_F(XmlImportDriverTest, TheResultDialogComesOnlyAfterWarningsAndEachImportHasItsOwn) {
  UiTestDriver driver;
  std::vector<std::string> listed;
  // Runs while the result dialog is open, reads its two fields and closes it with IDOK. Each
  // dialog adds two strings, first the warnings and then the state, so listed.size() is twice the
  // number of dialogs shown.
  auto answer = [&listed](HWND dialog, const CString&) -> INT_PTR {
    char text[2048] = {};
    GetDlgItemText(dialog, IDC_XML_WARNINGS, text, sizeof text);
    listed.push_back(text);
    GetDlgItemText(dialog, IDC_XML_STATE, text, sizeof text);
    listed.push_back(text);
    return IDOK;
  };
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, answer);
  ASSERT_NE(Import(Write("One.pxx", Document("<Odd/>\n<DocumentProperties><DocumentSettings><UndoDepth/>"
                                             "</DocumentSettings></DocumentProperties>"))),
            nullptr);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_NE(listed[0].find("<UndoDepth> not specified"), std::string::npos);
  // Warnings are listed in the order of the file. If 'Odd' were missing, find would give npos,
  // which is not less than anything, and the check would fail too.
  EXPECT_LT(listed[0].find("'Odd'"), listed[0].find("<UndoDepth>"));
  EXPECT_EQ(listed[1], "ready");
  // No warnings: no dialog (the script's next answer stays unused).
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, answer);
  ASSERT_NE(Import(Write("Two.pxx", Document(""))), nullptr);
  // Still two strings, so the clean import showed no dialog. The answer queued for it stays in the
  // driver and serves the failing third import, for which no further one is queued.
  EXPECT_EQ(listed.size(), 2u);
  // A failed parse with a warning before it: "error", and only its own.
  EXPECT_EQ(Import(Write("Three.pxx", Document("<Other/>") + "<")), nullptr);
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[2].find("'Odd'"), std::string::npos);
  EXPECT_NE(listed[2].find("'Other'"), std::string::npos);
  EXPECT_EQ(listed[3], "error");
  // The failure has its own prompt, apart from the dialog with the warnings; the two earlier
  // imports added none.
  EXPECT_EQ(m_Prompt.texts.size(), 1u);
}

}  // namespace

namespace {

TEST_F(XmlImportDriverTest, AHandMadeMapComesBackObjectByObject) {
  CTrackedDocument* original = m_App.Make();
  CMapObject* root = Root(original, 0);
  // Ids are neither in order nor without gaps, and the first shape is 5 while the group after it
  // is 2. An import that numbered the objects itself would show in the compared lines.
  auto* first = AddTo<CShapeObject>(root, 5);
  first->m_Cells.Width.SetDouble(200);
  first->m_Cells.Height.SetDouble(100);
  first->m_Cells.Angle.SetDouble(0.5);
  first->m_Cells.OriginX.SetDouble(300);
  first->m_Cells.OriginY.SetDouble(400);
  first->m_Cells.FlipX.SetDouble(1);
  first->m_Cells.LocPinX.SetDouble(100);
  first->m_Cells.LocPinY.SetDouble(50);
  first->m_LayerIndex = 2;
  // Clears the low byte and sets two display bits in it, leaving the higher bits of the word
  // alone. Those flags are part of the description that is compared after the import.
  first->m_TypeWord = (first->m_TypeWord & ~0xFFu) | ShowAlignBox | NonPrinting;
  first->m_ResizeBehaviour = 1;
  first->Extras().m_Description = "first";
  auto* group = AddTo<CGroupObject>(root, 2);
  auto* member = AddTo<CShapeObject>(group, 7);
  AddTo<CShapeObject>(group, 8);
  auto* line = AddTo<CShapeObject>(root, 9);
  line->m_Is2D = 0;
  line->LineEnds().BeginX.SetDouble(10);
  line->LineEnds().BeginY.SetDouble(20);
  line->LineEnds().EndX.SetDouble(30);
  line->LineEnds().EndY.SetDouble(40);
  // One end is glued to a shape on the page and the other to a member inside the group. The import
  // must therefore look for ids through groups and not just among the page's own objects.
  line->m_pGluedBegin = first;
  line->m_pGluedEnd = member;
  line->m_ConnectTypeBegin = 1;
  line->m_ConnectTypeEnd = 2;
  auto* connector = AddTo<CConnectorObject>(root, 12);
  connector->SetSmart(1);
  AddTo<CRasterPictureObject>(root, 13);
  AddTo<CVectorPictureObject>(root, 14);
  // Ids are per page: the second page has its own 5.
  auto* second = new CMapPage;
  second->SetRootGroup(new CGroupObject);
  second->SetPageId(original->m_Drawing.TakeNextPageId());
  original->m_Drawing.AddPage(second);
  AddTo<CShapeObject>(Root(original, 1), 5);

  // Taken before the export, so the comparison is with the map as it was built, even if exporting
  // should touch the original.
  const std::vector<std::string> before = DescribeImportedPage(original, 0);
  CPlexarDoc* imported = ExportAndImport(original, "Hand.pxx");
  ASSERT_NE(imported, nullptr);
  // The raster picture has no bitmap: its resource's empty Raster is
  // warned about.
  EXPECT_EQ(m_Result.warningCount, 1);
  EXPECT_EQ(m_Result.invalidCount, 0);
  // Eight on the first page, counting the group and its two members, and one on the second.
  EXPECT_EQ(m_Result.shapeCount, 9);
  ASSERT_EQ(imported->m_Drawing.GetPageCount(), 2);
  EXPECT_EQ(DescribeImportedPage(imported, 0), before);
  EXPECT_EQ(DescribeImportedPage(imported, 1), DescribeImportedPage(original, 1));
  CMapObject* importedRoot = Root(imported, 0);
  EXPECT_TRUE(importedRoot->GetMember(3)->IsSmartConnector());
  // Shapes and smart connectors get a first run of each kind to fill.
  for (int index : {0, 3}) {
    // The cast also holds for the smart connector at index 3, since a CConnectorObject is a
    // CShapeObject. Neither object was given text in the original, so the run found below was made
    // by the import.
    CTextBlock* block = static_cast<CShapeObject*>(importedRoot->GetMember(index))->m_TextBlock;
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->m_Character.GetSize(), 1);
    EXPECT_EQ(block->m_Character[0]->Size.GetValue(), 10);
    EXPECT_EQ(block->m_Paragraf.GetSize(), 1);
  }
  EXPECT_EQ(importedRoot->GetMember(1)->GetMemberCount(), 2);
  // The glue is to the imported objects, not to the originals.
  EXPECT_EQ(importedRoot->GetMember(2)->m_pGluedBegin, importedRoot->GetMember(0));
  // Members are reached by position: 1 is the group and its member 0 is the shape with id 7.
  // Pointers are compared here, whereas the description lines know glue by id alone.
  EXPECT_EQ(importedRoot->GetMember(2)->m_pGluedEnd, importedRoot->GetMember(1)->GetMember(0));
}

TEST_F(XmlImportDriverTest, GuideLinesComeBackWithTheirDirectionPositionAndIdButAreNoShapes) {
  CTrackedDocument* original = m_App.Make();
  CMapObject* root = Root(original, 0);
  AddTo<CShapeObject>(root, 1);
  auto* across = AddTo<CGuideObject>(root, 6);
  // Orientation 1 makes a horizontal guide, whose position is OriginY. The other guide keeps the
  // default, is vertical and uses OriginX. The coordinate that is not used stays at 0 in the
  // expected lines.
  across->m_Orientation = 1;
  across->m_Cells.OriginY.SetDouble(120.5);
  auto* down = AddTo<CGuideObject>(root, 3);
  down->m_Cells.OriginX.SetDouble(55.25);
  down->Extras().m_Description = "margin";

  CPlexarDoc* imported = ExportAndImport(original, "Guides.pxx");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0);
  // The page has three objects but the count is 1: guides are read back as objects without being
  // counted as shapes.
  EXPECT_EQ(m_Result.shapeCount, 1);
  std::vector<std::string> guides;
  CMapObject* importedRoot = Root(imported, 0);
  for (int index = 0; index < importedRoot->GetMemberCount(); ++index) {
    auto* guide = dynamic_cast<CGuideObject*>(importedRoot->GetMember(index));
    if (guide == nullptr) continue;
    char line[128];
    std::snprintf(line, sizeof line, "id %d %s at %.2f %.2f layer %d %s", guide->GetObjectId(),
                  guide->IsHorizontalGuide() ? "horizontal" : "vertical", guide->m_Cells.OriginX.GetDouble(),
                  guide->m_Cells.OriginY.GetDouble(), guide->m_LayerIndex, guide->PeekExtras().m_Description.c_str());
    guides.push_back(line);
  }
  // Sorting by text puts id 3 before id 6, so the test does not depend on the order in which
  // guides are inserted into the page.
  std::sort(guides.begin(), guides.end());
  EXPECT_EQ(guides, (std::vector<std::string>{"id 3 vertical at 55.25 0.00 layer 0 margin",
                                              "id 6 horizontal at 0.00 120.50 layer 0 "}));
}

TEST_F(XmlImportDriverTest, LibraryMastersArePlacedByPlainNameRescaledAndGiveTheirContentsFreshIds) {
  // A box with a connection point and a control row, and a pair of shapes
  // whose ids the page has taken already.
  CShapeLibrary library;
  auto box = std::make_unique<CShapeObject>();
  // The master is 100 by 50 and gets a new width of 200 but no new height. Horizontal positions
  // must then double and vertical ones stay, which the checks at the end follow for the point and
  // the control row.
  box->m_Cells.Width.SetDouble(100);
  box->m_Cells.Height.SetDouble(50);
  auto* point = new CConnectionPointRow;
  point->X.SetDouble(40);
  point->Y.SetDouble(10);
  box->AddConnectionPoint(point);
  auto* control = new CControlRow;
  control->X.SetDouble(30);
  control->XDyn.SetDouble(60);
  control->Y.SetDouble(20);
  control->YDyn.SetDouble(5);
  box->AddControlRow(control);
  auto pair = std::make_unique<CGroupObject>();
  for (int id : {1, 2})
    shape_scene::AddSection(AddTo<CShapeObject>(pair.get(), id), shape_scene::Rectangle(0, 0, 10, 5), true);
  // release gives up ownership for the length of the loop header; the body puts each pointer into
  // a unique_ptr again and hands it to its library item.
  for (auto [name, object] : {std::pair<const char*, CMapObject*>{"Box", box.release()}, {"Pair", pair.release()}}) {
    auto item = std::make_unique<CLibraryItem>();
    item->m_Name = name;
    item->SetObject(std::unique_ptr<CMapObject>(object));
    library.AppendItem(std::move(item));
  }
  // Three places with different roles: Libs is the application's library folder, Maps holds the
  // XML file, and Outside is neither. The same library is saved in two of them, so only its place
  // can decide whether it is found.
  ASSERT_EQ(mkdir(File("Libs").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(File("Outside").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(File("Maps").c_str(), 0700), 0);
  ASSERT_EQ(library.SaveToFile(File("Libs/Small.pxl").c_str()), 1);
  ASSERT_EQ(library.SaveToFile(File("Outside/Far.pxl").c_str()), 1);
  m_App.libraryFolder = File("Libs");

  // The path in MasterLibrary is cut down to the file name: "..\Other" does not exist and
  // "C:\Libs" is a path of another system, yet both find Small.pxl in Libs. Far.pxl exists just
  // where the relative path says and is still refused.
  const std::string shapes =
      "<PlexarDocument><Pages><Page ID='1'><Shapes>"
      "<Shape ID='1' Type='Shape'/><Shape ID='2' Type='Shape'/>"
      "<Shape ID='4' MasterLibrary='..\\Other\\Small.pxl' MasterName='Box'>"
      "<Transform><Width>200</Width><GPinX>300</GPinX></Transform></Shape>"
      "<Shape ID='7' MasterLibrary='C:\\Libs\\Small.pxl' MasterName='Pair'/>"
      "<Shape ID='8' MasterLibrary='Small.pxl' MasterName='Nothing'/>"
      "<Shape ID='9' MasterLibrary='..\\Outside\\Far.pxl' MasterName='Box'/>"
      "</Shapes></Page></Pages></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Maps/Masters.pxx", shapes));
  ASSERT_NE(imported, nullptr);
  // The unknown master and the library outside the library folders and
  // the file's own.
  EXPECT_EQ(m_Result.warningCount, 2);
  EXPECT_EQ(m_Result.invalidCount, 2);
  CMapObject* root = Root(imported, 0);
  // The shapes 1 and 2 and the two placed masters. A shape whose master cannot be found is left
  // out and not replaced by an empty one.
  ASSERT_EQ(root->GetMemberCount(), 4);
  CMapObject* placed = root->GetMember(2);
  EXPECT_EQ(placed->GetObjectId(), 4);
  EXPECT_DOUBLE_EQ(placed->m_Cells.Width.GetDouble(), 200);
  EXPECT_DOUBLE_EQ(placed->m_Cells.OriginX.GetDouble(), 300);
  ASSERT_EQ(placed->GetConnectionPointCount(), 1);
  // The factor is 200 / 100 = 2, so 40 becomes 80, and for the control row 30 becomes 60 and XDyn
  // 60 becomes 120. The height is unchanged, so Y keeps its 10 and 20.
  EXPECT_DOUBLE_EQ(placed->GetConnectionPoint(0)->X.GetDouble(), 80);
  EXPECT_DOUBLE_EQ(placed->GetConnectionPoint(0)->Y.GetDouble(), 10);
  ASSERT_EQ(placed->GetControlRowCount(), 1);
  EXPECT_DOUBLE_EQ(placed->GetControlRow(0)->X.GetDouble(), 60);
  EXPECT_DOUBLE_EQ(placed->GetControlRow(0)->XDyn.GetDouble(), 120);
  EXPECT_DOUBLE_EQ(placed->GetControlRow(0)->Y.GetDouble(), 20);
  // The pair keeps the file's id; its members no longer share the page's
  // 1 and 2.
  CMapObject* group = root->GetMember(3);
  EXPECT_EQ(group->GetObjectId(), 7);
  ASSERT_EQ(group->GetMemberCount(), 2);
  std::vector<int> ids;
  // Collects the page's two plain shapes first and then the two members of the placed group, so
  // ids[2] and ids[3] are the ones that had to change.
  for (int index = 0; index < 4; ++index) {
    CMapObject* object = index < 2 ? root->GetMember(index) : group->GetMember(index - 2);
    ids.push_back(object->GetObjectId());
  }
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 2);
  for (int id : {ids[2], ids[3]}) {
    // The members came out of the library as 1 and 2. Their new ids must avoid all ids in use on
    // the page, including 4 and 7 of the two placed objects, and must differ from each other.
    EXPECT_TRUE(id != 1 && id != 2 && id != 4 && id != 7) << id;
  }
  EXPECT_NE(ids[2], ids[3]);
}

TEST_F(XmlImportDriverTest, AGroupReplacedInMergeModeTakesTheValuesKeptForItsMembersWithIt) {
  // The merge needs the template's real objects, so the application double has to load Base.pxd
  // and not just make an empty document.
  m_App.loadTemplates = true;
  CTrackedDocument* source = m_App.Make();
  auto* group = AddTo<CGroupObject>(Root(source, 0), 2);
  shape_scene::AddSection(AddTo<CShapeObject>(group, 7), shape_scene::Rectangle(0, 0, 10, 5), true);
  ASSERT_TRUE(source->OnSaveDocument(File("Base.pxd").c_str()));
  // The member's transform is kept for after the build; the group then
  // goes with it.
  const std::string merged =
      "<PlexarDocument Template='Base.pxd'><Pages><Page ID='1'><Shapes>"
      "<Shape ID='7' Type='Shape'><Transform><Width>250</Width><GPinX>10</GPinX></Transform></Shape>"
      "<Shape ID='2' Type='Shape'><Transform><Width>40</Width></Transform></Shape>"
      "</Shapes></Page></Pages></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Merged.pxx", merged));
  ASSERT_NE(imported, nullptr);
  CMapObject* root = Root(imported, 0);
  // Shape 7 is named first and is found inside the group; then shape 2 replaces that group by an
  // object of another kind. If the width 250 kept for 7 outlived its object, it would be written
  // to one that is gone. One shape with its own width of 40 must remain.
  ASSERT_EQ(root->GetMemberCount(), 1);
  EXPECT_EQ(root->GetMember(0)->GetType(), 2);
  EXPECT_DOUBLE_EQ(root->GetMember(0)->m_Cells.Width.GetDouble(), 40);
}

namespace {

// A section's rows as "type x y [formulas]" lines.
std::vector<std::string> DescribeImportedSection(CShapeObject* shape, int section) {
  std::vector<std::string> lines;
  CGeometrySection* rows = shape->m_Sections[section];
  for (int index = 0; index < rows->GetRowCount(); ++index) {
    CGeometryRow* row = rows->GetRow(index);
    char line[256];
    std::snprintf(line, sizeof line, "%d %.6f %.6f", row->GetRowType(), row->X.GetDouble(), row->Y.GetDouble());
    std::string text = line;
    if (!row->X.GetFormula().IsEmpty()) text += std::string(" ") + row->X.GetFormula().c_str();
    if (!row->Y.GetFormula().IsEmpty()) text += std::string(" ") + row->Y.GetFormula().c_str();
    lines.push_back(text);
  }
  return lines;
}

}  // namespace

TEST_F(XmlImportDriverTest, GeometryRowsArePlacedTakenOverReplacedAndClosedAsTheFileSays) {
  const std::string shapes =
      "<PlexarDocument><Pages><Page ID='1'><Shapes>"
      // 1: a start off the origin and its line; a lone start in a section
      // of its own, later filled again through IX 2.
      "<Shape ID='1' Type='Shape'><Geometries>"
      "<Geom><Start><X>100.7</X><Y>73.3</Y></Start><LineTo><X>10</X><Y>0</Y></LineTo></Geom>"
      "<Geom><Start><X>5</X><Y>5</Y></Start></Geom>"
      "<Geom IX='7'><Start><X>1</X><Y>1</Y></Start></Geom>"
      "<Geom IX='2'><Start><X>9</X><Y>9</Y></Start></Geom></Geometries></Shape>"
      // 2: a closed square; a line rewritten in place, an arc replaced by a
      // line; a spline knot after a line refused.
      "<Shape ID='2' Type='Shape'><Geometries><Geom>"
      "<Start><X>0</X><Y>0</Y></Start><LineTo><X>10</X><Y>0</Y></LineTo>"
      "<ArcTo><X>10</X><Y>10</Y><A>1</A></ArcTo><LineTo><X>0</X><Y>0</Y></LineTo>"
      "<LineTo IX='2'><X>20</X><Y>0</Y></LineTo><LineTo IX='3'><X>20</X><Y>20</Y></LineTo>"
      "<SplineKnot><X>1</X><Y>1</Y><A>0</A><B>0</B></SplineKnot></Geom></Geometries></Shape>"
      "</Shapes></Page></Pages></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Geometry.pxx", shapes));
  ASSERT_NE(imported, nullptr);
  // One warning for the start sent to a section that has rows already, and one for the spline knot
  // after a line. IX 7, which matches no section, is no error: it adds the third one.
  EXPECT_EQ(m_Result.warningCount, 2);
  auto* first = dynamic_cast<CShapeObject*>(Root(imported, 0)->GetMember(0));
  auto* second = dynamic_cast<CShapeObject*>(Root(imported, 0)->GetMember(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(first->m_Sections.GetSize(), 3);
  // The line takes over the row its start left, wherever the start is.
  EXPECT_EQ(DescribeImportedSection(first, 0),
            (std::vector<std::string>{"0 100.700000 73.300000", "1 10.000000 0.000000"}));
  // A start of a section with rows is refused; a lone start keeps the row
  // it left.
  EXPECT_EQ(DescribeImportedSection(first, 1),
            (std::vector<std::string>{"0 5.000000 5.000000", "1 5.000333 5.000555"}));
  EXPECT_EQ(DescribeImportedSection(first, 2).size(), 2u);
  // Rows are numbered from 1 with the start as row 1. IX 2 moves the first line from 10 to 20, and
  // IX 3 turns the arc into a line to (20, 20). The last row returns to the start, so the outline
  // is closed by formulas and filled.
  EXPECT_EQ(DescribeImportedSection(second, 0),
            (std::vector<std::string>{"0 0.000000 0.000000", "1 20.000000 0.000000", "1 20.000000 20.000000",
                                      "1 0.000000 0.000000 Geometry1.X1 Geometry1.Y1"}));
  EXPECT_EQ(second->m_Sections[0]->Filled.GetValue(), 1);
}

TEST_F(XmlImportDriverTest, ExportedGeometryComesBackRowForRow) {
  CTrackedDocument* original = m_App.Make();
  auto* shape = AddTo<CShapeObject>(Root(original, 0), 1);
  shape->m_Cells.Width.SetDouble(300);
  shape->m_Cells.Height.SetDouble(200);
  shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 300, 200), true);
  shape_scene::AddSection(shape, {{10, 10}, {50, 80}, {120, 15.5}}, false);
  // The value agrees with the formula: Width is 300 and 300 * 0.4 is 120, the X this row already
  // has. A recalculation after the import thus changes nothing.
  shape->m_Sections[1]->GetRow(2)->X.SetFormula("Width*0.4");
  // A closed outline's last row follows its first, as the program closes
  // one; a closing row without those formulas would gain them.
  shape->m_Sections[0]->GetRow(4)->X.SetFormula("Geometry1.X1");
  shape->m_Sections[0]->GetRow(4)->Y.SetFormula("Geometry1.Y1");

  CPlexarDoc* imported = ExportAndImport(original, "Shapes.pxx");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0);
  auto* back = dynamic_cast<CShapeObject*>(Root(imported, 0)->GetMember(0));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->m_Sections.GetSize(), 2);
  // Filled and Visible belong to the section and not to its rows, so they are compared apart from
  // the described lines. One section is closed and filled and the other is open.
  for (int section = 0; section < 2; ++section) {
    EXPECT_EQ(DescribeImportedSection(back, section), DescribeImportedSection(shape, section)) << section;
    EXPECT_EQ(back->m_Sections[section]->Filled.GetValue(), shape->m_Sections[section]->Filled.GetValue());
    EXPECT_EQ(back->m_Sections[section]->Visible.GetValue(), shape->m_Sections[section]->Visible.GetValue());
  }
}

TEST_F(XmlImportDriverTest, IdsTakenOnAPageGiveTheNextFreeOneAndLayersAboveTenTheFirst) {
  const std::string shapes =
      "<PlexarDocument><Pages><Page ID='1'><Shapes>"
      "<Shape ID='5' Type='Shape'/><Shape ID='9' Type='Shape'><LayerInd>11</LayerInd></Shape>"
      "<Shape ID='5' Type='Group'><LayerInd>10</LayerInd></Shape><Shape Type='Shape'/>"
      "</Shapes></Page><Page ID='2'><Shapes><Shape ID='5' Type='Shape'/></Shapes></Page></Pages></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Ids.pxx", shapes));
  ASSERT_NE(imported, nullptr);
  std::vector<int> ids, layers;
  for (int index = 0; index < Root(imported, 0)->GetMemberCount(); ++index) {
    ids.push_back(Root(imported, 0)->GetMember(index)->GetObjectId());
    layers.push_back(Root(imported, 0)->GetMember(index)->m_LayerIndex);
  }
  // The second 5 becomes 10, one above the highest id so far, although 6 is free as well. The
  // shape without an ID then gets 11.
  EXPECT_EQ(ids, (std::vector<int>{5, 9, 10, 11}));
  // Layers count from 1 in the file and from 0 in the document, so 10 becomes 9, the last one. 11
  // lies past the end and falls back to 0.
  EXPECT_EQ(layers, (std::vector<int>{0, 0, 9, 0}));
  // The id 5 is free again on the second page, since ids need to be unique within one page only.
  EXPECT_EQ(Root(imported, 1)->GetMember(0)->GetObjectId(), 5);
  EXPECT_EQ(m_Result.warningCount, 1);
}

TEST_F(XmlImportDriverTest, MergingUpdatesTemplateObjectsAndReplacesOnesOfAnotherKind) {
  m_App.loadTemplates = true;
  CTrackedDocument* source = m_App.Make();
  CMapObject* root = Root(source, 0);
  auto* kept = AddTo<CShapeObject>(root, 3);
  // A value that the XML does not mention. It must survive the merge, which shows that the
  // template's object was updated in place and not made anew.
  kept->SetElementType(6);
  auto* group = AddTo<CGroupObject>(root, 2);
  auto* member = AddTo<CShapeObject>(group, 7);
  auto* last = AddTo<CShapeObject>(root, 4);
  // The shapes get an outline before the native save, because the native file keeps shapes that
  // have one; without it the template would come back without them.
  for (CShapeObject* shape : {kept, member, last}) {
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 10, 5), true);
  }
  ASSERT_TRUE(source->OnSaveDocument(File("Base.pxd").c_str()));
  // The group goes with its member 7; a later 7 is a new object, and the
  // second definition of 3 is warned of.
  const std::string merged =
      "<PlexarDocument Template='Base.pxd'><Pages><Page ID='1'><Shapes>"
      "<Shape ID='3' Type='Shape'><Transform><Width>250</Width></Transform>"
      "<Misc><ShowShapeHandles>1</ShowShapeHandles></Misc></Shape>"
      "<Shape ID='2' Type='Shape'/><Shape ID='7' Type='Shape'/><Shape ID='3' Type='Shape'/>"
      "</Shapes></Page></Pages></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Merged.pxx", merged));
  ASSERT_NE(imported, nullptr);
  // The template is loaded into a document of its own, so the one it was saved from stays separate
  // from the result.
  ASSERT_NE(imported, source);
  CMapObject* importedRoot = Root(imported, 0);
  ASSERT_EQ(importedRoot->GetMemberCount(), 4);
  CMapObject* updated = importedRoot->GetMember(0);
  EXPECT_EQ(updated->GetObjectId(), 3);
  EXPECT_DOUBLE_EQ(updated->m_Cells.Width.GetDouble(), 250);
  // Misc changes the display bits only.
  EXPECT_EQ(updated->GetElementType(), 6);
  // Only the low four bits are compared, the ones the Misc element sets. The template's element
  // type must not be disturbed by them.
  EXPECT_EQ(updated->GetDisplayFlags() & 0xF, ShowShapeHandles);
  // The replacing shape takes the group's place at index 1, which keeps the stacking order of the
  // template. The shape 4 that the file does not mention stays behind it, and the new 7 goes to
  // the end.
  EXPECT_EQ(importedRoot->GetMember(1)->GetType(), 2);
  EXPECT_EQ(importedRoot->GetMember(1)->GetObjectId(), 2);
  EXPECT_EQ(importedRoot->GetMember(2)->GetObjectId(), 4);
  EXPECT_EQ(importedRoot->GetMember(3)->GetObjectId(), 7);
  EXPECT_EQ(m_Result.shapeCount, 4);
  EXPECT_EQ(m_Result.warningCount, 1);
}

TEST_F(XmlImportDriverTest, GlueFindsObjectsByTheIdsTheyHoldAfterRenumberingAndReplacing) {
  m_App.loadTemplates = true;
  CTrackedDocument* source = m_App.Make();
  CMapObject* root = Root(source, 0);
  auto* group = AddTo<CGroupObject>(root, 2);
  AddTo<CShapeObject>(group, 7);
  AddTo<CShapeObject>(root, 4);
  ASSERT_TRUE(source->OnSaveDocument(File("Base.pxd").c_str()));
  // 4 becomes a group in the place of the template's shape, the group 2
  // goes with its member 7, and a new 7 is made at the end; each line is
  // glued by the id the object holds at the end of the file.
  const std::string merged =
      "<PlexarDocument Template='Base.pxd'><Pages><Page ID='1'><Shapes>"
      "<Shape ID='4' Type='Group'/><Shape ID='2' Type='Shape'/><Shape ID='7' Type='Shape'/>"
      "<Shape ID='20' Type='Shape'><ConnectInfo><ConnectBegin>4</ConnectBegin><ConnectEnd>7</ConnectEnd>"
      "</ConnectInfo></Shape>"
      "<Shape ID='21' Type='Shape'><ConnectInfo><ConnectBegin>2</ConnectBegin></ConnectInfo></Shape>"
      "</Shapes></Page></Pages></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Merged.pxx", merged));
  ASSERT_NE(imported, nullptr);
  CMapObject* importedRoot = Root(imported, 0);
  ASSERT_EQ(importedRoot->GetMemberCount(), 5);
  // Type 2 is a shape and type 1 a group, so the two objects have exchanged their kinds while each
  // kept its place and its id.
  EXPECT_EQ(importedRoot->GetMember(0)->GetType(), 2);
  CMapObject* replaced = importedRoot->GetMember(1);
  EXPECT_EQ(replaced->GetType(), 1);
  EXPECT_EQ(replaced->GetObjectId(), 4);
  CMapObject* line = importedRoot->GetMember(3);
  // The glue must lead to the group that now holds id 4. Had the pointer been set when the
  // template's shape was still there, it would point to an object that has been replaced.
  EXPECT_EQ(line->m_pGluedBegin, replaced);
  ASSERT_NE(line->m_pGluedEnd, nullptr);
  EXPECT_EQ(line->m_pGluedEnd, importedRoot->GetMember(2));
  EXPECT_EQ(line->m_pGluedEnd->GetObjectId(), 7);
  EXPECT_EQ(importedRoot->GetMember(4)->m_pGluedBegin, importedRoot->GetMember(0));

  // Without a template a taken id moves on to the next free one, and glue
  // to that id finds the object that holds it now.
  const std::string renumbered =
      "<PlexarDocument><Pages><Page ID='1'><Shapes>"
      "<Shape ID='5' Type='Shape'/><Shape ID='5' Type='Shape'/>"
      "<Shape ID='8' Type='Shape'><ConnectInfo><ConnectBegin>5</ConnectBegin><ConnectEnd>6</ConnectEnd>"
      "</ConnectInfo></Shape></Shapes></Page></Pages></PlexarDocument>";
  m_App.loadTemplates = false;
  CPlexarDoc* second = Import(Write("Renumbered.pxx", renumbered));
  ASSERT_NE(second, nullptr);
  CMapObject* secondRoot = Root(second, 0);
  ASSERT_EQ(secondRoot->GetMemberCount(), 3);
  // The second shape is written as 5 in the file but holds 6 after the import. The line's
  // ConnectEnd of 6, a number no Shape element carries, therefore finds this one.
  EXPECT_EQ(secondRoot->GetMember(1)->GetObjectId(), 6);
  EXPECT_EQ(secondRoot->GetMember(2)->m_pGluedBegin, secondRoot->GetMember(0));
  EXPECT_EQ(secondRoot->GetMember(2)->m_pGluedEnd, secondRoot->GetMember(1));
}

}  // namespace

namespace {

// A run of text bytes in a font of the document's table.
struct CTestTextRun {
  // Bytes in the code page of the run's character set, not UTF-8. Runs of different character sets
  // follow one another in the same text.
  const char* bytes;
  const char* face;
  int charset;
  int size;
  int style;
  int colour;
};

void GiveTestText(CPlexarDoc* document, CShapeObject* shape, const std::vector<CTestTextRun>& runs) {
  CTextBlock* block = shape->m_TextBlock;
  std::string text;
  for (const CTestTextRun& part : runs) {
    text += part.bytes;
    auto* run = new CCharRun;
    // A run ends at a byte position counted from the start of the whole text. With runs of 5, 5
    // and 4 bytes the ends are 5, 10 and 14, so the text must be extended before the size is
    // taken.
    run->m_EndPosition = static_cast<int>(text.size());
    // The run stores the number that the font has in this document's table. The same face with
    // another character set is a different entry.
    run->Font.SetValue(document->m_Drawing.FindOrAddFont(part.face, part.charset));
    run->Size.SetValue(part.size);
    run->Style.SetValue(static_cast<BYTE>(part.style));
    run->Color.SetValue(static_cast<BYTE>(part.colour));
    block->m_Character.Add(run);
  }
  auto* paragraph = new CParaRun;
  // One paragraph covers the whole text, so its end equals that of the last character run.
  paragraph->m_EndPosition = static_cast<int>(text.size());
  paragraph->LeftInd.SetDouble(12.5);
  paragraph->RightInd.SetDouble(3);
  paragraph->FirstInd.SetDouble(7);
  paragraph->HAlign.SetValue(2);
  block->m_Paragraf.Add(paragraph);
  block->TheText.SetText(text.c_str());
}

// The runs of a text as face, character set, size, style, colour and end.
std::vector<std::string> DescribeTestRuns(CPlexarDoc* document, CShapeObject* shape) {
  std::vector<std::string> lines;
  CTextBlock* block = shape->m_TextBlock;
  for (int index = 0; index < block->m_Character.GetSize(); ++index) {
    const CCharRun* run = block->m_Character[index];
    // Looks the font up and prints its face and character set. The bare number would not do, since
    // two documents may hold the same font at different places in their tables.
    const CFontEntry& font = document->m_Drawing.GetFont(run->Font.GetValue());
    lines.push_back(std::string(font.m_FaceName) + " " + std::to_string(font.m_Charset) + " size " +
                    std::to_string(run->Size.GetValue()) + " style " + std::to_string(run->Style.GetValue()) +
                    " colour " + std::to_string(run->Color.GetValue()) + " end " +
                    std::to_string(run->m_EndPosition));
  }
  for (int index = 0; index < block->m_Paragraf.GetSize(); ++index) {
    const CParaRun* run = block->m_Paragraf[index];
    char line[160];
    std::snprintf(line, sizeof line, "paragraph align %d left %.2f right %.2f first %.2f end %d",
                  run->HAlign.GetValue(), run->LeftInd.GetDouble(), run->RightInd.GetDouble(),
                  run->FirstInd.GetDouble(), run->m_EndPosition);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST_F(XmlImportDriverTest, TextsInSeveralCharacterSetsComeBackRunByRunWithTheirFontsAndFormats) {
  CTrackedDocument* original = m_App.Make();
  auto* shape = AddTo<CShapeObject>(Root(original, 0), 3);
  shape->m_Cells.Width.SetDouble(400);
  shape->m_Cells.Height.SetDouble(100);
  // Latin, then Greek in its own page (1253), then Japanese in Shift-JIS:
  // on a 1252 system only a run-by-run conversion keeps the last two.
  GiveTestText(original, shape,
               {{"Caf\xE9 ", "Arial", 0, 12, 1, 4},
                {"\xC1\xE8\xDE\xED\xE1", "Arial", 161, 14, 2, 5},
                {"\x93\xFA\x96\x7B", "MS Gothic", 128, 9, 0, 6}});
  const CString text = shape->m_TextBlock->GetText();
  const std::vector<std::string> runs = DescribeTestRuns(original, shape);

  CPlexarDoc* imported = ExportAndImport(original, "Texts.pxx");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0);
  auto* back = dynamic_cast<CShapeObject*>(Root(imported, 0)->GetMember(0));
  ASSERT_NE(back, nullptr);
  // Compares the text as bytes. A character that could not be converted in one of the two
  // directions would differ here, even if the runs still had the right lengths.
  EXPECT_STREQ(back->m_TextBlock->GetText(), text);
  EXPECT_EQ(DescribeTestRuns(imported, back), runs);
}

TEST_F(XmlImportDriverTest, RunEndsAreMadeToFitTheConvertedTextAndFontsStayWithoutATable) {
  // "é" is two bytes of UTF-8 but one character of the document: the runs
  // the file gives end past the text, and the last one before it.
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<PlexarDocument><Pages><Page><Shapes>"
      "<Shape Type='Shape' ID='1'><Text><Character CharCount='2'><Font>3</Font></Character>"
      "<Character CharCount='40'/><Paragraph CharCount='1'/><TheText>Caf\xC3\xA9</TheText></Text></Shape>"
      "<Shape Type='Shape' ID='2'><Text><Character CharCount='1'/><TheText>abc</TheText></Text></Shape>"
      "<Shape Type='SmartConnector' ID='3'/>"
      "</Shapes></Page></Pages></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Ends.pxx", xml));
  ASSERT_NE(imported, nullptr);
  CMapObject* root = Root(imported, 0);
  CTextBlock* first = static_cast<CShapeObject*>(root->GetMember(0))->m_TextBlock;
  EXPECT_STREQ(first->GetText(), "Caf\xE9");
  // The first run ends after 2 characters as given. The second would end at 2 + 40 = 42 and is cut
  // back to 4, the length of the converted text and not the 5 bytes it has in UTF-8.
  ASSERT_EQ(first->m_Character.GetSize(), 2);
  EXPECT_EQ(first->m_Character[0]->m_EndPosition, 2);
  EXPECT_EQ(first->m_Character[1]->m_EndPosition, 4);
  // Without a font table the number stays as the file wrote it.
  EXPECT_EQ(first->m_Character[0]->Font.GetValue(), 3);
  ASSERT_EQ(first->m_Paragraf.GetSize(), 1);
  // The paragraph claims 1 character but is stretched to 4, as the last run has to reach the end
  // of the text. The second shape shows the same for character runs, from 1 to 3.
  EXPECT_EQ(first->m_Paragraf[0]->m_EndPosition, 4);
  CTextBlock* second = static_cast<CShapeObject*>(root->GetMember(1))->m_TextBlock;
  EXPECT_EQ(second->m_Character[0]->m_EndPosition, 3);
  // Text cells that the file leaves out get the formulas of a new object. They differ by kind: a
  // shape's text follows the shape's width, while a connector's follows the text itself.
  EXPECT_STREQ(second->TextWidth.GetFormula(), "Width*1.0");
  CTextBlock* connector = static_cast<CShapeObject*>(root->GetMember(2))->m_TextBlock;
  ASSERT_NE(connector, nullptr);
  EXPECT_STREQ(connector->TextWidth.GetFormula(), "_Max(_TextWidth(TheText);0.5 in)");
}

TEST_F(XmlImportDriverTest, TextTransformCellsGivenAsPlainValuesKeepThemAndGivenFormulasStay) {
  // A text placed by hand: plain values where a new shape has formulas.
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<PlexarDocument><Pages><Page><Shapes>"
      "<Shape Type='Shape' ID='1'><Transform><Width>200</Width><Height>100</Height></Transform><Text>"
      "<Transform><Width>80</Width><Height>30</Height><GPinX>70</GPinX><GPinY F='Height*0.25'>25</GPinY>"
      "<LocPinX>5</LocPinX><LocPinY>6</LocPinY></Transform><TheText>abc</TheText></Text></Shape>"
      "</Shapes></Page></Pages></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("TextPlaced.pxx", xml));
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0);
  CTextBlock* block = static_cast<CShapeObject*>(Root(imported, 0)->GetMember(0))->m_TextBlock;
  // Pairs each cell with the value and formula it should have. Five cells came as plain numbers
  // and must have lost the formulas that a new shape starts with; PinY brought its own, and 25 is
  // indeed a quarter of the height 100.
  struct Expected {
    const char* name;
    CCell* cell;
    double value;
    const char* formula;
  } const cases[] = {{"TextWidth", &block->TextWidth, 80, ""},   {"TextHeight", &block->TextHeight, 30, ""},
                     {"PinX", &block->TextOriginX, 70, ""},      {"PinY", &block->TextOriginY, 25, "Height*0.25"},
                     {"LocPinX", &block->TextPinX, 5, ""},       {"LocPinY", &block->TextPinY, 6, ""}};
  for (const Expected& c : cases) {
    EXPECT_DOUBLE_EQ(c.cell->GetDouble(), c.value) << c.name;
    EXPECT_STREQ(c.cell->GetFormula(), c.formula) << c.name;
  }
}

TEST_F(XmlImportDriverTest, LinesFillsShadowsDefaultsAndLayersComeBackWithTheirOwnColours) {
  CTrackedDocument* original = m_App.Make();
  CDrawing& drawing = original->m_Drawing;
  auto* shape = AddTo<CShapeObject>(Root(original, 0), 4);
  shape->m_LinePattern = 3;
  shape->m_LineWeight = 5;
  shape->m_LineColor = 9;
  shape->m_LineBegin = 2;
  shape->m_LineEnd = 4;
  shape->m_LineEndSize = 1;
  // Every colour different, so that an exchanged pair shows.
  shape->FillForegnd.SetValue(11);
  shape->m_FillPatColor = 12;
  shape->m_FillPattern = 2;
  shape->m_ShadowColor = 13;
  shape->m_ShadowPatColor = 14;
  shape->m_ShadowPattern = 1;
  // Several separate bits at once, in the low and the high byte, so a reader that handled just one
  // of them would not give the same number.
  shape->m_Protection = 0x2811;
  for (double x : {10.0, 30.0}) {
    auto* point = new CConnectionPointRow;
    point->X.SetDouble(x);
    point->Y.SetDouble(20);
    point->Y.SetFormula("Height*0.5");
    shape->AddConnectionPoint(point);
  }
  // The braces fill the fields in the order pattern, weight, colour, begin, end and end size. The
  // comparison after the import lists them in the same order.
  drawing.m_DefaultLine = {2, 3, 7, 5, 6, 3};
  drawing.m_DefaultFill.FillForegnd.SetValue(20);
  drawing.m_DefaultFill.m_FillPatColor = 21;
  drawing.m_DefaultFill.m_ShadowColor = 22;
  drawing.m_DefaultFill.m_ShadowPatColor = 23;
  drawing.m_DefaultFill.m_FillPattern = 4;
  drawing.m_DefaultFill.m_ShadowPattern = 1;
  drawing.SetPaletteColor(9, RGB(1, 2, 3));
  // Layer 2 gets a name, a colour and two switches, layer 4 is hidden, and the others keep their
  // defaults. The loop at the end covers every layer, so a setting that reached the wrong one
  // would show.
  drawing.SetLayerName(2, "Notes");
  drawing.SetLayerColor(2, RGB(10, 200, 30));
  drawing.SetLayerColored(2, 1);
  drawing.SetLayerLocked(2, 1);
  drawing.SetLayerVisible(4, 0);

  CPlexarDoc* imported = ExportAndImport(original, "Formats.pxx");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0);
  CMapObject* back = Root(imported, 0)->GetMember(0);
  EXPECT_EQ((std::vector<int>{back->m_LinePattern, back->m_LineWeight, back->m_LineColor, back->m_LineBegin,
                              back->m_LineEnd, back->m_LineEndSize}),
            (std::vector<int>{3, 5, 9, 2, 4, 1}));
  EXPECT_EQ((std::vector<int>{back->FillForegnd.GetValue(), back->m_FillPatColor, back->m_FillPattern,
                              back->m_ShadowColor, back->m_ShadowPatColor, back->m_ShadowPattern}),
            (std::vector<int>{11, 12, 2, 13, 14, 1}));
  EXPECT_EQ(back->m_Protection, 0x2811);
  ASSERT_EQ(back->GetConnectionPointCount(), 2);
  EXPECT_EQ(back->GetConnectionPoint(1)->X.GetDouble(), 30.0);
  EXPECT_EQ(back->GetConnectionPoint(1)->Y.GetDouble(), 20.0);
  EXPECT_STREQ(back->GetConnectionPoint(1)->Y.GetFormula(), "Height*0.5");
  const CDrawing& result = imported->m_Drawing;
  const CLineFormat& line = result.m_DefaultLine;
  EXPECT_EQ((std::vector<int>{line.LinePattern, line.LineWeight, line.LineColor, line.LineBegin, line.LineEnd,
                              line.LineEndSize}),
            (std::vector<int>{2, 3, 7, 5, 6, 3}));
  const CFillFormat& fill = result.m_DefaultFill;
  EXPECT_EQ((std::vector<int>{fill.FillForegnd.GetValue(), fill.m_FillPatColor, fill.m_FillPattern, fill.m_ShadowColor,
                              fill.m_ShadowPatColor, fill.m_ShadowPattern}),
            (std::vector<int>{20, 21, 4, 22, 23, 1}));
  EXPECT_EQ(result.GetPaletteColor(9), RGB(1, 2, 3));
  for (int layer = 0; layer < LayerCount; ++layer) {
    EXPECT_STREQ(result.GetLayerName(layer), drawing.GetLayerName(layer)) << layer;
    EXPECT_EQ(result.GetLayerColor(layer), drawing.GetLayerColor(layer)) << layer;
    EXPECT_EQ(result.IsLayerVisible(layer), drawing.IsLayerVisible(layer)) << layer;
    EXPECT_EQ(result.IsLayerLocked(layer), drawing.IsLayerLocked(layer)) << layer;
    EXPECT_EQ(result.LayerUsesColor(layer), drawing.LayerUsesColor(layer)) << layer;
  }
}

TEST_F(XmlImportDriverTest, AnRgbColourTakesTheNearestEntryOfAPaletteTheFileGivesLater) {
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<PlexarDocument><Pages><Page><Shapes>"
      "<Shape Type='Shape' ID='1'><FillFormat><Fill><Color>RGB(18,92,200)</Color><PatColor>268435461</PatColor>"
      "<Pattern>3</Pattern></Fill><Shadow><Color>805306373</Color></Shadow></FillFormat>"
      "<LineProperties><LineBegin>2</LineBegin></LineProperties></Shape>"
      "</Shapes></Page></Pages><ColorPalette><ColorEntry IX='40'>RGB(17,93,201)</ColorEntry>"
      "<ColorEntry>RGB(0,0,1)</ColorEntry></ColorPalette></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Rgb.pxx", xml));
  ASSERT_NE(imported, nullptr);
  // The entry without IX follows the one numbered 40. Palette numbers are used as they stand, from
  // 0, unlike the rows and layers, which the file counts from 1.
  EXPECT_EQ(imported->m_Drawing.GetPaletteColor(41), RGB(0, 0, 1));
  CMapObject* shape = Root(imported, 0)->GetMember(0);
  // RGB(18,92,200) is one step away from entry 40 in each channel. The palette comes after the
  // shape in the file, so the colour cannot be settled while the shape is being read.
  EXPECT_EQ(shape->FillForegnd.GetValue(), 40);
  // 0x10000005 is the default colour, 0x30000005 changes nothing.
  EXPECT_EQ(shape->m_FillPatColor, 0);
  // The expected value is taken from a newly made shape, since a colour that changes nothing
  // leaves whatever the constructor set.
  EXPECT_EQ(shape->m_ShadowColor, CShapeObject().m_ShadowColor);
  EXPECT_EQ(shape->m_FillPattern, 3);
  EXPECT_EQ(shape->m_LineBegin, 2);
}

namespace {

CMapPage* AddNamedTestPage(CPlexarDoc* document, const char* name) {
  auto* page = new CMapPage;
  page->SetRootGroup(new CGroupObject);
  page->SetPageId(document->m_Drawing.TakeNextPageId());
  page->SetName(name);
  // Numbered by position, as the program's Insert Page numbers them.
  page->SetPageValue(document->m_Drawing.GetPageCount());
  document->m_Drawing.AddPage(page);
  return page;
}

// Returns the new link so that a caller can set the fields that only some kinds use, such as the
// page id of a page link.
CHyperlink* GiveTestLink(CMapObject* object, int kind, const char* target) {
  object->m_pHyperlink = new CHyperlink;
  object->m_pHyperlink->m_Kind = kind;
  object->m_pHyperlink->m_Target = target;
  return object->m_pHyperlink;
}

}  // namespace

TEST_F(XmlImportDriverTest, LinksComeBackByKindAndPageLinksAsTheIdsOfTheirPages) {
  // A map of two pages for the document link, saved natively.
  const std::string other = File("Other.pxd");
  {
    CTrackedDocument* target = m_App.Make();
    target->m_Drawing.GetPage(0)->SetName("First");
    AddNamedTestPage(target, "Second");
    ASSERT_TRUE(target->OnSaveDocument(other.c_str()));
  }
  CTrackedDocument* original = m_App.Make();
  CMapPage* removed = AddNamedTestPage(original, "B");
  AddNamedTestPage(original, "C");
  CMapPage* third = AddNamedTestPage(original, "D");
  // Page ids that are not positions: the link must name the page, not the
  // number it had.
  original->m_Drawing.RemovePage(removed);
  delete removed;
  CMapObject* root = Root(original, 0);
  GiveTestLink(AddTo<CShapeObject>(root, 1), kLinkKindInternet, "http://example.org/?a=1&b=2");
  GiveTestLink(AddTo<CShapeObject>(root, 2), kLinkKindPage, "")->m_PageId = third->GetPageId();
  auto* goTo = AddTo<CShapeObject>(root, 3);
  // A go-to-page action with a target but without a link object. It comes back as a page link, so
  // the third row of the expected table looks just like the second.
  goTo->m_DblClickAction = 9;
  goTo->SetActionTarget(third->GetPageId());
  GiveTestLink(AddTo<CShapeObject>(root, 4), kLinkKindProgram, "/usr/bin/true");
  CHyperlink* document = GiveTestLink(AddTo<CShapeObject>(root, 5), kLinkKindDocument, other.c_str());
  document->m_OpenAtPage = 1;
  document->m_PageName = "Second";
  AddTo<CShapeObject>(root, 6)->m_DblClickAction = 6;

  CPlexarDoc* imported = ExportAndImport(original, "Links.pxx");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0);
  CMapObject* back = Root(imported, 0);
  ASSERT_EQ(back->GetMemberCount(), 6);
  // Asked from the imported document, because its pages have ids of their own. Position 2 is D in
  // both documents.
  const int thirdId = imported->m_Drawing.GetPage(2)->GetPageId();
  struct CExpectedLink {
    int kind;
    const char* target;
    int pageId;
    const char* pageName;
  };
  // A link to anything but a page of this map names no page.
  const CExpectedLink expected[] = {{kLinkKindInternet, "http://example.org/?a=1&b=2", -1, ""},
                                    {kLinkKindPage, "", thirdId, ""},
                                    {kLinkKindPage, "", thirdId, ""},
                                    {kLinkKindProgram, "/usr/bin/true", -1, ""},
                                    {kLinkKindDocument, other.c_str(), -1, "Second"}};
  for (int index = 0; index < 5; ++index) {
    const CHyperlink* link = back->GetMember(index)->m_pHyperlink;
    ASSERT_NE(link, nullptr) << index;
    EXPECT_EQ(link->m_Kind, expected[index].kind) << index;
    EXPECT_STREQ(link->m_Target, expected[index].target) << index;
    EXPECT_EQ(link->m_PageId, expected[index].pageId) << index;
    EXPECT_STREQ(link->m_PageName, expected[index].pageName) << index;
    EXPECT_EQ(link->m_OpenAtPage, index == 4 ? 1 : 0) << index;
    // A link is followed on a double click; a go-to-page action comes back
    // as a page link followed so.
    EXPECT_EQ(back->GetMember(index)->GetDblClickAction(), 5) << index;
  }
  EXPECT_EQ(back->GetMember(5)->m_pHyperlink, nullptr);
  // An object without a link keeps its double-click action; the five objects with links have 5
  // there instead.
  EXPECT_EQ(back->GetMember(5)->GetDblClickAction(), 6);
}

TEST_F(XmlImportDriverTest, LinksNamedBeforeTheTableResolveAndMissingEntriesOrPagesGiveNone) {
  const std::string fifo = File("pipe.PXD");
  // Opening a pipe for reading waits until somebody writes to it. An import that simply opened the
  // link's target to look for page names would hang here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<PlexarDocument><Pages><Page Name='A' ID='1'><Shapes>"
      "<Shape Type='Shape' ID='1'><Hyperlink>3</Hyperlink></Shape>"
      "<Shape Type='Shape' ID='2'><Hyperlink>9</Hyperlink></Shape>"
      "<Shape Type='Shape' ID='3'><Hyperlink>1</Hyperlink></Shape>"
      "<Shape Type='Shape' ID='4'><Hyperlink>2</Hyperlink></Shape>"
      "</Shapes></Page><Page Name='B' ID='2'/></Pages><HyperLinks>"
      "<HyperlinkEntry IX='1' LinkType='LinkToPageObj' PageID='3'/>"
      "<HyperlinkEntry IX='2' LinkType='LinkToFile' PageID='1'>" + fifo + "</HyperlinkEntry>"
      "<HyperlinkEntry IX='3' LinkType='LinkToPageObj' PageID='2'/>"
      "<HyperlinkEntry IX='70000' LinkType='LinkToURL'>x</HyperlinkEntry>"
      "</HyperLinks></PlexarDocument>";
  // Returns although the target is a pipe nobody writes to.
  CPlexarDoc* imported = Import(Write("Table.pxx", xml));
  // The name is removed right after the import. The checks that follow compare the stored path and
  // do not need the pipe.
  unlink(fifo.c_str());
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0);
  CMapObject* root = Root(imported, 0);
  ASSERT_EQ(imported->m_Drawing.GetPageCount(), 2);
  ASSERT_NE(root->GetMember(0)->m_pHyperlink, nullptr);
  EXPECT_EQ(root->GetMember(0)->m_pHyperlink->m_Kind, kLinkKindPage);
  // The shapes come before the table in the file, so the number 3 can only be resolved once
  // everything is read. PageID 2 then leads to the page at position 1, whatever id it holds in
  // this document.
  EXPECT_EQ(root->GetMember(0)->m_pHyperlink->m_PageId, imported->m_Drawing.GetPage(1)->GetPageId());
  // No ninth entry, and no third page.
  EXPECT_EQ(root->GetMember(1)->m_pHyperlink, nullptr);
  EXPECT_EQ(root->GetMember(2)->m_pHyperlink, nullptr);
  // A map file by its extension, in capitals too; the pipe gives no page
  // name.
  const CHyperlink* pipe = root->GetMember(3)->m_pHyperlink;
  ASSERT_NE(pipe, nullptr);
  // The table says LinkToFile, but the target's extension makes it a link to a document. Although
  // PageID is 1, no page could be read from the pipe, so OpenAtPage stays 0.
  EXPECT_EQ(pipe->m_Kind, kLinkKindDocument);
  EXPECT_STREQ(pipe->m_Target, fifo.c_str());
  EXPECT_EQ(pipe->m_OpenAtPage, 0);
  EXPECT_STREQ(pipe->m_PageName, "");

  // Without a table no object has a link.
  const std::size_t tableAt = xml.find("<HyperLinks>");
  // The same file cut off before its table and closed again. The shapes still name their entries,
  // and those numbers must lead to nothing.
  imported = Import(Write("NoTable.pxx", xml.substr(0, tableAt) + "</PlexarDocument>"));
  ASSERT_NE(imported, nullptr);
  for (int index = 0; index < 4; ++index) EXPECT_EQ(Root(imported, 0)->GetMember(index)->m_pHyperlink, nullptr);
}

namespace {

// The packed DIB of a bitmap, as the writer takes it.
std::vector<unsigned char> TestDibBytes(HBITMAP bitmap) {
  std::vector<unsigned char> bytes;
  // BitmapToDib returns a global memory block that the caller has to free. A failure gives an
  // empty vector, and two of those would compare as equal, so tests check the bitmap itself for
  // null first.
  HGLOBAL dib = BitmapToDib(bitmap, nullptr);
  if (dib == nullptr) return bytes;
  const auto* data = static_cast<const unsigned char*>(GlobalLock(dib));
  bytes.assign(data, data + GlobalSize(dib));
  GlobalUnlock(dib);
  GlobalFree(dib);
  return bytes;
}

std::vector<unsigned char> TestMetafileBytes(HENHMETAFILE metafile) {
  // The first call has no buffer and returns the size needed; the second fills the vector of that
  // size.
  std::vector<unsigned char> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  return bytes;
}

std::string TestBase64(const std::vector<unsigned char>& bytes) {
  // Room for the whole groups of three bytes and eight more characters for the rest. 56 bytes give
  // 18 * 4 + 8 = 80 places for 76 characters, and the length that Encode returns cuts off what is
  // left.
  std::string text(bytes.size() / 3 * 4 + 8, '\0');
  CBase64Coder coder;
  text.resize(static_cast<std::size_t>(coder.Encode(bytes.data(), text.data(), static_cast<int>(bytes.size()))));
  return text;
}

void PutTestInt32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  // Least significant byte first, as the integers in DIB and metafile headers are stored.
  for (int k = 0; k < 4; ++k) bytes[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(value >> (8 * k));
}

// A 2 x 2 DIB of 24 bits: the header and two rows of eight bytes.
std::vector<unsigned char> HandMadeTestDib() {
  // A row of two pixels takes 6 bytes and is padded to 8, since DIB rows end on a multiple of
  // four. Two rows make 16 bytes after the header of 40, 56 in all.
  std::vector<unsigned char> dib(40 + 16, 0x7F);
  std::fill(dib.begin(), dib.begin() + 40, 0);
  // The fields of a BITMAPINFOHEADER: its size at 0, width at 4, height at 8, one plane at 12 and
  // 24 bits per pixel at 14. The others stay 0, so there is no compression and no colour table.
  PutTestInt32(dib, 0, 40);
  PutTestInt32(dib, 4, 2);
  PutTestInt32(dib, 8, 2);
  dib[12] = 1;
  dib[14] = 24;
  return dib;
}

}  // namespace

TEST_F(XmlImportDriverTest, PicturesAndEmbeddedObjectsComeBackWithTheirBytes) {
  CTrackedDocument* original = m_App.Make();
  CMapObject* root = Root(original, 0);
  const std::uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  auto* raster = AddTo<CRasterPictureObject>(root, 1);
  raster->m_Bitmap = MakeTestBitmap(2, 2, pixels);
  raster->m_Cells.Width.SetDouble(300);
  raster->m_Cells.Height.SetDouble(120);
  auto* vector = AddTo<CVectorPictureObject>(root, 2);
  vector->m_Metafile = MakeTestMetafile();
  // Contains zero bytes and bytes above 7F, so a payload treated as text or as a terminated string
  // would come back short or changed.
  const kind_records::Bytes nested = {0x01, 0x00, 0xFF, 0x7F, 0x42, 0x00, 0x99};
  COleObject source;
  auto* ole = AddTo<COleObject>(root, 3);
  // The native record is put together from the common part of an empty object, a 32-bit count and
  // that many bytes. Here the count is 7.
  kind_records::LoadNative(*ole, kind_records::Cat({kind_records::NativeCommonBlock(source),
                                                    bytes::ByteBuilder().Int32(static_cast<int>(nested.size())), nested}));
  // Set again after loading, so that the object has its id and layer whatever the loaded block
  // brought along.
  ole->m_ObjectId = 3;
  ole->m_LayerIndex = 0;
  ASSERT_TRUE(ole->HasNestedRecord());

  CPlexarDoc* imported = ExportAndImport(original, "Pictures.pxx");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0);
  CMapObject* back = Root(imported, 0);
  auto* rasterBack = dynamic_cast<CRasterPictureObject*>(back->GetMember(0));
  ASSERT_NE(rasterBack, nullptr);
  ASSERT_NE(rasterBack->m_Bitmap, nullptr);
  // Compares the packed DIBs, header and pixels together. The handles themselves belong to
  // different bitmaps and cannot be equal.
  EXPECT_EQ(TestDibBytes(rasterBack->m_Bitmap), TestDibBytes(raster->m_Bitmap));
  // The file's size, not the bitmap's.
  EXPECT_EQ(rasterBack->m_Cells.Width.GetValue(), 300);
  EXPECT_EQ(rasterBack->m_Cells.Height.GetValue(), 120);
  auto* vectorBack = dynamic_cast<CVectorPictureObject*>(back->GetMember(1));
  ASSERT_NE(vectorBack, nullptr);
  ASSERT_NE(vectorBack->m_Metafile, nullptr);
  EXPECT_EQ(TestMetafileBytes(vectorBack->m_Metafile), TestMetafileBytes(vector->m_Metafile));
  auto* oleBack = dynamic_cast<COleObject*>(back->GetMember(2));
  ASSERT_NE(oleBack, nullptr);
  ASSERT_TRUE(oleBack->HasNestedRecord());
  EXPECT_EQ(oleBack->GetNestedRecord(), nested);
}

TEST_F(XmlImportDriverTest, PayloadsThatDoNotFitTheirBytesAreRefusedAndSetNothing) {
  const std::vector<unsigned char> dib = HandMadeTestDib();
  // 50 bytes are left of the 56 that the header describes.
  std::vector<unsigned char> shortDib(dib.begin(), dib.end() - 6);
  std::vector<unsigned char> tallDib = dib;
  // 4000 rows of 8 bytes need 32000, while 16 are there.
  PutTestInt32(tallDib, 8, 4000);  // rows the bytes do not hold
  std::vector<unsigned char> hugeTable = dib;
  // The number of colours used, at offset 32. 0x40000000 entries of 4 bytes are exactly 2 to the
  // power of 32, which becomes 0 in 32-bit arithmetic, so a size computed that way would seem to
  // fit.
  PutTestInt32(hugeTable, 32, 0x40000000);  // a colour table past the block
  HENHMETAFILE recorded = MakeTestMetafile();
  const std::vector<unsigned char> emf = TestMetafileBytes(recorded);
  // The bytes were copied before, so the metafile can go; the variants below are made from the
  // copy.
  DeleteEnhMetaFile(recorded);
  std::vector<unsigned char> shortEmf(emf.begin(), emf.end() - 12);
  std::vector<unsigned char> longEmf = emf;
  PutTestInt32(longEmf, 48, static_cast<std::uint32_t>(emf.size() * 2));  // nBytes
  std::vector<unsigned char> bigRecord = emf;
  PutTestInt32(bigRecord, 4, 0x7FFFFFF0);  // the header record's own size

  std::string resources, shapes;
  int number = 0;
  auto resource = [&](const char* type, const char* element, const std::vector<unsigned char>& bytes) {
    // One counter numbers both the resource and the shape that shows it, so shape n refers to
    // resource n and sits at index n - 1 of the page. The checks at the end rely on that order.
    ++number;
    resources += std::string("<ResData ID='") + std::to_string(number) + "' Type='" + type + "'><" + element + ">" +
                 TestBase64(bytes) + "</" + element + "></ResData>";
    shapes += std::string("<Shape Type='") + (std::string(type) == "RasterPicture" ? "RasterPicture" : "VectorPictureMF") +
              "' ID='" + std::to_string(number) + "'><Picture ResID='" + std::to_string(number) + "'/></Shape>";
  };
  resource("RasterPicture", "Raster", dib);
  // In each group the sound payload goes first and its three damaged variants follow. This puts
  // the sound ones at index 0 and 4.
  for (const auto* bad : {&shortDib, &tallDib, &hugeTable}) resource("RasterPicture", "Raster", *bad);
  resource("VectorPictureMF", "EnhMetaFile", emf);
  for (const auto* bad : {&shortEmf, &longEmf, &bigRecord}) resource("VectorPictureMF", "EnhMetaFile", *bad);

  // An embedded object's record, whole and cut short.
  COleObject source;
  source.m_ItemData = {1, 2, 3, 4, 5, 6, 7, 8};
  const kind_records::Bytes record = kind_records::FrameworkRecord(source);
  const kind_records::Bytes cut(record.begin(), record.end() - 3);
  std::vector<unsigned char> counted = record;
  // The block's count, larger than what follows it.
  PutTestInt32(counted, record.size() - source.m_ItemData.size() - 4, 4000);
  for (const std::vector<unsigned char>* data : {&record, &cut, static_cast<const std::vector<unsigned char>*>(&counted)})
    shapes += "<Shape Type='OleObj' ID='" + std::to_string(++number) + "'><OleData ObjectType='512'>" +
              TestBase64(*data) + "</OleData></Shape>";

  const std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<PlexarDocument><Pages><Page ID='1'><Shapes>" +
                          shapes + "</Shapes></Page></Pages><Resources>" + resources + "</Resources></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Damaged.pxx", xml));
  ASSERT_NE(imported, nullptr);
  // Three DIBs, three metafiles and two records refused.
  EXPECT_EQ(m_Result.warningCount, 8);
  CMapObject* root = Root(imported, 0);
  // All eleven objects exist. A refused payload costs the object its content, not its place on the
  // page.
  ASSERT_EQ(root->GetMemberCount(), 11);
  for (int index = 0; index < 4; ++index) {
    auto* picture = dynamic_cast<CRasterPictureObject*>(root->GetMember(index));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->m_Bitmap != nullptr, index == 0) << index;
  }
  for (int index = 4; index < 8; ++index) {
    auto* picture = dynamic_cast<CVectorPictureObject*>(root->GetMember(index));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->m_Metafile != nullptr, index == 4) << index;
  }
  for (int index = 8; index < 11; ++index) {
    auto* object = dynamic_cast<COleObject*>(root->GetMember(index));
    ASSERT_NE(object, nullptr);
    // A refused record leaves no part of its data behind, so the size is 0 and not the number of
    // bytes that could still be read.
    EXPECT_EQ(object->m_ItemData.size(), index == 8 ? 8u : 0u) << index;
  }
}

TEST_F(XmlImportDriverTest, RowsAreSelectedByNumberAndAConnectorKeepsItsControlPoints) {
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<PlexarDocument><Pages><Page ID='1'><Shapes>"
      "<Shape Type='Shape' ID='1'><Transform><Width>100</Width><Height>50</Height><GPinX>200</GPinX>"
      "<GPinY>200</GPinY></Transform>"
      "<Actions><Act><Action>1</Action></Act><Act><Action>2</Action></Act><Act><Action>3</Action></Act>"
      "<Act IX='2'><Action>7</Action><Menu>Go</Menu><Checked>TRUE</Checked></Act></Actions>"
      "<Controls><Control IX='1'><X>10</X><Y>20</Y><Comment>first</Comment></Control>"
      "<Control IX='0'><X>30</X><Y>40</Y></Control><Control IX='1'><XDyn>5</XDyn></Control></Controls>"
      "<Variables><Variable IX='0'><X>1</X><Y>2</Y></Variable><Variable><X F='Width*2'>200</X></Variable>"
      "<Variable IX='1'><Y>3</Y></Variable></Variables>"
      "<CustomProps><CustomProp><Label>l</Label><Value>v</Value><Prompt>p</Prompt></CustomProp></CustomProps>"
      "</Shape>"
      "<Shape Type='SmartConnector' ID='2'><EndPoints><BeginX>250</BeginX><BeginY>200</BeginY><EndX>600</EndX>"
      "<EndY>500</EndY></EndPoints><ConnectInfo><ConnectBegin>1</ConnectBegin><ConnectEnd>3</ConnectEnd>"
      "</ConnectInfo><Controls><Control IX='1'><X>123</X><Y>45</Y></Control></Controls></Shape>"
      "<Shape Type='Shape' ID='3'><Transform><Width>100</Width><Height>50</Height><GPinX>600</GPinX>"
      "<GPinY>500</GPinY></Transform></Shape>"
      "</Shapes></Page></Pages></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Rows.pxx", xml));
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0);
  CMapObject* shape = Root(imported, 0)->GetMember(0);
  ASSERT_EQ(shape->GetActionCount(), 3);
  EXPECT_EQ(shape->GetAction(0)->Action.GetValue(), 1);
  // Action rows are numbered from 1, so IX 2 is the second of the three and is rewritten in place.
  // The count stays at 3.
  EXPECT_EQ(shape->GetAction(1)->Action.GetValue(), 7);
  EXPECT_STREQ(shape->GetAction(1)->Menu.GetText(), "Go");
  EXPECT_EQ(shape->GetAction(1)->Checked.GetValue(), 1);
  EXPECT_EQ(shape->GetAction(2)->Action.GetValue(), 3);
  // Row 0 appends, like a row without a number.
  ASSERT_EQ(shape->GetControlRowCount(), 2);
  EXPECT_EQ(shape->GetControlRow(0)->X.GetValue(), 10);
  // The third Control element has IX 1 and returns to the first row. It sets XDyn and leaves the X
  // of 10 and the comment from before.
  EXPECT_EQ(shape->GetControlRow(0)->XDyn.GetValue(), 5);
  EXPECT_STREQ(shape->GetControlRow(0)->m_Comment, "first");
  EXPECT_EQ(shape->GetControlRow(1)->Y.GetValue(), 40);
  ASSERT_EQ(shape->GetVariableCount(), 2);
  EXPECT_EQ(shape->GetVariable(0)->X.GetValue(), 1);
  // Variable IX 1 is again the first row: its Y changes from 2 to 3 and its X stays 1. The second
  // row's 200 agrees with its formula, as the shape is 100 wide.
  EXPECT_EQ(shape->GetVariable(0)->Y.GetValue(), 3);
  EXPECT_STREQ(shape->GetVariable(1)->X.GetFormula(), "Width*2");
  EXPECT_EQ(shape->GetVariable(1)->X.GetValue(), 200);

  CMapObject* connector = Root(imported, 0)->GetMember(1);
  // The connector's ConnectEnd names shape 3, which comes after it in the file, so its route can
  // be laid only when all shapes are known.
  ASSERT_TRUE(connector->IsSmartConnector());
  ASSERT_GE(connector->GetControlRowCount(), 1);
  // The route is laid from the ends glue put on the shapes' facing sides,
  // across, down and across, and the segment of the file's control point
  // goes through it: the point moves its segment sideways, and stays on it.
  auto* routed = dynamic_cast<CShapeObject*>(connector);
  ASSERT_NE(routed, nullptr);
  ASSERT_GE(routed->GetGeometrySectionCount(), 1);
  CGeometrySection* route = routed->GetSection(0);
  ASSERT_EQ(route->GetRowCount(), 6);
  const CControlRow* point = connector->GetControlRow(0);
  EXPECT_EQ(point->m_RowFlag, 1);
  EXPECT_NEAR(point->X.GetValue(), 123, 1e-6);
  const CGeometryRow* segmentEnd = route->GetRow(4);
  const CGeometryRow* segmentStart = route->GetRow(3);
  EXPECT_NEAR(segmentStart->X.GetValue(), 123, 1e-6);
  EXPECT_NEAR(segmentEnd->X.GetValue(), 123, 1e-6);
  // The file's Y of 45 is not kept. The point's X moves the vertical segment to 123, and the point
  // itself then sits halfway between the segment's two ends.
  EXPECT_NEAR(point->Y.GetValue(), (segmentStart->Y.GetValue() + segmentEnd->Y.GetValue()) / 2, 1e-6);
}

TEST_F(XmlImportDriverTest, AControlPointGluedToAConnectionPointComesBackMarkedAsGlue) {
  // The program's own glue formula, and near misses of it.
  const std::string glueX = topic_formulas::ConnectionGlueFormula(true, 1, 1).c_str();
  const std::string glueY = topic_formulas::ConnectionGlueFormula(false, 1, 1).c_str();
  std::string otherX = glueX;
  // "_WORLDX(ObjID1" has 14 characters and is replaced by a name of the same length, so the
  // formula differs only in pointing to object 3. It looks like glue but is not the formula for
  // this connection.
  otherX.replace(otherX.find("_WORLDX(ObjID1"), 14, "_WORLDX(ObjID3");
  const std::string xml =
      "<PlexarDocument><Pages><Page ID='1'><Shapes>"
      "<Shape Type='Shape' ID='1'><Connections><Connection IX='1'><X>0</X><Y>0</Y></Connection></Connections></Shape>"
      "<Shape Type='Shape' ID='2'><Controls>"
      "<Control IX='1'><X F='" + glueX + "'>0</X><Y F='" + glueY + "'>0</Y></Control>"
      "<Control IX='2'><X F='" + otherX + "'>0</X><Y F='" + glueX + "'>0</Y></Control>"
      "<Control IX='3'><X F='" + glueX + "+1'>0</X><Y>0</Y></Control>"
      "</Controls></Shape></Shapes></Page></Pages></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("Glue.pxx", xml));
  ASSERT_NE(imported, nullptr);
  CMapObject* shape = Root(imported, 0)->GetMember(1);
  ASSERT_EQ(shape->GetControlRowCount(), 3);
  std::vector<std::string> marks;
  for (int index = 0; index < 3; ++index) {
    const CControlRow* row = shape->GetControlRow(index);
    // Two digits for each row, the mark of X and then that of Y. In the second row X names another
    // object and Y has the formula of the wrong axis; in the third "+1" spoils the match, and Y
    // has no formula.
    marks.push_back(std::to_string(row->X.HasKind(CellGlueMark)) + std::to_string(row->Y.HasKind(CellGlueMark)));
  }
  // Only a formula that is the glue of its own axis is marked.
  EXPECT_EQ(marks, (std::vector<std::string>{"11", "00", "00"}));
  EXPECT_STREQ(shape->GetControlRow(0)->X.GetFormula(), glueX.c_str());
}

TEST_F(XmlImportDriverTest, ARepresentativeMapGoesNativeToXmlToNativeAndExportsAgainByteForByte) {
  CTrackedDocument* original = m_App.Make();
  CDrawing& drawing = original->m_Drawing;
  CMapObject* root = Root(original, 0);
  // The extra pages are a target for the page link below and a page that nothing refers to.
  CMapPage* second = AddNamedTestPage(original, "Second");
  AddNamedTestPage(original, "Third");
  // Guides are written before the shapes and read back there: one placed
  // among the shapes would come back first.
  auto* guide = AddTo<CGuideObject>(root, 10);
  guide->m_Cells.OriginX.SetDouble(77);
  // Topics in two character sets, a group, a glued relationship line.
  auto* theme = AddTo<CShapeObject>(root, 1);
  theme->m_Cells.Width.SetDouble(400);
  theme->m_Cells.Height.SetDouble(120);
  theme->m_Cells.OriginX.SetDouble(1000);
  theme->m_Cells.OriginY.SetDouble(800);
  GiveTestText(original, theme, {{"Theme ", "Arial", 0, 12, 1, 4}, {"\xC1\xE8\xDE\xED\xE1", "Arial", 161, 14, 2, 5}});
  theme->m_Protection = 0x11;
  theme->m_LayerIndex = 2;
  auto* group = AddTo<CGroupObject>(root, 2);
  auto* sub = AddTo<CShapeObject>(group, 3);
  GiveTestText(original, sub, {{"\xCF\xF0\xE8\xE2\xE5\xF2", "Arial", 204, 10, 0, 3}});
  AddTo<CShapeObject>(group, 4);
  auto* line = AddTo<CShapeObject>(root, 5);
  line->m_Is2D = 0;
  line->LineEnds().BeginX.SetDouble(1000);
  line->LineEnds().BeginY.SetDouble(800);
  line->LineEnds().EndX.SetDouble(1500);
  line->LineEnds().EndY.SetDouble(900);
  line->m_pGluedBegin = theme;
  line->m_pGluedEnd = sub;
  line->m_LineBegin = 3;
  // Rows of every kind the format writes.
  for (double x : {10.0, 30.0}) {
    auto* point = new CConnectionPointRow;
    point->X.SetDouble(x);
    point->Y.SetFormula("Height*0.5");
    // 60 is half of the theme's height of 120, and the variable's 800 below is twice its width of
    // 400. Values and formulas agree, so recalculating on loading does not make the documents
    // differ.
    point->Y.SetDouble(60);
    theme->AddConnectionPoint(point);
  }
  auto* control = new CControlRow;
  control->X.SetDouble(12);
  control->Y.SetDouble(34);
  control->XBehaviour.SetValue(2);
  control->m_Comment = "handle";
  theme->AddControlRow(control);
  auto* variable = new CVariableRow;
  variable->X.SetDouble(5);
  variable->Y.SetFormula("Width*2");
  variable->Y.SetDouble(800);
  theme->AddVariable(variable);
  // Links of every kind and double-click actions.
  GiveTestLink(sub, kLinkKindInternet, "http://example.org/");
  GiveTestLink(AddTo<CShapeObject>(root, 6), kLinkKindPage, "")->m_PageId = second->GetPageId();
  GiveTestLink(AddTo<CShapeObject>(root, 7), kLinkKindProgram, "/usr/bin/true");
  AddTo<CShapeObject>(root, 8)->m_DblClickAction = 6;
  AddTo<CShapeObject>(root, 9)->m_DblClickAction = 3;
  // Pictures and an embedded object.
  const std::uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  AddTo<CRasterPictureObject>(root, 11)->m_Bitmap = MakeTestBitmap(2, 2, pixels);
  AddTo<CVectorPictureObject>(root, 12)->m_Metafile = MakeTestMetafile();
  auto* ole = AddTo<COleObject>(root, 13);
  COleObject source;
  kind_records::LoadNative(*ole, kind_records::Cat({kind_records::NativeCommonBlock(source),
                                                    bytes::ByteBuilder().Int32(3), kind_records::Bytes{7, 8, 9}}));
  ole->m_ObjectId = 13;
  ole->m_LayerIndex = 0;
  // Layers, palette and the drawing's defaults.
  drawing.SetLayerName(2, "Notes");
  drawing.SetLayerColor(2, RGB(10, 200, 30));
  drawing.SetLayerColored(2, 1);
  drawing.SetLayerLocked(3, 1);
  drawing.SetLayerVisible(4, 0);
  drawing.SetPaletteColor(9, RGB(1, 2, 3));
  drawing.m_DefaultLine = {2, 3, 7, 5, 6, 3};
  drawing.m_DefaultFill.m_ShadowPattern = 1;

  // The native file keeps shapes with an outline.
  for (CMapObject* parent : {root, static_cast<CMapObject*>(group)}) {
    for (int index = 0; index < parent->GetMemberCount(); ++index) {
      auto* shape = dynamic_cast<CShapeObject*>(parent->GetMember(index));
      // Leaves out the guide, the pictures and the embedded object, which are no CShapeObject, and
      // shapes that have an outline already. The group's members need their own pass, because the
      // loop does not go into groups.
      if (shape == nullptr || shape->m_Sections.GetSize() != 0) continue;
      // Closed as the program closes an outline: its last row names the
      // first.
      CGeometrySection* section = shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 100, 50), true);
      CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
      last->X.SetFormula("Geometry1.X1");
      last->Y.SetFormula("Geometry1.Y1");
      // And its text block follows the shape, as a new shape's does.
      CTextBlock* block = shape->m_TextBlock;
      block->TextWidth.SetFormula("Width*1.0");
      block->TextHeight.SetFormula("Height*1.0");
      block->TextOriginX.SetFormula("Width*0.5");
      block->TextOriginY.SetFormula("Height*0.5");
      block->TextPinX.SetFormula("TextWidth*0.5");
      block->TextPinY.SetFormula("TextHeight*0.5");
    }
  }

  // Native, then XML, then native again.
  const std::string firstNative = File("Original.pxd");
  ASSERT_TRUE(original->OnSaveDocument(firstNative.c_str()));
  // The export starts from the reopened document and not from the original. What the native format
  // itself changes is then present on both sides and is not taken for a loss of the XML.
  CTrackedDocument* reopened = m_App.Make();
  ASSERT_TRUE(reopened->OnOpenDocument(firstNative.c_str()));
  const std::string firstXml = File("First.pxx");
  {
    CXMLArch scope;
    ASSERT_TRUE(scope.ExportXmlDocument(reopened, firstXml.c_str()));
  }
  CPlexarDoc* imported = Import(firstXml);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(m_Result.warningCount, 0);
  const std::string secondNative = File("Again.pxd");
  ASSERT_TRUE(imported->OnSaveDocument(secondNative.c_str()));
  CTrackedDocument* again = m_App.Make();
  ASSERT_TRUE(again->OnOpenDocument(secondNative.c_str()));
  // The two native documents agree but for what the format cannot carry:
  // a shape with a link is written with the follow-link double-click
  // whatever its own action was, and a shape without text is written
  // without its text's cells, so it takes the drawing's alignments as a
  // new shape does.
  std::set<std::string> losses;
  // The paths are positions from the page's root: .2.0 is the first member of the group, and .4
  // and .5 are the shapes with ids 6 and 7. These three have links, so their action 2 turns into
  // 5.
  for (const char* key : {".2.0 double-click", ".4 double-click", ".5 double-click"})
    losses.insert(std::string("page 0 /") + key + ": 2 -1 -> 5 -1");
  // The shapes that were given no text: the group's second member, the line and the four shapes
  // with ids 6 to 9. Each of them differs in its two alignment cells.
  for (const char* shape : {".2.1", ".3", ".4", ".5", ".6", ".7"}) {
    for (const char* cell : {" cell 60", " cell 61"})  // HAlign, VerticalAlign
      losses.insert(std::string("page 0 /") + shape + cell +
                    ": kind 0x04 value 0 formula '0' -> kind 0x04 value 1 formula '1'");
  }
  std::set<std::string> differences;
  std::istringstream lines(model_compare::Differences(*reopened, *again));
  for (std::string line; std::getline(lines, line);) differences.insert(line);
  // The sets have to be equal, so a loss that no longer happens fails the test just as a new one
  // does. Using sets makes the order of the reported differences irrelevant.
  EXPECT_EQ(differences, losses);
  const std::string firstBytes = ReadWholeTestFile(firstNative), secondBytes = ReadWholeTestFile(secondNative);
  // Only the sizes are compared: the known losses change values in the native file but not its
  // length.
  EXPECT_EQ(firstBytes.size(), secondBytes.size());
  const std::string secondXml = File("Second.pxx");
  {
    CXMLArch scope;
    ASSERT_TRUE(scope.ExportXmlDocument(again, secondXml.c_str()));
  }
  // What the format carries survives both trips: the second export is the
  // first byte for byte. What it has no element for (the element types of
  // map objects among them) is not compared; double-click actions 0, 7, 8
  // and 9 come back as their codes' table gives them, 9 as a page link.
  const std::string first = ReadWholeTestFile(firstXml), secondText = ReadWholeTestFile(secondXml);
  EXPECT_TRUE(first == secondText) << "the second export differs";
  for (const char* tag : {"HyperLinks", "Resources", "Layers", "Controls", "Variables", "Connections", "OleData"})
    EXPECT_FALSE(XmlTestBlocks(first, tag).empty()) << tag;
  // The check that the files are well-formed XML needs an outside program and is left out where
  // that is not installed. The status starts at -1, so a run that does not set it counts as a
  // failure.
  if (externaltools::HaveXmllint()) {
    for (const std::string& path : {firstXml, secondXml}) {
      int status = -1;
      externaltools::Run("xmllint --noout " + externaltools::Quote(path) + " 2>&1", &status);
      EXPECT_EQ(status, 0) << path;
    }
  }
}

TEST_F(XmlImportDriverTest, APictureNamingNoResourceStaysEmptyAndDataGoesOnlyToItsOwnResource) {
  const std::string dib = TestBase64(HandMadeTestDib());
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<PlexarDocument><Pages><Page ID='1'><Shapes>"
      "<Shape Type='RasterPicture' ID='1'><Picture ResID='3'/></Shape>"
      "<Shape Type='RasterPicture' ID='2'><Picture ResID='2'/></Shape>"
      "<Shape Type='RasterPicture' ID='3'><Picture ResID='1'/></Shape>"
      "</Shapes></Page></Pages><Resources>"
      "<ResData ID='1' Type='RasterPicture'><Raster>" + dib + "</Raster></ResData>"
      "<ResData ID='2' Type='RasterPicture'/>"
      // A resource of no known type takes no data, not even into the one
      // before it.
      "<ResData ID='3' Type='Bitmap'><Raster>" + dib + "</Raster></ResData>"
      "</Resources></PlexarDocument>";
  CPlexarDoc* imported = Import(Write("ResID.pxx", xml));
  ASSERT_NE(imported, nullptr);
  CMapObject* root = Root(imported, 0);
  ASSERT_EQ(root->GetMemberCount(), 3);
  // This picture names resource 3, whose type is unknown, and gets nothing although that resource
  // has valid data. The next one names resource 2, which has no data and stands between the two
  // that do, so bytes that went to the neighbour would show up there.
  EXPECT_EQ(static_cast<CRasterPictureObject*>(root->GetMember(0))->m_Bitmap, nullptr);
  EXPECT_EQ(static_cast<CRasterPictureObject*>(root->GetMember(1))->m_Bitmap, nullptr);
  // Resource 1 belongs to the third picture, so the match is made by ResID and not by the order of
  // shapes and resources.
  EXPECT_NE(static_cast<CRasterPictureObject*>(root->GetMember(2))->m_Bitmap, nullptr);
  // The unknown type, and its Raster that has no resource to go to.
  EXPECT_EQ(m_Result.warningCount, 2);
}
