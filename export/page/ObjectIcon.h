// One map object drawn alone into a bitmap through an export page context:
// library icons (from a copy on a drawing of its own, or from an object on
// a page) and the central-theme chooser's preview share the placing and
// drawing here.
#pragma once

#include <memory>

#include "core/CDrawing.h"
#include "export/page/CExportPageContext.h"
#include "platform/base/CGeometry.h"
#include "platform/gdi/GdiTypes.h"

class CDC;
class CMapObject;

// Where the object's corner rectangle goes on the device: its low corner at
// origin, its extent filling content pixels (both above 0); only area is
// drawn.
struct CObjectPlacement {
  CPoint origin;
  double contentX = 1.0;
  double contentY = 1.0;
  CRect area;
};

// The library icon's placement of an object w by h page units: the long
// side fills 20 pixels and the short one truncate(20 x ratio), centred by
// margins of 4 + (1 - ratio) x 10, drawn into (0, 0)-(30, 30). A side
// without extent counts as one unit, so that a flat object (a horizontal
// line) gets a ratio instead of a division by zero. False for extents that
// are no numbers.
bool IconPlacement(double w, double h, CObjectPlacement& placement);

// Draws object, which draws through context, onto dc as placement says:
// zoom 1 and the resolution that maps the rectangle between corner1 and
// corner2 (page units) onto the content pixels. The object keeps the
// context.
void DrawObjectPlaced(CExportPageContext& context, CMapObject& object, CDC& dc, const CDoublePoint& corner1,
                      const CDoublePoint& corner2, const CObjectPlacement& placement);

// A throwaway drawing with the program's default palette and an export page
// context over it, to which one object is bound alone while this lives: no
// owning group, bound to the context, its geometry (a group's members' too),
// bounds and handles current. The object draws through no context
// afterwards.
class CLoneObjectContext {
 public:
  explicit CLoneObjectContext(CMapObject& object);
  ~CLoneObjectContext();
  CLoneObjectContext(const CLoneObjectContext&) = delete;
  CLoneObjectContext& operator=(const CLoneObjectContext&) = delete;

  CExportPageContext& Context() { return m_Context; }

 private:
  CDrawing m_Drawing;
  CExportPageContext m_Context;
  CMapObject& m_Object;
};

// The icon of object drawn on the canvas bitmap (bitmap 257) as
// IconPlacement places it. wholeGroup: the object is a whole group rather
// than its only member, so its members are first expressed relative to its
// size. The object is bound to a lone context for the drawing and unbound
// after it. Null when the canvas cannot be made; the caller owns the
// bitmap.
HBITMAP DrawObjectIcon(CMapObject& object, bool wholeGroup);

// The icon of a library item's template: a copy of the group's only member,
// or of the whole group when it holds more, drawn by DrawObjectIcon. The
// template is not changed. Null when no copy or canvas can be made.
HBITMAP DrawTemplateIcon(const CMapObject& itemTemplate);
