// The vocabulary of the map view's mouse interaction: the tool a page
// context is set to, the modes of its drag state machine, and the maps
// between handle hits, pending modes and the point kinds a handle click
// selects. The page context keeps tool and drag mode as plain ints
// (CPageContext::m_Tool, CPageContext::m_DragMode); the values are those
// stored in workspace files, so they must not change.
#pragma once

enum ToolCode : int {
  ToolSelect = 0,
  ToolRotate = 1,
  ToolEditText = 2,
  ToolTextBox = 3,
  ToolSector = 5,
  ToolLine = 6,
  ToolArc = 7,
  ToolRectangle = 8,
  ToolSpline = 9,
  ToolEllipse = 10,
  ToolZoomBox = 11,
  ToolConnector = 12,
  ToolConnectionPoint = 13,
  ToolInsertVertex = 14,
  ToolScrollHand = 17,
  ToolDirectConnector = 18,
  ToolRelationship = 20,
};

enum DragMode : int {
  DragNone = 0,
  DragMovePending = 1,
  DragVertexPending = 2,
  DragCreateRectangle = 3,
  DragCreateTextBox = 4,
  DragTextBlockPending = 5,
  DragCreateEllipse = 6,
  DragPointsPending = 7,
  DragResizePending = 8,
  DragTextResizePending = 9,
  DragCreatePending = 10,
  DragRotatePending = 11,
  DragRotateSelectionPending = 12,
  DragTextRotatePending = 13,
  DragLineEndPending = 14,
  DragCreateLine = 15,
  DragConnectionPointPending = 16,
  DragNewConnectionPointPending = 17,
  DragNewConnectionPoint = 19,
  DragRotate = 20,
  DragRotateSelection = 21,
  DragTextRotate = 22,
  DragPoints = 23,
  DragResize = 24,
  DragTextResize = 25,
  DragCreatePath = 26,
  DragNewGuide = 27,
  DragAppendSegment = 30,
  DragRubberBand = 31,
  DragControl = 32,
  DragControlPending = 33,
  DragMove = 34,
  DragConnectionPoint = 35,
  DragLineEnd = 36,
  DragTextBlock = 37,
  DragPinPending = 38,
  DragPin = 39,
  DragPan = 40,
  DragTextClick = 41,
  DragRelationshipPending = 44,
  DragRelationship = 45,
};

// What an object's handle hit test reports for the handle under a point.
enum HitKind : int {
  HitRotationHandle = 0,
  HitPin = 1,
  HitTextRotationHandle = 2,
  HitSelectedVertex = 5,
  HitFrameHandle = 6,
  HitTextFrameHandle = 7,
  HitVertex = 10,
  HitSegmentPoint = 11,
  HitLineEnd = 14,
  HitControlHandle = 15,
};

inline bool IsSegmentTool(int tool) {
  return tool == ToolSector || tool == ToolLine || tool == ToolArc || tool == ToolSpline;
}
inline bool IsFrameTool(int tool) { return tool == ToolRectangle || tool == ToolEllipse; }
inline bool IsLineTool(int tool) { return tool == ToolConnector || tool == ToolDirectConnector; }

// The mode a pending mode turns into at the drag's first real move. The
// creation and relationship modes depend on the tool and on what can be
// made, which their tracking decides; they, the active modes and the modes
// tracked as they are answer themselves.
constexpr int ActiveDragMode(int pending) {
  switch (pending) {
    case DragMovePending: return DragMove;
    case DragVertexPending: return DragAppendSegment;
    case DragTextBlockPending: return DragTextBlock;
    case DragPointsPending: return DragPoints;
    case DragResizePending: return DragResize;
    case DragTextResizePending: return DragTextResize;
    case DragRotatePending: return DragRotate;
    case DragRotateSelectionPending: return DragRotateSelection;
    case DragTextRotatePending: return DragTextRotate;
    case DragLineEndPending: return DragLineEnd;
    case DragConnectionPointPending: return DragConnectionPoint;
    case DragNewConnectionPointPending: return DragNewConnectionPoint;
    case DragControlPending: return DragControl;
    case DragPinPending: return DragPin;
    default: return pending;
  }
}

// The pending mode a press on a handle of this kind starts; a rotation
// handle rotates the whole selection about its common centre with Ctrl
// held and two or more objects selected.
constexpr int PendingModeForHit(int hitKind, bool ctrl, int selectedCount) {
  switch (hitKind) {
    case HitRotationHandle: return ctrl && selectedCount >= 2 ? DragRotateSelectionPending : DragRotatePending;
    case HitPin: return DragPinPending;
    case HitTextRotationHandle: return DragTextRotatePending;
    case HitFrameHandle: return DragResizePending;
    case HitTextFrameHandle: return DragTextResizePending;
    case HitVertex: return DragVertexPending;
    case HitLineEnd: return DragLineEndPending;
    case HitControlHandle: return DragControlPending;
    default: return DragPointsPending;
  }
}

// The point kind under which a handle press that ends without a move
// selects the handle's point in its selection entry; -1 for modes that
// select no point.
constexpr int PointKindOfPendingMode(int pending) {
  switch (pending) {
    case DragVertexPending:
    case DragPointsPending: return 0;
    case DragResizePending: return 1;
    case DragRotatePending: return 2;
    case DragLineEndPending: return 3;
    case DragPinPending: return 4;
    case DragTextResizePending: return 5;
    case DragTextRotatePending: return 6;
    case DragConnectionPointPending: return 8;
    case DragControlPending: return 9;
    default: return -1;
  }
}
