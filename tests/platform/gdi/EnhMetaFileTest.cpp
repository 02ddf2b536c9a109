// Enhanced metafiles: header checks against the buffer, exact bytes,
// record walking, playback of hand-made records and of damaged ones, and
// drawings recorded on the metafile device played back pixel for pixel.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EmfTestSupport.h"
#include "GdiTestSupport.h"
#include "platform/base/CFile.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/EnhMetaFile.h"
#include "tests/platform/base/ScratchFolder.h"

namespace {

// Writes v low byte first, the order metafile fields are stored in, over four bytes that already
// exist. There is no bounds check, so at + 4 must not exceed the size of the vector.
void Put32(std::vector<BYTE>& bytes, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// A red rectangle: solid brush in slot 1, null pen.
EmfBuilder RedSquare(LONG l, LONG t, LONG r, LONG b) {
  EmfBuilder e;
  e.Record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, RGB(255, 0, 0), 0});
  e.Record(EMR_SELECTOBJECT, {1});
  e.Record(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | NULL_PEN});
  e.Record(EMR_RECTANGLE, {DWORD(l), DWORD(t), DWORD(r), DWORD(b)});
  return e;
}

}  // namespace

TEST(EnhMetaFile, HeaderIsCheckedAgainstTheBuffer) {
  const auto good = RedSquare(0, 0, 5, 5).Bytes();
  struct Case {
    const char* name;
    std::function<void(std::vector<BYTE>&)> damage;
  };
  // Offsets are those of ENHMETAHEADER: size at 4, nBytes at 48, handle count at 56, description
  // length and offset at 60 and 64, pixel format at 88 and 92. Description lengths count 16-bit
  // units: 4 units at 104 end at 112, past the 108-byte header, while 2 units at 20 fall on the
  // fixed fields. 0x80000000 units double to 0 in 32-bit arithmetic, so the end has to be worked
  // out in a wider type. A 16-byte pixel format at 100 ends at 116.
  const Case cases[] = {
      {"type", [](auto& b) { Put32(b, 0, EMR_EOF); }},
      {"signature", [](auto& b) { Put32(b, 40, 0x12345678); }},
      {"header smaller than its fixed fields", [](auto& b) { Put32(b, 4, 84); }},
      {"header size not a multiple of 4", [](auto& b) { Put32(b, 4, 110); }},
      {"header larger than the metafile", [](auto& b) { Put32(b, 4, 0x10000000); }},
      {"nBytes past the buffer", [](auto& b) { Put32(b, 48, static_cast<DWORD>(b.size() + 4)); }},
      {"nBytes leaves no room for EOF", [](auto& b) { Put32(b, 48, 108); }},
      {"no handle table", [](auto& b) { b[56] = 0; }},
      {"description past the header", [](auto& b) { Put32(b, 60, 4); Put32(b, 64, 104); }},
      {"description over the fixed fields", [](auto& b) { Put32(b, 60, 2); Put32(b, 64, 20); }},
      {"huge description", [](auto& b) { Put32(b, 60, 0x80000000u); Put32(b, 64, 100); }},
      {"pixel format past the header", [](auto& b) { Put32(b, 88, 16); Put32(b, 92, 100); }},
  };
  // The undamaged bytes must load first; otherwise the refusals below would prove nothing about
  // the single field each case changes.
  HENHMETAFILE ok = Load(good);
  ASSERT_NE(ok, nullptr);
  DeleteEnhMetaFile(ok);
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one damage from hiding the effect of the next.
    auto bytes = good;
    c.damage(bytes);
    HENHMETAFILE mf = Load(bytes);
    EXPECT_EQ(mf, nullptr) << c.name;
    if (mf) DeleteEnhMetaFile(mf);
  }
  // An empty buffer, one byte less than the 88 bytes of the smallest header, and 196 bytes of a
  // metafile whose nBytes says 200.
  for (std::size_t cut : {std::size_t{0}, std::size_t{87}, good.size() - 4}) {
    EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(cut), good.data()), nullptr) << cut;
  }
}

TEST(EnhMetaFile, KeepsExactBytesAndCopiesOutliveTheOriginal) {
  auto bytes = RedSquare(1, 2, 3, 4).Bytes({10, 20, 30, 40});
  // The buffer is now 201 bytes while nBytes in the header still says 200, which lets the checks
  // below tell the two sizes apart.
  bytes.push_back(0xAB);  // trailing bytes past nBytes are kept as given
  HENHMETAFILE mf = Load(bytes);
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(GetEnhMetaFileBits(mf, 0, nullptr), bytes.size());
  // A buffer one byte too small yields 0, not a shortened copy.
  std::vector<BYTE> small(bytes.size() - 1);
  EXPECT_EQ(GetEnhMetaFileBits(mf, static_cast<UINT>(small.size()), small.data()), 0u);

  HENHMETAFILE copy = CopyEnhMetaFile(mf, nullptr);
  ASSERT_NE(copy, nullptr);
  // The copy has to own its bytes, as it is read after the original is gone. The old handle must
  // also be recognised as dead: a second delete reports FALSE and a size query gives 0.
  EXPECT_TRUE(DeleteEnhMetaFile(mf));
  EXPECT_FALSE(DeleteEnhMetaFile(mf));
  EXPECT_EQ(GetEnhMetaFileBits(mf, 0, nullptr), 0u);

  std::vector<BYTE> out(bytes.size());
  ASSERT_EQ(GetEnhMetaFileBits(copy, static_cast<UINT>(out.size()), out.data()), bytes.size());
  EXPECT_EQ(out, bytes);

  EXPECT_EQ(GetEnhMetaFileHeader(copy, 0, nullptr), sizeof(ENHMETAHEADER));
  ENHMETAHEADER h{};
  ASSERT_EQ(GetEnhMetaFileHeader(copy, sizeof h, &h), sizeof h);
  EXPECT_EQ(h.rclFrame.left, 10);
  EXPECT_EQ(h.rclFrame.bottom, 40);
  EXPECT_EQ(h.nBytes, bytes.size() - 1);
  // Four body records plus the header and EOF, which count as records too.
  EXPECT_EQ(h.nRecords, 6u);
  EXPECT_EQ(h.szlMicrometers.cx, 254000);
  ENHMETAHEADER partial{};
  // Eight bytes cover just the type and size fields. The frame's left edge is 10 in the metafile,
  // so the 0 found below shows that nothing was written past the requested length.
  EXPECT_EQ(GetEnhMetaFileHeader(copy, 8, &partial), 8u);
  EXPECT_EQ(partial.nSize, 108u);
  EXPECT_EQ(partial.rclFrame.left, 0);
  DeleteEnhMetaFile(copy);
}

namespace {

// Passed through the enumeration's data pointer. The default stopAfter is far above the six
// records of a RedSquare metafile, so those walks run to their end unless a test lowers it.
struct Walk {
  std::vector<DWORD> types;
  std::size_t stopAfter = 1000;
};

// Stops the walk by returning 0 once stopAfter types have been gathered; the record that reaches
// the limit is still stored. It expects 4 objects, the default handle count of EmfBuilder::Bytes,
// so it suits only metafiles built with that count.
int Collect(HDC, HANDLETABLE*, const ENHMETARECORD* record, int objects, LPARAM data) {
  auto* walk = reinterpret_cast<Walk*>(data);
  EXPECT_EQ(objects, 4);
  walk->types.push_back(record->iType);
  return walk->types.size() < walk->stopAfter;
}

}  // namespace

TEST(EnhMetaFile, EnumerationWalksSoundRecordsAndStops) {
  const auto bytes = RedSquare(0, 0, 5, 5).Bytes();
  const std::vector<DWORD> all = {EMR_HEADER,   EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT,
                                  EMR_SELECTOBJECT, EMR_RECTANGLE,       EMR_EOF};
  // Record offsets: header 108, brush 24, two selects of 12, rectangle 24.
  const std::size_t rectangleAt = 108 + 24 + 12 + 12;
  struct Case {
    const char* name;
    std::size_t at;
    DWORD size;
    std::size_t seen;
  };
  // Seen is 4 in the damaged cases: header, brush and both selections come before the rectangle.
  // The header stays intact, so loading succeeds and the bad size is met only during the walk.
  const Case cases[] = {
      {"sound", 0, 0, all.size()},
      {"size runs past the end", rectangleAt, 0x7FFFFFF0, 4},
      {"size below 8", rectangleAt, 4, 4},
      {"size not a multiple of 4", rectangleAt, 26, 4},
      {"size zero (would never advance)", rectangleAt, 0, 4},
  };
  for (const Case& c : cases) {
    auto damaged = bytes;
    // Offset 0 marks the case without damage; it would be the header, which this test leaves
    // alone.
    if (c.at) Put32(damaged, c.at + 4, c.size);
    HENHMETAFILE mf = Load(damaged);
    ASSERT_NE(mf, nullptr) << c.name;
    Walk walk;
    const BOOL complete = EnumEnhMetaFile(nullptr, mf, Collect, &walk, nullptr);
    // Enumeration reports success only if the walk got as far as EOF.
    EXPECT_EQ(complete, c.seen == all.size()) << c.name;
    EXPECT_EQ(walk.types, std::vector<DWORD>(all.begin(), all.begin() + static_cast<long>(c.seen))) << c.name;
    DeleteEnhMetaFile(mf);
  }
  HENHMETAFILE mf = Load(bytes);
  Walk early;
  // Collect returns 0 on the second record, and the enumeration hands that back as FALSE although
  // the metafile is sound.
  early.stopAfter = 2;
  EXPECT_FALSE(EnumEnhMetaFile(nullptr, mf, Collect, &early, nullptr));
  EXPECT_EQ(early.types.size(), 2u);
  DeleteEnhMetaFile(mf);
}

TEST(EnhMetaFile, PlaybackPlacesTheFrameOnTheRectangle) {
  // Reference device 96 dpi: the frame (0,0)-(2540,2540) is 96 pixels, so
  // a 32 x 32 rectangle plays at a third of it; logical units are halved
  // by the metafile's own anisotropic mapping.
  EmfBuilder e;
  // The mapping set by these records must combine with the placement on the target, not replace
  // it. Logical 48 and 144 halve to 24 and 72, shrink by a third to 8 and 24, and shift by 4 to 12
  // and 28.
  e.Record(EMR_SETMAPMODE, {MM_ANISOTROPIC});
  e.Record(EMR_SETWINDOWEXTEX, {2, 2});
  e.Record(EMR_SETVIEWPORTEXTEX, {1, 1});
  e.Record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, RGB(255, 0, 0), 0});
  e.Record(EMR_SELECTOBJECT, {1});
  e.Record(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | NULL_PEN});
  e.Record(EMR_RECTANGLE, {48, 48, 144, 144});  // pixels 24..72 of the 96
  HENHMETAFILE mf = Load(e.Bytes());
  ASSERT_NE(mf, nullptr);
  // Larger than the target rectangle, so the offset of 4 matters as well as the scale.
  RasterCanvas canvas(40, 40);
  const RECT target{4, 4, 36, 36};
  ASSERT_TRUE(PlayEnhMetaFile(canvas.dc, mf, &target));
  struct Probe {
    int x, y;
    COLORREF color;
  };
  // Points just inside and just outside the expected square from 12 to 28. The inner one is at 26,
  // not 27, because a rectangle with a null pen leaves out its last row and column.
  const Probe probes[] = {{13, 13, RGB(255, 0, 0)}, {26, 26, RGB(255, 0, 0)}, {20, 20, RGB(255, 0, 0)},
                          {11, 11, RGB(255, 255, 255)}, {29, 29, RGB(255, 255, 255)}, {20, 5, RGB(255, 255, 255)}};
  for (const Probe& p : probes) EXPECT_EQ(canvas.dc.GetPixel(p.x, p.y), p.color) << p.x << "," << p.y;
  // The DC's own state is restored after playback.
  EXPECT_EQ(canvas.dc.GetMapMode(), MM_TEXT);
  // The metafile selects a brush of its own and never selects it away, so playback has to put a
  // usable brush back into the DC.
  EXPECT_NE(canvas.dc.GetCurrentBrush()->m_hObject, nullptr);
  DeleteEnhMetaFile(mf);
}

TEST(EnhMetaFile, MalformedRecordStopsPlaybackAfterWhatWasSound) {
  // A polygon claiming more points than its record holds, between two
  // sound rectangles: the first plays, the second does not.
  EmfBuilder e = RedSquare(0, 0, 10, 10);
  // Four bounds fields, a count of 1000000 and a single packed point (5, 5). The count has to be
  // held against the record's size before any points are read.
  e.Record(EMR_POLYGON16, {0, 0, 10, 10, 1000000, 0x00050005});
  e.Record(EMR_RECTANGLE, {20, 20, 30, 30});
  // Unknown record types are skipped without stopping.
  EmfBuilder skip = RedSquare(0, 0, 10, 10);
  skip.Record(0x7777, {1, 2, 3});
  skip.Record(EMR_RECTANGLE, {20, 20, 30, 30});
  // Object numbers outside the table are refused without effect.
  EmfBuilder objects;
  // The table has 4 slots, so 9 lies outside it, and slot 0 is the metafile's own. The rectangle
  // still plays, but with the DC's brush; blue at (25, 25) would mean that the refused brush had
  // been used.
  objects.Record(EMR_CREATEBRUSHINDIRECT, {9, BS_SOLID, RGB(0, 0, 255), 0});
  objects.Record(EMR_SELECTOBJECT, {9});
  objects.Record(EMR_DELETEOBJECT, {0});
  objects.Record(EMR_RECTANGLE, {20, 20, 30, 30});
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    BOOL result;
    COLORREF first, second;
  };
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
  const Case cases[] = {
      {"overlong polygon", e.Bytes(), FALSE, red, white},
      {"unknown record", skip.Bytes(), TRUE, red, red},
      {"bad object numbers", objects.Bytes(), TRUE, white, white},
  };
  for (const Case& c : cases) {
    HENHMETAFILE mf = Load(c.bytes);
    ASSERT_NE(mf, nullptr) << c.name;
    RasterCanvas canvas(96, 96);
    // A target of 96 pixels for a 96-pixel frame plays at scale 1, so record coordinates are
    // canvas pixels.
    const RECT target{0, 0, 96, 96};
    EXPECT_EQ(PlayEnhMetaFile(canvas.dc, mf, &target), c.result) << c.name;
    EXPECT_EQ(canvas.dc.GetPixel(5, 5), c.first) << c.name;
    EXPECT_EQ(canvas.dc.GetPixel(25, 25), c.second) << c.name;
    DeleteEnhMetaFile(mf);
  }
}

namespace {

// Draws the same picture on any DC: filled and outlined figures with
// several pens and brushes, a clip, raster modes, pixels, text and blits.
void DrawPicture(CDC& dc) {
  CPen thick(PS_SOLID, 3, RGB(0, 0, 200));
  CPen dashed(PS_DASH, 1, RGB(0, 128, 0));
  CBrush yellow(RGB(255, 220, 0));
  CBrush hatch(HS_DIAGCROSS, RGB(200, 0, 0));
  // The old pen and brush are kept so that the local ones can be selected out before they are
  // destroyed on return. Fill mode, background mode and text colour stay changed in the caller's
  // DC.
  CPen* oldPen = dc.SelectObject(&thick);
  CBrush* oldBrush = dc.SelectObject(&yellow);
  dc.Rectangle(4, 4, 40, 30);
  dc.Ellipse(44, 6, 90, 40);
  dc.SelectObject(&dashed);
  dc.SelectObject(&hatch);
  // The outline crosses itself, so the fill mode can decide which parts are filled and has to
  // reach the recording too.
  const POINT star[] = {{10, 50}, {40, 90}, {5, 70}, {45, 65}, {12, 88}};
  dc.SetPolyFillMode(WINDING);
  dc.Polygon(star, 5);
  dc.RoundRect(50, 48, 92, 90, 12, 10);
  dc.Arc(60, 60, 85, 85, 90, 60, 60, 90);
  // XOR depends on what is already on the surface, so playback must keep the drawing order. The
  // mode goes back to copy before the later figures.
  dc.SetROP2(R2_XORPEN);
  dc.MoveTo(0, 45);
  dc.LineTo(95, 47);
  dc.SetROP2(R2_COPYPEN);
  // Clips the fill below, which spans x 55 to 75, down to 55 to 60. The clip has to be dropped
  // afterwards, or the pixels from x 70 on would be lost.
  dc.IntersectClipRect(0, 0, 60, 96);
  dc.FillSolidRect(55, 20, 20, 8, RGB(0, 160, 160));
  dc.SelectClipRgn(nullptr);
  for (int i = 0; i < 6; ++i) dc.SetPixel(70 + i, 2, RGB(255, 0, 255));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(10, 10, 10));
  dc.TextOut(8, 32, "Mind");
  dc.PatBlt(30, 92, 20, 3, DSTINVERT);
  // A blit from a small drawn bitmap, stretched.
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateBitmap(4, 4, 1, 32, nullptr);
  CBitmap* oldBitmap = memory.SelectObject(&bitmap);
  // A bitmap created without bits has undefined contents, so the whole of it is filled before use.
  memory.FillSolidRect(0, 0, 4, 4, RGB(0, 0, 255));
  memory.FillSolidRect(1, 1, 2, 2, RGB(255, 128, 0));
  // Enlarges by 4: the 2 x 2 orange middle lands on x 80 to 88, y 30 to 38.
  dc.StretchBlt(76, 26, 16, 16, &memory, 0, 0, 4, 4, SRCCOPY);
  // The bitmap is declared after the memory DC and is therefore destroyed first, so it must be out
  // of that DC by then.
  memory.SelectObject(oldBitmap);
  CBrush pattern;
  pattern.CreatePatternBrush(&bitmap);
  // A 10 x 10 patch is not a multiple of the 4 x 4 pattern, so both its repetition and its cut-off
  // edge are compared.
  const RECT patch{60, 4, 70, 14};
  dc.FillRect(&patch, &pattern);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

}  // namespace

TEST(EnhMetaFile, RecordedDrawingPlaysBackToTheSamePixels) {
  RasterCanvas direct(96, 96);
  DrawPicture(direct.dc);

  RasterCanvas reference(96, 96);
  const RECT frame{0, 0, 2540, 2540};  // 96 pixels at 96 dpi
  CDC recorder;
  // The description is two strings ended by a double null; the literal's implied terminator
  // supplies the second one.
  ASSERT_TRUE(recorder.Attach(CreateEnhMetaFile(reference.dc, nullptr, &frame, "tessivo\0picture\0")));
  EXPECT_EQ(recorder.GetDeviceCaps(TECHNOLOGY), DT_METAFILE);
  DrawPicture(recorder);
  // Detaching first takes the handle away from the CDC, which would otherwise still hold it after
  // closing has ended the recording.
  HENHMETAFILE mf = CloseEnhMetaFile(recorder.Detach());
  ASSERT_NE(mf, nullptr);

  // What was recorded is a sound metafile in its own right.
  std::vector<BYTE> bytes(GetEnhMetaFileBits(mf, 0, nullptr));
  ASSERT_EQ(GetEnhMetaFileBits(mf, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
  ENHMETAHEADER h{};
  ASSERT_TRUE(ParseEmfHeader(bytes.data(), bytes.size(), &h));
  EXPECT_EQ(h.nBytes, bytes.size());
  EXPECT_EQ(h.rclFrame.right, 2540);
  EXPECT_GT(h.nDescription, 0u);
  Walk walk;
  // Collect does not fit here, since the recorder and not EmfBuilder sets the number of objects.
  EXPECT_TRUE(EnumEnhMetaFile(nullptr, mf, [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM data) {
    reinterpret_cast<Walk*>(data)->types.push_back(r->iType);
    return 1;
  }, &walk, nullptr));
  // The walk includes the header and EOF, so the recorder's count must include them as well.
  EXPECT_EQ(walk.types.size(), h.nRecords);

  RasterCanvas played(96, 96);
  const RECT target{0, 0, 96, 96};
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, mf, &target));
  const auto want = direct.Pixels();
  const auto got = played.Pixels();
  int differing = 0;
  std::string map;  // 'X' marks a pixel that differs
  for (std::size_t i = 0; i < want.size(); ++i) {
    differing += want[i] != got[i];
    map += want[i] != got[i] ? 'X' : '.';
    // Ends the line after each row of 96 pixels, so a failure prints the differences as a picture
    // of the canvas.
    if (i % 96 == 95) map += '\n';
  }
  EXPECT_EQ(differing, 0) << map;
  DeleteEnhMetaFile(mf);
}

TEST(EnhMetaFile, RecorderWritesItsFileAndRefusesOtherDcs) {
  const std::string dir = ::testing::TempDir();
  // A path that cannot be written is refused when recording starts, not when it is closed.
  EXPECT_EQ(CreateEnhMetaFile(nullptr, (dir + "/missing-folder/out.emf").c_str(), nullptr, nullptr), nullptr);
  const std::string path = dir + "/x3-recorded.emf";
  HDC dc = CreateEnhMetaFile(nullptr, path.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  Rectangle(dc, 1, 1, 9, 9);
  HENHMETAFILE mf = CloseEnhMetaFile(dc);
  ASSERT_NE(mf, nullptr);
  HENHMETAFILE read = GetEnhMetaFile(path.c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(GetEnhMetaFileBits(read, 0, nullptr), GetEnhMetaFileBits(mf, 0, nullptr));
  ENHMETAHEADER h{};
  GetEnhMetaFileHeader(read, sizeof h, &h);
  // Without a frame the drawn bounds (device pixels, inclusive) set it.
  EXPECT_EQ(h.rclBounds.left, 1);
  EXPECT_EQ(h.rclBounds.bottom, 8);
  EXPECT_GT(h.rclFrame.right, h.rclFrame.left);
  DeleteEnhMetaFile(read);
  DeleteEnhMetaFile(mf);
  RasterCanvas canvas(4, 4);
  EXPECT_EQ(CloseEnhMetaFile(canvas.dc), nullptr);
}

namespace {

// Plays every record but the ones of the given type.
struct Filter {
  DWORD skip;
  int played = 0;
};

int PlayAllBut(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int objects, LPARAM data) {
  auto* filter = reinterpret_cast<Filter*>(data);
  if (record->iType == filter->skip) return 1;
  // Handing on the enumeration's table is what lets a selection find the brush that an earlier
  // record created.
  filter->played += PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
  return 1;
}

}  // namespace

TEST(EnhMetaFile, RecordsPlayedFromTheCallbackShareTheEnumerationsObjectsAndPlacement) {
  HENHMETAFILE mf = Load(RedSquare(24, 24, 72, 72).Bytes());
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
  struct Case {
    DWORD skip;
    COLORREF inside;
  };
  // Without the brush selection the DC's own white brush fills the square.
  for (const Case& c : {Case{0, red}, Case{EMR_SELECTOBJECT, white}}) {
    RasterCanvas canvas(48, 48);
    canvas.dc.SelectStockObject(WHITE_BRUSH);
    Filter filter{c.skip};
    const RECT half{0, 0, 48, 48};
    EXPECT_TRUE(EnumEnhMetaFile(canvas.dc, mf, PlayAllBut, &filter, &half));
    EXPECT_GT(filter.played, 0);
    EXPECT_EQ(canvas.dc.GetPixel(24, 24), c.inside) << c.skip;
    EXPECT_EQ(canvas.dc.GetPixel(40, 40), white) << c.skip;
  }
  // Outside an enumeration a record plays at its own coordinates.
  RasterCanvas canvas(8, 8);
  const DWORD pixel[] = {EMR_SETPIXELV, 20, 3, 4, RGB(0, 0, 255)};
  EXPECT_TRUE(PlayEnhMetaFileRecord(canvas.dc, nullptr, reinterpret_cast<const ENHMETARECORD*>(pixel), 0));
  EXPECT_EQ(canvas.dc.GetPixel(3, 4), RGB(0, 0, 255));
  // A record that ends after x must be refused before y and the colour are read, as the array
  // holds nothing beyond it.
  const DWORD shortPixel[] = {EMR_SETPIXELV, 12, 3};
  EXPECT_FALSE(PlayEnhMetaFileRecord(canvas.dc, nullptr, reinterpret_cast<const ENHMETARECORD*>(shortPixel), 0));
  DeleteEnhMetaFile(mf);
}

TEST(EnhMetaFile, WorldTransformsAndScaledExtentsMoveFigures) {
  struct Case {
    const char* name;
    std::function<void(EmfBuilder&)> setup;
    RECT painted;  // where the rectangle lands; a null pen leaves the last row and column
  };
  // Transform fields are the four matrix entries and then the x and y offsets. The square runs
  // from 0 to 10, so the first case gives 0 * 2 + 10 = 10 to 10 * 2 + 10 = 30 across, and 20 to 40
  // down.
  const Case cases[] = {
      {"set", [](EmfBuilder& e) { e.Record(EMR_SETWORLDTRANSFORM, {F(2), 0, 0, F(2), F(10), F(20)}); },
       {10, 20, 30, 40}},
      {"left multiply applies the new transform first",
       [](EmfBuilder& e) {
         e.Record(EMR_SETWORLDTRANSFORM, {F(2), 0, 0, F(2), 0, 0});
         // The shift comes before the doubling: (0 + 5) * 2 = 10 and (10 + 5) * 2 = 30.
         e.Record(EMR_MODIFYWORLDTRANSFORM, {F(1), 0, 0, F(1), F(5), F(5), MWT_LEFTMULTIPLY});
       },
       {10, 10, 30, 30}},
      {"right multiply applies it last",
       [](EmfBuilder& e) {
         e.Record(EMR_SETWORLDTRANSFORM, {F(2), 0, 0, F(2), 0, 0});
         // The shift comes after the doubling: 0 * 2 + 5 = 5 and 10 * 2 + 5 = 25.
         e.Record(EMR_MODIFYWORLDTRANSFORM, {F(1), 0, 0, F(1), F(5), F(5), MWT_RIGHTMULTIPLY});
       },
       {5, 5, 25, 25}},
      {"identity resets",
       [](EmfBuilder& e) {
         e.Record(EMR_SETWORLDTRANSFORM, {F(3), 0, 0, F(3), F(7), 0});
         // Identity mode ignores the matrix given; the zeros would otherwise collapse the square
         // to a point.
         e.Record(EMR_MODIFYWORLDTRANSFORM, {0, 0, 0, 0, 0, 0, MWT_IDENTITY});
       },
       {0, 0, 10, 10}},
      {"scaled window extent",
       [](EmfBuilder& e) {
         e.Record(EMR_SETMAPMODE, {MM_ANISOTROPIC});
         e.Record(EMR_SETWINDOWEXTEX, {6, 6});
         e.Record(EMR_SETVIEWPORTEXTEX, {6, 6});
         // Multiplies the window extent by 1/3, from 6 to 2. Against a viewport extent of 6 each
         // logical unit becomes 3 pixels, so 10 lands on 30.
         e.Record(EMR_SCALEWINDOWEXTEX, {1, 3, 1, 3});
       },
       {0, 0, 30, 30}},
      {"non-finite transform ignored",
       [](EmfBuilder& e) { e.Record(EMR_SETWORLDTRANSFORM, {0x7FC00000, 0, 0, F(2), 0, 0}); }, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    EmfBuilder e;
    c.setup(e);
    EmfBuilder square = RedSquare(0, 0, 10, 10);
    // A builder's body holds bare records without header or EOF, so two bodies can simply be
    // joined. The record count has to be added by hand, because Bytes() writes it into the header.
    e.body.bytes.insert(e.body.bytes.end(), square.body.bytes.begin(), square.body.bytes.end());
    e.records += square.records;
    HENHMETAFILE mf = Load(e.Bytes());
    ASSERT_NE(mf, nullptr) << c.name;
    RasterCanvas canvas(96, 96);
    const RECT target{0, 0, 96, 96};
    PlayEnhMetaFile(canvas.dc, mf, &target);
    const RECT& p = c.painted;
    const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
    EXPECT_EQ(canvas.dc.GetPixel(p.left, p.top), red) << c.name;
    EXPECT_EQ(canvas.dc.GetPixel(p.right - 2, p.bottom - 2), red) << c.name;
    EXPECT_EQ(canvas.dc.GetPixel(p.right, p.bottom - 2), white) << c.name;
    EXPECT_EQ(canvas.dc.GetPixel(p.right - 2, p.bottom), white) << c.name;
    // A square starting at 0 has no pixel to its left to probe.
    if (p.left > 0) {
      EXPECT_EQ(canvas.dc.GetPixel(p.left - 1, p.top), white) << c.name;
    }
    DeleteEnhMetaFile(mf);
  }
}

namespace {

// A metafile drawing "Hi" in 20-pixel Arial with the text record given.
std::vector<BYTE> TextMetafile(DWORD type) {
  EmfBuilder e;
  // The face name consists of 16-bit units, which Record() cannot write, so the fields are put
  // together here and the record counted by hand.
  EmfWriter font;
  font.U32(1);
  // A negative height asks for the size of the characters themselves, without the internal leading
  // of the cell.
  for (DWORD v : {DWORD(-20), 0u, 0u, 0u, 400u}) font.U32(v);
  font.U32(0x00000000);  // italic, underline, strike-out, charset
  font.U32(0);
  std::u16string face = u"Arial";
  face.resize(32, u'\0');
  for (char16_t c : face) font.U16(c);
  const std::size_t at = e.body.BeginRecord(EMR_EXTCREATEFONTINDIRECTW);
  e.body.bytes.insert(e.body.bytes.end(), font.bytes.begin(), font.bytes.end());
  e.body.EndRecord(at);
  e.records++;
  e.Record(EMR_SELECTOBJECT, {1});
  e.Record(EMR_SETBKMODE, {TRANSPARENT});
  e.Record(EMR_SETTEXTCOLOR, {RGB(0, 0, 0)});
  const bool wide = type == EMR_EXTTEXTOUTW;
  const DWORD chars = wide ? (u'H' | (u'i' << 16)) : ('H' | ('i' << 8));
  // The string offset 76 is the 8-byte record head plus the 17 fields before the characters. Both
  // encodings of the two letters fit one word, so the record is 80 bytes either way.
  e.Record(type, {0, 0, 40, 30, 1, 0, 0, 4, 4, 2, 76, 0, 0, 0, 0, 0, 0, chars});
  return e.Bytes();
}

}  // namespace

TEST(EnhMetaFile, NarrowAndWideTextRecordsDrawTheSameGlyphs) {
  std::vector<std::vector<COLORREF>> drawn;
  for (DWORD type : {EMR_EXTTEXTOUTA, EMR_EXTTEXTOUTW}) {
    HENHMETAFILE mf = Load(TextMetafile(type));
    ASSERT_NE(mf, nullptr);
    RasterCanvas canvas(96, 96);
    const RECT target{0, 0, 96, 96};
    EXPECT_TRUE(PlayEnhMetaFile(canvas.dc, mf, &target));
    drawn.push_back(canvas.Pixels());
    // Two blank canvases would also be equal, so each must show some glyph pixels.
    EXPECT_NE(canvas.Picture().find('#'), std::string::npos);
    DeleteEnhMetaFile(mf);
  }
  EXPECT_EQ(drawn[0], drawn[1]);
  // A string offset past the record stops playback.
  auto damaged = TextMetafile(EMR_EXTTEXTOUTW);
  // Steps back over the 20-byte EOF and the 80-byte text record. The string offset is the eleventh
  // field, at 8 + 10 * 4 = 48 within the record.
  const std::size_t textAt = damaged.size() - 20 - 76 - 4;
  Put32(damaged, textAt + 48, 0x7FFFFFF0);
  HENHMETAFILE mf = Load(damaged);
  RasterCanvas canvas(96, 96);
  const RECT target{0, 0, 96, 96};
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc, mf, &target));
  EXPECT_EQ(canvas.Picture().find('#'), std::string::npos);
  DeleteEnhMetaFile(mf);
}

TEST(EnhMetaFile, FilesRoundTripTheExactBytes) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "/x3-copy.emf";
  const auto bytes = RedSquare(1, 2, 3, 4).Bytes();
  HENHMETAFILE mf = Load(bytes);
  HENHMETAFILE written = CopyEnhMetaFile(mf, path.c_str());
  ASSERT_NE(written, nullptr);
  HENHMETAFILE read = GetEnhMetaFile(path.c_str());
  ASSERT_NE(read, nullptr);
  std::vector<BYTE> back(GetEnhMetaFileBits(read, 0, nullptr));
  GetEnhMetaFileBits(read, static_cast<UINT>(back.size()), back.data());
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(CopyEnhMetaFile(mf, (dir + "/missing-folder/x.emf").c_str()), nullptr);
  EXPECT_EQ(GetEnhMetaFile((dir + "/no-such.emf").c_str()), nullptr);
  // A file that is not a metafile is refused.
  HENHMETAFILE text = nullptr;
  {
    // The inner scope closes the file before it is read back.
    CFile file;
    ASSERT_TRUE(file.Open((dir + "/x3-text.emf").c_str(), CFile::modeCreate | CFile::modeWrite));
    // Longer than a metafile header, so it is the contents that get it refused and not the length.
    const std::string junk(200, 'x');
    file.Write(junk.data(), static_cast<UINT>(junk.size()));
  }
  text = GetEnhMetaFile((dir + "/x3-text.emf").c_str());
  EXPECT_EQ(text, nullptr);
  for (HENHMETAFILE h : {mf, written, read}) DeleteEnhMetaFile(h);
}

TEST(EnhMetaFile, AnOldFileStaysUntilItsReplacementIsComplete) {
  ScratchFolder folder;
  // Much longer than either metafile aimed at this path, so a cut or partly overwritten file would
  // show in the comparison.
  const std::string old(10000, 'o');
  const std::string path = folder.Path("picture.emf");
  folder.WriteFile("picture.emf", old);

  // A recording begun over the file and then dropped.
  HDC dc = CreateEnhMetaFile(nullptr, path.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  Rectangle(dc, 1, 1, 9, 9);
  EXPECT_EQ(folder.ReadFile("picture.emf"), old) << "recording started by cutting the old file";
  // Deleting the DC instead of closing it abandons the recording, which must leave the old file as
  // it was.
  DeleteDC(dc);
  EXPECT_EQ(folder.ReadFile("picture.emf"), old);

  // A copy whose writing fails half-way, as on a full disk.
  HENHMETAFILE mf = Load(RedSquare(1, 2, 3, 4).Bytes());
  {
    const rlimit saved = [] {
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      return limit;
    }();
    // By default this signal ends the process when the limit is hit. Ignoring it makes the write
    // fail with an error instead, so it has to be set before the limit is lowered.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // The metafile is 200 bytes, so writing breaks off after 40. Lowering just the soft limit
    // allows it to be raised again afterwards.
    limit.rlim_cur = 40;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The limit holds for the whole process. EXPECT carries on after a failure, so the limit and
    // the signal handler are put back either way.
    EXPECT_EQ(CopyEnhMetaFile(mf, path.c_str()), nullptr);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_EQ(folder.ReadFile("picture.emf"), old);
  // The failed copy must not leave a partial or temporary file behind in the folder either.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"picture.emf"});
  DeleteEnhMetaFile(mf);
}
