// Conversions between the program's code pages, UTF-16 and UTF-8 for the
// XML writer and reader.
#include "xml/writer/XmlCodePage.h"

#include <cstring>

#include "platform/base/CodePage.h"

CSystemCodePage CSystemCodePage::Current() {
  CSystemCodePage page;
  page.m_CodePage = GetACP();
  const int charset = CodePageToCharset(static_cast<int>(page.m_CodePage));
  // The -1 of a page without a character set is stored as 255, the same value the field starts
  // with.
  page.m_Charset = static_cast<unsigned char>(charset < 0 ? 255 : charset);
  return page;
}

int CSystemCodePage::CharsetToCodePage(int charset) {
  CHARSETINFO info{};
  // The number itself travels in the pointer-sized argument. Negative values are turned away
  // first, since the cast would make them huge unsigned ones.
  if (charset < 0 || !TranslateCharsetInfo(static_cast<DWORD_PTR>(charset), &info, TCI_SRCCHARSET)) return -1;
  return static_cast<int>(info.ciACP);
}

int CSystemCodePage::CodePageToCharset(int codePage) {
  CHARSETINFO info{};
  if (codePage < 0 || !TranslateCharsetInfo(static_cast<DWORD_PTR>(codePage), &info, TCI_SRCCODEPAGE)) return -1;
  return static_cast<int>(info.ciCharset);
}

bool WideToUtf8(std::string& output, std::u16string_view wide) {
  output.clear();
  if (wide.empty()) return false;
  LPCWSTR source = wide.data();
  // The first call has no buffer and only measures, the second fills. Because the length is passed
  // explicitly, no terminator is counted: a single U+00E9 measures 2 bytes.
  const int size = WideCharToMultiByte(CP_UTF8, 0, source, static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  output.resize(static_cast<std::size_t>(size));
  const int written = WideCharToMultiByte(CP_UTF8, 0, source, static_cast<int>(wide.size()), output.data(), size,
                                          nullptr, nullptr);
  if (written <= 0) {
    output.clear();
    return false;
  }
  output.resize(static_cast<std::size_t>(written));
  return true;
}

bool AnsiToUtf8(std::string& output, std::string_view text) {
  output.clear();
  if (text.empty()) return false;
  const std::u16string wide = CodePageToUtf16(text, GetACP());
  // An empty wide text needs no test here, because WideToUtf8 returns false for it and leaves
  // output cleared.
  return WideToUtf8(output, wide);
}

bool Utf8ToAnsi(std::string& output, std::string_view utf8) {
  output.clear();
  if (utf8.empty()) return false;
  const std::u16string wide = CodePageToUtf16(utf8, CP_UTF8);
  if (wide.empty()) return false;
  output = Utf16ToCodePage(wide, GetACP());
  return !output.empty();
}

CString XmlTextToAnsi(const char* text) {
  std::string converted;
  // Null is tested before Utf8ToAnsi, since building a string_view from a null pointer is
  // undefined.
  if (text == nullptr || *text == '\0' || !Utf8ToAnsi(converted, text)) return CString();
  return CString(converted.c_str());
}
