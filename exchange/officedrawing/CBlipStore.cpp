// The picture store: BSE records, the BStoreContainer and the JPEG,
// metafile and pattern blips.
#include "exchange/officedrawing/CBlipStore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "export/raster/DibUtils.h"
#include "export/raster/JpegFiles.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/gdi/EnhMetaFile.h"
#include "storage/CBinaryStream.h"
#include "storage/CMemoryStream.h"
#include "storage/CRectangle.h"
#include "storage/CZlibCodec.h"

namespace {

// Blips are copied between streams in pieces of this size.
constexpr std::uint32_t kBlipCopyChunk = 0x40000;

// The CBlipEntry constructor increments this before using it, so the first entry gets 1. It is
// atomic so that entries made on different threads cannot draw the same number.
std::atomic<std::uint32_t> g_BlipSequence{0};

// The first word packs the instance into its upper 12 bits and the version into the lower 4:
// version 2 with instance 5 gives 0x0052. An instance above 0xFFF would lose its high bits, so
// callers must keep it in range. The length excludes these 8 header bytes.
void WriteBlipHeader(CBinaryStream& stream, std::uint16_t version, std::uint16_t instance, std::uint16_t type,
                     std::uint32_t length) {
  stream.WriteUInt16(static_cast<std::uint16_t>(instance << 4 | (version & 0xF)));
  stream.WriteUInt16(type);
  stream.WriteUInt32(length);
}

// The BSE record of an entry; inline adds the blip's size to its length.
void WriteBse(CBinaryStream& stream, const CBlipEntry& entry, bool inlineBlip) {
  const auto blipSize = static_cast<std::uint32_t>(entry.GetBlipSize());
  // The fixed body is 36 bytes, the record size less its header. With a blip of 1000 bytes inline
  // the length becomes 1036, so a reader skipping the BSE skips the blip as well.
  WriteBlipHeader(stream, 2, static_cast<std::uint16_t>(entry.m_BlipType), 0xF007,
                  kBseRecordSize - 8 + (inlineBlip ? blipSize : 0));
  const auto type = static_cast<std::uint8_t>(entry.m_BlipType);
  stream.WriteUChar(type);
  stream.WriteUChar(type == BLIP_EMF || type == BLIP_WMF ? 4 : type);
  stream.Write(entry.m_Identifier, 16);
  stream.WriteUInt16(0);
  stream.WriteUInt32(blipSize);
  stream.WriteUInt32(entry.m_RefCount);
  // An inline blip directly follows its record and needs no offset; otherwise this is the place in
  // the picture stream that NewEntryAt noted.
  stream.WriteUInt32(inlineBlip ? 0 : entry.m_Offset);
  stream.WriteUInt32(0);
}

// Copies the blip of an entry from the picture stream with its type and
// length set from the entry. False when the blip cannot be read whole.
bool CopyBlip(CBinaryStream& stream, CBinaryStream& pictures, const CBlipEntry& entry) {
  // Fewer than 8 bytes cannot hold a blip header. A size of 0 means the entry has no blip, which
  // counts as success with nothing copied.
  if (entry.GetBlipSize() < 8) return entry.GetBlipSize() == 0;
  pictures.Seek(entry.m_Offset);
  std::uint16_t first = 0;
  pictures.ReadUInt16(first);
  // Only the version and instance word is taken over. The 6 bytes skipped are the stored type and
  // length, which are written anew from the entry.
  pictures.SeekRel(6);
  if (pictures.GetError() != STG_OK || pictures.IsEof()) return false;
  stream.WriteUInt16(first);
  // The sum gives the record types the Add methods write: EMF 2 becomes 0xF01A, JPEG 5 becomes
  // 0xF01D and DIB 7 becomes 0xF01F.
  stream.WriteUInt16(static_cast<std::uint16_t>(0xF018 + entry.m_BlipType));
  stream.WriteUInt32(static_cast<std::uint32_t>(entry.GetBlipSize() - 8));
  std::uint64_t left = entry.GetBlipSize() - 8;
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlipCopyChunk)));
  while (left > 0) {
    const auto part = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kBlipCopyChunk));
    // By now the blip's header is already in the output, so a failure here leaves a partial
    // record; WriteStoreContainer then sets the stream's error.
    if (pictures.Read(chunk.data(), part) != part) return false;
    if (stream.Write(chunk.data(), part) != part) return false;
    left -= part;
  }
  return true;
}

// A new entry at the picture stream's position.
std::unique_ptr<CBlipEntry> NewEntryAt(const CBinaryStream& pictures, std::uint32_t type, std::uint32_t headerSize) {
  // Must run before the blip's header is written, because the current position becomes the entry's
  // offset. The caller still has to set the data size.
  auto entry = std::make_unique<CBlipEntry>();
  entry->m_Offset = pictures.Tell();
  entry->m_BlipType = type;
  entry->m_HeaderSize = headerSize;
  return entry;
}

// The metafile's bytes deflated; false when it has none or they cannot be
// compressed.
bool CompressMetafile(HENHMETAFILE metafile, std::vector<BYTE>& raw, CMemoryStream& packed) {
  if (metafile == nullptr) return false;
  // Called without a buffer, this answers the number of bytes needed. The caller later writes the
  // size of raw as the uncompressed length, so raw has to stay filled.
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  if (size == 0) return false;
  try {
    raw.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (GetEnhMetaFileBits(metafile, size, raw.data()) != size) return false;
  CZlibCodec codec(0x8000, 0x8000, 8);
  codec.BeginCompression(6);
  codec.Compress(packed, raw.data(), size);
  // The result of Compress is not looked at by itself; the end result, the codec's state and the
  // stream's error together decide.
  return codec.EndCompression() >= 0 && codec.IsOk() && packed.GetError() == STG_OK;
}

// A side of a rectangle scaled for a metafile blip's bounds or size.
std::int32_t ScaledSide(std::int64_t side, double factor) {
  // Fractions are cut toward zero: a side of 1000 with factor 0.1027 gives 102. Clamping comes
  // before the cast because converting a double outside the 32-bit range is undefined; with factor
  // 360 that starts at sides above 5965232.
  const double value = std::trunc(static_cast<double>(side) * factor);
  return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

CBlipEntry::CBlipEntry() {
  const std::uint32_t sequence = ++g_BlipSequence;
  // Fills the first 4 of the 16 bytes; the other 12 keep their zeros.
  std::memcpy(m_Identifier, &sequence, sizeof sequence);
}

// The right edge belongs to the rectangle: left 10 and right 19 give 10. Swapped edges give -10,
// and equal edges give 1, so 0 comes only from the EMPTY mark. The 64-bit difference cannot
// overflow.
std::int64_t DrawingRectWidth(const CRectangle& rect) {
  if (rect.Right() == CRectangle::EMPTY) return 0;
  const std::int64_t difference = std::int64_t{rect.Right()} - rect.Left();
  return difference < 0 ? difference - 1 : difference + 1;
}

std::int64_t DrawingRectHeight(const CRectangle& rect) {
  if (rect.Bottom() == CRectangle::EMPTY) return 0;
  const std::int64_t difference = std::int64_t{rect.Bottom()} - rect.Top();
  return difference < 0 ? difference - 1 : difference + 1;
}

// The count after the push is the new entry's index. That leaves 0 free for AddPictureBlip to
// report a picture it could not store.
std::uint32_t CBlipStore::Add(std::unique_ptr<CBlipEntry> entry) {
  m_Entries.push_back(std::move(entry));
  return GetCount();
}

const CBlipEntry* CBlipStore::GetEntry(std::uint32_t index) const {
  return index >= 1 && index <= m_Entries.size() ? m_Entries[index - 1].get() : nullptr;
}

std::uint64_t CBlipStore::GetStoreSize(const CBinaryStream* pictureStream) const {
  if (m_Entries.empty()) return 0;
  // Two entries take 2 * 44 + 8 = 96 bytes; with blips of 1000 and 500 bytes inline the total is
  // 1596.
  std::uint64_t size = std::uint64_t{kBseRecordSize} * m_Entries.size() + 8;
  if (pictureStream != nullptr)
    for (const auto& entry : m_Entries) size += entry->GetBlipSize();
  return size;
}

void CBlipStore::WriteStoreContainer(CBinaryStream& stream, CBinaryStream* pictureStream) const {
  if (m_Entries.empty()) return;
  const std::uint64_t size = GetStoreSize(pictureStream);
  // The entry count goes into the header's 12-bit instance, so more than 0xFFF entries would be
  // cut there. The length field leaves out the container's own 8 bytes, hence the size less 8.
  if (size - 8 > std::numeric_limits<std::uint32_t>::max() || m_Entries.size() > 0xFFF) {
    stream.SetError(STG_E_CANT_WRITE);
    return;
  }
  WriteBlipHeader(stream, 0xF, static_cast<std::uint16_t>(m_Entries.size()), 0xF001,
                  static_cast<std::uint32_t>(size - 8));
  const std::uint32_t before = pictureStream != nullptr ? pictureStream->Tell() : 0;
  for (const auto& entry : m_Entries) {
    WriteBse(stream, *entry, pictureStream != nullptr);
    if (pictureStream != nullptr && !CopyBlip(stream, *pictureStream, *entry)) {
      stream.SetError(STG_E_CANT_WRITE);
      break;
    }
  }
  // Reached after a failed copy too, since the loop is left by break, so the picture stream gets
  // its position back either way.
  if (pictureStream != nullptr) pictureStream->Seek(before);
}

std::uint32_t CBlipStore::AddPictureBlip(CBinaryStream& pictureStream, CMapObject* picture, const CRectangle* rect) {
  // The kind selects the encoder and also justifies the static cast for kind 7. Both branches
  // encode into memory before touching the picture stream, which is why a failure leaves it
  // unchanged. A null picture counts as kind 0 and ends up among the left-out ones.
  const int kind = picture != nullptr ? picture->GetType() : 0;
  if (kind == 3) {
    std::vector<BYTE> jpeg;
    if (!WritePictureAsJpeg(picture, jpeg) || jpeg.size() > 0x7FFFFFFF - 17) {
      ++m_LeftOut;
      return 0;
    }
    // 25 bytes precede the JPEG data: the 8-byte header, the 16-byte identifier and one tag byte.
    // The record length omits the header, hence data size plus 17.
    auto entry = NewEntryAt(pictureStream, BLIP_JPEG, 25);
    entry->m_DataSize = static_cast<std::uint32_t>(jpeg.size());
    WriteBlipHeader(pictureStream, 0, 0x46A, 0xF01D, entry->m_DataSize + 17);
    pictureStream.Write(entry->m_Identifier, 16);
    pictureStream.WriteUChar(0xFF);
    pictureStream.Write(jpeg.data(), entry->m_DataSize);
    return Add(std::move(entry));
  }
  if (kind == 7) {
    std::vector<BYTE> raw;
    CMemoryStream packed(512, 64);
    if (!CompressMetafile(static_cast<CVectorPictureObject*>(picture)->m_Metafile, raw, packed)) {
      ++m_LeftOut;
      return 0;
    }
    const std::uint32_t compressed = packed.Seek(STREAM_SEEK_END_POS);
    if (compressed == 0 || compressed > 0x7FFFFFFF - 50) {
      ++m_LeftOut;
      return 0;
    }
    const std::int64_t width = rect != nullptr ? DrawingRectWidth(*rect) : 0;
    const std::int64_t height = rect != nullptr ? DrawingRectHeight(*rect) : 0;
    // 58 is the 8-byte header, the 16-byte identifier and the 34 bytes of metafile fields written
    // below. The record length is therefore the compressed size plus 50.
    auto entry = NewEntryAt(pictureStream, BLIP_EMF, 58);
    entry->m_DataSize = compressed;
    WriteBlipHeader(pictureStream, 0, 0x3D4, 0xF01A, compressed + 50);
    pictureStream.Write(entry->m_Identifier, 16);
    pictureStream.WriteUInt32(static_cast<std::uint32_t>(raw.size()));
    pictureStream.WriteInt32(0);
    pictureStream.WriteInt32(0);
    // These two values close the bounds that began with the zeros above; the next two give the
    // size at another scale. Without a rectangle all four are 0.
    pictureStream.WriteInt32(ScaledSide(width, 1027.0 / 10000.0));
    pictureStream.WriteInt32(ScaledSide(height, 1027.0 / 10000.0));
    pictureStream.WriteInt32(ScaledSide(width, 360.0));
    pictureStream.WriteInt32(ScaledSide(height, 360.0));
    pictureStream.WriteUInt32(compressed);
    pictureStream.WriteUChar(0);
    pictureStream.WriteUChar(0xFE);
    // Measuring the stream left it at its end, so it must be rewound before copying.
    packed.Seek(0);
    pictureStream.CopyFrom(packed);
    return Add(std::move(entry));
  }
  ++m_LeftOut;
  return 0;
}

std::uint32_t CBlipStore::AddPatternBlip(CBinaryStream& pictureStream, const std::uint8_t* pattern,
                                         std::uint32_t rows) {
  // A null pattern gives no rows, and the cap of 4096 bounds the sizes below. The data is a
  // 40-byte bitmap header, two 4-byte colours and 4 bytes per row, because bitmap rows are padded
  // to 32 bits. Eight rows make 80 data bytes and a blip of 105.
  rows = pattern != nullptr ? std::min<std::uint32_t>(rows, 0x1000) : 0;
  auto entry = NewEntryAt(pictureStream, BLIP_DIB, 25);
  entry->m_DataSize = rows * 4 + 48;
  WriteBlipHeader(pictureStream, 0, 0x7A8, 0xF01F, entry->m_DataSize + 17);
  pictureStream.Write(entry->m_Identifier, 16);
  pictureStream.WriteUChar(0xFF);
  pictureStream.WriteUInt32(40);
  pictureStream.WriteInt32(8);
  pictureStream.WriteInt32(static_cast<std::int32_t>(rows));
  pictureStream.WriteUInt16(1);
  pictureStream.WriteUInt16(1);
  pictureStream.WriteUInt32(0);
  pictureStream.WriteUInt32(rows * 4);
  pictureStream.WriteInt32(2953);
  pictureStream.WriteInt32(2953);
  pictureStream.WriteUInt32(2);
  pictureStream.WriteUInt32(2);
  // Colour 0 is white and colour 1 black, so clear bits show white and set bits black.
  pictureStream.WriteUInt32(0x00FFFFFF);
  pictureStream.WriteUInt32(0x00000000);
  // The bitmap is stored bottom-up: the last pattern line comes first.
  for (std::uint32_t i = rows; i-- > 0;) pictureStream.WriteUInt32(pattern[i]);
  return Add(std::move(entry));
}

void CBlipStore::ShiftOffsets(std::int32_t delta) {
  // The unsigned addition wraps, so a negative delta moves offsets down: 100 with a delta of -40
  // becomes 60.
  for (auto& entry : m_Entries) entry->m_Offset += static_cast<std::uint32_t>(delta);
}

bool CBlipStore::GetEntryInfo(std::uint32_t index, std::uint32_t reserved[3]) const {
  const CBlipEntry* entry = GetEntry(index);
  if (entry == nullptr) return false;
  std::copy(entry->m_Reserved, entry->m_Reserved + 3, reserved);
  return true;
}

bool WritePictureAsJpeg(CMapObject* picture, std::vector<BYTE>& out) {
  out.clear();
  auto* raster = dynamic_cast<CRasterPictureObject*>(picture);
  if (raster == nullptr || raster->m_Bitmap == nullptr) return false;
  HGLOBAL dib = BitmapToDibEx(raster->m_Bitmap, 0, 24, raster->m_Palette);
  if (dib == nullptr) return false;
  bool written = false;
  const SIZE_T blockSize = GlobalSize(dib);
  const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
  if (block != nullptr && blockSize >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER header;
    std::memcpy(&header, block, sizeof header);
    const std::int64_t width = header.biWidth;
    const bool topDown = header.biHeight < 0;
    // Widened before the sign change, because the smallest 32-bit height has no positive 32-bit
    // counterpart.
    const std::int64_t height = topDown ? -std::int64_t{header.biHeight} : header.biHeight;
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const std::int64_t stride = (width * 3 + 3) & ~std::int64_t{3};
    const std::size_t bitsAt = DibBitsOffset(block);
    // 65535 is the largest side a JPEG can state. The order of the tests matters: the offset is
    // compared with the block size before the subtraction, which would otherwise wrap.
    if (header.biBitCount == 24 && width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
        bitsAt <= blockSize && static_cast<std::uint64_t>(stride * height) <= blockSize - bitsAt) {
      const BYTE* bits = block + bitsAt;
      // One buffer serves all rows, so the pointer the row function answers holds just until its
      // next call.
      std::vector<BYTE> line(static_cast<std::size_t>(width) * 3);
      // Rows top-down, each pixel's blue, green, red turned into red,
      // green, blue.
      auto row = [&](int y) -> const BYTE* {
        // In a bottom-up bitmap of height 10, output row 0 is read from stored row 9.
        const std::int64_t source = topDown ? y : height - 1 - y;
        const BYTE* in = bits + source * stride;
        for (std::int64_t x = 0; x < width; ++x) {
          line[static_cast<std::size_t>(x * 3)] = in[x * 3 + 2];
          line[static_cast<std::size_t>(x * 3 + 1)] = in[x * 3 + 1];
          line[static_cast<std::size_t>(x * 3 + 2)] = in[x * 3];
        }
        return line.data();
      };
      written = EncodeJpeg(row, static_cast<int>(width), static_cast<int>(height), 3, 90, out);
    }
  }
  if (block != nullptr) GlobalUnlock(dib);
  GlobalFree(dib);
  // A failed encoding may have left bytes in out; the caller must not see them.
  if (!written) out.clear();
  return written;
}
