// Tokens of compiled formulas and the arrays that own them.
#include "core/CFormulaToken.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "core/CFormulaBlockPool.h"

// A map holds millions of tokens: a field added for one kind is paid by all.
static_assert(sizeof(CFormulaToken) <= 16, "a token holds its kind and one operand, its text or its arguments");

// Three kinds of array reach the loop: plain ones, packed roots that hold a text, and arguments
// inside a packed block. The block of a packed root is not given back here but by operator delete.
CFormulaTokenArray::~CFormulaTokenArray() {
  // Its tokens, and those of its calls' arguments, own nothing.
  if ((m_Capacity & kPackedRoot) != 0 && (m_Capacity & kRootHoldsTexts) == 0) return;
  RemoveAll();
  // For a packed array OwnedCapacity() is 0, which keeps m_pOwned unread: behind an 8-byte header
  // that place belongs to whatever the block holds next.
  if (OwnedCapacity() != 0) ::operator delete(m_pOwned);
}

// As a destroying delete it gets the array still alive and must run the destructor itself, which
// lets it look at the header first.
void CFormulaTokenArray::operator delete(CFormulaTokenArray* array, std::destroying_delete_t) {
  if (array == nullptr) return;
  // Read before the destructor ends the array's life; afterwards nothing else tells where the
  // block came from.
  const std::uint32_t capacity = array->m_Capacity;
  array->~CFormulaTokenArray();
  // Only a packed root keeps grains in these bits. In a plain array the same bits count the tokens
  // it has room for, so the root mark is tested first.
  const std::size_t grains = (capacity & kPackedRoot) != 0 ? capacity & kPooledGrains : 0;
  if (grains != 0)
    CFormulaBlockPool::Formulas().Free(array, grains * CFormulaBlockPool::kGrain);
  else
    ::operator delete(static_cast<void*>(array));
}

// The header comes back with no tokens and with the root mark already set, so Tokens() finds the
// place behind it at once. The caller fills in the tokens and the size.
CFormulaTokenArray* CFormulaTokenArray::NewPackedBlock(std::size_t bytes) {
  static_assert(CFormulaBlockPool::kLargestPooled / CFormulaBlockPool::kGrain <= kPooledGrains,
                "a pooled block's size fits its root's capacity");
  CFormulaBlockPool& pool = CFormulaBlockPool::Formulas();
  if (!pool.Serves(bytes)) return PlaceHeader(::operator new(bytes), 0, kPackedRoot);
  // Rounded up to whole grains, as Free is later given grains times kGrain. With a grain of 16
  // bytes, 40 bytes would be (40 + 15) / 16 = 3 grains.
  return PlaceHeader(
      pool.Allocate(bytes), 0,
      kPackedRoot | static_cast<std::uint32_t>((bytes + CFormulaBlockPool::kGrain - 1) / CFormulaBlockPool::kGrain));
}

// The distance is kept in 8-byte words to leave the top bits for marks: tokens 24 bytes past their
// header give 3. The assertions make each distance a whole number of words, so the division loses
// nothing.
std::uint32_t CFormulaTokenArray::ArgumentCapacity(std::size_t bytes) {
  static_assert(kPackedHeaderBytes % kWordBytes == 0 && sizeof(CFormulaToken) % kWordBytes == 0 &&
                    sizeof(CFormulaToken::PackedArguments) % kWordBytes == 0,
                "every part of a packed block is whole words");
  static_assert(offsetof(CFormulaTokenArray, m_pOwned) == kPackedHeaderBytes,
                "a packed header is the counts that come before the pointer");
  // A larger count would run into the mark bits and make the header read as another kind of array.
  if (bytes / kWordBytes > kTokenWords) throw std::bad_alloc();
  return kPackedArgument | static_cast<std::uint32_t>(bytes / kWordBytes);
}

// The new block is allocated before anything moves, and moving a token cannot throw, so a failed
// allocation leaves the array as it was. The capacity must be at least m_Size.
void CFormulaTokenArray::Grow(std::uint32_t capacity) {
  auto* grown = static_cast<CFormulaToken*>(::operator new(capacity * sizeof(CFormulaToken)));
  CFormulaToken* const tokens = Tokens();
  for (std::uint32_t i = 0; i < m_Size; ++i) {
    new (grown + i) CFormulaToken(std::move(tokens[i]));
    tokens[i].~CFormulaToken();
  }
  // The tokens in the old block are already destroyed, so only its memory is given back. An array
  // that never grew has none.
  if (OwnedCapacity() != 0) ::operator delete(m_pOwned);
  m_pOwned = grown;
  m_Capacity = capacity;
}

// For plain arrays only. Room goes 8, 16, 32 and so on, or doubles from what Reserve set: after
// Reserve(3) the fourth token makes room for 6.
int CFormulaTokenArray::Add(CFormulaToken&& token) {
  // Room for a usual formula at once; packing gives back what is left.
  if (m_Size == m_Capacity) Grow(m_Capacity == 0 ? std::max<std::uint32_t>(8, m_Size * 2) : m_Capacity * 2);
  new (m_pOwned + m_Size) CFormulaToken(std::move(token));
  ++m_Size;
  return GetSize() - 1;
}

// The token must not be null. Its content moves into the array and the emptied heap token is
// deleted on return, so the caller's pointer is dead afterwards.
int CFormulaTokenArray::Add(CFormulaToken* token) {
  // The array owns the token from the call on, even when it cannot grow.
  std::unique_ptr<CFormulaToken> owned(token);
  return Add(std::move(*owned));
}

// The capacity and the block stay, so a plain array can be filled again without allocating.
void CFormulaTokenArray::RemoveAll() {
  CFormulaToken* const tokens = Tokens();
  for (std::uint32_t i = 0; i < m_Size; ++i) tokens[i].~CFormulaToken();
  m_Size = 0;
}

void CFormulaTokenArray::Reserve(int count) {
  if (count > 0 && static_cast<std::uint32_t>(count) > OwnedCapacity()) Grow(static_cast<std::uint32_t>(count));
}

// Counts what PackFrom will lay out, and the two must agree byte for byte. On a 64-bit build, two
// tokens, one of them a call with a single one-token argument, take 2 * 16 + 8 + 8 + 16 = 64
// bytes.
std::size_t CFormulaTokenArray::PackedBytes() const {
  std::size_t bytes = m_Size * sizeof(CFormulaToken);
  const CFormulaToken* const tokens = Tokens();
  for (std::uint32_t i = 0; i < m_Size; ++i) {
    const CFormulaToken& token = tokens[i];
    // Most tokens are no calls: they are passed without asking.
    if (token.m_kind != TokenFunction) continue;
    const int arguments = token.GetArgumentCount();
    if (arguments == 0) continue;
    // The argument headers are counted here with their call, because PackedBytes of an argument
    // leaves its own header out.
    bytes += sizeof(CFormulaToken::PackedArguments) + static_cast<std::size_t>(arguments) * kPackedHeaderBytes;
    for (int n = 0; n < arguments; ++n) bytes += token.GetArgumentForPacking(n)->PackedBytes();
  }
  return bytes;
}

// Lays out this array's tokens in one row, then for each call the argument count, all its argument
// headers and the arguments themselves, depth first. On return next points past everything laid,
// which is where the following argument begins.
void CFormulaTokenArray::PackFrom(CFormulaTokenArray& built, unsigned char*& next, bool& holdsTexts) {
  // A root's tokens follow its header, where its capacity finds them.
  if ((m_Capacity & kPackedRoot) == 0)
    m_Capacity = ArgumentCapacity(static_cast<std::size_t>(next - reinterpret_cast<unsigned char*>(this)));
  CFormulaToken* const tokens = reinterpret_cast<CFormulaToken*>(next);
  m_Size = built.m_Size;
  // Room for the whole row is taken before any argument is laid, so the tokens stay adjacent and
  // can be indexed.
  next += m_Size * sizeof(CFormulaToken);
  CFormulaToken* const fromTokens = built.Tokens();
  for (std::uint32_t i = 0; i < m_Size; ++i) {
    CFormulaToken& from = fromTokens[i];
    auto* token = new (tokens + i) CFormulaToken(from.m_kind);
    // This copies an extra pointer as well, so for a moment both tokens hold it. The branches
    // below leave it with just one of them.
    token->CopyOperand(from);
    const int arguments = from.m_kind == TokenFunction ? from.GetArgumentCount() : 0;
    if (arguments == 0) {
      // A text moves over; a call without arguments has nothing.
      if (from.m_kind == TokenText) {
        if (from.Extra() != nullptr) holdsTexts = true;
        // The new token owns the text now; without this, freeing the built array would delete it a
        // second time.
        from.SetExtra(nullptr);
      } else if (from.m_kind == TokenFunction) {
        // A call given room by ReserveArguments may have a list that is still empty. That list
        // stays with the source, so the copied pointer has to go.
        token->SetExtra(nullptr);
      }
      continue;
    }
    auto* packed = reinterpret_cast<CFormulaToken::PackedArguments*>(next);
    packed->count = static_cast<std::size_t>(arguments);
    next += sizeof(CFormulaToken::PackedArguments) + static_cast<std::size_t>(arguments) * kPackedHeaderBytes;
    // The headers lie in raw memory, and PackFrom reads its own capacity to tell a root from an
    // argument, so each header is written before its PackFrom runs.
    for (int n = 0; n < arguments; ++n) PlaceHeader(packed->At(static_cast<std::size_t>(n)), 0, kPackedArgument);
    for (int n = 0; n < arguments; ++n)
      packed->At(static_cast<std::size_t>(n))->PackFrom(*from.GetArgumentForPacking(n), next, holdsTexts);
    // Replaces the copied list pointer. The source call keeps its list and the emptied arrays,
    // which are freed with the built array.
    token->SetExtra(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(packed) | CFormulaToken::kPackedMark));
  }
}

// Example on a 64-bit build, for a call with two one-token arguments: header at 0, call at 8,
// count at 24, argument headers at 32 and 40, their tokens at 48 and 64, 80 bytes in all. The
// headers then hold distances of 2 and 3 words.
CFormulaTokenArray* CFormulaTokenArray::Packed() {
  static_assert(sizeof(CFormulaToken::PackedArguments) % alignof(CFormulaTokenArray) == 0 &&
                    kPackedHeaderBytes % alignof(CFormulaToken) == 0 &&
                    sizeof(CFormulaToken) % alignof(CFormulaTokenArray) == 0,
                "every part of a packed block keeps the alignment of what follows it");
  // The only steps that can fail come first; the moves after them cannot.
  const std::size_t bytes = kPackedHeaderBytes + PackedBytes();
  // Called only for its exception: each distance within the block is smaller than the whole, so
  // once this passes the calls in PackFrom cannot throw.
  ArgumentCapacity(bytes);
  CFormulaTokenArray* packed = NewPackedBlock(bytes);
  unsigned char* next = reinterpret_cast<unsigned char*>(packed) + kPackedHeaderBytes;
  const std::uint32_t made = packed->m_Capacity;
  bool holdsTexts = false;
  packed->PackFrom(*this, next, holdsTexts);
  packed->m_Capacity = RootCapacity(made, holdsTexts);
  return packed;
}

// A negative count is taken as 0 and gives an empty packed formula.
CFormulaTokenArray* CFormulaTokenArray::PackedFrom(CFormulaToken* tokens, int count) {
  const auto size = static_cast<std::uint32_t>(std::max(count, 0));
  const std::size_t bytes = kPackedHeaderBytes + size * sizeof(CFormulaToken);
  CFormulaTokenArray* packed = NewPackedBlock(bytes);
  packed->m_Size = size;
  bool holdsTexts = false;
  CFormulaToken* const laid = packed->Tokens();
  for (std::uint32_t i = 0; i < size; ++i) {
    const CFormulaToken* token = new (laid + i) CFormulaToken(std::move(tokens[i]));
    // Extra() is null for kinds without one, so as long as no token has arguments, only a text
    // that is not empty sets this.
    if (token->Extra() != nullptr) holdsTexts = true;
  }
  packed->m_Capacity = RootCapacity(packed->m_Capacity, holdsTexts);
  return packed;
}

// Takes a plain array or a packed root, never an argument within a packed block, which has no
// allocation of its own to give back.
void FreeFormulaTokenArray(CFormulaTokenArray* array) { delete array; }

// The source keeps its kind but loses its extra: a text becomes empty and a call has no arguments.
// Other kinds keep their operand, as there is nothing to own.
CFormulaToken::CFormulaToken(CFormulaToken&& other) noexcept : m_kind(other.m_kind) {
  CopyOperand(other);
  if (HasExtraKind(other.m_kind)) other.SetExtra(nullptr);
}

CFormulaToken& CFormulaToken::operator=(CFormulaToken&& other) noexcept {
  if (&other == this) return *this;
  // Must come before the kind changes, since the kind decides how the extra is freed.
  FreeExtra();
  m_kind = other.m_kind;
  CopyOperand(other);
  if (HasExtraKind(other.m_kind)) other.SetExtra(nullptr);
  return *this;
}

CFormulaToken::~CFormulaToken() { FreeExtra(); }

// Copies an extra pointer without copying what it points to. The caller must clear one of the two
// tokens, or both would free it.
void CFormulaToken::CopyOperand(const CFormulaToken& other) {
  // Whichever member of each union the kind uses, as bytes.
  std::memcpy(static_cast<void*>(&m_integer), &other.m_integer, sizeof(m_integer));
  std::memcpy(static_cast<void*>(&m_number), &other.m_number, sizeof(m_number));
}

// A number or cell token leaves at the null check, because Extra() never reads its operand as a
// pointer; so its operand is not overwritten either.
void CFormulaToken::FreeExtra() {
  void* const extra = Extra();
  if (extra == nullptr) return;
  if (m_kind == TokenText) {
    delete static_cast<CString*>(extra);
  } else if (HasPackedArguments()) {
    // The arrays live in the formula's block, which goes with its root.
    PackedArguments* packed = Packed();
    // Only the destructors run, to free texts further down. Deleting the arrays would hand pieces
    // of the block to the allocator.
    for (std::size_t n = 0; n < packed->count; ++n) packed->At(n)->~CFormulaTokenArray();
  } else if (m_kind == TokenFunction) {
    delete static_cast<ArgumentList*>(extra);
  }
  SetExtra(nullptr);
}

int CFormulaToken::GetArgumentCount() const {
  if (m_kind != TokenFunction || Extra() == nullptr) return 0;
  if (HasPackedArguments()) return static_cast<int>(Packed()->count);
  return static_cast<int>(Arguments()->size());
}

// The shared empty string lives as long as the program, so a reference can be returned for every
// token. A reference to a real text lasts only until that text is freed.
const CString& CFormulaToken::GetText() const {
  static const CString empty;
  const void* const extra = Extra();
  return m_kind == TokenText && extra != nullptr ? *static_cast<const CString*>(extra) : empty;
}

void CFormulaToken::AddArgument(CFormulaTokenArray* argument) {
  std::unique_ptr<CFormulaTokenArray, ArrayDeleter> owned(argument);
  // A packed call is complete.
  if (m_kind != TokenFunction || HasPackedArguments()) return;
  if (Extra() == nullptr) SetExtra(new ArgumentList);
  static_cast<ArgumentList*>(Extra())->push_back(std::move(owned));
}

// May leave the call with an empty list, which GetArgumentCount still reports as 0.
void CFormulaToken::ReserveArguments(int count) {
  if (m_kind != TokenFunction || HasPackedArguments() || count <= 0) return;
  if (Extra() == nullptr) SetExtra(new ArgumentList);
  static_cast<ArgumentList*>(Extra())->reserve(static_cast<std::size_t>(count));
}

// A packed call gives nothing, because its arrays cannot be freed apart from their block.
void CFormulaToken::ReleaseArguments(std::vector<CFormulaTokenArray*>& into) {
  ArgumentList* const arguments = Arguments();
  if (arguments == nullptr) return;
  // Room is made before the first release, so no push_back can throw while an array has no owner.
  into.reserve(into.size() + arguments->size());
  for (auto& argument : *arguments) into.push_back(argument.release());
  arguments->clear();
}

CFormulaToken CFormulaToken::MakeNumber(double number) {
  CFormulaToken token(TokenNumber);
  token.m_number = number;
  return token;
}

// An empty text is kept as a null extra, which saves an allocation; GetText turns it back into an
// empty string.
CFormulaToken CFormulaToken::MakeText(const CString& text) {
  CFormulaToken token(TokenText);
  if (!text.IsEmpty()) token.SetExtra(new CString(text));
  return token;
}

// The cell is only pointed to: FreeExtra frees texts and arguments, so the cell stays its owner's.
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

// The operand word starts as 0.0, whose bytes read back as a null extra, so the call begins
// without arguments.
CFormulaToken CFormulaToken::MakeFunction(int functionNumber) {
  CFormulaToken token(TokenFunction);
  token.m_function = functionNumber;
  return token;
}

// Serves both forms of a call. A token that is no call has a count of 0, so every index gives
// nullptr.
CFormulaTokenArray* CFormulaToken::GetArgumentForPacking(int index) const {
  if (index < 0 || index >= GetArgumentCount()) return nullptr;
  if (HasPackedArguments()) return Packed()->At(static_cast<std::size_t>(index));
  return (*Arguments())[static_cast<std::size_t>(index)].get();
}

// Tokens are numbered in the order they are added, over all arrays together, while m_Arrays keeps
// each array's own order. For kinds with an extra only the kind and a function's number are taken,
// so the shape never shares a pointer with the token.
int CPackedFormulaShape::AddToken(int array, const CFormulaToken& token) {
  Token laid{token.m_kind, 0, 0.0, {}};
  if (!CFormulaToken::HasExtraKind(token.m_kind)) {
    std::memcpy(&laid.integer, &token.m_integer, sizeof laid.integer);
    std::memcpy(&laid.number, &token.m_number, sizeof laid.number);
  } else if (token.m_kind == TokenFunction) {
    laid.integer = token.m_function;
  }
  m_Tokens.push_back(std::move(laid));
  m_Arrays[static_cast<std::size_t>(array)].push_back(static_cast<int>(m_Tokens.size()) - 1);
  return static_cast<int>(m_Tokens.size()) - 1;
}

// The call is named by number, not by reference, because m_Tokens may move as it grows.
int CPackedFormulaShape::AddArgument(int call) {
  m_Arrays.emplace_back();
  const int array = static_cast<int>(m_Arrays.size()) - 1;
  m_Tokens[static_cast<std::size_t>(call)].arguments.push_back(array);
  return array;
}

// Here next must already stand where this array's tokens go, since the header's distance is taken
// from it. Only the root's header lies at 0, which is how it is told from an argument.
void CPackedFormulaShape::LayArray(int array, std::uint32_t header, std::uint32_t& next) {
  // The order of PackFrom: the array's tokens, then each call's argument
  // headers followed by those arguments, depth first.
  const std::vector<int>& tokens = m_Arrays[static_cast<std::size_t>(array)];
  auto* image = reinterpret_cast<unsigned char*>(m_Image.get());
  // The root's capacity is written when a block is made; an argument's
  // says where its tokens lie.
  CFormulaTokenArray::PlaceHeader(image + header, static_cast<std::uint32_t>(tokens.size()),
                                  header == 0 ? 0 : CFormulaTokenArray::ArgumentCapacity(next - header));
  const std::uint32_t first = next;
  next += static_cast<std::uint32_t>(tokens.size() * sizeof(CFormulaToken));
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& token = m_Tokens[static_cast<std::size_t>(tokens[i])];
    token.offset = first + static_cast<std::uint32_t>(i * sizeof(CFormulaToken));
    auto* made = ::new (image + token.offset) CFormulaToken(token.kind);
    if (!CFormulaToken::HasExtraKind(token.kind)) {
      std::memcpy(static_cast<void*>(&made->m_integer), &token.integer, sizeof token.integer);
      std::memcpy(static_cast<void*>(&made->m_number), &token.number, sizeof token.number);
      continue;
    }
    if (token.kind == TokenFunction) made->m_function = token.integer;
    if (token.arguments.empty()) continue;
    const std::uint32_t packed = next;
    auto* arguments = reinterpret_cast<CFormulaToken::PackedArguments*>(image + packed);
    arguments->count = token.arguments.size();
    next += static_cast<std::uint32_t>(sizeof(CFormulaToken::PackedArguments) +
                                       token.arguments.size() * CFormulaTokenArray::kPackedHeaderBytes);
    // Holds an offset from the block's start instead of an address. Offsets here are multiples of
    // 8, so the lowest bit is free for the mark: arguments at 24 are stored as 25.
    made->SetExtra(reinterpret_cast<void*>(static_cast<std::uintptr_t>(packed) | CFormulaToken::kPackedMark));
    // Notes where the word itself lies, so that Make can find it without walking the tokens. For a
    // call at 8 on a 64-bit build that is 8 + 8 = 16.
    m_Relocations.push_back(token.offset + static_cast<std::uint32_t>(reinterpret_cast<unsigned char*>(&made->m_number) -
                                                                      reinterpret_cast<unsigned char*>(made)));
    for (std::size_t n = 0; n < token.arguments.size(); ++n) {
      const auto at = static_cast<std::uint32_t>(reinterpret_cast<unsigned char*>(arguments->At(n)) - image);
      // No token is added during laying, so the reference to this token stays valid through the
      // recursion.
      LayArray(token.arguments[n], at, next);
    }
  }
}

void CPackedFormulaShape::Lay(std::vector<std::uint32_t>& offsets) {
  // The bytes first, as PackedBytes counts them.
  std::size_t bytes = CFormulaTokenArray::kPackedHeaderBytes + m_Tokens.size() * sizeof(CFormulaToken);
  for (const Token& token : m_Tokens) {
    if (!token.arguments.empty())
      bytes += sizeof(CFormulaToken::PackedArguments) +
               token.arguments.size() * CFormulaTokenArray::kPackedHeaderBytes;
  }
  static_assert(sizeof(CFormulaToken) % sizeof(std::uint64_t) == 0 &&
                    CFormulaTokenArray::kPackedHeaderBytes % sizeof(std::uint64_t) == 0 &&
                    sizeof(CFormulaToken::PackedArguments) % sizeof(std::uint64_t) == 0,
                "the image is kept in words");
  m_Image = std::make_unique<std::uint64_t[]>(bytes / sizeof(std::uint64_t));
  m_Bytes = bytes;
  // A Lay that failed may have left some behind. The tokens and arrays are still there after a
  // failure, so the shape can be laid again.
  m_Relocations.clear();
  // Laid whole or not at all: a shape half laid out is never copied.
  try {
    std::uint32_t next = CFormulaTokenArray::kPackedHeaderBytes;
    LayArray(0, 0, next);
    offsets.clear();
    offsets.reserve(m_Tokens.size());
    m_HasTextTokens = false;
    for (const Token& token : m_Tokens) {
      // Pushed in the order of the token numbers, so offsets[n] belongs to the token for which
      // AddToken returned n.
      offsets.push_back(token.offset);
      if (token.kind == TokenText) m_HasTextTokens = true;
    }
  } catch (...) {
    m_Image.reset();
    m_Bytes = 0;
    throw;
  }
  // A map keeps a plan for each of its few hundred texts: only the image stays.
  std::vector<Token>().swap(m_Tokens);
  std::vector<std::vector<int>>().swap(m_Arrays);
  m_Relocations.shrink_to_fit();
}

// To be called before Lay, which lets the arrays go. A formula of one call whose arguments have 1
// and 3 tokens gives 1, 1, 3.
std::vector<int> CPackedFormulaShape::ArraySizes() const {
  std::vector<int> sizes;
  SizesFrom(0, sizes);
  return sizes;
}

void CPackedFormulaShape::SizesFrom(int array, std::vector<int>& sizes) const {
  const std::vector<int>& tokens = m_Arrays[static_cast<std::size_t>(array)];
  sizes.push_back(static_cast<int>(tokens.size()));
  for (int token : tokens) {
    for (int argument : m_Tokens[static_cast<std::size_t>(token)].arguments) SizesFrom(argument, sizes);
  }
}

// The shape must be laid. Getting the block is the only step that can throw, and it comes before
// anything is written.
CFormulaTokenArray* CPackedFormulaShape::Make() const {
  CFormulaTokenArray* const made = CFormulaTokenArray::NewPackedBlock(m_Bytes);
  // Saved now because the copy below overwrites the header with the image's, whose capacity is 0.
  const std::uint32_t where = made->m_Capacity;
  auto* block = reinterpret_cast<unsigned char*>(made);
  std::memcpy(block, m_Image.get(), m_Bytes);
  const auto base = reinterpret_cast<std::uintptr_t>(block);
  for (const std::uint32_t at : m_Relocations) {
    std::uintptr_t word = 0;
    std::memcpy(&word, block + at, sizeof word);
    // Adding the block's address keeps the mark, as the block is aligned: a stored 25 becomes base
    // + 25, and Packed() clears the mark to reach base + 24.
    word += base;
    std::memcpy(block + at, &word, sizeof word);
  }
  // Goes by the kind of the tokens, not by their texts, which are still empty here: a text written
  // in later must be found when the block is freed.
  made->m_Capacity = CFormulaTokenArray::RootCapacity(where, m_HasTextTokens);
  return made;
}
