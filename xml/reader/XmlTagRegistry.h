// The element names of the XML format with their handlers and nesting
// rules.
#pragma once

#include <vector>

#include "xml/reader/CXMLTagTable.h"

constexpr const char XmlRootTagName[] = "PlexarDocument";

// Adds the 179 element names with their handlers and permitted children; a
// name present already keeps its entry.
void RegisterXmlTags(CXMLTagTable& table);
// Gives every kind that has a nesting rule its own index (from 1) and
// resolves the permitted children to indexes; answers the highest index.
int AssignTagIndexes(CXMLTagTable& table);
inline const std::vector<int>& ChildIndexesOf(const CXMLTagEntry& entry) { return entry.m_ChildIndexes; }

// The handlers every element without its own uses: open the element's
// level with its children allowed, and close it.
void XmlGenericStart(CXmlReaderFrame& frame, const char* name, const char** attributes);
void XmlGenericEnd(CXmlReaderFrame& frame);

// The handlers of the document level, in XmlDocumentHandlers.cpp; each
// element name's pair, or false for a name they do not handle.
bool FindDocumentHandlers(const char* name, XmlStartHandler* start, XmlEndHandler* end);
// The handlers of map objects and their cells, in XmlObjectHandlers.cpp.
bool FindObjectHandlers(const char* name, XmlStartHandler* start, XmlEndHandler* end);
// The handlers of text, its formats and the font table, in
// XmlTextHandlers.cpp.
bool FindTextHandlers(const char* name, XmlStartHandler* start, XmlEndHandler* end);
// The handlers of line and fill formats, the palette and the layers, in
// XmlFormatHandlers.cpp.
bool FindFormatHandlers(const char* name, XmlStartHandler* start, XmlEndHandler* end);
// The handlers of links, double-click actions, the hyperlink and resource
// tables, picture data, embedded objects and the rows of an object, in
// XmlLinkHandlers.cpp.
bool FindLinkHandlers(const char* name, XmlStartHandler* start, XmlEndHandler* end);
