// Ordered list of untyped pointers kept in a chain of blocks, with one cursor.
#include "storage/CBlockList.h"

#include <algorithm>

namespace {

// Lowers value to the multiple of step the original sizing rule gives:
// by step minus the remainder (100 with step 30 becomes 80).
std::uint16_t LowerToStep(std::uint16_t value, std::uint16_t step) {
  // Both calls in the constructor pass a value above step, so the subtraction cannot wrap below
  // zero: value 5 with step 4 has rest 1 and gives 5 - 3 = 2.
  const std::uint16_t rest = value % step;
  return rest ? static_cast<std::uint16_t>(value - (step - rest)) : value;
}

}  // namespace

// The order of the clamps matters: the growth step is bounded by the block size, and the initial
// size by both results. Arguments (100, 50, 30) lower the block size to 80, keep the step at 30
// and lower the initial size to 40 (rest 20, so 50 - 10).
CBlockList::CBlockList(std::uint16_t blockSize, std::uint16_t initialSize, std::uint16_t growthStep) {
  if (blockSize < 4) blockSize = 4;
  if (blockSize >= MAX_BLOCK_SIZE) blockSize = MAX_BLOCK_SIZE;
  if (growthStep >= blockSize) {
    growthStep = blockSize;
  } else {
    if (growthStep < 2) growthStep = 2;
    blockSize = LowerToStep(blockSize, growthStep);
  }
  if (initialSize <= growthStep)
    initialSize = growthStep;
  else if (initialSize >= blockSize)
    initialSize = blockSize;
  else
    initialSize = LowerToStep(initialSize, growthStep);
  m_blockSize = blockSize;
  m_initialSize = initialSize;
  m_growthStep = growthStep;
}

// Keeps the default sizing from the class and fills the list with count null elements; a count of
// 0 allocates no block at all.
CBlockList::CBlockList(std::uint32_t count) {
  BuildNullBlocks(count);
}

CBlockList::CBlockList(const CBlockList& other) {
  CopyFrom(other);
}

CBlockList& CBlockList::operator=(const CBlockList& other) {
  // Without this test a self-assignment would free the blocks it is about to copy.
  if (this != &other) {
    FreeAllBlocks();
    CopyFrom(other);
  }
  return *this;
}

CBlockList::~CBlockList() {
  FreeAllBlocks();
}

// Compares elements in order and ignores block shapes, sizing fields and cursors, so lists split
// differently can still be equal.
bool CBlockList::operator==(const CBlockList& other) const {
  if (m_count != other.m_count) return false;
  const CBlock* a = m_first;
  const CBlock* b = other.m_first;
  std::uint16_t ia = 0, ib = 0;
  // Equal counts guarantee that both chains still hold an unread element on each pass, so the
  // inner loops, which step over used-up blocks, cannot run off the end.
  for (std::uint32_t n = 0; n < m_count; ++n) {
    while (ia >= a->used) a = a->next, ia = 0;
    while (ib >= b->used) b = b->next, ib = 0;
    if (a->slots[ia++] != b->slots[ib++]) return false;
  }
  return true;
}

// The trailing parentheses zero the slots, which BuildNullBlocks and SetSize rely on for their
// null elements. Capacity 0 still gets one slot, so slots is never null.
CBlockList::CBlock* CBlockList::NewBlock(std::uint16_t capacity) {
  auto* block = new CBlock;
  block->capacity = capacity;
  block->slots = new void*[capacity ? capacity : 1]();
  return block;
}

void CBlockList::FreeBlock(CBlock* block) {
  delete[] block->slots;
  delete block;
}

// Leaves used alone, so a caller that shrinks a block must lower used first; otherwise used would
// exceed the new capacity.
void CBlockList::Reallocate(CBlock* block, std::uint16_t capacity) {
  void** slots = new void*[capacity ? capacity : 1]();
  std::copy(block->slots, block->slots + std::min(block->used, capacity), slots);
  delete[] block->slots;
  block->slots = slots;
  block->capacity = capacity;
}

// Keeps the three sizing fields, so the list can be filled again afterwards with the same block
// layout rules.
void CBlockList::FreeAllBlocks() {
  for (CBlock* block = m_first; block;) {
    CBlock* next = block->next;
    FreeBlock(block);
    block = next;
  }
  m_first = m_last = m_cursorBlock = nullptr;
  m_cursorIndex = 0;
  m_count = 0;
}

// Overwrites the chain pointers without freeing anything, so an existing chain must be released
// first, as operator= does. The copy keeps the block boundaries and capacities of the source.
void CBlockList::CopyFrom(const CBlockList& other) {
  m_count = other.m_count;
  m_cursorIndex = other.m_cursorIndex;
  m_blockSize = other.m_blockSize;
  m_initialSize = other.m_initialSize;
  m_growthStep = other.m_growthStep;
  m_first = m_last = m_cursorBlock = nullptr;
  for (const CBlock* src = other.m_first; src; src = src->next) {
    CBlock* copy = NewBlock(src->capacity);
    copy->used = src->used;
    std::copy(src->slots, src->slots + src->used, copy->slots);
    copy->prev = m_last;
    if (m_last)
      m_last->next = copy;
    else
      m_first = copy;
    m_last = copy;
    // The cursor index was copied above, but the block pointer has to be translated to the
    // matching block of this list.
    if (src == other.m_cursorBlock) m_cursorBlock = copy;
  }
}

// Expects a list without blocks, since it appends to m_last yet sets m_count to count alone. With
// the default block size, 20000 elements become blocks of 16368 and 3632, each exactly full.
void CBlockList::BuildNullBlocks(std::uint32_t count) {
  std::uint32_t left = count;
  while (left > 0) {
    const auto size = static_cast<std::uint16_t>(std::min<std::uint32_t>(left, m_blockSize));
    CBlock* block = NewBlock(size);
    block->used = size;
    block->prev = m_last;
    if (m_last)
      m_last->next = block;
    else
      m_first = block;
    m_last = block;
    left -= size;
  }
  m_cursorBlock = m_first;
  m_cursorIndex = 0;
  m_count = count;
}

// Walks from the front, taking each block's used count off pos: with blocks of 3 and 5 elements,
// position 4 becomes slot 1 of the second. On failure block and slot are left untouched.
bool CBlockList::Locate(std::uint32_t pos, CBlock*& block, std::uint16_t& slot) const {
  if (pos >= m_count) return false;
  for (CBlock* b = m_first; b; b = b->next) {
    if (pos < b->used) {
      block = b;
      slot = static_cast<std::uint16_t>(pos);
      return true;
    }
    pos -= b->used;
  }
  return false;
}

void CBlockList::Insert(void* p, std::uint32_t pos) {
  CBlock* block = nullptr;
  std::uint16_t slot = 0;
  // A position at or past the end appends to the last block. If there is no block yet, the null
  // pointer tells InsertAt to create the first one.
  if (!Locate(pos, block, slot)) {
    block = m_last;
    slot = block ? block->used : 0;
  }
  InsertAt(p, block, slot);
}

// The new element goes in front of the cursor's element, and the cursor stays on the old one. An
// empty list goes through Insert because its cursor block may be null.
void CBlockList::InsertAtCursor(void* p) {
  if (m_count == 0)
    Insert(p, 0);
  else
    InsertAt(p, m_cursorBlock, m_cursorIndex);
}

// Uses the first occurrence of existing; if there is none, nothing is inserted and the caller is
// not told.
void CBlockList::InsertBefore(void* p, void* existing) {
  const std::uint32_t pos = GetPos(existing);
  if (pos != NPOS) Insert(p, pos);
}

// Needs slot <= block->used. Apart from the first element of an empty list, an insertion leaves
// the cursor on the element it was on, whichever path is taken.
void CBlockList::InsertAt(void* p, CBlock* block, std::uint16_t slot) {
  if (!block) {
    block = NewBlock(m_initialSize);
    m_first = m_last = m_cursorBlock = block;
    m_cursorIndex = 0;
  }
  const bool wasEmpty = m_count == 0;
  if (block->used < m_blockSize) {
    // A full array below the block size limit grows by one step, and the copy leaves the gap open:
    // capacity 4, step 2 and slot 1 move old slots 1-3 to 2-4 in an array of 6.
    if (block->used == block->capacity) {
      void** slots = new void*[block->capacity + m_growthStep]();
      std::copy(block->slots, block->slots + slot, slots);
      std::copy(block->slots + slot, block->slots + block->used, slots + slot + 1);
      delete[] block->slots;
      block->slots = slots;
      block->capacity = static_cast<std::uint16_t>(block->capacity + m_growthStep);
    } else {
      // The ranges overlap and move up, so copying must run from the back or it would overwrite
      // elements not yet moved.
      std::copy_backward(block->slots + slot, block->slots + block->used, block->slots + block->used + 1);
    }
    block->slots[slot] = p;
    ++block->used;
    // An emptied list keeps its last block; its cursor must land on the new element.
    if (wasEmpty) {
      m_cursorBlock = block;
      m_cursorIndex = 0;
    } else if (block == m_cursorBlock && m_cursorIndex >= slot) {
      ++m_cursorIndex;
    }
  } else {
    // SplitInsert relinks the chain and corrects the cursor itself, but leaves the element count
    // to the line below.
    SplitInsert(p, block, slot);
  }
  ++m_count;
}

// Makes room around a full block of n elements. At either edge, p gets a new block of its own and
// the full one stays as it is. Elsewhere the half that receives p moves to the new block: with n =
// 10 and i = 7, the new block gets old slots 5, 6, then p, then 7-9, and the old block keeps 5
// elements.
void CBlockList::SplitInsert(void* p, CBlock* block, std::uint16_t i) {
  const std::uint16_t n = block->used;
  const std::uint16_t h = n / 2;
  std::uint16_t capacity = m_growthStep;
  if (i != 0 && i != n) {
    const std::uint16_t c = (n + 1) / 2;
    // Rounds to a multiple of the step strictly above the larger half, leaving room for p: n = 10
    // and step 4 give c = 5 and capacity 8, enough for halves of 5 and 6.
    if (c >= m_growthStep) capacity = static_cast<std::uint16_t>((c / m_growthStep + 1) * m_growthStep);
  }
  CBlock* fresh = NewBlock(capacity);
  const bool cursorHere = m_cursorBlock == block;
  const std::uint16_t k = m_cursorIndex;
  bool gaveAway = false;

  if (i > h) {
    fresh->prev = block;
    fresh->next = block->next;
    if (block->next)
      block->next->prev = fresh;
    else
      m_last = fresh;
    block->next = fresh;
    if (i == n) {
      fresh->slots[0] = p;
      fresh->used = 1;
    } else {
      void** out = fresh->slots;
      out = std::copy(block->slots + h, block->slots + i, out);
      *out++ = p;
      std::copy(block->slots + i, block->slots + n, out);
      fresh->used = static_cast<std::uint16_t>(n - h + 1);
      block->used = h;
      gaveAway = true;
      if (cursorHere && k >= h) {
        m_cursorBlock = fresh;
        // Subtracts the h elements left behind and adds one if p landed at or before the cursor's
        // element: with h = 5 and i = 7, old slot 8 becomes slot 4.
        m_cursorIndex = static_cast<std::uint16_t>(k - h + (k >= i ? 1 : 0));
      }
    }
  } else {
    fresh->next = block;
    fresh->prev = block->prev;
    if (block->prev)
      block->prev->next = fresh;
    else
      m_first = fresh;
    block->prev = fresh;
    if (i == 0) {
      fresh->slots[0] = p;
      fresh->used = 1;
    } else {
      void** out = fresh->slots;
      out = std::copy(block->slots, block->slots + i, out);
      *out++ = p;
      std::copy(block->slots + i, block->slots + h, out);
      fresh->used = static_cast<std::uint16_t>(h + 1);
      // The lower half must already be in the new block, because this slides the upper half down
      // over it. Copying forward is right for a move to lower slots.
      std::copy(block->slots + h, block->slots + n, block->slots);
      block->used = static_cast<std::uint16_t>(n - h);
      gaveAway = true;
      if (cursorHere) {
        if (k < h) {
          m_cursorBlock = fresh;
          m_cursorIndex = static_cast<std::uint16_t>(k + (k >= i ? 1 : 0));
        } else {
          m_cursorIndex = static_cast<std::uint16_t>(k - h);
        }
      }
    }
  }
  // Gives both halves the same capacity. An edge insertion is left out because its old block still
  // holds all n elements and they might not fit.
  if (gaveAway && block->capacity != fresh->capacity) Reallocate(block, fresh->capacity);
}

// Needs i < block->used. Unlinks or compacts as required and returns the stored pointer, which is
// read first because the array may be freed on the way.
void* CBlockList::RemoveAt(CBlock* block, std::uint16_t i) {
  void* taken = block->slots[i];
  if (m_count == 1) {
    // The last element leaves its block in place with used 0, so an empty list can still have a
    // block. In a list with elements, no block is empty.
    block->used = 0;
    m_cursorBlock = block;
    m_cursorIndex = 0;
  } else if (block->used == 1) {
    if (block->prev)
      block->prev->next = block->next;
    else
      m_first = block->next;
    if (block->next)
      block->next->prev = block->prev;
    else
      m_last = block->prev;
    if (block == m_cursorBlock) {
      // The cursor goes to the element after the removed one, or to the one before it at the end
      // of the list. The unlinked block still has its own links, so it is freed only afterwards.
      if (block->next) {
        m_cursorBlock = block->next;
        m_cursorIndex = 0;
      } else {
        m_cursorBlock = block->prev;
        m_cursorIndex = static_cast<std::uint16_t>(block->prev->used - 1);
      }
    }
    FreeBlock(block);
  } else {
    --block->used;
    // Shrinks by one step once that still leaves 4 free slots: capacity 20 with step 8 drops to 12
    // when used reaches 8. The signed arithmetic matters, since the right side can be negative for
    // small blocks.
    if (static_cast<int>(block->used) == static_cast<int>(block->capacity) - m_growthStep - 4) {
      void** slots = new void*[block->capacity - m_growthStep]();
      std::copy(block->slots, block->slots + i, slots);
      std::copy(block->slots + i + 1, block->slots + block->used + 1, slots + i);
      delete[] block->slots;
      block->slots = slots;
      block->capacity = static_cast<std::uint16_t>(block->capacity - m_growthStep);
    } else {
      std::copy(block->slots + i + 1, block->slots + block->used + 1, block->slots + i);
    }
    if (block == m_cursorBlock) {
      // Removing an earlier slot pulls the index back with its element. Removing the cursor's own
      // element leaves the cursor on its successor, or on its predecessor if it was the block's
      // last slot, even when another block follows.
      if (i < m_cursorIndex || (i == m_cursorIndex && i == block->used)) --m_cursorIndex;
    }
  }
  --m_count;
  return taken;
}

// Null means either a position out of range or a stored null pointer; compare with Count() to tell
// them apart.
void* CBlockList::Remove(std::uint32_t pos) {
  CBlock* block = nullptr;
  std::uint16_t slot = 0;
  return Locate(pos, block, slot) ? RemoveAt(block, slot) : nullptr;
}

void* CBlockList::RemoveAtCursor() {
  return m_count ? RemoveAt(m_cursorBlock, m_cursorIndex) : nullptr;
}

void* CBlockList::Replace(void* p, std::uint32_t pos) {
  void** slot = GetObjectSlot(pos);
  if (!slot) return nullptr;
  void* old = *slot;
  *slot = p;
  return old;
}

void* CBlockList::ReplaceAtCursor(void* p) {
  if (!m_count) return nullptr;
  void* old = m_cursorBlock->slots[m_cursorIndex];
  m_cursorBlock->slots[m_cursorIndex] = p;
  return old;
}

void CBlockList::Clear() {
  FreeAllBlocks();
}

// Growing appends null elements and shrinking cuts from the end. The cursor keeps its element
// unless that element is cut off.
void CBlockList::SetSize(std::uint32_t count) {
  if (count == 0) {
    Clear();
    return;
  }
  if (count == m_count) return;
  if (count < m_count) {
    // Must be read before any block is freed, because GetCursorPos walks the chain to the cursor's
    // block.
    const std::uint32_t cursorPos = GetCursorPos();
    CBlock* block = nullptr;
    std::uint16_t slot = 0;
    // Cannot fail, since 0 < count < m_count, so block is used below without a test.
    Locate(count - 1, block, slot);
    for (CBlock* b = block->next; b;) {
      CBlock* next = b->next;
      FreeBlock(b);
      b = next;
    }
    block->next = nullptr;
    m_last = block;
    // used is trimmed first because Reallocate copies that many elements; the block ends up with
    // no spare slots.
    block->used = static_cast<std::uint16_t>(slot + 1);
    Reallocate(block, block->used);
    m_count = count;
    if (cursorPos >= count) {
      m_cursorBlock = block;
      m_cursorIndex = slot;
    }
    return;
  }
  if (!m_first) {
    BuildNullBlocks(count);
    return;
  }
  // Fills the last block up to the block size before adding new ones: with block size 8, 5 used
  // and 12 extra, 3 go into the last block and new blocks of 8 and 1 follow.
  std::uint32_t extra = count - m_count;
  CBlock* last = m_last;
  const std::uint32_t room = m_blockSize > last->used ? m_blockSize - last->used : 0;
  const auto fill = static_cast<std::uint16_t>(std::min(extra, room));
  if (fill) {
    const auto used = static_cast<std::uint16_t>(last->used + fill);
    Reallocate(last, std::max(last->capacity, used));
    std::fill(last->slots + last->used, last->slots + used, nullptr);
    last->used = used;
    extra -= fill;
  }
  const bool wasEmpty = m_count == 0;
  while (extra > 0) {
    const auto size = static_cast<std::uint16_t>(std::min<std::uint32_t>(extra, m_blockSize));
    CBlock* block = NewBlock(size);
    block->used = size;
    block->prev = m_last;
    m_last->next = block;
    m_last = block;
    extra -= size;
  }
  if (wasEmpty) {
    m_cursorBlock = m_first;
    m_cursorIndex = 0;
  }
  m_count = count;
}

void* CBlockList::GetObject(std::uint32_t pos) const {
  void** slot = GetObjectSlot(pos);
  return slot ? *slot : nullptr;
}

// The address points into a block's array, so use it before the next insertion, removal or resize,
// any of which can move elements or free the array.
void** CBlockList::GetObjectSlot(std::uint32_t pos) const {
  CBlock* block = nullptr;
  std::uint16_t slot = 0;
  return Locate(pos, block, slot) ? &block->slots[slot] : nullptr;
}

void* CBlockList::GetCursorObject() const {
  return m_count ? m_cursorBlock->slots[m_cursorIndex] : nullptr;
}

std::uint32_t CBlockList::GetCursorPos() const {
  if (!m_count) return NPOS;
  std::uint32_t pos = m_cursorIndex;
  for (const CBlock* b = m_first; b && b != m_cursorBlock; b = b->next) pos += b->used;
  return pos;
}

// Returns the first match from the front. Null can be searched for like any other pointer value.
std::uint32_t CBlockList::GetPos(const void* p) const {
  std::uint32_t pos = 0;
  for (const CBlock* b = m_first; b; b = b->next) {
    for (std::uint16_t i = 0; i < b->used; ++i, ++pos)
      if (b->slots[i] == p) return pos;
  }
  return NPOS;
}

// The search includes start itself and runs towards the end for any nonzero forward, else towards
// the front. A start outside the list gives NPOS.
std::uint32_t CBlockList::GetPos(const void* p, std::uint32_t start, int forward) const {
  CBlock* block = nullptr;
  std::uint16_t slot = 0;
  if (!Locate(start, block, slot)) return NPOS;
  std::uint32_t pos = start;
  if (forward) {
    for (; block; block = block->next, slot = 0)
      for (std::uint16_t i = slot; i < block->used; ++i, ++pos)
        if (block->slots[i] == p) return pos;
  } else {
    // i is signed so that stepping below slot 0 can be detected. The test for pos 0 comes before
    // the step, so block->prev exists whenever it is followed.
    for (int i = slot;;) {
      if (block->slots[i] == p) return pos;
      if (pos == 0) break;
      --pos;
      if (--i < 0) {
        block = block->prev;
        i = block->used - 1;
      }
    }
  }
  return NPOS;
}

// A position out of range returns null and leaves the cursor where it was.
void* CBlockList::Seek(std::uint32_t pos) {
  CBlock* block = nullptr;
  std::uint16_t slot = 0;
  if (!Locate(pos, block, slot)) return nullptr;
  m_cursorBlock = block;
  m_cursorIndex = slot;
  return block->slots[slot];
}

void* CBlockList::First() {
  return Seek(0);
}

void* CBlockList::Last() {
  if (!m_count) return nullptr;
  m_cursorBlock = m_last;
  m_cursorIndex = static_cast<std::uint16_t>(m_last->used - 1);
  return m_last->slots[m_cursorIndex];
}

// At the end it returns null and the cursor stays on the last element. A stored null pointer looks
// the same, so a loop that runs until null also stops there.
void* CBlockList::Next() {
  if (!m_count) return nullptr;
  if (m_cursorIndex + 1 < m_cursorBlock->used) return m_cursorBlock->slots[++m_cursorIndex];
  if (!m_cursorBlock->next) return nullptr;
  m_cursorBlock = m_cursorBlock->next;
  m_cursorIndex = 0;
  return m_cursorBlock->slots[0];
}

void* CBlockList::Prev() {
  if (!m_count) return nullptr;
  if (m_cursorIndex > 0) return m_cursorBlock->slots[--m_cursorIndex];
  if (!m_cursorBlock->prev) return nullptr;
  m_cursorBlock = m_cursorBlock->prev;
  m_cursorIndex = static_cast<std::uint16_t>(m_cursorBlock->used - 1);
  return m_cursorBlock->slots[m_cursorIndex];
}

// Counts the empty block that remains after the last element is removed, so the result can be 1
// while Count() is 0.
std::uint32_t CBlockList::BlockCount() const {
  std::uint32_t n = 0;
  for (const CBlock* b = m_first; b; b = b->next) ++n;
  return n;
}

CBlockList::BlockInfo CBlockList::GetBlockInfo(std::uint32_t index) const {
  const CBlock* b = m_first;
  while (b && index--) b = b->next;
  return b ? BlockInfo{b->capacity, b->used} : BlockInfo{0, 0};
}
