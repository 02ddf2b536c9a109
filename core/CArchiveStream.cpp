// The program's own buffered archive stream.
#include "core/CArchiveStream.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "export/raster/DibUtils.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CGdiObject.h"

namespace {
// The fields of a 40-byte DIB header that the palette rule reads.
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kBitCountOffset = 14;
constexpr std::size_t kClrUsedOffset = 32;

// Building the value byte by byte works at any alignment and on any host byte order. The casts
// come before the shifts so that a high top byte does not shift into the sign of an int.
DWORD LoadDword(const BYTE* bytes) {
  return static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) | (static_cast<DWORD>(bytes[2]) << 16) |
         (static_cast<DWORD>(bytes[3]) << 24);
}

// Makes the palette of the DIB's colour table when it has at most 256
// entries and the block holds them all.
void MakePaletteFromDib(HGLOBAL block, CPalette* palette) {
  const SIZE_T size = GlobalSize(block);
  const auto* dib = static_cast<const BYTE*>(GlobalLock(block));
  if (dib == nullptr) return;
  if (size >= kInfoHeaderSize) {
    const WORD bitCount = static_cast<WORD>(dib[kBitCountOffset] | (dib[kBitCountOffset + 1] << 8));
    const DWORD used = LoadDword(dib + kClrUsedOffset);
    // A 32-bit DIB counts as 24 bits here, so only small depths ever give
    // 2^bits entries worth a palette.
    const int bits = bitCount == 32 ? 24 : bitCount;
    // A stated entry count wins over the depth: 8 bits with 0 used gives 256 entries, 24 bits
    // gives 16777216. The depth comes from the data, so the limit of 63 keeps the shift defined
    // for absurd values.
    const unsigned long long count = used != 0 ? used : (bits < 63 ? 1ull << bits : ~0ull);
    // The limit of 256 is tested first, which also keeps count * 4 from wrapping. A full table of
    // 256 needs 40 + 1024 = 1064 bytes in the block.
    if (count <= 256 && kInfoHeaderSize + count * 4 <= size) {
      std::vector<BYTE> storage(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
      auto* logPalette = reinterpret_cast<LOGPALETTE*>(storage.data());
      logPalette->palVersion = 0x300;
      logPalette->palNumEntries = static_cast<WORD>(count);
      const BYTE* table = dib + kInfoHeaderSize;
      for (std::size_t i = 0; i < count; ++i) {
        PALETTEENTRY& entry = logPalette->palPalEntry[i];
        // A colour table entry lies as blue, green, red and a reserved byte, so red and blue
        // change places here.
        entry.peRed = table[i * 4 + 2];
        entry.peGreen = table[i * 4 + 1];
        entry.peBlue = table[i * 4];
        entry.peFlags = 0;
      }
      // The old palette is dropped only now that the table has proved complete; a DIB rejected
      // above leaves the caller's palette as it was.
      palette->DeleteObject();
      palette->CreatePalette(logPalette);
    }
  }
  GlobalUnlock(block);
}
}  // namespace

CArchiveStream::CArchiveStream(CFile* file, UINT mode, int bufferSize, void* buffer)
    : m_Mode(mode), m_BufferSize(bufferSize), m_pFile(file) {
  // The stream keeps its own path because the exceptions still name it after Flush has cleared
  // m_pFile.
  if (file != nullptr) m_FilePath = file->GetFilePath();
  if (m_BufferSize < MinBufferSize) {
    m_BufferSize = MinBufferSize;
    buffer = nullptr;
  }
  if (buffer != nullptr) {
    m_pBufferStart = static_cast<BYTE*>(buffer);
    m_bUserBuffer = TRUE;
  } else {
    m_pBufferStart = new BYTE[static_cast<std::size_t>(m_BufferSize)];
    m_bUserBuffer = FALSE;
  }
  // A loading stream starts empty, so that the first read refills it; a
  // storing one has the whole buffer free.
  if (IsLoading()) {
    EmptyLoadBuffer();
  } else {
    m_pCurrent = m_pBufferStart;
    m_pEnd = m_pBufferStart + m_BufferSize;
  }
}

CArchiveStream::~CArchiveStream() {
  if (m_pFile != nullptr) {
    // An exception must not leave a destructor. After an explicit Flush the file is already null
    // and this step is skipped.
    try {
      Flush();
    } catch (...) {
    }
  }
  if (!m_bUserBuffer) delete[] m_pBufferStart;
}

void CArchiveStream::EmptyLoadBuffer() {
  m_pEnd = m_pBufferStart + m_BufferSize;
  m_pCurrent = m_pEnd;
}

void CArchiveStream::Flush() {
  // Detach first: a failing write must not be repeated by the destructor.
  struct Detach {
    // The guard holds a reference to m_pFile and clears it on leaving the function, whether
    // FlushBuffer returns or throws; FlushBuffer itself still needs the file.
    CFile*& file;
    ~Detach() { file = nullptr; }
  } detach{m_pFile};
  FlushBuffer();
}

// Serves the request in three steps: buffered bytes, whole buffers read directly, then a refill
// for the tail. With a 4096 byte buffer holding 100 bytes, a request for 10000 takes 100, then
// 8192 directly, then 1708 through the buffer.
UINT CArchiveStream::Read(void* buffer, UINT count) {
  if (count == 0 || m_pFile == nullptr) return 0;
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_FilePath);
  auto* out = static_cast<BYTE*>(buffer);
  UINT delivered = std::min<UINT>(count, static_cast<UINT>(m_pEnd - m_pCurrent));
  std::memcpy(out, m_pCurrent, delivered);
  m_pCurrent += delivered;
  UINT missing = count - delivered;
  if (missing == 0) return delivered;

  // Whole buffers go straight from the file.
  const UINT direct = missing - missing % static_cast<UINT>(m_BufferSize);
  UINT directRead = 0;
  // The file may deliver less than asked, so reading goes on until it returns 0, which is taken as
  // the end.
  while (directRead < direct) {
    const UINT got = m_pFile->Read(out + delivered + directRead, direct - directRead);
    if (got == 0) break;
    directRead += got;
  }
  delivered += directRead;
  missing -= directRead;
  if (directRead < direct || missing == 0) return delivered;

  // The result can be ignored: after a short refill the minimum below delivers what there is, and
  // the caller sees the smaller count.
  FillBuffer(missing);
  const UINT rest = std::min<UINT>(missing, static_cast<UINT>(m_pEnd - m_pCurrent));
  std::memcpy(out + delivered, m_pCurrent, rest);
  m_pCurrent += rest;
  return delivered + rest;
}

// Tops up the buffer, flushes it, writes whole buffers directly and keeps the tail. With 4000 of
// 4096 bytes used, a write of 9000 puts 96 in the buffer, sends 8192 directly and buffers 712.
void CArchiveStream::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_FilePath);
  if (m_pFile == nullptr) AfxThrowArchiveException(CArchiveException::generic, m_FilePath);
  const auto* in = static_cast<const BYTE*>(buffer);
  const UINT room = static_cast<UINT>(m_pEnd - m_pCurrent);
  const UINT first = std::min(count, room);
  std::memcpy(m_pCurrent, in, first);
  m_pCurrent += first;
  UINT rest = count - first;
  if (rest == 0) return;
  in += first;
  FlushBuffer();
  // The direct write has to follow the flush, or later bytes would reach the file ahead of earlier
  // ones. The remainder is smaller than the buffer, which is empty by now, so it fits.
  const UINT direct = rest - rest % static_cast<UINT>(m_BufferSize);
  if (direct > 0) {
    m_pFile->Write(in, direct);
    in += direct;
    rest -= direct;
  }
  std::memcpy(m_pCurrent, in, rest);
  m_pCurrent += rest;
}

void CArchiveStream::FlushBuffer() {
  if (m_pFile == nullptr) return;
  if (IsLoading()) {
    // The file has been read ahead of the consumer. With the file at 4096 and 1000 bytes unread,
    // it goes back to 3096.
    const auto unread = static_cast<LONG>(m_pEnd - m_pCurrent);
    if (unread > 0) m_pFile->Seek(-unread, CFile::current);
    EmptyLoadBuffer();
    return;
  }
  if (m_pCurrent != m_pBufferStart) {
    const auto bytes = static_cast<UINT>(m_pCurrent - m_pBufferStart);
    // The buffer counts as written only once the file took it.
    m_pFile->Write(m_pBufferStart, bytes);
    m_pCurrent = m_pBufferStart;
  }
}

BOOL CArchiveStream::FillBuffer(UINT needed) {
  std::size_t held = static_cast<std::size_t>(m_pEnd - m_pCurrent);
  // Unread bytes move to the front to free the rest of the buffer. This overwrites consumed bytes,
  // which is why a view from ReadStringView ends with the next read.
  if (m_pCurrent > m_pBufferStart) {
    std::memmove(m_pBufferStart, m_pCurrent, held);
    m_pCurrent = m_pBufferStart;
    m_pEnd = m_pBufferStart + held;
  }
  const auto size = static_cast<std::size_t>(m_BufferSize);
  if (m_pFile != nullptr) {
    // Each read asks for all the free space, but the loop stops as soon as the needed bytes are
    // held. A need above the buffer size can never be met and gives FALSE.
    while (held < size) {
      const UINT got = m_pFile->Read(m_pBufferStart + held, static_cast<UINT>(size - held));
      if (got == 0) break;
      held += got;
      if (held >= needed) break;
    }
  }
  m_pCurrent = m_pBufferStart;
  m_pEnd = m_pBufferStart + held;
  return held >= needed ? TRUE : FALSE;
}

void CArchiveStream::FillBufferOrThrow(UINT needed) {
  if (!FillBuffer(needed)) AfxThrowArchiveException(CArchiveException::endOfFile, m_FilePath);
}

// LoadValue comes here both when the buffer is short and when the stream is storing, so its fast
// path needs no mode check of its own that throws.
void CArchiveStream::FillToLoad(UINT bytes) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_FilePath);
  FillBufferOrThrow(bytes);
}

void CArchiveStream::MakeRoomToStore() {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_FilePath);
  if (m_pFile == nullptr) AfxThrowArchiveException(CArchiveException::generic, m_FilePath);
  // The emptied buffer has at least MinBufferSize bytes free, enough for the widest value
  // StoreValue is given.
  FlushBuffer();
}

void CArchiveStream::ReverseBytes(BYTE* bytes, std::size_t count) { std::reverse(bytes, bytes + count); }

ULONGLONG CArchiveStream::BytesLeft() const {
  if (!IsLoading() || m_pFile == nullptr) return 0;
  const DWORD length = m_pFile->GetLength();
  const DWORD position = m_pFile->GetPosition();
  // The comparison keeps the unsigned difference from wrapping when the position is past the end.
  // With length 10000, position 4096 and 1000 bytes unread, the result is 5904 + 1000 = 6904.
  const ULONGLONG inFile = length > position ? length - position : 0;
  return inFile + static_cast<ULONGLONG>(m_pEnd - m_pCurrent);
}

void CArchiveStream::RequireBytes(ULONGLONG bytes) const {
  // Bytes already buffered settle the question without asking the file for its length and
  // position.
  if (bytes <= static_cast<ULONGLONG>(m_pEnd - m_pCurrent)) return;
  if (bytes > BytesLeft()) AfxThrowArchiveException(CArchiveException::endOfFile, m_FilePath);
}

int CArchiveStream::ReadCount(UINT bytesPerElement) {
  const int count = ReadInt32();
  if (count < 0) ThrowDamaged();
  // The product is formed in 64 bits, so a huge count cannot wrap to a small need. Callers can
  // size their storage from the count once this has passed.
  RequireBytes(static_cast<ULONGLONG>(count) * std::max(bytesPerElement, 1u));
  return count;
}

void CArchiveStream::ThrowDamaged() const { AfxThrowArchiveException(CArchiveException::generic, m_FilePath); }

void CArchiveStream::WriteStringPastBuffer(const CString& text) {
  const int length = text.GetLength();
  WriteInt32(length);
  Write(static_cast<const char*>(text), static_cast<UINT>(length));
}

void CArchiveStream::ReadString(CString& text) {
  // The text itself serves as the spill, so equal data pointers mean the result is already in it;
  // otherwise the view lies in the buffer and must be copied out.
  const std::string_view read = ReadStringView(text);
  // Read into text already when it did not lie whole in the buffer.
  if (read.data() != text.View().data()) text = CString(read);
}

std::string_view CArchiveStream::ReadStringView(CString& spill) {
  const int length = ReadCount(1);
  if (length == 0) {
    spill.Empty();
    return spill.View();
  }
  // A string whose bytes lie whole in the buffer is seen there; files hold
  // hundreds of thousands of formula texts.
  const auto count = static_cast<std::size_t>(length);
  if (count <= static_cast<std::size_t>(m_pEnd - m_pCurrent)) {
    const std::string_view text(reinterpret_cast<const char*>(m_pCurrent), count);
    m_pCurrent += count;
    return text;
  }
  // ReadCount has bounded the length by the bytes left, so the allocation cannot exceed the data.
  // The spill is assigned only after a complete read.
  std::vector<char> bytes(count);
  if (Read(bytes.data(), static_cast<UINT>(length)) != static_cast<UINT>(length))
    AfxThrowArchiveException(CArchiveException::endOfFile, m_FilePath);
  spill = CString(bytes.data(), length);
  return spill.View();
}

void CArchiveStream::WriteText(const char* text) {
  if (text != nullptr) Write(text, static_cast<UINT>(std::strlen(text)));
}

char* CArchiveStream::ReadChars(char* buffer, int count) {
  if (count < 0) ThrowDamaged();
  RequireBytes(static_cast<ULONGLONG>(count));
  if (Read(buffer, static_cast<UINT>(count)) != static_cast<UINT>(count))
    AfxThrowArchiveException(CArchiveException::endOfFile, m_FilePath);
  buffer[count] = '\0';
  return buffer;
}

void CArchiveStream::WriteGlobal(HGLOBAL block) {
  if (block == nullptr) {
    WriteInt32(-1);
    return;
  }
  const SIZE_T size = GlobalSize(block);
  const void* data = GlobalLock(block);
  if (data == nullptr) {
    // A handle that is not a live block has nothing to give.
    WriteInt32(-1);
    return;
  }
  // Both writes below can throw, so the lock is released by a destructor.
  struct Unlock {
    HGLOBAL block;
    ~Unlock() { GlobalUnlock(block); }
  } unlock{block};
  WriteInt32(static_cast<int>(size));
  Write(data, static_cast<UINT>(size));
}

BOOL CArchiveStream::ReadGlobal(HGLOBAL& block) {
  // Cleared first so that every failure leaves null. The new block is handed over only when
  // filled, and is then the caller's to free. A missing size field throws from ReadInt32 instead
  // of giving FALSE.
  block = nullptr;
  const int size = ReadInt32();
  if (size == -1) return TRUE;
  if (size < 0 || static_cast<ULONGLONG>(size) > BytesLeft()) return FALSE;
  HGLOBAL fresh = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(size));
  if (fresh == nullptr) return FALSE;
  void* data = GlobalLock(fresh);
  const UINT got = data != nullptr ? Read(data, static_cast<UINT>(size)) : 0;
  GlobalUnlock(fresh);
  if (data == nullptr || got != static_cast<UINT>(size)) {
    GlobalFree(fresh);
    return FALSE;
  }
  block = fresh;
  return TRUE;
}

BOOL CArchiveStream::ReadDib(HGLOBAL& block, CPalette* palette) {
  if (!ReadGlobal(block)) return FALSE;
  // The palette is an extra: TRUE says that the block was read, even if no palette could be made
  // from it.
  if (block != nullptr && palette != nullptr) MakePaletteFromDib(block, palette);
  return TRUE;
}

void CArchiveStream::WriteBitmap(CBitmap* bitmap) {
  const auto handle = static_cast<HBITMAP>(bitmap != nullptr ? bitmap->GetSafeHandle() : nullptr);
  HGLOBAL dib = BitmapToDib(handle, nullptr);
  WriteGlobal(dib);
  if (dib != nullptr) GlobalFree(dib);
}

void CArchiveStream::ReadBitmap(CBitmap* bitmap) {
  HGLOBAL dib = nullptr;
  if (!ReadDib(dib, nullptr) || dib == nullptr) return;
  HBITMAP handle = DibToBitmap(dib);
  GlobalFree(dib);
  // The held bitmap is replaced only once a new one exists. With a null object the block is still
  // consumed, so the stream stands after it, and the new handle is deleted.
  if (handle != nullptr && bitmap != nullptr) {
    bitmap->DeleteObject();
    bitmap->Attach(handle);
  } else if (handle != nullptr) {
    ::DeleteObject(handle);
  }
}

void SerializeColor(CArchiveStream& ar, COLORREF& color) {
  if (ar.IsStoring()) {
    ar.WriteInt32(GetRValue(color));
    ar.WriteInt32(GetGValue(color));
    ar.WriteInt32(GetBValue(color));
    return;
  }
  // Separate statements fix the order of the three reads, which the arguments of one call would
  // not. The mask turns 300 into 44 and -1 into 255.
  const auto red = static_cast<BYTE>(ar.ReadInt32() & 0xFF);
  const auto green = static_cast<BYTE>(ar.ReadInt32() & 0xFF);
  const auto blue = static_cast<BYTE>(ar.ReadInt32() & 0xFF);
  color = RGB(red, green, blue);
}
