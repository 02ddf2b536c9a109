// CGeometrySection: one path of a shape's outline, its rows, its Visible
// and Filled cells and where its ends are cut back for the line ends.
#pragma once

#include <memory>

#include "core/CCell.h"
#include "core/CDoublePoint.h"
#include "core/CSlimArray.h"
#include "geometry/CGeometryRow.h"
#include "platform/base/CArray.h"
#include "platform/base/WinTypes.h"

class CArchiveStream;
class CLineEndRecord;
class CMapObject;

class CGeometryRowArray : public CSlimArray<CGeometryRow*, CGeometryRow*> {};

class CGeometrySection {
 public:
  explicit CGeometrySection(CMapObject* owner);
  // Deletes the line-end records and the cells; the rows are deleted by
  // the owner before (DeleteRows).
  ~CGeometrySection();
  CGeometrySection(const CGeometrySection&) = delete;
  CGeometrySection& operator=(const CGeometrySection&) = delete;

  // A copy appended to the shape's list; null when a row cannot be copied.
  // The list is the shape's; the shape passes it in.
  CGeometrySection* CopyTo(CMapObject* shape, CSlimArray<CGeometrySection*, CGeometrySection*>& shapeSections,
                           int* newIndex) const;

  int GetRowCount() const { return m_Rows.GetSize(); }
  // Null past either end. Inline: paths, bounds and row updates ask for
  // rows by the hundred thousand in a batch.
  CGeometryRow* GetRow(int index) const {
    if (index < 0 || index >= m_Rows.GetSize()) return nullptr;
    return m_Rows[index];
  }
  // Appends a row, which the section then owns.
  void AddRow(CGeometryRow* row) { m_Rows.Add(row); }
  void DeleteRows();
  CMapObject* GetOwner() const { return m_pOwner; }

  // The record of the line end at the section's beginning or end; null
  // while no line end of a type was placed there. Most sections never have
  // one, and a record of type 0 draws, hits and bounds nothing, so that a
  // section goes without records until a type is placed.
  CLineEndRecord* GetLineEnd(bool begin) const { return begin ? m_pBeginLineEnd.get() : m_pEndLineEnd.get(); }
  // The record to place a line end of type in: the section's own, made
  // for a type other than 0; null for type 0 while there is none.
  CLineEndRecord* LineEndFor(bool begin, int type);
  // Whether the line end at the beginning, or else the one at the end,
  // hits the page point.
  bool LineEndsHit(const CDoublePoint& pagePoint) const;

  // Recomputes every row's points and the cuts for the line ends.
  void ComputePath();
  // Strokes the outline between the cuts on the owner's output device.
  void DrawOutline();
  // Draws the whole outline as one closed figure, as a fill needs it.
  void DrawFillPath();

  // What reading a section came to: kept; read but dropped (a native
  // section of fewer than two rows); or unreadable (an unknown archive code
  // or a row count out of range), which leaves the archive out of step.
  enum class ReadResult { Kept, Dropped, Unreadable };
  // The rows and cells in the archive: Visible and Filled (one Filled byte
  // in native files of version 13 and older), the row count, then per row
  // its type, its archive code and its data. The framework form keeps
  // every section.
  ReadResult Serialize(CArchiveStream& ar, int version, int sectionIndex);
  ReadResult Serialize(CArchive& ar, int version, int sectionIndex);

  // What a paint reads comes first and together; a cell's value is its
  // last field, so each cell ends just before other fields a paint reads.
  CBoolCell Visible;
  CGeometryRowArray m_Rows;
  int m_BeginCutRow = 0;
  int m_EndCutRow = 0;
  int m_BeginCutIndex = -1;
  int m_EndCutIndex = -1;
  CBoolCell Filled;
  CDoublePoint m_BeginCut;
  CDoublePoint m_EndCut;
  BYTE m_Closed = 0;

 private:
  template <class Archive>
  ReadResult SerializeRows(Archive& ar, int version, int sectionIndex, bool native);

  std::unique_ptr<CLineEndRecord> m_pBeginLineEnd;
  std::unique_ptr<CLineEndRecord> m_pEndLineEnd;

  CMapObject* m_pOwner;
};

// The version from which sections store Visible and Filled as cells.
constexpr int SectionCellsVersion = 14;
// More rows than this in one section is taken for a damaged file.
constexpr int MaxSectionRows = 1 << 20;
