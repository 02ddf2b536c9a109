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
  CString text;
  // 0 while the slot is free.
  std::size_t uses = 0;
  // The text's hash, so that growing the table and finding the slot of a
  // text that goes never hash the characters again.
  std::uint32_t hash = 0;
  // While the slot is free: the next free slot's number, 0 for none.
  std::uint32_t nextFree = 0;
};

namespace {
// Every text some cell holds. Made once and never destroyed: cells of
// static lifetime may outlive any static table.
//
// The entries sit in blocks that never move, so that a holder's text stays
// where Get() gave it while others come and go; a number names its block and
// place. The look-up is an open-addressed table of one word per slot, the
// text's hash above its entry's number, so that a probe reads the entry only
// when the hashes agree: a chained table's node per text, and its pointer
// chase on every look-up, cost more than the rest of the work on a map of
// many distinct texts.
class SharedFormulaTexts {
 public:
  using Entry = CSharedFormulaText::Entry;
  static constexpr unsigned kBlockBits = 10;
  static constexpr std::uint32_t kBlockMask = (1u << kBlockBits) - 1;

  Entry& At(std::uint32_t number) { return blocks_[number >> kBlockBits][number & kBlockMask]; }
  std::size_t Distinct() const { return distinct_; }

  // The number of the entry holding text, adding one for it if none does.
  std::uint32_t Find(std::string_view text) {
    const std::uint32_t hash = Hash(text);
    if (!table_.empty()) {
      for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
        const std::uint64_t slot = table_[i];
        if (slot == 0) break;
        if (static_cast<std::uint32_t>(slot >> 32) == hash) {
          const auto number = static_cast<std::uint32_t>(slot);
          if (At(number).text.View() == text) return number;
        }
      }
    }
    return Add(text, hash);
  }

  void Remove(std::uint32_t number) {
    Entry& entry = At(number);
    std::size_t hole = entry.hash & Mask();
    while (static_cast<std::uint32_t>(table_[hole]) != number) hole = (hole + 1) & Mask();
    // Later slots of the run move back into the hole when their probe
    // started at or before it, so that no look-up stops short of them.
    for (std::size_t next = (hole + 1) & Mask(); table_[next] != 0; next = (next + 1) & Mask()) {
      const std::size_t home = static_cast<std::uint32_t>(table_[next] >> 32) & Mask();
      if (((next - home) & Mask()) >= ((next - hole) & Mask())) {
        table_[hole] = table_[next];
        hole = next;
      }
    }
    table_[hole] = 0;
    // The characters go now; the slot's room stays for the next text.
    entry.text.~CString();
    new (&entry.text) CString;
    entry.uses = 0;
    entry.nextFree = firstFree_;
    firstFree_ = number;
    --distinct_;
  }

 private:
  static std::uint32_t Hash(std::string_view text) {
    const std::size_t full = std::hash<std::string_view>{}(text);
    return static_cast<std::uint32_t>(full ^ (static_cast<std::uint64_t>(full) >> 32));
  }
  std::size_t Mask() const { return table_.size() - 1; }

  std::uint32_t Add(std::string_view text, std::uint32_t hash) {
    // Every allocation comes before the first change, so that running out
    // of memory leaves the tables as they were. text may lie in another
    // entry's characters, which nothing here moves.
    if ((distinct_ + 1) * 2 > table_.size()) Grow();
    if (firstFree_ == 0) AddBlock();
    CString copy{text};
    const std::uint32_t number = firstFree_;
    Entry& entry = At(number);
    firstFree_ = entry.nextFree;
    entry.text = std::move(copy);
    entry.hash = hash;
    entry.nextFree = 0;
    std::size_t i = hash & Mask();
    while (table_[i] != 0) i = (i + 1) & Mask();
    table_[i] = (static_cast<std::uint64_t>(hash) << 32) | number;
    ++distinct_;
    return number;
  }

  void Grow() {
    std::vector<std::uint64_t> grown(std::max<std::size_t>(table_.size() * 2, 64), 0);
    const std::size_t mask = grown.size() - 1;
    for (const std::uint64_t slot : table_) {
      if (slot == 0) continue;
      std::size_t i = static_cast<std::uint32_t>(slot >> 32) & mask;
      while (grown[i] != 0) i = (i + 1) & mask;
      grown[i] = slot;
    }
    table_.swap(grown);
  }

  // A block's slots join the free list, lowest number first; slot 0 of the
  // first block stands for no text and is never handed out.
  void AddBlock() {
    if (blocks_.size() >= (std::size_t{1} << (32 - kBlockBits))) throw std::bad_alloc();
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(std::make_unique<Entry[]>(kBlockMask + 1));
    const auto base = static_cast<std::uint32_t>((blocks_.size() - 1) << kBlockBits);
    Entry* block = blocks_.back().get();
    for (std::uint32_t i = kBlockMask + 1; i-- > (base == 0 ? 1u : 0u);) {
      block[i].nextFree = firstFree_;
      firstFree_ = base + i;
    }
  }

  std::vector<std::unique_ptr<Entry[]>> blocks_;
  std::vector<std::uint64_t> table_;
  std::size_t distinct_ = 0;
  std::uint32_t firstFree_ = 0;
};

SharedFormulaTexts& FormulaTexts() {
  static auto* texts = new SharedFormulaTexts;
  return *texts;
}
const CString& NoFormulaText() {
  static const auto* empty = new CString;
  return *empty;
}
}  // namespace

CSharedFormulaText::Entry* CSharedFormulaText::GetEntry() const {
  return m_Number != 0 ? &FormulaTexts().At(m_Number) : nullptr;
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
  const std::uint32_t number = texts.Find(text);
  // text may be this holder's own: the old entry goes only now.
  ++texts.At(number).uses;
  Release();
  m_Number = number;
  return *this;
}

const CString& CSharedFormulaText::Get() const {
  const Entry* entry = GetEntry();
  return entry != nullptr ? entry->text : NoFormulaText();
}

void CSharedFormulaText::Empty() { Release(); }

int CSharedFormulaText::DistinctCount() { return static_cast<int>(FormulaTexts().Distinct()); }

void CSharedFormulaText::Release() {
  Entry* entry = GetEntry();
  const std::uint32_t number = m_Number;
  m_Number = 0;
  if (entry == nullptr || --entry->uses != 0) return;
  FormulaTexts().Remove(number);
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
