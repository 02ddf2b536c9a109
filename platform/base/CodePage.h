// Windows code pages and font charsets: conversion between page bytes and
// Unicode, lead-byte tests for the double-byte pages, and the charset tables.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

// Pseudo pages resolved at each call, and the pages with a fixed meaning.
constexpr UINT CP_ACP = 0;       // the process ANSI page, GetACP()
constexpr UINT CP_OEMCP = 1;     // GetOEMCP()
constexpr UINT CP_MACCP = 2;     // Mac Roman, 10000
constexpr UINT CP_SYMBOL = 42;   // symbol fonts: byte b is U+F000 + b, controls stay
constexpr UINT CP_UTF7 = 65000;  // named only; not converted here
constexpr UINT CP_UTF8 = 65001;

// The process ANSI page (1252 unless set). Setting a pseudo page is ignored.
UINT GetACP();
void SetProcessAnsiCodePage(UINT codePage);
UINT GetOEMCP();  // 437

// Page bytes to UTF-16 and back. A byte a single-byte page leaves undefined
// stands for the code point of the same value, so any byte string survives a
// round trip unchanged. An invalid or truncated sequence in a double-byte
// page becomes '?'; invalid UTF-8 becomes U+FFFD. A character the page
// cannot hold becomes '?' and sets *usedDefaultChar. A page this system
// cannot convert gives an empty result.
std::u16string CodePageToUtf16(std::string_view bytes, UINT codePage);
std::string Utf16ToCodePage(std::u16string_view text, UINT codePage, bool* usedDefaultChar = nullptr);
std::string CodePageToUtf8(std::string_view bytes, UINT codePage);
std::string Utf8ToCodePage(std::string_view utf8, UINT codePage, bool* usedDefaultChar = nullptr);

// The Windows-shaped forms. A source length of -1 converts through the
// terminator, which is then counted; a destination length of 0 returns the
// size needed. They return 0 on failure: a null or empty source, an
// unconvertible page, a destination too small, or, with
// MB_ERR_INVALID_CHARS, an invalid sequence. For CP_UTF8 a default
// character or usedDefaultChar must be null, as on Windows.
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen, LPCSTR defaultChar,
                        BOOL* usedDefaultChar);

// Lead bytes of the double-byte pages 932, 936, 949, 950 and 1361; FALSE
// for every byte of any other page. IsDBCSLeadByte asks about GetACP().
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b);
BOOL IsDBCSLeadByte(BYTE b);

// Bytes in the character at p: 2 for a lead byte followed by a non-zero
// byte before end, 1 otherwise, 0 when p is at end.
int CodePageCharLength(UINT codePage, const char* p, const char* end);

// Font charsets.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE MAC_CHARSET = 77;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE JOHAB_CHARSET = 130;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;

// fsCsb[0] carries one bit per code page (1252 is bit 0, symbol bit 31).
struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};

struct CHARSETINFO {
  UINT ciCharset;
  UINT ciACP;
  FONTSIGNATURE fs;
};

constexpr DWORD TCI_SRCCHARSET = 1;
constexpr DWORD TCI_SRCCODEPAGE = 2;
constexpr DWORD TCI_SRCFONTSIG = 3;

// Unlike the Windows form, which casts values to a pointer, src is the
// charset or code page itself for TCI_SRCCHARSET and TCI_SRCCODEPAGE, and
// the address of a DWORD[2] (FONTSIGNATURE::fsCsb) for TCI_SRCFONTSIG, where
// the lowest code-page bit set decides. Only the charsets with a code-page
// bit are known; FALSE for any other source.
BOOL TranslateCharsetInfo(DWORD_PTR src, CHARSETINFO* out, DWORD flags);

// DEFAULT_CHARSET and unknown charsets give GetACP(), OEM_CHARSET GetOEMCP().
UINT CharsetToCodePage(BYTE charset);
// The charset of a page; DEFAULT_CHARSET for a page no charset names.
BYTE CodePageToCharset(UINT codePage);
