// CString: the byte string of the system's texts.
#include "platform/base/CString.h"

#include <algorithm>
#include <cstring>

#include "platform/base/CrtCompat.h"
#include "platform/base/StringTable.h"

namespace {

// Wraps one std::string, m_s, behind an interface of int indexes and lengths. Null text pointers
// count as empty text, and most indexes and counts out of range are clamped or answered with a
// neutral result instead of failing. Case changes and blank trimming know ASCII only, so bytes
// from 0x80 up pass unchanged whatever the locale. Searches turn npos into -1. Callers may write
// straight into the storage between GetBuffer and ReleaseBuffer, which settles the length again.
bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// strcmp promises only the sign of its result; this narrows it to -1, 0 or 1.
int Sign(int v) { return (v > 0) - (v < 0); }

// std::string and strcmp must not be given a null pointer, so text from callers passes through
// here first.
const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

CString::CString(const char* text) : m_s(OrEmpty(text)) {}

CString::CString(const unsigned char* text) : m_s(OrEmpty(reinterpret_cast<const char*>(text))) {}

CString::CString(const char* text, int length) {
  // The length is taken as given, so NUL bytes inside the range are kept.
  if (text && length > 0) m_s.assign(text, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat) {
  if (repeat > 0) m_s.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(const char* text) {
  m_s = OrEmpty(text);
  return *this;
}

CString& CString::operator=(const unsigned char* text) {
  m_s = OrEmpty(reinterpret_cast<const char*>(text));
  return *this;
}

CString& CString::operator=(char ch) {
  m_s.assign(1, ch);
  return *this;
}

char CString::GetAt(int index) const {
  // The terminator is readable, as it was through the framework's buffer.
  if (index < 0 || index > GetLength()) return '\0';
  return m_s.c_str()[index];
}

void CString::SetAt(int index, char ch) {
  // Unlike GetAt, this excludes the index of the terminator, which must stay NUL.
  if (index >= 0 && index < GetLength()) m_s[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text) {
  m_s += text.m_s;
  return *this;
}

CString& CString::operator+=(const char* text) {
  m_s += OrEmpty(text);
  return *this;
}

CString& CString::operator+=(char ch) {
  m_s += ch;
  return *this;
}

// The operators below copy the left operand and append to the copy, so neither operand changes.
CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, const char* b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const char* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(char a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

int CString::Compare(const char* text) const {
  return Sign(std::strcmp(m_s.c_str(), OrEmpty(text)));
}

// Folds to lower case and compares as unsigned bytes, which also decides where punctuation sorts:
// "A" against "_" gives 1 here (0x61 over 0x5F), though Compare gives -1 (0x41 under 0x5F).
int CString::CompareNoCase(const char* text) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(OrEmpty(text));
  for (;; ++a, ++b) {
    const int ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
    const int cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both bytes are equal at this point, so a zero means that both texts ended together.
    if (ca == 0) return 0;
  }
}

CString CString::Left(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(std::string_view(m_s).substr(0, static_cast<size_t>(count)));
}

// The whole length is more than can remain after first; the other overload cuts it down.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // first must be clamped before count, so that the upper bound GetLength() - first is not
  // negative. For "abcdef", Mid(4, 10) gets count 2 and returns "ef"; Mid(-2, 3) starts at 0 and
  // returns "abc".
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return CString(std::string_view(m_s).substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(std::string_view(m_s).substr(m_s.size() - static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* charSet) const {
  // npos means that every character belongs to the set, so the whole string is returned.
  const size_t n = m_s.find_first_not_of(OrEmpty(charSet));
  return Left(n == std::string::npos ? GetLength() : static_cast<int>(n));
}

CString CString::SpanExcluding(const char* charSet) const {
  const size_t n = m_s.find_first_of(OrEmpty(charSet));
  return Left(n == std::string::npos ? GetLength() : static_cast<int>(n));
}

void CString::MakeUpper() { std::transform(m_s.begin(), m_s.end(), m_s.begin(), AsciiUpper); }

void CString::MakeLower() { std::transform(m_s.begin(), m_s.end(), m_s.begin(), AsciiLower); }

void CString::MakeReverse() { std::reverse(m_s.begin(), m_s.end()); }

void CString::TrimLeft() {
  const auto it = std::find_if_not(m_s.begin(), m_s.end(), IsAsciiSpace);
  m_s.erase(m_s.begin(), it);
}

void CString::TrimLeft(char target) {
  const size_t n = m_s.find_first_not_of(target);
  // When nothing but target is found, n is npos and erase removes everything, so that case needs
  // no test.
  m_s.erase(0, n);
}

void CString::TrimLeft(const char* targets) {
  const size_t n = m_s.find_first_not_of(OrEmpty(targets));
  m_s.erase(0, n);
}

void CString::TrimRight() {
  const auto it = std::find_if_not(m_s.rbegin(), m_s.rend(), IsAsciiSpace);
  // base() points just after the last character kept. For a string of blanks only it equals
  // begin(), and all is erased.
  m_s.erase(it.base(), m_s.end());
}

void CString::TrimRight(char target) {
  const size_t n = m_s.find_last_not_of(target);
  // n is the last character to keep, so the cut starts one further on; npos means there is none,
  // and the string is emptied.
  m_s.erase(n == std::string::npos ? 0 : n + 1);
}

void CString::TrimRight(const char* targets) {
  const size_t n = m_s.find_last_not_of(OrEmpty(targets));
  m_s.erase(n == std::string::npos ? 0 : n + 1);
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  const size_t n = m_s.find(ch, static_cast<size_t>(start));
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::Find(const char* sub, int start) const {
  // A start equal to the length is allowed: an empty sub is then found there, anything else gives
  // -1.
  if (start < 0 || start > GetLength()) return -1;
  const size_t n = m_s.find(OrEmpty(sub), static_cast<size_t>(start));
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::ReverseFind(char ch) const {
  const size_t n = m_s.rfind(ch);
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::FindOneOf(const char* charSet) const {
  const size_t n = m_s.find_first_of(OrEmpty(charSet));
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::Replace(char oldCh, char newCh) {
  int count = 0;
  for (char& c : m_s) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

int CString::Replace(const char* oldText, const char* newText) {
  const std::string_view from(OrEmpty(oldText));
  const std::string_view to(OrEmpty(newText));
  // An empty pattern would match without moving pos forward, and the loop would never end.
  if (from.empty()) return 0;
  int count = 0;
  std::string result;
  size_t pos = 0;
  // The search resumes after the match in the old text, so inserted text is not searched again:
  // replacing "a" by "aa" in "aba" gives "aabaa" and a count of 2. As m_s stays unchanged until
  // the swap, both arguments may point into it.
  for (size_t hit; (hit = m_s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    result.append(m_s, pos, hit - pos);
    result.append(to);
    ++count;
  }
  if (count) {
    result.append(m_s, pos);
    m_s.swap(result);
  }
  return count;
}

int CString::Remove(char ch) {
  const auto end = std::remove(m_s.begin(), m_s.end(), ch);
  // Counted before the erase, which invalidates end.
  const int removed = static_cast<int>(m_s.end() - end);
  m_s.erase(end, m_s.end());
  return removed;
}

int CString::Insert(int index, char ch) {
  // A negative index inserts at the front, one past the end appends. The result is the new length.
  index = std::clamp(index, 0, GetLength());
  m_s.insert(static_cast<size_t>(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  index = std::clamp(index, 0, GetLength());
  m_s.insert(static_cast<size_t>(index), OrEmpty(text));
  return GetLength();
}

int CString::Delete(int index, int count) {
  // A negative index becomes 0 without shortening count, so Delete(-2, 3) removes the first three
  // characters.
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) {
    // Comparing with what is left avoids computing index + count, which could overflow for a very
    // large count.
    count = std::min(count, GetLength() - index);
    m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  }
  return GetLength();
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(const char* format, va_list args) { m_s = CrtFormatV(OrEmpty(format), args); }

char* CString::GetBuffer(int minLength) {
  // Only grows the string. The added NUL bytes count in GetLength() until ReleaseBuffer: "abc"
  // with GetBuffer(10) has length 10, and after "hello" is written with its terminator,
  // ReleaseBuffer(-1) makes it 5. The pointer holds only until the string is next changed.
  if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength));
  return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
  // Unlike GetBuffer this also shortens, so the length is exact at once; a negative length counts
  // as 0.
  m_s.resize(static_cast<size_t>(std::max(length, 0)));
  return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    // A negative length means up to the first NUL; the string's own terminator bounds the scan if
    // none was written.
    m_s.resize(std::strlen(m_s.c_str()));
  } else {
    // Can shorten but not extend, so bytes outside the buffer handed out never become part of the
    // text.
    m_s.resize(std::min(static_cast<size_t>(newLength), m_s.size()));
  }
}

BOOL CString::LoadString(UINT id) {
  const char* text = AfxFindString(id);
  // An id that is not found empties the string as well as returning FALSE, so the old text does
  // not survive.
  m_s = OrEmpty(text);
  return text != nullptr;
}

bool operator==(const CString& a, const CString& b) { return a.Str() == b.Str(); }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CString& b) { return !(a == b); }
// Ordering follows Compare, by byte value: "Z" sorts before "a", and whatever follows an embedded
// NUL is ignored.
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
