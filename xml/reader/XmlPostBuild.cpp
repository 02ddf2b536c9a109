// The steps of an XML import that need the whole document: routing the
// smart connectors, fresh ids inside placed masters, and the values the
// file gave once every cell they depend on exists.
#include <algorithm>
#include <memory>
#include <utility>

#include "core/BatchEditScope.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CellStates.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "libraries/CShapeLibrary.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CShapeObject.h"
#include "xml/reader/CXmlImportBuilder.h"

namespace {

// Pending-update bit of a connector whose route is to be laid again.
constexpr UINT kXmlRoutePending = 0x100;

// A connector's frame worked out afresh from its ends, in order: size,
// place, then the pin that follows the size.
void EvaluateXmlConnectorFrame(CMapObject& connector, CPageContext& context) {
  CShapeCellBlock& frame = connector.m_Cells;
  for (CCell* cell : {static_cast<CCell*>(&frame.Width), static_cast<CCell*>(&frame.Height),
                      static_cast<CCell*>(&frame.OriginX), static_cast<CCell*>(&frame.OriginY),
                      static_cast<CCell*>(&frame.LocPinX), static_cast<CCell*>(&frame.LocPinY)}) {
    if (cell_states::IsGuarded(*cell)) continue;
    cell->ForceEvaluate();
    context.CellChanged(cell, &connector);
    connector.MarkCellChanged(cell);
  }
}

// The page context the steps after the parse recalculate through, in
// all-pages mode while it lives: the first view's, or, for a document
// without a window, one of the import's own lent to the pages that have
// none and taken back at the end.
class CXmlPostBuildContext {
 public:
  explicit CXmlPostBuildContext(CPlexarDoc& document) : m_Drawing(document.m_Drawing) {
    IDocMapView* view = document.GetFirstMapView();
    m_pContext = view != nullptr ? view->GetPageContext() : nullptr;
    if (m_pContext == nullptr) {
      m_pStandIn = std::make_unique<CPageContext>();
      m_pStandIn->SetDrawing(&m_Drawing);
      m_pContext = m_pStandIn.get();
    }
    // Pages the import made have no context yet; the view's stays with
    // them, as loading the document would give it.
    for (int position = 0; position < m_Drawing.GetPageCount(); ++position) {
      CMapObject* root = m_Drawing.GetPage(position)->GetRootGroup();
      if (root == nullptr || root->GetPageContext() != nullptr) continue;
      root->SetPageContext(m_pContext);
      if (m_pStandIn != nullptr) m_Lent.push_back(root);
    }
    m_WasAllPages = m_pContext->IsAllPagesMode();
    m_pContext->SetAllPagesMode(true);
  }
  ~CXmlPostBuildContext() {
    m_pContext->SetAllPagesMode(m_WasAllPages);
    for (CMapObject* root : m_Lent) root->SetPageContext(nullptr);
  }
  CXmlPostBuildContext(const CXmlPostBuildContext&) = delete;
  CXmlPostBuildContext& operator=(const CXmlPostBuildContext&) = delete;

  CPageContext* Get() const { return m_pContext; }

 private:
  CDrawing& m_Drawing;
  CPageContext* m_pContext = nullptr;
  std::unique_ptr<CPageContext> m_pStandIn;
  std::vector<CMapObject*> m_Lent;
  bool m_WasAllPages = false;
};

}  // namespace

void CXmlImportBuilder::RescalePlacedMaster(CMapObject* object, double width, double height) {
  const double oldWidth = object->m_Cells.Width.GetDouble();
  const double oldHeight = object->m_Cells.Height.GetDouble();
  const bool scaleX = width != XmlNotGivenReal && oldWidth != 0.0;
  const bool scaleY = height != XmlNotGivenReal && oldHeight != 0.0;
  if (!scaleX && !scaleY) return;
  const double fx = scaleX ? width / oldWidth : 1.0;
  const double fy = scaleY ? height / oldHeight : 1.0;
  auto scale = [](CCell& cell, double factor) {
    cell_states::SetUnlessGuarded(cell, cell.GetDouble() * factor);
  };
  for (int index = 0; index < object->GetConnectionPointCount(); ++index) {
    CConnectionPointRow* row = object->GetConnectionPoint(index);
    if (row == nullptr) continue;
    if (scaleX) scale(row->X, fx);
    if (scaleY) scale(row->Y, fy);
  }
  for (int index = 0; index < object->GetControlRowCount(); ++index) {
    CControlRow* row = object->GetControlRow(index);
    if (row == nullptr) continue;
    if (scaleX) {
      scale(row->X, fx);
      scale(row->XDyn, fx);
    }
    if (scaleY) {
      scale(row->Y, fy);
      scale(row->YDyn, fy);
    }
  }
}

void CXmlImportBuilder::SaveConnectorControlPoints() {
  m_State.connectorPoints.clear();
  for (CMapObject* connector : m_State.smartConnectors) {
    std::array<CDoublePoint, 3> points{};
    for (int index = 0; index < 3 && index < connector->GetControlRowCount(); ++index) {
      if (CControlRow* row = connector->GetControlRow(index))
        points[static_cast<std::size_t>(index)] = {row->X.GetDouble(), row->Y.GetDouble()};
    }
    m_State.connectorPoints.push_back(points);
  }
}

void CXmlImportBuilder::RenewGroupIds() {
  if (m_State.document == nullptr || m_State.groupsToRenumber.empty()) return;
  CXmlPostBuildContext scope(*m_State.document);
  CPageContext* context = scope.Get();
  struct CRestorePage {
    CPageContext* context;
    CMapPage* page;
    ~CRestorePage() { context->SetCurrentPage(page); }
  } restore{context, context->GetCurrentPage()};
  for (CMapObject* group : m_State.groupsToRenumber) {
    if (dynamic_cast<CGroupObject*>(group) == nullptr) continue;
    // The copy keeps the id the file gave it; what it holds takes ids its
    // page has not handed out.
    context->SetCurrentPage(context->PageOf(group));
    const int id = group->GetObjectId();
    group->AssignObjectId();
    group->SetObjectId(id);
  }
}

void CXmlImportBuilder::RestoreConnectorControlPoints() {
  if (m_State.document == nullptr || m_State.smartConnectors.empty()) return;
  if (m_State.connectorPoints.size() != m_State.smartConnectors.size()) return;
  CXmlPostBuildContext scope(*m_State.document);
  CPageContext* context = scope.Get();
  CBatchEditScope batch(context);
  for (std::size_t index = 0; index < m_State.smartConnectors.size(); ++index) {
    CMapObject* connector = m_State.smartConnectors[index];
    // The format writes no geometry for a smart connector: its route is
    // laid on rows of its own.
    if (auto* smart = dynamic_cast<CConnectorObject*>(connector)) smart->EnsureRouteRows();
    // The ends were set before the page could tell the frame, which would
    // keep a new connector's 1 x 1 at the origin: it follows them, ends
    // glued as a whole move onto the sides of their shapes that face each
    // other, the route is laid, and once more from the fitted ends. Left
    // to the page's binding, the fit would move the ends after the route
    // and the file's control points were placed, under a frame that no
    // longer spans them.
    for (int pass = 0; pass < 2; ++pass) {
      EvaluateXmlConnectorFrame(*connector, *context);
      connector->m_StateFlags |= kXmlRoutePending | PendingUpdate::UpdateFitEnds;
      connector->ApplyPendingUpdates();
    }
    if (m_State.controlsFromFile.erase(connector) > 0) {
      // Routing laid the connector's own control points; the file's come
      // back, and the geometry follows them in the batch's recalculation.
      const std::array<CDoublePoint, 3>& points = m_State.connectorPoints[index];
      for (int row = 0; row < 3 && row < connector->GetControlRowCount(); ++row) {
        CDoublePoint page;
        connector->LocalToWorld(&page, points[static_cast<std::size_t>(row)]);
        connector->MoveControlHandle(page, row, 0);
      }
      if (auto* shape = dynamic_cast<CShapeObject*>(connector)) {
        for (int section = 0; section < shape->GetGeometrySectionCount(); ++section) {
          CGeometrySection* rows = shape->GetSection(section);
          for (int row = 0; rows != nullptr && row < rows->GetRowCount(); ++row) {
            CGeometryRow* cells = rows->GetRow(row);
            if (cells == nullptr) continue;
            for (CCell* cell : {static_cast<CCell*>(&cells->X), static_cast<CCell*>(&cells->Y)}) {
              context->ForgetChangedCell(cell, connector);
              context->CellChanged(cell, connector);
            }
          }
        }
      }
    }
    connector->SetHoverMarker(-1);
  }
  batch.End();
}

void CXmlImportBuilder::ApplyDeferredCellValues() {
  if (m_State.document == nullptr || m_State.deferredCells.empty()) return;
  CXmlPostBuildContext scope(*m_State.document);
  CPageContext* context = scope.Get();
  CBatchEditScope batch(context);
  for (const CXmlImportState::CDeferredCell& entry : m_State.deferredCells) {
    if (entry.recalculateOnly) context->CellChanged(entry.cell, entry.owner);
  }
  for (const CXmlImportState::CDeferredCell& entry : m_State.deferredCells) {
    if (entry.recalculateOnly) continue;
    cell_states::SetUnlessGuarded(*entry.cell, entry.value);
    context->CellChanged(entry.cell, entry.owner);
    entry.owner->MarkCellChanged(entry.cell);
  }
  batch.End();
  m_State.deferredCells.clear();
  m_State.smartConnectors.clear();
  m_State.connectorPoints.clear();
}

void CXmlImportBuilder::FreeImportLists() {
  m_State.deferredCells.clear();
  m_State.smartConnectors.clear();
  m_State.connectorPoints.clear();
  m_State.controlsFromFile.clear();
  m_State.groupsToRenumber.clear();
  m_State.libraryCache.reset();
  m_State.libraryCacheName.clear();
  m_State.masterPlaced = false;
  m_State.numberedObjects = 0;
  m_State.currentGeometrySection = -1;
  m_State.placeholderRow = nullptr;
  m_State.fontTable.clear();
  m_State.tablesRead = false;
  m_State.fontRefs.clear();
  m_State.fontRefIndex.clear();
  m_State.textsToConvert.clear();
  m_State.textsListed.clear();
  m_State.colourRefs.clear();
  m_State.currentActionRow = -1;
  m_State.currentControlRow = -1;
  m_State.currentVariableRow = -1;
  m_State.hyperlinkTable.clear();
  m_State.hyperlinkRefs.clear();
  m_State.pageLinks.clear();
  m_State.resourceUsers.clear();
  m_State.resources.clear();
  m_State.currentResource = -1;
  m_State.reuseFirstCharRun = true;
  m_State.reuseFirstParaRun = true;
  m_State.charRunCharCount = 0;
  m_State.paraRunCharCount = 0;
}
