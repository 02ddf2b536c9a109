// The frame of the XML reader between the parser's callbacks and the
// element handlers: the nesting rules, the element and slot-record stacks,
// the value text, the skipped subtrees and the warnings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "xml/reader/CXMLTagTable.h"

class CGigaBuffer;
class IXmlImportBuilder;

// Which element kinds may stand directly inside the element open at each
// level. Every open element has a level of its own, however deep the file
// nests: no two levels share their rules.
class CBoolSwitch {
 public:
  // One level, the document's, where no kind is allowed.
  void Reset(int indexCount);
  void OpenLevel();
  // Never below the document's level.
  void CloseLevel();
  // Allows the listed kinds in the level open last; false, and the rest of
  // the list unread, at an index outside the table.
  bool AllowChildren(const std::vector<int>& tagIndexes);
  bool IsAllowed(int tagIndex) const;
  // 0 at the document's level.
  int Depth() const { return static_cast<int>(m_Levels.size()) - 1; }

 private:
  int m_IndexCount = 0;
  std::vector<std::vector<bool>> m_Levels{std::vector<bool>()};
};

// One child value of a container element.
struct CXmlSlot {
  int present = 0;
  // The child's "F" and "Err" attributes; null when it had none.
  std::unique_ptr<std::string> formula;
  std::unique_ptr<std::string> error;
  int64_t intValue = 0;
  double realValue = 0.0;
  std::string textValue;
};

// The values the children of one container gather; the count is fixed by
// the container.
class CXmlSlotRecord {
 public:
  explicit CXmlSlotRecord(int count) : m_Slots(static_cast<std::size_t>(count > 0 ? count : 0)) {}
  int Count() const { return static_cast<int>(m_Slots.size()); }
  // Null outside the record.
  CXmlSlot* At(int index);
  // The slot's value, or the not-given marker when no child stored one.
  double RealOr(int index);
  int IntOr(int index);

 private:
  std::vector<CXmlSlot> m_Slots;
};

// A leaf element opening in slot index of record: the slot is marked
// present and takes the element's "F" and "Err" attributes, dropping any an
// earlier element of the same name left. Null without such a slot.
CXmlSlot* TakeSlotAttributes(CXmlSlotRecord* record, int index, const char** attributes);

// The counters of one import that the result dialog shows.
struct CXmlImportStatistics {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int lineCount = 0;
  int pageCount = 0;
  int shapeCount = 0;
  int warningCount = 0;
  int invalidCount = 0;
  bool templateUsed = false;
  bool succeeded = false;
  CString documentTitle;
};

class CXmlReaderFrame {
 public:
  CXmlReaderFrame(IXmlImportBuilder& builder, CXmlImportStatistics& statistics);
  ~CXmlReaderFrame();
  CXmlReaderFrame(const CXmlReaderFrame&) = delete;
  CXmlReaderFrame& operator=(const CXmlReaderFrame&) = delete;

  IXmlImportBuilder& Builder() { return m_Builder; }
  CXmlImportStatistics& Statistics() { return m_Statistics; }
  CXMLTagTable& Tags() { return m_Tags; }

  // The state of a new parse of path: nothing open, nothing skipped.
  void BeginParse(const char* path);
  const std::string& Path() const { return m_Path; }
  // Whether the root element has started in this parse.
  bool RootSeen() const { return m_RootSeen; }

  // ---- the parser's callbacks ----
  void OnSetDocumentLocator(void* context, void* locator);
  void OnStartDocument(void* context);
  void OnStartElement(void* context, const char* name, const char** attributes);
  void OnEndElement(void* context, const char* name);
  void OnCharacters(void* context, const char* characters, int length);
  // The parser's position: the locator's line at the latest callback's
  // context; 0 before the parser has said where it is.
  int CurrentLine() const;

  // ---- what the element handlers use ----
  // Opens the level of the element being started and allows the children
  // of its kind.
  void OpenOwnLevel();
  void CloseLevel() { m_Switch.CloseLevel(); }
  CBoolSwitch& Switch() { return m_Switch; }
  // Called by a start handler that cannot use its element, after its
  // warning and before it opens its level: nothing inside is read and its
  // end handler does not run.
  void RefuseElement();

  void PushSlots(int count);
  // Null when no container has pushed a record.
  CXmlSlotRecord* TopSlots();
  void PopSlots();
  // Stores into slot index of the record on top; false, and nothing
  // stored, outside the record or without one.
  bool StoreSlotReal(int index, double value, const char** attributes);
  bool StoreSlotInt(int index, int value, const char** attributes);

  const std::string& ValueText() const { return m_ValueText; }
  bool ValueTextEmpty() const { return m_ValueText.empty(); }
  // Characters go to the large binary buffer instead of the value text.
  void SetBinaryValueText() { m_BinaryValueText = true; }
  void SetPlainValueText() { m_BinaryValueText = false; }
  // The characters the binary buffer holds since the element started.
  std::string BinaryContent();
  uint32_t BinaryLength() const { return m_BinaryLength; }

  // A warning line made from the string id (or given text): counted, kept
  // in the warnings text and written to the parse log. The empty-value
  // form names the element whose value is missing.
  void XmlWarning(unsigned int id, bool emptyValueForm);
  void XmlWarningText(const char* text, bool emptyValueForm);
  const std::string& WarningsText() const { return m_Warnings; }
  void ClearWarningsText() { m_Warnings.clear(); }

  int SkipCounter() const { return m_Skip; }

  // Reader state the document handlers share.
  bool m_InDocumentProperties = false;
  int m_FallbackUnit = 0;
  // Raised while a ServObj element is read.
  bool m_InServiceObject = false;
  // Raised by a Shape of type SmartConnector, cleared by every Shape.
  bool m_SmartConnector = false;
  // Raised while a Text element is read: its Transform is the text
  // block's.
  bool m_InText = false;
  // The Unit attribute of the length cell being read: its first character
  // in the low byte, its second in the high byte.
  int m_UnitCode = 0;

 private:
  IXmlImportBuilder& m_Builder;
  CXmlImportStatistics& m_Statistics;
  CXMLTagTable m_Tags;
  CBoolSwitch m_Switch;
  int m_IndexCount = 0;
  std::vector<CXMLTagEntry*> m_Elements;
  std::vector<std::unique_ptr<CXmlSlotRecord>> m_Slots;
  std::string m_ValueText;
  bool m_Closed = true;
  bool m_BinaryValueText = false;
  std::unique_ptr<CGigaBuffer> m_pBinary;
  uint32_t m_BinaryLength = 0;
  int m_Skip = 0;
  bool m_Refused = false;
  bool m_RootSeen = false;
  CXMLTagEntry* m_pStarting = nullptr;
  std::string m_Warnings;
  std::string m_Path;
  void* m_pContext = nullptr;
  void* m_pLocator = nullptr;

  void RegisterTags();
};

// ---- value texts ----
// A copy without white space at both ends.
std::string TrimText(const std::string& text);
// Trimmed and converted from UTF-8 to the program's code page.
CString ConvertNameText(const std::string& text);
// A formula of the file in the shape sheet's language: "," becomes ";" and
// the file's cell names become the program's, outside string constants and
// as whole names only. The parser has decoded the entities already.
CString ConvertFormulaText(const char* text);
// The boolean texts: 1 true, 0 false, -1 no value.
int ReadBoolText(const char* text);
// As the C library's atoi and atof read, decimal forms only.
int ReadIntText(const std::string& text);
double ReadRealText(const std::string& text);
// Decodes Base64 text, skipping white space; false for a character
// outside the alphabet or a text of fewer than two characters.
bool DecodeBase64Text(const std::string& text, std::vector<unsigned char>& bytes);
// A colour text of the file: a palette index "n" or "n,t", "RGB(r,g,b)",
// "RGBA(r,g,b,t)", "CMYK(c,m,y,k)" or "CMYKA(c,m,y,k,t)", t 0 or 1 (1
// adds the transparency mark 0x40000000). A palette index gets the mark
// 0x20000000; a CMYK colour becomes the RGB colour it describes. False,
// and colour unchanged, for any other text.
bool ParseColorText(const char* text, unsigned int& colour);
// The value of the first attribute of exactly that name; null when none.
const char* XmlAttribute(const char** attributes, const char* name);
