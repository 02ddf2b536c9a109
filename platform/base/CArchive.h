// CArchive: the buffered, little-endian byte stream in which documents and
// their parts are stored and loaded, with the framework's exact layout.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/base/CFile.h"
#include "platform/base/CString.h"
#include "platform/base/Exceptions.h"
#include "platform/base/WinTypes.h"

class CDocument;

// Values are stored field by field, little-endian, with the widths of the
// original 32-bit platform: int and unsigned take 4 bytes, LONGLONG 8. A
// bool is stored as an int; WCHAR has no operator, so that it cannot be
// stored by accident as an int.
//
// Storing into a loading archive throws CArchiveException readOnly, loading
// from a storing one writeOnly, and loading past the end of the data
// endOfFile. A length or count read from the data is checked against the
// bytes left before anything is allocated, and fails with endOfFile when
// the data cannot hold what it announces.
class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  // bufSize below 16 is raised to 16. buf, when given, must hold bufSize
  // bytes and stays the caller's; one smaller than 16 bytes is not used.
  CArchive(CFile* file, UINT mode, int bufSize = 4096, void* buf = nullptr);
  // Flushes unless bNoFlushOnDelete was given or the archive was closed or
  // aborted. A failure there cannot be thrown and is only traced, so code
  // that must know calls Close.
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  // nullptr once the archive is closed or aborted.
  CFile* GetFile() const { return m_pFile; }

  // Bytes loaded; fewer than count only at the end of the data.
  UINT Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);
  // Storing: writes the buffer to the file. Loading: moves the file back
  // over bytes read ahead, so that it stands just after the data consumed.
  void Flush();
  // Flushes and detaches from the file, which stays open.
  void Close();
  // Detaches from the file without flushing; never throws.
  void Abort();

  // A text line without its end (LF, or CR LF); FALSE only at the end of
  // the data with nothing read.
  BOOL ReadString(CString& text);
  // At most maxChars - 1 bytes of a line, its end removed, then a
  // terminator; a longer line goes on with the next call. nullptr at the
  // end of the data or when maxChars leaves no room for a character.
  char* ReadString(char* buffer, UINT maxChars);
  // The text's bytes; no terminator and no line end are added.
  void WriteString(const char* text);

  // A count below 0xFFFF as one WORD, otherwise WORD 0xFFFF and a DWORD.
  void WriteCount(DWORD_PTR count);
  DWORD_PTR ReadCount();

  // Loading only: the bytes between the current position and the end of
  // the file, buffered ones included.
  ULONGLONG BytesLeft() const;
  // Throws CArchiveException endOfFile unless `bytes` more bytes are left.
  void RequireBytes(ULONGLONG bytes);
  // A count whose elements take at least bytesPerElement bytes each (1 when
  // 0 is given); throws endOfFile when the data left cannot hold them.
  DWORD_PTR ReadCountChecked(UINT bytesPerElement);

  CArchive& operator<<(BYTE value) { return StoreValue(value); }
  CArchive& operator<<(char value) { return StoreValue(value); }
  CArchive& operator<<(WORD value) { return StoreValue(value); }
  CArchive& operator<<(short value) { return StoreValue(value); }
  CArchive& operator<<(int value) { return StoreValue(value); }
  CArchive& operator<<(unsigned value) { return StoreValue(value); }
  CArchive& operator<<(LONGLONG value) { return StoreValue(value); }
  CArchive& operator<<(ULONGLONG value) { return StoreValue(value); }
  CArchive& operator<<(float value) { return StoreValue(value); }
  CArchive& operator<<(double value) { return StoreValue(value); }
  CArchive& operator<<(char16_t) = delete;
  CArchive& operator<<(wchar_t) = delete;

  CArchive& operator>>(BYTE& value) { return LoadValue(value); }
  CArchive& operator>>(char& value) { return LoadValue(value); }
  CArchive& operator>>(WORD& value) { return LoadValue(value); }
  CArchive& operator>>(short& value) { return LoadValue(value); }
  CArchive& operator>>(int& value) { return LoadValue(value); }
  CArchive& operator>>(unsigned& value) { return LoadValue(value); }
  CArchive& operator>>(LONGLONG& value) { return LoadValue(value); }
  CArchive& operator>>(ULONGLONG& value) { return LoadValue(value); }
  CArchive& operator>>(float& value) { return LoadValue(value); }
  CArchive& operator>>(double& value) { return LoadValue(value); }

  CDocument* m_pDocument = nullptr;
  // The file's path, for the exceptions the archive throws.
  CString m_strFileName;

 private:
  template <class T>
  static void ToLittleEndian(BYTE* out, T value) {
    std::memcpy(out, &value, sizeof value);
    if constexpr (std::endian::native == std::endian::big) std::reverse(out, out + sizeof value);
  }

  template <class T>
  CArchive& StoreValue(T value) {
    if (static_cast<std::size_t>(m_storeEnd - m_storeCur) < sizeof value) MakeRoomToStore();
    ToLittleEndian(m_storeCur, value);
    m_storeCur += sizeof value;
    return *this;
  }

  template <class T>
  CArchive& LoadValue(T& value) {
    if (static_cast<std::size_t>(m_loadEnd - m_loadCur) < sizeof value) FillToLoad(sizeof value);
    BYTE bytes[sizeof value];
    std::memcpy(bytes, m_loadCur, sizeof value);
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof value);
    std::memcpy(&value, bytes, sizeof value);
    m_loadCur += sizeof value;
    return *this;
  }

  void CheckLoading() const;
  void CheckStoring() const;
  // Writes out the buffer so that a value of up to 8 bytes fits.
  void MakeRoomToStore();
  // Makes `bytes` bytes (at most the buffer size) available or throws.
  void FillToLoad(UINT bytes);
  // Reads ahead until `wanted` bytes are buffered or the file ends; returns
  // the bytes buffered.
  std::size_t FillBuffer(std::size_t wanted);
  void WriteBuffer();
  void Detach();
  // -1 at the end of the data.
  int NextByte();

  CFile* m_pFile;
  UINT m_nMode;
  std::unique_ptr<BYTE[]> m_ownBuffer;
  BYTE* m_bufStart;
  std::size_t m_bufSize;
  // Loading: the unread bytes. Both null while storing, so that the
  // inline loaders fall through to the mode check.
  BYTE* m_loadCur = nullptr;
  BYTE* m_loadEnd = nullptr;
  // Storing: the free part of the buffer. Both null while loading.
  BYTE* m_storeCur = nullptr;
  BYTE* m_storeEnd = nullptr;
};

CArchive& operator<<(CArchive& ar, const CString& text);
CArchive& operator>>(CArchive& ar, CString& text);
