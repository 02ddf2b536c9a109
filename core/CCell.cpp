// The shape-sheet cell base: formula state, evaluation and archiving.
#include "core/CCell.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CBatchCellMarks.h"
#include "core/CFormulaEngine.h"
#include "core/CFormulaToken.h"
#include "core/CHandleTable.h"
#include "core/FormulasRead.h"
#include "platform/base/CArchive.h"
#include "resources/resource.h"

namespace {
constexpr BYTE KindBits = CellFormula | CellScaledReference | CellPlainValue;
constexpr BYTE AdditiveMarks = CellAutoScaleMark | CellAutoEllipseMark;

// Where a scaled reference keeps the number it multiplies by: the third of
// exactly three tokens, else the first.
CFormulaToken* FactorPlace(CFormulaTokenArray* tokens) {
  if (tokens == nullptr) return nullptr;
  return tokens->GetAt(tokens->GetSize() == 3 ? 2 : 0);
}

// The factor's token; null when the formula holds another token there.
CFormulaToken* FactorToken(CFormulaTokenArray* tokens) {
  CFormulaToken* token = FactorPlace(tokens);
  return token != nullptr && token->m_kind == TokenNumber ? token : nullptr;
}

// Cells read with a formula on this thread, since it started.
thread_local std::size_t t_formulasRead = 0;

// Both archive forms store the same fields in the same order.
template <class Archive>
void SerializeFormulaPart(Archive& ar, BYTE& kind, CSharedFormulaText& formula) {
  if (ar.IsStoring()) {
    ar << kind;
    if (kind & CellFormula) ar << formula.Get();
  } else {
    ar >> kind;
    if (kind & CellFormula) {
      if constexpr (std::is_same_v<Archive, CArchiveStream>) {
        // Most texts are held already: they are looked up where they lie.
        CString spill;
        formula.Assign(ar.ReadStringView(spill));
      } else {
        CString text;
        ar >> text;
        formula = text;
      }
      ++t_formulasRead;
    }
  }
}
}  // namespace

std::size_t FormulasReadOnThisThread() { return t_formulasRead; }

// ---- Shared formula texts ----

struct CSharedFormulaText::Entry {
  explicit Entry(std::string_view from) : text(from) {}
  CString text;
  std::size_t uses = 0;
  std::uint32_t number = 0;
};

namespace {
// Every text some cell holds, by its characters. Made once and never
// destroyed: cells of static lifetime may outlive any static table.
using SharedFormulaTexts = std::unordered_map<std::string_view, CSharedFormulaText::Entry*>;
SharedFormulaTexts& FormulaTexts() {
  static auto* texts = new SharedFormulaTexts;
  return *texts;
}
// The same entries by number (slot 0 stands for none), and the numbers of
// the slots texts have left. The free list always has room for every slot,
// so that a holder going never allocates.
struct SharedFormulaSlots {
  std::vector<CSharedFormulaText::Entry*> entries{nullptr};
  std::vector<std::uint32_t> free;
};
SharedFormulaSlots& FormulaSlots() {
  static auto* slots = new SharedFormulaSlots;
  return *slots;
}
const CString& NoFormulaText() {
  static const auto* empty = new CString;
  return *empty;
}
}  // namespace

CSharedFormulaText::Entry* CSharedFormulaText::GetEntry() const {
  return m_Number != 0 ? FormulaSlots().entries[m_Number] : nullptr;
}

CSharedFormulaText::CSharedFormulaText(const CSharedFormulaText& other) : m_Number(other.m_Number) {
  if (Entry* entry = GetEntry()) ++entry->uses;
}

CSharedFormulaText& CSharedFormulaText::operator=(const CSharedFormulaText& other) {
  // Taken before the old text goes, which may be the same entry.
  if (Entry* entry = other.GetEntry()) ++entry->uses;
  const std::uint32_t number = other.m_Number;
  Release();
  m_Number = number;
  return *this;
}

CSharedFormulaText& CSharedFormulaText::Assign(std::string_view text) {
  if (text.empty()) {
    Release();
    return *this;
  }
  if (Entry* own = GetEntry(); own != nullptr && own->text.View() == text) return *this;
  SharedFormulaTexts& texts = FormulaTexts();
  Entry* entry = nullptr;
  if (const auto found = texts.find(text); found != texts.end()) {
    entry = found->second;
  } else {
    auto made = std::make_unique<Entry>(text);
    SharedFormulaSlots& slots = FormulaSlots();
    // Every allocation comes before the first change, so that running out
    // of memory leaves the tables as they were.
    if (slots.free.empty()) {
      if (slots.entries.size() > UINT32_MAX - 1) throw std::bad_alloc();
      // Room grows by half again, not by the one slot needed: a map of
      // many distinct texts (each move writes its own numbers) would copy
      // the whole table for each new one.
      if (slots.entries.size() == slots.entries.capacity()) {
        const std::size_t size = slots.entries.size();
        slots.entries.reserve(std::min<std::size_t>(size + std::max<std::size_t>(size / 2, 64), UINT32_MAX));
      }
      slots.free.reserve(slots.entries.capacity());
    }
    texts.emplace(made->text.View(), made.get());
    if (!slots.free.empty()) {
      made->number = slots.free.back();
      slots.free.pop_back();
      slots.entries[made->number] = made.get();
    } else {
      made->number = static_cast<std::uint32_t>(slots.entries.size());
      slots.entries.push_back(made.get());
    }
    entry = made.release();
  }
  // text may be this holder's own: the old entry goes only now.
  ++entry->uses;
  Release();
  m_Number = entry->number;
  return *this;
}

const CString& CSharedFormulaText::Get() const {
  const Entry* entry = GetEntry();
  return entry != nullptr ? entry->text : NoFormulaText();
}

void CSharedFormulaText::Empty() { Release(); }

int CSharedFormulaText::DistinctCount() { return static_cast<int>(FormulaTexts().size()); }

void CSharedFormulaText::Release() {
  Entry* entry = GetEntry();
  m_Number = 0;
  if (entry == nullptr || --entry->uses != 0) return;
  FormulaTexts().erase(entry->text.View());
  SharedFormulaSlots& slots = FormulaSlots();
  slots.entries[entry->number] = nullptr;
  // Within the capacity reserved when the slot was made.
  slots.free.push_back(entry->number);
  delete entry;
}

namespace {
// The handles of the cells that have one (those with HandleMark). Made once
// and never destroyed: cells of static lifetime may outlive any static table.
std::unordered_map<const CCell*, int>& CellHandles() {
  static auto* handles = new std::unordered_map<const CCell*, int>;
  return *handles;
}
}  // namespace

CCell::~CCell() {
  if (CBatchCellMarks::MustHearOf(this)) CBatchCellMarks::CellGone(this);
  FreeCompiledFormula();
  if ((m_State & HandleMark) != 0) {
    auto& handles = CellHandles();
    if (const auto found = handles.find(this); found != handles.end()) {
      CellHandleTable().Release(found->second);
      handles.erase(found);
    }
  }
}

void CCell::CopyFormulaFrom(const CCell& other) {
  if (&other == this) return;
  m_Kind = static_cast<BYTE>(other.m_Kind & ~CellReferenced);
  m_Formula = other.m_Formula;
  // The handle and node marks are this cell's own.
  constexpr BYTE kOwnMarks = HandleMark | NodeMark;
  m_State = static_cast<BYTE>((other.m_State & ~kOwnMarks) | CellEvaluated | NewValueNote | InputChangeNote |
                              (m_State & kOwnMarks));
  FreeCompiledFormula();
}

void CCell::Serialize(CArchive& ar) {
  SerializeValue(ar);
  SerializeFormulaPart(ar, m_Kind, m_Formula);
}

void CCell::Serialize(CArchiveStream& ar) {
  SerializeValue(ar);
  SerializeFormulaPart(ar, m_Kind, m_Formula);
}

// Stored in the frame of the evaluation that gave the number: a call of
// its own cost a simple formula a good part of its evaluation. Unoptimised,
// its locals would stay in the frames of the nested evaluations' recursion.
#if defined(__OPTIMIZE__)
#define TESSIVO_STORE_INLINE [[gnu::always_inline]] inline
#else
#define TESSIVO_STORE_INLINE
#endif

template <class Cell>
TESSIVO_STORE_INLINE void CCell::StoreNumberResult(Cell& cell, double number) {
  CCell& self = cell;
  // An infinite or undefined number is never stored: the evaluation fails
  // and the cell keeps the value it had.
  if (!(std::isfinite(number) && cell.CanHold(number))) CFormulaEngine::SetEvaluationOk(false);
  const bool ok = CFormulaEngine::IsEvaluationOk();
  bool changed = self.HasState(CellValid) != ok;
  if (ok) {
    // Compared as stored, after the cell's own rounding, and bit for
    // bit: a zero that changed its sign is written out otherwise.
    changed = cell.StoreNumber(number) || changed;
    self.SetStateBits(CellValid);
  } else {
    self.ClearStateBits(CellValid);
  }
  if (changed) self.m_State = static_cast<BYTE>(self.m_State | ValueChangeNote | NewValueNote);
}
#undef TESSIVO_STORE_INLINE

int CCell::Evaluate() {
  if (HasState(CellEvaluated)) return CellEvaluated;
  return ForceEvaluate();
}

int CCell::ForceEvaluate() { return ForceEvaluateCell(*this); }

int CCell::EvaluateNested() { return EvaluateNestedCell(*this); }

int CDoubleCell::ForceEvaluate() { return ForceEvaluateCell(*this); }

int CDoubleCell::EvaluateNested() { return EvaluateNestedCell(*this); }

template <class Cell>
int CCell::ForceEvaluateCell(Cell& cell) {
  CCell& self = cell;
  // The new-value note follows the value, in StoreResult.
  self.m_State = static_cast<BYTE>((self.m_State | CellEvaluated) & ~InputChangeNote);
  if (self.HasKind(CellPlainValue)) return CellEvaluated;
  CFormulaEngine::SetEvaluationOk(true);
  RunFormula(cell);
  return CellEvaluated;
}

template <class Cell>
int CCell::EvaluateNestedCell(Cell& cell) {
  CCell& self = cell;
  if (self.HasState(CellEvaluated)) return CellEvaluated;
  self.m_State = static_cast<BYTE>((self.m_State | CellEvaluated) & ~InputChangeNote);
  if (self.HasKind(CellPlainValue) || !CFormulaEngine::IsEvaluationOk()) return CellEvaluated;
  RunNestedFormula(cell);
  // A failure in this cell leaves the flag clear, so that the formula that
  // read it fails too.
  return CellEvaluated;
}

template <class Cell>
void CCell::RunFormula(Cell& cell) {
  CCell& self = cell;
  // A text cell evaluates even without tokens and takes the empty text.
  if (cell.TakesTextResult()) {
    self.StoreResult(GetFormulaEngine().Evaluate(self.m_pCompiled));
  } else {
    if (self.m_pCompiled == nullptr) return;
    // A number cell keeps a text's number, which is 0.
    StoreNumberResult(cell, GetFormulaEngine().EvaluateNumber(self.m_pCompiled));
  }
  CFormulaEngine::SetEvaluationOk(true);
}

template <class Cell>
void CCell::RunNestedFormula(Cell& cell) {
  CCell& self = cell;
  const bool takesText = cell.TakesTextResult();
  if (self.m_pCompiled == nullptr && !takesText) return;
  CFormulaEngine& engine = GetFormulaEngine();
  const int position = engine.GetTokenPosition();
  if (takesText)
    self.StoreResult(engine.Evaluate(self.m_pCompiled));
  else
    StoreNumberResult(cell, engine.EvaluateNumber(self.m_pCompiled));
  engine.SetTokenPosition(position);
}

void CCell::StoreResult(const CFormulaValue& result) {
  if (!TakesTextResult()) {
    StoreNumberResult(*this, result.m_number);
    return;
  }
  const bool ok = CFormulaEngine::IsEvaluationOk();
  bool changed = HasState(CellValid) != ok;
  if (ok) {
    changed = changed || !HoldsText(result.GetText());
    SetText(result.GetText());
    SetStateBits(CellValid);
  } else {
    ClearStateBits(CellValid);
  }
  if (changed) m_State = static_cast<BYTE>(m_State | ValueChangeNote | NewValueNote);
}


CString CCell::GetScaledReferenceText(const CString& prefix) const {
  CString text = prefix;
  if (const CFormulaToken* factor = FactorPlace(m_pCompiled)) {
    // Another formula than a scaled reference writes a zero factor.
    CString number;
    number.Format("%lf", factor->m_kind == TokenNumber ? factor->m_number : 0.0);
    text += number;
  }
  return text;
}

CString CCell::GetText() const { return CString(); }

void CCell::SetText(const CString&) {}

double ScaleFactorGiving(double value, double size) {
  const double quotient = value / size;
  if (!std::isfinite(quotient) || size * quotient == value) return quotient;
  // A factor that gives the value lies within a unit in the last place of
  // the rounded quotient; two on each side also cover a binade's edge.
  double below = quotient;
  double above = quotient;
  for (int step = 0; step < 2; ++step) {
    below = std::nextafter(below, -std::numeric_limits<double>::infinity());
    above = std::nextafter(above, std::numeric_limits<double>::infinity());
    if (size * below == value) return below;
    if (size * above == value) return above;
  }
  return quotient;
}

void CCell::SetScaleFactor(double factor) {
  if (CFormulaToken* token = FactorToken(m_pCompiled)) token->m_number = factor;
  NoteInputChange();
}

void CCell::SetScaledReference(CCell* referenced, double factor) {
  ClearKindMarks(CellGlueMark);
  ClearStateBits(CellUserFormula);
  if (HasKind(CellScaledReference) && m_pCompiled != nullptr) {
    SetScaleFactor(factor);
    return;
  }
  // Packed in one block before the old formula goes: running out of
  // memory leaves that formula in place.
  CFormulaToken tokens[] = {CFormulaToken::MakeArithmetic(ArithmeticMultiply),
                            CFormulaToken::MakeCellNumber(referenced), CFormulaToken::MakeNumber(factor)};
  CFormulaTokenArray* const packed = CFormulaTokenArray::PackedFrom(tokens, 3);
  FreeCompiledFormula();
  m_pCompiled = packed;
  SetKind(CellScaledReference);
  m_Formula.Empty();
  NoteInputChange();
}

void CCell::SetFormula(const CString& text) {
  FreeCompiledFormula();
  ClearKindMarks(CellGlueMark);
  ClearStateBits(CellUserFormula);
  SetKind(CellFormula);
  SetStateBits(CellValid);
  m_Formula = text;
}

bool CCell::CompileFormula(CMapObject* object) {
  if (!HasKind(CellFormula | CellAutoScaleMark)) return true;
  // The engine reads the shared text before it may rewrite m_Formula.
  CFormulaTokenArray* compiled = GetFormulaEngine().Compile(m_Formula.Get(), this, object);
  if (compiled == nullptr) return false;
  ClearStateBits(CellUserFormula);
  FreeCompiledFormula();
  m_pCompiled = compiled;
  // Its value may not be what the new formula gives.
  NoteInputChange();
  if (!m_Formula.IsEmpty() && m_Formula.Get()[0] == '=') SetStateBits(CellUserFormula);
  return true;
}

void CCell::ClearFormula() {
  FreeCompiledFormula();
  ClearKindMarks(CellGlueMark);
  ClearStateBits(CellUserFormula);
  SetKind(CellPlainValue);
  SetStateBits(CellValid);
  m_Formula.Empty();
}

void CCell::FreeCompiledFormula() {
  // Most cells of a map have no formula of their own: closing one goes
  // past millions of them.
  if (m_pCompiled == nullptr) return;
  FreeFormulaTokenArray(m_pCompiled);
  m_pCompiled = nullptr;
}

CString CCell::GetFormulaText(const CString& prefix) const {
  if (HasKind(CellPlainValue)) return GetPlainValueText();
  if (HasKind(CellScaledReference)) return GetScaledReferenceText(prefix);
  return m_Formula.Get();
}

void CCell::SetKind(BYTE kind) {
  if (kind != CellAutoScaleMark && kind != CellAutoEllipseMark)
    m_Kind = static_cast<BYTE>(m_Kind & ~(KindBits | AdditiveMarks));
  m_Kind = static_cast<BYTE>(m_Kind | kind);
}

int CCell::GetHandle() {
  auto& handles = CellHandles();
  if ((m_State & HandleMark) != 0) return handles.at(this);
  const int handle = CellHandleTable().Register(this);
  // A full table gives none, and the next call tries again.
  if (handle == 0) return 0;
  // A handle left unlisted would outlive its cell.
  try {
    handles.emplace(this, handle);
  } catch (...) {
    CellHandleTable().Release(handle);
    throw;
  }
  m_State = static_cast<BYTE>(m_State | HandleMark);
  return handle;
}

CCell* CCell::FromHandle(int handle) { return static_cast<CCell*>(CellHandleTable().Resolve(handle)); }

CString CCell::ErrorText() {
  CString text;
  text.LoadString(IDS_ERROR_VALUE);
  return text;
}
