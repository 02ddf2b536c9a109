// The formula evaluator: walks a compiled formula in prefix order with one read position.
#include <cmath>

#include "core/CFormulaEngine.h"
#include "core/CCell.h"
#include "platform/base/CrtCompat.h"

namespace {

constexpr double kCompareTolerance = 0.00001;

double NumberOf(const CFormulaValue& value) { return value.IsNumber() ? value.m_number : 0.0; }

// ">=", "<=" and "=" are negations of a greater-than test, so a NaN operand
// makes them hold and the others fail, as stored formulas expect.
double Compare(int op, double left, double right) {
  const double e = kCompareTolerance;
  bool holds = false;
  switch (op) {
    case ComparisonGreater: holds = left - right > e; break;
    case ComparisonGreaterEqual: holds = left - right > e || !(std::fabs(left - right) > e); break;
    case ComparisonLess: holds = right - left > e; break;
    case ComparisonLessEqual: holds = right - left > e || !(std::fabs(right - left) > e); break;
    case ComparisonEqual: holds = !(std::fabs(left - right) > e); break;
    case ComparisonNotEqual: holds = std::fabs(left - right) > e; break;
    default: return -1.0;
  }
  return holds ? 1.0 : 0.0;
}

bool IsZeroOrNaN(double value) { return value == 0.0 || std::isnan(value); }

// The operand at the read position when it is a number that needs no
// evaluation: a constant, an object handle, or a cell read after it was
// evaluated. Most operands are one of those, and taking them here spares
// them a step through the whole evaluator; anything else is left where it
// is for EvaluateNext, which gives the same number for these. Called only
// while the evaluation is ok, as EvaluateNext would find it.
#if defined(__OPTIMIZE__)
#define TESSIVO_SETTLED_INLINE [[gnu::always_inline]] inline
#else
// Unoptimised, an inlined body would keep its locals in the frames of the
// recursion below, whose size bounds how deep a chain of cells can go.
#define TESSIVO_SETTLED_INLINE [[gnu::noinline]]
#endif

TESSIVO_SETTLED_INLINE bool TakeSettledNumber(CFormulaEngine& engine, const CFormulaTokenArray* array,
                                              double& number) {
  const int position = engine.GetTokenPosition();
  const CFormulaToken* token = array->GetAt(position);
  if (token == nullptr) return false;
  // Cells first: most operands are cells, and tested in turn they cost
  // less than a jump through a table.
  if (token->m_kind == TokenCellNumber) {
    const CCell* cell = token->m_cell;
    if (cell == nullptr || !cell->HasState(CellEvaluated)) return false;
    number = cell->GetDouble();
  } else if (token->m_kind == TokenNumber) {
    number = token->m_number;
  } else if (token->m_kind == TokenInteger) {
    number = static_cast<double>(token->m_integer);
  } else {
    return false;
  }
  engine.SetTokenPosition(position + 1);
  return true;
}

// The next operand as a number, a settled one taken as it stands; false
// once the evaluation has failed.
TESSIVO_SETTLED_INLINE bool NextOperandNumber(CFormulaEngine& engine, const CFormulaTokenArray* array,
                                              double& number) {
  if (!TakeSettledNumber(engine, array, number)) number = engine.EvaluateNextNumber(array);
  return CFormulaEngine::IsEvaluationOk();
}
#undef TESSIVO_SETTLED_INLINE

double ComparisonNumber(CFormulaEngine& engine, int op, const CFormulaTokenArray* array) {
  double a = 0.0;
  if (!NextOperandNumber(engine, array, a)) return 0.0;
  double b = 0.0;
  if (!NextOperandNumber(engine, array, b)) return 0.0;
  // An undefined operand makes every comparison meaningless; holding or
  // not would silently steer an _IF either way.
  if (std::isnan(a) || std::isnan(b)) {
    CFormulaEngine::SetEvaluationOk(false);
    return 0.0;
  }
  return Compare(op, a, b);
}

// Every operator but the addition reads its operands as numbers and gives one.
double ArithmeticNumber(CFormulaEngine& engine, int op, const CFormulaTokenArray* array) {
  if (op < ArithmeticAdd || op > ArithmeticNegate) return -1.0;
  double a = 0.0;
  if (!NextOperandNumber(engine, array, a)) return 0.0;
  if (op == ArithmeticNegate) return IsZeroOrNaN(a) ? 0.0 : -a;
  double b = 0.0;
  if (!NextOperandNumber(engine, array, b)) return 0.0;
  switch (op) {
    case ArithmeticSubtract: return a - b;
    case ArithmeticMultiply: return a * b;
    case ArithmeticDivide:
      if (IsZeroOrNaN(b)) {
        CFormulaEngine::SetEvaluationOk(false);
        return 0.0;
      }
      return a / b;
    default: return 0.0;
  }
}

// The rest of an addition whose left operand gave the number left, where
// the right one may give a text: the number it spells is added.
double AddValueTo(CFormulaEngine& engine, const CFormulaTokenArray* array, double left) {
  const CFormulaValue right = engine.EvaluateNext(array);
  if (!CFormulaEngine::IsEvaluationOk()) return 0.0;
  return left + (right.IsNumber() ? right.m_number : CrtAtof(right.GetText().c_str()));
}

// An addition whose left operand may give a text. Two texts join into
// joined when it is given; their sum's number is 0.
double AddFromValue(CFormulaEngine& engine, const CFormulaTokenArray* array, CFormulaValue* joined) {
  const CFormulaValue left = engine.EvaluateNext(array);
  if (!CFormulaEngine::IsEvaluationOk()) return 0.0;
  if (left.IsNumber()) return AddValueTo(engine, array, left.m_number);
  const CFormulaValue right = engine.EvaluateNext(array);
  if (!CFormulaEngine::IsEvaluationOk()) return 0.0;
  if (right.IsNumber()) return CrtAtof(left.GetText().c_str()) + right.m_number;
  if (joined != nullptr) *joined = CFormulaValue::Text(left.GetText() + right.GetText());
  return 0.0;
}

// Numbers add, a number and a text add the number the text spells, and
// two texts join (see AddFromValue). Operands that cannot give a text,
// nearly all of them, are read as numbers.
double Addition(CFormulaEngine& engine, const CFormulaTokenArray* array, CFormulaValue* joined) {
  const CFormulaToken* token = array->GetAt(engine.GetTokenPosition());
  if (token == nullptr || !CFormulaEngine::StartsNumber(*token)) return AddFromValue(engine, array, joined);
  double a = 0.0;
  if (!NextOperandNumber(engine, array, a)) return 0.0;
  token = array->GetAt(engine.GetTokenPosition());
  if (token == nullptr || !CFormulaEngine::StartsNumber(*token)) return AddValueTo(engine, array, a);
  double b = 0.0;
  if (!NextOperandNumber(engine, array, b)) return 0.0;
  return a + b;
}

CFormulaValue EvaluateAddition(CFormulaEngine& engine, const CFormulaTokenArray* array) {
  CFormulaValue joined;
  const double sum = Addition(engine, array, &joined);
  if (!joined.IsNumber()) return joined;
  return CFormulaValue::Number(sum);
}

CFormulaValue CellTextValue(const CCell& cell) { return CFormulaValue::Text(cell.GetText()); }

CFormulaValue EvaluateCall(CFormulaEngine& engine, const CFormulaToken& call, const CFormulaTokenArray& array) {
  CFormulaValue result;
  if (call.m_function < 0 || call.m_function >= kFormulaFunctionCount) {
    CFormulaEngine::SetEvaluationOk(false);
    return result;
  }
  int readPosition = engine.GetTokenPosition();
  if (GetBuiltinFunctions()[call.m_function](engine, result, readPosition, call, array))
    engine.SetTokenPosition(readPosition);
  return result;
}

// EvaluateCall's number, its value gone with the frame that held it.
double CallValueNumber(CFormulaEngine& engine, const CFormulaToken& call, const CFormulaTokenArray& array) {
  return NumberOf(EvaluateCall(engine, call, array));
}

// The same through the function's number form where it has one. Kept out
// of the evaluator's frame, which the many steps that call nothing share.
[[gnu::noinline]] double CallNumber(CFormulaEngine& engine, const CFormulaToken& call,
                                   const CFormulaTokenArray& array) {
  if (call.m_function < 0 || call.m_function >= kFormulaFunctionCount) return CallValueNumber(engine, call, array);
  const BuiltinNumberFunction function = GetBuiltinNumberFunctions()[call.m_function];
  if (function == nullptr) return CallValueNumber(engine, call, array);
  double result = 0.0;
  int readPosition = engine.GetTokenPosition();
  if (function(engine, result, readPosition, call, array)) engine.SetTokenPosition(readPosition);
  return result;
}

}  // namespace

// A formula under way, on the list that IsEvaluating reads, for as long as
// this lives.
class CFormulaEngine::EvaluatingScope {
 public:
  EvaluatingScope(const EvaluatingLink*& innermost, const CFormulaTokenArray* array)
      : m_innermost(innermost), m_link{array, innermost} {
    m_innermost = &m_link;
  }
  ~EvaluatingScope() { m_innermost = m_link.outer; }
  EvaluatingScope(const EvaluatingScope&) = delete;
  EvaluatingScope& operator=(const EvaluatingScope&) = delete;

 private:
  const EvaluatingLink*& m_innermost;
  EvaluatingLink m_link;
};

CFormulaValue CFormulaEngine::Evaluate(const CFormulaTokenArray* array) {
  if (array == nullptr) return CFormulaValue::Text(CString());
  m_tokenPosition = 0;
  // A formula or an argument that is one settled number evaluates nothing
  // else, so nothing can ask whether it is under way.
  double number = 0.0;
  if (array->GetSize() == 1 && IsEvaluationOk() && TakeSettledNumber(*this, array, number))
    return CFormulaValue::Number(number);
  const EvaluatingScope evaluating(m_evaluating, array);
  const CFormulaToken* first = array->GetAt(0);
  if (first != nullptr && StartsNumber(*first)) return CFormulaValue::Number(EvaluateNextNumber(array));
  return EvaluateNext(array);
}

double CFormulaEngine::EvaluateNumber(const CFormulaTokenArray* array) {
  // The empty text's number.
  if (array == nullptr) return 0.0;
  m_tokenPosition = 0;
  double number = 0.0;
  if (array->GetSize() == 1 && IsEvaluationOk() && TakeSettledNumber(*this, array, number)) return number;
  return EvaluateNumberUnderWay(array);
}

double CFormulaEngine::EvaluateNumberUnderWay(const CFormulaTokenArray* array) {
  const EvaluatingScope evaluating(m_evaluating, array);
  return EvaluateNextNumber(array);
}

CFormulaValue CFormulaEngine::EvaluateArgument(const CFormulaTokenArray* argument) {
  m_tokenPosition = 0;
  double number = 0.0;
  if (argument->GetSize() == 1 && IsEvaluationOk() && TakeSettledNumber(*this, argument, number))
    return CFormulaValue::Number(number);
  const CFormulaToken* first = argument->GetAt(0);
  if (first != nullptr && StartsNumber(*first)) return CFormulaValue::Number(EvaluateNextNumber(argument));
  return EvaluateNext(argument);
}

double CFormulaEngine::EvaluateArgumentNumber(const CFormulaTokenArray* argument) {
  m_tokenPosition = 0;
  double number = 0.0;
  if (argument->GetSize() == 1 && IsEvaluationOk() && TakeSettledNumber(*this, argument, number)) return number;
  return EvaluateNextNumber(argument);
}

bool CFormulaEngine::IsEvaluating(const CFormulaTokenArray* array) const {
  if (array == nullptr) return false;
  for (const EvaluatingLink* link = m_evaluating; link != nullptr; link = link->outer) {
    if (link->array == array) return true;
  }
  return false;
}

CFormulaValue CFormulaEngine::EvaluateNext(const CFormulaTokenArray* array) {
  // A formula that reads a cell whose formula reads another cell recurses
  // through here once for each cell of the chain, and a map chains its
  // topics' cells deep. What the operators and texts need lives in the
  // helpers, so the frame that each level of that recursion keeps stays
  // small whatever the build.
  if (!IsEvaluationOk()) return CFormulaValue();
  const CFormulaToken* token = array != nullptr ? array->GetAt(m_tokenPosition) : nullptr;
  if (token == nullptr) {
    // An array that ends before its expression does: fail rather than read past it.
    SetEvaluationOk(false);
    return CFormulaValue();
  }
  ++m_tokenPosition;

  switch (token->m_kind) {
    case TokenComparison:
      return CFormulaValue::Number(ComparisonNumber(*this, token->m_comparison, array));
    case TokenArithmetic:
      if (token->m_arithmetic == ArithmeticAdd) return EvaluateAddition(*this, array);
      return CFormulaValue::Number(ArithmeticNumber(*this, token->m_arithmetic, array));
    case TokenCellNumber:
      if (token->m_cell == nullptr) {
        SetEvaluationOk(false);
        return CFormulaValue();
      }
      // Most cells a formula reads were evaluated already.
      if (!token->m_cell->HasState(CellEvaluated)) token->m_cell->EvaluateNested();
      return CFormulaValue::Number(token->m_cell->GetDouble());
    case TokenCellText:
      if (token->m_cell == nullptr) {
        SetEvaluationOk(false);
        return CFormulaValue();
      }
      token->m_cell->EvaluateNested();
      return CellTextValue(*token->m_cell);
    case TokenInteger:
      return CFormulaValue::Number(static_cast<double>(token->m_integer));
    case TokenFunction:
      return EvaluateCall(*this, *token, *array);
    case TokenNumber:
      return CFormulaValue::Number(token->m_number);
    case TokenText:
      return CFormulaValue::Text(token->GetText());
    default:
      return CFormulaValue::Number(-1.0);
  }
}

double CFormulaEngine::EvaluateNextNumber(const CFormulaTokenArray* array) {
  // The frame of EvaluateNext's recursion, holding no value at all.
  if (!IsEvaluationOk()) return 0.0;
  const CFormulaToken* token = array != nullptr ? array->GetAt(m_tokenPosition) : nullptr;
  if (token == nullptr) {
    SetEvaluationOk(false);
    return 0.0;
  }
  ++m_tokenPosition;

  switch (token->m_kind) {
    case TokenComparison:
      return ComparisonNumber(*this, token->m_comparison, array);
    case TokenArithmetic:
      if (token->m_arithmetic == ArithmeticAdd) return Addition(*this, array, nullptr);
      return ArithmeticNumber(*this, token->m_arithmetic, array);
    case TokenCellNumber:
      if (token->m_cell == nullptr) {
        SetEvaluationOk(false);
        return 0.0;
      }
      if (!token->m_cell->HasState(CellEvaluated)) token->m_cell->EvaluateNested();
      return token->m_cell->GetDouble();
    case TokenCellText:
      if (token->m_cell == nullptr) {
        SetEvaluationOk(false);
        return 0.0;
      }
      // Read for its steps: a text's number is 0.
      token->m_cell->EvaluateNested();
      return 0.0;
    case TokenInteger:
      return static_cast<double>(token->m_integer);
    case TokenFunction:
      return CallNumber(*this, *token, *array);
    case TokenNumber:
      return token->m_number;
    case TokenText:
      return 0.0;
    default:
      return -1.0;
  }
}
