// CCompObjStream: the "\1CompObj" object-information stream of a storage: class id and user type.
#pragma once

#include <cstdint>

#include "storage/CClassId.h"
#include "storage/CStorageStreamAdapter.h"

class CCompObjStream : public CStorageStreamAdapter {
public:
  static const char kStreamName[];
  // The longest user type a stored stream may claim.
  static constexpr std::uint32_t kMaxUserTypeLength = 65535;

  CCompObjStream(CStorageInterface& storage, bool write);

  // False, with class id, format and user type cleared, when the stream
  // cannot be read; a stream without the class-id marker loads empty.
  bool Load();
  bool Store();

  const CClassId& GetClassId() const { return m_classId; }
  void SetClassId(const CClassId& id) { m_classId = id; }
  const CString& GetUserType() const { return m_userType; }
  void SetUserType(const CString& userType) { m_userType = userType; }
  // The clipboard format is neither written nor read: it stays 0 on load.
  std::uint32_t GetFormat() const { return m_format; }
  void SetFormat(std::uint32_t format) { m_format = format; }

private:
  CClassId m_classId;
  CString m_userType;
  std::uint32_t m_format = 0;
};
