// CString: the byte string in which the system keeps its texts. Bytes are in
// a Windows code page (the process ANSI page unless a font charset says
// otherwise); conversion to Unicode happens only at the toolkit boundary.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(const char* text);  // NOLINT: implicit as in the framework; null is empty
  CString(const unsigned char* text);
  CString(const char* text, int length);
  CString(char ch, int repeat = 1);
  explicit CString(std::string_view text) : m_s(text) {}
  ~CString() = default;

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const char* text);
  CString& operator=(const unsigned char* text);
  CString& operator=(char ch);

  // Size and access
  int GetLength() const { return static_cast<int>(m_s.size()); }
  bool IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  char GetAt(int index) const;
  void SetAt(int index, char ch);
  char operator[](int index) const { return GetAt(index); }
  operator const char*() const { return m_s.c_str(); }  // NOLINT: the framework's LPCTSTR conversion
  const char* c_str() const { return m_s.c_str(); }
  std::string_view View() const { return m_s; }
  const std::string& Str() const { return m_s; }

  // Concatenation
  CString& operator+=(const CString& text);
  CString& operator+=(const char* text);
  CString& operator+=(char ch);
  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, const char* b);
  friend CString operator+(const char* a, const CString& b);
  friend CString operator+(const CString& a, char b);
  friend CString operator+(char a, const CString& b);

  // Comparison: byte order; the NoCase forms fold ASCII letters only, as the
  // original runtime did in its default locale.
  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;
  int Collate(const char* text) const { return Compare(text); }
  int CollateNoCase(const char* text) const { return CompareNoCase(text); }

  // Extraction; counts and positions out of range are clamped, as the
  // framework does.
  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* charSet) const;
  CString SpanExcluding(const char* charSet) const;

  // Case and order. MakeUpper/MakeLower change ASCII letters only; the
  // code-page forms map every character of the given page.
  void MakeUpper();
  void MakeLower();
  void MakeUpper(UINT codePage);
  void MakeLower(UINT codePage);
  // The byte MakeUpper(codePage) gives each byte that is a character of its
  // own; 256 bytes that live as long as the process.
  static const char* UpperCaseTable(UINT codePage);
  void MakeReverse();

  // Trimming: whitespace, one character, or any of a set.
  void TrimLeft();
  void TrimLeft(char target);
  void TrimLeft(const char* targets);
  void TrimRight();
  void TrimRight(char target);
  void TrimRight(const char* targets);
  void Trim() { TrimRight(); TrimLeft(); }

  // Searching: positions are byte indexes, -1 when not found.
  int Find(char ch) const { return Find(ch, 0); }
  int Find(char ch, int start) const;
  int Find(const char* sub) const { return Find(sub, 0); }
  int Find(const char* sub, int start) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* charSet) const;

  // Editing; each returns the count changed or the new length, as the
  // framework's do.
  int Replace(char oldCh, char newCh);
  int Replace(const char* oldText, const char* newText);
  int Remove(char ch);
  int Insert(int index, char ch);
  int Insert(int index, const char* text);
  int Delete(int index, int count = 1);

  // Formatting through the runtime-compatible formatter (see CrtCompat.h).
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);

  // Direct buffer access. GetBuffer gives at least minLength writable bytes
  // plus a terminator; ReleaseBuffer(-1) takes the length up to the first
  // zero byte.
  char* GetBuffer(int minLength);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void FreeExtra() { m_s.shrink_to_fit(); }

  // Loads a string-table text; an unknown id leaves the string empty and
  // returns FALSE.
  BOOL LoadString(UINT id);

 private:
  std::string m_s;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, const char* b);
bool operator>(const CString& a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);

template <>
struct std::hash<CString> {
  size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.Str()); }
};
