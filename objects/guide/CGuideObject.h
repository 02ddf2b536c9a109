// CGuideObject: a horizontal or vertical guide line of a page, a position
// on one axis that dragged objects snap to, drawn across the whole view.
#pragma once

#include "core/CDoublePoint.h"
#include "objects/mapobject/CMapObject.h"

class CGuideObject : public CMapObject {
 public:
  // Vertical, at the page origin.
  CGuideObject();
  // Under parent at a page point: a horizontal guide (orientation non-zero)
  // takes the point's y, a vertical one its x, the other pin cell 0. The
  // creation code stays the base constructor's until the view finishes the
  // step.
  CGuideObject(CMapObject* parent, const CDoublePoint& pagePoint, int orientation);
  ~CGuideObject() override = default;

  // A guide lives only in a page's root group; inside any other group it
  // draws, hits and repaints nothing.
  bool IsInPageRoot() const;

  // ======== Overrides, in the base object's order ========

  // A one-pixel line across the visible device rectangle; 0 when not drawn
  // (printing, hidden layer, guides switched off, a step under way).
  BOOL IsVisibleInView() override;
  // The drawing's guide switch.
  BOOL IsDisplayed() override;
  // Only along the guide's own axis, by the page displacement as it is.
  void MoveByOffset(double dx, double dy) override;
  void GlueToGuides() override {}
  void CollectPageReferences(int pageId, CMapObjectArray& list) override {}
  int GetType() const override { return 4; }
  // The dashed pair of lines either side of a selected guide, anchored to
  // the page so that they do not crawl when the view scrolls.
  void DrawSelectionHandles(const CPodArray* selectedPoints, int state, int pointKind) override;
  void DrawIdleFeedback(int style) override;
  // The line in the pen the caller selected.
  void DrawDragFeedback(int kind) override;
  // A guide has no frame, so its highlight draws nothing.
  void DrawOutline() override {}
  void RewriteFormulasInGroup() override {}
  int UnionPrintableBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) override { return 0; }
  int GetBounds(CDoublePoint& corner1, CDoublePoint& corner2) override { return 0; }
  // Null when the copy cannot be made.
  CMapObject* Clone() const override;
  int FindNearestSnapPoint(const CDoublePoint& page, CDoublePoint& out) override { return 0; }
  // Strictly within 10 device pixels of the guide's position.
  CMapObject* HitTestBounds(const CDoublePoint* point, int mode) override;
  // A guide is never picked as the object under a point, so a line end
  // dropped beside one stays free instead of gluing to it.
  int ContainsPoint(const CDoublePoint& page) override { return 0; }
  int IsOnFrameEdge(CDoublePoint page) override { return 0; }
  BOOL HitTest(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) override { return FALSE; }
  int HitConnectionPoint(const CDoublePoint& page) override { return -1; }
  int FindGlueTarget(CDoublePoint& page, int create) override { return -1; }
  int HitControlPoint(const CDoublePoint& groupPoint) override { return -1; }
  int FindConnectionPointAt(const CDoublePoint& page) override { return -1; }
  int FindGluePosition(CDoublePoint& page) override { return -1; }
  int FindConnectionPointAtDeep(const CDoublePoint& page, CMapObject*& target, int dimension) override { return -1; }
  int FindGluePositionDeep(const CDoublePoint& page, CMapObject*& target, int dimension) override { return -1; }
  int HitConnectionPointDeep(CDoublePoint& page, CMapObject*& target, int dimension) override { return -1; }
  int FindGlueTargetDeep(CDoublePoint& page, CMapObject*& target, int create, int dimension) override { return -1; }
  // A drag of the guide (creation code 3) starts by freeing its pin
  // formulas with undo, moves it on each step, and ends the step.
  void PrepareDrag(void* arg) override;
  void DragTo(const CDoublePoint& point, int toggle) override;
  int FinishDrag(void* reserved) override;
  // A strip ±32000 device units long and 10 page units wide around the
  // guide, merged into the page context's dirty rectangle.
  void InvalidateArea() override;
  void AddToolHandleArea(CDoubleRect& rect, int tool) override {}
  int WriteImageMapArea(CString& text, const CString& baseName, void* application, const CHtmlExportOptions& options,
                        const CDoublePoint& origin, const CDoublePoint& scale) override {
    return 0;
  }
  int IsHorizontalGuide() const override { return m_Orientation; }
  // The common block, then the orientation.
  void Serialize(CArchiveStream& ar, int version) override;
  int Serialize(CArchive& ar, int version) override;

  // ---- Guide ----
  // The base copy, then the orientation.
  virtual void CopyFrom(const CGuideObject& source);
  using CMapObject::CopyFrom;

  // 0: vertical, at OriginX; non-zero: horizontal, at OriginY.
  int m_Orientation = 0;

 private:
  // The pin in device coordinates, through the owning group (the page
  // itself without one); false without a page context.
  bool DevicePin(POINT* out) const;
  // The line across the visible device rectangle in the selected pen.
  void DrawLine(POINT pin);
};
