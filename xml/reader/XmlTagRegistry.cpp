// The element names of the XML format, in the order they are registered,
// with the kinds each may hold.
#include "xml/reader/XmlTagRegistry.h"

#include <cstring>
#include <sstream>

#include "xml/reader/XmlReaderFrame.h"

namespace {

// Holds a fixed table of element names and turns it into the entries and nesting indexes of a
// CXMLTagTable. RegisterXmlTags must run first: it picks a start and end handler for a row's name,
// splits its blank-separated child names and hands the finished entry to the table.
// AssignTagIndexes then walks the same rows in the same order, looks the entries up by name,
// numbers them and turns their child names into those numbers. The rows are the shared source of
// both steps, so a name and its spelling must agree wherever it appears as a row or as a child.
struct CXmlTagRow {
  const char* name;
  // The kinds that may stand directly inside it, separated by blanks.
  const char* children;
};

// Row order decides the indexes: AssignTagIndexes counts from the top, so inserting or moving a
// row renumbers the kinds after it. A child may be listed before its own row appears, as Layers is
// in the first row. A child name without a row would get no index and would drop out of the
// resolved list without a message.
const CXmlTagRow kXmlTagRows[] = {
    {"PlexarDocument", "DocumentProperties Layers Pages Resources ColorPalette Fonts HyperLinks"},
    {"DocumentProperties", "Title Subject Author Company Desc PageSettings DocumentSettings DefaultSettings"},
    {"Title", ""},
    {"Subject", ""},
    {"Author", ""},
    {"Company", ""},
    {"Desc", ""},
    {"PageSettings", "PageSizeType PageWidth PageHeight PageOrientation"},
    {"DocumentSettings", "Units Scale UndoDepth GlueSettings SnapSettings ShadowOffset"},
    {"DefaultSettings", "LinePen LineBegin LineEnd LineEndSize Fill Shadow Paragraph Character TextBlock"},
    {"PageSizeType", ""},
    {"PageWidth", ""},
    {"PageHeight", ""},
    {"PageOrientation", ""},
    {"Units", ""},
    {"Scale", ""},
    {"UndoDepth", ""},
    {"GlueSettings", ""},
    {"SnapSettings", ""},
    {"ShadowOffset", ""},
    {"LinePen", "LinePattern LineWeight LineColor"},
    {"LineBegin", ""},
    {"LineEnd", ""},
    {"LineEndSize", ""},
    {"Paragraph", "HAlign LeftInd RightInd FirstInd BeforeSpacing AfterSpacing LineSpacing Bullet BulletStr"},
    {"Character", "Color Size Font CharStyle Language Pos Spacing Hyperlink"},
    {"TextBlock", "VAlign TopMargin BottomMargin TextBkgnd LeftMargin RightMargin Tabs"},
    {"LockWidth", ""},
    {"LockHeight", ""},
    {"LockMoveX", ""},
    {"LockMoveY", ""},
    {"LockBegin", ""},
    {"LockEnd", ""},
    {"LockVertex", ""},
    {"LockFlipX", ""},
    {"LockFlipY", ""},
    {"LockRotate", ""},
    {"LockDelete", ""},
    {"LockAspect", ""},
    {"LockCalcWH", ""},
    {"LocPinX", ""},
    {"LocPinY", ""},
    {"Fill", "Color Pattern PatColor"},
    {"Shadow", "Color Pattern PatColor"},
    {"EndX", ""},
    {"EndY", ""},
    {"ConnectBegin", ""},
    {"ConnectEnd", ""},
    {"ConnectTypeBegin", ""},
    {"ConnectTypeEnd", ""},
    {"ShowShapeHandles", ""},
    {"ShowControlHandles", ""},
    {"ShowAlignBox", ""},
    {"ShowText", ""},
    {"NonPrinting", ""},
    {"ResizeBehaviour", ""},
    {"Geom", "Visible ArcTo Filled EllipseTo Start SplineStart LineTo SplineKnot"},
    {"Visible", ""},
    {"Filled", ""},
    {"Start", "X Y"},
    {"LineTo", "X Y"},
    {"ArcTo", "X Y A B"},
    {"EllipseTo", "X Y A B C D"},
    {"X", ""},
    {"Y", ""},
    {"A", ""},
    {"B", ""},
    {"C", ""},
    {"D", ""},
    {"TheText", ""},
    {"RasterPicture", ""},
    {"VectorPicture", ""},
    {"EnhMetaFile", ""},
    {"TabPos", ""},
    {"Pages", "Page"},
    {"Page", "Shapes Services"},
    {"Shapes", "Shape"},
    {"Shape", "Transform Text EndPoints Shapes ConnectInfo OleData Misc Picture LayerInd Actions Geometries Controls LineProperties Variables FillFormat Connections Protection CustomProps Hyperlink DblClick ActionDblClick Services Desc"},
    {"Transform", "Width FlipX Height FlipY Angle LocPinX GPinX LocPinY GPinY"},
    {"EndPoints", "BeginX BeginY EndX EndY"},
    {"ConnectInfo", "ConnectBegin ConnectEnd ConnectTypeBegin ConnectTypeEnd"},
    {"Misc", "ShowShapeHandles ShowControlHandles ShowAlignBox ShowText NonPrinting ResizeBehaviour"},
    {"LayerInd", ""},
    {"Geometries", "Geom"},
    {"GPinY", ""},
    {"FlipY", ""},
    {"Tabs", "Tab"},
    {"Pattern", ""},
    {"PatColor", ""},
    {"LinePattern", ""},
    {"LineWeight", ""},
    {"LineColor", ""},
    {"HAlign", ""},
    {"LeftInd", ""},
    {"RightInd", ""},
    {"FirstInd", ""},
    {"BeforeSpacing", ""},
    {"AfterSpacing", ""},
    {"LineSpacing", ""},
    {"Font", ""},
    {"Size", ""},
    {"Color", ""},
    {"CharStyle", ""},
    {"Language", ""},
    {"Pos", ""},
    {"Spacing", ""},
    {"Hyperlink", ""},
    {"VAlign", ""},
    {"TopMargin", ""},
    {"BottomMargin", ""},
    {"TextBkgnd", ""},
    {"LeftMargin", ""},
    {"RightMargin", ""},
    {"Remarks", ""},
    {"Bullet", ""},
    {"BulletStr", ""},
    {"BeginX", ""},
    {"PICT", ""},
    {"DataShortcut", ""},
    {"Verify", ""},
    {"Action", ""},
    {"Menu", ""},
    {"Prompt", ""},
    {"Checked", ""},
    {"Disabled", ""},
    {"SplineStart", "X Y A B"},
    {"SplineKnot", "X Y A B"},
    {"XDyn", ""},
    {"YDyn", ""},
    {"XBehaviour", ""},
    {"YBehaviour", ""},
    {"Comment", ""},
    {"CustomProp", "Format Invisible Type Label Value Prompt Verify"},
    {"Format", ""},
    {"Invisible", ""},
    {"Label", ""},
    {"Type", ""},
    {"Value", ""},
    {"BeginY", ""},
    {"LineProperties", "LinePen LineBegin LineEnd LineEndSize"},
    {"FillFormat", "Fill Shadow"},
    {"Protection", "LockWidth LockVertex LockHeight LockFlipX LockMoveX LockFlipY LockMoveY LockRotate LockBegin LockDelete LockEnd LockAspect LockCalcWH"},
    {"Text", "Transform Paragraph Character TextBlock TheText"},
    {"Act", "Action Menu Prompt Checked Disabled"},
    {"OleData", ""},
    {"Picture", ""},
    {"Actions", "Act"},
    {"Controls", "Control"},
    {"Variables", "Variable"},
    {"Connections", "Connection"},
    {"CustomProps", "CustomProp"},
    {"Width", ""},
    {"Height", ""},
    {"Angle", ""},
    {"GPinX", ""},
    {"FlipX", ""},
    {"Control", "X Y XDyn YDyn XBehaviour YBehaviour Comment"},
    {"Variable", "X Y"},
    {"Connection", "X Y"},
    {"Tab", "TabAlign TabPos"},
    {"TabAlign", ""},
    {"DblClick", ""},
    {"ActionDblClick", ""},
    {"IndexDecoder", "ColorPalette Fonts HyperLinks"},
    {"ColorPalette", "ColorEntry"},
    {"ColorEntry", ""},
    {"Fonts", "FontEntry"},
    {"FontEntry", ""},
    {"HyperLinks", "HyperlinkEntry"},
    {"HyperlinkEntry", ""},
    {"Services", "ServObj"},
    {"ServObj", "Angle GPinX GPinY Desc LayerInd"},
    {"Layers", "Layer"},
    {"Layer", "LayerName Color"},
    {"LayerName", ""},
    {"Resources", "ResData"},
    {"ResData", "Raster EnhMetaFile PICT VectorObj"},
    {"Raster", ""},
    {"VectorObj", ""},
};

// The kinds without a rule of their own: the root, which stands only at the
// top, and IndexDecoder, which stands anywhere inside it.
bool HasNoNestingRule(const char* name) {
  // The comparison is exact and case-sensitive. Both names still have child lists of their own;
  // what they lack is an index, so no other kind can list them as a permitted child.
  return std::strcmp(name, XmlRootTagName) == 0 || std::strcmp(name, "IndexDecoder") == 0;
}

}  // namespace

// Opens exactly one level, which XmlGenericEnd closes again. A handler pair that replaces this one
// has to keep the frame's levels balanced in the same way.
void XmlGenericStart(CXmlReaderFrame& frame, const char* /*name*/, const char** /*attributes*/) {
  frame.OpenOwnLevel();
}

void XmlGenericEnd(CXmlReaderFrame& frame) { frame.CloseLevel(); }

void RegisterXmlTags(CXMLTagTable& table) {
  for (const CXmlTagRow& row : kXmlTagRows) {
    // The generic pair is set before the search, so it remains for a name that no family handles.
    // This relies on the Find functions leaving both pointers alone when they answer false.
    XmlStartHandler start = XmlGenericStart;
    XmlEndHandler end = XmlGenericEnd;
    // The families are asked in a fixed order and the first to answer true ends the search, so a
    // name handled by two families gets the handlers of the earlier one. The object handlers come
    // last, and their answer is not needed because nothing follows them.
    if (!FindDocumentHandlers(row.name, &start, &end) && !FindTextHandlers(row.name, &start, &end) &&
        !FindFormatHandlers(row.name, &start, &end) && !FindLinkHandlers(row.name, &start, &end))
      FindObjectHandlers(row.name, &start, &end);
    auto entry = std::make_unique<CXMLTagEntry>(row.name, start, end);
    // Reading with >> splits at blanks and skips repeated ones. An empty string yields no words,
    // so a leaf element ends up with an empty child list.
    std::istringstream children(row.children);
    for (std::string child; children >> child;) entry->m_Children.push_back(child);
    // The children have to be filled in before this line, because the move gives the entry away
    // and leaves the local pointer empty.
    table.Add(std::move(entry));
  }
}

// Works in two passes because a parent may stand above its children in the table; resolving in the
// first pass would meet kinds whose index is not set yet.
int AssignTagIndexes(CXMLTagTable& table) {
  int next = 0;
  for (const CXmlTagRow& row : kXmlTagRows) {
    CXMLTagEntry* entry = table.Find(row.name);
    if (entry == nullptr) continue;
    // Zero means "no index", and the second pass tests for it. The root takes 0 without using up a
    // number, so DocumentProperties gets 1 and Title 2.
    entry->m_TagIndex = HasNoNestingRule(row.name) ? 0 : ++next;
  }
  for (const CXmlTagRow& row : kXmlTagRows) {
    CXMLTagEntry* entry = table.Find(row.name);
    if (entry == nullptr) continue;
    // Cleared first so that a second call rebuilds the list instead of appending the same indexes
    // again.
    entry->m_ChildIndexes.clear();
    for (const std::string& child : entry->m_Children) {
      const CXMLTagEntry* kind = table.Find(child.c_str());
      // With the whole table registered, PageSettings resolves its four children to 10, 11, 12 and
      // 13. Names the table does not know and kinds with index 0 are left out.
      if (kind != nullptr && kind->m_TagIndex > 0) entry->m_ChildIndexes.push_back(kind->m_TagIndex);
    }
  }
  // The highest index is also the number of indexed kinds: with the 179 rows registered it is 177,
  // as two of them have no nesting rule.
  return next;
}
