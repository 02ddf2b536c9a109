// Tokens of compiled formulas and the arrays that own them.
#include "core/CFormulaToken.h"

// A map holds millions of tokens: a field added for one kind is paid by all.
static_assert(sizeof(CFormulaToken) <= 32, "a token holds one operand, its text and its arguments");

CFormulaTokenArray::~CFormulaTokenArray() = default;

CFormulaToken* CFormulaTokenArray::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  // The array hands out its tokens for changing, as it did when it held
  // pointers to them.
  return const_cast<CFormulaToken*>(&m_tokens[static_cast<std::size_t>(index)]);
}

int CFormulaTokenArray::Add(CFormulaToken&& token) {
  // Room for a usual formula at once, given back by Compact when the
  // formula is complete.
  if (m_tokens.capacity() == 0) m_tokens.reserve(8);
  m_tokens.push_back(std::move(token));
  return GetSize() - 1;
}

int CFormulaTokenArray::Add(CFormulaToken* token) {
  // The array owns the token from the call on, even when it cannot grow.
  std::unique_ptr<CFormulaToken> owned(token);
  return Add(std::move(*owned));
}

void CFormulaTokenArray::RemoveAll() { m_tokens.clear(); }

void CFormulaTokenArray::Reserve(int count) {
  if (count > 0) m_tokens.reserve(static_cast<std::size_t>(count));
}

void CFormulaTokenArray::Compact() {
  if (m_tokens.capacity() > m_tokens.size()) {
    std::vector<CFormulaToken> exact;
    exact.reserve(m_tokens.size());
    for (CFormulaToken& token : m_tokens) exact.push_back(std::move(token));
    m_tokens.swap(exact);
  }
  for (CFormulaToken& token : m_tokens)
    for (int i = 0; i < token.GetArgumentCount(); ++i)
      if (CFormulaTokenArray* argument = token.GetArgumentForCompacting(i)) argument->Compact();
}

void FreeFormulaTokenArray(CFormulaTokenArray* array) { delete array; }

CFormulaTokenText& CFormulaTokenText::operator=(const CString& text) {
  if (text.IsEmpty())
    m_text.reset();
  else
    m_text = std::make_unique<CString>(text);
  return *this;
}

CFormulaTokenText::operator const CString&() const {
  static const CString empty;
  return m_text != nullptr ? *m_text : empty;
}

CFormulaToken::~CFormulaToken() = default;

CFormulaToken CFormulaToken::MakeNumber(double number) {
  CFormulaToken token(TokenNumber);
  token.m_number = number;
  return token;
}

CFormulaToken CFormulaToken::MakeText(const CString& text) {
  CFormulaToken token(TokenText);
  token.m_text = text;
  return token;
}

CFormulaToken CFormulaToken::MakeCellNumber(CCell* cell) {
  CFormulaToken token(TokenCellNumber);
  token.m_cell = cell;
  return token;
}

CFormulaToken CFormulaToken::MakeCellText(CCell* cell) {
  CFormulaToken token(TokenCellText);
  token.m_cell = cell;
  return token;
}

CFormulaToken CFormulaToken::MakeInteger(int value) {
  CFormulaToken token(TokenInteger);
  token.m_integer = value;
  return token;
}

CFormulaToken CFormulaToken::MakeArithmetic(int op) {
  CFormulaToken token(TokenArithmetic);
  token.m_arithmetic = op;
  return token;
}

CFormulaToken CFormulaToken::MakeComparison(int op) {
  CFormulaToken token(TokenComparison);
  token.m_comparison = op;
  return token;
}

CFormulaToken CFormulaToken::MakeFunction(int functionNumber) {
  CFormulaToken token(TokenFunction);
  token.m_function = functionNumber;
  return token;
}

const CFormulaTokenArray* CFormulaToken::GetArgument(int index) const { return GetArgumentForCompacting(index); }

CFormulaTokenArray* CFormulaToken::GetArgumentForCompacting(int index) const {
  if (index < 0 || index >= GetArgumentCount()) return nullptr;
  return (*m_arguments)[static_cast<std::size_t>(index)].get();
}
