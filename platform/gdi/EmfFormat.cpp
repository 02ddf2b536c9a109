// Little-endian field access and the header check for enhanced metafiles.
#include "platform/gdi/EmfFormat.h"

#include <algorithm>
#include <cstring>

// Decodes and encodes the little-endian fields of enhanced metafile records, and checks or writes
// the header record. A reader moves one position through a borrowed buffer, and a failed read or
// seek clears a flag that later calls never set again, so ParseEmfHeader can read a run of fields
// and test ok() once. The writer appends to its vector: BeginRecord leaves the size zero and
// returns the start, which EndRecord needs to patch the size once the fields are in.
void EmfReader::Seek(std::size_t pos) {
  if (pos > m_size) {
    m_ok = false;
    m_pos = m_size;
    return;
  }
  m_pos = pos;
}

// Divides instead of multiplying, so a huge count cannot overflow. With 12 bytes left and 8-byte
// items, 12 / 8 allows one. Neither the position nor ok() changes.
bool EmfReader::Fits(std::size_t offset, std::uint64_t count, std::size_t itemSize) const {
  if (offset > m_size) return false;
  return count <= (m_size - offset) / (itemSize ? itemSize : 1);
}

BYTE EmfReader::U8() {
  // The position never passes m_size, so this unsigned subtraction cannot wrap.
  if (!m_ok || m_size - m_pos < 1) {
    m_ok = false;
    return 0;
  }
  return m_data[m_pos++];
}

WORD EmfReader::U16() {
  if (!m_ok || m_size - m_pos < 2) {
    m_ok = false;
    return 0;
  }
  const WORD v = static_cast<WORD>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
  m_pos += 2;
  return v;
}

DWORD EmfReader::U32() {
  if (!m_ok || m_size - m_pos < 4) {
    m_ok = false;
    return 0;
  }
  const BYTE* p = m_data + m_pos;
  m_pos += 4;
  return DWORD{p[0]} | (DWORD{p[1]} << 8) | (DWORD{p[2]} << 16) | (DWORD{p[3]} << 24);
}

float EmfReader::F32() {
  const DWORD bits = U32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

RECT EmfReader::Rect() {
  RECT r;
  r.left = I32();
  r.top = I32();
  r.right = I32();
  r.bottom = I32();
  return r;
}

void EmfWriter::U16(WORD v) {
  bytes.push_back(static_cast<BYTE>(v));
  bytes.push_back(static_cast<BYTE>(v >> 8));
}

void EmfWriter::U32(DWORD v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void EmfWriter::F32(float v) {
  DWORD bits;
  std::memcpy(&bits, &v, sizeof bits);
  U32(bits);
}

void EmfWriter::Rect(const RECT& r) {
  I32(r.left);
  I32(r.top);
  I32(r.right);
  I32(r.bottom);
}

// Aligns to the start of the buffer, not of the record, so a record's size is a multiple of 4 only
// if it began on one.
void EmfWriter::Pad4() {
  while (bytes.size() % 4) bytes.push_back(0);
}

std::size_t EmfWriter::BeginRecord(DWORD type) {
  const std::size_t start = bytes.size();
  U32(type);
  U32(0);
  return start;
}

void EmfWriter::EndRecord(std::size_t start) {
  // Padding comes first so that the patched size counts it.
  Pad4();
  PatchU32(start + 4, static_cast<DWORD>(bytes.size() - start));
}

void EmfWriter::PatchU32(std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
}

namespace {

// An optional block inside the header: absent when its length is zero,
// otherwise wholly after the fixed fields and within the header record.
bool BlockInHeader(DWORD offset, std::uint64_t bytes, DWORD fixedEnd, DWORD headerSize) {
  if (bytes == 0) return true;
  // Testing offset against headerSize first keeps the subtraction from wrapping.
  return offset >= fixedEnd && offset <= headerSize && bytes <= headerSize - offset;
}

}  // namespace

bool ParseEmfHeader(const BYTE* data, std::size_t size, ENHMETAHEADER* header) {
  if (!data || size < kEmfHeaderBaseSize) return false;
  EmfReader in(data, size);
  ENHMETAHEADER h{};
  h.iType = in.U32();
  h.nSize = in.U32();
  h.rclBounds = in.Rect();
  h.rclFrame = in.Rect();
  h.dSignature = in.U32();
  h.nVersion = in.U32();
  h.nBytes = in.U32();
  h.nRecords = in.U32();
  h.nHandles = in.U16();
  h.sReserved = in.U16();
  h.nDescription = in.U32();
  h.offDescription = in.U32();
  h.nPalEntries = in.U32();
  h.szlDevice.cx = in.I32();
  h.szlDevice.cy = in.I32();
  h.szlMillimeters.cx = in.I32();
  h.szlMillimeters.cy = in.I32();
  if (!in.ok() || h.iType != EMR_HEADER || h.dSignature != ENHMETA_SIGNATURE) return false;
  if (h.nSize < kEmfHeaderBaseSize || h.nSize % 4 != 0 || h.nSize > h.nBytes) return false;
  if (h.nBytes > size || h.nBytes % 4 != 0) return false;
  // The smallest whole metafile is its header and an end record.
  if (h.nBytes - h.nSize < 20) return false;
  if (h.nHandles == 0) return false;  // entry 0 is the metafile itself
  // The description and pixel format must not overlap the fixed fields
  // present, so the first optional block's offset bounds the extensions.
  DWORD fixedEnd = kEmfHeaderBaseSize;
  // With nSize 108 and a description at 88, neither extension is read and their fields stay zero;
  // with one at 100, only the first is.
  DWORD firstBlock = h.nSize;
  if (h.nDescription) firstBlock = std::min(firstBlock, h.offDescription);
  if (h.nSize >= kEmfHeaderExt1Size && firstBlock >= kEmfHeaderExt1Size) {
    h.cbPixelFormat = in.U32();
    h.offPixelFormat = in.U32();
    h.bOpenGL = in.U32();
    fixedEnd = kEmfHeaderExt1Size;
    if (h.cbPixelFormat) firstBlock = std::min(firstBlock, h.offPixelFormat);
    if (h.nSize >= kEmfHeaderExt2Size && firstBlock >= kEmfHeaderExt2Size) {
      h.szlMicrometers.cx = in.I32();
      h.szlMicrometers.cy = in.I32();
      fixedEnd = kEmfHeaderExt2Size;
    }
  }
  if (!in.ok()) return false;
  // Widened before doubling: in 32 bits a count of 0x80000000 would wrap to 0 and pass as an
  // absent block.
  if (!BlockInHeader(h.offDescription, std::uint64_t{h.nDescription} * 2, kEmfHeaderBaseSize, h.nSize)) return false;
  if (!BlockInHeader(h.offPixelFormat, h.cbPixelFormat, fixedEnd, h.nSize)) return false;
  // Null makes this a check only; on failure the caller's header is left untouched.
  if (header) *header = h;
  return true;
}

void WriteEmfHeader(EmfWriter& out, const ENHMETAHEADER& h, const std::u16string& description) {
  const std::size_t start = out.BeginRecord(EMR_HEADER);
  out.Rect(h.rclBounds);
  out.Rect(h.rclFrame);
  out.U32(ENHMETA_SIGNATURE);
  out.U32(h.nVersion ? h.nVersion : 0x10000);
  // The totals are written as given, so the caller must know them beforehand or patch them; nBytes
  // lies 48 bytes past start.
  out.U32(h.nBytes);
  out.U32(h.nRecords);
  out.U16(h.nHandles);
  out.U16(0);
  out.U32(static_cast<DWORD>(description.size()));
  // Counted from the record's start: the text directly follows the 108 bytes of fixed fields.
  out.U32(description.empty() ? 0 : kEmfHeaderExt2Size);
  out.U32(h.nPalEntries);
  out.I32(h.szlDevice.cx);
  out.I32(h.szlDevice.cy);
  out.I32(h.szlMillimeters.cx);
  out.I32(h.szlMillimeters.cy);
  out.U32(0);
  out.U32(0);
  out.U32(0);
  out.I32(h.szlMicrometers.cx);
  out.I32(h.szlMicrometers.cy);
  for (char16_t c : description) out.U16(c);
  // Five code units end at 118, so a record begun at 0 is padded to 120 while nDescription stays
  // 5.
  out.EndRecord(start);
}
