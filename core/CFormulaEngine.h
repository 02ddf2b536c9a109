// The process-wide formula engine: compiles formula text to tokens and evaluates them.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/CFormulaToken.h"
#include "core/CReferenceSource.h"
#include "platform/base/CString.h"

class CCell;
class CMapObject;
class CPageContext;
class CFormulaEngine;

// The result of every evaluation step. Text values carry the number 0.0.
// Number and text are independent fields, but a number never holds a
// string: a recalculation makes millions of numeric steps and a handful of
// texts, so the text lives in a box of its own, made only when a step
// gives a text that is not empty.
class CFormulaValue {
 public:
  double m_number = 0.0;
  int m_isNumber = 1;

  CFormulaValue() = default;
  CFormulaValue(const CFormulaValue& other)
      : m_number(other.m_number), m_isNumber(other.m_isNumber), m_text(CopyText(other.m_text)) {}
  CFormulaValue(CFormulaValue&&) noexcept = default;
  CFormulaValue& operator=(const CFormulaValue& other) {
    if (this != &other) {
      m_text = CopyText(other.m_text);
      m_number = other.m_number;
      m_isNumber = other.m_isNumber;
    }
    return *this;
  }
  CFormulaValue& operator=(CFormulaValue&&) noexcept = default;
  ~CFormulaValue() = default;

  static CFormulaValue Number(double number) {
    CFormulaValue value;
    value.m_number = number;
    return value;
  }
  static CFormulaValue Text(const CString& text) {
    CFormulaValue value;
    value.m_isNumber = 0;
    value.SetText(text);
    return value;
  }
  static CFormulaValue Text(CString&& text) {
    CFormulaValue value;
    value.m_isNumber = 0;
    value.SetText(std::move(text));
    return value;
  }
  bool IsNumber() const { return m_isNumber != 0; }
  // The text field, whatever the kind; empty when none was given.
  const CString& GetText() const { return m_text != nullptr ? *m_text : EmptyText(); }
  // Changes the text field alone.
  void SetText(const CString& text) { m_text = text.IsEmpty() ? nullptr : std::make_unique<CString>(text); }
  void SetText(CString&& text) {
    m_text = text.IsEmpty() ? nullptr : std::make_unique<CString>(std::move(text));
  }

 private:
  static std::unique_ptr<CString> CopyText(const std::unique_ptr<CString>& text) {
    return text != nullptr ? std::make_unique<CString>(*text) : nullptr;
  }
  static const CString& EmptyText() {
    static const CString empty;
    return empty;
  }
  std::unique_ptr<CString> m_text;  // null for the empty text
};

// One built-in function. readPosition is the token position just behind the
// call token on entry; a function with hidden operands moves it behind them.
// Returns false only after the evaluation-ok flag has been cleared.
using BuiltinFunction = bool (*)(CFormulaEngine& engine, CFormulaValue& result, int& readPosition,
                                 const CFormulaToken& call, const CFormulaTokenArray& array);
// The same for a call whose value is read only as a number, which then
// gives that number (a text's is 0) with the same steps and failures.
using BuiltinNumberFunction = bool (*)(CFormulaEngine& engine, double& result, int& readPosition,
                                       const CFormulaToken& call, const CFormulaTokenArray& array);

struct FormulaFunctionEntry {
  const char* name;  // lower case, without the underscore
  int arity;         // the exact number of written arguments
  int hash;          // FormulaNameHash(name)
};

constexpr int kFormulaFunctionCount = 72;

// Function numbers the compiler gives hidden operands or extra references.
enum FormulaFunctionNumber : int {
  FunctionWorldX = 27,
  FunctionWorldY = 28,
  FunctionLocalX = 29,
  FunctionLocalY = 30,
  FunctionEllipseAspect = 33,
  FunctionEllipseAngle = 34,
  FunctionTextWidth = 35,
  FunctionTextHeight = 36,
  FunctionSetf = 37,
  FunctionCenterX = 38,
  FunctionCenterY = 39,
  FunctionAutorName = 52,
  FunctionCompanyName = 53,
  FunctionTitle = 54,
  FunctionFileName = 55,
  FunctionPageName = 56,
  FunctionPageNumber = 60,
  FunctionPagesCount = 61,
  FunctionFullFileName = 62,
  FunctionScale = 63,
  FunctionPageWidth = 66,
  FunctionPageHeight = 67,
  FunctionMeasure = 68,
  FunctionAuthorName = 71,
};

// The table in function-number order, and the implementations in the same order.
const FormulaFunctionEntry* GetFormulaFunctionTable();
const BuiltinFunction* GetBuiltinFunctions();
// Null for a function whose number is read from its value.
const BuiltinNumberFunction* GetBuiltinNumberFunctions();

// h = (h << 1) xor c over the signed bytes of the name; negated when negative.
// The name is expected in lower case.
constexpr int FormulaNameHash(const char* name, int length) {
  unsigned int h = 0;
  for (int i = 0; i < length; ++i) {
    h = (h << 1) ^ static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(name[i])));
  }
  const int value = static_cast<int>(h);
  // The most negative value has no positive counterpart and stays as it is.
  return value < 0 && value != -2147483647 - 1 ? -value : value;
}

// Read references out of raw formula text (exact letter case, first
// occurrence); -1 when missing or zero.
int GetObjIdInFormula(const CString& text);
int GetConnectXIndexInFormula(const CString& text);
int GetConnectYIndexInFormula(const CString& text);

// Pairs (old object id, new object id) filled while objects are duplicated
// or pasted; the first pair with an old id wins. Every copied formula asks
// it for each id it names, so a batch of many objects finds an id by hash.
class CObjectIdCopyTable {
 public:
  CObjectIdCopyTable() = default;
  CObjectIdCopyTable(std::initializer_list<std::pair<int, int>> pairs) {
    for (const auto& [oldId, newId] : pairs) Add(oldId, newId);
  }
  void Add(int oldId, int newId) {
    m_Pairs.emplace_back(oldId, newId);
    m_First.emplace(oldId, newId);
  }
  // The new id of the first pair with oldId; null when there is none.
  const int* Find(int oldId) const {
    const auto found = m_First.find(oldId);
    return found != m_First.end() ? &found->second : nullptr;
  }
  bool empty() const { return m_Pairs.empty(); }
  // In the order they were added.
  const std::vector<std::pair<int, int>>& Pairs() const { return m_Pairs; }

 private:
  std::vector<std::pair<int, int>> m_Pairs;
  std::unordered_map<int, int> m_First;
};

class CFormulaEngine {
 public:
  // A cell that a formula reads, and the object that owns it (may be null).
  using CollectedReference = CReferenceSource;

  CFormulaEngine() = default;
  CFormulaEngine(const CFormulaEngine&) = delete;
  CFormulaEngine& operator=(const CFormulaEngine&) = delete;

  // Formula texts come from documents and the clipboard; no writer makes one
  // this long, and refusing longer ones keeps a hostile text from costing
  // more than its size to compile.
  static constexpr int kMaxFormulaLength = 16384;

  // On by default: the grammar's levels hand spans they have already
  // scanned to the level that needs them, so a chain of n operators costs
  // O(n) instead of O(n^2). Off, every span is scanned again from the
  // comparison level down; the two give the same tokens, which tests check.
  static void SetLinearSplitting(bool on);

  // ---- Compiling ----

  // An owned token array, or null when the text does not compile. May
  // rewrite the cell's formula text (object ids), sets CellUserFormula for a
  // leading "=", and registers the cells read unless CellNoReferences.
  // The text may be the cell's own: it is read before anything changes
  // the cell, and not after.
  CFormulaTokenArray* Compile(const CString& text, CCell* cell, CMapObject* object);

  // Rewrites "ObjID<old>." to "ObjID<new>." through the table; true when
  // anything was replaced or when an id is missing (the text is then empty).
  static bool RewriteObjectIds(CString& text, const CObjectIdCopyTable& table);
  // Outside double quotes blanks go and A-Z become a-z.
  static CString NormalizeFormulaText(const CString& text);
  // How many texts' plans the engine keeps, a plan shared by texts that
  // name other ids counting once.
  std::size_t GetPlanCount() const { return m_plans.size() + m_idPlans.size(); }

  // The parser levels and operand parsers work on a span (start, length) of
  // the normalised text being compiled and append to the given array.
  bool ParseComparison(int start, int length, CFormulaTokenArray& tokens);
  bool ParseAdditive(int start, int length, CFormulaTokenArray& tokens);
  bool ParseMultiplicative(int start, int length, CFormulaTokenArray& tokens);
  bool ParseOperand(int start, int length, CFormulaTokenArray& tokens);
  bool ParseNumber(int start, int length, CFormulaTokenArray& tokens);
  bool ParseFunctionCall(int start, int length, CFormulaTokenArray& tokens);
  bool ParseText(int start, int length, CFormulaTokenArray& tokens);
  // Names and cell lookup live with the name tables (FormulaNames.cpp).
  bool ParseName(int start, int length, CFormulaTokenArray& tokens);
  bool ParseDottedName(int start, int length, CFormulaTokenArray& tokens);
  // Whether the dotted name at the span starts with an object prefix, which
  // the text alone decides.
  bool HasObjectPrefix(int start, int length) const;
  // The object the prefix of such a name reaches from the current object;
  // false when it reaches none.
  bool ReachPrefixObject(int start, int length, CMapObject*& target) const;
  CCell* LookupCell(CString name, CMapObject*& object, int& updateKind);

  enum class OperandKind { Name, Number, Parenthesis, Function, Text, DottedName };
  // By the first character of the span (over the normalised text).
  OperandKind ClassifyOperand(int start, int length) const;
  static OperandKind ClassifyOperand(const CString& text, int start, int length);

  // The normalised text being compiled; spans index into it.
  const CString& GetFormulaText() const { return m_text; }
  CMapObject* GetFormulaObject() const { return m_formulaObject; }
  CCell* GetFormulaCell() const { return m_formulaCell; }
  CMapObject* GetCurrentObject() const { return m_currentObject; }
  // Prefixes switch the current object for the rest of a name; the caller restores it.
  void SetCurrentObject(CMapObject* object) { m_currentObject = object; }

  void CollectReference(CMapObject* object, CCell* cell) { m_references.push_back({object, cell}); }
  const std::vector<CollectedReference>& GetCollectedReferences() const { return m_references; }
  // setf compiles in the middle of an evaluation: it takes the list and
  // puts it back afterwards.
  std::vector<CollectedReference> TakeCollectedReferences();
  void RestoreCollectedReferences(std::vector<CollectedReference> references);

  // ---- Evaluating ----

  // A whole expression from its first token; null gives the empty text.
  CFormulaValue Evaluate(const CFormulaTokenArray* array);
  // Whether an evaluation under way is walking array: a function that
  // changes formulas (setf) must not free one of those.
  bool IsEvaluating(const CFormulaTokenArray* array) const;
  // A written argument of a call under way, from its first token. It lies in
  // the block of the formula being evaluated, which stands for it in
  // IsEvaluating: nothing frees an argument apart from its formula.
  CFormulaValue EvaluateArgument(const CFormulaTokenArray* argument);
  // The expression at the token position; leaves the position behind it.
  CFormulaValue EvaluateNext(const CFormulaTokenArray* array);
  // The number the three above give, read as an operator reads its
  // operands (a text counts as 0), with the same steps and failures: most
  // values a recalculation makes are numbers that only go on into another
  // number, and these make no value to carry them.
  double EvaluateNumber(const CFormulaTokenArray* array);
  double EvaluateArgumentNumber(const CFormulaTokenArray* argument);
  double EvaluateNextNumber(const CFormulaTokenArray* array);
  // Whether the expression a token starts gives a number whatever its
  // operands give: its value is then all the number says.
  static bool StartsNumber(const CFormulaToken& token) {
    switch (token.m_kind) {
      case TokenNumber:
      case TokenInteger:
      case TokenCellNumber:
      case TokenComparison: return true;
      case TokenArithmetic: return token.m_arithmetic != ArithmeticAdd;
      default: return false;
    }
  }

  // Nested cell evaluations save and restore it around their own walk.
  int GetTokenPosition() const { return m_tokenPosition; }
  void SetTokenPosition(int position) { m_tokenPosition = position; }

  // The process-wide evaluation-ok flag: set before each top-level
  // evaluation, cleared only by failures.
  static bool IsEvaluationOk() { return s_evaluationOk; }
  static void SetEvaluationOk(bool ok) { s_evaluationOk = ok; }

 private:
  // EvaluateNumber's walk, apart from the settled number that most
  // formulas are, which then goes without this frame.
  [[gnu::noinline]] double EvaluateNumberUnderWay(const CFormulaTokenArray* array);

  // What parsing a formula text did, apart from the object it was compiled
  // for: the tokens the text alone decides, and where names were resolved
  // and calls took their hidden operands, which depend on the object. A
  // text that parsed once is compiled again for any object by replaying
  // its plan, which adds the same tokens and collects the same references
  // in the same order as parsing it would.
  // A name behind an object prefix (Parent., ChildN., ObjIDN.) is noted as
  // the prefix (Prefixed, its span the whole dotted name) followed by the
  // steps of what comes after it, closed by an ArgumentEnd: compiling the
  // text again reaches the prefix's object and replays the rest there
  // instead of parsing it again.
  // What the text of a name decides before it is resolved for an object:
  // read once when a text is first parsed, so that compiling the text again
  // looks up only the object's own cells.
  struct DecodedName {
    int name = -1;       // the plain name, section or prefix kind; -1 for none
    int number = 0;      // a section's or a Child / ObjID prefix's number
    int cellName = -1;   // a section's cell name
    int cellNumber = 0;  // and its number
  };
  // Plain names; sections ("geometry1.x2"): the cell name and numbers; object prefixes.
  DecodedName DecodePlainName(int start, int length) const;
  DecodedName DecodeSectionName(int start, int length) const;
  DecodedName DecodePrefix(int start, int length) const;
  // Resolve a decoded name for the current object, as parsing it would.
  bool AddPlainName(const DecodedName& decoded, CFormulaTokenArray& tokens);
  bool AddSectionName(const DecodedName& decoded, CFormulaTokenArray& tokens);
  // The same, giving the token instead of adding it.
  bool PlainNameToken(const DecodedName& decoded, CFormulaToken& token);
  bool SectionNameToken(const DecodedName& decoded, CFormulaToken& token);
  bool ReachPrefix(const DecodedName& decoded, CMapObject*& target) const;

  struct PlanStep {
    enum Kind : unsigned char { Fixed, Name, DottedName, Call, ArgumentEnd, Prefixed };
    explicit PlanStep(Kind of) : kind(of) {}
    Kind kind;
    int tokenKind = 0;  // Fixed: the token's kind
    // Fixed: the operator, or a text's index in the plan's texts; Call: the
    // function number; Prefixed: in a plan shared by texts that name other
    // ids, which of the text's ids the prefix takes, else -1.
    int value = 0;
    int start = 0;      // Name, DottedName, Prefixed: the span; Call: start is the argument count
    int length = 0;
    // Where the step's token lies in the plan's laid-out block.
    std::uint32_t place = 0;
    double number = 0.0;
    DecodedName decoded;  // Name, DottedName, Prefixed
  };
  // A map's plans hold tens of thousands of steps.
  static_assert(sizeof(PlanStep) <= 48, "a plan step is six words");
  struct ParsePlan {
    CString normalised;
    int start = 0;
    std::vector<PlanStep> steps;
    // The texts of its text tokens, which few formulas have.
    std::vector<CString> texts;
    // The token count of each array the text compiled to, in the order the
    // arrays are made (the whole formula, then each call's arguments, depth
    // first): a replay gives each array its room at once instead of growing
    // it and then trimming it.
    std::vector<int> arraySizes;
    // The packed block the text compiles to, laid out once; not laid when
    // the steps did not describe the arrays the text compiled to, which are
    // then built and packed.
    CPackedFormulaShape shape;
  };
  // The sizes a replay gives its arrays, and the next one to give.
  struct ReplaySizes {
    const std::vector<int>* sizes = nullptr;
    std::size_t next = 0;
    void ReserveNext(CFormulaTokenArray& tokens);
  };
  static void NoteArraySizes(const CFormulaTokenArray& tokens, std::vector<int>& sizes);
  struct PlanKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  // Adds a token the text alone decides, noting it in the plan being made.
  void AddFixedToken(CFormulaTokenArray& tokens, CFormulaToken&& token);
  void NoteStep(PlanStep step);
  // Replays steps from index into tokens up to the end of the argument (or
  // of the plan); false when a name does not resolve for this object.
  bool ReplayPlan(const ParsePlan& plan, std::size_t& index, CFormulaTokenArray& tokens);
  // Gives a call's new argument array its room while a replay is under way.
  void ReserveArgument(CFormulaTokenArray& argument) {
    if (m_replaySizes != nullptr) m_replaySizes->ReserveNext(argument);
  }
  static void SkipToArgumentEnd(const std::vector<PlanStep>& steps, std::size_t& index);
  // A prefixed step: replays the steps it governs (replay) with the object
  // its prefix reaches as the current one; false, past the argument's end,
  // when the prefix reaches nothing.
  template <typename Replay>
  bool ReplayUnderPrefix(const PlanStep& step, const std::vector<PlanStep>& steps, std::size_t& index, Replay replay) {
    CMapObject* target = nullptr;
    DecodedName decoded = step.decoded;
    if (step.value >= 0 && m_planIds != nullptr && step.value < m_planIds->count)
      decoded.number = m_planIds->ids[static_cast<std::size_t>(step.value)];
    if (!ReachPrefix(decoded, target)) {
      SkipToArgumentEnd(steps, index);
      return false;
    }
    CMapObject* const saved = m_currentObject;
    m_currentObject = target;
    const bool ok = replay();
    m_currentObject = saved;
    return ok;
  }
  // Lays out the packed block of a plan just made; leaves it unlaid when
  // the layout does not give the arrays the first compile made.
  void ShapePlan(ParsePlan& plan);
  void ShapeSteps(ParsePlan& plan, std::size_t& index, int array, std::vector<int>& stepTokens);
  // ReplayPlan for a laid plan: writes each step's token at its place in
  // block, a copy of the plan's shape.
  bool ReplayInPlace(const ParsePlan& plan, std::size_t& index, CFormulaTokenArray* block);
  // The ids an ObjIDN prefix names, in the order the text names them.
  static constexpr int kMaxPlanIds = 16;
  struct PlanIds {
    int count = 0;
    std::array<int, kMaxPlanIds> ids{};
  };
  // Compile's end for a text whose plan is laid out; ids are the text's
  // own when the plan is shared by texts that name other ids.
  CFormulaTokenArray* CompileInPlace(const ParsePlan& plan, CCell* cell, CMapObject* object, CPageContext* context,
                                     const PlanIds* ids);

  // Hidden operands and the extra references of calls whose functions read
  // more than their arguments name.
  void AppendHiddenOperands(int function, CFormulaTokenArray& tokens);
  // The values of a call's hidden operands, which it also collects the
  // extra references of; returns how many there are (at most two).
  int HiddenOperands(int function, double* values);
  static int HiddenOperandCount(int function);
  // Which hidden operands a call takes, in order: the one list both the
  // count and the values are read from.
  enum class HiddenLayout { None, Object, ObjectThenCell, CellThenObject };
  static HiddenLayout HiddenLayoutOf(int function);
  void CollectTransformReferences(CMapObject* object);
  void CollectSizeReferences(CMapObject* object);
  void CollectTextReferences(CMapObject* object, bool forHeight);
  void CollectCenterReferences(CMapObject* object, bool forY);
  void CollectScaleReference(CMapObject* object);
  void RegisterCollectedReferences(CPageContext* context, bool passive);
  static CPageContext* PageContextOf(CMapObject* object);
  static double ObjectHandle(CMapObject* object);
  bool ParseComparisonSpan(int start, int length, CFormulaTokenArray& tokens);
  // A span known to hold no comparison (and, for the multiplicative one, no
  // addition or subtraction) outside groups: parsed from its own level,
  // counting one nesting level as ParseComparison would.
  bool ParseAdditiveNested(int start, int length, CFormulaTokenArray& tokens);
  bool ParseMultiplicativeNested(int start, int length, CFormulaTokenArray& tokens);
  // Fills m_partner and m_plainStructure for m_text.
  void MatchGroups();
  bool SkipParenthesisForward(int& position, int end) const;
  bool SkipParenthesisBackward(int& position, int start) const;
  bool SkipTextForward(int& position, int end) const;
  bool SkipTextBackward(int& position, int start) const;
  // Steps back over a parenthesis group or a quoted text ending at
  // position: 1 when it stepped over one, 0 when none ends there, -1 when
  // the group is not closed.
  int SkipGroupBackward(int& position, int start) const;
  int FindArgumentSeparator(int start, int end) const;

  // Read at every step of every evaluation: kept where a read is a load.
  static inline bool s_evaluationOk = true;
  std::vector<CollectedReference> m_references;
  // The arrays of the evaluations under way, innermost first, each link
  // kept in the frame of its evaluation: every formula that is more than a
  // settled number is entered here, and a list of links costs it less than
  // a growing array.
  struct EvaluatingLink {
    const CFormulaTokenArray* array;
    const EvaluatingLink* outer;
  };
  class EvaluatingScope;
  const EvaluatingLink* m_evaluating = nullptr;
  int m_tokenPosition = 0;
  CMapObject* m_formulaObject = nullptr;
  CMapObject* m_currentObject = nullptr;
  CCell* m_formulaCell = nullptr;
  // The parser reads the text a character at a time, through the pointer
  // and length taken when the text was set; the terminator and every place
  // outside read as '\0', as through the string itself.
  // Copied into the room the last text left: a replayed compile then
  // allocates nothing for its text.
  void SetParsedText(const CString& text) {
    m_text = text;
    m_textChars = m_text.c_str();
    m_textLength = m_text.GetLength();
  }
  char TextAt(int index) const {
    return static_cast<unsigned>(index) <= static_cast<unsigned>(m_textLength) ? m_textChars[index] : '\0';
  }
  CString m_text;
  const char* m_textChars = "";
  int m_textLength = 0;
  // For each parenthesis of m_text the position of its partner, -1 when it
  // has none; empty when not built for m_text. Quotes count for nothing in
  // the pairing, as in the scanners.
  std::vector<int> m_partner;
  // Parentheses all paired, quotes paired and no parenthesis inside a
  // quoted text: a span split at an operator outside groups then has the
  // same groups whichever way it is scanned, which the nested levels rely on.
  bool m_plainStructure = false;
  int m_parseDepth = 0;
  // The plan being made by the parse under way, and whether its steps are
  // being left out (inside a name, which replays as a whole).
  ParsePlan* m_plan = nullptr;
  int m_planPaused = 0;
  // The array sizes of the replay under way; null while parsing.
  ReplaySizes* m_replaySizes = nullptr;
  // Plans of the texts compiled so far, by formula text; emptied when it
  // grows past a bound.
  std::unordered_map<std::string, std::shared_ptr<const ParsePlan>, PlanKeyHash, std::equal_to<>> m_plans;
  // The plans last found, by where the text's characters lie: cells share
  // one copy of each formula text, so a map compiles the same few hundred
  // copies again and again, and comparing the characters with the key
  // costs less than hashing them. A slot whose text moved or changed
  // merely misses.
  struct RecentPlan {
    const char* chars = nullptr;
    const std::string* key = nullptr;  // the key in m_plans; null for a shared plan
    std::shared_ptr<const ParsePlan> plan;
    // A shared plan's: the text it was found for, and that text's ids.
    std::string text;
    PlanIds ids;
  };
  static constexpr std::size_t kRecentPlanSlots = 1024;
  std::array<RecentPlan, kRecentPlanSlots> m_recentPlans;
  // Also gives the text's ids when it names any through ObjIDN prefixes,
  // and m_idKey its key among the shared plans.
  std::shared_ptr<const ParsePlan> FindPlan(const CString& text, PlanIds& ids);
  // Texts that differ only in the ids of their ObjIDN prefixes share one
  // plan: a map glues each topic to its parent by the parent's id, so that
  // its texts are as many as its topics, and planned one by one they
  // outgrew the store in a large map. The key is the text with each id
  // written as the program writes them ("ObjID<id>.") replaced by a mark
  // ('#', and a '#' of the text doubled); the ids go to the replay. A plan
  // is shared only when the parse took every marked id as an ObjID
  // prefix's number, which is then all the ids decide; any other text
  // keeps a plan of its own.
  static bool IdPlanKey(std::string_view text, std::string& key, PlanIds& ids);
  static bool TakeIdsFromText(ParsePlan& plan, const PlanIds& ids);
  static bool IsObjectIdPrefix(const DecodedName& decoded);
  std::unordered_map<std::string, std::shared_ptr<const ParsePlan>, PlanKeyHash, std::equal_to<>> m_idPlans;
  std::string m_idKey;
  // The ids of the replay under way; null when its plan is the text's own.
  const PlanIds* m_planIds = nullptr;
  // The hashes of texts compiled lately, one a slot by the hash. A plan
  // pays for itself only when its text comes again, and a layout writes
  // thousands of offsets each of which is compiled once: a text is planned
  // from its second compile on. A slot taken by another text, or a hash
  // two texts share, merely plans sooner or later.
  static constexpr std::size_t kMetTextSlots = 2048;
  std::array<std::size_t, kMetTextSlots> m_metTexts{};
  bool MetBefore(std::string_view text);
  void ForgetPlans();
  // The arrays formulas are built in before they are packed, one for each
  // compile under way, kept with their room from one compile to the next:
  // opening a map compiles hundreds of thousands of formulas, and a block
  // for each one's array and another for its tokens, freed again once it
  // was packed, were a good part of the open's allocations.
  class BuildArray;
  std::vector<std::unique_ptr<CFormulaTokenArray>> m_buildArrays;
  std::size_t m_buildDepth = 0;
  // The same for the arrays of calls' written arguments, which a replay
  // takes from here: each compile's arguments come back once it is packed,
  // emptied and keeping their room.
  CFormulaTokenArray* TakeSpareArgument();
  void KeepArgumentsOf(CFormulaTokenArray& built);
  std::vector<std::unique_ptr<CFormulaTokenArray>> m_spareArguments;
  std::vector<CFormulaTokenArray*> m_released;
};

// The one engine of the process. Inline: every evaluation of every cell
// asks for it.
inline CFormulaEngine& GetFormulaEngine() {
  static CFormulaEngine engine;
  return engine;
}
