// The office-drawing record writer: record and container headers with
// their lengths patched on closing, remembered stream positions (markers),
// insertion of space into the stream, shape ids in clusters of 1024, the
// group and shape records, anchors, the drawing group and the solver.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "exchange/officedrawing/CBlipStore.h"
#include "storage/CRectangle.h"

class CBinaryStream;
class CMemoryStream;
class CDrawingRecordWriter;

// Record types of the drawing records.
enum : std::uint16_t {
  ODRAW_DGG_CONTAINER = 0xF000,
  ODRAW_BSTORE_CONTAINER = 0xF001,
  ODRAW_DG_CONTAINER = 0xF002,
  ODRAW_SPGR_CONTAINER = 0xF003,
  ODRAW_SP_CONTAINER = 0xF004,
  ODRAW_SOLVER_CONTAINER = 0xF005,
  ODRAW_DGG = 0xF006,
  ODRAW_BSE = 0xF007,
  ODRAW_DG = 0xF008,
  ODRAW_SPGR = 0xF009,
  ODRAW_SP = 0xF00A,
  ODRAW_OPT = 0xF00B,
  ODRAW_CHILD_ANCHOR = 0xF00F,
  ODRAW_CLIENT_ANCHOR = 0xF010,
  ODRAW_CLIENT_DATA = 0xF011,
  ODRAW_CONNECTOR_RULE = 0xF012,
  ODRAW_SPLIT_MENU_COLORS = 0xF11E,
  ODRAW_PP_DRAWING_GROUP = 0x040B,
  ODRAW_PP_DRAWING = 0x040C,
};

// Shape-atom flags.
enum : std::uint32_t {
  SHAPE_GROUP = 0x1,
  SHAPE_CHILD = 0x2,
  SHAPE_PATRIARCH = 0x4,
  SHAPE_FLIP_H = 0x40,
  SHAPE_FLIP_V = 0x80,
  SHAPE_HAS_ANCHOR = 0x200,
  SHAPE_HAS_SHAPE_TYPE = 0x800,
};

// Marker keys of the writer; callers' keys have bit 31 set.
enum : std::uint32_t {
  MARKER_DGG_BODY = 0x00010000,
  MARKER_DGG_CLUSTER = 0x00010001,
  MARKER_DG_BODY = 0x00020000,
  MARKER_STORE = 0x00030000,
  MARKER_DRAWINGS_END = 0x00040000,
  MARKER_GROUP_RECT = 0x00050000,
  MARKER_GROUP_ANCHOR = 0x00060000,
  MARKER_PERSIST = 0x80000000,
};

// Stream positions remembered under 32-bit keys; lookups take the first
// pair with a key.
class CMarkerTable {
 public:
  virtual ~CMarkerTable() = default;

  void AddMarker(std::uint32_t key, std::uint32_t position) { m_Markers.emplace_back(key, position); }
  void AddPersistMarker(std::uint32_t key, std::uint32_t position) { AddMarker(key | MARKER_PERSIST, position); }
  // Replaces the position and answers the old one; appends (answering 0)
  // when the key is absent.
  std::uint32_t SetMarker(std::uint32_t key, std::uint32_t position);
  // Replaces and answers the old position; 0, with nothing added, when the
  // key is absent.
  std::uint32_t ReplaceMarker(std::uint32_t key, std::uint32_t position);
  // The position, or 0 when absent (a marker may hold 0: see HasMarker).
  std::uint32_t FindMarker(std::uint32_t key) const;
  int HasMarker(std::uint32_t key) const { return Find(key) != nullptr ? 1 : 0; }
  void RemoveMarker(std::uint32_t key);
  std::size_t GetMarkerCount() const { return m_Markers.size(); }

 protected:
  const std::pair<std::uint32_t, std::uint32_t>* Find(std::uint32_t key) const;
  // Moves every marker at or after from by count.
  void ShiftMarkers(std::uint32_t from, std::uint32_t count);

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_Markers;
};

// The shapes of one page by their index, and the connector rules among them.
class CShapeIdList {
 public:
  void Add(std::uint8_t index, std::uint32_t shapeId) { m_Shapes.push_back({index, shapeId}); }
  void AddConnectorRule(std::uint8_t connector, std::uint8_t first, std::uint8_t second) {
    m_Rules.push_back({connector, first, second});
  }
  std::size_t GetRuleCount() const { return m_Rules.size(); }
  // The SolverContainer with one ConnectorRule per rule; nothing without
  // rules. A shape that is not in the list has id 0 and site -1.
  void WriteSolver(CBinaryStream& stream) const;

 private:
  struct Shape {
    std::uint8_t index;
    std::uint32_t id;
  };
  struct Rule {
    std::uint8_t connector, first, second;
  };
  std::uint32_t FindShapeId(std::uint8_t index) const;
  std::vector<Shape> m_Shapes;
  std::vector<Rule> m_Rules;
};

// What the writer's host calls when BeginGroupWithRect opens a group.
struct CGroupCallbacks {
  std::function<void(CDrawingRecordWriter&, const CRectangle&)> firstLevelGroup;
  std::function<void(CDrawingRecordWriter&)> anyGroup;
};

// The writer's link to whoever drives it per page: the page's shape list
// and solver, and the callbacks of groups.
class CDrawingHost {
 public:
  explicit CDrawingHost(CDrawingRecordWriter& writer) : m_Writer(writer) {}

  // Writes the page's solver to the writer's stream and drops the list.
  void EndPage();
  // Ends a shape: its values reset and one shape counted, then EndPage.
  void EndShape();
  void* GetCurrentObject() const { return nullptr; }
  std::uint32_t BeginGroup(const CRectangle& groupRect, int rotation, const CRectangle* anchorRect);

  // From a point and a size: inclusive edges, -32767 for an empty side.
  static CRectangle MakeRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

  CShapeIdList* GetShapeIdList();
  void SetCallbacks(const CGroupCallbacks* callbacks) { m_pCallbacks = callbacks; }
  const CGroupCallbacks* GetCallbacks() const { return m_pCallbacks; }
  std::uint32_t GetShapesEnded() const { return m_ShapesEnded; }

 private:
  CDrawingRecordWriter& m_Writer;
  std::unique_ptr<CShapeIdList> m_pShapeIds;
  const CGroupCallbacks* m_pCallbacks = nullptr;
  std::uint32_t m_ShapesEnded = 0;
};

// The writer in its stand-alone form, which keeps the drawing group's DGG
// atom and picture store in the same stream as the drawings.
class CDrawingRecordWriter : public CMarkerTable, public CBlipStore {
 public:
  CDrawingRecordWriter(CBinaryStream& stream, std::uint32_t drawingCount);
  ~CDrawingRecordWriter() override;

  CBinaryStream& GetStream() const { return m_Stream; }
  CDrawingHost& GetHost() const { return *m_pHost; }

  void WriteAtomHeader(std::uint32_t length, std::uint16_t type, std::uint16_t version, std::uint16_t instance);
  void BeginAtom();
  void EndAtom(std::uint16_t type, std::uint16_t version, std::uint16_t instance);

  // Inserts count bytes at the current position: markers, enclosing record
  // lengths and open containers follow. With flag set a record that ends
  // exactly here keeps its length. The stream is left at the insertion,
  // whose bytes keep their old content. A stream that cannot grow so far
  // is left as it was, with STG_E_CANT_WRITE.
  virtual void InsertSpace(std::uint32_t count, int flag);
  virtual void BeginContainer(std::uint16_t type, std::uint16_t instance);
  // Patches the innermost open container's length; nothing when none is.
  virtual void EndContainer();
  std::size_t GetOpenContainerCount() const { return m_Open.size(); }

  bool SeekToMarker(std::uint32_t key);
  bool SeekToPersistMarker(std::uint32_t key) { return SeekToMarker(key | MARKER_PERSIST); }
  bool PatchMarker(std::uint32_t key, std::uint32_t value);
  int SeekToRecordType(std::uint16_t type);

  std::uint32_t NewShapeId();
  std::uint32_t WriteShapeAtom(std::uint16_t shapeType, std::uint32_t flags, std::uint32_t id);
  std::uint32_t WriteShapeRectangle();

  CDrawingRecordWriter& BeginGroup(const CRectangle* groupRect, int rotation, CMemoryStream* clientData,
                                   const CRectangle* anchorRect, bool flipH, bool flipV);
  std::uint32_t BeginGroupWithRect(const CRectangle& groupRect, int rotation, const CRectangle* anchorRect);
  void EndGroup();
  // Anchor values past 16 bits are clamped to the 16-bit range.
  void WriteClientAnchor(const CRectangle& rect);
  void WriteChildAnchor(const CRectangle& rect);
  int SetGroupRect(int level, const CRectangle& rect);
  int SetClientAnchor(int level, const CRectangle& rect);

  // The stand-alone drawing group's totals and picture store, the blips
  // copied from otherStream; nothing unless its DggContainer was begun.
  void FinishDrawingGroup(CBinaryStream* otherStream);

  std::uint32_t GetGroupLevel() const { return m_GroupLevel; }
  std::uint32_t GetTotalShapes() const { return m_TotalShapes; }
  std::uint32_t GetNextShapeId() const { return m_NextShapeId; }
  std::uint32_t GetLastShapeId() const { return m_LastShapeId; }
  std::uint32_t GetDrawingId() const { return m_DrawingId; }
  std::uint32_t GetClusterCount() const { return m_ClusterCount; }
  std::uint32_t GetDrawingCount() const { return m_DrawingCount; }

 protected:
  // Opens a drawing: a fresh cluster of ids and the DG atom.
  void StartDrawing();
  // Closes the open drawing: the DG atom patched and its clusters recorded.
  void FinishDrawing();
  // Records the clusters of a drawing that issued ids ids (count shapes
  // counted in it).
  virtual void RecordClusters(std::uint32_t drawingId, std::uint32_t ids, std::uint32_t counted);
  // Pushes a container whose header is written.
  void PushContainer(std::uint16_t type);

  struct OpenContainer {
    std::uint32_t lengthPosition;
    std::uint16_t type;
  };

  CBinaryStream& m_Stream;
  std::unique_ptr<CDrawingHost> m_pHost;
  std::uint32_t m_StartPosition = 0;
  std::vector<OpenContainer> m_Open;
  std::uint32_t m_DrawingCount = 0;
  std::uint32_t m_ClusterCount = 0;
  std::uint32_t m_DrawingId = 0;
  std::uint32_t m_NextShapeId = 0;
  std::uint32_t m_LastShapeId = 0;
  std::uint32_t m_ShapesInDrawing = 0;
  std::uint32_t m_IdsInDrawing = 0;
  std::uint32_t m_TotalShapes = 0;
  std::uint32_t m_AtomStart = 0;
  std::uint32_t m_GroupLevel = 0;
  // Open group containers of the drawing: shapes are counted while one is.
  std::uint32_t m_GroupDepth = 0;
  bool m_DrawingGroupOpen = false;
  bool m_InDrawing = false;
};

// The writer as the presentation export uses it: the drawing group is
// written on its own (WriteDrawingGroup) from the clusters of every drawing.
class COfficeDrawingWriter : public CDrawingRecordWriter {
 public:
  COfficeDrawingWriter(CBinaryStream& stream, std::uint32_t drawingCount);
  ~COfficeDrawingWriter() override;

  void BeginContainer(std::uint16_t type, std::uint16_t instance) override;

  // The PPDrawingGroup record's size, header included.
  std::uint64_t GetDrawingGroupSize() const;
  // The PPDrawingGroup: DGG atom, picture store (BSEs pointing into the
  // picture stream), default properties and split-menu colours. Too large
  // for a record length: nothing written, STG_E_CANT_WRITE on the stream.
  void WriteDrawingGroup(CBinaryStream& stream);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& GetClusters() const { return m_Clusters; }

 protected:
  void RecordClusters(std::uint32_t drawingId, std::uint32_t ids, std::uint32_t counted) override;

 private:
  std::uint64_t GetDggContainerSize() const;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_Clusters;
};
