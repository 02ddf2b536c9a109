// The second stage of a picture import: the primitive list walked once into
// shapes (one per figure, a section per connected run), text boxes and
// raster pictures under a group.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/import/CVectorImporter.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextMeasure.h"
#include "platform/base/IProgressStepper.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "resources/resource.h"

using topic_formulas::SetUnlessGuarded;

namespace {

// Two coordinates this close are the same point.
constexpr double kSamePoint = 1e-05;
// The axis angle of an ellipse taller than wide.
constexpr double kUprightAxis = 1.57079632675;
constexpr double kRadiansPerDegree = 3.1415926535 / 180;
// The wanted-height search stops here: a face that is missing, or a height
// no font reaches, would otherwise grow the size for ever.
constexpr int kLargestWantedSize = 1638;
// Figure shapes take part in the arc rows' updates as a drawing tool's
// figure does while its rows are added.
constexpr int kFigureEditMode = 8;

bool IsSamePoint(const CDoublePoint& a, const CDoublePoint& b) {
  return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint;
}

// The row's update: its dependent cells, then its path points.
void UpdateRow(CGeometryRow* row) {
  row->UpdateDependentCells();
  row->ComputePoints();
}

void SetPoint(CGeometryRow* row, int firstCell, const CDoublePoint& local) {
  if (CCell* cell = row->GetCell(firstCell)) SetUnlessGuarded(*cell, local.x);
  if (CCell* cell = row->GetCell(firstCell + 1)) SetUnlessGuarded(*cell, local.y);
}

CDoublePoint ToLocal(const CMapObject& object, const CDoublePoint& page) {
  CDoublePoint local;
  object.WorldToLocal(&local, page);
  return local;
}

CDoublePoint PinOnPage(const CMapObject& object) {
  CDoublePoint page;
  object.LocalToWorld(&page, CDoublePoint(object.GetLocPinX(), object.GetLocPinY()));
  return page;
}

// Ties a section's last row to its first with the section's own number.
void WriteClosingFormulas(CShapeObject& shape, CGeometryRow* last, int sectionIndex) {
  char text[32];
  std::snprintf(text, sizeof text, "Geometry%d.X1", sectionIndex + 1);
  last->X.SetFormula(text);
  last->X.CompileFormula(&shape);
  std::snprintf(text, sizeof text, "Geometry%d.Y1", sectionIndex + 1);
  last->Y.SetFormula(text);
  last->Y.CompileFormula(&shape);
}

// Width and Height of a finished shape: the geometry's box, never below
// one document unit.
void FitToGeometry(CShapeObject& shape, double scale) {
  const CPointTransform identity;
  CDoublePoint minimum;
  CDoublePoint maximum;
  shape.GetBoundingBox(&identity, &minimum, &maximum, 1);
  shape.MoveFrameOrigin(minimum, maximum);
  CShapeCellBlock& cells = *shape.GetTransformCells();
  SetUnlessGuarded(cells.Width, std::max(maximum.x - minimum.x, 1.0 * scale));
  SetUnlessGuarded(cells.Height, std::max(maximum.y - minimum.y, 1.0 * scale));
}

// The placement steps every finished shape goes through: its own frame
// again, its rows recomputed, the pin stored on the page.
void SettlePlacement(CShapeObject& shape) {
  shape.SetWorldTransform(&shape.m_WorldTransform);
  shape.RefreshLocalPin();
  shape.m_CurrentSection = -1;
  shape.m_LastRow = nullptr;
  shape.m_HitIndex = -1;
  const CDoublePoint pin = PinOnPage(shape);
  CShapeCellBlock& cells = *shape.GetTransformCells();
  SetUnlessGuarded(cells.OriginX, pin.x);
  SetUnlessGuarded(cells.OriginY, pin.y);
  shape.UpdateHandlePoints();
  shape.SetChildOffset(-shape.GetLocPinX(), -shape.GetLocPinY());
}

// Hands a new object to the group, which owns it from then on.
template <class Object>
Object* AdoptInto(CGroupObject& group, std::unique_ptr<Object>& object) {
  group.AddChild(object.get());
  return object.release();
}

// A shape made inside the group drew its id from the page as it was built;
// it is registered under that one, so that each shape costs the page one id.
void RegisterImportedShapeId(CMapObject& object) {
  if (object.GetObjectId() != 0)
    object.SetObjectId(object.GetObjectId());
  else
    object.AssignObjectId();
}

// The walk's state; one per CreateShapes call.
class ShapeBuilder {
 public:
  ShapeBuilder(CVectorImporter& importer, CGroupObject& group)
      : m_Importer(importer),
        m_Group(group),
        m_Context(group.GetPageContext()),
        m_Drawing(m_Context != nullptr ? m_Context->GetDrawing() : nullptr),
        m_Scale(m_Drawing != nullptr ? m_Drawing->GetScaleCell()->GetValue() : 1.0),
        m_Layer(m_Drawing != nullptr ? m_Drawing->GetCurrentLayer() : 0) {
    // Black lines and fills on white until the reader says otherwise.
    m_Attributes.m_FillBackground = RGB(255, 255, 255);
  }

  void Handle(CVectorPrimitive& primitive) {
    switch (primitive.m_Kind) {
      case kLinePrimitive: AddLine(static_cast<CLinePrimitive&>(primitive)); break;
      case kArcPrimitive: AddArc(static_cast<CArcPrimitive&>(primitive)); break;
      case kBezierPrimitive: AddBezier(static_cast<CBezierPrimitive&>(primitive)); break;
      case kBeginFigurePrimitive:
        m_NewShape = true;
        m_Section = 0;
        break;
      case kEndFigurePrimitive: EndFigure(static_cast<CEndFigurePrimitive&>(primitive)); break;
      case kTextPrimitive: AddText(static_cast<CTextPrimitive&>(primitive)); break;
      case kBitmapPrimitive: AddBitmap(static_cast<CBitmapPrimitive&>(primitive)); break;
      case kAttributePrimitive: CopyAttributes(static_cast<CAttributePrimitive&>(primitive)); break;
      default: break;
    }
  }

  // The figure left open when the walk is abandoned goes with the builder.
  void DropOpenFigure() { m_Shape.reset(); }

 private:
  // ---- Figures ----

  // The shape and section that a segment starting at start continues.
  void Continue(const CDoublePoint& start) {
    if (m_NewShape) {
      m_Shape = std::make_unique<CShapeObject>(&m_Group, start);
      m_Shape->SetGeometryEditMode(kFigureEditMode);
      m_Shape->m_LayerIndex = m_Group.m_LayerIndex;
      m_Section = 0;
      m_Current = start;
      m_NewShape = false;
    }
    if (m_Shape != nullptr && !IsSamePoint(m_Current, start)) m_Section = m_Shape->BeginSection(start);
  }

  // A new row of the current section; the shape owns it from here.
  template <class Row, class... Type>
  Row* AppendRow(Type... type) {
    CGeometrySection* section = m_Shape->GetSection(m_Section);
    if (section == nullptr) throw 0;
    auto row = std::make_unique<Row>(m_Shape.get(), section->GetRowCount(), section, m_Section, type...);
    section->AddRow(row.get());
    return row.release();
  }

  void AddLine(const CLinePrimitive& line) {
    Continue(line.m_P1);
    if (m_Shape == nullptr) return;
    auto* row = AppendRow<CSegmentRow>(RowLineTo);
    SetPoint(row, 0, ToLocal(*m_Shape, line.m_P2));
    m_Current = line.m_P2;
    UpdateRow(row);
  }

  void AddArc(const CArcPrimitive& arc) {
    const CDoublePoint& p1 = arc.m_P1;
    const CDoublePoint& p2 = arc.m_P2;
    const double rx = std::fabs(p1.x - p2.x) / 2;
    const double ry = std::fabs(p1.y - p2.y) / 2;
    const CDoublePoint centre((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    auto onEllipse = [&](double a) { return CDoublePoint(centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)); };
    const CDoublePoint start = onEllipse(arc.m_StartAngle);
    const CDoublePoint end = onEllipse(arc.m_EndAngle);
    const CDoublePoint middle = onEllipse((arc.m_StartAngle + arc.m_EndAngle) / 2);
    Continue(start);
    if (m_Shape == nullptr) return;
    auto* row = AppendRow<CSegmentRow>(RowEllipseTo);
    SetPoint(row, 0, ToLocal(*m_Shape, end));
    SetPoint(row, 2, ToLocal(*m_Shape, middle));
    const double ratio = std::fabs(p1.x - p2.x) / std::fabs(p1.y - p2.y);
    if (ratio >= 1) {
      SetUnlessGuarded(row->C, ratio);
      SetUnlessGuarded(row->D, 0.0);
    } else {
      SetUnlessGuarded(row->C, 1 / ratio);
      SetUnlessGuarded(row->D, kUprightAxis);
    }
    // Through the middle point as the cells give it, not as a drawing
    // tool's box would.
    m_Shape->SetGeometryEditMode(-1);
    UpdateRow(row);
    m_Shape->SetGeometryEditMode(kFigureEditMode);
    m_Current = end;
  }

  void AddBezier(const CBezierPrimitive& bezier) {
    Continue(bezier.m_P0);
    if (m_Shape == nullptr) return;
    auto* start = AppendRow<CSplineStartRow>();
    SetPoint(start, 0, ToLocal(*m_Shape, bezier.m_P0));
    SetPoint(start, 2, ToLocal(*m_Shape, bezier.m_P1));
    UpdateRow(start);
    auto* knot = AppendRow<CSplineKnotRow>();
    SetPoint(knot, 0, ToLocal(*m_Shape, bezier.m_P3));
    SetPoint(knot, 2, ToLocal(*m_Shape, bezier.m_P2));
    UpdateRow(knot);
    m_Current = bezier.m_P3;
  }

  static bool IsDegenerate(const CShapeObject& shape) {
    if (shape.m_Sections.GetSize() != 1) return false;
    const CGeometrySection* section = shape.m_Sections[0];
    if (section->GetRowCount() != 2) return false;
    const CGeometryRow* a = section->GetRow(0);
    const CGeometryRow* b = section->GetRow(1);
    return a->X.GetValue() == b->X.GetValue() && a->Y.GetValue() == b->Y.GetValue();
  }

  void EndFigure(const CEndFigurePrimitive& end) {
    if (m_Shape == nullptr) return;
    if (IsDegenerate(*m_Shape)) {
      m_Shape.reset();
      return;
    }
    m_Shape->SetGroup(&m_Group);
    CShapeObject& shape = *AdoptInto(m_Group, m_Shape);
    shape.SetPageContext(m_Context);
    shape.SetLayer(m_Layer, false, false);
    RegisterImportedShapeId(shape);
    shape.SetGeometryEditMode(-1);

    const bool filled = m_Attributes.m_FillPattern != 0 && end.m_Closed != 0;
    for (int s = shape.m_Sections.GetSize() - 1; s >= 0; --s) {
      CGeometrySection* section = shape.m_Sections[s];
      SetUnlessGuarded(section->Filled, filled ? 1.0 : 0.0);
      const int rows = section->GetRowCount();
      if (rows < 2) continue;
      CGeometryRow* first = section->GetRow(0);
      CGeometryRow* last = section->GetRow(rows - 1);
      const CDoublePoint firstPoint(first->X.GetValue(), first->Y.GetValue());
      if (IsSamePoint(firstPoint, CDoublePoint(last->X.GetValue(), last->Y.GetValue()))) {
        SetPoint(last, 0, firstPoint);
        UpdateRow(last);
        WriteClosingFormulas(shape, last, s);
        if (m_Attributes.m_FillPattern == 0) SetUnlessGuarded(section->Filled, end.m_Closed != 0 ? 1.0 : 0.0);
      }
      // The byte beside the Filled cell is the editing code's closed mark:
      // it says whether the last row is tied to the first.
      section->m_Closed = shape.IsSectionClosed(section) ? 1 : 0;
    }

    FitToGeometry(shape, m_Scale);
    SettlePlacement(shape);
    for (int s = shape.m_Sections.GetSize() - 1; s >= 0; --s) {
      CGeometrySection* section = shape.m_Sections[s];
      for (int r = 0; r < section->GetRowCount(); ++r) {
        CGeometryRow* row = section->GetRow(r);
        row->WriteEllipseFormulas();
        UpdateRow(row);
      }
    }

    ApplyFill(shape);
    if (end.m_RotationAngle != 0.0) {
      const CDoublePoint pin = RotatePointAround(end.m_RotationCenter, PinOnPage(shape), end.m_RotationAngle);
      CShapeCellBlock& cells = *shape.GetTransformCells();
      SetUnlessGuarded(cells.OriginX, pin.x);
      SetUnlessGuarded(cells.OriginY, pin.y);
      SetUnlessGuarded(cells.Angle, end.m_RotationAngle);
    }
    ApplyLine(shape);
    shape.ClearStateFlags(~0u);
  }

  BYTE Nearest(COLORREF colour) const {
    return static_cast<BYTE>(m_Drawing != nullptr ? m_Drawing->GetNearestColorIndex(colour) : 0);
  }

  void ApplyFill(CShapeObject& shape) const {
    int pattern = m_Attributes.m_FillPattern;
    COLORREF fill = m_Attributes.m_FillForeground;
    COLORREF patternColour = m_Attributes.m_FillBackground;
    if (pattern < 0) {
      // A pattern stored negated keeps its look with the colours exchanged;
      // the most negative value has no positive counterpart and fills solid.
      pattern = pattern == INT_MIN ? 1 : -pattern;
      std::swap(fill, patternColour);
    }
    shape.SetFillForegnd(Nearest(fill));
    shape.SetFillPatColor(Nearest(patternColour));
    shape.SetFillPattern(pattern);
    shape.SetShadowPattern(0);
    shape.SetLineBegin(0);
    shape.SetLineEnd(0);
  }

  void ApplyLine(CShapeObject& shape) const {
    shape.SetLineColor(Nearest(m_Attributes.m_LineColor));
    switch (m_Attributes.m_LineWeight) {
      case 0:
        shape.ApplyLineWeight(1);
        shape.ApplyLinePattern(0);
        break;
      case -1:
        shape.ApplyLineWeight(0);
        shape.ApplyLinePattern(m_Attributes.m_LinePattern);
        break;
      default:
        shape.ApplyLineWeight(m_Attributes.m_LineWeight);
        shape.ApplyLinePattern(m_Attributes.m_LinePattern);
        break;
    }
  }

  void CopyAttributes(const CAttributePrimitive& attributes) {
    m_Attributes.m_FillForeground = attributes.m_FillForeground;
    m_Attributes.m_FillBackground = attributes.m_FillBackground;
    m_Attributes.m_LineColor = attributes.m_LineColor;
    m_Attributes.m_FillPattern = attributes.m_FillPattern;
    m_Attributes.m_LineWeight = attributes.m_LineWeight;
    m_Attributes.m_LinePattern = attributes.m_LinePattern;
  }

  // ---- Text ----

  int FontIndexOf(const char* face) {
    if (m_Drawing == nullptr) return 0;
    // Looked up as the table would keep it, so that a long name finds the
    // entry it made before instead of adding one per text.
    CFontEntry entry;
    entry.Set(face, 1, 0);
    char stored[FontFaceNameBytes + 1] = {};
    std::copy_n(entry.m_FaceName, entry.GetFaceNameLength(), stored);
    const int index = m_Drawing->FindFont(stored, 1);
    return index >= 0 ? index : m_Drawing->GetFontTable().Add(entry);
  }

  // The metrics of the run's font at size points on the screen.
  bool Measure(const CTextBlock& block, const CCharRun& run, int size, TEXTMETRIC& metrics, int& dpi) {
    CDC* dc = m_Screen.Get();
    if (dc == nullptr) return false;
    dpi = dc->GetDeviceCaps(LOGPIXELSY);
    LOGFONT logFont;
    ZeroLogFont(&logFont);
    block.MakeLogFont(&logFont, run);
    logFont.lfHeight = -MulDiv(size, dpi, 72);
    CFont font;
    if (!font.CreateFontIndirect(&logFont)) return false;
    CFont* previous = dc->SelectObject(&font);
    const BOOL measured = dc->GetTextMetrics(&metrics);
    dc->SelectObject(previous);
    return measured != 0 && dpi > 0;
  }

  // The character height the run's font gives, in millimetres.
  double CharacterHeight(const CTextBlock& block, const CCharRun& run) {
    TEXTMETRIC metrics{};
    int dpi = 0;
    if (!Measure(block, run, run.Size.GetValue(), metrics, dpi)) return 0.0;
    return static_cast<double>(metrics.tmAscent - metrics.tmInternalLeading - metrics.tmExternalLeading) / dpi *
           25.4;
  }

  double BaselineOffset(const CTextBlock& block, const CTextPrimitive& text) {
    TEXTMETRIC metrics{};
    int dpi = 0;
    if (!Measure(block, m_Run, text.m_Size, metrics, dpi)) return 0.0;
    if (text.m_Alignment == -1) {
      const double perUnit = m_Context != nullptr ? m_Context->GetPixelsPerUnitY() : 0.0;
      return perUnit > 0.0 ? metrics.tmAscent / perUnit : 0.0;
    }
    const int below = m_Run.Size.GetValue() > 7 ? metrics.tmDescent + metrics.tmExternalLeading : metrics.tmDescent + 3;
    return static_cast<double>(below) / dpi * 254.0;
  }

  void AddText(CTextPrimitive& text) {
    m_Run.Font.SetValue(FontIndexOf(text.m_FaceName));
    m_Run.Style.SetValue(text.m_Style);
    m_Run.Size.SetValue(text.m_Size);
    m_Run.Color.SetValue(Nearest(text.m_Color));

    // Never part of the group: it only lays the text out, so it takes no
    // id of the page.
    const CDoublePoint& anchor = text.m_Anchor;
    auto measuring = std::make_unique<CShapeObject>(nullptr, anchor);
    measuring->SetPageContext(m_Context);
    CTextBlock& measuringBlock = *measuring->m_TextBlock;
    measuringBlock.SetDefaultFormat();
    if (text.m_WantedHeight > 0.0) {
      while (m_Run.Size.GetValue() < kLargestWantedSize &&
             text.m_WantedHeight > CharacterHeight(measuringBlock, m_Run))
        m_Run.Size.SetValue(m_Run.Size.GetValue() + 1);
    }
    const CString content(text.m_Text != nullptr ? text.m_Text.get() : "");
    measuringBlock.SetText(content, nullptr, &m_Run);
    CDoublePoint size;
    // One line of text: laid out without wrapping.
    measuringBlock.GetLayoutSize(&size, 0);
    const double w = size.x;
    const double h = size.y;

    double left = anchor.x;
    double right = anchor.x + w;
    double y1 = anchor.y;
    double y2 = anchor.y + h;
    switch (text.m_Alignment) {
      case 0: case 3: case 5: case 6: y1 = anchor.y - h; y2 = anchor.y; break;
      case 1: case 4: case 9:
        left = anchor.x - w / 2; right = anchor.x + w / 2; y1 = anchor.y - h; y2 = anchor.y; break;
      case 2: case 12: left = anchor.x - w; right = anchor.x; y1 = anchor.y - h; y2 = anchor.y; break;
      case 7: y1 = anchor.y - h / 2; y2 = anchor.y + h / 2; break;
      case 8: break;
      case 10:
        left = anchor.x - w / 2; right = anchor.x + w / 2; y1 = anchor.y - h / 2; y2 = anchor.y + h / 2; break;
      case 11: left = anchor.x - w / 2; right = anchor.x + w / 2; break;
      case 13: left = anchor.x - w; right = anchor.x; y1 = anchor.y - h / 2; y2 = anchor.y + h / 2; break;
      case 14: left = anchor.x - w; right = anchor.x; break;
      default: break;
    }

    auto owned = std::make_unique<CShapeObject>(&m_Group, CDoublePoint(left, y1));
    owned->SetGroup(&m_Group);
    owned->SetLayer(m_Layer, false, false);
    CShapeObject& shape = *AdoptInto(m_Group, owned);
    shape.SetPageContext(m_Context);
    shape.SetGeometryEditMode(-1);
    shape.SetLayer(m_Layer, false, false);
    RegisterImportedShapeId(shape);

    const CDoublePoint corners[4] = {{left, y2}, {right, y2}, {right, y1}, {left, y1}};
    const CDoublePoint factors[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    CGeometryRow* last = nullptr;
    for (int i = 0; i < 4; ++i) {
      last = shape.AddRowAtPoint(&corners[i], RowLineTo, nullptr);
      if (last == nullptr) throw 0;
      last->SetCellScale(1, factors[i].x);
      last->SetCellScale(2, factors[i].y);
    }
    CGeometrySection* section = shape.GetSection(0);
    if (section == nullptr) throw 0;
    SetUnlessGuarded(section->Filled, 1.0);
    section->m_Closed = 1;
    shape.m_LinePattern = 0;
    shape.m_FillPattern = 0;
    WriteClosingFormulas(shape, last, 0);

    FitToGeometry(shape, m_Scale);
    if (text.m_Alignment == -1) SetUnlessGuarded(shape.GetTransformCells()->Angle, text.m_Angle * kRadiansPerDegree);
    SettlePlacement(shape);

    CTextBlock& block = *shape.m_TextBlock;
    block.SetDefaultFormat();
    block.SetText(content, nullptr, &m_Run);
    shape.ClearStateFlags(~0u);

    if (!m_HaveBaseline || !m_Run.IsSameFormat(m_PreviousRun)) {
      m_Baseline = BaselineOffset(block, text);
      m_PreviousRun = m_Run;
      m_HaveBaseline = true;
    }
    const double shift = m_Baseline * m_Importer.m_Scale;
    switch (text.m_Alignment) {
      case -1: shape.MoveByOffset(0.0, -shift); break;
      case 0: case 1: case 2: case 3: case 5: shape.MoveByOffset(0.0, shift); break;
      default: break;
    }
    if (text.m_Alignment != -1) {
      CMapObjectArray one;
      one.Add(&shape);
      shape.RotateWithSet(text.m_Angle * kRadiansPerDegree, anchor, &one);
    }
    text.Release();
  }

  // ---- Bitmaps ----

  void AddBitmap(CBitmapPrimitive& bitmap) {
    auto owned = std::make_unique<CRasterPictureObject>();
    owned->SetGroup(&m_Group);
    CRasterPictureObject& picture = *AdoptInto(m_Group, owned);
    picture.SetPageContext(m_Context);
    picture.SetLayer(m_Layer, false, false);
    picture.AssignObjectId();
    picture.SetFromBitmapPrimitive(&bitmap);
  }

  CVectorImporter& m_Importer;
  CGroupObject& m_Group;
  CPageContext* m_Context;
  CDrawing* m_Drawing;
  double m_Scale;
  int m_Layer;

  std::unique_ptr<CShapeObject> m_Shape;
  int m_Section = 0;
  CDoublePoint m_Current;
  bool m_NewShape = true;
  CAttributePrimitive m_Attributes;

  CCharRun m_Run;
  CCharRun m_PreviousRun;
  bool m_HaveBaseline = false;
  double m_Baseline = 0.0;
  textmeasure::CScreenDC m_Screen;
};

}  // namespace

int CVectorImporter::CreateShapes(CGroupObject* group, HWND__* parent) {
  const std::unique_ptr<IProgressStepper> progress = OpenProgressWindow(parent);
  if (progress != nullptr) {
    progress->SetRange(0, static_cast<int>(std::min<std::size_t>(m_Primitives.size(), INT_MAX)));
    CString text;
    text.LoadString(IDS_TRANSFORMING_VECTORS);
    progress->SetText(text);
  }
  if (group == nullptr) {
    m_Failed = 1;
    return 1;
  }
  ShapeBuilder builder(*this, *group);
  try {
    for (const std::unique_ptr<CVectorPrimitive>& primitive : m_Primitives) {
      if (progress != nullptr) progress->StepIt();
      builder.Handle(*primitive);
    }
  } catch (...) {
    builder.DropOpenFigure();
    m_Failed = 1;
    return 1;
  }
  return 0;
}
