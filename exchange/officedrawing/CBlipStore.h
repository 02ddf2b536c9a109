// The picture store of an office drawing: the blips of pictures and fill
// patterns in the picture stream and the BSE records that list them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"

class CBinaryStream;
class CMapObject;
class CRectangle;

// Blip types of the BSE records and the blip records that follow them.
enum : std::uint32_t {
  BLIP_UNKNOWN = 1,
  BLIP_EMF = 2,
  BLIP_WMF = 3,
  BLIP_JPEG = 5,
  BLIP_DIB = 7,
};

// Every BSE record takes this many bytes, its header included.
constexpr std::uint32_t kBseRecordSize = 44;

// One stored picture. The identifier's first 32 bits come from a counter of
// the process that never restarts, so equal pictures are stored twice.
class CBlipEntry {
 public:
  CBlipEntry();

  std::uint8_t m_Identifier[16] = {};
  std::uint32_t m_Offset = 0;
  std::uint32_t m_DataSize = 0;
  std::uint32_t m_RefCount = 1;
  std::uint32_t m_HeaderSize = 0;
  std::uint32_t m_BlipType = BLIP_UNKNOWN;
  std::uint32_t m_Reserved[3] = {};

  // The whole blip record: header size and data size.
  std::uint64_t GetBlipSize() const { return std::uint64_t{m_HeaderSize} + m_DataSize; }
};

class CBlipStore {
 public:
  CBlipStore() = default;
  virtual ~CBlipStore() = default;
  CBlipStore(const CBlipStore&) = delete;
  CBlipStore& operator=(const CBlipStore&) = delete;

  // Takes the entry and answers its 1-based index, the value shapes refer
  // to the picture by.
  std::uint32_t Add(std::unique_ptr<CBlipEntry> entry);
  std::uint32_t GetCount() const { return static_cast<std::uint32_t>(m_Entries.size()); }
  const CBlipEntry* GetEntry(std::uint32_t index) const;

  // The BStoreContainer's size, header included; with a picture stream the
  // blips are counted too, as they are then copied inline. 0 for an empty
  // store. Computed wide: the caller refuses what no 32-bit length holds.
  std::uint64_t GetStoreSize(const CBinaryStream* pictureStream) const;
  // Writes the BStoreContainer: each BSE points at its blip in the picture
  // stream by offset, or, given the picture stream, is followed by its blip
  // copied from there (the picture stream's position is kept). Nothing for
  // an empty store. A store too large for a record length, or a blip that
  // cannot be read back whole, writes nothing more and leaves
  // STG_E_CANT_WRITE on the stream.
  void WriteStoreContainer(CBinaryStream& stream, CBinaryStream* pictureStream) const;

  // Writes a raster picture as a JPEG blip or a vector picture as a
  // compressed metafile blip at the picture stream's position and stores
  // it; rect (master units, may be null) sizes a metafile's bounds. Answers
  // the picture's index, or 0 when the picture cannot be encoded, read or
  // is of no picture kind: then nothing is stored, nothing written, and
  // the count of left-out pictures grows.
  std::uint32_t AddPictureBlip(CBinaryStream& pictureStream, CMapObject* picture, const CRectangle* rect);
  // Writes an 8-pixel-wide one-bit pattern of rows lines (pattern byte 0
  // the top line; its set bits take the back colour of the fill, as the
  // built-in pattern table holds them) and stores it. Answers its index.
  std::uint32_t AddPatternBlip(CBinaryStream& pictureStream, const std::uint8_t* pattern, std::uint32_t rows);

  void ShiftOffsets(std::int32_t delta);
  // False for index 0 or past the count, else the entry's reserved values.
  bool GetEntryInfo(std::uint32_t index, std::uint32_t reserved[3]) const;

  // Pictures that AddPictureBlip could not store.
  std::uint32_t GetLeftOutCount() const { return m_LeftOut; }

 private:
  std::vector<std::unique_ptr<CBlipEntry>> m_Entries;
  std::uint32_t m_LeftOut = 0;
};

// The raster picture's bitmap as a colour JPEG of quality 90, rows top-down,
// into out. False, with out empty, when it cannot be converted or encoded.
bool WritePictureAsJpeg(CMapObject* picture, std::vector<BYTE>& out);

// Width and height of a drawing rectangle: inclusive, 0 for an empty side.
std::int64_t DrawingRectWidth(const CRectangle& rect);
std::int64_t DrawingRectHeight(const CRectangle& rect);
