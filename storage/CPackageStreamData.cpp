// CPackageStreamData: a package stream's shared state, a binary stream over its private working copy.
#include "storage/CPackageStreamData.h"

#include "storage/CFileStream.h"
#include "storage/CMemoryStream.h"
#include "storage/CPackageStream.h"
#include "storage/CTemporaryFile.h"

namespace {
constexpr std::uint8_t kWorkingCopyFlag = 1;
}  // namespace

CPackageStreamData::CPackageStreamData(const CString& url, StorageMode mode, CPackageStream* owner, bool direct)
    : m_owner(owner),
      m_url(url),
      // An element URL is built from names the caller chose; opening it as a
      // file would let them pick any file the process can read.
      m_source(std::make_unique<CMemoryStream>(nullptr, 0u, STG_READ)),
      m_mode(mode),
      m_direct(direct) {
  m_source->SetError(STG_E_NOT_FOUND);
  m_working = m_source.get();
  if ((mode & STG_WRITE) != 0 && !MakeWorkingCopy(mode)) {
    // Without a private copy the stream still reads its (empty) source.
    SetOwnerError(STG_E_CANT_CREATE);
    SetOwnerError(STG_E_GENERAL);
  }
  m_working->Seek(0);
  m_source->Seek(0);
  SetOwnerError(m_source->GetError());
}

CPackageStreamData::~CPackageStreamData() {
  // The buffer is written out while its device still exists.
  SetBufferSize(0);
  m_working = nullptr;
  m_tempFile.reset();
  m_source.reset();
}

void CPackageStreamData::SetOwnerError(StorageError code) {
  if (m_owner != nullptr && code != STG_OK) m_owner->SetError(code);
}

bool CPackageStreamData::MakeWorkingCopy(StorageMode mode) {
  auto file = std::make_unique<CTemporaryFile>();
  if (!file->IsValid()) return false;
  file->SetFlag(kWorkingCopyFlag);
  CBinaryStream* working = file->GetStream(mode);
  if (working->GetError() != STG_OK) return false;
  // The absent source leaves nothing to copy; only its error goes.
  if (m_source->GetError() == STG_E_NOT_FOUND) m_source->ClearError();
  if (m_working != m_source.get()) SetBufferSize(0);
  m_tempFile = std::move(file);
  m_working = working;
  return true;
}

void CPackageStreamData::ReopenForWriting(StorageMode mode) {
  if (!MakeWorkingCopy(mode)) {
    SetOwnerError(STG_E_CANT_CREATE);
    return;
  }
  m_working->Seek(0);
  m_mode = mode;
}

void CPackageStreamData::ResetError() {
  CBinaryStream::ResetError();
  if (m_owner != nullptr) m_owner->ResetError();
}

std::uint32_t CPackageStreamData::GetSize() {
  const std::uint32_t position = m_working->Tell();
  m_working->Seek(STREAM_SEEK_END_POS);
  const std::uint32_t size = m_working->Tell();
  m_working->Seek(position);
  return size;
}

bool CPackageStreamData::Revert() {
  if (m_committed) return false;
  if (m_modified && m_working != m_source.get()) {
    // Back to the source's bytes, and the source is always empty: cutting
    // the copy, rather than writing over its start, drops every byte.
    m_working->SetStreamSize(0);
    m_working->Seek(0);
    m_source->Seek(0);
    m_modified = false;
  }
  m_name = m_savedName;
  m_currentText = m_savedText;
  return m_working->GetError() == STG_OK;
}

std::uint32_t CPackageStreamData::ReadDevice(void* buffer, std::uint32_t count) {
  return m_working->Read(buffer, count);
}

std::uint32_t CPackageStreamData::WriteDevice(const void* buffer, std::uint32_t count) {
  m_modified = true;
  return m_working->Write(buffer, count);
}

std::uint32_t CPackageStreamData::SeekDevice(std::uint32_t position) { return m_working->Seek(position); }

void CPackageStreamData::FlushDevice() { m_working->Flush(); }

void CPackageStreamData::SetDeviceSize(std::uint32_t size) {
  m_modified = true;
  m_working->SetStreamSize(size);
}
