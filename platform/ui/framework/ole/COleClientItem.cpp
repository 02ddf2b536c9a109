// Client items as counted shells that keep what they were stored as: with
// no server there is nothing to run, but the data and the cached picture
// travel whole.
#include "platform/ui/framework/ole/COleClientItem.h"

#include <cstring>

#include "platform/base/CArchive.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/framework/ole/COleDocument.h"
#include "storage/CCompoundStorage.h"

namespace {

// The block after the number and aspect: cx, cy, picture size, picture
// bytes, data size, data bytes, all little-endian.
void PutDword(std::vector<BYTE>& out, DWORD value) {
  // Lowest byte first whatever the machine's byte order: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Reads a block front to back, checking each length before touching the bytes. It refers to the
// caller's vector, which must outlive it.
class BlockReader {
 public:
  BlockReader(const std::vector<BYTE>& block) : m_block(block) {}
  DWORD Dword() {
    Require(4);
    DWORD value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<DWORD>(m_block[m_at + i]) << (8 * i);
    m_at += 4;
    return value;
  }
  std::vector<BYTE> Bytes(DWORD count) {
    Require(count);
    std::vector<BYTE> out(m_block.begin() + static_cast<std::ptrdiff_t>(m_at),
                          m_block.begin() + static_cast<std::ptrdiff_t>(m_at + count));
    m_at += count;
    return out;
  }
  bool AtEnd() const { return m_at == m_block.size(); }

 private:
  void Require(std::size_t count) {
    // Compares with the bytes left instead of adding count to m_at, a sum that could wrap for a
    // huge count. m_at never passes the block's size, so the subtraction cannot wrap.
    if (count > m_block.size() - m_at) AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  const std::vector<BYTE>& m_block;
  std::size_t m_at = 0;
};

}  // namespace

IMPLEMENT_DYNAMIC(COleClientItem, COleDocItem)

COleClientItem::COleClientItem(COleDocument* container) {
  // Paired with AfxOleUnlockApp in the destructor, so each living item holds one lock.
  AfxOleLockApp();
  if (container) {
    container->AddItem(this);
    m_dwItemNumber = container->GetNewItemNumber();
  }
}

COleClientItem::~COleClientItem() {
  if (m_hPresentation != nullptr) DeleteEnhMetaFile(m_hPresentation);
  AfxOleUnlockApp();
}

BOOL COleClientItem::CanCreateFromData(const COleDataObject*) { return FALSE; }

BOOL COleClientItem::CreateFromData(COleDataObject*) { return FALSE; }

BOOL COleClientItem::CreateStaticFromData(COleDataObject*) { return FALSE; }

BOOL COleClientItem::DoVerb(LONG, CWnd*) { return FALSE; }

BOOL COleClientItem::GetExtent(LPSIZE size, DVASPECT) {
  if (size == nullptr) return FALSE;
  // A picture alone is enough: with a zero extent the answer is then TRUE and 0 by 0.
  if (m_hPresentation == nullptr && m_sizeExtent.cx == 0 && m_sizeExtent.cy == 0) return FALSE;
  *size = m_sizeExtent;
  return TRUE;
}

BOOL COleClientItem::Draw(CDC* dc, LPCRECT bounds, DVASPECT) {
  if (dc == nullptr || bounds == nullptr || m_hPresentation == nullptr) return FALSE;
  return PlayEnhMetaFile(dc->m_hDC, m_hPresentation, bounds);
}

void COleClientItem::SetPresentation(HENHMETAFILE picture, SIZE extent) {
  // Setting the handle already held only changes the extent; without the comparison the picture
  // would be deleted while still in use.
  if (picture != m_hPresentation && m_hPresentation != nullptr) DeleteEnhMetaFile(m_hPresentation);
  m_hPresentation = picture;
  m_sizeExtent = extent;
}

// The sub-storage is removed while the item still belongs to its document, through which the root
// storage is found. Deleting the item comes last, as no member may be used afterwards.
void COleClientItem::Delete(BOOL autoDelete) {
  Release();
  if (COleDocument* doc = GetDocument()) {
    if (CCompoundStorage* root = doc->GetRootStorage()) root->Remove(GetStorageName());
    doc->RemoveItem(this);
  }
  if (autoDelete) delete this;
}

void COleClientItem::Close() {
  // An empty item stays empty; any other state falls back to loaded.
  if (m_nItemState != emptyState) m_nItemState = loadedState;
  m_pView = nullptr;
}

void COleClientItem::Release() {
  m_nItemState = emptyState;
  m_pView = nullptr;
}

void COleClientItem::OnActivate() { m_nItemState = activeState; }

void COleClientItem::OnDeactivateUI(BOOL) {
  if (m_nItemState == activeUIState) m_nItemState = activeState;
}

CString COleClientItem::GetStorageName() const {
  CString name;
  // Item number 3 gives "Embedding 3"; two items with the same number would share a sub-storage.
  name.Format("Embedding %lu", static_cast<unsigned long>(m_dwItemNumber));
  return name;
}

void COleClientItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    std::vector<BYTE> block;
    PutDword(block, static_cast<DWORD>(m_sizeExtent.cx));
    PutDword(block, static_cast<DWORD>(m_sizeExtent.cy));
    // With a null buffer the call only reports how many bytes the picture needs.
    const UINT pictureSize = m_hPresentation != nullptr ? GetEnhMetaFileBits(m_hPresentation, 0, nullptr) : 0;
    PutDword(block, pictureSize);
    if (pictureSize != 0) {
      // Kept as an offset because resize may move the vector's memory.
      const std::size_t at = block.size();
      block.resize(at + pictureSize);
      GetEnhMetaFileBits(m_hPresentation, pictureSize, block.data() + at);
    }
    PutDword(block, static_cast<DWORD>(m_storedData.size()));
    block.insert(block.end(), m_storedData.begin(), m_storedData.end());
    ar << m_dwItemNumber << static_cast<DWORD>(m_nDrawAspect) << static_cast<DWORD>(block.size());
    ar.Write(block.data(), static_cast<UINT>(block.size()));
    return;
  }
  DWORD number = 0;
  DWORD aspect = 0;
  DWORD size = 0;
  ar >> number >> aspect;
  // Checked while still a plain number, so only the four known aspects reach the cast to DVASPECT.
  switch (aspect) {
    case DVASPECT_CONTENT:
    case DVASPECT_THUMBNAIL:
    case DVASPECT_ICON:
    case DVASPECT_DOCPRINT:
      break;
    default:
      AfxThrowArchiveException(CArchiveException::badIndex);
  }
  ar >> size;
  // Asked before the vector is allocated, since the size comes from the archive.
  ar.RequireBytes(size);
  std::vector<BYTE> block(size);
  if (size != 0 && ar.Read(block.data(), size) != size) AfxThrowArchiveException(CArchiveException::endOfFile);
  SIZE extent{0, 0};
  HENHMETAFILE picture = nullptr;
  std::vector<BYTE> data;
  // A size of 0 is accepted and leaves the item with no extent, picture or data.
  if (size != 0) {
    BlockReader reader(block);
    extent.cx = static_cast<LONG>(reader.Dword());
    extent.cy = static_cast<LONG>(reader.Dword());
    // The inner call reads the count, the outer one that many bytes. With no picture and 3 bytes
    // of data the block is 4 + 4 + 4 + 4 + 3 = 19 bytes long.
    const std::vector<BYTE> bits = reader.Bytes(reader.Dword());
    data = reader.Bytes(reader.Dword());
    if (!reader.AtEnd()) AfxThrowArchiveException(CArchiveException::generic);
    if (!bits.empty()) {
      // Made only after the whole block has been parsed, so a throw for a bad length cannot leave
      // a metafile handle without an owner.
      picture = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
      if (picture == nullptr) AfxThrowArchiveException(CArchiveException::generic);
    }
  }
  // The item's members change only from here on; every check that throws on bad input lies above,
  // which leaves the item as it was when loading fails.
  m_nDrawAspect = static_cast<DVASPECT>(aspect);
  SetPresentation(picture, extent);
  m_storedData = std::move(data);
  COleDocument* doc = GetDocument();
  bool taken = false;
  if (doc != nullptr) {
    POSITION position = doc->GetStartPosition();
    while (COleClientItem* other = doc->GetNextClientItem(position))
      if (other != this && other->m_dwItemNumber == number) taken = true;
  }
  // A copy read beside its original keeps a number of its own, so that no
  // two items share a sub-storage; numbers handed out later must not reuse
  // a stored item's.
  if (!taken) {
    m_dwItemNumber = number;
    if (doc != nullptr) doc->NoteItemNumber(number);
  }
  m_nItemState = loadedState;
}
