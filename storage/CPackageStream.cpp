// CPackageStream: reads and writes go straight to the element's working copy.
#include "storage/CPackageStream.h"

#include <memory>

#include "storage/CPackageStreamData.h"

// Forwards stream calls to the working stream inside a counted data object that several stream
// objects can share. The position lives in that working stream, so a seek through one object moves
// the others too. Changes mark the shared data as modified, which Revert relies on, and the
// transfer calls then pass the working stream's error on to this object.
STORAGE_IMPLEMENT_RUNTIME_TYPE_BASE(CPackageStream, CStreamInterface)

namespace {
constexpr std::uint32_t kCopyChunk = 4096;
}  // namespace

CPackageStream::CPackageStream(const CString& url, StorageMode mode, bool direct) {
  m_data = new CPackageStreamData(url, mode, this, direct);
  m_data->AddRef();
  m_mode = m_data->GetDataMode();
}

CPackageStream::CPackageStream(CPackageStreamData* data) : m_data(data) {
  m_data->AddRef();
  // One stream object at a time works on the data, like the first open.
  if (m_data->GetOwner() == nullptr) m_data->SetOwner(this);
  m_mode = m_data->GetDataMode();
}

CPackageStream::~CPackageStream() {
  // The data's owner pointer is raw and the data may outlive this stream, so it is cleared before
  // the reference is dropped.
  if (m_data->GetOwner() == this) m_data->SetOwner(nullptr);
  m_data->DropReference();
}

CBinaryStream* CPackageStream::GetUnderlyingStream() const { return m_data->GetWorkingStream(); }

void CPackageStream::TakeWorkingError() { SetError(m_data->GetWorkingStream()->GetError()); }

std::uint32_t CPackageStream::Read(void* buffer, std::uint32_t count) {
  const std::uint32_t read = m_data->GetWorkingStream()->Read(buffer, count);
  TakeWorkingError();
  return read;
}

std::uint32_t CPackageStream::Write(const void* buffer, std::uint32_t count) {
  // The write bypasses the data's own device methods, which would set this flag; without it Revert
  // would keep the new bytes.
  m_data->SetModified();
  const std::uint32_t written = m_data->GetWorkingStream()->Write(buffer, count);
  TakeWorkingError();
  return written;
}

std::uint32_t CPackageStream::Seek(std::uint32_t position) { return m_data->GetWorkingStream()->Seek(position); }

std::uint32_t CPackageStream::Tell() const { return m_data->GetWorkingStream()->Tell(); }

void CPackageStream::Flush() {
  m_data->GetWorkingStream()->Flush();
  TakeWorkingError();
}

bool CPackageStream::SetSize(std::uint32_t size) {
  m_data->SetModified();
  const bool ok = m_data->GetWorkingStream()->SetStreamSize(size);
  TakeWorkingError();
  return ok;
}

bool CPackageStream::CopyTo(CStreamInterface& target) {
  target.SetSize(0);
  Seek(STREAM_SEEK_END_POS);
  const std::uint32_t size = Tell();
  if (target.SetSize(size) && size != 0) {
    Seek(0);
    target.Seek(0);
    auto chunk = std::make_unique<std::uint8_t[]>(kCopyChunk);
    // 10,000 bytes go as chunks of 4096, 4096 and 1808; a short read or write ends the loop.
    for (std::uint32_t left = size; left > 0;) {
      const std::uint32_t want = left < kCopyChunk ? left : kCopyChunk;
      const std::uint32_t read = Read(chunk.get(), want);
      const std::uint32_t written = target.Write(chunk.get(), read);
      if (read != want || written != read) break;
      left -= read;
    }
  }
  return true;
}

bool CPackageStream::Commit() {
  m_data->GetWorkingStream()->Flush();
  // The flag sits on the shared data, so Revert then returns false for each stream using it.
  m_data->SetCommitted();
  return true;
}

bool CPackageStream::Revert() { return m_data->Revert(); }
