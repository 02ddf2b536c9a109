// The XML writer behind the document's export seam.
#include "xml/writer/CXmlExportWriter.h"

#include "xml/writer/CXMLArch.h"

void CXmlExportWriter::WriteDocument(CPlexarDoc& document, const char* path) {
  CXMLArch scope;
  scope.ExportXmlDocument(&document, path);
}
