// CHtmlExportOptions: what the HTML export tells the objects of a page
// when they write their image-map areas; the export fills it.
#pragma once

#include <vector>

#include "platform/base/CString.h"

// One document exported together with the current one.
struct CHtmlExportDocument {
  CString PathName;
  // In page order; a page's position is its index.
  std::vector<CString> PageNames;
  int GetPageCount() const { return static_cast<int>(PageNames.size()); }
};

struct CHtmlExportOptions {
  // Links to documents of ours become links to their exported pages.
  bool ConvertDocumentLinks = false;
  std::vector<CHtmlExportDocument> Documents;
  // Positions of the exported pages of the current document, in export
  // order: page links name these.
  std::vector<int> PagePositions;
  // Positions of the exported pages of the first listed document.
  std::vector<int> FirstDocumentPagePositions;
};
