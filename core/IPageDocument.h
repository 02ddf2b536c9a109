// What a page asks of the document that holds it when a batch closes: view
// refreshes and the print setup that its fit scale is measured against.
#pragma once

class CMapObject;

// The print setup in the units of the drawing scale and object bounds.
struct CPageMetrics {
  double paperWidth = 0.0;
  double paperHeight = 0.0;
  double marginLeft = 0.0;
  double marginTop = 0.0;
  double marginRight = 0.0;
  double marginBottom = 0.0;
  // The gap between tiled sheets.
  double gap = 0.0;
};

class IPageDocument {
 public:
  virtual ~IPageDocument() = default;
  // Recomputes the scroll ranges of every map view that shows a page.
  virtual void UpdateAllScrollBars() = 0;
  // Every map view with a selection refreshes it; object may be null.
  virtual void UpdateViewSelections(CMapObject* object) = 0;
  // The current print setup with the unit factor applied, at zoom 1.
  virtual CPageMetrics GetPageMetrics() = 0;
  // Sheets across and down for the document's tiling setting.
  virtual void GetTileCounts(int& across, int& down) = 0;
  virtual double GetMinimumPrintMargin() = 0;
  // The drawing's PrintSize setting; 0 prints at the drawing's own size.
  virtual int GetPrintSize() = 0;
  // The value of the drawing's scale cell.
  virtual double GetDrawingScale() = 0;
};
