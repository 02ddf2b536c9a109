// Fuzz target: a binary stream over arbitrary bytes, reading typed values,
// counted strings, lines in both forms, byte-order marks and numbers in an
// order and with buffer sizes chosen by the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/CMemoryStream.h"

namespace {

// Each step reads at least its operation byte or ends, so the loop ends
// with the data; the bound only keeps a single run short.
constexpr int kBinarystreamFuzzMaxSteps = 4096;

void ReadOne(CBinaryStream& s, std::uint8_t op) {
  switch (op % 14) {
    case 0: {
      std::uint32_t v;
      s.ReadUInt32(v);
      break;
    }
    case 1: {
      double d;
      s.ReadDouble(d);
      break;
    }
    case 2: {
      CString text;
      s.ReadCountedString(text);
      break;
    }
    case 3: {
      CString line;
      s.ReadLine(line);
      break;
    }
    case 4: {
      CString line;
      s.ReadUtf16Line(line);
      break;
    }
    case 5:
      s.StartReadingUtf16Text();
      break;
    case 6: {
      std::int32_t v;
      s.ReadNumber(v);
      break;
    }
    case 7: {
      double d;
      s.ReadNumber(d);
      break;
    }
    case 8: {
      std::uint8_t size;
      s.ReadUChar(size);
      s.SetBufferSize(size);
      break;
    }
    case 9: {
      std::uint16_t to;
      s.ReadUInt16(to);
      s.Seek(to);
      break;
    }
    case 10: {
      char c = 0;
      s.ReadChar(c);
      s.PutBack(c);
      s.ReadChar(c);
      break;
    }
    case 11:
      s.SetByteOrder(s.IsSwapping() ? STREAM_LITTLE_ENDIAN : STREAM_BIG_ENDIAN);
      break;
    case 12: {
      std::int32_t quad[4];
      s.ReadQuad32(quad);
      break;
    }
    default: {
      std::uint8_t radix;
      s.ReadUChar(radix);
      s.SetNumberFormat(radix, 0, 0, ' ', false);
      std::uint32_t v;
      s.ReadNumber(v);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  CMemoryStream s(copy.data(), static_cast<std::uint32_t>(copy.size()), STG_READ);
  s.SetBufferSize(16);
  for (int step = 0; step < kBinarystreamFuzzMaxSteps; ++step) {
    std::uint8_t op;
    const std::uint32_t before = s.Tell();
    s.ReadUChar(op);
    if (s.IsEof() || s.Tell() == before) break;
    ReadOne(s, op);
    s.ClearError();
  }
  return 0;
}
