// Data sources: cached and delayed formats, reference counting, and the
// hand-over to the clipboard and the drag loop.
#include "platform/ui/framework/ole/COleDataSource.h"

#include "platform/ui/framework/ole/COleDropSource.h"
#include "platform/ui/framework/ole/COleServerItem.h"
#include "platform/ui/framework/ole/OleClipboard.h"

// Keeps a list of offered formats, each with its data at hand or a promise to render it, and
// answers readers from that list. The cache and delay calls fill it; GetData finds the entry that
// fits, then copies its data or goes through OnRenderData to the attached server item or
// OnRenderGlobalData. The object lives by its reference count, which is raised around rendering
// and dragging because both run code that may let go of it. FlushClipboard turns the promises into
// data.
IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

namespace {

// Starts from the caller's FORMATETC when there is one, but the format argument replaces its
// cfFormat. The tymed argument counts just when nothing is given.
FORMATETC FormatFor(CLIPFORMAT format, const FORMATETC* given, DWORD tymed) {
  FORMATETC result;
  if (given != nullptr) result = *given;
  else result.tymed = tymed;
  result.cfFormat = format;
  // A cached entry is offered for any device.
  result.ptd = nullptr;
  return result;
}

// The medium is not compared, so a format, aspect and part share one entry: caching a stream where
// a global block was replaces the block.
bool SameSlot(const FORMATETC& a, const FORMATETC& b) {
  return a.cfFormat == b.cfFormat && a.dwAspect == b.dwAspect && a.lindex == b.lindex;
}

}  // namespace

COleDataSource::COleDataSource() = default;

COleDataSource::~COleDataSource() {
  Empty();
  SetRenderItem(nullptr);
}

DWORD COleDataSource::InternalAddRef() { return ++m_dwRef; }

DWORD COleDataSource::InternalRelease() {
  if (m_dwRef == 0) return 0;
  const DWORD left = --m_dwRef;
  if (left == 0) delete this;
  return left;
}

void COleDataSource::SetRenderItem(COleServerItem* item) {
  if (m_pRenderItem == item) return;
  if (m_pRenderItem != nullptr) {
    COleServerItem* previous = m_pRenderItem;
    m_pRenderItem = nullptr;
    // The member is already null here, so a call back into the source during the notice finds no
    // item to detach a second time.
    previous->DataSourceGone(this);
  }
  m_pRenderItem = item;
  if (item != nullptr) item->DataSourceAttached(this);
}

COleDataSource::Entry* COleDataSource::FindEntry(const FORMATETC& format) {
  for (Entry& entry : m_entries)
    if (SameSlot(entry.format, format)) return &entry;
  return nullptr;
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block, LPFORMATETC formatEtc) {
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  CacheData(format, &medium, formatEtc);
}

void COleDataSource::CacheData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc) {
  if (medium == nullptr) return;
  FORMATETC slot = FormatFor(format, formatEtc, medium->tymed);
  // The medium handed in decides, even over a tymed in the caller's FORMATETC, so the entry
  // describes what it really holds.
  slot.tymed = medium->tymed;
  Entry* entry = FindEntry(slot);
  if (entry == nullptr) {
    m_entries.push_back(Entry{});
    entry = &m_entries.back();
  } else {
    ReleaseStgMedium(&entry->medium);
  }
  entry->format = slot;
  entry->medium = *medium;
  // With this null, ReleaseStgMedium frees the handle itself, as fits an entry that owns its data.
  entry->medium.pUnkForRelease = nullptr;
  entry->delayed = false;
  *medium = STGMEDIUM{};
}

void COleDataSource::DelayRenderData(CLIPFORMAT format, LPFORMATETC formatEtc) {
  const FORMATETC slot = FormatFor(format, formatEtc, TYMED_HGLOBAL);
  Entry* entry = FindEntry(slot);
  if (entry == nullptr) {
    m_entries.push_back(Entry{});
    entry = &m_entries.back();
  } else {
    ReleaseStgMedium(&entry->medium);
  }
  entry->format = slot;
  entry->delayed = true;
}

void COleDataSource::Empty() {
  for (Entry& entry : m_entries) ReleaseStgMedium(&entry.medium);
  m_entries.clear();
}

const FORMATETC* COleDataSource::GetFormat(int index) const {
  if (index < 0 || index >= GetFormatCount()) return nullptr;
  return &m_entries[static_cast<size_t>(index)].format;
}

// Takes the first entry, in offer order, that passes all four tests. Aspect and medium are bit
// masks that need one shared bit; format and part must be equal. On failure the reason comes from
// the last entry with the right format: asking for TYMED_GDI where the format is held as
// TYMED_HGLOBAL gives DV_E_TYMED, and a format not listed gives DV_E_FORMATETC.
const COleDataSource::Entry* COleDataSource::FindRequested(const FORMATETC& request, HRESULT* failure) const {
  HRESULT why = DV_E_FORMATETC;
  for (const Entry& entry : m_entries) {
    if (entry.format.cfFormat != request.cfFormat) continue;
    if ((entry.format.dwAspect & request.dwAspect) == 0) {
      why = DV_E_DVASPECT;
      continue;
    }
    if (entry.format.lindex != request.lindex) {
      why = DV_E_LINDEX;
      continue;
    }
    if ((entry.format.tymed & request.tymed) == 0) {
      why = DV_E_TYMED;
      continue;
    }
    return &entry;
  }
  if (failure) *failure = why;
  return nullptr;
}

HRESULT COleDataSource::QueryGetData(const FORMATETC* request) const {
  if (request == nullptr) return E_INVALIDARG;
  HRESULT failure = S_OK;
  return FindRequested(*request, &failure) != nullptr ? S_OK : failure;
}

HRESULT COleDataSource::GetData(const FORMATETC* request, STGMEDIUM* medium) {
  if (request == nullptr || medium == nullptr) return E_INVALIDARG;
  *medium = STGMEDIUM{};
  HRESULT failure = S_OK;
  const Entry* entry = FindRequested(*request, &failure);
  if (entry == nullptr) return failure;
  if (!entry->delayed) return CopyStgMedium(entry->medium, medium) ? S_OK : E_OUTOFMEMORY;
  // The reader's own request goes to the renderer (its device, part and
  // media), so that it can refuse what it cannot render.
  FORMATETC asked = *request;
  // Leaves the media both sides accept: a request for TYMED_HGLOBAL | TYMED_ISTREAM (1 | 4) on a
  // global block entry (1) becomes 1. It cannot become 0, since FindRequested checked the overlap.
  asked.tymed &= entry->format.tymed;
  // A keeper of the source (the renderer may drop the last other one).
  InternalAddRef();
  BOOL rendered = FALSE;
  try {
    rendered = OnRenderData(&asked, medium);
  } catch (...) {
    ReleaseStgMedium(medium);
    InternalRelease();
    throw;
  }
  InternalRelease();
  if (!rendered) {
    ReleaseStgMedium(medium);
    return DV_E_FORMATETC;
  }
  return S_OK;
}

BOOL COleDataSource::OnRenderData(LPFORMATETC formatEtc, LPSTGMEDIUM medium) {
  // An attached item has the last word: if it refuses, OnRenderGlobalData is not tried.
  if (m_pRenderItem != nullptr) return m_pRenderItem->OnRenderData(formatEtc, medium);
  if ((formatEtc->tymed & TYMED_HGLOBAL) == 0) return FALSE;
  HGLOBAL block = nullptr;
  if (!OnRenderGlobalData(formatEtc, &block) || block == nullptr) return FALSE;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  medium->pUnkForRelease = nullptr;
  return TRUE;
}

BOOL COleDataSource::OnRenderGlobalData(LPFORMATETC, HGLOBAL*) { return FALSE; }

void COleDataSource::SetClipboard() { ole::PutOnClipboard(this); }

COleDataSource* COleDataSource::GetClipboardOwner() { return ole::ClipboardSource(); }

void COleDataSource::FlushClipboard() {
  COleDataSource* source = ole::ClipboardSource();
  if (source == nullptr) return;
  source->InternalAddRef();
  for (size_t i = 0; i < source->m_entries.size(); ++i) {
    if (!source->m_entries[i].delayed) continue;
    FORMATETC request = source->m_entries[i].format;
    STGMEDIUM medium;
    HRESULT result = E_FAIL;
    try {
      result = source->GetData(&request, &medium);
    } catch (...) {
      result = E_FAIL;
    }
    // Looked up again after the rendering, because formats added meanwhile can move the vector's
    // storage.
    Entry& entry = source->m_entries[i];
    if (SUCCEEDED(result)) {
      entry.medium = medium;
      // Narrowed to the medium that came, so later requests are matched against what is now held.
      entry.format.tymed = medium.tymed;
      entry.delayed = false;
    }
  }
  // What could not be rendered is no longer offered.
  std::vector<Entry> kept;
  for (Entry& entry : source->m_entries)
    if (!entry.delayed) kept.push_back(entry);
  source->m_entries = std::move(kept);
  source->SetRenderItem(nullptr);
  source->InternalRelease();
}

void COleDataSource::ClearClipboard() { ole::ClearOwnClipboard(); }

void COleDataSource::HandOverClipboard() { ole::HandOverClipboard(); }

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT startDragRect, COleDropSource* dropSource) {
  COleDropSource fallback;
  COleDropSource* used = dropSource != nullptr ? dropSource : &fallback;
  // Set on each call, so a rectangle left from an earlier drag with the same drop source does not
  // count. An empty one makes OnBeginDrag start the drag without waiting for movement.
  if (startDragRect != nullptr) used->m_rectStartDrag = *startDragRect;
  else used->m_rectStartDrag.SetRectEmpty();
  if (!used->OnBeginDrag(nullptr)) return DROPEFFECT_NONE;
  DWORD effect = DROPEFFECT_NONE;
  InternalAddRef();
  HRESULT result = E_FAIL;
  try {
    // The :: picks the free function; without it the name would mean this method.
    result = ::DoDragDrop(this, used, effects, &effect);
  } catch (...) {
    InternalRelease();
    throw;
  }
  InternalRelease();
  return result == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

namespace {

CLIPFORMAT Registered(const char* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormat(name)); }

}  // namespace

CLIPFORMAT EmbedSourceClipboardFormat() { return Registered("Embed Source"); }
CLIPFORMAT ObjectDescriptorClipboardFormat() { return Registered("Object Descriptor"); }
CLIPFORMAT LinkSourceClipboardFormat() { return Registered("Link Source"); }
