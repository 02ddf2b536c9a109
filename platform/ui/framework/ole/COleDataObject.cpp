// Reading data from a source of this process or from the clipboard.
#include "platform/ui/framework/ole/COleDataObject.h"

#include <memory>

#include "platform/base/CSharedFile.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/OleClipboard.h"

namespace {

FORMATETC Request(CLIPFORMAT format, const FORMATETC* given) {
  FORMATETC request;
  if (given != nullptr) request = *given;
  else request.tymed = TYMED_HGLOBAL | TYMED_ENHMF | TYMED_MFPICT;
  request.cfFormat = format;
  return request;
}

}  // namespace

COleDataObject::~COleDataObject() { Release(); }

void COleDataObject::Attach(COleDataSource* source, BOOL autoRelease) {
  Release();
  m_pSource = source;
  m_bAutoRelease = autoRelease && source != nullptr;
  if (m_bAutoRelease) source->InternalAddRef();
}

BOOL COleDataObject::AttachClipboard() {
  Release();
  if (COleDataSource* own = ole::ClipboardSource()) {
    Attach(own, TRUE);
    return TRUE;
  }
  m_bForeignClipboard = TRUE;
  return TRUE;
}

void COleDataObject::Release() {
  if (m_pSource != nullptr && m_bAutoRelease) m_pSource->InternalRelease();
  m_pSource = nullptr;
  m_bAutoRelease = FALSE;
  m_bForeignClipboard = FALSE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc) {
  if (m_bForeignClipboard) return ole::ForeignClipboardHas(format) ? TRUE : FALSE;
  if (m_pSource == nullptr) return FALSE;
  const FORMATETC request = Request(format, formatEtc);
  return m_pSource->QueryGetData(&request) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc) {
  if (medium == nullptr) return FALSE;
  *medium = STGMEDIUM{};
  if (m_bForeignClipboard) {
    if (formatEtc != nullptr && (formatEtc->tymed & TYMED_HGLOBAL) == 0) return FALSE;
    HGLOBAL block = ole::ForeignClipboardData(format);
    if (block == nullptr) return FALSE;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    return TRUE;
  }
  if (m_pSource == nullptr) return FALSE;
  const FORMATETC request = Request(format, formatEtc);
  return SUCCEEDED(m_pSource->GetData(&request, medium)) ? TRUE : FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc) {
  FORMATETC request = Request(format, formatEtc);
  request.tymed = TYMED_HGLOBAL;
  STGMEDIUM medium;
  if (!GetData(format, &medium, &request)) return nullptr;
  if (medium.tymed != TYMED_HGLOBAL) {
    ReleaseStgMedium(&medium);
    return nullptr;
  }
  return medium.hGlobal;
}

CFile* COleDataObject::GetFileData(CLIPFORMAT format, LPFORMATETC formatEtc) {
  HGLOBAL block = GetGlobalData(format, formatEtc);
  if (block == nullptr) return nullptr;
  auto file = std::make_unique<CSharedFile>();
  try {
    file->SetHandle(block, FALSE);
  } catch (...) {
    GlobalFree(block);
    throw;
  }
  return file.release();
}

BOOL IsClipboardFormatAvailable(UINT format) {
  COleDataObject data;
  if (!data.AttachClipboard()) return FALSE;
  return data.IsDataAvailable(static_cast<CLIPFORMAT>(format));
}
