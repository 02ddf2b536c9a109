// The shape-sheet cell base: formula state, evaluation and archiving.
#include "core/CCell.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/CArchiveStream.h"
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
      CString text;
      ar >> text;
      formula = text;
      ++t_formulasRead;
    }
  }
}
}  // namespace

std::size_t FormulasReadOnThisThread() { return t_formulasRead; }

// ---- Shared formula texts ----

struct CSharedFormulaText::Entry {
  explicit Entry(const CString& from) : text(from) {}
  CString text;
  std::size_t uses = 0;
};

namespace {
// Every text some cell holds, by its characters. Made once and never
// destroyed: cells of static lifetime may outlive any static table.
using SharedFormulaTexts = std::unordered_map<std::string_view, CSharedFormulaText::Entry*>;
SharedFormulaTexts& FormulaTexts() {
  static auto* texts = new SharedFormulaTexts;
  return *texts;
}
const CString& NoFormulaText() {
  static const auto* empty = new CString;
  return *empty;
}
}  // namespace

CSharedFormulaText::CSharedFormulaText(const CSharedFormulaText& other) : m_pEntry(other.m_pEntry) {
  if (m_pEntry != nullptr) ++m_pEntry->uses;
}

CSharedFormulaText& CSharedFormulaText::operator=(const CSharedFormulaText& other) {
  // Taken before the old text goes, which may be the same entry.
  if (other.m_pEntry != nullptr) ++other.m_pEntry->uses;
  Release();
  m_pEntry = other.m_pEntry;
  return *this;
}

CSharedFormulaText& CSharedFormulaText::operator=(const CString& text) {
  if (text.IsEmpty()) {
    Release();
    return *this;
  }
  if (m_pEntry != nullptr && m_pEntry->text.View() == text.View()) return *this;
  SharedFormulaTexts& texts = FormulaTexts();
  Entry* entry = nullptr;
  if (const auto found = texts.find(text.View()); found != texts.end()) {
    entry = found->second;
  } else {
    auto made = std::make_unique<Entry>(text);
    texts.emplace(made->text.View(), made.get());
    entry = made.release();
  }
  // text may be this holder's own: the old entry goes only now.
  ++entry->uses;
  Release();
  m_pEntry = entry;
  return *this;
}

CSharedFormulaText::~CSharedFormulaText() { Release(); }

const CString& CSharedFormulaText::Get() const { return m_pEntry != nullptr ? m_pEntry->text : NoFormulaText(); }

void CSharedFormulaText::Empty() { Release(); }

int CSharedFormulaText::DistinctCount() { return static_cast<int>(FormulaTexts().size()); }

void CSharedFormulaText::Release() {
  Entry* entry = m_pEntry;
  m_pEntry = nullptr;
  if (entry == nullptr || --entry->uses != 0) return;
  FormulaTexts().erase(entry->text.View());
  delete entry;
}

// Millions of cells: the formula text is one pointer.
static_assert(sizeof(CDoubleCell) <= 40, "a cell holds its value, two pointers, its flags and its handle");

CCell::~CCell() {
  FreeCompiledFormula();
  if (m_Handle != 0) CellHandleTable().Release(m_Handle);
}

void CCell::CopyFormulaFrom(const CCell& other) {
  if (&other == this) return;
  m_Kind = static_cast<BYTE>(other.m_Kind & ~CellReferenced);
  m_Formula = other.m_Formula;
  m_State = static_cast<BYTE>(other.m_State | CellEvaluated);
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

int CCell::Evaluate() {
  if (HasState(CellEvaluated)) return CellEvaluated;
  return ForceEvaluate();
}

int CCell::ForceEvaluate() {
  SetStateBits(CellEvaluated);
  if (HasKind(CellPlainValue)) return CellEvaluated;
  CFormulaEngine::SetEvaluationOk(true);
  RunFormula();
  return CellEvaluated;
}

int CCell::EvaluateNested() {
  if (HasState(CellEvaluated)) return CellEvaluated;
  SetStateBits(CellEvaluated);
  if (HasKind(CellPlainValue) || !CFormulaEngine::IsEvaluationOk()) return CellEvaluated;
  RunNestedFormula();
  // A failure in this cell leaves the flag clear, so that the formula that
  // read it fails too.
  return CellEvaluated;
}

void CCell::RunFormula() {
  // A text cell evaluates even without tokens and takes the empty text.
  if (m_pCompiled == nullptr && !TakesTextResult()) return;
  StoreResult(GetFormulaEngine().Evaluate(m_pCompiled));
  CFormulaEngine::SetEvaluationOk(true);
}

void CCell::RunNestedFormula() {
  if (m_pCompiled == nullptr && !TakesTextResult()) return;
  CFormulaEngine& engine = GetFormulaEngine();
  const int position = engine.GetTokenPosition();
  StoreResult(engine.Evaluate(m_pCompiled));
  engine.SetTokenPosition(position);
}

bool CCell::CanHold(double value) const { return std::isfinite(value); }

void CCell::StoreResult(const CFormulaValue& result) {
  // An infinite or undefined number is never stored: the evaluation fails
  // and the cell keeps the value it had.
  if (!TakesTextResult() && !(std::isfinite(result.m_number) && CanHold(result.m_number)))
    CFormulaEngine::SetEvaluationOk(false);
  const bool ok = CFormulaEngine::IsEvaluationOk();
  if (ok) {
    if (TakesTextResult())
      SetText(result.m_text);
    else
      SetDouble(result.m_number);
    SetStateBits(CellValid);
  } else {
    ClearStateBits(CellValid);
  }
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

void CCell::SetScaleFactor(double factor) {
  if (CFormulaToken* token = FactorToken(m_pCompiled)) token->m_number = factor;
}

void CCell::SetScaledReference(CCell* referenced, double factor) {
  ClearKindMarks(CellGlueMark);
  ClearStateBits(CellUserFormula);
  if (HasKind(CellScaledReference) && m_pCompiled != nullptr) {
    SetScaleFactor(factor);
    return;
  }
  FreeCompiledFormula();
  // Built aside, so that running out of memory halfway leaves nothing behind.
  auto tokens = std::make_unique<CFormulaTokenArray>();
  tokens->Add(CFormulaToken::MakeArithmetic(ArithmeticMultiply));
  tokens->Add(CFormulaToken::MakeCellNumber(referenced));
  tokens->Add(CFormulaToken::MakeNumber(factor));
  m_pCompiled = tokens->Packed();
  SetKind(CellScaledReference);
  m_Formula.Empty();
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
  // The engine may rewrite m_Formula, so it gets a copy.
  const CString text = m_Formula.Get();
  CFormulaTokenArray* compiled = GetFormulaEngine().Compile(text, this, object);
  if (compiled == nullptr) return false;
  ClearStateBits(CellUserFormula);
  FreeCompiledFormula();
  m_pCompiled = compiled;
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
  if (m_Handle == 0) m_Handle = CellHandleTable().Register(this);
  return m_Handle;
}

CCell* CCell::FromHandle(int handle) { return static_cast<CCell*>(CellHandleTable().Resolve(handle)); }

CString CCell::ErrorText() {
  CString text;
  text.LoadString(IDS_ERROR_VALUE);
  return text;
}
