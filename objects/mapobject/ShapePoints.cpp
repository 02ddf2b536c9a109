// The value types a map object carries: shape points with their archive
// form, the hyperlink value, and the handle points derived from the size.
#include <bit>
#include <vector>

#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/Exceptions.h"

namespace {
// Keeps shape points in one of two forms: an explicit list, or a Frame that holds a size and two
// shared flags and stands for eight points worked out on demand. Reading leaves the form alone.
// Asking for a point that can be written to forces the list, and fitting a list of eight with
// equal flags to a size folds it back. Archives hold explicit records in both cases. The hyperlink
// code keeps the target and the data reset from it in step, and the map object passes its cell
// sizes on to its points.
constexpr UINT kRecordSize = sizeof(CShapePoint);

// The lambda moves out forward, so the order of the calls is the layout: X at byte 0, Y at 8,
// InUse at 16, GuideMark at 20. An InUse of 1 is stored as 01 00 00 00 on either kind of host.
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

// Must take the fields in the same order and sizes as StoreRecord, or stored points come back
// scrambled.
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

// Runs round the box from the origin, corners at even indexes and side middles at odd ones. For w
// 10 and h 4, index 3 is (5, 4), 5 is (10, 2) and 7 is (5, 0). Out-of-range indexes would also
// give the last point, so callers check the range first.
CDoublePoint CShapePointArray::FramePoint(int index, double w, double h) {
  switch (index) {
    case 0: return {0, 0};
    case 1: return {0, h / 2};
    case 2: return {0, h};
    case 3: return {w / 2, h};
    case 4: return {w, h};
    case 5: return {w, h / 2};
    case 6: return {w, 0};
    default: return {w / 2, 0};
  }
}

int CShapePointArray::GetSize() const {
  if (AsFrame() != nullptr) return FramePointCount;
  return static_cast<int>(std::get<std::vector<CShapePoint>>(m_Store).size());
}

// Turns a Frame into the eight points it stands for, in place, before handing out the list. Code
// that just reads should use GetAt, which keeps the compact form.
std::vector<CShapePoint>& CShapePointArray::Points() {
  if (const Frame* frame = AsFrame()) {
    std::vector<CShapePoint> points(FramePointCount);
    for (int i = 0; i < FramePointCount; ++i) {
      const CDoublePoint at = FramePoint(i, frame->w, frame->h);
      points[static_cast<std::size_t>(i)] = CShapePoint{at.x, at.y, frame->inUse, frame->guideMark};
    }
    // The points are built in a local list because frame points into m_Store and is gone after
    // this assignment.
    m_Store = std::move(points);
  }
  return std::get<std::vector<CShapePoint>>(m_Store);
}

// A negative count throws, and a growBy of -1 keeps the present setting. Going from a frame to 10
// expands it and appends two default points; shrinking keeps the first ones.
void CShapePointArray::SetSize(int count, int growBy) {
  if (count < 0) AfxThrowInvalidIndex("CShapePointArray::SetSize");
  if (growBy != -1) m_GrowBy = growBy;
  if (count == GetSize()) return;
  // Eight new points in use and off every guide are the frame of an empty
  // box.
  if (count == FramePointCount && GetSize() == 0) {
    m_Store = Frame{};
    return;
  }
  if (count == 0) {
    m_Store = std::vector<CShapePoint>();
    return;
  }
  Points().resize(static_cast<std::size_t>(count));
}

// Adding to a frame expands it first, so the new point gets index 8.
int CShapePointArray::Add(const CShapePoint& point) {
  Points().push_back(point);
  return GetSize() - 1;
}

// The reference points into the list, so it does not outlive a call that grows the list or folds
// it into a frame, such as SetFrame.
CShapePoint& CShapePointArray::ElementAt(int index) {
  if (index < 0 || index >= GetSize()) AfxThrowInvalidIndex("CShapePointArray::ElementAt");
  return Points()[static_cast<std::size_t>(index)];
}

// Returns by value, since a frame's points exist nowhere in memory.
CShapePoint CShapePointArray::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) AfxThrowInvalidIndex("CShapePointArray::GetAt");
  if (const Frame* frame = AsFrame()) {
    const CDoublePoint at = FramePoint(index, frame->w, frame->h);
    return CShapePoint{at.x, at.y, frame->inUse, frame->guideMark};
  }
  return std::get<std::vector<CShapePoint>>(m_Store)[static_cast<std::size_t>(index)];
}

void CShapePointArray::RemoveAll() { m_Store = std::vector<CShapePoint>(); }

// Copies whichever form the other array has; m_GrowBy stays as it was.
void CShapePointArray::CopyPointsFrom(const CShapePointArray& other) {
  if (this != &other) m_Store = other.m_Store;
}

// Moves the points and leaves their flags alone. In a list of 10, points 8 and 9 keep their place;
// a list of 3 gets the first three frame positions.
void CShapePointArray::SetFrame(double w, double h) {
  if (auto* frame = std::get_if<Frame>(&m_Store)) {
    frame->w = w;
    frame->h = h;
    return;
  }
  auto& points = std::get<std::vector<CShapePoint>>(m_Store);
  const std::size_t count = points.size() < FramePointCount ? points.size() : FramePointCount;
  for (std::size_t i = 0; i < count; ++i) {
    const CDoublePoint at = FramePoint(static_cast<int>(i), w, h);
    points[i].X = at.x;
    points[i].Y = at.y;
  }
  // Eight points whose flags are all alike again need no more than the
  // size.
  if (points.size() != FramePointCount) return;
  for (const CShapePoint& point : points)
    if (point.InUse != points[0].InUse || point.GuideMark != points[0].GuideMark) return;
  // The new Frame is complete, flags included, before the assignment destroys the list that points
  // refers to.
  m_Store = Frame{w, h, points[0].InUse, points[0].GuideMark};
}

// Unlike SetFrame, drops whatever points and flags were held.
void CShapePointArray::ResetToFrame(double w, double h) { m_Store = Frame{w, h, 1, 0}; }

// Points past the eighth keep their flag. A list stays a list here even if its flags become equal;
// the next SetFrame can fold it.
void CShapePointArray::SetFrameInUse(int inUse) {
  if (auto* frame = std::get_if<Frame>(&m_Store)) {
    frame->inUse = inUse;
    return;
  }
  auto& points = std::get<std::vector<CShapePoint>>(m_Store);
  for (std::size_t i = 0; i < FramePointCount && i < points.size(); ++i) points[i].InUse = inUse;
}

// Covers the points past the eighth as well, unlike SetFrameInUse.
void CShapePointArray::ClearGuideMarks() {
  if (auto* frame = std::get_if<Frame>(&m_Store)) {
    frame->guideMark = 0;
    return;
  }
  for (CShapePoint& point : std::get<std::vector<CShapePoint>>(m_Store)) point.GuideMark = 0;
}

bool CShapePointArray::HasGuideMarks() const {
  if (const Frame* frame = AsFrame()) return frame->guideMark != 0;
  for (const CShapePoint& point : std::get<std::vector<CShapePoint>>(m_Store))
    if (point.GuideMark != 0) return true;
  return false;
}

// A frame is written as eight full records, so the data does not show which form was held, and
// reading gives a list.
void CShapePointArray::Serialize(CArchive& ar) {
  BYTE record[kRecordSize];
  if (ar.IsStoring()) {
    const int count = GetSize();
    ar.WriteCount(static_cast<DWORD_PTR>(count));
    for (int i = 0; i < count; ++i) {
      StoreRecord(record, GetAt(i));
      ar.Write(record, kRecordSize);
    }
    return;
  }
  // The checked count throws before anything is allocated when the data
  // left cannot hold the records.
  const DWORD_PTR count = ar.ReadCountChecked(kRecordSize);
  // Records are gathered in a local list and moved in at the end, so a read that throws midway
  // leaves the old points in place.
  std::vector<CShapePoint> points;
  points.reserve(static_cast<std::size_t>(count));
  for (DWORD_PTR i = 0; i < count; ++i) {
    if (ar.Read(record, kRecordSize) != kRecordSize) AfxThrowArchiveException(CArchiveException::endOfFile);
    points.push_back(LoadRecord(record));
  }
  m_Store = std::move(points);
}

// The target data is reset from the copied text rather than taken from other, so m_Target has to
// be assigned first. The result is 1 in every case.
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

// Text and target data must change together; the page and flag fields keep their values.
void CHyperlink::SetTarget(const CString& target) {
  m_Target = target;
  m_TargetData.Reset(target);
}

// Fits the points to the current Width and Height cells. An object with fewer than eight points is
// left as it is, so an empty array does not gain a frame here.
void CMapObject::UpdateHandlePoints() {
  if (m_ShapePoints.GetSize() < CShapePointArray::FramePointCount) return;
  m_ShapePoints.SetFrame(m_Cells.Width.GetValue(), m_Cells.Height.GetValue());
}

void CMapObject::SetHandlePointsInUse(int inUse) { m_ShapePoints.SetFrameInUse(inUse); }
