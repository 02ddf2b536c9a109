// The formula evaluator: walks a compiled formula in prefix order with one read position.
#include <algorithm>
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
  switch (token->m_kind) {
    case TokenNumber: number = token->m_number; break;
    case TokenInteger: number = static_cast<double>(token->m_integer); break;
    case TokenCellNumber:
      if (token->m_cell == nullptr || !token->m_cell->HasState(CellEvaluated)) return false;
      number = token->m_cell->GetDouble();
      break;
    default: return false;
  }
  engine.SetTokenPosition(position + 1);
  return true;
}
#undef TESSIVO_SETTLED_INLINE

CFormulaValue EvaluateComparison(CFormulaEngine& engine, int op, const CFormulaTokenArray* array) {
  double number = 0.0;
  const CFormulaValue left =
      TakeSettledNumber(engine, array, number) ? CFormulaValue::Number(number) : engine.EvaluateNext(array);
  if (!CFormulaEngine::IsEvaluationOk()) return CFormulaValue::Number(0.0);
  const CFormulaValue right =
      TakeSettledNumber(engine, array, number) ? CFormulaValue::Number(number) : engine.EvaluateNext(array);
  if (!CFormulaEngine::IsEvaluationOk()) return CFormulaValue::Number(0.0);
  const double a = NumberOf(left);
  const double b = NumberOf(right);
  // An undefined operand makes every comparison meaningless; holding or
  // not would silently steer an _IF either way.
  if (std::isnan(a) || std::isnan(b)) {
    CFormulaEngine::SetEvaluationOk(false);
    return CFormulaValue::Number(0.0);
  }
  return CFormulaValue::Number(Compare(op, a, b));
}

CFormulaValue EvaluateArithmetic(CFormulaEngine& engine, int op, const CFormulaTokenArray* array) {
  if (op < ArithmeticAdd || op > ArithmeticNegate) return CFormulaValue::Number(-1.0);
  CFormulaValue result;
  double number = 0.0;
  const CFormulaValue left =
      TakeSettledNumber(engine, array, number) ? CFormulaValue::Number(number) : engine.EvaluateNext(array);
  if (!CFormulaEngine::IsEvaluationOk()) return CFormulaValue::Number(0.0);
  if (op == ArithmeticNegate) {
    const double value = NumberOf(left);
    result.m_number = IsZeroOrNaN(value) ? 0.0 : -value;
    return result;
  }
  const CFormulaValue right =
      TakeSettledNumber(engine, array, number) ? CFormulaValue::Number(number) : engine.EvaluateNext(array);
  if (!CFormulaEngine::IsEvaluationOk()) return CFormulaValue::Number(0.0);
  switch (op) {
    case ArithmeticAdd:
      if (left.IsNumber() && right.IsNumber()) {
        result.m_number = left.m_number + right.m_number;
      } else if (left.IsNumber()) {
        result.m_number = left.m_number + CrtAtof(right.GetText().c_str());
      } else if (right.IsNumber()) {
        result.m_number = CrtAtof(left.GetText().c_str()) + right.m_number;
      } else {
        result = CFormulaValue::Text(left.GetText() + right.GetText());
      }
      break;
    case ArithmeticSubtract: result.m_number = NumberOf(left) - NumberOf(right); break;
    case ArithmeticMultiply: result.m_number = NumberOf(left) * NumberOf(right); break;
    case ArithmeticDivide:
      if (IsZeroOrNaN(NumberOf(right))) {
        CFormulaEngine::SetEvaluationOk(false);
        result.m_number = 0.0;
      } else {
        result.m_number = NumberOf(left) / NumberOf(right);
      }
      break;
    default: break;
  }
  return result;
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

}  // namespace

CFormulaValue CFormulaEngine::Evaluate(const CFormulaTokenArray* array) {
  if (array == nullptr) return CFormulaValue::Text(CString());
  m_tokenPosition = 0;
  // A formula or an argument that is one settled number evaluates nothing
  // else, so nothing can ask whether it is under way.
  double number = 0.0;
  if (array->GetSize() == 1 && IsEvaluationOk() && TakeSettledNumber(*this, array, number))
    return CFormulaValue::Number(number);
  m_evaluating.push_back(array);
  struct PopOnExit {
    std::vector<const CFormulaTokenArray*>& stack;
    ~PopOnExit() { stack.pop_back(); }
  } pop{m_evaluating};
  return EvaluateNext(array);
}

CFormulaValue CFormulaEngine::EvaluateArgument(const CFormulaTokenArray* argument) {
  m_tokenPosition = 0;
  double number = 0.0;
  if (argument->GetSize() == 1 && IsEvaluationOk() && TakeSettledNumber(*this, argument, number))
    return CFormulaValue::Number(number);
  return EvaluateNext(argument);
}

bool CFormulaEngine::IsEvaluating(const CFormulaTokenArray* array) const {
  return array != nullptr && std::find(m_evaluating.begin(), m_evaluating.end(), array) != m_evaluating.end();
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
      return EvaluateComparison(*this, token->m_comparison, array);
    case TokenArithmetic:
      return EvaluateArithmetic(*this, token->m_arithmetic, array);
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
