// Helpers for the formula engine tests: token dumps and one-call compile and evaluate.
#pragma once

#include <memory>
#include <string>

#include "core/CFormulaEngine.h"
#include "platform/base/CrtCompat.h"

struct TokenArrayDeleter {
  void operator()(CFormulaTokenArray* array) const { FreeFormulaTokenArray(array); }
};
using TokenArrayPtr = std::unique_ptr<CFormulaTokenArray, TokenArrayDeleter>;

// Prefix order written out: operators as their signs ("neg" for negate),
// numbers with %g, texts quoted, cells as "cell", calls as _name(args;...)
// followed by "h" per hidden operand.
inline std::string DumpTokens(const CFormulaTokenArray& tokens) {
  static const char* const arithmetic[] = {"+", "-", "*", "/", "neg"};
  static const char* const comparison[] = {">", ">=", "<", "<=", "=", "!="};
  std::string out;
  for (int i = 0; i < tokens.GetSize(); ++i) {
    const CFormulaToken& token = *tokens.GetAt(i);
    if (!out.empty()) out += ' ';
    switch (token.m_kind) {
      case TokenArithmetic: out += arithmetic[token.m_arithmetic]; break;
      case TokenComparison: out += comparison[token.m_comparison]; break;
      case TokenNumber: out += CrtFormat("%g", token.m_number); break;
      case TokenText: out += "\"" + token.GetText().Str() + "\""; break;
      case TokenCellNumber: out += "cell"; break;
      case TokenCellText: out += "textcell"; break;
      case TokenInteger: out += CrtFormat("int:%d", token.m_integer); break;
      case TokenFunction: {
        out += "_";
        out += GetFormulaFunctionTable()[token.m_function].name;
        out += "(";
        for (int a = 0; a < token.GetArgumentCount(); ++a) {
          if (a > 0) out += ";";
          out += DumpTokens(*token.GetArgument(a));
        }
        out += ")";
        break;
      }
      default: out += "?"; break;
    }
  }
  return out;
}

inline TokenArrayPtr CompileText(const char* text) {
  return TokenArrayPtr(GetFormulaEngine().Compile(CString(text), nullptr, nullptr));
}

struct FormulaRun {
  bool compiled = false;
  bool ok = false;  // the evaluation-ok flag after the evaluation
  CFormulaValue value;
};

// Compiles and evaluates as a top-level cell evaluation does, and leaves the
// evaluation-ok flag set again.
inline FormulaRun RunFormula(const char* text) {
  FormulaRun run;
  TokenArrayPtr tokens = CompileText(text);
  if (!tokens) return run;
  run.compiled = true;
  CFormulaEngine::SetEvaluationOk(true);
  run.value = GetFormulaEngine().Evaluate(tokens.get());
  run.ok = CFormulaEngine::IsEvaluationOk();
  CFormulaEngine::SetEvaluationOk(true);
  return run;
}
