// Realizes a LOGFONT on a device as a real installed font and answers the
// text and font queries of a device context from it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/CGeometry.h"
#include "platform/base/CString.h"
#include "platform/gdi/FontTypes.h"

// The device a font is realized for. dpiX/dpiY are the device resolution;
// scaleX/scaleY are device units per logical unit (the magnitude of the
// caller's mapping), so a font whose lfHeight is in logical units gets its
// device size, and every size answered is converted back to logical units.
struct FontDevice {
  int dpiX = 96;
  int dpiY = 96;
  double scaleX = 1.0;
  double scaleY = 1.0;
  bool printer = false;  // the device is a printer (enumeration lists its device fonts)

  bool operator==(const FontDevice&) const = default;
};

class CRealizedFontData;

// A LOGFONT realized on a device. Cheap to copy; the faces behind it are
// loaded once per process and shared. Use it on the UI thread only.
//
// Size:  lfHeight < 0 asks for an em size (character height) of -lfHeight
//        logical units; lfHeight > 0 for a cell height (ascent + descent)
//        of lfHeight; 0 for the default, 12 points at dpiY. The device
//        em size is rounded to whole pixels, as the original rasterizer did.
// Width: lfWidth 0 keeps the face's proportions; otherwise glyphs are
//        stretched horizontally so that the average character width is
//        lfWidth.
// Text:  arrives as bytes in the code page of lfCharSet (CharsetToCodePage);
//        a symbol charset maps byte b to U+F000+b, or to U+00b when the
//        face has no glyphs in that private range. A double-byte character
//        is measured as one character.
// Rounding: each glyph advance is its design advance scaled to the device
//        em and rounded to the nearest pixel (no kerning), so an extent is
//        a sum of integers; tmAscent and tmDescent round the face's
//        Windows ascent and descent up, so no glyph leaves the cell;
//        the other metrics round to nearest.
class CRealizedFont {
 public:
  // Realizes the default font (a zeroed LOGFONT).
  CRealizedFont();
  explicit CRealizedFont(const LOGFONT& logFont, const FontDevice& device = FontDevice());

  const LOGFONT& GetLogFont() const;
  const FontDevice& GetDevice() const;

  // The face name to report (GetTextFace): the requested name when it is a
  // known Windows face that was substituted, so stored names round-trip;
  // otherwise the family of the face actually used.
  CString GetTextFace() const;
  // The installed family actually used, e.g. "Liberation Sans".
  CString GetRealFamily() const;
  // Whether an installed face backs this font; false only when no font at
  // all could be loaded, in which case every size is zero.
  bool IsLoaded() const;

  void GetTextMetrics(TEXTMETRIC* metrics) const;
  // Size protocol: with a null record or size 0, answers the size needed;
  // a size too small for the record answers 0.
  UINT GetOutlineTextMetrics(UINT size, OUTLINETEXTMETRIC* metrics) const;

  // Extent along the baseline: cx is the sum of advances plus charExtra per
  // character, cy is tmHeight. Escapement does not change it.
  CSize GetTextExtent(std::string_view text, int charExtra = 0) const;
  // Fits characters into maxExtent (when fit is non-null): *fit is the
  // number of BYTES of whole characters that fit. dx (when non-null, one
  // entry per byte of text) receives the extent up to and including each
  // character; both bytes of a double-byte character get the same value.
  BOOL GetTextExtentExPoint(std::string_view text, int maxExtent, int* fit, int* dx, SIZE* size,
                            int charExtra = 0) const;

  // Advance widths per character code; a code above 0xFF is a double-byte
  // character (lead byte in the high byte). FALSE when last < first or a
  // buffer is null.
  BOOL GetCharWidth(UINT first, UINT last, int* widths) const;
  BOOL GetCharABCWidths(UINT first, UINT last, ABC* widths) const;

  // GGO_METRICS, GGO_BITMAP, GGO_NATIVE (quadratic contours) and GGO_BEZIER
  // (cubic), optionally with GGO_GLYPH_INDEX; coordinates are device
  // pixels, y up from the baseline. matrix (null = identity) maps
  // (x, y) to (x*eM11 + y*eM21, x*eM12 + y*eM22). With a null buffer or a
  // size of 0 answers the size needed; GDI_ERROR for an unknown format or a
  // buffer too small. GGO_METRICS answers 0 on success.
  DWORD GetGlyphOutline(UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                        const MAT2* matrix) const;

  // A table of the face's file (table = MakeFontTableTag(...)), or the whole
  // file for table 0, from offset. Copies min(size, remaining) bytes and
  // answers that count; with a null buffer or size 0 answers the bytes
  // remaining. GDI_ERROR when the table is missing or offset is past it.
  DWORD GetFontData(DWORD table, DWORD offset, void* buffer, DWORD size) const;

  // The text's characters for the toolkit, after the charset conversion and
  // the symbol mapping described above.
  std::u16string ToUnicode(std::string_view text) const;

  // Device-unit advances, one per byte of text (0 for the trail byte of a
  // double-byte character), with deviceCharExtra added per character; what
  // drawing uses so that drawn text matches measured text.
  std::vector<int> GetDeviceAdvances(std::string_view text, int deviceCharExtra = 0) const;
  // The same into advances, whose room is kept from call to call: text set
  // character by character asks for one advance per call.
  void GetDeviceAdvances(std::string_view text, int deviceCharExtra, std::vector<int>& advances) const;

  // The four corners of the text's cell (extent by tmHeight) turned by
  // lfEscapement about the reference point (0, 0) at the cell's top-left,
  // in logical units with y down: top-left, top-right, bottom-right,
  // bottom-left.
  void GetTextBox(std::string_view text, POINT corners[4], int charExtra = 0) const;

  const CRealizedFontData& Data() const { return *m_data; }

 private:
  std::shared_ptr<const CRealizedFontData> m_data;
};

// The installed family that a requested face name resolves to: the Windows
// substitution table first (Arial -> Liberation Sans, ...), then the
// installed families, then DejaVu Sans. An empty name gives the default
// face.
CString ResolveFontFamily(const char* faceName);

// Calls proc for each font family (an empty filter face name) or for each
// style of the filter's family, in charset filter.lfCharSet
// (DEFAULT_CHARSET: once per charset the face covers, with the charset's
// script name in ENUMLOGFONTEX::elfScript). The families are fontconfig's,
// each under every family name a font carries, together with the Windows
// faces that substitute to installed ones. A name that does not fit a
// LOGFONT face (more than LF_FACESIZE - 1 bytes) or has no form in the ANSI
// code page is left out: cut or mapped it would name a different face.
// Outline fonts report TRUETYPE_FONTTYPE, bitmap fonts RASTER_FONTTYPE and
// other scalable ones 0. Answers the last value proc returned, or 1 when it
// was never called.
int EnumerateFontFamilies(const LOGFONT& filter, FONTENUMPROC proc, LPARAM data,
                          const FontDevice& device = FontDevice());

// The charset's script name as enumeration reports it ("Western",
// "Cyrillic", ...); empty for a charset without one.
CString FontScriptName(BYTE charset);

// A face that tests place into the enumeration. DEVICE_FONTTYPE faces are
// listed only to printer devices, as the fonts built into a printer are.
struct InjectedFontFace {
  CString face;
  BYTE charset = ANSI_CHARSET;
  DWORD fontType = TRUETYPE_FONTTYPE;
  CString script;  // empty: the charset's own script name
};

// For its lifetime the enumeration lists these faces, beside the installed
// ones or in their place; they come first, in the order given.
class CFontEnumerationOverride {
 public:
  enum class Installed { Keep, Hide };
  CFontEnumerationOverride(std::vector<InjectedFontFace> faces, Installed installed);
  ~CFontEnumerationOverride();
  CFontEnumerationOverride(const CFontEnumerationOverride&) = delete;
  CFontEnumerationOverride& operator=(const CFontEnumerationOverride&) = delete;
};
