// The compiled form of a formula: tokens in prefix order and the arrays that own them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/base/CString.h"

class CCell;
class CFormulaTokenArray;
class CPackedFormulaShape;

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
  // Room for count written arguments, for a call whose count is known
  // before its arguments are built.
  void ReserveArguments(int count);
  // Hands an unpacked call's argument arrays over to the caller, which then
  // owns them, and leaves the call none; a packed call and any other token
  // keep theirs. Running out of memory leaves the call as it was.
  void ReleaseArguments(std::vector<CFormulaTokenArray*>& into);
  int GetArgumentCount() const;
  // nullptr outside the written arguments. Read for every argument of every
  // call a recalculation makes, nearly all of them packed.
  inline const CFormulaTokenArray* GetArgument(int index) const;
  // The arguments, for packing them with the array.
  CFormulaTokenArray* GetArgumentForPacking(int index) const;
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
  // A text token's text and a call's arguments (see Extra) share this
  // word too: no kind has both an operand here and one of those.
  union {
    double m_number = 0.0;  // TokenNumber
    CCell* m_cell;          // TokenCellNumber, TokenCellText
  };

 private:
  struct ArrayDeleter {
    void operator()(CFormulaTokenArray* array) const { FreeFormulaTokenArray(array); }
  };
  using ArgumentList = std::vector<std::unique_ptr<CFormulaTokenArray, ArrayDeleter>>;
  // A packed call's arguments: their arrays, in the block of the formula
  // that holds the call.
  struct PackedArguments {
    std::size_t count;
    inline CFormulaTokenArray* At(std::size_t index);
  };
  friend class CFormulaTokenArray;
  friend class CPackedFormulaShape;
  // A packed call's extra pointer carries this mark in its lowest bit.
  static constexpr std::uintptr_t kPackedMark = 1;
  bool HasPackedArguments() const {
    return m_kind == TokenFunction && (reinterpret_cast<std::uintptr_t>(Extra()) & kPackedMark) != 0;
  }
  PackedArguments* Packed() const {
    return reinterpret_cast<PackedArguments*>(reinterpret_cast<std::uintptr_t>(Extra()) & ~kPackedMark);
  }
  ArgumentList* Arguments() const {
    return m_kind == TokenFunction && !HasPackedArguments() ? static_cast<ArgumentList*>(Extra()) : nullptr;
  }
  void FreeExtra();
  void CopyOperand(const CFormulaToken& other);
  // What few tokens have, by the token's kind, which never changes: a text
  // token's CString (null for the empty text), a call's argument list
  // (null while it has none, marked when packed). It is kept in the word of
  // the operand union, which those kinds leave unused: a map holds millions
  // of tokens, and a word of their own made them half as large again.
  static bool HasExtraKind(int kind) { return kind == TokenText || kind == TokenFunction; }
  void* Extra() const {
    void* extra = nullptr;
    if (HasExtraKind(m_kind)) std::memcpy(&extra, &m_number, sizeof extra);
    return extra;
  }
  void SetExtra(void* extra) {
    static_assert(sizeof(void*) <= sizeof(double), "a pointer fits the operand word");
    m_number = 0.0;
    std::memcpy(&m_number, &extra, sizeof extra);
  }
};
// A growable array of tokens, kept in one block: a map holds a few formulas
// for each of its many cells, and a block per token cost more in memory and
// in time than the tokens themselves. A whole formula, and each written
// argument of a function call, is one complete prefix expression. Adding a
// token may move the others: a token is found again by its index.
//
// A complete formula is packed (Packed): its tokens, its calls' arguments and
// theirs, down to the last, in the one block of the array itself, where
// building it took a block for each array, each argument list and each
// array's tokens. A packed array is read and its numbers changed in place,
// never grown.
class CFormulaTokenArray {
 public:
  CFormulaTokenArray() = default;
  CFormulaTokenArray(const CFormulaTokenArray&) = delete;
  CFormulaTokenArray& operator=(const CFormulaTokenArray&) = delete;
  ~CFormulaTokenArray();
  // A packed formula's block is one allocation of its own size, most of
  // them from the formulas' pool: an array is given back as its root says
  // it was made.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(CFormulaTokenArray* array, std::destroying_delete_t);
  // Only for a plain array whose construction failed: deleting an array
  // takes the form above.
  static void operator delete(void* block) { ::operator delete(block); }

  int GetSize() const { return static_cast<int>(m_Size); }
  // The tokens the array has room for before it grows; 0 when packed.
  int GetCapacity() const { return static_cast<int>(OwnedCapacity()); }
  bool IsEmpty() const { return m_Size == 0; }
  // nullptr outside 0..GetSize()-1, so a walk never reads past the end.
  // The array hands out its tokens for changing, as it did when it held
  // pointers to them.
  CFormulaToken* GetAt(int index) const {
    return static_cast<unsigned>(index) < m_Size ? Tokens() + index : nullptr;
  }
  // Returns the new token's index.
  int Add(CFormulaToken&& token);
  // Takes ownership of a token made on the heap; returns its index.
  int Add(CFormulaToken* token);
  void RemoveAll();
  // Room for exactly count tokens, for a formula whose size is known
  // before it is built; Add then keeps to it.
  void Reserve(int count);
  // The complete formula in one block, its texts taken from this array,
  // which the caller then frees. Running out of memory leaves this array
  // as it was.
  CFormulaTokenArray* Packed();
  // A packed formula of count tokens that have no arguments, moved from
  // tokens, in one allocation; for formulas made whole in code. Running
  // out of memory leaves the tokens as they were.
  static CFormulaTokenArray* PackedFrom(CFormulaToken* tokens, int count);
  // Whether the array lives in the block of a packed formula; for tests.
  bool IsPacked() const { return (m_Capacity & (kPackedRoot | kPackedArgument)) != 0; }

  // What an array's header takes in a packed block: its counts, without
  // the pointer to the tokens that only an array of its own needs. A map
  // holds hundreds of thousands of formulas, each led by one header.
  static constexpr std::size_t kPackedHeaderBytes = 8;

 private:
  friend class CPackedFormulaShape;
  // A packed formula's root says so in its capacity, with whether a token
  // of its block holds a text and, for a block from the formulas' pool,
  // the block's size in the pool's grains (0 for a block of its own).
  // Without a text its destructor leaves the tokens unread: closing a map
  // frees millions of formulas, and reading every token of each only to
  // find nothing to free cost more than giving the block back. The size
  // is what giving a pooled block back needs, which reading the tokens
  // for it would cost as much. The root's tokens follow its header.
  //
  // A written argument packed in the block says so too, with how far its
  // tokens lie past its header, in the block's words.
  static constexpr std::uint32_t kPackedRoot = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kPackedArgument = std::uint32_t{1} << 30;
  static constexpr std::uint32_t kRootHoldsTexts = std::uint32_t{1} << 29;
  static constexpr std::uint32_t kPooledGrains = kRootHoldsTexts - 1;
  static constexpr std::uint32_t kTokenWords = kPackedArgument - 1;
  static constexpr std::size_t kWordBytes = 8;
  std::uint32_t OwnedCapacity() const { return IsPacked() ? 0 : m_Capacity; }
  CFormulaToken* Tokens() const {
    auto* const self = reinterpret_cast<unsigned char*>(const_cast<CFormulaTokenArray*>(this));
    if ((m_Capacity & kPackedRoot) != 0) return reinterpret_cast<CFormulaToken*>(self + kPackedHeaderBytes);
    if ((m_Capacity & kPackedArgument) != 0)
      return reinterpret_cast<CFormulaToken*>(self + (m_Capacity & kTokenWords) * kWordBytes);
    return m_pOwned;
  }
  // Writes the counts of a header in a packed block, where no constructor
  // runs: an array's full size would reach past its header into what
  // follows it.
  static CFormulaTokenArray* PlaceHeader(void* at, std::uint32_t size, std::uint32_t capacity) {
    auto* header = static_cast<CFormulaTokenArray*>(at);
    header->m_Size = size;
    header->m_Capacity = capacity;
    return header;
  }
  // The capacity of an argument's header whose tokens lie bytes past it;
  // throws std::bad_alloc for a distance its capacity cannot hold.
  static std::uint32_t ArgumentCapacity(std::size_t bytes);
  // A packed block of bytes, from the pool when it serves blocks that
  // large, its root's capacity saying where it came from.
  static CFormulaTokenArray* NewPackedBlock(std::size_t bytes);
  // The root's capacity once its tokens are in: where the block came
  // from (as NewPackedBlock gave it) and whether a token holds a text.
  static std::uint32_t RootCapacity(std::uint32_t made, bool holdsTexts) {
    return made | (holdsTexts ? kRootHoldsTexts : 0);
  }
  void Grow(std::uint32_t capacity);
  // The bytes a packed copy of this array's tokens and arguments takes
  // after its own header.
  std::size_t PackedBytes() const;
  // Moves the tokens into this array, a header in a packed block, laying
  // them and their arguments out from next on; sets holdsTexts when any
  // of them brings a text along.
  void PackFrom(CFormulaTokenArray& built, unsigned char*& next, bool& holdsTexts);

  std::uint32_t m_Size = 0;
  std::uint32_t m_Capacity = 0;
  // The tokens of an array of its own, freed with it while OwnedCapacity()
  // is above zero. Never read, nor written, in a packed block.
  CFormulaToken* m_pOwned = nullptr;
};
// A formula's arrays nest in calls: a header each.
static_assert(sizeof(CFormulaTokenArray) == 16, "a token array is two counts and a pointer");

inline CFormulaTokenArray* CFormulaToken::PackedArguments::At(std::size_t index) {
  return reinterpret_cast<CFormulaTokenArray*>(reinterpret_cast<unsigned char*>(this + 1) +
                                               index * CFormulaTokenArray::kPackedHeaderBytes);
}

inline const CFormulaTokenArray* CFormulaToken::GetArgument(int index) const {
  if (HasPackedArguments()) {
    PackedArguments* packed = Packed();
    return static_cast<unsigned>(index) < packed->count ? packed->At(static_cast<std::size_t>(index)) : nullptr;
  }
  return GetArgumentForPacking(index);
}

// The block of a packed formula laid out before its tokens are known. A
// text compiled for many objects gives tokens of the same kinds in the same
// places each time: only the cells and handles its names reach differ. The
// shape keeps the block with every token the text alone decides, and a
// compile copies it and writes the others in place, where building the
// arrays and packing them cost several times as much. The block is laid out
// as Packed lays out the arrays it packs.
class CPackedFormulaShape {
 public:
  CPackedFormulaShape() = default;
  CPackedFormulaShape(const CPackedFormulaShape&) = delete;
  CPackedFormulaShape& operator=(const CPackedFormulaShape&) = delete;

  // The formula's own array is 0. Adds a copy of token, without its text
  // or arguments, at the end of array; returns the token's number.
  int AddToken(int array, const CFormulaToken& token);
  // A new array for the next written argument of the call token; returns
  // the array's number.
  int AddArgument(int call);
  // Lays the block out and gives where each token lies from the start of
  // the block, by its number; no token or array is added after it, and
  // what only laying it out needed is let go.
  void Lay(std::vector<std::uint32_t>& offsets);
  bool IsLaid() const { return m_Image != nullptr; }
  // The token count of each array, depth first by token, as the arrays of
  // a formula are made.
  std::vector<int> ArraySizes() const;
  // A new packed formula holding the laid tokens, texts empty: each token
  // is complete, so that freeing the block at any point frees what was
  // written into it since. Running out of memory throws and leaves nothing.
  CFormulaTokenArray* Make() const;
  static CFormulaToken& TokenAt(CFormulaTokenArray* block, std::uint32_t offset) {
    return *reinterpret_cast<CFormulaToken*>(reinterpret_cast<unsigned char*>(block) + offset);
  }

 private:
  struct Token {
    int kind;
    int integer;
    double number;
    std::vector<int> arguments;
    std::uint32_t offset = 0;
  };
  void LayArray(int array, std::uint32_t header, std::uint32_t& next);
  void SizesFrom(int array, std::vector<int>& sizes) const;

  std::vector<Token> m_Tokens;
  std::vector<std::vector<int>> m_Arrays{1};
  // The laid block, its pointers held as offsets from its start, and the
  // offsets of the words that hold them.
  std::unique_ptr<std::uint64_t[]> m_Image;
  std::size_t m_Bytes = 0;
  std::vector<std::uint32_t> m_Relocations;
  // Without a text token no copy can come to own anything, and its block is
  // given back unread, as a block packed without texts is.
  bool m_HasTextTokens = false;
};
