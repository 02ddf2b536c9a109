// Fuzz target: a loading CArchive over arbitrary bytes, reading a mix of
// strings, counts, arrays, text lines and typed values chosen by the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"

namespace {

// Each step consumes at least its operation byte, so the loop ends with
// the data; the bound only keeps a single run short.
constexpr int kMaxSteps = 4096;

void ReadOne(CArchive& ar, BYTE op) {
  switch (op % 12) {
    case 0: {
      CString text;
      ar >> text;
      break;
    }
    case 1:
      ar.ReadCount();
      break;
    case 2: {
      // The shape of every array reader: a checked count, then elements.
      const DWORD_PTR count = ar.ReadCountChecked(sizeof(WORD));
      std::vector<WORD> items;
      items.reserve(count);
      for (DWORD_PTR i = 0; i < count; ++i) {
        WORD item;
        ar >> item;
        items.push_back(item);
      }
      break;
    }
    case 3: {
      BYTE value;
      ar >> value;
      break;
    }
    case 4: {
      WORD value;
      ar >> value;
      break;
    }
    case 5: {
      LONG value;
      ar >> value;
      break;
    }
    case 6: {
      double value;
      ar >> value;
      break;
    }
    case 7: {
      ULONGLONG value;
      ar >> value;
      break;
    }
    case 8: {
      float value;
      ar >> value;
      break;
    }
    case 9: {
      CString line;
      ar.ReadString(line);
      break;
    }
    case 10: {
      BYTE max;
      ar >> max;
      char buffer[32];
      ar.ReadString(buffer, max % (sizeof buffer + 1));
      break;
    }
    default: {
      BYTE count;
      ar >> count;
      BYTE buffer[256];
      ar.Read(buffer, count);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFF) return 0;
  std::vector<BYTE> bytes(data, data + size);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  try {
    // A small buffer makes the refill paths run often.
    CArchive ar(&file, CArchive::load, 64);
    for (int step = 0; step < kMaxSteps; ++step) {
      BYTE op;
      ar >> op;
      ReadOne(ar, op);
    }
    ar.Close();
  } catch (CArchiveException&) {
  } catch (CFileException&) {
  }
  return 0;
}
