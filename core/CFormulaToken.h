// The compiled form of a formula: tokens in prefix order and the arrays that own them.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/CString.h"

class CCell;
class CFormulaTokenArray;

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

// Deletes every token of the array, then the array; null is accepted.
void FreeFormulaTokenArray(CFormulaTokenArray* array);

class CFormulaToken {
 public:
  explicit CFormulaToken(int kind) : m_kind(kind) {}
  CFormulaToken(const CFormulaToken&) = delete;
  CFormulaToken& operator=(const CFormulaToken&) = delete;
  CFormulaToken(CFormulaToken&& other) noexcept;
  CFormulaToken& operator=(CFormulaToken&& other) noexcept;
  ~CFormulaToken();

  static CFormulaToken MakeNumber(double number);
  static CFormulaToken MakeText(const CString& text);
  static CFormulaToken MakeCellNumber(CCell* cell);
  static CFormulaToken MakeCellText(CCell* cell);
  static CFormulaToken MakeInteger(int value);
  static CFormulaToken MakeArithmetic(int op);
  static CFormulaToken MakeComparison(int op);
  static CFormulaToken MakeFunction(int functionNumber);

  // Takes ownership of one written argument's expression, at once, so the
  // argument is freed even if growing the list fails. Only calls take
  // arguments: any other token frees it.
  void AddArgument(CFormulaTokenArray* argument);
  int GetArgumentCount() const { return Arguments() != nullptr ? static_cast<int>(Arguments()->size()) : 0; }
  // nullptr outside the written arguments.
  const CFormulaTokenArray* GetArgument(int index) const;
  // The arguments, for compacting them with the array.
  CFormulaTokenArray* GetArgumentForCompacting(int index) const;
  // A text token's text; empty for the other kinds.
  const CString& GetText() const;

  // A token holds the one operand its kind has: a map compiles several
  // formulas for each of its many topics, and a field for every kind made
  // the tokens most of a map's formula memory. Read only the field of the
  // token's kind.
  int m_kind;
  union {
    int m_integer = 0;  // TokenInteger: an object handle (CMapObject::GetHandle)
    int m_function;     // TokenFunction
    int m_arithmetic;   // TokenArithmetic
    int m_comparison;   // TokenComparison
  };
  union {
    double m_number = 0.0;  // TokenNumber
    CCell* m_cell;          // TokenCellNumber, TokenCellText
  };

 private:
  struct ArrayDeleter {
    void operator()(CFormulaTokenArray* array) const { FreeFormulaTokenArray(array); }
  };
  using ArgumentList = std::vector<std::unique_ptr<CFormulaTokenArray, ArrayDeleter>>;
  ArgumentList* Arguments() const { return m_kind == TokenFunction ? static_cast<ArgumentList*>(m_pExtra) : nullptr; }
  void FreeExtra();
  void CopyOperand(const CFormulaToken& other);
  // What few tokens have, by the token's kind, which never changes: a text
  // token's CString (null for the empty text), a call's argument list
  // (null while it has none); null for every other kind.
  void* m_pExtra = nullptr;
};
// A growable array of tokens, kept in one block: a map holds a few formulas
// for each of its many cells, and a block per token cost more in memory and
// in time than the tokens themselves. A whole formula, and each written
// argument of a function call, is one complete prefix expression. Adding a
// token may move the others: a token is found again by its index.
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
  // Returns the new token's index.
  int Add(CFormulaToken&& token);
  // Takes ownership of a token made on the heap; returns its index.
  int Add(CFormulaToken* token);
  void RemoveAll();
  // Room for exactly count tokens, for a formula whose size is known
  // before it is built; Add then keeps to it.
  void Reserve(int count);
  // Gives back the room kept for tokens that never came, here and in the
  // arguments of its calls, once the formula is complete.
  void Compact();

 private:
  std::vector<CFormulaToken> m_tokens;
};
