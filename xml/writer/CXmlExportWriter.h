// The XML writer as the document's export reaches it.
#pragma once

#include "document/XmlExport.h"

class CXmlExportWriter : public IXmlDocumentWriter {
 public:
  // One scope object around ExportXmlDocument; its exceptions pass.
  void WriteDocument(CPlexarDoc& document, const char* path) override;
};
