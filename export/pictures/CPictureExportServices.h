// CPictureExportServices: the document's picture writers (BMP, JPEG, GIF,
// PNG, TIFF, TGA, EMF), its rendering of a page into a bitmap and its
// library icons, as the application installs them at start-up.
#pragma once

#include "document/DocumentServices.h"

class CPictureExportServices : public IExportServices {
 public:
  CBitmap* RenderMapToBitmap(CPlexarDoc& document, CPictureExportRequest& request, CRenderedBits* bits) override;
  BOOL ExportBmp(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) override;
  BOOL ExportJpeg(CPlexarDoc& document, const CString& path, CPictureExportRequest& request, int quality) override;
  BOOL ExportGif(CPlexarDoc& document, const CString& path, CPictureExportRequest& request,
                 IProgressStepper* progress, const COLORREF* preferred) override;
  BOOL ExportPng(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) override;
  BOOL ExportTiff(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) override;
  BOOL ExportTga(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) override;
  BOOL ExportEmf(CPlexarDoc& document, const CString& path, const CString& description,
                 CPictureExportRequest& request) override;
  CBitmap* MakeLibraryIcon(CPlexarDoc& document, CMapObject* object) override;
  void ExportEps(CPlexarDoc& document, const CString& path, const CVectorExportOptions& options) override;
  void ExportPdfFile(CPlexarDoc& document, const CString& path, const CVectorExportOptions& options) override;
  // ---- the export commands (ExportCommands.cpp) ----
  BOOL ExportPicture(CPlexarDoc& document, LPCTSTR path) override;
  void SetPictureTypeIndex(int index) override;
  BOOL ExportPdf(CPlexarDoc& document, const CString& path) override;
  BOOL ExportPowerPoint(CPlexarDoc& document, LPCTSTR path) override;
  BOOL ExportOutline(CPlexarDoc& document, int kind, const CString& path) override;
};
