// Object hyperlinks: where a topic keeps its link, kind detection, copying,
// tips, the addresses of the HTML outline (with the scheme rule that keeps
// script and command lines out), and the link icon.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/support/LinkTopicKinds.h"

namespace {

using namespace link_kinds;

// Pages with ids 10, 11, 12 named "One", "Two", "Three".
void AddPages(CDrawing& drawing) {
  const char* names[] = {"One", "Two", "Three"};
  for (int i = 0; i < 3; ++i) {
    auto* page = new CMapPage;
    // Ids start at 10 and so differ from positions: id 12 is the third page, which the anchor test
    // below expects as "#Map-3".
    page->SetPageId(10 + i);
    page->SetName(names[i]);
    drawing.AddPage(page);
  }
}

// A topic holds no link itself. Setting one on it stores the link on the text figure and a second
// link object on the body, and GetHyperlink on the topic then answers with the figure's link.
TEST(HyperlinksOnTopics, LinkLivesOnTheTextFigureWithACopyOnTheBody) {
  KindsPage page;
  LinkedTopic t(page.root, 5, 1);
  t.topic->SetHyperlinkFromText("http://example.org/a", -1);
  EXPECT_EQ(nullptr, t.topic->m_pHyperlink);
  ASSERT_NE(nullptr, t.figure->m_pHyperlink);
  EXPECT_EQ(t.figure->m_pHyperlink, t.topic->GetHyperlink());
  EXPECT_EQ(3, t.topic->GetHyperlink()->m_Kind);
  ASSERT_NE(nullptr, t.body->m_pHyperlink);
  // Two link objects, not one shared pointer, so a change made directly to one leaves the other as
  // it was.
  EXPECT_NE(t.figure->m_pHyperlink, t.body->m_pHyperlink);
  EXPECT_EQ(CString("http://example.org/a"), t.body->m_pHyperlink->m_Target);
  EXPECT_EQ(5, t.topic->GetDblClickAction());

  // A second link replaces the first everywhere.
  t.topic->SetHyperlinkFromText("plan.pxd", -1);
  // Figure and body are both checked again, because a copy that was not renewed would still hold
  // the web address.
  EXPECT_EQ(1, t.topic->GetHyperlink()->m_Kind);
  EXPECT_EQ(CString("plan.pxd"), t.body->m_pHyperlink->m_Target);
}

TEST(HyperlinksOnTopics, ABodyThatIsItsOwnTextFigureKeepsTheLink) {
  KindsPage page;
  OwnedTextBlock text;
  TestGroup* topic = TopicBuilder::Build(page.root, 3, 1, &text);
  // Build takes the text block before the body exists, so the owner can only be filled in
  // afterwards, and it has to be there before the link is set. Element type 3 has no frame or
  // outline figure, so the body is the group's first member.
  text.owner = topic->GetTopicBody();
  topic->SetHyperlinkFromText("notes.txt", -1);
  // Figure and body are one object here, so a copy from one to the other would be a copy onto
  // itself; the link has to survive that.
  ASSERT_NE(nullptr, topic->GetHyperlink());
  EXPECT_EQ(CString("notes.txt"), topic->GetHyperlink()->m_Target);
  EXPECT_EQ(2, topic->GetHyperlink()->m_Kind);
}

TEST(HyperlinksOnTopics, KindIsDetectedFromTheText) {
  struct Case {
    const char* text;
    int kind;
    int expected;
  } cases[] = {
      {"http://example.org", -1, 3}, {"www.example.org", -1, 3}, {"mailto:a@b.c", -1, 3},
      {"C:\\Maps\\PLAN.PXD", -1, 1}, {"t.pxt", -1, 1},           {"w.PxW", -1, 1},
      {"l.pxl", -1, 1},              {"report.doc", -1, 2},      {"pxd", -1, 1},
      {"ab", -1, 2},                 {"anything", 4, 4},         {"http://x.org", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestBox box;
    box.SetHyperlinkFromText(c.text, c.kind);
    ASSERT_NE(nullptr, box.GetHyperlink());
    EXPECT_EQ(c.expected, box.GetHyperlink()->m_Kind);
    EXPECT_EQ(CString(c.text), box.GetHyperlink()->m_Target);
  }
}

TEST(HyperlinksOnTopics, CopyTakesTheOtherOwnLinkOrRemovesOurs) {
  TestBox source;
  TestBox target;
  source.SetHyperlinkFromText("http://a.org", -1);
  source.m_pHyperlink->m_PageName = "P";
  target.CopyHyperlinkFrom(source);
  ASSERT_NE(nullptr, target.m_pHyperlink);
  EXPECT_NE(source.m_pHyperlink, target.m_pHyperlink);
  EXPECT_EQ(CString("http://a.org"), target.m_pHyperlink->m_Target);
  EXPECT_EQ(CString("P"), target.m_pHyperlink->m_PageName);
  TestBox empty;
  // The target still holds the link copied above, so the null pointer below shows that copying
  // from an unlinked object removes a link rather than leaving it alone.
  target.CopyHyperlinkFrom(empty);
  EXPECT_EQ(nullptr, target.m_pHyperlink);
}

TEST(HyperlinkTexts, TipPerKind) {
  ProgramResources resources;
  KindsPage page;
  AddPages(page.drawing);
  auto* box = page.root.Add<TestBox>(1);
  EXPECT_EQ(CString(), box->GetHyperlinkTip());
  struct Case {
    int kind;
    const char* target;
    int openAtPage;
    int pageId;
    const char* tip;
  } cases[] = {
      {1, "plan.pxd", 0, -1, "plan.pxd"},
      {1, "plan.pxd", 1, -1, "plan.pxd Second"},
      {2, "\"a.exe\" \"b.txt\"", 0, -1, "\"a.exe\" \"b.txt\""},
      {3, "www.x.org", 0, -1, "www.x.org"},
      {4, "", 0, 12, "Link To Page: Three"},
      {4, "", 0, 99, ""},
      {7, "odd", 0, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    box->SetHyperlinkFromText(c.target, c.kind);
    // These fields belong to the link object, so they are set after the text that gives the box
    // its link.
    box->m_pHyperlink->m_OpenAtPage = c.openAtPage;
    box->m_pHyperlink->m_PageName = "Second";
    box->m_pHyperlink->m_PageId = c.pageId;
    // Every case carries the page name "Second", but it shows only for kind 1 with m_OpenAtPage
    // set. Kind 4 ignores it and looks up the page by id: 12 gives "Three", while 99 matches no
    // page and gives an empty tip, as does the unknown kind 7.
    EXPECT_EQ(CString(c.tip), box->GetHyperlinkTip());
  }
}

TEST(HyperlinkTexts, AddressPerKind) {
  KindsPage page;
  AddPages(page.drawing);
  auto* box = page.root.Add<TestBox>(1);
  EXPECT_EQ(CString(), box->GetHyperlinkAddress());
  struct Case {
    int kind;
    const char* target;
    const char* address;
  } cases[] = {
      // Documents: a drive path becomes a file address, blanks go, tabs stay.
      {1, "  C:\\maps\\plan.pxd ", "file:///C:\\maps\\plan.pxd"},
      {1, "plan.pxd", "plan.pxd"},
      {1, "   ", ""},
      // Programs: the program and its quoted document; an unclosed quote
      // gives nothing, and a command line with a drive is never an address.
      {2, "notes.txt", "notes.txt"},
      {2, "\"viewer\"", "viewer"},
      {2, "\"viewer\" \"doc.txt\"", ""},
      {2, "\"viewer", ""},
      {2, "\"viewer\" \"doc.txt", ""},
      {2, "\"C:\\bin\\viewer.exe\" \"C:\\doc.txt\"", ""},
      {2, "C:\\bin\\viewer.exe", ""},
      // Internet: prefixes by what the text holds.
      {3, "example.org", "http://example.org"},
      {3, "someone@example.org", "mailto:someone@example.org"},
      {3, "../up.html", "../up.html"},
      {3, "./here.html", "./here.html"},
      {3, "/root.html", "/root.html"},
      {3, "https://x.org/a?b=c", "https://x.org/a?b=c"},
      {3, "ftp://x.org/f", "ftp://x.org/f"},
      {3, "javascript:alert(1)", ""},
      {3, " JavaScript:alert(1)", ""},
      {3, "vbscript:x", ""},
      {3, "data:text/html,<b>", ""},
      {3, "http://x.org/\tjavascript:", ""},
      // Pages outside output mode: the target text.
      {4, " page ", "page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    box->SetHyperlinkFromText(c.target, c.kind);
    EXPECT_EQ(CString(c.address), box->GetHyperlinkAddress());
  }
}

TEST(HyperlinkTexts, PageLinkIsAnAnchorInOutputMode) {
  KindsPage page;
  AddPages(page.drawing);
  auto* box = page.root.Add<TestBox>(1);
  box->SetHyperlinkFromText("Three", 4);
  box->m_pHyperlink->m_PageId = 12;
  // Until output mode is set, the target text is answered even though the page id is valid.
  EXPECT_EQ(CString("Three"), box->GetHyperlinkAddress());
  page.context.SetOutputMode(1);
  EXPECT_EQ(CString("#Map-3"), box->GetHyperlinkAddress());
  // The anchor number is the page's position counted from 1, so an id without a page has none and
  // the target text is used again.
  box->m_pHyperlink->m_PageId = 40;  // a page that is gone
  EXPECT_EQ(CString("Three"), box->GetHyperlinkAddress());
}

// A topic on a recording device at 1 page unit per pixel, its text box's
// top right corner at (200, 0).
struct LinkIconOnTopics : ::testing::Test {
  void SetUp() override {
    dc.Attach(CreateRecordingDC(400, 300));
    page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
    // At this scale one page unit is one pixel, so the blit positions in the tests can be read as
    // page coordinates.
    page.context.SetResolution(1, 1);
    page.context.UpdateScale();
    t.text.GetFormulaCell(TextBlockCell::TextWidth)->SetDouble(200);
    // With the local pin at zero the frame is not shifted by half its size, which keeps the text
    // box's right edge at x 200.
    t.topic->m_Cells.LocPinX.SetDouble(0);
    t.topic->m_Cells.LocPinY.SetDouble(0);
  }
  // The context owns the device, and the device points at dc. Members are destroyed in reverse
  // order, so dc goes before page; the pointer is cleared here so that the device does not outlive
  // what it points at.
  void TearDown() override { static_cast<CGdiOutputDevice*>(page.context.GetOutputDevice())->SetDC(nullptr); }
  std::vector<std::string> Blits() {
    std::vector<std::string> out;
    for (const std::string& call : GetRecordedCalls(dc.m_hDC))
      if (call.find("Blt") != std::string::npos) out.push_back(call);
    // Clearing the record makes each call return only the blits made since the previous one.
    ClearRecordedCalls(dc.m_hDC);
    return out;
  }
  ProgramResources resources;
  KindsPage page;
  // Built from page.root, so it must be declared after page.
  LinkedTopic t{page.root, 4, 1};
  CDC dc;
};

TEST_F(LinkIconOnTopics, LinkIconStandsAfterTheNoteIcon) {
  t.topic->DrawLinkIcon();
  EXPECT_TRUE(Blits().empty());  // no link yet

  t.topic->SetHyperlinkFromText("plan.pxd", -1);
  t.topic->DrawLinkIcon();
  // Anchor x 200 + 5 × scale, y 0 - 3: the mask block, then the image block.
  std::vector<std::string> plain = Blits();
  ASSERT_EQ(2u, plain.size());
  // The order matters: SRCAND with the mask first blackens the icon's shape, then SRCPAINT adds
  // the colours. The other way round the mask would wipe out the image.
  EXPECT_EQ("BitBlt(205,-3,10,10,src,0,0,SRCAND)", plain[0]);
  EXPECT_EQ("BitBlt(205,-3,10,10,src,10,0,SRCPAINT)", plain[1]);

  t.topic->SetHyperlinkFromText("http://x.org", -1);
  // A description counts as a note, which moves the link icon from x 205 to 205 + 5 + 11 = 221.
  t.topic->Extras().m_Description = "a note";
  t.topic->DrawLinkIcon();
  std::vector<std::string> web = Blits();
  ASSERT_EQ(2u, web.size());
  // 5 × scale and 11 pixels further right for the note icon.
  EXPECT_EQ("BitBlt(221,-3,10,10,src,0,10,SRCAND)", web[0]);
  // The source row follows the link kind: y 0 for the document link above, y 10 for the web link.
  EXPECT_EQ("BitBlt(221,-3,10,10,src,10,10,SRCPAINT)", web[1]);
}

TEST_F(LinkIconOnTopics, LinkIconHitAndSnap) {
  t.topic->SetHyperlinkFromText("plan.pxd", -1);
  CDoublePoint outside(216.5, 0);
  EXPECT_EQ(nullptr, t.topic->HitTestLinkIcon(outside, true));
  // A miss leaves the point alone even when snapping is asked for.
  EXPECT_DOUBLE_EQ(216.5, outside.x);
  CDoublePoint edge(204, -5);  // the box's left top corner
  EXPECT_EQ(t.topic, t.topic->HitTestLinkIcon(edge, false));
  CDoublePoint inside(210, 2);
  EXPECT_EQ(t.topic, t.topic->HitTestLinkIcon(inside, true));
  EXPECT_DOUBLE_EQ(210, inside.x);
  // A hit with snapping writes the point back: y moves from 2 to 1.5, while x 210 already lies
  // midway between the edges 204 and 216.
  EXPECT_DOUBLE_EQ(1.5, inside.y);

  // A rubber band touching the icon's right edge picks it.
  page.context.m_HitRect = CDoubleRect(216, 300, 0, 100);
  CDoublePoint any;
  // While a hit rectangle is set, it decides the result and the point plays no part.
  EXPECT_EQ(t.topic, t.topic->HitTestLinkIcon(any, false));
  page.context.m_HitRect = CDoubleRect(216.01, 300, 0, 100);
  EXPECT_EQ(nullptr, t.topic->HitTestLinkIcon(any, false));
  // Left in place, the rectangle would miss the icon by itself and the null results below would
  // prove nothing.
  page.context.m_HitRect = CDoubleRect();

  // Kind -1, hidden objects and plain objects have no icon.
  t.topic->GetHyperlink()->m_Kind = -1;
  // The same point was a hit above, so only the kind can cause the miss.
  EXPECT_EQ(nullptr, t.topic->HitTestLinkIcon(inside, false));
  auto* plain = page.root.Add<TestBox>(2);
  plain->SetHyperlinkFromText("plan.pxd", -1);
  // The box gets a link and the topic's own text block.
  plain->m_pText = &t.text;
  CDoublePoint corner(0, 0);
  EXPECT_EQ(nullptr, plain->HitTestLinkIcon(corner, false));
}

}  // namespace
