// Placing a text box in its shape: the default transform, the mappings
// between text-box, shape and page coordinates, moving, turning and
// re-placing the box, copying a text block and compiling its cells.
#include <cmath>

#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/TurnCache.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockCellState.h"

using namespace TextBlockCells;

namespace {

// Compiles a formula for owner; a formula that does not compile becomes a
// plain value keeping its value.
void CompileOrClear(CCell& cell, CMapObject* owner) {
  if (!cell.CompileFormula(owner)) cell.ClearFormula();
}

// A proportional cell bound again to base, factor taken from the values now.
void Rebind(CCell& cell, CCell& base) {
  const double baseValue = base.GetDouble();
  cell.FreeCompiledFormula();
  cell.SetKind(CellPlainValue);
  // The cell keeps its present value: 30 against a base of 120 gives the factor 0.25. A zero base
  // allows no division, so 0.5 stands in.
  cell.SetScaledReference(&base, baseValue != 0.0 ? cell.GetDouble() / baseValue : 0.5);
}

// The cosine and sine of a text block's own turn, made exact within 1e-9 of
// a quarter turn. A branch on the left turns its text by _PI() to keep it
// upright, some 1e-10 short of the half turn its frame makes with the exact
// value _ATAN2 gives: the two turns left the text's page box tilted by that
// much, 1e-8 taller than the same text on the right, so a layout that read
// a topic's box before its branch changed side placed it 1e-6 from where
// the next layout of the same map did.
constexpr double kSnappedSine = 1e-9;

void SnapTextTurn(double& cosine, double& sine) {
  // Sine and cosine cannot both be near zero, so one branch at most is needed. The other value
  // becomes a full 1 with its sign kept: sine 1e-10 with cosine near -1 gives exactly 0 and -1.
  if (std::fabs(sine) < kSnappedSine) {
    sine = 0.0;
    cosine = std::signbit(cosine) ? -1.0 : 1.0;
  } else if (std::fabs(cosine) < kSnappedSine) {
    cosine = 0.0;
    sine = std::signbit(sine) ? -1.0 : 1.0;
  }
}

}  // namespace

// Binds the box to the whole shape with its pin in the middle: a shape of 80 by 40 gives origin
// (40, 20), size 80 by 40 and pin (40, 20). Without an owner only the pins are bound. TextAngle
// and m_Offset are not reset here.
void CTextBlock::ResetTransform() {
  if (m_Owner != nullptr) {
    TextOriginX.SetScaledReference(&m_Owner->m_Cells.Width, 0.5);
    TextOriginY.SetScaledReference(&m_Owner->m_Cells.Height, 0.5);
    TextWidth.SetScaledReference(&m_Owner->m_Cells.Width, 1.0);
    TextHeight.SetScaledReference(&m_Owner->m_Cells.Height, 1.0);
  }
  TextPinX.SetScaledReference(&TextWidth, 0.5);
  TextPinY.SetScaledReference(&TextHeight, 0.5);
}

// ---- Mappings ----

CDoublePoint* CTextBlock::TextToShape(CDoublePoint* out, CDoublePoint point) const {
  // The offset goes on before the turn, so the box turns about the text point -m_Offset, which is
  // the pin once m_Offset has been set from it. With no turn, pin (40, 20) and origin (50, 30),
  // the offset is (-40, -20) and text point (0, 0) lands at (10, 10).
  CDoublePoint p(point.x + m_Offset.x, point.y + m_Offset.y);
  const double angle = TextAngle.GetValue();
  if (angle != 0.0) RotatePoint(p, angle);
  *out = CDoublePoint(TextOriginX.GetValue() + p.x, TextOriginY.GetValue() + p.y);
  return out;
}

CTextToPage::CTextToPage(const CTextBlock& block)
    : m_Offset(block.m_Offset),
      m_OriginX(block.TextOriginX.GetValue()),
      m_OriginY(block.TextOriginY.GetValue()),
      m_Placement(block.m_Placement) {
  const double angle = block.TextAngle.GetValue();
  m_Turns = angle != 0.0;
  // Most text blocks of a map and their shapes share their angles.
  static thread_local CTurnCache textTurns;
  static thread_local CTurnCache placementTurns;
  if (m_Turns) {
    textTurns.Get(angle, m_Cos, m_Sin);
    SnapTextTurn(m_Cos, m_Sin);
  }
  m_PlacementTurns = m_Placement.m_angle != 0.0;
  // The sines and cosines are found once here, so one object can map many points; a changed angle
  // needs a new object. The placement's turn is used without snapping, here and in PageToText.
  if (m_PlacementTurns) placementTurns.Get(m_Placement.m_angle, m_PlacementCos, m_PlacementSin);
}

// Into the shape (TextToShape), then the shape's placement applied as to a
// transform at that point: the same operations in the same order as the
// rotations and Apply, so every point lands where they put it.
CDoublePoint CTextToPage::Map(CDoublePoint point) const {
  CDoublePoint p(point.x + m_Offset.x, point.y + m_Offset.y);
  if (m_Turns) p = CDoublePoint(p.x * m_Cos - p.y * m_Sin, p.x * m_Sin + p.y * m_Cos);
  const double localX = m_OriginX + p.x;
  const double localY = m_OriginY + p.y;
  // Mirroring has to come before the placement's turn. With m_signX -1 and a quarter turn, local
  // (10, 0) becomes (-10, 0) and then (0, -10); the other way round it would end at (0, 10).
  CDoublePoint offset(m_Placement.m_signX * localX, m_Placement.m_signY * localY);
  if (m_PlacementTurns) {
    offset = CDoublePoint(offset.x * m_PlacementCos - offset.y * m_PlacementSin,
                          offset.x * m_PlacementSin + offset.y * m_PlacementCos);
  }
  return CDoublePoint(m_Placement.m_offsetX + offset.x, m_Placement.m_offsetY + offset.y);
}

CDoublePoint* CTextBlock::TextToPage(CDoublePoint* out, CDoublePoint point) const {
  *out = CTextToPage(*this).Map(point);
  return out;
}

// CTextToPage's steps undone in turn, so that a point comes back where it
// was under the same text turn.
CDoublePoint* CTextBlock::PageToText(CDoublePoint* out, CDoublePoint page) const {
  CDoublePoint d(page.x - m_Placement.m_offsetX, page.y - m_Placement.m_offsetY);
  if (m_Placement.m_angle != 0.0) RotatePoint(d, -m_Placement.m_angle);
  // A sign of 1 or -1 is its own inverse, so multiplying once more undoes the mirroring.
  CDoublePoint p(m_Placement.m_signX * d.x - TextOriginX.GetValue(), m_Placement.m_signY * d.y - TextOriginY.GetValue());
  const double angle = TextAngle.GetValue();
  if (angle != 0.0) {
    double cosine = std::cos(angle);
    double sine = std::sin(angle);
    SnapTextTurn(cosine, sine);
    // Turns by the opposite angle, using the same snapped values as CTextToPage. For a quarter
    // turn Map takes (3, 0) to (0, 3) before the origin is added, and this takes (0, 3) back to
    // (3, 0).
    p = CDoublePoint(p.x * cosine + p.y * sine, p.y * cosine - p.x * sine);
  }
  *out = CDoublePoint(p.x - m_Offset.x, p.y - m_Offset.y);
  return out;
}

// The result is in page coordinates, the same as from TextToPage.
CDoublePoint* CTextBlock::TextToLocal(CDoublePoint* out, double x, double y) {
  return TextToPage(out, CDoublePoint(x, y));
}

// Reflects a point within the box on each mirrored axis, so that the later mapping to the page
// cancels the flip. In an unturned box 100 wide, x = 10 becomes 90, which a mirrored shape puts 10
// from the box's left edge on the page.
CDoublePoint* CTextBlock::MirrorPoint(CDoublePoint* out, CDoublePoint point) const {
  *out = point;
  if (m_Placement.m_signX == -1) out->x = TextWidth.GetValue() - point.x;
  if (m_Placement.m_signY == -1) out->y = TextHeight.GetValue() - point.y;
  return out;
}

// The same reflection, written over the caller's point. A second call restores it: 10, 90, 10 for
// a width of 100.
CDoublePoint* CTextBlock::MirrorPointInPlace(CDoublePoint* point) const {
  if (m_Placement.m_signX < 0) point->x = TextWidth.GetValue() - point->x;
  if (m_Placement.m_signY < 0) point->y = TextHeight.GetValue() - point->y;
  return point;
}

CPointTransform* CTextBlock::GetTransform(CPointTransform* out) const {
  *out = CPointTransform(TextOriginX.GetValue(), TextOriginY.GetValue(), TextAngle.GetValue(), 1, 1);
  // Mirroring one axis reverses the sense of a turn, so 0.5 becomes -0.5; mirroring both leaves it
  // alone. The origin stays in shape coordinates.
  out->m_angle *= m_Placement.m_signX * m_Placement.m_signY;
  return out;
}

// Compares values, not formulas, so plain numbers that happen to match the shape count as default
// too. The comparison is exact, and the pins are not looked at.
int CTextBlock::HasDefaultTransform() const {
  if (m_Owner == nullptr) return 0;
  const double width = m_Owner->m_Cells.Width.GetValue();
  const double height = m_Owner->m_Cells.Height.GetValue();
  return TextAngle.GetValue() == 0.0 && TextWidth.GetValue() == width && TextHeight.GetValue() == height &&
                 TextOriginX.GetValue() == width * 0.5 && TextOriginY.GetValue() == height * 0.5
             ? 1
             : 0;
}

int CTextBlock::IsBareTextShape() const {
  if (m_Owner == nullptr) return 0;
  return m_Owner->m_LinePattern == 0 && m_Owner->m_FillPattern == 0 && HasDefaultTransform() ? 1 : 0;
}

CDoublePoint* CTextBlock::GetAnchorPoint(CDoublePoint* out) {
  // A shape that shows nothing but its text is anchored at its own pin instead of the text's.
  // IsBareTextShape returns 0 without an owner, so m_Owner is set on this path.
  if (IsBareTextShape())
    return m_Owner->LocalToWorld(out, CDoublePoint(m_Owner->GetLocPinX(), m_Owner->GetLocPinY()));
  return TextToPage(out, CDoublePoint(TextPinX.GetValue(), TextPinY.GetValue()));
}

RECT* CTextBlock::GetPageRect(RECT* out) const {
  const double w = TextWidth.GetValue();
  const double h = TextHeight.GetValue();
  const CDoublePoint corners[4] = {{0, 0}, {w, h}, {0, h}, {w, 0}};
  CDoublePoint first;
  TextToPage(&first, corners[0]);
  double minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
  for (int i = 1; i < 4; ++i) {
    CDoublePoint p;
    TextToPage(&p, corners[i]);
    minX = std::fmin(minX, p.x);
    maxX = std::fmax(maxX, p.x);
    minY = std::fmin(minY, p.y);
    maxY = std::fmax(maxY, p.y);
  }
  // Rounded, then widened by one on each side: corners from 10.4 to 50.6 give 9 and 52. All four
  // corners were needed because a turned box can have its extremes at any of them.
  out->left = RoundToInt(minX) - 1;
  out->top = RoundToInt(minY) - 1;
  out->right = RoundToInt(maxX) + 1;
  out->bottom = RoundToInt(maxY) + 1;
  return out;
}

CDoubleRect* CTextBlock::GetDeviceRect(CDoubleRect* out) {
  RECT rect;
  GetPageRect(&rect);
  *out = CDoubleRect(rect.left, rect.right, rect.top, rect.bottom);
  return out;
}

// Widens the caller's bounds by the text's four corners. A nonzero start replaces them with the
// first corner; with zero they must already hold a point. Empty text leaves both untouched even
// when start is set, so the caller cannot count on them being filled.
void CTextBlock::AddToBounds(CDoublePoint* minimum, CDoublePoint* maximum, int start) const {
  if (GetText().IsEmpty()) return;
  const CDoublePoint corners[4] = {
      {m_TextMin.x, m_TextMin.y}, {m_TextMax.x, m_TextMin.y}, {m_TextMax.x, m_TextMax.y}, {m_TextMin.x, m_TextMax.y}};
  // One transform for the four corners: it turns them by the same angles.
  const CTextToPage toPage(*this);
  for (int i = 0; i < 4; ++i) {
    CDoublePoint mirrored;
    const CDoublePoint p = toPage.Map(*MirrorPoint(&mirrored, corners[i]));
    if (start != 0 && i == 0) {
      *minimum = p;
      *maximum = p;
      continue;
    }
    // The else relies on minimum not exceeding maximum. Starting from reversed infinities, the
    // first point would set only the minimum, which is why start copies it into both.
    if (p.x < minimum->x)
      minimum->x = p.x;
    else if (p.x > maximum->x)
      maximum->x = p.x;
    if (p.y < minimum->y)
      minimum->y = p.y;
    else if (p.y > maximum->y)
      maximum->y = p.y;
  }
}

// ---- Copies ----

void CTextBlock::CopyFrom(const CTextBlock& source, int paragraphs) {
  TheText.CopyFrom(source.TheText);
  DeleteCharRuns();
  // Each run is copied into a new object, so the two blocks do not share runs, and null entries
  // are left out. The source must be another block, as this one's runs have just been deleted.
  for (int i = 0; i < source.m_Character.GetSize(); ++i)
    if (const CCharRun* run = source.m_Character[i]) m_Character.Add(new CCharRun(*run));
  if (paragraphs != 0) {
    DeleteParagraphRuns();
    for (int i = 0; i < source.m_Paragraf.GetSize(); ++i)
      if (const CParaRun* run = source.m_Paragraf[i]) m_Paragraf.Add(new CParaRun(*run));
  }
  m_Offset = source.m_Offset;
  // Read before the copy overwrites it. A copy without paragraphs puts it back, unless the cell is
  // guarded once copied; such a copy also keeps this block's own paragraph runs.
  const BYTE background = TextBkgnd.GetValue();
  VerticalAlign.CopyFrom(source.VerticalAlign);
  TopMargin.CopyFrom(source.TopMargin);
  BottomMargin.CopyFrom(source.BottomMargin);
  LeftMargin.CopyFrom(source.LeftMargin);
  RightMargin.CopyFrom(source.RightMargin);
  TextBkgnd.CopyFrom(source.TextBkgnd);
  if (paragraphs == 0 && !IsGuarded(TextBkgnd)) TextBkgnd.SetValue(background);
  m_TextMin = source.m_TextMin;
  m_TextMax = source.m_TextMax;
}

void CTextBlock::CopyTransformFrom(const CTextBlock& source) {
  m_Handles.CopyPointsFrom(source.m_Handles);
  CopyFrom(source, 1);
  TextWidth.CopyFrom(source.TextWidth);
  TextHeight.CopyFrom(source.TextHeight);
  TextAngle.CopyFrom(source.TextAngle);
  TextOriginX.CopyFrom(source.TextOriginX);
  TextOriginY.CopyFrom(source.TextOriginY);
  TextPinX.CopyFrom(source.TextPinX);
  TextPinY.CopyFrom(source.TextPinY);
  // A copied product still points at the source's cells: bind it to ours.
  if (m_Owner != nullptr) {
    // The copied value is kept and the factor worked out afresh: an origin of 40 from a shape 80
    // wide gets the factor 0.4 in one 100 wide.
    if (IsBareProportional(TextOriginX)) Rebind(TextOriginX, m_Owner->m_Cells.Width);
    if (IsBareProportional(TextOriginY)) Rebind(TextOriginY, m_Owner->m_Cells.Height);
    if (IsBareProportional(TextWidth)) Rebind(TextWidth, m_Owner->m_Cells.Width);
    if (IsBareProportional(TextHeight)) Rebind(TextHeight, m_Owner->m_Cells.Height);
  }
  // Done after the sizes, because the factor is taken from the value TextWidth or TextHeight has
  // now. The base is this block's own cell, so no owner is needed.
  if (IsBareProportional(TextPinX)) Rebind(TextPinX, TextWidth);
  if (IsBareProportional(TextPinY)) Rebind(TextPinY, TextHeight);
}

// ---- Moving and turning ----

void CTextBlock::OffsetOrigin(CDoublePoint pageOffset) {
  if (m_Owner == nullptr) return;
  CDoublePoint zero;
  CDoublePoint moved;
  // WorldToLocal maps points, but pageOffset is a distance, so the mapped zero is subtracted to
  // cancel the shape's position. For an unturned shape whose local zero is at (100, 50), the
  // offset (5, 0) gives (-95, -50) less (-100, -50), which is (5, 0) again.
  m_Owner->WorldToLocal(&zero, CDoublePoint());
  m_Owner->WorldToLocal(&moved, pageOffset);
  SetUnlessGuarded(TextOriginX, TextOriginX.GetValue() + (moved.x - zero.x));
  SetUnlessGuarded(TextOriginY, TextOriginY.GetValue() + (moved.y - zero.y));
}

void CTextBlock::RotateBy(double angle, CDoublePoint point) {
  // The angle is given as seen on the page; with one axis mirrored the shape's own sense is the
  // reverse, so 0.3 becomes -0.3.
  angle *= m_Placement.m_signX * m_Placement.m_signY;
  CDoublePoint pin;
  // Mapped before TextAngle is written, since TextToShape reads it. When m_Offset is minus the
  // pin, pin and origin are the same point and only the angle changes.
  TextToShape(&pin, CDoublePoint(TextPinX.GetValue(), TextPinY.GetValue()));
  SetUnlessGuarded(TextAngle, NormalizeAngle(TextAngle.GetValue() + angle));
  const CDoublePoint origin =
      RotatePointAround(pin, CDoublePoint(TextOriginX.GetValue(), TextOriginY.GetValue()), angle);
  SetUnlessGuarded(TextOriginX, origin.x);
  SetUnlessGuarded(TextOriginY, origin.y);
}

// InvalidateOwner runs while the cells still hold the old place. Both origin cells are then
// written before either is announced, so whatever reacts to the first finds the second up to date.
void CTextBlock::Move(CDoublePoint pageOffset) {
  InvalidateOwner();
  OffsetOrigin(pageOffset);
  KeepOriginProportional();
  AnnounceCell(&TextOriginX);
  AnnounceCell(&TextOriginY);
  OnCellChanged(&TextOriginX);
  OnCellChanged(&TextOriginY);
}

void CTextBlock::Rotate(double angle, CDoublePoint point) {
  InvalidateOwner();
  ClearFormulaOf(&TextAngle, 1);
  RotateBy(angle, point);
  if (m_Owner != nullptr) {
    m_Owner->SetCellProportional(&TextOriginX, &m_Owner->m_Cells.Width);
    m_Owner->SetCellProportional(&TextOriginY, &m_Owner->m_Cells.Height);
  }
  for (CCell* cell : {&TextAngle, &TextOriginX, &TextOriginY}) AnnounceCell(cell);
  for (CCell* cell : {&TextAngle, &TextOriginX, &TextOriginY}) OnCellChanged(cell);
}

// Takes the same five values a CTextBoxUndoRecord holds. The origin and the offset belong
// together, as neither alone says where the box lies, so m_Offset is set before the cells are
// announced.
void CTextBlock::SetBox(double originX, double originY, double width, double height, CDoublePoint offset) {
  InvalidateOwner();
  ClearFormulaOf(&TextOriginX, 1);
  ClearFormulaOf(&TextOriginY, 1);
  if (m_Owner != nullptr) {
    m_Owner->SetCellProportional(&TextWidth, &m_Owner->m_Cells.Width);
    m_Owner->SetCellProportional(&TextHeight, &m_Owner->m_Cells.Height);
  }
  SetUnlessGuarded(TextOriginX, originX);
  SetUnlessGuarded(TextOriginY, originY);
  SetUnlessGuarded(TextWidth, width);
  SetUnlessGuarded(TextHeight, height);
  m_Offset = offset;
  for (CCell* cell : {&TextWidth, &TextHeight, &TextOriginX, &TextOriginY}) AnnounceCell(cell);
  for (CCell* cell : {&TextWidth, &TextHeight, &TextOriginX, &TextOriginY}) OnCellChanged(cell);
  m_Pending |= TextPending::Reanchor;
}

// ---- Compiling and evaluating ----

void CTextBlock::CompileCells() {
  CompileOrClear(TextAngle, m_Owner);
  // The sizes stand before the pins because Rebind takes a pin's factor from the size's value at
  // that moment. A null base, for a block without an owner, turns a proportional cell into a plain
  // value.
  const std::pair<CCell*, CCell*> bound[] = {
      {&TextOriginX, m_Owner != nullptr ? &m_Owner->m_Cells.Width : nullptr},
      {&TextOriginY, m_Owner != nullptr ? &m_Owner->m_Cells.Height : nullptr},
      {&TextWidth, m_Owner != nullptr ? &m_Owner->m_Cells.Width : nullptr},
      {&TextHeight, m_Owner != nullptr ? &m_Owner->m_Cells.Height : nullptr},
      {&TextPinX, &TextWidth},
      {&TextPinY, &TextHeight}};
  for (const auto& [cell, base] : bound) {
    if (IsProportional(*cell)) {
      if (base != nullptr)
        Rebind(*cell, *base);
      else
        cell->ClearFormula();
    } else {
      CompileOrClear(*cell, m_Owner);
    }
  }
  CompileOrClear(TheText, m_Owner);
  for (int i = 0; i < m_Character.GetSize(); ++i) {
    if (CCharRun* run = m_Character[i])
      for (CCell* cell : {static_cast<CCell*>(&run->Font), static_cast<CCell*>(&run->Size),
                          static_cast<CCell*>(&run->Style), static_cast<CCell*>(&run->Color)})
        CompileOrClear(*cell, m_Owner);
  }
  for (int i = 0; i < m_Paragraf.GetSize(); ++i) {
    if (CParaRun* run = m_Paragraf[i])
      for (CCell* cell : {static_cast<CCell*>(&run->LeftInd), static_cast<CCell*>(&run->RightInd),
                          static_cast<CCell*>(&run->FirstInd), static_cast<CCell*>(&run->HeightValue1),
                          static_cast<CCell*>(&run->HeightValue2), static_cast<CCell*>(&run->HeightValue3),
                          static_cast<CCell*>(&run->HAlign)})
        CompileOrClear(*cell, m_Owner);
  }
  for (CCell* cell : {static_cast<CCell*>(&VerticalAlign), static_cast<CCell*>(&TopMargin),
                      static_cast<CCell*>(&BottomMargin), static_cast<CCell*>(&LeftMargin),
                      static_cast<CCell*>(&RightMargin), static_cast<CCell*>(&TextBkgnd)})
    CompileOrClear(*cell, m_Owner);
}

// The cells are compiled first because the handle points and m_Offset are worked out from their
// values.
void CTextBlock::CompileAll() {
  CompileCells();
  UpdateHandlePoints();
  m_Offset = CDoublePoint(-TextPinX.GetValue(), -TextPinY.GetValue());
}

void CTextBlock::EvaluateTransform() {
  // The sizes go before the pins, which scale with them. If the shape grows from 80 to 100, a
  // full-width box becomes 100 and a pin at 0.5 becomes 50; evaluated first, the pin would stay at
  // 40 and m_Offset would be wrong.
  for (CCell* cell : {&TextWidth, &TextHeight, &TextOriginX, &TextOriginY, &TextPinX, &TextPinY})
    if (IsProportional(*cell)) cell->ForceEvaluate();
  m_Offset = CDoublePoint(-TextPinX.GetValue(), -TextPinY.GetValue());
  UpdateHandlePoints();
}

// Brings the cells that scale with the shape's width up to date and reports each one; plain values
// and other formulas are passed over. The pins and m_Offset are not recomputed here.
// RefreshVertical does the same for the height.
void CTextBlock::RefreshHorizontal() {
  for (CCell* cell : {&TextOriginX, &TextWidth}) {
    if (!IsProportional(*cell)) continue;
    cell->ForceEvaluate();
    AnnounceCell(cell);
    OnCellChanged(cell);
  }
}

void CTextBlock::RefreshVertical() {
  for (CCell* cell : {&TextOriginY, &TextHeight}) {
    if (!IsProportional(*cell)) continue;
    cell->ForceEvaluate();
    AnnounceCell(cell);
    OnCellChanged(cell);
  }
}
