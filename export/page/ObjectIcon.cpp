// Drawing one map object alone: icons and previews.
#include "export/page/ObjectIcon.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/CGdiOutputDevice.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "resources/resource.h"

namespace {

// The icon: a 29 x 29 canvas, a 20-pixel drawing box, margins of 4 and up
// to 10 more on the short side, inside a 30 x 30 device area.
constexpr int kObjectIconBox = 20;
constexpr int kObjectIconMargin = 4;
constexpr double kObjectIconCentring = 10.0;
constexpr int kObjectIconArea = 30;

// A negative side counts as one unit as well as a zero one. NaN would also turn into 1, because
// every comparison with it is false, so IconPlacement has to test for finite numbers before it
// calls this.
double ObjectIconSide(double side) { return side > 0.0 ? side : 1.0; }

}  // namespace

bool IconPlacement(double w, double h, CObjectPlacement& placement) {
  if (!std::isfinite(w) || !std::isfinite(h)) return false;
  w = ObjectIconSide(w);
  h = ObjectIconSide(h);
  int marginX = kObjectIconMargin;
  int marginY = kObjectIconMargin;
  int boxW = kObjectIconBox;
  int boxH = kObjectIconBox;
  // Dividing the shorter side by the longer keeps the ratio at 1 or below, so the box never grows
  // past 20 pixels. A square takes this branch with ratio 1 and gets margin 4 on both axes.
  if (h >= w) {
    const double r = w / h;
    marginX = static_cast<int>((1.0 - r) * kObjectIconCentring + kObjectIconMargin);
    boxW = static_cast<int>(r * kObjectIconBox);
  } else {
    // An object 100 by 50 has ratio 0.5: marginY is 5 + 4 = 9 and boxH is 10, so it covers rows 9
    // to 19 and columns 4 to 24.
    const double r = h / w;
    marginY = static_cast<int>((1.0 - r) * kObjectIconCentring + kObjectIconMargin);
    boxH = static_cast<int>(r * kObjectIconBox);
  }
  // A side truncated to nothing keeps one pixel, so that the resolution
  // never becomes zero.
  placement.origin = CPoint(marginX, marginY);
  placement.contentX = std::max(boxW, 1);
  placement.contentY = std::max(boxH, 1);
  placement.area = CRect(0, 0, kObjectIconArea, kObjectIconArea);
  return true;
}

void DrawObjectPlaced(CExportPageContext& context, CMapObject& object, CDC& dc, const CDoublePoint& corner1,
                      const CDoublePoint& corner2, const CObjectPlacement& placement) {
  // The corners may come in either order, so the extent is taken as an absolute value and the low
  // corner by minimum below.
  const double w = ObjectIconSide(std::fabs(corner2.x - corner1.x));
  const double h = ObjectIconSide(std::fabs(corner2.y - corner1.y));
  context.SetZoom(1.0);
  context.UpdateScale();
  const double scale = context.GetScalePerZoom();
  context.SetResolution(placement.contentX * scale / w, placement.contentY * scale / h);
  // The scale is refreshed a second time because the origin below is computed from the units per
  // pixel of the resolution just set.
  context.UpdateScale();
  // Moving the origin back by the margin, converted to page units, puts the object's low corner at
  // placement.origin.
  context.SetDeviceOrigin(
      CDoublePoint(std::min(corner1.x, corner2.x) - placement.origin.x * context.GetUnitsPerPixelX(),
                   std::min(corner1.y, corner2.y) - placement.origin.y * context.GetUnitsPerPixelY()));
  context.m_ClientRect = placement.area;
  context.SetOutputTargets(context.DeviceToPageRect(placement.area));
  context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
  // Despite its name this call does the drawing; its result is not used.
  object.IsVisibleInView();
  // The device points at the caller's dc, which DrawObjectIcon destroys before the context, so it
  // is dropped here.
  context.SetOutputDevice(nullptr);
}

CLoneObjectContext::CLoneObjectContext(CMapObject& object) : m_Object(object) {
  m_Drawing.ResetPalette();
  m_Context.SetDrawing(&m_Drawing);
  // The object leaves its group and is bound to the new context before any geometry is computed,
  // so that the updates below work from this context.
  object.SetGroup(nullptr);
  object.SetPageContext(&m_Context);
  object.RebindToPage(&m_Context);
  object.UpdateGeometry();
  if (auto* group = dynamic_cast<CGroupObject*>(&object)) {
    group->UpdateChildrenGeometry();
    group->ComputeChildrenBounds();
  }
  // The stored corner points, which pictures are fitted to.
  object.ComputeShadowRect();
  object.UpdateHandleState();
}

// The object ends with no context at all; the one it had before construction is not restored.
CLoneObjectContext::~CLoneObjectContext() { m_Object.SetPageContext(nullptr); }

HBITMAP DrawObjectIcon(CMapObject& object, bool wholeGroup) {
  CLoneObjectContext lone(object);
  if (wholeGroup) {
    for (int i = 0; i < object.GetMemberCount(); ++i) {
      if (CMapObject* member = object.GetMember(i)) member->MakeScaleFormulas();
    }
  }
  const CDoublePoint corner1 = *object.GetBoundsCorner1();
  const CDoublePoint corner2 = *object.GetBoundsCorner2();

  CBitmap canvas;
  if (!canvas.LoadBitmap(IDB_LIBRARY_ITEM_CANVAS)) return nullptr;
  // A memory device context compatible with the screen.
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return nullptr;
  CBitmap* previous = memory.SelectObject(&canvas);
  // An extent that is no number leaves the canvas as it is.
  CObjectPlacement placement;
  if (IconPlacement(corner2.x - corner1.x, corner2.y - corner1.y, placement))
    DrawObjectPlaced(lone.Context(), object, memory, corner1, corner2, placement);
  // The canvas has to leave the device context before its handle is handed out, since GDI lets a
  // bitmap be selected into only one context at a time.
  memory.SelectObject(previous);
  return static_cast<HBITMAP>(canvas.Detach());
}

HBITMAP DrawTemplateIcon(const CMapObject& itemTemplate) {
  // An empty group also counts as whole, so only a group of exactly one member is reduced to that
  // member.
  const bool wholeGroup = itemTemplate.GetMemberCount() != 1;
  const CMapObject* source = wholeGroup ? &itemTemplate : itemTemplate.GetMember(0);
  if (source == nullptr) return nullptr;
  std::unique_ptr<CMapObject> copy(source->Clone());
  if (copy == nullptr) return nullptr;
  // The lone context is gone when this call returns, so the copy is unbound before it is deleted.
  return DrawObjectIcon(*copy, wholeGroup);
}
