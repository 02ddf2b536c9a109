// Reading other map files without showing them: the page names of a file,
// and the documents that a map links to, walked link by link.
#pragma once
#include <memory>
#include <vector>

#include "platform/base/CList.h"
#include "platform/base/CString.h"

class CPlexarDoc;

// What one walk over linked documents collects; the caller builds it and
// hands it down every level.
struct CLinkCollection {
  // 2: only the objects selected in the first document's active map view.
  int mode = 0;
  // The pages of the first document that are scanned.
  std::vector<int> pageIndexes;
  // Every document reached, the starting one first.
  std::vector<CPlexarDoc*> documents;
  // The documents the walk read from their files: shown in no window, and
  // closed with the record.
  std::vector<std::unique_ptr<CPlexarDoc>> loaded;
  // How many links deep the walk goes from the starting document.
  int maxDepth = 16;

  CLinkCollection();
  ~CLinkCollection();
  CLinkCollection(const CLinkCollection&) = delete;
  CLinkCollection& operator=(const CLinkCollection&) = delete;
};

// Appends the name of every page of the map file at path, in page order.
// FALSE, with nothing appended, when the file is missing or cannot be read.
BOOL ExportDocumentToFile(CStringList& names, LPCTSTR path);
