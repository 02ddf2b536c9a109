// The reader frame: nesting, stacks, value texts and warnings.
#include "xml/reader/XmlReaderFrame.h"

#include <cstring>

#include "platform/base/CrtCompat.h"
#include "resources/resource.h"
#include "xml/reader/IXmlImportBuilder.h"
#include "xml/reader/XmlTagRegistry.h"
#include "xml/writer/CGigaBuffer.h"
#include "xml/writer/CXmlOutputStream.h"

// Turns the parser's callbacks into start and end calls on the handlers of a tag table, and holds
// what those handlers share. A start is checked against the table and the children allowed at the
// current level, then its handler runs and the entry goes on the element stack. Characters gather
// until the end callback, which runs the end handler and pops the stack. An unknown, misplaced or
// refused element leaves a null entry instead and raises a skip counter that mutes its whole
// subtree. BeginParse has to run between parses, or the stacks and the counter carry over.
void CBoolSwitch::Reset(int indexCount) {
  m_IndexCount = indexCount;
  // Tag indexes run from 1 to indexCount, so a level holds one flag more than there are kinds: 3
  // kinds give 4 flags, and flag 0 stays false.
  m_Levels.assign(1, std::vector<bool>(static_cast<std::size_t>(indexCount) + 1, false));
}

void CBoolSwitch::OpenLevel() { m_Levels.emplace_back(static_cast<std::size_t>(m_IndexCount) + 1, false); }

void CBoolSwitch::CloseLevel() {
  // The document's level stays, because AllowChildren and IsAllowed read back() without testing
  // for an empty stack.
  if (m_Levels.size() > 1) m_Levels.pop_back();
}

// Kinds listed before a bad index stay allowed; nothing is rolled back.
bool CBoolSwitch::AllowChildren(const std::vector<int>& tagIndexes) {
  for (const int index : tagIndexes) {
    if (index <= 0 || index > m_IndexCount) return false;
    m_Levels.back()[static_cast<std::size_t>(index)] = true;
  }
  return true;
}

bool CBoolSwitch::IsAllowed(int tagIndex) const {
  if (tagIndex <= 0 || tagIndex > m_IndexCount) return false;
  return m_Levels.back()[static_cast<std::size_t>(tagIndex)];
}

CXmlSlot* CXmlSlotRecord::At(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  return &m_Slots[static_cast<std::size_t>(index)];
}

double CXmlSlotRecord::RealOr(int index) {
  const CXmlSlot* slot = At(index);
  return slot != nullptr && slot->present != 0 ? slot->realValue : XmlNotGivenReal;
}

int CXmlSlotRecord::IntOr(int index) {
  const CXmlSlot* slot = At(index);
  return slot != nullptr && slot->present != 0 ? static_cast<int>(slot->intValue) : XmlNotGiven;
}

CXmlReaderFrame::CXmlReaderFrame(IXmlImportBuilder& builder, CXmlImportStatistics& statistics)
    : m_Builder(builder), m_Statistics(statistics) {
  RegisterTags();
}

// Defined here because the header only declares CGigaBuffer, and the unique_ptr member needs the
// complete type to delete it.
CXmlReaderFrame::~CXmlReaderFrame() = default;

void CXmlReaderFrame::RegisterTags() {
  RegisterXmlTags(m_Tags);
  m_IndexCount = AssignTagIndexes(m_Tags);
  m_Switch.Reset(m_IndexCount);
}

// The warnings text is not reset here; ClearWarningsText does that. The tag table and its index
// count also stay, as does an allocated binary buffer, whose length alone returns to 0.
void CXmlReaderFrame::BeginParse(const char* path) {
  m_Path = path != nullptr ? path : "";
  m_Switch.Reset(m_IndexCount);
  m_Elements.clear();
  m_Slots.clear();
  m_ValueText.clear();
  m_Closed = true;
  m_BinaryValueText = false;
  m_BinaryLength = 0;
  m_Skip = 0;
  m_Refused = false;
  m_RootSeen = false;
  m_pStarting = nullptr;
  m_pContext = nullptr;
  m_pLocator = nullptr;
  m_InServiceObject = false;
  m_SmartConnector = false;
  m_InText = false;
  m_UnitCode = 0;
}

void CXmlReaderFrame::OnSetDocumentLocator(void* context, void* locator) {
  m_pContext = context;
  m_pLocator = locator;
}

void CXmlReaderFrame::OnStartDocument(void* context) {
  m_pContext = context;
  m_Closed = true;
}

void CXmlReaderFrame::OnStartElement(void* context, const char* name, const char** attributes) {
  m_ValueText.clear();
  m_BinaryLength = 0;
  m_Closed = false;
  m_pContext = context;
  if (m_Skip > 0) {
    // Elements inside a skipped one are counted but not pushed. For an unknown A holding B, the
    // counter goes 1, 2, then 1 at B's end and 0 at A's end, where A's single null entry is
    // popped.
    ++m_Skip;
    return;
  }
  CXMLTagEntry* entry = m_Tags.Find(name);
  if (entry == nullptr) {
    CString format;
    format.LoadString(IDS_XML_UNRECOGNIZED_TAG);
    XmlWarningText(CrtFormat(format, CurrentLine(), m_Path.c_str(), name).c_str(), false);
    ++m_Skip;
    ++m_Statistics.invalidCount;
    m_Elements.push_back(nullptr);
    return;
  }
  // The root stands only at the top; IndexDecoder anywhere; Hyperlink
  // tests its own place, with a warning of its own; every other kind
  // stands where the element around it allows it.
  bool placed = false;
  if (std::strcmp(entry->Name(), XmlRootTagName) == 0) {
    placed = m_Elements.empty() && !m_RootSeen;
  } else if (std::strcmp(entry->Name(), "Hyperlink") == 0) {
    placed = !m_Elements.empty();
  } else {
    // Index 0 has no flag and IsAllowed answers false for it, so such a kind is tested only for
    // having an element around it.
    placed = entry->m_TagIndex == 0 ? !m_Elements.empty() : m_Switch.IsAllowed(entry->m_TagIndex);
  }
  if (!placed) {
    CString format;
    format.LoadString(IDS_XML_MISPLACED_TAG);
    XmlWarningText(CrtFormat(format, name).c_str(), false);
    ++m_Skip;
    ++m_Statistics.invalidCount;
    m_Elements.push_back(nullptr);
    return;
  }
  if (std::strcmp(entry->Name(), XmlRootTagName) == 0) m_RootSeen = true;
  m_Refused = false;
  // OpenOwnLevel takes the allowed children from this entry, so it has to be called while the
  // start handler runs; later it would open a level that allows nothing.
  m_pStarting = entry;
  entry->m_pStart(*this, name, attributes);
  m_pStarting = nullptr;
  m_Elements.push_back(m_Refused ? nullptr : entry);
  m_Refused = false;
}

void CXmlReaderFrame::OnEndElement(void* context, const char* /*name*/) {
  if (m_Skip > 0) {
    --m_Skip;
    if (m_Skip > 0) {
      m_ValueText.clear();
      return;
    }
  }
  m_Closed = true;
  m_pContext = context;
  if (m_Elements.empty()) return;
  CXMLTagEntry* entry = m_Elements.back();
  // The end handler runs before the pop and the clearing, so it can still read the value text.
  // Levels and slot records are not closed here; that is left to the handlers.
  if (entry != nullptr) entry->m_pEnd(*this);
  m_Elements.pop_back();
  m_ValueText.clear();
}

void CXmlReaderFrame::OnCharacters(void* context, const char* characters, int length) {
  m_pContext = context;
  // Text after a child's end tag is dropped, and a child's start clears what came before it, so
  // only an element without children ends with value text. One text may arrive in several calls,
  // hence the appending below.
  if (m_Closed || m_Skip > 0 || length <= 0) return;
  if (!m_BinaryValueText) {
    m_ValueText.append(characters, static_cast<std::size_t>(length));
    return;
  }
  if (m_pBinary == nullptr) m_pBinary = std::make_unique<CGigaBuffer>();
  uint32_t left = static_cast<uint32_t>(length);
  while (left > 0) {
    uint32_t granted = 0;
    int state = 0;
    char* area = m_BinaryLength == 0 ? m_pBinary->BeginAppend(left, &granted, &state)
                                     : m_pBinary->ContinueAppend(left, &granted, &state);
    // A grant may be smaller than the request, and the loop asks again for the rest; a grant of
    // nothing would loop forever, so it throws.
    if (area == nullptr || granted == 0) throw ErrMemAlloc("");
    std::memcpy(area, characters, granted);
    characters += granted;
    left -= granted;
    m_BinaryLength += granted;
  }
}

std::string CXmlReaderFrame::BinaryContent() {
  std::string content;
  if (m_pBinary == nullptr) return content;
  content.reserve(m_BinaryLength);
  for (uint32_t offset = 0; offset < m_BinaryLength;) {
    // Each copy stops at a block's edge, as the bytes are taken as contiguous only within a block.
    // A length of BlockSize + 10 is copied as BlockSize bytes, then 10.
    const uint32_t inBlock = CGigaBuffer::BlockSize - offset % CGigaBuffer::BlockSize;
    const uint32_t take = inBlock < m_BinaryLength - offset ? inBlock : m_BinaryLength - offset;
    content.append(m_pBinary->ByteAt(offset), take);
    offset += take;
  }
  return content;
}

void CXmlReaderFrame::OpenOwnLevel() {
  m_Switch.OpenLevel();
  if (m_pStarting != nullptr) m_Switch.AllowChildren(ChildIndexesOf(*m_pStarting));
}

// The raised counter also swallows the element's children, and the flag makes OnStartElement push
// null, so a level opened before this call would have no end handler to close it.
void CXmlReaderFrame::RefuseElement() {
  ++m_Statistics.invalidCount;
  ++m_Skip;
  m_Refused = true;
}

// Records are held by pointer, so one handed out by TopSlots stays in place when a nested
// container grows the stack.
void CXmlReaderFrame::PushSlots(int count) { m_Slots.push_back(std::make_unique<CXmlSlotRecord>(count)); }

CXmlSlotRecord* CXmlReaderFrame::TopSlots() { return m_Slots.empty() ? nullptr : m_Slots.back().get(); }

void CXmlReaderFrame::PopSlots() {
  if (!m_Slots.empty()) m_Slots.pop_back();
}

CXmlSlot* TakeSlotAttributes(CXmlSlotRecord* record, int index, const char** attributes) {
  CXmlSlot* slot = record != nullptr ? record->At(index) : nullptr;
  if (slot == nullptr) return nullptr;
  const char* formula = XmlAttribute(attributes, "F");
  const char* error = XmlAttribute(attributes, "Err");
  slot->formula = formula != nullptr ? std::make_unique<std::string>(formula) : nullptr;
  slot->error = error != nullptr ? std::make_unique<std::string>(error) : nullptr;
  slot->present = 1;
  return slot;
}

namespace {

// Unlike TakeSlotAttributes, a missing attribute leaves the stored text alone, so storing a value
// with null attributes keeps the formula and error taken earlier.
CXmlSlot* FillSlotTexts(CXmlSlotRecord* record, int index, const char** attributes) {
  CXmlSlot* slot = record != nullptr ? record->At(index) : nullptr;
  if (slot == nullptr) return nullptr;
  slot->present = 1;
  if (const char* formula = XmlAttribute(attributes, "F")) slot->formula = std::make_unique<std::string>(formula);
  if (const char* error = XmlAttribute(attributes, "Err")) slot->error = std::make_unique<std::string>(error);
  return slot;
}

}  // namespace

bool CXmlReaderFrame::StoreSlotReal(int index, double value, const char** attributes) {
  CXmlSlot* slot = FillSlotTexts(TopSlots(), index, attributes);
  if (slot == nullptr) return false;
  slot->realValue = value;
  return true;
}

bool CXmlReaderFrame::StoreSlotInt(int index, int value, const char** attributes) {
  CXmlSlot* slot = FillSlotTexts(TopSlots(), index, attributes);
  if (slot == nullptr) return false;
  slot->intValue = value;
  return true;
}

void CXmlReaderFrame::XmlWarning(unsigned int id, bool emptyValueForm) {
  CString text;
  if (!text.LoadString(id)) text.Empty();
  XmlWarningText(text, emptyValueForm);
}

void CXmlReaderFrame::XmlWarningText(const char* text, bool emptyValueForm) {
  ++m_Statistics.warningCount;
  CString format;
  format.LoadString(emptyValueForm ? IDS_XML_WARNING_EMPTY : IDS_XML_WARNING);
  const std::string line = CrtFormat(format, text != nullptr ? text : "", CurrentLine());
  m_Warnings += line;
  if (XmlParseLog().IsOpen()) XmlParseLog().WriteText(line);
}

// The array alternates names and values and ends at a null name. The match is case-sensitive, and
// a null value reads as empty text, so null means only that the attribute is absent.
const char* XmlAttribute(const char** attributes, const char* name) {
  if (attributes == nullptr || name == nullptr) return nullptr;
  for (const char** at = attributes; at[0] != nullptr; at += 2) {
    if (std::strcmp(at[0], name) == 0) return at[1] != nullptr ? at[1] : "";
  }
  return nullptr;
}
