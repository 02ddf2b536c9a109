// Windows metafiles: the placeable header, playback, and conversion to and
// from enhanced metafiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "GdiTestSupport.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/WinMetaFile.h"

namespace {

// A 24 x 24 unit picture: a red rectangle without outline from (6,6) to (18,18).
std::vector<BYTE> RedSquareWmf() {
  // Words are stored low byte first, and the drawing records list their parameters in the reverse
  // of the GDI call's order. Objects take slots as they are created, so the brush is 0 and the pen
  // 1. The malformed-file test patches bytes by offset: 18 is the size of the first record and 74
  // the slot in the first SelectObject. Changing the records ahead of those means changing the
  // offsets too.
  return {
      0x01, 0x00,              // type: in memory
      0x09, 0x00,              // header size in words
      0x00, 0x03,              // version 3.0
      0x34, 0x00, 0x00, 0x00,  // size in words: 9 + 5+5+7+8+4+4+7+3
      0x02, 0x00,              // object slots
      0x08, 0x00, 0x00, 0x00,  // largest record in words
      0x00, 0x00,              // unused
      0x05, 0x00, 0x00, 0x00, 0x0C, 0x02, 0x18, 0x00, 0x18, 0x00,  // SetWindowExt y=24 x=24
      0x05, 0x00, 0x00, 0x00, 0x0B, 0x02, 0x00, 0x00, 0x00, 0x00,  // SetWindowOrg 0,0
      0x07, 0x00, 0x00, 0x00, 0xFC, 0x02,                          // CreateBrushIndirect:
      0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,              //   solid, red, no hatch
      0x08, 0x00, 0x00, 0x00, 0xFA, 0x02,                          // CreatePenIndirect:
      0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //   null, width 0, black
      0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x00, 0x00,              // SelectObject 0 (brush)
      0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x01, 0x00,              // SelectObject 1 (pen)
      0x07, 0x00, 0x00, 0x00, 0x1B, 0x04,                          // Rectangle:
      0x12, 0x00, 0x12, 0x00, 0x06, 0x00, 0x06, 0x00,              //   bottom, right, top, left
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                          // end of file
  };
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(WinMetaFile, HandMadePictureConvertsAndPlaysWithExpectedPixels) {
  const auto bytes = RedSquareWmf();
  ASSERT_EQ(bytes.size(), 0x34u * 2);
  // 24 pixels at 96 dpi are 635 hundredths of a millimetre.
  const METAFILEPICT picture{MM_ANISOTROPIC, 635, 635, nullptr};
  HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, &picture);
  ASSERT_NE(emf, nullptr);
  RasterCanvas canvas(48, 48);
  const RECT target{0, 0, 48, 48};  // twice the picture's size
  ASSERT_TRUE(PlayEnhMetaFile(canvas.dc, emf, &target));
  // At double size the square runs from 12 to 36. The probes keep two or more pixels away from its
  // edges, so rounding in the conversion does not decide the result.
  const struct {
    int x, y;
    COLORREF color;
  } probes[] = {{14, 14, kRed}, {24, 24, kRed}, {33, 33, kRed}, {9, 24, kWhite}, {24, 39, kWhite}, {2, 2, kWhite}};
  for (const auto& p : probes) EXPECT_EQ(canvas.dc.GetPixel(p.x, p.y), p.color) << p.x << "," << p.y;
  DeleteEnhMetaFile(emf);

  // Played straight onto a DC in its own units.
  HMETAFILE wmf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(wmf, nullptr);
  // In MM_TEXT the window extent does not scale, so one unit is one pixel and the square stays at
  // 6 to 18.
  RasterCanvas direct(24, 24);
  ASSERT_TRUE(PlayMetaFile(direct.dc, wmf));
  EXPECT_EQ(direct.dc.GetPixel(10, 10), kRed);
  EXPECT_EQ(direct.dc.GetPixel(4, 10), kWhite);
  EXPECT_EQ(direct.dc.GetMapMode(), MM_TEXT);
  // Without a buffer the call returns the size needed; with one it copies the bits, which must
  // equal the bytes that were loaded.
  EXPECT_EQ(GetMetaFileBitsEx(wmf, 0, nullptr), bytes.size());
  std::vector<BYTE> copy(bytes.size());
  EXPECT_EQ(GetMetaFileBitsEx(wmf, static_cast<UINT>(copy.size()), copy.data()), bytes.size());
  EXPECT_EQ(copy, bytes);
  EXPECT_TRUE(DeleteMetaFile(wmf));
  // The handle is dead after the first delete, so a second delete and a playback must both fail.
  EXPECT_FALSE(DeleteMetaFile(wmf));
  EXPECT_FALSE(PlayMetaFile(direct.dc, wmf));
}

// Builds a metafile from records given as 16-bit words.
class WmfBuilder {
 public:
  // Appends one record: its size as two words, low word first, then the function and the
  // parameters as given. The size counts words and includes the three ahead of the parameters, so
  // a SelectObject with one parameter has size 4. Callers must supply parameters in file order.
  // The builder is returned so that calls can be chained.
  WmfBuilder& Record(WORD function, std::vector<WORD> params) {
    const auto words = static_cast<DWORD>(3 + params.size());
    m_maxRecord = std::max(m_maxRecord, words);
    Put(static_cast<WORD>(words & 0xFFFF));
    Put(static_cast<WORD>(words >> 16));
    Put(function);
    for (WORD w : params) Put(w);
    return *this;
  }
  // Puts the header in front of the collected records and the end record behind them, leaving the
  // builder unchanged. The objects argument becomes the size of the slot table and must cover the
  // highest slot in use.
  std::vector<BYTE> Bytes(WORD objects) const {
    std::vector<BYTE> out;
    auto put = [&out](WORD w) {
      out.push_back(static_cast<BYTE>(w & 0xFF));
      out.push_back(static_cast<BYTE>(w >> 8));
    };
    // The total is in words while the body is held in bytes: a body of one 4-word record is 8
    // bytes, giving 9 + 4 + 3 = 16.
    const auto words = static_cast<DWORD>(9 + m_body.size() / 2 + 3);
    for (WORD w : {WORD{1}, WORD{9}, WORD{0x300}, WORD(words & 0xFFFF), WORD(words >> 16), objects,
                   WORD(m_maxRecord & 0xFFFF), WORD(m_maxRecord >> 16), WORD{0}}) {
      put(w);
    }
    out.insert(out.end(), m_body.begin(), m_body.end());
    for (WORD w : {WORD{3}, WORD{0}, WORD{0}}) put(w);
    return out;
  }

 private:
  void Put(WORD w) {
    m_body.push_back(static_cast<BYTE>(w & 0xFF));
    m_body.push_back(static_cast<BYTE>(w >> 8));
  }
  std::vector<BYTE> m_body;
  // Starts at 3, the size of the end record, which Bytes adds without going through Record.
  DWORD m_maxRecord = 3;
};

// Keeps the two's complement bits of a negative coordinate: S(-1) is 0xFFFF.
WORD S(int v) { return static_cast<WORD>(static_cast<std::int16_t>(v)); }

TEST(WinMetaFile, RecordsPlayAsTheDrawingCallsTheyStandFor) {
  // Each metafile selects a blue brush (slot 0) and a 2-pixel red pen
  // (slot 1) first; the same drawing made directly must give the same pixels.
  struct Case {
    const char* name;
    std::vector<std::pair<WORD, std::vector<WORD>>> records;
    std::function<void(CDC&)> draw;
  };
  const Case cases[] = {
      {"ellipse and round rectangle",
       {{0x0418, {30, 20, 4, 2}}, {0x061C, {6, 8, 38, 38, 22, 24}}},
       [](CDC& dc) {
         // The record holds {30, 20, 4, 2}, which is bottom, right, top, left. For the round
         // rectangle the corner height and width come first, ahead of the same four edges.
         dc.Ellipse(2, 4, 20, 30);
         dc.RoundRect(24, 22, 38, 38, 8, 6);
       }},
      {"arc, pie and chord",
       {{0x0817, {2, 10, 20, 2, 18, 18, 2, 2}}, {0x081A, {20, 38, 38, 20, 38, 38, 20, 20}},
        {0x0830, {38, 2, 20, 20, 38, 18, 20, 2}}},
       [](CDC& dc) {
         // Read from the back, the record gives the box, the start point and the end point: {2,
         // 10, 20, 2, 18, 18, 2, 2} is box (2, 2) to (18, 18), start (2, 20), end (10, 2).
         dc.Arc(2, 2, 18, 18, 2, 20, 10, 2);
         dc.Pie(20, 20, 38, 38, 20, 38, 38, 20);
         dc.Chord(2, 20, 18, 38, 20, 20, 2, 38);
       }},
      {"polygon, polyline and polypolygon",
       {{0x0324, {3, 2, 2, 18, 2, 10, 16}}, {0x0325, {3, 20, 2, 38, 10, 20, 18}},
        {0x0538, {2, 3, 4, 2, 22, 18, 22, 10, 36, 22, 22, 38, 22, 38, 38, 22, 38}}},
       [](CDC& dc) {
         // Point lists are the exception to the reversed order: the count comes first, then x and
         // y of each point going forward. The polypolygon gives the number of polygons, then each
         // one's count, then the points of both in one run.
         const POINT tri[] = {{2, 2}, {18, 2}, {10, 16}};
         dc.Polygon(tri, 3);
         const POINT line[] = {{20, 2}, {38, 10}, {20, 18}};
         dc.Polyline(line, 3);
         const POINT all[] = {{2, 22}, {18, 22}, {10, 36}, {22, 22}, {38, 22}, {38, 38}, {22, 38}};
         const INT counts[] = {3, 4};
         dc.PolyPolygon(all, counts, 2);
       }},
      {"lines, clipping and saved state",
       {{0x001E, {}}, {0x0416, {30, 30, 10, 10}}, {0x0214, {2, 2}}, {0x0213, {38, 38}},
        {0x0127, {S(-1)}}, {0x0214, {38, 2}}, {0x0213, {2, 38}}},
       [](CDC& dc) {
         // The first diagonal is cut to the clip from 10 to 30. Restoring the state removes that
         // clip, so the second one runs its full length; a player that lost either step would
         // differ here.
         dc.SaveDC();
         dc.IntersectClipRect(10, 10, 30, 30);
         dc.MoveTo(2, 2);
         dc.LineTo(38, 38);
         dc.RestoreDC(-1);
         dc.MoveTo(2, 38);
         dc.LineTo(38, 2);
       }},
      {"mapping and text",
       {{0x0209, {0x00FF, 0x0000}}, {0x0102, {TRANSPARENT}}, {0x0103, {MM_ANISOTROPIC}},
        {0x020C, {20, 20}}, {0x020E, {40, 40}}, {0x020B, {S(-2), 0}}, {0x041B, {8, 8, 2, 2}},
        {0x0521, {2, 'H' | ('i' << 8), 4, 10}}},
       [](CDC& dc) {
         // A 20-unit window on a 40-pixel viewport makes each unit two pixels, and the origin at y
         // -2 moves the drawing down by 4. The rectangle from (2, 2) to (8, 8) thus covers x 4 to
         // 16 and y 8 to 20. The text record holds its length, the characters packed two to a
         // word, then y and x.
         dc.SetTextColor(RGB(255, 0, 0));
         dc.SetBkMode(TRANSPARENT);
         dc.SetMapMode(MM_ANISOTROPIC);
         dc.SetWindowExt(20, 20);
         dc.SetViewportExt(40, 40);
         dc.SetWindowOrg(0, -2);
         dc.Rectangle(2, 2, 8, 8);
         dc.TextOut(10, 4, CString("Hi"));
       }},
  };
  for (const Case& c : cases) {
    WmfBuilder wmf;
    // Colours take two words, low word first: 0x0000, 0x00FF is blue and 0x00FF, 0x0000 is red.
    // The creation order fixes the slots that the two SelectObject records name.
    wmf.Record(0x02FC, {BS_SOLID, 0x0000, 0x00FF, 0})
        .Record(0x02FA, {PS_SOLID, 2, 0, 0x00FF, 0x0000})
        .Record(0x012D, {0})
        .Record(0x012D, {1});
    for (const auto& [function, params] : c.records) wmf.Record(function, params);
    const auto bytes = wmf.Bytes(2);
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(mf, nullptr) << c.name;
    RasterCanvas played(40, 40), direct(40, 40);
    EXPECT_TRUE(PlayMetaFile(played.dc, mf)) << c.name;
    {
      // The inner block ends the life of the brush and pen, so the old objects are selected back
      // before it closes. The pixels are read afterwards.
      CBrush blue(RGB(0, 0, 255));
      CPen red(PS_SOLID, 2, RGB(255, 0, 0));
      CBrush* oldBrush = direct.dc.SelectObject(&blue);
      CPen* oldPen = direct.dc.SelectObject(&red);
      c.draw(direct.dc);
      direct.dc.SelectObject(oldBrush);
      direct.dc.SelectObject(oldPen);
    }
    const auto expected = direct.Pixels();
    EXPECT_NE(expected, RasterCanvas(40, 40).Pixels()) << c.name;  // the case draws something
    EXPECT_EQ(played.Pixels(), expected) << c.name << "\n" << played.Picture(RGB(255, 0, 0)) << "\n"
                                         << direct.Picture(RGB(255, 0, 0));
    DeleteMetaFile(mf);
  }
}

TEST(WinMetaFile, PlaceableHeaderRoundTripsAndRefusesBadChecksum) {
  WmfPlaceableHeader header;
  header.left = -10;
  header.top = 20;
  header.right = 1000;
  header.bottom = 2000;
  header.inch = 1440;
  const auto bytes = WritePlaceableHeader(header);
  ASSERT_EQ(bytes.size(), kPlaceableHeaderSize);
  WmfPlaceableHeader read;
  ASSERT_TRUE(ReadPlaceableHeader(bytes.data(), bytes.size(), &read));
  EXPECT_EQ(read.left, -10);
  EXPECT_EQ(read.bottom, 2000);
  EXPECT_EQ(read.inch, 1440);
  EXPECT_EQ(read.checksum, PlaceableChecksum(header));
  // Flips one bit in the key, in the top coordinate and in the checksum itself. Damage to a
  // coordinate shows only through the checksum, which covers the words before it.
  for (std::size_t at : {std::size_t{0}, std::size_t{8}, std::size_t{20}}) {
    auto bad = bytes;
    bad[at] ^= 0x01;
    EXPECT_FALSE(ReadPlaceableHeader(bad.data(), bad.size(), nullptr)) << at;
  }
  EXPECT_FALSE(ReadPlaceableHeader(bytes.data(), bytes.size() - 1, nullptr));
}

// Records a 40 x 40 pixel picture, converts it to a Windows metafile and
// back, and plays both enhanced metafiles onto raster DCs.
struct RoundTrip {
  RasterCanvas original{40, 40};
  RasterCanvas converted{40, 40};
};

// The result goes through a reference because ASSERT needs a function returning void. After a
// failed step the canvases keep whatever they held, so the caller's pixel checks still run.
template <typename Draw>
void ConvertBothWays(Draw draw, RoundTrip& out) {
  const RECT frame{0, 0, 1058, 1058};  // 40 pixels at 96 dpi
  HDC recording = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
  ASSERT_NE(recording, nullptr);
  draw(*CDC::FromHandle(recording));
  HENHMETAFILE original = CloseEnhMetaFile(recording);
  ASSERT_NE(original, nullptr);
  // A null buffer asks for the size. A result of 18 bytes would be a bare header, so more is
  // required. A buffer one byte short must yield 0 and not a partial copy.
  const UINT size = GetWinMetaFileBits(original, 0, nullptr, MM_ANISOTROPIC, nullptr);
  ASSERT_GT(size, 18u);
  std::vector<BYTE> wmf(size);
  EXPECT_EQ(GetWinMetaFileBits(original, size - 1, wmf.data(), MM_ANISOTROPIC, nullptr), 0u);
  ASSERT_EQ(GetWinMetaFileBits(original, size, wmf.data(), MM_ANISOTROPIC, nullptr), size);
  const METAFILEPICT picture{MM_ANISOTROPIC, 1058, 1058, nullptr};
  HENHMETAFILE converted = SetWinMetaFileBits(size, wmf.data(), nullptr, &picture);
  ASSERT_NE(converted, nullptr);
  const RECT target{0, 0, 40, 40};
  EXPECT_TRUE(PlayEnhMetaFile(out.original.dc, original, &target));
  EXPECT_TRUE(PlayEnhMetaFile(out.converted.dc, converted, &target));
  DeleteEnhMetaFile(original);
  DeleteEnhMetaFile(converted);
}

TEST(WinMetaFile, RecordedStraightShapesSurviveConversionPixelForPixel) {
  RoundTrip trip;
  ConvertBothWays(
      [](CDC& dc) {
        CBrush blue(RGB(0, 0, 255));
        CPen green(PS_SOLID, 3, RGB(0, 160, 0));
        dc.SelectObject(&blue);
        dc.SelectObject(&green);
        dc.Rectangle(4, 4, 20, 30);
        dc.SaveDC();
        // The null pen leaves the triangle without an outline. RestoreDC then brings back the
        // green pen for the next rectangle, so the conversion has to carry saved state as well as
        // shapes.
        dc.SelectStockObject(NULL_PEN);
        const POINT tri[] = {{5, 34}, {35, 34}, {20, 38}};
        dc.Polygon(tri, 3);
        dc.RestoreDC(-1);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(24, 4, 36, 16);  // outline only
        dc.SelectStockObject(BLACK_PEN);
        dc.MoveTo(2, 2);
        dc.LineTo(37, 37);
        dc.SetPixel(38, 20, RGB(200, 0, 0));
        // The clip spans x 22 to 30 and y 18 to 40, while the PatBlt covers x 20 to 40 and y 16 to
        // 20. What remains is x 22 to 30, y 18 to 20: (25, 18) turns red, while (21, 18) and (31,
        // 18) stay white.
        dc.IntersectClipRect(22, 18, 30, 40);
        CBrush red(RGB(255, 0, 0));
        dc.SelectObject(&red);
        dc.PatBlt(20, 16, 20, 4, PATCOPY);  // clipped to x 22..30
        dc.SelectClipRgn(nullptr);
        dc.SetTextColor(RGB(128, 0, 128));
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(24, 22, CString("ab"));
      },
      trip);
  EXPECT_EQ(trip.converted.Pixels(), trip.original.Pixels()) << trip.original.Picture(RGB(0, 160, 0)) << "\n"
                                                              << trip.converted.Picture(RGB(0, 160, 0));
  EXPECT_EQ(trip.converted.dc.GetPixel(20, 36), RGB(0, 0, 255));
  EXPECT_EQ(trip.converted.dc.GetPixel(30, 10), RGB(255, 255, 255));
  EXPECT_EQ(trip.converted.dc.GetPixel(38, 20), RGB(200, 0, 0));
  EXPECT_EQ(trip.converted.dc.GetPixel(25, 18), RGB(255, 0, 0));
  EXPECT_EQ(trip.converted.dc.GetPixel(21, 18), RGB(255, 255, 255));
  EXPECT_EQ(trip.converted.dc.GetPixel(31, 18), RGB(255, 255, 255));
  EXPECT_NE(trip.converted.Picture(RGB(128, 0, 128)).find('#'), std::string::npos);
}

TEST(WinMetaFile, RecordedCurvesSurviveConversionAsPolygons) {
  // Curves are flattened on the way, which may move pixels on their edges
  // only.
  RoundTrip trip;
  ConvertBothWays(
      [](CDC& dc) {
        CBrush blue(RGB(0, 0, 255));
        CPen green(PS_SOLID, 3, RGB(0, 160, 0));
        dc.SelectObject(&blue);
        dc.SelectObject(&green);
        dc.Ellipse(4, 4, 36, 36);
      },
      trip);
  // Single points are compared here because flattening rules out a match of whole images. The
  // 3-pixel outline is centred on the ellipse's edge, so at x 4 it covers about x 3 to 5. The
  // other probes lie well inside the fill or out in the corners.
  const struct {
    int x, y;
    COLORREF color;
  } probes[] = {{20, 20, RGB(0, 0, 255)}, {12, 20, RGB(0, 0, 255)},  {5, 20, RGB(0, 160, 0)},
                {20, 34, RGB(0, 160, 0)}, {2, 2, RGB(255, 255, 255)}, {35, 35, RGB(255, 255, 255)}};
  for (const auto& p : probes) {
    EXPECT_EQ(trip.original.dc.GetPixel(p.x, p.y), p.color) << p.x << "," << p.y;
    EXPECT_EQ(trip.converted.dc.GetPixel(p.x, p.y), p.color) << p.x << "," << p.y;
  }
}

TEST(WinMetaFile, MalformedMetafilesAreRefused) {
  const auto good = RedSquareWmf();
  struct Case {
    const char* name;
    std::size_t at;
    BYTE value;
  };
  // Each entry spoils one header byte: the type, the low byte of the header size, which must be 9,
  // or the high byte of the version. Both loading functions must refuse the result outright.
  const Case headers[] = {{"type", 0, 3}, {"header size", 2, 8}, {"version", 5, 0x02}};
  for (const Case& c : headers) {
    auto bad = good;
    bad[c.at] = c.value;
    EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(bad.size()), bad.data()), nullptr) << c.name;
    EXPECT_EQ(SetWinMetaFileBits(static_cast<UINT>(bad.size()), bad.data(), nullptr, nullptr), nullptr) << c.name;
  }
  // A header takes 18 bytes, so 17 cannot hold one.
  EXPECT_EQ(SetMetaFileBitsEx(17, good.data()), nullptr);

  // Records that break the picture stop playback with what came before drawn.
  const Case records[] = {
      {"record size past the end", 18, 0x7F},   // SetWindowExt claims 127 words
      {"record size under three words", 18, 2},
      {"object index outside the table", 74, 9},  // SelectObject 9 of 2
  };
  for (const Case& c : records) {
    auto bad = good;
    bad[c.at] = c.value;
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bad.size()), bad.data());
    // Loading succeeds because the header is intact; bad records come to light during playback.
    // The damage sits ahead of the Rectangle record, so the canvas must still be white there.
    ASSERT_NE(mf, nullptr) << c.name;
    RasterCanvas canvas(24, 24);
    EXPECT_FALSE(PlayMetaFile(canvas.dc, mf)) << c.name;
    EXPECT_EQ(canvas.dc.GetPixel(10, 10), kWhite) << c.name;
    DeleteMetaFile(mf);
  }

  // A polygon claiming more points than its record holds.
  std::vector<BYTE> poly(good.begin(), good.end() - 6);
  const BYTE record[] = {0x06, 0x00, 0x00, 0x00, 0x24, 0x03, 0xFF, 0x7F, 0x01, 0x00, 0x02, 0x00};
  poly.insert(poly.end(), std::begin(record), std::end(record));
  const DWORD words = static_cast<DWORD>(poly.size() / 2);
  // The header must state the new length: 104 - 6 + 12 = 110 bytes, or 55 words. That fits the low
  // byte, and the other size bytes are already zero.
  poly[6] = static_cast<BYTE>(words);
  HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(poly.size()), poly.data());
  ASSERT_NE(mf, nullptr);
  RasterCanvas canvas(24, 24);
  EXPECT_FALSE(PlayMetaFile(canvas.dc, mf));
  EXPECT_EQ(canvas.dc.GetPixel(10, 10), kRed);  // the rectangle before it was drawn
  DeleteMetaFile(mf);
}

// META_CREATEREGION's words for one rectangle: header, one scan, its edges.
std::vector<WORD> RegionRecord(int l, int t, int r, int b) {
  // These are 17 words, and 34 is their length in bytes. The rectangle appears twice, first as the
  // bounds and then as a scan from t to b with the edges l and r. The scan's count of 2 edges
  // stands before and after it.
  return {0, 6, 0, 0, 34, 1, 1, S(l), S(t), S(r), S(b), 2, S(t), S(b), S(l), S(r), 2};
}

TEST(WinMetaFile, RegionFloodBitmapAndPaletteRecordsPlay) {
  struct Expect {
    int x, y;
    COLORREF color;
  };
  // Records follow a brush in slot 0 and a region in slot 1, so the first object a case creates
  // gets slot 2. The brush is not selected beforehand: cases that paint with it select it first,
  // while the fill and frame records name it directly.
  struct Case {
    const char* name;
    std::vector<std::pair<WORD, std::vector<WORD>>> records;
    // Probes sit on both sides of exclusive edges. The region from 2 to 10 colours (9, 9) but not
    // (10, 10), and a 4-pixel stretch at 30 colours (33, 33) but not (34, 34).
    std::vector<Expect> pixels;
  };
  // Slot 0 holds a red brush, slot 1 a region from (2,2) to (10,10).
  const Case cases[] = {
      {"fill region", {{0x0228, {1, 0}}}, {{2, 2, kRed}, {9, 9, kRed}, {10, 10, kWhite}}},
      {"frame region", {{0x0429, {1, 0, 2, 2}}}, {{2, 5, kRed}, {3, 5, kRed}, {5, 5, kWhite}, {9, 9, kRed}}},
      {"invert region", {{0x012A, {1}}}, {{2, 2, RGB(0, 0, 0)}, {10, 10, kWhite}}},
      {"paint region with the selected brush", {{0x012D, {0}}, {0x012B, {1}}}, {{5, 5, kRed}, {11, 5, kWhite}}},
      {"flood fill of the surface",
       {{0x012D, {0}}, {0x0548, {FLOODFILLSURFACE, 0xFFFF, 0x00FF, 20, 20}}},
       {{0, 0, kRed}, {39, 39, kRed}}},
      {"flood fill up to a border",
       {{0x02FA, {PS_SOLID, 0, 0, 0, 0}},
        {0x012D, {2}},
        {0x0325, {5, 12, 12, 30, 12, 30, 30, 12, 30, 12, 12}},
        {0x012D, {0}},
        {0x0419, {0, 0, 20, 20}}},
       {{20, 20, kRed}, {29, 29, kRed}, {12, 20, RGB(0, 0, 0)}, {35, 20, kWhite}}},
      {"device bitmap, one bit deep: clear bits take the text colour",
       {{0x0209, {0x00FF, 0x0000}},
        {0x0922, {LOWORD(SRCCOPY), HIWORD(SRCCOPY), 0, 0, 2, 8, 20, 20, 0, 8, 2, 2, 0x0101, 0x00F0, 0x00F0}}},
       {{20, 20, kWhite}, {23, 21, kWhite}, {24, 20, kRed}, {27, 21, kRed}, {28, 20, kWhite}}},
      {"device bitmap stretched",
       {{0x0B23, {LOWORD(SRCCOPY), HIWORD(SRCCOPY), 1, 1, 0, 0, 4, 4, 30, 30, 0, 1, 1, 4, 0x1801, 0x00FF, 0x0000}}},
       {{30, 30, RGB(0, 0, 255)}, {33, 33, RGB(0, 0, 255)}, {34, 34, kWhite}}},
      {"blit without a bitmap paints with the brush",
       {{0x012D, {0}},
        {0x0922, {LOWORD(PATCOPY), HIWORD(PATCOPY), 0, 0, 0, 3, 3, 30, 30}},
        {0x0940, {LOWORD(PATCOPY), HIWORD(PATCOPY), 0, 0, 0, 3, 3, 20, 30}}},
       {{30, 30, kRed}, {32, 32, kRed}, {30, 20, kRed}, {33, 33, kWhite}}},
      {"palette colours through the selected palette",
       {{0x00F7, {0x300, 2, 0x0000, 0x0000, 0xFF00, 0x0000}},
        {0x0234, {2}},
        {0x0035, {}},
        {0x02FC, {BS_SOLID, 0x0001, 0x0100, 0}},
        {0x012D, {3}},
        {0x02FA, {PS_NULL, 0, 0, 0, 0}},
        {0x012D, {4}},
        {0x041B, {20, 20, 12, 12}},
        {0x0037, {1, 1, 0x0000, 0x00FF}},
        {0x041B, {30, 30, 22, 22}}},
       {{15, 15, RGB(0, 255, 0)}, {25, 25, RGB(0, 0, 255)}}},
      {"new objects take the lowest freed slot; a pattern brush holds one",
       {{0x01F9, {}},
        {0x01F0, {0}},
        {0x01F0, {2}},
        {0x01F0, {4}},
        {0x02FC, {BS_SOLID, 0xFF00, 0x0000, 0}},
        {0x02FC, {BS_SOLID, 0x0000, 0x00FF, 0}},
        {0x012D, {0}},
        {0x041B, {20, 20, 12, 12}},
        {0x012D, {2}},
        {0x041B, {30, 30, 22, 22}}},
       {{15, 15, RGB(0, 255, 0)}, {25, 25, RGB(0, 0, 255)}}},
  };
  // In the palette case the brush holds an index, not a colour. Entry 1 starts green, and after it
  // is set to blue the same selected brush paints the second rectangle blue, so the index must be
  // looked up when drawing.
  for (const Case& c : cases) {
    WmfBuilder wmf;
    wmf.Record(0x02FC, {BS_SOLID, 0x00FF, 0x0000, 0}).Record(0x06FF, RegionRecord(2, 2, 10, 10));
    for (const auto& [function, params] : c.records) wmf.Record(function, params);
    // Five slots are enough for the palette case, which adds a palette, a brush and a pen in 2, 3
    // and 4. In the slot case the pattern brush takes 2; then 0 and 2 are freed, and deleting the
    // empty slot 4 must not stop playback. The green brush lands in 0 and the blue one in 2.
    const auto bytes = wmf.Bytes(5);
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(mf, nullptr) << c.name;
    RasterCanvas canvas(40, 40);
    EXPECT_TRUE(PlayMetaFile(canvas.dc, mf)) << c.name;
    for (const Expect& e : c.pixels) {
      EXPECT_EQ(canvas.dc.GetPixel(e.x, e.y), e.color) << c.name << " at " << e.x << "," << e.y;
    }
    DeleteMetaFile(mf);
  }
}

TEST(WinMetaFile, DamagedRegionFloodBitmapAndPaletteRecordsStopPlayback) {
  // Each record claims more than it holds or names something unusable. For example, 200 bitmap
  // rows of 2 bytes need 400 bytes where two words follow, and slot 9 lies outside a table of
  // three.
  const struct {
    const char* name;
    WORD function;
    std::vector<WORD> params;
  } cases[] = {
      {"fill region naming a slot past the table", 0x0228, {9, 0}},
      {"frame region without its extents", 0x0429, {1, 0}},
      {"flood fill too short", 0x0419, {0, 0}},
      {"device bitmap rows past the record",
       0x0922,
       {LOWORD(SRCCOPY), HIWORD(SRCCOPY), 0, 0, 2, 8, 0, 0, 0, 8, 200, 2, 0x0101, 0}},
      {"device bitmap of two planes",
       0x0922,
       {LOWORD(SRCCOPY), HIWORD(SRCCOPY), 0, 0, 1, 8, 0, 0, 0, 8, 1, 2, 0x0102, 0}},
      {"palette entries past the record", 0x00F7, {0x300, 40, 0, 0}},
      {"palette entries to set past the record", 0x0037, {0, 40, 0, 0}},
  };
  for (const auto& c : cases) {
    WmfBuilder wmf;
    wmf.Record(0x02FC, {BS_SOLID, 0x00FF, 0x0000, 0}).Record(0x06FF, RegionRecord(2, 2, 10, 10));
    // A valid red rectangle follows the damaged record. If (25, 25) is still white, playback
    // stopped at the damage and did not skip over it.
    wmf.Record(c.function, c.params).Record(0x012D, {0}).Record(0x041B, {30, 30, 20, 20});
    const auto bytes = wmf.Bytes(3);
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(mf, nullptr) << c.name;
    RasterCanvas canvas(40, 40);
    EXPECT_FALSE(PlayMetaFile(canvas.dc, mf)) << c.name;
    EXPECT_EQ(canvas.dc.GetPixel(25, 25), kWhite) << c.name;
    DeleteMetaFile(mf);
  }
}

TEST(WinMetaFile, ConversionHonoursTheMappingModeAndReferenceResolution) {
  // A red square from (10,10) to (20,20) pixels in a picture whose frame
  // starts 5 pixels in: the frame's corner becomes the origin.
  const RECT frame{132, 132, 1058, 1058};  // 5 to 40 pixels at 96 dpi
  HDC recording = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
  ASSERT_NE(recording, nullptr);
  {
    CDC* dc = CDC::FromHandle(recording);
    dc->SelectStockObject(NULL_PEN);
    CBrush red(kRed);
    CBrush* old = dc->SelectObject(&red);
    // With the null pen the last row and column are not painted, so 21 as the far edge gives a
    // square ending at 20. Measured from the frame's corner, 5 pixels in, it runs from 5 to 15.
    dc->Rectangle(10, 10, 21, 21);
    dc->SelectObject(old);
  }
  HENHMETAFILE emf = CloseEnhMetaFile(recording);
  ASSERT_NE(emf, nullptr);
  // Asks for the size, then fetches the bits with the same mode and reference. An empty vector
  // means the conversion was refused, and the second call is then skipped.
  auto convert = [&](int mode, HDC reference) {
    std::vector<BYTE> wmf(GetWinMetaFileBits(emf, 0, nullptr, mode, reference));
    EXPECT_FALSE(wmf.empty()) << mode;
    if (!wmf.empty()) {
      EXPECT_EQ(GetWinMetaFileBits(emf, static_cast<UINT>(wmf.size()), wmf.data(), mode, reference), wmf.size());
    }
    return wmf;
  };
  // The setup runs before playback so that the DC already has the mapping the picture is to be
  // played in.
  auto play = [](const std::vector<BYTE>& wmf, const std::function<void(CDC&)>& setup, RasterCanvas& canvas) {
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(wmf.size()), wmf.data());
    ASSERT_NE(mf, nullptr);
    setup(canvas.dc);
    EXPECT_TRUE(PlayMetaFile(canvas.dc, mf));
    DeleteMetaFile(mf);
  };
  struct Probe {
    int x, y;
    COLORREF color;
  };
  // Pixels read in device units, whatever mapping the player left.
  auto check = [](RasterCanvas& canvas, std::initializer_list<Probe> probes, const char* name) {
    canvas.dc.SetMapMode(MM_TEXT);
    for (const Probe& p : probes) {
      EXPECT_EQ(canvas.dc.GetPixel(p.x, p.y), p.color) << name << " at " << p.x << "," << p.y;
    }
  };

  // Pixels of the screen at 96 dpi, from the frame's corner.
  RasterCanvas text(60, 60);
  play(
      convert(MM_TEXT, nullptr), [](CDC&) {}, text);
  check(text, {{5, 5, kRed}, {14, 14, kRed}, {4, 4, kWhite}, {16, 16, kWhite}}, "text");

  // A reference device of twice the resolution doubles the pixels.
  SetScreenDpiForTesting(192);
  RasterCanvas fine(60, 60);
  play(
      convert(MM_TEXT, nullptr), [](CDC&) {}, fine);
  SetScreenDpiForTesting(96);
  check(fine, {{10, 10, kRed}, {29, 29, kRed}, {9, 9, kWhite}, {31, 31, kWhite}}, "double resolution");

  // Fixed units with y running up: played in the same mode they land as
  // the pixels did.
  RasterCanvas metric(60, 60);
  // A unit is a tenth of a millimetre, so a pixel at 96 dpi is about 2.6 units and edges may
  // round. The probes therefore stay a pixel or more away from the square's edges at 5 and 15.
  play(
      convert(MM_LOMETRIC, nullptr), [](CDC& dc) { dc.SetMapMode(MM_LOMETRIC); }, metric);
  check(metric, {{6, 6, kRed}, {14, 14, kRed}, {3, 3, kWhite}, {17, 17, kWhite}}, "lometric");

  // A scalable picture fills the viewport its player gives it.
  RasterCanvas scaled(80, 80);
  play(
      convert(MM_ANISOTROPIC, nullptr),
      [](CDC& dc) {
        dc.SetMapMode(MM_ANISOTROPIC);
        // The square from 5 to 15 doubles to 10 to 30.
        dc.SetViewportExt(70, 70);  // twice the frame's 35 pixels
      },
      scaled);
  check(scaled, {{11, 11, kRed}, {29, 29, kRed}, {8, 8, kWhite}, {33, 33, kWhite}}, "anisotropic");

  // Neither 0 nor 99 is a mapping mode, so even the size query must return 0.
  EXPECT_EQ(GetWinMetaFileBits(emf, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(GetWinMetaFileBits(emf, 0, nullptr, 99, nullptr), 0u);
  DeleteEnhMetaFile(emf);
}

}  // namespace
