// The OLE map object over a scripted item: sizing from the item's extent,
// its unturned frame, hit tests and handle locks, drawing with shadow and
// outline, and the picture copy of its presentation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objects/oleobject/COleObject.h"
#include "objects/oleobject/IEmbeddedItem.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/picture/VectorPrimitive.h"
#include "objects/picture/import/CEmfImporter.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/support/PictureScene.h"

namespace {

using picture_scene::Scene;

// An item whose answers the test sets; it draws its picture, if any.
class ScriptedItem : public IEmbeddedItem {
 public:
  ~ScriptedItem() override {
    if (picture != nullptr) DeleteEnhMetaFile(picture);
  }
  BOOL DrawItem(CDC* dc, const RECT& rect, DWORD) override {
    ++draws;
    return picture != nullptr && PlayEnhMetaFile(dc->m_hDC, picture, &rect);
  }
  BOOL GetItemExtent(SIZE* size, DWORD) override {
    *size = extent;
    return hasExtent;
  }
  DWORD GetItemAspect() const override { return aspect; }
  BOOL GetIconExtent(SIZE* size) override {
    *size = iconExtent;
    return TRUE;
  }
  void SerializeItem(CArchive&) override {}
  void DeleteItem() override {}
  void SetItemRect(const RECT& rect) override { position = rect; }

  SIZE extent{0, 0};
  SIZE iconExtent{0, 0};
  bool hasExtent = true;
  DWORD aspect = COleObject::AspectContent;
  HENHMETAFILE picture = nullptr;
  RECT position{};
  int draws = 0;
};

// A 40 x 20 mm presentation: a red block on the left half, a blue one on
// the right.
HENHMETAFILE TwoBlocks() {
  CMetaFileDC recorder;
  const RECT frame{0, 0, 4000, 2000};
  recorder.CreateEnhanced(nullptr, nullptr, &frame, nullptr);
  const int w = recorder.GetDeviceCaps(HORZRES) * 40 / recorder.GetDeviceCaps(HORZSIZE);
  const int h = recorder.GetDeviceCaps(VERTRES) * 20 / recorder.GetDeviceCaps(VERTSIZE);
  recorder.FillSolidRect(0, 0, w / 2, h, RGB(255, 0, 0));
  recorder.FillSolidRect(w / 2, 0, w - w / 2, h, RGB(0, 0, 255));
  return recorder.CloseEnhanced();
}

struct OlePage {
  explicit OlePage(int kind = 1) : scene(kind) {
    object = scene.Add(new COleObject);
    object->SetItem(&item);
    item.extent = SIZE{2540, 1270};
    object->FitFrameToContent();
    object->m_Cells.OriginX.SetDouble(300);
    object->m_Cells.OriginY.SetDouble(200);
    object->UpdateHandlePoints();
    object->ComputeShadowRect();
    object->m_ExtentRect = CDoubleRect(0, 1000, 0, 1000);
    scene.Calls();
  }
  ScriptedItem item;
  Scene scene;
  COleObject* object = nullptr;
};

bool Has(const std::vector<std::string>& calls, const std::string& start) {
  for (const std::string& call : calls)
    if (call.rfind(start, 0) == 0) return true;
  return false;
}

TEST(OleObjectSize, FromTheItemsExtentAtTheDrawingScale) {
  struct Case {
    const char* what;
    SIZE extent;
    double scale;
    double width, height;
  };
  constexpr LONG huge = std::numeric_limits<LONG>::max();
  const Case cases[] = {
      {"2540 x 1270 at scale 1", {2540, 1270}, 1.0, 254, 127},
      {"scale 2", {2540, 1270}, 2.0, 508, 254},
      {"zero counts as 10", {0, 1270}, 1.0, 1, 127},
      {"negative counts as 10", {-2540, -5}, 1.0, 1, 1},
      {"beyond any real object counts as 10", {huge, 1270}, 1.0, 1, 127},
  };
  for (const Case& c : cases) {
    OlePage page;
    page.scene.page.drawing.scale.SetDouble(c.scale);
    page.item.extent = c.extent;
    page.object->FitFrameToContent();
    const CShapeCellBlock& cells = page.object->m_Cells;
    EXPECT_DOUBLE_EQ(cells.Width.GetValue(), c.width) << c.what;
    EXPECT_DOUBLE_EQ(cells.Height.GetValue(), c.height) << c.what;
    EXPECT_DOUBLE_EQ(cells.LocPinX.GetValue(), c.width / 2) << c.what;
    EXPECT_DOUBLE_EQ(cells.LocPinY.GetValue(), c.height / 2) << c.what;
    EXPECT_DOUBLE_EQ(page.object->m_LocalOffset.x, -c.width / 2) << c.what;
    EXPECT_DOUBLE_EQ(page.object->m_LocalOffset.y, -c.height / 2) << c.what;
  }
}

TEST(OleObjectSize, NoExtentAndScaleGiveNonFiniteCells) {
  OlePage page;
  page.scene.page.drawing.scale.SetDouble(1e308);
  page.item.extent = SIZE{2540, 1270};
  page.object->FitFrameToContent();
  const CShapeCellBlock& cells = page.object->m_Cells;
  for (const CDoubleCell* cell : {&cells.Width, &cells.Height, &cells.LocPinX, &cells.LocPinY})
    EXPECT_TRUE(std::isfinite(cell->GetValue()));
  EXPECT_DOUBLE_EQ(cells.Width.GetValue(), 254) << "kept as it was";
}

TEST(OleObjectSize, PinsFollowTheSizeGuardedWidthStaysAndIconsUseTheirPicture) {
  OlePage page;
  CShapeCellBlock& cells = page.object->m_Cells;
  // The pins are formulas of the size.
  EXPECT_FALSE(cells.LocPinX.HasNoCompiledFormula());
  EXPECT_FALSE(cells.LocPinY.HasNoCompiledFormula());

  cells.Width.SetDouble(77);
  cells.Width.SetStateBits(CellUserFormula);
  page.item.extent = SIZE{5000, 3000};
  page.object->FitFrameToContent();
  EXPECT_DOUBLE_EQ(cells.Width.GetValue(), 77);
  EXPECT_DOUBLE_EQ(cells.Height.GetValue(), 300);
  EXPECT_DOUBLE_EQ(cells.LocPinX.GetValue(), 38.5);

  cells.Width.ClearStateBits(CellUserFormula);
  page.item.aspect = COleObject::AspectIcon;
  page.item.iconExtent = SIZE{320, 320};
  page.object->FitFrameToContent();
  EXPECT_DOUBLE_EQ(cells.Width.GetValue(), 32);
  EXPECT_DOUBLE_EQ(cells.Height.GetValue(), 32);

  // Without an item there is nothing to size from: the object keeps its size.
  COleObject bare;
  bare.m_Cells.Width.SetDouble(12);
  bare.FitFrameToContent();
  EXPECT_DOUBLE_EQ(bare.m_Cells.Width.GetValue(), 12);
}

TEST(OleObjectFrame, RotationIsIgnoredAndFlipsDoNotMirror) {
  OlePage page;
  CDoublePoint before;
  page.object->LocalToWorld(&before, CDoublePoint(10, 20));
  EXPECT_DOUBLE_EQ(before.x, 300 - 127 + 10);
  EXPECT_DOUBLE_EQ(before.y, 200 - 63.5 + 20);

  page.object->RotateAbout(1.0, CDoublePoint(0, 0));
  page.object->RotateWithSet(1.0, CDoublePoint(0, 0), nullptr);
  EXPECT_EQ(page.object->m_Cells.Angle.GetValue(), 0.0);

  page.object->m_Cells.FlipX.SetValue(1);
  page.object->m_Cells.FlipY.SetValue(1);
  page.object->m_Cells.Angle.SetDouble(0.7);
  CDoublePoint after;
  page.object->LocalToWorld(&after, CDoublePoint(10, 20));
  EXPECT_DOUBLE_EQ(after.x, before.x);
  EXPECT_DOUBLE_EQ(after.y, before.y);
  CDoublePoint back;
  page.object->WorldToLocal(&back, after);
  EXPECT_DOUBLE_EQ(back.x, 10);
  EXPECT_DOUBLE_EQ(back.y, 20);
}

// The object's frame is not the plain one: its corner box keeps ignoring
// the turn and the flips, as its own mapping does.
TEST(OleObjectFrame, CornerBoundsFollowItsOwnMapping) {
  OlePage page;
  COleObject& o = *page.object;
  o.m_Cells.Angle.SetDouble(0.7);
  o.m_Cells.FlipX.SetValue(1);
  CDoublePoint low;
  CDoublePoint high;
  o.GetCornerBounds(&o.m_WorldTransform, &low, &high);
  EXPECT_DOUBLE_EQ(low.x, 173);
  EXPECT_DOUBLE_EQ(low.y, 136.5);
  EXPECT_DOUBLE_EQ(high.x, 427);
  EXPECT_DOUBLE_EQ(high.y, 263.5);
}

TEST(OleObjectHits, InteriorIsStrictAndTheFarCornerHitsThroughTheEdge) {
  OlePage page;
  page.object->m_LineWeight = 0;
  COleObject& o = *page.object;
  // The box runs from (173, 136.5) to (427, 263.5) on the page.
  const CDoublePoint inside(300, 200);
  const CDoublePoint farCorner(427, 263.5);
  const CDoublePoint outside(300, 300);
  EXPECT_EQ(o.HitTestBounds(&inside, 3), &o);
  EXPECT_EQ(o.HitTestBounds(&outside, 3), nullptr);
  EXPECT_EQ(o.HitTestBounds(&farCorner, 3), &o);
  // Not inside: with the edge test out of reach (no shape points to make
  // edges from), the same corner misses while the interior still hits.
  CShapePoint corner = o.m_ShapePoints.GetAt(4);
  EXPECT_DOUBLE_EQ(corner.X, 254);
  EXPECT_DOUBLE_EQ(corner.Y, 127);
  o.m_ShapePoints.SetSize(5);
  EXPECT_EQ(o.HitTestBounds(&farCorner, 3), nullptr);
  EXPECT_EQ(o.HitTestBounds(&inside, 3), &o);
}

TEST(OleObjectHits, HandleLocksAsATable) {
  OlePage page;
  COleObject& o = *page.object;
  struct Case {
    const char* what;
    int protection;
    int handle;  // the handle whose page point is tried
    int expected;
  };
  const Case cases[] = {
      {"no lock: corner", 0, 0, 0},
      {"no lock: width side", 0, 5, 5},
      {"no lock: height side", 0, 7, 7},
      {"width locked: corner refused", LockWidth, 4, -1},
      {"width locked: width side refused", LockWidth, 1, -1},
      {"width locked: height side", LockWidth, 3, 3},
      {"height locked: height side refused", LockHeight, 7, -1},
      {"height locked: width side", LockHeight, 5, 5},
      {"both locked", LockWidth | LockHeight, 3, -1},
  };
  for (const Case& c : cases) {
    o.m_Protection = c.protection;
    const CShapePoint handle = o.m_ShapePoints.GetAt(c.handle);
    CDoublePoint at;
    o.LocalToWorld(&at, CDoublePoint(handle.X, handle.Y));
    int hit[2] = {-1, -1};
    EXPECT_EQ(o.HitTestHandles(at, hit, TRUE), c.expected >= 0 ? TRUE : FALSE) << c.what;
    EXPECT_EQ(o.GetHitIndex(), c.expected) << c.what;
    if (c.expected >= 0) {
      EXPECT_EQ(hit[0], c.expected) << c.what;
      EXPECT_EQ(hit[1], 6) << c.what;
    }
  }
  // Within 5 device units of a handle, and not beyond.
  o.m_Protection = 0;
  POINT device;
  const CShapePoint corner = o.m_ShapePoints.GetAt(0);
  o.LocalToDevice(&device, CDoublePoint(corner.X, corner.Y));
  const double unitsPerPixel = 1 / page.scene.page.context.GetPixelsPerUnitX();
  CDoublePoint at;
  o.LocalToWorld(&at, CDoublePoint(corner.X, corner.Y));
  int hit[2];
  EXPECT_TRUE(o.HitTestHandles(CDoublePoint(at.x - 4 * unitsPerPixel, at.y), hit, FALSE));
  EXPECT_EQ(o.GetHitIndex(), -1) << "not remembered";
  EXPECT_FALSE(o.HitTestHandles(CDoublePoint(at.x - 8 * unitsPerPixel, at.y - 8 * unitsPerPixel), hit, FALSE));
  // A handle not in use ends the walk.
  o.m_ShapePoints.ElementAt(0).InUse = 0;
  EXPECT_FALSE(o.HitTestHandles(at, hit, TRUE));
}

TEST(OleObjectDraw, PresentationInTheItemRectangleWithShadowAndOutline) {
  struct Case {
    const char* what;
    bool picture;
    int fill, shadow;
    BOOL answer;
    bool polygon, outline;
  };
  const Case cases[] = {
      {"picture, shadow and fill", true, 1, 1, TRUE, true, true},
      {"no shadow without a fill", true, 0, 1, TRUE, false, true},
      {"no shadow pattern", true, 1, 0, TRUE, false, true},
      {"item draws nothing: shadow but no outline", false, 1, 1, FALSE, true, false},
  };
  for (const Case& c : cases) {
    OlePage page;
    if (c.picture) page.item.picture = TwoBlocks();
    page.object->m_FillPattern = c.fill;
    page.object->m_ShadowPattern = c.shadow;
    EXPECT_EQ(page.object->IsVisibleInView(), c.answer) << c.what;
    const std::vector<std::string> calls = page.scene.Calls();
    const std::string all = ::testing::PrintToString(calls);
    EXPECT_EQ(Has(calls, "Polygon"), c.polygon) << c.what << all;
    EXPECT_EQ(Has(calls, "LineTo"), c.outline) << c.what << all;
    EXPECT_EQ(page.item.draws, 1) << c.what;
    const RECT rect = page.object->GetItemRect();
    EXPECT_EQ(page.item.position.left, rect.left) << c.what;
    EXPECT_EQ(page.item.position.bottom, rect.bottom) << c.what;
    EXPECT_GT(rect.right, rect.left) << c.what;
  }
  // Shadow and outline alone never ask the item to draw.
  OlePage page;
  page.object->m_ShadowPattern = 1;
  EXPECT_TRUE(page.object->DrawVisible());
  const std::vector<std::string> calls = page.scene.Calls();
  EXPECT_TRUE(Has(calls, "Polygon"));
  EXPECT_TRUE(Has(calls, "LineTo"));
  EXPECT_EQ(page.item.draws, 0);
  // While its geometry is edited the object is not drawn at all.
  page.object->SetGeometryEditMode(0);
  EXPECT_FALSE(page.object->DrawVisible());
  EXPECT_TRUE(page.scene.Calls().empty());
}

TEST(OleObjectDraw, OutlinePenFollowsTheLineAndTheOutputKind) {
  struct Case {
    const char* what;
    int kind, pattern, weight;
    const char* pen;
  };
  const Case cases[] = {
      {"no line draws with a null pen", 1, 0, 3, "pen(null)"},
      {"screen hairline", 1, 1, 0, "pen(solid,0"},
      {"printer hairline", 2, 1, 0, "pen(solid,1"},
  };
  for (const Case& c : cases) {
    OlePage page(c.kind);
    page.item.picture = TwoBlocks();
    page.object->m_LinePattern = c.pattern;
    page.object->m_LineWeight = c.weight;
    ASSERT_TRUE(page.object->IsVisibleInView()) << c.what;
    const std::string all = ::testing::PrintToString(GetRecordedCalls(page.scene.dc.m_hDC));
    EXPECT_NE(all.find(c.pen), std::string::npos) << c.what << all;
  }
}

// Each pixel's colour of a metafile played into a 200 x 100 raster.
std::vector<COLORREF> Played(HENHMETAFILE metafile) {
  HDC raster = CreateRasterDC(200, 100);
  const RECT rect{10, 10, 190, 90};
  PlayEnhMetaFile(raster, metafile, &rect);
  CDC dc;
  dc.Attach(raster);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) pixels.push_back(dc.GetPixel(x, y));
  dc.Detach();
  ::DeleteDC(raster);
  return pixels;
}

// The copy is the presentation played once more, at the recording
// device's whole pixels, so an edge may land one pixel over; every other
// pixel must be the same.
void ExpectSamePixels(const std::vector<COLORREF>& copy, const std::vector<COLORREF>& original) {
  int moved = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const COLORREF got = copy[static_cast<std::size_t>(y * 200 + x)];
      if (got == original[static_cast<std::size_t>(y * 200 + x)]) continue;
      bool nearEdge = false;
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        const int nx = x + dx;
        const int ny = y + dy;
        if (nx >= 0 && nx < 200 && ny >= 0 && ny < 100 && original[static_cast<std::size_t>(ny * 200 + nx)] == got)
          nearEdge = true;
      }
      EXPECT_TRUE(nearEdge) << "pixel " << x << "," << y;
      ++moved;
    }
  }
  EXPECT_LE(moved, 300) << "at most about one row or column of edge pixels";
}

TEST(OleObjectPictureCopy, PlaysLikeThePresentationImportsAndDiesWithItsObject) {
  const int before = CountLiveEnhMetaFiles();
  {
    OlePage page;
    page.item.picture = TwoBlocks();
    page.item.extent = SIZE{4000, 2000};
    page.object->FitFrameToContent();
    page.object->m_LinePattern = 3;
    page.object->m_LineColor = 5;

    CMapObject* copy = page.object->MakePictureCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, page.object->GetPictureCopy());
    auto* picture = dynamic_cast<CVectorPictureObject*>(copy);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->m_Metafile, nullptr);
    EXPECT_EQ(picture->m_LinePattern, 3);
    EXPECT_EQ(picture->m_LineColor, 5);
    EXPECT_DOUBLE_EQ(picture->m_Cells.Width.GetValue(), 400);
    ExpectSamePixels(Played(picture->m_Metafile), Played(page.item.picture));

    CEmfImporter importer(picture->m_Metafile, 400, 200, 1.0);
    bool red = false;
    bool blue = false;
    for (const auto& primitive : importer.GetPrimitives()) {
      if (primitive->m_Kind != kAttributePrimitive) continue;
      const auto& attributes = static_cast<const CAttributePrimitive&>(*primitive);
      red |= attributes.m_FillForeground == RGB(255, 0, 0);
      blue |= attributes.m_FillForeground == RGB(0, 0, 255);
    }
    EXPECT_TRUE(red && blue);

    // A second copy replaces the first.
    ASSERT_NE(page.object->MakePictureCopy(), nullptr);
    EXPECT_EQ(CountLiveEnhMetaFiles(), before + 2);  // the item's and one copy
  }
  EXPECT_EQ(CountLiveEnhMetaFiles(), before);

  // Clear lets go of the copy and the item, the item itself untouched.
  OlePage page;
  page.item.picture = TwoBlocks();
  ASSERT_NE(page.object->MakePictureCopy(), nullptr);
  page.object->Clear();
  EXPECT_EQ(page.object->GetPictureCopy(), nullptr);
  EXPECT_EQ(page.object->GetItem(), nullptr);
  EXPECT_EQ(CountLiveEnhMetaFiles(), before + 1);
}

}  // namespace
