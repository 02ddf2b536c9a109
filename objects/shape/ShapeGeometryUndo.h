// Undo codes and data records of a shape's geometry edits: row types,
// control offsets, deleted rows and sections, trimmed ends and vertex rows.
#pragma once

#include <memory>
#include <vector>

#include "core/CDoublePoint.h"
#include "core/CUndoAction.h"
#include "platform/base/WinTypes.h"

class CGeometryRow;
class CGeometrySection;

constexpr int UndoRowType = 16;
constexpr int UndoRowControl = 17;
constexpr int UndoDeleteVertex = 20;
constexpr int UndoReinsertRow = 21;
constexpr int UndoReinsertRows = 22;
constexpr int UndoTruncateSection = 23;
constexpr int UndoRemoveLastVertex = 24;
constexpr int UndoAppendVertexRow = 25;
constexpr int UndoReinsertSection = 26;
constexpr int UndoRemoveSection = 27;

// A section taken out of a shape, deleted with its rows when dropped.
struct SectionDeleter {
  void operator()(CGeometrySection* section) const;
};
using OwnedSection = std::unique_ptr<CGeometrySection, SectionDeleter>;

// 16: the row whose type goes back, and that type.
struct RowTypeRecord : CUndoRecord {
  RowTypeRecord(int s, int r, int t) : section(s), row(r), type(t) {}
  int section;
  int row;
  int type;
};

// 17: the row whose A and B move by (dx, dy).
struct RowControlRecord : CUndoRecord {
  RowControlRecord(int s, int r, double x, double y) : section(s), row(r), dx(x), dy(y) {}
  int section;
  int row;
  double dx;
  double dy;
};

struct RowReference;

// 21, and each entry of 22: a deleted vertex row and what its deletion
// overwrote. While ownsRows is set the record deletes its rows with itself;
// putting them back into a section hands them over.
struct RowDeletionRecord : CUndoRecord {
  RowDeletionRecord() = default;
  RowDeletionRecord(const RowDeletionRecord&) = delete;
  RowDeletionRecord& operator=(const RowDeletionRecord&) = delete;
  ~RowDeletionRecord() override;
  // Takes over what a deletion wrote into other (rows and ownership
  // included); other keeps nothing.
  void TakeFrom(RowDeletionRecord& other);
  void ReleaseAppliedObjects() override {
    row = nullptr;
    secondRow = nullptr;
    ownsRows = false;
  }
  void AdoptCapturedObjects() override { ownsRows = true; }

  CGeometryRow* row = nullptr;
  CGeometryRow* secondRow = nullptr;
  double width = 0.0;
  double height = 0.0;
  CDoublePoint pin;
  CDoublePoint originOffset;
  CDoublePoint originInParent;
  CDoublePoint pointA;
  CDoublePoint pointB;
  int neighbourRow = -1;
  int proportionalRow = -1;
  int closingRow = -1;
  int controlRow = -1;
  BYTE closed = 0;
  BYTE filled = 0;
  int rowIndex = -1;

  bool ownsRows = false;
  // The 20 whose reverse this record is, until one of them goes.
  RowReference* reversed = nullptr;
};

// 22: the row-deletion records of a trimmed end, owned.
struct RowDeletionList : CUndoRecord {
  void ReleaseAppliedObjects() override {
    for (auto& record : records) record->ReleaseAppliedObjects();
  }
  void AdoptCapturedObjects() override {
    for (auto& record : records) record->AdoptCapturedObjects();
  }
  std::vector<std::unique_ptr<RowDeletionRecord>> records;
};

// 26: a section taken out of the shape and the shape's size at that time.
// While ownsSection is set the record deletes the section and its rows.
struct SectionRecord : CUndoRecord {
  SectionRecord() = default;
  SectionRecord(const SectionRecord&) = delete;
  SectionRecord& operator=(const SectionRecord&) = delete;
  ~SectionRecord() override;
  void ReleaseAppliedObjects() override {
    section = nullptr;
    ownsSection = false;
  }
  void AdoptCapturedObjects() override { ownsSection = true; }

  CGeometrySection* section = nullptr;
  int index = -1;
  double width = 0.0;
  double height = 0.0;
  CDoublePoint pin;
  CDoublePoint originOffset;
  CDoublePoint originInParent;

  bool ownsSection = false;
  // The 20 whose reverse this record is, until one of them goes.
  RowReference* reversed = nullptr;
};

// 23: side 1 keeps the last count rows of the section, side 2 its first
// count rows.
struct EndTrimRecord : CUndoRecord {
  EndTrimRecord(int s, int sd, int n) : section(s), side(sd), count(n) {}
  int section;
  int side;
  int count;
};

// 25: a vertex row taken off a section's end, owned until it goes back.
struct VertexRowRecord : CUndoRecord {
  explicit VertexRowRecord(std::unique_ptr<CGeometryRow> removed);
  ~VertexRowRecord() override;
  void ReleaseAppliedObjects() override { (void)row.release(); }
  std::unique_ptr<CGeometryRow> row;
};

// 20: the row to delete, by place, so that a record that outlives the row
// names nothing rather than freed memory.
struct RowReference : CUndoRecord {
  RowReference(int s, int r) : section(s), row(r) {}
  RowReference(const RowReference&) = delete;
  RowReference& operator=(const RowReference&) = delete;
  ~RowReference() override;
  // Pairs the record with the reverse built for it: the rows' record,
  // which the deletion then fills in with what it takes out and
  // overwrites, or the section's, when the deletion takes the whole
  // section. Each side forgets the other when it goes.
  void LinkReverse(RowDeletionRecord* reverse);
  void LinkReverse(SectionRecord* reverse);
  int section;
  int row;
  RowDeletionRecord* reverse = nullptr;
  SectionRecord* sectionReverse = nullptr;
};

// What a vertex deletion took out, for callers that delete several
// vertices and must know which rows went with each one.
struct DeletedVertexRows {
  int section = -1;
  // Row indexes before the deletion; -1 when unused.
  int row = -1;
  int secondRow = -1;
  // The whole section went; the sections after it moved down by one.
  bool wholeSection = false;
};

// Moves into the records the rows a trim took out that they describe; rows
// left in taken are the caller's to drop.
void AdoptTakenRows(std::vector<std::unique_ptr<RowDeletionRecord>>& records,
                    std::vector<std::unique_ptr<CGeometryRow>>& taken);
