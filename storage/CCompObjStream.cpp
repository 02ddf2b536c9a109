// CCompObjStream: reading and writing the "\1CompObj" layout.
#include "storage/CCompObjStream.h"

#include <vector>

const char CCompObjStream::kStreamName[] = "\x01" "CompObj";

namespace {
constexpr std::uint16_t kByteOrderMark = 0xFFFE;
constexpr std::uint32_t kVersion = 0x00000A03;
constexpr std::uint32_t kClassIdMarker = 0xFFFFFFFFu;
constexpr std::uint32_t kMarkerOffset = 8;
}  // namespace

CCompObjStream::CCompObjStream(CStorageInterface& storage, bool write)
    : CStorageStreamAdapter(storage, kStreamName, write) {}

bool CCompObjStream::Load() {
  m_classId = CClassId();
  m_format = 0;
  m_userType.Empty();
  if (GetError() != STG_OK) return false;
  Seek(kMarkerOffset);
  std::uint32_t marker = 0;
  ReadUInt32(marker);
  if (marker == kClassIdMarker && !IsEof()) {
    CClassId id;
    id.Read(*this);
    std::uint32_t length = 0;
    ReadUInt32(length);
    // The length comes from the file: a short stream or an absurd length
    // fails cleanly instead of reading past the data.
    if (IsEof() || length > kMaxUserTypeLength) {
      SetError(STG_E_GENERAL);
      return false;
    }
    std::vector<char> text(length);
    if (length != 0 && Read(text.data(), length) != length) {
      SetError(STG_E_GENERAL);
      return false;
    }
    while (!text.empty() && text.back() == '\0') text.pop_back();
    m_classId = id;
    m_userType = CString(text.data(), static_cast<int>(text.size()));
  }
  return GetError() == STG_OK;
}

bool CCompObjStream::Store() {
  if (GetError() != STG_OK) return false;
  Seek(0);
  WriteUInt16(1).WriteUInt16(kByteOrderMark).WriteUInt32(kVersion).WriteUInt32(kClassIdMarker);
  m_classId.Write(*this);
  const std::uint32_t length = static_cast<std::uint32_t>(m_userType.GetLength());
  WriteUInt32(length + 1);
  Write(m_userType.c_str(), length);
  WriteUChar(0);
  WriteUInt32(0);
  // A shorter user type than before leaves nothing of the old one behind.
  SetStreamSize(Tell());
  Commit();
  return GetError() == STG_OK;
}
