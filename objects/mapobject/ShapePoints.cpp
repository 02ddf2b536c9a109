// The value types a map object carries: shape points with their archive
// form, the hyperlink value, and the handle points derived from the size.
#include <bit>
#include <vector>

#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/Exceptions.h"

namespace {
constexpr UINT kRecordSize = sizeof(CShapePoint);

void StoreRecord(BYTE* out, const CShapePoint& point) {
  // Files hold little-endian records with no padding, whatever the host.
  auto put = [&out](const void* value, int size) {
    const BYTE* bytes = static_cast<const BYTE*>(value);
    for (int i = 0; i < size; ++i) {
      if constexpr (std::endian::native == std::endian::little)
        *out++ = bytes[i];
      else
        *out++ = bytes[size - 1 - i];
    }
  };
  put(&point.X, 8);
  put(&point.Y, 8);
  put(&point.InUse, 4);
  put(&point.GuideMark, 4);
}

CShapePoint LoadRecord(const BYTE* in) {
  CShapePoint point;
  auto get = [&in](void* value, int size) {
    BYTE* bytes = static_cast<BYTE*>(value);
    for (int i = 0; i < size; ++i) {
      if constexpr (std::endian::native == std::endian::little)
        bytes[i] = *in++;
      else
        bytes[size - 1 - i] = *in++;
    }
  };
  get(&point.X, 8);
  get(&point.Y, 8);
  get(&point.InUse, 4);
  get(&point.GuideMark, 4);
  return point;
}
}  // namespace

void CShapePointArray::SetSize(int count, int growBy) {
  if (count < 0) AfxThrowInvalidIndex("CShapePointArray::SetSize");
  if (growBy != -1) m_GrowBy = growBy;
  m_Points.resize(static_cast<std::size_t>(count));
}

int CShapePointArray::Add(const CShapePoint& point) {
  m_Points.push_back(point);
  return GetSize() - 1;
}

CShapePoint& CShapePointArray::ElementAt(int index) {
  if (index < 0 || index >= GetSize()) AfxThrowInvalidIndex("CShapePointArray::ElementAt");
  return m_Points[static_cast<std::size_t>(index)];
}

CShapePoint CShapePointArray::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) AfxThrowInvalidIndex("CShapePointArray::GetAt");
  return m_Points[static_cast<std::size_t>(index)];
}

void CShapePointArray::Serialize(CArchive& ar) {
  BYTE record[kRecordSize];
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(m_Points.size()));
    for (const CShapePoint& point : m_Points) {
      StoreRecord(record, point);
      ar.Write(record, kRecordSize);
    }
    return;
  }
  // The checked count throws before anything is allocated when the data
  // left cannot hold the records.
  const DWORD_PTR count = ar.ReadCountChecked(kRecordSize);
  std::vector<CShapePoint> points;
  points.reserve(static_cast<std::size_t>(count));
  for (DWORD_PTR i = 0; i < count; ++i) {
    if (ar.Read(record, kRecordSize) != kRecordSize) AfxThrowArchiveException(CArchiveException::endOfFile);
    points.push_back(LoadRecord(record));
  }
  m_Points = std::move(points);
}

int CHyperlink::Copy(const CHyperlink& other) {
  m_Kind = other.m_Kind;
  m_Target = other.m_Target;
  m_TargetData.Reset(m_Target);
  m_PageId = other.m_PageId;
  m_LinkFlag = other.m_LinkFlag;
  m_OpenAtPage = other.m_OpenAtPage;
  m_PageName = other.m_PageName;
  return 1;
}

void CHyperlink::SetTarget(const CString& target) {
  m_Target = target;
  m_TargetData.Reset(target);
}

void CMapObject::UpdateHandlePoints() {
  if (m_ShapePoints.GetSize() < 8) return;
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  const CDoublePoint corners[8] = {{0, 0}, {0, h / 2}, {0, h}, {w / 2, h}, {w, h}, {w, h / 2}, {w, 0}, {w / 2, 0}};
  for (int i = 0; i < 8; ++i) {
    CShapePoint& point = m_ShapePoints.ElementAt(i);
    point.X = corners[i].x;
    point.Y = corners[i].y;
  }
}

void CMapObject::SetHandlePointsInUse(int inUse) {
  for (int i = 0; i < 8 && i < m_ShapePoints.GetSize(); ++i) m_ShapePoints.ElementAt(i).InUse = inUse;
}
