// The note icon, symbol picking, and the outline view's note, link and
// symbol cells: sizes, painting, the screen DCs they take and give back,
// and the page contexts that symbols are drawn through.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiObjects.h"
#include "tests/support/LinkTopicKinds.h"

namespace {

using namespace link_kinds;

// Draws note icons, symbols and outline cells onto recording devices and compares the logged GDI
// calls, measured rectangles and page contexts with expected values. The shared fixture attaches a
// recording DC to the page's output device, and the tests read its log through a helper that
// returns the matching calls and then clears the whole log, including calls that did not match.
// Each check therefore sees just what was drawn since the previous one. Symbols are replaced by a
// probe that notes the context it is drawn through and can throw halfway, which shows whether
// contexts are restored. A separate test at the end reads the pixels of the icon bitmaps
// themselves.
std::vector<std::string> TakeCalls(CDC& dc, const char* containing) {
  std::vector<std::string> out;
  for (const std::string& call : GetRecordedCalls(dc.m_hDC))
    if (call.find(containing) != std::string::npos) out.push_back(call);
  ClearRecordedCalls(dc.m_hDC);
  return out;
}

// A topic whose text box's top right corner is at (200, 0), on a recording
// device at one page unit per pixel.
struct NoteIconTopic : ::testing::Test {
  // The page context owns the device, but the device only points at the fixture's DC. The scale is
  // updated after the resolution is set so that one page unit becomes one pixel, and the text
  // width of 200 puts the corner at x = 200.
  void SetUp() override {
    dc.Attach(CreateRecordingDC(400, 300));
    page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
    page.context.SetResolution(1, 1);
    page.context.UpdateScale();
    t.text.GetFormulaCell(TextBlockCell::TextWidth)->SetDouble(200);
  }
  // Members are destroyed in reverse order, so the DC goes before the page that owns the device.
  // Detaching it here keeps the device from holding a pointer to a DC that no longer exists.
  void TearDown() override { static_cast<CGdiOutputDevice*>(page.context.GetOutputDevice())->SetDC(nullptr); }
  ProgramResources resources;
  KindsPage page;
  LinkedTopic t{page.root, 7, 1};
  CDC dc;
};

TEST_F(NoteIconTopic, OnlyATopicWithANoteShowsTheIcon) {
  t.topic->DrawNoteIcon();
  CDoublePoint point(210, 1);
  EXPECT_EQ(nullptr, t.topic->HitTestNoteIcon(point, true));
  EXPECT_TRUE(TakeCalls(dc, "Blt").empty());

  t.topic->Extras().m_Description = "note";
  t.topic->DrawNoteIcon();
  // The 10 × 10 icon starts 5 to the right of the text corner and 3 above it: 200 + 5 = 205 and 0
  // - 3 = -3.
  EXPECT_EQ((std::vector<std::string>{"BitBlt(205,-3,10,10,src,0,0,SRCCOPY)"}), TakeCalls(dc, "Blt"));
  EXPECT_EQ(t.topic, t.topic->HitTestNoteIcon(point, true));
  // With the flag set, a hit also moves the caller's point to the anchor of the icon, here from
  // (210, 1) to (210, 1.5).
  EXPECT_DOUBLE_EQ(210, point.x);
  EXPECT_DOUBLE_EQ(1.5, point.y);
  // The area that answers is slightly larger than the picture, which ends at x = 215, so the miss
  // is tested just past 216. The same point serves the rectangle checks below, where a hit can
  // then come only from the rectangle.
  CDoublePoint beyond(216.001, 0);
  EXPECT_EQ(nullptr, t.topic->HitTestNoteIcon(beyond, false));

  // A rubber band that touches the icon's bottom edge finds the topic.
  page.context.m_HitRect = CDoubleRect(0, 400, 8, 50);
  EXPECT_EQ(t.topic, t.topic->HitTestNoteIcon(beyond, false));
  // The rectangle is given as left, right, top, bottom. Its top at 8 still touches the icon's
  // area, and 8.01 no longer does.
  page.context.m_HitRect = CDoubleRect(0, 400, 8.01, 50);
  EXPECT_EQ(nullptr, t.topic->HitTestNoteIcon(beyond, false));
  page.context.m_HitRect = CDoubleRect();

  // A plain object with a description has no note.
  auto* box = page.root.Add<TestBox>(2);
  box->m_pText = &t.text;
  box->Extras().m_Description = "text";
  EXPECT_FALSE(box->HasNote());
  box->DrawNoteIcon();
  EXPECT_TRUE(TakeCalls(dc, "Blt").empty());
}

TEST_F(NoteIconTopic, CentralThemeIconStandsAtItsTopRightCorner) {
  auto* theme = page.root.Add<TestBox>(3);
  theme->SetElementType(1);
  theme->m_pText = &t.text;
  theme->Extras().m_Description = "note";
  theme->m_Cells.Width.SetDouble(120);
  theme->m_Cells.Height.SetDouble(60);
  theme->m_Cells.LocPinX.SetDouble(0);
  theme->m_Cells.LocPinY.SetDouble(0);
  theme->m_Cells.OriginX.SetDouble(30);
  theme->m_Cells.OriginY.SetDouble(40);
  theme->DrawNoteIcon();
  // The corner comes from the theme's own frame, not from its text block: 30 + 120 = 150 and 40,
  // which with the icon's offset gives (155, 37). The text corner at (200, 0) would have given
  // (205, -3).
  EXPECT_EQ((std::vector<std::string>{"BitBlt(155,37,10,10,src,0,0,SRCCOPY)"}), TakeCalls(dc, "Blt"));
}

// A symbol that notes the page contexts it is drawn with and may throw.
struct SymbolProbe : TestBox {
  // Visibility is asked during drawing, which makes it a convenient hook. The context and device
  // position are noted before the possible throw, and by then the context is already current, so
  // the caller has something to restore on both ways out.
  BOOL IsVisibleInView() override {
    CPageContext* context = GetPageContext();
    drawnWith = context;
    CPageContext::SetCurrent(context);  // drawing makes its context current
    if (context != nullptr) origin = context->PageToDevicePoint(*GetBoundsCorner1());
    if (fail) throw std::runtime_error("draw failed");
    return TRUE;
  }
  CPageContext* drawnWith = nullptr;
  POINT origin{};
  bool fail = false;
};

// The width and height cells and the bounds corners are both filled in by hand, so they have to
// describe the same size. The left edge is in page units and may be far from where the symbol is
// later drawn in a cell.
SymbolProbe* AddSymbol(TestGroup& body, int elementType, double left, double width, double height) {
  auto* symbol = body.Add<SymbolProbe>();
  symbol->SetElementType(elementType);
  symbol->m_Cells.Width.SetDouble(width);
  symbol->m_Cells.Height.SetDouble(height);
  symbol->SetBoundsCorners(CDoublePoint(left, 0), CDoublePoint(left + width, height));
  return symbol;
}

TEST_F(NoteIconTopic, SymbolsMeasureSideBySide) {
  // Starting from nonzero values shows that the result is written even when there are no symbols.
  RECT cell{1, 2, 3, 4};
  t.topic->MeasureSymbols(254, cell);
  EXPECT_EQ(0, cell.right);
  EXPECT_EQ(0, cell.bottom);
  AddSymbol(*t.body, 30, 0, 40, 20);
  AddSymbol(*t.body, 24, 0, 500, 500);  // attached, not a symbol
  AddSymbol(*t.body, 22, 0, 60, 35.7);
  t.topic->MeasureSymbols(254, cell);
  EXPECT_EQ(0, cell.left);
  EXPECT_EQ(0, cell.top);
  // Widths add up, 40 + 60 = 100, while the height is that of the tallest symbol, 35.7 cut down to
  // 35. The 500 × 500 attached object contributes to neither.
  EXPECT_EQ(100, cell.right);
  EXPECT_EQ(35, cell.bottom);
  // Doubling the first argument from 254 to 508 doubles the pixels per page unit, so the same
  // symbols need 200.
  t.topic->MeasureSymbols(508, cell);
  EXPECT_EQ(200, cell.right);

  TestBox plain;
  plain.MeasureSymbols(254, cell);
  // An object with no symbols resets the rectangle, which still held 200 from the call before.
  EXPECT_EQ(0, cell.right);
}

TEST_F(NoteIconTopic, SymbolsDrawLeftToRightThroughAContextOfTheirOwn) {
  SymbolProbe* first = AddSymbol(*t.body, 30, 500, 40, 20);
  SymbolProbe* second = AddSymbol(*t.body, 31, 900, 60, 20);
  CDC target;
  target.Attach(CreateRecordingDC(300, 100, 254));
  CGdiOutputDevice device(&target);
  CPageContext* before = CPageContext::GetCurrent();
  t.topic->DrawSymbols(&device, RECT{10, 5, 300, 60});
  EXPECT_EQ(before, CPageContext::GetCurrent());
  for (SymbolProbe* symbol : {first, second}) {
    EXPECT_NE(nullptr, symbol->drawnWith);
    // The symbols must be drawn through a context other than the page's own, and have the page's
    // one back once the call returns.
    EXPECT_NE(&page.context, symbol->drawnWith);
    EXPECT_EQ(&page.context, symbol->GetPageContext());
  }
  // The symbols lie at 500 and 900 on the page, but in the cell they follow one another from its
  // left edge: the first at 10, the second at 10 + 40 = 50.
  EXPECT_EQ(10, first->origin.x);
  EXPECT_EQ(5, first->origin.y);
  EXPECT_EQ(50, second->origin.x);

  // A symbol that throws still gets its context back, and so does the
  // process.
  second->fail = true;
  EXPECT_THROW(t.topic->DrawSymbols(&device, RECT{10, 5, 300, 60}), std::runtime_error);
  EXPECT_EQ(before, CPageContext::GetCurrent());
  EXPECT_EQ(&page.context, second->GetPageContext());
}

TEST_F(NoteIconTopic, FindSymbolAtAnswersOnlySymbolsUnderThePoint) {
  struct Case {
    int elementType;
    bool found;
  } cases[] = {{22, true}, {25, true}, {60, true}, {24, false}, {3, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elementType);
    auto* symbol = page.root.Add<TestBox>();
    symbol->SetElementType(c.elementType);
    symbol->m_Cells.Width.SetDouble(20);
    symbol->m_Cells.Height.SetDouble(20);
    symbol->m_Cells.OriginX.SetDouble(310);
    symbol->m_Cells.OriginY.SetDouble(110);
    symbol->UpdateGeometry();
    // The question goes to the object itself. Objects from earlier rows stand at the same place,
    // yet they must not answer for a type that is not a symbol.
    EXPECT_EQ(c.found ? symbol : nullptr, symbol->FindSymbolAt(CDoublePoint(305, 105)));
    EXPECT_EQ(nullptr, symbol->FindSymbolAt(CDoublePoint(0, 0)));
  }
}

TEST_F(NoteIconTopic, NoteAndLinkCellsMeasureOnTheScreenAndGiveItsDcBack) {
  t.topic->Extras().m_Description = "A note long enough to need a few lines in a narrow cell of the outline";
  // The fixture's own DC is already counted here, so the comparison at the end reveals only DCs
  // taken by the measuring calls.
  const int liveBefore = gdi::CountLiveDcs();
  RECT note{};
  t.topic->MeasureNoteText(note, 100);
  // The given width is kept and the height grows with wrapping: the note needs more than three
  // lines at 100, and less height at 2000.
  EXPECT_EQ(100, note.right);
  EXPECT_GT(note.bottom, 3 * 12);  // several lines of a 12-point font
  RECT wide{};
  t.topic->MeasureNoteText(wide, 2000);
  EXPECT_LT(wide.bottom, note.bottom);
  EXPECT_GT(wide.bottom, 0);

  RECT link{};
  t.topic->MeasureLinkText(link, 100);
  // Without a hyperlink there is nothing to measure, and the width stays 0 instead of becoming the
  // 100 that was offered.
  EXPECT_EQ(0, link.right);
  t.topic->SetHyperlinkFromText("http://example.org/a/long/path/to/somewhere", -1);
  t.topic->MeasureLinkText(link, 100);
  EXPECT_EQ(100, link.right);
  EXPECT_GT(link.bottom, 0);
  // Repeating the call makes a DC that is not given back show up as a growing count.
  for (int i = 0; i < 5; ++i) t.topic->MeasureNoteText(note, 100);
  EXPECT_EQ(liveBefore, gdi::CountLiveDcs());
}

TEST_F(NoteIconTopic, NoteAndLinkTextsPaintAtTheCell) {
  t.topic->Extras().m_Description = "Short";
  t.topic->SetHyperlinkFromText("x.org", 3);
  CDC target;
  target.Attach(CreateRecordingDC(300, 100));
  CGdiOutputDevice device(&target);
  t.topic->DrawNoteText(&device, RECT{7, 9, 300, 40});
  t.topic->DrawLinkText(&device, RECT{7, 50, 300, 80});
  const std::vector<std::string> texts = TakeCalls(target, "TextOut");
  // Both texts are short enough for one line each, so exactly two output calls are expected, the
  // note's first, each starting at the top left of its cell.
  ASSERT_EQ(2u, texts.size());
  EXPECT_NE(std::string::npos, texts[0].find("(7,9")) << texts[0];
  EXPECT_NE(std::string::npos, texts[0].find("Short")) << texts[0];
  EXPECT_NE(std::string::npos, texts[1].find("(7,50")) << texts[1];
  EXPECT_NE(std::string::npos, texts[1].find("x.org")) << texts[1];
}

}  // namespace

namespace {

// The compiled icons have the layout their painters rely on: the link
// icon's mask is black exactly where its picture is not, so the masked
// copy leaves the page untouched around the icon.
TEST(NoteIconResources, IconsLoadWithTheirLayout) {
  // Declared before the context, so the resources are still there when the context and its icons
  // are destroyed.
  ProgramResources resources;
  CPageContext context;
  CGdiOutputDevice* link = context.GetLinkIcon();
  CGdiOutputDevice* note = context.GetNoteIcon();
  ASSERT_NE(nullptr, link);
  ASSERT_NE(nullptr, note);
  // A second request returns the same device, so the icon is loaded once and pointers to it stay
  // usable between calls.
  EXPECT_EQ(link, context.GetLinkIcon());
  BITMAP size{};
  ASSERT_NE(0, link->GetDC()->GetCurrentBitmap()->GetBitmap(&size));
  // The link bitmap is 20 × 20 because it holds two icons one above the other, each with a 10 × 10
  // mask on the left and its picture on the right. The note icon is a single 10 × 10 picture
  // without a mask.
  EXPECT_EQ(20, size.bmWidth);
  EXPECT_EQ(20, size.bmHeight);
  ASSERT_NE(0, note->GetDC()->GetCurrentBitmap()->GetBitmap(&size));
  EXPECT_EQ(10, size.bmWidth);
  EXPECT_EQ(10, size.bmHeight);
  for (int row = 0; row < 20; row += 10) {
    int drawn = 0;
    for (int y = row; y < row + 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        // The high byte is masked off so that only the colour is compared. For each pixel at x in
        // the mask, the matching picture pixel is at 10 + x.
        const COLORREF mask = link->GetDC()->GetPixel(x, y) & 0xFFFFFF;
        const COLORREF picture = link->GetDC()->GetPixel(10 + x, y) & 0xFFFFFF;
        EXPECT_TRUE(mask == 0 || mask == 0xFFFFFF) << x << "," << y;
        EXPECT_EQ(mask == 0xFFFFFF, picture == 0) << x << "," << y;
        if (mask == 0) ++drawn;
      }
    }
    // An entirely white mask over an entirely black picture would pass the pixel checks, so each
    // icon must also have more than 20 of its 100 pixels drawn.
    EXPECT_GT(drawn, 20) << row;
  }
}

}  // namespace
