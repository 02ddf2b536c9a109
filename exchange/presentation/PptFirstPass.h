// The first pass over a presentation's document stream: the last user edit,
// the persist directory, the document container and its three slide lists.
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/presentation/PptRecords.h"

struct CPptUserEdit {
  std::int32_t lastSlideIdRef = 0;
  std::uint32_t version = 0;
  std::uint32_t offsetLastEdit = 0;
  std::uint32_t offsetPersistDirectory = 0;
  std::uint32_t docPersistIdRef = 0;
  std::uint32_t persistIdSeed = 0;
  std::uint16_t lastView = 0;
};

struct CPptDocumentAtom {
  std::uint32_t notesMasterPersistIdRef = 0;
  std::uint32_t handoutMasterPersistIdRef = 0;
  std::uint16_t firstSlideNumber = 0;
};

class CPptFirstPass {
 public:
  // Runs the pass over the stream; false when it stopped at a fault of the
  // file, with the lists as far as they were built. The stream ends at 0.
  bool Run(CBinaryStream& stream);

  std::uint32_t m_StreamSize = 0;
  CPptUserEdit m_UserEdit;
  CPptDocumentAtom m_DocumentAtom;
  // Stream offsets indexed by persist identifier.
  std::vector<std::uint32_t> m_PersistDirectory;
  std::uint32_t m_DocumentOffset = 0;
  CPptRecordIndex m_TopLevel;
  CPptRecordIndex m_DocumentIndex;
  // 0 the masters, 1 the slides, 2 the notes pages.
  CPptSlideList m_Lists[3];
  std::uint16_t m_NotesMasterIndex = 0xFFFF;
  std::uint16_t m_HandoutMasterIndex = 0xFFFF;

 private:
  bool ReadUserEdit(CBinaryStream& stream);
  bool ReadPersistDirectory(CBinaryStream& stream);
  bool ReadDocument(CBinaryStream& stream);
  bool BuildLists(CBinaryStream& stream);
  bool ReadEntryContainer(CBinaryStream& stream, CPptSlideEntry& entry);
};
