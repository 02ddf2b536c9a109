// The web-page export end to end through its dialogs: the page files byte
// for byte, their names, the navigation, escaping, progress ranges, the
// output folder and its desktop link, linked documents, the files list,
// and the failures reported by name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/DocumentLinks.h"
#include "export/html/CHtmlPropDialog.h"
#include "export/html/CSaveHtmlDialog.h"
#include "export/html/HtmlExport.h"
#include "export/page/RenderMapToBitmap.h"
#include "objects/mapobject/CHtmlExportOptions.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/HelpWindow.h"
#include "tests/support/MapObjectKinds.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using docfakes::AddMember;
using docfakes::AddPage;
using docfakes::RecordingProgress;
using docfakes::TemporaryFolder;

// A box whose description is its own text, as a shape's is.
class DescribedBox : public mapobject_kinds::TestBox {
 public:
  // Puts the line break before the words, which is why the expected descriptions begin with one. A
  // box without words adds nothing at all, so a page of such boxes gets no Description tag.
  void AppendText(CString& text) override {
    if (m_Words.IsEmpty()) return;
    text += "\r\n";
    text += m_Words;
  }
  CString m_Words;
};

// The export with picture writers that write a few bytes and give every
// page the same origin and scale, so that the page files do not depend on
// rendering. A failing writer has shown its message, as the real ones do.
struct FakePictureServices : CHtmlExportServices {
  // Drops the stepper and the colour and shares Write with the other two formats, which are told
  // apart by the numbers 0, 1 and 2.
  BOOL ExportGif(CPlexarDoc& document, const CString& path, CPictureExportRequest& request, IProgressStepper*,
                 const COLORREF*) override {
    return Write(document, path, request, 0);
  }
  BOOL ExportJpeg(CPlexarDoc& document, const CString& path, CPictureExportRequest& request, int) override {
    return Write(document, path, request, 1);
  }
  BOOL ExportPng(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) override {
    return Write(document, path, request, 2);
  }
  // Records the call, sets a fixed origin and scale and writes a stub file. Because the origin is
  // 0 and the scale 1, the area coordinates in a page equal the map coordinates of the boxes. With
  // fake switched off it records nothing and hands the call to the base class.
  BOOL Write(CPlexarDoc& document, const CString& path, CPictureExportRequest& request, int format) {
    if (!fake) {
      // The class name in front is needed: a plain virtual call would land in the override above
      // and come straight back here.
      if (format == 0) return CHtmlExportServices::ExportGif(document, path, request, nullptr, nullptr);
      if (format == 1) return CHtmlExportServices::ExportJpeg(document, path, request, 75);
      return CHtmlExportServices::ExportPng(document, path, request);
    }
    // The path is noted before the failure check, so written also lists a picture that failed.
    written.push_back(PathToNative(static_cast<const char*>(path)));
    documents.push_back(&document);
    formats.push_back(format);
    request.m_OriginX = 0;
    request.m_OriginY = 0;
    request.m_ScaleX = 1;
    request.m_ScaleY = 1;
    if (fail) return FALSE;
    // The stream is not checked. In a folder that cannot be written this leaves no file and still
    // answers TRUE, so the export goes on to the page and fails there.
    std::ofstream(PathToNative(static_cast<const char*>(path)), std::ios::binary) << "picture";
    return TRUE;
  }
  std::vector<std::string> written;
  std::vector<CPlexarDoc*> documents;
  std::vector<int> formats;
  // False sends the calls to the real picture writers.
  bool fake = true;
  bool fail = false;
};

std::string ReadFile(const std::string& path) { return TemporaryFolder::Read(path); }

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class HtmlExportTest : public ::testing::Test {
 protected:
  // Dialogs need the resource tables and a main window, so both are in place before a test runs.
  // The remembered options outlive an export and are cleared here as well as at the end, so that a
  // test starts from the defaults.
  HtmlExportTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
    ResetRememberedHtmlOptionsForTesting();
  }
  ~HtmlExportTest() override {
    ResetRememberedHtmlOptionsForTesting();
    ResetCurrentDirectoryForTesting();
    SetLaunchConfirmation(nullptr);
    // The application lets go of the window before it is destroyed, and the resource tables are
    // withdrawn last.
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // A document of pages with the given names and window title.
  CPlexarDoc* NewDocument(const char* title, const std::vector<const char*>& pages) {
    // The fixture owns the document for the whole test, so the pointer handed out stays valid and
    // callers must not delete it.
    m_documents.push_back(std::make_unique<CPlexarDoc>());
    CPlexarDoc* document = m_documents.back().get();
    // The unique_ptr deletes the document; deleting itself as well would free it twice.
    document->m_bAutoDelete = FALSE;
    for (const char* name : pages) AddPage(document->m_Drawing, name);
    // The window title without its extension is what a page shows as long as the drawing has no
    // title property: "Plan.pxd" becomes "Plan".
    document->SetTitle(title);
    return document;
  }

  // A box on a page of document at (x, y), w x h.
  static DescribedBox* AddBox(CPlexarDoc* document, int page, double x, double y, double w, double h) {
    auto* box = AddMember<DescribedBox>(document->m_Drawing.GetPage(page)->GetRootGroup());
    box->m_Cells.LocPinX.SetDouble(0);
    box->m_Cells.LocPinY.SetDouble(0);
    box->m_Cells.OriginX.SetDouble(x);
    box->m_Cells.OriginY.SetDouble(y);
    box->m_Cells.Width.SetDouble(w);
    box->m_Cells.Height.SetDouble(h);
    // The geometry is worked out from the cells, so this comes after the last of them is set.
    box->UpdateGeometry();
    return box;
  }

  // Runs the export to path: props answers HTML Properties (OK when
  // empty), the result dialog is read and closed.
  BOOL Export(CPlexarDoc* document, const std::string& path, const std::function<INT_PTR(HWND)>& props = nullptr) {
    m_fileText.clear();
    // The two answers are used in the order they are queued: the first meets HTML Properties, the
    // second the result dialog. Both hold references to locals and to the fixture, so neither may
    // be left over after this call.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) {
      ++m_propDialogs;
      return props ? props(hwnd) : IDOK;
    });
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) {
      char buffer[4096] = {};
      ::GetWindowText(::GetDlgItem(hwnd, IDC_SAVE_HTML_FILES), buffer, sizeof buffer);
      m_fileText = buffer;
      ++m_resultDialogs;
      // Closing the result dialog with Cancel does not change the outcome, as the files are
      // written by then.
      return IDCANCEL;
    });
    const BOOL result = pictures.ExportHtml(*document, path.c_str());
    // An export that is refused or cancelled leaves answers in the queue. They are drained here,
    // or the next export would be answered by the wrong one.
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::ModalDialog, nullptr)) {
    }
    return result;
  }

  static void Click(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  // A click toggles a check box, so it is sent only when the box is ticked. Options remembered
  // from an earlier export may have cleared it already, and a blind click would tick it again.
  static void Uncheck(HWND dialog, int id) {
    if (::SendMessage(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED) Click(dialog, id);
  }
  // Page links on or off, no folder, no linked documents.
  static std::function<INT_PTR(HWND)> Plain(int format = IDC_HTML_GIF, bool pageLinks = true) {
    // Captures by value, because the function runs after Plain has returned and its parameters are
    // gone.
    return [=](HWND hwnd) {
      Click(hwnd, format);
      Uncheck(hwnd, IDC_HTML_CREATE_FOLDER);
      Uncheck(hwnd, IDC_HTML_LINKED_DOCUMENTS);
      if (!pageLinks) Uncheck(hwnd, IDC_HTML_PAGE_LINKS);
      return IDOK;
    };
  }

  // Members are destroyed in reverse order after the destructor body: the documents go first, then
  // the temporary folder, and the driver last.
  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
  FakePictureServices pictures;
  // Answers Yes unless a test changes the answer, and keeps the texts shown, so that tests can
  // count the messages and search them.
  prompt_support::ScriptedPrompt m_prompt{IDYES};
  RecordingProgress m_progress;
  TemporaryFolder m_folder;
  std::vector<std::unique_ptr<CPlexarDoc>> m_documents;
  std::string m_fileText;
  int m_propDialogs = 0;
  int m_resultDialogs = 0;
};

TEST_F(HtmlExportTest, OnePageExportWritesThisPageByteForByte) {
  CPlexarDoc* document = NewDocument("Plan.pxd", {"Page-1"});
  DescribedBox* box = AddBox(document, 0, 10, 20, 100, 40);
  box->m_Words = "A";
  box->SetHyperlinkFromText("x.org", kLinkKindInternet);
  const std::string target = m_folder.File("map.html");
  ASSERT_TRUE(Export(document, target, Plain()));
  EXPECT_EQ(pictures.written, std::vector<std::string>{m_folder.File("map.gif")});
  EXPECT_EQ(ReadFile(target),
            "<HTML>\r\n<HEAD>\r\n<TITLE>Plan</TITLE>\r\n"
            "<META NAME=\"GENERATOR\" CONTENT=\"Tessivo mind-map editor\">\r\n"
            "<META NAME=\"Keywords\" content=\"Plan, Page-1\">\r\n"
            "<META NAME=\"Description\" content=\"\r\nA\">\r\n"
            "</HEAD>\r\n<BODY BGCOLOR=\"#FFFFFF\" LEFTMARGIN=0 TOPMARGIN=0>\r\n<CENTER>\r\n"
            "<IMG SRC=\"map.gif\" vspace =10 USEMAP=\"#PlexarMap\" ALT=\"\" BORDER=\"0\">\r\n</CENTER>\r\n"
            "<MAP NAME=\"PlexarMap\">\r\n"
            "<AREA SHAPE=POLY COORDS=\"10,20,10,60,110,60,110,20,10,20\" HREF=\"http://x.org\">\r\n"
            "</MAP>\r\n</BODY>\r\n</HTML>\r\n");
  // Exactly one page, one picture, no buttons, and the list names both.
  EXPECT_FALSE(Exists(m_folder.File("back.gif")));
  // Names are separated by line breaks, with none after the last.
  EXPECT_EQ(m_fileText, target + "\r\n" + m_folder.File("map.gif"));
  EXPECT_EQ(m_resultDialogs, 1);
}

TEST_F(HtmlExportTest, TwoPagesLinkToEachOtherWithTheButtons) {
  CPlexarDoc* document = NewDocument("Plan.pxd", {"First", "Second"});
  // A title property takes the place of the window title, so the pages say "Roadmap" and not
  // "Plan".
  document->m_Drawing.SetTitleProperty("Roadmap");
  const std::string target = m_folder.File("map.html");
  ASSERT_TRUE(Export(document, target, Plain()));
  // A template for both pages, where %s stands for the page name and %p for the picture file. The
  // boxes are missing, so neither an image map nor a description is expected.
  const std::string head =
      "<HTML>\r\n<HEAD>\r\n<TITLE>Roadmap:%s</TITLE>\r\n"
      "<META NAME=\"GENERATOR\" CONTENT=\"Tessivo mind-map editor\">\r\n"
      "<META NAME=\"Keywords\" content=\"Roadmap, %s\">\r\n"
      "</HEAD>\r\n<BODY BGCOLOR=\"#FFFFFF\" LEFTMARGIN=0 TOPMARGIN=0>\r\n<CENTER>\r\n"
      "<IMG SRC=\"%p\" vspace =10 ALT=\"Roadmap:%s\" BORDER=\"0\">\r\n</CENTER>\r\n";
  auto page = [&](const std::string& name, const std::string& picture) {
    std::string text = head;
    // Repeats until no mark is left, so a name must not contain "%s" itself.
    for (std::size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, name);
    text.replace(text.find("%p"), 2, picture);
    return text;
  };
  // The first page has only the Next button, with a line break above it where Back's row would be.
  // The last page mirrors this, with the break below.
  EXPECT_EQ(ReadFile(target), page("First", "map.gif") +
                                  "<P>\r\n<HR>\r\n<BR>\r\n<CENTER>\r\n"
                                  "<A HREF=\"map2.html\"><IMG SRC=\"next.gif\" ALT=\"[Next]\"BORDER=\"0\"></A>\r\n"
                                  "</CENTER>\r\n</BODY>\r\n</HTML>\r\n");
  EXPECT_EQ(ReadFile(m_folder.File("map2.html")),
            page("Second", "map2.gif") +
                "<P>\r\n<HR>\r\n<CENTER>\r\n"
                "<A HREF=\"map.html\"><IMG SRC=\"back.gif\" ALT=\"[Back]\"BORDER=\"0\"></A>\r\n"
                "</CENTER>\r\n<BR>\r\n</BODY>\r\n</HTML>\r\n");
  EXPECT_TRUE(Exists(m_folder.File("back.gif")));
  EXPECT_TRUE(Exists(m_folder.File("next.gif")));
  const std::string f = m_folder.path + "/";
  // The list follows the pages, a page before its picture, and ends with the two buttons, which
  // are written once for all pages.
  EXPECT_EQ(m_fileText, f + "map.html\r\n" + f + "map.gif\r\n" + f + "map2.html\r\n" + f + "map2.gif\r\n" + f +
                            "back.gif\r\n" + f + "next.gif");
  // The size check runs only where the tool is installed, so the test also passes on a machine
  // without it.
  if (externaltools::HaveIdentify()) {
    for (const char* button : {"back.gif", "next.gif"})
      EXPECT_EQ(externaltools::Run("identify -format '%w %h' " + externaltools::Quote(f + button)), "32 32")
          << button;
  }
}

TEST_F(HtmlExportTest, ThreePagesMiddlePageLinksBothWaysAndNamesFollowTheTarget) {
  CPlexarDoc* document = NewDocument("Plan.pxd", {"A", "B", "C"});
  // An upper-case extension names the files in lower case after the title.
  const std::string target = m_folder.File("Map.HTML");
  ASSERT_TRUE(Export(document, target, Plain(IDC_HTML_PNG)));
  // "Map" keeps its capital letter, and numbers are counted from the second page on.
  EXPECT_EQ(pictures.written, (std::vector<std::string>{m_folder.File("Map.png"), m_folder.File("Map2.png"),
                                                         m_folder.File("Map3.png")}));
  const std::string middle = ReadFile(m_folder.File("Map2.html"));
  EXPECT_NE(middle.find("<A HREF=\"Map.html\"><IMG SRC=\"back.png\" ALT=\"[Back]\"BORDER=\"0\"></A>\r\n"
                        "<A HREF=\"Map3.html\"><IMG SRC=\"next.png\" ALT=\"[Next]\"BORDER=\"0\"></A>\r\n"
                        "</CENTER>\r\n<BR>\r\n"),
            std::string::npos)
      << middle;
  EXPECT_NE(ReadFile(m_folder.File("Map3.html")).find("<A HREF=\"Map2.html\"><IMG SRC=\"back.png\""), std::string::npos);
  // Three PNG pages count one step apiece plus one. The window must also be closed again at the
  // end.
  EXPECT_EQ(m_progress.windows.back()->upper, 4);
  EXPECT_EQ(m_progress.windows.back()->text, "Converting, please wait...");
  EXPECT_FALSE(m_progress.windows.back()->open);
}

TEST_F(HtmlExportTest, DescriptionsComeFromTheFrontObjectFirstAndTipsWithoutLinksGiveAreas) {
  CPlexarDoc* document = NewDocument("Plan.pxd", {"P"});
  // Both boxes cover the same spot. The one added later lies in front, so its words lead the
  // description.
  AddBox(document, 0, 0, 0, 10, 10)->m_Words = "A";
  DescribedBox* front = AddBox(document, 0, 0, 0, 10, 10);
  front->m_Words = "B";
  front->Extras().m_Description = "tip";
  ASSERT_TRUE(Export(document, m_folder.File("map.html"), Plain()));
  const std::string page = ReadFile(m_folder.File("map.html"));
  EXPECT_NE(page.find("content=\"\r\nB\r\nA\">"), std::string::npos) << page;
  // A box with a tip and no link still gets an area, with TITLE and ALT but without HREF.
  EXPECT_NE(page.find("<AREA SHAPE=POLY COORDS=\"0,0,0,10,10,10,10,0,0,0\" TITLE=\"tip\" ALT=\"tip\">\r\n"),
            std::string::npos)
      << page;
}

TEST_F(HtmlExportTest, MapTextAndFileNamesAreEscapedAndEveryPageIsValidHtml) {
  CPlexarDoc* document = NewDocument("x.pxd", {"<one>", "two & \"three\""});
  document->m_Drawing.SetTitleProperty("Say \"<hi>\" & go");
  DescribedBox* box = AddBox(document, 0, 0, 0, 10, 10);
  box->m_Words = "a<b>&c";
  box->SetHyperlinkFromText("x.org/?a=1&b=2", kLinkKindInternet);
  // A space and a "#" are allowed in a file name but not in a link, so the name on disk and the
  // name in the page differ.
  const std::string target = m_folder.File("my map#1.html");
  ASSERT_TRUE(Export(document, target, Plain()));
  const std::string first = ReadFile(target);
  EXPECT_NE(first.find("<TITLE>Say &quot;&lt;hi&gt;&quot; &amp; go:&lt;one&gt;</TITLE>"), std::string::npos) << first;
  EXPECT_NE(first.find("content=\"\r\na&lt;b&gt;&amp;c\""), std::string::npos);
  EXPECT_NE(first.find("<IMG SRC=\"my%20map%231.gif\""), std::string::npos);
  // The number of the second page goes straight behind the name: "my map#1" and 2 give "my
  // map#12.html", written here with %20 and %23.
  EXPECT_NE(first.find("<A HREF=\"my%20map%2312.html\">"), std::string::npos);
  // Inside an attribute the "&" of the address must be written as "&amp;"; a browser turns it back
  // before following the link.
  EXPECT_NE(first.find("HREF=\"http://x.org/?a=1&amp;b=2\""), std::string::npos);
  EXPECT_TRUE(Exists(m_folder.File("my map#12.html")));
  for (const std::string& page : {target, m_folder.File("my map#12.html")}) {
    SCOPED_TRACE(page);
    // Both checkers are optional. This one must succeed and print nothing at all.
    if (externaltools::HaveXmllint()) {
      int status = 0;
      const std::string output = externaltools::Run("xmllint --html --noout " + externaltools::Quote(page) + " 2>&1", &status);
      EXPECT_EQ(status, 0) << output;
      EXPECT_EQ(output, "");
    }
    if (externaltools::HaveTidy()) {
      int status = 0;
      const std::string output = externaltools::Run("tidy -e -q " + externaltools::Quote(page) + " 2>&1", &status);
      // 2 is tidy's status for errors; the old-style page draws warnings only.
      EXPECT_LT(WEXITSTATUS(status), 2) << output;
    }
  }
}

TEST_F(HtmlExportTest, ProgressRangesFollowFormatPagesAndLinks) {
  struct Case {
    int pages, format;
    bool links;
    int range;
  };
  // In these rows a GIF page counts 10 and a page of another format 1. A single page adds 2 and
  // several pages add 1; page links add 10 more for GIF with several pages. Three linked GIF pages
  // thus give 30 + 1 + 10 = 41, and three PNG pages 3 + 1 = 4.
  for (const Case& c : {Case{1, IDC_HTML_GIF, true, 12}, Case{1, IDC_HTML_JPEG, true, 3}, Case{1, IDC_HTML_PNG, false, 3},
                        Case{3, IDC_HTML_PNG, true, 4}, Case{3, IDC_HTML_GIF, true, 41}, Case{3, IDC_HTML_GIF, false, 31}}) {
    SCOPED_TRACE(testing::Message() << c.pages << " pages, format " << c.format << ", links " << c.links);
    std::vector<const char*> names = {"A", "B", "C"};
    // Cuts the list to the wanted page count, so the same three names serve all rows.
    names.resize(static_cast<std::size_t>(c.pages));
    CPlexarDoc* document = NewDocument("Plan.pxd", names);
    ASSERT_TRUE(Export(document, m_folder.File("map.html"), Plain(c.format, c.links)));
    // The progress windows pile up over the loop, and the last one belongs to this row's export.
    EXPECT_EQ(m_progress.windows.back()->upper, c.range);
  }
}

TEST_F(HtmlExportTest, AFolderWhoseNameHoldsHtmlKeepsItsName) {
  CPlexarDoc* document = NewDocument("Plan.pxd", {"A"});
  std::filesystem::create_directories(m_folder.File("site.html.d"));
  // Only the extension at the end may be cut. Cutting at the first ".html" would send the files to
  // "site" beside the folder.
  ASSERT_TRUE(Export(document, m_folder.File("site.html.d/map.html"), Plain()));
  EXPECT_TRUE(Exists(m_folder.File("site.html.d/map.html")));
  EXPECT_TRUE(Exists(m_folder.File("site.html.d/map.gif")));
}

TEST_F(HtmlExportTest, CreateFolderPicksTheNextFreeNameAndLinksToIt) {
  CPlexarDoc* document = NewDocument("Plan.pxd", {"A"});
  // The plain name "map" is taken, so the export has to go on to "map1".
  std::filesystem::create_directories(m_folder.File("map"));
  char before[4096];
  ASSERT_GT(GetCurrentDirectory(sizeof before, before), 0u);
  const std::string target = m_folder.File("map.html");
  // Create folder is left alone here and is ticked by default, since the fixture cleared the
  // remembered options.
  ASSERT_TRUE(Export(document, target, [](HWND hwnd) {
    Uncheck(hwnd, IDC_HTML_LINKED_DOCUMENTS);
    return IDOK;
  }));
  EXPECT_TRUE(Exists(m_folder.File("map1/map.html")));
  EXPECT_TRUE(Exists(m_folder.File("map1/map.gif")));
  // The link stays where the user asked for the page, under the target's full name plus
  // ".desktop", and points into the new folder.
  const std::string link = ReadFile(target + ".desktop");
  EXPECT_EQ(link, "[Desktop Entry]\nType=Link\nName=" + m_folder.File("map1/map.html") + "\nURL=file://" +
                      m_folder.File("map1/map.html") + "\n");
  EXPECT_EQ(m_fileText, m_folder.File("map1/map.html") + "\r\n" + m_folder.File("map1/map.gif") + "\r\n" + target +
                            ".desktop");
  char after[4096];
  ASSERT_GT(GetCurrentDirectory(sizeof after, after), 0u);
  // Making and filling the new folder must leave the current folder as it was.
  EXPECT_STREQ(before, after);
}

TEST_F(HtmlExportTest, AFolderThatCannotBeMadeFallsBackToTheTargetsFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  CPlexarDoc* document = NewDocument("Plan.pxd", {"A"});
  const std::string locked = m_folder.File("locked");
  std::filesystem::create_directories(locked);
  // A file where the folder would go, and a folder that cannot take a new one.
  std::ofstream(m_folder.File("map")) << "x";
  const std::string target = m_folder.File("map.html");
  // Nothing can be created in the folder from here on, so everything the test needs was made
  // before.
  ASSERT_EQ(chmod(m_folder.path.c_str(), 0555), 0);
  const BOOL result = Export(document, target, [](HWND) { return IDOK; });
  // Write permission comes back before the checks, so that the temporary folder can be emptied
  // whatever they find.
  chmod(m_folder.path.c_str(), 0755);
  // The pages cannot be written either: one message names the first file.
  EXPECT_FALSE(result);
  // The recorded path lies beside the target, not in a "map1", which shows that the export fell
  // back to the target's folder after the new one failed.
  EXPECT_EQ(pictures.written, std::vector<std::string>{m_folder.File("map.gif")});
  EXPECT_FALSE(Exists(m_folder.File("map1")));
}

TEST_F(HtmlExportTest, APictureOrPageThatCannotBeWrittenStopsWithOneMessageNamingIt) {
  // The picture writer has told the user; the export adds nothing and
  // writes no page that would show a missing picture.
  pictures.fail = true;
  CPlexarDoc* document = NewDocument("Plan.pxd", {"A"});
  EXPECT_FALSE(Export(document, m_folder.File("map.html"), Plain()));
  EXPECT_TRUE(m_prompt.texts.empty());
  EXPECT_FALSE(Exists(m_folder.File("map.html")));
  EXPECT_EQ(m_resultDialogs, 0);

  pictures.fail = false;
  m_prompt.texts.clear();
  // A folder with the page's own name makes opening the page for writing fail, while its picture
  // can still be written.
  std::filesystem::create_directories(m_folder.File("taken.html"));
  EXPECT_FALSE(Export(document, m_folder.File("taken.html"), Plain()));
  // The failed page is reported once, by its full name, and not again by the code further up.
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_NE(m_prompt.texts[0].find(m_folder.File("taken.html")), std::string::npos) << m_prompt.texts[0];
}

TEST_F(HtmlExportTest, OtherExtensionsAndCancelWriteNothingAndTheOptionsAreRemembered) {
  CPlexarDoc* document = NewDocument("Plan.pxd", {"A", "B"});
  // The extension is refused before the options dialog opens, as the unchanged counter shows. Both
  // queued answers are left over and drained by Export.
  EXPECT_FALSE(Export(document, m_folder.File("map.txt")));
  EXPECT_EQ(m_propDialogs, 0);
  EXPECT_FALSE(Export(document, m_folder.File("map.html"), [](HWND) { return IDCANCEL; }));
  // Neither the refused nor the cancelled export has left a file behind.
  EXPECT_TRUE(std::filesystem::is_empty(m_folder.path));

  ASSERT_TRUE(Export(document, m_folder.File("map.html"), [](HWND hwnd) {
    Click(hwnd, IDC_HTML_JPEG);
    Click(hwnd, IDC_HTML_ALL);
    Click(hwnd, IDC_HTML_FIT_SIZE);
    Uncheck(hwnd, IDC_HTML_CREATE_FOLDER);
    Uncheck(hwnd, IDC_HTML_LINKED_DOCUMENTS);
    return IDOK;
  }));
  EXPECT_EQ(pictures.formats.back(), 1);
  // Format 1 is JPEG, mode 1 all pages, and choosing Fit size clears OriginalSize. Only an export
  // confirmed with OK has been made up to here.
  const CHtmlRememberedOptions& kept = RememberedHtmlOptions();
  EXPECT_EQ(kept.PictureFormat, 1);
  EXPECT_EQ(kept.Mode, 1);
  EXPECT_EQ(kept.OriginalSize, 0);
  EXPECT_EQ(kept.CreateFolder, 0);
  EXPECT_EQ(kept.LinkedDocuments, 0);
  // The next export opens on them.
  Export(document, m_folder.File("map.html"), [](HWND hwnd) {
    // The checks run inside the dialog, because its controls exist only while it is open. Cancel
    // then ends the export.
    EXPECT_EQ(::SendMessage(::GetDlgItem(hwnd, IDC_HTML_JPEG), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessage(::GetDlgItem(hwnd, IDC_HTML_ALL), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessage(::GetDlgItem(hwnd, IDC_HTML_CREATE_FOLDER), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    return IDCANCEL;
  });
}

TEST_F(HtmlExportTest, ADocumentWithoutServicesWritesAndReportsNothing) {
  CPlexarDoc* document = NewDocument("Plan.pxd", {"A"});
  // The call returns the services set before. They are put back right after the export, ahead of
  // the checks, since the setting is shared by the whole program.
  IExportServices* previous = SetExportServices(nullptr);
  // Goes through the document, unlike Export, because the document is what looks up the services.
  EXPECT_FALSE(document->ExportHtml(m_folder.File("map.html").c_str()));
  SetExportServices(previous);
  EXPECT_EQ(m_propDialogs, 0);
  EXPECT_TRUE(m_prompt.texts.empty());
  EXPECT_TRUE(std::filesystem::is_empty(m_folder.path));
}

// ---- linked documents ----

class HtmlLinkedExportTest : public HtmlExportTest {
 protected:
  // Saves a map with one page per name; each target becomes a document
  // link on a box of the first page.
  void WriteMap(const std::string& path, const std::vector<const char*>& pages,
                const std::vector<const char*>& targets = {}) {
    CPlexarDoc* document = NewDocument("m.pxd", pages);
    // Groups, as stored maps hold them.
    CMapObject* root = document->m_Drawing.GetPage(0)->GetRootGroup();
    // A link to a document is given relative to the folder of the map that holds it, as in
    // "sub/b.pxd".
    for (const char* target : targets) AddMember(root)->SetHyperlinkFromText(target, kLinkKindDocument);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A failed assertion leaves only this function, so the test itself goes on and fails later on
    // the absent map.
    ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
  }
  // A box on the first page of document that links to target.
  static void LinkBox(CPlexarDoc* document, const char* target) {
    AddBox(document, 0, 0, 0, 10, 10)->SetHyperlinkFromText(target, kLinkKindDocument);
  }
  CPlexarDoc* Open(const std::string& path) {
    // The fixture takes over the document that was read. A failed read is reported, and the caller
    // then gets null.
    m_documents.push_back(CPlexarDoc::ReadWithoutWindows(path.c_str(), TRUE));
    EXPECT_NE(m_documents.back(), nullptr);
    return m_documents.back().get();
  }
  // Leaves the linked documents ticked and clears only the new folder, so the files land directly
  // in the target's folder.
  static std::function<INT_PTR(HWND)> Linked() {
    return [](HWND hwnd) {
      Uncheck(hwnd, IDC_HTML_CREATE_FOLDER);
      return IDOK;
    };
  }
  // Built from the base class's folder, which exists by then. This is just the name; a test
  // creates the folder once its maps are written.
  std::string m_out = m_folder.File("out");
};

TEST_F(HtmlLinkedExportTest, LinkedDocumentsAreExportedOnceAfterYesWithPageLinks) {
  // The two maps link to each other, so following links without remembering the documents already
  // met would never end.
  WriteMap(m_folder.File("a.pxd"), {"A"}, {"b.pxd"});
  WriteMap(m_folder.File("b.pxd"), {"B1", "B2"}, {"a.pxd"});
  std::filesystem::create_directories(m_out);
  CPlexarDoc* a = Open(m_folder.File("a.pxd"));
  // The stored link sits on a group that was given no size. This box has one, so the page gets an
  // area whose HREF can be checked.
  LinkBox(a, "b.pxd");
  ASSERT_TRUE(Export(a, m_out + "/a.html", Linked()));
  // There is one question for the export, and it names the linked document.
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_NE(m_prompt.texts[0].find("b.pxd"), std::string::npos);
  // The first document comes first, then the linked one with both its pages. Document a is not
  // repeated although b links back to it.
  EXPECT_EQ(pictures.written, (std::vector<std::string>{m_out + "/a.gif", m_out + "/b.gif", m_out + "/b2.gif"}));
  // A exported one page, so B's pages link to each other.
  EXPECT_NE(ReadFile(m_out + "/b.html").find("<A HREF=\"b2.html\">"), std::string::npos);
  // A's link to B leads to B's exported page.
  EXPECT_NE(ReadFile(m_out + "/a.html").find("HREF=\"b.html\""), std::string::npos) << ReadFile(m_out + "/a.html");
  EXPECT_NE(m_fileText.find(m_out + "/b2.html"), std::string::npos);
}

TEST_F(HtmlLinkedExportTest, NoExportsTheDocumentAlone) {
  WriteMap(m_folder.File("a.pxd"), {"A"}, {"b.pxd"});
  WriteMap(m_folder.File("b.pxd"), {"B"});
  std::filesystem::create_directories(m_out);
  // No leaves out the linked documents but does not cancel the export.
  m_prompt.answer = IDNO;
  ASSERT_TRUE(Export(Open(m_folder.File("a.pxd")), m_out + "/a.html", Linked()));
  EXPECT_EQ(pictures.written, std::vector<std::string>{m_out + "/a.gif"});
  EXPECT_FALSE(Exists(m_out + "/b.html"));
}

TEST_F(HtmlLinkedExportTest, ASymbolicLinkToTheFirstDocumentDoesNotExportItTwice) {
  WriteMap(m_folder.File("a.pxd"), {"A"}, {"sub/b.pxd"});
  std::filesystem::create_directories(m_folder.File("sub"));
  // The alias is a second path to a.pxd. Comparing path texts would take it for a new document, so
  // the two must be matched by the file they lead to.
  std::filesystem::create_symlink(m_folder.File("a.pxd"), m_folder.File("sub/alias.pxd"));
  // Its link is resolved from b's own folder, so "alias.pxd" means the one in "sub".
  WriteMap(m_folder.File("sub/b.pxd"), {"B"}, {"alias.pxd"});
  std::filesystem::create_directories(m_out);
  ASSERT_TRUE(Export(Open(m_folder.File("a.pxd")), m_out + "/a.html", Linked()));
  EXPECT_EQ(pictures.written, (std::vector<std::string>{m_out + "/a.gif", m_out + "/b.gif"}));
}

TEST_F(HtmlLinkedExportTest, DocumentsOfOneNameInTwoFoldersGetTheirOwnFiles) {
  WriteMap(m_folder.File("plan.pxd"), {"Top"}, {"one/plan.pxd", "two/plan.pxd"});
  WriteMap(m_folder.File("one/plan.pxd"), {"One"});
  WriteMap(m_folder.File("two/plan.pxd"), {"Two"});
  std::filesystem::create_directories(m_out);
  CPlexarDoc* top = Open(m_folder.File("plan.pxd"));
  LinkBox(top, "one/plan.pxd");
  LinkBox(top, "two/plan.pxd");
  ASSERT_TRUE(Export(top, m_out + "/plan.html", Linked()));
  // Both linked maps would be called "plan" like the first. The underscore keeps their names apart
  // from page numbers: "plan2" would be the second page of the first map.
  EXPECT_EQ(pictures.written,
            (std::vector<std::string>{m_out + "/plan.gif", m_out + "/plan_2.gif", m_out + "/plan_3.gif"}));
  ASSERT_EQ(pictures.documents.size(), 3u);
  // Two maps of one name in different folders are two documents, so the second must not be passed
  // over as already exported.
  EXPECT_NE(pictures.documents[1], pictures.documents[2]);
  const std::string page = ReadFile(m_out + "/plan.html");
  // The links follow the new names, or both areas would lead back to the page they are on.
  EXPECT_NE(page.find("HREF=\"plan_2.html\""), std::string::npos) << page;
  EXPECT_NE(page.find("HREF=\"plan_3.html\""), std::string::npos) << page;
}

// ---- real pictures ----

// An object on a hidden layer gives the page no area, also in a document
// that no window shows (as a linked document is exported).
TEST_F(HtmlExportTest, AnObjectOnAHiddenLayerGivesNoArea) {
  pictures.fake = false;
  CPlexarDoc* document = NewDocument("Plan.pxd", {"A"});
  AddBox(document, 0, 0, 0, 100, 40)->Extras().m_Description = "seen";
  DescribedBox* ghost = AddBox(document, 0, 50, 10, 100, 40);
  ghost->Extras().m_Description = "ghost";
  ghost->m_LayerIndex = 3;
  // Hides layer 3, on which only the second box lies.
  document->m_Drawing.SetLayerVisible(3, 0);
  ASSERT_TRUE(Export(document, m_folder.File("map.html"), Plain(IDC_HTML_PNG)));
  const std::string page = ReadFile(m_folder.File("map.html"));
  // The visible box shows that areas are written at all; without it the missing "ghost" would
  // prove nothing.
  EXPECT_NE(page.find("TITLE=\"seen\""), std::string::npos) << page;
  EXPECT_EQ(page.find("ghost"), std::string::npos) << page;
}

TEST_F(HtmlExportTest, RealPicturesAndButtonsReadBackInEachFormat) {
  pictures.fake = false;
  CPlexarDoc* document = NewDocument("Plan.pxd", {"A", "B"});
  AddBox(document, 0, 0, 0, 100, 40)->SetHyperlinkFromText("x.org", kLinkKindInternet);
  for (int format : {IDC_HTML_GIF, IDC_HTML_JPEG, IDC_HTML_PNG}) {
    SCOPED_TRACE(format);
    // A folder per format keeps the files of one round from standing in for those of another.
    const std::string folder = m_folder.File(("f" + std::to_string(format)).c_str());
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(Export(document, folder + "/map.html", Plain(format)));
    const char* extension = format == IDC_HTML_GIF ? "gif" : format == IDC_HTML_JPEG ? "jpg" : "png";
    // The two buttons are expected because the document has two pages and Plain leaves the page
    // links on.
    for (const char* name : {"map", "map2", "back", "next"}) {
      const std::string file = folder + "/" + name + "." + extension;
      EXPECT_TRUE(Exists(file)) << file;
      if (externaltools::HaveIdentify()) {
        int status = 0;
        // The output is thrown away; the exit status alone tells whether the picture could be
        // read.
        externaltools::Run("identify " + externaltools::Quote(file) + " >/dev/null 2>&1", &status);
        EXPECT_EQ(status, 0) << file;
      }
      // PNG files get a second, stricter check where that tool is installed.
      if (format == IDC_HTML_PNG && externaltools::HavePngcheck()) {
        int status = 0;
        externaltools::Run("pngcheck -q " + externaltools::Quote(file) + " >/dev/null 2>&1", &status);
        EXPECT_EQ(status, 0) << file;
      }
    }
  }
  // No temporary file is left anywhere near the pages.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.path))
    EXPECT_EQ(entry.path().filename().string().find("~temp"), std::string::npos) << entry.path();
}

}  // namespace
