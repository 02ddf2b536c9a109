// The document's picture export operations: thin doors to the export
// services the application installs, so that the document layer needs no
// writer of its own.
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"

namespace {

// Each export operation of the document looks up one shared services pointer and passes the
// document, the path and the options on to it. The pointer starts null and changes only through
// SetExportServices; nothing here deletes the object, so whoever installs it must keep it alive
// while it is installed. Without services, the operations that return a result answer nullptr or
// FALSE, and the EPS and PDF ones do nothing.
IExportServices*& InstalledExportServices() {
  static IExportServices* services = nullptr;
  return services;
}

}  // namespace

IExportServices* SetExportServices(IExportServices* services) {
  // The old pointer is read before it is overwritten and goes back to the caller, who can install
  // it again later or pass nullptr to remove the services.
  IExportServices* previous = InstalledExportServices();
  InstalledExportServices() = services;
  return previous;
}

IExportServices* GetExportServices() { return InstalledExportServices(); }

CBitmap* CPlexarDoc::RenderMapToBitmap(CPictureExportRequest* request, CRenderedBits* bits) {
  IExportServices* services = GetExportServices();
  // The request is dereferenced for the call, so a null one has to be turned away here; bits is
  // handed on unchecked, and the services must cope with null there.
  return services != nullptr && request != nullptr ? services->RenderMapToBitmap(*this, *request, bits) : nullptr;
}

BOOL CPlexarDoc::ExportBmp(const CString& path, CPictureExportRequest* request) {
  IExportServices* services = GetExportServices();
  return services != nullptr && request != nullptr && services->ExportBmp(*this, path, *request);
}

BOOL CPlexarDoc::ExportJpeg(const CString& path, CPictureExportRequest* request, int quality) {
  IExportServices* services = GetExportServices();
  return services != nullptr && request != nullptr && services->ExportJpeg(*this, path, *request, quality);
}

BOOL CPlexarDoc::ExportGif(const CString& path, CPictureExportRequest* request, IProgressStepper* progress,
                           const COLORREF* preferred) {
  IExportServices* services = GetExportServices();
  // progress and preferred go through as they are, null included; only the request is tested.
  return services != nullptr && request != nullptr &&
         services->ExportGif(*this, path, *request, progress, preferred);
}

BOOL CPlexarDoc::ExportPng(const CString& path, CPictureExportRequest* request) {
  IExportServices* services = GetExportServices();
  return services != nullptr && request != nullptr && services->ExportPng(*this, path, *request);
}

BOOL CPlexarDoc::ExportTiff(const CString& path, CPictureExportRequest* request) {
  IExportServices* services = GetExportServices();
  return services != nullptr && request != nullptr && services->ExportTiff(*this, path, *request);
}

BOOL CPlexarDoc::ExportTga(const CString& path, CPictureExportRequest* request) {
  IExportServices* services = GetExportServices();
  return services != nullptr && request != nullptr && services->ExportTga(*this, path, *request);
}

BOOL CPlexarDoc::ExportEmf(const CString& path, const CString& description, CPictureExportRequest* request) {
  IExportServices* services = GetExportServices();
  return services != nullptr && request != nullptr && services->ExportEmf(*this, path, description, *request);
}

CBitmap* CPlexarDoc::MakeLibraryIcon(CMapObject* object) {
  IExportServices* services = GetExportServices();
  return services != nullptr && object != nullptr ? services->MakeLibraryIcon(*this, object) : nullptr;
}

void CPlexarDoc::ExportEps(const CString& path, CString, const CVectorExportOptions& options) {
  // There is no result to return, so a caller cannot tell from this call whether a file was
  // written.
  if (IExportServices* services = GetExportServices()) services->ExportEps(*this, path, options);
}

void CPlexarDoc::ExportPdfFile(const CString& path, const CVectorExportOptions& options) {
  if (IExportServices* services = GetExportServices()) services->ExportPdfFile(*this, path, options);
}

// The menu command has no path to give; the null path reaches the services, which have to accept
// it.
void CPlexarDoc::OnExportHtml() { ExportHtml(nullptr); }

BOOL CPlexarDoc::ExportHtml(LPCTSTR path) {
  IExportServices* services = GetExportServices();
  return services != nullptr ? services->ExportHtml(*this, path) : FALSE;
}
