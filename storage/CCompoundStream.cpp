// CCompoundStream: reading, writing, copying, committing and reverting one stream element.
#include "storage/CCompoundStream.h"

#include "storage/CDirEntry.h"

STORAGE_IMPLEMENT_RUNTIME_TYPE_BASE(CCompoundStream, CStreamInterface)

CCompoundStream::CCompoundStream(std::shared_ptr<CCompoundFile> file, CDirEntry* entry, StorageMode mode)
    : m_binding(&m_mode, std::move(file), entry) {
  if (entry == nullptr) mode = static_cast<StorageMode>(mode & ~STG_READWRITE);
  if (entry != nullptr && entry->m_openCount == 1) entry->m_openMode = mode;
  m_mode = mode;
}

CCompoundStream::~CCompoundStream() {
  CDirEntry* entry = m_binding.Entry();
  // Changes held in a transacted copy are committed on the way out; when that
  // fails the file's next commit reports it instead of the data vanishing.
  if (m_autoCommit && entry != nullptr && entry->HasTransactedCopy() && !Commit()) {
    const StorageError code = GetError();
    m_binding.Io().SetError(code != STG_OK ? code : STG_E_CANT_WRITE);
  }
  if (m_binding.IsValid() && entry->m_direct && (m_mode & STG_WRITE)) entry->Commit();
}

bool CCompoundStream::CheckAccess(bool write) {
  if (m_binding.CheckAccess(write)) return true;
  SetError(STG_E_ACCESS_DENIED);
  return false;
}

bool CCompoundStream::CheckOpenMode(StorageMode mode) {
  if (CEntryBinding::CheckOpenMode(mode, nullptr)) return true;
  SetError(STG_E_ACCESS_DENIED);
  return false;
}

std::uint32_t CCompoundStream::Read(void* buffer, std::uint32_t count) {
  if (!CheckAccess(false)) return 0;
  CDirEntry* entry = m_binding.Entry();
  // Reading never grows the element, whatever another opener did to its size.
  if (m_position >= entry->GetSize()) return 0;
  entry->Seek(m_position);
  const std::uint32_t read = entry->Read(buffer, count);
  MoveError();
  m_position += read;
  return read;
}

std::uint32_t CCompoundStream::Write(const void* buffer, std::uint32_t count) {
  if (!CheckAccess(true)) return 0;
  CDirEntry* entry = m_binding.Entry();
  entry->Seek(m_position);
  const std::uint32_t written = entry->Write(buffer, count);
  MoveError();
  m_position += written;
  return written;
}

std::uint32_t CCompoundStream::Seek(std::uint32_t position) {
  if (!m_binding.IsValid()) return position;
  CDirEntry* entry = m_binding.Entry();
  const std::uint32_t size = entry->GetSize();
  if (position == STREAM_SEEK_END_POS) position = size;
  // Only a stream opened for writing may grow by seeking past its end; the
  // binding's access check lets a transacted entry be written whatever the
  // stream's mode, so a reader seeking to an offset a file names would grow
  // the element to it.
  if (position > size && ((m_mode & STG_WRITE) == 0 || !m_binding.CheckAccess(true))) position = size;
  m_position = entry->Seek(position);
  MoveError();
  return m_position;
}

void CCompoundStream::Flush() { Commit(); }

bool CCompoundStream::SetSize(std::uint32_t size) {
  if (!CheckAccess(true)) return false;
  const bool ok = m_binding.Entry()->SetSize(size);
  MoveError();
  if (m_position > size) m_position = size;
  return ok;
}

bool CCompoundStream::CopyTo(CStreamInterface& target) {
  if (!m_binding.IsValid() || !target.IsKindOfType(CCompoundStream::RuntimeType()) || Equals(target) ||
      !static_cast<CCompoundStream&>(target).m_binding.CheckAccess(true)) {
    SetError(STG_E_ACCESS_DENIED);
    return false;
  }
  auto& other = static_cast<CCompoundStream&>(target);
  CDirEntry* copy = other.m_binding.Entry();
  m_binding.Entry()->CopyTo(*copy);
  if (other.m_position > copy->GetSize()) other.m_position = copy->GetSize();
  other.MoveError();
  other.Commit();
  MoveError();
  SetError(other.GetError());
  return m_error == STG_OK;
}

bool CCompoundStream::Commit() {
  if (!m_binding.IsValid()) return false;
  if ((m_mode & STG_WRITE) == 0) {
    SetError(STG_E_ACCESS_DENIED);
    return false;
  }
  m_binding.Entry()->Commit();
  MoveError();
  return m_error == STG_OK;
}

bool CCompoundStream::Revert() {
  if (!m_binding.IsValid()) return false;
  CDirEntry* entry = m_binding.Entry();
  // A direct stream has nothing to go back to: saying it reverted would lie.
  if (entry->m_direct) {
    SetError(STG_E_NOT_SUPPORTED);
    return false;
  }
  entry->Revert();
  MoveError();
  if (m_position > entry->GetSize()) m_position = entry->GetSize();
  return m_error == STG_OK;
}

bool CCompoundStream::Equals(const CStreamInterface& other) const {
  return other.IsKindOfType(CCompoundStream::RuntimeType()) &&
         static_cast<const CCompoundStream&>(other).m_binding.Entry() == m_binding.Entry();
}
