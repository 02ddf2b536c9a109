// The pictures of a presentation: the store that names them and the PNG
// and device-independent bitmaps read from the "Pictures" stream in memory.
#include <algorithm>
#include <cstring>
#include <vector>

#include "exchange/presentation/CPowerPointImporter.h"
#include "export/raster/DibUtils.h"
#include "export/raster/PictureLimits.h"
#include "export/raster/PngFile.h"
#include "objects/picture/CRasterPictureObject.h"
#include "platform/base/CMemFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Dib.h"
#include "storage/SvStorageStream.h"

namespace {

// No picture of a presentation is read into memory beyond this.
constexpr std::uint32_t kMaxPictureBytes = 64u << 20;
constexpr int kMaxStoreDepth = 16;

constexpr std::uint16_t kKindPng = 0x6E0;
constexpr std::uint16_t kKindDib = 0x7A8;

// A packed DIB in a movable block, or null.
HGLOBAL CopyToGlobal(const std::vector<BYTE>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return nullptr;
  if (void* data = GlobalLock(block)) {
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
  }
  GlobalFree(block);
  return nullptr;
}

}  // namespace

void CPowerPointImporter::ReadDrawingGroup(std::uint32_t length, int depth) {
  CBinaryStream& stream = *m_pDocumentStream;
  if (depth > kMaxStoreDepth) return;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  std::uint64_t position = stream.Tell();
  while (position + 8 <= end) {
    stream.Seek(static_cast<std::uint32_t>(position));
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    if (!PptStreamGood(stream) || header.End() > end) break;
    if (header.type == 0xF000) ReadDrawingGroup(header.length, depth + 1);
    if (header.type == 0xF001) ReadPictureStore(header.length);
    position = header.End();
  }
}

void CPowerPointImporter::ReadPictureStore(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  std::uint64_t position = stream.Tell();
  while (position + 8 <= end) {
    stream.Seek(static_cast<std::uint32_t>(position));
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    if (!PptStreamGood(stream) || header.End() > end) break;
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
    position = header.End();
  }
}

std::int64_t CPowerPointImporter::GetPictureOffset(int index) {
  if (m_pPictures == nullptr || index < 1 || static_cast<std::size_t>(index) > m_PictureStore.size()) return -1;
  if (m_pPictures->Seek(kPptSeekEnd) == 0) return -1;
  return m_PictureStore[static_cast<std::size_t>(index) - 1].first;
}

CMapObject* CPowerPointImporter::LoadPicture(int index) {
  const std::int64_t offset = GetPictureOffset(index);
  if (offset < 0) return nullptr;
  CBinaryStream& pictures = *m_pPictures;
  const std::uint32_t size = pictures.Seek(kPptSeekEnd);
  pictures.Seek(static_cast<std::uint32_t>(offset));
  CPptRecordHeader header;
  ReadRecordHeader(pictures, header);
  if (!PptStreamGood(pictures) || header.type <= 0xF017 || header.End() > size) return nullptr;
  const std::uint16_t kind = header.instance & 0xFFFE;
  if (kind != kKindPng && kind != kKindDib) return nullptr;
  // Identifiers (one or two of 16 bytes) and a tag byte come first.
  const std::uint32_t skip = ((header.instance & 1) != 0 ? 32 : 16) + 1;
  if (header.length <= skip || header.length - skip > kMaxPictureBytes) return nullptr;
  std::vector<BYTE> bytes(header.length - skip);
  pictures.Seek(header.position + 8 + skip);
  if (pictures.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()) return nullptr;

  HGLOBAL dib = nullptr;
  if (kind == kKindPng) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    dib = ReadPngToDib(&file);
  } else {
    // Only a DIB whose header, colours and pixels are all there and within
    // the picture limits is made a bitmap.
    const auto view = ParsePackedDib(bytes.data(), bytes.size());
    const bool knownHeader = view && (view->layout.headerSize == 12 || view->layout.headerSize == 40 ||
                                      view->layout.headerSize == 108);
    if (knownHeader && IsPictureSizeAllowed(view->layout.width, view->layout.height)) dib = CopyToGlobal(bytes);
  }
  if (dib == nullptr) return nullptr;
  HBITMAP bitmap = DibToBitmap(dib);
  GlobalFree(dib);
  if (bitmap == nullptr) return nullptr;
  auto* picture = new CRasterPictureObject;
  picture->SetBitmap(bitmap, nullptr, 0, 200, TRUE);
  return picture;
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
  return index > 0 ? LoadPicture(index) : nullptr;
}
