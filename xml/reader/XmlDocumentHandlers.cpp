// The handlers of the document level: the root, the document properties
// and settings, and the page list down to each page's shapes.
#include <cstring>

#include "platform/base/CrtCompat.h"
#include "resources/resource.h"
#include "xml/reader/IXmlImportBuilder.h"
#include "xml/reader/XmlReaderFrame.h"
#include "xml/reader/XmlTagRegistry.h"
#include "xml/writer/CXmlOutputStream.h"

namespace {

// Starts the log before anything can warn, then lets the builder open the named template or begin
// a new document. A template that cannot be opened only gives a warning, and the reading goes on.
void RootStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  char logName[CXmlParseLog::NameBufferSize] = {};
  // The zeroed buffer and the limit of one less than its size keep a terminating null even when
  // the default name fills the buffer.
  std::strncpy(logName, CXmlParseLog::DefaultName, sizeof logName - 1);
  XmlParseLog().StartLog(logName);
  IXmlImportBuilder& builder = frame.Builder();
  const char* version = XmlAttribute(attributes, "Version");
  if (version != nullptr && std::strcmp(version, "101") != 0) frame.XmlWarning(IDS_XML_NEWER_VERSION, false);
  if (const char* templatePath = XmlAttribute(attributes, "Template")) {
    if (!builder.OpenImportTemplate(templatePath)) frame.XmlWarning(IDS_XML_TEMPLATE_NOT_FOUND, false);
  } else {
    builder.NewImportDocument();
  }
  // Asked again here, since a failed template may leave the builder with no document to take a
  // unit or template objects from.
  if (builder.HasImportDocument()) {
    frame.m_FallbackUnit = builder.GetDocumentUnit();
    builder.RegisterTemplateObjects();
  }
  // DescEnd reads this flag, so it has to start false for each file; only DocumentPropertiesStart
  // raises it.
  frame.m_InDocumentProperties = false;
}

// The document is finished while the log is still open, and the line count is taken from the
// reader's position at the closing root tag.
void RootEnd(CXmlReaderFrame& frame) {
  frame.Builder().FinishImportedDocument();
  XmlParseLog().FinishLog();
  frame.Statistics().lineCount = frame.CurrentLine();
  frame.CloseLevel();
}

// Sets two separate states: the section kind steers the builder's line, fill and shadow values to
// the drawing's defaults, the flag steers DescEnd to the document's description.
void DocumentPropertiesStart(CXmlReaderFrame& frame, const char*, const char**) {
  frame.OpenOwnLevel();
  frame.Builder().SetImportSectionKind(XmlSectionDefaults);
  frame.m_InDocumentProperties = true;
}

// Only the flag goes back. The section kind stays as it is, and PagesStart sets the next one.
void DocumentPropertiesEnd(CXmlReaderFrame& frame) {
  frame.m_InDocumentProperties = false;
  frame.CloseLevel();
}

// An empty title changes nothing. The document gets the converted text, the log the text as it was
// read.
void TitleEnd(CXmlReaderFrame& frame) {
  if (!frame.ValueTextEmpty()) {
    frame.Builder().SetImportTitle(ConvertNameText(frame.ValueText()));
    if (XmlParseLog().IsOpen()) {
      CString start;
      start.LoadString(IDS_XML_START_LOG);
      XmlParseLog().WriteText(static_cast<const char*>(start)).WriteText(frame.ValueText()).WriteText("...\n");
    }
  }
  frame.CloseLevel();
}

// The free texts of the properties: converted, and nothing when empty.
template <void (IXmlImportBuilder::*Setter)(const CString&)>
void NameTextEnd(CXmlReaderFrame& frame) {
  if (!frame.ValueTextEmpty()) (frame.Builder().*Setter)(ConvertNameText(frame.ValueText()));
  frame.CloseLevel();
}

// The same tag serves the document and its objects, so the flag set by DocumentPropertiesStart
// picks the target.
void DescEnd(CXmlReaderFrame& frame) {
  if (!frame.ValueTextEmpty()) {
    const CString text = ConvertNameText(frame.ValueText());
    if (frame.m_InDocumentProperties) {
      frame.Builder().SetImportDescription(text);
    } else {
      frame.Builder().SetImportObjectDescription(text);
    }
  }
  frame.CloseLevel();
}

// An empty value warns and leaves the size type alone, unlike the page width and height, where an
// empty value is passed over in silence.
void PageSizeTypeEnd(CXmlReaderFrame& frame) {
  if (frame.ValueTextEmpty()) {
    frame.XmlWarningText("PageSizeType", true);
  } else {
    frame.Builder().SetImportPageSizeType(ReadIntText(frame.ValueText()));
  }
  frame.CloseLevel();
}

// The Str text is in the attributes, which the end handler does not get, so it is passed on here.
// The number follows from PageWidthEnd, so the builder gets the text first.
void PageWidthStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  const char* text = XmlAttribute(attributes, "Str");
  if (text != nullptr && *text != '\0') frame.Builder().SetImportPageWidthText(text);
}

void PageHeightStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  const char* text = XmlAttribute(attributes, "Str");
  if (text != nullptr && *text != '\0') frame.Builder().SetImportPageHeightText(text);
}

void PageWidthEnd(CXmlReaderFrame& frame) {
  if (!frame.ValueTextEmpty()) frame.Builder().SetImportPageWidth(ReadIntText(frame.ValueText()));
  frame.CloseLevel();
}

// An element with only a Str attribute and no value keeps the text given at the start and sets no
// number.
void PageHeightEnd(CXmlReaderFrame& frame) {
  if (!frame.ValueTextEmpty()) frame.Builder().SetImportPageHeight(ReadIntText(frame.ValueText()));
  frame.CloseLevel();
}

// ReadBoolText gives a negative result for text it cannot read; the orientation then stays as it
// was, without a warning. Otherwise 1 passes true and 0 passes false.
void PageOrientationEnd(CXmlReaderFrame& frame) {
  if (!frame.ValueTextEmpty()) {
    const int value = ReadBoolText(frame.ValueText().c_str());
    if (value >= 0) frame.Builder().SetImportPageOrientation(value == 1);
  }
  frame.CloseLevel();
}

// The position in this list is the unit number given to SetImportUnit, so the order must not
// change: "Yard" is 0, "Inch" is 4, "Cm" is 7 and "Radian" is 13.
const char* const kXmlUnitNames[] = {"Yard", "Foot", "FootInch", "FootFractInch", "Inch", "FractInch", "Meter",
                                     "Cm",   "Mm",   "Km",       "Mile",          "Degree", "Point",   "Radian"};

void UnitsEnd(CXmlReaderFrame& frame) {
  if (!frame.ValueTextEmpty()) {
    // Stays -1 when no name matches exactly, case included; the unit is then left alone and a
    // warning is given.
    int found = -1;
    for (int index = 0; index < static_cast<int>(std::size(kXmlUnitNames)); ++index) {
      if (frame.ValueText() == kXmlUnitNames[index]) found = index;
    }
    if (found >= 0) {
      frame.Builder().SetImportUnit(found);
    } else {
      frame.XmlWarning(IDS_XML_INVALID_UNITS, false);
    }
  }
  frame.CloseLevel();
}

// The scale reaches the builder in two calls: here the type and custom texts with XmlNotGivenReal
// for the number, and in ScaleEnd the number with null for both texts.
void ScaleStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  const char* type = XmlAttribute(attributes, "Type");
  const char* custom = XmlAttribute(attributes, "Custom");
  frame.Builder().SetImportScale(XmlNotGivenReal, type, custom);
}

void ScaleEnd(CXmlReaderFrame& frame) {
  if (frame.ValueTextEmpty()) {
    frame.XmlWarningText("Scale", true);
  } else {
    frame.Builder().SetImportScale(ReadRealText(frame.ValueText()), nullptr, nullptr);
  }
  frame.CloseLevel();
}

void UndoDepthEnd(CXmlReaderFrame& frame) {
  if (frame.ValueTextEmpty()) {
    frame.XmlWarningText("UndoDepth", true);
  } else {
    frame.Builder().SetImportUndoDepth(ReadIntText(frame.ValueText()));
  }
  frame.CloseLevel();
}

void SnapSettingsEnd(CXmlReaderFrame& frame) {
  if (frame.ValueTextEmpty()) {
    frame.XmlWarningText("SnapSettings", true);
  } else {
    frame.Builder().SetImportSnap(ReadRealText(frame.ValueText()));
  }
  frame.CloseLevel();
}

void ShadowOffsetStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  const char* x = XmlAttribute(attributes, "X");
  const char* y = XmlAttribute(attributes, "Y");
  // The offset is set only as a pair; with one of X and Y missing, neither is used and a warning
  // is given.
  if (x != nullptr && y != nullptr) {
    frame.Builder().SetImportShadowOffset(CrtAtof(x), CrtAtof(y));
  } else {
    frame.XmlWarning(IDS_XML_SHADOW_ATTRIBUTES, false);
  }
}

void DefaultSettingsStart(CXmlReaderFrame& frame, const char*, const char**) {
  frame.OpenOwnLevel();
  // Six slots, numbered as the line cells in the format handlers: pattern, weight, colour, begin,
  // end and end size. Cells inside this element write into this record.
  frame.PushSlots(6);
}

void DefaultSettingsEnd(CXmlReaderFrame& frame) {
  // The arrowheads and their size are in this record, not in a LinePen:
  // all six line values reach the defaults.
  if (CXmlSlotRecord* record = frame.TopSlots()) {
    // IntOr fills in for a slot without a value, and the builder skips XmlNotGiven. SetImportLine
    // picks its target by the section kind, so these values reach the defaults only while that is
    // XmlSectionDefaults.
    const int values[6] = {record->IntOr(0), record->IntOr(1), record->IntOr(2),
                           record->IntOr(3), record->IntOr(4), record->IntOr(5)};
    frame.Builder().SetImportLine(values);
  }
  // Popped after the values are copied, to match the push in DefaultSettingsStart; a record left
  // behind would be taken by the next handler that asks for the top one.
  frame.PopSlots();
  frame.CloseLevel();
}

// From here the line, fill and shadow values go to the current object and no longer to the
// drawing's defaults.
void PagesStart(CXmlReaderFrame& frame, const char*, const char**) {
  frame.OpenOwnLevel();
  frame.Builder().SetImportSectionKind(XmlSectionShapes);
}

void PageStart(CXmlReaderFrame& frame, const char*, const char** attributes) {
  frame.OpenOwnLevel();
  const char* name = XmlAttribute(attributes, "Name");
  const char* id = XmlAttribute(attributes, "ID");
  // A page without a name gets an empty one, and a page without an ID gets -1, so the builder can
  // tell a missing ID from ID 0.
  frame.Builder().BeginPage(name != nullptr ? ConvertNameText(name) : CString(), id != nullptr ? CrtAtoi(id) : -1);
}

// Each EnterShapesGroup needs the LeaveShapesGroup of ShapesEnd, so that the builder's group depth
// follows the nesting of the elements.
void ShapesStart(CXmlReaderFrame& frame, const char*, const char**) {
  frame.OpenOwnLevel();
  frame.Builder().EnterShapesGroup();
}

void ShapesEnd(CXmlReaderFrame& frame) {
  frame.Builder().LeaveShapesGroup();
  frame.CloseLevel();
}

struct CXmlHandlerRow {
  const char* name;
  XmlStartHandler start;
  XmlEndHandler end;
};

// Handlers written here open a level at the start and close one at the end, and a new row must
// keep that balance. The names differ from one another, so the order of the rows has no effect.
const CXmlHandlerRow kXmlDocumentHandlers[] = {
    {"PlexarDocument", RootStart, RootEnd},
    {"DocumentProperties", DocumentPropertiesStart, DocumentPropertiesEnd},
    {"Title", XmlGenericStart, TitleEnd},
    {"Subject", XmlGenericStart, NameTextEnd<&IXmlImportBuilder::SetImportSubject>},
    {"Author", XmlGenericStart, NameTextEnd<&IXmlImportBuilder::SetImportAuthor>},
    {"Company", XmlGenericStart, NameTextEnd<&IXmlImportBuilder::SetImportCompany>},
    {"Desc", XmlGenericStart, DescEnd},
    {"PageSizeType", XmlGenericStart, PageSizeTypeEnd},
    {"PageWidth", PageWidthStart, PageWidthEnd},
    {"PageHeight", PageHeightStart, PageHeightEnd},
    {"PageOrientation", XmlGenericStart, PageOrientationEnd},
    {"Units", XmlGenericStart, UnitsEnd},
    {"Scale", ScaleStart, ScaleEnd},
    {"UndoDepth", XmlGenericStart, UndoDepthEnd},
    {"SnapSettings", XmlGenericStart, SnapSettingsEnd},
    {"ShadowOffset", ShadowOffsetStart, XmlGenericEnd},
    {"DefaultSettings", DefaultSettingsStart, DefaultSettingsEnd},
    {"Pages", PagesStart, XmlGenericEnd},
    {"Page", PageStart, XmlGenericEnd},
    {"Shapes", ShapesStart, ShapesEnd},
};

}  // namespace

// Matches the whole name, case included. On false both outputs are left untouched, so a caller can
// go on to another lookup.
bool FindDocumentHandlers(const char* name, XmlStartHandler* start, XmlEndHandler* end) {
  for (const CXmlHandlerRow& row : kXmlDocumentHandlers) {
    if (std::strcmp(row.name, name) != 0) continue;
    *start = row.start;
    *end = row.end;
    return true;
  }
  return false;
}
