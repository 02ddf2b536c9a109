// CStorageStreamAdapter: buffered typed access to a stream object, with its errors carried over.
#include "storage/CStorageStreamAdapter.h"

#include "storage/CStorageBase.h"

namespace {
// Lets the buffered binary stream work on a named stream inside a storage. The base class calls
// the device methods, which pass each request to the stream object opened in the constructor and
// owned here. When no object was obtained, they transfer nothing.
constexpr StorageMode kWriteMode = STG_SHARE_EXCLUSIVE | STG_WRITE;
constexpr StorageMode kReadMode = STG_SHARE_DENYWRITE | STG_NOCREATE | STG_READ;
constexpr std::uint16_t kBufferSize = 1024;
}  // namespace

CStorageStreamAdapter::CStorageStreamAdapter(CStorageInterface& storage, const CString& name, bool write) {
  m_stream = storage.OpenStream(name, write ? kWriteMode : kReadMode, true);
  SetError(storage.GetError());
  TakeError();
  SetWritable(true);
  SetBufferSize(kBufferSize);
}

// Emptying the buffer cannot be left to the base destructor, because by then virtual calls no
// longer reach the device methods of this class.
CStorageStreamAdapter::~CStorageStreamAdapter() {
  // The buffer goes to the device while it still exists.
  SetBufferSize(0);
  delete m_stream;
}

void CStorageStreamAdapter::TakeError() {
  // GetError clears the code as it reads it, so the error moves from the stream object to this
  // stream.
  if (m_stream != nullptr) SetError(m_stream->GetError());
}

bool CStorageStreamAdapter::Commit() {
  // Bytes still in the buffer must reach the stream object first, or the commit would leave them
  // out.
  Flush();
  return m_stream != nullptr && m_stream->Commit();
}

std::uint32_t CStorageStreamAdapter::ReadDevice(void* buffer, std::uint32_t count) {
  if (m_stream == nullptr) return 0;
  const std::uint32_t read = m_stream->Read(buffer, count);
  TakeError();
  return read;
}

std::uint32_t CStorageStreamAdapter::WriteDevice(const void* buffer, std::uint32_t count) {
  if (m_stream == nullptr) return 0;
  const std::uint32_t written = m_stream->Write(buffer, count);
  TakeError();
  return written;
}

std::uint32_t CStorageStreamAdapter::SeekDevice(std::uint32_t position) {
  return m_stream != nullptr ? m_stream->Seek(position) : 0;
}

void CStorageStreamAdapter::FlushDevice() {
  if (m_stream == nullptr) return;
  m_stream->Flush();
  TakeError();
}

void CStorageStreamAdapter::SetDeviceSize(std::uint32_t size) {
  if (m_stream == nullptr) return;
  m_stream->SetSize(size);
  TakeError();
}
