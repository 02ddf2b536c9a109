// Loading installed faces, reading their metric tables and finding their files.
#include "platform/gdi/FontFace.h"


#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "platform/base/CodePage.h"
#include "platform/gdi/FontCollection.h"
#include "platform/gdi/QtApp.h"

namespace {

// Big-endian reads that answer 0 past the end, so a short or damaged table
// yields zeros instead of reading out of bounds.
class BigEndian {
 public:
  explicit BigEndian(const QByteArray& data) : m_p(reinterpret_cast<const unsigned char*>(data.constData())), m_n(data.size()) {}
  BigEndian(const unsigned char* p, size_t n) : m_p(p), m_n(n) {}
  size_t Size() const { return m_n; }
  bool Has(size_t offset, size_t count) const { return offset <= m_n && count <= m_n - offset; }
  unsigned U16(size_t offset) const { return Has(offset, 2) ? (m_p[offset] << 8) | m_p[offset + 1] : 0; }
  int S16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
  DWORD U32(size_t offset) const {
    return Has(offset, 4) ? (static_cast<DWORD>(U16(offset)) << 16) | U16(offset + 2) : 0;
  }
  const unsigned char* At(size_t offset) const { return m_p + offset; }

 private:
  const unsigned char* m_p;
  size_t m_n;
};

QByteArray TagName(DWORD tag) {
  QByteArray name(4, '\0');
  for (int i = 0; i < 4; ++i) name[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
  return name;
}

// The name-table string with the given id: the Windows Unicode record in US
// English first, any Windows Unicode record next, a Mac Roman one last.
CString ReadName(const QByteArray& table, unsigned nameId) {
  const BigEndian t(table);
  const unsigned count = t.U16(2);
  const size_t storage = t.U16(4);
  int best = -1;
  int bestRank = 0;
  for (unsigned i = 0; i < count; ++i) {
    const size_t rec = 6 + 12 * static_cast<size_t>(i);
    if (!t.Has(rec, 12)) break;
    if (t.U16(rec + 6) != nameId) continue;
    const unsigned platform = t.U16(rec), encoding = t.U16(rec + 2), language = t.U16(rec + 4);
    int rank = 0;
    if (platform == 3 && (encoding == 1 || encoding == 0)) rank = language == 0x409 ? 3 : 2;
    else if (platform == 1 && encoding == 0) rank = 1;
    if (rank > bestRank) {
      bestRank = rank;
      best = static_cast<int>(i);
    }
  }
  if (best < 0) return CString();
  const size_t rec = 6 + 12 * static_cast<size_t>(best);
  const size_t length = t.U16(rec + 8);
  const size_t offset = storage + t.U16(rec + 10);
  if (!t.Has(offset, length)) return CString();
  if (bestRank == 1) return CString(std::string_view(reinterpret_cast<const char*>(t.At(offset)), length));
  std::u16string text;
  for (size_t i = 0; i + 1 < length; i += 2) text.push_back(static_cast<char16_t>(t.U16(offset + i)));
  return CString(std::string_view(Utf16ToCodePage(text, CP_ACP)));
}

// Font files in the directories fontconfig searches by default.
std::vector<std::filesystem::path> FontDirectories() {
  std::vector<std::filesystem::path> dirs;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome) dirs.emplace_back(std::filesystem::path(dataHome) / "fonts");
  else if (home) dirs.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
  if (home) dirs.emplace_back(std::filesystem::path(home) / ".fonts");
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(':', start), list.size());
    if (end > start) dirs.emplace_back(std::filesystem::path(list.substr(start, end - start)) / "fonts");
    start = end + 1;
  }
  return dirs;
}

// The 'head' table of each face in a font file (several for a collection).
std::vector<QByteArray> HeadTables(const std::filesystem::path& path) {
  std::vector<QByteArray> heads;
  std::ifstream in(path, std::ios::binary);
  if (!in) return heads;
  auto readAt = [&in](size_t offset, size_t count) {
    std::string bytes(count, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
  };
  std::vector<size_t> offsets;
  const std::string top = readAt(0, 12);
  const BigEndian h(reinterpret_cast<const unsigned char*>(top.data()), top.size());
  if (h.U32(0) == 0x74746366) {  // 'ttcf'
    const unsigned fonts = std::min<DWORD>(h.U32(8), 256);
    const std::string list = readAt(12, 4 * static_cast<size_t>(fonts));
    const BigEndian l(reinterpret_cast<const unsigned char*>(list.data()), list.size());
    for (unsigned i = 0; i < fonts && l.Has(4 * i, 4); ++i) offsets.push_back(l.U32(4 * i));
  } else {
    offsets.push_back(0);
  }
  for (size_t base : offsets) {
    const std::string dir = readAt(base, 12);
    const BigEndian d(reinterpret_cast<const unsigned char*>(dir.data()), dir.size());
    const unsigned tables = std::min(d.U16(4), 1024u);
    const std::string records = readAt(base + 12, 16 * static_cast<size_t>(tables));
    const BigEndian r(reinterpret_cast<const unsigned char*>(records.data()), records.size());
    for (unsigned i = 0; i < tables && r.Has(16 * i, 16); ++i) {
      if (r.U32(16 * i) != 0x68656164) continue;  // 'head'
      const DWORD length = std::min<DWORD>(r.U32(16 * i + 12), 1024);
      const std::string head = readAt(r.U32(16 * i + 8), length);
      heads.emplace_back(head.data(), static_cast<qsizetype>(head.size()));
      break;
    }
  }
  return heads;
}

bool IsFontFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc";
}

// Installed font files keyed by their 'head' table, whose checksum and
// dates tell faces apart; built once per process.
const std::multimap<QByteArray, QString>& FileIndex() {
  static const std::multimap<QByteArray, QString> index = [] {
    std::multimap<QByteArray, QString> files;
    for (const auto& dir : FontDirectories()) {
      std::error_code error;
      auto it = std::filesystem::recursive_directory_iterator(
          dir, std::filesystem::directory_options::skip_permission_denied, error);
      for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error) || !IsFontFile(it->path())) continue;
        for (const QByteArray& head : HeadTables(it->path())) {
          files.emplace(head, QString::fromStdString(it->path().string()));
        }
      }
    }
    return files;
  }();
  return index;
}

}  // namespace

std::shared_ptr<const CFontFace> CFontFace::Load(const QString& family, int weight, bool italic) {
  EnsureGuiApplication();
  static std::map<std::tuple<QString, int, bool>, std::shared_ptr<const CFontFace>> cache;
  weight = std::clamp(weight, 1, 1000);
  const auto key = std::make_tuple(family.toLower(), weight, italic);
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  auto load = [&](const QString& name) {
    QFont font(name);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    font.setPixelSize(64);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoFontMerging | QFont::ForceOutline));
    QRawFont raw = QRawFont::fromFont(font);
    if (raw.isValid() && raw.unitsPerEm() > 0) raw.setPixelSize(raw.unitsPerEm());
    return raw;
  };
  QRawFont raw = load(family);
  if (!raw.isValid()) raw = load(QStringLiteral("DejaVu Sans"));
  std::shared_ptr<const CFontFace> face;
  if (raw.isValid()) face = std::make_shared<CFontFace>(raw);
  cache.emplace(key, face);
  return face;
}

std::vector<QString> CFontFace::InstalledFamilies() {
  EnsureGuiApplication();
  // Read once: the system's fonts do not change under a running program.
  static const std::vector<QString> families = [] {
    std::vector<QString> list;
    for (const QString& family : QFontDatabase::families()) {
      if (!QFontDatabase::isPrivateFamily(family)) list.push_back(family);
    }
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return list;
  }();
  return families;
}

QString CFontFace::FindInstalledFamily(const QString& name) {
  if (name.isEmpty()) return QString();
  static const std::map<QString, QString> byLowerName = [] {
    std::map<QString, QString> map;
    for (const QString& family : InstalledFamilies()) map.emplace(family.toLower(), family);
    // The toolkit tells same-named families of several foundries apart as
    // "Name [foundry]"; the plain name, which fontconfig and documents use,
    // matches them as one.
    for (const QString& family : InstalledFamilies()) {
      const qsizetype bracket = family.lastIndexOf(QStringLiteral(" ["));
      if (bracket > 0 && family.endsWith(QLatin1Char(']'))) map.emplace(family.left(bracket).toLower(), family.left(bracket));
    }
    return map;
  }();
  auto it = byLowerName.find(name.toLower());
  return it == byLowerName.end() ? QString() : it->second;
}

CFontFace::CFontFace(const QRawFont& designFont) : m_design(designFont) {
  for (std::atomic<quint32>& glyph : m_latinGlyphs) glyph.store(kNoGlyphYet, std::memory_order_relaxed);
  ReadTables();
  m_metrics.averageCharWidth = WeightedAverageWidth();
  if (m_metrics.averageCharWidth <= 0) m_metrics.averageCharWidth = m_metrics.xAvgCharWidth;
}

int CFontFace::WeightedAverageWidth() const {
  // Weights per thousand for a..z, then space.
  static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                       56, 17, 4,  49, 56,  71, 31, 10, 18, 3,  18, 2, 166};
  long total = 0;
  for (int i = 0; i < 27; ++i) {
    const quint32 glyph = GlyphForChar(i < 26 ? static_cast<char32_t>('a' + i) : U' ');
    if (glyph == 0) return 0;
    total += static_cast<long>(DesignAdvance(glyph)) * kWeights[i];
  }
  return static_cast<int>(total / 1000);
}

void CFontFace::ReadTables() {
  FontFaceMetrics& m = m_metrics;
  const QByteArray headTable = m_design.fontTable("head");
  const BigEndian head(headTable);
  m.unitsPerEm = head.U16(18) ? static_cast<int>(head.U16(18)) : std::max(1, static_cast<int>(m_design.unitsPerEm()));
  m.xMin = head.S16(36);
  m.yMin = head.S16(38);
  m.xMax = head.S16(40);
  m.yMax = head.S16(42);
  m.macStyle = static_cast<int>(head.U16(44));
  m.lowestRecPPEM = static_cast<int>(head.U16(46));

  const QByteArray hheaTable = m_design.fontTable("hhea");
  const BigEndian hhea(hheaTable);
  m.hheaAscender = hhea.S16(4);
  m.hheaDescender = hhea.S16(6);
  m.hheaLineGap = hhea.S16(8);
  m.advanceWidthMax = static_cast<int>(hhea.U16(10));
  if (hhea.Has(18, 4)) {
    m.caretSlopeRise = hhea.S16(18);
    m.caretSlopeRun = hhea.S16(20);
  }
  const unsigned longMetrics = hhea.U16(34);

  const QByteArray hmtxTable = m_design.fontTable("hmtx");
  const BigEndian hmtx(hmtxTable);
  for (unsigned i = 0; i < longMetrics && hmtx.Has(4 * static_cast<size_t>(i), 4); ++i) {
    m_advances.push_back(static_cast<quint16>(hmtx.U16(4 * static_cast<size_t>(i))));
  }

  const QByteArray os2Table = m_design.fontTable("OS/2");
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
    m.winDescent = std::max(0, -m.hheaDescender);
    if (m.winAscent == 0) {
      m.winAscent = static_cast<int>(m_design.ascent());
      m.winDescent = static_cast<int>(m_design.descent());
    }
  }
  if (m.typoAscender == 0 && m.typoDescender == 0) {
    m.typoAscender = m.winAscent;
    m.typoDescender = -m.winDescent;
  }
  if (m.codePageRange[0] == 0 && m.codePageRange[1] == 0) m.codePageRange[0] = 1;  // Latin 1

  const QByteArray postTable = m_design.fontTable("post");
  const BigEndian post(postTable);
  m.italicAngle = static_cast<int32_t>(post.U32(4)) / 65536.0;
  m.underlinePosition = post.S16(8);
  m.underlineThickness = post.S16(10);
  m.fixedPitch = post.U32(12) != 0;
  m.hasGlyf = !m_design.fontTable("glyf").isEmpty();

  const QByteArray names = m_design.fontTable("name");
  m_family = ReadName(names, 1);
  m_style = ReadName(names, 2);
  m_full = ReadName(names, 4);
  if (m_family.IsEmpty()) m_family = CString(std::string_view(m_design.familyName().toStdString()));
  if (m_style.IsEmpty()) m_style = CString(std::string_view(m_design.styleName().toStdString()));
  if (m_full.IsEmpty()) m_full = m_family + " " + m_style;
}

quint32 CFontFace::GlyphForChar(char32_t ch) const {
  if (ch < m_latinGlyphs.size()) {
    const quint32 known = m_latinGlyphs[ch].load(std::memory_order_relaxed);
    if (known != kNoGlyphYet) return known;
  }
  const QString text = QString::fromUcs4(&ch, 1);
  const QList<quint32> glyphs = m_design.glyphIndexesForString(text);
  const quint32 glyph = glyphs.isEmpty() ? 0 : glyphs.front();
  if (ch < m_latinGlyphs.size()) m_latinGlyphs[ch].store(glyph, std::memory_order_relaxed);
  return glyph;
}

int CFontFace::DesignAdvance(quint32 glyph) const {
  if (!m_advances.empty()) return m_advances[std::min<size_t>(glyph, m_advances.size() - 1)];
  const QList<QPointF> advances =
      m_design.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
  return advances.isEmpty() ? 0 : static_cast<int>(advances.front().x() + 0.5);
}

QByteArray CFontFace::Table(DWORD tag) const { return m_design.fontTable(TagName(tag).constData()); }

QString CFontFace::LocateFile() const {
  const QByteArray head = m_design.fontTable("head");
  if (head.isEmpty()) return QString();
  const auto& index = FileIndex();
  auto range = index.equal_range(head);
  return range.first == range.second ? QString() : range.first->second;
}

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
      if (!file.Has(offset, length)) intact = false;
      if (intact && file.U32(record) == 0x68656164 && length == headSize && head != nullptr &&
          std::memcmp(data + offset, head, headSize) == 0)
        matches = true;
    }
    if (!matches || !intact) continue;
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
      put32(at + 4, file.U32(record + 4));
      put32(at + 8, static_cast<DWORD>(out.size()));
      put32(at + 12, static_cast<DWORD>(length));
      out.insert(out.end(), data + offset, data + offset + length);
      out.resize((out.size() + 3) & ~static_cast<size_t>(3));
    }
    return out;
  }
  return {};
}

QByteArray CFontFace::FileData() const {
  if (!m_fileSearched) {
    m_file = LocateFile();
    m_fileSearched = true;
  }
  if (m_file.isEmpty()) return QByteArray();
  QFile file(m_file);
  // A font file larger than this is not one the system would embed.
  constexpr qint64 kMaxFontFile = 256 * 1024 * 1024;
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFontFile) return QByteArray();
  const QByteArray whole = file.readAll();
  if (whole.size() < 4 || whole.left(4) != "ttcf") return whole;
  // A face of a collection answers a file of its own, so that the offsets
  // of its table directory are offsets into what it answers.
  const QByteArray head = m_design.fontTable("head");
  const std::vector<unsigned char> face =
      StandaloneFontFace(reinterpret_cast<const unsigned char*>(whole.constData()), static_cast<size_t>(whole.size()),
                         reinterpret_cast<const unsigned char*>(head.constData()), static_cast<size_t>(head.size()));
  return QByteArray(reinterpret_cast<const char*>(face.data()), static_cast<qsizetype>(face.size()));
}
