// HTML image-map areas: the polygon line of a rotated box, HREF per link
// kind with inheritance and skipped pages, escaping of every attribute
// value and refusal of script targets, and the link queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>

#include "objects/mapobject/CHtmlExportOptions.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/LinkTopicKinds.h"

namespace {

using namespace link_kinds;

// A page with three pages in its drawing (ids 10, 11, 12) and a box on it.
struct ImageMapPage : ::testing::Test {
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      auto* p = new CMapPage;
      // The options list pages by position, the links by id: positions 0, 1 and 2 are ids 10, 11
      // and 12.
      p->SetPageId(10 + i);
      page.drawing.AddPage(p);
    }
    box = page.root.Add<TestBox>(1);
    box->m_Cells.Width.SetDouble(100);
    box->m_Cells.Height.SetDouble(40);
  }
  void Link(CMapObject* object, int kind, const char* target) {
    object->SetHyperlinkFromText(target, kind);
  }
  CString Attributes(CMapObject* object) {
    CString attributes;
    // "map" is the base name of the exported pages, from which page links get "map.html" and
    // "map2.html".
    object->BuildAreaAttributes(attributes, "map", nullptr, options);
    return attributes;
  }
  ProgramResources resources;
  KindsPage page;
  TestBox* box = nullptr;
  CHtmlExportOptions options;
};

TEST_F(ImageMapPage, RotatedBoxGivesTenTruncatedCoordinates) {
  // With the local pin at zero the box turns about its own corner (0, 0), which lands on the
  // origin set below.
  box->m_Cells.LocPinX.SetDouble(0);
  box->m_Cells.LocPinY.SetDouble(0);
  box->m_Cells.OriginX.SetDouble(50.9);
  box->m_Cells.OriginY.SetDouble(30.5);
  box->m_Cells.Angle.SetDouble(std::numbers::pi / 2);
  box->Extras().m_Description = "tip";
  Link(box, 3, "x.org");
  CString text = "before\r\n";
  // Corner (0, 40) turns to (50.9 - 40, 30.5) = (10.9, 30.5); less 10 and halved that is (0.45,
  // 10.25), written as 0,10. The first corner is repeated at the end to close the outline, which
  // makes five points and ten numbers. The line is appended, so the text already there stays.
  EXPECT_EQ(1, box->WriteImageMapArea(text, "map", nullptr, options, CDoublePoint(10, 10), CDoublePoint(0.5, 0.5)));
  // Corners (0, 0), (0, 40), (100, 40), (100, 0) turned a quarter about the
  // pin at (50.9, 30.5); x = (page x - 10) × 0.5 truncated toward zero.
  EXPECT_EQ(CString("before\r\n<AREA SHAPE=POLY COORDS=\"20,10,0,10,0,60,20,60,20,10\" "
                    "HREF=\"http://x.org\" TITLE=\"tip\" ALT=\"tip\">\r\n"),
            text);
}

TEST_F(ImageMapPage, HiddenNonPrintingAndUnlinkedObjectsWriteNothing) {
  CString text;
  EXPECT_EQ(0, box->WriteImageMapArea(text, "map", nullptr, options, {}, {1, 1}));
  // From here on the box has a link, so each following refusal has a cause of its own.
  Link(box, 3, "x.org");
  box->m_TypeWord |= NonPrinting;
  EXPECT_EQ(0, box->WriteImageMapArea(text, "map", nullptr, options, {}, {1, 1}));
  // The flag is taken back so that the hidden layer alone explains the next zero.
  box->m_TypeWord &= ~NonPrinting;
  page.drawing.SetLayerVisible(2, 0);
  box->m_LayerIndex = 2;
  EXPECT_EQ(0, box->WriteImageMapArea(text, "map", nullptr, options, {}, {1, 1}));
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(ImageMapPage, HrefPerLinkKind) {
  // Pages with ids 10 and 12 are exported, in that order, so id 12 is the second file,
  // "map2.html", and id 11 has none.
  options.PagePositions = {0, 2};
  options.FirstDocumentPagePositions = {0, 1};
  // A link matches this entry by file name, ignoring folder and case: "C:\docs\Plan.PXD" finds it
  // although the entry lies in D:\out. Page B is the second exported page of the document and
  // gives "Plan2.html"; a page that is unknown or not exported falls back to "Plan.html".
  options.Documents.push_back({"D:\\out\\Plan.pxd", {"A", "B", "C"}, CString(), nullptr});
  struct Case {
    int kind;
    const char* target;
    bool convert;
    int openAtPage;
    const char* pageName;
    int pageId;
    const char* attributes;
  } cases[] = {
      {1, " C:\\docs\\Plan.pxd ", true, 0, "", -1, "HREF=\"Plan.html\""},
      {1, "C:\\docs\\Plan.PXD", true, 1, "B", -1, "HREF=\"Plan2.html\""},
      // Page C is not among the first document's exported pages.
      {1, "C:\\docs\\Plan.pxd", true, 1, "C", -1, "HREF=\"Plan.html\""},
      {1, "C:\\docs\\Plan.pxd", true, 1, "Z", -1, "HREF=\"Plan.html\""},
      {1, "C:\\docs\\Plan.pxd", false, 0, "", -1, "HREF=\"file://C:\\docs\\Plan.pxd\""},
      {1, "C:\\docs\\Other.pxd", true, 0, "", -1, "HREF=\"file://C:\\docs\\Other.pxd\""},
      {1, "Plan.pxt", true, 0, "", -1, "HREF=\"Plan.pxt\""},
      {1, "  ", true, 0, "", -1, ""},
      {2, "notes.txt", false, 0, "", -1, "HREF=\"notes.txt\""},
      {2, "\"viewer\"", false, 0, "", -1, "HREF=\"viewer\""},
      // Command lines of programs never become an HREF.
      {2, "\"C:\\v.exe\" \"C:\\d.txt\"", false, 0, "", -1, ""},
      {2, "\"viewer\" \"d.txt\"", false, 0, "", -1, ""},
      {2, "\"viewer", false, 0, "", -1, ""},
      {3, "x.org", false, 0, "", -1, "HREF=\"http://x.org\""},
      {3, "a@b.org", false, 0, "", -1, "HREF=\"mailto:a@b.org\""},
      {3, "../up.html", false, 0, "", -1, "HREF=\"../up.html\""},
      {3, "http://x.org/a:b", false, 0, "", -1, "HREF=\"http://x.org/a:b\""},
      {4, "", false, 0, "", 10, "HREF=\"map.html\""},
      {4, "", false, 0, "", 12, "HREF=\"map2.html\""},
      // Page 11 is not exported: as if there were no link.
      {4, "", false, 0, "", 11, ""},
  };
  for (const Case& c : cases) {
    // Several cases share a target, so the page name is added to tell them apart in a failure.
    SCOPED_TRACE(std::string(c.target) + " " + c.pageName);
    options.ConvertDocumentLinks = c.convert;
    Link(box, c.kind, c.target);
    // Set after Link, which gives the box the link object these fields belong to.
    box->m_pHyperlink->m_OpenAtPage = c.openAtPage;
    box->m_pHyperlink->m_PageName = c.pageName;
    box->m_pHyperlink->m_PageId = c.pageId;
    CString attributes;
    // The result says whether anything was written. The box has no tip in this test, so a link
    // without an address leaves the attributes empty and gives 0.
    EXPECT_EQ(c.attributes[0] != 0 ? 1 : 0, box->BuildAreaAttributes(attributes, "map", nullptr, options));
    EXPECT_EQ(CString(c.attributes), attributes);
  }
}

TEST_F(ImageMapPage, LinksAndTipsComeFromOwningGroupsButNotTheRoot) {
  auto* outer = page.root.Add<TestGroup>(2);
  auto* inner = outer->Add<TestGroup>(3);
  auto* member = inner->Add<TestBox>(4);
  Link(&page.root, 3, "root.org");
  page.root.Extras().m_Description = "root tip";
  // The search goes up from the member through inner and outer but stops before the root, so the
  // root's link and tip are not used.
  EXPECT_EQ(CString(), Attributes(member));
  Link(outer, 3, "outer.org");
  // For a group without a description, the tip is the part of the double-click text between the
  // braces.
  outer->Extras().m_DblClickText = "run {outer tip} now";
  EXPECT_EQ(CString("HREF=\"http://outer.org\" TITLE=\"outer tip\" ALT=\"outer tip\""), Attributes(member));
  // A link to a page that is not exported is passed over on the way up.
  options.PagePositions = {0};
  Link(inner, 4, "");
  inner->m_pHyperlink->m_PageId = 12;
  inner->Extras().m_Description = "inner note";
  // Link and tip are searched separately: inner supplies the tip although its own link is passed
  // over in favour of outer's.
  EXPECT_EQ(CString("HREF=\"http://outer.org\" TITLE=\"inner note\" ALT=\"inner note\""), Attributes(member));
  member->Extras().m_Description = "own";
  EXPECT_EQ(CString("HREF=\"http://outer.org\" TITLE=\"own\" ALT=\"own\""), Attributes(member));
}

TEST_F(ImageMapPage, HostileTargetsAndTipsAreEscapedOrRefused) {
  struct Case {
    const char* target;
    const char* tip;
    const char* attributes;
  } cases[] = {
      {"x.org/\" onmouseover=\"alert(1)", "", "HREF=\"http://x.org/&quot; onmouseover=&quot;alert(1)\""},
      {"x.org/<b>&amp", "", "HREF=\"http://x.org/&lt;b&gt;&amp;amp\""},
      {"javascript:alert(1)", "say \"hi\" <b> & go",
       "TITLE=\"say &quot;hi&quot; &lt;b&gt; &amp; go\" ALT=\"say &quot;hi&quot; &lt;b&gt; &amp; go\""},
      {"JAVASCRIPT:alert(1)", "", ""},
      {"java\nscript:alert(1)", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Link(box, 3, c.target);
    // Written on every pass, also when empty, so that no tip carries over from the case before.
    box->Extras().m_Description = c.tip;
    // Each ampersand is escaped, even one that already starts an entity, so "&amp" becomes
    // "&amp;amp". A refused target loses only its HREF, and the tip is still written. A line break
    // inside the word does not hide the scheme.
    EXPECT_EQ(CString(c.attributes), Attributes(box));
  }
}

TEST_F(ImageMapPage, AreaLinesParseAsHtml) {
  // The parser is an external tool, so a machine without it skips the test instead of failing it.
  if (!externaltools::Have("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  CString lines;
  const char* targets[] = {"x.org/\"><script>alert(1)</script>", "a@b.org", "javascript:alert(1)"};
  int id = 10;
  for (const char* target : targets) {
    auto* object = page.root.Add<TestBox>(id++);
    object->m_Cells.Width.SetDouble(10);
    object->m_Cells.Height.SetDouble(10);
    Link(object, 3, target);
    object->Extras().m_Description = "it's <\"quoted\"> & more";
    // Each pass appends to the same string, so the parser sees all the areas in one map.
    object->WriteImageMapArea(lines, "map", nullptr, options, {}, {1, 1});
  }
  const std::string path = ::testing::TempDir() + "imagemap_area_test.html";
  {
    // Binary mode keeps the "\r\n" line ends exactly as they were built.
    std::ofstream out(path, std::ios::binary);
    out << "<html><body><map name=\"m\">\r\n" << lines.Str() << "</map></body></html>\r\n";
  }
  int status = -1;
  const std::string xml =
      externaltools::Run("xmllint --html --xmlout " + externaltools::Quote(path) + " 2>&1", &status);
  std::remove(path.c_str());
  EXPECT_EQ(0, status) << xml;
  EXPECT_EQ(std::string::npos, xml.find("error")) << xml;
  // The first target holds a script element; it must come out as attribute text, not as a tag.
  EXPECT_EQ(std::string::npos, xml.find("<script")) << xml;
  EXPECT_EQ(3, [&] {
    int areas = 0;
    // Starting one character past each match keeps the loop moving. Three areas are expected,
    // because the javascript target loses its address but its tip still earns it a line.
    for (std::size_t at = xml.find("<area"); at != std::string::npos; at = xml.find("<area", at + 1)) ++areas;
    return areas;
  }()) << xml;
}

TEST_F(ImageMapPage, LinkedObjectDocumentsAndTopics) {
  auto* group = page.root.Add<TestGroup>(2);
  auto* member = group->Add<TestBox>(3);
  EXPECT_EQ(nullptr, member->FindLinkedObject(nullptr));
  Link(group, 3, "x.org");
  EXPECT_EQ(group, member->FindLinkedObject(nullptr));
  // The argument is the group at which the search stops, and that group's own link no longer
  // counts.
  EXPECT_EQ(nullptr, member->FindLinkedObject(group));
  // The link object still exists, but kind -1 counts as having no link.
  group->m_pHyperlink->m_Kind = -1;
  EXPECT_EQ(nullptr, member->FindLinkedObject(nullptr));

  // A topic's link is found on its text figure.
  LinkedTopic t(page.root, 6, 5);
  t.topic->SetHyperlinkFromText("x.org", 3);
  EXPECT_EQ(t.figure, t.topic->FindLinkedObject(nullptr));

  CMapObjectArray documents;
  for (const char* target : {"a.pxd", "b.PXD", "c.pxt", "d.doc"}) {
    auto* object = page.root.Add<TestBox>();
    Link(object, 1, target);
    // The array is shared by all passes and grows only for the .pxd targets, in either case; the
    // .pxt and .doc links add nothing.
    object->CollectDocumentLinks(documents);
  }
  // The ending would fit, but only links of kind 1 are collected, so the count stays at 2.
  Link(box, 2, "e.pxd");
  box->CollectDocumentLinks(documents);
  EXPECT_EQ(2, documents.GetSize());
}

}  // namespace
