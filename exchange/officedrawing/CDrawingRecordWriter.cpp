// The office-drawing record writer, its markers, its drawing group and the
// connector solver.
#include "exchange/officedrawing/CDrawingRecordWriter.h"

#include <algorithm>
#include <limits>

#include "exchange/officedrawing/CShapePropertyTable.h"
#include "storage/CBinaryStream.h"
#include "storage/CMemoryStream.h"

namespace {

// Stream bytes are moved in pieces of this size.
constexpr std::uint32_t kMoveChunk = 0x40000;
// StartDrawing rounds ids with a mask built from this value, so it has to stay a power of two.
constexpr std::uint32_t kIdsPerCluster = 1024;
// Where EndContainer returns to, kept while the drawing's clusters go in.
constexpr std::uint32_t kMarkerContainerEnd = 0x00070000;

// Writes the 8 bytes that start a record. The version fills the low 4 bits of the first word and
// the instance the upper 12, and the length counts just what follows the header. Version 0xF marks
// a container, which the record walks in this code rely on.
void WriteHeaderTo(CBinaryStream& stream, std::uint32_t length, std::uint16_t type, std::uint16_t version,
                   std::uint16_t instance) {
  stream.WriteUInt16(static_cast<std::uint16_t>(instance << 4 | (version & 0xF)));
  stream.WriteUInt16(type);
  stream.WriteUInt32(length);
}

// Values beyond 16 bits stick to the limit instead of wrapping: 40000 becomes 32767.
std::int16_t AnchorValue(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32768, 32767));
}

void WriteRectValues(CBinaryStream& stream, const CRectangle& rect) {
  stream.WriteInt32(rect.Left());
  stream.WriteInt32(rect.Top());
  stream.WriteInt32(rect.Right());
  stream.WriteInt32(rect.Bottom());
}

// The top comes before the left here, unlike in WriteRectValues, and the values take 8 bytes
// instead of 16.
void WriteAnchorValues(CBinaryStream& stream, const CRectangle& rect) {
  stream.WriteInt16(AnchorValue(rect.Top()));
  stream.WriteInt16(AnchorValue(rect.Left()));
  stream.WriteInt16(AnchorValue(rect.Right()));
  stream.WriteInt16(AnchorValue(rect.Bottom()));
}

// A drawing without ids still occupies one pair. 1024 ids fit one cluster and 1025 need two.
std::uint32_t ClusterCountFor(std::uint32_t ids) { return ids == 0 ? 1 : (ids - 1) / kIdsPerCluster + 1; }

}  // namespace

// ---- Markers ----

const std::pair<std::uint32_t, std::uint32_t>* CMarkerTable::Find(std::uint32_t key) const {
  for (const auto& marker : m_Markers)
    if (marker.first == key) return &marker;
  return nullptr;
}

// Answers the position the marker had before, or 0 when the key is new.
std::uint32_t CMarkerTable::SetMarker(std::uint32_t key, std::uint32_t position) {
  if (auto* marker = const_cast<std::pair<std::uint32_t, std::uint32_t>*>(Find(key))) {
    return std::exchange(marker->second, position);
  }
  AddMarker(key, position);
  return 0;
}

// Unlike SetMarker this adds nothing: an unknown key is ignored and gives 0.
std::uint32_t CMarkerTable::ReplaceMarker(std::uint32_t key, std::uint32_t position) {
  auto* marker = const_cast<std::pair<std::uint32_t, std::uint32_t>*>(Find(key));
  return marker != nullptr ? std::exchange(marker->second, position) : 0;
}

// 0 stands for an unknown key but could also be a real position; code that has to tell them apart
// uses Find, as SeekToMarker does.
std::uint32_t CMarkerTable::FindMarker(std::uint32_t key) const {
  const auto* marker = Find(key);
  return marker != nullptr ? marker->second : 0;
}

void CMarkerTable::RemoveMarker(std::uint32_t key) {
  std::erase_if(m_Markers, [key](const auto& marker) { return marker.first == key; });
}

// A marker exactly at the insertion point moves as well, so it keeps pointing at the data that was
// there. With 16 bytes inserted at 100, a marker at 100 goes to 116 and one at 99 stays.
void CMarkerTable::ShiftMarkers(std::uint32_t from, std::uint32_t count) {
  for (auto& marker : m_Markers)
    if (marker.second >= from) marker.second += count;
}

// ---- Solver ----

std::uint32_t CShapeIdList::FindShapeId(std::uint8_t index) const {
  // The first entry with the index wins. 0 means not found, and WriteSolver depends on that.
  for (const Shape& shape : m_Shapes)
    if (shape.index == index) return shape.id;
  return 0;
}

void CShapeIdList::WriteSolver(CBinaryStream& stream) const {
  if (m_Rules.empty()) return;
  const std::uint32_t start = stream.Tell();
  // The length is patched at the end, once the rules are written. The instance has 12 bits, so the
  // rule count is capped at 0xFFF there, though the loop still writes every rule.
  WriteHeaderTo(stream, 0, ODRAW_SOLVER_CONTAINER, 0xF, static_cast<std::uint16_t>(std::min<std::size_t>(m_Rules.size(), 0xFFF)));
  std::uint32_t ruleId = 2;
  for (const Rule& rule : m_Rules) {
    const std::uint32_t connector = FindShapeId(rule.connector);
    const std::uint32_t first = FindShapeId(rule.first);
    const std::uint32_t second = FindShapeId(rule.second);
    WriteHeaderTo(stream, 24, ODRAW_CONNECTOR_RULE, 1, 0);
    stream.WriteUInt32(ruleId);
    stream.WriteUInt32(first);
    stream.WriteUInt32(second);
    stream.WriteUInt32(connector);
    // Each end gets 0 when both the connector and the shape at that end were found, else -1.
    stream.WriteInt32(connector != 0 && first != 0 ? 0 : -1);
    stream.WriteInt32(connector != 0 && second != 0 ? 0 : -1);
    ruleId += 2;
  }
  const std::uint32_t end = stream.Tell();
  stream.Seek(start + 4);
  // The container's own 8 bytes do not count: three rules of 8 + 24 bytes give a length of 96.
  stream.WriteUInt32(end - start - 8);
  stream.Seek(end);
}

// ---- Host ----

CShapeIdList* CDrawingHost::GetShapeIdList() {
  // Created on first use. The host keeps ownership and EndPage destroys the list, so the pointer
  // must not be held beyond that call.
  if (!m_pShapeIds) m_pShapeIds = std::make_unique<CShapeIdList>();
  return m_pShapeIds.get();
}

void CDrawingHost::EndPage() {
  // The solver lands at the writer's current position, so call this while the container meant to
  // hold it is still open. Dropping the list keeps these rules from being written again.
  if (m_pShapeIds) m_pShapeIds->WriteSolver(m_Writer.GetStream());
  m_pShapeIds.reset();
}

void CDrawingHost::EndShape() {
  ++m_ShapesEnded;
  EndPage();
}

std::uint32_t CDrawingHost::BeginGroup(const CRectangle& groupRect, int rotation, const CRectangle* anchorRect) {
  return m_Writer.BeginGroupWithRect(groupRect, rotation, anchorRect);
}

CRectangle CDrawingHost::MakeRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  auto edge = [](std::int32_t start, std::int32_t size) {
    // Edges are inclusive: x 10 with width 5 ends at 14. An empty side needs the EMPTY mark, since
    // start - 1 would be read as a reversed rectangle.
    if (size == 0) return CRectangle::EMPTY;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{start} + size - 1, INT32_MIN, INT32_MAX));
  };
  return CRectangle(x, y, edge(x, width), edge(y, height));
}

// ---- Writer ----

CDrawingRecordWriter::CDrawingRecordWriter(CBinaryStream& stream, std::uint32_t drawingCount)
    : m_Stream(stream),
      m_pHost(std::make_unique<CDrawingHost>(*this)),
      m_StartPosition(stream.Tell()),
      m_DrawingCount(drawingCount),
      m_ClusterCount(drawingCount) {}

CDrawingRecordWriter::~CDrawingRecordWriter() = default;

void CDrawingRecordWriter::WriteAtomHeader(std::uint32_t length, std::uint16_t type, std::uint16_t version,
                                           std::uint16_t instance) {
  WriteHeaderTo(m_Stream, length, type, version, instance);
}

void CDrawingRecordWriter::BeginAtom() {
  // There is one start position, so atoms begun this way cannot be nested. The zero header
  // reserves 8 bytes, and EndAtom overwrites it with the real type and length.
  m_AtomStart = m_Stream.Tell();
  WriteHeaderTo(m_Stream, 0, 0, 0, 0);
}

void CDrawingRecordWriter::EndAtom(std::uint16_t type, std::uint16_t version, std::uint16_t instance) {
  const std::uint32_t end = m_Stream.Tell();
  // Ending before the reserved header's end means the stream was moved back; the length would
  // wrap, so the error is set instead.
  if (end < m_AtomStart + 8) {
    m_Stream.SetError(STG_E_GENERAL);
    return;
  }
  m_Stream.Seek(m_AtomStart);
  WriteHeaderTo(m_Stream, end - m_AtomStart - 8, type, version, instance);
  m_Stream.Seek(end);
}

void CDrawingRecordWriter::PushContainer(std::uint16_t type) {
  // The length is the header's last field, hence 4 bytes back. This must be called right after the
  // header is written.
  m_Open.push_back({m_Stream.Tell() - 4, type});
}

void CDrawingRecordWriter::StartDrawing() {
  m_InDrawing = true;
  m_GroupDepth = 0;
  ++m_DrawingId;
  m_ShapesInDrawing = 0;
  m_IdsInDrawing = 0;
  // Starts the drawing on a fresh cluster: after last id 1030 the next is 1024 + 1024 = 2048, and
  // the first drawing starts at 1024.
  m_NextShapeId = (m_LastShapeId & ~(kIdsPerCluster - 1)) + kIdsPerCluster;
  WriteAtomHeader(8, ODRAW_DG, 0, static_cast<std::uint16_t>(m_DrawingId));
  // The shape count and last id are unknown yet; FinishDrawing returns to this marker to fill in
  // the two zeros.
  SetMarker(MARKER_DG_BODY + m_DrawingId, m_Stream.Tell());
  m_Stream.WriteUInt32(0);
  m_Stream.WriteUInt32(0);
}

void CDrawingRecordWriter::BeginContainer(std::uint16_t type, std::uint16_t instance) {
  WriteAtomHeader(0, type, 0xF, instance);
  PushContainer(type);
  // A drawing starts only after the drawing group container was opened, because its cluster pairs
  // go into that container's table.
  if (type == ODRAW_DG_CONTAINER && !m_InDrawing && m_DrawingGroupOpen) {
    StartDrawing();
  } else if (type == ODRAW_SPGR_CONTAINER && m_InDrawing) {
    ++m_GroupDepth;
  } else if (type == ODRAW_DGG_CONTAINER) {
    m_DrawingGroupOpen = true;
    m_ClusterCount = m_DrawingCount;
    m_DrawingId = 0;
    m_NextShapeId = 0;
    m_LastShapeId = 0;
    m_TotalShapes = 0;
    // Opening the group restarts the numbering and reserves 16 fixed bytes plus one zero pair per
    // announced drawing: three drawings give a length of 40. The markers remember the fixed part,
    // the next free pair and the place for the picture store.
    WriteAtomHeader(m_DrawingCount * 8 + 16, ODRAW_DGG, 0, 0);
    SetMarker(MARKER_DGG_BODY, m_Stream.Tell());
    for (int i = 0; i < 4; ++i) m_Stream.WriteUInt32(0);
    SetMarker(MARKER_DGG_CLUSTER, m_Stream.Tell());
    for (std::uint32_t i = 0; i < m_DrawingCount; ++i) {
      m_Stream.WriteUInt32(0);
      m_Stream.WriteUInt32(0);
    }
    SetMarker(MARKER_STORE, m_Stream.Tell());
  }
}

void CDrawingRecordWriter::FinishDrawing() {
  m_InDrawing = false;
  m_GroupDepth = 0;
  // Leaves the stream inside earlier records; EndContainer brings it back to the end.
  if (!SeekToMarker(MARKER_DG_BODY + m_DrawingId)) return;
  m_TotalShapes += m_ShapesInDrawing;
  m_Stream.WriteUInt32(m_ShapesInDrawing);
  m_Stream.WriteUInt32(m_LastShapeId);
  RecordClusters(m_DrawingId, m_IdsInDrawing, m_ShapesInDrawing);
}

void CDrawingRecordWriter::EndContainer() {
  if (m_Open.empty()) return;
  const OpenContainer open = m_Open.back();
  const std::uint32_t end = m_Stream.Tell();
  // The stream must stand at or after the body's start, or the length would wrap.
  if (end < open.lengthPosition + 4) {
    m_Stream.SetError(STG_E_GENERAL);
  } else {
    m_Stream.Seek(open.lengthPosition);
    m_Stream.WriteUInt32(end - open.lengthPosition - 4);
  }
  std::uint32_t back = end;
  if (open.type == ODRAW_DG_CONTAINER && m_InDrawing) {
    // Recording the clusters may insert space before the end.
    SetMarker(kMarkerContainerEnd, end);
    FinishDrawing();
    back = FindMarker(kMarkerContainerEnd);
    RemoveMarker(kMarkerContainerEnd);
  } else if (open.type == ODRAW_SPGR_CONTAINER && m_GroupDepth > 0) {
    --m_GroupDepth;
  }
  // The entry stays on the stack until here so that InsertSpace can still shift its position along
  // with the other open containers.
  m_Open.pop_back();
  m_Stream.Seek(back);
}

void CDrawingRecordWriter::RecordClusters(std::uint32_t drawingId, std::uint32_t ids, std::uint32_t counted) {
  const std::uint32_t clusters = ClusterCountFor(ids);
  if (!SeekToMarker(MARKER_DGG_CLUSTER)) return;
  if (ids > 0 && clusters > 1) {
    m_ClusterCount += clusters - 1;
    // One pair per drawing is already reserved, so space is made just for the additional ones.
    // InsertSpace returns to the marker's position, and the loop then overwrites both the new
    // space and the reserved pair.
    InsertSpace((clusters - 1) * 8, 0);
  }
  if (ids == 0) {
    // A drawing without ids keeps its zero pair.
    m_Stream.SeekRel(8);
  } else {
    for (std::uint32_t i = 0; i < clusters; ++i) {
      const bool last = i + 1 == clusters;
      // Clusters before the last are full. 2500 ids give 1024, 1024 and 452; 2048 ids give 1024
      // twice, where the bare remainder would say 0.
      const std::uint32_t used = !last || ids % kIdsPerCluster == 0 ? kIdsPerCluster : ids % kIdsPerCluster;
      m_Stream.WriteUInt32(drawingId);
      m_Stream.WriteUInt32(used);
    }
  }
  // InsertSpace moved this marker past the new space, so it is set again, to the pair where the
  // next drawing continues.
  SetMarker(MARKER_DGG_CLUSTER, m_Stream.Tell());
}

bool CDrawingRecordWriter::SeekToMarker(std::uint32_t key) {
  const auto* marker = Find(key);
  if (marker == nullptr) return false;
  m_Stream.Seek(marker->second);
  return true;
}

// Overwrites four bytes in place and returns to the former position, so it can be used in the
// middle of writing.
bool CDrawingRecordWriter::PatchMarker(std::uint32_t key, std::uint32_t value) {
  const std::uint32_t back = m_Stream.Tell();
  if (!SeekToPersistMarker(key)) return false;
  m_Stream.WriteUInt32(value);
  m_Stream.Seek(back);
  return true;
}

// Opens a gap at the current position and leaves the stream there. Lengths of enclosing records,
// markers, open containers and a begun atom are all adjusted, so positions held by outside callers
// are the ones that go stale. When a tail is moved the gap keeps old bytes, and the caller must
// overwrite all of it.
void CDrawingRecordWriter::InsertSpace(std::uint32_t count, int flag) {
  if (count == 0) return;
  const std::uint32_t p = m_Stream.Tell();
  const std::uint32_t end = m_Stream.Seek(STREAM_SEEK_END_POS);
  if (end < p || std::uint64_t{end} + count > std::numeric_limits<std::uint32_t>::max()) {
    m_Stream.SetError(STG_E_CANT_WRITE);
    m_Stream.Seek(p);
    return;
  }
  // Check the enclosing records first, so that a length that would pass
  // 32 bits leaves the stream untouched.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> enlarged;
  std::uint64_t position = m_StartPosition;
  while (position + 8 <= p) {
    m_Stream.Seek(static_cast<std::uint32_t>(position));
    std::uint16_t first = 0;
    std::uint16_t type = 0;
    std::uint32_t length = 0;
    m_Stream.ReadUInt16(first).ReadUInt16(type).ReadUInt32(length);
    if (m_Stream.GetError() != STG_OK || m_Stream.IsEof()) break;
    const std::uint64_t body = position + 8;
    const std::uint64_t recordEnd = body + length;
    // The flag decides for a record that ends exactly at the gap. One ending at 100 grows for a
    // gap at 100 when the flag is 0, so the space joins it; otherwise the space comes after it.
    const bool encloses = flag != 0 ? recordEnd > p : recordEnd >= p;
    if (!encloses) {
      position = recordEnd;
      continue;
    }
    if (std::uint64_t{length} + count > std::numeric_limits<std::uint32_t>::max()) {
      m_Stream.SetError(STG_E_CANT_WRITE);
      m_Stream.Seek(p);
      return;
    }
    enlarged.emplace_back(static_cast<std::uint32_t>(position + 4), length + count);
    // Containers are entered to reach nested records, while an atom is stepped over. A container
    // still open has length 0, so the walk usually goes from its header straight to its first
    // child; EndContainer writes its real length later.
    position = (first & 0xF) == 0xF ? body : recordEnd;
  }
  // Move the tail up, last piece first.
  std::vector<std::uint8_t> chunk(std::min(kMoveChunk, std::max<std::uint32_t>(end - p, 1)));
  // Working from the end keeps a piece from overwriting bytes not yet moved. A tail of 600000
  // bytes is read at offsets 337856, 75712 and 0 from the gap.
  std::uint32_t left = end - p;
  while (left > 0) {
    const std::uint32_t part = std::min(left, kMoveChunk);
    const std::uint32_t from = p + left - part;
    m_Stream.Seek(from);
    if (m_Stream.Read(chunk.data(), part) != part) {
      m_Stream.SetError(STG_E_READ);
      break;
    }
    m_Stream.Seek(from + count);
    if (m_Stream.Write(chunk.data(), part) != part) {
      m_Stream.SetError(STG_E_CANT_WRITE);
      break;
    }
    left -= part;
  }
  if (end == p) {
    // Nothing to move: the stream still grows by the space.
    m_Stream.Seek(p);
    const std::vector<std::uint8_t> zeros(std::min(count, kMoveChunk), 0);
    for (std::uint32_t written = 0; written < count;) {
      const std::uint32_t part = std::min<std::uint32_t>(count - written, static_cast<std::uint32_t>(zeros.size()));
      if (m_Stream.Write(zeros.data(), part) != part) {
        m_Stream.SetError(STG_E_CANT_WRITE);
        break;
      }
      written += part;
    }
  }
  for (const auto& [lengthPosition, length] : enlarged) {
    m_Stream.Seek(lengthPosition);
    m_Stream.WriteUInt32(length);
  }
  ShiftMarkers(p, count);
  // A container whose length field lies at or behind the gap has moved, and EndContainer would
  // otherwise patch the wrong bytes.
  for (OpenContainer& open : m_Open)
    if (open.lengthPosition >= p) open.lengthPosition += count;
  if (m_AtomStart >= p) m_AtomStart += count;
  m_Stream.Seek(p);
}

// Searches forward from the current position, which must be the start of a record. On success the
// stream is left at the body of the first match; on failure it returns to where it began.
int CDrawingRecordWriter::SeekToRecordType(std::uint16_t type) {
  const std::uint32_t start = m_Stream.Tell();
  const std::uint32_t end = m_Stream.Seek(STREAM_SEEK_END_POS);
  std::uint64_t position = start;
  while (position + 8 <= end) {
    m_Stream.Seek(static_cast<std::uint32_t>(position));
    std::uint16_t first = 0;
    std::uint16_t found = 0;
    std::uint32_t length = 0;
    m_Stream.ReadUInt16(first).ReadUInt16(found).ReadUInt32(length);
    if (m_Stream.GetError() != STG_OK || m_Stream.IsEof()) break;
    if (found == type) return 1;
    position += 8;
    // An atom's body is skipped, but a container's is walked, so nested records are found too.
    if ((first & 0xF) != 0xF) position += length;
  }
  m_Stream.Seek(start);
  return 0;
}

// Ids run on past 1024 within a drawing; the count kept here tells RecordClusters how many
// clusters that took.
std::uint32_t CDrawingRecordWriter::NewShapeId() {
  const std::uint32_t id = m_NextShapeId;
  m_LastShapeId = id;
  ++m_NextShapeId;
  ++m_IdsInDrawing;
  return id;
}

std::uint32_t CDrawingRecordWriter::WriteShapeAtom(std::uint16_t shapeType, std::uint32_t flags, std::uint32_t id) {
  WriteAtomHeader(8, ODRAW_SP, 2, shapeType);
  // An id of 0 asks for a new one; callers that need the id beforehand pass one from NewShapeId.
  if (id == 0) id = NewShapeId();
  // BeginGroup raises the level after writing its own shape, so level 1 means directly inside the
  // outermost group. Shapes deeper than that are marked as children.
  if (flags != SHAPE_GROUP && m_GroupLevel > 1) flags |= SHAPE_CHILD;
  m_Stream.WriteUInt32(id);
  m_Stream.WriteUInt32(flags);
  // Shapes outside a group container do not enter the drawing's shape count, though a new id still
  // counts toward its clusters.
  if (m_GroupDepth > 0) ++m_ShapesInDrawing;
  return id;
}

std::uint32_t CDrawingRecordWriter::WriteShapeRectangle() {
  BeginContainer(ODRAW_SP_CONTAINER, 0);
  const std::uint32_t id = WriteShapeAtom(1, 0xA00, NewShapeId());
  EndContainer();
  return id;
}

CDrawingRecordWriter& CDrawingRecordWriter::BeginGroup(const CRectangle* groupRect, int rotation,
                                                       CMemoryStream* clientData, const CRectangle* anchorRect,
                                                       bool flipH, bool flipV) {
  BeginContainer(ODRAW_SPGR_CONTAINER, 0);
  BeginContainer(ODRAW_SP_CONTAINER, 0);
  WriteAtomHeader(16, ODRAW_SPGR, 1, 0);
  // The level is part of the key, so nested open groups keep separate markers; EndGroup removes
  // them.
  SetMarker(MARKER_GROUP_RECT + m_GroupLevel, m_Stream.Tell());
  WriteRectValues(m_Stream, groupRect != nullptr ? *groupRect : CRectangle::Empty());
  if (m_GroupLevel == 0) {
    WriteShapeAtom(0, SHAPE_GROUP | SHAPE_PATRIARCH, 0);
  } else {
    std::uint32_t flags = SHAPE_GROUP | SHAPE_HAS_ANCHOR;
    if (flipH) flags |= SHAPE_FLIP_H;
    if (flipV) flags |= SHAPE_FLIP_V;
    WriteShapeAtom(0, flags, 0);
    if (rotation != 0) {
      CShapePropertyTable table;
      table.SetRotation(rotation);
      table.Write(m_Stream, 3);
    }
    const CRectangle anchor =
        anchorRect != nullptr ? *anchorRect : groupRect != nullptr ? *groupRect : CRectangle::Empty();
    // The outermost group has no anchor, the second level gets a client anchor of 16-bit values,
    // and deeper ones get a child anchor of 32-bit values.
    if (m_GroupLevel == 1) {
      WriteAtomHeader(8, ODRAW_CLIENT_ANCHOR, 0, 0);
      SetMarker(MARKER_GROUP_ANCHOR + m_GroupLevel, m_Stream.Tell());
      WriteAnchorValues(m_Stream, anchor);
    } else {
      WriteAtomHeader(16, ODRAW_CHILD_ANCHOR, 0, 0);
      SetMarker(MARKER_GROUP_ANCHOR + m_GroupLevel, m_Stream.Tell());
      WriteRectValues(m_Stream, anchor);
    }
  }
  if (clientData != nullptr) {
    const std::uint32_t size = clientData->Seek(STREAM_SEEK_END_POS);
    if (size > 0) {
      clientData->Flush();
      // Version 0xF makes this a container, so SeekToRecordType reads the copied bytes as records.
      WriteAtomHeader(size, ODRAW_CLIENT_DATA, 0xF, 0);
      clientData->Seek(0);
      m_Stream.CopyFrom(*clientData);
    }
  }
  // Closes the group's own shape. The outer group container stays open for the members until
  // EndGroup.
  EndContainer();
  ++m_GroupLevel;
  return *this;
}

std::uint32_t CDrawingRecordWriter::BeginGroupWithRect(const CRectangle& groupRect, int rotation,
                                                       const CRectangle* anchorRect) {
  BeginContainer(ODRAW_SPGR_CONTAINER, 0);
  BeginContainer(ODRAW_SP_CONTAINER, 0);
  WriteAtomHeader(16, ODRAW_SPGR, 1, 0);
  SetMarker(MARKER_GROUP_RECT + m_GroupLevel, m_Stream.Tell());
  WriteRectValues(m_Stream, groupRect);
  // Drawn here so that the id can be returned; WriteShapeAtom then takes no second one.
  const std::uint32_t id = NewShapeId();
  if (m_GroupLevel == 0) {
    WriteShapeAtom(0, SHAPE_GROUP | SHAPE_PATRIARCH, id);
  } else {
    WriteShapeAtom(0, SHAPE_GROUP | SHAPE_HAS_ANCHOR, id);
    CShapePropertyTable table;
    table.SetRotation(rotation);
    table.AddProperty(0x007F, 0x00040004);
    table.Write(m_Stream, 3);
    // A second-level group gets no anchor from this method; the first-level callback can write
    // one. No anchor marker is set either.
    if (m_GroupLevel > 1) WriteChildAnchor(anchorRect != nullptr ? *anchorRect : groupRect);
  }
  // The callbacks run before the shape container is closed, so what they write becomes part of the
  // group's shape.
  if (const CGroupCallbacks* callbacks = m_pHost->GetCallbacks()) {
    if (m_GroupLevel == 1 && callbacks->firstLevelGroup) callbacks->firstLevelGroup(*this, groupRect);
    if (callbacks->anyGroup) callbacks->anyGroup(*this);
  }
  EndContainer();
  ++m_GroupLevel;
  return id;
}

void CDrawingRecordWriter::EndGroup() {
  // Lowered first, so that the keys below match those used when the group began.
  if (m_GroupLevel > 0) --m_GroupLevel;
  RemoveMarker(MARKER_GROUP_RECT + m_GroupLevel);
  RemoveMarker(MARKER_GROUP_ANCHOR + m_GroupLevel);
  EndContainer();
}

void CDrawingRecordWriter::WriteClientAnchor(const CRectangle& rect) {
  WriteAtomHeader(8, ODRAW_CLIENT_ANCHOR, 0, 0);
  WriteAnchorValues(m_Stream, rect);
}

void CDrawingRecordWriter::WriteChildAnchor(const CRectangle& rect) {
  WriteAtomHeader(16, ODRAW_CHILD_ANCHOR, 0, 0);
  WriteRectValues(m_Stream, rect);
}

int CDrawingRecordWriter::SetGroupRect(int level, const CRectangle& rect) {
  if (level <= 0) return 0;
  const std::uint32_t back = m_Stream.Tell();
  // Levels count from 1 here and markers from 0, so level 1 is the outermost group. Once a group
  // has ended its marker is gone and nothing is written.
  if (SeekToMarker(MARKER_GROUP_RECT + static_cast<std::uint32_t>(level - 1))) {
    WriteRectValues(m_Stream, rect);
    m_Stream.Seek(back);
  }
  return 0;
}

int CDrawingRecordWriter::SetClientAnchor(int level, const CRectangle& rect) {
  if (level <= 0) return 0;
  const std::uint32_t back = m_Stream.Tell();
  // Level 2 is the one for which BeginGroup writes an anchor in this 8-byte form; for level 1 it
  // sets no anchor marker.
  if (SeekToMarker(MARKER_GROUP_ANCHOR + static_cast<std::uint32_t>(level - 1))) {
    WriteAnchorValues(m_Stream, rect);
    m_Stream.Seek(back);
  }
  return 0;
}

void CDrawingRecordWriter::FinishDrawingGroup(CBinaryStream* otherStream) {
  if (!m_DrawingGroupOpen) return;
  // Kept as a marker because inserting the store moves the end; the last seek then lands behind
  // the shifted drawings.
  SetMarker(MARKER_DRAWINGS_END, m_Stream.Tell());
  if (SeekToMarker(MARKER_DGG_BODY)) {
    m_Stream.WriteUInt32(m_NextShapeId);
    m_Stream.WriteUInt32(m_ClusterCount + 1);
    m_Stream.WriteUInt32(m_TotalShapes);
    m_Stream.WriteUInt32(m_DrawingCount);
  }
  if (GetCount() > 0 && SeekToMarker(MARKER_STORE)) {
    const std::uint64_t size = GetStoreSize(otherStream);
    if (size > std::numeric_limits<std::uint32_t>::max()) {
      m_Stream.SetError(STG_E_CANT_WRITE);
    } else {
      // The flag 1 keeps the DGG atom, which ends exactly here, from growing over the store. The
      // size must be what WriteStoreContainer produces for the same stream argument, since the gap
      // is filled by it.
      InsertSpace(static_cast<std::uint32_t>(size), 1);
      WriteStoreContainer(m_Stream, otherStream);
    }
  }
  SeekToMarker(MARKER_DRAWINGS_END);
}

// ---- Presentation form ----

COfficeDrawingWriter::COfficeDrawingWriter(CBinaryStream& stream, std::uint32_t drawingCount)
    : CDrawingRecordWriter(stream, drawingCount) {}

COfficeDrawingWriter::~COfficeDrawingWriter() = default;

void COfficeDrawingWriter::BeginContainer(std::uint16_t type, std::uint16_t instance) {
  WriteAtomHeader(0, type, 0xF, instance);
  PushContainer(type);
  // The drawing group is written separately by WriteDrawingGroup, so a drawing need not wait for a
  // group container and no table is reserved.
  if (type == ODRAW_DG_CONTAINER && !m_InDrawing) {
    StartDrawing();
  } else if (type == ODRAW_SPGR_CONTAINER && m_InDrawing) {
    ++m_GroupDepth;
  }
}

void COfficeDrawingWriter::RecordClusters(std::uint32_t drawingId, std::uint32_t ids, std::uint32_t counted) {
  if (ids == 0) {
    // Pairs are collected in memory, so no space is inserted into the stream. A drawing without
    // ids contributes a zero pair, as in the base class.
    m_Clusters.emplace_back(0, 0);
    return;
  }
  const std::uint32_t clusters = ClusterCountFor(ids);
  if (clusters > 1) m_ClusterCount += clusters - 1;
  for (std::uint32_t i = 0; i < clusters; ++i) {
    const bool last = i + 1 == clusters;
    m_Clusters.emplace_back(drawingId, !last || ids % kIdsPerCluster == 0 ? kIdsPerCluster : ids % kIdsPerCluster);
  }
}

std::uint64_t COfficeDrawingWriter::GetDggContainerSize() const {
  const std::uint64_t dgg = 24 + std::uint64_t{8} * m_Clusters.size();
  // To the DGG atom of 24 bytes plus pairs this adds the store, the options (8 + 36), the menu
  // colours (8 + 16) and the container's header. Two clusters and no pictures give 40 + 76 = 116.
  return dgg + GetStoreSize(nullptr) + 44 + 24 + 8;
}

std::uint64_t COfficeDrawingWriter::GetDrawingGroupSize() const { return GetDggContainerSize() + 8; }

void COfficeDrawingWriter::WriteDrawingGroup(CBinaryStream& stream) {
  const std::uint64_t size = GetDggContainerSize();
  if (size > std::numeric_limits<std::uint32_t>::max() || m_Clusters.size() >= 0xFFFFFFFFu / 8) {
    stream.SetError(STG_E_CANT_WRITE);
    return;
  }
  // The outer length covers the whole inner container, header included; the inner one is 8 less.
  // With the size of 116 above they are 116 and 108.
  WriteHeaderTo(stream, static_cast<std::uint32_t>(size), ODRAW_PP_DRAWING_GROUP, 0xF, 0);
  WriteHeaderTo(stream, static_cast<std::uint32_t>(size - 8), ODRAW_DGG_CONTAINER, 0xF, 0);
  WriteHeaderTo(stream, static_cast<std::uint32_t>(16 + 8 * m_Clusters.size()), ODRAW_DGG, 0, 0);
  stream.WriteUInt32(m_NextShapeId);
  // The pairs written are what a reader walks, whatever the drawing count
  // given at the start said.
  stream.WriteUInt32(static_cast<std::uint32_t>(m_Clusters.size()) + 1);
  stream.WriteUInt32(m_TotalShapes);
  stream.WriteUInt32(m_DrawingCount);
  for (const auto& [drawing, used] : m_Clusters) {
    stream.WriteUInt32(drawing);
    stream.WriteUInt32(used);
  }
  // Without a picture stream the BSE records refer to their blips by offset, matching the size
  // counted in GetDggContainerSize.
  WriteStoreContainer(stream, nullptr);
  // Six properties of 2 + 4 bytes make the length 36, and the instance holds their number.
  // Changing the list means changing both, as well as the 44 in GetDggContainerSize.
  WriteHeaderTo(stream, 36, ODRAW_OPT, 3, 6);
  static constexpr std::pair<std::uint16_t, std::uint32_t> kDefaults[] = {
      {0x0181, 0x00FFB800}, {0x0183, 0},          {0x01BF, 0x00100010},
      {0x01C0, 0x08000001}, {0x01FF, 0x00080008}, {0x0201, 0x08000002},
  };
  for (const auto& [id, value] : kDefaults) {
    stream.WriteUInt16(id);
    stream.WriteUInt32(value);
  }
  WriteHeaderTo(stream, 16, ODRAW_SPLIT_MENU_COLORS, 0, 4);
  for (std::uint32_t colour : {0x08000004u, 0x08000001u, 0x08000002u, 0x100000F7u}) stream.WriteUInt32(colour);
}
