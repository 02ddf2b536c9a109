// Topic maps for tests of topic boxes, hanging, ordering and navigation:
// boxes placed by their left top corner and topic groups whose figures sit
// where a test puts them.
#pragma once

#include "tests/support/MapObjectKinds.h"

namespace topic_kinds {

using namespace mapobject_kinds;

// A page whose ids up to 1000 are in use, so that formulas naming objects
// by "ObjID" reach them.
struct TopicPage : KindsPage {
  TopicPage() { page.highestId = 1000; }
};

// Origin at the left top corner, the pin at 0, the bounds refreshed in the
// frame of the object's group.
inline void PlaceBox(CMapObject& box, double left, double top, double width, double height) {
  CShapeCellBlock& cells = *box.GetTransformCells();
  cells.OriginX.SetDouble(left);
  cells.OriginY.SetDouble(top);
  cells.Width.SetDouble(width);
  cells.Height.SetDouble(height);
  cells.LocPinX.SetDouble(0);
  cells.LocPinY.SetDouble(0);
  box.UpdateHandlePoints();
  box.UpdateGeometry();
}

// A topic group at the page origin (so its local frame is the page's) whose
// text figure, and for element types 12..17 outline figure, cover the box
// given; the branch end (control row 2) sits at end.
inline TestGroup* PlaceTopic(TestGroup& parent, int elementType, int id, const CDoubleRect& box,
                             const CDoublePoint& end, FakeTextBlock* text = nullptr) {
  TestGroup* topic = TopicBuilder::Build(parent, elementType, id, text);
  topic->m_Cells.LocPinX.SetDouble(0);
  topic->m_Cells.LocPinY.SetDouble(0);
  topic->SetWorldTransform(nullptr);
  for (CMapObject* member : topic->m_Members)
    PlaceBox(*member, box.left, box.top, box.right - box.left, box.bottom - box.top);
  topic->GetControlRow(1)->X.SetDouble(end.x);
  topic->GetControlRow(1)->Y.SetDouble(end.y);
  return topic;
}

// A guide that answers its direction as the guide kind does.
class DirectedGuide : public TestGuide {
 public:
  int IsHorizontalGuide() const override { return m_Horizontal; }
  CMapObject* Clone() const override { return new DirectedGuide; }
};

}  // namespace topic_kinds
