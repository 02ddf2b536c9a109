// The compiled form of a formula: tokens in prefix order and the arrays that own them.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/CString.h"

class CCell;
class CFormulaToken;

enum FormulaTokenKind : int {
  TokenComparison = 0,  // followed by the left and the right operand
  TokenArithmetic = 1,  // followed by the left and the right operand (one for negate)
  TokenCellNumber = 2,
  TokenCellText = 3,
  TokenInteger = 4,
  TokenFunction = 5,  // followed by its hidden operands; written arguments live in its own arrays
  TokenNumber = 6,
  TokenText = 7,
};

enum FormulaArithmeticOp : int {
  ArithmeticAdd = 0,
  ArithmeticSubtract = 1,
  ArithmeticMultiply = 2,
  ArithmeticDivide = 3,
  ArithmeticNegate = 4,
};

enum FormulaComparisonOp : int {
  ComparisonGreater = 0,       // ">"
  ComparisonGreaterEqual = 1,  // ">="
  ComparisonLess = 2,          // "<"
  ComparisonLessEqual = 3,     // "<="
  ComparisonEqual = 4,         // "="
  ComparisonNotEqual = 5,      // "!="
};

// A growable array of owned tokens. A whole formula, and each written
// argument of a function call, is one complete prefix expression.
class CFormulaTokenArray {
 public:
  CFormulaTokenArray() = default;
  CFormulaTokenArray(const CFormulaTokenArray&) = delete;
  CFormulaTokenArray& operator=(const CFormulaTokenArray&) = delete;
  ~CFormulaTokenArray();

  int GetSize() const { return static_cast<int>(m_tokens.size()); }
  bool IsEmpty() const { return m_tokens.empty(); }
  // nullptr outside 0..GetSize()-1, so a walk never reads past the end.
  CFormulaToken* GetAt(int index) const;
  // Takes ownership; returns the new token's index.
  int Add(CFormulaToken* token);
  void RemoveAll();

 private:
  std::vector<CFormulaToken*> m_tokens;
};

// Deletes every token of the array, then the array; null is accepted.
void FreeFormulaTokenArray(CFormulaTokenArray* array);

class CFormulaToken {
 public:
  explicit CFormulaToken(int kind) : m_kind(kind) {}
  CFormulaToken(const CFormulaToken&) = delete;
  CFormulaToken& operator=(const CFormulaToken&) = delete;
  ~CFormulaToken();

  static CFormulaToken* MakeNumber(double number);
  static CFormulaToken* MakeText(const CString& text);
  static CFormulaToken* MakeCellNumber(CCell* cell);
  static CFormulaToken* MakeCellText(CCell* cell);
  static CFormulaToken* MakeInteger(int value);
  static CFormulaToken* MakeArithmetic(int op);
  static CFormulaToken* MakeComparison(int op);
  static CFormulaToken* MakeFunction(int functionNumber);

  // Takes ownership of one written argument's expression.
  // Takes ownership at once, so the argument is freed even if growing the list fails.
  void AddArgument(CFormulaTokenArray* argument) {
    std::unique_ptr<CFormulaTokenArray, ArrayDeleter> owned(argument);
    m_arguments.push_back(std::move(owned));
  }
  int GetArgumentCount() const { return static_cast<int>(m_arguments.size()); }
  // nullptr outside the written arguments.
  const CFormulaTokenArray* GetArgument(int index) const;

  int m_kind;
  double m_number = 0.0;
  CString m_text;
  CCell* m_cell = nullptr;  // TokenCellNumber, TokenCellText
  int m_integer = 0;        // TokenInteger: an object handle (CMapObject::GetHandle)
  int m_function = 0;
  int m_arithmetic = 0;
  int m_comparison = 0;

 private:
  struct ArrayDeleter {
    void operator()(CFormulaTokenArray* array) const { FreeFormulaTokenArray(array); }
  };
  std::vector<std::unique_ptr<CFormulaTokenArray, ArrayDeleter>> m_arguments;
};
