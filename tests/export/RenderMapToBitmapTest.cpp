// Rendering a page, its objects or the selection into a bitmap through the
// document's export services: extents by mode, sizes by zoom or fit, what
// export leaves out, and the contexts the objects have afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/CPageContext.h"
#include "export/html/HtmlExport.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CHtmlExportOptions.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "objects/guide/CGuideObject.h"
#include "tests/export/PictureExportSupport.h"

namespace {

using picture_export::PictureExportFixture;

class RenderMapToBitmapTest : public PictureExportFixture {};

TEST_F(RenderMapToBitmapTest, TheModeChoosesTheExtentAndLeavesOutWhatDoesNotPrint) {
  // Two boxes 200 x 100 with pins at (500, 400) and (1000, 700); a guide and
  // a NonPrinting box far out add nothing to any extent.
  CShapeObject* left = AddBox(500, 400, 200, 100);
  CShapeObject* right = AddBox(1000, 700, 200, 100);
  CShapeObject* hidden = AddBox(3000, 3000, 400, 400);
  hidden->SetNonPrinting(1);
  Add(m_root, new CGuideObject, 5000, 5000, 0, 0);
  for (CShapeObject* box : {left, right, hidden}) box->RefreshGeometry();

  const struct {
    int mode;
    CMapObject* selected;
    double originX, originY, width, height;
  } cases[] = {
      {1, nullptr, 400, 350, 700, 400},
      {2, right, 900, 650, 200, 100},
      {2, hidden, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    m_view->ClearSelection(-1);
    if (c.selected != nullptr) m_view->AddToSelection(c.selected, 1, 1);
    CPictureExportRequest request;
    AskForObjects(request, c.mode);
    std::unique_ptr<CBitmap> bitmap(m_document->RenderMapToBitmap(&request, nullptr));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_DOUBLE_EQ(request.m_OriginX, c.originX) << c.mode;
    EXPECT_DOUBLE_EQ(request.m_OriginY, c.originY) << c.mode;
    // One pixel more than the rounded extent at 0.4 pixels per unit.
    const CSize size = SizeOf(*bitmap);
    EXPECT_EQ(size.cx, static_cast<LONG>(c.width * 0.4 + 0.5) + 1) << c.mode;
    EXPECT_EQ(size.cy, static_cast<LONG>(c.height * 0.4 + 0.5) + 1) << c.mode;
  }
}

TEST_F(RenderMapToBitmapTest, APageOfGuidesOnlyGivesOnePixelOfBackground) {
  Add(m_root, new CGuideObject, 800, 800, 0, 0);
  CPictureExportRequest request;
  AskForObjects(request, 1);
  request.m_Background = RGB(10, 200, 30);
  std::unique_ptr<CBitmap> bitmap(m_document->RenderMapToBitmap(&request, nullptr));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(SizeOf(*bitmap), CSize(1, 1));
  EXPECT_EQ(PixelOf(*bitmap, 0, 0), RGB(10, 200, 30));
}

TEST_F(RenderMapToBitmapTest, SizesFollowTheZoomOrFillTheRequestedSize) {
  // A page of 500 x 250 tenths of a millimetre at scale 1 and zoom 1.
  m_document->m_Drawing.PageWidth = 500;
  m_document->m_Drawing.PageHeight = 250;
  CPictureExportRequest whole;
  AskForObjects(whole, 0);
  std::unique_ptr<CBitmap> page(m_document->RenderMapToBitmap(&whole, nullptr));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(SizeOf(*page), CSize(201, 101));

  // A square extent fitted to 200 x 100 is stretched apart in x and y.
  AddBox(500, 500, 300, 300)->RefreshGeometry();
  CPictureExportRequest fitted;
  AskForObjects(fitted, 1);
  fitted.m_OriginalSize = 0;
  fitted.m_Width = 200;
  fitted.m_Height = 100;
  std::unique_ptr<CBitmap> stretched(m_document->RenderMapToBitmap(&fitted, nullptr));
  ASSERT_NE(stretched, nullptr);
  EXPECT_EQ(SizeOf(*stretched), CSize(200, 100));
  EXPECT_NEAR(fitted.m_ScaleX, 200.0 / 300.0, 0.01);
  EXPECT_NEAR(fitted.m_ScaleY, 100.0 / 300.0, 0.01);
}

TEST_F(RenderMapToBitmapTest, ANonPrintingObjectIsDrawnInTheViewButNotExported) {
  CShapeObject* box = AddBox(500, 400, 200, 100);
  CShapeObject* ghost = AddBox(500, 400, 100, 50);
  box->RefreshGeometry();
  ghost->RefreshGeometry();
  ghost->SetNonPrinting(1);
  CPictureExportRequest request;
  AskForObjects(request, 1);
  request.m_Background = RGB(255, 255, 255);
  std::unique_ptr<CBitmap> bitmap(m_document->RenderMapToBitmap(&request, nullptr));
  ASSERT_NE(bitmap, nullptr);
  // The ghost's outline runs through the middle of the box: pixel (20, 10)
  // is its top-left corner, 20 pixels in from the box's.
  EXPECT_EQ(PixelOf(*bitmap, 20, 10), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(*bitmap, 0, 0), RGB(0, 0, 0)) << "the printing box is drawn";
  // Every drawn object has the view's context again.
  EXPECT_EQ(box->GetPageContext(), m_context);
  EXPECT_EQ(ghost->GetPageContext(), m_context);
  EXPECT_EQ(m_root->GetPageContext(), m_context);
}

// A box on a hidden layer is neither measured nor drawn: far out it adds
// nothing to the extent of all objects, over another box its outline is
// missing from the whole page.
TEST_F(RenderMapToBitmapTest, AnObjectOnAHiddenLayerIsLeftOut) {
  m_document->m_Drawing.PageWidth = 2000;
  m_document->m_Drawing.PageHeight = 1000;
  CShapeObject* box = AddBox(500, 400, 200, 100);
  CShapeObject* inside = AddBox(500, 400, 100, 50);
  CShapeObject* far = AddBox(1800, 900, 100, 100);
  for (CShapeObject* shape : {inside, far}) shape->m_LayerIndex = 4;
  for (CShapeObject* shape : {box, inside, far}) shape->RefreshGeometry();
  m_document->m_Drawing.SetLayerVisible(4, 0);

  CPictureExportRequest all;
  AskForObjects(all, 1);
  std::unique_ptr<CBitmap> objects(m_document->RenderMapToBitmap(&all, nullptr));
  ASSERT_NE(objects, nullptr);
  EXPECT_DOUBLE_EQ(all.m_OriginX, 400);
  EXPECT_DOUBLE_EQ(all.m_OriginY, 350);
  EXPECT_EQ(SizeOf(*objects), CSize(81, 41));
  // The inner box's top-left corner, 20 pixels in from the outer box's.
  EXPECT_EQ(PixelOf(*objects, 20, 10), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(*objects, 0, 0), RGB(0, 0, 0)) << "the box on a shown layer is drawn";

  CPictureExportRequest page;
  AskForObjects(page, 0);
  std::unique_ptr<CBitmap> whole(m_document->RenderMapToBitmap(&page, nullptr));
  ASSERT_NE(whole, nullptr);
  // Page (1750, 850) is the far box's corner: 700, 340 pixels.
  EXPECT_EQ(PixelOf(*whole, 700, 340), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(*whole, 180, 150), RGB(255, 255, 255)) << "the inner box's corner";
  EXPECT_EQ(PixelOf(*whole, 160, 140), RGB(0, 0, 0));
}

// Mode 2 when the selection holds a top-level group through a member
// picked inside it: the whole group is drawn and measured, and the web
// page's image map has the areas of all its members; an unselected object
// gives neither.
TEST_F(RenderMapToBitmapTest, ModeTwoWithAFocusMemberInsideAGroupTakesTheWholeGroup) {
  auto* group = Add(m_root, new CGroupObject, 800, 600, 600, 200);
  const auto member = [&](double x, const char* address) {
    CShapeObject* shape = Add(group, new CShapeObject, x, 100, 200, 100);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 200, 100), true);
    shape->RefreshGeometry();
    shape->SetHyperlinkFromText(address, kLinkKindInternet);
    return shape;
  };
  CShapeObject* left = member(100, "left.example");
  member(500, "right.example");
  group->RefreshGeometry();
  CShapeObject* outside = AddBox(2000, 600, 200, 100);
  outside->RefreshGeometry();
  outside->SetHyperlinkFromText("outside.example", kLinkKindInternet);
  m_view->AddToSelection(left, 1, 1);
  ASSERT_EQ(m_view->GetSelectionFocus(group), left);

  bool first = true;
  CDoublePoint low;
  CDoublePoint high;
  group->UnionPrintableBounds(low, high, first);
  ASSERT_FALSE(first);
  CPictureExportRequest request;
  AskForObjects(request, 2);
  std::unique_ptr<CBitmap> bitmap(m_document->RenderMapToBitmap(&request, nullptr));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_DOUBLE_EQ(request.m_OriginX, low.x);
  EXPECT_DOUBLE_EQ(request.m_OriginY, low.y);
  const CSize size = SizeOf(*bitmap);
  EXPECT_EQ(size.cx, static_cast<LONG>((high.x - low.x) * 0.4 + 0.5) + 1);
  EXPECT_EQ(size.cy, static_cast<LONG>((high.y - low.y) * 0.4 + 0.5) + 1);
  // The right member's left edge (page x 900) is drawn though only the
  // left one was picked.
  EXPECT_EQ(PixelOf(*bitmap, static_cast<int>((900 - low.x) * 0.4), size.cy / 2), RGB(0, 0, 0));

  CHtmlExportOptions options;
  options.Mode = 2;
  options.PictureFormat = 2;
  options.OriginalSize = 1;
  options.Zoom = 1.0;
  options.Background = RGB(255, 255, 255);
  options.ObjectHyperlinks = 1;
  options.PagePositions = {0};
  CHtmlWriteFailure failure;
  ASSERT_TRUE(WriteHtmlPages(m_services, *m_document, PathOf("map.html").c_str(), "map.html", options, &failure))
      << failure.file;
  std::ifstream in(PathOf("map.html"), std::ios::binary);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(page.find("left.example"), std::string::npos) << page;
  EXPECT_NE(page.find("right.example"), std::string::npos) << page;
  EXPECT_EQ(page.find("outside.example"), std::string::npos) << page;
}

TEST_F(RenderMapToBitmapTest, ABitsRecordGivesABottomUpThirtyTwoBitSection) {
  // A page of 500 x 250 (201 x 101 pixels) with a box in its top-left part:
  // page (50..150, 25..75), pixels (20..60, 10..30).
  m_document->m_Drawing.PageWidth = 500;
  m_document->m_Drawing.PageHeight = 250;
  AddBox(100, 50, 100, 50)->RefreshGeometry();
  CPictureExportRequest request;
  AskForObjects(request, 0);
  request.m_Background = RGB(1, 2, 3);
  CRenderedBits bits;
  std::unique_ptr<CBitmap> bitmap(m_document->RenderMapToBitmap(&request, &bits));
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits.m_pBits, nullptr);
  EXPECT_EQ(bits.m_Width, 201);
  EXPECT_EQ(bits.m_Height, 101);
  DIBSECTION section{};
  ASSERT_EQ(::GetObject(static_cast<HBITMAP>(*bitmap), sizeof section, &section), static_cast<int>(sizeof section));
  EXPECT_EQ(section.dsBmih.biBitCount, 32);
  EXPECT_GT(section.dsBmih.biHeight, 0) << "bottom-up";
  // The first row of words is the picture's bottom row: background, in
  // blue, green, red order; the box's top edge is 90 rows up from it.
  const auto* words = static_cast<const std::uint32_t*>(bits.m_pBits);
  EXPECT_EQ(words[20] & 0xFFFFFF, 0x010203u);
  EXPECT_EQ(words[90 * 201 + 30] & 0xFFFFFF, 0u);
}

TEST_F(RenderMapToBitmapTest, ADocumentWithoutAMapViewRendersThroughAPrivateContext) {
  // The page of a document of its own, never shown: no view, no context.
  CPlexarDoc document;
  auto* page = new CMapPage;
  auto* root = new CGroupObject;
  page->SetRootGroup(root);
  document.m_Drawing.AddPage(page);
  CPictureExportRequest request;
  request.m_pPage = page;
  request.m_Mode = 2;
  request.m_Zoom = 1.0;
  std::unique_ptr<CBitmap> bitmap(document.RenderMapToBitmap(&request, nullptr));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(SizeOf(*bitmap), CSize(1, 1)) << "with no view nothing is selected";
  EXPECT_EQ(root->GetPageContext(), nullptr) << "the private context does not outlive the pass";
}

TEST_F(RenderMapToBitmapTest, WithoutServicesTheDocumentRendersAndWritesNothing) {
  AddBox(500, 400, 200, 100)->RefreshGeometry();
  SetExportServices(nullptr);
  CPictureExportRequest request;
  AskForObjects(request, 1);
  EXPECT_EQ(m_document->RenderMapToBitmap(&request, nullptr), nullptr);
  EXPECT_FALSE(m_document->ExportPng(PathOf("none.png").c_str(), &request));
  EXPECT_FALSE(Exists(PathOf("none.png")));
  EXPECT_TRUE(m_prompt.texts.empty());
}

}  // namespace
