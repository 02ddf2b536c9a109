// Tokens of compiled formulas and the arrays that own them.
#include "core/CFormulaToken.h"

CFormulaTokenArray::~CFormulaTokenArray() { RemoveAll(); }

CFormulaToken* CFormulaTokenArray::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return m_tokens[static_cast<std::size_t>(index)];
}

int CFormulaTokenArray::Add(CFormulaToken* token) {
  // The array owns the token from the call on, even when it cannot grow.
  try {
    m_tokens.push_back(token);
  } catch (...) {
    delete token;
    throw;
  }
  return GetSize() - 1;
}

void CFormulaTokenArray::RemoveAll() {
  for (CFormulaToken* token : m_tokens) delete token;
  m_tokens.clear();
}

void FreeFormulaTokenArray(CFormulaTokenArray* array) { delete array; }

CFormulaToken::~CFormulaToken() = default;

CFormulaToken* CFormulaToken::MakeNumber(double number) {
  auto* token = new CFormulaToken(TokenNumber);
  token->m_number = number;
  return token;
}

CFormulaToken* CFormulaToken::MakeText(const CString& text) {
  auto* token = new CFormulaToken(TokenText);
  token->m_text = text;
  return token;
}

CFormulaToken* CFormulaToken::MakeCellNumber(CCell* cell) {
  auto* token = new CFormulaToken(TokenCellNumber);
  token->m_cell = cell;
  return token;
}

CFormulaToken* CFormulaToken::MakeCellText(CCell* cell) {
  auto* token = new CFormulaToken(TokenCellText);
  token->m_cell = cell;
  return token;
}

CFormulaToken* CFormulaToken::MakeInteger(int value) {
  auto* token = new CFormulaToken(TokenInteger);
  token->m_integer = value;
  return token;
}

CFormulaToken* CFormulaToken::MakeArithmetic(int op) {
  auto* token = new CFormulaToken(TokenArithmetic);
  token->m_arithmetic = op;
  return token;
}

CFormulaToken* CFormulaToken::MakeComparison(int op) {
  auto* token = new CFormulaToken(TokenComparison);
  token->m_comparison = op;
  return token;
}

CFormulaToken* CFormulaToken::MakeFunction(int functionNumber) {
  auto* token = new CFormulaToken(TokenFunction);
  token->m_function = functionNumber;
  return token;
}

const CFormulaTokenArray* CFormulaToken::GetArgument(int index) const {
  if (index < 0 || index >= GetArgumentCount()) return nullptr;
  return m_arguments[static_cast<std::size_t>(index)].get();
}
