// Shapes drawn with the drawing tools and text boxes made for text.
#include <cmath>
#include <memory>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/FormatRecords.h"
#include "core/GeometryHelpers.h"
#include "core/PathsAndLinks.h"
#include "document/CPlexarDoc.h"
#include "geometry/CGeometrySection.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "view/mapview/CPlexarView.h"

using topic_formulas::IsGuarded;
using topic_formulas::SetUnlessGuarded;

namespace {

constexpr int kDrawingNewFigure = 26;
constexpr int kCreationMode = 8;
constexpr int kFollowHyperlink = 5;
constexpr int kInternetLink = 3;

// One row of a figure: where it ends on the page and the parts of Width
// and Height its cells 1 to 4 take.
struct FigureRow {
  CDoublePoint point;
  double part[4];
};

double DrawingScaleOf(CPageContext* context) {
  const CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  return drawing != nullptr ? drawing->GetScale() : 1.0;
}

// A new shape under the root at position, placed as a drawn figure: the
// current layer and an angle that cancels the parent's turn.
CShapeObject* NewFigure(CGroupObject* root, CPageContext* context, const CDoublePoint& position) {
  auto* shape = new CShapeObject(root, position);
  shape->SetGeometryEditMode(kCreationMode);
  if (const CDrawing* drawing = context->GetDrawing()) shape->SetLayer(drawing->GetCurrentLayer(), false, false);
  if (!IsGuarded(shape->m_Cells.Angle)) {
    const CPointTransform& inherited = shape->m_WorldTransform;
    const double angle = NormalizeAngle(-(inherited.m_angle * inherited.m_signX * inherited.m_signY));
    // Under an unturned parent the negation gives -0, which the file keeps
    // as it stands while every later working-out of the angle gives +0.
    shape->m_Cells.Angle.SetDouble(angle == 0.0 ? 0.0 : angle);
  }
  return shape;
}

void AppendRows(CShapeObject* shape, int kind, const FigureRow* rows, int count, int parts) {
  for (int i = 0; i < count; ++i) {
    CGeometryRow* row = shape->AddRowAtPoint(&rows[i].point, kind, nullptr);
    if (row == nullptr) continue;
    for (int cell = 0; cell < parts; ++cell) row->SetCellScale(cell + 1, rows[i].part[cell]);
  }
}

// The first section filled (unless guarded) and marked closed.
void MarkFilledAndClosed(CShapeObject* shape) {
  CGeometrySection* section = shape->GetSection(0);
  if (section == nullptr) return;
  if (!IsGuarded(section->Filled)) section->Filled.SetValue(1);
  section->m_Closed = 1;
}

// The figure's frame follows its rows; the batch edit opened for it is
// closed here.
void FinishFigure(CShapeObject* shape, CPageContext* context) {
  shape->FinishDrag(nullptr);
  shape->SetGeometryEditMode(-1);
  MarkFilledAndClosed(shape);
  shape->SetStateFlags(PendingUpdate::UpdateRowSegments);
  shape->UpdateGluedEndsInBatch();
  shape->m_LastRow = nullptr;
  context->EndBatchEdit();
}

void RemoveLineAndFill(CShapeObject* shape) {
  shape->m_LinePattern = 0;
  shape->m_FillPattern = 0;
}

void SetTextOf(CTextBlock* block, const CString& text, const CCharRun* format, BYTE charset,
               const CTextBlockCells* cells) {
  block->SetDefaultFormat();
  block->SetText(text, &charset, format);
  if (cells == nullptr) return;
  block->VerticalAlign.CopyFrom(cells->VAlign);
  block->TopMargin.CopyFrom(cells->TopMargin);
  block->BottomMargin.CopyFrom(cells->BottomMargin);
  block->LeftMargin.CopyFrom(cells->LeftMargin);
  block->RightMargin.CopyFrom(cells->RightMargin);
  block->TextBkgnd.CopyFrom(cells->TextBkgnd);
}

// Width and height of the text laid out in a shape of its own, margins
// included; the shape is never put on the page.
CDoublePoint MeasureText(CGroupObject* root, const CDoublePoint& centre, const CString& text,
                         const CCharRun* format, BYTE charset, const CTextBlockCells* cells) {
  CShapeObject measure(root, centre);
  SetTextOf(measure.m_TextBlock, text, format, charset, cells);
  CDoublePoint size;
  measure.m_TextBlock->GetLayoutSize(&size, 0);
  return size;
}

enum class DrawnFigure { Rectangle, Ellipse };

// The drag's figure, at least one unit wide and high, added to the page
// and selected.
CShapeObject* CreateFigureFromDrag(CPlexarView& view, DrawnFigure figure) {
  const CDoublePoint start = view.m_ptDragStart;
  CDoublePoint& corner = view.m_ptDragCur;
  if (start.x == corner.x && start.y == corner.y) return nullptr;
  // A figure is never thinner than one unit.
  const double unit = 1.0 * DrawingScaleOf(view.m_pPageContext);
  auto widen = [unit](double from, double& to) {
    if (std::fabs(to - from) < unit) to = to < from ? from - unit : from + unit;
  };
  widen(start.x, corner.x);
  widen(start.y, corner.y);

  view.ClearSelection(-1);
  CPageContext* context = view.m_pPageContext;
  const int dragMode = context->GetDragMode();
  CShapeObject* shape = nullptr;
  if (figure == DrawnFigure::Rectangle) {
    context->SetDragMode(kDrawingNewFigure);
    view.m_pHitObject = nullptr;
    shape = view.CreateRectangle(start.x, start.y, corner.x, corner.y);
  } else {
    shape = view.CreateEllipse(start.x, start.y, corner.x, corner.y);
    view.m_pHitObject = shape;
  }
  view.m_pRootGroup->AddChild(shape);
  view.AddToSelection(shape, 1, 1);

  // The feedback may have been drawn square while Shift was held: its
  // whole extent is repainted.
  const double dx = corner.x - start.x;
  const double dy = corner.y - start.y;
  const double side = std::fmax(std::fabs(dx), std::fabs(dy));
  const CDoublePoint square(start.x + std::copysign(side, dx), start.y + std::copysign(side, dy));
  context->AddDirtyRect(CDoubleRect(std::fmin(start.x, square.x) - 1, std::fmax(start.x, square.x) + 1,
                                    std::fmin(start.y, square.y) - 1, std::fmax(start.y, square.y) + 1));
  if (figure == DrawnFigure::Rectangle) context->SetDragMode(dragMode);
  return shape;
}

}  // namespace

CShapeObject* CPlexarView::CreateRectangle(double x1, double y1, double x2, double y2) {
  CShapeObject* shape = NewFigure(m_pRootGroup, m_pPageContext, CDoublePoint(x1, y1));
  const FigureRow rows[] = {{{x1, y2}, {0, 0}}, {{x2, y2}, {0, 1}}, {{x2, y1}, {1, 1}}, {{x1, y1}, {1, 0}}};
  AppendRows(shape, RowLineTo, rows, 4, 2);
  m_pPageContext->BeginBatchEdit(nullptr);
  FinishFigure(shape, m_pPageContext);
  return shape;
}

// Called at the end of an ellipse drag: under its drag mode each arc row
// becomes the half of the ellipse whose top or bottom it is given.
CShapeObject* CPlexarView::CreateEllipse(double x1, double y1, double x2, double y2) {
  CShapeObject* shape = NewFigure(m_pRootGroup, m_pPageContext, CDoublePoint(x1, (y1 + y2) / 2));
  const double middle = (x1 + x2) / 2;
  const FigureRow rows[] = {{{middle, y1}, {0, 0.5, 0.5, 0}}, {{middle, y2}, {1, 0.5, 0.5, 1}}};
  AppendRows(shape, RowEllipseTo, rows, 2, 4);
  m_pPageContext->BeginBatchEdit(nullptr);
  m_pPageContext->SetDragMode(kDrawingNewFigure);
  FinishFigure(shape, m_pPageContext);
  return shape;
}

CShapeObject* CPlexarView::CreateTextFrame(double x1, double y1, double x2, double y2) {
  CShapeObject* shape = CreateRectangle(x1, y1, x2, y2);
  RemoveLineAndFill(shape);
  return shape;
}

CShapeObject* CPlexarView::CreateRectangleFromDrag() { return CreateFigureFromDrag(*this, DrawnFigure::Rectangle); }

CShapeObject* CPlexarView::CreateEllipseFromDrag() { return CreateFigureFromDrag(*this, DrawnFigure::Ellipse); }

CShapeObject* CPlexarView::CreateTextFrameFromDrag() {
  CShapeObject* shape = CreateRectangleFromDrag();
  if (shape != nullptr) RemoveLineAndFill(shape);
  return shape;
}

CShapeObject* CPlexarView::CreateTextBoxForText(const CDoublePoint& centre, const CString& text, const CCharRun* format,
                                                int charset, const CTextBlockCells* cells) {
  const BYTE set = static_cast<BYTE>(charset);
  const CDoublePoint size = MeasureText(m_pRootGroup, centre, text, format, set, cells);
  const double left = centre.x - size.x / 2;
  const double top = centre.y - size.y / 2;
  CShapeObject* box = CreateTextFrame(left, top, left + size.x, top + size.y);
  SetTextOf(box->m_TextBlock, text, format, set, cells);
  // The frame's bounds were taken before it had text: the laid-out text
  // may reach past the frame, and a box read back (a redo, an open) is
  // bounded with it.
  box->LayoutText();
  box->ComputeShadowRect();
  return box;
}

CShapeObject* CPlexarView::CreatePastedTextBox(const CDoublePoint& centre, const CString& text, const CCharRun* format,
                                               int charset) {
  const BYTE set = static_cast<BYTE>(charset);
  const CDoublePoint size = MeasureText(m_pRootGroup, centre, text, format, set, nullptr);
  const double x0 = centre.x - size.x / 2;
  const double y0 = centre.y - size.y / 2;
  CShapeObject* box = NewFigure(m_pRootGroup, m_pPageContext, CDoublePoint(x0, y0));
  const FigureRow rows[] = {{{x0, y0 + size.y}, {}},
                            {{x0 + size.x, y0 + size.y}, {}},
                            {{x0 + size.x, y0}, {}},
                            {{x0, y0}, {}}};
  AppendRows(box, RowLineTo, rows, 4, 0);
  // The outline closes on its first vertex wherever that goes.
  if (CGeometrySection* section = box->GetSection(0)) {
    if (CGeometryRow* last = section->GetRow(4)) {
      topic_formulas::WriteFormula(box, last->X, "Geometry1.X1");
      topic_formulas::WriteFormula(box, last->Y, "Geometry1.Y1");
    }
  }

  box->SetGeometryEditMode(-1);
  box->SetDragPart(-1);
  box->m_LastRow = nullptr;
  box->m_HitIndex = -1;
  box->m_CurrentSection = -1;
  MarkFilledAndClosed(box);

  box->SetPageContext(m_pPageContext);
  box->SetGroup(m_pRootGroup);
  box->SetWorldTransform(nullptr);
  box->FitFrameToContent();

  CDoublePoint pin;
  m_pRootGroup->WorldToLocal(&pin, centre);
  CShapeCellBlock& cells = box->m_Cells;
  SetUnlessGuarded(cells.OriginX, pin.x);
  SetUnlessGuarded(cells.OriginY, pin.y);
  SetUnlessGuarded(cells.LocPinX, cells.Width.GetValue() * 0.5);
  SetUnlessGuarded(cells.LocPinY, cells.Height.GetValue() * 0.5);
  box->UpdateHandlePoints();
  box->SetChildOffset(-cells.LocPinX.GetValue(), -cells.LocPinY.GetValue());
  box->UpdateGeometry();
  box->ComputeShadowRect();

  RemoveLineAndFill(box);
  box->m_TextBlock->SetDefaultFormat();
  box->m_TextBlock->SetText(text, &set, format);

  CString address = text;
  if (IsHyperlinkText(address)) {
    auto link = std::make_unique<CHyperlink>();
    link->m_Kind = kInternetLink;
    link->m_Target = text;
    link->m_LinkFlag = 1;
    delete box->m_pHyperlink;
    box->m_pHyperlink = link.release();
    if (const CPlexarDoc* document = GetDocument())
      box->SetHyperlinkPage(document->m_Drawing.GetPageId(m_nCurPage));
    box->m_DblClickAction = kFollowHyperlink;
  }
  return box;
}
