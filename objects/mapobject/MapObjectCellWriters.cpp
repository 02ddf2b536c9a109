// Writing a map object's cells: clearing formulas and making cells
// proportional with undo, putting a recorded cell back, formulas relative
// to the owning group, and the references a writer drops first.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "core/CDrawing.h"
#include "core/CFormulaToken.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/IFormulaTextBlock.h"
#include "core/ModelUtilities.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {
// A proportional cell whose value no factor gives on base (-201 on a width
// of 400) takes the value its product gives: the file keeps the value
// alone, and an open, which takes the factor again from the value and
// recalculates the cell, must find what was saved.
void HoldProduct(CCell& cell, double base) {
  const CFormulaTokenArray* tokens = cell.GetCompiledFormula();
  const CFormulaToken* factor = tokens != nullptr && tokens->GetSize() == 3 ? tokens->GetAt(2) : nullptr;
  if (factor != nullptr && factor->m_kind == TokenNumber) cell.SetDouble(base * factor->m_number);
}

constexpr BYTE kFormulaKindMask = 143;
constexpr double kMinimumBase = 0.0001;
constexpr double kSizeThreshold = 0.000001;

bool IsProportional(const CCell& cell) { return cell.HasKind(CellScaledReference); }
bool HasFormulaFlag(const CCell& cell) { return cell.HasKind(CellFormula); }
bool IsGenerated(const CCell& cell) { return cell.HasKind(CellAutoScaleMark); }

// Whether the cell is one of those the base object holds in itself;
// compared as addresses, so that the object is not read.
bool StoredInBaseObject(const CCell* cell, const CMapObject* object) {
  const auto at = reinterpret_cast<std::uintptr_t>(cell);
  const auto start = reinterpret_cast<std::uintptr_t>(object);
  return at >= start && at - start < sizeof(CMapObject);
}

// Re-evaluates a proportional cell that nothing else has touched since,
// and announces it.
void ReglueProportionalCell(CCell* cell, CPageContext* context, CMapObject* owner) {
  if (!IsProportional(*cell)) return;
  if (context != nullptr && !context->IsCellUntouched(cell, owner)) return;
  cell->ForceEvaluate();
  if (context != nullptr) context->CellChanged(cell, owner);
}

// Whether the writers of group-relative formulas may replace the cell: not
// guarded, and no formula text or one the program wrote.
bool MayRewrite(const CCell& cell) { return !topic_formulas::IsGuarded(cell) && (cell.GetFormula().IsEmpty() || IsGenerated(cell)); }

CString MapObjectCellWritersFormatNumber(const char* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

// Close enough that a formula written from a factor gives the cell back
// its value.
bool KeepsValue(double formulaValue, double value) {
  return std::isfinite(formulaValue) && std::fabs(formulaValue - value) <= 1e-6 * std::max(1.0, std::fabs(value));
}

// The factors of a size cell against the group: a along the group's width,
// b along its height; a measure that is not positive gives 0.
struct SizeFactors {
  double a = 0.0;
  double b = 0.0;
};

SizeFactors FactorsOf(bool isWidth, double size, double angle, double groupWidth, double groupHeight) {
  const double alongWidth = isWidth ? std::cos(angle) * size : std::sin(angle) * size;
  const double alongHeight = isWidth ? std::sin(angle) * size : std::cos(angle) * size;
  SizeFactors f;
  if (groupWidth > 0.0) f.a = std::fabs(alongWidth / groupWidth);
  if (groupHeight > 0.0) f.b = std::fabs(alongHeight / groupHeight);
  return f;
}
}  // namespace

// ---- Recording and the glue-loss rule ----

CCell* CMapObject::GetProportionalBase(const CCell* cell) {
  if (cell == &m_Cells.LocPinY) return &m_Cells.Height;
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i)
    if (cell == &m_ConnectionPoints[i]->Y) return &m_Cells.Height;
  for (int i = 0; i < m_ControlRows.GetSize(); ++i)
    if (cell == &m_ControlRows[i]->Y || cell == &m_ControlRows[i]->YDyn) return &m_Cells.Height;
  return &m_Cells.Width;
}

void CMapObject::RecordCellUndo(CCell* cell) {
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  if (drawing == nullptr || !drawing->GetUndoList()->IsRecording()) return;
  drawing->GetUndoList()->RecordAction(
      std::make_unique<CUndoAction>(UndoCellFormula, this, CCellUndoRecord::Capture(this, *cell)));
}

bool CMapObject::IsGlueLossCell(const CCell* cell) const {
  if (!IsBranchTopic() || m_Is2D == 0 || m_ControlRows.GetSize() < 2) return false;
  const CControlRow* first = m_ControlRows[0];
  if (cell != &first->X && cell != &first->Y) return false;
  return cell->HasKind(CellGlueMark) && HasFormulaFlag(*cell);
}

CMapObject* CMapObject::FindFormulaTarget(const CString& formula) const {
  const int id = GetFormulaObjectId(formula);
  if (id == -1) return nullptr;
  const CMapObject* top = this;
  // Damaged files can make an owning-group chain loop; it ends somewhere.
  for (int depth = 0; top->m_pGroup != nullptr && depth < 100000; ++depth) top = top->m_pGroup;
  // On a page its id index answers as the root would.
  CMapPage* page = m_pPageContext != nullptr ? m_pPageContext->GetCurrentPage() : nullptr;
  if (page != nullptr && page->GetRootGroup() == top) return page->FindObjectById(id);
  return const_cast<CMapObject*>(top)->FindObjectById(id);
}

// ---- References ----

void CMapObject::NotifyCellChanged(CCell* cell) {
  if (cell == nullptr || IsProportional(*cell) || topic_formulas::IsPlain(*cell) || m_pPageContext == nullptr) return;
  m_pPageContext->UnregisterReferencesOf(cell, this);
}

void CMapObject::NotifyCellsChanged(std::vector<CCell*> cells) {
  std::erase_if(cells, [](const CCell* cell) { return cell == nullptr || IsProportional(*cell) || topic_formulas::IsPlain(*cell); });
  if (m_pPageContext != nullptr) m_pPageContext->UnregisterReferencesOfCells(cells, this);
}

// Every recalculated width or height comes here: the cells are visited in
// place, with no list made of them.
void CMapObject::ReglueBeginCells() {
  ReglueProportionalCell(&m_Cells.LocPinX, m_pPageContext, this);
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i)
    ReglueProportionalCell(&m_ConnectionPoints[i]->X, m_pPageContext, this);
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) ReglueProportionalCell(&m_ControlRows[i]->X, m_pPageContext, this);
}

void CMapObject::ReglueEndCells() {
  ReglueProportionalCell(&m_Cells.LocPinY, m_pPageContext, this);
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i)
    ReglueProportionalCell(&m_ConnectionPoints[i]->Y, m_pPageContext, this);
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) ReglueProportionalCell(&m_ControlRows[i]->Y, m_pPageContext, this);
}

void CMapObject::ReleasePlacementFormulas() {
  if (m_Is2D != 0) {
    CCell* cells[] = {&m_Cells.Width, &m_Cells.Height, &m_Cells.OriginX, &m_Cells.OriginY, &m_Cells.Angle};
    for (CCell* cell : cells) cell->ClearStateBits(CellUserFormula);
    for (CCell* cell : cells) ClearCellFormula(cell, 1);
    if (m_pPageContext != nullptr) {
      m_pPageContext->CellChanged(&m_Cells.OriginX, this);
      m_pPageContext->CellChanged(&m_Cells.OriginY, this);
      m_pPageContext->CellChanged(&m_Cells.Angle, this);
    }
    m_StateFlags |= PendingUpdate::UpdateGuideGlue;
    return;
  }
  CCell* cells[] = {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY};
  for (CCell* cell : cells) cell->ClearStateBits(CellUserFormula);
  for (CCell* cell : cells) ClearCellFormula(cell, 1);
}

void CMapObject::ReleaseTransformGuards() {
  if (m_Is2D == 0) return;
  for (CCell* cell : {static_cast<CCell*>(&m_Cells.Width), static_cast<CCell*>(&m_Cells.Height),
                      static_cast<CCell*>(&m_Cells.Angle), static_cast<CCell*>(&m_Cells.OriginX),
                      static_cast<CCell*>(&m_Cells.OriginY), static_cast<CCell*>(&m_Cells.FlipX),
                      static_cast<CCell*>(&m_Cells.FlipY), static_cast<CCell*>(&m_Cells.LocPinX),
                      static_cast<CCell*>(&m_Cells.LocPinY)})
    cell->ClearStateBits(CellUserFormula);
  if (m_pPageContext != nullptr) {
    m_pPageContext->CellChanged(&m_Cells.OriginX, this);
    m_pPageContext->CellChanged(&m_Cells.OriginY, this);
  }
}

// ---- The three writers with undo ----

void CMapObject::ClearCellFormula(CCell* cell, int recordUndo) {
  if (cell == nullptr || topic_formulas::IsPlain(*cell) || topic_formulas::IsGuarded(*cell)) return;
  if (!IsProportional(*cell) && m_pPageContext != nullptr) m_pPageContext->UnregisterReferencesOf(cell, this);
  if (IsGlueLossCell(cell)) {
    if (CMapObject* target = FindFormulaTarget(cell->GetFormula())) {
      target->RemoveChild(this);
      SetCellProportional(&m_ControlRows[1]->X, &m_Cells.Width);
      SetCellProportional(&m_ControlRows[1]->Y, &m_Cells.Height);
    }
  }
  if (recordUndo != 0 && HasFormulaFlag(*cell) && !IsGenerated(*cell)) RecordCellUndo(cell);
  cell->ClearFormula();
}

void CMapObject::SetCellProportional(CCell* cell, CCell* baseCell) {
  if (cell == nullptr || baseCell == nullptr) return;
  const double base = baseCell->GetDouble();
  if (IsProportional(*cell)) {
    if (std::fabs(base) >= kMinimumBase) {
      cell->SetScaleFactor(ScaleFactorGiving(cell->GetDouble(), base));
      HoldProduct(*cell, base);
    } else {
      cell->ClearFormula();
    }
    return;
  }
  if (HasFormulaFlag(*cell) && topic_formulas::IsGuarded(*cell)) return;
  if (!topic_formulas::IsPlain(*cell) && m_pPageContext != nullptr) m_pPageContext->UnregisterReferencesOf(cell, this);
  if (HasFormulaFlag(*cell) && !IsGenerated(*cell)) RecordCellUndo(cell);
  if (std::fabs(base) >= kMinimumBase) {
    cell->SetScaledReference(baseCell, ScaleFactorGiving(cell->GetDouble(), base));
    HoldProduct(*cell, base);
  } else {
    cell->ClearFormula();
  }
}

int CMapObject::ClearCellFormulaSetValue(CCell* cell, double value) {
  if (cell == nullptr || topic_formulas::IsGuarded(*cell)) return 0;
  if (!IsProportional(*cell) && !topic_formulas::IsPlain(*cell) && m_pPageContext != nullptr)
    m_pPageContext->UnregisterReferencesOf(cell, this);
  RecordCellUndo(cell);
  cell->ClearFormula();
  cell->SetDouble(value);
  return 1;
}

int CMapObject::ApplyCellUndo(CCellUndoRecord* record) {
  CCell* cell = record != nullptr ? record->GetCell() : nullptr;
  if (cell == nullptr) return 0;
  if (!topic_formulas::IsPlain(*cell) && m_pPageContext != nullptr) m_pPageContext->UnregisterReferencesOf(cell, this);
  const BYTE kind = record->m_Kind;
  int result = 1;
  if (kind == CellScaledReference) {
    cell->ClearStateBits(CellUserFormula);
    cell->SetDouble(record->m_Value);
    CCell* base = CCell::FromHandle(record->m_BaseCellHandle);
    if (base == nullptr) base = record->m_ProportionalBase == 0 ? &m_Cells.Width : &m_Cells.Height;
    if (std::fabs(base->GetDouble()) < kMinimumBase)
      cell->SetScaledReference(base, record->m_ScaleFactor);
    else
      SetCellProportional(cell, base);
  } else if (kind == CellPlainValue) {
    if (IsGlueLossCell(cell)) {
      if (CMapObject* target = FindFormulaTarget(cell->GetFormula())) target->RemoveChild(this);
    }
    cell->ClearStateBits(CellUserFormula);
    if (!topic_formulas::IsPlain(*cell)) cell->ClearFormula();
    cell->SetDouble(record->m_Value);
    cell->SetText(record->m_ValueText);
  } else if ((kind & (CellAutoScaleMark | CellAutoEllipseMark)) != 0) {
    cell->ClearStateBits(CellUserFormula);
    if (!topic_formulas::IsPlain(*cell)) cell->ClearFormula();
    cell->SetDouble(record->m_Value);
    cell->SetFormula(record->m_Formula);
    if (kind == CellAutoScaleMark || kind == CellAutoEllipseMark)
      cell->AddKindMarks(kind);
    else
      cell->SetKindByte(static_cast<BYTE>((cell->GetKind() & 112) | kind));
    if (!cell->CompileFormula(this)) cell->ClearFormula();
  } else {
    cell->ClearStateBits(CellUserFormula);
    cell->SetFormula(record->m_Formula);
    cell->CompileFormula(this);
    if (record->m_Glue != 0) cell->AddKindMarks(CellGlueMark);
    cell->ForceEvaluate();
    if (std::isnan(cell->GetDouble())) {
      // Announced all the same, so that nothing that reads the cell stays
      // stale; the caller learns of the failure from the answer.
      result = 0;
    } else if (record->m_Glue != 0 && IsGlueLossCell(cell)) {
      CMapObject* target = FindFormulaTarget(cell->GetFormula());
      if (target != nullptr && target->GetType() != 4) target->AddChildNoUndo(this, false);
    }
  }
  MarkCellChanged(cell);
  if (m_pPageContext != nullptr) {
    // A restored formula's value is the formula's own, worked out from its
    // sources as they stand now; a source restored later in the same step
    // gives it another. The values a record gives stand as given.
    const bool given =
        kind == CellScaledReference || kind == CellPlainValue || (kind & (CellAutoScaleMark | CellAutoEllipseMark)) != 0;
    if (given)
      m_pPageContext->CellChanged(cell, this);
    else
      m_pPageContext->FormulaCellChanged(cell, this);
  }
  return result;
}

// ---- Formulas relative to the owning group ----

namespace {
// The group's size, and whether the object lies at page level.
struct GroupMeasures {
  bool pageLevel = true;
  double width = 0.0;
  double height = 0.0;
};

GroupMeasures MeasuresOf(CMapObject* group) {
  GroupMeasures m;
  if (group == nullptr || group->GetObjectId() == 0) return m;
  m.pageLevel = false;
  m.width = group->GetTransformCells()->Width.GetValue();
  m.height = group->GetTransformCells()->Height.GetValue();
  return m;
}

// The formula and its value for a size cell, or an empty text when no
// formula keeps the cell's value.
struct SizeFormula {
  CString text;
  double value = 0.0;
};

SizeFormula HypForm(const SizeFactors& f, const GroupMeasures& g) {
  SizeFormula formula;
  formula.text.Format("_HYP(Parent.Width*%f;Parent.Height*%f)", f.a, f.b);
  formula.value = std::hypot(f.a * g.width, f.b * g.height);
  return formula;
}

SizeFormula WidthForm(double a, const GroupMeasures& g) {
  return SizeFormula{MapObjectCellWritersFormatNumber("Parent.Width*%f", a), a * g.width};
}

SizeFormula HeightForm(double b, const GroupMeasures& g) {
  return SizeFormula{MapObjectCellWritersFormatNumber("Parent.Height*%f", b), b * g.height};
}

// The group-relative formula for a width (or height) of the given size at
// the object's angle: on the group's width, its height, or both.
SizeFormula SizeFormulaFor(bool isWidth, double size, double angle, const GroupMeasures& g) {
  const SizeFactors f = FactorsOf(isWidth, size, angle, g.width, g.height);
  if (f.a <= kSizeThreshold) return HeightForm(f.b, g);
  if (f.b > kSizeThreshold) return HypForm(f, g);
  return WidthForm(f.a, g);
}

// Takes prefix off the front of text when text starts with it.
bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Reads the number at the front of text as the writers above print it,
// with a point whatever the locale; NaN when there is none.
double TakeNumber(std::string_view& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::numeric_limits<double>::quiet_NaN();
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// What a formula of the forms above gives on the group's measures as they
// stand; NaN for any other text.
double GroupFormulaValue(const CString& formula, const GroupMeasures& g) {
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  std::string_view text = static_cast<const char*>(formula);
  if (TakePrefix(text, "_HYP(Parent.Width*")) {
    const double a = TakeNumber(text);
    if (!TakePrefix(text, ";Parent.Height*")) return none;
    const double b = TakeNumber(text);
    return text == ")" ? std::hypot(a * g.width, b * g.height) : none;
  }
  if (TakePrefix(text, "Parent.Width*")) {
    const double a = TakeNumber(text);
    return text.empty() ? a * g.width : none;
  }
  if (TakePrefix(text, "Parent.Height*")) {
    const double b = TakeNumber(text);
    return text.empty() ? b * g.height : none;
  }
  return none;
}

// A cell for which no group-relative formula can be written again keeps
// the one it has where that still gives its value: a group that has lost
// its size (a branch line drawn to no length) gives no factor, and the
// formula holds the member's share for when it has a size again. An open
// writes every such formula again, so dropping it would also make a saved
// map reopen otherwise.
bool KeepsOwnGroupFormula(const CCell& cell, const GroupMeasures& g) {
  return IsGenerated(cell) && KeepsValue(GroupFormulaValue(cell.GetFormula(), g), cell.GetDouble());
}
}  // namespace

// Sets a generated formula and compiles it for the object.
static void WriteGenerated(CMapObject* object, CCell& cell, const CString& text, bool compile) {
  cell.SetFormula(text);
  cell.AddKindMarks(CellAutoScaleMark);
  if (compile) cell.CompileFormula(object);
}

void CMapObject::MakePositionRelativeToGroup() {
  const GroupMeasures g = MeasuresOf(m_pGroup);
  struct Entry {
    CCell* cell;
    bool isX;
  };
  const Entry origin[] = {{&m_Cells.OriginX, true}, {&m_Cells.OriginY, false}};
  // A box's line ends are not asked for: it need not have any.
  Entry lineEnds[4] = {};
  std::span<const Entry> cells(origin);
  if (m_Is2D == 0) {
    CLineEndCells& ends = LineEnds();
    lineEnds[0] = {&ends.BeginX, true};
    lineEnds[1] = {&ends.BeginY, false};
    lineEnds[2] = {&ends.EndX, true};
    lineEnds[3] = {&ends.EndY, false};
    cells = lineEnds;
  }
  for (const Entry& entry : cells) {
    CCell& cell = *entry.cell;
    if (g.pageLevel) {
      if ((cell.GetKind() & kFormulaKindMask) != CellFormula) ClearCellFormula(&cell, 1);
      continue;
    }
    if (!MayRewrite(cell)) continue;
    NotifyCellChanged(&cell);
    const double measure = entry.isX ? g.width : g.height;
    if (!(measure > 0.0)) {
      if (!KeepsOwnGroupFormula(cell, g)) cell.ClearFormula();
      continue;
    }
    const double factor = cell.GetDouble() / measure;
    WriteGenerated(this, cell, MapObjectCellWritersFormatNumber(entry.isX ? "Parent.Width*%f" : "Parent.Height*%f", factor), true);
  }
}

void CMapObject::MakeSizeRelativeToGroup() {
  if (m_Is2D == 0) return;
  const GroupMeasures g = MeasuresOf(m_pGroup);
  if (g.pageLevel) {
    for (CCell* cell : {&m_Cells.Width, &m_Cells.Height})
      if ((cell->GetKind() & kFormulaKindMask) != CellFormula) ClearCellFormula(cell, 1);
    return;
  }
  if (m_ResizeBehaviour == 1) return;
  for (bool isWidth : {true, false}) {
    CDoubleCell& cell = isWidth ? m_Cells.Width : m_Cells.Height;
    if (!MayRewrite(cell)) continue;
    const double size = cell.GetValue();
    const SizeFactors f = FactorsOf(isWidth, size, m_Cells.Angle.GetValue(), g.width, g.height);
    NotifyCellChanged(&cell);
    SizeFormula formula;
    if (f.a > kSizeThreshold && f.b > kSizeThreshold)
      formula = HypForm(f, g);
    else if (f.a > kSizeThreshold)
      formula = WidthForm(f.a, g);
    else if (f.b > kSizeThreshold)
      formula = HeightForm(f.b, g);
    // A group without size cannot carry the cell: it stays a plain value,
    // unless a formula of ours still gives it.
    if (formula.text.IsEmpty() || !KeepsValue(formula.value, size)) {
      if (!KeepsOwnGroupFormula(cell, g)) cell.ClearFormula();
      continue;
    }
    WriteGenerated(this, cell, formula.text, true);
  }
}

void CMapObject::MakeScaleFormulas() {
  const GroupMeasures g = MeasuresOf(m_pGroup);
  auto scaleOf = [](const CCell& cell) { return !HasFormulaFlag(cell) || IsGenerated(cell); };
  auto position = [&](CCell& cell, bool isX) {
    const double measure = isX ? g.width : g.height;
    if (!scaleOf(cell) || !(measure > 0.0)) return;
    WriteGenerated(this, cell, MapObjectCellWritersFormatNumber(isX ? "Parent.Width*%f" : "Parent.Height*%f", cell.GetDouble() / measure),
                   false);
  };
  if (m_Is2D == 0) {
    position(LineEnds().BeginX, true);
    position(LineEnds().BeginY, false);
    position(LineEnds().EndX, true);
    position(LineEnds().EndY, false);
    return;
  }
  position(m_Cells.OriginX, true);
  position(m_Cells.OriginY, false);
  if (m_ResizeBehaviour == 1) return;
  for (bool isWidth : {true, false}) {
    CDoubleCell& cell = isWidth ? m_Cells.Width : m_Cells.Height;
    if ((cell.GetKind() & kFormulaKindMask) == CellFormula) continue;
    const double size = cell.GetValue();
    const SizeFormula formula = SizeFormulaFor(isWidth, size, m_Cells.Angle.GetValue(), g);
    if (!KeepsValue(formula.value, size)) continue;
    WriteGenerated(this, cell, formula.text, false);
  }
}

void CMapObject::ResetCellFormulaByKind(CCell* cell, int kind) {
  if (cell == nullptr) return;
  // The value setf has just given the cell: the formula keeps it.
  const double v = cell->GetDouble();
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  const GroupMeasures g = MeasuresOf(m_pGroup);
  CString text;
  switch (kind) {
    case 1:
      SetCellProportional(cell, &m_Cells.Width);
      return;
    case 2:
      SetCellProportional(cell, &m_Cells.Height);
      return;
    case 3:
    case 4: {
      if (m_ResizeBehaviour == 1) return;
      const SizeFormula formula = SizeFormulaFor(kind == 3, v, m_Cells.Angle.GetValue(), g);
      if (!KeepsValue(formula.value, v)) return;
      text = formula.text;
      break;
    }
    case 5:
    case 6: {
      const double measure = kind == 5 ? g.width : g.height;
      if (!(measure > 0.0)) return;
      text = MapObjectCellWritersFormatNumber(kind == 5 ? "Parent.Width*%f" : "Parent.Height*%f", v / measure);
      break;
    }
    case 7:
    case 8: {
      IFormulaTextBlock* block = GetTextBlock(0);
      if (block != nullptr)
        SetCellProportional(cell,
                            block->GetFormulaCell(kind == 7 ? TextBlockCell::TextWidth : TextBlockCell::TextHeight));
      return;
    }
    case 9:
    case 12:
      text = MapObjectCellWritersFormatNumber("%f", v);
      break;
    case 10:
      text = MapObjectCellWritersFormatNumber("Width/2-%f", w / 2 - v);
      break;
    case 11:
      text = MapObjectCellWritersFormatNumber("Width-%f", w - v);
      break;
    case 13:
      text = MapObjectCellWritersFormatNumber("Height/2-%f", h / 2 - v);
      break;
    case 14:
      text = MapObjectCellWritersFormatNumber("Height-%f", h - v);
      break;
    default:
      return;
  }
  WriteGenerated(this, *cell, text, true);
}

void CMapObject::MakeControlFormulas(int index, int isX) {
  CControlRow* row = GetControlRow(index);
  if (row == nullptr) return;
  CDoubleCell& cell = isX != 0 ? row->X : row->Y;
  if (!cell.GetFormula().IsEmpty() && !IsGenerated(cell)) return;
  const int behaviour = isX != 0 ? row->XBehaviour.GetValue() : row->YBehaviour.GetValue();
  const double size = isX != 0 ? m_Cells.Width.GetValue() : m_Cells.Height.GetValue();
  const double value = cell.GetValue();
  CString text;
  switch (behaviour) {
    case 2:
    case 7:
      text = MapObjectCellWritersFormatNumber("%f", value);
      break;
    case 3:
    case 8:
      text = MapObjectCellWritersFormatNumber(isX != 0 ? "Width/2-%f" : "Height/2-%f", size / 2 - value);
      break;
    case 4:
    case 9:
      text = MapObjectCellWritersFormatNumber(isX != 0 ? "Width-%f" : "Height-%f", size - value);
      break;
    default:
      SetCellProportional(&cell, isX != 0 ? &m_Cells.Width : &m_Cells.Height);
      return;
  }
  WriteGenerated(this, cell, text, true);
}

// ---- Pending-update bits ----

int CMapObject::MarkCellChanged(CCell* cell) {
  namespace P = PendingUpdate;
  constexpr UINT bit5 = P::UpdateSizeChanged;
  constexpr UINT bit8 = 1u << 8;
  constexpr UINT bit17 = 1u << 17;
  constexpr UINT bit18 = 1u << 18;
  constexpr UINT sizeBits = P::UpdateHandles | P::UpdateGeometry | P::UpdateRowSegments | bit5 | P::UpdateShapePoints |
                            P::UpdateConnectors | P::UpdateArea | P::UpdateChildOffset | P::UpdateGuideGlue;
  constexpr UINT endBits = P::UpdateHandles | P::UpdateGeometry | P::UpdateTransform | bit8 | P::UpdateConnectors |
                           P::UpdateArea | P::UpdateFollowTarget;
  if (cell == nullptr) return 0;
  // Where the cell lies tells which search can find it: one stored in the
  // object is one of its transform cells or the fill colour, and one
  // stored elsewhere is a line end's, a connection point's or a control
  // row's, which that search reads from memory one by one.
  if (StoredInBaseObject(cell, this)) {
    if (cell == &m_Cells.Width) {
      ReglueBeginCells();
      m_StateFlags |= sizeBits;
    } else if (cell == &m_Cells.Height) {
      ReglueEndCells();
      m_StateFlags |= sizeBits;
    } else if (cell == &m_Cells.Angle) {
      m_StateFlags |= P::UpdateHandles | P::UpdateGeometry | P::UpdateTransform | bit8 | P::UpdateConnectors |
                      P::UpdateArea | P::UpdateGuideGlue | P::UpdateSizeInGroup;
    } else if (cell == &m_Cells.OriginX || cell == &m_Cells.OriginY) {
      m_StateFlags |= P::UpdateHandles | P::UpdateGeometry | P::UpdateTransform | P::UpdateConnectors |
                      P::UpdateArea | P::UpdateGuideGlue | P::UpdateFollowTarget;
    } else if (cell == &m_Cells.LocPinX || cell == &m_Cells.LocPinY) {
      m_StateFlags |= P::UpdateHandles | P::UpdateGeometry | P::UpdateArea | P::UpdateChildOffset;
    } else if (cell == &m_Cells.FlipX) {
      m_StateFlags |=
          P::UpdateHandles | P::UpdateGeometry | P::UpdateConnectors | P::UpdateArea | bit17 | P::UpdateGuideGlue;
    } else if (cell == &m_Cells.FlipY) {
      m_StateFlags |=
          P::UpdateHandles | P::UpdateGeometry | P::UpdateConnectors | P::UpdateArea | bit18 | P::UpdateGuideGlue;
    } else if (cell == &FillForegnd) {
      m_StateFlags |= P::UpdateHandles;
    } else {
      return 0;
    }
    return 1;
  }
  // An object without line ends owns none of their cells.
  if (HasLineEnds()) {
    const CLineEndCells& ends = PeekLineEnds();
    if (cell == &ends.BeginX || cell == &ends.BeginY) {
      m_StateFlags |= endBits;
      if (!IsGenerated(*cell)) m_StateFlags |= P::UpdateBeginGlue;
      return 1;
    }
    if (cell == &ends.EndX || cell == &ends.EndY) {
      m_StateFlags |= endBits;
      if (!IsGenerated(*cell)) m_StateFlags |= P::UpdateEndGlue;
      return 1;
    }
    // Glue links change nothing that needs updating.
    if (cell == &ends.ConnectBegin || cell == &ends.ConnectBeginY || cell == &ends.ConnectEnd ||
        cell == &ends.ConnectEndY)
      return 1;
  }
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    if (cell == &m_ConnectionPoints[i]->X || cell == &m_ConnectionPoints[i]->Y) {
      m_StateFlags |= P::UpdateConnectors;
      return 1;
    }
  }
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
    CControlRow& row = *m_ControlRows[i];
    if (cell == &row.XBehaviour || cell == &row.YBehaviour) {
      MakeControlFormulas(i, cell == &row.XBehaviour ? 1 : 0);
      m_StateFlags |= P::UpdateHandles | P::UpdateArea;
      if (m_pPageContext != nullptr) m_pPageContext->SetPendingViewUpdate(1);
      return 1;
    }
    if (cell == &row.X || cell == &row.Y) {
      m_StateFlags |= P::UpdateHandles | P::UpdateArea | P::UpdateControls;
      return 0;
    }
  }
  return 0;
}

void CMapObject::ToggleConnectType(int end) {
  int& type = end == 0 ? m_ConnectTypeBegin : m_ConnectTypeEnd;
  type = type == 0 ? 1 : 0;
}
