// The element names the XML reader knows, each with its start and end
// handler and the nesting rule of its kind.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CXmlReaderFrame;

// A start handler gets the element's name and its attributes (name and
// value pairs ended by a null name; null when there are none).
using XmlStartHandler = void (*)(CXmlReaderFrame& frame, const char* name, const char** attributes);
using XmlEndHandler = void (*)(CXmlReaderFrame& frame);

class CXMLTagEntry {
 public:
  static constexpr std::size_t MaxNameLength = 63;

  // A longer name is cut to MaxNameLength characters.
  CXMLTagEntry(const char* name, XmlStartHandler start, XmlEndHandler end);
  virtual ~CXMLTagEntry() = default;

  const char* Name() const { return m_Name.c_str(); }
  XmlStartHandler m_pStart;
  XmlEndHandler m_pEnd;
  // The kind's word in the nesting rules; 0 for a kind accepted anywhere
  // its parent lets any element stand (the root and IndexDecoder).
  int m_TagIndex = 0;
  // The kinds that may stand directly inside this one, by name.
  std::vector<std::string> m_Children;
  // The same kinds by their tag indexes, once the indexes are given.
  std::vector<int> m_ChildIndexes;

 private:
  std::string m_Name;
};

class CXMLTagTable {
 public:
  // The entry of exactly that name, or null. The entry found last is
  // tried first.
  CXMLTagEntry* Find(const char* name);
  // False, and the entry discarded, when the name is present already.
  bool Add(std::unique_ptr<CXMLTagEntry> entry);
  bool Remove(const char* name);
  void DeleteAll();
  std::size_t Count() const { return m_Entries.size(); }

 private:
  std::unordered_map<std::string, std::unique_ptr<CXMLTagEntry>> m_Entries;
  CXMLTagEntry* m_pLastFound = nullptr;
};
