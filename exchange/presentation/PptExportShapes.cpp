// The presentation export's slide shapes: every object of a page placed
// where it stands, as a freeform with its outline, a text box, a group of
// both, a group of its members or a picture frame.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CellStates.h"
#include "core/GeometryHelpers.h"
#include "core/NumericHelpers.h"
#include "document/CPlexarDoc.h"
#include "exchange/officedrawing/CShapePropertyTable.h"
#include "exchange/presentation/CPowerPointExporter.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"

namespace {

constexpr double kPptPi = 3.1415926535;
constexpr double kPptTwoPi = 6.283185307;

// A NaN or infinite angle counts as no turn, which keeps the integer casts further on defined. A
// negative result from NormalizeAngle gets one full turn added, so -1.5708 becomes 4.7124 and can
// be tested by InSwapRange.
double PptZeroToTwoPi(double angle) {
  if (!std::isfinite(angle)) return 0;
  double a = NormalizeAngle(angle);
  if (a < 0) a += kPptTwoPi;
  return a;
}

// The open ranges run from 45 to 135 and from 225 to 315 degrees, in radians. The bounds are cut
// short, which settles the edges: 45 degrees (0.785398163) falls inside and 135 degrees (2.356194)
// outside. Negative angles match neither range, so callers test before they change a sign.
bool InSwapRange(double a) { return (a > 0.78539816 && a < 2.35619) || (a > 3.92699 && a < 5.497787); }

// Radians become whole hundredths of a degree, truncated toward zero: 1.570796327 gives 9000. The
// clamp keeps the cast inside the 32-bit range, and a non-finite result gives 0.
int HundredthsOfDegree(double a) {
  const double h = a * 180.0 / kPptPi * 100.0;
  if (!std::isfinite(h)) return 0;
  return static_cast<int>(std::clamp(h, -2147483647.0, 2147483647.0));
}

// Beyond the 32-bit range (or not a number) a coordinate is held at its
// edge rather than wrapped.
std::int32_t PptTrunc(double v) {
  // NaN has to be caught first: std::clamp would hand it back unchanged, and casting it to an
  // integer is undefined.
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
}

// Edges stay in doubles while a box is offset, scaled and turned; ToRect truncates them once at
// the end, so that rounding does not add up.
struct CPptBox {
  double l, t, r, b;
};

// With x to the right and y up, a positive angle turns counterclockwise: (1,0) about the origin by
// a quarter gives (0,1). An angle of exactly 0 returns the point untouched, free of rounding
// noise.
CDoublePoint TurnAbout(CDoublePoint p, CDoublePoint centre, double angle) {
  if (angle == 0) return p;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double dx = p.x - centre.x;
  const double dy = p.y - centre.y;
  return CDoublePoint(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
}

// A box turned a quarter about its centre: width and height exchanged.
CPptBox QuarterTurn(const CPptBox& box) {
  // The centre stays where it is: 0,0,100,40 has its centre at 50,20 and becomes 30,-30,70,70.
  const double cx = (box.l + box.r) / 2;
  const double cy = (box.t + box.b) / 2;
  const double w = box.r - box.l;
  const double h = box.b - box.t;
  return {cx - h / 2, cy - w / 2, cx + h / 2, cy + w / 2};
}

// Each edge is truncated toward zero on its own, so -0.5 and 0.5 both land on 0 and a very thin
// box can come out with no height or width. FixZeroHeight deals with the height.
CRectangle ToRect(const CPptBox& box) {
  CRectangle rect(PptTrunc(box.l), PptTrunc(box.t), PptTrunc(box.r), PptTrunc(box.b));
  rect.Normalize();
  return rect;
}

// A horizontal line has no height; it gets one unit downwards while its top stays in place.
void FixZeroHeight(CRectangle& rect) {
  if (rect.Bottom() == rect.Top()) rect = CRectangle(rect.Left(), rect.Top(), rect.Right(), rect.Top() + 1);
}

// A local point where the shape stands: on the page at the top level, in
// the owning group's frame inside a group, whose own rectangle gives the
// offset.
CDoublePoint PlaceOut(const CMapObject& object, CDoublePoint local, bool inGroup) {
  CDoublePoint out;
  if (inGroup)
    object.LocalToOuter(&out, nullptr, local.x, local.y);
  else
    object.LocalToWorld(&out, local);
  return out;
}

// Objects of type 2 and 5 share the CShapeObject class, which is what makes the cast valid. Null
// or another type gives null, and callers then write nothing.
CShapeObject* PptShapeOf(CMapObject* object) {
  return object != nullptr && (object->GetType() == 2 || object->GetType() == 5) ? static_cast<CShapeObject*>(object)
                                                                                 : nullptr;
}

// The shape must not be null. A text counts only if it has characters and the shape's show setting
// is not 0.
bool HasShownText(CShapeObject* shape) {
  return shape->m_TextBlock != nullptr && !shape->m_TextBlock->GetText().IsEmpty() && shape->GetShowText() != 0;
}

// A link of kind -1 is treated like no link at all, so the link inherited from the group can take
// its place.
const CHyperlink* LiveLink(CMapObject* object) {
  const CHyperlink* link = object != nullptr ? object->GetHyperlink() : nullptr;
  return link != nullptr && link->m_Kind != -1 ? link : nullptr;
}

}  // namespace

// Returns the angle to store, in radians from 0 to two pi. Angles that round to 45, 135, 225 or
// 315 degrees are moved on by one degree, clear of the bounds where InSwapRange changes its
// answer; a guarded angle cell keeps its value. The result can therefore differ from the cell, and
// placement works with the cell's own angle instead.
double CPowerPointExporter::ExportAngle(const CMapObject& object) {
  const double theta = PptZeroToTwoPi(object.m_Cells.Angle.GetValue());
  if (theta == 0) return theta;
  long long h = static_cast<long long>(theta * 180.0 / kPptPi * 100.0) % 36000;
  if (h < 0) h += 36000;
  // Divides hundredths by about 100 with rounding, in integers: 4500 * 655 + 32768 is 2980268, and
  // shifted down by 16 bits that is 45, which the next test turns into 46 degrees.
  const long long degrees = (h * 655 + 0x8000) >> 16;
  if ((degrees == 45 || degrees == 135 || degrees == 225 || degrees == 315) &&
      !cell_states::IsGuarded(object.m_Cells.Angle))
    return static_cast<double>(degrees + 1) * kPptPi / 180.0;
  return theta;
}

// Tells whether the shape can be written as one text box record instead of a freeform. It needs
// one section of five rows: a start that is not a line, then four lines that lead back to the
// start, with sides parallel to the axes and a text, if there is one, that keeps its default
// placement.
bool CPowerPointExporter::IsPlainRectangle(CMapObject* object) {
  CShapeObject* shape = PptShapeOf(object);
  if (shape == nullptr || shape->GetGeometrySectionCount() != 1) return false;
  const CGeometrySection* section = shape->GetSection(0);
  if (section == nullptr || section->GetRowCount() != 5) return false;
  CDoublePoint p[5];
  for (int i = 0; i < 5; ++i) {
    const CGeometryRow* row = section->GetRow(i);
    if (row == nullptr) return false;
    if (i > 0 && row->GetRowType() != RowLineTo) return false;
    p[i] = CDoublePoint(row->X.GetValue(), row->Y.GetValue());
  }
  if (section->GetRow(0)->GetRowType() == RowLineTo) return false;
  auto same = [](double a, double b) { return CompareWithTolerance(a, b, 0.0001) == 0; };
  auto squared = [](CDoublePoint a, CDoublePoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };
  if (!same(p[4].x, p[0].x) || !same(p[4].y, p[0].y)) return false;
  // Opposite sides are compared by squared length, which saves the roots. This alone still admits
  // a parallelogram.
  if (!same(squared(p[0], p[1]), squared(p[2], p[3])) || !same(squared(p[1], p[2]), squared(p[3], p[0]))) return false;
  // Equal diagonals leave only rectangles. Corners 0,0 4,0 5,2 1,2 pass the side test, but their
  // squared diagonals are 29 and 13, so they are refused.
  if (!same(squared(p[0], p[2]), squared(p[1], p[3]))) return false;
  const CTextBlock* text = shape->m_TextBlock;
  if (text != nullptr && !text->GetText().IsEmpty() && !text->HasDefaultTransform()) return false;
  // One of the first two sides must be exactly vertical; a rectangle whose points are themselves
  // slanted stays a freeform.
  return p[0].x == p[1].x || p[1].x == p[2].x;
}

// True for the first member of a group when the remaining members are shapes of type 2 that show
// neither geometry nor text; a group with a single member passes too. Whether the lead itself
// shows anything is not tested here: WriteShape has settled that before it asks.
bool CPowerPointExporter::IsTextOnlyGroupLead(CMapObject* object, CMapObject* owner) {
  if (owner == nullptr || owner->GetMemberCount() == 0 || owner->GetMember(0) != object) return false;
  if (object->GetType() != 2) return false;
  for (int i = 1; i < owner->GetMemberCount(); ++i) {
    CMapObject* member = owner->GetMember(i);
    if (member == nullptr) continue;
    if (member->GetType() != 2) return false;
    auto* shape = static_cast<CShapeObject*>(member);
    if (shape->HasVisibleSection() || HasShownText(shape)) return false;
  }
  return true;
}

// Starts the walk over the page. The default ParentState has no owner, and that is how the writers
// below recognise the top level.
void CPowerPointExporter::WriteShapes(CShapeIdList& ids, int kind, CMapPage* page) {
  if (kind == 2 || page == nullptr || page->GetRootGroup() == nullptr) return;
  CMapObject* root = page->GetRootGroup();
  for (int i = 0; i < root->GetMemberCount(); ++i) WriteObject(ids, root->GetMember(i), ParentState(), false);
}

// Picks the writer by object type and is called again by WriteGroup for each member. A hidden
// group takes its members with it, because they are reached only through the group.
void CPowerPointExporter::WriteObject(CShapeIdList& ids, CMapObject* object, const ParentState& parent, bool inGroup) {
  if (object == nullptr || object->IsHidden(1)) return;
  const double angle = ExportAngle(*object);
  switch (object->GetType()) {
    case 5:
      // A connector inside a group is not written.
      if (inGroup) return;
      [[fallthrough]];
    case 2:
      WriteShape(ids, object, parent, angle);
      break;
    case 1:
      WriteGroup(ids, object, parent, angle);
      break;
    case 3:
    case 7:
      WritePictureShape(ids, object, parent);
      break;
    case 6: {
      CMapObject* picture = static_cast<COleObject*>(object)->MakePictureCopy();
      if (picture == nullptr) break;
      // The picture copy is written in place of the embedded object, so the object's own link
      // travels in the parent state, where MakeInteractiveInfo finds it if the copy has no live
      // link.
      ParentState own = parent;
      if (const CHyperlink* link = LiveLink(object)) own.link = link;
      WritePictureShape(ids, picture, own);
      break;
    }
    default:
      break;
  }
}

// The object's own link wins over one inherited from a group. The result is null when there is no
// link or when nothing was written for it, as with a link to a page that is not exported. Each
// call may register a new hyperlink entry, so a writer calls this once and reuses the stream.
std::unique_ptr<CMemoryStream> CPowerPointExporter::MakeInteractiveInfo(CMapObject* object, const ParentState& parent) {
  const CHyperlink* link = LiveLink(object);
  if (link == nullptr) link = parent.link;
  if (link == nullptr) return nullptr;
  auto stream = std::make_unique<CMemoryStream>(512, 512);
  WriteInteractiveInfo(*stream, link);
  if (stream->Seek(STREAM_SEEK_END_POS) == 0) return nullptr;
  return stream;
}

// Null or empty data writes no record, which lets callers pass the result of MakeInteractiveInfo
// unchecked. The flush comes before the size and the block are read, so that both cover what was
// written.
void CPowerPointExporter::WriteClientData(CMemoryStream* info) {
  if (info == nullptr) return;
  info->Flush();
  const std::uint32_t size = info->GetEndOfData();
  if (size == 0) return;
  m_pWriter->WriteAtomHeader(size, ODRAW_CLIENT_DATA, 0xF, 0);
  m_Document.Write(info->GetBlock(), size);
}

// Chooses the form of a shape. One that shows nothing is dropped unless it leads a group of empty
// shapes; a plain rectangle, or text without visible geometry, goes to WriteTextShape; the rest
// become a freeform, wrapped with a separate text box in a group when there is text.
void CPowerPointExporter::WriteShape(CShapeIdList& ids, CMapObject* object, const ParentState& parent, double angle) {
  CShapeObject* shape = PptShapeOf(object);
  if (shape == nullptr) return;
  COfficeDrawingWriter& w = *m_pWriter;
  const bool inGroup = parent.owner != nullptr;
  const bool visible = shape->HasVisibleSection() != 0;
  const bool shown = HasShownText(shape);
  bool withoutGeometry = false;
  if (!visible && !shown) {
    if (!IsTextOnlyGroupLead(object, parent.owner)) return;
    withoutGeometry = true;
  }
  if (!withoutGeometry && (IsPlainRectangle(object) || (shown && !visible))) {
    WriteTextShape(ids, object, parent, angle);
    return;
  }

  const double width = object->m_Cells.Width.GetValue();
  const double height = object->m_Cells.Height.GetValue();
  // The cell's exact angle is needed to cancel the rotation that placing applies. The angle passed
  // in may be a degree off and would leave the box slightly turned.
  const double cellAngle = PptZeroToTwoPi(object->m_Cells.Angle.GetValue());
  const bool flipX = object->m_Cells.FlipX.IsTrue();
  const bool flipY = object->m_Cells.FlipY.IsTrue();
  // The path's box in local units; the frame unless the path reaches left
  // of or above it.
  double minX = std::numeric_limits<double>::max(), minY = minX;
  // lowest() is the most negative double; min() would be the smallest positive one and would beat
  // negative coordinates. If no point is seen, the minimum stays above the maximum, which is
  // tested below.
  double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
  if (!withoutGeometry) {
    for (int s = 0; s < shape->GetGeometrySectionCount(); ++s) {
      CGeometrySection* section = shape->GetSection(s);
      if (section == nullptr || !section->Visible.GetValue()) continue;
      for (int r = 0; r < section->GetRowCount(); ++r) {
        const CGeometryRow* row = section->GetRow(r);
        if (row == nullptr) continue;
        for (int p = 0; p < row->GetPoints().GetSize(); ++p) {
          CDoublePoint local;
          object->WorldToLocal(&local, row->GetPoints()[p]);
          // Whole units, rounded: a vertex mapped out and back lands a
          // hair off its integer.
          minX = std::min(minX, std::round(local.x));
          minY = std::min(minY, std::round(local.y));
          maxX = std::max(maxX, std::round(local.x));
          maxY = std::max(maxY, std::round(local.y));
        }
      }
    }
  }
  // The path's own box is used only if it starts at or before 0 in both directions. A path from
  // -20 to 100 across and from 5 to 50 down fails on minY, so the frame is used and no vertex
  // offset arises.
  if (minX > maxX || minX > 0 || minY > 0) {
    minX = 0;
    minY = 0;
    maxX = width;
    maxY = height;
  }
  // Turned against the object's rotation, then placed: the unturned box
  // where the object stands.
  const CDoublePoint centre(std::trunc((minX + maxX) / 2), std::trunc((minY + maxY) / 2));
  // A single flip mirrors the sense of rotation, so the counter-turn changes its sign; two flips
  // amount to a half turn and leave it as it is.
  const double turn = flipX != flipY ? cellAngle : -cellAngle;
  const CDoublePoint a = PlaceOut(*object, TurnAbout(CDoublePoint(minX, minY), centre, turn), inGroup);
  const CDoublePoint b = PlaceOut(*object, TurnAbout(CDoublePoint(maxX, maxY), centre, turn), inGroup);
  // The parent's offsets are already in the file's units, so only the placed coordinates are
  // scaled. The minimum and maximum are needed because a flip can exchange the two corners.
  const CPptBox box{parent.offsetX + std::min(a.x, b.x) * kShapeMasterScale,
                    parent.offsetY + std::min(a.y, b.y) * kShapeMasterScale,
                    parent.offsetX + std::max(a.x, b.x) * kShapeMasterScale,
                    parent.offsetY + std::max(a.y, b.y) * kShapeMasterScale};
  // For angles in the swap range the drawing format stores the box with width and height exchanged
  // about the same centre. A box of 100 by 40 turned by 90 degrees is stored as 40 by 100.
  CRectangle anchor = ToRect(InSwapRange(angle) ? QuarterTurn(box) : box);
  // How far the path reaches left of the frame's origin, in scaled units: a minX of -20 gives 20
  // times the scale. The property table gets it to shift the vertices.
  const int offsetX = minX < 0 ? PptTrunc(-minX * kShapeMasterScale) : 0;
  const int offsetY = minY < 0 ? PptTrunc(-minY * kShapeMasterScale) : 0;
  FixZeroHeight(anchor);
  // Only 2D shapes are widened; a vertical line keeps its zero width.
  if (anchor.Right() == anchor.Left() && object->Is2D())
    anchor = CRectangle(anchor.Left(), anchor.Top(), anchor.Left() + 1, anchor.Bottom());

  // Made once and used for the group, the figure and the text box, so that the link is registered
  // a single time and a click on each part has the same effect.
  std::unique_ptr<CMemoryStream> info = MakeInteractiveInfo(object, parent);
  CTextBlock* text = shape->m_TextBlock;
  const bool grouped = text != nullptr && !text->GetText().IsEmpty();
  if (grouped) {
    CRectangle own = ToRect(box);
    FixZeroHeight(own);
    w.BeginGroup(&anchor, HundredthsOfDegree(angle), info.get(), &own, false, false);
  }
  const COLORREF* palette = m_Doc.GetDrawing()->GetPalette();
  {
    w.BeginContainer(ODRAW_SP_CONTAINER, 0);
    std::uint32_t flags = 0x0A00;
    if (flipX) flags |= SHAPE_FLIP_H;
    if (flipY) flags |= SHAPE_FLIP_V;
    const std::uint32_t id = w.WriteShapeAtom(0, flags, w.NewShapeId());
    ids.Add(static_cast<std::uint8_t>(w.GetTotalShapes()), id);
    CShapePropertyTable table(m_pWriter.get(), &m_Pictures, &anchor);
    // Inside the wrapping group the group carries the rotation, and the figure gets 0; otherwise
    // it would be turned twice.
    double figureAngle = grouped ? 0.0 : angle;
    if (flipX != flipY && figureAngle != 0) figureAngle = -figureAngle;
    table.SetRotation(HundredthsOfDegree(figureAngle));
    if (!withoutGeometry) {
      table.SetVertexOffsets(offsetX, offsetY);
      table.SetShapeAngle(grouped ? 0.0 : angle);
      table.AddGeometry(object, anchor, 0, 0);
    }
    // A lead without geometry only holds the group's extent: the map draws
    // nothing of it, so neither does the file.
    table.AddLineAndFill(object, palette, 256, nullptr, withoutGeometry);
    table.Write(m_Document, 3);
    w.WriteChildAnchor(anchor);
    WriteClientData(info.get());
    w.EndContainer();
  }
  // Without text no group was opened above, so there is none to close.
  if (!grouped) return;

  const double alpha = PptZeroToTwoPi(text->TextAngle.GetValue());
  const double textWidth = text->TextWidth.GetValue();
  const double textHeight = text->TextHeight.GetValue();
  const CDoublePoint textCentre(textWidth / 2, textHeight / 2);
  // The same method as for the figure: the corners are turned back by the text's own angle, so
  // that mapping them through the text block yields the unturned text box.
  CDoublePoint corners[2] = {TurnAbout(CDoublePoint(0, 0), textCentre, -alpha),
                             TurnAbout(CDoublePoint(textWidth, textHeight), textCentre, -alpha)};
  for (CDoublePoint& corner : corners) {
    // The text block maps onto the page; the shape takes it back into its
    // own units.
    CDoublePoint page;
    text->TextToLocal(&page, corner.x, corner.y);
    object->WorldToLocal(&corner, page);
  }
  const double x = std::min(corners[0].x, corners[1].x);
  const double y = std::min(corners[0].y, corners[1].y);
  CPptBox textBox{anchor.Left() + x * kShapeMasterScale, anchor.Top() + y * kShapeMasterScale, 0, 0};
  // The size comes from the text block, not from the mapped corners, which supply only the upper
  // left position.
  textBox.r = textBox.l + textWidth * kShapeMasterScale;
  textBox.b = textBox.t + textHeight * kShapeMasterScale;
  CRectangle textRect = ToRect(InSwapRange(alpha) ? QuarterTurn(textBox) : textBox);
  const bool emptyAnchor = anchor.IsEmpty();
  // The text box is mirrored about the middle of the figure. In a figure from 0 to 100, a text
  // from 10 to 30 moves to 70 to 90. The 64-bit difference keeps a very wide anchor from
  // overflowing.
  if (flipX) {
    const std::int64_t mid = emptyAnchor ? anchor.Left() : anchor.Left() + (std::int64_t{anchor.Right()} - anchor.Left()) / 2;
    textRect = CRectangle(PptTrunc(2.0 * mid - textRect.Right()), textRect.Top(), PptTrunc(2.0 * mid - textRect.Left()),
                          textRect.Bottom());
  }
  if (flipY) {
    const std::int64_t mid = emptyAnchor ? anchor.Top() : anchor.Top() + (std::int64_t{anchor.Bottom()} - anchor.Top()) / 2;
    textRect = CRectangle(textRect.Left(), PptTrunc(2.0 * mid - textRect.Bottom()), textRect.Right(),
                          PptTrunc(2.0 * mid - textRect.Top()));
  }
  textRect.Normalize();
  CShapePropertyTable table(m_pWriter.get(), &m_Pictures, &textRect);
  table.AddProperty(0x1FF, 0x90000);
  table.AddProperty(0x1BF, 0x100000);
  table.AddProperty(0x81, 0);
  table.AddProperty(0x83, 0);
  table.SetRotation(HundredthsOfDegree(alpha));
  w.SetGroupRect(static_cast<int>(w.GetGroupLevel()), anchor);
  w.BeginContainer(ODRAW_SP_CONTAINER, 0);
  std::uint32_t flags = 0x0A00;
  // The shape's own flips are already worked into textRect, so only those collected from the outer
  // groups are set here.
  if (parent.flipV) flags |= SHAPE_FLIP_V;
  if (parent.flipH) flags |= SHAPE_FLIP_H;
  const std::uint32_t id = w.WriteShapeAtom(202, flags, w.NewShapeId());
  ids.Add(static_cast<std::uint8_t>(w.GetTotalShapes()), id);
  // Only the values 1 and 2 are written; for others the property is left out.
  const int vertical = text->VerticalAlign.GetValue();
  if (vertical == 1 || vertical == 2) table.AddProperty(0x87, static_cast<std::uint32_t>(vertical));
  table.AddProperty(0x80, NextTextId());
  table.Write(m_Document, 3);
  // Each side grows by a twentieth of the width, but by at least one unit: a width of 200 gains 10
  // on each side, a width of 10 gains 1.
  const std::int64_t widen = std::max<std::int64_t>(
      1, static_cast<std::int64_t>((std::int64_t{textRect.Right()} - textRect.Left()) * 0.1 / 2));
  w.WriteChildAnchor(CRectangle(PptTrunc(static_cast<double>(textRect.Left() - widen)), textRect.Top(),
                                PptTrunc(static_cast<double>(textRect.Right() + widen)), textRect.Bottom()));
  WriteClientData(info.get());
  WriteTextBox(*text);
  w.EndContainer();
  w.EndGroup();
}

// Writes fill, outline and text as one text box record, with no group around it. A shape without a
// text block writes nothing.
void CPowerPointExporter::WriteTextShape(CShapeIdList& ids, CMapObject* object, const ParentState& parent,
                                         double angle) {
  CShapeObject* shape = PptShapeOf(object);
  if (shape == nullptr || shape->m_TextBlock == nullptr) return;
  COfficeDrawingWriter& w = *m_pWriter;
  CTextBlock& text = *shape->m_TextBlock;
  const bool inGroup = parent.owner != nullptr;
  const double alpha = PptZeroToTwoPi(text.TextAngle.GetValue());
  double theta = angle;
  // A shape and its text both turned by a half cancel out: the text reads upright and the
  // rectangle covers the same area, so no rotation is stored.
  if (std::fabs(theta - kPptPi) < 0.001 && std::fabs(alpha - kPptPi) < 0.001) theta = 0;
  const double width = object->m_Cells.Width.GetValue();
  const double height = object->m_Cells.Height.GetValue();
  const bool flipX = object->m_Cells.FlipX.IsTrue();
  const bool flipY = object->m_Cells.FlipY.IsTrue();
  const bool onlyFlipX = flipX && !flipY;
  const double cellAngle = PptZeroToTwoPi(object->m_Cells.Angle.GetValue());
  const CDoublePoint centre(width / 2, height / 2);
  const double turn = onlyFlipX ? cellAngle : -cellAngle;
  const CDoublePoint a = PlaceOut(*object, TurnAbout(CDoublePoint(0, 0), centre, turn), inGroup);
  const CDoublePoint b = PlaceOut(*object, TurnAbout(CDoublePoint(width, height), centre, turn), inGroup);
  CPptBox box{parent.offsetX + std::min(a.x, b.x) * kShapeMasterScale,
              parent.offsetY + std::min(a.y, b.y) * kShapeMasterScale, 0, 0};
  // Only the upper left corner is taken from the placed points; the size comes from the cells, so
  // that rounding in the turn cannot change it.
  box.r = box.l + width * kShapeMasterScale;
  box.b = box.t + height * kShapeMasterScale;
  CRectangle anchor = ToRect(InSwapRange(theta) ? QuarterTurn(box) : box);
  std::unique_ptr<CMemoryStream> info = MakeInteractiveInfo(object, parent);

  w.BeginContainer(ODRAW_SP_CONTAINER, 0);
  const std::uint32_t id = w.WriteShapeAtom(202, 0x0A00 | (flipX ? static_cast<std::uint32_t>(SHAPE_FLIP_H) : 0u), w.NewShapeId());
  ids.Add(static_cast<std::uint8_t>(w.GetTotalShapes()), id);
  // The sign changes only after the anchor is built, because InSwapRange would not recognise -90
  // degrees.
  if (onlyFlipX && theta != 0) theta = -theta;
  CShapePropertyTable table(m_pWriter.get(), &m_Pictures, &anchor);
  table.SetRotation(HundredthsOfDegree(theta));
  table.AddProperty(0x1FF, 0x90000);
  table.AddProperty(0x81, 0);
  table.AddProperty(0x83, 0);
  // The last argument is true when the shape has no visible geometry, as for a group's empty lead,
  // so that only the text appears.
  table.AddLineAndFill(object, m_Doc.GetDrawing()->GetPalette(), 256, nullptr, shape->HasVisibleSection() == 0);
  // After the fill and line, which give every text its default anchoring.
  const int vertical = text.VerticalAlign.GetValue();
  if (vertical == 1 || vertical == 2) table.AddProperty(0x87, static_cast<std::uint32_t>(vertical));
  table.AddProperty(0x80, NextTextId());
  table.Write(m_Document, 3);
  w.WriteChildAnchor(anchor);
  WriteClientData(info.get());
  WriteTextBox(text);
  w.EndContainer();
}

// Opens a group record, writes the members relative to it and closes it again. A group without
// members leaves no record.
void CPowerPointExporter::WriteGroup(CShapeIdList& ids, CMapObject* group, const ParentState& parent, double angle) {
  if (group->GetMemberCount() == 0) return;
  COfficeDrawingWriter& w = *m_pWriter;
  const bool inGroup = parent.owner != nullptr;
  const bool flipX = group->m_Cells.FlipX.IsTrue();
  const bool flipY = group->m_Cells.FlipY.IsTrue();
  const double width = group->m_Cells.Width.GetValue();
  const double height = group->m_Cells.Height.GetValue();
  const double cellAngle = PptZeroToTwoPi(group->m_Cells.Angle.GetValue());
  const CDoublePoint centre(width / 2, height / 2);
  const double turn = flipX != flipY ? cellAngle : -cellAngle;
  const CDoublePoint a = PlaceOut(*group, TurnAbout(CDoublePoint(0, 0), centre, turn), inGroup);
  const CDoublePoint b = PlaceOut(*group, TurnAbout(CDoublePoint(width, height), centre, turn), inGroup);
  CPptBox box{parent.offsetX + std::min(a.x, b.x) * kShapeMasterScale,
              parent.offsetY + std::min(a.y, b.y) * kShapeMasterScale, 0, 0};
  box.r = box.l + width * kShapeMasterScale;
  box.b = box.t + height * kShapeMasterScale;
  const CRectangle own(PptTrunc(box.l), PptTrunc(box.t), PptTrunc(box.r), PptTrunc(box.b));
  const CPptBox anchorBox = InSwapRange(angle) ? QuarterTurn(box) : box;
  const CRectangle anchor(PptTrunc(anchorBox.l), PptTrunc(anchorBox.t), PptTrunc(anchorBox.r), PptTrunc(anchorBox.b));
  const double rotation = flipX != flipY ? -angle : angle;
  w.BeginGroup(&own, HundredthsOfDegree(rotation), nullptr, &anchor, flipX, flipY);
  // What the members inherit. The offsets are the group's truncated, unswapped corner, so members
  // line up with the rectangle stored in the file. They already contain the outer group's offset
  // and must not be added to it again.
  ParentState members;
  members.offsetX = own.Left();
  members.offsetY = own.Top();
  const CHyperlink* link = LiveLink(group);
  // The nearest link applies: the group's own one, or else the one it inherited.
  members.link = link != nullptr ? link : parent.link;
  members.groupAngle = angle;
  // Flips combine by exclusive or, so a flipped group inside a flipped group counts as not
  // flipped.
  members.flipV = flipY != parent.flipV;
  members.flipH = flipX != parent.flipH;
  members.owner = group;
  for (int i = 0; i < group->GetMemberCount(); ++i) WriteObject(ids, group->GetMember(i), members, true);
  w.EndGroup();
}

// Stores no rotation: the frame is the upright box around the four placed corners. A picture of
// 100 by 40 turned by 90 degrees therefore gets a frame of 40 by 100.
void CPowerPointExporter::WritePictureShape(CShapeIdList& ids, CMapObject* object, const ParentState& parent) {
  COfficeDrawingWriter& w = *m_pWriter;
  std::unique_ptr<CMemoryStream> info = MakeInteractiveInfo(object, parent);
  const bool inGroup = parent.owner != nullptr;
  const double width = object->m_Cells.Width.GetValue();
  const double height = object->m_Cells.Height.GetValue();
  double x1 = std::numeric_limits<double>::max(), y1 = x1;
  double x2 = std::numeric_limits<double>::lowest(), y2 = x2;
  // All four corners are needed, since after a turn the extremes may lie on the two that a plain
  // diagonal leaves out.
  for (const CDoublePoint corner : {CDoublePoint(0, 0), CDoublePoint(width, 0), CDoublePoint(0, height),
                                    CDoublePoint(width, height)}) {
    const CDoublePoint placed = PlaceOut(*object, corner, inGroup);
    x1 = std::min(x1, placed.x);
    y1 = std::min(y1, placed.y);
    x2 = std::max(x2, placed.x);
    y2 = std::max(y2, placed.y);
  }
  constexpr double kPictureScale = 576.0 / 254.0;
  // One drawing unit of margin is added on each side before scaling. With no offset, corners at 0
  // and 100 give -2 and 229, from -2.27 and 229.04 truncated.
  CRectangle anchor(PptTrunc(parent.offsetX + (x1 - 1) * kPictureScale), PptTrunc(parent.offsetY + (y1 - 1) * kPictureScale),
                    PptTrunc((x2 + 1) * kPictureScale + parent.offsetX), PptTrunc((y2 + 1) * kPictureScale + parent.offsetY));
  CShapePropertyTable table(m_pWriter.get(), &m_Pictures, &anchor);
  w.BeginContainer(ODRAW_SP_CONTAINER, 0);
  const std::uint32_t id = w.WriteShapeAtom(75, 0x0A00, w.NewShapeId());
  ids.Add(static_cast<std::uint8_t>(w.GetTotalShapes()), id);
  // A picture that could not be stored gets no picture property, rather
  // than one naming nothing.
  if (table.AddPicture(object)) table.AddProperty(0x7F, 0x800080);
  anchor.Normalize();
  table.Write(m_Document, 3);
  w.WriteClientAnchor(anchor);
  WriteClientData(info.get());
  w.EndContainer();
}
