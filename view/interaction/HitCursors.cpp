// What a press would do, shown by the pointer: the hit passes over the
// selection's handles, the selected objects and the page's objects by tool,
// the cursor of each drag mode, the glue target a line end or connection
// would attach to, and the status-bar message that goes with the pointer.
#include <cmath>

#include "app/controls/CMainStatusBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "core/ToolsAndDragModes.h"
#include "document/LoadText.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

// The angle tables are written with this value of pi and degree bounds
// derived from it, so that a handle exactly on a bound answers the same
// arrow wherever the angle came from.
constexpr double kPi = 3.1415926535;
constexpr int kGuideType = 4;
constexpr int kRelationshipType = 21;
// Above this many selected objects no handles are drawn, so none is hit
// (unless points are being edited).
constexpr int kHandleLimit = 25;

constexpr double Degrees(double degrees) { return degrees * kPi / 180.0; }

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

// Into [0, pi): a value whose angle is not finite counts as unrotated.
double FoldHalfTurn(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  angle = std::fmod(angle, kPi);
  return angle < 0.0 ? angle + kPi : angle;
}

// The angle of the object's frame on the page: its own turn, mirrored by
// the flips of the groups it lies in, plus their turn.
double PageAngle(const CMapObject* object) {
  const CPointTransform& frame = object->m_WorldTransform;
  return object->m_Cells.Angle.GetValue() * frame.m_signX * frame.m_signY + frame.m_angle;
}

double TextBlockAngle(CMapObject* object) {
  const auto* block = dynamic_cast<const CTextBlock*>(object->GetTextBlock(0));
  if (block == nullptr) return 0.0;
  CPointTransform frame;
  block->GetTransform(&frame);
  return frame.m_angle;
}

// The double arrow across a sizing handle: the frame's angle plus the
// direction of the handle's diagonal or side.
UINT FrameHandleCursor(double angle, int handle) {
  if (handle == 1 || handle == 5) angle += 3 * kPi / 4;
  if (handle == 2 || handle == 6) angle += kPi / 2;
  if (handle == 3 || handle == 7) angle += kPi / 4;
  const double a = FoldHalfTurn(angle);
  if (a < Degrees(22) || a > Degrees(157)) return IDC_MAP_SIZE_NWSE;
  if (a > Degrees(22) && a < Degrees(67)) return IDC_MAP_SIZE_NS;
  if (a > Degrees(67) && a < Degrees(112)) return IDC_MAP_SIZE_NESW;
  if (a > Degrees(112) && a < Degrees(157)) return IDC_MAP_SIZE_WE;
  return IDC_MAP_SIZE_NESW;
}

// A control point that moves along one axis of its object shows the double
// arrow of that axis; one that moves freely (or not at all) the four arrows.
UINT ControlHandleCursor(CMapObject* object, int row) {
  const CControlRow* control = object->GetControlRow(row);
  if (control == nullptr) return 0;
  const bool alongY = control->XBehaviour.GetDouble() == 1;
  const bool alongX = control->YBehaviour.GetDouble() == 1;
  if (alongY == alongX) return IDC_MAP_MOVE_FREE;
  const double a = FoldHalfTurn(PageAngle(object) + (alongX ? kPi / 2 : 0.0));
  if (a < Degrees(22) || a > Degrees(157)) return IDC_MAP_SIZE_NS;
  if (a > Degrees(22) && a < Degrees(67)) return IDC_MAP_SIZE_NESW;
  if (a > Degrees(67) && a < Degrees(112)) return IDC_MAP_SIZE_WE;
  if (a > Degrees(112) && a < Degrees(157)) return IDC_MAP_SIZE_NWSE;
  return IDC_MAP_SIZE_WE;
}

// The cursor of a handle hit; 0 leaves the cursor as it is.
UINT HandleCursor(CMapObject* object, const CHitInfo& hit) {
  switch (hit.m_Code) {
    case HitRotationHandle:
    case HitTextRotationHandle: return IDC_MAP_ROTATE;
    case HitPin: return IDC_MAP_PIN;
    case HitSelectedVertex:
    case HitSegmentPoint:
    case HitLineEnd: return IDC_MAP_MOVE_POINT;
    case HitFrameHandle: return FrameHandleCursor(PageAngle(object), hit.m_Index);
    case HitTextFrameHandle: return FrameHandleCursor(PageAngle(object) + TextBlockAngle(object), hit.m_Index);
    case HitControlHandle: return ControlHandleCursor(object, hit.m_Index);
    default: return 0;
  }
}

bool IsGuide(const CMapObject* object) { return object != nullptr && object->GetType() == kGuideType; }

// A guide moves across its own direction.
UINT GuideCursor(const CMapObject* guide) {
  return guide != nullptr && guide->IsHorizontalGuide() != 0 ? IDC_MAP_SIZE_NS : IDC_MAP_SIZE_WE;
}

bool HasUsableLink(CMapObject* object) {
  const CHyperlink* link = object != nullptr ? object->GetHyperlink() : nullptr;
  return link != nullptr && link->m_Kind != kLinkKindNone;
}

bool OnNoteMarker(CMapObject* object, const CDoublePoint& point) {
  CDoublePoint probe = point;
  return object->HitTestNoteIcon(probe, false) != nullptr;
}

CRect SquareAround(POINT centre) {
  CRect square(centre.x - 5, centre.y - 5, centre.x + 5, centre.y + 5);
  square.NormalizeRect();
  return square;
}

CRect DeviceFrame(CMapObject* object) {
  RECT bounds{};
  object->GetDeviceBounds(&bounds);
  CRect frame(bounds);
  frame.NormalizeRect();
  return frame;
}

UINT ToolCursor(int tool, bool alt) {
  switch (tool) {
    case ToolEditText:
    case ToolTextBox: return IDC_MAP_TEXT_BOX;
    case ToolSector: return IDC_MAP_SECTOR;
    case ToolLine: return IDC_MAP_LINE;
    case ToolArc: return IDC_MAP_ARC;
    case ToolRectangle: return IDC_MAP_RECTANGLE;
    case ToolSpline: return IDC_MAP_SPLINE;
    case ToolEllipse: return IDC_MAP_ELLIPSE;
    case ToolZoomBox: return alt ? IDC_MAP_ZOOM_OUT : IDC_MAP_ZOOM_IN;
    case ToolConnector: return IDC_MAP_CONNECTOR;
    case ToolScrollHand: return IDC_MAP_HAND_OPEN;
    case ToolDirectConnector: return IDC_MAP_DIRECT_CONNECTOR;
    default: return IDC_RULER_PLAIN;
  }
}

// One call's search: the keys as they are now, and what the passes found.
struct HitSearch {
  HitSearch(CPlexarView& searchView, const CDoublePoint& searchPoint) : view(searchView), point(searchPoint) {}

  CPlexarView& view;
  const CDoublePoint& point;
  bool ctrl = false;
  UINT cursor = 0;
  // The object whose hyperlink the hand cursor stands for.
  CMapObject* linked = nullptr;

  CGroupObject* Root() const { return view.m_pRootGroup; }
  int PageCount() const { return Root() != nullptr ? Root()->m_Members.GetSize() : 0; }
  CMapObject* PageObject(int index) const { return Root()->m_Members[index]; }

  // The hand for an object with a link, else copy with Ctrl, else move.
  void ObjectCursor(CMapObject* object) {
    if (HasUsableLink(object)) {
      cursor = IDC_LINK_HAND;
      linked = object;
    } else {
      cursor = ctrl ? IDC_MAP_COPY : IDC_MAP_MOVE;
    }
  }

  // The linked object found from the member hit, unless the pointer is on
  // the object's note marker.
  CMapObject* LinkFrom(CMapObject* object, CMapObject* hit) const {
    if (OnNoteMarker(object, point)) return nullptr;
    return hit->FindLinkedObject(Root());
  }

  bool HandlesShown() const {
    return view.m_selection.GetSize() <= kHandleLimit || view.m_bPointEdit != 0;
  }

  // The selection entries whose object is visible and holds the focus
  // itself (no member of it is picked).
  template <class Visit>
  bool ForEachOwnFocusEntry(Visit visit) {
    for (int i = 0; i < view.m_selection.GetSize(); ++i) {
      CSelectionEntry* entry = view.m_selection[i];
      CMapObject* object = entry->m_pObject;
      if (object == nullptr || object->IsHidden(1) != 0 || entry->m_pFocus != object) continue;
      if (visit(entry, object)) return true;
    }
    return false;
  }

  bool HitHandle(CSelectionEntry* entry, CMapObject* object, CHitInfo* hit) const {
    return object->HitTest(&point, hit, &entry->m_points, FALSE) != FALSE;
  }

  // The handle pass of the select-like and frame tools: a guide's handle
  // ends the pass without a hit.
  bool HandlePass() {
    if (!HandlesShown()) return false;
    bool guideHit = false;
    const bool hit = ForEachOwnFocusEntry([&](CSelectionEntry* entry, CMapObject* object) {
      CHitInfo info;
      if (!HitHandle(entry, object, &info)) return false;
      if (IsGuide(object)) {
        guideHit = true;
        return true;
      }
      if (const UINT handle = HandleCursor(object, info)) cursor = handle;
      return true;
    });
    return hit && !guideHit;
  }

  // The page pass of Select, Rotate and Edit Text, topmost first.
  bool PagePassTopDown(bool editText) {
    for (int i = PageCount() - 1; i >= 0; --i) {
      CMapObject* object = PageObject(i);
      if (object == nullptr) continue;
      if (editText) {
        if (object->IsHidden(1) == 0 && object->HitTestText(point) != nullptr) {
          cursor = IDC_MAP_IBEAM;
          return true;
        }
        continue;
      }
      if (PageObjectHit(object, /*guidesFirst=*/true)) return true;
    }
    return false;
  }

  // One page object under the page passes' rules: the object itself
  // (hidden and locked ones refused), else its link alone (locked ones too).
  bool PageObjectHit(CMapObject* object, bool guidesFirst) {
    if (CMapObject* hit = object->HitTestBounds(&point, 3)) {
      if (guidesFirst && IsGuide(object)) {
        cursor = GuideCursor(object);
        return true;
      }
      if (CMapObject* link = LinkFrom(object, hit)) {
        cursor = IDC_LINK_HAND;
        linked = link;
      } else if (ctrl) {
        cursor = IDC_MAP_COPY;
      } else {
        cursor = IsGuide(object) ? GuideCursor(object) : IDC_MAP_MOVE;
      }
      return true;
    }
    if (CMapObject* hit = object->HitTestBounds(&point, 1)) {
      if (CMapObject* link = LinkFrom(object, hit)) {
        cursor = IDC_LINK_HAND;
        linked = link;
        return true;
      }
    }
    return false;
  }

  void SelectLikePasses(int tool) {
    if (HandlePass()) return;
    for (int i = 0; i < view.m_selection.GetSize(); ++i) {
      CMapObject* object = view.m_selection[i]->m_pObject;
      if (object == nullptr || object->IsHidden(1) != 0) continue;
      if (tool == ToolEditText) {
        if (object->HitTestText(point) != nullptr) {
          cursor = IDC_MAP_IBEAM;
          return;
        }
      } else if (tool == ToolTextBox) {
        auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
        if (block != nullptr && (block->HitTestFrame(&point) != 0 || block->HitTestText(&point) != 0)) {
          cursor = IDC_MAP_TEXT_FRAME;
          return;
        }
      } else if (view.HitTestFocus(object, point) != 0) {
        ObjectCursor(object);
        return;
      }
    }
    if (tool == ToolTextBox) return;
    if (IsFrameTool(tool)) {
      for (int i = 0; i < view.m_selection.GetSize(); ++i) {
        CMapObject* object = view.m_selection[i]->m_pObject;
        if (object == nullptr || object->IsHidden(1) != 0) continue;
        CMapObject* hit = object->HitTestBounds(&point, 3);
        if (hit == nullptr) continue;
        // Here Ctrl comes before the guide's arrows: the frame tools copy.
        if (CMapObject* link = LinkFrom(object, hit)) {
          cursor = IDC_LINK_HAND;
          linked = link;
        } else if (ctrl) {
          cursor = IDC_MAP_COPY;
        } else {
          cursor = IsGuide(object) ? GuideCursor(object) : IDC_MAP_MOVE;
        }
        return;
      }
      return;
    }
    PagePassTopDown(tool == ToolEditText);
  }

  void SegmentToolPasses() {
    if (HandlesShown()) {
      const bool hit = ForEachOwnFocusEntry([&](CSelectionEntry* entry, CMapObject* object) {
        CHitInfo info;
        if (!HitHandle(entry, object, &info)) return false;
        if (info.m_Code == HitSelectedVertex || info.m_Code == HitVertex) cursor = IDC_MAP_CONTINUE_VERTEX;
        if (info.m_Code == HitFrameHandle || info.m_Code == HitSegmentPoint) cursor = IDC_MAP_MOVE_POINT;
        return true;
      });
      if (hit) return;
    }
    for (int i = 0; i < view.m_selection.GetSize(); ++i) {
      CMapObject* object = view.m_selection[i]->m_pObject;
      if (object == nullptr || object->IsHidden(1) != 0) continue;
      if (view.HitTestFocus(object, point) != 0) {
        cursor = ctrl ? IDC_MAP_COPY : IDC_MAP_MOVE;
        return;
      }
    }
  }

  void InsertVertexPasses() {
    bool anyHit = false;
    ForEachOwnFocusEntry([&](CSelectionEntry* entry, CMapObject* object) {
      if (view.HitTestFocus(object, point) != 0) {
        ObjectCursor(object);
        anyHit = true;
      }
      if (object->HitTestBounds(&point, 3) != nullptr && object->HitTestGeometry(point) != nullptr) {
        cursor = ctrl ? IDC_MAP_INSERT_VERTEX_CTRL : IDC_MAP_INSERT_VERTEX;
        anyHit = true;
      }
      CHitInfo info;
      if (HandlesShown() && HitHandle(entry, object, &info)) {
        if (info.m_Code == HitSelectedVertex || info.m_Code == HitFrameHandle || info.m_Code == HitVertex ||
            info.m_Code == HitSegmentPoint)
          cursor = IDC_MAP_MOVE_POINT;
        anyHit = true;
        return true;
      }
      return false;
    });
    if (anyHit) return;
    for (int i = 0; i < PageCount(); ++i) {
      CMapObject* object = PageObject(i);
      if (object != nullptr && PageObjectHit(object, /*guidesFirst=*/false)) return;
    }
  }

  void ConnectorToolPasses(int tool) {
    view.m_rcTargetFrame.SetRectEmpty();
    view.m_pDragTarget = nullptr;
    for (int i = 0; i < view.m_selection.GetSize(); ++i) {
      CSelectionEntry* entry = view.m_selection[i];
      CMapObject* object = entry->m_pObject;
      if (object == nullptr || entry->m_pFocus != object) continue;
      if (view.HitTestFocus(object, point) != 0) cursor = IDC_MAP_MOVE;
      CHitInfo info;
      if (!HandlesShown() || !HitHandle(entry, object, &info)) continue;
      if (info.m_Code == HitFrameHandle) cursor = FrameHandleCursor(PageAngle(object), info.m_Index);
      if (info.m_Code == HitSegmentPoint || info.m_Code == HitLineEnd) cursor = IDC_MAP_MOVE_POINT;
      if (info.m_Code == HitControlHandle) {
        if (const UINT control = ControlHandleCursor(object, info.m_Index)) cursor = control;
      }
      return;
    }
    view.SearchGlueTarget(point, tool == ToolConnector ? IDC_MAP_GLUE_CONNECTOR : IDC_MAP_GLUE_LINE, &cursor);
  }

  void ConnectionPointToolPasses() {
    cursor = IDC_RULER_PLAIN;
    view.m_pDragTarget = nullptr;
    CMapObject* candidate = nullptr;
    for (int i = PageCount() - 1; i >= 0; --i) {
      CMapObject* object = PageObject(i);
      if (object == nullptr || object->IsHidden(3) != 0) continue;
      if (object->HitConnectionPoint(point) != -1) {
        view.m_pDragTarget = object;
        cursor = IDC_MAP_MOVE_FREE;
        return;
      }
      if (candidate == nullptr && (view.HitTestFocus(object, point) != 0 || object->HitTestBounds(&point, 3) != nullptr))
        candidate = object;
    }
    if (ctrl) {
      if (candidate != nullptr) cursor = IDC_MAP_COPY;
      return;
    }
    if (candidate == nullptr && view.m_selection.GetSize() > 0) candidate = view.m_selection[0]->m_pObject;
    // With nothing to add a point to the pointer stays the plain arrow.
    if (candidate == nullptr) return;
    view.m_pDragTarget = candidate;
    cursor = IDC_MAP_ADD_CONNECTION_POINT;
  }

  void RelationshipToolPasses() {
    view.m_rcTargetFrame.SetRectEmpty();
    if (HandlePass()) return;
    FrameTopObject(nullptr);
  }

  // The topmost visible page object under the pointer (skip aside) becomes
  // the glue target, framed; the relationship cursors tell whether there
  // is one.
  void FrameTopObject(CMapObject* skip) {
    CMapObject* target = Root() != nullptr ? CMapObject::FindChildAt(Root()->m_Members.Items(), point, skip) : nullptr;
    view.m_pDragTarget = target;
    if (target != nullptr) {
      view.m_rcTargetFrame = DeviceFrame(target);
      cursor = IDC_MAP_RELATIONSHIP_TARGET;
    } else {
      cursor = IDC_MAP_RELATIONSHIP;
    }
  }

  // The end of the dragged line (or relationship) and what it is glued to.
  void GluedEndFeedback() {
    view.m_rcTargetFrame.SetRectEmpty();
    view.m_pDragTarget = nullptr;
    CMapObject* line = view.m_pDragObjectB;
    if (line == nullptr) {
      cursor = IDC_MAP_DIRECT_CONNECTOR;
      return;
    }
    const bool relationship = line->GetElementType() == kRelationshipType;
    const bool smart = line->IsSmartConnector();
    cursor = relationship ? IDC_MAP_RELATIONSHIP_TARGET : smart ? IDC_MAP_CONNECTOR : IDC_MAP_DIRECT_CONNECTOR;
    const bool atEnd = line->GetHitIndex() != 0;
    CMapObject* target = atEnd ? line->m_pGluedEnd : line->m_pGluedBegin;
    const int glueKind = atEnd ? line->m_ConnectTypeEnd : line->m_ConnectTypeBegin;
    CDoublePoint end(atEnd ? line->PeekLineEnds().EndX.GetValue() : line->PeekLineEnds().BeginX.GetValue(),
                     atEnd ? line->PeekLineEnds().EndY.GetValue() : line->PeekLineEnds().BeginY.GetValue());
    if (Root() != nullptr) Root()->LocalToWorld(&end, end);
    view.m_pDragTarget = target;
    if (target == nullptr) return;
    cursor = relationship ? IDC_MAP_RELATIONSHIP_TARGET : smart ? IDC_MAP_GLUE_CONNECTOR : IDC_MAP_GLUE_LINE;
    view.m_rcTargetFrame =
        glueKind == 1 ? DeviceFrame(target) : SquareAround(view.m_pPageContext->PageToDevicePoint(end));
  }

  // While a drag runs the cursor follows its mode; false for the modes that
  // leave the cursor alone.
  bool DragCursor(int mode, bool alt) {
    switch (mode) {
      case DragMove:
        if (ctrl)
          cursor = IDC_MAP_COPY;
        else
          cursor = IsGuide(view.m_pHitObject) ? GuideCursor(view.m_pHitObject) : IDC_MAP_MOVE;
        return true;
      case DragNewGuide: cursor = GuideCursor(view.m_pDragObjectB); return true;
      case DragPan: cursor = IDC_MAP_HAND_CLOSED; return true;
      case DragRubberBand:
        if (view.m_pPageContext->m_Tool == ToolZoomBox)
          cursor = alt ? IDC_MAP_ZOOM_OUT : IDC_MAP_ZOOM_IN;
        else
          cursor = IDC_MAP_RUBBER_BAND;
        return true;
      case DragConnectionPointPending:
      case DragConnectionPoint: cursor = IDC_MAP_MOVE_FREE; return true;
      case DragControl:
      case DragControlPending:
        // The free control point's four arrows become the crosshair; a
        // one-axis arrow shown before the press stays.
        cursor = view.m_nCursorId == IDC_MAP_MOVE_FREE ? IDC_MAP_CONTINUE_VERTEX : view.m_nCursorId;
        return true;
      case DragCreateLine:
      case DragLineEnd: GluedEndFeedback(); return true;
      case DragRelationship:
        view.m_rcTargetFrame.SetRectEmpty();
        FrameTopObject(view.m_pDragObjectB != nullptr ? view.m_pDragObjectB->m_pGluedBegin : nullptr);
        return true;
      default: return false;
    }
  }
};

void ShowStatusMessage(const CString& message) {
  IPlexarApplication* application = GetPlexarApplication();
  CMainStatusBar* bar = application != nullptr ? application->GetStatusBar() : nullptr;
  if (bar != nullptr && ::IsWindow(bar->GetSafeHwnd())) bar->SetPaneText(0, message);
}

}  // namespace

void CPlexarView::SetCursorForHit(int, const CDoublePoint& point, int) {
  if (m_pPageContext == nullptr) return;
  CString message = LoadText(IDS_READY);
  HitSearch search(*this, point);
  search.ctrl = KeyHeld(VK_CONTROL);
  const bool shift = KeyHeld(VK_SHIFT);
  const bool alt = IsAltKeyDown();
  const bool space = KeyHeld(VK_SPACE);
  const HWND window = GetSafeHwnd();
  const int mode = m_pPageContext->GetDragMode();
  // A move drag gives the capture back while it runs, yet it is tracked.
  const bool tracking = (window != nullptr && ::GetCapture() == window) || mode == DragMove;

  if (tracking) {
    search.cursor = m_nCursorId;
    if (!search.DragCursor(mode, alt)) {
      ShowStatusMessage(message);
      return;
    }
  } else {
    // Without a drag every movement applies the cursor again.
    m_nCursorId = 0;
    int tool = m_pPageContext->m_Tool;
    if (tool == ToolEditText && (search.ctrl || shift)) tool = ToolSelect;
    search.cursor = ToolCursor(tool, alt);
    switch (tool) {
      case ToolSelect:
      case ToolRotate:
      case ToolEditText:
      case ToolTextBox:
      case ToolRectangle:
      case ToolEllipse: search.SelectLikePasses(tool); break;
      case ToolSector:
      case ToolLine:
      case ToolArc:
      case ToolSpline: search.SegmentToolPasses(); break;
      case ToolInsertVertex: search.InsertVertexPasses(); break;
      case ToolConnector:
      case ToolDirectConnector: search.ConnectorToolPasses(tool); break;
      case ToolConnectionPoint: search.ConnectionPointToolPasses(); break;
      case ToolRelationship: search.RelationshipToolPasses(); break;
      default: break;
    }
  }

  UINT cursor = search.cursor;
  if (cursor == IDC_LINK_HAND && HasUsableLink(search.linked)) message = search.linked->GetHyperlinkTip();
  if (message.IsEmpty()) message = LoadText(IDS_READY);
  ShowStatusMessage(message);
  if (space && cursor != IDC_MAP_HAND_CLOSED && m_pEditedShape == nullptr && !tracking) cursor = IDC_MAP_HAND_OPEN;
  if (cursor == m_nCursorId) return;
  // The id is kept even when its picture cannot be loaded, so that a
  // drag does not try it again on every movement.
  m_nCursorId = cursor;
  m_hCursor = AfxLoadCursor(cursor);
  if (m_hCursor == nullptr || window == nullptr) return;
  ::SetClassLongPtr(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(m_hCursor));
  if (tracking) ::SetCursor(m_hCursor);
}

BOOL CPlexarView::SearchGlueTarget(const CDoublePoint& point, UINT hitCursor, UINT* cursor) {
  auto found = [&](CMapObject* target, const CRect& frame) {
    m_pDragTarget = target;
    m_rcTargetFrame = frame;
    if (cursor != nullptr) *cursor = hitCursor;
    target->UpdateGeometry();
    return TRUE;
  };
  auto connectionSquare = [](CMapObject* object, int index) {
    const CConnectionPointRow* row = object->GetConnectionPoint(index);
    POINT device{};
    if (row != nullptr) object->LocalToDevice(&device, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    return SquareAround(device);
  };
  // A glue point's frame: the whole object for its centre, else a square
  // around the point found.
  auto glueFrame = [this](CMapObject* object, int index, const CDoublePoint& onPage) {
    return index == -2 ? DeviceFrame(object) : SquareAround(m_pPageContext->PageToDevicePoint(onPage));
  };
  auto tryObject = [&](CMapObject* object) -> BOOL {
    if (object == nullptr || object->IsHidden(1) != 0 || object == m_pDragObjectB) return FALSE;
    const int index = object->HitConnectionPoint(point);
    if (index != -1) return found(object, connectionSquare(object, index));
    CDoublePoint onPage = point;
    const int glue = object->FindGlueTarget(onPage, 0);
    if (glue == -1) return FALSE;
    return found(object, glueFrame(object, glue, onPage));
  };

  const int count = m_pRootGroup != nullptr ? m_pRootGroup->m_Members.GetSize() : 0;
  for (const int dimension : {1, 0}) {
    for (int i = count - 1; i >= 0; --i) {
      CMapObject* object = m_pRootGroup->m_Members[i];
      if (object != nullptr && (object->Is2D() != 0) == (dimension == 1) && tryObject(object)) return TRUE;
    }
  }
  for (const int dimension : {1, 0}) {
    for (int i = 0; i < m_selection.GetSize(); ++i) {
      CSelectionEntry* entry = m_selection[i];
      CMapObject* member = entry->m_pFocus;
      if (member == nullptr || member == entry->m_pObject) continue;
      if ((member->Is2D() != 0) == (dimension == 1) && tryObject(member)) return TRUE;
    }
  }
  CDrawing* drawing = m_pPageContext->GetDrawing();
  if (drawing == nullptr || drawing->m_ShowConnectionPoints == 0 || drawing->m_Command33231 == 0) return FALSE;
  for (const int dimension : {1, 0}) {
    for (int i = count - 1; i >= 0; --i) {
      CMapObject* object = m_pRootGroup->m_Members[i];
      if (object == nullptr) continue;
      CDoublePoint onPage = point;
      CMapObject* member = m_pDragObjectB;
      const int index = object->HitConnectionPointDeep(onPage, member, dimension);
      if (index != -1 && member != nullptr && member != m_pDragObjectB)
        return found(member, connectionSquare(member, index));
    }
    for (int i = count - 1; i >= 0; --i) {
      CMapObject* object = m_pRootGroup->m_Members[i];
      if (object == nullptr) continue;
      CDoublePoint onPage = point;
      CMapObject* member = m_pDragObjectB;
      const int glue = object->FindGlueTargetDeep(onPage, member, 0, dimension);
      if (glue != -1 && member != nullptr && member != m_pDragObjectB)
        return found(member, glueFrame(member, glue, onPage));
    }
  }
  return FALSE;
}
