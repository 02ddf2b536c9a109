// CConnectorObject: a one-dimensional shape whose ends are glued to other
// objects; a smart connector lays its own path of horizontal and vertical
// segments around the boxes of the objects it joins.
#pragma once

#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArray.h"

// The position a user gave a middle segment of the route by dragging its
// control point: mode 0 free, 1 vertical with its x fixed, 2 horizontal
// with its y fixed. The point is in the parent's coordinates.
struct CFixedSegment {
  int mode = 0;
  CDoublePoint point;
};

// A node of the routing graph, in page coordinates. direction: the side
// code its builder gave a start or target node, else the way the last move
// went: 0 toward smaller y, 1 smaller x, 2 larger y, 3 larger x.
struct CRouteNode {
  double x = 0.0;
  double y = 0.0;
  int level = -1;
  int direction = -1;
  CRouteNode* previous = nullptr;
  int cost = -1;
};

// One routing line: a horizontal one has y1 == y2, a vertical one
// x1 == x2; once normalised the first end is the smaller.
struct CRouteLine {
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
};

// Pending-update bits of a connector, beside the base object's.
namespace ConnectorPending {
// The text origin formulas wait to be compiled until the route is laid.
constexpr UINT CompileTextOrigin = 1u << 1;
}  // namespace ConnectorPending

class CRoutePointArray : public CArray<CRouteLine, const CRouteLine&> {};
class CRouteNodeArray : public CArray<CRouteNode*, CRouteNode*> {};

class CConnectorObject : public CShapeObject {
 public:
  // An empty connector for readers and copies.
  CConnectorObject();
  // A smart connector under parent with both ends at the page point: one
  // section of a Start row and five line rows, and three control rows.
  CConnectorObject(CMapObject* parent, CDoublePoint point);
  ~CConnectorObject() override;

  // ======== Overrides, in the base object's order ========

  // ---- Drawing, handles and hit tests ----
  // A smart connector draws its route with its own pen and never fills.
  BOOL IsVisibleInView() override;
  void DrawDragFeedback(int kind) override;
  void DrawSelectionHandles(const CPodArray* selectedPoints, int state, int pointKind) override;
  CMapObject* HitTestBounds(const CDoublePoint* point, int mode) override;
  BOOL HitTest(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) override;

  // ---- Control points and fixed segments ----
  // The base move, then the fixed-segment points by the same delta.
  void MoveByOffset(double dx, double dy) override;
  // Active control rows; 0 for a direct connector.
  int CountFlaggedControlRows() override;
  // The shape's binding; a smart connector then keeps exactly three
  // control rows placed on its route and six geometry rows.
  void BindToPage(CPageContext* context, CMapObjectArray* placed) override;
  // The point that "_CenterX()" and "_CenterY()" answer: the middle of the
  // route's middle segment.
  CDoublePoint GetLocalCentre() const override;
  // A smart connector moves a middle segment and fixes its position.
  void MoveControlHandle(const CDoublePoint& page, int index, int recordUndo) override;
  // The fixed-segment points move by (dx, dy); only the coordinate each
  // mode fixes matters.
  void OffsetRoute(double dx, double dy) override;
  // The fixed-segment points are taken from the control points.
  void PrepareRegroup() override;
  // The three modes as decimal digits, segment 1 in the hundreds; setting
  // answers the hundreds digit.
  void SetRouteStyleCode(int code) override;
  int GetRouteStyleCode() const override;
  // The base swap of the ends, then the fixed segments in reverse order
  // and a new route.
  void SwapEnds() override;
  // Records the active control points' positions for undo (action 112).
  void RecordControlPointsUndo();
  void PlaceControlPoints();
  void PlaceAllControlPoints();
  int CountRouteSegments();

  // ---- Editing: smart and direct, ends, glue, pending updates ----
  void FitFrameToContent() override;
  void RecompileCells() override;
  void OnNotify(int code) override;
  void DetachAsTemplate() override;
  void MoveFrameOrigin(const CDoublePoint& minimum, const CDoublePoint& maximum) override;
  int DeletePoints(const CPodArray& points, int kind) override;
  void RelinkFormulas() override;
  void RefreshLocalPin() override;
  void PrepareDrag(void* arg) override;
  void DragTo(const CDoublePoint& point, int toggle) override;
  int FinishDrag(void* reserved) override;
  int MarkCellChanged(CCell* cell) override;
  void ApplyPendingUpdates() override;
  // Turns a smart connector into a direct one, with undo (45, then 30 per
  // control row).
  void MakeDirect();
  // Sets the smart flag keeping every row where it is on the page.
  void SetSmart(int smart);
  // A one-dimensional smart connector turns direct first; then the shape's.
  int InsertVertex(int section, int row, const CDoublePoint* pagePoint) override;
  void SplitSectionAt(int section, int row, const CDoublePoint* pagePoint) override;

  // ---- Connection points on the route ----
  int AddConnectionPointAt(const CDoublePoint& page) override;
  void SetConnectionPointAt(const CDoublePoint& page, int index) override;
  // Binds a connection point's cells to the route segment under the local
  // point; 1 when bound to the route.
  int GlueToRoute(CCell* xCell, CCell* yCell, CDoublePoint local);
  // Puts deleted rows back inside one batch edit; a one-dimensional
  // connector keeps its size, pin and control rows as they are.
  CMapObject* ReinsertRows(CPtrArray* records) override;

  // ---- Data model and construction ----
  // Drops the routing state; geometry, control rows and text stay.
  void Clear() override;
  int GetType() const override { return 5; }
  // The shape record, then the smart flag and, when it is set, the three
  // end kinds. Native files before version 19 also hold the end points,
  // those of versions 6 to 18 the glue types; they are read, never written.
  void Serialize(CArchiveStream& ar, int version) override;
  int Serialize(CArchive& ar, int version) override;
  CMapObject* Clone() const override;
  // A smart connector refuses to become two-dimensional.
  int SetIs2D(int is2D) override;
  bool IsSmartConnector() const override { return m_Smart != 0; }

  // ---- Routing ----
  // Lays the route of a smart connector out; nothing for a direct one.
  void RouteConnector() override;

  // ======== Operations the connector adds ========

  virtual int IsConnector() const { return 1; }
  virtual int IsDirectConnector() const { return m_Smart == 0 ? 1 : 0; }
  virtual int IsDirectConnector2() const { return m_Smart == 0 ? 1 : 0; }
  virtual int IsDirectConnector3() const { return m_Smart == 0 ? 1 : 0; }
  // The shape's copy, then the smart flag and segment count; the fixed
  // segments and routing state are not copied.
  virtual void CopyConnectorFrom(const CConnectorObject* source);

  // Deletes the route nodes and empties the path and the track arrays.
  void ClearRoute();
  // Ties the transform and the text box to the ends: a smart connector is
  // the box its ends span, a direct one a line of their length and angle.
  void WriteLineFormulas();
  // Both ends at the point (in the owning group's coordinates), unglued.
  void InitEnds(CDoublePoint point);

  // ---- Routing ----
  // Fills the routing state through the grid builders; answers the
  // obstacle code: 0 none, 1 begin box, -1 end box, 2 both.
  int PrepareRoute();
  // The box of a glued object in page coordinates; for a smart connector
  // the box of the segment this end lies on. Answers 1.
  int GetObstacleRect(CMapObject* object, CDoubleRect* out);
  void SearchRoute(const CDoubleRect* first, const CDoubleRect* second);
  void ExpandRouteLevel(int level, const CDoubleRect* first, const CDoubleRect* second);
  void ExpandRouteNode(CRouteNode* node, const CDoubleRect* first, const CDoubleRect* second);
  // Whether the axis-parallel segment a-b keeps clear of the boxes.
  int IsSegmentFree(const CDoublePoint& a, const CDoublePoint& b, int vertical, const CDoubleRect* first,
                    const CDoubleRect* second);
  int IsSegmentFree(const CRouteNode* a, const CRouteNode* b, int vertical, const CDoubleRect* first,
                    const CDoubleRect* second);
  void BuildRoutePath();
  // Moves the path's middle segments to the fixed positions that fit;
  // frees the others (undo 46) unless a drag is under way.
  int ApplyFixedSegments();
  int DropFixedSegments();
  // Writes the path into the rows and places the control points.
  void ApplyRouteToGeometry();

 private:
  // ---- Routing: helpers ----
  // Frees every fixed segment, recording for undo the code they had
  // before the routing pass began; nothing during a drag. Answers 0.
  int DropFixedSegmentsSince(int codeBefore);
  void RecordFixedSegmentUndo(int code);

 public:

  // ---- Services for the grid builders ----
  void AddRouteNode(const CDoublePoint* p);
  void NormaliseRouteLines();
  // Cut a normalised line by a box: the part left of (above) the box stays
  // in line, the part right of (below) it goes to second. Answers 0 when
  // the box covers the whole line (which is left as it is), 1 when one
  // piece is left, 2 when second holds one.
  int CutHorizontalLine(CRouteLine* line, const CDoubleRect* box, CRouteLine* second);
  int CutVerticalLine(CRouteLine* line, const CDoubleRect* box, CRouteLine* second);
  void AddCrossingNode(const CRouteLine* horizontal, double x, double y1, double y2);

  // ---- Routing graph builders ----
  // Each fills the node and track lists from emptied ones and answers the
  // obstacle code. A glue point outside its object's box (beyond 1e-8),
  // at its centre or not finite makes that end count as free.
  // Neither end glued: the start, the target and two bends; answers 0.
  // Nothing at all when an end is not finite.
  int RouteFreeEnds();
  // One end glued to object (or both to it: glued is then the begin):
  // tracks around the object's box and through the free point, cut by the
  // box. Answers -1 when object is the end object, else 1.
  int RouteOneEndGlued(CMapObject* object, CDoublePoint glued, CDoublePoint other, int gluedIsBegin);
  // Both ends glued to different objects: a ring round both boxes, the
  // gaps between them, margins and the ways out, cut by both. Answers 2.
  int RouteBothEndsGlued();
  // Side of a point in a box: 0 top, 1 left, 2 bottom, 3 right, -1 none
  // (the centre). A box of no height answers top, of no width left.
  int ClassifyGlueSide(const CDoubleRect& box, const CDoublePoint& point) const;
  // Inserts the start node at 0 and the target node at 1.
  void StartRoute(int beginDirection, int endDirection);
  void AddTrackCrossings();

 private:
  // ---- Control points: helpers ----
  // The rows bounding control point k's segment (k = 1..3); false when the
  // first section is too short to have it.
  bool GetControlSegment(int k, CGeometryRow** first, CGeometryRow** second) const;
  void PlaceControlPointOnSegment(int k);

 public:
  // A smart connector's first section gets its Start row and at least
  // five line rows: a file that stores no geometry for it (an XML
  // document) leaves the route nowhere to go.
  void EnsureRouteRows();

 private:
  // ---- Editing: helpers ----
  // One end's glue (1 begin, 2 end) decided again where it lies.
  void RedecideEndGlue(int end);

 public:
  BYTE m_Smart = 0;
  CFixedSegment m_FixedSegments[3];
  BYTE m_SegmentCount = 0;
  CRouteNodeArray m_RouteNodes;
  CRouteNodeArray m_RoutePath;
  CRoutePointArray m_HorizontalLines;
  CRoutePointArray m_VerticalLines;
  CDoublePoint m_RouteBegin;
  CDoublePoint m_RouteEnd;
};
