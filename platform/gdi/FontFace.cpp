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
#include "platform/gdi/QtApp.h"

namespace {

QByteArray TagName(DWORD tag) {
  QByteArray name(4, '\0');
  for (int i = 0; i < 4; ++i) name[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
  return name;
}

// Font files in the directories fontconfig searches by default.
std::vector<std::filesystem::path> FontDirectories() {
  std::vector<std::filesystem::path> dirs;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME, when set and not empty, replaces ~/.local/share; ~/.fonts is added in either
  // case as long as HOME is set.
  if (dataHome && *dataHome) dirs.emplace_back(std::filesystem::path(dataHome) / "fonts");
  else if (home) dirs.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
  if (home) dirs.emplace_back(std::filesystem::path(home) / ".fonts");
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  // Splits at colons and skips empty pieces. For "a::b" the pieces start at 0, 2 and 3: "a" is
  // kept, the empty one dropped, and "b" ends at the list's size because find answers npos. start
  // then becomes 5, past the size of 4, and the loop ends.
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
  // Reads up to count bytes at offset. An earlier read that hit the end leaves the stream in a
  // failed state in which seeking does nothing, hence the clear. The result shrinks to what was
  // really read, so the caller sees a short read by its size.
  auto readAt = [&in](size_t offset, size_t count) {
    std::string bytes(count, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
  };
  for (const std::string& head : ReadFontFileHeadTables(readAt))
    heads.emplace_back(head.data(), static_cast<qsizetype>(head.size()));
  return heads;
}

// Compares the extension in lower case, so "A.TTF" passes. The lambda takes unsigned char because
// tolower is undefined for negative values, which bytes above 127 can be as plain char.
bool IsFontFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc";
}

// Installed font files keyed by their 'head' table, whose checksum and
// dates tell faces apart; built once per process.
const std::multimap<QByteArray, QString>& FileIndex() {
  // The first call walks the font directories and reads the head tables of the font files there;
  // later calls get the finished map. A multimap keeps copies of one font in several places, and a
  // collection is entered once for each head table found in it.
  static const std::multimap<QByteArray, QString> index = [] {
    std::multimap<QByteArray, QString> files;
    for (const auto& dir : FontDirectories()) {
      std::error_code error;
      auto it = std::filesystem::recursive_directory_iterator(
          dir, std::filesystem::directory_options::skip_permission_denied, error);
      // The error_code overloads keep the walk from throwing: a directory that does not exist sets
      // error and is passed over, and a failing step ends the walk of that directory only.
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

// The lower-cased family, the clamped weight and the italic flag form the cache key, so "Arial"
// and "ARIAL" share one face. The application object must exist first, because Qt's font classes
// need it.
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
    // Without merging, Qt does not borrow glyphs from other families, so a glyph index of 0 means
    // that this very face lacks the character.
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoFontMerging | QFont::ForceOutline));
    QRawFont raw = QRawFont::fromFont(font);
    // At a pixel size equal to the units per em, one pixel is one design unit: a 2048-unit face is
    // held at 2048 pixels. The 64 pixels set above only serve to obtain the face.
    if (raw.isValid() && raw.unitsPerEm() > 0) raw.setPixelSize(raw.unitsPerEm());
    return raw;
  };
  QRawFont raw = load(family);
  if (!raw.isValid()) raw = load(QStringLiteral("DejaVu Sans"));
  std::shared_ptr<const CFontFace> face;
  if (raw.isValid()) face = std::make_shared<CFontFace>(raw);
  // Stored under the requested key even when the fallback family was loaded or nothing was, so a
  // failed lookup is not repeated.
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

// Answers the installed spelling, so "dejavu sans" finds "DejaVu Sans".
QString CFontFace::FindInstalledFamily(const QString& name) {
  if (name.isEmpty()) return QString();
  static const std::map<QString, QString> byLowerName = [] {
    std::map<QString, QString> map;
    // emplace keeps an entry that is already there. Real names go in first, so a shortened name
    // from the second loop can't displace one; "Fixed [a]" and "Fixed [b]" both lead to a single
    // "Fixed".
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

// The order matters. WeightedAverageWidth looks glyphs up through m_latinGlyphs, which must
// already hold kNoGlyphYet, and takes their widths from m_advances, which ReadTables fills.
CFontFace::CFontFace(const QRawFont& designFont) : m_design(designFont) {
  for (std::atomic<quint32>& glyph : m_latinGlyphs) glyph.store(kNoGlyphYet, std::memory_order_relaxed);
  ReadTables();
  m_metrics.averageCharWidth = WeightedAverageWidth();
  if (m_metrics.averageCharWidth <= 0) m_metrics.averageCharWidth = m_metrics.xAvgCharWidth;
}

// The weights add up to 1000, so a face whose letters and space are all 1200 units wide averages
// 1200. If one of the 27 glyphs is missing the result is 0, and the constructor falls back to the
// OS/2 average.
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

// The toolkit's own figures go in as defaults for tables that are absent or zero.
void CFontFace::ReadTables() {
  FontDesignDefaults defaults;
  defaults.unitsPerEm = std::max(1, static_cast<int>(m_design.unitsPerEm()));
  defaults.ascent = static_cast<int>(m_design.ascent());
  defaults.descent = static_cast<int>(m_design.descent());
  FontNameSet names;
  ReadFontMetricTables([this](const char* tag) { return m_design.fontTable(tag).toStdString(); }, defaults,
                       m_metrics, m_advances, names);
  m_family = names.family;
  m_style = names.style;
  m_full = names.full;
  if (m_family.IsEmpty()) m_family = CString(std::string_view(m_design.familyName().toStdString()));
  if (m_style.IsEmpty()) m_style = CString(std::string_view(m_design.styleName().toStdString()));
  // Must follow the two fallbacks above, since it joins their results.
  if (m_full.IsEmpty()) m_full = m_family + " " + m_style;
}

// Relaxed atomics suffice: threads that race on an entry compute the same glyph, and no other data
// depends on it. A missing character is remembered as 0, which differs from kNoGlyphYet.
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

// Glyphs past the last long metric share its advance, as the hmtx format defines. With 3 entries,
// glyph 10 uses entry 2; a monospaced face may have just one.
int CFontFace::DesignAdvance(quint32 glyph) const {
  if (!m_advances.empty()) return m_advances[std::min<size_t>(glyph, m_advances.size() - 1)];
  const QList<QPointF> advances =
      m_design.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
  return advances.isEmpty() ? 0 : static_cast<int>(advances.front().x() + 0.5);
}

QByteArray CFontFace::Table(DWORD tag) const { return m_design.fontTable(TagName(tag).constData()); }

// Finds the file by the exact bytes of the head table, not by name. When several files carry the
// same table, the first in the index is taken.
QString CFontFace::LocateFile() const {
  const QByteArray head = m_design.fontTable("head");
  if (head.isEmpty()) return QString();
  const auto& index = FileIndex();
  auto range = index.equal_range(head);
  return range.first == range.second ? QString() : range.first->second;
}

// The path is searched for once and an unsuccessful search is remembered too, but the file's
// contents are read again on each call.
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
  // The head table tells which face of the collection is meant; if none matches, the answer is
  // empty.
  const std::vector<unsigned char> face =
      StandaloneFontFace(reinterpret_cast<const unsigned char*>(whole.constData()), static_cast<size_t>(whole.size()),
                         reinterpret_cast<const unsigned char*>(head.constData()), static_cast<size_t>(head.size()));
  return QByteArray(reinterpret_cast<const char*>(face.data()), static_cast<qsizetype>(face.size()));
}
