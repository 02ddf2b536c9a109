// Topic boxes: the box a topic group shows to layout, picking and
// navigation, the handle points of a box, picking under the pointer, device
// rectangles and small lookups of the text box and connection points.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicBoxSpan.h"

namespace {
// Corner 1 supplies left and top, corner 2 right and bottom. Nothing is sorted here, unlike in
// ExtentFromBounds, so the box is only as ordered as the stored corners.
CDoubleRect BoundsOf(CMapObject* object) {
  const CDoublePoint a = *object->GetBoundsCorner1();
  const CDoublePoint b = *object->GetBoundsCorner2();
  return CDoubleRect(a.x, b.x, a.y, b.y);
}

// The member of the topic that holds its text block: the block's owner when
// it names one, else the first figure (not a group) that answers the block.
CMapObject* TextFigureOf(CMapObject* topic) {
  if (CMapObject* owner = topic->GetTextOwner()) return owner;
  IFormulaTextBlock* block = topic->GetTextBlock(0);
  if (block == nullptr) return nullptr;
  if (CMapObject* owner = block->GetOwnerShape()) return owner;
  // The walk is depth first on a stack of its own. Members are pushed last to first, so that of A
  // and B it is A, with everything below it, that is looked at first.
  std::vector<CMapObject*> pending{topic};
  while (!pending.empty()) {
    CMapObject* object = pending.back();
    pending.pop_back();
    if (object->GetMemberCount() == 0) {
      // The topic itself is never the answer, even when it has no members.
      if (object != topic && object->GetTextBlock(0) == block) return object;
      continue;
    }
    for (int i = object->GetMemberCount() - 1; i >= 0; --i)
      if (CMapObject* member = object->GetMember(i)) pending.push_back(member);
  }
  return nullptr;
}
}  // namespace

// IntactTopicBox reads control row 1 and, for types from 12 up, member 1 without checks of its
// own; this test is what makes those reads valid.
bool CMapObject::IsIntactTopic() const {
  if (!IsBranchTopic() || m_ControlRows.GetSize() < 2) return false;
  const int type = GetElementType();
  const int needed = type >= 12 ? 3 : 1;
  if (GetMemberCount() < needed) return false;
  for (int i = 0; i < needed; ++i)
    if (GetMember(i) == nullptr) return false;
  return true;
}

namespace {

// The box of an intact topic; the branch end widens it sideways only when
// asked for.
void IntactTopicBox(CMapObject& topic, CDoubleRect& box, bool withBranchEnd) {
  // From type 12 up the second member alone gives the starting box, and the branch end is not
  // considered even when asked for.
  if (topic.GetElementType() >= 12) {
    box = BoundsOf(topic.GetMember(1));
  } else {
    CMapObject* text = TextFigureOf(&topic);
    if (text == nullptr) text = topic.GetTopicBody();
    // With neither a text figure nor a body the caller's box stays as it came in, so callers must
    // pass one they can use unchanged.
    if (text == nullptr) return;
    box = BoundsOf(text);
    if (withBranchEnd) {
      const CControlRow* end = topic.m_ControlRows[1];
      CDoublePoint e;
      topic.LocalToWorld(&e, CDoublePoint(end->X.GetValue(), end->Y.GetValue()));
      // The end counts by its x alone: a box from 10 to 50 with the end at x 70 reaches to 70, and
      // its top and bottom stay.
      box.left = std::min(box.left, e.x);
      box.right = std::max(box.right, e.x);
    }
  }
  CMapObject* body = topic.GetTopicBody();
  // A body with a single member or none does not widen the box.
  if (body != nullptr && body->GetMemberCount() > 1) {
    const CDoubleRect b = BoundsOf(body);
    box.left = std::min(box.left, b.left);
    box.top = std::min(box.top, b.top);
    box.right = std::max(box.right, b.right);
    box.bottom = std::max(box.bottom, b.bottom);
  }
}

}  // namespace

// The box is left untouched for anything but an intact topic.
void CMapObject::GetBranchGeometry(CDoubleRect& box) {
  if (IsIntactTopic()) IntactTopicBox(*this, box, true);
}

void TopicBoxSpan(CMapObject& topic, double& top, double& bottom) {
  // The incoming top and bottom seed the box, so they survive when no box is found; the zero sides
  // are thrown away. Intactness is not tested here, so the caller must have made sure of it.
  CDoubleRect box(0.0, 0.0, top, bottom);
  IntactTopicBox(topic, box, false);
  top = box.top;
  bottom = box.bottom;
}

// The two parts always add up to the returned height. At height 40, an intact topic of type 14
// gives 20 and 20, any other object 0 and 40. Either pointer may be null.
double CMapObject::SplitTopicHeight(double* first, double* second) {
  CDoubleRect box;
  GetBranchGeometry(box);
  const double h = box.bottom - box.top;
  const int type = GetElementType();
  const bool outlined = IsIntactTopic() && type >= 12 && type <= 17;
  if (first != nullptr) *first = outlined ? h / 2 : 0.0;
  if (second != nullptr) *second = outlined ? h / 2 : h;
  return h;
}

CDoublePoint CMapObject::GetHandlePoint(int index, CMapObject* relativeTo) {
  if (index < 0 || index > 7) return CDoublePoint();
  CDoublePoint point;
  if (IsIntactTopic()) {
    CDoubleRect box;
    GetBranchGeometry(box);
    // The indexes run round the box from the left top: even ones are corners, odd ones the middles
    // of sides. Index 3 takes column 1 and row 2, so a box of 0 to 100 by 0 to 40 gives (50, 40).
    static constexpr int kColumn[8] = {0, 0, 0, 1, 2, 2, 2, 1};  // left, middle, right
    static constexpr int kRow[8] = {0, 1, 2, 2, 2, 1, 0, 0};     // top, middle, bottom
    const double xs[3] = {box.left, (box.left + box.right) * 0.5, box.right};
    const double ys[3] = {box.top, (box.top + box.bottom) * 0.5, box.bottom};
    point = CDoublePoint(xs[kColumn[index]], ys[kRow[index]]);
  } else {
    // Other objects may have fewer than eight shape points; a missing one gives a default point,
    // which is not converted to the frame of relativeTo.
    if (index >= m_ShapePoints.GetSize()) return CDoublePoint();
    const CShapePoint local = m_ShapePoints.GetAt(index);
    LocalToWorld(&point, CDoublePoint(local.X, local.Y));
  }
  if (relativeTo != nullptr) {
    CDoublePoint local;
    relativeTo->WorldToLocal(&local, point);
    point = local;
  }
  return point;
}

int CMapObject::ContainsPoint(const CDoublePoint& page) {
  if (GetElementType() == 21) return 0;
  if (IsIntactTopic()) {
    CDoubleRect box;
    GetBranchGeometry(box);
    // The small margin lets a point on the edge count as inside despite rounding in the
    // coordinates.
    constexpr double kWiden = 1e-8;
    return page.x >= box.left - kWiden && page.x <= box.right + kWiden && page.y >= box.top - kWiden &&
                   page.y <= box.bottom + kWiden
               ? 1
               : 0;
  }
  return HitTestBounds(&page, 3) != nullptr ? 1 : 0;
}

CMapObject* CMapObject::FindChildAt(const CMapObjectArray& list, const CDoublePoint& point, CMapObject* skip) {
  // The search runs backwards, so where two objects overlap the later in the list wins. The result
  // is an entry of the list itself, not a member inside it.
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    CMapObject* object = list[i];
    if (object == nullptr || object == skip || object->IsHidden(1) != 0) continue;
    if (object->ContainsPoint(point) != 0) return object;
  }
  return nullptr;
}

void CMapObject::GetDeviceBounds(RECT* rect) {
  if (IsIntactTopic()) {
    CDoubleRect box;
    GetBranchGeometry(box);
    if (m_pPageContext != nullptr) {
      *rect = m_pPageContext->PageToDeviceRect(box.left, box.right, box.top, box.bottom);
    } else {
      *rect = RECT{static_cast<LONG>(std::lround(box.left)), static_cast<LONG>(std::lround(box.top)),
                   static_cast<LONG>(std::lround(box.right)), static_cast<LONG>(std::lround(box.bottom))};
    }
    return;
  }
  bool first = true;
  for (int index : {0, 2, 4, 6}) {
    // The indexes rise, so once one is missing the rest are too.
    if (index >= m_ShapePoints.GetSize()) break;
    const CShapePoint local = m_ShapePoints.GetAt(index);
    POINT device;
    LocalToDevice(&device, CDoublePoint(local.X, local.Y));
    if (first) {
      *rect = RECT{device.x, device.y, device.x, device.y};
      // The first corner seeds the rectangle, so whatever the caller had in it plays no part in
      // the minimums and maximums.
      first = false;
    }
    rect->left = std::min(rect->left, device.x);
    rect->top = std::min(rect->top, device.y);
    rect->right = std::max(rect->right, device.x);
    rect->bottom = std::max(rect->bottom, device.y);
  }
  // Without any corner the rectangle starts empty at the origin, and the widening below makes it
  // 0, 0, 1, 1.
  if (first) *rect = RECT{};
  // A flat shape still gets an extent of one: a line from (10, 5) to (30, 5) gives 10, 5, 30, 6.
  // The topic branch above returns without this step.
  if (rect->right == rect->left) ++rect->right;
  if (rect->bottom == rect->top) ++rect->bottom;
}

// Without a text block a fixed 20 is returned, whatever the resolution; the width below falls back
// to 400 in the same way.
int CMapObject::GetTextHeightInPixels(int resolution) {
  IFormulaTextBlock* block = GetTextBlock(0);
  return block != nullptr ? block->GetHeightInPixels(resolution) : 20;
}

int CMapObject::GetTextWidthInPixels(int resolution) {
  IFormulaTextBlock* block = GetTextBlock(0);
  return block != nullptr ? block->GetWidthInPixels(resolution) : 400;
}

// Cells are matched by address, not by value, and both must belong to one row: the X of row 0 with
// the Y of row 1 gives -1.
int CMapObject::FindConnectionPoint(CCell* xCell, CCell* yCell) {
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    const CConnectionPointRow* row = m_ConnectionPoints[i];
    if (row != nullptr && &row->X == xCell && &row->Y == yCell) return i;
  }
  return -1;
}
