/*
 * Reads TrueType and OpenType data through a bounds-checked big-endian reader. One entry point
 * fetches the head table of each face in a file through a read callback, without loading the whole
 * file; another turns tables from a lookup callback into design-unit metrics, advances and names;
 * the third cuts one face out of a collection held in memory. The bytes of the head table link the
 * first and the last: they identify a face, and the extraction compares them to choose it. No
 * state is kept between calls, and damaged input leads to zeros, defaults or empty results, not to
 * errors.
 */
#include "platform/gdi/FontTables.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/base/CodePage.h"

namespace {

// Big-endian reads that answer 0 past the end, so a short or damaged table
// yields zeros instead of reading out of bounds.
class BigEndian {
 public:
  // Only points into the string, which must outlive the reader; that is why the functions below
  // keep each table in a named local.
  explicit BigEndian(const std::string& data) : m_p(reinterpret_cast<const unsigned char*>(data.data())), m_n(data.size()) {}
  BigEndian(const unsigned char* p, size_t n) : m_p(p), m_n(n) {}
  size_t Size() const { return m_n; }
  // Subtracts instead of adding offset and count, since a sum of large values from a damaged file
  // could wrap around and pass.
  bool Has(size_t offset, size_t count) const { return offset <= m_n && count <= m_n - offset; }
  unsigned U16(size_t offset) const { return Has(offset, 2) ? (m_p[offset] << 8) | m_p[offset + 1] : 0; }
  // The narrowing to 16 bits restores the sign: 0xFF38 reads as -200.
  int S16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
  DWORD U32(size_t offset) const {
    return Has(offset, 4) ? (static_cast<DWORD>(U16(offset)) << 16) | U16(offset + 2) : 0;
  }
  // Not checked, unlike the reads above; call Has for the range first.
  const unsigned char* At(size_t offset) const { return m_p + offset; }

 private:
  const unsigned char* m_p;
  size_t m_n;
};

// The name-table string with the given id: the Windows Unicode record in US
// English first, any Windows Unicode record next, a Mac Roman one last.
CString ReadName(const std::string& table, unsigned nameId) {
  const BigEndian t(table);
  const unsigned count = t.U16(2);
  const size_t storage = t.U16(4);
  int best = -1;
  int bestRank = 0;
  for (unsigned i = 0; i < count; ++i) {
    // Records of 12 bytes follow a 6-byte header, so record 2 starts at 30. A count larger than
    // the table ends the loop at the first record that does not fit.
    const size_t rec = 6 + 12 * static_cast<size_t>(i);
    if (!t.Has(rec, 12)) break;
    if (t.U16(rec + 6) != nameId) continue;
    const unsigned platform = t.U16(rec), encoding = t.U16(rec + 2), language = t.U16(rec + 4);
    int rank = 0;
    if (platform == 3 && (encoding == 1 || encoding == 0)) rank = language == 0x409 ? 3 : 2;
    else if (platform == 1 && encoding == 0) rank = 1;
    // Only a strictly better rank replaces the choice, so the earliest of equal records wins.
    if (rank > bestRank) {
      bestRank = rank;
      best = static_cast<int>(i);
    }
  }
  if (best < 0) return CString();
  const size_t rec = 6 + 12 * static_cast<size_t>(best);
  const size_t length = t.U16(rec + 8);
  // String offsets in the records count from the storage area, not from the start of the table.
  const size_t offset = storage + t.U16(rec + 10);
  if (!t.Has(offset, length)) return CString();
  if (bestRank == 1) return CString(std::string_view(reinterpret_cast<const char*>(t.At(offset)), length));
  std::u16string text;
  // Reads whole UTF-16 units; an odd last byte is ignored.
  for (size_t i = 0; i + 1 < length; i += 2) text.push_back(static_cast<char16_t>(t.U16(offset + i)));
  return CString(std::string_view(Utf16ToCodePage(text, CP_ACP)));
}

}  // namespace

std::vector<std::string> ReadFontFileHeadTables(const FontFileReader& readAt) {
  std::vector<std::string> heads;
  std::vector<size_t> offsets;
  const std::string top = readAt(0, 12);
  const BigEndian h(reinterpret_cast<const unsigned char*>(top.data()), top.size());
  if (h.U32(0) == 0x74746366) {  // 'ttcf'
    // The limits here and below (256 faces, 1024 tables, 1024 bytes of head) keep a damaged count
    // from asking for a huge read.
    const unsigned fonts = std::min<DWORD>(h.U32(8), 256);
    const std::string list = readAt(12, 4 * static_cast<size_t>(fonts));
    const BigEndian l(reinterpret_cast<const unsigned char*>(list.data()), list.size());
    for (unsigned i = 0; i < fonts && l.Has(4 * i, 4); ++i) offsets.push_back(l.U32(4 * i));
  } else {
    // A file that is not a collection has its one table directory at the very start.
    offsets.push_back(0);
  }
  for (size_t base : offsets) {
    const std::string dir = readAt(base, 12);
    const BigEndian d(reinterpret_cast<const unsigned char*>(dir.data()), dir.size());
    const unsigned tables = std::min(d.U16(4), 1024u);
    const std::string records = readAt(base + 12, 16 * static_cast<size_t>(tables));
    const BigEndian r(reinterpret_cast<const unsigned char*>(records.data()), records.size());
    for (unsigned i = 0; i < tables && r.Has(16 * i, 16); ++i) {
      // A directory record holds tag, checksum, offset and length, four bytes each. The offset
      // counts from the start of the file, also within a collection. A face without a head table
      // adds nothing, so the result can be shorter than the number of faces.
      if (r.U32(16 * i) != 0x68656164) continue;  // 'head'
      const DWORD length = std::min<DWORD>(r.U32(16 * i + 12), 1024);
      const std::string head = readAt(r.U32(16 * i + 8), length);
      heads.push_back(head);
      break;
    }
  }
  return heads;
}

// Reads fields at their fixed offsets in each table. Advances are appended, so the caller passes
// an empty vector. The fallbacks build on one another and must keep their order: hhea is read
// before the win values need it, and those are settled before the typo values copy them.
void ReadFontMetricTables(const FontTableLookup& table, const FontDesignDefaults& defaults,
                          FontFaceMetrics& metrics, std::vector<std::uint16_t>& advances, FontNameSet& names) {
  FontFaceMetrics& m = metrics;
  const std::string headTable = table("head");
  const BigEndian head(headTable);
  // Never ends up 0, so it can serve as a divisor.
  m.unitsPerEm = head.U16(18) ? static_cast<int>(head.U16(18)) : std::max(1, defaults.unitsPerEm);
  m.xMin = head.S16(36);
  m.yMin = head.S16(38);
  m.xMax = head.S16(40);
  m.yMax = head.S16(42);
  m.macStyle = static_cast<int>(head.U16(44));
  m.lowestRecPPEM = static_cast<int>(head.U16(46));

  const std::string hheaTable = table("hhea");
  const BigEndian hhea(hheaTable);
  m.hheaAscender = hhea.S16(4);
  m.hheaDescender = hhea.S16(6);
  m.hheaLineGap = hhea.S16(8);
  m.advanceWidthMax = static_cast<int>(hhea.U16(10));
  // Without these fields the caret slope keeps the value it had on entry.
  if (hhea.Has(18, 4)) {
    m.caretSlopeRise = hhea.S16(18);
    m.caretSlopeRun = hhea.S16(20);
  }
  const unsigned longMetrics = hhea.U16(34);

  const std::string hmtxTable = table("hmtx");
  const BigEndian hmtx(hmtxTable);
  // Each long metric is an advance and a side bearing of two bytes each; only the advance is kept.
  // The loop stops at the table's real end even if hhea promises more.
  for (unsigned i = 0; i < longMetrics && hmtx.Has(4 * static_cast<size_t>(i), 4); ++i) {
    advances.push_back(static_cast<std::uint16_t>(hmtx.U16(4 * static_cast<size_t>(i))));
  }

  const std::string os2Table = table("OS/2");
  const BigEndian os2(os2Table);
  const unsigned version = os2.U16(0);
  m.xAvgCharWidth = os2.S16(2);
  m.weightClass = os2.Has(4, 2) ? static_cast<int>(os2.U16(4)) : 400;
  m.fsType = static_cast<int>(os2.U16(8));
  m.subscriptXSize = os2.S16(10);
  m.subscriptYSize = os2.S16(12);
  m.subscriptXOffset = os2.S16(14);
  m.subscriptYOffset = os2.S16(16);
  m.superscriptXSize = os2.S16(18);
  m.superscriptYSize = os2.S16(20);
  m.superscriptXOffset = os2.S16(22);
  m.superscriptYOffset = os2.S16(24);
  m.strikeoutSize = os2.S16(26);
  m.strikeoutPosition = os2.S16(28);
  if (os2.Has(32, 10)) std::copy_n(os2.At(32), 10, reinterpret_cast<unsigned char*>(&m.panose));
  for (int i = 0; i < 4; ++i) m.unicodeRange[i] = os2.U32(42 + 4 * i);
  m.fsSelection = static_cast<int>(os2.U16(62));
  m.firstCharIndex = static_cast<int>(os2.U16(64));
  m.lastCharIndex = static_cast<int>(os2.U16(66));
  m.typoAscender = os2.S16(68);
  m.typoDescender = os2.S16(70);
  m.typoLineGap = os2.S16(72);
  m.winAscent = static_cast<int>(os2.U16(74));
  m.winDescent = static_cast<int>(os2.U16(76));
  // Later OS/2 versions append fields; the version check keeps bytes past an older table's layout
  // from being read as these values.
  if (version >= 1) {
    m.codePageRange[0] = os2.U32(78);
    m.codePageRange[1] = os2.U32(82);
  }
  if (version >= 2) {
    m.xHeight = os2.S16(86);
    m.capHeight = os2.S16(88);
  }
  if (m.winAscent == 0 && m.winDescent == 0) {
    // No OS/2 table: the horizontal header stands in.
    m.winAscent = std::max(0, m.hheaAscender);
    // hhea counts depth below the baseline as negative, the win value as positive: -400 becomes
    // 400.
    m.winDescent = std::max(0, -m.hheaDescender);
    if (m.winAscent == 0) {
      m.winAscent = defaults.ascent;
      m.winDescent = defaults.descent;
    }
  }
  if (m.typoAscender == 0 && m.typoDescender == 0) {
    m.typoAscender = m.winAscent;
    m.typoDescender = -m.winDescent;
  }
  if (m.codePageRange[0] == 0 && m.codePageRange[1] == 0) m.codePageRange[0] = 1;  // Latin 1

  const std::string postTable = table("post");
  const BigEndian post(postTable);
  // A signed 16.16 fixed-point number. The cast has to come before the division: 0xFFF40000 gives
  // -12.0, but would be a large positive number if left unsigned.
  m.italicAngle = static_cast<int32_t>(post.U32(4)) / 65536.0;
  m.underlinePosition = post.S16(8);
  m.underlineThickness = post.S16(10);
  m.fixedPitch = post.U32(12) != 0;
  m.hasGlyf = !table("glyf").empty();

  const std::string nameTable = table("name");
  names.family = ReadName(nameTable, 1);
  names.style = ReadName(nameTable, 2);
  names.full = ReadName(nameTable, 4);
}

// Returns a plain copy for a file that is not a collection, and nothing when no undamaged face has
// the given head table.
std::vector<unsigned char> StandaloneFontFace(const unsigned char* data, std::size_t size, const unsigned char* head,
                                              std::size_t headSize) {
  const BigEndian file(data, size);
  if (data == nullptr || !file.Has(0, 12)) return {};
  if (file.U32(0) != 0x74746366) return std::vector<unsigned char>(data, data + size);  // not 'ttcf'
  const size_t fonts = file.U32(8);
  for (size_t f = 0; f < fonts && file.Has(12 + 4 * f, 4); ++f) {
    const size_t base = file.U32(12 + 4 * f);
    if (!file.Has(base, 12)) continue;
    const size_t tables = file.U16(base + 4);
    if (!file.Has(base + 12, 16 * tables)) continue;
    bool matches = false;
    bool intact = true;
    for (size_t t = 0; t < tables; ++t) {
      const size_t record = base + 12 + 16 * t;
      const size_t offset = file.U32(record + 8);
      const size_t length = file.U32(record + 12);
      // Every table must lie inside the file, because the copy below does not check again. Testing
      // intact first also keeps memcmp within the data.
      if (!file.Has(offset, length)) intact = false;
      if (intact && file.U32(record) == 0x68656164 && length == headSize && head != nullptr &&
          std::memcmp(data + offset, head, headSize) == 0)
        matches = true;
    }
    if (!matches || !intact) continue;
    // Room for the new header and directory; the tables are appended behind it.
    std::vector<unsigned char> out(12 + 16 * tables);
    auto put16 = [&out](size_t at, unsigned v) {
      out[at] = static_cast<unsigned char>(v >> 8);
      out[at + 1] = static_cast<unsigned char>(v);
    };
    auto put32 = [&put16](size_t at, DWORD v) {
      put16(at, v >> 16);
      put16(at + 2, v & 0xFFFF);
    };
    put32(0, file.U32(base));
    put16(4, static_cast<unsigned>(tables));
    // Finds the largest power of two not above the table count, for the directory's binary search
    // fields. With 10 tables, power is 8 and selector 3, so the fields become 128, 3 and 160 - 128
    // = 32.
    unsigned power = 1;
    unsigned selector = 0;
    while (power * 2 <= tables) {
      power *= 2;
      ++selector;
    }
    put16(6, power * 16);
    put16(8, selector);
    put16(10, static_cast<unsigned>(tables * 16 - power * 16));
    for (size_t t = 0; t < tables; ++t) {
      const size_t record = base + 12 + 16 * t;
      const size_t offset = file.U32(record + 8);
      const size_t length = file.U32(record + 12);
      const size_t at = 12 + 16 * t;
      put32(at, file.U32(record));
      // The checksum carries over because the table's bytes are copied unchanged.
      put32(at + 4, file.U32(record + 4));
      // The table's new offset is the current end of the output, so it must be taken before the
      // insert.
      put32(at + 8, static_cast<DWORD>(out.size()));
      put32(at + 12, static_cast<DWORD>(length));
      out.insert(out.end(), data + offset, data + offset + length);
      // Pads with zeros to a multiple of four, 349 to 352 for instance, so the next table starts
      // aligned. The length recorded above stays unpadded.
      out.resize((out.size() + 3) & ~static_cast<size_t>(3));
    }
    return out;
  }
  return {};
}
