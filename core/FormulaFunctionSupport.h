// What the built-in formula functions share: argument and hidden-operand
// reading, result setting, and the implementations kept in files of their own.
#pragma once

#include "core/CCell.h"
#include "core/CFormulaEngine.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CrtCompat.h"

namespace formula_functions {

using Engine = CFormulaEngine;
using Value = CFormulaValue;

inline bool Fail() {
  CFormulaEngine::SetEvaluationOk(false);
  return false;
}

// Evaluates written argument index; false when it failed.
inline bool Argument(Engine& engine, const CFormulaToken& call, int index, Value& out) {
  const CFormulaTokenArray* expression = call.GetArgument(index);
  if (expression == nullptr) return Fail();
  out = engine.EvaluateArgument(expression);
  return CFormulaEngine::IsEvaluationOk();
}

// Evaluates the first N written arguments in order, stopping at the first failure.
template <int N>
bool Arguments(Engine& engine, const CFormulaToken& call, Value (&out)[N]) {
  for (int i = 0; i < N; ++i) {
    if (!Argument(engine, call, i, out[i])) return false;
  }
  return true;
}

inline double NumberOf(const Value& value) { return value.IsNumber() ? value.m_number : 0.0; }

// Argument for a function that reads it only as a number (NumberOf).
inline bool NumberArgument(Engine& engine, const CFormulaToken& call, int index, double& out) {
  const CFormulaTokenArray* expression = call.GetArgument(index);
  if (expression == nullptr) return Fail();
  out = engine.EvaluateArgumentNumber(expression);
  return CFormulaEngine::IsEvaluationOk();
}

template <int N>
bool NumberArguments(Engine& engine, const CFormulaToken& call, double (&out)[N]) {
  for (int i = 0; i < N; ++i) {
    if (!NumberArgument(engine, call, i, out[i])) return false;
  }
  return true;
}

inline bool SetNumber(Value& result, double number) {
  result.m_number = number;
  result.m_isNumber = 1;
  return true;
}

// The same for a call whose value is read only as a number.
inline bool SetNumber(double& result, double number) {
  result = number;
  return true;
}

// Written argument index in the form of the call's result: a value for a
// value, the number alone for a number.
inline bool Argument(Engine& engine, const CFormulaToken& call, int index, double& out) {
  return NumberArgument(engine, call, index, out);
}

// Written argument index when it gives a number whatever its operands give
// (CFormulaEngine::StartsNumber), its number then being all its value says;
// null otherwise.
inline const CFormulaTokenArray* NumberOnlyArgument(const CFormulaToken& call, int index) {
  const CFormulaTokenArray* expression = call.GetArgument(index);
  const CFormulaToken* first = expression != nullptr ? expression->GetAt(0) : nullptr;
  return first != nullptr && CFormulaEngine::StartsNumber(*first) ? expression : nullptr;
}

inline bool SetText(Value& result, const CString& text) {
  result.m_number = 0.0;
  result.SetText(text);
  result.m_isNumber = 0;
  return true;
}

// A hidden operand's number as the handle it stands for: a whole number,
// anything else failing the evaluation.
inline bool HandleOf(double number, int& handle) {
  if (!CrtTryDoubleToInt(number, &handle) || handle != number) return Fail();
  return true;
}

// The next hidden operand of the formula's own array when it is not the
// number token the compiler writes: evaluated, and anything but a number
// fails the evaluation.
[[gnu::noinline]] inline bool EvaluateHandle(Engine& engine, const CFormulaTokenArray& array, int& handle) {
  const CFormulaToken* token = array.GetAt(engine.GetTokenPosition());
  double number = 0.0;
  if (token != nullptr && CFormulaEngine::StartsNumber(*token)) {
    number = engine.EvaluateNextNumber(&array);
  } else {
    const Value value = engine.EvaluateNext(&array);
    if (!value.IsNumber()) return CFormulaEngine::IsEvaluationOk() && Fail();
    number = value.m_number;
  }
  if (!CFormulaEngine::IsEvaluationOk()) return false;
  return HandleOf(number, handle);
}

// The next hidden operand of the formula's own array: a whole number that
// is a handle. The compiler writes each as a number token, which is taken
// as it stands.
inline bool ReadHandle(Engine& engine, const CFormulaTokenArray& array, int& handle) {
  const int position = engine.GetTokenPosition();
  const CFormulaToken* token = array.GetAt(position);
  if (token == nullptr || token->m_kind != TokenNumber || !CFormulaEngine::IsEvaluationOk())
    return EvaluateHandle(engine, array, handle);
  engine.SetTokenPosition(position + 1);
  return HandleOf(token->m_number, handle);
}

// Hidden operands resolve only while what they stand for is alive: a null,
// stale or forged handle fails the evaluation instead of reaching memory.
inline bool ReadObject(Engine& engine, const CFormulaTokenArray& array, CMapObject*& object) {
  int handle = 0;
  if (!ReadHandle(engine, array, handle)) return false;
  object = CMapObject::FromHandle(handle);
  return object != nullptr || Fail();
}

inline bool ReadCell(Engine& engine, const CFormulaTokenArray& array, CCell*& cell) {
  int handle = 0;
  if (!ReadHandle(engine, array, handle)) return false;
  cell = CCell::FromHandle(handle);
  return cell != nullptr || Fail();
}

// Implementations in FormulaObjectFunctions.cpp and FormulaSetf.cpp, in the
// shape of BuiltinFunction.
#define TESSIVO_BUILTIN(name) \
  bool name(Engine& engine, Value& result, int& readPosition, const CFormulaToken& call, const CFormulaTokenArray& array)
TESSIVO_BUILTIN(WorldX);
TESSIVO_BUILTIN(WorldY);
TESSIVO_BUILTIN(LocalX);
TESSIVO_BUILTIN(LocalY);
TESSIVO_BUILTIN(EllipseAspect);
TESSIVO_BUILTIN(EllipseAngle);
TESSIVO_BUILTIN(TextWidth);
TESSIVO_BUILTIN(TextHeight);
TESSIVO_BUILTIN(Setf);
TESSIVO_BUILTIN(CenterX);
TESSIVO_BUILTIN(CenterY);
TESSIVO_BUILTIN(ValToTextMes);
TESSIVO_BUILTIN(AuthorName);
TESSIVO_BUILTIN(CompanyName);
TESSIVO_BUILTIN(Title);
TESSIVO_BUILTIN(FileName);
TESSIVO_BUILTIN(PageName);
TESSIVO_BUILTIN(PageNumber);
TESSIVO_BUILTIN(PagesCount);
TESSIVO_BUILTIN(FullFileName);
TESSIVO_BUILTIN(Scale);
TESSIVO_BUILTIN(PageWidth);
TESSIVO_BUILTIN(PageHeight);
TESSIVO_BUILTIN(Measure);
#undef TESSIVO_BUILTIN
// The frame conversions read as numbers.
#define TESSIVO_BUILTIN_NUMBER(name) \
  bool name(Engine& engine, double& result, int& readPosition, const CFormulaToken& call, const CFormulaTokenArray& array)
TESSIVO_BUILTIN_NUMBER(WorldX);
TESSIVO_BUILTIN_NUMBER(WorldY);
TESSIVO_BUILTIN_NUMBER(LocalX);
TESSIVO_BUILTIN_NUMBER(LocalY);
#undef TESSIVO_BUILTIN_NUMBER

}  // namespace formula_functions
