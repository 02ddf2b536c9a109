// The scope of one XML export or import, and the export's writer of the
// whole document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "xml/writer/XmlExceptions.h"

class CCell;
class CMapObject;
class CMapPage;
class CPlexarDoc;
class CXmlOutputStream;

// The ends of the module's file dialogs.
constexpr int XmlDialogOk = 0;
constexpr int XmlDialogFailed = 1;
constexpr int XmlDialogCancelled = 2;

// Every XML operation runs inside one scope object. The module's state
// lives in the session it owns, so that no operation sees what another
// left behind; the destructor discards what an operation ended by an
// exception still holds (a half-written export never replaces its target).
class CXMLArch {
 public:
  class ErrBadSection : public base_excp {
   public:
    using base_excp::base_excp;
  };

  // One hyperlink entry of the writer's table.
  struct CHyperlinkEntry {
    std::string target;  // ANSI, as the model keeps it
    const char* linkType = "";
    int page = -1;
  };

  CXMLArch();
  virtual ~CXMLArch();
  CXMLArch(const CXMLArch&) = delete;
  CXMLArch& operator=(const CXMLArch&) = delete;

  // Writes the document to path ("untitled.pxx" or the title proposed in
  // the save dialog when path is empty). True when the file was written,
  // false when the dialog was cancelled. Throws ErrOpenFile when the file
  // cannot be opened, ErrFatalError when writing it failed (the old file
  // then stays as it was), and lets the writer's exceptions pass.
  bool ExportXmlDocument(CPlexarDoc* document, const char* path);

  // The module's file dialogs over a buffer of at least 260 characters:
  // XmlDialogOk with the chosen path in the buffer, XmlDialogCancelled, or
  // XmlDialogFailed for any other end (the buffer as it was).
  static int ShowXmlSaveDialog(char* nameBuffer);
  static int ShowXmlOpenDialog(char* nameBuffer);

  // The writer: the whole document to the session's output stream, which
  // must be open at depth -1.
  void WriteXmlDocument(CPlexarDoc* document);
  void WritePage(CMapPage* page);
  void WriteObject(CMapObject* object, int position);
  // One cell element; value types as XmlValueType, base the word of a
  // compact formula ("Width", "Height", "TextWidth", "TextHeight") or null.
  void WriteCell(const char* name, const CCell& cell, int valueType, const char* base);

  // For tests: a writer into a string instead of a file.
  void BeginStringOutput(CPlexarDoc* document);
  std::string TakeStringOutput();

  CMapObject* m_pCurrentObject = nullptr;
  CPlexarDoc* m_pDocument = nullptr;

  struct CSession;
  CSession& Session() { return *m_pSession; }

 private:
  // Element forms.
  void Open(const char* name, const std::string& attributes = std::string());
  void Close(const char* name);
  void Leaf(const char* name, const std::string& value, const std::string& attributes = std::string());
  void Empty(const char* name, const std::string& attributes);
  void MultiLine(const char* name, const std::string& escapedText, const std::string& attributes = std::string());
  void Base64Lines(const char* name, const unsigned char* data, std::size_t length,
                   const std::string& attributes = std::string());
  void Mark(int index);

  void WriteDocumentProperties();
  void WriteDefaultSettings();
  void WriteLayers();
  void WritePages();
  void WriteTables();
  void WriteResources();

  void WriteBackground(const CCell& cell);
  void WriteCommonSections(CMapObject* object);
  void WriteLinkAndDblClick(CMapObject* object);
  void WriteChildren(CMapObject* parent);
  void WriteGuide(CMapObject* guide, int position);
  void WriteGeometries(CMapObject* shape);
  void WriteText(CMapObject* shape);
  void WriteOleData(CMapObject* object);
  int FontNumber(const char* faceName);
  int PagePosition(int pageId) const;
  CHyperlinkEntry MakeHyperlinkEntry(CMapObject* object);

  std::unique_ptr<CSession> m_pSession;
};

// A text block's text in UTF-8: each character run's characters converted
// with the code page of its font's character set (the ANSI page where the
// set has none), up to the last run's end.
class IFormulaTextBlock;
class CDrawing;
std::string GetTextAsUtf8(IFormulaTextBlock* block, const CString& text, const CDrawing& drawing);
