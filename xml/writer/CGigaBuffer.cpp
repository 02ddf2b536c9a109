// The block buffer of Base64 contents and the temporary text pool.
#include "xml/writer/CGigaBuffer.h"

#include <cstring>
#include <new>

namespace {
// Hands out space in 64 KB blocks, so that a content can grow without moving what is already
// written. BeginAppend restarts at offset 0 and ContinueAppend goes on from the fill level, each
// granting at most the rest of one block; the caller copies the bytes itself and asks again while
// more remains. Blocks stay allocated for the next content. A separate pool owns temporary texts
// and frees them together.
const char kConstructText[] = "Memory allocation error \t\t\t\t\t\t\t(when CGigaBuffer is construct)";
const char kGrowText[] = "Memory allocation error \t\t\t\t\t\t\t\t(when CGigaBuffer is grow)";
}  // namespace

CGigaBuffer::CGigaBuffer() {
  // The nothrow form lets a failed allocation surface as ErrMemAlloc instead of bad_alloc.
  m_Blocks.reset(new (std::nothrow) std::unique_ptr<char[]>[MaxBlocks]);
  if (m_Blocks == nullptr) throw ErrMemAlloc(kConstructText);
  m_Blocks[0].reset(new (std::nothrow) char[BlockSize]);
  if (m_Blocks[0] == nullptr) throw ErrMemAlloc(kConstructText);
  m_BlockCount = 1;
}

CGigaBuffer::~CGigaBuffer() = default;

// 200000 bytes give 3 blocks, a cap of 196608.
void CGigaBuffer::SetMaxContent(uint64_t bytes) {
  uint64_t blocks = bytes / BlockSize;
  if (blocks < 1) blocks = 1;
  if (blocks > MaxBlocks - 1) blocks = MaxBlocks - 1;
  m_MaxBlocksUsed = static_cast<uint32_t>(blocks);
}

void CGigaBuffer::Grow() {
  // The table holds one block past the content's cap, as the full table
  // of 65536 blocks does past the content's 65535.
  if (static_cast<uint32_t>(m_BlockCount) >= m_MaxBlocksUsed + 1) throw ErrBufTooLarge();
  m_Blocks[m_BlockCount].reset(new (std::nothrow) char[BlockSize]);
  if (m_Blocks[m_BlockCount] == nullptr) throw ErrMemAlloc(kGrowText);
  ++m_BlockCount;
}

// For 100000 bytes the first call grants 65536 with StateMore, and ContinueAppend then grants the
// other 34464 at the start of block 1.
char* CGigaBuffer::BeginAppend(uint32_t length, uint32_t* granted, int* state) {
  m_FillLevel = 0;
  if (length > BlockSize) {
    *granted = BlockSize;
    *state = StateMore;
    if (m_BlockCount < 2) Grow();
  } else {
    *granted = length;
    *state = StateDone;
  }
  m_FillLevel += *granted;
  return m_Blocks[0].get();
}

char* CGigaBuffer::ContinueAppend(uint32_t length, uint32_t* granted, int* state) {
  // A content that reached its cap takes nothing more.
  if (static_cast<uint64_t>(m_FillLevel) >= MaxContent()) throw ErrBufTooLarge();
  const uint32_t offset = m_FillLevel % BlockSize;
  const uint32_t block = m_FillLevel / BlockSize;
  if (length < BlockSize - offset) {
    *granted = length;
    *state = StateDone;
  } else {
    *granted = BlockSize - offset;
    *state = StateMore;
  }
  while (static_cast<uint32_t>(m_BlockCount) <= block) Grow();
  m_FillLevel += *granted;
  // Reaching the cap overrides the state chosen above, even when the whole length was granted.
  if (static_cast<uint64_t>(m_FillLevel) >= MaxContent()) *state = StateFull;
  return m_Blocks[block].get() + offset;
}

// The offset must lie in a block already allocated, as it is not checked. Asking for a byte also
// raises the high-water mark.
char* CGigaBuffer::ByteAt(uint32_t offset) {
  if (offset + 1 > m_HighWater) m_HighWater = offset + 1;
  return m_Blocks[offset / BlockSize].get() + offset % BlockSize;
}

void CTempTextPool::Register(char* block) {
  m_Blocks.push_back(block);
  m_Emptied = false;
}

char* CTempTextPool::Copy(const char* text) {
  const std::size_t length = std::strlen(text);
  char* block = new char[length + 1];
  std::memcpy(block, text, length + 1);
  Register(block);
  return block;
}

void CTempTextPool::Empty() {
  while (!m_Blocks.empty()) {
    delete[] m_Blocks.back();
    m_Blocks.pop_back();
  }
  m_Emptied = true;
}

// One pool serves the whole program. It is made on first use, and its destructor frees what is
// left.
CTempTextPool& TempTextPool() {
  static CTempTextPool pool;
  return pool;
}
