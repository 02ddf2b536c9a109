// CZlibCodec: deflates and inflates data between binary streams and caller
// buffers through zlib, one run at a time.
#include "storage/CZlibCodec.h"

#include <zlib.h>

#include <algorithm>

#include "storage/CBinaryStream.h"
#include "storage/Crc32.h"

namespace {

// Runs zlib over streams or caller memory as a small state machine. BeginCompression resets the
// run and stores its flags, the first transfer fixes the direction and sets zlib up, further
// transfers continue the same data, and EndCompression writes what is still held and frees
// everything. All transfers share one z_stream, the two buffers and m_ok, which stays false after
// a failure until a new run begins. SetInputLimit belongs after BeginCompression, which lifts the
// limit again.
constexpr std::uint32_t kDefaultBufferSize = 32768;
constexpr int kDefaultMemoryLevel = 8;

// Skips up to count bytes of the source; stops early at its end.
void SkipBytes(CBinaryStream& source, std::uint32_t count) {
  std::uint8_t scratch[256];
  while (count > 0) {
    const std::uint32_t want = std::min<std::uint32_t>(count, sizeof scratch);
    const std::uint32_t got = source.Read(scratch, want);
    count -= got;
    if (got < want) return;
  }
}

// Skips a zero-terminated field, the zero included.
void SkipZeroTerminated(CBinaryStream& source) {
  // A failed or empty read also ends the skip, so a field without its zero cannot loop for ever.
  std::uint8_t byte = 0;
  while (source.Read(&byte, 1) == 1 && byte != 0) {
  }
}

}  // namespace

CZlibCodec::CZlibCodec() : CZlibCodec(kDefaultBufferSize, kDefaultBufferSize, kDefaultMemoryLevel) {}

// Buffers have at least one byte, since with a size of 0 no transfer could make progress. They are
// allocated only when a run needs them.
CZlibCodec::CZlibCodec(std::uint32_t inputBufferSize, std::uint32_t outputBufferSize, int memoryLevel)
    : m_memoryLevel(memoryLevel),
      m_inBufferSize(std::max<std::uint32_t>(inputBufferSize, 1)),
      m_outBufferSize(std::max<std::uint32_t>(outputBufferSize, 1)),
      m_stream(new z_stream{}) {}

// Only releases: compressed output still held is dropped unless EndCompression ran before.
CZlibCodec::~CZlibCodec() {
  ReleaseRun();
  delete m_stream;
}

void CZlibCodec::BeginCompression(std::uint32_t flags) {
  // A run left unfinished would otherwise keep zlib's state and the buffers.
  ReleaseRun();
  m_ok = true;
  m_endOfData = false;
  m_source = nullptr;
  m_destination = nullptr;
  m_inputLimit = 0xFFFFFFFFu;
  *m_stream = z_stream{};
  // The CRC and the output limit are left as they were, so they carry over from one run to the
  // next.
  m_flags = flags;
}

// Compress leaves output in the buffer and inside zlib, so a compressed stream is complete only
// after this call. It writes to the destination of the last Compress, which must still exist. A
// run without any transfer returns 0.
std::int32_t CZlibCodec::EndCompression() {
  std::uint64_t count = 0;
  if (m_state == STATE_COMPRESSING) {
    if (m_zlibReady && m_ok) {
      for (;;) {
        // Emptying the buffer before each call gives deflate room; it must be called again until
        // it reports the stream's end.
        FlushOutput();
        const int result = deflate(m_stream, Z_FINISH);
        if (result == Z_STREAM_END) break;
        if (result < 0) {
          m_ok = false;
          break;
        }
      }
      FlushOutput();
    }
    count = m_stream->total_in;
  } else if (m_state == STATE_DECOMPRESSING) {
    count = m_stream->total_out;
  }
  ReleaseRun();
  if (!m_ok) return -1;
  // Capped so that a large count cannot turn negative and look like a failure.
  return static_cast<std::int32_t>(std::min<std::uint64_t>(count, 0x7FFFFFFF));
}

void CZlibCodec::ReleaseRun() {
  if (m_zlibReady) {
    // The state picks the matching zlib end call, so it may become idle only after this.
    if (IsCompressing())
      deflateEnd(m_stream);
    else
      inflateEnd(m_stream);
    m_zlibReady = false;
  }
  delete[] m_inBuffer;
  delete[] m_outBuffer;
  m_inBuffer = nullptr;
  m_outBuffer = nullptr;
  m_stream->next_in = nullptr;
  m_stream->avail_in = 0;
  m_stream->next_out = nullptr;
  m_stream->avail_out = 0;
  m_state = STATE_IDLE;
}

void CZlibCodec::AllocateInput() {
  if (!m_inBuffer) m_inBuffer = new std::uint8_t[m_inBufferSize];
}

void CZlibCodec::AllocateOutput() {
  // An existing buffer is left alone, as resetting it would lose output not yet flushed.
  if (m_outBuffer) return;
  m_outBuffer = new std::uint8_t[m_outBufferSize];
  ResetOutput();
}

void CZlibCodec::ResetOutput() {
  m_stream->next_out = m_outBuffer;
  m_stream->avail_out = m_outBuffer ? m_outBufferSize : 0;
}

void CZlibCodec::SetupCompression() {
  m_state = STATE_COMPRESSING;
  // Flags of 0x0106 give level 6 and strategy 1.
  const int level = static_cast<int>(m_flags & ZCODEC_LEVEL_MASK);
  const int strategy = static_cast<int>((m_flags & ZCODEC_STRATEGY_MASK) >> 8);
  const int result = deflateInit2(m_stream, level, Z_DEFLATED, 15, m_memoryLevel, strategy);
  m_ok = result >= 0;
  m_zlibReady = m_ok;
  AllocateOutput();
}

// A gzip header is skipped by hand and the rest inflated as raw deflate data, which the negative
// window size selects; otherwise zlib reads its own header. The skipped bytes come straight from
// the source, so they count neither against the input limit nor in the CRC.
void CZlibCodec::SetupDecompression() {
  m_state = STATE_DECOMPRESSING;
  if (m_flags & ZCODEC_GZIP_HEADER) {
    if (m_ok) SkipGzipHeader();
    if (m_ok) {
      m_ok = inflateInit2(m_stream, -15) == Z_OK;
      m_zlibReady = m_ok;
    }
  } else {
    m_ok = inflateInit(m_stream) >= 0;
    m_zlibReady = m_ok;
  }
  AllocateInput();
}

void CZlibCodec::SkipGzipHeader() {
  CBinaryStream& source = *m_source;
  std::uint8_t head[4] = {};
  source.Read(head, sizeof head);
  const std::uint8_t flag = head[3];
  if (head[0] != 0x1F || head[1] != 0x8B || head[2] != Z_DEFLATED || (flag & 0xE0) != 0) m_ok = false;
  // Modification time, extra flags and system byte, none of which is needed.
  SkipBytes(source, 6);
  if (flag & 0x04) {
    // Read bytewise: the field is little-endian whatever the stream's order.
    std::uint8_t length[2] = {};
    source.Read(length, sizeof length);
    // Length bytes 0x05 and 0x01 skip 0x0105, or 261, bytes. The optional fields have to be passed
    // in the order they are stored, not in the order of their flag bits.
    SkipBytes(source, length[0] | (length[1] << 8));
  }
  if (flag & 0x08) SkipZeroTerminated(source);
  if (flag & 0x10) SkipZeroTerminated(source);
  if (flag & 0x02) SkipBytes(source, 2);
}

// Set-up leaves the idle state even when zlib refuses, so a failed run is not set up a second time
// and later transfers get false too. Changing direction within a run fails it.
bool CZlibCodec::BeginTransfer(bool compressing) {
  if (m_state == STATE_IDLE) {
    if (compressing)
      SetupCompression();
    else
      SetupDecompression();
  } else if (IsCompressing() != compressing) {
    m_ok = false;
  }
  return m_ok;
}

void CZlibCodec::ReadInput() {
  const std::uint32_t want = std::min(m_inputLimit, m_inBufferSize);
  const std::uint32_t got = m_source->Read(m_inBuffer, want);
  // Only the bytes delivered count: a short source must leave the run
  // short of input, not look like a limit reached on purpose.
  m_inputLimit -= got;
  // Together with FlushOutput this makes the CRC cover the compressed bytes in both directions,
  // never the plain data.
  if (m_flags & ZCODEC_KEEP_CRC) m_crc = UpdateCrc(m_crc, m_inBuffer, got);
  m_stream->next_in = m_inBuffer;
  m_stream->avail_in = got;
}

void CZlibCodec::FlushOutput() {
  // A position equal to the buffer's end is a full buffer and must pass, hence the strict
  // comparison.
  if (!m_outBuffer || m_stream->next_out < m_outBuffer || m_stream->next_out > m_outBuffer + m_outBufferSize)
    return;
  const auto held = static_cast<std::uint32_t>(m_stream->next_out - m_outBuffer);
  if (held > 0 && m_destination) {
    if (IsCompressing() && (m_flags & ZCODEC_KEEP_CRC)) m_crc = UpdateCrc(m_crc, m_outBuffer, held);
    m_destination->Write(m_outBuffer, held);
  }
  ResetOutput();
}

// Reads until the source delivers nothing; the input limit applies to inflating only. The result
// counts input taken, not output written.
std::int32_t CZlibCodec::Compress(CBinaryStream& source, CBinaryStream& destination) {
  m_source = &source;
  m_destination = &destination;
  if (!BeginTransfer(true)) return -1;
  AllocateInput();
  std::uint64_t consumed = 0;
  for (;;) {
    const std::uint32_t got = source.Read(m_inBuffer, m_inBufferSize);
    if (got == 0) break;
    m_stream->next_in = m_inBuffer;
    m_stream->avail_in = got;
    // All input must be used up before the buffer is refilled, or the rest would be overwritten.
    while (m_stream->avail_in > 0) {
      if (m_stream->avail_out == 0) FlushOutput();
      if (deflate(m_stream, Z_NO_FLUSH) < 0) {
        m_ok = false;
        return -1;
      }
    }
    consumed += got;
  }
  return static_cast<std::int32_t>(std::min<std::uint64_t>(consumed, 0x7FFFFFFF));
}

std::int32_t CZlibCodec::Compress(CBinaryStream& destination, const void* data, std::uint32_t length) {
  m_destination = &destination;
  if (!BeginTransfer(true)) return -1;
  if (!data) length = 0;
  m_stream->next_in = static_cast<Bytef*>(const_cast<void*>(data));
  m_stream->avail_in = length;
  while (m_stream->avail_in > 0) {
    if (m_stream->avail_out == 0) FlushOutput();
    if (deflate(m_stream, Z_NO_FLUSH) < 0) {
      m_ok = false;
      return -1;
    }
  }
  // zlib read the caller's memory directly, so no pointer to it may remain after the return.
  m_stream->next_in = nullptr;
  return static_cast<std::int32_t>(length);
}

std::int32_t CZlibCodec::Decompress(CBinaryStream& source, CBinaryStream& destination) {
  if (m_endOfData) return 0;
  m_source = &source;
  m_destination = &destination;
  if (!BeginTransfer(false)) return -1;
  AllocateOutput();
  // zlib counts over the whole run; the difference is this call's share.
  const std::uint64_t before = m_stream->total_out;
  for (;;) {
    if (m_stream->avail_out == 0) FlushOutput();
    if (m_stream->avail_in == 0) {
      // A limit used up is a pause, not a failure: after a new SetInputLimit the next call goes
      // on. A source that runs dry earlier makes inflate report no progress, which fails the run.
      if (m_inputLimit == 0) break;
      ReadInput();
    }
    const int result = inflate(m_stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      m_endOfData = true;
      break;
    }
    // Anything but progress ends the run; a wanted preset dictionary would
    // otherwise be asked for again and again.
    if (result != Z_OK || m_stream->total_out > m_outputLimit) {
      m_ok = false;
      break;
    }
  }
  // Bytes produced before a failure still reach the destination, although the call returns -1.
  FlushOutput();
  if (!m_ok) return -1;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(m_stream->total_out - before, 0x7FFFFFFF));
}

std::int32_t CZlibCodec::Decompress(CBinaryStream& source, void* buffer, std::uint32_t length) {
  return InflateInto(source, buffer, length, false);
}

std::int32_t CZlibCodec::DecompressAvailable(CBinaryStream& source, void* buffer, std::uint32_t length) {
  return InflateInto(source, buffer, length, true);
}

// Inflates straight into the caller's buffer, without the output buffer between. It stops when the
// buffer is full, the data end or input runs out, and the next call continues from there.
std::int32_t CZlibCodec::InflateInto(CBinaryStream& source, void* buffer, std::uint32_t length,
                                     bool availableOnly) {
  if (m_endOfData) return 0;
  m_source = &source;
  if (!BeginTransfer(false)) return -1;
  if (!buffer) length = 0;
  m_stream->next_out = static_cast<Bytef*>(buffer);
  m_stream->avail_out = length;
  while (m_stream->avail_out > 0) {
    if (m_stream->avail_in == 0) {
      if (m_inputLimit == 0) break;
      if (availableOnly) {
        const std::uint32_t want = std::min(m_inputLimit, m_inBufferSize);
        const std::uint32_t position = source.Tell();
        const std::uint32_t end = source.Seek(STREAM_SEEK_END_POS);
        source.Seek(position);
        // With a limit of 1000, position 200 and end 900, only 700 bytes are there, so the call
        // stops without failing the run and can be repeated. A last piece shorter than the input
        // buffer is taken only when the input limit gives its length.
        if (end < position || end - position < want) {
          source.SetError(STG_E_PENDING);
          break;
        }
      }
      ReadInput();
    }
    const int result = inflate(m_stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      m_endOfData = true;
      break;
    }
    // No progress only ends this call with a short count, unlike in the stream version.
    if (result == Z_BUF_ERROR) break;
    if (result != Z_OK) {
      m_ok = false;
      break;
    }
  }
  // Must be worked out before ResetOutput overwrites avail_out; that call also takes zlib's
  // pointer off the caller's buffer.
  const std::uint32_t produced = length - m_stream->avail_out;
  ResetOutput();
  if (!m_ok) return -1;
  return static_cast<std::int32_t>(std::min<std::uint32_t>(produced, 0x7FFFFFFF));
}

// With a limit of 1000 fully read and 24 bytes not yet inflated, this gives 24. Ask before
// EndCompression, which clears the buffered part.
std::uint32_t CZlibCodec::GetPendingInput() const {
  return m_inputLimit + m_stream->avail_in;
}

std::uint32_t CZlibCodec::UpdateCrc(std::uint32_t crc, const void* data, std::uint32_t length) {
  return Crc32Update(crc, data, length);
}

std::uint32_t CZlibCodec::UpdateCrc(std::uint32_t crc, std::uint32_t value) {
  // Split by shifts so the result does not depend on the machine's byte order: 0x01020304 is taken
  // as 1, 2, 3, 4.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  return Crc32Update(crc, bytes, sizeof bytes);
}
