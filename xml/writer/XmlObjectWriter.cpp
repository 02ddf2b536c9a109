// The object level of the XML format: pages, the element of each kind of
// map object with its sections, cells, geometry, text and embedded data.
#include <algorithm>

#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CMapPage.h"
#include "core/IFormulaTextBlock.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentLinks.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CArchive.h"
#include "platform/base/CSharedFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "xml/writer/XmlCodePage.h"
#include "xml/writer/XmlSession.h"
#include "xml/writer/XmlWriterForms.h"

using namespace xmlforms;

namespace {

// These numbers are compared with what GetType returns. WriteObject accepts only the range from
// KindPaint to KindVector, so a kind added outside these two ends would be skipped until that
// check is widened.
constexpr int KindPaint = 0;
constexpr int KindGroup = 1;
constexpr int KindShape = 2;
constexpr int KindRaster = 3;
constexpr int KindGuide = 4;
constexpr int KindConnector = 5;
constexpr int KindOle = 6;
constexpr int KindVector = 7;

// The go-to-page double-click action, whose target is a page.
constexpr int ActionGoToPage = 9;

// Both serve as the base argument of WriteCell: FormulaAttr turns "Width" into the prefix "Width*"
// for the formula text. Horizontal cells take kWidth and vertical ones kHeight.
const char* const kWidth = "Width";
const char* const kHeight = "Height";

struct XmlLockBit {
  const char* name;
  int bit;
};
// The order of the rows is the order of the elements inside Protection, because
// WriteCommonSections walks this table and writes one TRUE or FALSE for each row, set or not.
const XmlLockBit kXmlLockBits[] = {{"LockWidth", LockWidth},   {"LockHeight", LockHeight}, {"LockMoveX", LockMoveX},
                                   {"LockMoveY", LockMoveY},   {"LockBegin", LockBegin},   {"LockEnd", LockEnd},
                                   {"LockVertex", LockVertex}, {"LockFlipX", LockFlipX},   {"LockFlipY", LockFlipY},
                                   {"LockRotate", LockRotate}, {"LockDelete", LockDelete}, {"LockAspect", LockAspect},
                                   {"LockCalcWH", LockCalcWH}};

// The format's double-click codes by action code; 0 is the group's 3 or
// every other kind's 1.
int XmlDblClickCode(int action, int kind) {
  // Different actions can share a code, so the mapping can't be inverted: 7 and 8 both give -2,
  // and for a shape 0 and 2 both give 1. Action 9 does not arrive here, since WriteLinkAndDblClick
  // writes its own code for it and returns first.
  switch (action) {
    case 0:
      return kind == KindGroup ? 3 : 1;
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 3;
    case 4:
      return 2;
    case 5:
      return 4;
    case 6:
      return 5;
    case 7:
    case 8:
      return -2;
    case 10:
      return 6;
    default:
      return action;
  }
}

// The element name of a geometry row and how many of its cells are written. The count must stay
// within the six letters of kCellNames in WriteGeometries, which are indexed by cell number.
struct XmlRowForm {
  const char* name;
  int cells;
};
// Row type 4 and any type not listed fall to the default and are written as a four-cell
// SplineKnot, so an unexpected type still produces an element.
XmlRowForm XmlRowFormOf(int rowType) {
  switch (rowType) {
    case 0:
      return {"Start", 2};
    case 1:
      return {"LineTo", 2};
    case 2:
      return {"ArcTo", 4};
    case 3:
      return {"EllipseTo", 6};
    case 5:
      return {"SplineStart", 4};
    default:
      return {"SplineKnot", 4};
  }
}

// A connector that isn't smart is written as "Shape", the same text as a plain shape, so the Type
// attribute alone does not tell the two apart. Guides don't pass through here; WriteGuide writes
// their type itself.
const char* TypeText(CMapObject* object) {
  switch (object->GetType()) {
    case KindPaint:
      return "Paint";
    case KindGroup:
      return "Group";
    case KindRaster:
      return "RasterPicture";
    case KindConnector:
      return object->IsSmartConnector() ? "SmartConnector" : "Shape";
    case KindOle:
      return "OleObj";
    case KindVector:
      return "VectorPictureMF";
    default:
      return "Shape";
  }
}

}  // namespace

// Converts the text one character run at a time, because each run's font has a charset and so may
// need its own code page. Only bytes covered by a run are converted; a block without runs gives an
// empty string.
std::string GetTextAsUtf8(IFormulaTextBlock* block, const CString& text, const CDrawing& drawing) {
  std::u16string wide;
  const int length = text.GetLength();
  int start = 0;
  for (int run = 0; run < block->GetCharRunCount(); ++run) {
    // Run ends are offsets from the start of the text, not lengths, and are clamped to the text.
    // With a length of 5 and ends 3 and 9, the slices are bytes 0 to 2 and 3 to 4. A run that ends
    // at or before start is skipped and leaves start where it was.
    const int end = std::min(block->GetCharRunEnd(run), length);
    if (end <= start) continue;
    CCell* fontCell = block->GetCharRunCell(run, CharRunCell::Font);
    // A run without a font cell uses font 0 of the drawing.
    const CFontEntry& font = drawing.GetFont(fontCell != nullptr ? static_cast<int>(fontCell->GetDouble()) : 0);
    // A set without a page of its own (DEFAULT, OEM, MAC) is read in the
    // ANSI page rather than dropped.
    int codePage = CSystemCodePage::CharsetToCodePage(font.m_Charset);
    if (codePage < 0) codePage = static_cast<int>(GetACP());
    wide += CodePageToUtf16(std::string_view(static_cast<const char*>(text) + start, static_cast<std::size_t>(end - start)),
                            static_cast<UINT>(codePage));
    start = end;
  }
  std::string utf8;
  WideToUtf8(utf8, wide);
  return utf8;
}

// Writes a cell as an element holding its value, with F for a formula and Err for a cell that
// isn't valid. The value may point into the local buffer, so it is converted before this method
// returns. A null value text gives an empty element, and the attributes are still written.
void CXMLArch::WriteCell(const char* name, const CCell& cell, int valueType, const char* base) {
  char buffer[XmlValueBufferSize];
  const char* value = CellValueText(cell, valueType, buffer);
  Leaf(name, value != nullptr ? AnsiToXmlText(value) : std::string(), FormulaAttr(cell, base) + ErrAttr(cell));
}

void CXMLArch::WritePage(CMapPage* page) {
  // Page ids count from 0 in the model and from 1 in the file: id 0 is written as ID='1'. Object
  // ids, in contrast, are written unchanged.
  std::string attributes = Attr("ID", Int(page->GetPageId() + 1));
  if (!page->GetName().IsEmpty()) attributes += Attr("Name", Text(page->GetName()));
  Open("Page", attributes);
  CMapObject* root = page->GetRootGroup();
  // A page without members gets a bare Page element, without the Services and Shapes lists.
  if (root != nullptr && root->GetMemberCount() > 0) WriteChildren(root);
  Close("Page");
}

// Splits the members into guides, under Services, and all other kinds, under Shapes. Both lists
// are written even when one stays empty. Since groups come back here through WriteObject, the same
// split is repeated at each nesting level.
void CXMLArch::WriteChildren(CMapObject* parent) {
  const int count = parent->GetMemberCount();
  Open("Services");
  for (int i = 0; i < count; ++i) {
    CMapObject* child = parent->GetMember(i);
    // The position counts all members, not just those of this list, so the common order survives
    // the split. For the members shape, guide, shape, Services holds SubID 2 and Shapes holds
    // SubIDs 1 and 3. A null member uses up its number too.
    if (child != nullptr && child->GetType() == KindGuide) WriteObject(child, i + 1);
  }
  Close("Services");
  Open("Shapes");
  for (int i = 0; i < count; ++i) {
    CMapObject* child = parent->GetMember(i);
    if (child != nullptr && child->GetType() != KindGuide) WriteObject(child, i + 1);
  }
  Close("Shapes");
}

// Writes one object, and for a group its members by recursion through WriteChildren. A null object
// or a kind outside the known range leaves no trace in the output.
void CXMLArch::WriteObject(CMapObject* object, int position) {
  if (object == nullptr) return;
  const int kind = object->GetType();
  if (kind < KindPaint || kind > KindVector) return;
  // Set before anything of the object is written. Nested calls set it again, so after
  // WriteChildren it points to the last descendant handled, not to the group.
  m_pCurrentObject = object;
  if (kind == KindGuide) {
    WriteGuide(object, position);
  } else {
    // The model's objects carry no name, so Name is never written.
    Open("Shape", Attr("ID", Int(object->GetObjectId())) + Attr("SubID", Int(position)) + Attr("Type", TypeText(object)));
    switch (kind) {
      case KindGroup:
        // A group without members is written as an empty Shape element that has only its
        // attributes, with no common sections.
        if (object->GetMemberCount() > 0) {
          WriteCommonSections(object);
          WriteChildren(object);
        }
        break;
      case KindShape:
      case KindConnector:
        WriteText(object);
        WriteCommonSections(object);
        // A smart connector gets its text and common sections but no Geometries element.
        if (!object->IsSmartConnector()) WriteGeometries(object);
        break;
      case KindRaster:
      case KindVector:
        WriteCommonSections(object);
        // The object is appended first, so the new size of the list is its one-based number: the
        // first picture gets ResID 1. The list holds plain pointers, so the objects must stay
        // alive as long as the session uses it.
        m_pSession->resources.push_back(object);
        Empty("Picture", Attr("ResID", Int(static_cast<int>(m_pSession->resources.size()))));
        break;
      case KindOle:
        WriteOleData(object);
        WriteCommonSections(object);
        break;
      // Of the kinds let through above, only KindPaint comes here.
      default:
        WriteCommonSections(object);
    }
    Close("Shape");
  }
  // Runs after each object, nested ones included, so a group's members are flushed before the
  // group's own closing tag is written.
  m_pSession->output->Flush();
}

void CXMLArch::WriteGuide(CMapObject* guide, int position) {
  Open("ServObj", Attr("ID", Int(guide->GetObjectId())) + Attr("SubID", Int(position)) + Attr("Type", "Guide"));
  // Layer indexes are shifted by one: layer 0 is written as 1, and an index of -1 would come out
  // as 0. WriteCommonSections does the same for the other kinds.
  Leaf("LayerInd", Int(guide->m_LayerIndex + 1));
  Leaf("Angle", guide->IsHorizontalGuide() ? "0" : "1.57");
  WriteCell("GPinX", guide->m_Cells.OriginX, XmlDouble, kWidth);
  WriteCell("GPinY", guide->m_Cells.OriginY, XmlDouble, kHeight);
  if (!guide->PeekExtras().m_Description.IsEmpty()) Leaf("Desc", Text(guide->PeekExtras().m_Description));
  Close("ServObj");
}

// Writes the sections the non-guide kinds share. Connections, Controls, Variables and Actions
// appear only when they have rows, and ConnectInfo and EndPoints only when Is2D gives 0.
// Protection, Misc, FillFormat, LineProperties and Transform are always there. IX numbers count
// from 1 within each section.
void CXMLArch::WriteCommonSections(CMapObject* o) {
  const int kind = o->GetType();
  Leaf("LayerInd", Int(o->m_LayerIndex + 1));
  if (o->GetConnectionPointCount() > 0) {
    Open("Connections");
    for (int i = 0; i < o->GetConnectionPointCount(); ++i) {
      CConnectionPointRow* row = o->GetConnectionPoint(i);
      Open("Connection", Attr("IX", Int(i + 1)));
      WriteCell("X", row->X, XmlDouble, kWidth);
      WriteCell("Y", row->Y, XmlDouble, kHeight);
      Close("Connection");
    }
    Close("Connections");
  }
  if (o->GetControlRowCount() > 0) {
    Open("Controls");
    for (int i = 0; i < o->GetControlRowCount(); ++i) {
      CControlRow* row = o->GetControlRow(i);
      Open("Control", Attr("IX", Int(i + 1)));
      WriteCell("X", row->X, XmlDouble, kWidth);
      WriteCell("Y", row->Y, XmlDouble, kHeight);
      WriteCell("XDyn", row->XDyn, XmlDouble, nullptr);
      WriteCell("YDyn", row->YDyn, XmlDouble, nullptr);
      WriteCell("XBehaviour", row->XBehaviour, XmlByte, nullptr);
      WriteCell("YBehaviour", row->YBehaviour, XmlByte, nullptr);
      if (!row->m_Comment.IsEmpty()) Leaf("Comment", Text(row->m_Comment));
      Close("Control");
    }
    Close("Controls");
  }
  // Besides its elements this may add an entry to the session's hyperlink list, so calling it
  // twice for one object would use up two hyperlink numbers.
  WriteLinkAndDblClick(o);
  if (o->GetVariableCount() > 0) {
    Open("Variables");
    for (int i = 0; i < o->GetVariableCount(); ++i) {
      CVariableRow* row = o->GetVariable(i);
      Open("Variable", Attr("IX", Int(i + 1)));
      WriteCell("X", row->X, XmlDouble, kWidth);
      WriteCell("Y", row->Y, XmlDouble, kHeight);
      Close("Variable");
    }
    Close("Variables");
  }

  Open("Protection");
  for (const XmlLockBit& lock : kXmlLockBits) Leaf(lock.name, Bool((o->m_Protection & lock.bit) != 0));
  Close("Protection");

  const UINT flags = o->GetDisplayFlags();
  Open("Misc");
  Leaf("ShowShapeHandles", Bool((flags & ShowShapeHandles) != 0));
  Leaf("ShowControlHandles", Bool((flags & ShowControlHandles) != 0));
  Leaf("ShowAlignBox", Bool((flags & ShowAlignBox) != 0));
  if (kind == KindShape || kind == KindConnector) {
    // Only these two kinds are asked for the cell, and the element is left out when the object has
    // none.
    if (CCell* showText = o->GetShowTextCell()) WriteCell("ShowText", *showText, XmlBoolean, nullptr);
  }
  Leaf("NonPrinting", Bool((flags & NonPrinting) != 0));
  Leaf("ResizeBehaviour", Int(o->m_ResizeBehaviour));
  Close("Misc");

  // Color is the fill colour cell and PatColor the pattern colour; the
  // reader keeps this meaning.
  Open("FillFormat");
  Open("Fill");
  // Unsigned casts an int before printing, so a field holding -1 would appear as 4294967295, not
  // as a negative number.
  Leaf("PatColor", Unsigned(o->m_FillPatColor));
  Leaf("Pattern", Unsigned(o->m_FillPattern));
  WriteCell("Color", o->FillForegnd, XmlByte, nullptr);
  Close("Fill");
  Open("Shadow");
  Leaf("PatColor", Unsigned(o->m_ShadowPatColor));
  Leaf("Pattern", Unsigned(o->m_ShadowPattern));
  Leaf("Color", Unsigned(o->m_ShadowColor));
  Close("Shadow");
  Close("FillFormat");
  Mark(o->FillForegnd.GetValue());
  Mark(o->m_FillPatColor);
  // Only the low byte of a pattern is passed on, while the element above holds the whole value: a
  // pattern of 0x0102 is written as 258 and marked as 2.
  Mark(o->m_FillPattern & 0xFF);
  Mark(o->m_ShadowPatColor);
  Mark(o->m_ShadowPattern & 0xFF);
  Mark(o->m_ShadowColor);

  Open("LineProperties");
  Open("LinePen");
  Leaf("LinePattern", Int(o->m_LinePattern));
  Leaf("LineWeight", Int(o->m_LineWeight));
  Leaf("LineColor", Int(o->m_LineColor));
  Close("LinePen");
  Leaf("LineBegin", Int(o->m_LineBegin));
  Leaf("LineEnd", Int(o->m_LineEnd));
  Leaf("LineEndSize", Int(o->m_LineEndSize));
  Close("LineProperties");
  Mark(o->m_LineColor);

  if (o->GetActionCount() > 0) {
    Open("Actions");
    for (int i = 0; i < o->GetActionCount(); ++i) {
      CActionRow* row = o->GetAction(i);
      Open("Act", Attr("IX", Int(i + 1)));
      WriteCell("Action", row->Action, XmlByte, nullptr);
      WriteCell("Menu", row->Menu, XmlText, kHeight);
      WriteCell("Prompt", row->Prompt, XmlText, kHeight);
      WriteCell("Checked", row->Checked, XmlBoolean, nullptr);
      WriteCell("Disabled", row->Disabled, XmlBoolean, nullptr);
      Close("Act");
    }
    Close("Actions");
  }

  // The file's names differ from the model's for the position: GPinX and GPinY are the OriginX and
  // OriginY cells. Angle and the flips pass no base, so their formulas get no "Width*" or
  // "Height*" prefix.
  const CShapeCellBlock& cells = o->m_Cells;
  Open("Transform");
  WriteCell("Width", cells.Width, XmlDouble, kWidth);
  WriteCell("Height", cells.Height, XmlDouble, kHeight);
  WriteCell("Angle", cells.Angle, XmlDouble, nullptr);
  WriteCell("GPinX", cells.OriginX, XmlDouble, kWidth);
  WriteCell("GPinY", cells.OriginY, XmlDouble, kHeight);
  WriteCell("FlipX", cells.FlipX, XmlBoolean, nullptr);
  WriteCell("FlipY", cells.FlipY, XmlBoolean, nullptr);
  WriteCell("LocPinX", cells.LocPinX, XmlDouble, kWidth);
  WriteCell("LocPinY", cells.LocPinY, XmlDouble, kHeight);
  Close("Transform");

  if (o->Is2D() == 0) {
    Open("ConnectInfo");
    // The value is the id of the glued object, the same number that object's own ID attribute
    // shows, while F and Err come from this object's ConnectBegin cell. An end that isn't glued
    // has no such element, but its ConnectType is still written below.
    if (o->m_pGluedBegin != nullptr)
      Leaf("ConnectBegin", Int(o->m_pGluedBegin->GetObjectId()),
           FormulaAttr(o->LineEnds().ConnectBegin, nullptr) + ErrAttr(o->LineEnds().ConnectBegin));
    if (o->m_pGluedEnd != nullptr)
      Leaf("ConnectEnd", Int(o->m_pGluedEnd->GetObjectId()),
           FormulaAttr(o->LineEnds().ConnectEnd, nullptr) + ErrAttr(o->LineEnds().ConnectEnd));
    Leaf("ConnectTypeBegin", Int(o->m_ConnectTypeBegin));
    Leaf("ConnectTypeEnd", Int(o->m_ConnectTypeEnd));
    Close("ConnectInfo");
    Open("EndPoints");
    WriteCell("BeginX", o->LineEnds().BeginX, XmlDouble, nullptr);
    WriteCell("BeginY", o->LineEnds().BeginY, XmlDouble, nullptr);
    WriteCell("EndX", o->LineEnds().EndX, XmlDouble, nullptr);
    WriteCell("EndY", o->LineEnds().EndY, XmlDouble, nullptr);
    Close("EndPoints");
  }
  if (!o->PeekExtras().m_Description.IsEmpty()) MultiLine("Desc", Text(o->PeekExtras().m_Description));
}

// Turns a page id into the page's index in the drawing. A negative id, or a writer without a
// document, gives -1.
int CXMLArch::PagePosition(int pageId) const {
  if (pageId < 0 || m_pDocument == nullptr) return -1;
  return m_pDocument->m_Drawing.FindPageIndex(pageId);
}

// Builds the entry from the object's link if that has a kind from 0 to 4. Otherwise it falls back
// to the target page of the double-click action, which is the case when WriteLinkAndDblClick calls
// it for a go-to-page action without a usable link.
CXMLArch::CHyperlinkEntry CXMLArch::MakeHyperlinkEntry(CMapObject* object) {
  CHyperlinkEntry entry;
  const CHyperlink* link = object->m_pHyperlink;
  if (link == nullptr || link->m_Kind < 0 || link->m_Kind > 4) {
    entry.linkType = "LinkToPageObj";
    entry.page = PagePosition(object->GetActionTarget());
    return entry;
  }
  switch (link->m_Kind) {
    case 3:
      entry.linkType = "LinkToURL";
      entry.target = static_cast<const char*>(link->m_Target);
      break;
    case 4:
      entry.linkType = "LinkToPageObj";
      entry.page = PagePosition(object->GetHyperlinkPage());
      break;
    // Kinds 0, 1 and 2 are all file links. Only kind 1 with m_OpenAtPage set and a target given
    // goes on to look up a page, which means reading the target document during the export.
    default:
      entry.linkType = "LinkToFile";
      entry.target = static_cast<const char*>(link->m_Target);
      if (link->m_Kind == 1 && link->m_OpenAtPage != 0 && !link->m_Target.IsEmpty()) {
        // The target is read as the project reads every stored path; the
        // readers open without blocking and refuse anything but a regular
        // file, so a device, pipe or folder gives no names.
        const std::string native = PathToNative(std::string_view(static_cast<const char*>(link->m_Target)));
        CStringList names;
        // If the names can't be read or none matches, entry.page keeps its initial value and the
        // link is still written with its target.
        if (ExportDocumentToFile(names, native.c_str())) {
          int index = 0;
          // GetNext in the body moves the position on, so the loop header only counts. The result
          // is zero-based and the first match wins: with the names A, B, C and the page name C,
          // entry.page becomes 2.
          for (POSITION at = names.GetHeadPosition(); at != nullptr; ++index) {
            if (names.GetNext(at) == link->m_PageName) {
              entry.page = index;
              break;
            }
          }
        }
      }
  }
  return entry;
}

void CXMLArch::WriteLinkAndDblClick(CMapObject* object) {
  const CHyperlink* link = object->m_pHyperlink;
  // A link of kind -1 ("No HyperLink") keeps only its text: no entry.
  const bool hasLink = link != nullptr && link->m_Kind >= 0 && link->m_Kind <= 4;
  const int action = object->GetDblClickAction();
  // A usable link takes precedence over the double-click action: whatever the action is, DblClick
  // is then 4 and the action's own code is not written. The entry must be added before its number
  // is taken, since the number is the list's new size.
  if (hasLink || action == ActionGoToPage) {
    m_pSession->hyperlinks.push_back(MakeHyperlinkEntry(object));
    Leaf("Hyperlink", Int(static_cast<int>(m_pSession->hyperlinks.size())));
    Leaf("DblClick", "4");
    return;
  }
  Leaf("DblClick", Int(XmlDblClickCode(action, object->GetType())));
}

void CXMLArch::WriteGeometries(CMapObject* shape) {
  static const char* const kCellNames[] = {"X", "Y", "A", "B", "C", "D"};
  Open("Geometries");
  for (int s = 0; s < shape->GetGeometrySectionCount(); ++s) {
    Open("Geom", Attr("IX", Int(s + 1)));
    if (CCell* visible = shape->GetGeometrySectionCell(s, GeometrySectionCell::Visible))
      WriteCell("Visible", *visible, XmlBoolean, nullptr);
    if (CCell* filled = shape->GetGeometrySectionCell(s, GeometrySectionCell::Filled))
      WriteCell("Filled", *filled, XmlBoolean, nullptr);
    for (int r = 0; r < shape->GetGeometryRowCount(s); ++r) {
      // The row type decides both the element name and how many cells are asked for; cells beyond
      // that count are not written.
      const XmlRowForm form = XmlRowFormOf(shape->GetGeometryRowType(s, r));
      Open(form.name, Attr("IX", Int(r + 1)));
      for (int c = 0; c < form.cells; ++c) {
        // Even cells are based on the width and odd ones on the height, so an ArcTo row has X and
        // A on Width and Y and B on Height. The letter comes from the cell number, so a missing
        // cell leaves a gap and does not rename the ones after it.
        if (CCell* cell = shape->GetGeometryRowCell(s, r, c))
          WriteCell(kCellNames[c], *cell, XmlDouble, c % 2 == 0 ? kWidth : kHeight);
      }
      Close(form.name);
    }
    Close("Geom");
  }
  Close("Geometries");
}

// Gives each face name a one-based number in order of first use: Arial, Symbol, Arial yields 1, 2,
// 1. The comparison is exact, so a difference in case makes a new entry. Names are only appended,
// so numbers already written stay valid.
int CXMLArch::FontNumber(const char* faceName) {
  std::vector<std::string>& names = m_pSession->fontNames;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == faceName) return static_cast<int>(i) + 1;
  names.emplace_back(faceName);
  return static_cast<int>(names.size());
}

void CXMLArch::WriteText(CMapObject* object) {
  auto* shape = dynamic_cast<CShapeObject*>(object);
  CTextBlock* block = shape != nullptr ? shape->m_TextBlock : nullptr;
  // An object that isn't a CShapeObject, has no text block or has an empty text gets no Text
  // element at all.
  if (block == nullptr) return;
  const CString text = block->GetText();
  if (text.IsEmpty()) return;
  // The document is used here without a check, unlike in PagePosition, so it must be set before
  // any object with text is written.
  const CDrawing& drawing = m_pDocument->m_Drawing;
  Open("Text");
  Open("Transform");
  WriteCell("Width", *block->GetFormulaCell(TextBlockCell::TextWidth), XmlDouble, kWidth);
  WriteCell("Height", *block->GetFormulaCell(TextBlockCell::TextHeight), XmlDouble, kHeight);
  WriteCell("Angle", *block->GetFormulaCell(TextBlockCell::TextAngle), XmlDouble, nullptr);
  WriteCell("GPinX", *block->GetFormulaCell(TextBlockCell::TextOriginX), XmlDouble, kWidth);
  WriteCell("GPinY", *block->GetFormulaCell(TextBlockCell::TextOriginY), XmlDouble, kHeight);
  // The local pin is measured against the text block's own size, hence the bases TextWidth and
  // TextHeight, while the cells above use the Width and Height of the object.
  WriteCell("LocPinX", *block->GetFormulaCell(TextBlockCell::TextPinX), XmlDouble, "TextWidth");
  WriteCell("LocPinY", *block->GetFormulaCell(TextBlockCell::TextPinY), XmlDouble, "TextHeight");
  Close("Transform");

  int previousEnd = 0;
  for (int i = 0; i < block->GetParaRunCount(); ++i) {
    const CParaRun* run = block->GetParagraphRun(i);
    if (run == nullptr) continue;
    // Runs store their end position and the file wants lengths, so the previous end is subtracted:
    // ends 4 and 10 give counts 4 and 6. A null run is skipped without moving previousEnd, so its
    // characters are counted with the next run, and its IX is left unused.
    Open("Paragraph", Attr("IX", Int(i + 1)) + Attr("CharCount", Int(run->m_EndPosition - previousEnd)));
    previousEnd = run->m_EndPosition;
    WriteCell("HAlign", run->HAlign, XmlByte, nullptr);
    WriteCell("LeftInd", run->LeftInd, XmlDouble, nullptr);
    WriteCell("RightInd", run->RightInd, XmlDouble, nullptr);
    WriteCell("FirstInd", run->FirstInd, XmlDouble, nullptr);
    Close("Paragraph");
  }
  // Character runs cover the same text from its beginning again, so the count has to restart at 0.
  previousEnd = 0;
  for (int i = 0; i < block->GetCharRunCount(); ++i) {
    const CCharRun* run = block->GetCharRun(i);
    if (run == nullptr) continue;
    Open("Character", Attr("IX", Int(i + 1)) + Attr("CharCount", Int(run->m_EndPosition - previousEnd)));
    previousEnd = run->m_EndPosition;
    WriteCell("Size", run->Size, XmlInteger, nullptr);
    WriteCell("Color", run->Color, XmlByte, nullptr);
    Mark(run->Color.GetValue());
    WriteCell("CharStyle", run->Style, XmlByte, nullptr);
    const int fontIndex = run->Font.GetValue();
    // A negative index means no font: both Font and Language are left out. Otherwise Font holds
    // the number from FontNumber, not the drawing's font index, and Language holds the font's
    // charset.
    if (fontIndex >= 0) {
      const CFontEntry& font = drawing.GetFont(fontIndex);
      Leaf("Font", Int(FontNumber(font.m_FaceName)));
      Leaf("Language", Int(font.m_Charset));
    }
    Close("Character");
  }

  Open("TextBlock");
  WriteCell("VAlign", *block->GetFormulaCell(TextBlockCell::VerticalAlign), XmlByte, nullptr);
  WriteCell("TopMargin", *block->GetFormulaCell(TextBlockCell::TopMargin), XmlDouble, nullptr);
  WriteCell("BottomMargin", *block->GetFormulaCell(TextBlockCell::BottomMargin), XmlDouble, nullptr);
  WriteBackground(*block->GetFormulaCell(TextBlockCell::TextBkgnd));
  WriteCell("LeftMargin", *block->GetFormulaCell(TextBlockCell::LeftMargin), XmlDouble, nullptr);
  WriteCell("RightMargin", *block->GetFormulaCell(TextBlockCell::RightMargin), XmlDouble, nullptr);
  Close("TextBlock");

  const CCell& theText = *block->GetFormulaCell(TextBlockCell::TheText);
  std::string formula;
  // The formula is taken from the cell as it stands, with no base prefix, and a plain value gets
  // no F attribute.
  if (!theText.HasKind(CellPlainValue) && !theText.GetFormula().IsEmpty()) formula = Attr("F", Text(theText.GetFormula()));
  // The text is already UTF-8 after the run-by-run conversion, so it is only escaped here. Text()
  // would treat it as ANSI and convert it a second time.
  Leaf("TheText", EscapeXmlText(GetTextAsUtf8(block, text, drawing)), formula);
  Close("Text");
}

void CXMLArch::WriteOleData(CMapObject* object) {
  // The cast is unchecked and relies on WriteObject calling this only for KindOle.
  auto* ole = static_cast<COleObject*>(object);
  // The items here are all embedded ones (type 2, written 512); linked
  // and static items have no counterpart on this platform.
  const int objectType = 512;
  CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, 4096);
  std::vector<BYTE> bytes;
  {
    // The archive buffers its output, so it must be closed before the memory is detached from the
    // file below. The document is set before Serialize so that the object can reach it through the
    // archive.
    CArchive archive(&file, CArchive::store, 4096);
    archive.m_pDocument = m_pDocument;
    ole->Serialize(archive, 37);
    archive.Close();
  }
  // Exactly the archive's bytes: the block may be larger than what was
  // written into it.
  HGLOBAL block = file.Detach();
  // After Detach the block belongs to this method, which copies the bytes out and then frees it.
  // Without a block the vector stays empty and OleData is written from zero bytes.
  if (block != nullptr) {
    const auto* data = static_cast<const BYTE*>(GlobalLock(block));
    bytes.assign(data, data + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
  }
  Base64Lines("OleData", bytes.data(), bytes.size(), Attr("ObjectType", Int(objectType)));
}
