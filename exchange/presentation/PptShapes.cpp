// The drawings of slides and masters: groups and shapes become map objects
// on the page being read, placed by their anchors and dressed by their
// property tables, with freeform outlines and texts.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/BatchEditScope.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "exchange/presentation/PptShapeLibrary.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "geometry/CStartRow.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "core/TextFormatChanges.h"
#include "platform/base/CodePage.h"
#include "platform/base/Locale.h"
#include "core/ClipboardText.h"
#include "document/LoadText.h"
#include "resources/resource.h"
#include "storage/CBinaryStream.h"

using topic_formulas::IsGuarded;
using topic_formulas::SetUnlessGuarded;

namespace {

// Divides master units into tenths of a millimetre, the unit of the anchors and sizes below.
// ReadCustomGeometry applies nearly the same ratio in whole numbers, as 254 / 576.
constexpr double kMasterUnitsPerTenthMm = 2.26772;
constexpr double kPi = 3.1415926535;
// Deeper groups than this are not read: their nesting would only serve to
// exhaust the stack.
constexpr int kMaxGroupDepth = 64;

// Record types met in a drawing. kPlaceholderAtom lies inside the client data record, which is why
// ScanShape descends into that one; the others are met directly in a group's or a shape's
// container.
enum : std::uint16_t {
  kGroupContainer = 0xF003,
  kShapeContainer = 0xF004,
  kGroupShapeAtom = 0xF009,
  kShapeAtom = 0xF00A,
  kPropertyTable = 0xF00B,
  kClientTextbox = 0xF00D,
  kChildAnchor = 0xF00F,
  kClientAnchor = 0xF010,
  kClientData = 0xF011,
  kPlaceholderAtom = 3011,
};

// Bits of the second 32-bit word of a shape atom; the first word is the shape's id, and the shape
// type is in the record header's instance.
enum : std::uint32_t {
  kShapeGroup = 0x1,
  kShapePatriarch = 0x4,
  kShapeDeleted = 0x8,
  kShapeHasMaster = 0x20,
  kShapeFlipH = 0x40,
  kShapeFlipV = 0x80,
  kShapeBackground = 0x400,
  kShapeHasType = 0x800,
};

// Cuts towards zero: 1000 units are 440.97 tenths and give 440, -1000 give -440. The argument is
// 64 bits wide so that callers can pass the difference of two 32-bit coordinates without overflow.
int ToTenthMm(std::int64_t units) { return static_cast<int>(static_cast<double>(units) / kMasterUnitsPerTenthMm); }

// True for angles nearer to a quarter or three-quarter turn than to upright or upside down: 90
// degrees is turned, 45 exactly is not. The angle must lie in 0 to 2 pi, as ReadShapeProperties
// leaves it; a negative one is taken as not turned.
bool IsTurned(double angle) {
  return (angle > kPi / 4 && angle < 3 * kPi / 4) || (angle > 5 * kPi / 4 && angle < 7 * kPi / 4);
}

using AnchorRect = RECT;

// An anchor whose right lies left of its left (or bottom above its top)
// names the same box; taken as it stands it would give a negative size,
// which a picture draws as a black block.
AnchorRect Normalised(AnchorRect r) {
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  return r;
}

// A shape standing on its side takes its own width and height from its
// anchor turned a quarter back.
AnchorRect QuarterTurned(AnchorRect r) {
  // Example: a box from (0, 0) to (200, 100) turns about (100, 50) and becomes (50, -50) to (150,
  // 150), 100 wide and 200 high around the same centre.
  CPowerPointImporter::RotateRect(r, -kPi / 2);
  return r;
}

// Null for a group, a picture of another class or a null pointer, so callers test this one result
// for every such case.
CShapeObject* AsShape(CMapObject* object) { return dynamic_cast<CShapeObject*>(object); }

// The number is cut to a byte, and a guarded cell keeps what it holds.
void SetByte(CByteCell& cell, int value) {
  if (!IsGuarded(cell)) cell.SetValue(static_cast<BYTE>(value));
}

// A copy of a master holds the master's outline at the master's size; it
// is bound now, at that size, so that its rows and text box follow the
// size the anchor gives it, as a master dropped from the library does.
void BindCopyAtMasterSize(CMapObject* copy, CMapObject* group) {
  // The page context current before the binding is put back after it, so that the caller goes on
  // with the context it had.
  CPageContext* const current = CPageContext::GetCurrent();
  copy->BindToPage(group != nullptr ? group->GetPageContext() : nullptr, nullptr);
  CPageContext::SetCurrent(current);
}

// Ties a pin to half of the size cell by formula, so that the object's pin stays in its middle
// when the size changes later.
void BindHalf(CCell& pin, CCell& size) {
  if (!IsGuarded(pin)) pin.SetScaledReference(&size, 0.5);
}

// Sets the frame of an object from an anchor in tenths of a millimetre.
void PlaceByAnchor(CMapObject* object, const AnchorRect& r, int offsetX, int offsetY) {
  CShapeCellBlock& c = *object->GetTransformCells();
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  SetUnlessGuarded(c.Width, width);
  SetUnlessGuarded(c.Height, height);
  SetUnlessGuarded(c.OriginX, r.left + width / 2 - offsetX);
  SetUnlessGuarded(c.OriginY, r.top + height / 2 - offsetY);
  SetUnlessGuarded(c.LocPinX, width / 2);
  SetUnlessGuarded(c.LocPinY, height / 2);
  BindHalf(c.LocPinX, c.Width);
  BindHalf(c.LocPinY, c.Height);
}

// Hands the cells an anchor changed to the page's recalculation, or, with
// no page yet, to the object's own pending updates.
void PptReportChangedCells(CPageContext* context, CMapObject* object, const std::vector<CCell*>& changed) {
  if (context == nullptr) {
    for (CCell* cell : changed) object->MarkCellChanged(cell);
    object->ApplyPendingUpdates();
    return;
  }
  // With a page, the page's context and the object are both told of every cell, and the batch
  // holds the changes together until its end.
  CBatchEditScope batch(context);
  for (CCell* cell : changed) {
    context->CellChanged(cell, object);
    object->MarkCellChanged(cell);
  }
  batch.End();
}

}  // namespace

void CPowerPointImporter::ReadDrawingContainer(std::uint32_t length, CMapPage* page) {
  CBinaryStream& stream = *m_pDocumentStream;
  // The sum is made in 64 bits, so a huge length cannot wrap round to a small end, and is then
  // held to the size of the stream. The other readers here bound their containers in the same way.
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == PPT_DG_CONTAINER) ReadDrawing(header.length, page);
    return true;
  });
}

void CPowerPointImporter::ReadDrawing(std::uint32_t length, CMapPage* page) {
  CBinaryStream& stream = *m_pDocumentStream;
  // Notes where the main master's drawing record begins: the stream stands behind its 8-byte
  // header by now. This comes before the test for a page, so the place is kept even when there is
  // no page to read onto.
  if (m_ReadingMainMaster) m_MainMasterDrawing = static_cast<std::int64_t>(stream.Tell()) - 8;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  CMapObject* root = page != nullptr ? page->GetRootGroup() : nullptr;
  if (root == nullptr) return;
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == kGroupContainer) {
      // The outermost group stands for the page's own root group, so no group object is made for
      // it: it is read with nested false, offsets of 0 and depth 0.
      ReadGroup(header.length, root, 0, 0, false, 0);
    } else if (header.type == kShapeContainer) {
      // A shape directly in the drawing belongs to no inner group. Its offsets start at 0 and are
      // dropped afterwards, since ReadShape changes them just for a group's own record.
      int offsetX = 0;
      int offsetY = 0;
      if (IsShapeWanted(header.length)) ReadShape(header.length, root, offsetX, offsetY);
    }
    return true;
  });
}

// Steps over records but into a drawing container, and goes on among that container's children. It
// stops at a header that cannot be read or that reaches past the end, leaves the stream there and
// returns the number of bytes passed.
std::uint32_t CPowerPointImporter::SkipToDrawings(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{start} + length, m_FirstPass.m_StreamSize);
  std::uint64_t position = start;
  // Every step moves forward inside the container, so the walk ends.
  while (position + 8 <= end) {
    stream.Seek(static_cast<std::uint32_t>(position));
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    if (!PptStreamGood(stream) || header.End() > end) break;
    position = header.type == PPT_DG_CONTAINER ? header.BodyStart() : header.End();
  }
  stream.Seek(static_cast<std::uint32_t>(position));
  return static_cast<std::uint32_t>(position - start);
}

// Tells a plain default shape from one worth reading. A body outside 66 to 78 bytes is wanted
// without a look. Otherwise the shape is unwanted when it holds nothing but its atom and small
// property tables whose values are those listed below. The first other record or value settles it
// as wanted.
bool CPowerPointImporter::IsShapeWanted(std::uint32_t length) {
  if (length < 66 || length > 78) return true;
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  const std::uint64_t end = std::uint64_t{start} + length;
  bool wanted = false;
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == kShapeAtom) return true;
    // 54 bytes are nine entries of 6 bytes; a longer table holds more than the defaults looked for
    // here.
    if (header.type != kPropertyTable || header.length > 54) {
      wanted = true;
      return false;
    }
    for (int i = 0; i < header.instance && !wanted; ++i) {
      std::uint16_t id = 0;
      std::uint32_t value = 0;
      stream.ReadUInt16(id).ReadUInt32(value);
      // The low 14 bits are the property's number, the upper two are flags. An entry with one of
      // the listed default values leaves the shape unwanted, 0x193 and 0x194 do so with whatever
      // value, and an unlisted number makes it wanted.
      switch (id & 0x3FFF) {
        case 0x180: wanted = value != 0; break;
        case 0x181: wanted = value != 0x08000000 && (value & 0xFFFFFF) != 0xFFFFFF; break;
        case 0x183: wanted = value != 0x08000005 && value != 0; break;
        case 0x193:
        case 0x194: break;
        case 0x1BF: wanted = value != 0x00120012; break;
        case 0x1FF: wanted = value != 0x00080000; break;
        case 0x304: wanted = value != 9; break;
        case 0x33F: wanted = value != 0x00010001; break;
        default: wanted = true; break;
      }
    }
    return !wanted;
  });
  // Back to the first record, since ReadShape reads the same body from its beginning.
  stream.Seek(start);
  return wanted;
}

// Puts an object into a group and gives it the group's page context and a new id from the page
// being read. Index 0 is the bottom of the group; -1, or an index beyond the members, adds it on
// top. m_pPageBeingRead must name the right page before the call, which is why ReadNotes swaps it.
void CPowerPointImporter::PlaceInGroup(CMapObject* object, CMapObject* group, int index) {
  auto* owner = dynamic_cast<CGroupObject*>(group);
  if (owner == nullptr) return;
  if (index >= 0 && index < owner->GetMemberCount())
    owner->InsertMember(index, object);
  else
    owner->AddChild(object);
  object->SetGroup(owner);
  object->SetPageContext(owner->GetPageContext());
  if (m_pPageBeingRead != nullptr) object->SetObjectId(m_pPageBeingRead->NewObjectId());
  object->SetLayer(0, false, true);
}

// Gives new ids to a group's members and, through nested groups, to theirs. The group itself is
// left out, as PlaceInGroup has numbered it. Without it, copies of a master's group would share
// ids with their source.
void CPowerPointImporter::RenumberMembers(CMapObject* group) {
  if (m_pPageBeingRead == nullptr) return;
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    CMapObject* member = group->GetMember(i);
    member->SetObjectId(m_pPageBeingRead->NewObjectId());
    if (member->GetType() == 1) RenumberMembers(member);
  }
}

// Sets the values that hold when a property table is silent. It must run before
// ReadShapeProperties, which overwrites them with what the table does say.
void CPowerPointImporter::ResetShapeCells(CMapObject* object) {
  SetByte(object->FillForegnd, 0);
  object->m_LineColor = 1;
  object->m_LineEndSize = 2;
}

// Works out the object's formulas from its new frame and reports the cells that changed. Call it
// after the frame cells have been set; a null object is accepted and ignored.
void CPowerPointImporter::CommitCells(CPageContext* context, CMapObject* object) {
  if (object == nullptr) return;
  CShapeCellBlock& c = *object->GetTransformCells();
  // The six frame cells are reported whether or not their values moved, because the caller has
  // just set them; the rounds below add the others.
  std::vector<CCell*> changed = {&c.Width, &c.Height, &c.OriginX, &c.OriginY, &c.LocPinX, &c.LocPinY};
  // The object's page is not bound yet, so no registry carries the new
  // frame to the cells that follow it (text box, outline rows, pins): they
  // are worked out here, a few rounds for the chains among them, or the
  // object would be drawn by its first, default frame.
  std::vector<CCell*> cells;
  object->CollectCells(cells);
  // A cell evaluated before the one it depends on still sees the old value and comes right in the
  // next round. Three rounds therefore settle chains of a few links in whatever order the cells
  // were collected, and a round that moves nothing ends the work early.
  for (int round = 0; round < 3; ++round) {
    bool moved = false;
    for (CCell* cell : cells) {
      if (cell->HasNoCompiledFormula() || cell->HasKind(CellPlainValue)) continue;
      const double before = cell->GetDouble();
      cell->ForceEvaluate();
      if (cell->GetDouble() == before) continue;
      moved = true;
      // A cell can move in more than one round but is reported once.
      if (std::find(changed.begin(), changed.end(), cell) == changed.end()) changed.push_back(cell);
    }
    if (!moved) break;
  }
  PptReportChangedCells(context, object, changed);
}

// Writes the anchor's size back where the commit left another one. A side is touched when its
// extent in m_ShapeProperties, 0x142 for the width and 0x143 for the height, is not -1 and differs
// from the anchor's. The cells are reported directly and not through CommitCells, which would
// evaluate the object's formulas again and could bring the other size back.
void CPowerPointImporter::KeepAnchorSize(CPageContext* context, CMapObject* object, int width, int height) {
  CShapeCellBlock& c = *object->GetTransformCells();
  const auto right = static_cast<std::int32_t>(m_ShapeProperties[0x142]);
  const auto bottom = static_cast<std::int32_t>(m_ShapeProperties[0x143]);
  std::vector<CCell*> changed;
  if (right != -1 && right != width && !IsGuarded(c.Width)) {
    c.Width.SetDouble(width);
    changed.push_back(&c.Width);
  }
  if (bottom != -1 && bottom != height && !IsGuarded(c.Height)) {
    c.Height.SetDouble(height);
    changed.push_back(&c.Height);
  }
  if (changed.empty()) return;
  PptReportChangedCells(context, object, changed);
}

// Reads a group's shapes and inner groups into a group object and then fits that object to its
// anchor. The members are first placed in the group's own coordinates; the final resize scales
// them to the page or to the parent.
void CPowerPointImporter::ReadGroup(std::uint32_t length, CMapObject* group, int offsetX, int offsetY, bool nested,
                                    int depth) {
  CBinaryStream& stream = *m_pDocumentStream;
  // The whole group is left out when it lies too deep; its siblings are still read by the caller.
  if (depth >= kMaxGroupDepth) return;
  // The parent's offsets are kept apart because reading the group's own shape record changes
  // offsetX and offsetY to this group's corner. The members need the new values, the group's own
  // place at the end needs the old ones.
  const int parentX = offsetX;
  const int parentY = offsetY;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  CMapObject* target = group;
  if (nested) {
    // The group is placed before its members are read, since each member takes its page context
    // from the group it goes into.
    target = new CGroupObject;
    PlaceInGroup(target, group, -1);
  }
  AnchorRect anchor{};
  // Looks ahead for the group's own anchor and leaves the stream where it was, so the walk below
  // still meets every record.
  const int anchorKind = GetGroupAnchor(anchor, static_cast<std::uint32_t>(end - stream.Tell()));
  const bool childAnchor = anchorKind == kChildAnchor;
  const bool anchored = anchorKind != 0;
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == kGroupContainer) {
      ReadGroup(header.length, target, offsetX, offsetY, true, depth + 1);
    } else if (header.type == kShapeContainer) {
      // The first such shape is normally the group's own record: ReadShape then dresses the target
      // itself and sets the offsets that the following members are placed by.
      ReadShape(header.length, target, offsetX, offsetY);
    }
    return true;
  });
  // The page's root group keeps its own frame, and a group without an anchor keeps the one its
  // coordinates gave it.
  if (!nested || !anchored) return;
  anchor = Normalised(anchor);
  if (IsTurned(target->GetTransformCells()->Angle.GetValue())) anchor = QuarterTurned(anchor);
  // Members are tied to the group's size while the group still has the size of its own
  // coordinates, so that the resize below carries them along. Example: with coordinates 2000 wide
  // and an anchor 1000 wide, a member of 500 ends up 250 wide. After the resize the proportions
  // would be wrong.
  for (int i = 0; i < target->GetMemberCount(); ++i) {
    target->GetMember(i)->MakeSizeRelativeToGroup();
    target->GetMember(i)->MakePositionRelativeToGroup();
  }
  CShapeCellBlock& c = *target->GetTransformCells();
  const int width = anchor.right - anchor.left;
  const int height = anchor.bottom - anchor.top;
  SetUnlessGuarded(c.Width, width);
  SetUnlessGuarded(c.Height, height);
  SetUnlessGuarded(c.LocPinX, width / 2);
  SetUnlessGuarded(c.LocPinY, height / 2);
  // A child anchor lies in the parent group's coordinates.
  SetUnlessGuarded(c.OriginX, anchor.left + width / 2 - (childAnchor ? parentX : 0));
  SetUnlessGuarded(c.OriginY, anchor.top + height / 2 - (childAnchor ? parentY : 0));
  // Commits with the owner's page context, so that the members' formulas are worked out from the
  // new size.
  if (CMapObject* owner = target->GetOwningGroup()) CommitCells(owner->GetPageContext(), target);
}

// Finds the anchor of the group's own shape record, the first one whose atom has the group flag.
// The result is the anchor's record type, which also tells ReadGroup the coordinates it is in, or
// 0 with the rectangle untouched when there is none. The stream is put back.
int CPowerPointImporter::GetGroupAnchor(RECT& rect, std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{start} + length, m_FirstPass.m_StreamSize);
  int found = 0;
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type != kShapeContainer) return true;
    bool group = false;
    std::int64_t child = -1, client = -1;
    WalkChildren(stream, header.End(), [&](const CPptRecordHeader& record) {
      if (record.type == kShapeAtom) {
        std::uint32_t id = 0, flags = 0;
        stream.ReadUInt32(id).ReadUInt32(flags);
        group = PptStreamGood(stream) && (flags & kShapeGroup) != 0;
      } else if (record.type == kChildAnchor) {
        // The places of both anchors are noted and read after the walk, as the child anchor goes
        // first whatever their order in the record.
        child = stream.Tell();
      } else if (record.type == kClientAnchor) {
        client = stream.Tell();
      }
      return true;
    });
    if (!group) return true;
    if (child >= 0) {
      stream.Seek(static_cast<std::uint32_t>(child));
      std::int32_t v[4] = {};
      for (std::int32_t& x : v) stream.ReadInt32(x);
      // A child anchor holds four 32-bit numbers: left, top, right, bottom.
      rect = {ToTenthMm(v[0]), ToTenthMm(v[1]), ToTenthMm(v[2]), ToTenthMm(v[3])};
      found = kChildAnchor;
    } else if (client >= 0) {
      stream.Seek(static_cast<std::uint32_t>(client));
      std::int16_t v[4] = {};
      for (std::int16_t& x : v) stream.ReadInt16(x);
      // A client anchor holds 16-bit numbers with the top first and the left second, hence v[1]
      // before v[0].
      rect = {ToTenthMm(v[1]), ToTenthMm(v[0]), ToTenthMm(v[2]), ToTenthMm(v[3])};
      found = kClientAnchor;
    }
    // The group's own record ends the search, anchored or not.
    return false;
  });
  stream.Seek(start);
  return found;
}

// Turns two opposite corners and takes the box between them. That box is exact for quarter turns,
// the use made of it here; at other angles two corners do not give the full extent. Without a
// centre the rectangle turns about its own middle, added up in 64 bits so that large coordinates
// do not overflow.
void CPowerPointImporter::RotateRect(RECT& rect, double angle, const POINT* centre) {
  const CDoublePoint about =
      centre != nullptr
          ? CDoublePoint(centre->x, centre->y)
          : CDoublePoint(static_cast<double>((std::int64_t{rect.left} + rect.right) / 2),
                         static_cast<double>((std::int64_t{rect.top} + rect.bottom) / 2));
  const CDoublePoint a = RotatePointAround(about, CDoublePoint(rect.left, rect.top), angle);
  const CDoublePoint b = RotatePointAround(about, CDoublePoint(rect.right, rect.bottom), angle);
  // Turned by a quarter, a corner lands a rounding error off the whole
  // number it stands for.
  rect.left = RoundToInt(std::min(a.x, b.x));
  rect.top = RoundToInt(std::min(a.y, b.y));
  rect.right = RoundToInt(std::max(a.x, b.x));
  rect.bottom = RoundToInt(std::max(a.y, b.y));
}

// Marks the coordinate cells of the first outline as proportions of the shape's size. A spline
// knot has six such cells, a spline start four and any other row two, an x and a y for each point.
void CPowerPointImporter::MarkProportionalRows(CMapObject* object) {
  CShapeObject* shape = AsShape(object);
  if (shape == nullptr || shape->m_Sections.GetSize() == 0) return;
  CGeometrySection* section = shape->m_Sections[0];
  for (int r = 0; r < section->GetRowCount(); ++r) {
    CGeometryRow* row = section->GetRow(r);
    const int type = row->GetRowType();
    const int cells = type == RowSplineKnot ? 6 : type == RowSplineStart ? 4 : 2;
    for (int k = 0; k < cells; ++k) {
      CCell* cell = row->GetCell(k);
      // Only a cell that holds its proportion can be marked as holding one.
      if (cell != nullptr && !cell->HasNoCompiledFormula() && !IsGuarded(*cell)) cell->SetKind(CellScaledReference);
    }
  }
}

// Fits a newly placed object to its text. A shape without a text block has nothing to fit and is
// left out; an object that is no shape is passed on as it is.
void CPowerPointImporter::FinishNewObject(CMapObject* object) {
  if (object == nullptr) return;
  if (CShapeObject* shape = AsShape(object); shape != nullptr && shape->m_TextBlock == nullptr) return;
  object->FitSizeToText(0);
}

void CPowerPointImporter::SeekDocumentStream(std::uint32_t offset) {
  // Never past the end: a seek there would grow the stream.
  if (m_pDocumentStream != nullptr) m_pDocumentStream->Seek(std::min(offset, m_FirstPass.m_StreamSize));
}

// Looks through a shape's records without making anything and puts the stream back. It gathers the
// sizes of both anchors, whether a placeholder is named, and where the property table lies, so
// that the size is known before the records are read in their order.
CPowerPointImporter::ShapeScan CPowerPointImporter::ScanShape(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{start} + length, m_FirstPass.m_StreamSize);
  ShapeScan scan;
  // The lambda gets itself as an argument because it must call itself for the children of the
  // client data record.
  auto visit = [&](const CPptRecordHeader& header, auto& self) -> bool {
    if (header.type == kClientData) {
      WalkChildren(stream, header.End(), [&](const CPptRecordHeader& child) { return self(child, self); });
    } else if (header.type == kClientAnchor) {
      std::int16_t v[4] = {};
      for (std::int16_t& x : v) stream.ReadInt16(x);
      // top, left, right, bottom. Bottom minus top: the height a freeform
      // outline divides by counts downward, as its vertices do.
      scan.clientWidth = ToTenthMm(std::int64_t{v[2]} - v[1]);
      scan.clientHeight = ToTenthMm(std::int64_t{v[3]} - v[0]);
      scan.hasClientAnchor = true;
    } else if (header.type == kChildAnchor) {
      std::int32_t v[4] = {};
      for (std::int32_t& x : v) stream.ReadInt32(x);
      scan.childWidth = ToTenthMm(std::int64_t{v[2]} - v[0]);
      scan.childHeight = ToTenthMm(std::int64_t{v[3]} - v[1]);
      scan.hasChildAnchor = true;
    } else if (header.type == kPlaceholderAtom) {
      scan.hasPlaceholder = true;
    } else if (header.type == kPropertyTable) {
      // Keeps the table's place, entry count and end for the callers that read it after the walk;
      // with several tables the last one counts.
      scan.table = stream.Tell();
      scan.tableCount = header.instance;
      scan.tableEnd = static_cast<std::uint32_t>(header.End());
    }
    return true;
  };
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) { return visit(header, visit); });
  stream.Seek(start);
  return scan;
}

// Fills m_ShapeProperties for one shape in rising order of authority: fixed defaults, then the
// anchor's size, then the table's own entries. The outline, the size of an untyped shape and
// KeepAnchorSize take their numbers from here. The stream is put back.
void CPowerPointImporter::FillShapeProperties(const ShapeScan& scan, bool* hasPictureFill) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  // The whole map is replaced, so nothing of the shape read before stays in it.
  m_ShapeProperties = {{0x181, 0xFFFFFF}, {0x183, 0xFFFFFF}, {0x1C0, 0},       {0x1C2, 0xFFFFFF},
                       {0x201, 0x808080}, {0x142, 21600},    {0x143, 21600}};
  if (hasPictureFill != nullptr) *hasPictureFill = false;
  // A shape has one anchor; should it carry both, the child anchor is the
  // one its group places it by.
  if (scan.hasChildAnchor || scan.hasClientAnchor) {
    m_ShapeProperties[0x142] = static_cast<std::uint32_t>(scan.hasChildAnchor ? scan.childWidth : scan.clientWidth);
    m_ShapeProperties[0x143] = static_cast<std::uint32_t>(scan.hasChildAnchor ? scan.childHeight : scan.clientHeight);
  }
  if (scan.table >= 0) {
    stream.Seek(static_cast<std::uint32_t>(scan.table));
    // An entry takes 6 bytes, a 16-bit number and a 32-bit value. The loop ends at the stated
    // count, at the table's end or at a failed read, whichever comes first.
    for (int i = 0; i < scan.tableCount && PptStreamGood(stream) && stream.Tell() + 6 <= scan.tableEnd; ++i) {
      std::uint16_t id = 0;
      std::uint32_t value = 0;
      stream.ReadUInt16(id).ReadUInt32(value);
      switch (id & 0x3FFF) {
        case 0x142:
        case 0x143:
          // Read as a signed number before the conversion, so that a negative extent stays
          // negative instead of becoming a huge one.
          m_ShapeProperties[id & 0x3FFF] = static_cast<std::uint32_t>(ToTenthMm(static_cast<std::int32_t>(value)));
          break;
        case 0x180:
          // ReadShape reads a shape of type 1 as a picture when this is set.
          if (hasPictureFill != nullptr) *hasPictureFill = value == 2 || value == 3;
          break;
        case 0x181:
        case 0x183:
        case 0x1C0:
        case 0x1C2:
        case 0x201: m_ShapeProperties[id & 0x3FFF] = value; break;
        default: break;
      }
    }
  }
  // The outline's coordinates are divided by these two extents, so neither may stay 0.
  for (std::uint16_t id : {std::uint16_t{0x142}, std::uint16_t{0x143}})
    if (m_ShapeProperties[id] == 0) m_ShapeProperties[id] = 1;
  stream.Seek(start);
}

// One scan answers the question about the placeholder and fills the properties as well.
void CPowerPointImporter::PrescanShape(bool& hasPlaceholder, bool& hasPictureFill, std::uint32_t length) {
  const ShapeScan scan = ScanShape(length);
  hasPlaceholder = scan.hasPlaceholder;
  FillShapeProperties(scan, &hasPictureFill);
}

void CPowerPointImporter::PrescanShapeAt(std::uint32_t length) { FillShapeProperties(ScanShape(length), nullptr); }

bool CPowerPointImporter::HasPlaceholder(std::uint32_t length) { return ScanShape(length).hasPlaceholder; }

// Takes the first size at hand: the table's extents, the child anchor's, the client anchor's, or
// 100 by 100. It leaves m_ShapeProperties alone, so it can be asked about one shape without
// disturbing another's values.
void CPowerPointImporter::GetShapeSize(std::uint32_t length, int& width, int& height) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  const ShapeScan scan = ScanShape(length);
  int right = 0, bottom = 0;
  if (scan.table >= 0) {
    stream.Seek(static_cast<std::uint32_t>(scan.table));
    for (int i = 0; i < scan.tableCount && PptStreamGood(stream) && stream.Tell() + 6 <= scan.tableEnd; ++i) {
      std::uint16_t id = 0;
      std::uint32_t value = 0;
      stream.ReadUInt16(id).ReadUInt32(value);
      if ((id & 0x3FFF) == 0x142) right = ToTenthMm(static_cast<std::int32_t>(value));
      if ((id & 0x3FFF) == 0x143) bottom = ToTenthMm(static_cast<std::int32_t>(value));
    }
  }
  stream.Seek(start);
  // The table's extents count as a pair: with one of them missing, zero or negative the anchor's
  // size is used for both sides.
  if (right > 0 && bottom > 0) {
    width = right, height = bottom;
  } else if (scan.hasChildAnchor) {
    width = scan.childWidth, height = scan.childHeight;
  } else if (scan.hasClientAnchor) {
    width = scan.clientWidth, height = scan.clientHeight;
  } else {
    width = height = 100;
  }
}

// The first entry numbered 0x186 or 0x187 decides, by the fill type 0x180 seen before it in the
// same table. A type of 2 or 3 gives TRUE; another type, or no such entry, gives FALSE.
BOOL CPowerPointImporter::HasPictureFill(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{start} + length, m_FirstPass.m_StreamSize);
  int answer = -1;
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type != kPropertyTable) return true;
    bool pictureType = false;
    for (int i = 0; i < header.instance && PptStreamGood(stream) && stream.Tell() + 6 <= header.End(); ++i) {
      std::uint16_t id = 0;
      std::uint32_t value = 0;
      stream.ReadUInt16(id).ReadUInt32(value);
      const int number = id & 0x3FFF;
      if (number == 0x180) pictureType = value == 2 || value == 3;
      if (number == 0x186 || number == 0x187) {
        answer = pictureType ? 1 : 0;
        return false;
      }
    }
    return true;
  });
  stream.Seek(start);
  return answer == 1 ? TRUE : FALSE;
}

// Makes one object from a shape's records and takes them in stream order: the atom creates the
// object, the property table dresses it, the text box fills it and the anchor places it. Records
// before the atom, or after an atom that made nothing, find a null object and are passed by. The
// offsets are read for child anchors and changed just by a group's own record.
void CPowerPointImporter::ReadShape(std::uint32_t length, CMapObject* group, int& offsetX, int& offsetY) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  bool hasPlaceholder = false;
  bool hasPictureFill = false;
  // Must come first: the choice of a picture and the scale of an outline are needed before the
  // walk reaches the records they come from.
  PrescanShape(hasPlaceholder, hasPictureFill, length);
  const bool masterPlaceholder = (m_ReadingMasters || m_ReadingMainMaster) && hasPlaceholder;
  // These three members tell the property readers what kind of shape they work on, and must not
  // carry over from the shape before.
  m_HasShapeType = false;
  m_IsTextEffectShape = false;
  m_OutlineReplacesMaster = false;
  CMapObject* object = nullptr;
  // Owns a master placeholder that is not put on the page. The object pointer goes on naming it,
  // so the later records still dress and place it. Unless it is moved into m_Placeholders at the
  // end, it is deleted on return.
  std::unique_ptr<CMapObject> unplaced;
  bool groupRecord = false;
  bool background = false;
  AnchorRect groupRect{};
  std::uint32_t flags = 0;
  std::uint32_t placeholderId = 0;
  int placeholderKind = 0;
  int fieldPosition = -1;
  CMapObject* enclosing = group;

  // Places the current object by an anchor record. For a group's own record the anchor is set
  // aside for the group's coordinate box, which gives the group the size its members are measured
  // in; ReadGroup fits it to the real anchor afterwards.
  auto anchorObject = [&](AnchorRect rect, bool child) {
    if (object == nullptr) return;
    if (groupRecord) rect = groupRect;
    rect = Normalised(rect);
    if (IsTurned(object->GetTransformCells()->Angle.GetValue())) rect = QuarterTurned(rect);
    PlaceByAnchor(object, rect, child ? offsetX : 0, child ? offsetY : 0);
    if (groupRecord) {
      // The corner of the group's coordinates becomes the offset that its members' child anchors
      // are reduced by.
      offsetX = rect.left;
      offsetY = rect.top;
    }
    CPageContext* context = group != nullptr ? group->GetPageContext() : nullptr;
    CommitCells(context, object);
    // A master whose size follows its text may have left the anchor's
    // size in the commit; the shape keeps the size it was drawn at.
    const CShapeCellBlock& c = *object->GetTransformCells();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Applies to client anchors; a shape in a group keeps the size the commit gave it.
    if (!child && (c.Width.GetValue() != width || c.Height.GetValue() != height))
      KeepAnchorSize(context, object, width, height);
  };

  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    switch (header.type) {
      case kGroupShapeAtom: {
        std::int32_t v[4] = {};
        for (std::int32_t& x : v) stream.ReadInt32(x);
        // Noted for the shape atom after it, which takes the enclosing group as its object when
        // this record came before.
        groupRect = {ToTenthMm(v[0]), ToTenthMm(v[1]), ToTenthMm(v[2]), ToTenthMm(v[3])};
        groupRecord = true;
        break;
      }
      case kShapeAtom: {
        std::uint32_t id = 0;
        stream.ReadUInt32(id).ReadUInt32(flags);
        const int type = header.instance;
        background = (flags & kShapeBackground) != 0;
        // A deleted shape and the drawing's topmost record make no object, so their tables, texts
        // and anchors go unused.
        if ((flags & (kShapeDeleted | kShapePatriarch)) != 0) break;
        if ((flags & kShapeGroup) != 0) {
          // The record stands for the group ReadGroup has already made, so no new object is
          // created. The steps after the walk leave the enclosing group out for the same reason.
          if (groupRecord) object = enclosing;
          break;
        }
        if ((flags & kShapeHasType) != 0) {
          m_HasShapeType = true;
          // For these types ApplyFillProperty puts the fill colour into the line colour.
          m_IsTextEffectShape = type >= 136 && type <= 175;
          // Type 0 gets item 0 of the library for now; ReadCustomGeometry exchanges that outline
          // for the shape's own one and clears the mark.
          m_OutlineReplacesMaster = type == 0;
          if (type == 75 || (type == 1 && hasPictureFill)) {
            // A picture that cannot be read makes nothing of the shape.
            object = ReadPicture(static_cast<std::uint32_t>(end - stream.Tell()));
            if (object == nullptr) return false;
            object->m_LinePattern = 0;
            int index = -1;
            if (background) {
              auto* owner = dynamic_cast<CGroupObject*>(group);
              // A background picture goes to the bottom of the main master's page, and on other
              // pages just above the objects that came from the master. An index at or beyond the
              // member count turns into -1, which adds the picture at the end.
              index = m_ReadingMainMaster ? 0 : m_MasterObjectCount;
              if (owner != nullptr && index >= owner->GetMemberCount()) index = -1;
            }
            if (masterPlaceholder) {
              // The picture is owned by unplaced now and the walk ends, so its other records are
              // not read.
              unplaced.reset(object);
              object = nullptr;
              return false;
            }
            PlaceInGroup(object, group, index);
            FinishNewObject(object);
            break;
          }
          CMapObject* master = nullptr;
          std::unique_ptr<CMapObject> fromPlaceholder;
          if ((flags & kShapeHasMaster) != 0) {
            // A shape that names a placeholder of the master starts as a copy of it, with its look
            // and text; another typed shape starts as a copy of the library's master for its type.
            fromPlaceholder.reset(ReadMasterShape(static_cast<std::uint32_t>(end - stream.Tell())));
          } else {
            master = GetPptShapeMaster(type);
          }
          // The placeholder named was not kept, or the library has no master for the type: the
          // shape is left out.
          if (master == nullptr && fromPlaceholder == nullptr) break;
          // The library's master is cloned because every shape of the type shares it. The copy of
          // a placeholder is this shape's own already.
          object = fromPlaceholder != nullptr ? fromPlaceholder.release() : master->Clone();
          BindCopyAtMasterSize(object, group);
          // The library's fonts come into the document with the copy, before
          // the presentation's own styles name document fonts on it (a
          // placeholder's copy was merged as the master's shape already).
          if (fromPlaceholder == nullptr) {
            CMapObjectArray copied;
            copied.Add(object);
            m_pDocument->MergeFonts(copied, GetPptShapeLibrary());
          }
          if (CShapeObject* shape = AsShape(object); shape != nullptr && shape->m_TextBlock != nullptr) {
            SetByte(shape->m_TextBlock->VerticalAlign, 0);
            // Text type 4 is the style for text in ordinary shapes; a placeholder's copy keeps the
            // style it was given on the master.
            if (fromPlaceholder == nullptr) ApplyMasterStyle(object, 4);
            if (CCharRun* run = shape->m_TextBlock->GetCharRun(0)) SetByte(run->Color, 1);
          }
        } else {
          // A shape without a type starts empty, with the size from the prescan. Its outline comes
          // from the property table and needs a size to be proportional to; the anchor sets the
          // final one later.
          auto* shape = new CShapeObject;
          object = shape;
          SetByte(object->FillForegnd, 4);
          object->m_LineColor = 1;
          object->m_FillPatColor = 0;
          SetUnlessGuarded(object->GetTransformCells()->Width, static_cast<std::int32_t>(m_ShapeProperties[0x142]));
          SetUnlessGuarded(object->GetTransformCells()->Height, static_cast<std::int32_t>(m_ShapeProperties[0x143]));
          if (shape->m_TextBlock != nullptr) SetByte(shape->m_TextBlock->VerticalAlign, 0);
        }
        // Left off the page but still the current object, so that the table, the text and the
        // anchor reach it before it is stored.
        if (masterPlaceholder) {
          unplaced.reset(object);
          placeholderId = id;
          break;
        }
        int index = -1;
        if (background) {
          auto* owner = dynamic_cast<CGroupObject*>(group);
          // Just above the master's background when the slide shows the
          // master's objects, else above all of them; never above an
          // object of the slide's own, which it would hide.
          // A master without a background of its own has its first object
          // there, which the slide's background would hide.
          const bool masterBackground = m_MasterPagesWithBackground.count(m_pMasterPage) != 0;
          // Example: on a slide that shows a master with five objects, the slide's background goes
          // to index 1 when the master has a background of its own and to 0 when it has none. If
          // the slide does not show the master's objects, it goes to index 5, above them. The
          // minimum covers a master without objects.
          index = m_ReadingMainMaster ? 0
                                      : (m_FollowObjects ? std::min(masterBackground ? 1 : 0, m_MasterObjectCount)
                                                         : m_MasterObjectCount);
          if (owner != nullptr && index >= owner->GetMemberCount()) index = 0;
          // Remembered by page, for the slides that are read later with this page as their master.
          if ((m_ReadingMainMaster || m_ReadingMasters) && index == 0 && m_pPageBeingRead != nullptr)
            m_MasterPagesWithBackground.insert(m_pPageBeingRead);
        }
        PlaceInGroup(object, group, index);
        FinishNewObject(object);
        break;
      }
      case kPropertyTable:
        if (object != nullptr) {
          // The defaults go in first, the table's entries over them.
          ResetShapeCells(object);
          ReadShapeProperties(header.length, object, header.instance);
          if (background) {
            // A background is given the whole page as its frame, with its middle at the page's
            // middle.
            CShapeCellBlock& c = *object->GetTransformCells();
            const double width = m_pDocument->m_Drawing.GetPageWidth();
            const double height = m_pDocument->m_Drawing.GetPageHeight();
            SetUnlessGuarded(c.Width, width);
            SetUnlessGuarded(c.Height, height);
            SetUnlessGuarded(c.OriginX, width / 2);
            SetUnlessGuarded(c.OriginY, height / 2);
            SetUnlessGuarded(c.LocPinX, width / 2);
            SetUnlessGuarded(c.LocPinY, height / 2);
            BindHalf(c.LocPinX, c.Width);
            BindHalf(c.LocPinY, c.Height);
            CommitCells(group != nullptr ? group->GetPageContext() : nullptr, object);
            // A plainly filled background also sets the document's background colour; the mask
            // keeps the 24 bits of the colour itself.
            if (object->m_FillPattern == 1) {
              m_pDocument->m_BackgroundColor =
                  m_pDocument->m_Drawing.GetPaletteColor(object->FillForegnd.GetValue()) & 0xFFFFFF;
              m_pDocument->m_DefaultBackground = FALSE;
            }
          }
        }
        break;
      case kClientTextbox:
        // Also brings back the position of a date, number or footer field, or -1 when the text has
        // none.
        if (object != nullptr) ReadClientTextbox(header.length, object, &fieldPosition);
        break;
      case kChildAnchor: {
        std::int32_t v[4] = {};
        for (std::int32_t& x : v) stream.ReadInt32(x);
        // Child anchors are in the group's coordinates, so the group's offsets are taken off;
        // client anchors below are not reduced.
        anchorObject({ToTenthMm(v[0]), ToTenthMm(v[1]), ToTenthMm(v[2]), ToTenthMm(v[3])}, true);
        break;
      }
      case kClientAnchor: {
        // A master placeholder keeps its place too: the date, number and
        // footer copies on the slides stand where the master shows them.
        std::int16_t v[4] = {};
        for (std::int16_t& x : v) stream.ReadInt16(x);
        anchorObject({ToTenthMm(v[1]), ToTenthMm(v[0]), ToTenthMm(v[2]), ToTenthMm(v[3])}, false);
        // A freeform's own outline is proportional to its size.
        if (object != nullptr && object != enclosing && !m_HasShapeType && !background && !groupRecord &&
            (flags & (kShapeGroup | kShapePatriarch | kShapeHasMaster)) == 0)
          MarkProportionalRows(object);
        break;
      }
      case kClientData:
        // Without an object, a master placeholder's client data is read for the kind of
        // placeholder, which the end of this method needs.
        ReadShapeClientData(header.length, masterPlaceholder ? nullptr : object, placeholderKind);
        break;
      default:
        break;
    }
    return true;
  });

  // The outline's formulas were written before the anchor gave the shape
  // its size; they take it now, as the page's later binding keeps values
  // already worked out.
  if (CShapeObject* shape = AsShape(object); shape != nullptr && object != enclosing && !m_HasShapeType) {
    // Every outline's rows are worked out anew. Six cells cover the longest row; a shorter one
    // gives null for the rest, which is passed over.
    for (int k = 0; k < shape->m_Sections.GetSize(); ++k) {
      CGeometrySection* section = shape->m_Sections[k];
      for (int r = 0; r < section->GetRowCount(); ++r)
        for (int cell = 0; cell < 6; ++cell)
          if (CCell* target = section->GetRow(r)->GetCell(cell); target != nullptr && !target->HasNoCompiledFormula())
            target->ForceEvaluate();
    }
    shape->UpdateGeometry();
  }
  if (object != nullptr && object != enclosing) {
    CShapeCellBlock& c = *object->GetTransformCells();
    const bool flipH = (flags & kShapeFlipH) != 0;
    const bool flipV = (flags & kShapeFlipV) != 0;
    if (flipH && !IsGuarded(c.FlipX)) c.FlipX.SetDouble(1.0);
    if (flipV && !IsGuarded(c.FlipY)) c.FlipY.SetDouble(1.0);
    // A single flip mirrors the object and so reverses the sense of its turn: 30 degrees becomes
    // 330. Two flips together keep the sense, so the angle stays.
    if (flipH != flipV) SetUnlessGuarded(c.Angle, 2 * kPi - c.Angle.GetValue());
  }
  if (object != nullptr && object != enclosing && unplaced == nullptr) {
    // A group copied from a master brings its members' ids from the master.
    if (object->GetType() == 1) RenumberMembers(object);
    object->UpdateHandleState();
  }
  // A master placeholder that is a shape is kept for the slides' shapes
  // that name it; anything else is dropped.
  if (unplaced != nullptr && AsShape(unplaced.get()) != nullptr) {
    // Date, slide number, footer and header placeholders show the
    // document's or the slide's texts on every slide.
    if (placeholderKind >= 7 && placeholderKind <= 10) {
      // Kinds 7 to 10 map to records 0 to 3.
      CPptHeaderFooter& record = m_HeaderFooters[placeholderKind - 7];
      // The record borrows the pointer. It is taken before the move below, which changes the owner
      // but not the object's address.
      record.placeholder = unplaced.get();
      record.textPosition = fieldPosition;
    }
    // Filed under the shape's id, by which ReadMasterShape finds it. A later placeholder with the
    // same id replaces and deletes this one, so masters must be read before the slides that name
    // them.
    m_Placeholders[placeholderId] = std::move(unplaced);
  }
}

// Looks in the shape's property table for entry 0x301, the id of a master placeholder, and returns
// a clone that the caller owns. An id that is not stored is skipped; without a match the result is
// null. The stream is put back, since ReadShape has yet to read the same table.
CMapObject* CPowerPointImporter::ReadMasterShape(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{start} + length, m_FirstPass.m_StreamSize);
  CMapObject* copy = nullptr;
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type != kPropertyTable) return true;
    for (int i = 0; i < header.instance && PptStreamGood(stream) && stream.Tell() + 6 <= header.End(); ++i) {
      std::uint16_t id = 0;
      std::uint32_t value = 0;
      stream.ReadUInt16(id).ReadUInt32(value);
      if ((id & 0x3FFF) != 0x301) continue;
      const auto found = m_Placeholders.find(value);
      if (found != m_Placeholders.end()) {
        copy = found->second->Clone();
        return false;
      }
    }
    return true;
  });
  stream.Seek(start);
  return copy;
}

namespace {

// The text of a shape's own text block, or null when it has none or the
// text cell is guarded.
CTextBlock* WritableText(CMapObject* object) {
  CShapeObject* shape = AsShape(object);
  CTextBlock* text = shape != nullptr ? shape->m_TextBlock : nullptr;
  return text != nullptr && !IsGuarded(text->TheText) ? text : nullptr;
}

// Replaces the text and makes sure of one character and one paragraph run at least, since the
// formatting that follows works on runs. The length is passed along, so the string is not measured
// by a closing zero.
void SetTextAndFirstRuns(CTextBlock* text, const std::string& bytes) {
  text->TheText.SetText(CString(bytes.data(), static_cast<int>(bytes.size())));
  const int length = static_cast<int>(bytes.size());
  if (text->m_Character.GetSize() == 0) text->m_Character.Add(new CCharRun);
  if (text->m_Paragraf.GetSize() == 0) text->m_Paragraf.Add(new CParaRun);
  // The first runs take the whole text; runs after them end there too, so
  // that none reaches past it.
  for (int k = 0; k < text->m_Character.GetSize(); ++k) text->m_Character[k]->m_EndPosition = length;
  for (int k = 0; k < text->m_Paragraf.GetSize(); ++k) text->m_Paragraf[k]->m_EndPosition = length;
}

}  // namespace

// Reads a property table: count entries of 6 bytes, followed by the data of the complex entries in
// the same order. Entries are handled as they come; fill effects are gathered and set at the end.
void CPowerPointImporter::ReadShapeProperties(std::uint32_t length, CMapObject* object, int count) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t tableStart = stream.Tell();
  const std::uint64_t tableEnd = std::uint64_t{tableStart} + length;
  if (object != nullptr && !m_HasShapeType) object->m_FillPattern = 1;
  // Where the next complex data begins, counted from the table's start; with 10 entries the first
  // lies at 60. An entry whose data is passed over must add its length here, or the data of the
  // later ones would be read from the wrong place.
  std::uint32_t offset = 6u * static_cast<std::uint32_t>(count);
  int fillFlags = 0;
  int last = -1;
  bool filledSections = false;
  auto* group = dynamic_cast<CGroupObject*>(object);
  // Fill and line go to a group's members rather than the group.
  auto eachTarget = [&](auto apply) {
    if (group == nullptr) {
      apply(object, false);
      return;
    }
    // An empty group takes nothing. The flag tells the callback that it works on a member and not
    // on the object itself.
    for (int i = 0; i < group->GetMemberCount(); ++i) apply(group->GetMember(i), true);
  };
  for (int i = 0; i < count && object != nullptr; ++i) {
    if (!PptStreamGood(stream) || std::uint64_t{stream.Tell()} + 6 > tableEnd) break;
    std::uint16_t entry = 0;
    std::uint32_t value = 0;
    stream.ReadUInt16(entry).ReadUInt32(value);
    const int id = entry & 0x3FFF;
    // The entries are expected in rising order. One with a lower number than the last is passed
    // over; the line and fill rules below count on this order.
    if (id < last) continue;
    last = id;
    if (id == 0x004) {
      // The whole degrees are in the upper 16 bits, signed. Example: 0xFFA60000 gives -90, which
      // becomes 270 and so stays in the range IsTurned expects.
      int degrees = static_cast<std::int16_t>(value >> 16);
      if (degrees < 0) degrees += 360;
      degrees %= 360;
      SetUnlessGuarded(object->GetTransformCells()->Angle, degrees * kPi / 180);
    } else if (id == 0x087) {
      eachTarget([&](CMapObject* target, bool) {
        CShapeObject* shape = AsShape(target);
        if (shape == nullptr || shape->m_TextBlock == nullptr) return;
        // Folds ten anchor kinds into the three vertical alignments; a value of 10 or more changes
        // nothing.
        static const int kAnchors[] = {0, 1, 2, 0, 1, 2, 0, 2, 0, 2};
        if (value < 10) SetByte(shape->m_TextBlock->VerticalAlign, kAnchors[value]);
      });
    } else if (id == 0x145) {
      // Moves offset past the vertex and segment data by itself, and may take the next entry from
      // the stream too.
      if (AsShape(object) != nullptr) ReadCustomGeometry(object, offset, tableStart);
      // The segment entry the geometry took counts as one of the table's.
      if (stream.Tell() > tableStart + 6u * static_cast<std::uint32_t>(i + 1)) ++i;
      // Done once for a shape without a type, so its outlines are filled even when the path does
      // not say so.
      if (!m_HasShapeType && !filledSections)
        if (CShapeObject* shape = AsShape(object); shape != nullptr && shape->m_Sections.GetSize() > 0) {
          for (int k = 0; k < shape->m_Sections.GetSize(); ++k)
            if (!IsGuarded(shape->m_Sections[k]->Filled)) shape->m_Sections[k]->Filled.SetDouble(1.0);
          filledSections = true;
        }
    } else if (id >= 0x180 && id <= 0x1BF) {
      if ((entry & 0x8000) != 0 && id == 0x187) offset += value;
      eachTarget([&](CMapObject* target, bool onChild) { ApplyFillProperty(target, static_cast<std::uint16_t>(id), value, onChild, fillFlags); });
    } else if (id >= 0x1C0 && id <= 0x1FF) {
      eachTarget([&](CMapObject* target, bool) { ApplyLineProperty(target, static_cast<std::uint16_t>(id), value); });
    } else if (id >= 0x0C0 && id <= 0x0FF) {
      // Keeps the start of this entry's data and moves offset on before the tests below, so that
      // an entry they refuse still counts its bytes.
      const std::uint32_t at = offset;
      if ((entry & 0x8000) == 0) continue;
      offset += value;
      if (id != 0x0C0 && id != 0x0C5) continue;
      // A text effect's string or face, as UTF-16 in the complex data.
      if (std::uint64_t{tableStart} + at + value > tableEnd) continue;
      // The string lies behind the entries, so the stream goes there and returns to the next
      // entry.
      const std::uint32_t next = stream.Tell();
      stream.Seek(tableStart + at);
      std::string bytes;
      ReadUnicodeText(stream, value / 2, bytes);
      stream.Seek(next);
      while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
      eachTarget([&](CMapObject* target, bool) {
        if (id == 0x0C0) {
          if (CTextBlock* text = WritableText(target)) SetTextAndFirstRuns(text, bytes);
          return;
        }
        CShapeObject* shape = AsShape(target);
        if (shape == nullptr || shape->m_TextBlock == nullptr) return;
        // A face the document does not have leaves the text in its present font.
        const int font = m_pDocument->m_Drawing.FindFont(bytes.c_str(), 1);
        if (font < 0) return;
        CTextFormatChange change;
        change.mask = CharFormatFace;
        change.value = font;
        change.start = 0;
        change.end = shape->m_TextBlock->GetText().GetLength();
        shape->m_TextBlock->SetCharFormat(change, 0, 0);
      });
    } else if (id == 0x201) {
      object->m_ShadowColor = ResolveColor(value, -1);
    } else if (id == 0x205 || id == 0x206) {
      // Either of these entries turns the shadow on, whatever its value.
      object->m_ShadowPattern = 1;
    } else if ((entry & 0x8000) != 0 && id != 0x146) {
      // Complex data of properties this import does not use.
      offset += value;
    }
  }
  if (object != nullptr) {
    // Bit 1 stands for a fill type of 6 or 7, bit 2 for entry 0x18B and bit 4 for 0x18C. Without
    // bit 1 the other two change nothing: 3 gives pattern 51, but 2 leaves the pattern as it is.
    const int pattern = fillFlags == 1 ? 53 : fillFlags == 3 ? 51 : fillFlags == 5 ? 52 : fillFlags == 7 ? 50 : 0;
    if (pattern != 0) object->SetFillPattern(pattern);
  }
  // Ends behind the table wherever the complex data took the stream, so that the next record can
  // be read.
  stream.Seek(static_cast<std::uint32_t>(std::min<std::uint64_t>(tableEnd, m_FirstPass.m_StreamSize)));
}

// Applies one fill entry to one object. What depends on several entries is collected in fillFlags,
// which lives for the whole table and is shared by the members of a group.
void CPowerPointImporter::ApplyFillProperty(CMapObject* object, std::uint16_t id, std::uint32_t value, bool onChild,
                                            int& fillFlags) {
  switch (id) {
    case 0x180:
      if (value == 0) object->m_FillPattern = 1;
      if (value == 6 || value == 7) fillFlags |= 1;
      break;
    case 0x181: {
      // A group's member passes its present fill colour along with the value, another object
      // passes -1.
      const BYTE index = ResolveColor(value, onChild ? object->FillForegnd.GetValue() : -1);
      if (m_IsTextEffectShape)
        object->m_LineColor = index;
      else
        SetByte(object->FillForegnd, index);
      break;
    }
    case 0x183:
      object->m_FillPatColor = ResolveColor(value, -1);
      break;
    case 0x186:
      if (object->GetType() == 2 || object->GetType() == 5) ApplyPatternPicture(object, value);
      break;
    case 0x18B:
      fillFlags |= 2;
      break;
    case 0x18C:
      fillFlags |= 4;
      break;
    case 0x1BF:
      // Removes the fill when bit 0x100000 is set and its partner 0x10 is not: 0x00100000 removes
      // it, 0x00100010 and 0 do not. The collected flags are cleared as well, or the end of the
      // table would set a pattern again.
      if ((value & 0x10) == 0 && (value & 0x100000) != 0) {
        fillFlags = 0;
        object->m_FillPattern = 0;
      }
      break;
    default:
      break;
  }
}

void CPowerPointImporter::ApplyLineProperty(CMapObject* object, std::uint16_t id, std::uint32_t value) {
  switch (id) {
    case 0x1C0:
      // Naming a line colour also turns the line on; entries 0x1CE and 0x1FF have higher numbers
      // and can still change or remove it.
      object->m_LineColor = ResolveColor(value, -1);
      object->m_LinePattern = 1;
      break;
    case 0x1CB:
      // Whole division: 12700 gives a weight of 3, and a value under 3600 gives 0.
      object->m_LineWeight = static_cast<int>(value / 3600);
      break;
    case 0x1CE: {
      static const int kDashes[] = {1, 2, 8, 4, 5, -1, 7, 14, 3, 12, 13};
      // The value picks a line pattern, 2 giving 8 for instance. The entry -1 and values of 11 or
      // more leave the pattern as it was.
      if (value < 11 && kDashes[value] >= 0) object->m_LinePattern = kDashes[value];
      break;
    }
    case 0x1D0:
    case 0x1D1: {
      static const int kHeads[] = {-1, 4, 5, 26, 12, 3};
      // Entry 0x1D0 sets the line's beginning and 0x1D1 its end. A value of 0 or above 5 is passed
      // over, so the -1 in the table is not used.
      if (value >= 1 && value <= 5) (id == 0x1D0 ? object->m_LineBegin : object->m_LineEnd) = kHeads[value];
      break;
    }
    case 0x1D2:
    case 0x1D3:
    case 0x1D4:
    case 0x1D5:
      // Four entries share one size for both ends; the last of them with a value up to 2 counts.
      if (value <= 2) object->m_LineEndSize = static_cast<int>(value);
      break;
    case 0x1FF:
      if ((value & 0x8) == 0) object->m_LinePattern = 0;
      break;
    default:
      break;
  }
}

// Builds an outline from two arrays in the table's complex data, the vertices and the segments
// that use them. The stream must stand just behind entry 0x145, with 0x146 next. It returns behind
// 0x146, or behind 0x145 when the vertices do not fit the stream or 0x146 does not follow;
// ReadShapeProperties tells the two apart by the position.
void CPowerPointImporter::ReadCustomGeometry(CMapObject* object, std::uint32_t& offset, std::uint32_t tableStart) {
  CBinaryStream& stream = *m_pDocumentStream;
  auto* shape = AsShape(object);
  if (shape == nullptr) return;
  // The extents come from the prescan of this shape, in tenths of a millimetre like the vertices,
  // and are not 0 because FillShapeProperties replaces that by 1.
  const std::int64_t right = static_cast<std::int32_t>(m_ShapeProperties[0x142]);
  const std::int64_t bottom = static_cast<std::int32_t>(m_ShapeProperties[0x143]);
  std::uint32_t after = stream.Tell();
  const std::uint32_t streamSize = m_FirstPass.m_StreamSize;

  // The vertices, each coordinate scaled to tenths of a millimetre; their
  // count is bounded by the bytes the stream still holds.
  stream.Seek(tableStart + offset);
  std::uint16_t n = 0, allocated = 0, size = 0;
  stream.ReadUInt16(n).ReadUInt16(allocated).ReadUInt16(size);
  // A vertex is two signed 32-bit numbers when the element size is 8, otherwise two unsigned
  // 16-bit ones.
  const std::uint32_t elementBytes = size == 8 ? 8 : 4;
  if (!PptStreamGood(stream) || std::uint64_t{stream.Tell()} + std::uint64_t{n} * elementBytes > streamSize) {
    stream.Seek(after);
    return;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> vertices;
  vertices.reserve(n);
  for (std::uint16_t k = 0; k < n; ++k) {
    std::int64_t x = 0, y = 0;
    if (size == 8) {
      std::int32_t a = 0, b = 0;
      stream.ReadInt32(a).ReadInt32(b);
      x = a, y = b;
    } else {
      std::uint16_t a = 0, b = 0;
      stream.ReadUInt16(a).ReadUInt16(b);
      x = a, y = b;
    }
    // Multiplies before dividing, so the fraction is lost just once: 1000 gives 254000 / 576 =
    // 440.
    vertices.emplace_back(x * 254 / 576, y * 254 / 576);
  }
  // Three 16-bit numbers head the array. Four vertices of 4 bytes move the offset by 4 * 4 + 6 =
  // 22. This stands before the test of the next entry, so the vertex data is counted even when no
  // segments follow.
  offset += n * elementBytes + 6;

  stream.Seek(after);
  std::uint16_t entry = 0;
  std::uint32_t value = 0;
  stream.ReadUInt16(entry).ReadUInt32(value);
  if (!PptStreamGood(stream) || (entry & 0x3FFF) != 0x146) {
    stream.Seek(after);
    return;
  }
  after = stream.Tell();
  stream.Seek(tableStart + offset);
  std::uint16_t segments = 0;
  stream.ReadUInt16(segments).ReadUInt16(allocated).ReadUInt16(size);
  std::vector<std::uint16_t> words(segments);
  for (std::uint16_t& word : words) stream.ReadUInt16(word);
  offset += static_cast<std::uint32_t>(segments) * size + 6;
  if (!PptStreamGood(stream)) {
    stream.Seek(after);
    return;
  }

  // Held here until it has rows; on leaving without any it is deleted and the shape keeps its
  // outlines.
  auto section = std::make_unique<CGeometrySection>(object);
  CShapeCellBlock& c = *object->GetTransformCells();
  // A shape of type 0 has no preset outline: its own takes the place of the
  // library's stand-in rectangle, which would otherwise frame it.
  const bool replace = m_OutlineReplacesMaster;
  // The rows are told the index their section will have: 0 once the old sections are deleted, or
  // the place behind the existing ones. It must agree with the Add at the end.
  const int sectionIndex = replace ? 0 : shape->m_Sections.GetSize();
  // Example: in a shape 400 wide, x = 100 is stored as 0.25 of the width and moves to 200 when the
  // shape grows to 800.
  auto setPoint = [&](CCell* xCell, CCell* yCell, const std::pair<std::int64_t, std::int64_t>& p) {
    if (xCell == nullptr || yCell == nullptr) return;
    if (!IsGuarded(*xCell)) xCell->SetDouble(static_cast<double>(p.first));
    if (!IsGuarded(*yCell)) yCell->SetDouble(static_cast<double>(p.second));
    // Proportional to the shape's size, as every outline row is, so that
    // the outline follows the shape when it is resized and the rows keep
    // their proportion when they are copied, moved or written out.
    xCell->SetScaledReference(&c.Width, xCell->GetDouble() / static_cast<double>(right));
    yCell->SetScaledReference(&c.Height, yCell->GetDouble() / static_cast<double>(bottom));
  };
  auto addRow = [&](CGeometryRow* row) {
    section->AddRow(row);
    return row;
  };
  std::size_t i = 0;
  bool damaged = false;
  for (std::uint16_t word : words) {
    // The top four bits are the kind: 4 starts a path, 0 draws lines, 2 draws curves and 6 fills
    // the outline; other kinds are passed over. The low bits hold the repeat count, so 0x2003
    // means three curves. The index i runs on through the vertices over all segments.
    const int kind = word >> 12;
    const int rowIndex = section->GetRowCount();
    if (kind == 4) {
      if (i >= vertices.size()) { damaged = true; break; }
      CGeometryRow* row = addRow(new CStartRow(object, rowIndex, section.get(), sectionIndex));
      setPoint(row->GetCell(0), row->GetCell(1), vertices[i++]);
    } else if (kind == 0) {
      // One vertex for each line; a count of 0 adds no row.
      for (int k = 0; k < (word & 0xFF); ++k) {
        if (i >= vertices.size()) { damaged = true; break; }
        CGeometryRow* row = addRow(new CSegmentRow(object, section->GetRowCount(), section.get(), sectionIndex, RowLineTo));
        setPoint(row->GetCell(0), row->GetCell(1), vertices[i++]);
      }
    } else if (kind == 2) {
      // A curve needs the point it starts from: one as the first segment
      // has none and is refused.
      if (section->GetRowCount() == 0 || i == 0) { damaged = true; break; }
      for (int k = 0; k < (word & 0xFFF); ++k) {
        // A curve takes three vertices, two control points and its end.
        if (i + 2 >= vertices.size()) { damaged = true; break; }
        CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
        // Two curves join smoothly when the step from the last control point to the joint equals
        // the step from the joint to the next one. With x values 10, 20 and 30 at equal heights
        // both steps are 10, so the curve goes on from the last knot without a new start row.
        const bool smooth = last != nullptr && last->GetRowType() == RowSplineKnot && i >= 2 &&
                            vertices[i].first - vertices[i - 1].first == vertices[i - 1].first - vertices[i - 2].first &&
                            vertices[i].second - vertices[i - 1].second == vertices[i - 1].second - vertices[i - 2].second;
        if (smooth) {
          // The knot's third pair of cells takes the control point on its far side.
          setPoint(last->GetCell(4), last->GetCell(5), vertices[i]);
        } else {
          CGeometryRow* start = addRow(new CSplineStartRow(object, section->GetRowCount(), section.get(), sectionIndex));
          // At a corner the curve starts anew from the end of the last segment, with its own first
          // control point.
          setPoint(start->GetCell(0), start->GetCell(1), vertices[i - 1]);
          setPoint(start->GetCell(2), start->GetCell(3), vertices[i]);
        }
        i += 2;
        CGeometryRow* knot = addRow(new CSplineKnotRow(object, section->GetRowCount(), section.get(), sectionIndex));
        // After the step of two, vertex i is the curve's end and i - 1 its second control point; i
        // then moves on to the next curve's first control point.
        setPoint(knot->GetCell(0), knot->GetCell(1), vertices[i]);
        setPoint(knot->GetCell(2), knot->GetCell(3), vertices[i - 1]);
        i += 1;
      }
    } else if (kind == 6) {
      if (!IsGuarded(section->Filled)) section->Filled.SetDouble(1.0);
    }
    if (damaged) break;
  }
  // What a damaged list described up to its fault is kept; a list that
  // gave no row leaves the shape as it was.
  if (section->GetRowCount() > 0) {
    if (replace) {
      // The outline stands in the stand-in's place, filled as it was: a
      // freeform's fill does not wait for its path to be closed.
      if (shape->m_Sections.GetSize() > 0 && shape->m_Sections[0]->Filled.GetDouble() != 0 && !IsGuarded(section->Filled))
        section->Filled.SetDouble(1.0);
      shape->DeleteAllSections();
      m_OutlineReplacesMaster = false;
    }
    // The shape takes the section over.
    shape->m_Sections.Add(section.release());
    if (CTextBlock* text = shape->m_TextBlock) {
      // The shape's text needs runs to be formatted later, even when no text has come yet.
      if (text->m_Character.GetSize() == 0) {
        auto* run = new CCharRun;
        run->Size.SetValue(10);
        text->m_Character.Add(run);
      }
      if (text->m_Paragraf.GetSize() == 0) text->m_Paragraf.Add(new CParaRun);
      text->ResetTransform();
    }
  }
  stream.Seek(after);
}


// Reads 16-bit text into the shape and returns its number of paragraphs, one more than its line
// breaks: "A" and "B" with a break between them give 2. The number is returned even when the text
// cannot be written, as ApplyStyleRuns needs it to read the right number of paragraph runs.
int CPowerPointImporter::ReadTextChars(CMapObject* object, std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  std::string bytes;
  ReadUnicodeText(stream, length / 2, bytes);
  std::replace(bytes.begin(), bytes.end(), '\r', '\n');
  const int paragraphs = 1 + static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
  if (CTextBlock* text = WritableText(object)) SetTextAndFirstRuns(text, bytes);
  return paragraphs;
}

// The same for 8-bit text. The length is held to what the stream has left before the buffer is
// made, and the string is cut to what was really read.
int CPowerPointImporter::ReadTextBytes(CMapObject* object, std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t available = m_FirstPass.m_StreamSize - std::min(m_FirstPass.m_StreamSize, stream.Tell());
  std::string bytes(std::min(length, available), '\0');
  bytes.resize(stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  // Exchanged one for one, so the character positions in the style runs still fit.
  for (char& c : bytes)
    if (c == 13 || c == 11) c = 10;
  const int paragraphs = 1 + static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
  if (CTextBlock* text = WritableText(object)) SetTextAndFirstRuns(text, bytes);
  return paragraphs;
}

// Reads the records of a shape's text box, which build on each other: the type record names the
// master style, the text record sets text, length and paragraph count, and the style record needs
// all of these. A record out of this order works with the starting values.
void CPowerPointImporter::ReadClientTextbox(std::uint32_t length, CMapObject* object, int* metaPosition) {
  if (metaPosition != nullptr) *metaPosition = -1;
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  // A group made from a library master takes its text in its last member.
  if (auto* group = dynamic_cast<CGroupObject*>(object); group != nullptr && group->GetMemberCount() > 0)
    object = group->GetMember(group->GetMemberCount() - 1);
  int textType = -1;
  int paragraphs = 1;
  int textLength = 0;
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == 3999) {
      std::uint32_t type = 0;
      stream.ReadUInt32(type);
      textType = static_cast<int>(type);
    } else if (header.type == 3998) {
      std::uint32_t index = 0;
      stream.ReadUInt32(index);
      // The text itself lies in the outline list read before; this record holds its index on the
      // slide.
      if (PptStreamGood(stream)) ApplyOutlineText(index, object);
    } else if (header.type == 4000) {
      paragraphs = ReadTextChars(object, header.length);
      // Counted in characters, two bytes each, as the positions of the style runs are.
      textLength = static_cast<int>(header.length / 2);
      // The master's style goes on directly after the text, so that the shape's own runs can
      // override it.
      ApplyMasterStyle(object, textType);
    } else if (header.type == 4008) {
      paragraphs = ReadTextBytes(object, header.length);
      textLength = static_cast<int>(header.length);
      ApplyMasterStyle(object, textType);
    } else if (header.type == 4001) {
      ApplyStyleRuns(object, header.length, paragraphs, textLength, textType);
    } else if ((header.type == 4056 || header.type == 4087 || header.type == 4088 || header.type == 4090) &&
               (m_ReadingMainMaster || m_ReadingMasters)) {
      // A slide number, date or footer field of a master's text (of a
      // second design's master too: its placeholders serve its slides, and
      // without the field's place its "*" would stay beside the text).
      std::uint32_t position = 0;
      stream.ReadUInt32(position);
      if (metaPosition != nullptr && PptStreamGood(stream))
        *metaPosition = static_cast<int>(std::min<std::uint32_t>(position, 0x7FFFFFFF));
    }
    return true;
  });
}

// Reads the paragraph runs and then the character runs of one text. A run holds just the fields
// its mask announces, so each one must be read in its place even when it is dropped; a field
// missed would shift the rest of the record. Positions are held to the text's length.
void CPowerPointImporter::ApplyStyleRuns(CMapObject* object, std::uint32_t length, int paragraphs, int textLength,
                                         int textType) {
  CBinaryStream& stream = *m_pDocumentStream;
  CShapeObject* shape = AsShape(object);
  CTextBlock* text = shape != nullptr ? shape->m_TextBlock : nullptr;
  if (text == nullptr) return;
  const std::uint32_t start = stream.Tell();
  const std::uint64_t end = std::uint64_t{start} + length;
  // Reads and drops one 16-bit field if at least one of the given bits is set; several bits can
  // share a field, as the four of 0x000F do.
  auto skip16 = [&stream](std::uint32_t mask, std::uint32_t bits) {
    std::uint16_t dropped = 0;
    if ((mask & bits) != 0) stream.ReadUInt16(dropped);
  };

  // Paragraph runs, one a record: only the alignment is taken.
  if (paragraphs > 0) text->DeleteParagraphRuns();
  int position = 0;
  // Each paragraph's outline level and first character.
  std::vector<std::pair<int, int>> levels;
  // The count limits the loop to the text's paragraphs, since the character runs follow directly
  // and would otherwise be read as paragraph runs.
  for (; paragraphs > 0 && position <= textLength && PptStreamGood(stream) && stream.Tell() < end; --paragraphs) {
    std::uint32_t count = 0;
    std::uint16_t level = 0;
    std::uint32_t mask = 0;
    stream.ReadUInt32(count).ReadUInt16(level).ReadUInt32(mask);
    // A level kept in the high byte.
    if (level > 4) level = static_cast<std::uint16_t>(std::min(level >> 8, 4));
    const int runStart = position;
    // The count is capped so that the sum stays within an int.
    position += static_cast<int>(std::min<std::uint32_t>(count, 0x7FFFFFF));
    levels.emplace_back(static_cast<int>(level), runStart);
    auto* run = new CParaRun;
    run->m_EndPosition = std::min(position, textLength);
    run->HAlign.SetValue(1);
    text->m_Paragraf.Add(run);
    // The master's style for this level goes on first; the run's own alignment, read below, then
    // replaces the master's.
    ApplyMasterStyleRange(object, textType, level, runStart, std::min(position, textLength));
    skip16(mask, 0x000F);
    skip16(mask, 0x0080);
    skip16(mask, 0x0010);
    skip16(mask, 0x0040);
    if ((mask & 0x0020) != 0) {
      std::uint32_t colour = 0;
      stream.ReadUInt32(colour);
    }
    if ((mask & 0x0800) != 0) {
      std::uint16_t alignment = 0;
      stream.ReadUInt16(alignment);
      if (!IsGuarded(run->HAlign)) run->HAlign.SetValue(static_cast<BYTE>(alignment & 0xFF));
    }
    // The other paragraph fields, dropped in their order; the three bits of 0xE0000 announce a
    // single field.
    for (std::uint32_t bits : {0x0400u, 0x0200u, 0x0100u, 0x1000u, 0x2000u, 0x4000u, 0x8000u, 0x10000u, 0xE0000u})
      skip16(mask, bits);
  }

  // A text always has a paragraph run.
  if (text->m_Paragraf.GetSize() == 0) {
    auto* run = new CParaRun;
    run->m_EndPosition = textLength;
    text->m_Paragraf.Add(run);
  }

  // Character runs: styles, size and colour.
  position = 0;
  while (PptStreamGood(stream) && stream.Tell() < end) {
    // Two 16-bit numbers stand before the mask; the second is read to keep the place and not used.
    std::uint16_t count = 0;
    std::uint16_t high = 0;
    std::uint32_t mask = 0;
    stream.ReadUInt16(count).ReadUInt16(high).ReadUInt32(mask);
    if (!PptStreamGood(stream)) break;
    const int runStart = position;
    position += count;
    const int runEnd = std::min(position, textLength);
    auto apply = [&](std::uint32_t formatMask, int value) {
      // A run beyond the text formats nothing, but its fields are still read.
      if (runStart >= runEnd) return;
      CTextFormatChange change;
      change.mask = formatMask;
      change.value = value;
      change.start = runStart;
      change.end = runEnd;
      text->SetCharFormat(change, 0, 0);
    };
    if ((mask & 0xFFFF) != 0) {
      std::uint16_t style = 0;
      stream.ReadUInt16(style);
      // Bits 1, 2 and 4 are taken from the style word, while 8 comes from the mask's bit 0x100. A
      // style of 3 without that bit sets 3; a run that brings none of these leaves the master's
      // styles alone.
      if ((style & 0x17) != 0 || (mask & 0x100) != 0)
        apply(TextMaskStyleBits, (style & 0x1) | (style & 0x2) | (style & 0x4) | ((mask & 0x100) != 0 ? 0x8 : 0));
    }
    if ((mask & 0x10000) != 0) {
      std::uint16_t font = 0;
      stream.ReadUInt16(font);
      // The number is the presentation's own and is translated by m_FontMap. Font 0, one outside
      // the map and one mapped to a negative number leave the face as it is.
      if (font != 0 && font < m_FontMap.size() && m_FontMap[font] >= 0 && PptStreamGood(stream))
        apply(CharFormatFace, m_FontMap[font]);
    }
    // The fields are not stored in the order of their mask bits: these three come before the size
    // at 0x20000 and the colour at 0x40000.
    skip16(mask, 0x200000);
    skip16(mask, 0x400000);
    skip16(mask, 0x800000);
    if ((mask & 0x20000) != 0) {
      std::uint16_t size = 0;
      stream.ReadUInt16(size);
      if (PptStreamGood(stream)) apply(CharFormatSize, size);
    }
    if ((mask & 0x40000) != 0) {
      std::uint32_t colour = 0;
      stream.ReadUInt32(colour);
      // A value with no colour in its low 24 bits and a high byte below 8 is taken as an index and
      // rewritten: 0x01000000 becomes 0x08000001 before it is resolved.
      if ((colour & 0xFFFFFF) == 0 && colour < 0x08000000) colour = 0x08000000 | (colour >> 24);
      if (PptStreamGood(stream)) apply(CharFormatColor, ResolveColor(colour, -1));
    }
    for (std::uint32_t bits : {0x80000u, 0x100000u, 0x1000000u, 0x2000000u, 0x4000000u, 0x8000000u, 0x10000000u,
                               0x20000000u, 0x40000000u, 0x80000000u})
      skip16(mask, bits);
  }

  // Outline levels show as tabs at the start of each line of a paragraph.
  // From the last paragraph back, so that the positions still to come stay
  // where they were.
  if (!IsGuarded(text->TheText)) {
    const CString current = text->GetText();
    // Holds the position of the line break before each line, with -1 standing in for the first
    // line, so that adding 1 gives a line's start.
    std::vector<int> lineStarts{-1};
    for (int k = 0; k < current.GetLength(); ++k)
      if (current[k] == '\n') lineStarts.push_back(k);
    int currentEnd = current.GetLength();
    // Example: in "A", a break and "B", with B at level 1, B's paragraph starts at 2. The break at
    // 1 gives line start 2, where one tab goes in; A at level 0 gets none. A paragraph of several
    // lines gets tabs at each of its line starts.
    for (auto paragraph = levels.rbegin(); paragraph != levels.rend(); ++paragraph) {
      const auto [level, paragraphStart] = *paragraph;
      while (!lineStarts.empty() && lineStarts.back() >= currentEnd) lineStarts.pop_back();
      while (!lineStarts.empty() && lineStarts.back() + 1 >= paragraphStart) {
        if (level > 0) {
          CTextRangeEdit edit;
          edit.text = CString('\t', level);
          edit.start = lineStarts.back() + 1;
          // An empty range makes the replacement an insertion.
          edit.end = edit.start;
          text->ReplaceRange(&edit, 0);
        }
        lineStarts.pop_back();
      }
      // The break before this paragraph; the paragraph in front of it has no line starting there.
      currentEnd = paragraphStart - 1;
    }
  }
  stream.Seek(static_cast<std::uint32_t>(std::min<std::uint64_t>(end, m_FirstPass.m_StreamSize)));
}

// Reads the slides' texts from the outline list into shapes that stand on no page and serve as
// carriers of text and runs. ApplyOutlineText copies from them when a slide's text box refers to
// one.
void CPowerPointImporter::ReadOutlineTexts(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  int counter = 0;
  int textType = -1;
  int textLength = 0;
  int paragraphs = 1;
  CMapObject* current = nullptr;
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    switch (header.type) {
      case PPT_SLIDE_PERSIST_ATOM:
        // Gives each slide a hundred numbers: the first slide's texts are 100, 101 and so on, and
        // the next slide starts at 200.
        counter = counter / 100 * 100 + 100;
        // A list of more slides than a number can tell ends here.
        return counter < 0x7FFFFF00;
      case 3999: {
        std::uint32_t type = 0;
        stream.ReadUInt32(type);
        textType = static_cast<int>(type);
        auto host = std::make_unique<CShapeObject>();
        CTextBlock* text = host->m_TextBlock;
        SetUnlessGuarded(text->TextAngle, 0.0);
        SetByte(text->VerticalAlign, 0);
        current = host.get();
        // The map takes the ownership; current goes on naming the same shape for the text and
        // style records that follow.
        m_OutlineTexts[counter++] = std::move(host);
        // Reset for the new text, or style runs without a text would be measured by the previous
        // one.
        textLength = 0;
        paragraphs = 1;
        break;
      }
      case 4000:
        // A text without a type record before it has no carrier and is dropped.
        if (current == nullptr) break;
        paragraphs = ReadTextChars(current, header.length);
        textLength = static_cast<int>(header.length / 2);
        ApplyMasterStyle(current, textType);
        break;
      case 4008:
        if (current == nullptr) break;
        paragraphs = ReadTextBytes(current, header.length);
        textLength = static_cast<int>(header.length);
        ApplyMasterStyle(current, textType);
        break;
      case 4001:
        if (current != nullptr) ApplyStyleRuns(current, header.length, paragraphs, textLength, textType);
        break;
      default:
        break;
    }
    return true;
  });
}

// Copies an outline text with its runs into a slide's shape. The index counts within the slide, so
// 1 on the slide read while m_SlidesRead is 2 means number 201. An unknown number or a shape
// without a text block changes nothing.
void CPowerPointImporter::ApplyOutlineText(std::uint32_t index, CMapObject* object) {
  // Worked out in 64 bits, since the index comes from the file and could overflow an int.
  const std::int64_t number = std::int64_t{index} + std::int64_t{100} * m_SlidesRead;
  const auto found = number <= 0x7FFFFFFF ? m_OutlineTexts.find(static_cast<int>(number)) : m_OutlineTexts.end();
  CShapeObject* shape = AsShape(object);
  if (found == m_OutlineTexts.end() || shape == nullptr || shape->m_TextBlock == nullptr) return;
  const CTextBlock& source = *AsShape(found->second.get())->m_TextBlock;
  CTextBlock& text = *shape->m_TextBlock;
  if (!IsGuarded(text.TheText)) text.TheText.SetText(source.GetText());
  // The old runs go first and fresh copies take their place, so the carrier keeps its own and can
  // serve again.
  text.DeleteCharRuns();
  for (int k = 0; k < source.m_Character.GetSize(); ++k) text.m_Character.Add(new CCharRun(*source.m_Character[k]));
  text.DeleteParagraphRuns();
  for (int k = 0; k < source.m_Paragraf.GetSize(); ++k) text.m_Paragraf.Add(new CParaRun(*source.m_Paragraf[k]));
  const CShapeCellBlock& c = *object->GetTransformCells();
  SetUnlessGuarded(text.TextAngle, source.TextAngle.GetValue());
  // The text box is fitted to the frame the shape has at this moment, with its pin in the middle.
  SetUnlessGuarded(text.TextWidth, c.Width.GetValue());
  SetUnlessGuarded(text.TextHeight, c.Height.GetValue());
  SetUnlessGuarded(text.TextOriginX, c.Width.GetValue() / 2);
  SetUnlessGuarded(text.TextPinX, c.Width.GetValue() / 2);
  SetUnlessGuarded(text.TextOriginY, c.Height.GetValue() / 2);
  SetUnlessGuarded(text.TextPinY, c.Height.GetValue() / 2);
  text.ResetTransform();
}

// Applies level 0 of the style to the whole text; the end is one too far on purpose or not, and is
// cut back to the text's length by the range method.
void CPowerPointImporter::ApplyMasterStyle(CMapObject* object, int textType) {
  CShapeObject* shape = AsShape(object);
  if (shape == nullptr || shape->m_TextBlock == nullptr) return;
  ApplyMasterStyleRange(object, textType, 0, 0, shape->m_TextBlock->GetText().GetLength() + 1);
}

// Applies the master's size, colour, styles, face and alignment to a range of the text. Nothing
// happens without a text block, without master styles, when either style is missing for the type
// and level, or when the range is empty after its end is held to the text.
void CPowerPointImporter::ApplyMasterStyleRange(CMapObject* object, int textType, int level, int start, int end) {
  CShapeObject* shape = AsShape(object);
  CTextBlock* text = shape != nullptr ? shape->m_TextBlock : nullptr;
  if (text == nullptr || m_pMasterStyles == nullptr) return;
  const CPptCharacterStyle* character = m_pMasterStyles->Character(textType, level);
  const CPptParagraphStyle* paragraph = m_pMasterStyles->Paragraph(textType, level);
  if (character == nullptr || paragraph == nullptr) return;
  end = std::min(end, text->GetText().GetLength());
  if (start < 0 || start >= end) return;
  // A step that fails leaves the others to be tried.
  auto charFormat = [&](std::uint32_t mask, int value) {
    try {
      CTextFormatChange change;
      change.mask = mask;
      change.value = value;
      change.start = start;
      change.end = end;
      text->SetCharFormat(change, 0, 0);
    } catch (...) {
    }
  };
  charFormat(CharFormatSize, character->size);
  // The colour is resolved before charFormat is entered, outside the try inside it, so it needs
  // one of its own to let the later steps go on.
  try {
    charFormat(CharFormatColor, ResolveColor(character->colour, -1));
  } catch (...) {
  }
  charFormat(CharFormatAllStyles, character->style);
  if (character->font < m_FontMap.size() && m_FontMap[character->font] >= 0)
    charFormat(CharFormatFace, m_FontMap[character->font]);
  try {
    CParaFormatChange change;
    change.value = paragraph->alignment;
    change.start = start;
    change.end = end;
    text->SetParagraphFormat(TextPropHAlign, change, 0, 0);
  } catch (...) {
  }
}

// Reads one string record into text. With stepBack the caller has read the record's 8-byte header
// already and the stream returns to it. On success the stream ends behind the record; otherwise
// text is unchanged and the stream is back at the header.
bool CPowerPointImporter::ReadStringAtom(CBinaryStream& stream, CString& text, bool stepBack) {
  if (stepBack) stream.SeekRel(-8);
  const std::uint32_t start = stream.Tell();
  CPptRecordHeader header;
  ReadRecordHeader(stream, header);
  const std::uint32_t available = m_FirstPass.m_StreamSize - std::min(m_FirstPass.m_StreamSize, stream.Tell());
  // The length is checked against the bytes left before a buffer of that size is made.
  if (!PptStreamGood(stream) || (header.type != 4000 && header.type != 4008 && header.type != 4026) ||
      header.length > available) {
    stream.Seek(start);
    return false;
  }
  // Type 4008 holds 8-bit characters, taken as they are; the other two hold 16-bit ones, which are
  // converted.
  if (header.type == 4008) {
    std::string bytes(header.length, '\0');
    bytes.resize(stream.Read(bytes.data(), header.length));
    text = CString(bytes.data(), static_cast<int>(bytes.size()));
  } else {
    std::string bytes;
    ReadUnicodeText(stream, header.length / 2, bytes);
    text = CString(bytes.data(), static_cast<int>(bytes.size()));
  }
  stream.Seek(static_cast<std::uint32_t>(header.End()));
  return true;
}

// Reads count 16-bit characters and converts them to the system's code page. Since a character can
// take more than one byte there, the result can be longer than count.
void CPowerPointImporter::ReadUnicodeText(CBinaryStream& stream, std::uint32_t count, std::string& out) {
  // No more characters than the stream still holds, whatever the count.
  const std::uint32_t available = (m_FirstPass.m_StreamSize - std::min(m_FirstPass.m_StreamSize, stream.Tell())) / 2;
  std::u16string wide(std::min(count, available), u'\0');
  for (char16_t& c : wide) {
    std::uint16_t unit = 0;
    stream.ReadUInt16(unit);
    c = static_cast<char16_t>(unit);
  }
  // A text the stream could not give whole is none.
  out = PptStreamGood(stream) ? Utf16ToCodePage(wide, GetACP()) : std::string();
}

// Puts a slide's speaker notes on a page as a text box. The notes are found by id in the third
// slide list, and the persist directory gives their place in the stream. A missing entry, page,
// record or string ends the work without an object.
void CPowerPointImporter::ReadNotes(const CPptSlideEntry& slide, CMapPage* page, std::uint32_t notesId) {
  CBinaryStream& stream = *m_pDocumentStream;
  const CPptSlideList& notes = m_FirstPass.m_Lists[2];
  const std::uint16_t index = FindSlideEntryById(notes, notesId);
  if (index == 0xFFFF || page == nullptr) return;
  const CPptSlideEntry& entry = *notes[index];
  if (entry.persistRef >= m_FirstPass.m_PersistDirectory.size()) return;
  const std::uint32_t start = stream.Tell();
  stream.Seek(m_FirstPass.m_PersistDirectory[entry.persistRef]);
  CPptRecordHeader container;
  ReadRecordHeader(stream, container);
  if (!PptStreamGood(stream) || container.type != PPT_NOTES) {
    stream.Seek(start);
    return;
  }
  const std::uint64_t end = std::min<std::uint64_t>(container.End(), m_FirstPass.m_StreamSize);
  // Depth first: a container's children follow its header.
  CString found;
  bool read = false;
  // Goes into containers and steps over other records until the first string. Each step moves
  // forward by at least a header, so the loop ends.
  std::uint64_t position = stream.Tell();
  while (!read && position + 8 <= end) {
    stream.Seek(static_cast<std::uint32_t>(position));
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    if (!PptStreamGood(stream) || header.End() > end) break;
    if (header.IsContainer()) {
      position = header.BodyStart();
    } else if (header.type == 4000 || header.type == 4008 || header.type == 4026) {
      read = ReadStringAtom(stream, found, true);
      if (!read) break;
    } else {
      position = header.End();
    }
  }
  if (!read) {
    stream.Seek(start);
    return;
  }
  if (found.IsEmpty()) return;
  // The text box for the notes comes from the library, so it must be loaded: type 202 takes item
  // 139.
  CMapObject* master = GetPptShapeMaster(202);
  auto* root = dynamic_cast<CGroupObject*>(page->GetRootGroup());
  if (master == nullptr || root == nullptr) return;

  BYTE charset = 0;
  GetLocaleCharset(LOCALE_USER_DEFAULT, charset);
  std::string bytes(found.c_str(), static_cast<std::size_t>(found.GetLength()));
  std::replace(bytes.begin(), bytes.end(), '\r', '\n');
  const CString text = LoadText(IDS_SPEAKERS_NOTES) + CString(bytes.data(), static_cast<int>(bytes.size()));

  CMapObject* copy = master->Clone();
  // PlaceInGroup takes the new id from m_pPageBeingRead, so the notes' page stands there for the
  // call and the former page is put back at once.
  CMapPage* previous = m_pPageBeingRead;
  m_pPageBeingRead = page;
  PlaceInGroup(copy, root, -1);
  m_pPageBeingRead = previous;
  auto* box = AsShape(copy);
  if (box == nullptr || box->m_TextBlock == nullptr) return;
  CTextBlock& block = *box->m_TextBlock;
  block.SetText(text, &charset, nullptr);
  // The palette entry nearest to black, since the runs hold palette indexes and not colours.
  const BYTE black = static_cast<BYTE>(m_pDocument->m_Drawing.GetNearestColorIndex(0));
  for (int k = 0; k < block.m_Character.GetSize(); ++k) block.m_Character[k]->Color.SetValue(black);
  for (int k = 0; k < block.m_Paragraf.GetSize(); ++k) block.m_Paragraf[k]->HAlign.SetValue(0);
  // The copy's fonts still refer to the library's table until they are merged into the document.
  if (const CFontMap* fonts = GetPptShapeLibrary()) {
    CMapObjectArray merged;
    merged.Add(copy);
    m_pDocument->MergeFonts(merged, fonts);
  }
  // The box takes its text's size, its top-left corner at the page's origin.
  CDoublePoint size;
  // Measured after text, runs and fonts are in place, as the size depends on them. A layout of 300
  // by 80 gives an origin of (150, 40), so the corner lies at (0, 0).
  block.GetLayoutSize(&size, 0);
  CShapeCellBlock& c = *copy->GetTransformCells();
  SetUnlessGuarded(c.Width, size.x);
  SetUnlessGuarded(c.Height, size.y);
  SetUnlessGuarded(c.OriginX, size.x / 2);
  SetUnlessGuarded(c.OriginY, size.y / 2);
  SetUnlessGuarded(c.LocPinX, size.x / 2);
  SetUnlessGuarded(c.LocPinY, size.y / 2);
}
