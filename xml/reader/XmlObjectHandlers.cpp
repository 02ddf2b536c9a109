// The handlers of map objects: the Shape element, the containers of its
// transform, end points, glue and display flags with their cell elements,
// and its layer.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "core/MeasureText.h"
#include "resources/resource.h"
#include "xml/reader/IXmlImportBuilder.h"
#include "xml/reader/XmlReaderFrame.h"
#include "xml/reader/XmlTagRegistry.h"

namespace {

// An ID or SubID attribute: the digits at its start after blanks and tabs;
// anything else is no id and warned of.
int ReadXmlObjectId(CXmlReaderFrame& frame, const char* text) {
  // A missing attribute is normal and gives XmlNotGiven silently; text that is present but starts
  // with no digit gives the same value with a warning.
  if (text == nullptr) return XmlNotGiven;
  while (*text == ' ' || *text == '\t') ++text;
  // The cast keeps a char with the high bit set from reaching isdigit as a negative number, which
  // is undefined. A sign is no digit, so "-5" is warned of and gives no id.
  if (!std::isdigit(static_cast<unsigned char>(*text))) {
    frame.XmlWarning(IDS_XML_INVALID_ID, false);
    return XmlNotGiven;
  }
  // Clamping after each digit keeps value at INT_MAX or below, so the next multiplication by ten
  // cannot overflow a long long. "12abc" gives 12, and "99999999999" gives 2147483647.
  long long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    // An id beyond any the program hands out stays the largest one.
    value = std::min<long long>(value * 10 + (*text - '0'), INT_MAX);
  }
  return static_cast<int>(value);
}

struct CXmlShapeType {
  const char* name;
  int kind;
};

const CXmlShapeType kXmlShapeTypes[] = {
    {"Group", XmlKindGroup},          {"Shape", XmlKindShape},      {"RasterPicture", XmlKindRasterPicture},
    {"SmartConnector", XmlKindSmartConnector}, {"OleObj", XmlKindOleObject}, {"VectorPictureMF", XmlKindVectorPicture},
};

// Warns and has the frame refuse the element. The start handlers here call it before they open a
// level or push slots, so a refused element leaves neither behind from its handler.
void RefuseXmlShape(CXmlReaderFrame& frame, unsigned int warning) {
  frame.XmlWarning(warning, false);
  frame.RefuseElement();
}

// Makes the object in one of two ways: from a library master when both master attributes are
// there, whatever Type says, or else by the kind that Type names. The level is opened only once
// the builder has made the object.
void ShapeStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  const char* type = XmlAttribute(attributes, "Type");
  const char* library = XmlAttribute(attributes, "MasterLibrary");
  const char* master = XmlAttribute(attributes, "MasterName");
  // The frame outlives a single shape, so both flags are cleared before any return below;
  // otherwise a connector read earlier would make this shape's Geometries refused.
  frame.m_SmartConnector = false;
  frame.m_InServiceObject = false;
  const int id = ReadXmlObjectId(frame, XmlAttribute(attributes, "ID"));
  const int position = ReadXmlObjectId(frame, XmlAttribute(attributes, "SubID"));
  IXmlImportBuilder& builder = frame.Builder();
  if (library != nullptr && master != nullptr) {
    if (!builder.CreateFromLibraryMaster(master, library, id)) return RefuseXmlShape(frame, IDS_XML_OBJECT_NOT_FOUND);
  } else if (library != nullptr || master != nullptr) {
    // One master attribute without the other cannot name a master, and Type is not used as a
    // substitute.
    return RefuseXmlShape(frame, IDS_XML_OBJECT_NOT_SPECIFIED);
  } else {
    // Without a type the element names no object: it must not fall on the
    // object an earlier element made.
    int kind = 0;
    // The comparison is exact, including case. Kind stays 0 when nothing matches, so no entry of
    // the table may use 0 as its kind.
    for (const CXmlShapeType& row : kXmlShapeTypes) {
      if (type != nullptr && std::strcmp(type, row.name) == 0) kind = row.kind;
    }
    if (kind == 0) return RefuseXmlShape(frame, IDS_XML_UNKNOWN_SHAPE_TYPE);
    // GeometriesStart looks at this flag later. It is set on the Type path alone; a shape made
    // from a library master leaves it false.
    if (kind == XmlKindSmartConnector) frame.m_SmartConnector = true;
    if (!builder.CreateImportShape(id, position, kind)) return RefuseXmlShape(frame, IDS_XML_UNKNOWN_SHAPE_TYPE);
  }
  frame.OpenOwnLevel();
  // The objects of the model carry no name: Name is read past.
  builder.SetImportLayerIndex(1);
  builder.UpdateParseStatusLine(frame.CurrentLine());
}

// The level is closed first, then the builder is told that the shape's text is complete.
void ShapeEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  frame.Builder().FinishImportShapeText();
}

// A service object is a guide line or nothing: its cells are the guide's
// direction and position.
void ServObjStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  const char* type = XmlAttribute(attributes, "Type");
  const int id = ReadXmlObjectId(frame, XmlAttribute(attributes, "ID"));
  // CellEnd reads this flag to tell a guide's Angle from a shape's, so it must be set while the
  // child cells are read and cleared on the refusal path as well as in ServObjEnd.
  frame.m_InServiceObject = true;
  if (type == nullptr || std::strcmp(type, "Guide") != 0) {
    frame.m_InServiceObject = false;
    return RefuseXmlShape(frame, IDS_XML_UNKNOWN_SERVICE);
  }
  frame.OpenOwnLevel();
  IXmlImportBuilder& builder = frame.Builder();
  builder.CreateImportGuide(id);
  builder.SetImportLayerIndex(1);
  builder.UpdateParseStatusLine(frame.CurrentLine());
  // Five slots give indexes 0 to 4, just enough to reach GPinX at 3 and GPinY at 4 in the cell
  // table.
  frame.PushSlots(5);
}

// Hands over the position gathered in the slots. The direction has already gone to the builder
// when the Angle cell ended.
void ServObjEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  frame.m_InServiceObject = false;
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  // An absent coordinate counts as 0.0 here, unlike in XmlCellInputOf, which leaves the not-given
  // marker in place.
  const auto valueOf = [record](int index) {
    const CXmlSlot* slot = record->At(index);
    return slot != nullptr && slot->present != 0 ? slot->realValue : 0.0;
  };
  const double x = valueOf(XmlPinX), y = valueOf(XmlPinY);
  frame.PopSlots();
  frame.Builder().SetImportGuidePosition(x, y);
}

// The text block's own elements come with the text handlers; its Transform
// must not reach the shape's.
void TextStart(CXmlReaderFrame& frame, const char*, const char**) {
  frame.OpenOwnLevel();
  // While this is set, TransformEnd sends its cells to the text block instead of the shape.
  frame.m_InText = true;
  frame.Builder().BeginImportText();
}

void TextEnd(CXmlReaderFrame& frame) {
  frame.m_InText = false;
  frame.CloseLevel();
}

// ---- containers ----

template <int Slots>
void ContainerStart(CXmlReaderFrame& frame, const char*, const char**) {
  // Shared start of the elements that gather cells. The slot count is a template argument so that
  // each instance is a plain function the handler table can hold. It must exceed the highest slot
  // number of the container's cells, and the matching end handler has to pop what is pushed here.
  frame.OpenOwnLevel();
  frame.PushSlots(Slots);
}

// The slot's value (the not-given marker when absent) and converted formula.
CXmlCellInput XmlCellInputOf(CXmlSlotRecord& record, int index) {
  CXmlCellInput input;
  // A slot that is missing altogether yields the default input. Value and formula are taken
  // separately, so a cell with a formula but no value keeps its formula beside the marker.
  CXmlSlot* slot = record.At(index);
  if (slot == nullptr) return input;
  if (slot->present != 0) input.value = slot->realValue;
  if (slot->formula != nullptr) input.formula = ConvertFormulaText(slot->formula->c_str());
  return input;
}

// Copies the nine transform cells out by slot number, pops them, then passes them to the shape or
// to its text. The slots are read out before PopSlots, as in the other end handlers.
void TransformEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  CXmlCellInput cells[XmlTransformSlots];
  for (int index = 0; index < XmlTransformSlots; ++index) cells[index] = XmlCellInputOf(*record, index);
  // Flips are handed on as whole numbers. The marker is skipped because truncating it could turn
  // it into a value that no longer compares as not given.
  for (int flip : {XmlFlipX, XmlFlipY}) {
    if (cells[flip].value != XmlNotGivenReal) cells[flip].value = std::trunc(cells[flip].value);
  }
  frame.PopSlots();
  if (frame.m_InText) {
    frame.Builder().SetImportTextTransform(cells);
  } else {
    frame.Builder().SetImportTransform(cells);
  }
}

void EndPointsEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  CXmlCellInput cells[XmlEndPointSlots];
  for (int index = 0; index < XmlEndPointSlots; ++index) cells[index] = XmlCellInputOf(*record, index);
  frame.PopSlots();
  frame.Builder().SetImportEndPoints(cells);
}

void ConnectInfoEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  // The order follows the cell table: ConnectBegin, ConnectEnd, ConnectTypeBegin, ConnectTypeEnd.
  // Absent cells go in as whatever IntOr gives for them.
  const int values[4] = {record->IntOr(0), record->IntOr(1), record->IntOr(2), record->IntOr(3)};
  frame.PopSlots();
  frame.Builder().SetImportConnectInfo(values[0], values[1], values[2], values[3]);
}

void MiscEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  CXmlMiscInput misc;
  // Slot 3 is ShowText, which travels separately because it may carry a formula. The fourth
  // display flag is therefore slot 4, NonPrinting.
  const int flagSlots[4] = {0, 1, 2, 4};
  for (int index = 0; index < 4; ++index) misc.displayFlags[index] = record->IntOr(flagSlots[index]);
  misc.showText = record->IntOr(3);
  if (CXmlSlot* slot = record->At(3); slot != nullptr && slot->formula != nullptr)
    misc.showTextFormula = ConvertFormulaText(slot->formula->c_str());
  misc.resizeBehaviour = record->IntOr(5);
  frame.PopSlots();
  frame.Builder().SetImportMisc(misc);
}

// ---- cells ----

enum XmlCellValueKind { XmlCellLength, XmlCellBoolean, XmlCellInteger };

// Ties a cell element's name to its place in the enclosing container's slots and to the way its
// text is read.
struct CXmlCellRow {
  const char* name;
  int slot;
  XmlCellValueKind kind;
  // Present from the start, even without a value text.
  bool presentAtStart;
};

// Slot numbers count within one container, so they repeat: Width, BeginX, ConnectBegin and X all
// use slot 0. Names must stay unique, since the search goes by name alone and takes the first
// match. The numbers must also agree with the indexes the end handlers read.
const CXmlCellRow kXmlCellRows[] = {
    {"Width", 0, XmlCellLength, false},           {"Height", 1, XmlCellLength, false},
    {"Angle", 2, XmlCellLength, true},            {"GPinX", 3, XmlCellLength, false},
    {"GPinY", 4, XmlCellLength, false},           {"FlipX", 5, XmlCellBoolean, true},
    {"FlipY", 6, XmlCellBoolean, true},           {"LocPinX", 7, XmlCellLength, true},
    {"LocPinY", 8, XmlCellLength, false},         {"BeginX", 0, XmlCellLength, true},
    {"BeginY", 1, XmlCellLength, true},           {"EndX", 2, XmlCellLength, true},
    {"EndY", 3, XmlCellLength, true},             {"ConnectBegin", 0, XmlCellInteger, false},
    {"ConnectEnd", 1, XmlCellInteger, false},     {"ConnectTypeBegin", 2, XmlCellInteger, true},
    {"ConnectTypeEnd", 3, XmlCellInteger, true},  {"ShowShapeHandles", 0, XmlCellBoolean, true},
    {"ShowControlHandles", 1, XmlCellBoolean, true}, {"ShowAlignBox", 2, XmlCellBoolean, true},
    {"ShowText", 3, XmlCellBoolean, true},        {"NonPrinting", 4, XmlCellBoolean, true},
    {"ResizeBehaviour", 5, XmlCellInteger, true},
    {"X", 0, XmlCellLength, false},               {"Y", 1, XmlCellLength, false},
    {"A", 2, XmlCellLength, false},               {"B", 3, XmlCellLength, false},
    {"C", 4, XmlCellLength, false},               {"D", 5, XmlCellLength, false},
    {"Visible", 0, XmlCellBoolean, true},         {"Filled", 1, XmlCellBoolean, true},
};

const CXmlCellRow* FindXmlCellRow(const char* name) {
  for (const CXmlCellRow& row : kXmlCellRows) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

// The element being read is the last the frame opened; its row is found by
// the name the start handler gets and kept for its end.
const CXmlCellRow* g_pXmlOpenCell = nullptr;

struct CXmlUnitRow {
  const char* code;
  double factor;
};

const CXmlUnitRow kXmlUnitRows[] = {{"YD", 9150}, {"FT", 3050}, {"IN", 254}, {"M", 10000},
                                    {"CM", 100},  {"MM", 10},   {"KM", 1e7}, {"MI", 18520000},
                                    {"RA", 1},    {"PT", static_cast<double>(3.5277777f)}};

// Packs the first two characters into one number, the first in the low byte: "MM" gives 0x4D4D and
// "M" gives 0x4D, as its second byte is the terminator. Further characters are ignored, case
// matters, and 0 stands for no unit.
int XmlUnitCodeOf(const char* unit) {
  if (unit == nullptr || unit[0] == '\0') return 0;
  return static_cast<unsigned char>(unit[0]) | (static_cast<unsigned char>(unit[1]) << 8);
}

// A length in tenths of a millimetre: the number scaled by the unit the
// cell named; a code outside the table means the document's unit.
double XmlLengthValue(CXmlReaderFrame& frame, const std::string& text) {
  const double number = ReadRealText(text);
  // No Unit attribute, or an empty one, leaves the number unscaled; the document's unit is used
  // only for a code that was given but not found.
  if (frame.m_UnitCode == 0) return number;
  for (const CXmlUnitRow& row : kXmlUnitRows) {
    if (XmlUnitCodeOf(row.code) == frame.m_UnitCode) return number * row.factor;
  }
  double factor = 1.0;
  // Parsing "1" in the fallback unit yields that unit's factor. If the parse reports 0, the number
  // stays as it was.
  if (ParseNumberWithUnit("1", frame.m_FallbackUnit, factor) == 0) factor = 1.0;
  return number * factor;
}

// Prepares the slot from the attributes; the value text comes later and is stored by CellEnd. The
// slot belongs to the innermost container, whose set is on top.
void CellStart(CXmlReaderFrame& frame, const char* name, const char** attributes) {
  frame.OpenOwnLevel();
  const CXmlCellRow* row = FindXmlCellRow(name);
  g_pXmlOpenCell = row;
  CXmlSlotRecord* record = frame.TopSlots();
  CXmlSlot* slot = row != nullptr && record != nullptr ? record->At(row->slot) : nullptr;
  // The unit must wait in the frame until CellEnd has the text. Cells of other kinds leave it
  // untouched, as they never scale.
  if (row != nullptr && row->kind == XmlCellLength) frame.m_UnitCode = XmlUnitCodeOf(XmlAttribute(attributes, "Unit"));
  if (slot == nullptr) return;
  const char* formula = XmlAttribute(attributes, "F");
  const char* error = XmlAttribute(attributes, "Err");
  // Both texts are copied or cleared, so a cell that occurs twice in a container does not keep the
  // formula or error of its first occurrence.
  slot->formula = formula != nullptr ? std::make_unique<std::string>(formula) : nullptr;
  slot->error = error != nullptr ? std::make_unique<std::string>(error) : nullptr;
  // An empty Angle thus counts as given with the value its slot holds, while an empty Width stays
  // absent and reaches the builder as the marker.
  if (row->presentAtStart) slot->present = 1;
}

// Converts the collected text by the row's kind and stores it. With no text the slot stays as
// CellStart left it.
void CellEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  const CXmlCellRow* row = g_pXmlOpenCell;
  g_pXmlOpenCell = nullptr;
  // A guide's angle gives only its direction: the writer writes "1.57" for
  // a vertical one.
  if (row != nullptr && row->slot == XmlAngle && std::strcmp(row->name, "Angle") == 0 && frame.m_InServiceObject)
    frame.Builder().SetImportGuideHorizontal(frame.ValueText().find("1.57") == std::string::npos);
  // This test follows the guide's direction on purpose of order: an Angle without text still
  // reports a horizontal guide, as "1.57" is not found in it.
  if (row == nullptr || frame.ValueTextEmpty()) return;
  CXmlSlotRecord* record = frame.TopSlots();
  CXmlSlot* slot = record != nullptr ? record->At(row->slot) : nullptr;
  if (slot == nullptr) return;
  const std::string& text = frame.ValueText();
  switch (row->kind) {
    case XmlCellLength:
      slot->realValue = XmlLengthValue(frame, text);
      break;
    case XmlCellBoolean: {
      const int value = ReadBoolText(text.c_str());
      // Text that is no boolean leaves the slot unchanged, so a cell present from the start
      // remains present.
      if (value < 0) return;
      slot->realValue = value;
      slot->intValue = value;
      break;
    }
    case XmlCellInteger:
      // Whole numbers and booleans fill both fields, because some end handlers take integers
      // through IntOr and others take realValue through XmlCellInputOf.
      slot->intValue = ReadIntText(text);
      slot->realValue = static_cast<double>(slot->intValue);
      break;
  }
  slot->present = 1;
}

void LayerIndEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  // Replaces the layer 1 that ShapeStart and ServObjStart set beforehand; an empty element keeps
  // it.
  if (!frame.ValueTextEmpty()) frame.Builder().SetImportLayerIndex(ReadIntText(frame.ValueText()));
}

// ---- geometry ----

// A smart connector lays its own path: the file's geometry is not read.
void GeometriesStart(CXmlReaderFrame& frame, const char*, const char**) {
  // Refused before a level is opened, with a warning rather than an end to the import.
  if (frame.m_SmartConnector) return RefuseXmlShape(frame, IDS_XML_NO_CONNECTOR_GEOMETRY);
  frame.OpenOwnLevel();
}

// The IX attribute of a section or row; XmlNotGiven when absent.
int XmlIndexAttribute(const char** attributes) {
  const char* text = XmlAttribute(attributes, "IX");
  return text != nullptr ? ReadIntText(text) : XmlNotGiven;
}

void GeomStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  // The geometry is begun before its rows arrive, since each row is added to the builder at its
  // own end. The two slots are for Visible and Filled.
  frame.Builder().BeginImportGeometry(XmlIndexAttribute(attributes));
  frame.PushSlots(2);
}

void GeomEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  // Rows push their own slots above these and pop them in RowEnd, so the top set here is the
  // geometry's own again.
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  const CXmlCellInput flags[2] = {XmlCellInputOf(*record, 0), XmlCellInputOf(*record, 1)};
  frame.PopSlots();
  frame.Builder().SetImportGeometryFlags(flags[0], flags[1]);
}

// Describes a row element: how many slots it needs and which warning to give when the builder
// turns it down.
struct CXmlRowKind {
  const char* name;
  int cells;
  unsigned int refusal;
};

const CXmlRowKind kXmlRowKinds[] = {
    {"Start", 2, IDS_XML_CANT_BUILD_START},        {"LineTo", 2, IDS_XML_CANT_BUILD_LINE},
    {"ArcTo", 4, IDS_XML_CANT_BUILD_ARC},          {"EllipseTo", 6, IDS_XML_CANT_BUILD_ELLIPSE},
    {"SplineStart", 4, IDS_XML_CANT_BUILD_SPLINE}, {"SplineKnot", 4, IDS_XML_CANT_BUILD_SPLINE},
};

// The row element being read: rows hold only cells, so one is open at a
// time.
const CXmlRowKind* g_pXmlOpenRow = nullptr;
// Kept from RowStart to RowEnd, because IX is an attribute of the start tag while the builder is
// called once the cells are complete.
int g_XmlOpenRowIndex = XmlNotGiven;

// A row builder given the first Count cells of the row.
template <int Count>
bool CallXmlRowBuilder(bool (IXmlImportBuilder::*add)(int, const CXmlCellInput (&)[Count]), IXmlImportBuilder& builder,
                       int index, const CXmlCellInput* cells) {
  // The builder methods take a reference to an array of exactly Count cells, to which a pointer
  // cannot bind; hence the copy into an array of that size.
  CXmlCellInput row[Count];
  for (int cell = 0; cell < Count; ++cell) row[cell] = cells[cell];
  return (builder.*add)(index, row);
}

void RowStart(CXmlReaderFrame& frame, const char* name, const char** attributes) {
  frame.OpenOwnLevel();
  g_pXmlOpenRow = nullptr;
  for (const CXmlRowKind& kind : kXmlRowKinds) {
    if (std::strcmp(kind.name, name) == 0) g_pXmlOpenRow = &kind;
  }
  g_XmlOpenRowIndex = XmlIndexAttribute(attributes);
  // An unknown name still pushes an empty set, so that RowEnd has one of its own to pop.
  frame.PushSlots(g_pXmlOpenRow != nullptr ? g_pXmlOpenRow->cells : 0);
}

// Reads the row's cells and calls the builder method for its kind. The slots are popped before the
// check for an unknown kind, which keeps pushes and pops paired.
void RowEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  const CXmlRowKind* kind = g_pXmlOpenRow;
  g_pXmlOpenRow = nullptr;
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  CXmlCellInput cells[XmlRowCellsMax];
  // The array has room for the longest row. For a shorter one, positions without a slot keep the
  // default input, and CallXmlRowBuilder passes on just the leading cells.
  for (int index = 0; index < XmlRowCellsMax; ++index) cells[index] = XmlCellInputOf(*record, index);
  frame.PopSlots();
  if (kind == nullptr) return;
  IXmlImportBuilder& builder = frame.Builder();
  const int index = g_XmlOpenRowIndex;
  bool built = false;
  // The cases are positions in kXmlRowKinds, from 0 for Start to 5 for SplineKnot, which takes the
  // default branch. Reordering or extending that table means changing this switch too.
  switch (kind - kXmlRowKinds) {
    case 0:
      built = CallXmlRowBuilder<2>(&IXmlImportBuilder::AddImportStartRow, builder, index, cells);
      break;
    case 1:
      built = CallXmlRowBuilder<2>(&IXmlImportBuilder::AddImportLineToRow, builder, index, cells);
      break;
    case 2:
      built = CallXmlRowBuilder<4>(&IXmlImportBuilder::AddImportArcToRow, builder, index, cells);
      break;
    case 3:
      built = builder.AddImportEllipseToRow(index, cells);
      break;
    case 4:
      built = CallXmlRowBuilder<4>(&IXmlImportBuilder::AddImportSplineStartRow, builder, index, cells);
      break;
    default:
      built = CallXmlRowBuilder<4>(&IXmlImportBuilder::AddImportSplineKnotRow, builder, index, cells);
      break;
  }
  // A row the builder turns down costs a warning of its kind; reading goes on with the next
  // element.
  if (!built) frame.XmlWarning(kind->refusal, false);
}

// ---- rows ----

void ConnectionEnd(CXmlReaderFrame& frame) {
  frame.CloseLevel();
  CXmlSlotRecord* record = frame.TopSlots();
  if (record == nullptr) return;
  const CXmlCellInput x = XmlCellInputOf(*record, 0), y = XmlCellInputOf(*record, 1);
  frame.PopSlots();
  frame.Builder().AddImportConnectionPoint(x, y);
}

struct CXmlObjectHandlerRow {
  const char* name;
  XmlStartHandler start;
  XmlEndHandler end;
};

// Pairs each element with its handlers. Start and end must match: an end handler that pops slots
// needs a start that pushed them, with enough slots for the indexes it reads.
const CXmlObjectHandlerRow kXmlObjectHandlers[] = {
    {"Shape", ShapeStart, ShapeEnd},
    {"ServObj", ServObjStart, ServObjEnd},
    {"Text", TextStart, TextEnd},
    {"Transform", ContainerStart<XmlTransformSlots>, TransformEnd},
    {"EndPoints", ContainerStart<XmlEndPointSlots>, EndPointsEnd},
    {"ConnectInfo", ContainerStart<4>, ConnectInfoEnd},
    {"Misc", ContainerStart<6>, MiscEnd},
    {"LayerInd", XmlGenericStart, LayerIndEnd},
    {"Geometries", GeometriesStart, XmlGenericEnd},
    {"Geom", GeomStart, GeomEnd},
    {"Start", RowStart, RowEnd},
    {"LineTo", RowStart, RowEnd},
    {"ArcTo", RowStart, RowEnd},
    {"EllipseTo", RowStart, RowEnd},
    {"SplineStart", RowStart, RowEnd},
    {"SplineKnot", RowStart, RowEnd},
    {"Connection", ContainerStart<2>, ConnectionEnd},
};

}  // namespace

// Looks among the objects and containers first, then among the cells, which share one pair of
// handlers. When it returns false, the two outputs are left unset.
bool FindObjectHandlers(const char* name, XmlStartHandler* start, XmlEndHandler* end) {
  for (const CXmlObjectHandlerRow& row : kXmlObjectHandlers) {
    if (std::strcmp(row.name, name) != 0) continue;
    *start = row.start;
    *end = row.end;
    return true;
  }
  if (FindXmlCellRow(name) == nullptr) return false;
  *start = CellStart;
  *end = CellEnd;
  return true;
}
