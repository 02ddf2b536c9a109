// CStdioFile: read-ahead buffering and text-mode line ends over CFile.
#include "platform/base/CStdioFile.h"

#include <algorithm>
#include <cstring>
#include <string>

// Reads go through one read-ahead block: PeekByte refills it, NextChar takes bytes from it and
// folds CR LF in text mode, and the line and text reads build on NextChar. The descriptor
// therefore stands ahead of the position the caller sees. GetPosition subtracts the difference,
// while writing, seeking and resizing first call DropReadAhead to move the descriptor back.
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr std::size_t kReadAhead = 4096;
constexpr std::size_t kWriteChunk = 65536;
}  // namespace

CStdioFile::CStdioFile(const char* fileName, UINT openFlags) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) throw error;
}

BOOL CStdioFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
  m_readAhead.clear();
  m_readPos = 0;
  m_text = (openFlags & typeBinary) == 0;
  return CFile::Open(fileName, openFlags & ~(typeText | typeBinary), error);
}

int CStdioFile::PeekByte() {
  if (m_readPos == m_readAhead.size()) {
    m_readAhead.resize(kReadAhead);
    // Cut to the bytes really read, so an empty block means the end of the file.
    m_readAhead.resize(CFile::Read(m_readAhead.data(), kReadAhead));
    m_readPos = 0;
    if (m_readAhead.empty()) return -1;
  }
  // The cast keeps byte 0xFF at 255, distinct from the -1 that marks the end.
  return static_cast<unsigned char>(m_readAhead[m_readPos]);
}

int CStdioFile::NextChar() {
  const int c = PeekByte();
  if (c < 0) return c;
  ++m_readPos;
  // The peek may refill the block, so a CR in its last byte still pairs with an LF that opens the
  // next one. A lone CR is returned as it is.
  if (c == '\r' && m_text && PeekByte() == '\n') {
    ++m_readPos;
    return '\n';
  }
  return c;
}

void CStdioFile::DropReadAhead() {
  const std::size_t unread = m_readAhead.size() - m_readPos;
  m_readAhead.clear();
  m_readPos = 0;
  // With 4096 bytes read ahead and 100 consumed, this seeks back 3996.
  if (unread != 0) CFile::Seek(-static_cast<LONG>(unread), current);
}

BOOL CStdioFile::ReadString(CString& text) {
  std::string line;
  int c = NextChar();
  if (c < 0) {
    text.Empty();
    return FALSE;
  }
  for (; c >= 0 && c != '\n'; c = NextChar()) line.push_back(static_cast<char>(c));
  // Binary mode leaves the CR in the line. A last line that ends without LF keeps its CR.
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  text = CString(std::string_view(line));
  return TRUE;
}

char* CStdioFile::ReadString(char* buffer, UINT maxChars) {
  if (buffer == nullptr || maxChars < 2) return nullptr;
  UINT n = 0;
  while (n + 1 < maxChars) {
    const int c = NextChar();
    if (c < 0) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n == 0 ? nullptr : buffer;
}

void CStdioFile::WriteString(const char* text) {
  if (text != nullptr) Write(text, static_cast<UINT>(std::strlen(text)));
}

UINT CStdioFile::Read(void* buffer, UINT count) {
  auto* out = static_cast<char*>(buffer);
  UINT done = 0;
  if (m_text) {
    for (int c; done < count && (c = NextChar()) >= 0;) out[done++] = static_cast<char>(c);
    return done;
  }
  // Binary reads empty the block first; the descriptor already stands just after it, so the rest
  // is read directly.
  const std::size_t buffered = std::min<std::size_t>(count, m_readAhead.size() - m_readPos);
  std::memcpy(out, m_readAhead.data() + m_readPos, buffered);
  m_readPos += buffered;
  done = static_cast<UINT>(buffered);
  return done + CFile::Read(out + done, count - done);
}

void CStdioFile::Write(const void* buffer, UINT count) {
  DropReadAhead();
  if (!m_text) {
    CFile::Write(buffer, count);
    return;
  }
  const auto* in = static_cast<const char*>(buffer);
  std::string chunk;
  // The chunk can pass the limit by one byte: at 65535 bytes, an LF adds two and makes 65537.
  chunk.reserve(std::min<std::size_t>(2 * std::size_t{count}, kWriteChunk + 1));
  for (UINT i = 0; i < count; ++i) {
    if (in[i] == '\n') chunk.push_back('\r');
    chunk.push_back(in[i]);
    if (chunk.size() >= kWriteChunk) {
      CFile::Write(chunk.data(), static_cast<UINT>(chunk.size()));
      chunk.clear();
    }
  }
  if (!chunk.empty()) CFile::Write(chunk.data(), static_cast<UINT>(chunk.size()));
}

LONG CStdioFile::Seek(LONG offset, UINT from) {
  DropReadAhead();
  return CFile::Seek(offset, from);
}

DWORD CStdioFile::GetPosition() const {
  return CFile::GetPosition() - static_cast<DWORD>(m_readAhead.size() - m_readPos);
}

void CStdioFile::SetLength(DWORD newLength) {
  DropReadAhead();
  CFile::SetLength(newLength);
}

void CStdioFile::Close() {
  m_readAhead.clear();
  m_readPos = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  m_readAhead.clear();
  m_readPos = 0;
  CFile::Abort();
}
