// COleInfoStream: reading and writing the 20-byte "\1Ole" layout.
#include "storage/COleInfoStream.h"

// Loads and stores one flags word at the start of a five-word record; the version read is not
// checked, and Store writes zeros after the flags.
const char COleInfoStream::kStreamName[] = "\x01" "Ole";

namespace {
constexpr std::uint32_t kVersion = 0x02000001;
}  // namespace

COleInfoStream::COleInfoStream(CStorageInterface& storage, bool write)
    : CStorageStreamAdapter(storage, kStreamName, write) {}

bool COleInfoStream::Load() {
  m_flags = 0;
  if (GetError() != STG_OK) return false;
  Seek(0);
  std::uint32_t version = 0;
  std::uint32_t flags = 0;
  ReadUInt32(version).ReadUInt32(flags);
  // m_flags was zeroed on entry and is set only past this test, so a truncated stream leaves 0.
  if (IsEof()) {
    SetError(STG_E_GENERAL);
    return false;
  }
  m_flags = flags;
  return GetError() == STG_OK;
}

bool COleInfoStream::Store() {
  if (GetError() != STG_OK) return false;
  Seek(0);
  WriteUInt32(kVersion).WriteUInt32(m_flags).WriteUInt32(0).WriteUInt32(0).WriteUInt32(0);
  Commit();
  return GetError() == STG_OK;
}
