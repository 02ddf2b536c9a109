// SotStorageStream: device operations through a stream object or lock bytes, commit, revert and copies.
#include "storage/SotStorageStream.h"

#include <new>
#include <vector>

#include "storage/CCachingStream.h"
#include "storage/CClassFactory.h"
#include "storage/CFileStream.h"
#include "storage/CLockBytes.h"
#include "storage/CStorageBase.h"
#include "storage/StorageLibraryData.h"

namespace {

// Buffers a stream in CBinaryStream and sends its device operations to one of two targets: the
// owned stream object in m_inner or, when that is null, the lock bytes set up in the base class.
// After device work on m_inner, its error is passed on to this stream, so callers need to check
// only one place. The buffer and m_inner each have a position, so code that moves m_inner directly
// must resynchronise afterwards. Pending data has to be flushed down before m_inner commits or
// copies itself.
constexpr std::uint16_t kLockBytesBuffer = 256;
constexpr std::uint32_t kCopyChunk = 8192;

void* CreateSotStorageStream(SotObject** out) {
  auto* object = new (std::nothrow) SotStorageStream;
  if (out) *out = object;
  return object;
}

}  // namespace

SotStorageStream::SotStorageStream(const CString& name, StorageMode mode, StorageMode) {
  CBinaryStream* device = name.IsEmpty() ? static_cast<CBinaryStream*>(new CCachingStream())
                                         : static_cast<CBinaryStream*>(new CFileStream(name, mode));
  SetLockBytes(new CLockBytes(device, true));
  // Takes over the device's error, so a file that could not be opened shows on the new stream
  // itself.
  SetError(device->GetError());
  SetBufferSize(kLockBytesBuffer);
  // Only the write bit counts: STG_READ (1) & 2 gives 0 and a read-only stream, STG_READWRITE (3)
  // & 2 gives 2 and a writable one.
  SetWritable((mode & STG_WRITE) != 0);
}

SotStorageStream::SotStorageStream(CStreamInterface* inner) : m_inner(inner) {
  if (m_inner == nullptr) return;
  SetWritable((m_inner->GetMode() & STG_WRITE) != 0);
  TakeInnerError();
}

SotStorageStream::SotStorageStream() = default;

SotStorageStream::~SotStorageStream() {
  // Must come before the delete: device calls made while the buffer goes away still reach the
  // overrides of this class, and these use m_inner.
  SetBufferSize(0);
  delete m_inner;
}

CClassFactory* SotStorageStream::MakeFactory() {
  CStorageLibraryData& data = GetStorageLibraryData();
  if (!data.sotStorageStreamFactory) {
    data.sotStorageStreamFactory =
        new CClassFactory(CClassId(0x7E550010, 0x5A01, 0x4C11, 0x9B, 0x2E, 0x00, 0x1F, 0x53, 0x74, 0x6F, 0x10),
                          "SotStorageStream", CreateSotStorageStream);
    // The factory is already stored in its slot here, so a nested MakeFactory call would find it
    // instead of making a second one.
    data.sotStorageStreamFactory->AddSuperClass(SotObject::MakeFactory());
  }
  return data.sotStorageStreamFactory;
}

CClassFactory* SotStorageStream::GetFactoryRecord() const { return MakeFactory(); }

void* SotStorageStream::Cast(const CClassFactory* factory) {
  if (!factory || factory == MakeFactory()) return this;
  return SotObject::Cast(factory);
}

const void* SotStorageStream::StaticType() {
  // The object model has no identity of its own for this class: an address
  // no other class shares does.
  static const char identity = 0;
  return &identity;
}

void SotStorageStream::TakeInnerError() {
  if (m_inner != nullptr) SetError(m_inner->GetError());
}

// Both errors have to go. If m_inner kept its own, the next TakeInnerError would bring it back
// into this stream.
void SotStorageStream::ResetError() {
  CBinaryStream::ResetError();
  if (m_inner != nullptr) m_inner->ResetError();
}

std::uint32_t SotStorageStream::ReadDevice(void* buffer, std::uint32_t count) {
  if (m_inner == nullptr) return CBinaryStream::ReadDevice(buffer, count);
  const std::uint32_t read = m_inner->Read(buffer, count);
  TakeInnerError();
  return read;
}

std::uint32_t SotStorageStream::WriteDevice(const void* buffer, std::uint32_t count) {
  if (m_inner == nullptr) return CBinaryStream::WriteDevice(buffer, count);
  const std::uint32_t written = m_inner->Write(buffer, count);
  TakeInnerError();
  return written;
}

std::uint32_t SotStorageStream::SeekDevice(std::uint32_t position) {
  if (m_inner == nullptr) return CBinaryStream::SeekDevice(position);
  const std::uint32_t result = m_inner->Seek(position);
  TakeInnerError();
  return result;
}

void SotStorageStream::FlushDevice() {
  if (m_inner == nullptr) {
    CBinaryStream::FlushDevice();
    return;
  }
  m_inner->Flush();
  TakeInnerError();
}

// Keeps the position inside the stream: at position 500, a new size of 200 moves it to 200, while
// a size of 800 leaves it alone.
void SotStorageStream::SetDeviceSize(std::uint32_t size) {
  const std::uint32_t position = Tell();
  if (m_inner == nullptr) {
    CBinaryStream::SetDeviceSize(size);
  } else {
    m_inner->SetSize(size);
    TakeInnerError();
  }
  if (size < position) Seek(size);
}

// Makes the buffer follow m_inner, whose position wins over this stream's own. Without m_inner the
// stream is resynchronised to where it already stands.
void SotStorageStream::SyncPosition() {
  std::uint32_t position = Tell();
  if (m_inner != nullptr) {
    m_inner->Flush();
    position = m_inner->Tell();
    TakeInnerError();
  }
  ResyncToPosition(position);
}

// Works from the top down: the stream's buffer goes to m_inner, m_inner flushes, and only then
// commits. Without m_inner nothing is committed and the result just tells whether an error is set.
bool SotStorageStream::Commit() {
  if (m_inner == nullptr) return GetError() == STG_OK;
  Flush();
  m_inner->Flush();
  const StorageError flushError = m_inner->GetError();
  // Stops before the commit, so data that was not completely flushed does not become permanent.
  if (flushError != STG_OK) {
    SetError(flushError);
    return false;
  }
  m_inner->Commit();
  TakeInnerError();
  return GetError() == STG_OK;
}

bool SotStorageStream::Revert() {
  if (m_inner != nullptr) {
    m_inner->Revert();
    TakeInnerError();
    // Whatever the buffer held belongs to the data just dropped.
    ResyncToPosition(m_inner->Tell());
  }
  return GetError() == STG_OK;
}

// Finds the size by seeking to the end and then back, so it goes through the device but leaves the
// position as it was.
std::uint32_t SotStorageStream::GetSize() {
  const std::uint32_t position = Tell();
  const std::uint32_t size = Seek(STREAM_SEEK_END_POS);
  Seek(position);
  return size;
}

bool SotStorageStream::CopyTo(SotStorageStream& destination) {
  Flush();
  // What the destination had buffered belongs to content about to be replaced and must not be
  // written over the copy later.
  destination.ClearBuffer();
  if (m_inner != nullptr && destination.m_inner != nullptr) {
    const bool copied = m_inner->CopyTo(*destination.m_inner);
    TakeInnerError();
    // Makes the copy count as failed even when m_inner reported no error of its own.
    if (!copied) SetError(STG_E_GENERAL);
    // The copy worked on the inner objects directly, so the destination's buffer has to be told
    // where its device now stands.
    destination.ResyncToPosition(destination.m_inner->Tell());
    return GetError() == STG_OK;
  }
  const std::uint32_t position = Tell();
  // Also moves the destination to 0 if it stood further on, so the writes below start at its
  // beginning.
  destination.SetDeviceSize(0);
  std::vector<std::uint8_t> chunk(kCopyChunk);
  for (;;) {
    // Reads until nothing more comes: 20000 bytes arrive as 8192, 8192 and 3616, then a read of 0
    // ends the loop.
    const std::uint32_t read = Read(chunk.data(), kCopyChunk);
    if (read == 0) break;
    if (destination.Write(chunk.data(), read) < read) {
      SetError(STG_E_GENERAL);
      break;
    }
  }
  destination.Seek(position);
  Seek(position);
  return GetError() == STG_OK;
}
