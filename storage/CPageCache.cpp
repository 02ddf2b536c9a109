// CPageCache: page reads and writes at their places in the file, kept in memory until committed.
#include "storage/CPageCache.h"

#include <algorithm>
#include <cstring>

#include "storage/CBinaryStream.h"
#include "storage/CFileStream.h"

namespace {
// Keeps fixed-size pages in a map by number in front of a binary stream. Get loads an absent page,
// callers change it in memory and mark it dirty, and Commit writes it back; loads and writes of
// pages go through Transfer. The first error is held and blocks further transfers until it is
// reset or moved out. Buffers and file places derive from the page size, so it must not change
// while pages are cached.
constexpr std::uint32_t kHeaderSize = 512;
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;
}  // namespace

void CCachePage::SetEntry(std::uint32_t index, std::int32_t value) {
  // The sum is done in 64 bits because index 0x40000000 times 4 would wrap to 0 and pass. In a
  // 512-byte page the last valid index is 127.
  if (std::uint64_t{index} * 4 + 4 > m_data.size()) return;
  const auto v = static_cast<std::uint32_t>(value);
  std::uint8_t* p = m_data.data() + index * 4;
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
  m_dirty = true;
}

std::int32_t CCachePage::GetEntryValue(std::uint32_t index) const {
  if (std::uint64_t{index} * 4 + 4 > m_data.size()) return -1;
  const std::uint8_t* p = m_data.data() + index * 4;
  // The top byte is made unsigned before the shift, as 0x80 << 24 does not fit a signed int. Bytes
  // FE FF FF FF give -2.
  return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24));
}

void CCachePage::Fill(std::int32_t value) {
  for (std::uint32_t i = 0; i < m_data.size() / 4; ++i) SetEntry(i, value);
  m_dirty = true;
}

CPageCache::CPageCache() = default;

CPageCache::~CPageCache() {
  // Dirty pages are dropped unwritten here, so Commit has to come first if they are to be kept.
  Clear();
  if (m_ownsStream) delete m_stream;
}

std::uint32_t CPageCache::StreamLength() const {
  const std::uint32_t position = m_stream->Tell();
  const std::uint32_t length = m_stream->Seek(STREAM_SEEK_END_POS);
  m_stream->Seek(position);
  return length;
}

// Counts whole pages after the header and restores the stream's position. With 512-byte pages a
// 1300-byte file gives 788 / 512 = 1; the short page at its end is left out, which is why Transfer
// also looks at the stream's length.
void CPageCache::CountPages() {
  m_pageCount = 0;
  if (m_stream == nullptr) return;
  const std::uint32_t position = m_stream->Tell();
  const std::uint32_t length = m_stream->Seek(STREAM_SEEK_END_POS);
  m_stream->Seek(position);
  if (length >= kHeaderSize && length != 0xFFFFFFFFu)
    m_pageCount = static_cast<std::int32_t>((length - kHeaderSize) / m_pageSize);
}

void CPageCache::SetPageSize(std::uint16_t size) {
  m_pageSize = size;
  CountPages();
}

CCachePage* CPageCache::Create(std::int32_t page) {
  auto created = std::make_unique<CCachePage>(this, page, m_pageSize);
  CCachePage* result = created.get();
  // Assigning over a cached number would destroy that page with its unsaved changes and leave
  // pointers to it dangling.
  m_pages[page] = std::move(created);
  return result;
}

CCachePage* CPageCache::Find(std::int32_t page) const {
  const auto it = m_pages.find(page);
  return it == m_pages.end() ? nullptr : it->second.get();
}

CCachePage* CPageCache::Get(std::int32_t page, bool force) {
  // The lookup comes before the range check, so the header, page -1, can be had here once it has
  // been created.
  if (CCachePage* found = Find(page)) return found;
  // Only the page streams ask, and a negative number there means a chain
  // that ended where it should not have.
  if (page < 0) {
    SetError(STG_E_FORMAT);
    return nullptr;
  }
  CCachePage* created = Create(page);
  if (!Read(page, created->GetData(), 1) && force) {
    // Removed so that a later lookup does not hand out the unread page as if it were loaded. An
    // error already set by Transfer wins over the one below.
    Erase(created);
    SetError(STG_E_READ);
    return nullptr;
  }
  return created;
}

CCachePage* CPageCache::Copy(std::int32_t newPage, std::int32_t oldPage) {
  CCachePage* target = Find(newPage);
  if (target == nullptr) target = Create(newPage);
  if (oldPage >= 0) {
    // Get may add a page to the map, but target stays valid because each page is its own heap
    // object. If the source fails to load, the target is still returned, so callers check the
    // error.
    if (CCachePage* source = Get(oldPage, true)) std::memcpy(target->GetData(), source->GetData(), m_pageSize);
  }
  target->SetDirty();
  return target;
}

void CPageCache::Erase(CCachePage* page) {
  if (page != nullptr) m_pages.erase(page->GetNumber());
}

void CPageCache::Clear() { m_pages.clear(); }

bool CPageCache::Commit() {
  for (auto& [number, page] : m_pages) {
    if (!page->IsDirty()) continue;
    // On failure this page and the later ones stay dirty, so a Commit after the error is reset
    // carries on from here.
    if (!Write(number, page->GetData(), 1)) return false;
    page->SetDirty(false);
  }
  if (m_stream != nullptr) {
    m_stream->Flush();
    TakeStreamError();
  }
  return m_error == STG_OK;
}

// The header takes a whole page slot: with 4096-byte pages, page 0 starts at 4096 and page 2 at
// 12288. A negative number gives the place of page 0; Transfer handles the header's place itself.
std::uint64_t CPageCache::PagePosition(std::int32_t page) const {
  return (page < 0 ? 0 : std::uint64_t(page) * m_pageSize) + m_pageSize;
}

std::uint32_t CPageCache::RoundToPageEnd(std::uint32_t bytes) const {
  const std::uint64_t rounded = (std::uint64_t{bytes} + m_pageSize - 1) / m_pageSize * m_pageSize;
  // Gives the offset of the last byte, not a length: 513 bytes on 512-byte pages give 1023. Zero
  // bytes wrap to 0xFFFFFFFF.
  return static_cast<std::uint32_t>(rounded - 1);
}

bool CPageCache::Transfer(std::int32_t page, void* buffer, std::uint32_t count, bool write) {
  if (m_error != STG_OK || m_stream == nullptr) return false;
  const std::uint64_t position = page < 0 ? 0 : PagePosition(page);
  // The header is 512 bytes whatever the page size or count.
  const std::uint64_t bytes = page < 0 ? kHeaderSize : std::uint64_t{count} * m_pageSize;
  // Checked in 64 bits before narrowing: page 1,048,575 of 4096 bytes would start at 2^32, which
  // narrows to 0, the header's place.
  if (position + bytes > kMaxFileSize) {
    SetError(write ? STG_E_CANT_WRITE : STG_E_READ);
    return false;
  }
  const auto at = static_cast<std::uint32_t>(position);
  const auto size = static_cast<std::uint32_t>(bytes);
  // Seeking a growing device past its end would grow it, so a page a
  // damaged table names beyond the file is refused before any seek.
  if (!write && page >= m_pageCount && at >= StreamLength()) {
    std::memset(buffer, 0, size);
    SetError(STG_E_READ);
    return false;
  }
  if (m_stream->Tell() != at) m_stream->Seek(at);
  if (!write) {
    const std::uint32_t got = m_stream->Read(buffer, size);
    TakeStreamError();
    // Some writers leave the last page of a file short; what is missing
    // reads as zeros, but a page that is not there at all is an error.
    if (got == 0 && m_error == STG_OK) SetError(STG_E_READ);
    // In a 1300-byte file with 512-byte pages, page 1 starts at 1024, gets 276 bytes and has the
    // other 236 zeroed.
    if (got < size) std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, size - got);
    return m_error == STG_OK;
  }
  // Set before the stream's error is taken, so a short write is reported with this code whatever
  // the stream says.
  if (m_stream->Write(buffer, size) != size) SetError(STG_E_CANT_WRITE);
  TakeStreamError();
  if (m_error != STG_OK) return false;
  // Reading the start of the page back catches a device that took the bytes
  // without keeping them.
  m_stream->Flush();
  m_stream->Seek(at);
  const std::uint32_t check = std::min<std::uint32_t>(size, kHeaderSize);
  std::uint8_t readBack[kHeaderSize];
  if (m_stream->Read(readBack, check) != check || std::memcmp(readBack, buffer, check) != 0)
    m_stream->SetError(STG_E_CANT_WRITE);
  TakeStreamError();
  return m_error == STG_OK;
}

bool CPageCache::Read(std::int32_t page, void* buffer, std::uint32_t count) {
  return Transfer(page, buffer, count, false);
}

bool CPageCache::Write(std::int32_t page, const void* buffer, std::uint32_t count) {
  // The cast is sound because Transfer changes the buffer only when reading.
  return Transfer(page, const_cast<void*>(buffer), count, true);
}

bool CPageCache::SetSize(std::int32_t pages) {
  if (m_stream == nullptr || pages < 0) return false;
  const std::uint64_t length = std::uint64_t(pages) * m_pageSize + kHeaderSize;
  // Also keeps the length below 0xFFFFFFFF, a value for which CountPages counts no pages.
  if (length > kMaxFileSize - 1) {
    SetError(STG_E_DISK_FULL);
    return false;
  }
  const auto wanted = static_cast<std::uint32_t>(length);
  m_stream->SetStreamSize(wanted);
  // A memory device keeps its end where data were written, so the last byte
  // is written to make the new length real.
  if (m_stream->GetError() == STG_OK && m_stream->Seek(STREAM_SEEK_END_POS) < wanted) {
    const std::uint8_t zero = 0;
    m_stream->Seek(wanted - 1);
    m_stream->Write(&zero, 1);
    m_stream->Flush();
  }
  TakeStreamError();
  if (m_error != STG_OK) return false;
  // Changed only after the stream has taken the length, so a failure leaves the old count
  // standing.
  m_pageCount = pages;
  return true;
}

void CPageCache::SetStream(CBinaryStream* stream, bool owns) {
  // Passing the current stream again changes only its ownership. Cached pages, the page count and
  // a held error are left as they are.
  if (m_ownsStream && m_stream != stream) delete m_stream;
  m_stream = stream;
  m_ownsStream = owns;
  m_ownFile = false;
}

bool CPageCache::Open(const CString& fileName, StorageMode mode) {
  if (mode & STG_SHARE_EXCLUSIVE) mode = static_cast<StorageMode>((mode & ~STG_SHARE_EXCLUSIVE) | STG_SHARE_DENYWRITE);
  auto* file = new CFileStream(fileName, mode);
  bool refused = false;
  if ((mode & STG_WRITE) && !file->IsWritable()) {
    file->Close();
    refused = true;
  }
  SetStream(file, true);
  m_fileName = fileName;
  if (file->IsOpen()) {
    CountPages();
    file->Seek(0);
  } else {
    m_pageCount = 0;
  }
  // Has to follow SetStream, which clears the flag.
  m_ownFile = true;
  // A refused file is closed and so also meets the test for a file that is not open; access denied
  // is set first and therefore kept.
  if (refused)
    SetError(STG_E_ACCESS_DENIED);
  else
    TakeStreamError();
  if (!file->IsOpen()) SetError(STG_E_PATH_NOT_FOUND);
  return m_error == STG_OK;
}

void CPageCache::Close() {
  // The flag guards the cast below, since only Open installs a CFileStream. Dirty pages are not
  // written here.
  if (!m_ownFile || m_stream == nullptr) return;
  auto* file = static_cast<CFileStream*>(m_stream);
  file->Flush();
  TakeStreamError();
  file->Close();
}

void CPageCache::ResetError() {
  m_error = STG_OK;
  if (m_stream != nullptr) m_stream->ResetError();
}

void CPageCache::MoveError(CBinaryStream& target) {
  if (m_error == STG_OK) return;
  target.SetError(m_error);
  ResetError();
}

void CPageCache::TakeStreamError() {
  if (m_stream == nullptr) return;
  const StorageError code = m_stream->GetError();
  if (code != STG_OK) {
    SetError(code);
    // Cleared even if an earlier error kept this one from being stored, so it cannot surface after
    // a later, unrelated call.
    m_stream->ResetError();
  }
}
