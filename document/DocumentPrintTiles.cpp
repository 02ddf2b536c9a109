// Cutting a page into printed sheets: in fit-to mode the widened content
// over the chosen sheets, in actual size and zoom the page grown or shrunk
// by whole sheets towards its content; neighbouring sheets overlap by the
// effective margins.
#include <algorithm>
#include <cmath>

#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/IPrompt.h"
#include "resources/resource.h"

namespace {

bool AddsOutsideSheets() {
  IDocumentApplication* application = GetDocumentApplication();
  return application != nullptr && application->AddsSheetsForOutsideObjects();
}

// Moves one edge of the printed area by whole sheets: towards the objects'
// edge while it stays outside them, past it only when the objects beyond
// get sheets of their own. lower is true for the left and top edges.
double MoveEdge(double edge, double objects, double sheet, bool lower, bool outsideSheets) {
  if (lower) {
    if (edge <= objects) return edge + std::trunc((objects - edge) / sheet) * sheet;
    return outsideSheets ? edge - std::ceil((edge - objects) / sheet) * sheet : edge;
  }
  if (edge >= objects) return edge - std::trunc((edge - objects) / sheet) * sheet;
  return outsideSheets ? edge + std::ceil((objects - edge) / sheet) * sheet : edge;
}

}  // namespace

void CPlexarDoc::AddPrintTiles(int pageNumber, double zoom) {
  CMapPage* page = m_Drawing.GetPage(pageNumber - 1);
  CMapObject* root = page != nullptr ? page->GetRootGroup() : nullptr;
  if (root == nullptr) return;
  const double s = m_Drawing.GetScale();
  const double z = zoom;
  if (!(s > 0.0) || !std::isfinite(s) || !(z > 0.0) || !std::isfinite(z)) return;

  CRect margins;
  CSize paper;
  int largest = 0;
  GetPageMetrics(&margins, &paper, nullptr, &largest, TRUE, 1.0);
  const double pw = paper.cx;
  const double ph = paper.cy;
  const double m = m_PrintSettings.margin;
  const double left = std::max<double>(margins.left, m);
  const double top = std::max<double>(margins.top, m);
  const double right = std::max<double>(margins.right, m);
  const double bottom = std::max<double>(margins.bottom, m);
  const double w = pw - left - right;
  const double h = ph - top - bottom;
  // Without paper or a printable part of it there is nothing to cut into.
  if (!(pw > 0.0) || !(ph > 0.0) || !(w > 0.0) || !(h > 0.0)) return;

  const bool fitToPages = m_Drawing.PrintSize == 1;
  const double f = fitToPages ? page->GetFitScale() : 1.0;
  const CDoublePoint first = *root->GetBoundsCorner1();
  const CDoublePoint second = *root->GetBoundsCorner2();
  double extentLeft = std::min(first.x, second.x);
  double extentRight = std::max(first.x, second.x);
  double extentTop = std::min(first.y, second.y);
  double extentBottom = std::max(first.y, second.y);
  const bool fit = fitToPages && extentRight - extentLeft > 0.01 * s && extentBottom - extentTop > 0.01 * s;

  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
  double across = 1.0;
  double down = 1.0;
  if (fit) {
    extentLeft -= 2 * s;
    extentRight += 2 * s;
    extentTop -= 2 * s;
    extentBottom += 2 * s;
    int tilesAcross = 1;
    int tilesDown = 1;
    GetTileCounts(tilesAcross, tilesDown);
    across = tilesAcross;
    down = tilesDown;
    x0 = extentLeft / s;
    x1 = extentRight / s;
    y0 = extentTop / s;
    y1 = extentBottom / s;
  } else {
    across = std::ceil(m_Drawing.GetPageWidth() / pw * z);
    down = std::ceil(m_Drawing.GetPageHeight() / ph * z);
    x1 = (across * pw - (across - 1) * largest) / z;
    y1 = (down * ph - (down - 1) * largest) / z;
    const bool outside = AddsOutsideSheets();
    x0 = MoveEdge(x0, first.x / s, pw / z, true, outside);
    y0 = MoveEdge(y0, first.y / s, ph / z, true, outside);
    x1 = MoveEdge(x1, second.x / s, pw / z, false, outside);
    y1 = MoveEdge(y1, second.y / s, ph / z, false, outside);
    across = std::ceil((x1 - x0) / pw * z);
    down = std::ceil((y1 - y0) / ph * z);
  }
  if (!std::isfinite(across) || !std::isfinite(down) || !std::isfinite(x0) || !std::isfinite(y0)) return;

  auto append = [&](double l, double r, double t, double b) {
    m_PrintTiles.push_back(CPrintTile{l * s, r * s, t * s, b * s, pageNumber - 1});
  };
  if (across * down <= 1.0) {
    append(x0, x0 + pw * f / z, y0, y0 + ph * f / z);
    return;
  }
  if (across * down > kMaxSheetsPerPage) {
    CString text;
    text.LoadString(IDS_PRINT_TOO_MANY_SHEETS);
    text.Replace("%1", GetPageName(pageNumber - 1));
    ShowPrompt(text, GetTitle(), MB_ICONEXCLAMATION);
    return;
  }

  // Both counts have the same sign here and neither exceeds the cap.
  const int columns = static_cast<int>(across);
  const int rows = static_cast<int>(down);
  auto columnSkipped = [&](int i) { return i >= 1 && std::fabs(x0 + ((i - 1) * w + pw) * f / z - x1) <= 2.0; };
  auto rowSkipped = [&](int j) { return j >= 1 && std::fabs(y0 + ((j - 1) * h + ph) * f / z - y1) <= 2.0; };
  auto tile = [&](int i, int j) {
    append(x0 + (i * pw - i * (left + right)) * f / z, x0 + ((i + 1) * pw - i * (left + right)) * f / z,
           y0 + (j * ph - j * (top + bottom)) * f / z, y0 + ((j + 1) * ph - j * (top + bottom)) * f / z);
  };
  if (m_PrintSettings.placementMethod == 1) {
    for (int i = 0; i < columns; ++i) {
      if (columnSkipped(i)) continue;
      for (int j = 0; j < rows; ++j)
        if (!rowSkipped(j)) tile(i, j);
    }
  } else {
    for (int j = 0; j < rows; ++j) {
      if (rowSkipped(j)) continue;
      for (int i = 0; i < columns; ++i)
        if (!columnSkipped(i)) tile(i, j);
    }
  }
}
