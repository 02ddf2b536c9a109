// Click actions of shapes: the presentation's hyperlinks from its summary
// and object list, and the links, jumps and programs they become.
#include <algorithm>
#include <cstdlib>

#include "core/CMapPage.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CodePage.h"
#include "storage/CBinaryStream.h"
#include "storage/CPropertyDictionary.h"
#include "storage/CPropertySection.h"
#include "storage/CPropertySectionReader.h"
#include "storage/CPropertySet.h"
#include "storage/SvStorageStream.h"

namespace {

constexpr std::uint16_t kInteractiveInfo = 4082;
constexpr std::uint16_t kInteractiveInfoAtom = 4083;
constexpr std::uint16_t kCStringAtom = 4026;
constexpr std::uint16_t kExHyperlink = 4055;
constexpr std::uint16_t kExHyperlinkAtom = 4051;
constexpr std::uint16_t kClientPlaceholderAtom = 3011;
constexpr std::uint16_t kAnimationInfo = 4116;
constexpr std::uint16_t kAnimationInfoAtom = 4081;
constexpr int kLinkProgram = 2;
constexpr int kLinkInternet = 3;
constexpr int kLinkPage = 4;

// A decimal number filling the whole piece; false for anything else.
bool WholeNumber(const std::string& piece, long& number) {
  // strtol would leave its end pointer on the terminator of an empty piece and so pass it as 0. A
  // piece like "12a" fails at the last test because the pointer stops at the letter.
  if (piece.empty()) return false;
  char* end = nullptr;
  number = std::strtol(piece.c_str(), &end, 10);
  return end != nullptr && *end == '\0';
}

}  // namespace

// Fills m_Hyperlinks with targets and locations, but not with the identifiers that shapes refer
// to. ReadHyperlinkIds adds those afterwards by position, so the order of the list must not change
// in between.
void CPowerPointImporter::ReadHyperlinks(const CPropertySetReader& reader) {
  const CPropertySection* user = reader.FindSection(FMTID_USER_DEFINED_PROPERTIES);
  if (user == nullptr) return;
  CPropertyDictionary names;
  user->ReadDictionary(names);
  const std::uint32_t id = names.FindId("_PID_HLINKS");
  CPropertySectionReader value;
  if (id == 0 || user->CopyPropertyToStream(id, value) == 0) return;
  std::uint32_t type = 0, bytes = 0, count = 0;
  value.ReadUInt32(type).ReadUInt32(bytes).ReadUInt32(count);
  // 0x41 is VT_BLOB. Six elements make up one link, four numbers and two strings, so a count of 12
  // means two links and a count that six does not divide is refused.
  if (type != 0x41 || value.GetError() != STG_OK || count % 6 != 0) return;
  for (std::uint32_t group = 0; group < count / 6; ++group) {
    CPptHyperlink link;
    std::uint32_t* numbers[] = {&link.hash, &link.application, &link.officeFlags, &link.info};
    bool whole = true;
    for (std::uint32_t* number : numbers) {
      std::uint32_t elementType = 0;
      value.ReadUInt32(elementType).ReadUInt32(*number);
      // Each number is preceded by its own type, which must be 3, VT_I4. Once one number fails,
      // whole stays false and the strings are not read.
      whole = whole && elementType == 3 && value.GetError() == STG_OK && !value.IsEof();
    }
    whole = whole && value.ReadValue(link.target, 0, true) != 0 && value.ReadValue(link.location, 0, true) != 0;
    // A group that breaks off ends the list.
    if (!whole) return;
    // Links completed before a broken group stay in the list.
    m_Hyperlinks.push_back(link);
  }
}

// Pairs the first container with the first link, the second with the second, and so on. When the
// containers run out, the remaining links keep the id they had.
void CPowerPointImporter::ReadHyperlinkIds(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const auto end = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize));
  for (CPptHyperlink& link : m_Hyperlinks) {
    CPptRecordHeader container;
    if (!FindRecord(stream, kExHyperlink, end, &container)) return;
    const auto containerEnd = static_cast<std::uint32_t>(container.End());
    CPptRecordHeader atom;
    if (!FindRecord(stream, kExHyperlinkAtom, containerEnd, &atom)) return;
    stream.ReadUInt32(link.id);
    // The next search has to begin behind this container, whatever part of it has been read.
    stream.Seek(containerEnd);
  }
}

void CPowerPointImporter::ReadShapeClientData(std::uint32_t length, CMapObject* object, int& placeholderKind) {
  CBinaryStream& stream = *m_pDocumentStream;
  // Zero tells the caller that the shape has no placeholder atom.
  placeholderKind = 0;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == kClientPlaceholderAtom) {
      // The position stands in front of the kind and has to be read to get to it, though only the
      // kind is passed on.
      std::uint32_t place = 0;
      std::uint8_t kind = 0;
      stream.ReadUInt32(place).ReadUChar(kind);
      placeholderKind = kind;
    } else if (header.type == kInteractiveInfo && header.instance == 0 && object != nullptr) {
      ReadInteractiveInfo(header.length, object);
    } else if (header.type == kAnimationInfo) {
      ReadAnimationInfo(header.length, object);
    }
    return true;
  });
}

void CPowerPointImporter::ReadAnimationInfo(std::uint32_t length, CMapObject* /*object*/) {
  // A map has no slide show to build effects in: the atom is read past
  // and dropped, as is everything else the container holds.
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == kAnimationInfoAtom) stream.Seek(static_cast<std::uint32_t>(header.End()));
    return true;
  });
}

void CPowerPointImporter::ReadInteractiveInfo(std::uint32_t length, CMapObject* object) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t body = stream.Tell();
  const auto end = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{body} + length, m_FirstPass.m_StreamSize));
  CString text;
  // The text and the atom are each searched from the start of the body, so their order does not
  // matter. Without a string record the text stays empty.
  if (FindRecord(stream, kCStringAtom, end, nullptr)) ReadStringAtom(stream, text, false);
  stream.Seek(body);
  CPptRecordHeader header;
  if (!FindRecord(stream, kInteractiveInfoAtom, end, &header)) return;
  CPptInteractiveInfoAtom atom;
  if (ReadInteractiveInfoAtom(stream, atom)) ApplyInteractiveInfo(atom, object, text);
}

bool CPowerPointImporter::ReadInteractiveInfoAtom(CBinaryStream& stream, CPptInteractiveInfoAtom& atom) {
  // The reads follow the atom's layout, thirteen bytes in all, and cannot be reordered.
  stream.ReadUInt32(atom.soundId).ReadUInt32(atom.hyperlinkId);
  stream.ReadUChar(atom.action).ReadUChar(atom.oleVerb).ReadUChar(atom.jump).ReadUChar(atom.flags);
  stream.ReadUChar(atom.hyperlinkType);
  return PptStreamGood(stream);
}

// Action 2 starts a program, 3 jumps relative to the current slide or to either end of the
// presentation, and 4 follows an entry of m_Hyperlinks. Other actions leave the object without a
// link.
void CPowerPointImporter::ApplyInteractiveInfo(const CPptInteractiveInfoAtom& atom, CMapObject* object,
                                               const CString& text) {
  switch (atom.action) {
    case 2:
      // Following it asks the user before anything starts.
      object->SetHyperlinkFromText(text, kLinkProgram);
      return;
    case 3: {
      // The count includes the slide being read, so it is also the zero-based index of the next
      // one. On the third slide it is 3: the next slide has index 3 and the previous one index 1.
      // On the first slide the previous one is held at 0.
      const int read = m_SlidesRead;
      switch (atom.jump) {
        case 1: LinkToSlide(object, read); return;
        case 2:
        case 5: LinkToSlide(object, read >= 2 ? read - 2 : 0); return;
        case 3: LinkToSlide(object, 0); return;
        // Without slides this gives -1, which LinkToSlide drops.
        case 4: LinkToSlide(object, static_cast<int>(m_SlideCount) - 1); return;
        default: return;
      }
    }
    case 4: {
      const auto link = std::find_if(m_Hyperlinks.begin(), m_Hyperlinks.end(),
                                     [&atom](const CPptHyperlink& h) { return h.id == atom.hyperlinkId; });
      if (link == m_Hyperlinks.end()) return;
      if (atom.hyperlinkType == 8) {
        if (!link->target.IsEmpty()) object->SetHyperlinkFromText(link->target, kLinkInternet);
      } else if (atom.hyperlinkType == 7) {
        // The location holds the slide's identifier and its number, separated by commas:
        // "256,3,Title" splits into "256" and "3". Without a second comma the number piece runs to
        // the end of the text, and without any comma the whole text is the identifier.
        const std::string location = link->location.Str();
        const std::size_t first = location.find(',');
        const std::string idPiece = location.substr(0, first);
        std::string numberPiece;
        if (first != std::string::npos) numberPiece = location.substr(first + 1, location.find(',', first + 1) - first - 1);
        long number = 0;
        if (WholeNumber(idPiece, number)) {
          // The identifier is tried first and the number only serves when no slide entry has that
          // identifier.
          const std::uint16_t index = FindSlideEntryById(m_FirstPass.m_Lists[1], static_cast<std::uint32_t>(number));
          if (index != 0xFFFF) {
            LinkToSlide(object, index);
            return;
          }
        }
        // Slide numbers count from 1 and indexes from 0, so number 3 links to index 2.
        if (WholeNumber(numberPiece, number) && number >= 1 && number <= static_cast<long>(m_SlideCount))
          LinkToSlide(object, static_cast<int>(number - 1));
      }
      return;
    }
    default:
      return;
  }
}

// A link may lead to a slide whose page does not exist yet, so only the pair is noted here. The
// object's pointer is kept until ResolveSlideLinks, and the object has to live that long.
void CPowerPointImporter::LinkToSlide(CMapObject* object, int slideIndex) {
  if (slideIndex < 0) return;
  m_PendingSlideLinks.emplace_back(object, slideIndex);
}

// Has to run once the slide pages are there: an index beyond the pages is skipped, such as the
// next slide asked for on the last one.
void CPowerPointImporter::ResolveSlideLinks() {
  for (const auto& [object, index] : m_PendingSlideLinks) {
    if (index >= static_cast<int>(m_SlidePages.size())) continue;
    // The empty text only creates a link of the page kind; its destination is the page identifier
    // set on the next line.
    object->SetHyperlinkFromText(CString(), kLinkPage);
    if (CHyperlink* link = object->GetHyperlink()) link->m_PageId = m_SlidePages[static_cast<std::size_t>(index)]->GetPageId();
  }
  // Emptying the list lets go of the object pointers and keeps a second call from setting the
  // links again.
  m_PendingSlideLinks.clear();
}
