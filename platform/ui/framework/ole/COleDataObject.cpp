// Reading data from a source of this process or from the clipboard.
#include "platform/ui/framework/ole/COleDataObject.h"

#include <memory>

#include "platform/base/CSharedFile.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/OleClipboard.h"

namespace {

// Reads data through an attached COleDataSource, either one of this process or the clipboard's.
// Each query first builds a request here: the caller's FORMATETC if given, otherwise one accepting
// four kinds of medium, with the format always overwritten. Attach and Release keep the source's
// reference count balanced, and the global and file readers build on GetData.
FORMATETC Request(CLIPFORMAT format, const FORMATETC* given) {
  FORMATETC request;
  if (given != nullptr) request = *given;
  else request.tymed = TYMED_HGLOBAL | TYMED_GDI | TYMED_ENHMF | TYMED_MFPICT;
  request.cfFormat = format;
  return request;
}

}  // namespace

COleDataObject::~COleDataObject() { Release(); }

// The old source is released before the new one gains a reference, so a caller attaching the same
// source again must hold a reference of its own.
void COleDataObject::Attach(COleDataSource* source, BOOL autoRelease) {
  Release();
  m_pSource = source;
  m_bAutoRelease = autoRelease && source != nullptr;
  if (m_bAutoRelease) source->InternalAddRef();
}

BOOL COleDataObject::AttachClipboard() {
  Release();
  COleDataSource* clipboard = nullptr;
  if (FAILED(OleGetClipboard(&clipboard))) return FALSE;
  Attach(clipboard, TRUE);
  // Attach has added its own reference, so the one that came from OleGetClipboard is given back.
  clipboard->InternalRelease();
  return TRUE;
}

void COleDataObject::Release() {
  if (m_pSource != nullptr && m_bAutoRelease) m_pSource->InternalRelease();
  // Clearing both members makes a second Release, such as the destructor's, do nothing.
  m_pSource = nullptr;
  m_bAutoRelease = FALSE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc) {
  if (m_pSource == nullptr) return FALSE;
  const FORMATETC request = Request(format, formatEtc);
  return m_pSource->QueryGetData(&request) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc) {
  if (medium == nullptr) return FALSE;
  *medium = STGMEDIUM{};
  if (m_pSource == nullptr) return FALSE;
  const FORMATETC request = Request(format, formatEtc);
  return SUCCEEDED(m_pSource->GetData(&request, medium)) ? TRUE : FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc) {
  FORMATETC request = Request(format, formatEtc);
  // Overrides the caller's choice of medium, as only a global block can be returned.
  request.tymed = TYMED_HGLOBAL;
  STGMEDIUM medium;
  if (!GetData(format, &medium, &request)) return nullptr;
  if (medium.tymed != TYMED_HGLOBAL) {
    ReleaseStgMedium(&medium);
    return nullptr;
  }
  // The medium is not released here, so the block passes to the caller, who has to free it.
  return medium.hGlobal;
}

CFile* COleDataObject::GetFileData(CLIPFORMAT format, LPFORMATETC formatEtc) {
  HGLOBAL block = GetGlobalData(format, formatEtc);
  if (block == nullptr) return nullptr;
  auto file = std::make_unique<CSharedFile>();
  try {
    // If this throws, the block has no owner yet and is freed below, while the unique_ptr deletes
    // the file object.
    file->SetHandle(block, FALSE);
  } catch (...) {
    GlobalFree(block);
    throw;
  }
  return file.release();
}

HRESULT OleGetClipboard(COleDataSource** dataObject) { return ole::OpenClipboardData(dataObject); }

BOOL IsClipboardFormatAvailable(UINT format) {
  COleDataObject data;
  if (!data.AttachClipboard()) return FALSE;
  return data.IsDataAvailable(static_cast<CLIPFORMAT>(format));
}
