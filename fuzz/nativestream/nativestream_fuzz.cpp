// Fuzz target: a loading native archive stream over arbitrary bytes,
// reading a mix of typed values, strings, characters, global blocks, DIBs
// with their palettes, bitmaps, colours, font tables, cells and geometry
// rows chosen by the data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CCell.h"
#include "core/CFontMap.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CGdiObject.h"

namespace {

// Each step consumes at least its operation byte, so the loop ends with
// the data; the bound only keeps a single run short.
constexpr int kMaxSteps = 1024;

void ReadOne(CArchiveStream& ar, BYTE op) {
  switch (op % 14) {
    case 0: {
      CString text;
      ar.ReadString(text);
      break;
    }
    case 1: {
      // Readers bound a character count before they read into a buffer.
      char buffer[33];
      const int count = ar.ReadInt32();
      ar.ReadChars(buffer, count < 0 ? count : count % 33);
      break;
    }
    case 2: {
      HGLOBAL block = nullptr;
      ar >> block;
      if (block != nullptr) GlobalFree(block);
      break;
    }
    case 3: {
      HGLOBAL block = nullptr;
      CPalette palette;
      if (ar.ReadDib(block, &palette) && block != nullptr) GlobalFree(block);
      break;
    }
    case 4: {
      CBitmap bitmap;
      ar.ReadBitmap(&bitmap);
      break;
    }
    case 5: {
      COLORREF color = 0;
      SerializeColor(ar, color);
      break;
    }
    case 6: {
      CFontMap fonts;
      fonts.Serialize(ar);
      break;
    }
    case 7: {
      CDoubleCell cell;
      cell.Serialize(ar);
      break;
    }
    case 8: {
      CStringCell cell;
      cell.Serialize(ar);
      break;
    }
    case 9: {
      CSegmentRow row;
      row.SetRowType(ar.ReadByte() % 4);
      row.Serialize(ar, ar.ReadByte() % 40);
      break;
    }
    case 10: {
      CSplineKnotRow row;
      row.Serialize(ar, ar.ReadByte() % 40);
      break;
    }
    case 11:
      ar.ReadCount(ar.ReadByte());
      break;
    case 12:
      ar.ReadDouble();
      ar.ReadInt16();
      break;
    default: {
      const BYTE count = ar.ReadByte();
      std::vector<BYTE> buffer(static_cast<std::size_t>(count) * 37);
      ar.Read(buffer.data(), static_cast<UINT>(buffer.size()));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFF) return 0;
  std::vector<BYTE> bytes(data, data + size);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  try {
    // The smallest buffer makes the refill and bypass paths run often.
    CArchiveStream ar(&file, CArchiveStream::load, CArchiveStream::MinBufferSize);
    for (int step = 0; step < kMaxSteps; ++step) ReadOne(ar, ar.ReadByte());
  } catch (CArchiveException&) {
  } catch (CFileException&) {
  }
  return 0;
}
