// CCachingStream: a binary stream that keeps its data in memory while they
// are small and moves them into a file once they pass a threshold.
#include "storage/CCachingStream.h"

#include "storage/CFileStream.h"
#include "storage/CMemoryStream.h"
#include "storage/CTemporaryFile.h"

namespace {
constexpr std::uint32_t kGrowthStep = 64;
constexpr std::uint32_t kDefaultInitialSize = 4096;
constexpr StorageMode kFileMode = STG_READWRITE | STG_TRUNCATE;
}  // namespace

CCachingStream::CCachingStream(std::uint32_t threshold)
    : m_threshold(threshold == 0 ? DEFAULT_THRESHOLD : threshold) {
  m_memory = new CMemoryStream(m_threshold, kGrowthStep);
  m_current = m_memory;
  SetWritable(true);
}

CCachingStream::CCachingStream(const CString& fileName, std::uint32_t initialSize, std::uint32_t threshold)
    : m_fileName(fileName), m_threshold(threshold == 0 ? DEFAULT_THRESHOLD : threshold), m_keepFile(1) {
  // The default is put in before the cap, so an initial size of 0 with a threshold of 1000 gives
  // 1000, not 4096.
  if (initialSize == 0) initialSize = kDefaultInitialSize;
  if (initialSize > m_threshold) initialSize = m_threshold;
  m_memory = new CMemoryStream(initialSize, kGrowthStep);
  m_current = m_memory;
  SetWritable(true);
}

CCachingStream::~CCachingStream() {
  // After a switch both pointers name the same stream, which must be deleted once. Before it,
  // m_current is the memory stream, so m_memory needs no delete of its own.
  if (m_fileStream != m_current) delete m_fileStream;
  delete m_current;
  // The temporary file goes only after its stream has closed it.
  m_tempFile.reset();
}

CMemoryStream* CCachingStream::GetMemoryStream() const { return IsInFile() ? nullptr : m_memory; }

const void* CCachingStream::GetData() {
  Flush();
  // Tested after the flush because FlushDevice can itself move the data to the file, and m_memory
  // is null from then on.
  if (IsInFile()) return nullptr;
  return m_memory->GetBlock();
}

std::uint32_t CCachingStream::GetSize() {
  Flush();
  const std::uint32_t position = Tell();
  const std::uint32_t size = Seek(STREAM_SEEK_END_POS);
  Seek(position);
  return size;
}

void CCachingStream::SetSwitchCallback(SwitchCallback callback, void* data) {
  m_callback = callback;
  m_callbackData = data;
}

void CCachingStream::TakeError() {
  // Copies failures only, so a later success does not erase an error already recorded here.
  if (m_current->GetError() != STG_OK) SetError(m_current->GetError());
}

std::uint32_t CCachingStream::ReadDevice(void* buffer, std::uint32_t count) {
  const std::uint32_t read = m_current->Read(buffer, count);
  TakeError();
  return read;
}

std::uint32_t CCachingStream::WriteDevice(const void* buffer, std::uint32_t count) {
  // Switches before writing, so one call's bytes all go to the same stream. At threshold 20480 and
  // position 20000, 480 bytes stay in memory and 481 cause a switch. The 64-bit sum cannot wrap.
  if (!IsInFile() && std::uint64_t{m_current->Tell()} + count > m_threshold) SwitchToFile();
  const std::uint32_t written = m_current->Write(buffer, count);
  TakeError();
  return written;
}

std::uint32_t CCachingStream::SeekDevice(std::uint32_t position) { return m_current->Seek(position); }

void CCachingStream::FlushDevice() {
  m_current->Flush();
  TakeError();
  if (!IsInFile() && m_memory->GetBlockSize() > m_threshold) SwitchToFile();
}

void CCachingStream::SetDeviceSize(std::uint32_t size) {
  m_current->SetStreamSize(size);
  TakeError();
}

// The data move only once the file holds every byte of them; a file that
// cannot be made or written leaves them in memory for good.
void CCachingStream::SwitchToFile() {
  if (IsInFile() || m_switchFailed) return;
  if (m_fileStream == nullptr && m_fileName.IsEmpty() && m_callback != nullptr) {
    const SwitchCallback callback = m_callback;
    // Cleared before the call, so the callback runs at most once.
    m_callback = nullptr;
    // Makes IsInFile() true during the callback, so writes it makes to this stream do not start a
    // second switch. If the value is unchanged afterwards, no stream was handed over.
    m_fileStream = m_memory;
    callback(m_callbackData, this);
    if (m_fileStream == m_memory) m_fileStream = nullptr;
  }
  if (m_fileStream == nullptr && m_fileName.IsEmpty()) {
    m_tempFile = std::make_unique<CTemporaryFile>();
    m_fileName = m_tempFile->GetName();
  }

  // Seeking for the size and copying both move the position, so it is saved here and restored
  // whether or not the switch succeeds.
  const std::uint32_t position = m_memory->Tell();
  m_memory->Flush();
  const std::uint32_t size = m_memory->Seek(STREAM_SEEK_END_POS);
  m_memory->Seek(0);
  if (m_fileStream == nullptr && !m_fileName.IsEmpty()) m_fileStream = new CFileStream(m_fileName, kFileMode);
  bool copied = false;
  if (m_fileStream != nullptr && m_fileStream->GetError() == STG_OK) {
    const std::uint32_t written = m_fileStream->CopyFrom(*m_memory);
    m_fileStream->Flush();
    copied = written == size && m_fileStream->GetError() == STG_OK && m_memory->GetError() == STG_OK;
  }
  if (!copied) {
    // Deletes a stream supplied by the callback too, and does so before the temporary file object
    // is released.
    delete m_fileStream;
    m_fileStream = nullptr;
    m_tempFile.reset();
    if (m_keepFile == 0) m_fileName.Empty();
    // The memory stream goes back into service with its error cleared and its old position, so the
    // pending write continues as if no switch had been tried.
    m_memory->ResetError();
    m_memory->Seek(position);
    m_switchFailed = true;
    return;
  }
  delete m_memory;
  m_memory = nullptr;
  m_current = m_fileStream;
  m_current->Seek(position);
}
