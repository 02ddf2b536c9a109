// Server items: counted in their document, drawn on request and offered to
// data sources.
#include "platform/ui/framework/ole/COleServerItem.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/CArchive.h"
#include "platform/base/CSharedFile.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/gdi/WinMetaFile.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/COleServerDoc.h"

// Turns an item into clipboard and drag data. GetClipboardData caches the serialized item and its
// descriptor in a data source at once, then lists the delayed formats and names this item as their
// renderer; OnRenderData later draws the picture when it is asked for. Item and sources point at
// each other through m_dataSources, so whichever goes first has to tell the other: the destructor
// calls ForgetRenderItem, and a source reports through DataSourceGone.
IMPLEMENT_DYNAMIC(COleServerItem, COleDocItem)

namespace {

// The object descriptor: size, class (none is registered here), aspect,
// extent, offset, status, then the offsets of the two names that follow.
constexpr DWORD kDescriptorSize = 52;
// The item's data grows in large steps, so that a large item is not copied
// over and over as it grows; it is handed over at its exact length.
constexpr UINT kDataGrowBytes = 1u << 20;

// Copies the bytes into a new movable block that the caller then owns; a failed allocation throws
// instead of returning null.
HGLOBAL BlockOf(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes.size());
  if (block == nullptr) AfxThrowMemoryException();
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// The caller makes sure that at + 4 does not pass the end of the string; nothing is checked here.
void PutDword(std::string& bytes, std::size_t at, DWORD value) { std::memcpy(&bytes[at], &value, sizeof value); }

// The name as UTF-16 bytes with its terminator: "AB" gives 6 bytes and an empty name 2.
std::string WideName(const CString& text) {
  const std::u16string wide =
      CodePageToUtf16(std::string_view(static_cast<const char*>(text), static_cast<size_t>(text.GetLength())), CP_ACP);
  return std::string(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(char16_t));
}

}  // namespace

COleServerItem::COleServerItem(COleServerDoc* serverDoc, BOOL autoDelete) {
  m_bAutoDelete = autoDelete;
  FORMATETC picture;
  picture.cfFormat = CF_METAFILEPICT;
  picture.tymed = TYMED_MFPICT;
  m_delayedFormats.push_back(picture);
  if (serverDoc) serverDoc->AddItem(this);
}

COleServerItem::~COleServerItem() {
  // Runs over a copy of the list, so that the loop stays valid if ForgetRenderItem leads to a
  // change of m_dataSources.
  for (COleDataSource* source : std::vector<COleDataSource*>(m_dataSources)) source->ForgetRenderItem();
  m_dataSources.clear();
  if (COleServerDoc* doc = GetServerDoc()) doc->ItemGone(this);
}

COleServerDoc* COleServerItem::GetServerDoc() const { return static_cast<COleServerDoc*>(GetDocument()); }

BOOL COleServerItem::IsLinkedItem() const {
  const COleServerDoc* doc = GetServerDoc();
  // An item without a document counts as linked, so auto-delete applies to it too.
  return doc == nullptr || doc->m_pEmbeddedItem != this;
}

BOOL COleServerItem::OnGetExtent(DVASPECT aspect, CSize& size) {
  // An extent of 0 by 0 means that none was set; size is then left untouched.
  if (aspect != DVASPECT_CONTENT || (m_sizeExtent.cx == 0 && m_sizeExtent.cy == 0)) return FALSE;
  size = m_sizeExtent;
  return TRUE;
}

void COleServerItem::OnUpdate(COleServerItem*, LPARAM, CObject*, DVASPECT) {}

void COleServerItem::OnDoVerb(LONG verb) {
  if (verb == OLEIVERB_HIDE) {
    if (COleServerDoc* doc = GetServerDoc()) doc->OnShowDocument(FALSE);
    return;
  }
  if (verb == OLEIVERB_PRIMARY || verb == OLEIVERB_SHOW || verb == OLEIVERB_OPEN) OnShowItem();
}

void COleServerItem::OnShowItem() {
  if (COleServerDoc* doc = GetServerDoc()) doc->OnShowDocument(TRUE);
}

void COleServerItem::DataSourceAttached(COleDataSource* source) {
  if (std::find(m_dataSources.begin(), m_dataSources.end(), source) == m_dataSources.end())
    m_dataSources.push_back(source);
}

void COleServerItem::DataSourceGone(COleDataSource* source) {
  m_dataSources.erase(std::remove(m_dataSources.begin(), m_dataSources.end(), source), m_dataSources.end());
  // The item may be gone after this line, so nothing may touch a member after it, and the caller
  // must not use the item again.
  if (m_dataSources.empty() && m_bAutoDelete && IsLinkedItem()) delete this;
}

COleDataSource* COleServerItem::OnGetClipboardData(BOOL includeLink, LPPOINT offset, LPSIZE size) {
  auto* source = new COleDataSource;
  try {
    GetClipboardData(source, includeLink, offset, size);
  } catch (...) {
    // Drops the only reference, so a source that was filled halfway does not leak when Serialize
    // or an allocation throws.
    source->InternalRelease();
    throw;
  }
  return source;
}

void COleServerItem::DelayRenderFormat(CLIPFORMAT format, LPFORMATETC formatEtc) {
  FORMATETC entry = formatEtc != nullptr ? *formatEtc : FORMATETC{};
  entry.cfFormat = format;
  for (FORMATETC& existing : m_delayedFormats) {
    // Format, aspect and index make the key; tymed does not. A second offer with the same key
    // replaces the first in place, so the order of the formats stays and none is listed twice.
    if (existing.cfFormat == format && existing.dwAspect == entry.dwAspect && existing.lindex == entry.lindex) {
      existing = entry;
      return;
    }
  }
  m_delayedFormats.push_back(entry);
}

void COleServerItem::GetClipboardData(COleDataSource* dataSource, BOOL, LPPOINT offset, LPSIZE size) {
  if (dataSource == nullptr) return;
  // The item's data, as a container would keep it.
  {
    CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, kDataGrowBytes);
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = GetDocument();
    Serialize(ar);
    // Close writes out what the archive still buffers; it has to come before Detach takes the
    // block from the file.
    ar.Close();
    dataSource->CacheGlobalData(EmbedSourceClipboardFormat(), file.Detach());
  }

  CSize extent(0, 0);
  // A size from the caller wins over the item's own. If OnGetExtent refuses, the extent stays 0 by
  // 0.
  if (size != nullptr) extent = CSize(size->cx, size->cy);
  else OnGetExtent(DVASPECT_CONTENT, extent);
  CString typeName;
  CString source;
  if (COleServerDoc* doc = GetServerDoc()) source = doc->GetTitle();
  typeName = m_strItemName;
  std::string descriptor(kDescriptorSize, '\0');
  const std::string typeBytes = WideName(typeName);
  const std::string sourceBytes = WideName(source);
  // The total length comes first, and the last two fields hold where each name starts. With the
  // item name "AB" (6 bytes) and the title "C" (4 bytes) the total is 62 and the names start at 52
  // and 58. Fields not written here stay zero.
  PutDword(descriptor, 0, static_cast<DWORD>(kDescriptorSize + typeBytes.size() + sourceBytes.size()));
  PutDword(descriptor, 20, DVASPECT_CONTENT);
  PutDword(descriptor, 24, static_cast<DWORD>(extent.cx));
  PutDword(descriptor, 28, static_cast<DWORD>(extent.cy));
  PutDword(descriptor, 32, static_cast<DWORD>(offset != nullptr ? offset->x : 0));
  PutDword(descriptor, 36, static_cast<DWORD>(offset != nullptr ? offset->y : 0));
  PutDword(descriptor, 44, kDescriptorSize);
  PutDword(descriptor, 48, static_cast<DWORD>(kDescriptorSize + typeBytes.size()));
  dataSource->CacheGlobalData(ObjectDescriptorClipboardFormat(), BlockOf(descriptor + typeBytes + sourceBytes));

  // Each format is copied, so the source gets a pointer to the copy and not into m_delayedFormats.
  for (FORMATETC format : m_delayedFormats) dataSource->DelayRenderData(format.cfFormat, &format);
  dataSource->SetRenderItem(this);
}

BOOL COleServerItem::OnRenderData(LPFORMATETC formatEtc, LPSTGMEDIUM medium) {
  if (formatEtc == nullptr || medium == nullptr) return FALSE;
  if (formatEtc->cfFormat != CF_METAFILEPICT || (formatEtc->tymed & TYMED_MFPICT) == 0) return FALSE;
  if (formatEtc->lindex != -1 || formatEtc->dwAspect != DVASPECT_CONTENT) return FALSE;
  CMetaFileDC dc;
  if (!dc.CreateEnhanced(nullptr, nullptr, nullptr, nullptr)) return FALSE;
  CSize drawn(0, 0);
  if (!OnDraw(&dc, drawn)) return FALSE;
  HENHMETAFILE enhanced = dc.CloseEnhanced();
  if (enhanced == nullptr) return FALSE;
  // The first call, without a buffer, only asks for the size; the second has to fill exactly that
  // many bytes, or the conversion counts as failed.
  const UINT size = GetWinMetaFileBits(enhanced, 0, nullptr, MM_ANISOTROPIC, nullptr);
  std::string bits(size, '\0');
  const bool converted = size != 0 && GetWinMetaFileBits(enhanced, size, reinterpret_cast<LPBYTE>(bits.data()),
                                                         MM_ANISOTROPIC, nullptr) == size;
  // Freed before the result is looked at, so the success and failure paths both release it.
  DeleteEnhMetaFile(enhanced);
  if (!converted) return FALSE;
  HMETAFILE metafile = SetMetaFileBitsEx(size, reinterpret_cast<const BYTE*>(bits.data()));
  if (metafile == nullptr) return FALSE;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(METAFILEPICT));
  // The metafile belongs to no one else yet, so it is deleted here.
  if (block == nullptr) {
    DeleteMetaFile(metafile);
    return FALSE;
  }
  METAFILEPICT picture{MM_ANISOTROPIC, drawn.cx, drawn.cy, metafile};
  std::memcpy(GlobalLock(block), &picture, sizeof picture);
  GlobalUnlock(block);
  // The medium is written only once everything has succeeded. With a null pUnkForRelease, the
  // receiver has to free both the block and the metafile inside it.
  medium->tymed = TYMED_MFPICT;
  medium->hGlobal = block;
  medium->pUnkForRelease = nullptr;
  return TRUE;
}
