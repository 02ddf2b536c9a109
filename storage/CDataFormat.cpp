// CDataFormat: what exchanged data are: their clipboard format,
// target device, aspect and the transfer media they may travel in.
#include "storage/CDataFormat.h"

// Gives each format its own clone of the target device, made on copying or assignment and deleted
// with the format, and compares formats either exactly or by whether one satisfies another's
// request.
CDataFormat::CDataFormat(const CDataFormat& other)
    : m_format(other.m_format),
      m_target(other.m_target != nullptr ? other.m_target->Clone() : nullptr),
      m_aspect(other.m_aspect),
      m_media(other.m_media) {}

CDataFormat& CDataFormat::operator=(const CDataFormat& other) {
  if (this == &other) return *this;
  m_format = other.m_format;
  m_aspect = other.m_aspect;
  m_media = other.m_media;
  SetTargetDevice(other.m_target);
  return *this;
}

CDataFormat::~CDataFormat() { delete m_target; }

void CDataFormat::SetTargetDevice(const CDataTargetDevice* device) {
  // Cloning comes before the delete so that passing in the device this format already holds still
  // reads a live object.
  CDataTargetDevice* clone = device != nullptr ? device->Clone() : nullptr;
  delete m_target;
  m_target = clone;
}

bool CDataFormat::SameTarget(const CDataTargetDevice* a, const CDataTargetDevice* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->IsEqual(*b);
}

bool CDataFormat::operator==(const CDataFormat& other) const {
  return m_format == other.m_format && m_media == other.m_media && m_aspect == other.m_aspect &&
         SameTarget(m_target, other.m_target);
}

bool CDataFormat::Matches(const CDataFormat& request) const {
  if (request.m_format == 0) return true;
  // Aspect and media need only one bit in common, so media 0x3F satisfies a request for 0x04,
  // while format and device must agree exactly.
  return (m_aspect & request.m_aspect) != 0 && (m_media & request.m_media) != 0 && m_format == request.m_format &&
         SameTarget(m_target, request.m_target);
}
