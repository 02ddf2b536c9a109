// Listing the font families and styles a device can use (EnumFontFamiliesEx).
#include <QFontDatabase>
#include <algorithm>
#include <cstring>

#include "platform/gdi/CRealizedFontData.h"
#include "platform/gdi/FontEngine.h"

namespace {

// The Windows faces listed beside the installed families.
struct ListedFace {
  const char* name;
  const char* family;
  bool symbol;
};
constexpr ListedFace kWindowsFaces[] = {
    {"Arial", "Liberation Sans", false},       {"Times New Roman", "Liberation Serif", false},
    {"Courier New", "Liberation Mono", false}, {"MS Sans Serif", "Liberation Sans", false},
    {"Tahoma", "Liberation Sans", false},      {"Verdana", "DejaVu Sans", false},
    {"Symbol", "DejaVu Sans", true},           {"Wingdings", "DejaVu Sans", true},
};

const char* ScriptName(BYTE charset) {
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

void CopyName(BYTE* target, size_t capacity, const CString& name) {
  const size_t n = std::min(capacity - 1, static_cast<size_t>(name.GetLength()));
  std::memcpy(target, name.c_str(), n);
  target[n] = 0;
}

// The charsets a face covers, from its code-page bits.
std::vector<BYTE> CharsetsOf(const FontFaceMetrics& m) {
  std::vector<BYTE> charsets;
  for (int bit = 0; bit < 32; ++bit) {
    if (!(m.codePageRange[0] & (1u << bit))) continue;
    DWORD signature[2] = {1u << bit, 0};
    CHARSETINFO info{};
    if (TranslateCharsetInfo(reinterpret_cast<DWORD_PTR>(signature), &info, TCI_SRCFONTSIG)) {
      const BYTE charset = static_cast<BYTE>(info.ciCharset);
      if (std::find(charsets.begin(), charsets.end(), charset) == charsets.end()) charsets.push_back(charset);
    }
  }
  if (charsets.empty()) charsets.push_back(ANSI_CHARSET);
  return charsets;
}

struct Style {
  LONG weight;
  bool italic;
  CString name;
};

std::vector<Style> StylesOf(const QString& family, bool allStyles) {
  std::vector<Style> styles;
  if (allStyles) {
    for (const QString& style : QFontDatabase::styles(family)) {
      const int weight = QFontDatabase::weight(family, style);
      styles.push_back(Style{weight > 0 ? weight : FW_NORMAL, QFontDatabase::italic(family, style),
                             CString(std::string_view(style.toStdString()))});
    }
  }
  if (styles.empty()) styles.push_back(Style{FW_NORMAL, false, CString("Regular")});
  return styles;
}

}  // namespace

int EnumerateFontFamilies(const LOGFONT& filter, FONTENUMPROC proc, LPARAM data, const FontDevice& device) {
  if (!proc) return 0;
  struct Entry {
    CString name;
    QString family;
    bool symbol;
  };
  std::vector<Entry> entries;
  const std::vector<QString> installed = CFontFace::InstalledFamilies();
  for (const QString& family : installed) {
    entries.push_back(Entry{CString(std::string_view(family.toStdString())), family, false});
  }
  for (const ListedFace& face : kWindowsFaces) {
    const QString family = CFontFace::FindInstalledFamily(QString::fromLatin1(face.family));
    if (family.isEmpty() || !CFontFace::FindInstalledFamily(QString::fromLatin1(face.name)).isEmpty()) continue;
    entries.push_back(Entry{CString(face.name), family, face.symbol});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name.CompareNoCase(b.name) < 0; });

  const CString wanted(std::string_view(filter.lfFaceName, strnlen(filter.lfFaceName, LF_FACESIZE)));
  int result = 1;
  for (const Entry& entry : entries) {
    if (!wanted.IsEmpty() && entry.name.CompareNoCase(wanted) != 0) continue;
    for (const Style& style : StylesOf(entry.family, !wanted.IsEmpty())) {
      LOGFONT lf{};
      CopyName(reinterpret_cast<BYTE*>(lf.lfFaceName), LF_FACESIZE, entry.name);
      lf.lfWeight = style.weight;
      lf.lfItalic = style.italic ? 1 : 0;
      const CRealizedFont font(lf, device);
      const CRealizedFontData& d = font.Data();
      if (!d.face) continue;
      const FontFaceMetrics& m = d.face->Metrics();
      TEXTMETRIC tm{};
      font.GetTextMetrics(&tm);
      const std::vector<BYTE> charsets = entry.symbol ? std::vector<BYTE>{SYMBOL_CHARSET} : CharsetsOf(m);
      for (BYTE charset : charsets) {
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
        elf.elfLogFont.lfPitchAndFamily =
            static_cast<BYTE>((m.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | (tm.tmPitchAndFamily & 0xF0));
        const CString full = style.name.CompareNoCase("Regular") == 0 ? entry.name : entry.name + " " + style.name;
        CopyName(elf.elfFullName, LF_FULLFACESIZE, full);
        CopyName(elf.elfStyle, LF_FACESIZE, style.name);
        CopyName(elf.elfScript, LF_FACESIZE, CString(ScriptName(charset)));

        NEWTEXTMETRICEX ntm{};
        static_cast<TEXTMETRIC&>(ntm.ntmTm) = tm;
        ntm.ntmTm.tmCharSet = charset;
        ntm.ntmTm.ntmFlags = (style.italic ? NTM_ITALIC : 0) | (style.weight >= FW_BOLD ? NTM_BOLD : 0) |
                             (!style.italic && style.weight < FW_BOLD ? NTM_REGULAR : 0) |
                             (m.hasGlyf ? NTM_TT_OPENTYPE : NTM_PS_OPENTYPE);
        ntm.ntmTm.ntmSizeEM = static_cast<UINT>(m.unitsPerEm);
        ntm.ntmTm.ntmCellHeight = static_cast<UINT>(m.winAscent + m.winDescent);
        ntm.ntmTm.ntmAvgWidth = static_cast<UINT>(std::max(0, m.averageCharWidth));
        std::copy_n(m.unicodeRange, 4, ntm.ntmFontSig.fsUsb);
        std::copy_n(m.codePageRange, 2, ntm.ntmFontSig.fsCsb);

        result = proc(&elf.elfLogFont, &ntm.ntmTm, TRUETYPE_FONTTYPE, data);
        if (result == 0) return 0;
      }
    }
  }
  return result;
}
