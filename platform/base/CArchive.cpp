// CArchive: buffering, counts, text lines and the string layout.
#include "platform/base/CArchive.h"

#include <climits>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Debug.h"

namespace {
// Moves bytes between a CFile and one memory buffer, in the direction set by the mode, and builds
// text lines, counts and length-prefixed strings on top. When storing, bytes gather from
// m_bufStart to m_storeCur until WriteBuffer passes them on; when loading, m_loadCur to m_loadEnd
// is the unread part, which FillBuffer refills. Flush or Close must come before direct use of the
// file, whose position may otherwise differ from the archive's. Once detached, Read and Write
// throw.
constexpr std::size_t kMinimumBuffer = 16;
}

CArchive::CArchive(CFile* file, UINT mode, int bufSize, void* buf) : m_pFile(file), m_nMode(mode) {
  if (file == nullptr) AfxThrowArchiveException(CArchiveException::generic);
  m_strFileName = file->GetFilePath();
  // A caller's buffer is used in place and must outlive its use here. One below 16 bytes is
  // ignored in favour of an own buffer of 16.
  if (buf != nullptr && bufSize >= static_cast<int>(kMinimumBuffer)) {
    m_bufStart = static_cast<BYTE*>(buf);
    m_bufSize = static_cast<std::size_t>(bufSize);
  } else {
    m_bufSize = std::max<std::size_t>(bufSize > 0 ? static_cast<std::size_t>(bufSize) : 0, kMinimumBuffer);
    m_ownBuffer = std::make_unique<BYTE[]>(m_bufSize);
    m_bufStart = m_ownBuffer.get();
  }
  if (IsLoading()) {
    // Equal pointers mean nothing is buffered, so the first read goes to the file.
    m_loadCur = m_loadEnd = m_bufStart;
  } else {
    m_storeCur = m_bufStart;
    m_storeEnd = m_bufStart + m_bufSize;
  }
}

CArchive::~CArchive() {
  if (m_pFile == nullptr || (m_nMode & bNoFlushOnDelete)) return;
  // An exception leaving a destructor would end the program, so a failure is only traced. Callers
  // who need to know of it must call Close themselves.
  try {
    Flush();
  } catch (...) {
    TRACE("archive of %s: flushing on destruction failed; the data is incomplete\n", m_strFileName.c_str());
  }
}

void CArchive::CheckLoading() const {
  if (m_pFile == nullptr) AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
}

void CArchive::CheckStoring() const {
  if (m_pFile == nullptr) AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
}

void CArchive::WriteBuffer() {
  const std::size_t used = static_cast<std::size_t>(m_storeCur - m_bufStart);
  // The buffer counts as written before the file has it: after a failure
  // the data is lost either way, and the destructor must not retry.
  m_storeCur = m_bufStart;
  if (used != 0) m_pFile->Write(m_bufStart, static_cast<UINT>(used));
}

void CArchive::MakeRoomToStore() {
  CheckStoring();
  WriteBuffer();
}

// Returns the number of unread bytes, which is below wanted only at the end of the file. wanted
// must not exceed m_bufSize, since the buffer never grows. Pointers into the buffer may be stale
// afterwards.
std::size_t CArchive::FillBuffer(std::size_t wanted) {
  std::size_t have = static_cast<std::size_t>(m_loadEnd - m_loadCur);
  if (have >= wanted) return have;
  // Moves the unread tail to the front to make room: with 3 bytes left of 16, up to 13 more can be
  // read behind them. The ranges may overlap, hence memmove.
  if (m_loadCur != m_bufStart) {
    std::memmove(m_bufStart, m_loadCur, have);
    m_loadCur = m_bufStart;
    m_loadEnd = m_bufStart + have;
  }
  while (have < wanted) {
    const UINT got = m_pFile->Read(m_loadEnd, static_cast<UINT>(m_bufSize - have));
    if (got == 0) break;
    m_loadEnd += got;
    have += got;
  }
  return have;
}

void CArchive::FillToLoad(UINT bytes) {
  CheckLoading();
  if (FillBuffer(bytes) < bytes) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

int CArchive::NextByte() {
  if (m_loadCur == m_loadEnd && FillBuffer(1) == 0) return -1;
  return *m_loadCur++;
}

UINT CArchive::Read(void* buffer, UINT count) {
  CheckLoading();
  auto* out = static_cast<BYTE*>(buffer);
  UINT done = 0;
  while (done < count) {
    std::size_t have = static_cast<std::size_t>(m_loadEnd - m_loadCur);
    if (have == 0) {
      // A large read goes straight to the file rather than through the buffer.
      if (count - done >= m_bufSize) return done + m_pFile->Read(out + done, count - done);
      have = FillBuffer(count - done);
      if (have == 0) break;
    }
    const std::size_t n = std::min<std::size_t>(have, count - done);
    std::memcpy(out + done, m_loadCur, n);
    m_loadCur += n;
    done += static_cast<UINT>(n);
  }
  return done;
}

void CArchive::Write(const void* buffer, UINT count) {
  CheckStoring();
  const auto* in = static_cast<const BYTE*>(buffer);
  if (count <= static_cast<std::size_t>(m_storeEnd - m_storeCur)) {
    std::memcpy(m_storeCur, in, count);
    m_storeCur += count;
    return;
  }
  // Pending bytes must reach the file before the new ones to keep their order. With 10 of 16 bytes
  // used, 6 more still fit, but 7 first force out the 10.
  WriteBuffer();
  if (count >= m_bufSize) {
    m_pFile->Write(in, count);
  } else {
    std::memcpy(m_storeCur, in, count);
    m_storeCur += count;
  }
}

void CArchive::Flush() {
  if (m_pFile == nullptr) return;
  if (IsStoring()) {
    WriteBuffer();
    return;
  }
  // Steps the file back over what was buffered but not consumed: 16 bytes read and 6 used means a
  // seek of -10. The pointers are reset first, so a seek that throws is not repeated by the
  // destructor.
  const std::size_t unread = static_cast<std::size_t>(m_loadEnd - m_loadCur);
  m_loadCur = m_loadEnd = m_bufStart;
  if (unread != 0) m_pFile->Seek(-static_cast<LONG>(unread), CFile::current);
}

void CArchive::Detach() {
  m_pFile = nullptr;
  m_loadCur = m_loadEnd = m_storeCur = m_storeEnd = nullptr;
}

void CArchive::Close() {
  // If Flush throws, the archive stays attached. The CFile itself is not closed here.
  Flush();
  Detach();
}

void CArchive::Abort() { Detach(); }

BOOL CArchive::ReadString(CString& text) {
  CheckLoading();
  std::string line;
  // Tells an empty line, which returns TRUE with empty text, from the end of the file, which
  // returns FALSE.
  bool any = false;
  for (;;) {
    if (m_loadCur == m_loadEnd && FillBuffer(1) == 0) break;
    any = true;
    const std::size_t have = static_cast<std::size_t>(m_loadEnd - m_loadCur);
    const auto* newline = static_cast<const BYTE*>(std::memchr(m_loadCur, '\n', have));
    if (newline != nullptr) {
      line.append(reinterpret_cast<const char*>(m_loadCur), reinterpret_cast<const char*>(newline));
      m_loadCur = const_cast<BYTE*>(newline) + 1;
      // Tested on the collected line, not the buffer, because the '\r' may have arrived with the
      // previous fill.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      break;
    }
    line.append(reinterpret_cast<const char*>(m_loadCur), have);
    m_loadCur = m_loadEnd;
  }
  text = CString(std::string_view(line));
  return any ? TRUE : FALSE;
}

char* CArchive::ReadString(char* buffer, UINT maxChars) {
  CheckLoading();
  if (buffer == nullptr || maxChars < 2) return nullptr;
  UINT n = 0;
  bool lineEnd = false;
  while (n + 1 < maxChars) {
    const int c = NextByte();
    if (c < 0) break;
    if (c == '\n') {
      lineEnd = true;
      break;
    }
    if (c == '\r') {
      // The '\n' may not be buffered yet, so it is fetched before looking. A '\r' without one is
      // kept as an ordinary character.
      if (FillBuffer(1) != 0 && *m_loadCur == '\n') {
        ++m_loadCur;
        lineEnd = true;
        break;
      }
    }
    buffer[n++] = static_cast<char>(c);
  }
  // A line that just fits ends here rather than as an empty next line.
  if (!lineEnd && n + 1 == maxChars) {
    // With maxChars 4 and "abc\n", the loop stops after "abc" and the '\n' is consumed here. Near
    // the end of the file only one byte may be available, so each test checks the count first.
    const std::size_t have = FillBuffer(2);
    if (have >= 1 && m_loadCur[0] == '\n')
      m_loadCur += 1;
    else if (have >= 2 && m_loadCur[0] == '\r' && m_loadCur[1] == '\n')
      m_loadCur += 2;
  }
  buffer[n] = '\0';
  return n == 0 && !lineEnd ? nullptr : buffer;
}

void CArchive::WriteString(const char* text) {
  if (text != nullptr) Write(text, static_cast<UINT>(std::strlen(text)));
}

void CArchive::WriteCount(DWORD_PTR count) {
  if (count > 0xFFFFFFFF) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
  // 0xFFFF is the sign that a DWORD follows, so 65534 takes two bytes and 65535 takes six.
  if (count < 0xFFFF) {
    *this << static_cast<WORD>(count);
  } else {
    *this << static_cast<WORD>(0xFFFF);
    *this << static_cast<DWORD>(count);
  }
}

DWORD_PTR CArchive::ReadCount() {
  WORD count;
  *this >> count;
  if (count != 0xFFFF) return count;
  DWORD wide;
  *this >> wide;
  return wide;
}

ULONGLONG CArchive::BytesLeft() const {
  CheckLoading();
  const DWORD length = m_pFile->GetLength();
  const DWORD position = m_pFile->GetPosition();
  // The subtraction is unsigned, so a position past the end must be caught or it would wrap to a
  // huge count.
  const ULONGLONG inFile = length > position ? length - position : 0;
  return inFile + static_cast<ULONGLONG>(m_loadEnd - m_loadCur);
}

void CArchive::RequireBytes(ULONGLONG bytes) {
  // Buffered bytes settle the question without asking the file for its length and position.
  if (bytes <= static_cast<ULONGLONG>(m_loadEnd - m_loadCur)) return;
  if (bytes > BytesLeft()) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

DWORD_PTR CArchive::ReadCountChecked(UINT bytesPerElement) {
  const DWORD_PTR count = ReadCount();
  // Checks a stored count against the data that remains, so that a corrupt one throws before the
  // caller allocates for it. An element size of 0 counts as 1, which still bounds the count.
  RequireBytes(static_cast<ULONGLONG>(count) * std::max(bytesPerElement, 1u));
  return count;
}

namespace {

// The length prefix of a stored string: BYTE below 0xFF, else WORD below
// 0xFFFF, else DWORD. A WORD of 0xFFFE is the marker of UTF-16 text, whose
// character count follows in the same form; it may appear only once.
DWORD ReadStringLength(CArchive& ar, bool& wide) {
  BYTE shortLength;
  ar >> shortLength;
  if (shortLength < 0xFF) return shortLength;
  WORD length;
  ar >> length;
  if (length == 0xFFFE) {
    // Rejecting a second marker also limits the recursion to one level.
    if (wide) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    wide = true;
    return ReadStringLength(ar, wide);
  }
  if (length < 0xFFFF) return length;
  DWORD longLength;
  ar >> longLength;
  return longLength;
}

}  // namespace

CArchive& operator<<(CArchive& ar, const CString& text) {
  const auto length = static_cast<DWORD>(text.GetLength());
  // 0xFFFE as a WORD would read back as the UTF-16 marker, so from there
  // on the DWORD form is used.
  if (length < 0xFF) {
    ar << static_cast<BYTE>(length);
  } else if (length < 0xFFFE) {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
  } else {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << length;
  }
  ar.Write(text.c_str(), length);
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& text) {
  bool wide = false;
  const DWORD length = ReadStringLength(ar, wide);
  if (wide) {
    // The 64-bit factor keeps a length of 0x80000000 from doubling to 0. The check precedes the
    // allocation, and text is assigned only once all units are read.
    ar.RequireBytes(2ull * length);
    std::u16string units(length, u'\0');
    for (char16_t& unit : units) {
      WORD value;
      ar >> value;
      unit = value;
    }
    text = CString(std::string_view(Utf16ToCodePage(units, CP_ACP)));
    return ar;
  }
  ar.RequireBytes(length);
  // GetBufferSetLength takes an int, so a longer length would turn negative in the cast.
  if (length > static_cast<DWORD>(INT_MAX)) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  char* bytes = text.GetBufferSetLength(static_cast<int>(length));
  if (ar.Read(bytes, length) != length) {
    // The buffer already has its full length, so a short read would otherwise leave partly filled
    // text behind.
    text.Empty();
    AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  }
  return ar;
}
