// Code-page conversion through tables built once per page from the C
// library's iconv, so that conversions need neither iconv state nor a lock.
#include "platform/base/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Converts text between byte code pages and UTF-16 and maps font charsets to pages. The public
// functions check arguments and pass the work to Decode and Encode, which resolve the page number
// first. UTF-8 and the symbol page are computed directly, while other supported pages go through a
// PageTable that TableFor builds with iconv on first use and keeps behind a mutex. The process
// ANSI page is the other shared state, held in an atomic and read afresh whenever a page is
// resolved.
constexpr UINT kMacRomanPage = 10000;
constexpr UINT kOemPage = 437;
constexpr char16_t kNoChar = 0xFFFF;  // U+FFFF is in no page
constexpr char16_t kReplacement = 0xFFFD;
constexpr std::uint16_t kUnmapped = 0xFFFF;  // no page has 0xFF as a lead byte

std::atomic<UINT> g_ansiCodePage{1252};

// Tables are keyed by real page numbers, so this has to run before TableFor or any comparison with
// a fixed page. Other numbers, known or not, pass through unchanged.
UINT ResolvePage(UINT codePage) {
  switch (codePage) {
    case CP_ACP: return GetACP();
    case CP_OEMCP: return GetOEMCP();
    case CP_MACCP: return kMacRomanPage;
    default: return codePage;
  }
}

bool IsDoubleBytePage(UINT page) { return page == 932 || page == 936 || page == 949 || page == 950 || page == 1361; }

bool IsLeadByte(UINT page, BYTE b) {
  switch (page) {
    // The gap from 0xA0 to 0xDF holds the single-byte katakana, so 0xB1 is a whole character here
    // although it is a lead byte in page 936.
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    case 1361: return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default: return false;
  }
}

std::string IconvName(UINT page) {
  if (page == kMacRomanPage) return "MACINTOSH";
  if (page == 20866) return "KOI8-R";
  if (page == 21866) return "KOI8-U";
  // The last digit selects the part: 28592 - 28590 = 2 gives ISO-8859-2. Parts 13 and 15 lie
  // outside this range and are named one by one.
  if (page >= 28591 && page <= 28599) return "ISO-8859-" + std::to_string(page - 28590);
  if (page == 28603) return "ISO-8859-13";
  if (page == 28605) return "ISO-8859-15";
  return "CP" + std::to_string(page);
}

class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (IsOpen()) iconv_close(m_cd);
  }
  // The object owns its descriptor; a copy would close it a second time.
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // iconv_open reports failure as -1 cast to a pointer, not as null.
  bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts one complete input from the initial state; nullopt unless all
  // of it converts exactly.
  std::optional<std::string> Convert(const char* data, size_t size) {
    // An earlier input that failed midway may have left conversion state behind; this call clears
    // it so that each input is judged alone.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    // Room for one character, which is what the callers pass. Longer output makes iconv fail, and
    // the result is nullopt.
    char buffer[16];
    char* in = const_cast<char*>(data);
    char* out = buffer;
    size_t inLeft = size;
    size_t outLeft = sizeof buffer;
    // iconv returns the number of characters it converted irreversibly, or -1 on error. Requiring
    // zero therefore rejects approximations as well as failures.
    if (iconv(m_cd, &in, &inLeft, &out, &outLeft) != 0 || inLeft != 0) return std::nullopt;
    // A converter may hold back a character that a following mark could combine with; this call
    // flushes it into the buffer.
    if (iconv(m_cd, nullptr, nullptr, &out, &outLeft) != 0) return std::nullopt;
    return std::string(buffer, out);
  }

 private:
  iconv_t m_cd;
};

// Accepts a result of exactly one UTF-16 unit, read low byte first: AC 20 gives 0x20AC. Sequences
// that decode to several units, to a surrogate or to the kNoChar marker count as undefined.
std::optional<char16_t> DecodeOne(Iconv& decoder, const char* bytes, size_t size) {
  const auto utf16 = decoder.Convert(bytes, size);
  if (!utf16 || utf16->size() != 2) return std::nullopt;
  const char16_t u = static_cast<char16_t>(static_cast<BYTE>((*utf16)[0]) | (static_cast<BYTE>((*utf16)[1]) << 8));
  if ((u >= 0xD800 && u <= 0xDFFF) || u == kNoChar) return std::nullopt;
  return u;
}

// A page as tables. Single bytes index `single`; a double-byte character
// lead:trail indexes `pairs`. `encode` holds a byte (< 0x100) or a lead:trail
// pair for each UTF-16 unit.
struct PageTable {
  bool doubleByte = false;
  std::array<char16_t, 256> single{};
  // Holds 65536 entries for a double-byte page and stays empty for a single-byte one, so check
  // doubleByte before indexing.
  std::vector<char16_t> pairs;
  // True for a byte that ends at least one defined pair under some lead byte. Decode uses it to
  // choose how far to skip after an undefined pair.
  std::array<bool, 256> trailByte{};
  std::vector<std::uint16_t> encode;
};

// Decodes every byte and pair first, then inverts the result into encode. Returns null if iconv
// cannot open the page.
std::unique_ptr<PageTable> BuildTable(UINT page) {
  Iconv decoder("UTF-16LE", IconvName(page));
  if (!decoder.IsOpen()) return nullptr;
  auto table = std::make_unique<PageTable>();
  table->doubleByte = IsDoubleBytePage(page);
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    if (table->doubleByte) {
      // Windows keeps ASCII at 0x00-0x7F in every ANSI page, where glibc's
      // JOHAB puts the won sign at 0x5C.
      table->single[b] = b < 0x80                                 ? static_cast<char16_t>(b)
                         : IsLeadByte(page, static_cast<BYTE>(b)) ? kNoChar
                                                                  : DecodeOne(decoder, &byte, 1).value_or(kNoChar);
    } else {
      // Windows gives a byte its page leaves undefined the code point of the
      // same value, which keeps every byte string convertible both ways.
      table->single[b] = DecodeOne(decoder, &byte, 1).value_or(static_cast<char16_t>(b));
    }
  }
  if (table->doubleByte) {
    table->pairs.assign(0x10000, kNoChar);
    for (int lead = 0x80; lead < 0x100; ++lead) {
      if (!IsLeadByte(page, static_cast<BYTE>(lead))) continue;
      // Trail 0 is left out, so a zero byte is not swallowed as the second half of a character.
      for (int trail = 1; trail < 0x100; ++trail) {
        const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        if (const auto u = DecodeOne(decoder, bytes, 2)) {
          table->pairs[(lead << 8) | trail] = *u;
          table->trailByte[trail] = true;
        }
      }
    }
  }

  table->encode.assign(0x10000, kUnmapped);
  std::vector<char16_t> shared;
  // The first code to claim a character keeps it, and single bytes are added before pairs. A later
  // claimant just puts the character on the shared list for the encoder to settle.
  auto add = [&](char16_t u, std::uint16_t code) {
    if (table->encode[u] == kUnmapped)
      table->encode[u] = code;
    else
      shared.push_back(u);
  };
  for (int b = 0; b < 256; ++b)
    if (table->single[b] != kNoChar) add(table->single[b], static_cast<std::uint16_t>(b));
  for (size_t code = 0; code < table->pairs.size(); ++code)
    if (table->pairs[code] != kNoChar) add(table->pairs[code], static_cast<std::uint16_t>(code));
  // Where several byte sequences give one character, the page's own encoder
  // says which one it writes.
  if (!shared.empty()) {
    Iconv encoder(IconvName(page), "UTF-16LE");
    for (char16_t u : shared) {
      const char utf16[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
      const auto bytes = encoder.IsOpen() ? encoder.Convert(utf16, 2) : std::nullopt;
      // Without an answer from the encoder the first code found stays in place, so the character
      // remains encodable.
      if (!bytes) continue;
      // The encoder's choice is taken only if the decode tables turn it back into the same
      // character; this keeps the two directions consistent.
      if (bytes->size() == 1 && table->single[static_cast<BYTE>((*bytes)[0])] == u)
        table->encode[u] = static_cast<BYTE>((*bytes)[0]);
      else if (bytes->size() == 2 && table->doubleByte) {
        const std::uint16_t code =
            static_cast<std::uint16_t>((static_cast<BYTE>((*bytes)[0]) << 8) | static_cast<BYTE>((*bytes)[1]));
        if (table->pairs[code] == u) table->encode[u] = code;
      }
    }
  }
  return table;
}

// The table of a resolved page, built on first use; nullptr for a page
// iconv does not know.
const PageTable* TableFor(UINT page) {
  static std::mutex mutex;
  static std::map<UINT, std::unique_ptr<PageTable>> tables;
  std::lock_guard lock(mutex);
  auto found = tables.find(page);
  // A null result is stored too, so an unknown page costs one failed iconv_open and not one per
  // call.
  if (found == tables.end()) found = tables.emplace(page, BuildTable(page)).first;
  return found->second.get();
}

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // U+1F600 leaves 0xF600; its upper ten bits 0x3D give 0xD83D and its lower ten bits 0x200 give
    // 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Invalid input becomes one U+FFFD per maximal ill-formed part, the
// replacement the Unicode standard recommends.
bool DecodeUtf8(std::string_view bytes, bool strict, std::u16string& out) {
  size_t i = 0;
  while (i < bytes.size()) {
    const BYTE b = static_cast<BYTE>(bytes[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int length = 0;
    char32_t c = 0;
    // Allowed range for the second byte. Some lead bytes narrow it below: after E0 and F0 to
    // refuse overlong forms, after ED to refuse surrogates, after F4 to refuse values above
    // U+10FFFF.
    BYTE low = 0x80, high = 0xBF;
    // C0 and C1 could only begin overlong forms. They, stray continuation bytes and F5 to FF match
    // no branch, so length stays 0 and the byte is invalid by itself.
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      c = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      c = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    size_t consumed = 1;
    bool complete = length > 0;
    for (int k = 1; complete && k < length; ++k) {
      const BYTE next = i + k < bytes.size() ? static_cast<BYTE>(bytes[i + k]) : 0;
      if (i + k >= bytes.size() || next < low || next > high) {
        complete = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
      // The narrowed range applies to the second byte alone; later bytes take the full
      // continuation range.
      low = 0x80;
      high = 0xBF;
      ++consumed;
    }
    if (!complete) {
      if (strict) return false;
      out.push_back(kReplacement);
    } else {
      AppendCodePoint(out, c);
    }
    // The byte that broke a sequence is not counted, so it is read again as a new start: E2 82 41
    // gives one U+FFFD for the first two bytes and then the letter A.
    i += consumed;
  }
  return true;
}

void EncodeUtf8(std::u16string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate is joined with the low one after it, so D83D DE00 becomes U+1F600. One
    // without its partner falls to the next branch and is written as U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // For U+20AC the three parts are 2, 2 and 0x2C, giving the bytes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

// Appends the UTF-16 of bytes; false for an unconvertible page or, when
// strict, for an invalid sequence.
bool Decode(std::string_view bytes, UINT codePage, bool strict, std::u16string& out) {
  const UINT page = ResolvePage(codePage);
  if (page == CP_UTF8) return DecodeUtf8(bytes, strict, out);
  if (page == CP_SYMBOL) {
    // Control characters stay themselves so that terminators and line
    // breaks survive.
    for (char ch : bytes) {
      const BYTE b = static_cast<BYTE>(ch);
      // Moves the byte into the private use area: 0x41 becomes U+F041.
      out.push_back(b < 0x20 ? b : static_cast<char16_t>(0xF000 + b));
    }
    return true;
  }
  if (page == CP_UTF7) return false;
  const PageTable* table = TableFor(page);
  if (!table) return false;
  out.reserve(out.size() + bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const BYTE b = static_cast<BYTE>(bytes[i]);
    char16_t u = table->single[b];
    size_t length = 1;
    // A lead byte at the very end has no partner and keeps its single entry, kNoChar. In page 932,
    // 0x81 followed by a line feed gives a question mark and then the line feed, because 0x0A ends
    // no pair.
    if (table->doubleByte && IsLeadByte(page, b) && i + 1 < bytes.size()) {
      const BYTE trail = static_cast<BYTE>(bytes[i + 1]);
      u = table->pairs[(b << 8) | trail];
      // An undefined pair whose second byte can be no trail byte leaves that
      // byte to be read on its own, so text after a stray lead byte survives.
      if (u != kNoChar || table->trailByte[trail]) length = 2;
    }
    if (u == kNoChar) {
      if (strict) return false;
      u = u'?';
    }
    out.push_back(u);
    i += length;
  }
  return true;
}

// Appends the page bytes of text, writing defaultChar for what the page
// cannot hold; false for an unconvertible page.
bool Encode(std::u16string_view text, UINT codePage, std::string_view defaultChar, bool& usedDefault,
            std::string& out) {
  // Cleared before any return, so a failed call does not report a substitution.
  usedDefault = false;
  const UINT page = ResolvePage(codePage);
  if (page == CP_UTF8) {
    EncodeUtf8(text, out);
    return true;
  }
  const PageTable* table = nullptr;
  if (page != CP_SYMBOL) {
    if (page == CP_UTF7) return false;
    table = TableFor(page);
    if (!table) return false;
  }
  out.reserve(out.size() + text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    std::uint16_t code = kUnmapped;
    // A surrogate pair uses up both units but leaves code unmapped, so it yields one default
    // character, not two. On the symbol page U+0041 and U+F041 both give the byte 0x41.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      ++i;  // no page here holds a character beyond the BMP
    else if (!table)
      code = u < 0x100 ? u : (u >= 0xF000 && u <= 0xF0FF) ? (u & 0xFF) : kUnmapped;
    else
      code = table->encode[u];
    if (code == kUnmapped) {
      out.append(defaultChar);
      usedDefault = true;
    } else if (code < 0x100) {
      out.push_back(static_cast<char>(code));
    } else {
      // A pair is written lead byte first, so 0x82A0 becomes 82 A0. Lead bytes are 0x81 or higher,
      // so a pair code cannot fall below 0x100 and be taken for a single byte.
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string text;
  DecodeUtf8(utf8, false, text);
  return text;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string utf8;
  EncodeUtf8(text, utf8);
  return utf8;
}

}  // namespace

UINT GetACP() { return g_ansiCodePage.load(); }

void SetProcessAnsiCodePage(UINT codePage) {
  // The three aliases are refused because ResolvePage hands GetACP's value on without resolving it
  // again; a stored alias would reach TableFor as if it were a page.
  if (codePage != CP_ACP && codePage != CP_OEMCP && codePage != CP_MACCP) g_ansiCodePage.store(codePage);
}

UINT GetOEMCP() { return kOemPage; }

std::u16string CodePageToUtf16(std::string_view bytes, UINT codePage) {
  std::u16string text;
  // Decoding is not strict, so bad bytes are replaced and false means the page itself cannot be
  // converted. The caller then sees an empty string, just as for empty input.
  if (!Decode(bytes, codePage, false, text)) text.clear();
  return text;
}

std::string Utf16ToCodePage(std::u16string_view text, UINT codePage, bool* usedDefaultChar) {
  std::string bytes;
  bool usedDefault = false;
  if (!Encode(text, codePage, "?", usedDefault, bytes)) bytes.clear();
  if (usedDefaultChar) *usedDefaultChar = usedDefault;
  return bytes;
}

std::string CodePageToUtf8(std::string_view bytes, UINT codePage) {
  return Utf16ToUtf8(CodePageToUtf16(bytes, codePage));
}

std::string Utf8ToCodePage(std::string_view utf8, UINT codePage, bool* usedDefaultChar) {
  return Utf16ToCodePage(Utf8ToUtf16(utf8), codePage, usedDefaultChar);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
  if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) return 0;
  // With -1 the terminator is converted and counted as well: "abc" gives 4. With an explicit
  // length no terminator is added.
  const size_t length = srcLen == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
  std::u16string text;
  if (!Decode(std::string_view(src, length), codePage, (flags & MB_ERR_INVALID_CHARS) != 0, text)) return 0;
  if (text.size() > static_cast<size_t>(INT_MAX)) return 0;
  const int needed = static_cast<int>(text.size());
  if (dstLen == 0) return needed;
  // A buffer that is too small is left untouched, unlike one filled as far as it goes. Call with
  // dstLen 0 first to learn the size.
  if (needed > dstLen) return 0;
  std::copy(text.begin(), text.end(), dst);
  return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen, LPCSTR defaultChar,
                        BOOL* usedDefaultChar) {
  if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) return 0;
  // For UTF-8 both default-character arguments must be null, or the call fails before converting
  // anything.
  if (ResolvePage(codePage) == CP_UTF8 && (defaultChar || usedDefaultChar)) return 0;
  const size_t length = srcLen == -1 ? std::char_traits<char16_t>::length(src) + 1 : static_cast<size_t>(srcLen);
  // The default is one character of the page; an empty string gives its
  // terminator, as reading one character from it would.
  std::string_view replacement = "?";
  if (defaultChar) {
    const char* end = defaultChar + std::strlen(defaultChar);
    // Just the first character of the caller's string is used: "ab" replaces with "a", while a
    // lead and trail byte are kept together.
    replacement = std::string_view(defaultChar, std::max(1, CodePageCharLength(codePage, defaultChar, end)));
  }
  std::string bytes;
  bool usedDefault = false;
  if (!Encode(std::u16string_view(src, length), codePage, replacement, usedDefault, bytes)) return 0;
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return 0;
  // Set before the size checks, so a size query or a call with too small a buffer reports
  // substitutions too. The earlier failure returns leave it unwritten.
  if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  const int needed = static_cast<int>(bytes.size());
  if (dstLen == 0) return needed;
  if (needed > dstLen) return 0;
  std::memcpy(dst, bytes.data(), bytes.size());
  return needed;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b) { return IsLeadByte(ResolvePage(codePage), b) ? TRUE : FALSE; }

BOOL IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(CP_ACP, b); }

// Returns 0 at the end of the text, so a loop that advances by the result must test p < end
// itself. It judges by the lead byte alone: an undefined pair counts as 2 here even where Decode
// would consume one byte.
int CodePageCharLength(UINT codePage, const char* p, const char* end) {
  if (!p || p >= end) return 0;
  if (end - p >= 2 && p[1] != '\0' && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(*p))) return 2;
  return 1;
}

namespace {

struct CharsetEntry {
  BYTE charset;
  UINT codePage;
  // Bit position in the first code-page word of a font signature; it must stay below 32 for the
  // shifts in TranslateCharsetInfo.
  int signatureBit;
};

// Keep the entries in ascending bit order, since a font signature with several bits set takes the
// first match. Charsets and pages must stay unique for the other lookups.
constexpr std::array<CharsetEntry, 16> kCharsets = {{
    {ANSI_CHARSET, 1252, 0},
    {EASTEUROPE_CHARSET, 1250, 1},
    {RUSSIAN_CHARSET, 1251, 2},
    {GREEK_CHARSET, 1253, 3},
    {TURKISH_CHARSET, 1254, 4},
    {HEBREW_CHARSET, 1255, 5},
    {ARABIC_CHARSET, 1256, 6},
    {BALTIC_CHARSET, 1257, 7},
    {VIETNAMESE_CHARSET, 1258, 8},
    {THAI_CHARSET, 874, 16},
    {SHIFTJIS_CHARSET, 932, 17},
    {GB2312_CHARSET, 936, 18},
    {HANGEUL_CHARSET, 949, 19},
    {CHINESEBIG5_CHARSET, 950, 20},
    {JOHAB_CHARSET, 1361, 21},
    {SYMBOL_CHARSET, CP_SYMBOL, 31},
}};

}  // namespace

// The flag decides what src is: the address of signature words for TCI_SRCFONTSIG, otherwise a
// plain charset or page number. Any other flag matches nothing and gives FALSE with out unchanged.
BOOL TranslateCharsetInfo(DWORD_PTR src, CHARSETINFO* out, DWORD flags) {
  if (!out) return FALSE;
  const CharsetEntry* match = nullptr;
  if (flags == TCI_SRCFONTSIG) {
    const DWORD* signature = reinterpret_cast<const DWORD*>(src);
    if (!signature) return FALSE;
    // The lowest known bit wins: a word of 0x6 has bits 1 and 2 set and gives page 1250.
    for (const auto& entry : kCharsets)  // in ascending bit order
      if (!match && (signature[0] & (DWORD{1} << entry.signatureBit))) match = &entry;
  } else {
    for (const auto& entry : kCharsets)
      if ((flags == TCI_SRCCHARSET && entry.charset == src) || (flags == TCI_SRCCODEPAGE && entry.codePage == src))
        match = &entry;
  }
  if (!match) return FALSE;
  *out =
      CHARSETINFO{match->charset, match->codePage, FONTSIGNATURE{{0, 0, 0, 0}, {DWORD{1} << match->signatureBit, 0}}};
  return TRUE;
}

UINT CharsetToCodePage(BYTE charset) {
  for (const auto& entry : kCharsets)
    if (entry.charset == charset) return entry.codePage;
  if (charset == MAC_CHARSET) return kMacRomanPage;
  if (charset == OEM_CHARSET) return GetOEMCP();
  // Charsets without a fixed page, DEFAULT_CHARSET among them, follow the process ANSI page and so
  // change with SetProcessAnsiCodePage.
  return GetACP();
}

BYTE CodePageToCharset(UINT codePage) {
  const UINT page = ResolvePage(codePage);
  // The alias is already resolved, so CP_ACP gives ANSI_CHARSET while the process page is 1252 and
  // RUSSIAN_CHARSET while it is 1251. Pages with no charset, such as UTF-8, end as
  // DEFAULT_CHARSET.
  for (const auto& entry : kCharsets)
    if (entry.codePage == page) return entry.charset;
  if (page == kMacRomanPage) return MAC_CHARSET;
  if (page == GetOEMCP()) return OEM_CHARSET;
  return DEFAULT_CHARSET;
}
