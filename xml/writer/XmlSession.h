// The state of one XML operation, owned by its scope object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xml/writer/CXMLArch.h"
#include "xml/writer/CXmlOutputStream.h"

class CMapObject;

struct CXMLArch::CSession {
  // The nesting level of the element being written; the root is at 0.
  int depth = -1;
  std::unique_ptr<CXmlOutputStream> output;
  CPlexarDoc* document = nullptr;
  // The reader's part, reset here for the import to come.
  int textTransformMode = 0;
  int resultDialogValue = 2;
  std::vector<std::vector<CMapObject*>> pageObjects;
  std::vector<int> pageHighestId;

  // The writer's lists, alive during one WriteXmlDocument.
  bool colourMarks[256] = {};
  std::vector<std::string> fontNames;
  std::vector<CHyperlinkEntry> hyperlinks;
  std::vector<CMapObject*> resources;
};
