// A real connector on a page with a recording output device at 96 dpi, laid
// out by hand the way its routing leaves it, for the tests of connector
// drawing, control points, editing and connection points.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CPodArray.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/MapObjectKinds.h"

namespace connector_scene {

struct Scene {
  Scene() {
    SetScreenDpiForTesting(96);
    page.context.InitResolution();
    page.context.UpdateScale();
    dc.Attach(CreateRecordingDC(800, 600, 96));
    auto owned = std::make_unique<CGdiOutputDevice>(&dc);
    device = owned.get();
    page.context.SetOutputDevice(std::move(owned));
    page.context.m_DirtyRect = CDoubleRect(-1e6, 1e6, -1e6, 1e6);
  }
  ~Scene() {
    page.context.SetOutputDevice(nullptr);
    SetScreenDpiForTesting(96);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // A smart connector from begin to end (page points) whose six rows lie on
  // the local points given, with its box, pin and origin offset evaluated.
  CConnectorObject* AddSmart(CDoublePoint begin, CDoublePoint end, const std::vector<CDoublePoint>& rows) {
    auto* connector = new CConnectorObject(&page.root, begin);
    page.root.Adopt(connector);
    connector->LineEnds().BeginX.SetDouble(begin.x);
    connector->LineEnds().BeginY.SetDouble(begin.y);
    connector->LineEnds().EndX.SetDouble(end.x);
    connector->LineEnds().EndY.SetDouble(end.y);
    Evaluate(connector);
    CGeometrySection* section = connector->GetSection(0);
    for (int i = 0; i < section->GetRowCount() && i < static_cast<int>(rows.size()); ++i)
      SetRow(connector, i, rows[static_cast<std::size_t>(i)]);
    connector->m_ExtentRect = CDoubleRect(-1e6, 1e6, -1e6, 1e6);
    return connector;
  }

  static void Evaluate(CConnectorObject* connector) {
    CShapeCellBlock& cells = connector->m_Cells;
    for (CCell* cell : {static_cast<CCell*>(&cells.Width), static_cast<CCell*>(&cells.Height),
                        static_cast<CCell*>(&cells.Angle), static_cast<CCell*>(&cells.OriginX),
                        static_cast<CCell*>(&cells.OriginY), static_cast<CCell*>(&cells.LocPinX),
                        static_cast<CCell*>(&cells.LocPinY)})
      cell->ForceEvaluate();
    connector->SetChildOffset(-cells.LocPinX.GetValue(), -cells.LocPinY.GetValue());
  }

  // Row i of the first section at a local point, proportional to the size
  // as the routing leaves it.
  static void SetRow(CConnectorObject* connector, int i, CDoublePoint p) {
    CGeometryRow* row = connector->GetSection(0)->GetRow(i);
    row->X.SetDouble(p.x);
    row->Y.SetDouble(p.y);
    connector->SetCellProportional(&row->X, &connector->m_Cells.Width);
    connector->SetCellProportional(&row->Y, &connector->m_Cells.Height);
  }

  static CDoublePoint RowPoint(CConnectorObject* connector, int i) {
    const CGeometryRow* row = connector->GetSection(0)->GetRow(i);
    return {row->X.GetValue(), row->Y.GetValue()};
  }

  static CDoublePoint PageOf(CMapObject* object, CDoublePoint local) {
    CDoublePoint page;
    object->LocalToWorld(&page, local);
    return page;
  }

  // The control row's behaviours and active flag as the routing sets them.
  static void SetControl(CConnectorObject* connector, int index, int xBehaviour, int yBehaviour, int active) {
    CControlRow* row = connector->GetControlRow(index);
    row->XBehaviour.SetDouble(xBehaviour);
    row->YBehaviour.SetDouble(yBehaviour);
    row->m_RowFlag = static_cast<BYTE>(active);
  }

  // The recorded calls since the last look, each cut after its argument list.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
    for (std::string& call : calls) call = call.substr(0, call.find(')') + 1);
    ClearRecordedCalls(dc.m_hDC);
    return calls;
  }

  CUndoList* Undo() { return page.drawing.GetUndoList(); }

  mapobject_kinds::KindsPage page;
  CDC dc;
  CGdiOutputDevice* device = nullptr;
};

// The three-segment route from (100, 100) to (300, 200) whose middle
// segment is vertical at local x 100: box 200 by 100, rows 1 and 2 on the
// begin, the bends in rows 3 and 4 and control point 1 on them.
inline CConnectorObject* AddThreeSegmentRoute(Scene& scene) {
  CConnectorObject* c =
      scene.AddSmart({100, 100}, {300, 200}, {{0, 0}, {0, 0}, {0, 0}, {100, 0}, {100, 100}, {200, 100}});
  Scene::SetControl(c, 0, 0, 1, 1);
  Scene::SetControl(c, 1, 1, 0, 0);
  Scene::SetControl(c, 2, 1, 0, 0);
  c->m_SegmentCount = 3;
  c->PlaceControlPoints();
  return c;
}

}  // namespace connector_scene
