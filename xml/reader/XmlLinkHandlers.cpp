// The handlers of links and double-click actions, the hyperlink table, the
// Resources table with its picture data, pictures and embedded objects, the
// action, control and variable rows and custom properties, and the
// elements that carry nothing the document keeps.
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/CrtCompat.h"
#include "resources/resource.h"
#include "xml/reader/IXmlImportBuilder.h"
#include "xml/reader/XmlReaderFrame.h"
#include "xml/reader/XmlTagRegistry.h"

namespace {

// A row element without IX appends: no section reaches this number.
constexpr int kXmlRowAppend = 123456789;

bool IsXmlTagAllowedHere(CXmlReaderFrame& frame, const char* name) {
  const CXMLTagEntry* entry = frame.Tags().Find(name);
  return entry != nullptr && entry->m_TagIndex > 0 && frame.Switch().IsAllowed(entry->m_TagIndex);
}

// A Shape allows ActionDblClick, a Character does not.
bool XmlLinkUnderShape(CXmlReaderFrame& frame) { return IsXmlTagAllowedHere(frame, "ActionDblClick"); }

// ---- the hyperlink table ----

void HyperLinksEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  frame.Builder().SetImportTablesRead();
}

struct CXmlLinkTypeRow {
  const char* name;
  int kind;
};
const CXmlLinkTypeRow kXmlLinkTypes[] = {{"None", 0}, {"LinkToFile", 1}, {"LinkToURL", 2}, {"LinkToPageObj", 3}};

void StoreXmlLinkSlot(CXmlSlotRecord* record, int index, int value) {
  if (CXmlSlot* slot = record != nullptr ? record->At(index) : nullptr) {
    slot->present = 1;
    slot->intValue = value;
  }
}

void HyperlinkEntryStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  frame.PushSlots(5);
  CXmlSlotRecord* record = frame.TopSlots();
  // The file counts positions and pages from 1.
  for (auto [name, index] : {std::pair<const char*, int>{"IX", 0}, {"PageID", 2}, {"ObjID", 3}}) {
    if (const char* text = XmlAttribute(attributes, name)) StoreXmlLinkSlot(record, index, ReadIntText(text) - 1);
  }
  if (const char* type = XmlAttribute(attributes, "LinkType")) {
    int kind = -1;
    for (const CXmlLinkTypeRow& row : kXmlLinkTypes) {
      if (std::strcmp(row.name, type) == 0) kind = row.kind;
    }
    if (kind < 0) {
      frame.XmlWarning(IDS_XML_UNKNOWN_LINK_TYPE, false);
      kind = 0;
    }
    StoreXmlLinkSlot(record, 1, kind);
  }
  if (const char* local = XmlAttribute(attributes, "LocalPath")) {
    const int flag = ReadBoolText(local);
    if (flag >= 0) StoreXmlLinkSlot(record, 4, flag);
  }
}

void HyperlinkEntryEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  const CString target = ConvertNameText(frame.ValueText());
  const int number = record->IntOr(0), kind = record->IntOr(1), page = record->IntOr(2);
  frame.PopSlots();
  frame.Builder().AddImportHyperlinkEntry(target, number, kind, page);
}

// ---- an object's link and double-click action ----

void HyperlinkStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  if (!IsXmlTagAllowedHere(frame, "Hyperlink")) {
    frame.XmlWarning(IDS_XML_MISPLACED_HYPERLINK, false);
    frame.RefuseElement();
    return;
  }
  const bool underShape = XmlLinkUnderShape(frame);
  frame.OpenOwnLevel();
  if (!underShape) TakeSlotAttributes(frame.TopSlots(), 7, attributes);
}

void HyperlinkEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  if (frame.ValueTextEmpty()) return frame.XmlWarningText("Hyperlink", true);
  const int number = ReadIntText(frame.ValueText());
  if (XmlLinkUnderShape(frame)) {
    if (!frame.Builder().AddImportHyperlinkRef(number - 1)) frame.XmlWarning(IDS_XML_LINK_OUT_OF_RANGE, false);
    return;
  }
  CXmlSlotRecord* record = frame.TopSlots();
  if (CXmlSlot* slot = record != nullptr ? record->At(7) : nullptr) slot->intValue = number;
}

void DblClickStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  frame.PushSlots(2);
  // The texts are read as the format gives them, but the action is all
  // the document keeps.
  if (CXmlSlot* slot = frame.TopSlots()->At(0)) {
    const char* formula = XmlAttribute(attributes, "F");
    const char* error = XmlAttribute(attributes, "Err");
    slot->formula = formula != nullptr ? std::make_unique<std::string>(formula) : nullptr;
    slot->error = error != nullptr ? std::make_unique<std::string>(error) : nullptr;
  }
}

// The format's double-click codes 0 to 6 by the object's action codes; a
// code outside them (the writer's -2 for actions with no code of their
// own) gives the action a new object starts with.
int XmlDblClickAction(int code) {
  static const int kActions[] = {1, 2, 4, 3, 5, 6, 10};
  return code >= 0 && code <= 6 ? kActions[code] : 1;
}

void DblClickEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  const int code = frame.ValueTextEmpty() ? 0 : ReadIntText(frame.ValueText());
  frame.PopSlots();
  frame.Builder().SetImportDoubleClick(XmlDblClickAction(code));
}

void IndexDecoderStart(CXmlReaderFrame& frame, const char*, const char**) {
  frame.OpenOwnLevel();
  frame.XmlWarning(IDS_XML_OLD_VERSION, false);
}

// ---- resources, pictures and embedded objects ----

struct CXmlResourceTypeRow {
  const char* name;
  int kind;
};
const CXmlResourceTypeRow kXmlResourceTypes[] = {{"RasterPicture", XmlResourceRaster},
                                                 {"VectorPictureMF", XmlResourceMetafile},
                                                 {"VectorPicturePICT", XmlResourcePict},
                                                 {"VectorPicture", XmlResourceVector}};

void ResDataStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  const char* type = XmlAttribute(attributes, "Type");
  int kind = 0;
  for (const CXmlResourceTypeRow& row : kXmlResourceTypes) {
    if (type != nullptr && std::strcmp(row.name, type) == 0) kind = row.kind;
  }
  // Every ResData begins its resource, or none, so that its data never
  // reaches the resource before it.
  frame.Builder().AddImportResource(kind);
  frame.SetPlainValueText();
  if (kind != 0) return;
  CString format;
  format.LoadString(IDS_XML_INVALID_RESOURCE_TYPE);
  frame.XmlWarningText(CrtFormat(format, type != nullptr ? type : "(unknown)").c_str(), false);
}

void BinaryStart(CXmlReaderFrame& frame, const char*, const char**) {
  frame.OpenOwnLevel();
  frame.SetBinaryValueText();
}

// The element's Base64 content; false when there is none or it is not
// Base64.
bool XmlBinaryBytes(CXmlReaderFrame& frame, std::vector<unsigned char>& bytes) {
  return DecodeBase64Text(frame.BinaryContent(), bytes) && !bytes.empty();
}

void RasterEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  std::vector<unsigned char> bytes;
  if (!XmlBinaryBytes(frame, bytes) || !frame.Builder().SetImportRasterData(bytes))
    frame.XmlWarning(IDS_XML_BAD_BITMAP_DATA, false);
  frame.SetPlainValueText();
}

void EnhMetaFileEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  std::vector<unsigned char> bytes;
  // No data is no picture, silently; data that is no metafile is refused.
  if (XmlBinaryBytes(frame, bytes) && !frame.Builder().SetImportMetafileData(bytes))
    frame.XmlWarning(IDS_XML_BAD_BITMAP_DATA, false);
  frame.SetPlainValueText();
}

void OleDataEnd(CXmlReaderFrame& frame) {
  std::vector<unsigned char> bytes;
  if (!XmlBinaryBytes(frame, bytes) || !frame.Builder().SetImportOleData(bytes))
    frame.XmlWarning(IDS_XML_BAD_OLE_DATA, false);
  frame.CloseLevel();
  frame.SetPlainValueText();
}

void PictureStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  const char* number = XmlAttribute(attributes, "ResID");
  if (number == nullptr || number[0] == '\0') return frame.XmlWarning(IDS_XML_NO_RESOURCE_ID, false);
  frame.Builder().SetImportResourceNumber(ReadIntText(number));
}

// ---- rows ----

int XmlRowNumber(const char** attributes) {
  const char* text = XmlAttribute(attributes, "IX");
  return text != nullptr ? ReadIntText(TrimText(text)) : kXmlRowAppend;
}

template <int Slots>
void XmlRowGroupStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  IXmlImportBuilder& builder = frame.Builder();
  if constexpr (Slots == 5) builder.BeginImportAction(XmlRowNumber(attributes));
  if constexpr (Slots == 7) builder.BeginImportControl(XmlRowNumber(attributes));
  if constexpr (Slots == 2) builder.BeginImportVariable(XmlRowNumber(attributes));
  frame.PushSlots(Slots);
}

void CustomPropStart(CXmlReaderFrame& frame, const char*, const char**) {
  frame.OpenOwnLevel();
  frame.PushSlots(8);
}

// A custom property is read and dropped: the document has no place for it.
void CustomPropEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  if (frame.TopSlots() != nullptr) frame.PopSlots();
}

enum XmlRowLeafKind { XmlRowLeafInteger, XmlRowLeafReal, XmlRowLeafText, XmlRowLeafBoolean };

struct CXmlRowLeaf {
  const char* name;
  int slot;
  XmlRowLeafKind kind;
};

const CXmlRowLeaf kXmlRowLeaves[] = {
    {"Action", 0, XmlRowLeafInteger},     {"Menu", 1, XmlRowLeafText},         {"Prompt", 2, XmlRowLeafText},
    {"Checked", 3, XmlRowLeafBoolean},    {"Disabled", 4, XmlRowLeafBoolean},  {"XDyn", 2, XmlRowLeafReal},
    {"YDyn", 3, XmlRowLeafReal},          {"XBehaviour", 4, XmlRowLeafInteger}, {"YBehaviour", 5, XmlRowLeafInteger},
    {"Comment", 6, XmlRowLeafText},
};

const CXmlRowLeaf* FindXmlRowLeaf(const char* name) {
  for (const CXmlRowLeaf& leaf : kXmlRowLeaves) {
    if (std::strcmp(leaf.name, name) == 0) return &leaf;
  }
  return nullptr;
}

const CXmlRowLeaf* g_pXmlOpenRowLeaf = nullptr;

void RowLeafStart(CXmlReaderFrame& frame, const char* name, const char** attributes) {
  frame.OpenOwnLevel();
  g_pXmlOpenRowLeaf = FindXmlRowLeaf(name);
  if (g_pXmlOpenRowLeaf != nullptr) TakeSlotAttributes(frame.TopSlots(), g_pXmlOpenRowLeaf->slot, attributes);
}

void RowLeafEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  const CXmlRowLeaf* leaf = g_pXmlOpenRowLeaf;
  g_pXmlOpenRowLeaf = nullptr;
  CXmlSlotRecord* record = frame.TopSlots();
  CXmlSlot* slot = leaf != nullptr && record != nullptr ? record->At(leaf->slot) : nullptr;
  if (slot == nullptr || frame.ValueTextEmpty()) return;
  const std::string& text = frame.ValueText();
  switch (leaf->kind) {
    case XmlRowLeafInteger:
      slot->intValue = ReadIntText(text);
      slot->realValue = static_cast<double>(slot->intValue);
      break;
    case XmlRowLeafReal:
      slot->realValue = ReadRealText(text);
      break;
    case XmlRowLeafText:
      slot->textValue = text;
      break;
    case XmlRowLeafBoolean: {
      const int value = ReadBoolText(text.c_str());
      if (value >= 0) slot->intValue = value;
      break;
    }
  }
}

CString XmlSlotFormula(CXmlSlot* slot) {
  return slot != nullptr && slot->formula != nullptr ? ConvertFormulaText(slot->formula->c_str()) : CString();
}

// The slot's value and formula; the value is the not-given marker when the
// slot is absent, unless it has a fallback.
CXmlCellInput XmlRowCell(CXmlSlotRecord& record, int index, bool integer, bool zeroWhenAbsent) {
  CXmlCellInput input;
  CXmlSlot* slot = record.At(index);
  input.formula = XmlSlotFormula(slot);
  if (slot != nullptr && slot->present != 0)
    input.value = integer ? static_cast<double>(slot->intValue) : slot->realValue;
  else if (zeroWhenAbsent)
    input.value = 0;
  return input;
}

void ActEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  CXmlActionInput row;
  row.action = XmlRowCell(*record, 0, true, true);
  row.menu = ConvertNameText(record->At(1)->textValue);
  row.menuFormula = XmlSlotFormula(record->At(1));
  row.prompt = ConvertNameText(record->At(2)->textValue);
  row.promptFormula = XmlSlotFormula(record->At(2));
  row.checked = XmlRowCell(*record, 3, true, true);
  row.disabled = XmlRowCell(*record, 4, true, true);
  frame.PopSlots();
  frame.Builder().SetImportActionRow(row);
}

void ControlEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  CXmlControlInput row;
  row.x = XmlRowCell(*record, 0, false, false);
  row.y = XmlRowCell(*record, 1, false, false);
  row.xDyn = XmlRowCell(*record, 2, false, false);
  row.yDyn = XmlRowCell(*record, 3, false, false);
  row.xBehaviour = XmlRowCell(*record, 4, true, false);
  row.yBehaviour = XmlRowCell(*record, 5, true, false);
  if (CXmlSlot* comment = record->At(6); comment != nullptr && comment->present != 0) {
    row.hasComment = true;
    row.comment = ConvertNameText(comment->textValue);
  }
  frame.PopSlots();
  frame.Builder().SetImportControlRow(row);
}

void VariableEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  const CXmlCellInput x = XmlRowCell(*record, 0, false, false), y = XmlRowCell(*record, 1, false, false);
  frame.PopSlots();
  frame.Builder().SetImportVariableRow(x, y);
}

struct CXmlLinkHandlerRow {
  const char* name;
  XmlStartHandler start;
  XmlEndHandler end;
};

const CXmlLinkHandlerRow kXmlLinkHandlers[] = {
    {"HyperLinks", XmlGenericStart, HyperLinksEnd},
    {"HyperlinkEntry", HyperlinkEntryStart, HyperlinkEntryEnd},
    {"Hyperlink", HyperlinkStart, HyperlinkEnd},
    {"DblClick", DblClickStart, DblClickEnd},
    {"IndexDecoder", IndexDecoderStart, XmlGenericEnd},
    {"ResData", ResDataStart, XmlGenericEnd},
    {"Raster", BinaryStart, RasterEnd},
    {"EnhMetaFile", BinaryStart, EnhMetaFileEnd},
    {"OleData", BinaryStart, OleDataEnd},
    {"Picture", PictureStart, XmlGenericEnd},
    {"Act", XmlRowGroupStart<5>, ActEnd},
    {"Control", XmlRowGroupStart<7>, ControlEnd},
    {"Variable", XmlRowGroupStart<2>, VariableEnd},
    {"CustomProp", CustomPropStart, CustomPropEnd},
};

}  // namespace

bool FindLinkHandlers(const char* name, XmlStartHandler* start, XmlEndHandler* end) {
  for (const CXmlLinkHandlerRow& row : kXmlLinkHandlers) {
    if (std::strcmp(row.name, name) != 0) continue;
    *start = row.start;
    *end = row.end;
    return true;
  }
  if (FindXmlRowLeaf(name) == nullptr) return false;
  *start = RowLeafStart;
  *end = RowLeafEnd;
  return true;
}
