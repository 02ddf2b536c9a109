// A real drawing with one page on which tests put clones of the Branches
// masters, bind them as objects read from a library are bound, and let
// their formulas settle; its page can be drawn on the raster device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"

namespace masters_scene {

// Every cell of the object and its members; a shape adds its geometry and
// text cells.
inline void CollectAllCells(CMapObject* object, std::vector<CCell*>& cells) {
  object->CollectCells(cells);
  CShapeCellBlock& c = object->m_Cells;
  for (CCell* cell : {static_cast<CCell*>(&c.Width), static_cast<CCell*>(&c.Height), static_cast<CCell*>(&c.Angle),
                      static_cast<CCell*>(&c.OriginX), static_cast<CCell*>(&c.OriginY),
                      static_cast<CCell*>(&c.LocPinX), static_cast<CCell*>(&c.LocPinY)})
    cells.push_back(cell);
  for (int i = 0; i < object->GetMemberCount(); ++i) CollectAllCells(object->GetMember(i), cells);
}

// Each frame's offset follows its local pin again.
inline void ResetOffsets(CMapObject* object) {
  object->ResetChildOffset();
  for (int i = 0; i < object->GetMemberCount(); ++i) ResetOffsets(object->GetMember(i));
}

// Paths, text layout and stored bounds from the present cells, members
// first.
inline void RefreshDrawing(CMapObject* object) {
  for (int i = 0; i < object->GetMemberCount(); ++i) RefreshDrawing(object->GetMember(i));
  if (auto* shape = dynamic_cast<CShapeObject*>(object)) {
    // Arcs keep their circle from their cells: work it out again.
    shape->UpdateRowSegments();
    for (int i = 0; i < shape->m_Sections.GetSize(); ++i) shape->m_Sections[i]->ComputePath();
    shape->LayoutText();
  }
  object->UpdateHandlePoints();
  object->UpdateGeometry();
  object->RefreshGeometry();
  object->UpdateHandleState();
}

struct Scene {
  Scene() {
    page = new CMapPage;
    page->SetRootGroup(new CGroupObject);
    drawing.AddPage(page);
    drawing.ResetPalette();
    // The masters' text runs name font 0 of their library, Arial.
    drawing.GetFontTable().Add(CFontEntry("Arial", 0, 0));
    context.SetDrawing(&drawing);
    context.SetCurrentPage(page);
    Root()->SetPageContext(&context);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  CGroupObject* Root() { return static_cast<CGroupObject*>(page->GetRootGroup()); }

  // Takes the clone onto the page with its pin at (x, y) (a line moved by
  // (x, y)), bound and settled; null stays null.
  CMapObject* Place(std::unique_ptr<CMapObject> clone, double x, double y) {
    if (clone == nullptr) return nullptr;
    CMapObject* object = clone.release();
    Root()->AddChild(object);
    object->SetGroup(Root());
    object->SetPageContext(&context);
    object->AssignObjectId();
    if (object->Is2D() != 0) {
      object->m_Cells.OriginX.ClearFormula();
      object->m_Cells.OriginX.SetDouble(x);
      object->m_Cells.OriginY.ClearFormula();
      object->m_Cells.OriginY.SetDouble(y);
    } else {
      // A line is where its ends are: they move by (x, y).
      for (CDoubleCell* cell : {&object->LineEnds().BeginX, &object->LineEnds().EndX})
        cell->SetDouble(cell->GetValue() + x);
      for (CDoubleCell* cell : {&object->LineEnds().BeginY, &object->LineEnds().EndY})
        cell->SetDouble(cell->GetValue() + y);
    }
    object->SetWorldTransform(nullptr);
    Bind(object);
    Settle(object);
    return object;
  }

  // Binds the members before their group, as a page binds what it reads.
  void Bind(CMapObject* object) {
    for (int i = 0; i < object->GetMemberCount(); ++i) Bind(object->GetMember(i));
    object->BindToPage(&context, nullptr);
  }

  // Evaluates every formula of the object until chains through siblings
  // have settled, then refreshes what is drawn.
  void Settle(CMapObject* object) {
    std::vector<CCell*> cells;
    CollectAllCells(object, cells);
    for (int pass = 0; pass < 8; ++pass)
      for (CCell* cell : cells) cell->ForceEvaluate();
    ResetOffsets(object);
    object->SetWorldTransform(nullptr);
    RefreshDrawing(object);
  }

  // The page drawn on a white raster surface of width x height pixels at
  // 96 dots per inch, written as a PNG; how many of every fourth pixel
  // were drawn on, or -1 when the file could not be written.
  int SavePng(const std::string& path, int width, int height) {
    SetScreenDpiForTesting(96);
    CDC dc;
    dc.Attach(CreateRasterDC(width, height));
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
    context.InitResolution();
    context.UpdateScale();
    context.m_DirtyRect = CDoubleRect(-1e6, 1e6, -1e6, 1e6);
    for (int i = 0; i < Root()->GetMemberCount(); ++i) Root()->GetMember(i)->IsVisibleInView();
    // Every other pixel each way is enough to tell a drawing from none.
    int drawn = 0;
    for (int y = 0; y < height; y += 2)
      for (int x = 0; x < width; x += 2)
        if (dc.GetPixel(x, y) != RGB(255, 255, 255)) ++drawn;
    const bool saved = SaveSurfaceAsPng(dc.m_hDC, path);
    context.SetOutputDevice(nullptr);
    return saved ? drawn : -1;
  }

  // The context outlives the drawing, whose pages' objects it serves.
  CPageContext context;
  CDrawing drawing;
  CMapPage* page = nullptr;
};

}  // namespace masters_scene
