// CShapeObject: the drawn figure of topics, text boxes, figures and lines:
// its geometry sections, its text block and ShowText cell, and its answers
// to the page's drawing, bounds, hit tests and recalculation.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "core/CCell.h"
#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "core/CPodArray.h"
#include "core/CPointTransform.h"
#include "core/CSlimArray.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CGeometryRow;
class COutputDevice;
class CPageContext;
class CPodArray;
struct CSelectedPoint;
class CSortedIntMap;
class CTextBlock;
struct CHitResult;
struct CHtmlExportOptions;

class CGeometrySectionArray : public CSlimArray<CGeometrySection*, CGeometrySection*> {};

class CShapeObject : public CMapObject {
 public:
  // An empty shape without page context or parent, for readers and copies.
  CShapeObject();
  // Under parent at a page point: one scale unit in size, with one section
  // that begins with a Start row at the point.
  CShapeObject(CMapObject* parent, const CDoublePoint& point);
  // A one-dimensional line between two page points whose Width, Angle and
  // pin follow its ends by formula.
  CShapeObject(CMapObject* parent, CDoublePoint begin, CDoublePoint end);
  ~CShapeObject() override;

  // ======== Operations of the base object, in its order ========

  // Draws shadow, fill, outline with line ends and text; 0 when the shape
  // is not to be drawn or drawing failed. The device and page context are
  // left as they were found on every exit.
  BOOL IsVisibleInView() override;
  // Base cells, geometry cells, ShowText and the text block's cells.
  void CollectCells(std::vector<CCell*>& cells) override;
  // Rows of section i; -1 outside the sections.
  int GetGeometryRowCount(int section) const override;
  int GetCharRunCount() const override;
  int GetParaRunCount() const override;
  int GetShowText() override;
  // The low byte of show, unless the cell is guarded.
  void SetShowText(int show) override;
  // Lays the text block out at TextWidth.
  void LayoutText() override;
  // Fits Width, Height and pin of a two-dimensional shape to its geometry;
  // the angle stays, the extent is taken at angle 0. Never writes a
  // non-finite value and keeps at least one scale unit of size.
  void FitFrameToContent() override;
  // The base binding, then rows, sections and text compiled (a formula
  // that fails becomes a plain value) and recomputed.
  void BindToPage(CPageContext* context, CMapObjectArray* placed) override;
  void RebindToPage(CPageContext* context) override;
  // Shown, showing something, and its cached bounds not inside area.
  bool ExtendsBeyond(const CDoubleRect& area) override;
  void RecompileCells() override;
  // Row type of a row; 0 outside the sections or rows.
  int GetGeometryRowType(int section, int row) const override;
  // Visible value of section i; 0 outside the sections.
  int GetSectionVisible(int section) override;
  // The base mirror, then the text block placed again.
  void MirrorX(double axis) override;
  void MirrorY(double axis) override;
  // Frees the base rows, the shape points and every section. The text
  // block and ShowText stay; the build cursors go back to no section and
  // no row.
  void Clear() override;
  int GetType() const override { return 2; }
  // The common block, the sections, ShowText (native form from version
  // 23) and the text block. The native reader drops sections of fewer than
  // two rows; an unknown row code fails the read (native: the archive
  // exception of damaged data; framework: answers 0).
  void Serialize(CArchiveStream& ar, int version) override;
  int Serialize(CArchive& ar, int version) override;
  void InitDblClickAction() override;
  // Text selection, vertex handles or the base handles, by tool.
  void DrawSelectionHandles(const CPodArray* selectedPoints, int state, int pointKind) override;
  // The two control handles of a relationship.
  void DrawExtraHandles(int state) override;
  // Stores the parent's placement and places the text block with it.
  void SetWorldTransform(const CPointTransform* transform) override;
  // Every row's path, every section's drawn span and line-end records.
  void UpdateGeometry() override;
  void UpdateGeometryAndShadow() override;
  // Unites the cached bounds of a shape that shows something into the box.
  int UnionPrintableBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) override;
  // The cached bounds; answers whether the shape shows anything.
  int GetBounds(CDoublePoint& corner1, CDoublePoint& corner2) override;
  int GetBoundsBeyond(CDoublePoint& corner1, CDoublePoint& corner2, const CDoublePoint& low,
                      const CDoublePoint& high) override;
  // The whole box of the shape through frame (GetBoundingBox without the
  // geometry-only restriction); the cached bounds are computed through it.
  int OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner,
                     int boxes) override;
  // Moves the pin so that the box gets these corners in the parent's frame
  // while the geometry keeps its place on the page.
  void MoveFrameOrigin(const CDoublePoint& minimum, const CDoublePoint& maximum) override;
  // After the box changed: size-following connection points and control
  // rows take the new size, a size-following local pin carries the origin
  // with it, and the pending bits given are set.
  void FollowFrameChange(UINT pendingBits);
  CMapObject* Clone() const override;
  // Lays the text out and grows the shape, or its text box, to fit it;
  // shrinks only when mayShrink is set.
  void FitSizeToText(int mayShrink) override;
  // The nearest point of any row's segment; 0 when no row offers one.
  int FindNearestOutlinePoint(const CDoublePoint& page, CDoublePoint& out) override;
  // The base pin refresh, then every row's recompute, then the text block.
  void RefreshLocalPin() override;
  // Every row updates its dependent cells after an edit.
  void UpdateRowSegments() override;
  // Region hit test of text, outline and filled sections.
  CMapObject* HitTestBounds(const CDoublePoint* point, int mode) override;
  CMapObject* HitTestText(const CDoublePoint& page) override;
  // By tool: text box handles, vertex test, or the base handles. extra is
  // the selected-point list (a CPodArray); remember commits the hit row.
  BOOL HitTest(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) override;
  // A relationship's two curve control handles.
  BOOL HitTestExtraHandles(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) override;
  // Line ends and paths of the visible sections only.
  CMapObject* HitTestGeometry(const CDoublePoint& page) override;
  CMapObject* GetTextOwner() override { return this; }
  IFormulaTextBlock* GetTextBlock(int flag) override;
  CString GetText() override;
  // The text block while ShowText is on and the text is computed (its
  // formula begins with "="); null otherwise. A text that is shown and
  // not computed is the one that may be edited.
  IFormulaTextBlock* GetFormulaTextBlock() override;
  // Font-table forwards to the text block's character runs.
  void CollectFonts(CFontMap& target, const CFontMap& source) override;
  void CollectRunFonts(CFontMap& target, const CFontTable& source) override;
  void RemapFonts(const CSortedIntMap& map) override;
  int ClampRunFonts(int fontCount, int fallback) override;
  CCell* GetShowTextCell() override;
  // Re-evaluates a computed text and lays it out again.
  void RefreshTextFormula() override;
  // Every row adds its vertex handles under the tool.
  void AddVertexHandleArea(CDoubleRect& rect, int tool) override;
  // A relationship adds its control handles for the tools that show them.
  void AddExtraHandleArea(CDoubleRect& rect, int tool) override;
  // Pending-update bits for a changed geometry, section or ShowText cell;
  // other cells go to the text block. 1 when the cell is the shape's.
  int MarkCellChanged(CCell* cell) override;
  // Normalise, row follow-ups and the text block's pending changes around
  // the base pass; then the closed flags again.
  void ApplyPendingUpdates() override;
  // One polygon line per visible section and one for the text, nested
  // polygons dropped; 0 when the shape takes no part.
  int WriteImageMapArea(CString& text, const CString& baseName, void* application, const CHtmlExportOptions& options,
                        const CDoublePoint& origin, const CDoublePoint& scale) override;
  // CR LF and the shown text, for a visible, printing shape.
  void AppendText(CString& text) override;

  // Geometry as the formula engine and the other kinds reach it.
  int GetGeometrySectionCount() const override { return m_Sections.GetSize(); }
  CCell* GetGeometryRowCell(int section, int row, int cellNumber) override;
  CCell* GetGeometrySectionCell(int section, GeometrySectionCell which) override;
  CGeometryRow* GetGeometryRow(int section, int row) override;

  // ======== Operations the shape adds ========

  // This shape becomes a copy of source, geometry included; meant for a
  // shape without sections.
  virtual void CopyShapeFrom(const CShapeObject* source);
  // All but the geometry, identity included; no connection points or
  // control rows.
  virtual void CopyPropertiesFrom(const CShapeObject* source);
  // Replaces the text block by a copy of source's keeping this shape's
  // pins and sizes; answers the text block now in use.
  virtual CTextBlock* AdoptTextFormat(CTextBlock* source);
  // Box of one section through frame, with line ends and half the line
  // weight unless geometryOnly; nothing outside the sections.
  virtual void GetSectionBounds(const CPointTransform* frame, CDoublePoint* lowerLeft, CDoublePoint* upperRight,
                                BOOL geometryOnly, int section);
  // Marks elliptical arcs for a formula rewrite after the owning group's
  // identity changed.
  virtual void RelinkFormulas();

  // ---- Text ----
  // The text block while ShowText is on and the text is not computed;
  // null otherwise.
  CTextBlock* GetEditableTextBlock();

  // ---- Sections ----
  // Section index; null outside the sections.
  CGeometrySection* GetSection(int index) const;
  // A new section of one Start row at the page point; becomes current.
  int BeginSection(CDoublePoint pagePoint);
  // Whether the last row's X and Y hold exactly "Geometry%d.X1" and
  // "Geometry%d.Y1" with the section's own number.
  BOOL IsSectionClosed(const CGeometrySection* section) const;
  BOOL HasVisibleSection() const;
  void RenumberSections(int from);
  // Moves every row of every section by (dx, dy) in local coordinates.
  void OffsetGeometry(double dx, double dy);
  // The line-end computation of UpdateGeometry without the paths, drawing
  // each arrowhead in colour.
  void DrawLineEnds(const COLORREF* colour);

  // ---- Geometry undo: the primitives undo and redo apply ----
  // Each does nothing when its section or row index no longer fits.
  virtual void SetRowType(const RowTypeRecord* r);
  virtual void OffsetRowControl(const RowControlRecord* r);
  // Puts the rows of RowDeletionRecords back; a list that no longer fits
  // the shape is refused whole and keeps its rows. Answers the shape.
  virtual CMapObject* ReinsertRows(CPtrArray* records);
  // Puts a section back and takes it from the record; a record whose index
  // no longer fits is refused and keeps its section. Answers the shape.
  CMapObject* ReinsertSection(SectionRecord* r);
  // Takes a section out; the caller owns it (null outside the sections).
  OwnedSection RemoveSection(int index);
  // Takes the last vertex off a section, the closing row staying last; the
  // caller owns the row (null outside the sections).
  std::unique_ptr<CGeometryRow> RemoveLastVertex(int sectionIndex);
  // Takes the row when its section exists, before a closing row; otherwise
  // the row stays with the caller.
  void AppendVertexRow(std::unique_ptr<CGeometryRow>& row);
  // Arcs that cannot bow become lines, recording 17 and 16 for each.
  void FlattenDegenerateArcs();
  // Width, Height, pin and origin offset back to saved values, and what
  // follows from them.
  void RestoreSavedSize(double width, double height, CDoublePoint pin, CDoublePoint originOffset);

  // ---- Vertex deletion ----
  // 1 deleted (recording 21, or 26 when the whole section goes), 0 refused
  // with nothing changed. removed, when given, says which rows went.
  // handOver, when given, receives that 21 or 26 record, owning what went,
  // instead of the undo list.
  int DeleteVertex(CGeometryRow* row, DeletedVertexRows* removed = nullptr,
                   std::unique_ptr<CUndoRecord>* handOver = nullptr);
  // Whether deleting the row's vertex takes its whole section (which the
  // only section of a figure refuses).
  bool VertexDeletionTakesSection(const CGeometryRow* row) const;
  // Side 1 keeps the last count rows, side 2 the first count rows. With
  // deleteRows 0 the rows taken out go to taken when it is given and are
  // deleted otherwise. Answers 1; 0 with nothing changed for a section or
  // count (1..rows) that does not fit.
  int TruncateSection(int section, int side, int count, int deleteRows,
                      std::vector<std::unique_ptr<CGeometryRow>>* taken = nullptr);
  // Appends to out one new RowDeletionRecord per row the trim will remove;
  // the records do not own those rows yet (AdoptTakenRows).
  void RecordRowRemovals(CPtrArray* out, const EndTrimRecord* cut);

  // ---- Section editing ----
  // 1, or 0 when a row cannot be cloned (what was appended stays).
  virtual int AppendSectionsOf(CShapeObject* source);
  virtual void AppendSectionOf(CShapeObject* source, int index);
  // 1 when at least one pair of open sections was joined.
  virtual int JoinTouchingSections();
  virtual void MergeSections(CGeometrySection* first, CGeometrySection* second);
  virtual void DeleteSection(int index);
  virtual void DeleteAllSections();
  // Index of the new two-row section.
  virtual int AddSection();
  // Row count of the section after the insertion, minus 1.
  virtual int AppendRowToSection(int index);
  virtual void MoveRowHandle(double dx, double dy, int section, int row, int handle);
  virtual void OffsetRowPoint(double dx, double dy, int row, int section);
  void ReglueBeginCells() override;
  void ReglueEndCells() override;

  // ---- Adding a row at a point ----
  // The new row; null for a type outside 1..5 or without a current row.
  virtual CGeometryRow* AddRowAtPoint(const CDoublePoint* pagePoint, int rowType, const CDoublePoint* bowPoint);

  // ---- Vertex insertion and section split ----
  // 1 when a vertex was inserted, 0 when nothing changed.
  virtual int InsertVertex(int section, int row, const CDoublePoint* pagePoint);
  virtual void SplitSectionAt(int section, int row, const CDoublePoint* pagePoint);

  // ---- Vertex moves, resize and finishing a drag ----
  // arg is the selected-point list (a CPodArray) in edit modes 5 and 11.
  void PrepareDrag(void* arg) override;
  void DragTo(const CDoublePoint& point, int toggle) override;
  // reserved is the selected-point list (a CPodArray) in edit modes 5 and 11.
  int FinishDrag(void* reserved) override;
  virtual void MoveSelectedHandles(CDoublePoint delta, const CPodArray* selected);
  // closedFlags, when given, holds one value per section.
  virtual void ApplyHandleMove(CDoublePoint delta, const CPodArray* selected, const std::vector<int>* closedFlags);

  // ---- Vertex editing support ----
  // Kind 0 deletes the selected vertices; 1 when every deletion succeeded.
  int DeletePoints(const CPodArray& points, int kind) override;
  using CMapObject::DrawDragFeedback;
  // The feedback of the current edit mode for the selected points.
  virtual void DrawDragFeedback(const CPodArray* points);
  // Page position of a neighbour of the selected point; 0 when it names
  // no row.
  virtual BOOL GetSegmentEnd(CDoublePoint* out, const CSelectedPoint* p, BOOL leftmost);
  virtual CDoublePoint GetRowHandlePoint(int section, int row, int handle);
  // The vertex nearest to the page point, spline starts left out; 1.
  int NearestGeometryPoint(const CDoublePoint& page, CDoublePoint& out) override;
  // The hover outline: every row of each visible section, when the line
  // pattern is not 0.
  void TraceOutline() override;

  // ---- Splitting along another shape ----
  // New shapes of the pieces of the closed first section go to newShapes;
  // 1 when at least one piece was made.
  BOOL SplitBySection(CShapeObject* other, CPtrArray* newShapes) override;
  BOOL SplitSectionAlong(CGeometrySection* cuttingPath, CGeometrySection* piece, CPtrArray* results);
  BOOL SplitRemainingSections(CGeometrySection* cuttingPath, CPtrArray* work, CPtrArray* results);
  // Fills a and b with the two pieces of s cut by c between two crossings.
  void BuildSplitSections(CGeometrySection* s, int i1, int i2, CGeometrySection* c, int j1, int j2,
                          const CDoublePoint* p1, const CDoublePoint* p2, const int* q1, const int* q2,
                          CGeometrySection* a, CGeometrySection* b);
  // Append the stretch of source from fromPoint on row from to toPoint on
  // row to, with or against row order; the last row appended, or null.
  CGeometryRow* AppendStretchForward(CGeometrySection* source, int from, int to, const int* fromPair,
                                     const int* toPair, const CDoublePoint* fromPoint, const CDoublePoint* toPoint,
                                     CGeometrySection* target, int* rowCounter, int sectionIndex);
  CGeometryRow* AppendStretchBackward(CGeometrySection* source, int from, int to, const int* fromPair,
                                      const int* toPair, const CDoublePoint* fromPoint, const CDoublePoint* toPoint,
                                      CGeometrySection* target, int* rowCounter, int sectionIndex);

  // ---- Double outline ----
  // A new shape, owned by the caller, drawing every section twice.
  CShapeObject* MakeDoubleOutline() override;

  // ---- Relationship curve ----
  void UpdateRelationshipPath() override;

  // ---- Cells during recalculation ----
  void CollectGeometryCells(int unregisterFlag, std::vector<CCell*>& cells, BOOL collectOnly);
  void ReleaseRowCells(int section, int row);
  void MarkGeometryChanged();

  // ---- Placement and text fitting ----
  // At least one visible section, or a text that is shown and not empty.
  bool ShowsAnything();
  // Grows the box to the text box inside its own batch step; leaves the
  // page context's batch depth as it found it.
  void GrowToText();

  // ---- Bounds ----
  // Box of geometry, arrowheads, half the line weight, text and shadow
  // through t; 0 with the corner box when nothing is visible.
  int GetBoundingBox(const CPointTransform* t, CDoublePoint* min, CDoublePoint* max, int geometryOnly);

  // ---- Hit tests and handles ----
  // Page positions of a relationship's two control handles; 0 unless the
  // shape has its three-row curve.
  int GetRelationshipHandles(CDoublePoint* first, CDoublePoint* second);

  // ---- Drawing ----
  using CMapObject::DrawOutline;
  void DrawShadow();
  void FillSections(int foreIndex, int backIndex, int fillCode);
  // The pen must be selected; filled sections are left out when the shape
  // has a fill and includeFilledSections is 0.
  void DrawOutline(const COLORREF* colour, int includeFilledSections);
  // The filled, visible sections as one path; the device's end-path result.
  int BuildFillPath(COutputDevice* device);
  RECT GetFilledDeviceBounds();

 protected:
  // The first section of the positional constructor.
  void StartFirstSection(const CDoublePoint& point);

 private:
  // The arrowhead at the begin or end of a section of two rows or more:
  // the cut of the path and the record that draws and bounds it.
  CLineEndRecord* PlaceLineEnd(CGeometrySection* section, bool begin, double scale);
  // Widens the box by the arrowheads of an open section whose end rows
  // have points.
  void ExtendByLineEnds(CGeometrySection* section, double scale, CDoublePoint* min, CDoublePoint* max);

  // ---- Geometry undo ----
  // Takes a section out of the list with its cells released from the page;
  // the caller owns it.
  OwnedSection TakeSectionOut(int index);
  // ---- Section editing, adding rows and vertex insertion ----
  // Releases the row's cells from the page's registry and deletes it; the
  // drawing cursor lets go of it.
  void DeleteRowWithCells(CGeometryRow* row);
  // Deletes a section already taken out of m_Sections, with its rows.
  void DeleteSectionObject(CGeometrySection* section);
  // The section's rows become rows, in order, indexes following places.
  void SetSectionRows(CGeometrySection* section, int sectionIndex, const std::vector<CGeometryRow*>& rows);
  // Appends a copy of source's section index; 0 when a row cannot be
  // cloned.
  int AppendSectionCopy(CShapeObject* source, int index, bool takeAngle);
  // Ties the last row to the first with the section's own number.
  void WriteClosingFormulas(CGeometrySection* section, int index);
  // Re-expresses the row's cells by number (even against Width, odd
  // against Height), with undo; cells the row lacks are skipped.
  void ExpressProportional(CGeometryRow* row, std::initializer_list<int> cellNumbers);
  // The proportional row cells of one axis (first cell 0 or 1), evaluated
  // and announced unless the batch has already done so.
  void ReglueRowCells(int firstCell);
  // A picked page point moved onto the outline, in local coordinates.
  CDoublePoint PickedOutlinePoint(const CDoublePoint& page);
  // The pending updates worked off inside a batch edit of their own.
  void WorkOffPendingUpdates();
  // Takes a section out for a split: kept by undo action 26 while the undo
  // list records, deleted otherwise.
  void TakeOutSectionForUndo(int index);
  void RecordSectionAdded(int index);
  // Ends a segment that a drawing tool added (edit mode 8).
  void FinishAddedSegment();

 public:
  // Members keep the names that the file formats use.
  //
  // The shape's first fields are those its paint reads, beside the ones of
  // the base object that end it.
  CGeometrySectionArray m_Sections;
  CTextBlock* m_TextBlock = nullptr;
  CBoolCell m_ShowText;
  int m_CurrentSection = 0;
  CGeometryRow* m_LastRow = nullptr;
  // Set by a native read that found sections and dropped every one of them
  // as too short: such a figure is damaged and its group leaves it out. A
  // shape stored without sections (a text-only shape) is kept.
  bool m_bLostEverySectionOnRead = false;

 private:
  // The points a drag of edit mode 5 or 11 moves: DragTo carries no list,
  // so PrepareDrag keeps a copy of the one it was given until FinishDrag.
  // Made for the drag: a map holds many shapes, and drags one at a time.
  std::unique_ptr<CPodArray> m_DragPoints;
};
