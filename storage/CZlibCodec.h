// CZlibCodec: deflates and inflates data between binary streams and caller
// buffers through zlib, one run at a time.
#pragma once

#include <cstdint>

class CBinaryStream;
struct z_stream_s;

// Run flags: bits 0-7 the compression level, bits 8-15 the deflate strategy.
constexpr std::uint32_t ZCODEC_LEVEL_MASK = 0x000000FFu;
constexpr std::uint32_t ZCODEC_STRATEGY_MASK = 0x0000FF00u;
constexpr std::uint32_t ZCODEC_KEEP_CRC = 0x00010000u;
constexpr std::uint32_t ZCODEC_GZIP_HEADER = 0x00020000u;

class CZlibCodec {
public:
  // A stream run stops with an error once it has produced this many bytes,
  // so that a small hostile input cannot fill memory or disk.
  static constexpr std::uint32_t DEFAULT_OUTPUT_LIMIT = 0x10000000u;

  CZlibCodec();
  CZlibCodec(std::uint32_t inputBufferSize, std::uint32_t outputBufferSize, int memoryLevel);
  virtual ~CZlibCodec();

  CZlibCodec(const CZlibCodec&) = delete;
  CZlibCodec& operator=(const CZlibCodec&) = delete;

  virtual void BeginCompression(std::uint32_t flags);
  // Finishes the run; the input bytes consumed (compressing) or the bytes
  // produced (decompressing), or -1 after a failure.
  virtual std::int32_t EndCompression();
  void BeginGzipDecompression(std::uint32_t flags) { BeginCompression(flags | ZCODEC_GZIP_HEADER); }

  // Each transfer returns the bytes it took (compressing) or produced
  // (decompressing), or -1 once the run has failed.
  std::int32_t Compress(CBinaryStream& source, CBinaryStream& destination);
  std::int32_t Compress(CBinaryStream& destination, const void* data, std::uint32_t length);
  std::int32_t Decompress(CBinaryStream& source, CBinaryStream& destination);
  std::int32_t Decompress(CBinaryStream& source, void* buffer, std::uint32_t length);
  // As Decompress into a buffer, but reads only input the source already
  // holds; missing input puts STG_E_PENDING on the source.
  std::int32_t DecompressAvailable(CBinaryStream& source, void* buffer, std::uint32_t length);

  void FlushOutput();

  void SetInputLimit(std::uint32_t bytes) { m_inputLimit = bytes; }
  std::uint32_t GetPendingInput() const;
  // Bytes a stream-to-stream inflate may produce in one run.
  void SetOutputLimit(std::uint32_t bytes) { m_outputLimit = bytes; }

  void SetCrc(std::uint32_t crc) { m_crc = crc; }
  std::uint32_t GetCrc() const { return m_crc; }
  static std::uint32_t UpdateCrc(std::uint32_t crc, const void* data, std::uint32_t length);
  // Over the value's four bytes, most significant first.
  static std::uint32_t UpdateCrc(std::uint32_t crc, std::uint32_t value);

  bool IsOk() const { return m_ok; }
  bool IsEndOfData() const { return m_endOfData; }

private:
  enum State : std::uint8_t { STATE_IDLE = 0, STATE_DECOMPRESSING = 1, STATE_COMPRESSING = 3 };

  bool IsCompressing() const { return (m_state & 2) != 0; }
  void SetupCompression();
  void SetupDecompression();
  void SkipGzipHeader();
  void AllocateInput();
  void AllocateOutput();
  void ReadInput();
  bool BeginTransfer(bool compressing);
  std::int32_t InflateInto(CBinaryStream& source, void* buffer, std::uint32_t length, bool availableOnly);
  void ResetOutput();
  void ReleaseRun();

  std::uint8_t m_state = STATE_IDLE;
  bool m_ok = true;
  bool m_endOfData = false;
  // deflate or inflate was initialised and must be ended.
  bool m_zlibReady = false;
  int m_memoryLevel = 8;
  CBinaryStream* m_source = nullptr;
  std::uint8_t* m_inBuffer = nullptr;
  std::uint32_t m_inBufferSize = 0;
  std::uint32_t m_inputLimit = 0xFFFFFFFFu;
  CBinaryStream* m_destination = nullptr;
  std::uint8_t* m_outBuffer = nullptr;
  std::uint32_t m_outBufferSize = 0;
  std::uint32_t m_outputLimit = DEFAULT_OUTPUT_LIMIT;
  std::uint32_t m_crc = 0;
  std::uint32_t m_flags = 0;
  z_stream_s* m_stream = nullptr;
};
