// Hand-made enhanced metafiles for the metafile tests: a record-by-record
// builder, float fields as record words, and loading bytes as a handle.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/gdi/EmfFormat.h"
#include "platform/gdi/EnhMetaFile.h"

// Builds a metafile record by record: a 108-byte header with the given
// frame (0.01 mm), a 96 dpi reference device, then the records and EOF.
class EmfBuilder {
 public:
  EmfWriter body;
  DWORD records = 0;

  void Record(DWORD type, std::initializer_list<DWORD> fields) {
    const std::size_t at = body.BeginRecord(type);
    for (DWORD f : fields) body.U32(f);
    body.EndRecord(at);
    ++records;
  }
  void Record(DWORD type, const std::vector<DWORD>& fields) {
    const std::size_t at = body.BeginRecord(type);
    for (DWORD f : fields) body.U32(f);
    body.EndRecord(at);
    ++records;
  }
  std::vector<BYTE> Bytes(RECT frame = {0, 0, 2540, 2540}, WORD handles = 4) const {
    ENHMETAHEADER h{};
    h.rclFrame = frame;
    h.nHandles = handles;
    h.nRecords = records + 2;
    h.szlDevice = {960, 960};
    h.szlMillimeters = {254, 254};
    h.szlMicrometers = {254000, 254000};
    EmfWriter out;
    WriteEmfHeader(out, h, u"");
    out.bytes.insert(out.bytes.end(), body.bytes.begin(), body.bytes.end());
    const std::size_t eof = out.BeginRecord(EMR_EOF);
    out.U32(0);
    out.U32(16);
    out.U32(20);
    out.EndRecord(eof);
    out.PatchU32(48, static_cast<DWORD>(out.bytes.size()));
    return out.bytes;
  }
};

inline DWORD F(float v) {
  DWORD bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

inline HENHMETAFILE Load(const std::vector<BYTE>& bytes) {
  return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
}
