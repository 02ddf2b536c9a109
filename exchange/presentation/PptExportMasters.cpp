// The presentation export's masters, slide and notes containers, their
// drawing frames and backgrounds, the text styles of the main master, the
// Environment and the document-information list.
#include <algorithm>
#include <string_view>

#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CFontTable.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "exchange/officedrawing/CShapePropertyTable.h"
#include "exchange/presentation/CPowerPointExporter.h"
#include "platform/base/CodePage.h"

namespace {

using namespace ppt_export;

// The lengths handed in are fixed sums, not measured. WriteEnvironment and WriteDocumentInfoList
// fill a gap opened beforehand, so their sizes have to be known before the first byte is written.
void PptMasterHeader(CBinaryStream& stream, std::uint16_t version, std::uint16_t instance, std::uint16_t type,
                     std::uint32_t length) {
  stream.WriteUInt16(static_cast<std::uint16_t>(instance << 4 | (version & 0xF)));
  stream.WriteUInt16(type);
  stream.WriteUInt32(length);
}

// Background, text and lines, shadows, title text, fills, accent, accent
// and hyperlink, accent and followed hyperlink; 0xRRGGBB.
constexpr std::uint32_t kColorSchemes[7][8] = {
    {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0x99CC00, 0xCC3333, 0xFFCCCC, 0xB2B2B2},
    {0xFF0000, 0xFFFFFF, 0x000000, 0x00FFFF, 0x0099FF, 0xFFFF00, 0x0000FF, 0x969696},
    {0xCCFFFF, 0x000000, 0x336666, 0x008080, 0x339933, 0x000080, 0xCC3300, 0x66CCFF},
    {0xFFFFFF, 0x000000, 0x333333, 0x000000, 0xDDDDDD, 0x808080, 0x4D4D4D, 0xEAEAEA},
    {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0x66CCFF, 0xFF0000, 0xCC00CC, 0xC0C0C0},
    {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0xC0C0C0, 0xFF6600, 0x0000FF, 0x009900},
    {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0xFF9933, 0xCCFF99, 0xCC00CC, 0xB2B2B2},
};


// Chooses the background and whether shapes are written. kNotesPage has no case of its own in
// WriteBackground and takes the default there.
enum DrawingKind { kMainMaster = 0, kSlideDrawing = 1, kNotesMaster = 2, kNotesPage = 3 };

}  // namespace

// Has to run before WriteMainMaster, which writes these styles out. Types 1, 5, 7 and 8 are
// bulleted body text with sizes falling by level; the others have one size for all levels. Type 1
// at level 1, for example, gets size 28, bullet 0x2013, margin 468 and indent 288. Fields not set
// here keep their initial values.
void CPowerPointExporter::BuildTextStyles() {
  static constexpr std::uint16_t kMargins[5] = {216, 468, 720, 1008, 1296};
  static constexpr std::uint16_t kIndents[5] = {0, 288, 576, 864, 1152};
  static constexpr std::uint16_t kBullets[5] = {0x2022, 0x2013, 0x2022, 0x2013, 0x00BB};
  static constexpr std::uint16_t kBodySizes[5] = {32, 28, 24, 20, 20};
  for (int type = 0; type < 9; ++type) {
    const bool body = type == 1 || type == 5 || type == 7 || type == 8;
    for (int level = 0; level < 5; ++level) {
      CharLevel& c = m_TextStyles[type].chars[level];
      c.size = type == 0 || type == 6 ? 44 : type == 2 ? 12 : type == 4 ? 24 : body ? kBodySizes[level] : 0;
      ParaLevel& p = m_TextStyles[type].paras[level];
      p.bulletOn = body ? 1 : 0;
      p.spaceBefore = body ? 20 : type == 2 ? 30 : 0;
      p.bulletChar = kBullets[level];
      p.indent = kIndents[level];
      // Only the first level differs: body text leaves 216 for the bullet, other text starts at 0.
      // Deeper levels share the same margins in all types.
      p.leftMargin = level == 0 ? (body ? 216 : 0) : kMargins[level];
    }
  }
}

// Writes five levels, each a paragraph part and a character part. Types from 5 up put the level's
// number before each level and use the short form of both parts; the types below 5 have no number
// and use the long character form throughout.
void CPowerPointExporter::WriteTextMasterStyle(int type) {
  COfficeDrawingWriter& w = *m_pWriter;
  CBinaryStream& s = m_Document;
  const TextStyle& style = m_TextStyles[type];
  w.BeginAtom();
  s.WriteUInt16(5);
  for (std::uint16_t level = 0; level < 5; ++level) {
    if (type >= 5) s.WriteUInt16(level);
    const ParaLevel& p = style.paras[level];
    const bool longMask = level == 0 && type < 5;
    // A mask tells the reader which fields follow, so a field added or removed below needs its bit
    // changed too. The long form, used just for the first level of types below 5, adds the default
    // tab and four more values.
    s.WriteUInt32(longMask ? 0x003FFDFF : 0x00007DFF);
    // The two values differ in the lowest bit alone, the one that turns the bullet on.
    s.WriteUInt16(p.bulletOn != 0 ? 15 : 14);
    s.WriteUInt16(p.bulletChar);
    s.WriteUInt16(p.bulletFont);
    s.WriteUInt16(p.bulletSize);
    s.WriteUInt32(p.bulletColor);
    for (std::uint16_t v : {p.alignment, p.lineSpacing, p.spaceBefore, p.spaceAfter, p.leftMargin, p.indent})
      s.WriteUInt16(v);
    if (longMask)
      for (std::uint16_t v : {p.defaultTab, std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{2}, std::uint16_t{0}})
        s.WriteUInt16(v);
    const CharLevel& c = style.chars[level];
    if (type < 5) {
      s.WriteUInt32(0x00EFFFFF);
      for (std::uint16_t v : {c.style, c.font, c.farEastFont, std::uint16_t{0xFFFF}, std::uint16_t{0xFFFF}, c.size})
        s.WriteUInt16(v);
      s.WriteUInt32(c.color);
      s.WriteUInt16(c.position);
    } else {
      s.WriteUInt32(0x0007FFFF);
      s.WriteUInt16(c.style);
      s.WriteUInt16(c.font);
      s.WriteUInt16(c.size);
      s.WriteUInt32(c.color);
    }
  }
  w.EndAtom(0x0FA3, 0, static_cast<std::uint16_t>(type));
}

// Eight colours of 4 bytes make the 32 of the header. 0x99CC00 is written as 0x0000CC99.
void CPowerPointExporter::WriteColorScheme(int scheme, std::uint16_t instance) {
  m_pWriter->WriteAtomHeader(32, 0x07F0, 0, instance);
  for (std::uint32_t colour : kColorSchemes[scheme]) {
    // Stored as the bytes red, green, blue, 0.
    m_Document.WriteUInt32((colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16);
  }
}

// Gathers the background shape's properties by kind, then writes them in one go. Only the main
// master's table is given the picture stream and a rectangle.
void CPowerPointExporter::WriteBackground(int kind) {
  COfficeDrawingWriter& w = *m_pWriter;
  w.BeginContainer(ODRAW_SP_CONTAINER, 0);
  w.WriteShapeAtom(1, 0x0C00, 0);
  const CRectangle masterRect(0, 0, 27999, 20999);
  std::unique_ptr<CShapePropertyTable> table =
      kind == kMainMaster ? std::make_unique<CShapePropertyTable>(m_pWriter.get(), &m_Pictures, &masterRect)
                          : std::make_unique<CShapePropertyTable>();
  // The slide size for fills is (0, 0), so its products are 0.
  const auto fillWidth = static_cast<std::uint32_t>(0 * 1587.5);
  const auto fillHeight = static_cast<std::uint32_t>(0 * 1587.5);
  switch (kind) {
    case kMainMaster:
      table->AddProperty(0x180, 0);
      table->AddProperty(0x1BF, 0x120012);
      // The document's own background colour reaches the presentation only here; the other kinds
      // have a fixed white.
      table->AddProperty(0x181, m_Doc.m_DefaultBackground ? 0xFFFFFF : m_Doc.m_BackgroundColor);
      table->AddProperty(0x183, 0xFFFFFF);
      table->AddProperty(0x193, fillWidth);
      table->AddProperty(0x194, fillHeight);
      table->AddProperty(0x1FF, 0x80000);
      break;
    case kNotesMaster:
      table->AddProperty(0x181, 0xFFFFFF);
      table->AddProperty(0x183, 0);
      // These are 4324 and 5764 times 1587.5, the factor used above. The notes page in the default
      // case has the same two values swapped.
      table->AddProperty(0x193, 6864350);
      table->AddProperty(0x194, 9150350);
      table->AddProperty(0x1BF, 0x120012);
      table->AddProperty(0x1FF, 0);
      break;
    case kSlideDrawing:
      table->AddProperty(0x181, 0xFFFFFF);
      table->AddProperty(0x183, 0);
      table->AddProperty(0x193, fillWidth);
      table->AddProperty(0x194, fillHeight);
      table->AddProperty(0x1BF, 0x120012);
      table->AddProperty(0x1FF, 0x80000);
      break;
    default:
      table->AddProperty(0x181, 0xFFFFFF);
      table->AddProperty(0x183, 0);
      table->AddProperty(0x193, 9150350);
      table->AddProperty(0x194, 6864350);
      table->AddProperty(0x1BF, 0x120012);
      table->AddProperty(0x1FF, 0x80000);
      break;
  }
  table->AddProperty(0x304, 9);
  table->AddProperty(0x33F, 0x10001);
  table->Write(m_Document, 3);
  w.EndContainer();
}

// Wraps the shapes and the background in the two nested drawing containers. The background comes
// after the group is closed, so it stands beside the shapes and not among them. The page is used
// for slides alone, which is why the other callers can pass nullptr.
void CPowerPointExporter::WriteDrawingFrame(int kind, CMapPage* page) {
  COfficeDrawingWriter& w = *m_pWriter;
  w.BeginContainer(ODRAW_PP_DRAWING, 0);
  w.BeginContainer(ODRAW_DG_CONTAINER, 0);
  w.BeginGroup(nullptr, 0, nullptr, nullptr, false, false);
  CShapeIdList& ids = *w.GetHost().GetShapeIdList();
  if (kind == kSlideDrawing) WriteShapes(ids, kind, page);
  w.EndGroup();
  WriteBackground(kind);
  w.GetHost().EndPage();
  w.EndContainer();
  w.EndContainer();
}

void CPowerPointExporter::WriteMainMaster() {
  COfficeDrawingWriter& w = *m_pWriter;
  CBinaryStream& s = m_Document;
  // Set before the container begins, so the offset in the persist directory points at the
  // container's header. The slides, notes and notes master do the same.
  w.SetMarker(kMarkerMaster, s.Tell());
  w.BeginContainer(0x03F8, 0);
  w.WriteAtomHeader(24, 0x03EF, 2, 0);
  s.WriteUInt32(1);
  for (std::uint8_t b : {1, 2, 0, 0, 0, 0, 0, 0}) s.WriteUChar(b);
  s.WriteUInt32(0);
  s.WriteUInt32(0);
  s.WriteUInt16(0);
  s.WriteUInt16(0);
  for (int scheme = 0; scheme < 7; ++scheme) WriteColorScheme(scheme, 6);
  // Type 3 is passed over; BuildTextStyles gives it size 0.
  for (int type : {0, 1, 2, 4, 5, 6, 7, 8}) WriteTextMasterStyle(type);
  WriteDrawingFrame(kMainMaster, nullptr);
  // Instance 1 marks the container's own scheme, as in the slides and notes, while the seven above
  // it carry instance 6.
  WriteColorScheme(0, 1);
  // No level sets an extension, so the master has no programmable tags.
  w.EndContainer();
}

void CPowerPointExporter::WriteNotesMaster() {
  COfficeDrawingWriter& w = *m_pWriter;
  CBinaryStream& s = m_Document;
  w.SetMarker(kMarkerNotesMaster, s.Tell());
  w.BeginContainer(0x03F0, 0);
  w.WriteAtomHeader(8, 0x03F1, 1, 0);
  s.WriteUInt32(0x80000000);
  s.WriteUInt16(0);
  s.WriteUInt16(0);
  WriteDrawingFrame(kNotesMaster, nullptr);
  WriteColorScheme(0, 1);
  w.EndContainer();
}

// Fails for an index past the pages or a missing page, and Run then gives up the export. The index
// also selects the marker that WritePersistDirectory looks up, so it must be the same one that
// WriteDocumentOuter used for the reference.
bool CPowerPointExporter::WriteSlide(std::uint32_t index) {
  if (index >= m_Pages.size() || m_Pages[index] == nullptr) return false;
  COfficeDrawingWriter& w = *m_pWriter;
  CBinaryStream& s = m_Document;
  w.SetMarker(kMarkerSlide + index, s.Tell());
  w.BeginContainer(0x03EE, 0);
  w.WriteAtomHeader(24, 0x03EF, 2, 0);
  s.WriteUInt32(16);
  for (int i = 0; i < 8; ++i) s.WriteUChar(0);
  s.WriteUInt32(0x80000000);
  s.WriteUInt32(256 + index);
  s.WriteUInt16(7);
  s.WriteUInt16(0);
  WriteDrawingFrame(kSlideDrawing, m_Pages[index]);
  WriteColorScheme(0, 1);
  w.EndContainer();
  return true;
}

// Each slide gets a notes page with a background but no shapes. The page is checked only so that
// notes and slides fail alike; nothing is drawn from it.
bool CPowerPointExporter::WriteNotes(std::uint32_t index) {
  if (index >= m_Pages.size() || m_Pages[index] == nullptr) return false;
  COfficeDrawingWriter& w = *m_pWriter;
  CBinaryStream& s = m_Document;
  w.SetMarker(kMarkerNotes + index, s.Tell());
  w.BeginContainer(0x03F0, 0);
  w.WriteAtomHeader(8, 0x03F1, 1, 0);
  // The id of the slide these notes belong to, as WriteSlide writes it.
  s.WriteUInt32(256 + index);
  s.WriteUInt16(7);
  s.WriteUInt16(0);
  WriteDrawingFrame(kNotesPage, nullptr);
  WriteColorScheme(0, 1);
  w.EndContainer();
  return true;
}

std::uint32_t CPowerPointExporter::GetEnvironmentSize() const {
  // 8 for the header, 76 for each font (8 + 68) and 164 for the rest: 20 + 8 + 18 + 118. Two fonts
  // make 324. InsertMiddleRecords opens its gap by this sum, so a change in WriteEnvironment has
  // to be repeated here.
  return 8 + 164 + 76 * static_cast<std::uint32_t>(m_FontList.size());
}

void CPowerPointExporter::WriteEnvironment() {
  CBinaryStream& s = m_Document;
  const auto fonts = static_cast<std::uint32_t>(m_FontList.size());
  PptMasterHeader(s, 0xF, 0, 0x03F2, 164 + 76 * fonts);
  PptMasterHeader(s, 0xF, 2, 0x0FC8, 12);
  PptMasterHeader(s, 0, 3, 0x0FD2, 4);
  s.WriteUInt32(0);
  PptMasterHeader(s, 0xF, 0, 0x07D5, 76 * fonts);
  const CFontTable& table = m_Doc.GetDrawing()->GetFontTable();
  for (int index : m_FontList) {
    // An entry is written even for an index outside the table, with the first font or the default
    // in its place; skipping it would shift the numbers of the later fonts and break the size
    // worked out beforehand.
    const CFontEntry* font = index >= 0 && index < table.GetCount() ? table.GetAt(index) : nullptr;
    if (font == nullptr && table.GetCount() > 0) font = table.GetAt(0);
    if (font == nullptr) font = &CFontEntry::Default();
    PptMasterHeader(s, 0, 0, 0x0FB7, 68);
    // The face name's bytes are in the ANSI page, as texts are.
    const std::u16string face =
        CodePageToUtf16(std::string_view(font->m_FaceName, static_cast<std::size_t>(font->GetFaceNameLength())), CP_ACP);
    // The name field is always 32 units: shorter names are filled with zeros and longer ones cut.
    // The cut is made after the conversion, so it counts UTF-16 units and not bytes of the code
    // page.
    for (std::size_t i = 0; i < 32; ++i) s.WriteUInt16(i < face.size() ? static_cast<std::uint16_t>(face[i]) : 0);
    s.WriteUChar(font->m_Charset);
    s.WriteUChar(0);
    s.WriteUChar(6);
    s.WriteUChar(0x10);
  }
  PptMasterHeader(s, 0, 0, 0x0FA9, 10);
  s.WriteUInt32(7);
  s.WriteUInt16(2);
  s.WriteUInt16(0x0809);
  s.WriteUInt16(0);
  // 110 is 62 bytes up to the end of the first level plus four further levels of 12 bytes, which
  // hold just a margin, an equal indent and an empty character mask.
  PptMasterHeader(s, 0, 4, 0x0FA3, 110);
  s.WriteUInt16(5);
  s.WriteUInt32(0x003FFDFF);
  for (std::uint16_t v : {0, 0x2022, 0, 100}) s.WriteUInt16(v);
  s.WriteUInt32(0);
  for (std::uint16_t v : {0, 100, 0, 0, 0, 0, 576, 0, 0, 2, 0}) s.WriteUInt16(v);
  s.WriteUInt32(0x00EFFFFF);
  for (std::uint16_t v : {0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 24}) s.WriteUInt16(v);
  s.WriteUInt32(0x01000000);
  s.WriteUInt16(0);
  for (std::uint16_t margin : {288, 576, 864, 1152}) {
    s.WriteUInt32(0x00000500);
    s.WriteUInt16(margin);
    s.WriteUInt16(margin);
    s.WriteUInt32(0);
  }
}

// With a null stream nothing is written and only the size is returned, which InsertMiddleRecords
// uses for its sum. 326 is 8 for the outer header, 28 for the first container, 111 for each of the
// two slide views and 68 for the view between them.
std::uint32_t CPowerPointExporter::WriteDocumentInfoList(CBinaryStream* stream) {
  constexpr std::uint32_t kSize = 326;
  if (stream == nullptr) return kSize;
  CBinaryStream& s = *stream;
  // The scale is written four times as the same fraction, 32 bytes; with the four integers after
  // it and the last 4 bytes this makes 52.
  auto viewAtom = [&s](std::int32_t num, std::int32_t den, std::int32_t height, std::int32_t x, std::int32_t y) {
    PptMasterHeader(s, 0, 0, 0x03FD, 52);
    for (int i = 0; i < 4; ++i) {
      s.WriteInt32(num);
      s.WriteInt32(den);
    }
    s.WriteInt32(6060);
    s.WriteInt32(height);
    s.WriteInt32(x);
    s.WriteInt32(y);
    s.WriteUChar(1);
    s.WriteUChar(0);
    s.WriteUInt16(0);
  };
  auto slideView = [&](std::uint16_t k) {
    // 103 is 11 for the small atom, 60 for the view atom and 16 for each of the two atoms after
    // it.
    PptMasterHeader(s, 0xF, k, 0x03FA, 103);
    PptMasterHeader(s, 0, 0, 0x03FE, 3);
    s.WriteUChar(static_cast<std::uint8_t>(k));
    s.WriteUChar(1);
    s.WriteUChar(0);
    if (k == 0)
      viewAtom(85, 100, 3546, -780, -84);
    else
      viewAtom(59, 100, 3852, -1752, -72);
    PptMasterHeader(s, 0, 0, 0x03FB, 8);
    s.WriteUInt32(0);
    // The two positions are swapped between the views: 2160 and 2880 for the first, 2880 and 2160
    // for the second. They are fixed and do not follow the slide size.
    s.WriteInt32(k == 0 ? 2160 : 2880);
    PptMasterHeader(s, 0, 0, 0x03FB, 8);
    s.WriteUInt32(1);
    s.WriteInt32(k == 0 ? 2880 : 2160);
  };
  PptMasterHeader(s, 0xF, 0, 0x07D0, kSize - 8);
  PptMasterHeader(s, 0xF, 1, 0x03FF, 20);
  PptMasterHeader(s, 2, 0, 0x0400, 12);
  s.WriteUInt32(0);
  s.WriteUInt32(0);
  s.WriteUInt32(1);
  slideView(0);
  PptMasterHeader(s, 0xF, 0, 0x0407, 60);
  // 170/200 is the same scale as the 85/100 of the first slide view.
  viewAtom(170, 200, 3546, -780, -84);
  slideView(1);
  return kSize;
}
