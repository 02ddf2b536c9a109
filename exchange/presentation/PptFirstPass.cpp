// The first pass of the presentation import: where the document and its
// slides, masters and notes pages lie in the stream.
#include "exchange/presentation/PptFirstPass.h"

#include <algorithm>

namespace {


// The offset of a persist reference, or false when the reference or its
// offset lies outside the directory or the stream.
bool PersistOffset(const CPptFirstPass& pass, std::uint32_t ref, std::uint32_t& offset) {
  // The directory holds the seed plus one slots, so a seed of 5 admits the references 1 to 5. An
  // offset equal to the stream size is refused too, as no record can start there. An offset of 0
  // passes, and ReadEntryContainer takes it as a slot that was not filled.
  if (ref == 0 || ref >= pass.m_PersistDirectory.size()) return false;
  offset = pass.m_PersistDirectory[ref];
  return offset < pass.m_StreamSize;
}

}  // namespace

// The steps feed each other and must keep this order: the user edit gives the directory's size,
// the directory gives the document's offset, and the document gives the lists. The first step that
// fails stops the rest, and the stream is put back to 0 either way.
bool CPptFirstPass::Run(CBinaryStream& stream) {
  m_StreamSize = stream.Seek(kPptSeekEnd);
  stream.Seek(0);
  m_TopLevel.Read(stream, false, m_StreamSize);
  const bool read =
      ReadUserEdit(stream) && ReadPersistDirectory(stream) && ReadDocument(stream) && BuildLists(stream);
  stream.Seek(0);
  return read && PptStreamGood(stream);
}

// The search runs backwards from the last top-level record, so the user edit nearest the end of
// the stream is the one that counts.
bool CPptFirstPass::ReadUserEdit(CBinaryStream& stream) {
  const CPptRecordHeader* header = m_TopLevel.Last();
  while (header != nullptr && header->type != PPT_USER_EDIT_ATOM) header = m_TopLevel.Previous();
  if (header == nullptr) return false;
  stream.Seek(header->position + 8);
  CPptUserEdit& u = m_UserEdit;
  stream.ReadInt32(u.lastSlideIdRef).ReadUInt32(u.version).ReadUInt32(u.offsetLastEdit);
  stream.ReadUInt32(u.offsetPersistDirectory).ReadUInt32(u.docPersistIdRef).ReadUInt32(u.persistIdSeed);
  stream.ReadUInt16(u.lastView);
  if (!PptStreamGood(stream)) return false;
  // Every directory entry takes four bytes of the stream, so a seed beyond
  // that is a damaged file and must not size the directory.
  return u.persistIdSeed <= m_StreamSize / 4;
}

bool CPptFirstPass::ReadPersistDirectory(CBinaryStream& stream) {
  // One slot more than the seed makes the seed itself a valid index, and widening before the
  // addition keeps the sum from wrapping. Slots no atom mentions stay 0.
  m_PersistDirectory.assign(std::size_t{m_UserEdit.persistIdSeed} + 1, 0);
  const std::size_t size = m_PersistDirectory.size();
  // Where two atoms give an offset for the same identifier, the one visited later overwrites the
  // earlier.
  for (const CPptRecordHeader* atom = m_TopLevel.Find(PPT_PERSIST_DIRECTORY_ATOM, 0); atom != nullptr;
       atom = m_TopLevel.Find(PPT_PERSIST_DIRECTORY_ATOM, 1)) {
    stream.Seek(atom->position + 8);
    const std::uint64_t end = atom->End();
    while (PptStreamGood(stream) && stream.Tell() < end) {
      std::uint32_t word = 0;
      stream.ReadUInt32(word);
      // One word describes a run: the low 20 bits are its first identifier, the high 12 bits its
      // length. 0x00300005 announces three offsets, for the identifiers 5, 6 and 7.
      std::uint32_t id = word & 0xFFFFF;
      std::uint32_t count = word >> 20;
      while (count > 0 && id < size && PptStreamGood(stream)) {
        std::uint32_t offset = 0;
        stream.ReadUInt32(offset);
        if (offset > m_StreamSize) return false;
        m_PersistDirectory[id] = offset;
        ++id;
        --count;
      }
      // Entries left over mean that the run leads past the directory or the stream broke off. With
      // 8 slots, a run of four from 5 fills 5 to 7 and then fails here.
      if (count > 0) return false;
    }
  }
  return PptStreamGood(stream);
}

bool CPptFirstPass::ReadDocument(CBinaryStream& stream) {
  if (m_UserEdit.docPersistIdRef >= m_PersistDirectory.size()) return false;
  m_DocumentOffset = m_PersistDirectory[m_UserEdit.docPersistIdRef];
  if (m_DocumentOffset >= m_StreamSize) return false;
  stream.Seek(m_DocumentOffset);
  m_DocumentIndex.Read(stream, false, 0);
  CPptRecordHeader document;
  CPptRecordHeader atom;
  // Both headers are read in a row, so the document atom has to be the container's first child.
  // This counts on the stream standing at the container again after the index was read.
  ReadRecordHeader(stream, document);
  ReadRecordHeader(stream, atom);
  if (!PptStreamGood(stream) || document.type != PPT_DOCUMENT || atom.type != PPT_DOCUMENT_ATOM) return false;
  // Slide size, notes size and server zoom (8 bytes each) come first.
  stream.Seek(atom.position + 8 + 24);
  stream.ReadUInt32(m_DocumentAtom.notesMasterPersistIdRef).ReadUInt32(m_DocumentAtom.handoutMasterPersistIdRef);
  stream.ReadUInt16(m_DocumentAtom.firstSlideNumber);
  return PptStreamGood(stream);
}

// Lists are told apart by their order alone: the first one found becomes the masters, the second
// the slides, the third the notes pages, and further ones are ignored.
bool CPptFirstPass::BuildLists(CBinaryStream& stream) {
  int list = 0;
  for (const CPptRecordHeader* slides = m_DocumentIndex.Find(PPT_SLIDE_LIST_WITH_TEXT, 0);
       slides != nullptr && list < 3; slides = m_DocumentIndex.Find(PPT_SLIDE_LIST_WITH_TEXT, 1), ++list) {
    const auto bound = static_cast<std::uint32_t>(std::min<std::uint64_t>(slides->End(), m_StreamSize));
    stream.Seek(slides->position + 8);
    CPptRecordHeader persist;
    while (FindRecord(stream, PPT_SLIDE_PERSIST_ATOM, bound, &persist)) {
      auto entry = std::make_unique<CPptSlideEntry>();
      // The search has already gone past the header, so the stream goes back to it before the atom
      // is read. The next search continues from where that read ends.
      stream.Seek(persist.position);
      ReadSlidePersistAtom(stream, *entry);
      entry->listNumber = static_cast<std::uint32_t>(list);
      m_Lists[list].push_back(std::move(entry));
    }
  }

  // The notes and handout masters have no entry of their own in the list and are inserted here.
  // Masters A, B with notes master N and handout master H become A, N, B and then H, A, N, B,
  // which moves the notes index from 1 to 2.
  CPptSlideList& masters = m_Lists[0];
  if (m_DocumentAtom.notesMasterPersistIdRef != 0) {
    auto entry = std::make_unique<CPptSlideEntry>();
    entry->kind = CPptSlideEntry::kNotesMaster;
    entry->persistRef = m_DocumentAtom.notesMasterPersistIdRef;
    const std::size_t at = masters.empty() ? 0 : 1;
    masters.insert(masters.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    m_NotesMasterIndex = static_cast<std::uint16_t>(at);
  }
  if (m_DocumentAtom.handoutMasterPersistIdRef != 0) {
    auto entry = std::make_unique<CPptSlideEntry>();
    entry->kind = CPptSlideEntry::kHandoutMaster;
    entry->persistRef = m_DocumentAtom.handoutMasterPersistIdRef;
    masters.insert(masters.begin(), std::move(entry));
    m_HandoutMasterIndex = 0;
    if (m_NotesMasterIndex != 0xFFFF) ++m_NotesMasterIndex;
  }

  // This waits until the inserted masters are in place, so that their containers are read as well.
  for (CPptSlideList& entries : m_Lists)
    for (auto& entry : entries)
      if (!ReadEntryContainer(stream, *entry)) return false;
  return true;
}

bool CPptFirstPass::ReadEntryContainer(CBinaryStream& stream, CPptSlideEntry& entry) {
  std::uint32_t offset = 0;
  if (!PersistOffset(*this, entry.persistRef, offset)) return false;
  // A slot without an offset is no fault: the entry keeps its defaults and the import goes on.
  if (offset == 0) return true;
  stream.Seek(offset);
  CPptRecordHeader container;
  ReadRecordHeader(stream, container);
  if (!PptStreamGood(stream)) return false;
  const auto end = static_cast<std::uint32_t>(std::min<std::uint64_t>(container.End(), m_StreamSize));
  const std::uint32_t body = stream.Tell();
  if (FindRecord(stream, PPT_SLIDE_ATOM, end, nullptr)) {
    ReadSlideAtom(stream, entry);
  } else if (FindRecord(stream, PPT_NOTES_ATOM, end, nullptr)) {
    ReadNotesAtom(stream, entry);
  }
  // The atom search has moved the stream, so the drawing is looked for from the start of the body
  // again.
  stream.Seek(body);
  CPptRecordHeader drawing;
  CPptRecordHeader dg;
  if (FindRecord(stream, PPT_DRAWING, end, &drawing)) {
    const auto drawingEnd = static_cast<std::uint32_t>(drawing.End());
    if (FindRecord(stream, PPT_DG_CONTAINER, drawingEnd, &dg)) {
      CPptRecordHeader fdg;
      // The drawing's identifier is taken from the instance field of the record header, not from
      // the record's body.
      if (FindRecord(stream, PPT_FDG, drawingEnd, &fdg)) entry.drawingId = fdg.instance;
      // Going back to the container's header lets the colour scheme search start before the whole
      // container rather than somewhere inside it.
      stream.Seek(dg.position);
    }
  }
  if (FindRecord(stream, PPT_COLOR_SCHEME_ATOM, end, nullptr)) ReadColorSchemeAtom(stream, entry.scheme);
  return PptStreamGood(stream);
}
