// The format builders of the import: line, fill and shadow of the current
// object or of the drawing's defaults, the palette and the layers.
#include <utility>

#include "core/CDrawing.h"
#include "core/CellStates.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "xml/reader/CXmlImportBuilder.h"

namespace {

// The fields a line or fill builder writes, wherever they live.
struct CXmlFormatPlaces {
  // XmlFormatPlacesOf fills these by position, so the order here must match both of its lists.
  // Neighbours of the same type, such as pattern and weight, would change places without a compile
  // error.
  int* linePattern = nullptr;
  int* lineWeight = nullptr;
  unsigned char* lineColour = nullptr;
  int* lineBegin = nullptr;
  int* lineEnd = nullptr;
  int* lineEndSize = nullptr;
  // The one place that is a cell and not a plain number, which is why a fill colour can carry a
  // formula.
  CCell* fillColour = nullptr;
  unsigned char* fillPatternColour = nullptr;
  int* fillPattern = nullptr;
  unsigned char* shadowColour = nullptr;
  unsigned char* shadowPatternColour = nullptr;
  int* shadowPattern = nullptr;
};

// XmlNotGiven marks a value absent from the file; the field then keeps what it had.
void StoreXmlFormatInt(int* place, int value) {
  if (place != nullptr && value != XmlNotGiven) *place = value;
}

}  // namespace

// The defaults' or the current object's fields; false outside both (line
// and fill elements elsewhere change nothing).
static bool XmlFormatPlacesOf(CXmlImportState& state, CXmlFormatPlaces& places) {
  if (state.document == nullptr) return false;
  // The section kind alone decides here: in the defaults section a current object is not looked
  // at.
  if (state.sectionKind == XmlSectionDefaults) {
    CLineFormat& line = state.document->m_Drawing.m_DefaultLine;
    CFillFormat& fill = state.document->m_Drawing.m_DefaultFill;
    places = {&line.LinePattern,     &line.LineWeight,      &line.LineColor,   &line.LineBegin,
              &line.LineEnd,         &line.LineEndSize,     &fill.FillForegnd, &fill.m_FillPatColor,
              &fill.m_FillPattern,   &fill.m_ShadowColor,   &fill.m_ShadowPatColor, &fill.m_ShadowPattern};
    return true;
  }
  CMapObject* o = state.currentObject;
  // Both are needed: in the shapes section but outside any object there is nothing to write to.
  if (state.sectionKind != XmlSectionShapes || o == nullptr) return false;
  places = {&o->m_LinePattern,   &o->m_LineWeight,    &o->m_LineColor,   &o->m_LineBegin,
            &o->m_LineEnd,       &o->m_LineEndSize,   &o->FillForegnd,   &o->m_FillPatColor,
            &o->m_FillPattern,   &o->m_ShadowColor,   &o->m_ShadowPatColor, &o->m_ShadowPattern};
  return true;
}

// Values are pattern, weight and colour, in that order. Once XmlFormatPlacesOf returns true every
// place is filled, so the colour place is used without a null test.
void CXmlImportBuilder::SetImportLinePen(const int (&values)[3]) {
  CXmlFormatPlaces places;
  if (!XmlFormatPlacesOf(m_State, places)) return;
  // Null for the defaults, which belong to no object. In the shapes section it cannot be null
  // here, as XmlFormatPlacesOf has already turned that case away.
  CMapObject* owner = m_State.sectionKind == XmlSectionShapes ? m_State.currentObject : nullptr;
  StoreXmlFormatInt(places.linePattern, values[0]);
  StoreXmlFormatInt(places.lineWeight, values[1]);
  if (values[2] != XmlNotGiven) ColourRef(static_cast<unsigned int>(values[2]), *places.lineColour, owner);
}

// The first three values go through SetImportLinePen, so the colour is handled in one spot; the
// line ends and their size are stored here.
void CXmlImportBuilder::SetImportLine(const int (&values)[6]) {
  const int pen[3] = {values[0], values[1], values[2]};
  SetImportLinePen(pen);
  CXmlFormatPlaces places;
  if (!XmlFormatPlacesOf(m_State, places)) return;
  StoreXmlFormatInt(places.lineBegin, values[3]);
  StoreXmlFormatInt(places.lineEnd, values[4]);
  StoreXmlFormatInt(places.lineEndSize, values[5]);
}

// The arguments run from pattern colour over pattern to colour, the reverse of the slot order in
// the Fill record.
void CXmlImportBuilder::SetImportFill(int patternColour, int pattern, int colour, const CString& formula) {
  CXmlFormatPlaces places;
  if (!XmlFormatPlacesOf(m_State, places)) return;
  CMapObject* owner = m_State.sectionKind == XmlSectionShapes ? m_State.currentObject : nullptr;
  // A formula is kept only for an object; for the defaults it is dropped. It goes in before the
  // colour value, so ColourRef works on a cell that already has its formula.
  if (owner != nullptr && !formula.IsEmpty()) places.fillColour->SetFormula(formula);
  if (patternColour != XmlNotGiven) ColourRef(static_cast<unsigned int>(patternColour), *places.fillPatternColour, owner);
  StoreXmlFormatInt(places.fillPattern, pattern);
  if (colour != XmlNotGiven) ColourRef(static_cast<unsigned int>(colour), *places.fillColour, owner);
}

// Works as SetImportFill does, but the shadow colour is a plain byte, so there is no formula to
// take.
void CXmlImportBuilder::SetImportShadow(int patternColour, int pattern, int colour) {
  CXmlFormatPlaces places;
  if (!XmlFormatPlacesOf(m_State, places)) return;
  CMapObject* owner = m_State.sectionKind == XmlSectionShapes ? m_State.currentObject : nullptr;
  if (patternColour != XmlNotGiven)
    ColourRef(static_cast<unsigned int>(patternColour), *places.shadowPatternColour, owner);
  StoreXmlFormatInt(places.shadowPattern, pattern);
  if (colour != XmlNotGiven) ColourRef(static_cast<unsigned int>(colour), *places.shadowColour, owner);
}

void CXmlImportBuilder::SetImportPaletteColour(int index, unsigned int colour) {
  // The range test comes before the cast to BYTE, which would otherwise turn index 300 into 44 and
  // overwrite that entry.
  if (m_State.document == nullptr || index < 0 || index > 255) return;
  m_State.document->m_Drawing.SetPaletteColor(static_cast<BYTE>(index), colour & 0xFFFFFF);
}

void CXmlImportBuilder::BeginImportLayer(int number, int locked, int visible, int coloured) {
  // Cleared first, so that after a refused number the calls for layer colour and name find no
  // layer and change nothing.
  m_State.currentLayer = -1;
  if (m_State.document == nullptr || number < 1 || number > LayerCount) return;
  // The file counts layers from 1, the drawing from 0: number 1 becomes layer 0.
  m_State.currentLayer = number - 1;
  CDrawing& drawing = m_State.document->m_Drawing;
  // Each flag is stored on its own, and one that is XmlNotGiven leaves the layer's present state.
  if (locked != XmlNotGiven) drawing.SetLayerLocked(m_State.currentLayer, static_cast<BYTE>(locked != 0));
  if (visible != XmlNotGiven) drawing.SetLayerVisible(m_State.currentLayer, static_cast<BYTE>(visible != 0));
  if (coloured != XmlNotGiven) drawing.SetLayerColored(m_State.currentLayer, static_cast<BYTE>(coloured != 0));
}

void CXmlImportBuilder::SetImportLayerColour(unsigned int colour) {
  if (m_State.document == nullptr || m_State.currentLayer < 0) return;
  CDrawing& drawing = m_State.document->m_Drawing;
  // A layer keeps its colour as RGB: the file's colour is stored as it
  // stands, a palette index as the palette's colour.
  const unsigned int form = colour & 0xB0000000u;
  if (form == 0x20000000u) {
    drawing.SetLayerColor(m_State.currentLayer, drawing.GetPaletteColor(static_cast<BYTE>(colour & 0xFF)));
  } else if (form == 0) {
    drawing.SetLayerColor(m_State.currentLayer, colour & 0xFFFFFF);
  }
}

// Needs a BeginImportLayer that accepted its number; the name goes to that layer.
void CXmlImportBuilder::SetImportLayerName(const CString& name) {
  if (m_State.document != nullptr && m_State.currentLayer >= 0)
    m_State.document->m_Drawing.SetLayerName(m_State.currentLayer, name);
}

// Replaces the object's whole word and does not merge bits, so the caller must pass all locks
// together.
void CXmlImportBuilder::SetImportProtection(int word) {
  if (m_State.currentObject != nullptr) m_State.currentObject->m_Protection = word;
}

void CXmlImportBuilder::AddImportConnectionPoint(const CXmlCellInput& x, const CXmlCellInput& y) {
  CMapObject* object = m_State.currentObject;
  if (object == nullptr) return;
  // The row is handed to the object by AddConnectionPoint below; nothing here deletes it.
  auto* row = new CConnectionPointRow;
  for (auto [cell, input] : {std::pair<CCell*, const CXmlCellInput*>{&row->X, &x}, {&row->Y, &y}}) {
    // The formula goes in before the value, so SetUnlessGuarded judges the cell with its formula
    // in place. An input with neither leaves the new cell as it was made.
    if (!input->formula.IsEmpty()) cell->SetFormula(input->formula);
    if (input->value != XmlNotGivenReal) cell_states::SetUnlessGuarded(*cell, input->value);
  }
  object->AddConnectionPoint(row);
}
