// The TrueType PostScript-name reader on hand-made buffers and on the
// installed fonts, and the glyph outline reader on native outline buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/vector/GlyphOutline.h"
#include "export/vector/TrueTypeName.h"
#include "tests/support/ExternalTools.h"

namespace {

// Font files store numbers with the high byte first, whatever the machine. The buffer must already
// reach past the bytes written, as the index is not checked.
void Put16(std::vector<unsigned char>& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}

void Put32(std::vector<unsigned char>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

struct NameRecord {
  unsigned platform, encoding, language, name;
  std::string text;
};

// A font file of one 'name' table holding the records.
std::vector<unsigned char> FontWithNames(const std::vector<NameRecord>& records, const char* tag = "name") {
  // The file header takes 12 bytes and its single table entry 16, so the table starts at byte 28.
  // Inside it come 6 header bytes, 12 per record, then the strings. One record with the text
  // MacName makes 28 + 18 + 7 = 53 bytes.
  const std::size_t tableAt = 12 + 16;
  const std::size_t storage = 6 + 12 * records.size();
  std::size_t textBytes = 0;
  for (const NameRecord& r : records) textBytes += r.text.size();
  std::vector<unsigned char> b(tableAt + storage + textBytes);
  Put32(b, 0, 0x00010000);
  Put16(b, 4, 1);
  std::memcpy(&b[12], tag, 4);
  Put32(b, 12 + 8, tableAt);
  Put32(b, 12 + 12, static_cast<uint32_t>(storage + textBytes));
  Put16(b, tableAt + 2, static_cast<unsigned>(records.size()));
  // The storage offset counts from the start of the name table, while each record's string offset
  // counts from the start of the storage.
  Put16(b, tableAt + 4, static_cast<unsigned>(storage));
  std::size_t offset = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t r = tableAt + 6 + 12 * i;
    Put16(b, r, records[i].platform);
    Put16(b, r + 2, records[i].encoding);
    Put16(b, r + 4, records[i].language);
    Put16(b, r + 6, records[i].name);
    Put16(b, r + 8, static_cast<unsigned>(records[i].text.size()));
    Put16(b, r + 10, static_cast<unsigned>(offset));
    std::memcpy(&b[tableAt + storage + offset], records[i].text.data(), records[i].text.size());
    offset += records[i].text.size();
  }
  return b;
}

TEST(TrueTypeName, ReadsOnlyTheMacintoshPostScriptName) {
  CString name("Face");
  // Name 6 is the PostScript name, but this record belongs to platform 3, Windows, and the reader
  // takes only platform 1. On failure the caller's string stays as it was. The two temporaries
  // have equal contents, so the size fits the data.
  EXPECT_FALSE(ReadPostScriptName(name, FontWithNames({{3, 1, 0x409, 6, "WinName"}}).data(),
                                  FontWithNames({{3, 1, 0x409, 6, "WinName"}}).size()));
  EXPECT_STREQ(name.c_str(), "Face");
  const std::vector<unsigned char> both = FontWithNames({{3, 1, 0x409, 6, "WinName"}, {1, 0, 0, 6, "MacName"}});
  EXPECT_TRUE(ReadPostScriptName(name, both.data(), both.size()));
  EXPECT_STREQ(name.c_str(), "MacName");
  // An empty Macintosh name still counts as found, so the call succeeds and clears the string.
  const std::vector<unsigned char> empty = FontWithNames({{1, 0, 0, 6, ""}});
  EXPECT_TRUE(ReadPostScriptName(name, empty.data(), empty.size()));
  EXPECT_STREQ(name.c_str(), "");
}

TEST(TrueTypeName, TagsMatchWithTheirCase) {
  const std::vector<unsigned char> upper = FontWithNames({{1, 0, 0, 6, "X"}}, "NAME");
  CString name("kept");
  EXPECT_FALSE(ReadPostScriptName(name, upper.data(), upper.size()));
  EXPECT_EQ(FindFontTable(upper.data(), upper.size(), "name"), nullptr);
  EXPECT_NE(FindFontTable(upper.data(), upper.size(), "NAME"), nullptr);
  // The tag's first letter lands in the highest byte, n being 0x6E, which matches a tag read from
  // the file as a number with its high byte first.
  EXPECT_EQ(TagValue("name"), 0x6E616D65u);
  EXPECT_EQ(TagValue(nullptr), 0u);
  EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
}

TEST(TrueTypeName, OffsetsPastTheBufferAreNotFound) {
  const std::vector<unsigned char> good = FontWithNames({{1, 0, 0, 6, "MacName"}});
  const std::size_t tableAt = 28;
  // Each row damages one field of a good 53-byte font, giving its place, width and new value. A
  // record count of 40, for instance, needs 6 + 480 bytes in a table of 25. The largest values
  // also lie just under the signed 32-bit limit, where adding an offset could overflow.
  const struct {
    const char* what;
    std::size_t at;
    int bytes;
    uint32_t value;
  } damages[] = {
      {"table count", 4, 2, 50},
      {"table offset", 12 + 8, 4, 0x7FFFFFF0},
      {"table length", 12 + 12, 4, 0x7FFFFFF0},
      {"record count", tableAt + 2, 2, 40},
      {"storage offset", tableAt + 4, 2, 0xFFF0},
      {"string length", tableAt + 6 + 8, 2, 0xFFF0},
      {"string offset", tableAt + 6 + 10, 2, 0xFFF0},
  };
  for (const auto& d : damages) {
    std::vector<unsigned char> bad = good;
    if (d.bytes == 2)
      Put16(bad, d.at, d.value);
    else
      Put32(bad, d.at, d.value);
    CString name("kept");
    EXPECT_FALSE(ReadPostScriptName(name, bad.data(), bad.size())) << d.what;
    EXPECT_STREQ(name.c_str(), "kept") << d.what;
  }
  CString name;
  // Eight bytes end inside the 12-byte file header, so the reader has to stop before it looks for
  // any table.
  EXPECT_FALSE(ReadPostScriptName(name, good.data(), 8));
  EXPECT_FALSE(ReadPostScriptName(name, nullptr, 0));
}

TEST(TrueTypeName, InstalledFontsGiveTheirPostScriptNames) {
  const struct {
    const char* path;
    const char* name;
  } fonts[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans"},
      {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "LiberationSans"},
      {"/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf", "LiberationSerif-BoldItalic"},
  };
  int read = 0;
  for (const auto& f : fonts) {
    std::ifstream in(f.path, std::ios::binary);
    // A font that is not installed is passed over, and the test is skipped only when none of them
    // could be read.
    if (!in) continue;
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CString name("none");
    EXPECT_TRUE(ReadPostScriptName(name, data.data(), data.size())) << f.path;
    EXPECT_STREQ(name.c_str(), f.name) << f.path;
    ++read;
  }
  if (read == 0) GTEST_SKIP() << "no DejaVu or Liberation font installed";
}

// Native outline buffers: polygon headers and curve records with 16.16
// points, as the font layer writes them in the machine's order.
class OutlineBuffer {
 public:
  // Starts a polygon and remembers where its header lies. The first number is the record size, at
  // first the header's own 16 bytes, and each Curve call raises it.
  void Polygon(double x, double y) {
    m_polygon = m_bytes.size();
    Append32(16);
    Append32(24);
    Fixed(x);
    Fixed(y);
  }
  // Needs a polygon begun before it, because the size it updates is that of the latest one. Kind 1
  // holds straight lines and kind 2 splines.
  void Curve(int kind, const std::vector<std::pair<double, double>>& points) {
    Append16(static_cast<uint16_t>(kind));
    Append16(static_cast<uint16_t>(points.size()));
    for (auto [x, y] : points) {
      Fixed(x);
      Fixed(y);
    }
    // The size covers the header and all curves so far: a first curve of two points adds 4 + 2 * 8
    // = 20 bytes, which makes 36.
    const uint32_t size = static_cast<uint32_t>(m_bytes.size() - m_polygon);
    std::memcpy(&m_bytes[m_polygon], &size, 4);
  }
  std::vector<unsigned char>& Bytes() { return m_bytes; }

 private:
  void Append32(uint32_t v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    m_bytes.insert(m_bytes.end(), b, b + 4);
  }
  void Append16(uint16_t v) {
    unsigned char b[2];
    std::memcpy(b, &v, 2);
    m_bytes.insert(m_bytes.end(), b, b + 2);
  }
  void Fixed(double v) {
    // Rounding down keeps the fraction positive for negative values: -0.5 becomes whole -1 and
    // fraction 32768. The fraction is stored ahead of the whole part.
    const int16_t whole = static_cast<int16_t>(std::floor(v));
    const uint16_t fraction = static_cast<uint16_t>(std::lround((v - whole) * 65536.0));
    Append16(fraction);
    Append16(static_cast<uint16_t>(whole));
  }
  std::vector<unsigned char> m_bytes;
  std::size_t m_polygon = 0;
};

// Puts points and contour starts into one line of text, so that a single comparison checks kinds,
// coordinates and order, and a failure shows the whole outline.
std::string Describe(const ExportGlyph& glyph) {
  std::string out;
  for (const ExportGlyphPoint& p : glyph.points) {
    char text[64];
    std::snprintf(text, sizeof(text), "%d(%g,%g) ", p.kind, p.x, p.y);
    out += text;
  }
  out += "|";
  for (int start : glyph.contourStarts) out += " " + std::to_string(start);
  return out;
}

// In the expected text 128 opens a contour, 129 is a point on the outline and 131 a control point.
// The starts end with the total point count, so even an empty glyph has the one entry 0.
TEST(GlyphOutline, SplinesLinesAndContourStarts) {
  const struct {
    const char* what;
    void (*build)(OutlineBuffer&);
    const char* expected;
  } cases[] = {
      {"two-point spline", [](OutlineBuffer& b) {
         b.Polygon(0, 0);
         b.Curve(2, {{10, 0}, {20, 10}});
       }, "128(0,0) 131(10,0) 129(20,10) | 0 3"},
      {"three-point spline", [](OutlineBuffer& b) {
         b.Polygon(0, 0);
         // Between two control points in a row the spline has an implied point on the curve at
         // their middle: 10, 0 and 20, 10 give 15, 5.
         b.Curve(2, {{10, 0}, {20, 10}, {30, 30}});
       }, "128(0,0) 131(10,0) 129(15,5) 131(20,10) 129(30,30) | 0 5"},
      {"lines and two contours", [](OutlineBuffer& b) {
         b.Polygon(1, 2);
         b.Curve(1, {{3, 4}, {5, 6}});
         b.Polygon(7, 8);
         b.Curve(1, {{9, 10}});
       }, "128(1,2) 129(3,4) 129(5,6) 128(7,8) 129(9,10) | 0 3 5"},
      {"empty glyph", [](OutlineBuffer&) {}, "| 0"},
  };
  for (const auto& c : cases) {
    OutlineBuffer buffer;
    c.build(buffer);
    ExportGlyph glyph;
    EXPECT_TRUE(AppendGlyphOutline(buffer.Bytes().data(), buffer.Bytes().size(), glyph)) << c.what;
    EXPECT_EQ(Describe(glyph), c.expected) << c.what;
  }
  // The fraction counts in 65535ths.
  EXPECT_DOUBLE_EQ(GlyphFixedValue(65535, 2), 3.0);
  // With 65535 as divisor, 0x8000 is slightly more than a half, so the value is about -0.49999 and
  // not -0.5.
  EXPECT_DOUBLE_EQ(GlyphFixedValue(0x8000, -1), -1 + 32768 / 65535.0);
}

TEST(GlyphOutline, CutAndOversizedRecordsStopCleanly) {
  OutlineBuffer buffer;
  buffer.Polygon(0, 0);
  buffer.Curve(1, {{1, 1}, {2, 2}});
  const std::vector<unsigned char> whole = buffer.Bytes();
  // The buffer is cut at each length short of its 36 bytes. Only length 0 counts as complete,
  // being an empty glyph. After a failure the starts still end with the number of points kept, so
  // the contours can be walked.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    ExportGlyph glyph;
    const bool complete = AppendGlyphOutline(whole.data(), size, glyph);
    EXPECT_EQ(complete, size == 0) << size;
    ASSERT_FALSE(glyph.contourStarts.empty());
    EXPECT_EQ(glyph.contourStarts.back(), static_cast<int>(glyph.points.size()));
  }
  // A point count larger than its polygon's record.
  std::vector<unsigned char> big = whole;
  const uint16_t count = 5000;
  // The count follows the 16-byte polygon header and the 2-byte kind. 5000 points would need 40000
  // bytes, so the curve is refused and only the polygon's start point remains.
  std::memcpy(&big[16 + 2], &count, 2);
  ExportGlyph glyph;
  EXPECT_FALSE(AppendGlyphOutline(big.data(), big.size(), glyph));
  EXPECT_EQ(glyph.points.size(), 1u);
  // A polygon record larger than the buffer.
  std::vector<unsigned char> long_record = whole;
  const uint32_t size = 1u << 30;
  // Here the polygon's own size is refused before its start point is added, so the glyph stays
  // without points.
  std::memcpy(&long_record[0], &size, 4);
  ExportGlyph other;
  EXPECT_FALSE(AppendGlyphOutline(long_record.data(), long_record.size(), other));
  EXPECT_TRUE(other.points.empty());
}

}  // namespace
