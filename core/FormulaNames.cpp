// Formula names: the name tables, the compiler's resolution of plain and
// dotted names to cells, and the run-time cell lookup by name.
#include <array>
#include <climits>
#include <string_view>

#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CFormulaEngine.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/CMapObject.h"

namespace {

// The enumerators serve as indexes into PlainNames: FindName returns a position there, and the
// switches below compare it with these values. A new name goes at the same place in both lists; an
// insertion in one alone would make later names resolve to their neighbour's cell.
enum PlainName {
  NameHeight, NameWidth, NameBeginX, NameBeginY, NameEndX, NameEndY, NameAngle, NameLocPinX,
  NameLocPinY, NameOriginX, NameOriginY, NameTextWidth, NameTextHeight, NameTheText, NameFlipX,
  NameFlipY, NameTextOriginX, NameTextOriginY, NameTrue, NameFalse, NameFillForegnd, NameTextAngle,
  NameTextPinX, NameTextPinY, NameVerticalAlign, NameTopMargin, NameBottomMargin, NameLeftMargin,
  NameRightMargin, NameTextBkgnd, NameShowText, NameScale,
};

// Spelled in lower case because FindName compares exactly. The size is written out, so a list that
// is too short still compiles and leaves empty entries, which an empty name would then match.
constexpr std::array<std::string_view, 32> PlainNames = {
    "height", "width", "beginx", "beginy", "endx", "endy", "angle", "locpinx",
    "locpiny", "originx", "originy", "textwidth", "textheight", "thetext", "flipx", "flipy",
    "textoriginx", "textoriginy", "true", "false", "fillforegnd", "textangle", "textpinx", "textpiny",
    "verticalalign", "topmargin", "bottommargin", "leftmargin", "rightmargin", "textbkgnd", "showtext", "scale",
};

// Runs parallel to SectionNames, position for position, in the same way as PlainName and its
// table.
enum SectionName { SectionGeometry, SectionVariables, SectionControls, SectionItem, SectionConnect,
                   SectionChar, SectionPara, SectionActions };

constexpr std::array<std::string_view, 8> SectionNames = {
    "geometry", "variables", "controls", "item", "connect", "char", "para", "actions",
};

// Parallel to SectionCellNames. CellX to CellD must also keep the values 0 to 5: the geometry
// branch of ResolveDecodedSection rejects names above CellD and passes the value on as the cell's
// position in the row. Both spellings of the behaviour names have their own entry, and the
// controls branch maps each pair to one cell.
enum SectionCellName {
  CellX, CellY, CellA, CellB, CellC, CellD, CellId, CellVisible, CellFilled, CellXDyn, CellYDyn,
  CellXBehavior, CellYBehavior, CellFont, CellSize, CellColor, CellStyle, CellFirstInd, CellLeftInd,
  CellRightInd, CellHAlign, CellAction, CellMenu, CellPrompt, CellChecked, CellDisabled,
  CellXBehaviour, CellYBehaviour,
};

constexpr std::array<std::string_view, 28> SectionCellNames = {
    "x", "y", "a", "b", "c", "d", "id", "visible", "filled", "xdyn", "ydyn", "xbehavior", "ybehavior",
    "font", "size", "color", "style", "firstind", "leftind", "rightind", "halign", "action", "menu",
    "prompt", "checked", "disabled", "xbehaviour", "ybehaviour",
};

// The geometry row type of an elliptical arc, whose C and D are not
// re-expressed when they get a value.
constexpr int EllipticalArcRowType = 3;

// Position of name in table, or -1. Every compile of a map's formulas looks
// its names up here: the lengths, compared first, rule out nearly every
// entry.
template <std::size_t N>
int FindName(const std::array<std::string_view, N>& table, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// Splits "controls12" into "controls" and 12: the name runs up to the first
// digit 1 to 9, so an index has no leading zero; only digits may follow.
// No digits give 0. An index beyond int fails, as no range holds it.
bool SplitNameAndIndex(std::string_view text, std::string_view& name, int& index) {
  // Traced on "child10": the scan stops at '1', so name is "child", then value goes 1, 10. A zero
  // does not stop the scan, so "a0" is a name of two characters with index 0.
  std::size_t i = 0;
  while (i < text.size() && !(text[i] >= '1' && text[i] <= '9')) ++i;
  name = text.substr(0, i);
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // Tested after each digit, so value is at most INT_MAX before the next multiplication by ten
    // and the long long cannot overflow, however many digits follow.
    if (value > INT_MAX) return false;
  }
  index = static_cast<int>(value);
  return true;
}

// Null as soon as a link from object to context to page is missing, so callers test one result.
CMapPage* CurrentPageOf(const CMapObject* object) {
  CPageContext* context = object ? object->GetPageContext() : nullptr;
  return context ? context->GetCurrentPage() : nullptr;
}

// The scale cell comes from the drawing, not from the object; the object only serves to reach the
// drawing through its context.
CCell* ScaleCellOf(const CMapObject* object) {
  CPageContext* context = object ? object->GetPageContext() : nullptr;
  CDrawing* drawing = context ? context->GetDrawing() : nullptr;
  return drawing ? drawing->GetScaleCell() : nullptr;
}

// The object with that id on the current page of the object's context,
// or null when the id is out of the page's range or unused.
CMapObject* FindObjectOnPage(const CMapObject* object, int id) {
  CMapPage* page = CurrentPageOf(object);
  if (page == nullptr || id < 1 || id > page->GetHighestObjectId()) return nullptr;
  return page->FindObjectById(id);
}

// Separates an id that is out of range from one that is merely unused, which FindObjectOnPage
// reports alike as null. With a highest id of 20, id 7 passes even if no object has it, while 0
// and 21 fail. The "item" section needs the difference.
bool IdOnPageInRange(const CMapObject* object, int id) {
  CMapPage* page = CurrentPageOf(object);
  return page != nullptr && id >= 1 && id <= page->GetHighestObjectId();
}

// Shares its name with the enumeration of its second parameter. In a call such as
// TextBlockCell(object, TextBlockCell::TextWidth) the first use finds this function, while the use
// before :: considers only types and namespaces and so finds the enumeration. Precondition: object
// is not null; PlainNameCell checks that before calling.
CCell* TextBlockCell(CMapObject* object, TextBlockCell which) {
  IFormulaTextBlock* block = object->GetTextBlock(1);
  return block ? block->GetFormulaCell(which) : nullptr;
}

// The cell a plain name designates on object; null when it designates none
// (the number names, scale without a drawing, text names without a block).
CCell* PlainNameCell(int name, CMapObject* object) {
  if (object == nullptr) return nullptr;
  CShapeCellBlock& cells = *object->GetTransformCells();
  switch (name) {
    case NameHeight: return &cells.Height;
    case NameWidth: return &cells.Width;
    case NameBeginX:
      return &object->LineEnds().BeginX;
    case NameBeginY:
      return &object->LineEnds().BeginY;
    case NameEndX:
      return &object->LineEnds().EndX;
    case NameEndY:
      return &object->LineEnds().EndY;
    case NameAngle: return &cells.Angle;
    case NameLocPinX: return &cells.LocPinX;
    case NameLocPinY: return &cells.LocPinY;
    case NameOriginX: return &cells.OriginX;
    case NameOriginY: return &cells.OriginY;
    case NameTextWidth: return TextBlockCell(object, TextBlockCell::TextWidth);
    case NameTextHeight: return TextBlockCell(object, TextBlockCell::TextHeight);
    case NameTheText: return TextBlockCell(object, TextBlockCell::TheText);
    case NameFlipX: return &cells.FlipX;
    case NameFlipY: return &cells.FlipY;
    case NameTextOriginX: return TextBlockCell(object, TextBlockCell::TextOriginX);
    case NameTextOriginY: return TextBlockCell(object, TextBlockCell::TextOriginY);
    case NameFillForegnd: return &object->FillForegnd;
    case NameTextAngle: return TextBlockCell(object, TextBlockCell::TextAngle);
    case NameTextPinX: return TextBlockCell(object, TextBlockCell::TextPinX);
    case NameTextPinY: return TextBlockCell(object, TextBlockCell::TextPinY);
    case NameVerticalAlign: return TextBlockCell(object, TextBlockCell::VerticalAlign);
    case NameTopMargin: return TextBlockCell(object, TextBlockCell::TopMargin);
    case NameBottomMargin: return TextBlockCell(object, TextBlockCell::BottomMargin);
    case NameLeftMargin: return TextBlockCell(object, TextBlockCell::LeftMargin);
    case NameRightMargin: return TextBlockCell(object, TextBlockCell::RightMargin);
    case NameTextBkgnd: return TextBlockCell(object, TextBlockCell::TextBkgnd);
    case NameShowText: return object->GetShowTextCell();
    case NameScale: return ScaleCellOf(object);
    default: return nullptr;
  }
}

// What the update kind of a plain-name cell becomes, or -1 to leave it.
int PlainNameUpdateKind(int name, const CMapObject* object) {
  const CMapObject* group = object->GetOwningGroup();
  // A group with object id 0 counts as no group, so height, width, the line ends and the origin
  // then keep the caller's update kind. Precondition: object is not null.
  const bool inGroup = group != nullptr && group->GetObjectId() != 0;
  switch (name) {
    case NameHeight: return inGroup ? 4 : -1;
    case NameWidth: return inGroup ? 3 : -1;
    case NameBeginX: case NameEndX: case NameOriginX: return inGroup ? 5 : -1;
    case NameBeginY: case NameEndY: case NameOriginY: return inGroup ? 6 : -1;
    // These kinds do not depend on a group, unlike the cases above, which give 3 to 6 only for an
    // object inside one.
    case NameLocPinX: case NameTextWidth: case NameTextOriginX: return 1;
    case NameLocPinY: case NameTextHeight: case NameTextOriginY: return 2;
    case NameTextPinX: return 7;
    case NameTextPinY: return 8;
    default: return -1;
  }
}

// Maps a behaviour value to one of three consecutive kinds from first on, with values five apart
// treated alike. For X, first is 9, so 2 and 7 give 9, 3 and 8 give 10, 4 and 9 give 11. Y starts
// at 12, so the two ranges 9 to 11 and 12 to 14 do not meet. Other values give otherwise.
int BehaviourUpdateKind(const CByteCell& behaviour, int first, int otherwise) {
  switch (behaviour.GetValue()) {
    case 2: case 7: return first;
    case 3: case 8: return first + 1;
    case 4: case 9: return first + 2;
    default: return otherwise;
  }
}

// A section reference resolved: a cell, or for "item" an object handle.
struct SectionTarget {
  CCell* cell = nullptr;
  bool isItem = false;
  int itemHandle = 0;
  // Stays -1 for cells that ask for no particular kind; LookupNormalised then leaves the caller's
  // value as it was.
  int updateKind = -1;
};

// Reads "section<s>" and "cellname<n>"; false when either is no such name.
bool DecodeSection(std::string_view prefix, std::string_view rest, int& section, int& s, int& cellName, int& n) {
  std::string_view sectionName, cellText;
  // For "geometry1.x2" this gives "geometry" with s 1 and "x" with n 2. A part without digits
  // gives 0, which is accepted here; whether 0 is valid depends on the section and is decided in
  // ResolveDecodedSection.
  if (!SplitNameAndIndex(prefix, sectionName, s) || !SplitNameAndIndex(rest, cellText, n)) return false;
  section = FindName(SectionNames, sectionName);
  cellName = FindName(SectionCellNames, cellText);
  return section >= 0 && cellName >= 0;
}

// Resolves a decoded section name on object.
bool ResolveDecodedSection(CMapObject* object, int section, int s, int cellName, int n, SectionTarget& target) {
  if (object == nullptr || section < 0 || cellName < 0) return false;
  if (section == SectionItem) {
    // For "item" the number after the cell name is the object id, so "item.id5" asks for object 5.
    // The cell name has to be a known one to get through DecodeSection, but which one makes no
    // difference here.
    if (!IdOnPageInRange(object, n)) return false;
    CMapObject* found = FindObjectOnPage(object, n);
    target.isItem = true;
    // An id within range that no object uses still resolves, with handle 0; only an id out of
    // range makes the name fail.
    target.itemHandle = found ? found->GetHandle() : 0;
    return true;
  }
  if (section == SectionGeometry) {
    // Section and row numbers are one-based in names and zero-based in the object's calls, hence
    // the range test from 1 to the count and the - 1 in the calls. "geometry.x1" has s 0 and fails
    // here.
    if (s < 1 || s > object->GetGeometrySectionCount()) return false;
    // Visible and filled belong to the section as a whole, so they are handled before the row test
    // and need no row number: "geometry1.visible" resolves with n 0.
    if (cellName == CellVisible || cellName == CellFilled) {
      target.cell = object->GetGeometrySectionCell(
          s - 1, cellName == CellVisible ? GeometrySectionCell::Visible : GeometrySectionCell::Filled);
      return target.cell != nullptr;
    }
    // Relies on the enum order: whatever comes after CellD is not a row cell. This must precede
    // the call that takes cellName as a position.
    if (cellName > CellD || n < 1 || n > object->GetGeometryRowCount(s - 1)) return false;
    target.cell = object->GetGeometryRowCell(s - 1, n - 1, cellName);
    // The row type decides only about C and D. In an elliptical arc they keep -1, in other rows C
    // gets the same kind as X and D the same as Y.
    const bool ellipticalArc = object->GetGeometryRowType(s - 1, n - 1) == EllipticalArcRowType;
    switch (cellName) {
      case CellX: case CellA: target.updateKind = 1; break;
      case CellY: case CellB: target.updateKind = 2; break;
      case CellC: target.updateKind = ellipticalArc ? -1 : 1; break;
      case CellD: target.updateKind = ellipticalArc ? -1 : 2; break;
      default: break;
    }
    return target.cell != nullptr;
  }
  // The sections below number their rows from 1, so a name without a row number, such as
  // "controls.x", stops here and n - 1 is never negative. The section's own number s plays no part
  // from here on.
  if (n < 1) return false;
  switch (section) {
    case SectionVariables: {
      CVariableRow* row = object->GetVariable(n - 1);
      // A missing row ends the resolution before its members are addressed. If the row exists but
      // the cell name does not belong to this section, target.cell stays null and the final return
      // reports failure.
      if (row == nullptr) return false;
      if (cellName == CellX) target.cell = &row->X;
      if (cellName == CellY) target.cell = &row->Y;
      break;
    }
    case SectionControls: {
      CControlRow* row = object->GetControlRow(n - 1);
      if (row == nullptr) return false;
      switch (cellName) {
        case CellX:
          target.cell = &row->X;
          // The kind depends on the row's behaviour cell at the time of the lookup, so a later
          // change of that value is seen only by a new lookup. Without one of the special
          // behaviours X falls back to 1 and Y to 2.
          target.updateKind = BehaviourUpdateKind(row->XBehaviour, 9, 1);
          break;
        case CellY:
          target.cell = &row->Y;
          target.updateKind = BehaviourUpdateKind(row->YBehaviour, 12, 2);
          break;
        case CellXDyn: target.cell = &row->XDyn; break;
        case CellYDyn: target.cell = &row->YDyn; break;
        case CellXBehavior: case CellXBehaviour: target.cell = &row->XBehaviour; break;
        case CellYBehavior: case CellYBehaviour: target.cell = &row->YBehaviour; break;
        default: break;
      }
      break;
    }
    case SectionConnect: {
      CConnectionPointRow* row = object->GetConnectionPoint(n - 1);
      if (row == nullptr) return false;
      if (cellName == CellX) {
        target.cell = &row->X;
        target.updateKind = 1;
      }
      if (cellName == CellY) {
        target.cell = &row->Y;
        target.updateKind = 2;
      }
      break;
    }
    case SectionChar: {
      IFormulaTextBlock* block = object->GetTextBlock(0);
      // The count is compared with the one-based n, so with three runs "char.size3" is the last
      // that resolves and reads run 2.
      if (block == nullptr || n > block->GetCharRunCount()) return false;
      switch (cellName) {
        case CellFont: target.cell = block->GetCharRunCell(n - 1, CharRunCell::Font); break;
        case CellSize: target.cell = block->GetCharRunCell(n - 1, CharRunCell::Size); break;
        case CellColor: target.cell = block->GetCharRunCell(n - 1, CharRunCell::Color); break;
        case CellStyle: target.cell = block->GetCharRunCell(n - 1, CharRunCell::Style); break;
        default: break;
      }
      break;
    }
    case SectionPara: {
      IFormulaTextBlock* block = object->GetTextBlock(0);
      if (block == nullptr || n > block->GetParaRunCount()) return false;
      switch (cellName) {
        case CellFirstInd: target.cell = block->GetParaRunCell(n - 1, ParaRunCell::FirstInd); break;
        case CellLeftInd: target.cell = block->GetParaRunCell(n - 1, ParaRunCell::LeftInd); break;
        case CellRightInd: target.cell = block->GetParaRunCell(n - 1, ParaRunCell::RightInd); break;
        case CellHAlign: target.cell = block->GetParaRunCell(n - 1, ParaRunCell::HAlign); break;
        default: break;
      }
      break;
    }
    case SectionActions: {
      CActionRow* row = object->GetAction(n - 1);
      if (row == nullptr) return false;
      switch (cellName) {
        case CellAction: target.cell = &row->Action; break;
        case CellMenu: target.cell = &row->Menu; break;
        case CellPrompt: target.cell = &row->Prompt; break;
        case CellChecked: target.cell = &row->Checked; break;
        case CellDisabled: target.cell = &row->Disabled; break;
        default: break;
      }
      break;
    }
    default: break;
  }
  // Cell names that the chosen section does not know end up here with a null cell, so a true
  // result for anything but "item" guarantees a cell.
  return target.cell != nullptr;
}

// Resolves section (with number s) and the rest "cellname<n>" on object.
bool ResolveSection(CMapObject* object, std::string_view prefix, std::string_view rest, SectionTarget& target) {
  int section = -1, s = 0, cellName = -1, n = 0;
  if (object == nullptr || !DecodeSection(prefix, rest, section, s, cellName, n)) return false;
  return ResolveDecodedSection(object, section, s, cellName, n, target);
}

// The object prefixes of a dotted name. An "objid<n>" followed by a digit
// is a prefix that reaches nothing.
enum PrefixKind { PrefixParent, PrefixChild, PrefixObjId, PrefixNowhere };

// Which object a "child<n>" or "objid<n>" prefix reaches from object, null
// when it reaches none. isPrefix tells whether the name was such a prefix.
CMapObject* PrefixTarget(CMapObject* object, std::string_view name, int index, std::string_view rest, bool& isPrefix) {
  // The result has three outcomes: not a prefix, a prefix that reaches an object, and a prefix
  // that reaches none. The caller must look at isPrefix first, since null alone does not tell the
  // first from the last.
  isPrefix = false;
  if (name == "child") {
    isPrefix = true;
    // Members exist for this purpose only on objects of type 1. The index is one-based, so "child"
    // without digits, index 0, reaches nothing.
    if (object == nullptr || object->GetType() != 1 || index < 1 || index > object->GetMemberCount()) return nullptr;
    return object->GetMember(index - 1);
  }
  if (name == "objid") {
    isPrefix = true;
    if (!rest.empty() && rest[0] >= '1' && rest[0] <= '9') return nullptr;
    return FindObjectOnPage(object, index);
  }
  return nullptr;
}

// Cuts a piece out of text without copying, so the view is valid only while text lives unchanged.
// A range that does not fit gives an empty view, in which the callers find no name and no dot.
std::string_view SpanOf(const CString& text, int start, int length) {
  // The length is compared with what remains after start, because start + length could overflow an
  // int. With ten characters and start 8, length 2 fits and length 3 does not.
  if (start < 0 || length < 0 || start > text.GetLength() || length > text.GetLength() - start) return {};
  return std::string_view(text.c_str() + start, static_cast<std::size_t>(length));
}

}  // namespace

// Decoding looks only at the formula text, not at the current object, so a decoded name can be
// resolved against whichever object is current later. A negative name means that nothing was
// recognised.
CFormulaEngine::DecodedName CFormulaEngine::DecodePlainName(int start, int length) const {
  DecodedName decoded;
  decoded.name = FindName(PlainNames, SpanOf(GetFormulaText(), start, length));
  return decoded;
}

bool CFormulaEngine::PlainNameToken(const DecodedName& decoded, CFormulaToken& token) {
  const int found = decoded.name;
  if (found < 0) return false;
  // Handled before the object is fetched, so the two constants give a number token even when there
  // is no current object, and no reference is collected for them.
  if (found == NameTrue || found == NameFalse) {
    token = CFormulaToken::MakeNumber(found == NameTrue ? 1.0 : 0.0);
    return true;
  }
  CMapObject* object = GetCurrentObject();
  CCell* cell = PlainNameCell(found, object);
  if (cell == nullptr) return false;
  // Only the name thetext yields a token that reads the cell as text; the others read its number.
  token = found == NameTheText ? CFormulaToken::MakeCellText(cell) : CFormulaToken::MakeCellNumber(cell);
  // The scale cell belongs to the drawing, so its reference is collected without an object. This
  // happens after the null test, so a name that fails leaves no reference behind.
  CollectReference(found == NameScale ? nullptr : object, cell);
  return true;
}

bool CFormulaEngine::AddPlainName(const DecodedName& decoded, CFormulaTokenArray& tokens) {
  // The number token is only a placeholder that PlainNameToken replaces on success. On failure
  // nothing is added, so tokens stays as it was.
  CFormulaToken token(TokenNumber);
  if (!PlainNameToken(decoded, token)) return false;
  tokens.Add(std::move(token));
  return true;
}

bool CFormulaEngine::ParseName(int start, int length, CFormulaTokenArray& tokens) {
  return AddPlainName(DecodePlainName(start, length), tokens);
}

CFormulaEngine::DecodedName CFormulaEngine::DecodePrefix(int start, int length) const {
  DecodedName decoded;
  const std::string_view span = SpanOf(GetFormulaText(), start, length);
  const std::size_t dot = span.find('.');
  // Only the first dot separates the prefix; further prefixes remain in the rest. In
  // "parent.child2.width" the prefix is "parent" and the rest "child2.width".
  if (dot == std::string_view::npos) return decoded;
  const std::string_view prefix = span.substr(0, dot);
  // Compared whole, before the number is split off, so "parent2" is not an object prefix: it
  // splits into "parent" and 2, which matches neither name below.
  if (prefix == "parent") {
    decoded.name = PrefixParent;
    return decoded;
  }
  std::string_view name;
  int index = 0;
  if (!SplitNameAndIndex(prefix, name, index)) return decoded;
  const std::string_view rest = span.substr(dot + 1);
  if (name == "child") {
    decoded.name = PrefixChild;
  } else if (name == "objid") {
    // The digit case gets a kind of its own instead of being left undecoded, so that the name
    // still counts as prefixed and fails in ReachPrefix rather than being tried as a section name.
    decoded.name = !rest.empty() && rest[0] >= '1' && rest[0] <= '9' ? PrefixNowhere : PrefixObjId;
  } else {
    return decoded;
  }
  decoded.number = index;
  return decoded;
}

// Turns a decoded prefix into an object, starting from the current one. PrefixNowhere and
// undecoded names fall to the default and fail. The target may be used only after a true result.
bool CFormulaEngine::ReachPrefix(const DecodedName& decoded, CMapObject*& target) const {
  CMapObject* object = GetCurrentObject();
  switch (decoded.name) {
    case PrefixParent: {
      CMapObject* group = object ? object->GetOwningGroup() : nullptr;
      if (group == nullptr || group->GetObjectId() == 0) return false;
      target = group;
      return true;
    }
    case PrefixChild:
      // The index is checked here and not in DecodePrefix, since the member count depends on the
      // object that is current at this moment.
      if (object == nullptr || object->GetType() != 1 || decoded.number < 1 ||
          decoded.number > object->GetMemberCount())
        return false;
      target = object->GetMember(decoded.number - 1);
      return target != nullptr;
    case PrefixObjId:
      target = FindObjectOnPage(object, decoded.number);
      return target != nullptr;
    default:
      return false;
  }
}

// PrefixKind is local to this file, so code elsewhere asks here instead of comparing the number.
bool CFormulaEngine::IsObjectIdPrefix(const DecodedName& decoded) { return decoded.name == PrefixObjId; }

// Says how the name is written, not whether it reaches anything: "child99.width" has a prefix even
// on an object with two members.
bool CFormulaEngine::HasObjectPrefix(int start, int length) const { return DecodePrefix(start, length).name >= 0; }

bool CFormulaEngine::ReachPrefixObject(int start, int length, CMapObject*& target) const {
  return ReachPrefix(DecodePrefix(start, length), target);
}

CFormulaEngine::DecodedName CFormulaEngine::DecodeSectionName(int start, int length) const {
  DecodedName decoded;
  const std::string_view span = SpanOf(GetFormulaText(), start, length);
  const std::size_t dot = span.find('.');
  if (dot == std::string_view::npos) return decoded;
  int section = -1, s = 0, cellName = -1, n = 0;
  // The locals are copied into decoded only when both halves are known names, so a half-recognised
  // name comes back as not decoded at all.
  if (!DecodeSection(span.substr(0, dot), span.substr(dot + 1), section, s, cellName, n)) return decoded;
  decoded.name = section;
  decoded.number = s;
  decoded.cellName = cellName;
  decoded.cellNumber = n;
  return decoded;
}

bool CFormulaEngine::SectionNameToken(const DecodedName& decoded, CFormulaToken& token) {
  CMapObject* object = GetCurrentObject();
  SectionTarget section;
  if (!ResolveDecodedSection(object, decoded.name, decoded.number, decoded.cellName, decoded.cellNumber, section))
    return false;
  // An item becomes a plain integer at compile time, so no cell reference is collected and the
  // formula holds the handle found now, 0 for an unused id.
  if (section.isItem) {
    token = CFormulaToken::MakeInteger(section.itemHandle);
    return true;
  }
  token = CFormulaToken::MakeCellNumber(section.cell);
  CollectReference(object, section.cell);
  return true;
}

// Works like AddPlainName: a token is appended only when the name resolves.
bool CFormulaEngine::AddSectionName(const DecodedName& decoded, CFormulaTokenArray& tokens) {
  CFormulaToken token(TokenNumber);
  if (!SectionNameToken(decoded, token)) return false;
  tokens.Add(std::move(token));
  return true;
}

bool CFormulaEngine::ParseDottedName(int start, int length, CFormulaTokenArray& tokens) {
  const std::string_view span = SpanOf(GetFormulaText(), start, length);
  const std::size_t dot = span.find('.');
  if (dot == std::string_view::npos) return false;

  // The rest is an operand of its own, parsed with the reached object current.
  const DecodedName prefix = DecodePrefix(start, length);
  if (prefix.name >= 0) {
    CMapObject* target = nullptr;
    // Once the name has a prefix, failing to reach the object fails the whole name; it is not
    // tried as a section name afterwards.
    if (!ReachPrefix(prefix, target)) return false;
    CMapObject* saved = GetCurrentObject();
    SetCurrentObject(target);
    // Skips the prefix and its dot. For "parent.width" at start 10, length 12, the dot is at 6, so
    // the operand starts at 17 with length 5. Further prefixes are resolved from the target,
    // because it is the current object during the call.
    const bool ok = ParseOperand(start + static_cast<int>(dot) + 1, length - static_cast<int>(dot) - 1, tokens);
    // Restored whether the operand parsed or not, before returning; otherwise the names that
    // follow in the formula would resolve on the reached object.
    SetCurrentObject(saved);
    return ok;
  }
  return AddSectionName(DecodeSectionName(start, length), tokens);
}

namespace {

// Walks the prefixes by calling itself on the rest, moving object along to the one reached, and
// finally resolves a plain or section name there. Object may have moved even when the result is
// null, which LookupCell undoes. updateKind is written only when a cell is returned.
CCell* LookupNormalised(std::string_view name, CMapObject*& object, int& updateKind) {
  if (object == nullptr) return nullptr;
  const CString text(name);
  const auto kind = CFormulaEngine::ClassifyOperand(text, 0, text.GetLength());
  if (kind == CFormulaEngine::OperandKind::Name) {
    const int found = FindName(PlainNames, name);
    // True and false have no cell, and the scale cell is the drawing's, not one of the object that
    // this lookup hands back.
    if (found < 0 || found == NameTrue || found == NameFalse || found == NameScale) return nullptr;
    CCell* cell = PlainNameCell(found, object);
    if (cell == nullptr) return nullptr;
    // Asked of the object reached, not of the one the lookup began with: for "child1.width" the
    // group test applies to the member.
    const int update = PlainNameUpdateKind(found, object);
    if (update != -1) updateKind = update;
    return cell;
  }
  if (kind != CFormulaEngine::OperandKind::DottedName) return nullptr;

  const std::size_t dot = name.find('.');
  const std::string_view prefix = name.substr(0, dot);
  const std::string_view rest = name.substr(dot + 1);
  if (prefix == "parent") {
    CMapObject* group = object->GetOwningGroup();
    if (group == nullptr) return nullptr;
    object = group;
    return LookupNormalised(rest, object, updateKind);
  }
  std::string_view prefixName;
  int index = 0;
  if (!SplitNameAndIndex(prefix, prefixName, index)) return nullptr;
  bool isPrefix = false;
  CMapObject* target = PrefixTarget(object, prefixName, index, rest, isPrefix);
  // Tested before target, so that a prefix reaching nothing ends the lookup, while a name that is
  // no prefix goes on to the sections.
  if (isPrefix) {
    if (target == nullptr) return nullptr;
    object = target;
    return LookupNormalised(rest, object, updateKind);
  }
  SectionTarget section;
  // An item is a handle and not a cell, so it counts as not found here, although the compiler
  // accepts it.
  if (!ResolveSection(object, prefix, rest, section) || section.isItem) return nullptr;
  if (section.updateKind != -1) updateKind = section.updateKind;
  return section.cell;
}

}  // namespace

// On success object is the owner of the cell after the prefixes have been followed; on failure it
// is put back, so the caller can go on using it.
CCell* CFormulaEngine::LookupCell(CString name, CMapObject*& object, int& updateKind) {
  CMapObject* const original = object;
  // Kept in a local because the lookup works on views into this string, which must outlive the
  // whole recursion. The tables match exactly, so the name has to be in normalised form first.
  const CString normalised = NormalizeFormulaText(name);
  CCell* cell = LookupNormalised(normalised.View(), object, updateKind);
  if (cell == nullptr) object = original;
  return cell;
}
