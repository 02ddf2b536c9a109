// CBinaryStream: buffering, typed transfers, scrambling and the lock-bytes device.
#include "storage/CBinaryStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "storage/CLockBytes.h"

namespace {

// Keeps one window of a device in memory and serves raw, typed and string transfers from it. The
// window starts at m_bufferFilePos, holds m_validLength bytes and has its cursor at m_posInBuffer.
// Typed and string calls build on Read and Write, which turn to the virtual device functions when
// the window cannot serve them. Bytes in the window are plain; scrambling happens on the way to
// and from the device. m_dirty marks unsaved bytes, m_consistent turns false when PutBack makes
// the window differ from the device, and m_error blocks lock-bytes transfers until it is cleared.
constexpr std::uint32_t kCopyChunk = 32768;
constexpr std::uint32_t kScrambleChunk = 1024;
constexpr std::uint16_t kLockBytesBuffer = 256;

// Swapping the two halves twice gives the byte back, so writing and reading share this step.
std::uint8_t RotateNibbles(std::uint8_t x) { return static_cast<std::uint8_t>((x << 4) | (x >> 4)); }

void Reverse(void* value, std::uint32_t width) {
  auto* bytes = static_cast<std::uint8_t*>(value);
  std::reverse(bytes, bytes + width);
}

}  // namespace

// Folds the key into one byte by XOR. Above version 3450 the mask also rotates left after each
// byte, which makes key order count: bytes 41 42 hex give 82, then C0, then 81, while the older
// form gives 03 in either order.
std::uint8_t DeriveScrambleMask(const void* key, std::uint16_t length, std::int32_t version) {
  if (length == 0) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(key);
  std::uint8_t mask = 0;
  for (std::uint16_t i = 0; i < length; ++i) {
    mask ^= bytes[i];
    if (version > 3450) mask = static_cast<std::uint8_t>((mask << 1) | (mask >> 7));
  }
  // A zero mask means no scrambling, so a key that folds to zero, such as two equal bytes in the
  // older form, gets 67 instead.
  return mask == 0 ? 67 : mask;
}

CBinaryStream::CBinaryStream() = default;

CBinaryStream::CBinaryStream(CLockBytes* lockBytes) : m_lockBytes(lockBytes) {
  if (m_lockBytes != nullptr) {
    m_lockBytes->AddRef();
    if (CBinaryStream* beneath = m_lockBytes->GetStream()) SetError(beneath->GetError());
  }
  SetBufferSize(kLockBytesBuffer);
}

CBinaryStream::~CBinaryStream() {
  // Must come before the buffer and the reference go. In a base destructor virtual calls reach
  // this class's own device functions, so a derived device can no longer be flushed from here.
  if (m_lockBytes != nullptr) Flush();
  delete[] m_buffer;
  if (m_lockBytes != nullptr) m_lockBytes->DropReference();
}

void CBinaryStream::SetLockBytes(CLockBytes* lockBytes) {
  // Taking the new reference first keeps the object alive when the same lock bytes are set again.
  if (lockBytes != nullptr) lockBytes->AddRef();
  if (m_lockBytes != nullptr) m_lockBytes->DropReference();
  m_lockBytes = lockBytes;
  RefreshBuffer();
}

void CBinaryStream::ResetError() { ClearError(); }

void CBinaryStream::SetByteOrder(std::uint16_t order) {
  m_byteOrder = order;
  // Any other order value is stored but leaves swapping off.
  m_swap = order == STREAM_BIG_ENDIAN;
}

void CBinaryStream::SetScrambleKey(const CString& key) {
  m_key = key;
  const auto length = static_cast<std::uint16_t>(std::min(key.GetLength(), 0xFFFF));
  // The mask uses the version held now, and SetVersion does not derive it again, so the version
  // has to be set before the key.
  m_scrambleMask = DeriveScrambleMask(key.c_str(), length, m_version);
}

std::uint32_t CBinaryStream::DeviceWrite(const void* data, std::uint32_t count) {
  return m_scrambleMask != 0 ? ScrambleAndWrite(data, count) : WriteDevice(data, count);
}

void CBinaryStream::WriteBack() {
  // The device usually stands at the end of the window after a refill, so it must go back to the
  // window's start first.
  SeekDevice(m_bufferFilePos);
  DeviceWrite(m_buffer, m_validLength);
  m_dirty = false;
}

// Works through a separate chunk so that the caller's data and the window stay plain. 2500 bytes
// go out as 1024, 1024 and 452; the result adds up what the device took.
std::uint32_t CBinaryStream::ScrambleAndWrite(const void* data, std::uint32_t count) {
  const auto* source = static_cast<const std::uint8_t*>(data);
  auto chunk = std::make_unique<std::uint8_t[]>(kScrambleChunk);
  std::uint32_t total = 0;
  std::uint32_t done = 0;
  do {
    const std::uint32_t n = std::min(count - done, kScrambleChunk);
    for (std::uint32_t i = 0; i < n; ++i) chunk[i] = RotateNibbles(source[done + i] ^ m_scrambleMask);
    total += WriteDevice(chunk.get(), n);
    done += n;
  } while (done < count);
  return total;
}

void CBinaryStream::Unscramble(void* data, std::uint32_t count) const {
  auto* bytes = static_cast<std::uint8_t*>(data);
  // Undoes the write in reverse order: with mask 43 hex, 12 becomes 51 and is stored as 15;
  // reading turns 15 into 51 and XOR gives 12 again.
  for (std::uint32_t i = 0; i < count; ++i) bytes[i] = m_scrambleMask ^ RotateNibbles(bytes[i]);
}

std::uint32_t CBinaryStream::Read(void* buffer, std::uint32_t count) {
  if (!m_consistent) RefreshBuffer();
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::uint32_t read = 0;
  if (m_buffer == nullptr) {
    read = ReadDevice(out, count);
    if (m_scrambleMask != 0) Unscramble(out, read);
    m_bufferFilePos += read;
  } else {
    m_ioMode = IoMode::Reading;
    if (count <= Available()) {
      std::memcpy(out, m_buffer + m_posInBuffer, count);
      m_posInBuffer = static_cast<std::uint16_t>(m_posInBuffer + count);
      read = count;
    } else {
      // Unsaved bytes must reach the device before the window is reused, and before the reads
      // below fetch the same range again.
      if (m_dirty) WriteBack();
      // A request larger than the whole buffer goes straight to the caller's memory and leaves an
      // empty window just behind the bytes read.
      if (count > m_bufferSize) {
        m_ioMode = IoMode::Neutral;
        SeekDevice(m_bufferFilePos + m_posInBuffer);
        m_validLength = 0;
        read = ReadDevice(out, count);
        if (m_scrambleMask != 0) Unscramble(out, read);
        m_bufferFilePos += read + m_posInBuffer;
        m_posInBuffer = 0;
      } else {
        // Moves the window's start to the cursor and refills it, fetching the unread tail again.
        // With 256 bytes at base 0 and the cursor at 250, a read of 10 sets the base to 250 and
        // the cursor to 10, so Tell gives 260.
        m_bufferFilePos += m_posInBuffer;
        m_posInBuffer = 0;
        SeekDevice(m_bufferFilePos);
        m_validLength = static_cast<std::uint16_t>(std::min<std::uint32_t>(ReadDevice(m_buffer, m_bufferSize), m_bufferSize));
        if (m_scrambleMask != 0) Unscramble(m_buffer, m_validLength);
        read = std::min<std::uint32_t>(count, m_validLength);
        std::memcpy(out, m_buffer, read);
        m_posInBuffer = static_cast<std::uint16_t>(read);
      }
    }
  }
  m_eof = false;
  m_freeCount = Available();
  // Pending data is not the end of data, so a short read with that code leaves the bit clear.
  if (read != count && m_error != STG_E_PENDING) m_eof = true;
  // The caller got all it asked for, so a pending code raised while filling the rest of the window
  // is dropped.
  if (read == count && m_error == STG_E_PENDING) m_error = STG_OK;
  return read;
}

std::uint32_t CBinaryStream::Write(const void* buffer, std::uint32_t count) {
  if (count == 0) return 0;
  if (!m_writable) {
    SetError(STG_E_CANT_WRITE);
    return 0;
  }
  if (!m_consistent) RefreshBuffer();
  if (m_buffer == nullptr) {
    const std::uint32_t written = DeviceWrite(buffer, count);
    m_bufferFilePos += written;
    return written;
  }
  m_ioMode = IoMode::Writing;
  if (count <= static_cast<std::uint32_t>(m_bufferSize - m_posInBuffer)) {
    std::memcpy(m_buffer + m_posInBuffer, buffer, count);
    m_posInBuffer = static_cast<std::uint16_t>(m_posInBuffer + count);
    // Overwriting inside the window keeps the bytes after the cursor: with 100 valid bytes and the
    // cursor at 20, writing 10 moves the cursor to 30 and leaves 100 valid.
    m_validLength = std::max(m_validLength, m_posInBuffer);
    m_dirty = true;
  } else {
    if (m_dirty) WriteBack();
    if (count > m_bufferSize) {
      m_ioMode = IoMode::Neutral;
      m_bufferFilePos += m_posInBuffer;
      m_validLength = 0;
      m_posInBuffer = 0;
      SeekDevice(m_bufferFilePos);
      count = DeviceWrite(buffer, count);
      m_bufferFilePos += count;
    } else {
      // The old window is already saved, so a new one starts at the cursor and holds just this
      // data. The full count is returned before the device has seen it; a device error shows up at
      // a later write-back.
      std::memcpy(m_buffer, buffer, count);
      m_bufferFilePos += m_posInBuffer;
      m_posInBuffer = static_cast<std::uint16_t>(count);
      m_validLength = static_cast<std::uint16_t>(count);
      m_dirty = true;
    }
  }
  // After a write m_freeCount is the room left in the buffer, after a read it is the bytes left to
  // read; m_ioMode tells which.
  m_freeCount = static_cast<std::uint16_t>(m_bufferSize - m_posInBuffer);
  return count;
}

std::uint32_t CBinaryStream::Seek(std::uint32_t position) {
  m_ioMode = IoMode::Neutral;
  m_eof = false;
  if (m_buffer == nullptr) {
    m_bufferFilePos = SeekDevice(position);
    return m_bufferFilePos;
  }
  // The position right after the last valid byte still counts as inside, so appending needs no
  // device seek. The 64-bit sum cannot wrap near the top of the 32-bit range.
  if (position >= m_bufferFilePos && std::uint64_t{position} <= std::uint64_t{m_bufferFilePos} + m_validLength) {
    m_posInBuffer = static_cast<std::uint16_t>(position - m_bufferFilePos);
    m_freeCount = Available();
  } else {
    if (m_dirty && m_consistent) WriteBack();
    m_validLength = 0;
    m_posInBuffer = 0;
    m_freeCount = 0;
    m_bufferFilePos = SeekDevice(position);
  }
  return Tell();
}

std::uint32_t CBinaryStream::SeekRel(std::int32_t offset) {
  // Unsigned wrap-around makes negative offsets work: 10 plus -3 taken as 4294967293 gives 7.
  return Seek(Tell() + static_cast<std::uint32_t>(offset));
}

void CBinaryStream::Flush() {
  // Saves the window but keeps it and the cursor, so reading or writing can go on. A window
  // changed by PutBack is not written.
  if (m_dirty && m_consistent) {
    SeekDevice(m_bufferFilePos);
    if (m_scrambleMask != 0) {
      ScrambleAndWrite(m_buffer, m_validLength);
    } else if (WriteDevice(m_buffer, m_validLength) < m_validLength) {
      SetError(STG_E_CANT_WRITE);
    }
    m_dirty = false;
  }
  if (m_writable) FlushDevice();
}

void CBinaryStream::SetBufferSize(std::uint16_t size) {
  const std::uint32_t position = Tell();
  const bool hadBuffer = m_buffer != nullptr;
  if (m_dirty && m_consistent && m_writable) Flush();
  if (m_bufferSize != 0) {
    delete[] m_buffer;
    // Folds the cursor into the base, so Tell gives the same position once the cursor is zeroed.
    m_bufferFilePos += m_posInBuffer;
  }
  m_buffer = nullptr;
  m_validLength = 0;
  m_posInBuffer = 0;
  m_freeCount = 0;
  m_dirty = false;
  m_bufferSize = size;
  if (size > 0) m_buffer = new std::uint8_t[size];
  m_consistent = true;
  m_ioMode = IoMode::Neutral;
  // Unbuffered transfers do not seek first, so the device must stand at the logical position.
  // After a 256-byte refill at 0 with the cursor at 10, it would otherwise stand at 256.
  if (hadBuffer) SeekDevice(position);
}

// Drops unsaved bytes without writing them and sets the position to 0; neither the device nor the
// error code is touched.
void CBinaryStream::ClearBuffer() {
  m_validLength = 0;
  m_posInBuffer = 0;
  m_bufferFilePos = 0;
  m_freeCount = 0;
  m_dirty = false;
  m_consistent = true;
  m_ioMode = IoMode::Neutral;
  m_eof = false;
}

void CBinaryStream::RefreshBuffer() {
  if (m_dirty && m_consistent) WriteBack();
  SeekDevice(m_bufferFilePos);
  m_validLength = 0;
  if (m_buffer != nullptr)
    m_validLength = static_cast<std::uint16_t>(std::min<std::uint32_t>(ReadDevice(m_buffer, m_bufferSize), m_bufferSize));
  if (m_validLength != 0 && m_error == STG_E_PENDING) m_error = STG_OK;
  if (m_scrambleMask != 0) Unscramble(m_buffer, m_validLength);
  // A shorter device than before must not leave the cursor past the data.
  if (m_posInBuffer > m_validLength) m_posInBuffer = m_validLength;
  m_freeCount = std::min(m_freeCount, Available());
  m_consistent = true;
  m_dirty = false;
  m_ioMode = IoMode::Neutral;
}

void CBinaryStream::PutBack(char byte) {
  // Needs a loaded window and a position above 0, since the byte goes in front of the cursor.
  if (m_buffer == nullptr || m_validLength == 0 || (m_posInBuffer == 0 && m_bufferFilePos == 0)) {
    SetError(STG_E_GENERAL);
    return;
  }
  // Real writes are saved first, because a window marked inconsistent is no longer written back.
  // The put-back byte therefore lives in memory alone: a one-byte typed read can return it, while
  // Read and Write reload the window.
  if (m_consistent && m_dirty) WriteBack();
  m_consistent = false;
  if (m_posInBuffer > 0) {
    --m_posInBuffer;
    m_buffer[m_posInBuffer] = static_cast<std::uint8_t>(byte);
    ++m_freeCount;
  } else {
    // With the cursor at the window's start, the bytes shift up by one and the base drops by one.
    // A full window loses its last byte; one of 50 bytes at base 100 becomes 51 bytes at base 99.
    if (m_validLength == m_bufferSize) {
      std::memmove(m_buffer + 1, m_buffer, m_bufferSize - 1u);
    } else {
      std::memmove(m_buffer + 1, m_buffer, m_validLength);
      ++m_validLength;
      ++m_freeCount;
    }
    --m_bufferFilePos;
    m_buffer[0] = static_cast<std::uint8_t>(byte);
  }
  m_ioMode = IoMode::Neutral;
  m_eof = false;
}

void CBinaryStream::ResyncToPosition(std::uint32_t position) {
  ClearBuffer();
  m_bufferFilePos = position;
}

void CBinaryStream::SyncDevice() {
  Flush();
  // Places the device at the logical position, which buffering otherwise lets it run ahead of, for
  // use of the device outside this stream.
  SeekDevice(Tell());
}

bool CBinaryStream::SetStreamSize(std::uint32_t size) {
  const std::uint16_t bufferSize = m_bufferSize;
  // Removing the buffer saves its bytes before the size changes, and no window loaded under the
  // old size survives.
  SetBufferSize(0);
  SetDeviceSize(size);
  SetBufferSize(bufferSize);
  if (m_error == STG_E_GENERAL) m_error = STG_OK;
  return m_error == STG_OK;
}

void CBinaryStream::ReadTyped(void* value, std::uint32_t width, bool swap) {
  // A short read must leave the bytes it did not deliver untouched, so the
  // value is filled in place in memory order before any swap.
  std::uint8_t bytes[8];
  std::memcpy(bytes, value, width);
  // Puts the old value in device order so that a short read overlays the right bytes. Old value
  // 1122 hex is held as 22 11 and reversed to 11 22; if just AA arrives, AA 22 turns back into
  // AA22.
  if (swap) Reverse(bytes, width);
  const bool fromBuffer = width == 1 ? m_freeCount > 0 && (m_ioMode == IoMode::Reading || !m_consistent)
                                     : m_ioMode == IoMode::Reading && m_freeCount >= width;
  // m_freeCount may still hold write room: PutBack after 10 bytes written to an empty 256-byte
  // buffer leaves it at 247 with one byte readable.
  if (fromBuffer && Available() >= width) {
    std::memcpy(bytes, m_buffer + m_posInBuffer, width);
    m_posInBuffer = static_cast<std::uint16_t>(m_posInBuffer + width);
    m_freeCount = static_cast<std::uint16_t>(m_freeCount - width);
  } else {
    Read(bytes, width);
  }
  if (swap) Reverse(bytes, width);
  std::memcpy(value, bytes, width);
}

void CBinaryStream::WriteTyped(const void* value, std::uint32_t width, bool swap) {
  std::uint8_t bytes[8];
  std::memcpy(bytes, value, width);
  if (swap) Reverse(bytes, width);
  Write(bytes, width);
}

CBinaryStream& CBinaryStream::ReadUInt16(std::uint16_t& value) {
  ReadTyped(&value, 2, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::ReadInt16(std::int16_t& value) {
  ReadTyped(&value, 2, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::ReadUInt32(std::uint32_t& value) {
  ReadTyped(&value, 4, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::ReadInt32(std::int32_t& value) {
  ReadTyped(&value, 4, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::ReadUInt(unsigned int& value) {
  static_assert(sizeof(unsigned int) == 4);
  ReadTyped(&value, 4, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::ReadInt(int& value) {
  ReadTyped(&value, 4, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::ReadChar(char& value) {
  ReadTyped(&value, 1, false);
  return *this;
}
CBinaryStream& CBinaryStream::ReadSChar(signed char& value) {
  ReadTyped(&value, 1, false);
  return *this;
}
CBinaryStream& CBinaryStream::ReadUChar(unsigned char& value) {
  ReadTyped(&value, 1, false);
  return *this;
}
CBinaryStream& CBinaryStream::ReadFloat(float& value) {
  ReadTyped(&value, 4, false);
  return *this;
}
CBinaryStream& CBinaryStream::ReadDouble(double& value) {
  ReadTyped(&value, 8, false);
  return *this;
}

CBinaryStream& CBinaryStream::WriteUInt16(std::uint16_t value) {
  WriteTyped(&value, 2, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::WriteInt16(std::int16_t value) {
  WriteTyped(&value, 2, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::WriteUInt32(std::uint32_t value) {
  WriteTyped(&value, 4, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::WriteInt32(std::int32_t value) {
  WriteTyped(&value, 4, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::WriteUInt(unsigned int value) {
  WriteTyped(&value, 4, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::WriteInt(int value) {
  WriteTyped(&value, 4, m_swap);
  return *this;
}
CBinaryStream& CBinaryStream::WriteChar(char value) {
  WriteTyped(&value, 1, false);
  return *this;
}
CBinaryStream& CBinaryStream::WriteSChar(signed char value) {
  WriteTyped(&value, 1, false);
  return *this;
}
CBinaryStream& CBinaryStream::WriteUChar(unsigned char value) {
  WriteTyped(&value, 1, false);
  return *this;
}
CBinaryStream& CBinaryStream::WriteFloat(float value) {
  WriteTyped(&value, 4, false);
  return *this;
}
CBinaryStream& CBinaryStream::WriteDouble(double value) {
  WriteTyped(&value, 8, false);
  return *this;
}

CBinaryStream& CBinaryStream::ReadCountedString(CString& text) {
  std::uint16_t length = 0;
  ReadUInt16(length);
  text.Empty();
  if (length > 0) {
    char* bytes = text.GetBufferSetLength(length);
    const std::uint32_t read = Read(bytes, length);
    // Cuts the text to the bytes that arrived when the data ends early.
    text.ReleaseBuffer(static_cast<int>(read));
  }
  return *this;
}

CBinaryStream& CBinaryStream::WriteCountedString(const CString& text) {
  // Prefix and body use the same cut length, so they stay in step: 65540 bytes go out as length 4
  // and 4 bytes.
  const auto length = static_cast<std::uint16_t>(text.GetLength());
  WriteUInt16(length);
  if (length > 0) Write(text.c_str(), length);
  return *this;
}

CBinaryStream& CBinaryStream::WriteString(const char* text) {
  if (text != nullptr) Write(text, static_cast<std::uint32_t>(std::strlen(text)));
  return *this;
}

// Stops at the first zero byte in the text, unlike WriteCountedString, which goes by length.
CBinaryStream& CBinaryStream::WriteString(const CString& text) { return WriteString(text.c_str()); }

std::uint32_t CBinaryStream::CopyTo(CBinaryStream& destination) {
  auto buffer = std::make_unique<std::uint8_t[]>(kCopyChunk);
  std::uint32_t total = 0;
  std::uint32_t read;
  do {
    read = Read(buffer.get(), kCopyChunk);
    total += destination.Write(buffer.get(), read);
  } while (read == kCopyChunk);
  return total;
}

std::uint32_t CBinaryStream::CopyFrom(CBinaryStream& source) { return source.CopyTo(*this); }

std::uint32_t CBinaryStream::ReadQuad32(std::int32_t (&values)[4]) {
  for (std::int32_t& value : values) ReadInt32(value);
  return 16;
}

std::uint32_t CBinaryStream::ReadDevice(void* buffer, std::uint32_t count) {
  // A code already set stops the transfer, so a failure is not overwritten by a later success.
  if (m_error != STG_OK) return 0;
  if (m_lockBytes == nullptr) {
    SetError(STG_E_GENERAL);
    return 0;
  }
  std::uint32_t done = 0;
  m_error = m_lockBytes->ReadAt(m_devicePos, buffer, count, &done);
  m_devicePos += done;
  return done;
}

std::uint32_t CBinaryStream::WriteDevice(const void* buffer, std::uint32_t count) {
  if (m_error != STG_OK) return 0;
  if (m_lockBytes == nullptr) {
    SetError(STG_E_GENERAL);
    return 0;
  }
  std::uint32_t done = 0;
  m_error = m_lockBytes->WriteAt(m_devicePos, buffer, count, &done);
  m_devicePos += done;
  return done;
}

// Records where the next transfer starts; the device is asked just for its size, when the end is
// wanted.
std::uint32_t CBinaryStream::SeekDevice(std::uint32_t position) {
  if (m_error == STG_OK && position == STREAM_SEEK_END_POS && m_lockBytes != nullptr) {
    CLockBytesStat info;
    m_lockBytes->Stat(&info, 0);
    m_devicePos = info.size;
  } else {
    m_devicePos = position;
  }
  return m_devicePos;
}

void CBinaryStream::FlushDevice() {
  if (m_error == STG_OK && m_lockBytes != nullptr) m_error = m_lockBytes->Flush();
}

void CBinaryStream::SetDeviceSize(std::uint32_t size) {
  if (m_lockBytes == nullptr) {
    SetError(STG_E_GENERAL);
    return;
  }
  m_error = m_lockBytes->SetSize(size);
}
