// A page with smart connectors and boxes to glue them to, for the tests,
// fuzz target and benchmark of connectors.
#pragma once

#include "core/CUndoList.h"
#include "objects/connector/CConnectorObject.h"
#include "tests/support/MapObjectKinds.h"

namespace connector_kinds {

// Writes the ends (in the root's coordinates, which are the page's) and
// evaluates the transform that follows them, as a recalculation would.
inline void SetEnds(CConnectorObject* connector, CDoublePoint begin, CDoublePoint end) {
  connector->LineEnds().BeginX.SetDouble(begin.x);
  connector->LineEnds().BeginY.SetDouble(begin.y);
  connector->LineEnds().EndX.SetDouble(end.x);
  connector->LineEnds().EndY.SetDouble(end.y);
  CShapeCellBlock& cells = *connector->GetTransformCells();
  for (CCell* cell : {static_cast<CCell*>(&cells.Width), static_cast<CCell*>(&cells.Height),
                      static_cast<CCell*>(&cells.Angle), static_cast<CCell*>(&cells.OriginX),
                      static_cast<CCell*>(&cells.OriginY), static_cast<CCell*>(&cells.LocPinX),
                      static_cast<CCell*>(&cells.LocPinY)})
    cell->ForceEvaluate();
  connector->ResetChildOffset();
}

struct ConnectorPage {
  // A smart connector from begin to end, owned by the root.
  CConnectorObject* AddConnector(CDoublePoint begin, CDoublePoint end) {
    auto* connector = page.root.Adopt(new CConnectorObject(&page.root, begin));
    SetEnds(connector, begin, end);
    return connector;
  }
  // A box of the size with its pin (its centre) at the page point.
  mapobject_kinds::TestBox* AddBox(CDoublePoint centre, double width, double height) {
    auto* box = page.root.Add<mapobject_kinds::TestBox>();
    box->m_Cells.Width.SetDouble(width);
    box->m_Cells.Height.SetDouble(height);
    box->m_Cells.OriginX.SetDouble(centre.x);
    box->m_Cells.OriginY.SetDouble(centre.y);
    box->m_Cells.LocPinX.SetScaledReference(&box->m_Cells.Width, 0.5);
    box->m_Cells.LocPinY.SetScaledReference(&box->m_Cells.Height, 0.5);
    box->m_Cells.LocPinX.ForceEvaluate();
    box->m_Cells.LocPinY.ForceEvaluate();
    box->ResetChildOffset();
    return box;
  }
  CUndoList* UndoList() { return page.drawing.GetUndoList(); }

  mapobject_kinds::KindsPage page;
};

}  // namespace connector_kinds
