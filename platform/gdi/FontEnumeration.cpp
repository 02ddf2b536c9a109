// Listing the font families and styles a device can use (EnumFontFamiliesEx),
// from fontconfig's list of installed fonts.
#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/gdi/CRealizedFontData.h"
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/FontFace.h"

namespace {

// The Windows faces listed beside the installed families.
struct ListedFace {
  const char* name;
  // The installed family whose entry is copied for this name. When that family is not installed,
  // the Windows name is not listed.
  const char* family;
  // Replaces the charsets taken over from the substitute with SYMBOL_CHARSET alone.
  bool symbol;
};
constexpr ListedFace kWindowsFaces[] = {
    {"Arial", "Liberation Sans", false},       {"Times New Roman", "Liberation Serif", false},
    {"Courier New", "Liberation Mono", false}, {"MS Sans Serif", "Liberation Sans", false},
    {"Tahoma", "Liberation Sans", false},      {"Verdana", "DejaVu Sans", false},
    {"Symbol", "DejaVu Sans", true},           {"Wingdings", "DejaVu Sans", true},
};

// The charsets a face may be listed in, in the order of the code-page bits
// of a font's OS/2 table, with the characters that show the face covers
// one. A single-byte charset is covered when every letter its code page
// puts at 0xC0..0xFF is; the double-byte ones by a few common characters.
struct CharsetProbe {
  BYTE charset;
  std::u16string_view probe;  // empty: the code page's upper letters
};
constexpr CharsetProbe kCharsetProbes[] = {
    {ANSI_CHARSET, {}},
    {EASTEUROPE_CHARSET, {}},
    {RUSSIAN_CHARSET, {}},
    {GREEK_CHARSET, {}},
    {TURKISH_CHARSET, {}},
    {HEBREW_CHARSET, u"\u05D0\u05D1\u05D2\u05E9\u05EA"},
    {ARABIC_CHARSET, u"\u0627\u0628\u062A\u0645\u064A"},
    {BALTIC_CHARSET, {}},
    {VIETNAMESE_CHARSET, u"\u0102\u0103\u01A0\u01A1\u01AF\u01B0\u20AB"},
    {THAI_CHARSET, u"\u0E01\u0E02\u0E04\u0E2D\u0E3F"},
    {SHIFTJIS_CHARSET, u"\u3042\u30A2\u65E5\u672C"},
    {GB2312_CHARSET, u"\u4E2D\u6587\u7B80\u4F53"},
    {HANGEUL_CHARSET, u"\uAC00\uD55C\uAE00"},
    {CHINESEBIG5_CHARSET, u"\u4E2D\u6587\u7E41\u9AD4"},
};

// Decodes the bytes 0xC0 to 0xFF in the charset's code page and keeps what can serve as evidence
// of coverage. For RUSSIAN_CHARSET byte 0xC0 decodes to U+0410, so Cyrillic letters are probed.
std::u16string UpperLetters(BYTE charset) {
  std::string bytes;
  for (int b = 0xC0; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
  std::u16string letters;
  for (char16_t c : CodePageToUtf16(bytes, CharsetToCodePage(charset))) {
    // U+FFFD stands for a byte the code page leaves undefined, and U+00D7 and U+00F7 are the
    // multiplication and division signs. None of them is a letter, so a face lacking them can
    // still cover the charset.
    if (c >= 0xC0 && c != 0xFFFD && c != 0xD7 && c != 0xF7) letters.push_back(c);
  }
  return letters;
}

// Tests each probe against the font's character set and answers the charsets in table order. A
// null coverage gives an empty list, for which InstalledFaces falls back to ANSI_CHARSET.
std::vector<BYTE> CharsetsCovered(FcCharSet* coverage) {
  std::vector<BYTE> charsets;
  if (!coverage) return charsets;
  for (const CharsetProbe& probe : kCharsetProbes) {
    const std::u16string letters = probe.probe.empty() ? UpperLetters(probe.charset) : std::u16string(probe.probe);
    // With no letters to test, the loop below would leave all true and report the charset as
    // covered by every face.
    if (letters.empty()) continue;
    bool all = true;
    for (char16_t c : letters) all = all && FcCharSetHasChar(coverage, c);
    if (all) charsets.push_back(probe.charset);
  }
  return charsets;
}

// Copies at most capacity - 1 bytes and always writes the terminator, so capacity must be at least
// 1. A longer name is cut by bytes.
void CopyName(BYTE* target, size_t capacity, const CString& name) {
  const size_t n = std::min(capacity - 1, static_cast<size_t>(name.GetLength()));
  std::memcpy(target, name.c_str(), n);
  target[n] = 0;
}

// One face as enumeration reports it.
struct FaceEntry {
  // In the ANSI code page. Filters compare it without regard to case, and it is the face name
  // handed to the callback.
  CString name;
  QString family;  // what realizes it
  std::vector<BYTE> charsets;
  DWORD fontType = 0;
  CString script;  // an injected face's own script name
  // Set for faces from an override, which are reported with fixed metrics instead of being
  // realized.
  bool injected = false;
};

// A more capable kind of file of the same family decides its type.
int TypeRank(DWORD type) {
  // TrueType ranks 3, device 2, other scalable fonts (type 0) 1 and raster 0. A family first seen
  // as a bitmap file and then as a TrueType file therefore ends up as TRUETYPE_FONTTYPE, whichever
  // order the files come in.
  if (type & TRUETYPE_FONTTYPE) return 3;
  if (type & DEVICE_FONTTYPE) return 2;
  return type & RASTER_FONTTYPE ? 0 : 1;
}

DWORD FontTypeOf(FcPattern* font) {
  // Stays true when the pattern carries no outline value, so such a font is not taken for a
  // bitmap.
  FcBool outline = FcTrue;
  FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
  if (!outline) return RASTER_FONTTYPE;
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch && format) {
    const char* f = reinterpret_cast<const char*>(format);
    if (std::strcmp(f, "TrueType") == 0 || std::strcmp(f, "CFF") == 0) return TRUETYPE_FONTTYPE;
  }
  return 0;
}

// The installed families, read from fontconfig once: the system's fonts do
// not change under a running program.
const std::vector<FaceEntry>& InstalledFaces() {
  // The initializer runs once, on the first call. Later calls share the same list, so pointers to
  // its entries stay valid while the program runs.
  static const std::vector<FaceEntry> faces = [] {
    // Keyed by upper-case name, so spellings that differ only in case fall into one entry and the
    // final list comes out in key order.
    std::map<CString, FaceEntry> byUpperName;
    if (FcInit()) {
      FcPattern* all = FcPatternCreate();
      // FcFontList returns patterns holding only the fields named here. A property read in the
      // loop below must be added to this set, or its lookup finds nothing.
      FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_OUTLINE, FC_FONTFORMAT, FC_CHARSET, FC_SYMBOL, nullptr);
      FcFontSet* set = all && fields ? FcFontList(nullptr, all, fields) : nullptr;
      for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        // Points into the pattern, which the font set owns. It is not released here and must not
        // be used after FcFontSetDestroy.
        FcCharSet* coverage = nullptr;
        FcPatternGetCharSet(font, FC_CHARSET, 0, &coverage);
        FcBool symbol = FcFalse;
        FcPatternGetBool(font, FC_SYMBOL, 0, &symbol);
        std::vector<BYTE> charsets;
        if (symbol) charsets.push_back(SYMBOL_CHARSET);
        else charsets = CharsetsCovered(coverage);
        if (charsets.empty()) charsets.push_back(ANSI_CHARSET);
        const DWORD type = FontTypeOf(font);
        FcChar8* family = nullptr;
        // A font can carry several family names, such as localized ones. Each index is tried until
        // fontconfig has no more, and every usable name gets its own entry with the same charsets.
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
          bool lossy = false;
          const std::string bytes = Utf8ToCodePage(reinterpret_cast<const char*>(family), CP_ACP, &lossy);
          if (lossy || bytes.empty() || bytes.size() > static_cast<size_t>(LF_FACESIZE - 1)) continue;
          CString name{std::string_view(bytes)};
          // Only the key is upper-cased; the entry keeps the spelling of the first font seen.
          CString key = name;
          key.MakeUpper();
          FaceEntry& entry = byUpperName[key];
          // An empty name means operator[] has just created the entry, since empty names were
          // skipped above. Later fonts of the family can only raise its type and add charsets.
          if (entry.name.IsEmpty()) {
            entry.name = name;
            // The full Unicode name is kept beside the code-page one because the toolkit looks up
            // styles by it.
            entry.family = QString::fromUtf8(reinterpret_cast<const char*>(family));
            entry.fontType = type;
          } else if (TypeRank(type) > TypeRank(entry.fontType)) {
            entry.fontType = type;
          }
          for (BYTE charset : charsets) {
            if (std::find(entry.charsets.begin(), entry.charsets.end(), charset) == entry.charsets.end()) {
              entry.charsets.push_back(charset);
            }
          }
        }
      }
      if (set) FcFontSetDestroy(set);
      if (fields) FcObjectSetDestroy(fields);
      if (all) FcPatternDestroy(all);
    }
    // A family seen in several kinds of file lists its charsets in one order.
    for (auto& [key, entry] : byUpperName) {
      std::vector<BYTE> ordered;
      for (const CharsetProbe& probe : kCharsetProbes) {
        if (std::find(entry.charsets.begin(), entry.charsets.end(), probe.charset) != entry.charsets.end()) {
          ordered.push_back(probe.charset);
        }
      }
      if (std::find(entry.charsets.begin(), entry.charsets.end(), SYMBOL_CHARSET) != entry.charsets.end()) {
        ordered.push_back(SYMBOL_CHARSET);
      }
      entry.charsets = ordered.empty() ? entry.charsets : ordered;
    }
    for (const ListedFace& face : kWindowsFaces) {
      CString key(face.name);
      key.MakeUpper();
      // A really installed face of that name wins over the substitute.
      if (byUpperName.count(key)) continue;
      CString substitute(face.family);
      substitute.MakeUpper();
      auto it = byUpperName.find(substitute);
      if (it == byUpperName.end()) continue;
      // A copy, so the substitute stays listed under its own name too. The family is left as it
      // was: Arial lists the styles of Liberation Sans.
      FaceEntry entry = it->second;
      entry.name = CString(face.name);
      if (face.symbol) entry.charsets = {SYMBOL_CHARSET};
      byUpperName.emplace(key, entry);
    }
    std::vector<FaceEntry> list;
    for (auto& [key, entry] : byUpperName) list.push_back(entry);
    return list;
  }();
  return faces;
}

struct Override {
  std::vector<FaceEntry> faces;
  bool hideInstalled = false;
};
// The one slot shared by the override's constructor and destructor and by EnumerateFontFamilies;
// null when no override is active.
std::unique_ptr<Override>& TheOverride() {
  static std::unique_ptr<Override> current;
  return current;
}

struct Style {
  LONG weight;
  bool italic;
  CString name;
};

// Listing all families needs one style each, so without allStyles the answer is a single Regular
// entry and the font database is not consulted. The result is never empty, so a family whose
// styles are unknown is still tried once.
std::vector<Style> StylesOf(const QString& family, bool allStyles) {
  std::vector<Style> styles;
  if (allStyles) {
    QString installed = CFontFace::FindInstalledFamily(family);
    if (installed.isEmpty()) installed = family;
    for (const QString& style : QFontDatabase::styles(installed)) {
      const int weight = QFontDatabase::weight(installed, style);
      // QFontDatabase answers a negative weight for a style it cannot find; FW_NORMAL takes its
      // place.
      styles.push_back(Style{weight > 0 ? weight : FW_NORMAL, QFontDatabase::italic(installed, style),
                             CString(std::string_view(style.toStdString()))});
    }
  }
  if (styles.empty()) styles.push_back(Style{FW_NORMAL, false, CString("Regular")});
  return styles;
}

// Reports an injected face without loading any font. The metrics are fixed, so they do not depend
// on the machine, and they agree with each other: ascent 13 plus descent 3 gives height 16.
// Returns the callback's answer, where 0 means stop.
int ReportInjected(const FaceEntry& entry, BYTE charset, FONTENUMPROC proc, LPARAM data) {
  ENUMLOGFONTEX elf{};
  CopyName(reinterpret_cast<BYTE*>(elf.elfLogFont.lfFaceName), LF_FACESIZE, entry.name);
  elf.elfLogFont.lfHeight = 16;
  elf.elfLogFont.lfWeight = FW_NORMAL;
  elf.elfLogFont.lfCharSet = charset;
  elf.elfLogFont.lfPitchAndFamily = VARIABLE_PITCH;
  CopyName(elf.elfFullName, LF_FULLFACESIZE, entry.name);
  CopyName(elf.elfStyle, LF_FACESIZE, CString("Regular"));
  CopyName(elf.elfScript, LF_FACESIZE, entry.script.IsEmpty() ? FontScriptName(charset) : entry.script);
  NEWTEXTMETRICEX ntm{};
  ntm.ntmTm.tmHeight = 16;
  ntm.ntmTm.tmAscent = 13;
  ntm.ntmTm.tmDescent = 3;
  ntm.ntmTm.tmAveCharWidth = 7;
  ntm.ntmTm.tmMaxCharWidth = 14;
  ntm.ntmTm.tmWeight = FW_NORMAL;
  ntm.ntmTm.tmCharSet = charset;
  ntm.ntmTm.ntmFlags = NTM_REGULAR;
  return proc(&elf.elfLogFont, &ntm.ntmTm, entry.fontType, data);
}

}  // namespace

CString FontScriptName(BYTE charset) {
  switch (charset) {
    case ANSI_CHARSET: return "Western";
    case SYMBOL_CHARSET: return "Symbol";
    case SHIFTJIS_CHARSET: return "Japanese";
    case HANGEUL_CHARSET: return "Hangul";
    case JOHAB_CHARSET: return "Johab";
    case GB2312_CHARSET: return "CHINESE_GB2312";
    case CHINESEBIG5_CHARSET: return "CHINESE_BIG5";
    case GREEK_CHARSET: return "Greek";
    case TURKISH_CHARSET: return "Turkish";
    case VIETNAMESE_CHARSET: return "Vietnamese";
    case HEBREW_CHARSET: return "Hebrew";
    case ARABIC_CHARSET: return "Arabic";
    case BALTIC_CHARSET: return "Baltic";
    case RUSSIAN_CHARSET: return "Cyrillic";
    case THAI_CHARSET: return "Thai";
    case EASTEUROPE_CHARSET: return "Central European";
    case MAC_CHARSET: return "Mac";
    case OEM_CHARSET: return "OEM/DOS";
    default: return "";
  }
}

CFontEnumerationOverride::CFontEnumerationOverride(std::vector<InjectedFontFace> faces, Installed installed) {
  auto o = std::make_unique<Override>();
  o->hideInstalled = installed == Installed::Hide;
  for (const InjectedFontFace& face : faces) {
    FaceEntry entry;
    // Leaves room for the terminator in a LOGFONT face, so the name filtered on equals the name
    // reported.
    entry.name = face.face.Left(LF_FACESIZE - 1);
    entry.charsets = {face.charset};
    entry.fontType = face.fontType;
    entry.script = face.script;
    entry.injected = true;
    o->faces.push_back(entry);
  }
  TheOverride() = std::move(o);
}

CFontEnumerationOverride::~CFontEnumerationOverride() { TheOverride().reset(); }

int EnumerateFontFamilies(const LOGFONT& filter, FONTENUMPROC proc, LPARAM data, const FontDevice& device) {
  if (!proc) return 0;
  // Holds pointers into the override and the installed list, not copies, so the override must stay
  // in place until the enumeration ends, callbacks included.
  std::vector<const FaceEntry*> entries;
  const Override* o = TheOverride().get();
  if (o) {
    for (const FaceEntry& entry : o->faces) entries.push_back(&entry);
  }
  if (!o || !o->hideInstalled) {
    for (const FaceEntry& entry : InstalledFaces()) entries.push_back(&entry);
  }

  // The face name may fill the whole array without a terminator, so the length is bounded by
  // LF_FACESIZE.
  const CString wanted(std::string_view(filter.lfFaceName, strnlen(filter.lfFaceName, LF_FACESIZE)));
  int result = 1;
  for (const FaceEntry* entry : entries) {
    if (!wanted.IsEmpty() && entry->name.CompareNoCase(wanted) != 0) continue;
    if ((entry->fontType & DEVICE_FONTTYPE) && !device.printer) continue;
    if (entry->injected) {
      for (BYTE charset : entry->charsets) {
        if (filter.lfCharSet != DEFAULT_CHARSET && filter.lfCharSet != charset) continue;
        result = ReportInjected(*entry, charset, proc, data);
        if (result == 0) return 0;
      }
      continue;
    }
    // A named family is listed style by style; with an empty filter name each family gives one
    // regular style.
    for (const Style& style : StylesOf(entry->family, !wanted.IsEmpty())) {
      LOGFONT lf{};
      CopyName(reinterpret_cast<BYTE*>(lf.lfFaceName), LF_FACESIZE, entry->name);
      lf.lfWeight = style.weight;
      lf.lfItalic = style.italic ? 1 : 0;
      // The height is left at 0, so the metrics reported are those of the default size, 12 points:
      // an em of 16 pixels at 96 dpi and scale 1. One realization serves all charsets of the
      // style.
      const CRealizedFont font(lf, device);
      const CRealizedFontData& d = font.Data();
      if (!d.face) continue;
      const FontFaceMetrics& m = d.face->Metrics();
      TEXTMETRIC tm{};
      font.GetTextMetrics(&tm);
      for (BYTE charset : entry->charsets) {
        if (filter.lfCharSet != DEFAULT_CHARSET && filter.lfCharSet != charset) continue;
        ENUMLOGFONTEX elf{};
        elf.elfLogFont = lf;
        elf.elfLogFont.lfHeight = tm.tmHeight;
        elf.elfLogFont.lfWidth = tm.tmAveCharWidth;
        elf.elfLogFont.lfWeight = tm.tmWeight;
        elf.elfLogFont.lfCharSet = charset;
        elf.elfLogFont.lfOutPrecision = OUT_STROKE_PRECIS;
        elf.elfLogFont.lfClipPrecision = CLIP_STROKE_PRECIS;
        elf.elfLogFont.lfQuality = DRAFT_QUALITY;
        // Only the family bits (0xF0) come from the text metrics. The pitch is set anew because
        // the low bits there mean something else: TMPF_FIXED_PITCH is set for a variable-pitch
        // font. A fixed-pitch face with tmPitchAndFamily 0x36 gives 0x31.
        elf.elfLogFont.lfPitchAndFamily =
            static_cast<BYTE>((m.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | (tm.tmPitchAndFamily & 0xF0));
        const CString full =
            style.name.CompareNoCase("Regular") == 0 ? entry->name : entry->name + " " + style.name;
        CopyName(elf.elfFullName, LF_FULLFACESIZE, full);
        CopyName(elf.elfStyle, LF_FACESIZE, style.name);
        CopyName(elf.elfScript, LF_FACESIZE, FontScriptName(charset));

        NEWTEXTMETRICEX ntm{};
        // Fills the part that NEWTEXTMETRIC shares with TEXTMETRIC; the charset and the ntm fields
        // must be set after it.
        static_cast<TEXTMETRIC&>(ntm.ntmTm) = tm;
        ntm.ntmTm.tmCharSet = charset;
        // Bold and italic may both be set, while regular requires neither. An upright style of
        // weight 600 is below FW_BOLD (700) and so counts as regular.
        ntm.ntmTm.ntmFlags = (style.italic ? NTM_ITALIC : 0) | (style.weight >= FW_BOLD ? NTM_BOLD : 0) |
                             (!style.italic && style.weight < FW_BOLD ? NTM_REGULAR : 0) |
                             (m.hasGlyf ? NTM_TT_OPENTYPE : NTM_PS_OPENTYPE);
        // These three sizes are in the face's design units, unlike the tm fields, which are in
        // logical units.
        ntm.ntmTm.ntmSizeEM = static_cast<UINT>(m.unitsPerEm);
        ntm.ntmTm.ntmCellHeight = static_cast<UINT>(m.winAscent + m.winDescent);
        ntm.ntmTm.ntmAvgWidth = static_cast<UINT>(std::max(0, m.averageCharWidth));
        std::copy_n(m.unicodeRange, 4, ntm.ntmFontSig.fsUsb);
        std::copy_n(m.codePageRange, 2, ntm.ntmFontSig.fsCsb);

        result = proc(&elf.elfLogFont, &ntm.ntmTm, entry->fontType, data);
        // A 0 from the callback ends the whole enumeration, not just this family.
        if (result == 0) return 0;
      }
    }
  }
  return result;
}
