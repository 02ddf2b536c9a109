// The connector's record: its shape record, the smart flag and the end
// kinds, with the end points and glue types that older native files hold.
#include "core/CArchiveStream.h"
#include "objects/connector/CConnectorObject.h"
#include "platform/base/CArchive.h"

namespace {

// Native files before this version hold the end points after the shape
// part and make every connector one-dimensional.
constexpr int EndPointsBeforeVersion = 19;
// The first version that stores the end kinds of a smart connector.
constexpr int EndKindsVersion = 27;
// The first version that stores the glue types after the smart flag.
constexpr int GlueTypesVersion = 6;

template <class Archive>
void WriteSmartPart(Archive& ar, CConnectorObject& connector) {
  ar << connector.m_Smart;
  if (connector.m_Smart == 0) return;
  for (CFixedSegment& end : connector.m_FixedSegments) ar << static_cast<BYTE>(end.mode);
}

template <class Archive>
void ReadEndKinds(Archive& ar, CConnectorObject& connector) {
  for (CFixedSegment& end : connector.m_FixedSegments) {
    BYTE kind = 0;
    ar >> kind;
    end.mode = kind;
  }
}

}  // namespace

void CConnectorObject::Serialize(CArchiveStream& ar, int version) {
  CShapeObject::Serialize(ar, version);
  if (ar.IsStoring()) {
    WriteSmartPart(ar, *this);
    return;
  }
  const bool old = version < EndPointsBeforeVersion;
  if (old) {
    LineEnds().BeginX.Serialize(ar);
    LineEnds().BeginY.Serialize(ar);
    LineEnds().EndX.Serialize(ar);
    LineEnds().EndY.Serialize(ar);
  }
  ar >> m_Smart;
  if (m_Smart != 0 && version >= EndKindsVersion) ReadEndKinds(ar, *this);
  if (old) {
    if (version >= GlueTypesVersion) {
      ar >> m_ConnectTypeBegin >> m_ConnectTypeEnd;
    } else {
      m_ConnectTypeBegin = 0;
      m_ConnectTypeEnd = 0;
    }
    m_Is2D = 0;
  }
}

int CConnectorObject::Serialize(CArchive& ar, int version) {
  if (!CShapeObject::Serialize(ar, version)) return 0;
  if (ar.IsStoring()) {
    WriteSmartPart(ar, *this);
  } else {
    ar >> m_Smart;
    if (m_Smart != 0) ReadEndKinds(ar, *this);
  }
  return 1;
}
