// Platform-internal: what a realized font knows, in device units, shared by
// the font engine and the toolkit bridge.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/FontEngine.h"
#include "platform/gdi/FontFace.h"

class CRealizedFontData {
 public:
  CRealizedFontData(const LOGFONT& logFont, const FontDevice& device);

  LOGFONT logFont{};
  FontDevice device;
  std::shared_ptr<const CFontFace> face;  // null only when no font loads at all
  CString textFace;
  CString realFamily;
  double ppem = 0;     // device em, vertical
  double stretch = 1;  // horizontal factor from lfWidth
  BYTE charset = ANSI_CHARSET;
  UINT codePage = 1252;
  bool doubleByte = false;

  // Device metrics.
  int ascent = 0, descent = 0, externalLeading = 0, aveCharWidth = 0, maxCharWidth = 0;

  int UnitsPerEm() const { return face ? face->Metrics().unitsPerEm : 1; }
  // Device pixels per design unit across and up.
  double ScaleX() const { return ppem * stretch / UnitsPerEm(); }
  double ScaleY() const { return ppem / UnitsPerEm(); }
  int LogicalX(double deviceValue) const { return Round(deviceValue / device.scaleX); }
  int LogicalY(double deviceValue) const { return Round(deviceValue / device.scaleY); }
  static int Round(double v) { return static_cast<int>(std::lround(std::clamp(v, -2.0e9, 2.0e9))); }

  // The character for a code (one byte, or lead << 8 | trail), 0 when the
  // code page has none.
  char32_t CharForCode(UINT code) const;
  // Bytes to characters, one entry per character with its byte length.
  struct Char {
    char32_t ch;
    int bytes;
  };
  std::vector<Char> Split(std::string_view text) const;
  // Calls visit(ch, bytes, deviceAdvance) for each character of text, as
  // Split and DeviceAdvanceForChar would give them; single-byte text is
  // read from the tables made with the realization, with no list.
  template <class Visit>
  void EachChar(std::string_view text, Visit&& visit) const {
    if (!doubleByte) {
      for (char c : text) visit(m_byteChar[static_cast<BYTE>(c)], 1, m_byteAdvance[static_cast<BYTE>(c)]);
      return;
    }
    for (const Char& c : Split(text)) visit(c.ch, c.bytes, DeviceAdvanceForChar(c.ch));
  }
  quint32 GlyphFor(char32_t ch) const;
  int DeviceAdvance(quint32 glyph) const;
  int DeviceAdvanceForChar(char32_t ch) const;
  // The face at the given pixel size. Made once: sizing a raw font starts a
  // new toolkit font engine with an empty glyph cache, so sizing it for
  // every run of text would render each glyph afresh each time.
  QRawFont SizedFont(double pixelSize) const;
  // The text metrics, worked out once: text output asks for them with
  // every run, and they follow from the realization alone.
  const TEXTMETRIC& TextMetrics() const;

 private:
  mutable std::mutex m_sizedLock;
  mutable std::optional<QRawFont> m_sized;
  mutable std::once_flag m_metricsOnce;
  mutable TEXTMETRIC m_metrics{};
  std::array<int, 256> m_byteAdvance{};
  std::array<char32_t, 256> m_byteChar{};
};
