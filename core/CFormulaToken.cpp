// Tokens of compiled formulas and the arrays that own them.
#include "core/CFormulaToken.h"

#include <cstring>

// A map holds millions of tokens: a field added for one kind is paid by all.
static_assert(sizeof(CFormulaToken) <= 24, "a token holds its kind, one operand and its text or its arguments");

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

CFormulaToken::CFormulaToken(CFormulaToken&& other) noexcept
    : m_kind(other.m_kind), m_pExtra(other.m_pExtra) {
  CopyOperand(other);
  other.m_pExtra = nullptr;
}

CFormulaToken& CFormulaToken::operator=(CFormulaToken&& other) noexcept {
  if (&other == this) return *this;
  FreeExtra();
  m_kind = other.m_kind;
  CopyOperand(other);
  m_pExtra = other.m_pExtra;
  other.m_pExtra = nullptr;
  return *this;
}

CFormulaToken::~CFormulaToken() { FreeExtra(); }

void CFormulaToken::CopyOperand(const CFormulaToken& other) {
  // Whichever member of each union the kind uses, as bytes.
  std::memcpy(static_cast<void*>(&m_integer), &other.m_integer, sizeof(m_integer));
  std::memcpy(static_cast<void*>(&m_number), &other.m_number, sizeof(m_number));
}

void CFormulaToken::FreeExtra() {
  if (m_pExtra == nullptr) return;
  if (m_kind == TokenText)
    delete static_cast<CString*>(m_pExtra);
  else if (m_kind == TokenFunction)
    delete static_cast<ArgumentList*>(m_pExtra);
  m_pExtra = nullptr;
}

const CString& CFormulaToken::GetText() const {
  static const CString empty;
  return m_kind == TokenText && m_pExtra != nullptr ? *static_cast<const CString*>(m_pExtra) : empty;
}

void CFormulaToken::AddArgument(CFormulaTokenArray* argument) {
  std::unique_ptr<CFormulaTokenArray, ArrayDeleter> owned(argument);
  if (m_kind != TokenFunction) return;
  if (m_pExtra == nullptr) m_pExtra = new ArgumentList;
  static_cast<ArgumentList*>(m_pExtra)->push_back(std::move(owned));
}


CFormulaToken CFormulaToken::MakeNumber(double number) {
  CFormulaToken token(TokenNumber);
  token.m_number = number;
  return token;
}

CFormulaToken CFormulaToken::MakeText(const CString& text) {
  CFormulaToken token(TokenText);
  if (!text.IsEmpty()) token.m_pExtra = new CString(text);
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
  return (*Arguments())[static_cast<std::size_t>(index)].get();
}
