// The program's own buffered archive over a file: the untagged little-endian
// stream through which native documents, templates, libraries, workspaces
// and clipboard data are read and written.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/base/CFile.h"
#include "platform/base/CString.h"
#include "platform/base/Exceptions.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/WinTypes.h"

class CBitmap;
class CPalette;
class IArchiveDocument;

// Values are stored one after the other in their native little-endian
// width with no tags: integers of 1, 2 and 4 bytes, doubles of 8; a string
// is an int32 byte count and the bytes; a global block an int32 size (-1
// for none) and the bytes.
//
// Loading past the end of the data throws CArchiveException endOfFile. A
// length or count read from the data is checked against the bytes left
// before anything is allocated; a negative length is damage and throws
// CArchiveException generic (ThrowDamaged). Errors of the file itself pass
// through as the file's exceptions.
class CArchiveStream {
 public:
  // Bit 0 of the mode: set to load. Other bits are ignored.
  enum Mode : UINT { store = 0, load = 1 };
  // The format version that writers always write.
  static constexpr int CurrentVersion = 37;
  // The smallest buffer; a smaller request is raised to it.
  static constexpr int MinBufferSize = 128;

  // Takes the path from the file. A buffer size below MinBufferSize is
  // raised to it and then any caller buffer is ignored; a caller buffer,
  // when used, must hold bufferSize bytes and stays the caller's.
  CArchiveStream(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
  // Flushes when a file is still attached. A failure there cannot be
  // thrown and is lost, so code that must know calls Flush.
  virtual ~CArchiveStream();
  CArchiveStream(const CArchiveStream&) = delete;
  CArchiveStream& operator=(const CArchiveStream&) = delete;

  BOOL IsLoading() const { return (m_Mode & load) != 0; }
  BOOL IsStoring() const { return (m_Mode & load) == 0; }
  // nullptr once the stream was flushed and detached.
  CFile* GetFile() const { return m_pFile; }
  const CString& GetFilePath() const { return m_FilePath; }
  int GetBufferSize() const { return m_BufferSize; }

  // The document that loads or saves itself through the stream; null for
  // streams of other owners.
  IArchiveDocument* GetDocument() const { return m_pDocument; }
  void SetDocument(IArchiveDocument* document) { m_pDocument = document; }
  // The format version of the data being read (the document sets it from
  // the header); CurrentVersion for a storing stream.
  int GetVersion() const { return m_Version; }
  void SetVersion(int version) { m_Version = version; }

  // Writes out what is buffered and detaches the file, which stays open
  // and the caller's.
  void Flush();

  // Bytes delivered; fewer than count only at the end of the file.
  UINT Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);
  // Storing: writes the buffer to the file. Loading: moves the file back
  // over the unread bytes and empties the buffer, so that the file stands
  // just after what was consumed.
  void FlushBuffer();
  // Whether the buffer, refilled from the file, holds `needed` bytes.
  BOOL FillBuffer(UINT needed);
  // FillBuffer, or CArchiveException endOfFile.
  void FillBufferOrThrow(UINT needed);

  // Loading: the bytes between the current position and the end of the
  // data, buffered ones included. 0 for a storing or detached stream.
  ULONGLONG BytesLeft() const;
  // Throws CArchiveException endOfFile unless `bytes` more bytes are left.
  void RequireBytes(ULONGLONG bytes) const;
  // An int32 count of elements taking at least bytesPerElement bytes each
  // (1 when 0 is given): a negative count is damage, one the data left
  // cannot hold throws endOfFile.
  int ReadCount(UINT bytesPerElement);
  // Reports data that cannot be read as laid out.
  [[noreturn]] void ThrowDamaged() const;
  // Notes damage that the reader got past (a value out of its range taken
  // as its default, a chunk skipped), so that the open can warn once.
  void MarkDamaged() { m_Damaged = TRUE; }
  BOOL IsDamaged() const { return m_Damaged; }

  void WriteByte(BYTE value) { StoreValue(value); }
  void WriteInt16(short value) { StoreValue(value); }
  void WriteInt32(int value) { StoreValue(value); }
  void WriteDouble(double value) { StoreValue(value); }
  BYTE ReadByte() { return LoadValue<BYTE>(); }
  short ReadInt16() { return LoadValue<short>(); }
  int ReadInt32() { return LoadValue<int>(); }
  double ReadDouble() { return LoadValue<double>(); }

  // An int32 byte count, then the bytes. A text that fits what is left of
  // the buffer goes in place: a map writes hundreds of thousands of
  // formula texts.
  void WriteString(const CString& text) {
    const auto length = static_cast<std::size_t>(text.GetLength());
    if (length + sizeof(int) <= static_cast<std::size_t>(m_pEnd - m_pCurrent) && !IsLoading() && m_pFile != nullptr) {
      StoreLittleEndian(m_pCurrent, static_cast<int>(length));
      if (length != 0) std::memcpy(m_pCurrent + sizeof(int), static_cast<const char*>(text), length);
      m_pCurrent += sizeof(int) + length;
      return;
    }
    WriteStringPastBuffer(text);
  }
  void ReadString(CString& text);
  // The same text as ReadString, seen where its bytes lie in the buffer
  // when they lie there whole, else read into spill; the view holds until
  // the next read or until spill changes. A text that most often is held
  // already needs no string of its own to be looked up.
  std::string_view ReadStringView(CString& spill);
  // The text's bytes alone: no count, no terminator.
  void WriteText(const char* text);
  // Reads count bytes into buffer, which must hold count + 1, and appends a
  // terminator; returns buffer. A negative count is damage.
  char* ReadChars(char* buffer, int count);

  // A null block writes -1.
  void WriteGlobal(HGLOBAL block);
  // -1 gives a null block and TRUE. FALSE, with block null, for a negative
  // size, a size the data left cannot hold, a failed allocation or a short
  // read; the caller must then abandon the read.
  BOOL ReadGlobal(HGLOBAL& block);
  // ReadGlobal for a packed DIB; when palette is given and the DIB has a
  // colour table of at most 256 entries, the palette is made from it.
  BOOL ReadDib(HGLOBAL& block, CPalette* palette = nullptr);
  // The bitmap as a packed DIB block; a null bitmap or handle writes what
  // the conversion gives for none (a null block).
  void WriteBitmap(CBitmap* bitmap);
  // Attaches the bitmap of a packed DIB block to the object; the object
  // stays empty when the block cannot be read.
  void ReadBitmap(CBitmap* bitmap);

  CArchiveStream& operator<<(BYTE value) { return StoreValue(value); }
  CArchiveStream& operator<<(WORD value) { return StoreValue(value); }
  CArchiveStream& operator<<(short value) { return StoreValue(value); }
  CArchiveStream& operator<<(int value) { return StoreValue(value); }
  CArchiveStream& operator<<(UINT value) { return StoreValue(value); }
  CArchiveStream& operator<<(double value) { return StoreValue(value); }
  CArchiveStream& operator<<(const CString& text) {
    WriteString(text);
    return *this;
  }
  CArchiveStream& operator<<(HGLOBAL block) {
    WriteGlobal(block);
    return *this;
  }

  CArchiveStream& operator>>(BYTE& value) { return LoadInto(value); }
  CArchiveStream& operator>>(WORD& value) { return LoadInto(value); }
  CArchiveStream& operator>>(short& value) { return LoadInto(value); }
  CArchiveStream& operator>>(int& value) { return LoadInto(value); }
  CArchiveStream& operator>>(UINT& value) { return LoadInto(value); }
  CArchiveStream& operator>>(double& value) { return LoadInto(value); }
  CArchiveStream& operator>>(CString& text) {
    ReadString(text);
    return *this;
  }
  // Leaves the handle null when the block cannot be read.
  CArchiveStream& operator>>(HGLOBAL& block) {
    ReadGlobal(block);
    return *this;
  }

 private:
  void WriteStringPastBuffer(const CString& text);
  template <class T>
  CArchiveStream& StoreValue(T value) {
    if (static_cast<std::size_t>(m_pEnd - m_pCurrent) < sizeof value || IsLoading()) MakeRoomToStore();
    StoreLittleEndian(m_pCurrent, value);
    m_pCurrent += sizeof value;
    return *this;
  }

  template <class T>
  T LoadValue() {
    if (static_cast<std::size_t>(m_pEnd - m_pCurrent) < sizeof(T) || IsStoring()) FillToLoad(sizeof(T));
    T value = LoadLittleEndian<T>(m_pCurrent);
    m_pCurrent += sizeof(T);
    return value;
  }

  template <class T>
  CArchiveStream& LoadInto(T& value) {
    value = LoadValue<T>();
    return *this;
  }

  template <class T>
  static void StoreLittleEndian(BYTE* out, T value) {
    std::memcpy(out, &value, sizeof value);
    if constexpr (std::endian::native == std::endian::big) ReverseBytes(out, sizeof value);
  }
  template <class T>
  static T LoadLittleEndian(const BYTE* in) {
    BYTE bytes[sizeof(T)];
    std::memcpy(bytes, in, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big) ReverseBytes(bytes, sizeof bytes);
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  static void ReverseBytes(BYTE* bytes, std::size_t count);

  // Flushes the buffer so that a value fits, or throws when the stream
  // loads or is detached.
  void MakeRoomToStore();
  // Refills so that `bytes` are buffered, or throws.
  void FillToLoad(UINT bytes);
  // Empties a loading buffer (current and end at its end).
  void EmptyLoadBuffer();

  IArchiveDocument* m_pDocument = nullptr;
  CString m_FilePath;
  UINT m_Mode;
  BOOL m_bUserBuffer = FALSE;
  int m_BufferSize;
  CFile* m_pFile;
  BYTE* m_pCurrent = nullptr;
  BYTE* m_pEnd = nullptr;
  BYTE* m_pBufferStart = nullptr;
  int m_Version = CurrentVersion;
  BOOL m_Damaged = FALSE;
};

// A colour as three int32 values red, green, blue; loading keeps the low
// byte of each.
void SerializeColor(CArchiveStream& ar, COLORREF& color);
