// The handlers of line and fill formats, the colour palette and the
// layers.
#include <cstring>
#include <string>

#include "resources/resource.h"
#include "xml/reader/IXmlImportBuilder.h"
#include "xml/reader/XmlReaderFrame.h"
#include "xml/reader/XmlTagRegistry.h"

namespace {

// The rules differ on empty text: a warned integer reports it, a plain one passes over it. A
// colour goes through ParseColorText and warns when that fails.
enum XmlFormatCellRule { XmlFormatWarnedInt, XmlFormatPlainInt, XmlFormatColour };

struct CXmlFormatCell {
  const char* name;
  // Index into the top slot record, so its meaning depends on the group that pushed the record.
  int slot;
  XmlFormatCellRule rule;
};

// Slots 0 to 5 are the line's. Pattern and PatColor reuse 1 and 2, which works because Fill and
// Shadow push records of their own.
const CXmlFormatCell kXmlFormatCells[] = {
    {"LinePattern", 0, XmlFormatWarnedInt}, {"LineWeight", 1, XmlFormatWarnedInt},
    {"LineColor", 2, XmlFormatColour},      {"LineBegin", 3, XmlFormatWarnedInt},
    {"LineEnd", 4, XmlFormatWarnedInt},     {"LineEndSize", 5, XmlFormatWarnedInt},
    {"Pattern", 1, XmlFormatPlainInt},      {"PatColor", 2, XmlFormatColour},
};

const CXmlFormatCell* FindXmlFormatCell(const char* name) {
  for (const CXmlFormatCell& cell : kXmlFormatCells) {
    if (std::strcmp(cell.name, name) == 0) return &cell;
  }
  return nullptr;
}

// Carries the cell from its start to its end handler, since the end handler is not told the name.
// One variable is enough as long as no format cell opens inside another.
const CXmlFormatCell* g_pXmlOpenFormatCell = nullptr;

void FormatCellStart(CXmlReaderFrame& frame, const char* name, const char** attributes) {
  frame.OpenOwnLevel();
  const CXmlFormatCell* cell = FindXmlFormatCell(name);
  g_pXmlOpenFormatCell = cell;
  // Attributes are only at hand in the start handler, so they go into the slot now; the element's
  // text follows in FormatCellEnd.
  if (cell != nullptr) TakeSlotAttributes(frame.TopSlots(), cell->slot, attributes);
}

void FormatCellEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  const CXmlFormatCell* cell = g_pXmlOpenFormatCell;
  g_pXmlOpenFormatCell = nullptr;
  if (cell == nullptr) return;
  CXmlSlotRecord* record = frame.TopSlots();
  CXmlSlot* slot = record != nullptr ? record->At(cell->slot) : nullptr;
  const std::string& text = frame.ValueText();
  if (cell->rule == XmlFormatColour) {
    unsigned int colour = 0;
    // Text that is no colour warns, and the slot keeps what the attributes put there.
    if (!ParseColorText(text.c_str(), colour)) {
      frame.XmlWarningText(cell->name, true);
      return;
    }
    // The text is checked even when there is no slot, so a bad colour outside a group still gives
    // its warning.
    if (slot != nullptr) slot->intValue = colour;
    return;
  }
  if (text.empty()) {
    if (cell->rule == XmlFormatWarnedInt) frame.XmlWarningText(cell->name, true);
    return;
  }
  if (slot != nullptr) slot->intValue = ReadIntText(text);
}

// Slots must be larger than the highest slot the group's cells use: 6 for the line's 0 to 5, 3 for
// fill and shadow.
template <int Slots>
void FormatGroupStart(CXmlReaderFrame& frame, const char*, const char**) {
  frame.OpenOwnLevel();
  frame.PushSlots(Slots);
}

void LinePropertiesEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  // Copied out before PopSlots, because the record is not to be used after that. The order is the
  // one SetImportLine expects.
  const int values[6] = {record->IntOr(0), record->IntOr(1), record->IntOr(2),
                         record->IntOr(3), record->IntOr(4), record->IntOr(5)};
  frame.PopSlots();
  frame.Builder().SetImportLine(values);
}

// The pen's cells stand in the record of LineProperties or of
// DefaultSettings, which stays.
void LinePenEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  const int values[3] = {record->IntOr(0), record->IntOr(1), record->IntOr(2)};
  // The enclosing group reads the same slots at its own end, so the pen's values are stored again
  // there together with the line ends.
  frame.Builder().SetImportLinePen(values);
}

void FillEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  const CXmlSlot* colour = record->At(0);
  // The formula is held through a pointer in the slot, so it is converted into a string of its own
  // before the record is popped.
  const CString formula =
      colour != nullptr && colour->formula != nullptr ? ConvertFormulaText(colour->formula->c_str()) : CString();
  // Turns the slot order of colour, pattern and pattern colour round into the argument order of
  // SetImportFill.
  const int values[3] = {record->IntOr(2), record->IntOr(1), record->IntOr(0)};
  frame.PopSlots();
  frame.Builder().SetImportFill(values[0], values[1], values[2], formula);
}

// Same slots and same reversal as FillEnd, but a formula on the colour is not read.
void ShadowEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  const int values[3] = {record->IntOr(2), record->IntOr(1), record->IntOr(0)};
  frame.PopSlots();
  frame.Builder().SetImportShadow(values[0], values[1], values[2]);
}

// ---- the palette ----

int g_XmlPalettePosition = 0;

void ColorPaletteStart(CXmlReaderFrame& frame, const char*, const char**) {
  frame.OpenOwnLevel();
  // Without this a second palette would go on counting where the last one stopped.
  g_XmlPalettePosition = 0;
}

void ColorEntryStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  // Counts on first, then lets IX replace the count. After an entry with IX 7, one without IX gets
  // 8; the first entry of a palette gets 1 when it has no IX.
  ++g_XmlPalettePosition;
  if (const char* number = XmlAttribute(attributes, "IX")) g_XmlPalettePosition = ReadIntText(number);
}

void ColorEntryEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  unsigned int colour = 0;
  if (!ParseColorText(frame.ValueText().c_str(), colour)) return;
  // An entry must be a plain RGB value. Any of the top four bits marks another form, such as the
  // palette reference 0x20000000, and a palette entry cannot be defined by one.
  if ((colour & 0xF0000000u) != 0) {
    frame.XmlWarning(IDS_XML_INVALID_COLOUR, false);
    return;
  }
  // Only the upper end is tested here; the builder itself drops a negative index.
  if (g_XmlPalettePosition < 256) frame.Builder().SetImportPaletteColour(g_XmlPalettePosition, colour);
}

// ---- layers ----

bool g_XmlLayerIgnored = false;

// A missing flag takes the fallback silently; an unreadable one takes it with the given warning.
int ReadXmlLayerFlag(CXmlReaderFrame& frame, const char* text, int fallback, unsigned int warning) {
  if (text == nullptr) return fallback;
  const int value = ReadBoolText(text);
  if (value >= 0) return value;
  frame.XmlWarning(warning, false);
  return fallback;
}

void LayerStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  // Pushed before the checks that may return early, because LayerEnd pops a record for refused
  // layers too.
  frame.PushSlots(2);
  // Stays true on each early return. BeginImportLayer is then not called and the builder still
  // holds the layer before, which would get this one's colour and name if LayerEnd did not test
  // the flag.
  g_XmlLayerIgnored = true;
  const char* number = XmlAttribute(attributes, "IX");
  if (number == nullptr || number[0] == '\0') return frame.XmlWarning(IDS_XML_NO_LAYER_INDEX, false);
  int layer = ReadIntText(number);
  if (layer > 10) return frame.XmlWarning(IDS_XML_INVALID_LAYER, false);
  const int visible = ReadXmlLayerFlag(frame, XmlAttribute(attributes, "Visible"), 1, IDS_XML_LAYER_VISIBLE);
  const int locked = ReadXmlLayerFlag(frame, XmlAttribute(attributes, "Locked"), 0, IDS_XML_LAYER_LOCKED);
  // The writer also says whether the layer's objects draw in its colour.
  const char* colouredText = XmlAttribute(attributes, "Colored");
  // Missing and unreadable both become -1 and reach the builder as XmlNotGiven, so the layer's
  // state is kept and no warning is given.
  const int coloured = colouredText != nullptr ? ReadBoolText(colouredText) : -1;
  // Numbers below 1 are taken as the first layer: IX 0 becomes 1, which the builder stores as
  // layer 0. Numbers above 10 were refused earlier.
  if (layer < 1) layer = 1;
  g_XmlLayerIgnored = false;
  frame.Builder().BeginImportLayer(layer, locked, visible, coloured >= 0 ? coloured : XmlNotGiven);
}

// The name waits in slot 1 until LayerEnd, which looks at the present mark; an empty name leaves
// the mark unset and the layer's name unchanged.
void LayerNameEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  CXmlSlot* slot = record != nullptr ? record->At(1) : nullptr;
  if (slot == nullptr || frame.ValueTextEmpty()) return;
  slot->textValue = frame.ValueText();
  slot->present = 1;
}

void LayerEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  if (!g_XmlLayerIgnored) {
    IXmlImportBuilder& builder = frame.Builder();
    // Slot 0 holds the colour, and only a slot marked present is passed on, so a layer without a
    // colour keeps its own.
    if (const CXmlSlot* colour = record->At(0); colour != nullptr && colour->present != 0)
      builder.SetImportLayerColour(static_cast<unsigned int>(colour->intValue));
    if (const CXmlSlot* name = record->At(1); name != nullptr && name->present != 0)
      builder.SetImportLayerName(ConvertNameText(name->textValue));
  }
  frame.PopSlots();
}

// ---- protection ----

struct CXmlLockRow {
  const char* name;
  // The bit in the object's protection word. It does not follow from the slot: LockRotate is slot
  // 9 but bit 0x0010.
  int bit;
};

// In slot order, as the writer writes them.
const CXmlLockRow kXmlLockRows[] = {
    {"LockWidth", 0x0001}, {"LockHeight", 0x0002}, {"LockMoveX", 0x0004},  {"LockMoveY", 0x0008},
    {"LockBegin", 0x0100}, {"LockEnd", 0x0200},    {"LockVertex", 0x0400}, {"LockFlipX", 0x1000},
    {"LockFlipY", 0x2000}, {"LockRotate", 0x0010}, {"LockDelete", 0x0020}, {"LockAspect", 0x0080},
    {"LockCalcWH", 0x0800},
};
// Taken from the table, so the record pushed for Protection grows along with a new row.
constexpr int kXmlLockCount = static_cast<int>(sizeof kXmlLockRows / sizeof kXmlLockRows[0]);

int XmlLockSlotOf(const char* name) {
  for (int slot = 0; slot < kXmlLockCount; ++slot) {
    if (std::strcmp(kXmlLockRows[slot].name, name) == 0) return slot;
  }
  return -1;
}

// Hands the slot from XmlLockCellStart to XmlLockCellEnd; -1 means that no lock cell is open.
int g_XmlOpenLockSlot = -1;

void XmlLockCellStart(CXmlReaderFrame& frame, const char* name, const char**) {
  frame.OpenOwnLevel();
  g_XmlOpenLockSlot = XmlLockSlotOf(name);
  CXmlSlotRecord* record = frame.TopSlots();
  if (CXmlSlot* slot = record != nullptr ? record->At(g_XmlOpenLockSlot) : nullptr) slot->present = 1;
}

void XmlLockCellEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  CXmlSlot* slot = record != nullptr ? record->At(g_XmlOpenLockSlot) : nullptr;
  g_XmlOpenLockSlot = -1;
  const int value = ReadBoolText(frame.ValueText().c_str());
  // Unreadable text leaves the slot's value alone, without a warning.
  if (slot != nullptr && value >= 0) slot->intValue = value;
}

void ProtectionEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  // Starts from 0, so a Protection element with no locks set clears the object's word. With
  // LockWidth and LockRotate at 1 the result is 0x0001 | 0x0010 = 0x0011.
  int word = 0;
  for (int slot = 0; slot < kXmlLockCount; ++slot) {
    const int value = record->IntOr(slot);
    // XmlNotGiven has to be left out by name, or a lock missing from the file could count as set.
    if (value != 0 && value != XmlNotGiven) word |= kXmlLockRows[slot].bit;
  }
  frame.PopSlots();
  frame.Builder().SetImportProtection(word);
}

struct CXmlFormatHandlerRow {
  const char* name;
  XmlStartHandler start;
  XmlEndHandler end;
};

const CXmlFormatHandlerRow kXmlFormatHandlers[] = {
    {"LineProperties", FormatGroupStart<6>, LinePropertiesEnd},
    {"LinePen", XmlGenericStart, LinePenEnd},
    {"Fill", FormatGroupStart<3>, FillEnd},
    {"Shadow", FormatGroupStart<3>, ShadowEnd},
    {"ColorPalette", ColorPaletteStart, XmlGenericEnd},
    {"ColorEntry", ColorEntryStart, ColorEntryEnd},
    {"Layer", LayerStart, LayerEnd},
    {"LayerName", XmlGenericStart, LayerNameEnd},
    {"Protection", FormatGroupStart<kXmlLockCount>, ProtectionEnd},
};

}  // namespace

// Looks through the groups first, then the locks, then the format cells. The last two kinds share
// one handler pair each, and those handlers look the name up again to find their slot.
bool FindFormatHandlers(const char* name, XmlStartHandler* start, XmlEndHandler* end) {
  for (const CXmlFormatHandlerRow& row : kXmlFormatHandlers) {
    if (std::strcmp(row.name, name) != 0) continue;
    *start = row.start;
    *end = row.end;
    return true;
  }
  if (XmlLockSlotOf(name) >= 0) {
    *start = XmlLockCellStart;
    *end = XmlLockCellEnd;
    return true;
  }
  if (FindXmlFormatCell(name) == nullptr) return false;
  *start = FormatCellStart;
  *end = FormatCellEnd;
  return true;
}
