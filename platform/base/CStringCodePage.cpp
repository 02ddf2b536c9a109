// CString case mapping for the characters of a given code page.
#include <locale.h>
#include <wctype.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/base/CString.h"
#include "platform/base/CodePage.h"

namespace {

struct CaseTables {
  char upper[256];
  char lower[256];
};

// Case rules from the C.UTF-8 locale, so that the process locale (a Turkish
// one, say) cannot change them.
locale_t CaseLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

// The byte a single-byte character maps to, or the byte itself when the
// mapped character is not one byte of the page.
char MapByte(char byte, UINT codePage, wint_t (*map)(wint_t, locale_t)) {
  const std::u16string text = CodePageToUtf16(std::string_view(&byte, 1), codePage);
  const locale_t locale = CaseLocale();
  if (text.size() != 1 || (text[0] >= 0xD800 && text[0] <= 0xDFFF)) return byte;
  const auto mapped = static_cast<char16_t>(locale ? map(text[0], locale) : text[0]);
  if (mapped == text[0]) return byte;
  bool usedDefault = false;
  const std::string bytes = Utf16ToCodePage(std::u16string_view(&mapped, 1), codePage, &usedDefault);
  if (usedDefault || bytes.size() != 1 || CodePageToUtf16(bytes, codePage) != std::u16string(1, mapped)) return byte;
  return bytes[0];
}

const CaseTables& TablesFor(UINT codePage) {
  static std::mutex mutex;
  static std::map<UINT, std::unique_ptr<CaseTables>> cache;
  if (codePage == CP_ACP) codePage = GetACP();
  if (codePage == CP_OEMCP) codePage = GetOEMCP();
  std::lock_guard lock(mutex);
  auto& tables = cache[codePage];
  if (!tables) {
    tables = std::make_unique<CaseTables>();
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      tables->upper[b] = MapByte(byte, codePage, towupper_l);
      tables->lower[b] = MapByte(byte, codePage, towlower_l);
    }
  }
  return *tables;
}

// Double-byte characters are left as they are.
void MapCase(std::string& text, UINT codePage, const char (&table)[256]) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (size_t i = 0; i < text.size();) {
    const int length = CodePageCharLength(codePage, begin + i, end);
    if (length == 1) text[i] = table[static_cast<unsigned char>(text[i])];
    i += static_cast<size_t>(length);
  }
}

}  // namespace

void CString::MakeUpper(UINT codePage) { MapCase(m_s, codePage, TablesFor(codePage).upper); }

void CString::MakeLower(UINT codePage) { MapCase(m_s, codePage, TablesFor(codePage).lower); }

const char* CString::UpperCaseTable(UINT codePage) {
  if (codePage == CP_ACP) codePage = GetACP();
  if (codePage == CP_OEMCP) codePage = GetOEMCP();
  // A search asks once for each text it reads: the last page's tables are
  // kept without the lock. Tables, once made, never go.
  thread_local UINT lastPage = 0;
  thread_local const char* lastTable = nullptr;
  if (lastTable == nullptr || lastPage != codePage) {
    lastTable = TablesFor(codePage).upper;
    lastPage = codePage;
  }
  return lastTable;
}
