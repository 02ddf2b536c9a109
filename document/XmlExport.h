// The seam through which the document's XML export reaches the XML writer,
// a layer above it; the application registers the writer at start-up.
#pragma once

class CPlexarDoc;

class IXmlDocumentWriter {
 public:
  virtual ~IXmlDocumentWriter() = default;
  // Writes the whole document as XML to path, replacing a file there only
  // when the new one is complete. Throws when it cannot.
  virtual void WriteDocument(CPlexarDoc& document, const char* path) = 0;
};

// Installs the writer (null: none) and answers the one installed before.
IXmlDocumentWriter* SetXmlDocumentWriter(IXmlDocumentWriter* writer);
IXmlDocumentWriter* GetXmlDocumentWriter();
