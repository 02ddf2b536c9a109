// CLockBytes: positional reads and writes over a binary stream.
#include "storage/CLockBytes.h"

#include "storage/CBinaryStream.h"

// Gives access by position to a stream that has only one current position, by seeking before each
// transfer. Results come from the stream's error code, and calls without a stream return
// LOCKBYTES_NO_STREAM. CGrowingLockBytes adds a limit for data still arriving: Append raises the
// available count, and until the data is complete, ReadAt and WriteAt stop at that count. The
// stream is deleted at the end only when it is owned.
CLockBytes::CLockBytes(CBinaryStream* stream, bool ownsStream) : m_stream(stream), m_ownsStream(ownsStream) {}

CLockBytes::~CLockBytes() {
  if (m_ownsStream) delete m_stream;
}

// The address of this function serves as the identifier of the type.
const void* CLockBytes::RuntimeType() { return reinterpret_cast<const void*>(&CLockBytes::RuntimeType); }

StorageError CLockBytes::ReadAt(std::uint32_t position, void* buffer, std::uint32_t count, std::uint32_t* countDone) {
  if (m_stream == nullptr) return LOCKBYTES_NO_STREAM;
  // The seek moves the stream's shared position and nothing puts it back, so other users of the
  // stream must seek again.
  m_stream->Seek(position);
  const std::uint32_t done = m_stream->Read(buffer, count);
  if (countDone != nullptr) *countDone = done;
  return m_stream->GetError();
}

StorageError CLockBytes::WriteAt(std::uint32_t position, const void* buffer, std::uint32_t count,
                                 std::uint32_t* countDone) {
  if (m_stream == nullptr) return LOCKBYTES_NO_STREAM;
  m_stream->Seek(position);
  const std::uint32_t done = m_stream->Write(buffer, count);
  if (countDone != nullptr) *countDone = done;
  return m_stream->GetError();
}

StorageError CLockBytes::Flush() {
  if (m_stream == nullptr) return LOCKBYTES_NO_STREAM;
  m_stream->Flush();
  return m_stream->GetError();
}

StorageError CLockBytes::SetSize(std::uint32_t size) {
  if (m_stream == nullptr) return LOCKBYTES_NO_STREAM;
  m_stream->SetStreamSize(size);
  return m_stream->GetError();
}

// Region locks are not offered; both calls return the no-stream code even with a stream attached.
StorageError CLockBytes::LockRegion(std::uint32_t, std::uint32_t, std::uint32_t) { return LOCKBYTES_NO_STREAM; }

StorageError CLockBytes::UnlockRegion(std::uint32_t, std::uint32_t, std::uint32_t) { return LOCKBYTES_NO_STREAM; }

StorageError CLockBytes::Stat(CLockBytesStat* info, std::uint32_t) {
  if (m_stream == nullptr) return LOCKBYTES_NO_STREAM;
  if (info == nullptr) return STG_OK;
  // The size is found by seeking to the end, so the old position is saved and restored.
  const std::uint32_t position = m_stream->Tell();
  info->size = m_stream->Seek(STREAM_SEEK_END_POS);
  m_stream->Seek(position);
  return STG_OK;
}

std::uint32_t CGrowingLockBytes::CutCount(std::uint32_t position, std::uint32_t count) const {
  if (m_complete) return count;
  if (position >= m_available) return 0;
  // Comparing with the remainder avoids overflow in position + count. With 100 available, 20 bytes
  // at 90 are cut to 10.
  return count < m_available - position ? count : m_available - position;
}

StorageError CGrowingLockBytes::ReadAt(std::uint32_t position, void* buffer, std::uint32_t count,
                                       std::uint32_t* countDone) {
  const std::uint32_t cut = CutCount(position, count);
  const StorageError result = CLockBytes::ReadAt(position, buffer, cut, countDone);
  // A cut request that otherwise succeeded reports pending, while countDone holds what was
  // transferred; real stream errors take precedence.
  if (result == STG_OK && count != 0 && cut < count) return STG_E_PENDING;
  return result;
}

StorageError CGrowingLockBytes::WriteAt(std::uint32_t position, const void* buffer, std::uint32_t count,
                                        std::uint32_t* countDone) {
  const std::uint32_t cut = CutCount(position, count);
  const StorageError result = CLockBytes::WriteAt(position, buffer, cut, countDone);
  if (result == STG_OK && count != 0 && cut < count) return STG_E_PENDING;
  return result;
}

StorageError CGrowingLockBytes::Append(const void* buffer, std::uint32_t count, std::uint32_t* countDone) {
  std::uint32_t done = 0;
  // The new bytes lie past the available count, so they go in directly.
  const StorageError result = CLockBytes::WriteAt(m_available, buffer, count, &done);
  // The count moves only on success: 50 bytes appended at 100 make 150. After an error the next
  // Append starts at the same position again.
  if (result == STG_OK) m_available += done;
  if (countDone != nullptr) *countDone = done;
  return result;
}

std::uint32_t CGrowingLockBytes::SetAvailable(std::uint32_t available) {
  // 0xFFFFFFFF leaves the count alone, so that call only asks for it.
  if (available != 0xFFFFFFFFu) m_available = available;
  return m_available;
}
