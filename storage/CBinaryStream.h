// CBinaryStream: the storage library's buffered byte stream with typed
// transfers, a sticky error code and text lines and numbers.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/base/CString.h"
#include "storage/StorageErrors.h"

class CLockBytes;

// Line ends written by WriteLineEnd; any other value acts as CR LF.
enum : std::uint8_t { LINEEND_CR = 0, LINEEND_LF = 1, LINEEND_CRLF = 2 };

// Byte orders for SetByteOrder.
constexpr std::uint16_t STREAM_LITTLE_ENDIAN = 0xFFFF;
constexpr std::uint16_t STREAM_BIG_ENDIAN = 0;

// The character-set code that selects 16-bit text; every other code means
// the text's own bytes.
constexpr std::uint16_t STREAM_CHARSET_UTF16 = 0xFFFF;
// The character set a stream starts with: plain 8-bit text.
constexpr std::uint16_t STREAM_CHARSET_BYTES = 0;

// Stream kinds answered by GetStreamKind.
enum : std::uint16_t {
  STREAMKIND_PLAIN = 1,
  STREAMKIND_FILE = 2,
  STREAMKIND_MEMORY = 3,
  STREAMKIND_PREALLOC_MEMORY = 4,
  STREAMKIND_STORAGE = 5,
};

// The scramble mask for a key: 0 for an empty key, otherwise never 0.
std::uint8_t DeriveScrambleMask(const void* key, std::uint16_t length, std::int32_t version);

class CBinaryStream {
public:
  // Unbuffered and without a device until a derived class or SetBufferSize
  // provides one.
  CBinaryStream();
  // Over lock bytes (which may be null), with a 256-byte buffer; takes one
  // reference on them and inherits the error of the stream beneath them.
  explicit CBinaryStream(CLockBytes* lockBytes);
  virtual ~CBinaryStream();

  CBinaryStream(const CBinaryStream&) = delete;
  CBinaryStream& operator=(const CBinaryStream&) = delete;

  void SetLockBytes(CLockBytes* lockBytes);
  CLockBytes* GetLockBytes() const { return m_lockBytes; }

  // Position and buffer. A seek to STREAM_SEEK_END_POS goes to the end.
  std::uint32_t Tell() const { return m_bufferFilePos + m_posInBuffer; }
  std::uint32_t Seek(std::uint32_t position);
  std::uint32_t SeekRel(std::int32_t offset);
  void Flush();
  void SetBufferSize(std::uint16_t size);
  std::uint16_t GetBufferSize() const { return m_bufferSize; }
  void ClearBuffer();
  void RefreshBuffer();
  void PutBack(char byte);
  // Tells the stream that its device was moved from outside.
  void ResyncToPosition(std::uint32_t position);
  void SyncDevice();
  bool SetStreamSize(std::uint32_t size);

  // Raw transfer; both return the bytes moved.
  std::uint32_t Read(void* buffer, std::uint32_t count);
  std::uint32_t Write(const void* buffer, std::uint32_t count);

  // Errors: the first code set sticks until cleared.
  StorageError GetError() const { return m_error; }
  void SetError(StorageError code) {
    if (m_error == STG_OK) m_error = code;
  }
  void ClearError() {
    m_error = STG_OK;
    m_eof = false;
  }
  virtual void ResetError();
  bool IsEof() const { return m_eof; }
  bool IsWritable() const { return m_writable; }

  void SetByteOrder(std::uint16_t order);
  std::uint16_t GetByteOrder() const { return m_byteOrder; }
  bool IsSwapping() const { return m_swap; }

  virtual std::uint16_t GetStreamKind() const { return STREAMKIND_PLAIN; }

  // Typed reads leave the bytes a short read could not deliver as they were
  // and set the end-of-data bit.
  CBinaryStream& ReadUInt16(std::uint16_t& value);
  CBinaryStream& ReadInt16(std::int16_t& value);
  CBinaryStream& ReadUInt32(std::uint32_t& value);
  CBinaryStream& ReadInt32(std::int32_t& value);
  CBinaryStream& ReadUInt(unsigned int& value);
  CBinaryStream& ReadInt(int& value);
  CBinaryStream& ReadChar(char& value);
  CBinaryStream& ReadSChar(signed char& value);
  CBinaryStream& ReadUChar(unsigned char& value);
  // Floating-point values travel as held in memory, never swapped.
  CBinaryStream& ReadFloat(float& value);
  CBinaryStream& ReadDouble(double& value);

  CBinaryStream& WriteUInt16(std::uint16_t value);
  CBinaryStream& WriteInt16(std::int16_t value);
  CBinaryStream& WriteUInt32(std::uint32_t value);
  CBinaryStream& WriteInt32(std::int32_t value);
  CBinaryStream& WriteUInt(unsigned int value);
  CBinaryStream& WriteInt(int value);
  CBinaryStream& WriteChar(char value);
  CBinaryStream& WriteSChar(signed char value);
  CBinaryStream& WriteUChar(unsigned char value);
  CBinaryStream& WriteFloat(float value);
  CBinaryStream& WriteDouble(double value);

  // A 16-bit length, then the bytes; a longer text goes out cut to its
  // length modulo 65536.
  CBinaryStream& ReadCountedString(CString& text);
  CBinaryStream& WriteCountedString(const CString& text);
  // The bytes up to, not including, the terminating zero.
  CBinaryStream& WriteString(const char* text);
  CBinaryStream& WriteString(const CString& text);

  // Everything from this (or the source's) position to its end; both return
  // the bytes handed over.
  std::uint32_t CopyTo(CBinaryStream& destination);
  std::uint32_t CopyFrom(CBinaryStream& source);

  // Four ReadInt32 in a row; returns 16.
  std::uint32_t ReadQuad32(std::int32_t (&values)[4]);
  std::uint32_t ReadRecordArray(std::int32_t (&values)[4]) { return ReadQuad32(values); }
  // Reads a fixed-size record straight from the stream. A count larger than
  // the record is cut to the record's size.
  template <class T>
  std::uint32_t ReadRecord(T& record, std::uint32_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    return Read(&record, count < sizeof(T) ? count : static_cast<std::uint32_t>(sizeof(T)));
  }

  // Scrambling: a non-empty key turns every byte between buffer and device
  // through the mask derived from the key and the version.
  void SetScrambleKey(const CString& key);
  const CString& GetScrambleKey() const { return m_key; }
  std::uint8_t GetScrambleMask() const { return m_scrambleMask; }
  void SetVersion(std::int32_t version) { m_version = version; }
  std::int32_t GetVersion() const { return m_version; }

  // The colour form of stored colour values: 0xFFFF compact, else plain.
  void SetCompressMode(std::uint16_t mode) { m_compressMode = mode; }
  std::uint16_t GetCompressMode() const { return m_compressMode; }

  // Open-mode bits of a file stream.
  std::uint16_t GetStreamMode() const { return m_streamMode; }

  // Text lines in 8-bit and 16-bit form.
  void SetLineEnd(std::uint8_t lineEnd) { m_lineEnd = lineEnd; }
  std::uint8_t GetLineEnd() const { return m_lineEnd; }
  void SetCharSet(std::uint16_t charSet) { m_charSet = charSet; }
  std::uint16_t GetCharSet() const { return m_charSet; }

  bool ReadLine(CString& text);
  bool ReadLine(CString& text, std::uint16_t charSet);
  // Each 16-bit unit becomes one character, its low byte.
  bool ReadUtf16Line(CString& text);
  bool ReadLineInCharset(CString& text, std::uint16_t charSet);
  bool WriteLine(const CString& text);
  bool WriteLine(const CString& text, std::uint16_t charSet);
  bool WriteUtf16Text(std::u16string_view text);
  bool WriteUtf16Line(std::u16string_view text);
  // In the 16-bit form the text's bytes are taken as ANSI code-page text.
  bool WriteTextInCharset(const CString& text, std::uint16_t charSet);
  bool WriteLineInCharset(const CString& text, std::uint16_t charSet);
  bool WriteCharInCharset(char ch, std::uint16_t charSet);
  void WriteLineEnd();
  void WriteUtf16LineEnd();
  void WriteLineEndInCharset();
  // Writes the byte-order mark FF FE and selects little-endian order.
  bool StartWritingUtf16Text();
  // Reads a byte-order mark when there is one and follows it.
  bool StartReadingUtf16Text();
  void SkipWhitespace();

  // Numbers as text in the stream's radix, width, precision and filler.
  CBinaryStream& ReadNumber(std::int32_t& value);
  CBinaryStream& ReadNumber(std::uint32_t& value);
  CBinaryStream& ReadNumber(double& value);
  CBinaryStream& WriteNumber(std::int32_t value);
  CBinaryStream& WriteNumber(std::uint32_t value);
  CBinaryStream& WriteNumber(double value);
  // Radix 8, 10 or 16; a width or precision of 0 is not written.
  void SetNumberFormat(std::uint8_t radix, std::uint8_t width, std::uint8_t precision, char filler,
                       bool leftJustify);
  std::uint8_t GetRadix() const { return m_radix; }
  const CString& GetFormatPrefix() const { return m_formatPrefix; }
  void BuildFormatString();

protected:
  // The device beneath the buffer; the base class reaches its lock bytes.
  virtual std::uint32_t ReadDevice(void* buffer, std::uint32_t count);
  virtual std::uint32_t WriteDevice(const void* buffer, std::uint32_t count);
  virtual std::uint32_t SeekDevice(std::uint32_t position);
  virtual void FlushDevice();
  virtual void SetDeviceSize(std::uint32_t size);

  // Derived streams choose whether writes are allowed and keep their mode.
  void SetWritable(bool writable) { m_writable = writable; }
  void SetStreamMode(std::uint16_t mode) { m_streamMode = mode; }

private:
  enum class IoMode : std::uint8_t { Neutral, Reading, Writing };

  std::uint16_t Available() const { return m_validLength > m_posInBuffer ? m_validLength - m_posInBuffer : 0; }
  void WriteBack();
  std::uint32_t DeviceWrite(const void* data, std::uint32_t count);
  std::uint32_t ScrambleAndWrite(const void* data, std::uint32_t count);
  void Unscramble(void* data, std::uint32_t count) const;
  void ReadTyped(void* value, std::uint32_t width, bool swap);
  void WriteTyped(const void* value, std::uint32_t width, bool swap);
  bool ReadLineUnits(CString& text, bool wide);
  bool ReadNumberText(char (&text)[21], std::uint32_t& start);
  template <class V>
  CBinaryStream& WriteNumberText(const char* conversion, V value);

  CLockBytes* m_lockBytes = nullptr;
  std::uint32_t m_devicePos = 0;
  std::uint8_t* m_buffer = nullptr;
  std::uint16_t m_bufferSize = 0;
  std::uint16_t m_validLength = 0;
  std::uint16_t m_posInBuffer = 0;
  std::uint16_t m_freeCount = 0;
  IoMode m_ioMode = IoMode::Neutral;
  bool m_dirty = false;
  bool m_consistent = true;
  bool m_swap = false;
  bool m_eof = false;
  StorageError m_error = STG_OK;
  std::uint16_t m_byteOrder = STREAM_LITTLE_ENDIAN;
  std::uint16_t m_compressMode = 0;
  std::uint8_t m_lineEnd = LINEEND_CRLF;
  std::uint16_t m_charSet = STREAM_CHARSET_BYTES;
  CString m_key;
  std::uint8_t m_scrambleMask = 0;
  char m_filler = ' ';
  std::uint8_t m_radix = 10;
  std::uint8_t m_precision = 0;
  std::uint8_t m_width = 0;
  std::uint8_t m_formatParams = 0;
  std::uint8_t m_leftJustify = 0;
  CString m_formatPrefix = "%";
  std::int32_t m_version = 0;
  std::uint32_t m_bufferFilePos = 0;
  std::uint16_t m_streamMode = 0;
  bool m_writable = true;
};
