// The records of a presentation's "PowerPoint Document" stream: the record
// header, the index of one level's records, the bounded record search, the
// atoms that describe slides and the slide entries the import works from.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/CBinaryStream.h"

// Record types the import reads.
enum PptRecordType : std::uint16_t {
  PPT_DOCUMENT = 1000,
  PPT_DOCUMENT_ATOM = 1001,
  PPT_SLIDE = 1006,
  PPT_SLIDE_ATOM = 1007,
  PPT_NOTES = 1008,
  PPT_NOTES_ATOM = 1009,
  PPT_ENVIRONMENT = 1010,
  PPT_SLIDE_PERSIST_ATOM = 1011,
  PPT_MAIN_MASTER = 1016,
  PPT_EX_OBJ_LIST = 1033,
  PPT_DRAWING_GROUP = 1035,
  PPT_DRAWING = 1036,
  PPT_COLOR_SCHEME_ATOM = 2032,
  PPT_SLIDE_LIST_WITH_TEXT = 4080,
  PPT_USER_EDIT_ATOM = 4085,
  PPT_PERSIST_DIRECTORY_ATOM = 6002,
  PPT_DG_CONTAINER = 0xF002,
  PPT_FDG = 0xF008,
};

// A seek there goes to the end of the stream.
constexpr std::uint32_t kPptSeekEnd = 0xFFFFFFFFu;

// One record header as read from the stream.
struct CPptRecordHeader {
  std::uint8_t version = 0;
  std::uint16_t instance = 0;
  std::uint16_t firstWord = 0;
  std::uint16_t type = 0;
  std::uint32_t length = 0;
  std::uint32_t position = 0;

  bool IsContainer() const { return version == 0xF; }
  std::uint64_t BodyStart() const { return std::uint64_t{position} + 8; }
  // Where the next record begins; computed wide, so that a length near 2^32
  // lies past every stream instead of wrapping back to its start.
  std::uint64_t End() const { return std::uint64_t{position} + 8 + length; }
};

// Reads a header at the current position and leaves the stream at its body.
CBinaryStream& ReadRecordHeader(CBinaryStream& stream, CPptRecordHeader& header);

// True while nothing has gone wrong with the stream: no error and no read
// that ended short.
inline bool PptStreamGood(const CBinaryStream& stream) { return stream.GetError() == STG_OK && !stream.IsEof(); }

// A record's end inside limit, 0 for a record that overruns it.
inline std::uint32_t ChildEnd(const CPptRecordHeader& header, std::uint64_t limit) {
  return header.End() <= limit ? static_cast<std::uint32_t>(header.End()) : 0;
}

// The records of one container: each child's header, with the stream at
// its body, until the end, a damaged length, or visit answering false.
template <class Visit>
void WalkChildren(CBinaryStream& stream, std::uint64_t end, Visit visit) {
  std::uint64_t position = stream.Tell();
  while (position + 8 <= end) {
    stream.Seek(static_cast<std::uint32_t>(position));
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    const std::uint32_t next = ChildEnd(header, end);
    if (!PptStreamGood(stream) || next == 0) break;
    if (!visit(header)) break;
    position = next;
  }
}

// The headers of the consecutive records of one level, with a cursor.
class CPptRecordIndex {
 public:
  // Indexes the records from the current position up to end (0: the
  // children of the container whose header is at the current position; an
  // atom there indexes nothing). Unless keep, the index is cleared first.
  // The walk ends at the first record that does not lie wholly before end,
  // so a damaged length ends it. The stream returns to where it was.
  void Read(CBinaryStream& stream, bool keep, std::uint32_t end);
  void Clear();

  const CPptRecordHeader* First();
  const CPptRecordHeader* Next();
  const CPptRecordHeader* Last();
  const CPptRecordHeader* Previous();
  // Mode 0 from the first entry, any other mode from the one after the
  // cursor; mode 2 wraps around to where it began. The cursor stays where
  // it was when nothing matches.
  const CPptRecordHeader* Find(std::uint16_t type, int mode);
  // Find, then the stream at the body of the entry found.
  bool SeekToBody(CBinaryStream& stream, std::uint16_t type, int mode);

  std::size_t Count() const { return m_entries.size(); }
  const CPptRecordHeader& operator[](std::size_t index) const { return m_entries[index]; }

 private:
  std::vector<CPptRecordHeader> m_entries;
  std::size_t m_cursor = 0;
};

// Searches the records of the current level for the skip+1-th record of a
// type, before bound. Found: with a header the stream is at the body, else
// at the record's start. Not found, or at a record that overruns bound: the
// stream goes back to where it started and the answer is false.
bool FindRecord(CBinaryStream& stream, std::uint16_t type, std::uint32_t bound, CPptRecordHeader* header,
                int skip = 0);

// An RGB triple of a colour scheme, with the unused fourth byte.
struct CPptSchemeColor {
  std::uint8_t red = 0, green = 0, blue = 0, unused = 0;
};
using CPptColorScheme = CPptSchemeColor[8];

// One element of a slide list: a master, a slide or a notes page.
struct CPptSlideEntry {
  // SlidePersistAtom
  std::uint32_t persistRef = 0;
  std::uint32_t persistFlags = 0;
  std::uint32_t textCount = 0;
  std::uint32_t slideId = 0;
  // SlideAtom
  std::int32_t layoutGeometry = 0;
  std::uint8_t placeholderIds[8] = {};
  std::uint32_t masterId = 0;
  std::uint32_t notesId = 0;
  std::uint16_t slideFlags = 0;
  // NotesAtom
  std::uint32_t notesSlideRef = 0;
  std::uint16_t notesFlags = 0;
  CPptColorScheme scheme = {};
  std::int32_t drawingId = -1;
  std::uint32_t listNumber = 0;
  std::uint8_t kind = 0;

  static constexpr std::uint16_t kFollowMasterObjects = 0x1;
  static constexpr std::uint16_t kFollowMasterScheme = 0x2;
  static constexpr std::uint16_t kFollowMasterBackground = 0x4;
  static constexpr std::uint8_t kNotesMaster = 0x1;
  static constexpr std::uint8_t kHandoutMaster = 0x2;
};
using CPptSlideList = std::vector<std::unique_ptr<CPptSlideEntry>>;

// The atom readers: each reads the header, as much of the body as its
// fields take (a shorter atom leaves the rest zero) and steps to the
// record's end, so that a longer atom is skipped whole.
void ReadSlidePersistAtom(CBinaryStream& stream, CPptSlideEntry& entry);
void ReadSlideAtom(CBinaryStream& stream, CPptSlideEntry& entry);
void ReadNotesAtom(CBinaryStream& stream, CPptSlideEntry& entry);
void ReadColorSchemeAtom(CBinaryStream& stream, CPptColorScheme& scheme);

// The 24-bit colour of entry index of a scheme; 0 for an index outside 0-7.
std::uint32_t ColorFromScheme(const CPptColorScheme& scheme, std::uint32_t index);
// The index of the first entry with that slide id, 0xFFFF without one.
std::uint16_t FindSlideEntryById(const CPptSlideList& list, std::uint32_t slideId);
void DeleteSlideEntries(CPptSlideList& list, std::size_t start, std::size_t count);
// The scheme a slide without one of its own takes.
const CPptColorScheme& DefaultColorScheme();
