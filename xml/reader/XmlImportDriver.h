// The import of one XML document into a new document of the program.
#pragma once

#include "xml/reader/XmlReaderFrame.h"

class CPlexarDoc;
class CXMLArch;
class IPlexarApplication;

// Imports the file at path (an empty path asks for one first) and answers
// the finished document: named after the file, in the recent-file list, but
// without a path, so that the first Save asks for a native file and never
// writes over the XML file. Null when the user cancelled or the import
// failed; a failure has been shown to the user once, and the document the
// import made (and only that one) is closed. The statistics of the import
// go to statistics when given.
CPlexarDoc* ImportXmlDocument(CXMLArch& scope, IPlexarApplication& application, const char* path,
                              CXmlImportStatistics* statistics = nullptr);
