// The XML parser behind the reader: its entry points, the callbacks it is
// given, and the push parse of one file with its failure messages.
#pragma once

class CXmlReaderFrame;

// Where the parser's entry points come from. The program takes them from
// the linked library; tests put in one that lacks the library or an entry
// point.
class IXmlParserBinder {
 public:
  virtual ~IXmlParserBinder() = default;
  // False when the library cannot be had.
  virtual bool Load() = 0;
  // The entry point of that name; null when the library lacks it.
  virtual void* Lookup(const char* name) = 0;
  virtual void Release() = 0;
};

// Installs a binder (null: the linked library) and answers the one before.
IXmlParserBinder* SetXmlParserBinder(IXmlParserBinder* binder);

// Loads the six entry points. Throws ErrLoadDLL (empty text) without the
// library, ErrCorrupt (empty text) when any entry point is missing, the
// library released again.
void BindXmlParser();
// Releases the library when it is held.
void UnbindXmlParser();
bool XmlParserBound();

// Fills the parser's callback table with the reader frame's callbacks.
void InitXmlSaxTable();

// Parses the file at path into the frame's handlers. True when the whole
// file was read with a document element and no failure; otherwise the
// failure has been shown to the user once (a file that cannot be opened
// as well), the break line written to the parse log where its kind asks
// for it and the log closed. The parser is released on every path.
bool ParseXmlFile(CXmlReaderFrame& frame, const char* path);

// Shows the message of a failure that ended an import, as ParseXmlFile
// does for the exceptions of the parse; call inside a catch block.
void ReportXmlFailure(int line);
