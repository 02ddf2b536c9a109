// The library icon of an object on a page: its box fitted into the 20-pixel
// content square at the margins, flat objects drawn without a fault, and the
// drawing's scale cell as it was afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "core/CFontMap.h"
#include "libraries/CLibraryItem.h"
#include "resources/resource.h"
#include "tests/export/PictureExportSupport.h"
#include "view/commands/LibraryItemSource.h"

namespace {

// A current library that keeps the icon Put Into Library hands it.
class MakeLibraryIconLibrary : public ILibraryItemSource {
 public:
  MakeLibraryIconLibrary() : m_previous(SetLibraryItemSource(this)) {}
  ~MakeLibraryIconLibrary() override { SetLibraryItemSource(m_previous); }
  MakeLibraryIconLibrary(const MakeLibraryIconLibrary&) = delete;
  MakeLibraryIconLibrary& operator=(const MakeLibraryIconLibrary&) = delete;
  BOOL HasCurrentLibrary(BOOL itemNeeded) override { return !itemNeeded; }
  CLibraryItem* GetSelectedItem() override { return nullptr; }
  const CFontMap* GetCurrentLibraryFontMap() override { return &fonts; }
  BOOL AddItemFromSelection(std::unique_ptr<CMapObject>& object, CFontMap&, CBitmap* given) override {
    if (given != nullptr && given->GetSafeHandle() != nullptr) icon.Attach(given->Detach());
    templ = std::move(object);
    return TRUE;
  }
  BOOL ReplaceSelectedItem(std::unique_ptr<CMapObject>&, CFontMap&) override { return FALSE; }

  CFontMap fonts;
  CBitmap icon;
  std::unique_ptr<CMapObject> templ;

 private:
  ILibraryItemSource* m_previous;
};

class MakeLibraryIconTest : public picture_export::PictureExportFixture {
 protected:
  COLORREF CanvasPixel(int x, int y) {
    CBitmap canvas;
    EXPECT_TRUE(canvas.LoadBitmap(IDB_LIBRARY_ITEM_CANVAS));
    return PixelOf(canvas, x, y);
  }
};

TEST_F(MakeLibraryIconTest, ATwoToOneObjectFillsTwentyByTenBelowANinePixelMargin) {
  CShapeObject* box = AddBox(500, 400, 200, 100);
  box->RefreshGeometry();
  std::unique_ptr<CBitmap> icon(m_document->MakeLibraryIcon(box));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(SizeOf(*icon), CSize(29, 29));
  // The outline's corners at (4, 9) and (24, 19); the canvas just outside.
  EXPECT_EQ(PixelOf(*icon, 4, 9), RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(*icon, 24, 19), RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(*icon, 14, 9), RGB(0, 0, 0)) << "the top edge";
  EXPECT_EQ(PixelOf(*icon, 4, 7), CanvasPixel(4, 7));
  EXPECT_EQ(PixelOf(*icon, 14, 22), CanvasPixel(14, 22));
  EXPECT_EQ(PixelOf(*icon, 2, 14), CanvasPixel(2, 14));
  EXPECT_EQ(box->GetPageContext(), m_context) << "the object draws through its view again";
}

TEST_F(MakeLibraryIconTest, PutIntoLibraryHandsTheLibraryTheDocumentsIcon) {
  CShapeObject* box = AddBox(500, 400, 200, 100);
  box->RefreshGeometry();
  MakeLibraryIconLibrary library;
  m_view->ClearSelection(-1);
  m_view->AddToSelection(box, 1, 1);
  m_view->SendMessage(WM_COMMAND, 32887, 0);  // Put Into Library
  ASSERT_NE(library.templ, nullptr);
  ASSERT_NE(library.icon.GetSafeHandle(), nullptr);
  EXPECT_EQ(SizeOf(library.icon), CSize(29, 29));
  // The template's outline, as the box's own icon shows it.
  EXPECT_EQ(PixelOf(library.icon, 4, 9), RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(library.icon, 24, 19), RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(library.icon, 4, 7), CanvasPixel(4, 7));
  m_view->ClearSelection(-1);
}

TEST_F(MakeLibraryIconTest, AFlatObjectDrawsWithoutAFault) {
  for (const CSize size : {CSize(200, 0), CSize(0, 150), CSize(0, 0)}) {
    CShapeObject* flat = AddBox(500, 400, size.cx, size.cy);
    flat->RefreshGeometry();
    std::unique_ptr<CBitmap> icon(m_document->MakeLibraryIcon(flat));
    ASSERT_NE(icon, nullptr) << size.cx << "x" << size.cy;
    EXPECT_EQ(SizeOf(*icon), CSize(29, 29));
  }
}

TEST_F(MakeLibraryIconTest, TheScaleCellEndsAsItWas) {
  CShapeObject* box = AddBox(500, 400, 200, 100);
  box->RefreshGeometry();
  CDoubleCell* scale = m_document->m_Drawing.GetScaleCell();
  scale->SetDouble(4.0);
  std::unique_ptr<CBitmap> plain(m_document->MakeLibraryIcon(box));
  EXPECT_EQ(scale->GetValue(), 4.0);
  EXPECT_TRUE(scale->GetFormula().IsEmpty());
  // A scale the formula decides is left to it.
  scale->SetFormulaText("=2*2");
  std::unique_ptr<CBitmap> formula(m_document->MakeLibraryIcon(box));
  EXPECT_EQ(scale->GetValue(), 4.0);
  EXPECT_EQ(CString(scale->GetFormula()), CString("=2*2"));
  scale->SetFormulaText("");
  scale->SetDouble(1.0);
}

}  // namespace
