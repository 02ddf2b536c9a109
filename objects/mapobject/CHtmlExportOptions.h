// CHtmlExportOptions: the options of one web-page export, filled from the
// HTML Properties dialog, read by the page writer and by the objects of a
// page when they write their image-map areas.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CPlexarDoc;

// One document exported together with the current one.
struct CHtmlExportDocument {
  CString PathName;
  // In page order; a page's position is its index.
  std::vector<CString> PageNames;
  // The name its pages are written and linked under; unique within one
  // export. Empty: the title of PathName.
  CString ExportTitle;
  // The open document; null for a record made without one.
  CPlexarDoc* Document = nullptr;
  int GetPageCount() const { return static_cast<int>(PageNames.size()); }
};

struct CHtmlExportOptions {
  // 0 whole page, 1 all objects of the page, 2 the selected objects.
  int Mode = 0;
  // 1: the picture size follows Zoom; 0: fitted to Width x Height pixels.
  int OriginalSize = 1;
  int Width = 200;
  int Height = 200;
  double Zoom = 1.0;
  COLORREF Background = RGB(255, 255, 255);
  // 0 GIF, 1 JPEG, 2 PNG.
  int PictureFormat = 0;
  int JpegQuality = 75;
  // Image maps from the objects' links.
  int ObjectHyperlinks = 1;
  // Back and next links between the pages.
  int PageLinks = 1;
  // The linked documents are exported too, and links to documents of ours
  // become links to their exported pages.
  bool ConvertDocumentLinks = false;
  int CreateFolder = 0;
  // Positions of the exported pages of the current document, in export
  // order: page links name these.
  std::vector<int> PagePositions;
  // Positions of the exported pages of the first listed document.
  std::vector<int> FirstDocumentPagePositions;
  // Every file of the export in the order written: page files as full
  // paths, pictures as the pages name them.
  std::vector<CString> FilesWritten;
  // The exporting document first, then every linked document exported.
  std::vector<CHtmlExportDocument> Documents;
  // The folder of the document whose pages are written: its relative
  // document links name files there.
  CString CurrentFolder;
};
