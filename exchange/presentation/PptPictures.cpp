// The pictures of a presentation: the store that names them and the
// metafiles, JPEG, PNG and device-independent bitmaps read from the
// "Pictures" stream in memory.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "exchange/presentation/CPowerPointImporter.h"
#include "core/PatternBrushes.h"
#include "export/raster/CJpegImageImpl.h"
#include "export/raster/DibUtils.h"
#include "platform/gdi/PictureLimits.h"
#include "export/raster/PngFile.h"
#include "objects/group/CGroupObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/picture/import/CPictImporter.h"
#include "platform/base/CMemFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/WinMetaFile.h"
#include "storage/CMemoryStream.h"
#include "storage/CZlibCodec.h"
#include "storage/SvStorageStream.h"
#include "view/mapview/CPlexarView.h"

namespace {

// No picture of a presentation is read into memory beyond this.
constexpr std::uint32_t kMaxPictureBytes = 64u << 20;
constexpr int kMaxStoreDepth = 16;

constexpr std::uint16_t kKindWmf = 0x216;
constexpr std::uint16_t kKindEmf = 0x3D4;
constexpr std::uint16_t kKindPict = 0x542;
constexpr std::uint16_t kKindJpeg = 0x46A;
constexpr std::uint16_t kKindPng = 0x6E0;
constexpr std::uint16_t kKindDib = 0x7A8;

// A packed DIB in a movable block, or null.
HGLOBAL CopyDibToGlobal(const BYTE* bytes, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return nullptr;
  if (void* data = GlobalLock(block)) {
    std::memcpy(data, bytes, size);
    GlobalUnlock(block);
    return block;
  }
  GlobalFree(block);
  return nullptr;
}

// Uncompressed size, bounds, size in EMU, compressed size, compression and
// filter bytes.
constexpr std::uint32_t kMetafileHeaderBytes = 34;
constexpr std::uint8_t kCompressionDeflate = 0;
constexpr std::uint8_t kCompressionNone = 0xFE;

// The metafile after its header: inflated (or taken as stored) to exactly
// its declared size; empty when either size is out of bounds, the
// compression is unknown or the data does not inflate to that size.
std::vector<BYTE> UnpackPptMetafile(const std::vector<BYTE>& body) {
  if (body.size() < kMetafileHeaderBytes) return {};
  std::uint32_t unpackedSize = 0;
  std::uint32_t packedSize = 0;
  std::memcpy(&unpackedSize, body.data(), 4);
  std::memcpy(&packedSize, body.data() + 28, 4);
  const std::uint8_t compression = body[32];
  const std::size_t available = body.size() - kMetafileHeaderBytes;
  if (unpackedSize == 0 || unpackedSize > kMaxPictureBytes || packedSize == 0 || packedSize > available) return {};
  const BYTE* packed = body.data() + kMetafileHeaderBytes;
  if (compression == kCompressionNone) {
    if (packedSize != unpackedSize) return {};
    return std::vector<BYTE>(packed, packed + packedSize);
  }
  if (compression != kCompressionDeflate) return {};
  std::vector<BYTE> unpacked(unpackedSize);
  CMemoryStream source(const_cast<BYTE*>(packed), packedSize, STG_READ);
  CZlibCodec codec(0x8000, 0x8000, 8);
  codec.BeginCompression(6);
  const std::int32_t produced = codec.Decompress(source, unpacked.data(), unpackedSize);
  codec.EndCompression();
  if (produced < 0 || static_cast<std::uint32_t>(produced) != unpackedSize) return {};
  return unpacked;
}

// A vector picture of a Windows or enhanced metafile, or null when the
// metafile's header does not check out.
CMapObject* MakePptVectorPicture(std::uint16_t kind, const std::vector<BYTE>& metafile) {
  if (metafile.empty()) return nullptr;
  const UINT size = static_cast<UINT>(metafile.size());
  HENHMETAFILE handle = kind == kKindWmf ? SetWinMetaFileBits(size, metafile.data(), nullptr, nullptr)
                                         : SetEnhMetaFileBits(size, metafile.data());
  if (handle == nullptr) return nullptr;
  auto picture = std::make_unique<CVectorPictureObject>();
  if (picture->SetMetafile(handle) == 0) return nullptr;
  return picture.release();
}

// The logical palette of a bitmap's colour table, entry k taking colour k
// and its fourth byte as flags; null without a table.
HPALETTE MakePptDibPalette(const DibLayout& layout) {
  if (layout.colors.empty() || layout.colors.size() > 256) return nullptr;
  std::vector<BYTE> block(kLogPaletteHeaderSize + layout.colors.size() * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = kPaletteVersion;
  palette->palNumEntries = static_cast<WORD>(layout.colors.size());
  for (std::size_t k = 0; k < layout.colors.size(); ++k) {
    const RGBQUAD& colour = layout.colors[k];
    const PALETTEENTRY entry{colour.rgbRed, colour.rgbGreen, colour.rgbBlue, colour.rgbReserved};
    std::memcpy(block.data() + kLogPaletteHeaderSize + k * sizeof entry, &entry, sizeof entry);
  }
  return CreatePalette(palette);
}

// A packed DIB of a JPEG decoded in memory, or null.
HGLOBAL DecodePptJpeg(const std::vector<BYTE>& bytes) {
  CJpegImageImpl image("");
  if (image.LoadFromMemory(bytes.data(), bytes.size()) == 0 || image.GetDib() == nullptr) return nullptr;
  const auto* dib = reinterpret_cast<const BYTE*>(image.GetDib());
  return CopyDibToGlobal(dib, image.GetDibSize());
}

// Eight pixel rows of a pattern picture, each a byte, and the fill pattern
// they stand for.
struct PptPatternEntry {
  BYTE rows[8];
  BYTE pattern;
};
constexpr PptPatternEntry kPptPatterns[] = {
    {{0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F}, 10}, {{0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF, 0x7F}, 10},
    {{0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77}, 10}, {{0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}, 9},
    {{0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55}, 9},  {{0xEA, 0x55, 0xAA, 0x55, 0xAE, 0x55, 0xAA, 0x55}, 9},
    {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 8},  {{0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11}, 8},
    {{0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88}, 8},  {{0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00, 0x88}, 11},
    {{0x00, 0x01, 0x00, 0x10, 0x00, 0x01, 0x00, 0x10}, 11}, {{0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00}, 11},
    {{0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77}, 32}, {{0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE}, 33},
    {{0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33}, 32}, {{0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC}, 33},
    {{0x7C, 0xF8, 0xF1, 0xE3, 0xC7, 0x8F, 0x1F, 0x3E}, 4},  {{0x3E, 0x1F, 0x8F, 0xC7, 0xE3, 0xF1, 0xF8, 0x7C}, 5},
    {{0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}, 31}, {{0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00}, 30},
    {{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}, 31}, {{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, 30},
    {{0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}, 23}, {{0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}, 22},
    {{0xFF, 0xFF, 0xEE, 0xDD, 0xBB, 0x77, 0xFF, 0xFF}, 15}, {{0xFF, 0xFF, 0x77, 0xBB, 0xDD, 0xEE, 0xFF, 0xFF}, 15},
    {{0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 0x0F}, 15}, {{0xF7, 0xF7, 0xF7, 0xF7, 0x7F, 0x7F, 0x7F, 0x7F}, 15},
    {{0xFB, 0xDF, 0xFE, 0xEF, 0xFD, 0xBF, 0xF7, 0x7F}, 11}, {{0x72, 0xF3, 0x3F, 0x27, 0xE4, 0xFC, 0xCF, 0x4E}, 14},
    {{0xE7, 0xDB, 0xBD, 0x7E, 0xE7, 0xDB, 0xBD, 0x7E}, 35}, {{0x3F, 0xDA, 0xE7, 0xFF, 0x3F, 0xDA, 0xE7, 0xFF}, 35},
    {{0x7E, 0xBD, 0xDB, 0xE7, 0xF7, 0xFB, 0xFD, 0xFE}, 7},  {{0xF7, 0xF7, 0xF7, 0x00, 0x7F, 0x7F, 0x7F, 0x00}, 13},
    {{0xAE, 0xDD, 0xEB, 0x77, 0xBA, 0xDD, 0xAB, 0x77}, 36}, {{0x0F, 0x0F, 0x0F, 0x0F, 0xAA, 0x55, 0xAA, 0x55}, 28},
    {{0x7F, 0xFE, 0x7F, 0xFF, 0xEF, 0xF7, 0xEF, 0xFF}, 16}, {{0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x55}, 6},
    {{0xFF, 0xDD, 0xFF, 0xF7, 0xFF, 0xDD, 0xFF, 0x7F}, 14}, {{0xFE, 0xFE, 0xFD, 0xF3, 0xCF, 0xB7, 0x7B, 0xFC}, 36},
    {{0x66, 0x00, 0x99, 0x00, 0x66, 0x00, 0x99, 0x00}, 29}, {{0x07, 0x07, 0x67, 0x88, 0x70, 0x70, 0x76, 0x88}, 19},
    {{0x77, 0x77, 0x77, 0x00, 0x77, 0x77, 0x77, 0x00}, 6},  {{0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x00}, 6},
    {{0x66, 0x99, 0x99, 0x66, 0x66, 0x99, 0x99, 0x66}, 11}, {{0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}, 13},
    {{0xFE, 0x7D, 0xBB, 0xD7, 0xEF, 0xD7, 0xBB, 0x7D}, 7},  {{0xFF, 0xEF, 0xC7, 0x83, 0x01, 0x83, 0xC7, 0xEF}, 26},
};
static_assert(sizeof kPptPatterns / sizeof kPptPatterns[0] == 48);

// The fill pattern of eight rows as stored, or 0 when they match none.
int MatchPptPatternRows(const std::uint32_t rows[8]) {
  for (const PptPatternEntry& entry : kPptPatterns) {
    bool same = true;
    for (int i = 0; i < 8 && same; ++i) same = rows[i] == entry.rows[i];
    if (same) return entry.pattern;
  }
  // The built-in patterns, both ways up: a bitmap may store its rows from
  // the bottom.
  for (int code = FirstPatternCode; code <= LastPatternCode; ++code) {
    const WORD* table = GetFillPatternRows(code);
    bool down = true;
    bool up = true;
    for (int i = 0; i < 8; ++i) {
      down = down && (rows[i] & 0xFF) == (table[i] & 0xFF);
      up = up && (rows[i] & 0xFF) == (table[7 - i] & 0xFF);
    }
    if (down || up) return code;
  }
  return 0;
}

}  // namespace

bool CPowerPointImporter::ReadPatternBits(CBinaryStream& stream, std::uint32_t* rows, int n) {
  CPptRecordHeader header;
  ReadRecordHeader(stream, header);
  if (!PptStreamGood(stream) || header.type <= 0xF017 || (header.instance & 1) != 0) return false;
  // A pattern's record is small: its identifier, tag, header, two colours
  // and 32 bytes of pixels.
  if (header.length < 17 + 12 || header.length > 17 + 108 + 2 * 4 + 32) return false;
  std::vector<BYTE> body(header.length);
  if (stream.Read(body.data(), header.length) != header.length) return false;
  const auto view = ParsePackedDib(body.data() + 17, body.size() - 17);
  if (!view) return false;
  const DibLayout& layout = view->layout;
  const DWORD h = layout.headerSize;
  if (h != 12 && h != 40 && h != 108) return false;
  if (layout.bitCount != 1 || layout.width != 8 || layout.height != 8) return false;
  // Exactly the pixels of eight rows of 32 bits follow the header and its
  // colour table.
  if (std::uint64_t{header.length} != 17 + std::uint64_t{layout.infoBytes} + 32) return false;
  const BYTE* pixels = view->bits;
  if (n >= 1) {
    for (int i = 0; i < n && i < 8; ++i) std::memcpy(&rows[i], pixels + 4 * i, 4);
  } else {
    std::memcpy(rows, pixels, 32);
  }
  return true;
}

void CPowerPointImporter::ApplyPatternPicture(CMapObject* object, std::uint32_t index) {
  if (index > 0x7FFFFFFF) return;
  const std::int64_t offset = GetPictureOffset(static_cast<int>(index));
  if (offset < 0) return;
  m_pPictures->Seek(static_cast<std::uint32_t>(offset));
  std::uint32_t rows[8] = {};
  if (!ReadPatternBits(*m_pPictures, rows, 8)) return;
  if (const int pattern = MatchPptPatternRows(rows); pattern != 0) object->SetFillPattern(pattern);
}

void CPowerPointImporter::ReadDrawingGroup(std::uint32_t length, int depth) {
  CBinaryStream& stream = *m_pDocumentStream;
  if (depth > kMaxStoreDepth) return;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == 0xF000) ReadDrawingGroup(header.length, depth + 1);
    if (header.type == 0xF001) ReadPictureStore(header.length);
    return true;
  });
}

void CPowerPointImporter::ReadPictureStore(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == 0xF007 && header.length >= 36) {
      std::uint8_t entry[36] = {};
      stream.Read(entry, sizeof entry);
      std::uint32_t size = 0;
      std::uint32_t offset = 0;
      std::memcpy(&size, entry + 20, 4);
      std::memcpy(&offset, entry + 28, 4);
      m_PictureStore.emplace_back(offset, size);
    }
    // An entry longer than its fixed part (a name, an embedded picture) is
    // stepped over whole.
    return true;
  });
}

std::int64_t CPowerPointImporter::GetPictureOffset(int index) {
  if (m_pPictures == nullptr || index < 1 || static_cast<std::size_t>(index) > m_PictureStore.size()) return -1;
  const std::uint32_t size = m_pPictures->Seek(kPptSeekEnd);
  if (size == 0) return -1;
  // An offset past the picture stream is damage, and seeking there would
  // grow the stream to it: a few bytes of file could ask for gigabytes.
  const std::int64_t offset = m_PictureStore[static_cast<std::size_t>(index) - 1].first;
  if (offset < 0 || offset >= size) return -1;
  return offset;
}

CMapObject* CPowerPointImporter::LoadPictureData(int index) {
  const std::int64_t offset = GetPictureOffset(index);
  if (offset < 0) return nullptr;
  CBinaryStream& pictures = *m_pPictures;
  const std::uint32_t size = pictures.Seek(kPptSeekEnd);
  pictures.Seek(static_cast<std::uint32_t>(offset));
  CPptRecordHeader header;
  ReadRecordHeader(pictures, header);
  if (!PptStreamGood(pictures) || header.type <= 0xF017 || header.End() > size) return nullptr;
  const std::uint16_t kind = header.instance & 0xFFFE;
  if (kind == kKindPict) return LoadPictPicture(index);
  const bool metafile = kind == kKindWmf || kind == kKindEmf;
  if (!metafile && kind != kKindJpeg && kind != kKindPng && kind != kKindDib) return nullptr;
  // Identifiers (one or two of 16 bytes) come first, then a metafile's
  // header or a bitmap's tag byte.
  const std::uint32_t skip = ((header.instance & 1) != 0 ? 32 : 16) + (metafile ? 0 : 1);
  if (header.length <= skip || header.length - skip > kMaxPictureBytes) return nullptr;
  std::vector<BYTE> bytes(header.length - skip);
  pictures.Seek(header.position + 8 + skip);
  if (pictures.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()) return nullptr;
  if (metafile) return MakePptVectorPicture(kind, UnpackPptMetafile(bytes));

  HGLOBAL dib = nullptr;
  HPALETTE palette = nullptr;
  if (kind == kKindJpeg) {
    dib = DecodePptJpeg(bytes);
  } else if (kind == kKindPng) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    dib = ReadPngToDib(&file);
  } else {
    // Only a DIB whose header, colours and pixels are all there and within
    // the picture limits is made a bitmap; its colour table becomes the
    // picture's palette.
    const auto view = ParsePackedDib(bytes.data(), bytes.size());
    const bool knownHeader = view && (view->layout.headerSize == 12 || view->layout.headerSize == 40 ||
                                      view->layout.headerSize == 108);
    if (knownHeader && IsPictureSizeAllowed(view->layout.width, view->layout.height)) {
      dib = CopyDibToGlobal(bytes.data(), bytes.size());
      if (dib != nullptr) palette = MakePptDibPalette(view->layout);
    }
  }
  if (dib == nullptr) return nullptr;
  HBITMAP bitmap = DibToBitmap(dib);
  GlobalFree(dib);
  if (bitmap == nullptr) {
    if (palette != nullptr) DeleteObject(palette);
    return nullptr;
  }
  auto* picture = new CRasterPictureObject;
  picture->SetBitmap(bitmap, palette, 0, kind == kKindDib ? 0 : 200, TRUE);
  return picture;
}

CMapObject* CPowerPointImporter::LoadPictPicture(int index) {
  CPlexarView* view = FindMapView();
  const std::int64_t offset = GetPictureOffset(index);
  if (view == nullptr || offset < 0) return nullptr;
  CBinaryStream& pictures = *m_pPictures;
  const std::uint32_t size = pictures.Seek(kPptSeekEnd);
  pictures.Seek(static_cast<std::uint32_t>(offset));
  CPptRecordHeader header;
  ReadRecordHeader(pictures, header);
  if (!PptStreamGood(pictures) || header.End() > size) return nullptr;
  // The identifiers, then a header laid out as a metafile's.
  const std::uint32_t skip = (header.instance & 1) != 0 ? 32 : 16;
  if (header.length <= skip || header.length - skip > kMaxPictureBytes) return nullptr;
  std::vector<BYTE> bytes(header.length - skip);
  pictures.Seek(header.position + 8 + skip);
  if (pictures.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()) return nullptr;
  const std::vector<BYTE> picture = UnpackPptMetafile(bytes);
  if (picture.empty()) return nullptr;
  // The reader takes the picture as a file holds it, behind 512 bytes of
  // file header.
  std::vector<BYTE> file(512, 0);
  file.insert(file.end(), picture.begin(), picture.end());
  CPictImporter importer(1.0);
  try {
    if (importer.ReadBuffer(file.data(), file.size()) != 0 || importer.GetPrimitives().empty()) return nullptr;
    CPointTransform identity;
    std::unique_ptr<CMapObject> group(view->PlaceImportedGroup(&importer, &identity, CDoublePoint()));
    // Drawing that makes no shape (a line of no length) leaves no empty
    // group behind.
    if (group == nullptr || group->GetMemberCount() == 0) return nullptr;
    return group.release();
  } catch (...) {
    // A damaged picture or one that gives no shapes is skipped; the rest of
    // the slide goes on.
    return nullptr;
  }
}

CMapObject* CPowerPointImporter::ReadPicture(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint32_t start = stream.Tell();
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{start} + length, m_FirstPass.m_StreamSize);
  int index = 0;
  std::uint64_t position = start;
  while (position + 8 <= end && index == 0) {
    stream.Seek(static_cast<std::uint32_t>(position));
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    if (!PptStreamGood(stream) || header.End() > end) break;
    if (header.type == 0xF00B) {
      for (int i = 0; i < header.instance && stream.Tell() + 6 <= header.End(); ++i) {
        std::uint16_t id = 0;
        std::uint32_t value = 0;
        stream.ReadUInt16(id).ReadUInt32(value);
        if ((id & 0x3FFF) == 0x104 || (id & 0x3FFF) == 0x186) {
          index = static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
          break;
        }
      }
    }
    position = header.End();
  }
  stream.Seek(start);
  return index > 0 ? LoadPictureData(index) : nullptr;
}
