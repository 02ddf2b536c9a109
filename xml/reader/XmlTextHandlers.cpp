// The handlers of text: TheText, the Paragraph, Character and TextBlock
// groups with their leaf elements, Color wherever it stands, the tab
// elements, and the file's font table.
#include <cmath>
#include <cstring>
#include <string>

#include "resources/resource.h"
#include "xml/reader/IXmlImportBuilder.h"
#include "xml/reader/XmlReaderFrame.h"
#include "xml/reader/XmlTagRegistry.h"

namespace {

// Turns the text elements of the XML into calls on the import builder. FindTextHandlers picks a
// start and an end handler by element name. A group's start pushes a slot record, the leaves
// inside it fill that record by slot number, and the group's end reads the record, pops it and,
// except for tabs, hands the values to the builder. What a start handler must pass on to its end
// handler travels in two globals, the open leaf and the font number, so neither a leaf nor a font
// entry may nest in its own sort.
enum XmlTextValueKind { XmlTextInteger, XmlTextReal, XmlTextColour, XmlTextBackground };

struct CXmlTextLeaf {
  const char* name;
  // An index into the slot record of the enclosing group, not into the table below.
  int slot;
  XmlTextValueKind kind;
};

// Slot numbers start again at 0 for each group: HAlign, Color, VAlign and TabAlign all take slot 0
// of their own record. A number must stay below the count of slots which the group's start handler
// pushes.
const CXmlTextLeaf kXmlTextLeaves[] = {
    {"HAlign", 0, XmlTextInteger},       {"LeftInd", 1, XmlTextReal},          {"RightInd", 2, XmlTextReal},
    {"FirstInd", 3, XmlTextReal},        {"BeforeSpacing", 4, XmlTextReal},    {"AfterSpacing", 5, XmlTextReal},
    {"LineSpacing", 6, XmlTextReal},     {"Bullet", 7, XmlTextInteger},        {"Color", 0, XmlTextColour},
    {"Size", 1, XmlTextInteger},         {"Font", 2, XmlTextInteger},          {"CharStyle", 3, XmlTextInteger},
    {"Language", 4, XmlTextInteger},     {"Pos", 5, XmlTextInteger},           {"Spacing", 6, XmlTextReal},
    {"VAlign", 0, XmlTextInteger},       {"TopMargin", 1, XmlTextReal},        {"BottomMargin", 2, XmlTextReal},
    {"TextBkgnd", 3, XmlTextBackground}, {"LeftMargin", 4, XmlTextReal},       {"RightMargin", 5, XmlTextReal},
    {"TabAlign", 0, XmlTextInteger},     {"TabPos", 1, XmlTextReal},
};

const CXmlTextLeaf* FindXmlTextLeaf(const char* name) {
  for (const CXmlTextLeaf& leaf : kXmlTextLeaves) {
    if (std::strcmp(leaf.name, name) == 0) return &leaf;
  }
  return nullptr;
}

// Leaves hold no children, so one is open at a time.
const CXmlTextLeaf* g_pXmlOpenTextLeaf = nullptr;

void TextLeafStart(CXmlReaderFrame& frame, const char* name, const char** attributes) {
  frame.OpenOwnLevel();
  const CXmlTextLeaf* leaf = FindXmlTextLeaf(name);
  g_pXmlOpenTextLeaf = leaf;
  // A leaf pushes no record of its own, so the top record is still that of the group around it.
  if (leaf != nullptr) TakeSlotAttributes(frame.TopSlots(), leaf->slot, attributes);
}

void TextLeafEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  // The global is cleared before any early return, so that no later end can pick up a stale leaf.
  const CXmlTextLeaf* leaf = g_pXmlOpenTextLeaf;
  g_pXmlOpenTextLeaf = nullptr;
  if (leaf == nullptr) return;
  CXmlSlotRecord* record = frame.TopSlots();
  CXmlSlot* slot = record != nullptr ? record->At(leaf->slot) : nullptr;
  // An empty text is treated by kind: a colour leaf warns, because ParseColorText refuses it,
  // while a number leaf leaves its slot as the attributes set it.
  const std::string& text = frame.ValueText();
  if (leaf->kind == XmlTextColour || leaf->kind == XmlTextBackground) {
    unsigned int colour = 0;
    if (!ParseColorText(text.c_str(), colour)) {
      frame.XmlWarningText(leaf->name, true);
      return;
    }
    if (slot == nullptr) return;
    if (leaf->kind == XmlTextBackground) {
      // The writer writes the background byte less one, or "0, 1" for
      // none: the palette form of the byte comes back.
      colour = (colour & 0x40000000u) != 0 ? 0x20000000u : (((colour & ~0x20000000u) + 1) | 0x20000000u);
    }
    // Both forms of the value are stored, since the group ends differ in which they read:
    // CharacterEnd takes the colour as an integer, TextBlockEnd takes its background as a real.
    slot->intValue = colour;
    slot->realValue = static_cast<double>(colour);
    return;
  }
  if (slot == nullptr || text.empty()) return;
  if (leaf->kind == XmlTextInteger) {
    slot->intValue = ReadIntText(text);
    slot->realValue = static_cast<double>(slot->intValue);
  } else {
    slot->realValue = ReadRealText(text);
    // The integer form drops the fraction: "0.75" gives 0.75 and 0.
    slot->intValue = static_cast<int64_t>(slot->realValue);
  }
}

template <int Slots>
void TextGroupStart(CXmlReaderFrame& frame, const char*, const char**) {
  // The record pushed here must be popped by the matching end handler, or the leaves of the outer
  // group would land in the wrong record.
  frame.OpenOwnLevel();
  frame.PushSlots(Slots);
}

int XmlCharCountOf(const char** attributes) {
  const char* text = XmlAttribute(attributes, "CharCount");
  // A missing CharCount counts as 0, so the builder is still told of the run.
  return text != nullptr ? ReadIntText(text) : 0;
}

void ParagraphStart(CXmlReaderFrame& frame, const char* name, const char** attributes) {
  TextGroupStart<9>(frame, name, attributes);
  frame.Builder().AddImportParaCount(XmlCharCountOf(attributes));
}

void CharacterStart(CXmlReaderFrame& frame, const char* name, const char** attributes) {
  TextGroupStart<8>(frame, name, attributes);
  frame.Builder().AddImportCharCount(XmlCharCountOf(attributes));
}

// The slot's value (the not-given marker when absent) and converted formula.
CXmlCellInput XmlTextInputOf(CXmlSlotRecord& record, int index, bool integer) {
  CXmlCellInput input;
  CXmlSlot* slot = record.At(index);
  if (slot == nullptr) return input;
  // The present mark decides, not the value: a slot with present at 0 keeps the input's initial
  // value even if its number fields were filled. The formula is taken independently of that mark.
  if (slot->present != 0) input.value = integer ? static_cast<double>(slot->intValue) : slot->realValue;
  if (slot->formula != nullptr) input.formula = ConvertFormulaText(slot->formula->c_str());
  return input;
}

void ParagraphEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  // Without a record there is nothing to read and nothing to pop, and the builder is not called.
  if (record == nullptr) return;
  CXmlParagraphInput paragraph;
  paragraph.alignment = XmlTextInputOf(*record, 0, true);
  // An absent alignment is the first one, not "not given".
  if (paragraph.alignment.value == XmlNotGivenReal) paragraph.alignment.value = 0;
  // Each indent is handed to its own cell by name: the slots are left,
  // right, first-line.
  paragraph.leftIndent = XmlTextInputOf(*record, 1, false);
  paragraph.rightIndent = XmlTextInputOf(*record, 2, false);
  paragraph.firstIndent = XmlTextInputOf(*record, 3, false);
  // The inputs are complete before the pop, because the record pointer must not be used after it.
  // Slots 4 to 7, the spacings and the bullet, are not handed on.
  frame.PopSlots();
  frame.Builder().SetImportParagraph(paragraph);
}

void CharacterEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  CXmlCharacterInput character;
  character.colour = XmlTextInputOf(*record, 0, true);
  character.size = XmlTextInputOf(*record, 1, true);
  character.font = XmlTextInputOf(*record, 2, true);
  character.style = XmlTextInputOf(*record, 3, true);
  // The Language slot goes over as a plain integer, 4 being the index and not a default; its
  // formula is not passed. Pos and Spacing, slots 5 and 6, are read but not handed on.
  character.charset = record->IntOr(4);
  frame.PopSlots();
  frame.Builder().SetImportCharacter(character);
}

void TextBlockEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  CXmlCellInput cells[XmlTextBlockSlots];
  for (int index = 0; index < XmlTextBlockSlots; ++index) {
    // All cells are taken in their real form, which works for VAlign and TextBkgnd too because
    // TextLeafEnd fills both forms.
    cells[index] = XmlTextInputOf(*record, index, false);
    // These two hold whole numbers, so a fraction is cut off. The not-given marker is tested first
    // and passes through unchanged.
    if ((index == XmlVAlign || index == XmlTextBkgnd) && cells[index].value != XmlNotGivenReal)
      cells[index].value = std::trunc(cells[index].value);
  }
  frame.PopSlots();
  frame.Builder().SetImportTextBlockCells(cells);
}

// Tab stops have no cells in the model: the group is read and dropped.
void DroppedGroupEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  // The pop brings the outer group's record back to the top.
  if (frame.TopSlots() != nullptr) frame.PopSlots();
}

void TheTextStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  // The formula is handed over at the start, where the attributes are at hand; the text itself
  // follows in TheTextEnd.
  if (const char* formula = XmlAttribute(attributes, "F"))
    frame.Builder().SetImportTextFormula(ConvertFormulaText(formula));
}

void TheTextEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  frame.Builder().SetImportText(frame.ValueText());
}

int g_XmlFontEntryNumber = 0;

void FontEntryStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  const char* number = XmlAttribute(attributes, "IX");
  // End handlers receive no attributes, so the number waits in the global. It is set on every
  // start, with 0 for a missing IX, so the previous entry's number is never reused.
  g_XmlFontEntryNumber = number != nullptr ? ReadIntText(number) : 0;
}

void FontEntryEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  const std::string face = TrimText(frame.ValueText());
  // A face of blanks alone counts as empty: it is warned about and adds no entry.
  if (face.empty()) {
    frame.XmlWarningText("FontEntry", true);
    return;
  }
  frame.Builder().AddImportFontEntry(g_XmlFontEntryNumber, ConvertNameText(face));
}

void FontsEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  // Entries nested in Fonts have been added at their own ends by now, so the builder hears this
  // after them.
  frame.Builder().SetImportTablesRead();
}

struct CXmlTextHandlerRow {
  const char* name;
  XmlStartHandler start;
  XmlEndHandler end;
};

const CXmlTextHandlerRow kXmlTextHandlers[] = {
    {"TheText", TheTextStart, TheTextEnd},
    {"Paragraph", ParagraphStart, ParagraphEnd},
    {"Character", CharacterStart, CharacterEnd},
    {"TextBlock", TextGroupStart<XmlTextBlockSlots>, TextBlockEnd},
    {"Tab", TextGroupStart<2>, DroppedGroupEnd},
    {"FontEntry", FontEntryStart, FontEntryEnd},
    {"Fonts", XmlGenericStart, FontsEnd},
};

}  // namespace

// Group names are tried before leaf names. On false neither output is written, so the caller must
// not use them.
bool FindTextHandlers(const char* name, XmlStartHandler* start, XmlEndHandler* end) {
  for (const CXmlTextHandlerRow& row : kXmlTextHandlers) {
    if (std::strcmp(row.name, name) != 0) continue;
    *start = row.start;
    *end = row.end;
    return true;
  }
  if (FindXmlTextLeaf(name) == nullptr) return false;
  *start = TextLeafStart;
  *end = TextLeafEnd;
  return true;
}
