// The formula compiler: normalisation, the span-splitting grammar, numbers, texts and calls.
#include "core/CFormulaEngine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/CCell.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CReferenceRegistry.h"
#include "core/MeasureUnits.h"
#include "platform/base/Exceptions.h"
#include "platform/base/CrtCompat.h"

namespace {

constexpr int kMaxParseDepth = 1000;
// Plans kept before the store starts again; a map's shapes share a few
// hundred texts.
constexpr std::size_t kMaxParsePlans = 4096;

bool g_linearSplitting = true;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Characters that may stand before a "-" that is then a unary minus.
bool IsOperatorChar(char c) {
  return c == '*' || c == '+' || c == '-' || c == '/' || c == '<' || c == '=' || c == '>';
}

// True when the sign at `sign` belongs to the exponent of a number literal
// such as "1.5e+005" or "1e-3": cells write large plain values in that form,
// so formulas made from them must read back.
bool IsExponentSign(const CString& source, int sign, int start, int end) {
  // Read in line, as the parser reads its own text; outside reads '\0'.
  const std::string_view chars = source.View();
  const auto text = [chars](int index) {
    return static_cast<std::size_t>(index) < chars.size() ? chars[static_cast<std::size_t>(index)] : '\0';
  };
  if (sign - 2 < start || sign + 1 >= end || !IsDigit(text(sign + 1))) return false;
  if (text(sign - 1) != 'e' && text(sign - 1) != 'E') return false;
  int first = sign - 1;
  bool digits = false;
  while (first > start && (IsDigit(text(first - 1)) || text(first - 1) == '.' || text(first - 1) == ',')) {
    --first;
    digits = digits || IsDigit(text(first));
  }
  if (!digits) return false;
  return first == start || IsOperatorChar(text(first - 1)) || text(first - 1) == '(' || text(first - 1) == ';';
}

// The three suffixes the unit table has no abbreviation for.
struct ExtraUnitSuffix {
  const char* suffix;
  int unit;
};
constexpr ExtraUnitSuffix kExtraUnitSuffixes[] = {
    {"f_i", UnitFeetDecimalInches},
    {"f_if", UnitFeetFractionalInches},
    {"in_f", UnitInchesFractional},
};

// The unit number for a suffix, or -1.
int LookupUnitSuffix(CString suffix) {
  const int found = FindMeasureUnit(suffix);  // also drops blanks and one trailing "."
  if (found > 0) return found - 1;
  for (const ExtraUnitSuffix& extra : kExtraUnitSuffixes) {
    if (suffix == extra.suffix) return extra.unit;
  }
  return -1;
}

// The leading decimal digits as the runtime's string-to-integer reads them.
int LeadingInteger(const char* text) { return CrtAtoi(text); }

int IndexAfter(const CString& text, const char* marker) {
  const int found = text.Find(marker);
  if (found < 0) return -1;
  const int value = LeadingInteger(text.c_str() + found + static_cast<int>(std::strlen(marker)));
  return value == 0 ? -1 : value;
}

}  // namespace

int GetObjIdInFormula(const CString& text) {
  const int found = text.Find("ObjID");
  if (found < 0) return -1;
  const int dot = text.Find('.', found + 5);
  if (dot < 0) return -1;
  const int value = LeadingInteger(text.Mid(found + 5, dot - found - 5).c_str());
  return value == 0 ? -1 : value;
}

int GetConnectXIndexInFormula(const CString& text) { return IndexAfter(text, "Connect.X"); }
int GetConnectYIndexInFormula(const CString& text) { return IndexAfter(text, "Connect.Y"); }

std::vector<CFormulaEngine::CollectedReference> CFormulaEngine::TakeCollectedReferences() {
  std::vector<CollectedReference> taken;
  taken.swap(m_references);
  return taken;
}

void CFormulaEngine::RestoreCollectedReferences(std::vector<CollectedReference> references) {
  m_references = std::move(references);
}

CString CFormulaEngine::NormalizeFormulaText(const CString& text) {
  std::string out;
  out.reserve(text.Str().size());
  bool inQuotes = false;
  for (char c : text.Str()) {
    if (c == '"') inQuotes = !inQuotes;
    if (!inQuotes) {
      if (c == ' ') continue;
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    out += c;
  }
  return CString(std::string_view(out));
}

bool CFormulaEngine::RewriteObjectIds(CString& text, const CObjectIdCopyTable& table) {
  bool replaced = false;
  int from = 0;
  for (;;) {
    const int found = text.Find("ObjID", from);
    if (found < 0) return replaced;
    const int idStart = found + 5;
    const int dot = text.Find('.', idStart);
    if (dot < 0) return replaced;
    const int oldId = LeadingInteger(text.Mid(idStart, dot - idStart).c_str());
    if (oldId == 0) return replaced;
    const int* newId = table.Find(oldId);
    if (newId == nullptr) {
      text.Empty();
      return true;
    }
    text = text.Left(idStart) + CrtFormat("%d", *newId).c_str() + text.Mid(dot);
    replaced = true;
    from = idStart;
  }
}

void CFormulaEngine::SetLinearSplitting(bool on) { g_linearSplitting = on; }

// Takes the build array of the compile's depth, empty, and empties it again
// when the compile ends, however it ends. A formula of many tokens leaves no
// large array behind.
class CFormulaEngine::BuildArray {
 public:
  explicit BuildArray(CFormulaEngine& engine) : m_Engine(engine) {
    auto& arrays = engine.m_buildArrays;
    if (arrays.size() <= engine.m_buildDepth) arrays.resize(engine.m_buildDepth + 1);
    std::unique_ptr<CFormulaTokenArray>& array = arrays[engine.m_buildDepth];
    if (array == nullptr) array = std::make_unique<CFormulaTokenArray>();
    m_pArray = array.get();
    ++engine.m_buildDepth;
  }
  ~BuildArray() {
    --m_Engine.m_buildDepth;
    if (m_pArray->GetSize() > kKeptTokens) {
      m_Engine.m_buildArrays[m_Engine.m_buildDepth].reset();
    } else {
      m_Engine.KeepArgumentsOf(*m_pArray);
      m_pArray->RemoveAll();
    }
  }
  BuildArray(const BuildArray&) = delete;
  BuildArray& operator=(const BuildArray&) = delete;
  CFormulaTokenArray* Get() const { return m_pArray; }

 private:
  static constexpr int kKeptTokens = 256;
  CFormulaEngine& m_Engine;
  CFormulaTokenArray* m_pArray;
};

namespace {
// Argument arrays kept for the next compile, and the room each may keep.
constexpr std::size_t kKeptArguments = 256;
constexpr int kKeptArgumentTokens = 64;
}  // namespace

CFormulaTokenArray* CFormulaEngine::TakeSpareArgument() {
  if (m_spareArguments.empty()) return new CFormulaTokenArray;
  CFormulaTokenArray* argument = m_spareArguments.back().release();
  m_spareArguments.pop_back();
  return argument;
}

void CFormulaEngine::KeepArgumentsOf(CFormulaTokenArray& built) {
  // Most formulas make no call, and have no arguments to keep.
  bool calls = false;
  for (int i = 0; i < built.GetSize() && !calls; ++i) calls = built.GetAt(i)->m_kind == TokenFunction;
  if (!calls) return;
  // Only what fits the room reserved once is kept: keeping is never worth
  // an allocation that can fail, and what is not kept goes with its call
  // as before.
  if (m_spareArguments.capacity() < kKeptArguments) {
    try {
      m_spareArguments.reserve(kKeptArguments);
      m_released.reserve(kKeptArguments);
    } catch (...) {
      return;
    }
  }
  m_released.clear();
  const auto release = [this](CFormulaTokenArray& array) {
    for (int i = 0; i < array.GetSize(); ++i) {
      CFormulaToken* token = array.GetAt(i);
      if (token->m_kind != TokenFunction) continue;
      const auto count = static_cast<std::size_t>(token->GetArgumentCount());
      if (count != 0 && m_released.size() + count <= m_released.capacity()) token->ReleaseArguments(m_released);
    }
  };
  release(built);
  // The list grows behind the walk with the arguments' own arguments.
  for (std::size_t k = 0; k < m_released.size(); ++k) {
    std::unique_ptr<CFormulaTokenArray> argument(m_released[k]);
    release(*argument);
    argument->RemoveAll();
    if (argument->GetCapacity() <= kKeptArgumentTokens && m_spareArguments.size() < m_spareArguments.capacity())
      m_spareArguments.push_back(std::move(argument));
  }
  m_released.clear();
}

CFormulaTokenArray* CFormulaEngine::Compile(const CString& source, CCell* cell, CMapObject* object) {
  if (source.IsEmpty() || source.GetLength() > kMaxFormulaLength) return nullptr;

  // Rewriting the ids gives the cell a new text, which may free source:
  // from there on the rewritten copy is read.
  CString rewritten;
  const CString* text = &source;
  CPageContext* context = PageContextOf(object);
  if (context != nullptr && context->GetCopyTable() != nullptr) {
    rewritten = source;
    text = &rewritten;
    if (RewriteObjectIds(rewritten, *context->GetCopyTable())) {
      if (rewritten.IsEmpty()) return nullptr;
      if (cell != nullptr) cell->SetFormulaText(rewritten);
    }
  }

  // A text parsed before is replayed from its plan, which keeps the
  // normalised text the names are read from.
  PlanIds ids;
  std::shared_ptr<const ParsePlan> known = FindPlan(*text, ids);
  // A new plan is stored under the text as it was given: the cell's text
  // may change while it is parsed. Empty while the text (or one naming
  // other ids) is met the first time, which parses without making a plan.
  std::string planKey;
  std::string idKey;
  if (known != nullptr && known->shape.IsLaid()) {
    // Names were read when the plan was made: the text is not read again.
    return CompileInPlace(*known, cell, object, context, ids.count > 0 ? &ids : nullptr);
  }
  if (known != nullptr) {
    SetParsedText(known->normalised);
    m_partner.clear();
    m_plainStructure = false;
  } else {
    if (ids.count > 0 ? MetBefore(m_idKey) : MetBefore(text->View())) {
      planKey.assign(text->View());
      if (ids.count > 0) idKey = m_idKey;
    }
    SetParsedText(NormalizeFormulaText(*text));
    MatchGroups();
  }
  m_parseDepth = 0;
  m_references.clear();
  m_formulaObject = object;
  m_currentObject = object;
  m_formulaCell = cell;

  int start = 0;
  if (!m_text.IsEmpty() && TextAt(0) == '=') {
    start = 1;
    if (cell != nullptr) cell->SetStateBits(CellUserFormula);
  }
  if (m_text.GetLength() - start <= 0) {
    m_references.clear();
    return nullptr;
  }

  // Parsing allocates as it goes: a failure part-way must free what was built.
  BuildArray build(*this);
  CFormulaTokenArray* const tokens = build.Get();
  auto plan = known != nullptr || planKey.empty() ? nullptr : std::make_shared<ParsePlan>();
  ParsePlan* const outerPlan = m_plan;
  const int outerPaused = m_planPaused;
  ReplaySizes* const outerSizes = m_replaySizes;
  ReplaySizes sizes{known != nullptr ? &known->arraySizes : nullptr, 0};
  const bool parsed = [&] {
    try {
      if (known != nullptr) {
        std::size_t index = 0;
        sizes.ReserveNext(*tokens);
        m_replaySizes = &sizes;
        const bool ok = ReplayPlan(*known, index, *tokens);
        m_replaySizes = outerSizes;
        return ok;
      }
      if (plan != nullptr) {
        plan->normalised = m_text;
        plan->start = start;
      }
      m_plan = plan.get();
      m_planPaused = 0;
      m_replaySizes = nullptr;
      const bool ok = ParseComparison(start, m_text.GetLength() - start, *tokens);
      m_plan = outerPlan;
      m_planPaused = outerPaused;
      m_replaySizes = outerSizes;
      return ok;
    } catch (...) {
      m_plan = outerPlan;
      m_planPaused = outerPaused;
      m_replaySizes = outerSizes;
      m_references.clear();
      throw;
    }
  }();
  if (!parsed) {
    m_references.clear();
    return nullptr;
  }
  // Only a text that compiled is kept: whether a name resolves depends on
  // the object, and a failing text is parsed again each time as before.
  if (plan != nullptr) {
    NoteArraySizes(*tokens, plan->arraySizes);
    ShapePlan(*plan);
    if (m_plans.size() + m_idPlans.size() >= kMaxParsePlans) ForgetPlans();
    if (!idKey.empty() && plan->shape.IsLaid() && TakeIdsFromText(*plan, ids))
      m_idPlans.emplace(std::move(idKey), std::move(plan));
    else
      m_plans.emplace(std::move(planKey), std::move(plan));
  }
  // Packed before its references are registered: running out of memory
  // then leaves the graph as it was.
  std::unique_ptr<CFormulaTokenArray, void (*)(CFormulaTokenArray*)> packed(nullptr, &FreeFormulaTokenArray);
  try {
    packed.reset(tokens->Packed());
  } catch (...) {
    m_references.clear();
    throw;
  }
  RegisterCollectedReferences(context, cell != nullptr && cell->HasKind(CellNoReferences));
  m_references.clear();
  return packed.release();
}

CFormulaTokenArray* CFormulaEngine::CompileInPlace(const ParsePlan& plan, CCell* cell, CMapObject* object,
                                                   CPageContext* context, const PlanIds* ids) {
  struct IdsBack {
    CFormulaEngine& engine;
    const PlanIds* previous;
    ~IdsBack() { engine.m_planIds = previous; }
  } idsBack{*this, m_planIds};
  m_planIds = ids;
  m_references.clear();
  m_formulaObject = object;
  m_currentObject = object;
  m_formulaCell = cell;
  if (plan.start == 1 && cell != nullptr) cell->SetStateBits(CellUserFormula);
  // Made whole before anything is written into it, so that a failure at
  // any point frees what was written with the block.
  std::unique_ptr<CFormulaTokenArray, void (*)(CFormulaTokenArray*)> packed(plan.shape.Make(),
                                                                            &FreeFormulaTokenArray);
  bool replayed = false;
  try {
    std::size_t index = 0;
    replayed = ReplayInPlace(plan, index, packed.get());
  } catch (...) {
    m_references.clear();
    throw;
  }
  if (!replayed) {
    m_references.clear();
    return nullptr;
  }
  RegisterCollectedReferences(context, cell != nullptr && cell->HasKind(CellNoReferences));
  m_references.clear();
  return packed.release();
}

// ---- Plans ----

void CFormulaEngine::ShapePlan(ParsePlan& plan) {
  // A plan that cannot be laid out is replayed into arrays as before:
  // laying out is only ever a saving.
  try {
    std::vector<int> stepTokens(plan.steps.size(), -1);
    std::size_t index = 0;
    ShapeSteps(plan, index, 0, stepTokens);
    if (index != plan.steps.size() || plan.shape.ArraySizes() != plan.arraySizes) return;
    std::vector<std::uint32_t> offsets;
    plan.shape.Lay(offsets);
    for (std::size_t i = 0; i < stepTokens.size(); ++i) {
      if (stepTokens[i] >= 0) plan.steps[i].place = offsets[static_cast<std::size_t>(stepTokens[i])];
    }
    // A laid plan is only ever replayed in place, where the block holds
    // the tokens the text alone decides: only the steps that write a token
    // or steer the walk stay, and the arrays' room goes.
    std::vector<int>().swap(plan.arraySizes);
    std::erase_if(plan.steps, [](const PlanStep& step) {
      return step.kind == PlanStep::Fixed && step.tokenKind != TokenText;
    });
    plan.steps.shrink_to_fit();
  } catch (const std::bad_alloc&) {
  } catch (const CMemoryException&) {
  }
}

void CFormulaEngine::ShapeSteps(ParsePlan& plan, std::size_t& index, int array, std::vector<int>& stepTokens) {
  // The arrays a replay makes, step by step as ReplayPlan makes them.
  while (index < plan.steps.size()) {
    const std::size_t at = index++;
    const PlanStep& step = plan.steps[at];
    switch (step.kind) {
      case PlanStep::ArgumentEnd:
        return;
      case PlanStep::Fixed: {
        CFormulaToken token(step.tokenKind);
        if (step.tokenKind == TokenComparison) token.m_comparison = step.value;
        if (step.tokenKind == TokenArithmetic) token.m_arithmetic = step.value;
        if (step.tokenKind == TokenNumber) token.m_number = step.number;
        stepTokens[at] = plan.shape.AddToken(array, token);
        break;
      }
      case PlanStep::Name:
      case PlanStep::DottedName:
        // A cell or a number, whichever the object gives; written over.
        stepTokens[at] = plan.shape.AddToken(array, CFormulaToken(TokenNumber));
        break;
      case PlanStep::Prefixed:
        ShapeSteps(plan, index, array, stepTokens);
        break;
      case PlanStep::Call: {
        const int call = plan.shape.AddToken(array, CFormulaToken::MakeFunction(step.value));
        stepTokens[at] = call;
        for (int n = 0; n < HiddenOperandCount(step.value); ++n)
          plan.shape.AddToken(array, CFormulaToken(TokenNumber));
        for (int n = 0; n < step.start; ++n) ShapeSteps(plan, index, plan.shape.AddArgument(call), stepTokens);
        break;
      }
    }
  }
}

bool CFormulaEngine::ReplayInPlace(const ParsePlan& plan, std::size_t& index, CFormulaTokenArray* block) {
  const std::vector<PlanStep>& steps = plan.steps;
  auto fail = [&] {
    SkipToArgumentEnd(steps, index);
    return false;
  };
  while (index < steps.size()) {
    const std::size_t at = index++;
    const PlanStep& step = steps[at];
    switch (step.kind) {
      case PlanStep::ArgumentEnd:
        return true;
      case PlanStep::Fixed:
        // Only texts are left: each formula has its own.
        if (step.tokenKind == TokenText && !plan.texts[static_cast<std::size_t>(step.value)].IsEmpty())
          CPackedFormulaShape::TokenAt(block, step.place) =
              CFormulaToken::MakeText(plan.texts[static_cast<std::size_t>(step.value)]);
        break;
      case PlanStep::Name:
        if (!PlainNameToken(step.decoded, CPackedFormulaShape::TokenAt(block, step.place))) return fail();
        break;
      case PlanStep::DottedName:
        if (!SectionNameToken(step.decoded, CPackedFormulaShape::TokenAt(block, step.place))) return fail();
        break;
      case PlanStep::Prefixed:
        if (!ReplayUnderPrefix(step, steps, index, [&] { return ReplayInPlace(plan, index, block); })) return fail();
        break;
      case PlanStep::Call: {
        double values[2] = {0.0, 0.0};
        const int hidden = HiddenOperands(step.value, values);
        CFormulaToken* const call = &CPackedFormulaShape::TokenAt(block, step.place);
        for (int n = 0; n < hidden; ++n) call[1 + n].m_number = values[n];
        bool ok = true;
        for (int n = 0; n < step.start; ++n) {
          if (!ReplayInPlace(plan, index, block)) ok = false;
        }
        if (!ok) return fail();
        break;
      }
    }
  }
  return true;
}

std::shared_ptr<const CFormulaEngine::ParsePlan> CFormulaEngine::FindPlan(const CString& text, PlanIds& ids) {
  const std::string_view chars = text.View();
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(chars.data()));
  const std::size_t slot = static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 32) % kRecentPlanSlots;
  RecentPlan& recent = m_recentPlans[slot];
  if (recent.chars == chars.data() && recent.plan != nullptr) {
    if (recent.key != nullptr && *recent.key == chars) return recent.plan;
    if (recent.key == nullptr && recent.text == chars) {
      ids = recent.ids;
      return recent.plan;
    }
  }
  if (IdPlanKey(chars, m_idKey, ids)) {
    const auto shared = m_idPlans.find(m_idKey);
    if (shared != m_idPlans.end()) {
      recent.chars = chars.data();
      recent.key = nullptr;
      recent.plan = shared->second;
      recent.text.assign(chars);
      recent.ids = ids;
      return shared->second;
    }
  }
  const auto found = m_plans.find(chars);
  if (found == m_plans.end()) return nullptr;
  recent.chars = chars.data();
  recent.key = &found->first;
  recent.plan = found->second;
  return found->second;
}

bool CFormulaEngine::MetBefore(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>{}(text);
  std::size_t& slot = m_metTexts[hash % kMetTextSlots];
  if (slot == hash) return true;
  slot = hash;
  return false;
}

void CFormulaEngine::ForgetPlans() {
  for (RecentPlan& recent : m_recentPlans) recent = RecentPlan();
  m_plans.clear();
  m_idPlans.clear();
}

namespace {

// Calls f(at, id, end) for each id word (as written: "ObjID" in a text as
// given, "objid" once normalised) outside quotes is followed by, written as
// the prefix's number is read (no leading zero, at most nine digits) and
// closed by a dot: at is where the word starts, [end - digits, end) the
// id's digits. False, part-way, when f is.
template <typename F>
bool ForEachTextId(std::string_view text, std::string_view word, F f) {
  bool inQuotes = false;
  std::size_t counted = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    if (std::count(text.begin() + static_cast<std::ptrdiff_t>(counted), text.begin() + static_cast<std::ptrdiff_t>(at),
                   '"') % 2 != 0)
      inQuotes = !inQuotes;
    counted = at;
    std::size_t end = at + word.size();
    if (inQuotes || end >= text.size() || text[end] < '1' || text[end] > '9') continue;
    int id = 0;
    while (end < text.size() && IsDigit(text[end]) && end - at - word.size() < 9) id = id * 10 + (text[end++] - '0');
    if (end >= text.size() || text[end] != '.') continue;
    if (!f(at, id, end)) return false;
  }
  return true;
}

}  // namespace

bool CFormulaEngine::IdPlanKey(std::string_view text, std::string& key, PlanIds& ids) {
  ids.count = 0;
  key.clear();
  std::size_t copied = 0;
  // The text up to to, each '#' doubled so that no text's own '#' reads
  // as a mark.
  const auto copy = [&](std::size_t to) {
    while (copied < to) {
      const std::size_t mark = text.find('#', copied);
      const std::size_t stop = mark < to ? mark + 1 : to;
      key.append(text.data() + copied, stop - copied);
      if (mark < to) key += '#';
      copied = stop;
    }
  };
  const bool fits = ForEachTextId(text, "ObjID", [&](std::size_t at, int id, std::size_t end) {
    if (ids.count == kMaxPlanIds) return false;
    ids.ids[static_cast<std::size_t>(ids.count++)] = id;
    copy(at + 5);
    key += '#';
    copied = end;
    return true;
  });
  if (!fits || ids.count == 0) {
    ids.count = 0;
    return false;
  }
  copy(text.size());
  return true;
}

bool CFormulaEngine::TakeIdsFromText(ParsePlan& plan, const PlanIds& ids) {
  // The ids of the normalised text, which the parse read, must be those of
  // the text as given, one by one.
  std::array<std::size_t, kMaxPlanIds> places{};
  int count = 0;
  const bool same = ForEachTextId(plan.normalised.View(), "objid", [&](std::size_t at, int id, std::size_t) {
    if (count == ids.count || ids.ids[static_cast<std::size_t>(count)] != id) return false;
    places[static_cast<std::size_t>(count++)] = at;
    return true;
  });
  if (!same || count != ids.count) return false;
  // Each id is the number of exactly one ObjID prefix standing where it is
  // written, and no other prefix names an object by id.
  std::array<bool, kMaxPlanIds> taken{};
  bool shared = true;
  for (PlanStep& step : plan.steps) {
    if (step.kind != PlanStep::Prefixed || !IsObjectIdPrefix(step.decoded)) continue;
    int which = 0;
    while (which < count && places[static_cast<std::size_t>(which)] != static_cast<std::size_t>(step.start)) ++which;
    if (which == count || taken[static_cast<std::size_t>(which)] ||
        step.decoded.number != ids.ids[static_cast<std::size_t>(which)]) {
      shared = false;
      break;
    }
    taken[static_cast<std::size_t>(which)] = true;
    step.value = which;
  }
  for (int which = 0; which < count; ++which) shared = shared && taken[static_cast<std::size_t>(which)];
  // A plan kept as the text's own reads the numbers its parse decoded.
  if (!shared)
    for (PlanStep& step : plan.steps)
      if (step.kind == PlanStep::Prefixed) step.value = -1;
  return shared;
}

void CFormulaEngine::NoteStep(PlanStep step) {
  if (m_plan != nullptr && m_planPaused == 0) m_plan->steps.push_back(std::move(step));
}

void CFormulaEngine::AddFixedToken(CFormulaTokenArray& tokens, CFormulaToken&& token) {
  const CFormulaToken& added = *tokens.GetAt(tokens.Add(std::move(token)));
  if (m_plan == nullptr || m_planPaused != 0) return;
  PlanStep step(PlanStep::Fixed);
  step.tokenKind = added.m_kind;
  step.value = added.m_kind == TokenComparison ? added.m_comparison
               : added.m_kind == TokenArithmetic ? added.m_arithmetic
                                                 : 0;
  step.number = added.m_kind == TokenNumber ? added.m_number : 0.0;
  if (added.m_kind == TokenText) {
    step.value = static_cast<int>(m_plan->texts.size());
    m_plan->texts.push_back(added.GetText());
  }
  NoteStep(std::move(step));
}

void CFormulaEngine::SkipToArgumentEnd(const std::vector<PlanStep>& steps, std::size_t& index) {
  int pending = 0;
  while (index < steps.size()) {
    const PlanStep& step = steps[index++];
    if (step.kind == PlanStep::Call) {
      pending += step.start;
    } else if (step.kind == PlanStep::Prefixed) {
      ++pending;
    } else if (step.kind == PlanStep::ArgumentEnd) {
      if (pending == 0) return;
      --pending;
    }
  }
}

void CFormulaEngine::NoteArraySizes(const CFormulaTokenArray& tokens, std::vector<int>& sizes) {
  // Depth first by token, as parsing makes them: a call's arguments are
  // made and filled before the tokens behind the call.
  sizes.push_back(tokens.GetSize());
  for (int i = 0; i < tokens.GetSize(); ++i) {
    const CFormulaToken* token = tokens.GetAt(i);
    for (int n = 0; n < token->GetArgumentCount(); ++n) NoteArraySizes(*token->GetArgument(n), sizes);
  }
}

void CFormulaEngine::ReplaySizes::ReserveNext(CFormulaTokenArray& tokens) {
  // Only room: should an object's names make other arrays than the text's
  // first compile did, the sizes are merely wrong and packing trims them.
  if (sizes != nullptr && next < sizes->size()) tokens.Reserve((*sizes)[next]);
  ++next;
}

bool CFormulaEngine::ReplayPlan(const ParsePlan& plan, std::size_t& index, CFormulaTokenArray& tokens) {
  const std::vector<PlanStep>& steps = plan.steps;
  // A failure ends the expression it is in, as the parse's short cuts do,
  // but the other arguments of a call are still gone through.
  auto fail = [&] {
    SkipToArgumentEnd(steps, index);
    return false;
  };
  while (index < steps.size()) {
    const PlanStep& step = steps[index++];
    switch (step.kind) {
      case PlanStep::ArgumentEnd:
        return true;
      case PlanStep::Fixed:
        switch (step.tokenKind) {
          case TokenComparison: tokens.Add(CFormulaToken::MakeComparison(step.value)); break;
          case TokenArithmetic: tokens.Add(CFormulaToken::MakeArithmetic(step.value)); break;
          case TokenNumber: tokens.Add(CFormulaToken::MakeNumber(step.number)); break;
          default: tokens.Add(CFormulaToken::MakeText(plan.texts[static_cast<std::size_t>(step.value)])); break;
        }
        break;
      case PlanStep::Name:
        if (!AddPlainName(step.decoded, tokens)) return fail();
        break;
      case PlanStep::DottedName:
        if (!AddSectionName(step.decoded, tokens)) return fail();
        break;
      case PlanStep::Prefixed:
        if (!ReplayUnderPrefix(step, steps, index, [&] { return ReplayPlan(plan, index, tokens); })) return fail();
        break;
      case PlanStep::Call: {
        // The hidden operands may move the call's token: it is found
        // again by its index.
        const int call = tokens.Add(CFormulaToken::MakeFunction(step.value));
        AppendHiddenOperands(step.value, tokens);
        tokens.GetAt(call)->ReserveArguments(step.start);
        bool ok = true;
        for (int n = 0; n < step.start; ++n) {
          CFormulaTokenArray* argument = TakeSpareArgument();
          tokens.GetAt(call)->AddArgument(argument);
          ReserveArgument(*argument);
          if (!ReplayPlan(plan, index, *argument)) ok = false;
        }
        if (!ok) return fail();
        break;
      }
    }
  }
  return true;
}

// ---- Scanners ----
// Inside a parenthesis group quotes count for nothing; inside a quoted text
// parenthesis groups are stepped over whole. Both are part of the language.

void CFormulaEngine::MatchGroups() {
  m_partner.clear();
  m_plainStructure = false;
  if (!g_linearSplitting) return;
  const int length = m_text.GetLength();
  m_partner.assign(static_cast<std::size_t>(length), -1);
  std::vector<int> open;
  bool paired = true;
  bool inQuotes = false;
  bool parenInQuotes = false;
  for (int i = 0; i < length; ++i) {
    const char c = TextAt(i);
    if (c == '"') {
      inQuotes = !inQuotes;
    } else if (c == '(') {
      parenInQuotes = parenInQuotes || inQuotes;
      open.push_back(i);
    } else if (c == ')') {
      parenInQuotes = parenInQuotes || inQuotes;
      if (open.empty()) {
        paired = false;
        continue;
      }
      m_partner[static_cast<std::size_t>(open.back())] = i;
      m_partner[static_cast<std::size_t>(i)] = open.back();
      open.pop_back();
    }
  }
  m_plainStructure = paired && open.empty() && !inQuotes && !parenInQuotes;
}

// Both skips start on a parenthesis; the partner table gives what the scan
// would find.
bool CFormulaEngine::SkipParenthesisForward(int& position, int end) const {
  if (static_cast<int>(m_partner.size()) == m_text.GetLength()) {
    const int close = m_partner[static_cast<std::size_t>(position)];
    if (close < position || close >= end) return false;
    position = close;
    return true;
  }
  int depth = 0;
  for (int i = position; i < end; ++i) {
    if (TextAt(i) == '(') {
      ++depth;
    } else if (TextAt(i) == ')') {
      if (--depth == 0) {
        position = i;
        return true;
      }
    }
  }
  return false;
}

bool CFormulaEngine::SkipParenthesisBackward(int& position, int start) const {
  if (static_cast<int>(m_partner.size()) == m_text.GetLength()) {
    const int open = m_partner[static_cast<std::size_t>(position)];
    if (open < start || open > position) return false;
    position = open;
    return true;
  }
  int depth = 0;
  for (int i = position; i >= start; --i) {
    if (TextAt(i) == ')') {
      ++depth;
    } else if (TextAt(i) == '(') {
      if (--depth == 0) {
        position = i;
        return true;
      }
    }
  }
  return false;
}

bool CFormulaEngine::SkipTextForward(int& position, int end) const {
  for (int i = position + 1; i < end; ++i) {
    if (TextAt(i) == '(') {
      if (!SkipParenthesisForward(i, end)) return false;
    } else if (TextAt(i) == '"') {
      position = i;
      return true;
    }
  }
  return false;
}

int CFormulaEngine::SkipGroupBackward(int& position, int start) const {
  if (TextAt(position) == ')') return SkipParenthesisBackward(position, start) ? 1 : -1;
  if (TextAt(position) == '"') return SkipTextBackward(position, start) ? 1 : -1;
  return 0;
}

bool CFormulaEngine::SkipTextBackward(int& position, int start) const {
  for (int i = position - 1; i >= start; --i) {
    if (TextAt(i) == ')') {
      if (!SkipParenthesisBackward(i, start)) return false;
    } else if (TextAt(i) == '"') {
      position = i;
      return true;
    }
  }
  return false;
}

int CFormulaEngine::FindArgumentSeparator(int start, int end) const {
  for (int i = start; i < end; ++i) {
    if (TextAt(i) == '(') {
      if (!SkipParenthesisForward(i, end)) return -1;
    } else if (TextAt(i) == ';') {
      return i;
    }
  }
  return -1;
}

// ---- Grammar ----

bool CFormulaEngine::ParseComparison(int start, int length, CFormulaTokenArray& tokens) {
  // Formula text comes from documents too; a nesting far beyond anything a
  // writer produces must fail rather than exhaust the stack here or later
  // in the evaluator, which recurses as deep.
  if (m_parseDepth >= kMaxParseDepth) return false;
  ++m_parseDepth;
  const bool ok = ParseComparisonSpan(start, length, tokens);
  --m_parseDepth;
  return ok;
}

bool CFormulaEngine::ParseAdditiveNested(int start, int length, CFormulaTokenArray& tokens) {
  if (!m_plainStructure) return ParseComparison(start, length, tokens);
  if (m_parseDepth >= kMaxParseDepth) return false;
  ++m_parseDepth;
  const bool ok = ParseAdditive(start, length, tokens);
  --m_parseDepth;
  return ok;
}

bool CFormulaEngine::ParseMultiplicativeNested(int start, int length, CFormulaTokenArray& tokens) {
  if (!m_plainStructure) return ParseComparison(start, length, tokens);
  if (m_parseDepth >= kMaxParseDepth) return false;
  ++m_parseDepth;
  const bool ok = ParseMultiplicative(start, length, tokens);
  --m_parseDepth;
  return ok;
}

bool CFormulaEngine::ParseComparisonSpan(int start, int length, CFormulaTokenArray& tokens) {
  const int end = start + length;
  for (int i = start; i < end; ++i) {
    const char c = TextAt(i);
    if (c == '(') {
      if (!SkipParenthesisForward(i, end)) return false;
      continue;
    }
    if (c == '"') {
      if (!SkipTextForward(i, end)) return false;
      continue;
    }
    const bool nextIsEquals = i + 1 < end && TextAt(i + 1) == '=';
    int op = -1;
    int width = 1;
    if (c == '>') {
      op = nextIsEquals ? ComparisonGreaterEqual : ComparisonGreater;
      width = nextIsEquals ? 2 : 1;
    } else if (c == '<') {
      op = nextIsEquals ? ComparisonLessEqual : ComparisonLess;
      width = nextIsEquals ? 2 : 1;
    } else if (c == '!' && nextIsEquals) {
      op = ComparisonNotEqual;
      width = 2;
    } else if (c == '=') {
      op = ComparisonEqual;
    }
    if (op < 0) continue;
    AddFixedToken(tokens, CFormulaToken::MakeComparison(op));
    return ParseAdditive(start, i - start, tokens) && ParseComparison(i + width, end - i - width, tokens);
  }
  return ParseAdditive(start, length, tokens);
}

bool CFormulaEngine::ParseAdditive(int start, int length, CFormulaTokenArray& tokens) {
  const int end = start + length;
  for (int i = end - 1; i >= start; --i) {
    const int skipped = SkipGroupBackward(i, start);
    if (skipped < 0) return false;
    if (skipped > 0) continue;
    const char c = TextAt(i);
    if ((c == '+' || c == '-') && IsExponentSign(m_text, i, start, end)) continue;
    if (c == '+') {
      AddFixedToken(tokens, CFormulaToken::MakeArithmetic(ArithmeticAdd));
      return ParseAdditiveNested(start, i - start, tokens) && ParseMultiplicative(i + 1, end - i - 1, tokens);
    }
    if (c != '-') continue;
    if (i == start) {
      AddFixedToken(tokens, CFormulaToken::MakeArithmetic(ArithmeticNegate));
      return ParseAdditiveNested(i + 1, end - i - 1, tokens);
    }
    const char before = TextAt(i - 1);
    if (IsOperatorChar(before)) {
      int op = -1;
      switch (before) {
        case '+': op = ArithmeticAdd; break;
        case '-': op = ArithmeticSubtract; break;
        case '*': op = ArithmeticMultiply; break;
        case '/': op = ArithmeticDivide; break;
        default: return false;  // comparisons were split off at the level above
      }
      AddFixedToken(tokens, CFormulaToken::MakeArithmetic(op));
      return ParseAdditiveNested(start, i - 1 - start, tokens) && ParseAdditive(i, end - i, tokens);
    }
    AddFixedToken(tokens, CFormulaToken::MakeArithmetic(ArithmeticSubtract));
    return ParseAdditiveNested(start, i - start, tokens) && ParseMultiplicative(i + 1, end - i - 1, tokens);
  }
  return ParseMultiplicative(start, length, tokens);
}

bool CFormulaEngine::ParseMultiplicative(int start, int length, CFormulaTokenArray& tokens) {
  const int end = start + length;
  for (int i = end - 1; i >= start; --i) {
    const int skipped = SkipGroupBackward(i, start);
    if (skipped < 0) return false;
    if (skipped > 0) continue;
    const char c = TextAt(i);
    if (c == '*' || c == '/') {
      AddFixedToken(tokens, CFormulaToken::MakeArithmetic(c == '*' ? ArithmeticMultiply : ArithmeticDivide));
      return ParseMultiplicativeNested(start, i - start, tokens) && ParseOperand(i + 1, end - i - 1, tokens);
    }
  }
  return ParseOperand(start, length, tokens);
}

CFormulaEngine::OperandKind CFormulaEngine::ClassifyOperand(const CString& text, int start, int length) {
  if (length <= 0 || start >= text.GetLength()) return OperandKind::Name;
  // Read in line; a place before the text reads '\0', as through the string.
  const std::string_view chars = text.View();
  const char c = start >= 0 ? chars[static_cast<std::size_t>(start)] : '\0';
  if (IsDigit(c) || c == ',' || c == '-') return OperandKind::Number;
  if (c == '(') return OperandKind::Parenthesis;
  if (c == '_') return OperandKind::Function;
  if (c == '"') return OperandKind::Text;
  const int end = start + length < text.GetLength() ? start + length : text.GetLength();
  for (int i = start > 0 ? start : 0; i < end; ++i) {
    if (chars[static_cast<std::size_t>(i)] == '.') return OperandKind::DottedName;
  }
  return OperandKind::Name;
}

CFormulaEngine::OperandKind CFormulaEngine::ClassifyOperand(int start, int length) const {
  return ClassifyOperand(m_text, start, length);
}

bool CFormulaEngine::ParseOperand(int start, int length, CFormulaTokenArray& tokens) {
  switch (ClassifyOperand(start, length)) {
    case OperandKind::Number:
      return ParseNumber(start, length, tokens);
    case OperandKind::Parenthesis:
      // The last character is taken as the closing parenthesis.
      if (length < 2) return false;
      return ParseComparison(start + 1, length - 2, tokens);
    case OperandKind::Function:
      return ParseFunctionCall(start, length, tokens);
    case OperandKind::Text:
      return ParseText(start, length, tokens);
    case OperandKind::DottedName:
    case OperandKind::Name:
      break;
  }
  // A name is resolved for the object at hand: the plan notes where it
  // stands, and leaves out what resolving it added. Behind an object prefix
  // the rest is parsed as an operand of its own, whose steps the plan keeps.
  const bool dotted = ClassifyOperand(start, length) == OperandKind::DottedName;
  if (dotted && m_plan != nullptr && m_planPaused == 0 && HasObjectPrefix(start, length)) {
    PlanStep prefixed(PlanStep::Prefixed);
    prefixed.value = -1;
    prefixed.start = start;
    prefixed.length = length;
    prefixed.decoded = DecodePrefix(start, length);
    NoteStep(std::move(prefixed));
    const bool ok = ParseDottedName(start, length, tokens);
    NoteStep(PlanStep(PlanStep::ArgumentEnd));
    return ok;
  }
  if (m_plan != nullptr && m_planPaused == 0) {
    PlanStep step(dotted ? PlanStep::DottedName : PlanStep::Name);
    step.start = start;
    step.length = length;
    step.decoded = dotted ? DecodeSectionName(start, length) : DecodePlainName(start, length);
    NoteStep(std::move(step));
  }
  ++m_planPaused;
  try {
    const bool ok = dotted ? ParseDottedName(start, length, tokens) : ParseName(start, length, tokens);
    --m_planPaused;
    return ok;
  } catch (...) {
    --m_planPaused;
    throw;
  }
}

bool CFormulaEngine::ParseNumber(int start, int length, CFormulaTokenArray& tokens) {
  if (length <= 0) return false;
  CString number = m_text.Mid(start, length);
  const int comma = number.Find(',');
  if (comma >= 0) number.SetAt(comma, '.');
  char* rest = nullptr;
  double value = CrtStrtod(number.c_str(), &rest);
  if (*rest != '\0') {
    const int unit = LookupUnitSuffix(CString(rest));
    if (unit < 0) return false;
    value *= MeasureUnits[unit].factor;
  }
  AddFixedToken(tokens, CFormulaToken::MakeNumber(value));
  return true;
}

bool CFormulaEngine::ParseText(int start, int length, CFormulaTokenArray& tokens) {
  const int end = start + length;
  for (int i = start + 1; i < end; ++i) {
    if (TextAt(i) == '"') {
      AddFixedToken(tokens, CFormulaToken::MakeText(m_text.Mid(start + 1, i - start - 1)));
      return true;
    }
  }
  return false;
}

bool CFormulaEngine::ParseFunctionCall(int start, int length, CFormulaTokenArray& tokens) {
  const int end = start + length;
  const int nameStart = start + 1;
  int open = -1;
  for (int i = nameStart; i < end; ++i) {
    if (TextAt(i) == '(') {
      open = i;
      break;
    }
  }
  if (open < 0) return false;

  const char* name = m_text.c_str() + nameStart;
  const int nameLength = open - nameStart;
  const int hash = FormulaNameHash(name, nameLength);
  const FormulaFunctionEntry* table = GetFormulaFunctionTable();
  int function = -1;
  for (int i = kFormulaFunctionCount - 1; i >= 0; --i) {
    if (table[i].hash == hash && std::strncmp(table[i].name, name, static_cast<std::size_t>(nameLength)) == 0) {
      function = i;
      break;
    }
  }
  if (function < 0) return false;

  // Split the written arguments before anything is appended.
  const int arity = table[function].arity;
  std::vector<std::pair<int, int>> arguments;
  if (arity > 0) {
    int close = open;
    if (!SkipParenthesisForward(close, end)) return false;
    int from = open + 1;
    for (int n = 0; n < arity - 1; ++n) {
      const int separator = FindArgumentSeparator(from, close);
      if (separator < 0) return false;
      arguments.emplace_back(from, separator - from);
      from = separator + 1;
    }
    if (close - from <= 0) return false;
    arguments.emplace_back(from, close - from);
  }

  // The hidden operands may move the call's token: it is found again by
  // its index.
  const int call = tokens.Add(CFormulaToken::MakeFunction(function));
  AppendHiddenOperands(function, tokens);
  PlanStep step(PlanStep::Call);
  step.value = function;
  step.start = static_cast<int>(arguments.size());
  NoteStep(std::move(step));

  bool ok = true;
  for (const auto& [argStart, argLength] : arguments) {
    // The call owns its arguments before they are parsed, so a failure
    // part-way frees them with it.
    auto* argument = new CFormulaTokenArray;
    tokens.GetAt(call)->AddArgument(argument);
    ReserveArgument(*argument);
    if (!ParseComparison(argStart, argLength, *argument)) ok = false;
    NoteStep(PlanStep(PlanStep::ArgumentEnd));
  }
  return ok;
}
