// The document that a native archive stream belongs to, as the records
// stored through the stream reach it.
#pragma once

class CDocument;
class CDrawing;

class IArchiveDocument {
 public:
  virtual ~IArchiveDocument() = default;
  // The drawing whose pages, fonts and palette the records refer to.
  virtual CDrawing* GetDrawing() = 0;
  // The document as the framework archives that nested records open know
  // it (their document pointer).
  virtual CDocument* GetFrameworkDocument() = 0;
  // Whether the document was made through a document template, and so can
  // make container items for the embedded objects it reads.
  virtual bool HasDocTemplate() = 0;
};
