// The code-page conversions of the XML format: ANSI and font character
// sets to UTF-16 (char16_t) and UTF-8, and back.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/CString.h"

// The system's ANSI code page and its character set, and the lookups
// between character sets and code pages that the XML text conversions use.
// They are members here so that they never overload the free lookups of
// the platform layer, which answer differently for unknown sets.
class CSystemCodePage {
 public:
  // Reads the process ANSI page now.
  static CSystemCodePage Current();

  unsigned int m_CodePage = 0;
  unsigned char m_Charset = 255;

  // The ANSI page the system assigns to a character set; -1 when it has
  // none (DEFAULT, OEM and MAC included).
  static int CharsetToCodePage(int charset);
  // The character set of a code page; -1 when none names it.
  static int CodePageToCharset(int codePage);
};

// UTF-16 to UTF-8; false when the conversion gives nothing.
bool WideToUtf8(std::string& output, std::u16string_view wide);
// The process ANSI page to UTF-8; false for an empty or refused text.
bool AnsiToUtf8(std::string& output, std::string_view text);
// UTF-8 to the process ANSI page; a character the page lacks becomes "?".
bool Utf8ToAnsi(std::string& output, std::string_view utf8);
// A text of the parser (UTF-8, entities decoded) in the ANSI page; empty
// when the conversion refuses it.
CString XmlTextToAnsi(const char* text);
