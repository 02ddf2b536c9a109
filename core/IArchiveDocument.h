// The document that a native archive stream belongs to, as the records
// stored through the stream reach it.
#pragma once

class CArchiveStream;
class CDocument;
class CDrawing;
class CMapObject;
class IEmbeddedItem;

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
  // Storing: one framed hyperlink chunk of the object's subtree into ar.
  // Loading: ar stands on such a chunk's payload, applied to the subtree.
  // Documents that keep no hyperlink pages write and apply nothing.
  virtual int SerializeHyperlinkChunk(CArchiveStream& ar, CMapObject* object) { return 1; }
  // A new, empty container item of the document for an embedded object
  // that a record is about to read; null for documents that hold none.
  virtual IEmbeddedItem* CreateEmbeddedItem() { return nullptr; }
};

// The archive document that a framework archive's document is, for model
// code that holds only the archive; null for none or a document of another
// kind. Only the document layer knows the classes, so it installs the
// conversion; without one every document converts to null.
using ArchiveDocumentConversion = IArchiveDocument* (*)(CDocument* document);
void SetArchiveDocumentConversion(ArchiveDocumentConversion conversion);
IArchiveDocument* ArchiveDocumentOf(CDocument* document);
