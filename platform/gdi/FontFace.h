// Platform-internal: one loaded installed face, its metric tables read from
// the font file, and the process-wide cache of faces.
#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/gdi/FontTables.h"
#include "platform/gdi/FontTypes.h"

class CFontFace {
 public:
  // The face fontconfig matches for family, weight (100..900) and italic;
  // shared and loaded once. Null when nothing at all could be loaded.
  static std::shared_ptr<const CFontFace> Load(const QString& family, int weight, bool italic);
  // Every installed family, sorted case-insensitively.
  static std::vector<QString> InstalledFamilies();
  // The installed family whose name equals name ignoring case, or empty.
  static QString FindInstalledFamily(const QString& name);

  explicit CFontFace(const QRawFont& designFont);

  // The face at its design size: one pixel is one design unit, y down.
  const QRawFont& DesignFont() const { return m_design; }
  const FontFaceMetrics& Metrics() const { return m_metrics; }
  QString Family() const { return m_design.familyName(); }
  const CString& NameFamily() const { return m_family; }  // from the name table
  const CString& NameStyle() const { return m_style; }
  const CString& NameFull() const { return m_full; }

  // 0 when the face has no glyph for the character.
  quint32 GlyphForChar(char32_t ch) const;
  int DesignAdvance(quint32 glyph) const;
  QByteArray Table(DWORD tag) const;
  // The whole font file, read from disk; empty when it cannot be found.
  QByteArray FileData() const;

 private:
  void ReadTables();
  int WeightedAverageWidth() const;
  QString LocateFile() const;

  QRawFont m_design;
  FontFaceMetrics m_metrics;
  std::vector<std::uint16_t> m_advances;  // hmtx advance per long metric
  CString m_family, m_style, m_full;
  mutable bool m_fileSearched = false;
  mutable QString m_file;
  // The glyphs of the first 256 characters, looked up once: text is drawn
  // and measured character by character on every paint. kNoGlyphYet marks
  // an entry not looked up; atomics because faces are shared.
  static constexpr quint32 kNoGlyphYet = 0xFFFFFFFFu;
  mutable std::array<std::atomic<quint32>, 256> m_latinGlyphs;
};
