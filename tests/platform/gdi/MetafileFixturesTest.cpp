// Metafiles written by an independent program (tests/fixtures/metafiles),
// played onto a raster DC: each shape shows where that program drew it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/WinMetaFile.h"
#include "tests/support/TreePaths.h"

namespace {

// A file that cannot be opened gives an empty vector rather than an error, so the caller has to
// check for that.
std::vector<BYTE> ReadFixture(const char* name) {
  std::ifstream in(treepaths::TestData() + "/metafiles/" + name, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Points well inside each shape of shapes.svg, and the colour found there.
void ExpectShapes(HDC hdc) {
  CDC dc;
  dc.Attach(hdc);
  struct Probe {
    int x, y;
    COLORREF color;
  };
  const Probe probes[] = {
      {40, 30, RGB(255, 0, 0)},   // rectangle
      {130, 35, RGB(0, 0, 255)},  // ellipse
      {160, 35, RGB(0, 0, 255)},
      {60, 80, RGB(0, 160, 0)},   // triangle
      {155, 82, RGB(0, 0, 0)},    // thick line
      {190, 10, RGB(255, 255, 255)},
      {110, 65, RGB(255, 255, 255)},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(dc.GetPixel(probe.x, probe.y), probe.color) << "at " << probe.x << "," << probe.y;
  }
  // The DC belongs to the caller, and the local CDC would delete it on going out of scope. The
  // probes use EXPECT, which does not return early, so this line is reached even when a colour is
  // wrong.
  dc.Detach();
}

TEST(MetafileFixtures, EnhancedMetafileFromAnotherWriterPlays) {
  const std::vector<BYTE> bytes = ReadFixture("shapes.emf");
  ASSERT_FALSE(bytes.empty());
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(metafile, nullptr);
  // The surface starts grey, so the white probes pass only if playing the picture painted its
  // background too.
  HDC dc = CreateRasterDC(200, 100, RGB(128, 128, 128));
  const RECT target{0, 0, 200, 100};
  EXPECT_TRUE(PlayEnhMetaFile(dc, metafile, &target));
  ExpectShapes(dc);
  DeleteEnhMetaFile(metafile);
  DeleteDC(dc);
}

TEST(MetafileFixtures, PlaceableWindowsMetafileFromAnotherWriterPlays) {
  const std::vector<BYTE> bytes = ReadFixture("shapes.wmf");
  WmfPlaceableHeader header;
  ASSERT_TRUE(ReadPlaceableHeader(bytes.data(), bytes.size(), &header));
  // SetMetaFileBitsEx takes a plain Windows metafile, so the placeable header in front is skipped
  // in both the pointer and the size.
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(bytes.size() - kPlaceableHeaderSize),
                                         bytes.data() + kPlaceableHeaderSize);
  ASSERT_NE(metafile, nullptr);

  HDC hdc = CreateRasterDC(200, 100, RGB(128, 128, 128));
  CDC dc;
  dc.Attach(hdc);
  // Maps the header's bounding rectangle onto the 200 x 100 surface. The anisotropic mode must be
  // set before the extents, which would otherwise be ignored.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowOrg(header.left, header.top);
  dc.SetWindowExt(header.right - header.left, header.bottom - header.top);
  dc.SetViewportExt(200, 100);
  EXPECT_TRUE(PlayMetaFile(hdc, metafile));
  // The probes are given in pixels, so the scaling used for playing has to be off before they are
  // read.
  dc.SetMapMode(MM_TEXT);
  ExpectShapes(hdc);

  // The same picture converted to an enhanced metafile plays alike.
  METAFILEPICT picture{MM_ANISOTROPIC, 200 * 2540 / 96, 100 * 2540 / 96, nullptr};
  HENHMETAFILE converted = SetWinMetaFileBits(static_cast<UINT>(bytes.size() - kPlaceableHeaderSize),
                                              bytes.data() + kPlaceableHeaderSize, nullptr, &picture);
  ASSERT_NE(converted, nullptr);
  HDC second = CreateRasterDC(200, 100, RGB(128, 128, 128));
  const RECT target{0, 0, 200, 100};
  EXPECT_TRUE(PlayEnhMetaFile(second, converted, &target));
  ExpectShapes(second);

  DeleteEnhMetaFile(converted);
  DeleteMetaFile(metafile);
  // Detached first, so that the wrapper does not delete the DC a second time after DeleteDC.
  dc.Detach();
  DeleteDC(hdc);
  DeleteDC(second);
}

}  // namespace
