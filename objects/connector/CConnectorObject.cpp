// The connector's members, construction, copying and the formulas that tie
// its transform to its ends.
#include "objects/connector/CConnectorObject.h"

#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "geometry/CSegmentRow.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/IPrompt.h"

using topic_formulas::DrawingOf;
using topic_formulas::DrawingScale;
using topic_formulas::SetUnlessGuarded;

namespace {

// A formula that does not compile leaves the cell a plain value with the
// value it has.
void CompileOrClear(CCell& cell, CMapObject* owner) {
  if (!cell.CompileFormula(owner)) cell.ClearFormula();
}

}  // namespace

// m_Smart keeps its initial 0 here and no rows are added, so the object counts as direct until
// CopyConnectorFrom or a reader sets the flag.
CConnectorObject::CConnectorObject() { InitEnds(CDoublePoint()); }

CConnectorObject::CConnectorObject(CMapObject* parent, CDoublePoint point) : CShapeObject(parent, point) {
  InitEnds(point);
  // Has to be set before WriteLineFormulas runs below, which picks the smart or the direct
  // formulas by this flag.
  m_Smart = 1;

  // Five line rows on the Start row's point: the longest route has five
  // segments, and the rows a shorter one does not need lie on the begin.
  CGeometrySection* section = GetSection(0);
  CDoublePoint local;
  WorldToLocal(&local, point);
  for (int i = 0; section != nullptr && i < 5; ++i) {
    const int index = section->GetRowCount();
    auto row = std::make_unique<CSegmentRow>(this, index, section, 0, RowLineTo);
    SetUnlessGuarded(row->X, local.x);
    SetUnlessGuarded(row->Y, local.y);
    row->UpdateScaleFactors();
    row->ComputePoints();
    m_LastRow = row.get();
    section->AddRow(row.release());
  }

  for (int i = 0; i < 3; ++i) {
    auto row = std::make_unique<CControlRow>();
    row->X.SetScaledReference(&m_Cells.Width, 0.5);
    row->Y.SetScaledReference(&m_Cells.Height, 0.5);
    SetUnlessGuarded(row->X, m_Cells.Width.GetValue() * 0.5);
    SetUnlessGuarded(row->Y, m_Cells.Height.GetValue() * 0.5);
    AddControlRow(row.release());
  }

  WriteLineFormulas();
}

// Frees the route nodes. Inside a destructor a virtual call would reach this class's version too;
// the qualified name says so openly.
CConnectorObject::~CConnectorObject() { CConnectorObject::Clear(); }

void CConnectorObject::InitEnds(CDoublePoint point) {
  m_Is2D = 0;
  CDoublePoint local;
  if (m_pGroup != nullptr) m_pGroup->WorldToLocal(&local, point);
  SetUnlessGuarded(LineEnds().BeginX, local.x);
  SetUnlessGuarded(LineEnds().EndX, local.x);
  SetUnlessGuarded(LineEnds().BeginY, local.y);
  SetUnlessGuarded(LineEnds().EndY, local.y);
  m_pGluedBegin = nullptr;
  m_pGluedEnd = nullptr;
  m_ConnectTypeBegin = -1;
  m_ConnectTypeEnd = -1;
  // The text of a connector sits on a box of palette entry 15.
  if (m_TextBlock != nullptr) SetUnlessGuarded(m_TextBlock->TextBkgnd, 16);
  // Clearing the mode is enough: ApplyFixedSegments skips a segment of mode 0 and never reads its
  // point.
  for (CFixedSegment& segment : m_FixedSegments) segment.mode = 0;
}

void CConnectorObject::WriteLineFormulas() {
  NotifyCellsChanged({&m_Cells.Height, &m_Cells.Width, &m_Cells.Angle, &m_Cells.OriginX, &m_Cells.OriginY,
                      &m_Cells.LocPinX, &m_Cells.LocPinY});
  m_Cells.OriginX.SetFormula("(BeginX+EndX)/2");
  m_Cells.OriginY.SetFormula("(BeginY+EndY)/2");
  if (m_Smart != 0) {
    // The box of a smart connector stays parallel to the axes. An angle formula left over from the
    // direct form would turn it with the ends.
    ClearCellFormula(&m_Cells.Angle, 1);
    SetUnlessGuarded(m_Cells.Angle, 0.0);
    m_Cells.Width.SetFormula("_FABS(BeginX-EndX)");
    m_Cells.Height.SetFormula("_FABS(BeginY-EndY)");
    m_Protection |= LockHeight;
    m_TypeWord &= ~ShowAlignBox;
  } else {
    // A line gives no height to derive, so the formula goes and a plain value takes its place.
    ClearCellFormula(&m_Cells.Height, 1);
    m_Cells.Width.SetFormula("_HIP(EndX-BeginX;EndY-BeginY)");
    m_Cells.Angle.SetFormula("FlipX*_PI()+_ATAN2(EndY-BeginY;EndX-BeginX)");
    SetUnlessGuarded(m_Cells.Height, 100.0 * DrawingScale(this));
    m_Protection &= ~LockHeight;
    m_TypeWord |= ShowAlignBox;
  }
  m_Cells.LocPinX.SetScaledReference(&m_Cells.Width, 0.5);
  m_Cells.LocPinY.SetScaledReference(&m_Cells.Height, 0.5);

  if (CTextBlock* text = m_TextBlock) {
    NotifyCellsChanged({&text->TextWidth, &text->TextHeight, &text->TextOriginX, &text->TextOriginY});
    text->TextWidth.SetFormula("_Max(_TextWidth(TheText);0.5 in)");
    text->TextHeight.SetFormula("_TextHeight(TheText;TextWidth)");
    text->TextOriginX.SetFormula("_CenterX()");
    text->TextOriginY.SetFormula("_CenterY()");
    CompileOrClear(text->TextWidth, this);
    CompileOrClear(text->TextHeight, this);
    // The origin formulas read the route; the pending-update pass compiles
    // them once the route is laid.
    m_StateFlags |= ConnectorPending::CompileTextOrigin;
    // TextHeight's formula reads TextWidth, so the width is evaluated first; otherwise the height
    // could be measured against the old width.
    text->TextWidth.ForceEvaluate();
    text->TextHeight.ForceEvaluate();
  }

  for (CCell* cell : {static_cast<CCell*>(&m_Cells.Width), static_cast<CCell*>(&m_Cells.Height),
                      static_cast<CCell*>(&m_Cells.Angle), static_cast<CCell*>(&m_Cells.OriginX),
                      static_cast<CCell*>(&m_Cells.OriginY), static_cast<CCell*>(&m_Cells.LocPinX),
                      static_cast<CCell*>(&m_Cells.LocPinY)})
    CompileOrClear(*cell, this);
}

// Only the change of a smart connector to two dimensions is refused: the user is told, the base is
// not called, m_Is2D stays as it is and the answer is 0.
int CConnectorObject::SetIs2D(int is2D) {
  if (m_Smart == 0 || is2D == 0) return CShapeObject::SetIs2D(is2D);
  CDrawing* drawing = DrawingOf(this);
  CUndoList* undo = drawing != nullptr ? drawing->GetUndoList() : nullptr;
  if (undo != nullptr) undo->SetMessageFlag(1);
  ShowPrompt("The Connector could not be converted into 2-Dimensional.", "Format Behaviour", MB_ICONEXCLAMATION);
  if (undo != nullptr) undo->SetMessageFlag(0);
  return 0;
}

void CConnectorObject::Clear() { ClearRoute(); }

void CConnectorObject::ClearRoute() {
  // The path points into the nodes: it goes with them, so that nothing
  // reads a node that is gone.
  m_RoutePath.RemoveAll();
  // m_RouteNodes owns its nodes through plain pointers, so emptying the array alone would leak
  // them; m_RoutePath only borrows them.
  for (int i = 0; i < m_RouteNodes.GetSize(); ++i) delete m_RouteNodes[i];
  m_RouteNodes.RemoveAll();
  m_RouteNodes.FreeExtra();
  m_HorizontalLines.RemoveAll();
  m_HorizontalLines.FreeExtra();
  m_VerticalLines.RemoveAll();
  m_VerticalLines.FreeExtra();
}

// The caller owns the result. Until the copying is done the unique_ptr holds it, so an exception
// does not leak a half-filled connector.
CMapObject* CConnectorObject::Clone() const {
  auto copy = std::make_unique<CConnectorObject>();
  copy->CopyConnectorFrom(this);
  return copy.release();
}

void CConnectorObject::CopyConnectorFrom(const CConnectorObject* source) {
  if (source == nullptr || source == this) return;
  CopyShapeFrom(source);
  // The route nodes are deliberately left alone: copied pointers would make two connectors delete
  // the same nodes.
  m_Smart = source->m_Smart;
  m_SegmentCount = source->m_SegmentCount;
}
