// The run-time binding of the XML parser, its callback table and the push
// parse of one file.
#include "xml/reader/XmlParserBinding.h"

#include <libxml/SAX.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlmemory.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "platform/base/CrtCompat.h"
#include "platform/base/IPrompt.h"
#include "resources/resource.h"
#include "xml/reader/XmlReaderFrame.h"
#include "xml/writer/CGigaBuffer.h"
#include "xml/writer/CXmlOutputStream.h"

namespace {

// The entry points the reader is bound to while a parse runs.
struct CXmlParserBindingTable {
  bool bound = false;
  xmlParserCtxtPtr (*createPushParserCtxt)(xmlSAXHandlerPtr, void*, const char*, int, const char*) = nullptr;
  int (*parseChunk)(xmlParserCtxtPtr, const char*, int, int) = nullptr;
  void (*freeParserCtxt)(xmlParserCtxtPtr) = nullptr;
  xmlChar* (*stringDecodeEntities)(xmlParserCtxtPtr, const xmlChar*, int, xmlChar, xmlChar, xmlChar) = nullptr;
  xmlChar* (*encodeEntitiesReentrant)(xmlDocPtr, const xmlChar*) = nullptr;
  void (*memFree)(void*) = nullptr;
};

CXmlParserBindingTable& Binding() {
  static CXmlParserBindingTable table;
  return table;
}

// The library linked into the program.
class CLinkedXmlParser : public IXmlParserBinder {
 public:
  bool Load() override { return true; }
  void* Lookup(const char* name) override {
    const struct {
      const char* name;
      void* entry;
    } entries[] = {
        {"xmlCreatePushParserCtxt", reinterpret_cast<void*>(&xmlCreatePushParserCtxt)},
        {"xmlParseChunk", reinterpret_cast<void*>(&xmlParseChunk)},
        {"xmlFreeParserCtxt", reinterpret_cast<void*>(&xmlFreeParserCtxt)},
        {"xmlStringDecodeEntities", reinterpret_cast<void*>(&xmlStringDecodeEntities)},
        {"xmlEncodeEntitiesReentrant", reinterpret_cast<void*>(&xmlEncodeEntitiesReentrant)},
        {"xmlMemFree", reinterpret_cast<void*>(&xmlMemFree)},
    };
    for (const auto& entry : entries) {
      if (std::string(entry.name) == name) return entry.entry;
    }
    return nullptr;
  }
  void Release() override {}
};

IXmlParserBinder*& InstalledBinder() {
  static IXmlParserBinder* binder = nullptr;
  return binder;
}

IXmlParserBinder& CurrentBinder() {
  static CLinkedXmlParser linked;
  return InstalledBinder() != nullptr ? *InstalledBinder() : linked;
}

template <class T>
void LookUpEntry(T& slot, const char* name, bool& complete) {
  slot = reinterpret_cast<T>(CurrentBinder().Lookup(name));
  if (slot == nullptr) complete = false;
}

// One parse: the frame the callbacks feed, the parser's context, and the
// first failure, which stops the parser and is raised again once the
// parser has returned.
struct CXmlParseRun {
  CXmlReaderFrame* frame = nullptr;
  xmlParserCtxtPtr context = nullptr;
  std::exception_ptr failure;
};

xmlSAXHandlerV1& SaxTable() {
  static xmlSAXHandlerV1 table;
  return table;
}

// Runs one callback's work; what it throws is kept and the parser stopped,
// so that no exception crosses the parser's frames and no further callback
// does anything.
template <class Work>
void GuardCallback(void* data, Work&& work) {
  auto* run = static_cast<CXmlParseRun*>(data);
  if (run == nullptr || run->failure != nullptr) return;
  try {
    work(*run);
  } catch (...) {
    run->failure = std::current_exception();
    if (run->context != nullptr) xmlStopParser(run->context);
  }
}

void SaxSetDocumentLocator(void* data, xmlSAXLocatorPtr locator) {
  GuardCallback(data, [locator](CXmlParseRun& run) { run.frame->OnSetDocumentLocator(run.context, locator); });
}

void SaxStartDocument(void* data) {
  GuardCallback(data, [](CXmlParseRun& run) { run.frame->OnStartDocument(run.context); });
}

void SaxStartElement(void* data, const xmlChar* name, const xmlChar** attributes) {
  GuardCallback(data, [name, attributes](CXmlParseRun& run) {
    run.frame->OnStartElement(run.context, reinterpret_cast<const char*>(name),
                              reinterpret_cast<const char**>(attributes));
  });
}

void SaxEndElement(void* data, const xmlChar* name) {
  GuardCallback(data, [name](CXmlParseRun& run) {
    run.frame->OnEndElement(run.context, reinterpret_cast<const char*>(name));
  });
}

void SaxCharacters(void* data, const xmlChar* characters, int length) {
  GuardCallback(data, [characters, length](CXmlParseRun& run) {
    run.frame->OnCharacters(run.context, reinterpret_cast<const char*>(characters), length);
  });
}

// The parser's errors, recoverable or not, end the parse with the
// parser's own text and the line it stands at.
void SaxError(void* data, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char text[256] = {};
  std::vsnprintf(text, sizeof text, format != nullptr ? format : "", args);
  va_end(args);
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  GuardCallback(data, [&message](CXmlParseRun& run) {
    throw ErrFatalError(message.c_str(), run.frame->CurrentLine());
  });
}

int SaxAnswerNone(void*) { return 0; }
// The callbacks that do nothing: a warning, a comment or a CDATA section
// never reaches an element (without its own callback the parser would
// hand a CDATA section to the characters).
void SaxIgnoreSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void SaxIgnoreEntityDecl(void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {}
void SaxIgnoreNotationDecl(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void SaxIgnoreAttributeDecl(void*, const xmlChar*, const xmlChar*, int, int, const xmlChar*, xmlEnumerationPtr tree) {
  // The declaration's list is the callback's to free.
  if (tree != nullptr) xmlFreeEnumeration(tree);
}
void SaxIgnoreElementDecl(void*, const xmlChar*, int, xmlElementContentPtr) {}
void SaxIgnoreUnparsedEntityDecl(void*, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void SaxIgnoreDocumentEnd(void*) {}
void SaxIgnoreName(void*, const xmlChar*) {}
void SaxIgnoreText(void*, const xmlChar*, int) {}
void SaxIgnoreInstruction(void*, const xmlChar*, const xmlChar*) {}
void SaxIgnoreMessage(void*, const char*, ...) {}
xmlParserInputPtr SaxResolveNoEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }
xmlEntityPtr SaxFindNoEntity(void*, const xmlChar*) { return nullptr; }

// Frees the context with the document the parser keeps of a file's entity
// declarations, which freeing the context leaves behind.
void FreeParseContext(xmlParserCtxtPtr context) {
  if (context == nullptr) return;
  if (context->myDoc != nullptr) {
    xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
  }
  Binding().freeParserCtxt(context);
}

void ShowXmlParserMessage(const CString& text, UINT icon) {
  ShowPrompt(text, CString("XML parser"), MB_OK | icon);
}

CString LoadXmlText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

void WriteBreakLine(int line) {
  CXmlParseLog& log = XmlParseLog();
  if (!log.IsOpen()) return;
  log.WriteText(static_cast<const char*>(LoadXmlText(IDS_XML_BREAK_LINE))).WriteInt(line).WriteText("\r\n");
  log.FinishLog();
}

// The final message of a failure, and whether it breaks the log.
void ReportClassifiedFailure(const char* path, int line) {
  try {
    throw;
  } catch (const ErrLoadDLL&) {
    ShowXmlParserMessage(LoadXmlText(IDS_XML_LOAD_DLL), MB_ICONHAND);
  } catch (const ErrCorrupt& e) {
    ShowXmlParserMessage(CrtFormat(LoadXmlText(IDS_XML_OCCUR_ERROR), e.GetText()).c_str(), MB_ICONHAND);
    WriteBreakLine(line);
  } catch (const ErrFatalError& e) {
    ShowXmlParserMessage(
        CrtFormat(LoadXmlText(IDS_XML_PARSE_TERMINATED), e.GetText(), e.GetCode(), path != nullptr ? path : "").c_str(),
        MB_ICONHAND);
  } catch (const ErrMemAlloc&) {
    ShowXmlParserMessage(LoadXmlText(IDS_XML_MEMORY_ERROR), MB_ICONEXCLAMATION);
    WriteBreakLine(line);
  } catch (const std::bad_alloc&) {
    ShowXmlParserMessage(LoadXmlText(IDS_XML_MEMORY_ERROR), MB_ICONEXCLAMATION);
    WriteBreakLine(line);
  } catch (const ErrInternalError& e) {
    ShowXmlParserMessage(CrtFormat(LoadXmlText(IDS_XML_INTERNAL_ERROR), e.GetText()).c_str(), MB_ICONHAND);
  } catch (const base_excp& e) {
    ShowXmlParserMessage(CrtFormat(LoadXmlText(IDS_XML_ERROR_TEXT), e.GetText()).c_str(), MB_ICONHAND);
    WriteBreakLine(line);
  } catch (...) {
    ShowXmlParserMessage(LoadXmlText(IDS_XML_CRITICAL_ERROR), MB_ICONHAND);
    WriteBreakLine(line);
  }
  // Whatever the kind, the log is not left open behind a failed import.
  if (XmlParseLog().IsOpen()) XmlParseLog().CloseLog();
}

// Whether path names a regular file that can be read.
FILE* OpenRegularFile(const char* path) {
  struct stat status {};
  if (path == nullptr || *path == '\0' || stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  return std::fopen(path, "rb");
}

}  // namespace

IXmlParserBinder* SetXmlParserBinder(IXmlParserBinder* binder) {
  IXmlParserBinder* previous = InstalledBinder();
  InstalledBinder() = binder;
  return previous;
}

void BindXmlParser() {
  CXmlParserBindingTable& table = Binding();
  if (table.bound) return;
  if (!CurrentBinder().Load()) throw ErrLoadDLL("");
  bool complete = true;
  LookUpEntry(table.createPushParserCtxt, "xmlCreatePushParserCtxt", complete);
  LookUpEntry(table.parseChunk, "xmlParseChunk", complete);
  LookUpEntry(table.freeParserCtxt, "xmlFreeParserCtxt", complete);
  LookUpEntry(table.stringDecodeEntities, "xmlStringDecodeEntities", complete);
  LookUpEntry(table.encodeEntitiesReentrant, "xmlEncodeEntitiesReentrant", complete);
  LookUpEntry(table.memFree, "xmlMemFree", complete);
  if (!complete) {
    CurrentBinder().Release();
    table = CXmlParserBindingTable();
    throw ErrCorrupt("");
  }
  table.bound = true;
}

void UnbindXmlParser() {
  CXmlParserBindingTable& table = Binding();
  if (!table.bound) return;
  CurrentBinder().Release();
  table = CXmlParserBindingTable();
}

bool XmlParserBound() { return Binding().bound; }

void InitXmlSaxTable() {
  xmlSAXHandlerV1& sax = SaxTable();
  sax = xmlSAXHandlerV1();
  // The version-1 form: elements arrive with their attributes as one list,
  // and nothing is asked of the parser beyond these.
  sax.initialized = 0;
  sax.setDocumentLocator = SaxSetDocumentLocator;
  sax.startDocument = SaxStartDocument;
  sax.startElement = SaxStartElement;
  sax.endElement = SaxEndElement;
  sax.characters = SaxCharacters;
  sax.error = SaxError;
  sax.fatalError = SaxError;
  // No entity is ever declared, resolved or loaded: a file cannot make the
  // reader open another file or expand a text of its own making.
  sax.isStandalone = SaxAnswerNone;
  sax.hasInternalSubset = SaxAnswerNone;
  sax.hasExternalSubset = SaxAnswerNone;
  sax.resolveEntity = SaxResolveNoEntity;
  sax.getEntity = SaxFindNoEntity;
  sax.getParameterEntity = SaxFindNoEntity;
  sax.internalSubset = SaxIgnoreSubset;
  sax.externalSubset = SaxIgnoreSubset;
  sax.entityDecl = SaxIgnoreEntityDecl;
  sax.notationDecl = SaxIgnoreNotationDecl;
  sax.attributeDecl = SaxIgnoreAttributeDecl;
  sax.elementDecl = SaxIgnoreElementDecl;
  sax.unparsedEntityDecl = SaxIgnoreUnparsedEntityDecl;
  sax.endDocument = SaxIgnoreDocumentEnd;
  sax.reference = SaxIgnoreName;
  sax.ignorableWhitespace = SaxIgnoreText;
  sax.processingInstruction = SaxIgnoreInstruction;
  sax.comment = SaxIgnoreName;
  sax.warning = SaxIgnoreMessage;
  sax.cdataBlock = SaxIgnoreText;
}

void ReportXmlFailure(int line) { ReportClassifiedFailure(nullptr, line); }

bool ParseXmlFile(CXmlReaderFrame& frame, const char* path) {
  frame.BeginParse(path);
  FILE* file = OpenRegularFile(path);
  if (file == nullptr) {
    ShowXmlParserMessage(CrtFormat(LoadXmlText(IDS_XML_CANNOT_OPEN), path != nullptr ? path : "").c_str(),
                         MB_ICONHAND);
    return false;
  }
  CXmlParseRun run;
  run.frame = &frame;
  int line = 0;
  try {
    char first[8];
    const std::size_t firstLength = std::fread(first, 1, sizeof first, file);
    if (firstLength > 0) {
      BindXmlParser();
      CXmlParserBindingTable& table = Binding();
      run.context = table.createPushParserCtxt(reinterpret_cast<xmlSAXHandlerPtr>(&SaxTable()), &run, first,
                                               static_cast<int>(firstLength), path);
      if (run.context == nullptr) throw ErrMemAlloc("");
      // Pieces of 64 KB: the parser carries unfinished markup from one
      // piece to the next, so the size changes nothing but the speed.
      std::string piece(64 * 1024, '\0');
      while (run.failure == nullptr) {
        const std::size_t length = std::fread(piece.data(), 1, piece.size(), file);
        if (length == 0) break;
        table.parseChunk(run.context, piece.data(), static_cast<int>(length), 0);
      }
      if (run.failure == nullptr) table.parseChunk(run.context, nullptr, 0, 1);
      line = frame.CurrentLine();
      frame.OnSetDocumentLocator(nullptr, nullptr);
      FreeParseContext(run.context);
      run.context = nullptr;
      UnbindXmlParser();
      if (run.failure != nullptr) std::rethrow_exception(run.failure);
    }
    if (std::ferror(file) != 0) throw ErrFatalError(std::strerror(EIO), line);
    if (!frame.RootSeen()) throw ErrFatalError(LoadXmlText(IDS_XML_NO_ROOT), line);
  } catch (...) {
    frame.OnSetDocumentLocator(nullptr, nullptr);
    if (run.context != nullptr && Binding().bound) FreeParseContext(run.context);
    UnbindXmlParser();
    std::fclose(file);
    TempTextPool().Empty();
    ReportClassifiedFailure(path, line);
    return false;
  }
  std::fclose(file);
  TempTextPool().Empty();
  return true;
}

int CXmlReaderFrame::CurrentLine() const {
  const auto* locator = static_cast<const xmlSAXLocator*>(m_pLocator);
  if (locator == nullptr || m_pContext == nullptr || locator->getLineNumber == nullptr) return 0;
  return locator->getLineNumber(m_pContext);
}
