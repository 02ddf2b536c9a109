// Target-device records and storage media.
#include "platform/ui/framework/ole/OleDataTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/WinMetaFile.h"

namespace {

// Packs a printer's names and settings into a flat target-device record and reads them back, and
// releases or copies storage media. In a record each name is stored as terminated UTF-16 at an
// offset kept in the header, and the settings follow as a DEVMODEW; text is converted between that
// and the ANSI code page in both directions. Reading checks each offset and size against the
// record before following it. Media are handled by their tymed, which decides what the handle is
// and how it must be freed or duplicated.
std::u16string Wide(const CString& text) {
  return CodePageToUtf16(std::string_view(static_cast<const char*>(text), static_cast<size_t>(text.GetLength())),
                         CP_ACP);
}

// Appends the name and writes the place where it starts into the header field. The offset is taken
// before the bytes are added. An empty name still stores its terminator, so its offset is not
// zero.
void PutWideName(std::vector<BYTE>& record, const CString& text, std::size_t offsetField) {
  const std::u16string wide = Wide(text);
  const auto offset = static_cast<WORD>(record.size());
  std::memcpy(record.data() + offsetField, &offset, sizeof offset);
  const auto* bytes = reinterpret_cast<const BYTE*>(wide.c_str());
  record.insert(record.end(), bytes, bytes + (wide.size() + 1) * sizeof(char16_t));
}

// The terminated UTF-16 name at offset, converted; false when it does not
// end inside the record.
bool ReadWideName(const BYTE* record, DWORD size, WORD offset, CString* name) {
  // A zero offset means the record has no such name, which reads as empty text and is no error.
  if (offset == 0) {
    if (name) name->Empty();
    return true;
  }
  // A name may not start inside the header, where the offsets themselves lie.
  if (offset < kTargetDeviceHeaderSize || offset >= size) return false;
  std::u16string text;
  for (DWORD at = offset;; at += 2) {
    // Both bytes of a unit must lie inside: in a record of 20 bytes the last unit can start at 18.
    // The unit is copied out because the offset may be odd.
    if (at + 2 > size) return false;
    char16_t unit = 0;
    std::memcpy(&unit, record + at, sizeof unit);
    if (unit == 0) break;
    text.push_back(unit);
  }
  if (name) *name = CString(std::string_view(Utf16ToCodePage(text, CP_ACP)));
  return true;
}

// The fixed array may be full and have no terminator, so the scan stops at N. At most N - 1 bytes
// are copied over zeros, which leaves the result terminated.
template <std::size_t N>
void NarrowName(const WCHAR (&wide)[N], char (&narrow)[N]) {
  std::size_t length = 0;
  while (length < N && wide[length] != 0) ++length;
  const std::string text = Utf16ToCodePage(std::u16string_view(wide, length), CP_ACP);
  std::memset(narrow, 0, N);
  std::memcpy(narrow, text.data(), std::min(text.size(), N - 1));
}

// The reverse of NarrowName, with the same bound on reading and the same terminated, zero-filled
// result.
template <std::size_t N>
void WidenName(const char (&narrow)[N], WCHAR (&wide)[N]) {
  const std::u16string text = CodePageToUtf16(std::string_view(narrow, strnlen(narrow, N)), CP_ACP);
  std::fill(std::begin(wide), std::end(wide), 0);
  std::copy_n(text.begin(), std::min(text.size(), N - 1), wide);
}

}  // namespace

std::vector<BYTE> MakeTargetDevice(const CString& driver, const CString& device, const CString& port,
                                   const DEVMODE* devMode) {
  std::vector<BYTE> record(kTargetDeviceHeaderSize, 0);
  PutWideName(record, driver, offsetof(DVTARGETDEVICE, tdDriverNameOffset));
  PutWideName(record, device, offsetof(DVTARGETDEVICE, tdDeviceNameOffset));
  PutWideName(record, port, offsetof(DVTARGETDEVICE, tdPortNameOffset));
  // Without settings the header's offset stays zero, which ReadTargetDevice takes as none. The
  // padding starts the structure at a multiple of four: a record of 30 bytes gets two more.
  if (devMode != nullptr) {
    while (record.size() % 4 != 0) record.push_back(0);
    // The fields are copied one by one because the two structures differ in layout: the names have
    // one byte per character in one and two in the other. The driver's private data is not carried
    // over, and dmDriverExtra stays zero to say so.
    DEVMODEW wide{};
    WidenName(devMode->dmDeviceName, wide.dmDeviceName);
    WidenName(devMode->dmFormName, wide.dmFormName);
    wide.dmSpecVersion = devMode->dmSpecVersion;
    wide.dmDriverVersion = devMode->dmDriverVersion;
    wide.dmSize = sizeof(DEVMODEW);
    wide.dmFields = devMode->dmFields;
    wide.dmOrientation = devMode->dmOrientation;
    wide.dmPaperSize = devMode->dmPaperSize;
    wide.dmPaperLength = devMode->dmPaperLength;
    wide.dmPaperWidth = devMode->dmPaperWidth;
    wide.dmScale = devMode->dmScale;
    wide.dmCopies = devMode->dmCopies;
    wide.dmDefaultSource = devMode->dmDefaultSource;
    wide.dmPrintQuality = devMode->dmPrintQuality;
    wide.dmColor = devMode->dmColor;
    wide.dmDuplex = devMode->dmDuplex;
    wide.dmYResolution = devMode->dmYResolution;
    wide.dmTTOption = devMode->dmTTOption;
    wide.dmCollate = devMode->dmCollate;
    wide.dmLogPixels = devMode->dmLogPixels;
    wide.dmBitsPerPel = devMode->dmBitsPerPel;
    wide.dmPelsWidth = devMode->dmPelsWidth;
    wide.dmPelsHeight = devMode->dmPelsHeight;
    wide.dmDisplayFlags = devMode->dmDisplayFlags;
    wide.dmDisplayFrequency = devMode->dmDisplayFrequency;
    const auto offset = static_cast<WORD>(record.size());
    std::memcpy(record.data() + offsetof(DVTARGETDEVICE, tdExtDevmodeOffset), &offset, sizeof offset);
    const auto* bytes = reinterpret_cast<const BYTE*>(&wide);
    record.insert(record.end(), bytes, bytes + sizeof wide);
  }
  // The total is known only now, after the names and settings are in, and goes into the first four
  // bytes.
  const auto size = static_cast<DWORD>(record.size());
  std::memcpy(record.data(), &size, sizeof size);
  return record;
}

// Each output may be null. Outputs are filled as the reading goes on, so after a FALSE the names
// may already have been changed and must not be relied on.
BOOL ReadTargetDevice(const DVTARGETDEVICE* target, DWORD available, CString* driver, CString* device,
                      CString* port, DEVMODE* devMode, BOOL* hasDevMode) {
  if (target == nullptr || available < kTargetDeviceHeaderSize) return FALSE;
  const auto* record = reinterpret_cast<const BYTE*>(target);
  DWORD size = 0;
  WORD offsets[4] = {};
  std::memcpy(&size, record, sizeof size);
  // The four offsets follow the size in the order driver, device, port, settings.
  std::memcpy(offsets, record + 4, sizeof offsets);
  // The record's own size sets the limit for all later checks, so it must first fit in what the
  // caller has.
  if (size < kTargetDeviceHeaderSize || size > available) return FALSE;
  if (!ReadWideName(record, size, offsets[0], driver) || !ReadWideName(record, size, offsets[1], device) ||
      !ReadWideName(record, size, offsets[2], port))
    return FALSE;
  if (hasDevMode) *hasDevMode = FALSE;
  if (offsets[3] == 0) return TRUE;
  // The shortest settings accepted reach through dmFields, the mask that tells which of the other
  // fields count.
  constexpr DWORD leastDevMode = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);
  // The offset is compared with the size before the subtraction, which is unsigned and would wrap
  // to a huge number otherwise.
  if (offsets[3] < kTargetDeviceHeaderSize || offsets[3] > size || size - offsets[3] < leastDevMode) return FALSE;
  DEVMODEW wide{};
  WORD declared = 0;
  WORD extra = 0;
  std::memcpy(&declared, record + offsets[3] + offsetof(DEVMODEW, dmSize), sizeof declared);
  std::memcpy(&extra, record + offsets[3] + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  // The driver's extra bytes must lie in the record too, although they are not read: 220 declared
  // and 100 extra need 320 bytes after the offset.
  if (declared < leastDevMode || static_cast<DWORD>(declared) + extra > size - offsets[3]) return FALSE;
  // A shorter structure leaves the remaining fields zero, and a longer one is cut to the fields
  // known here.
  std::memcpy(&wide, record + offsets[3], std::min<std::size_t>(declared, sizeof wide));
  if (devMode != nullptr) {
    DEVMODE narrow{};
    NarrowName(wide.dmDeviceName, narrow.dmDeviceName);
    NarrowName(wide.dmFormName, narrow.dmFormName);
    narrow.dmSpecVersion = wide.dmSpecVersion;
    narrow.dmDriverVersion = wide.dmDriverVersion;
    // The size describes the structure handed out and not the one in the record.
    narrow.dmSize = sizeof(DEVMODE);
    narrow.dmFields = wide.dmFields;
    narrow.dmOrientation = wide.dmOrientation;
    narrow.dmPaperSize = wide.dmPaperSize;
    narrow.dmPaperLength = wide.dmPaperLength;
    narrow.dmPaperWidth = wide.dmPaperWidth;
    narrow.dmScale = wide.dmScale;
    narrow.dmCopies = wide.dmCopies;
    narrow.dmDefaultSource = wide.dmDefaultSource;
    narrow.dmPrintQuality = wide.dmPrintQuality;
    narrow.dmColor = wide.dmColor;
    narrow.dmDuplex = wide.dmDuplex;
    narrow.dmYResolution = wide.dmYResolution;
    narrow.dmTTOption = wide.dmTTOption;
    narrow.dmCollate = wide.dmCollate;
    narrow.dmLogPixels = wide.dmLogPixels;
    narrow.dmBitsPerPel = wide.dmBitsPerPel;
    narrow.dmPelsWidth = wide.dmPelsWidth;
    narrow.dmPelsHeight = wide.dmPelsHeight;
    narrow.dmDisplayFlags = wide.dmDisplayFlags;
    narrow.dmDisplayFrequency = wide.dmDisplayFrequency;
    *devMode = narrow;
  }
  if (hasDevMode) *hasDevMode = TRUE;
  return TRUE;
}

namespace {

// A bitmap of the same size and depth holding the same bits.
HBITMAP CopyBitmap(HBITMAP source) {
  BITMAP shape{};
  if (source == nullptr || GetObject(source, sizeof shape, &shape) != sizeof shape) return nullptr;
  // With no buffer the call returns the number of bytes needed.
  const LONG count = GetBitmapBits(source, 0, nullptr);
  if (count <= 0) return nullptr;
  std::vector<BYTE> bits(static_cast<size_t>(count));
  if (GetBitmapBits(source, count, bits.data()) != count) return nullptr;
  HBITMAP copy = CreateBitmap(shape.bmWidth, shape.bmHeight, shape.bmPlanes, shape.bmBitsPixel, nullptr);
  // A copy that did not take all the bits is deleted, so the caller gets a full copy or null.
  if (copy != nullptr && SetBitmapBits(copy, static_cast<DWORD>(count), bits.data()) != count) {
    DeleteObject(copy);
    copy = nullptr;
  }
  return copy;
}

}  // namespace

// Frees according to tymed, then resets the medium to empty, so that releasing it a second time
// finds no handle to free.
void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  if (medium->pUnkForRelease == nullptr) {
    if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal != nullptr) GlobalFree(medium->hGlobal);
    if (medium->tymed == TYMED_ENHMF && medium->hEnhMetaFile != nullptr) DeleteEnhMetaFile(medium->hEnhMetaFile);
    if (medium->tymed == TYMED_GDI && medium->hBitmap != nullptr) DeleteObject(medium->hBitmap);
    if (medium->tymed == TYMED_MFPICT && medium->hGlobal != nullptr) {
      // The metafile is deleted before its block is freed, as the block holds the only handle to
      // it. A block too small for the record is freed without being read.
      if (const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(medium->hGlobal))) {
        if (GlobalSize(medium->hGlobal) >= sizeof(METAFILEPICT)) DeleteMetaFile(picture->hMF);
        GlobalUnlock(medium->hGlobal);
      }
      GlobalFree(medium->hGlobal);
    }
  }
  *medium = STGMEDIUM{};
}

// Makes a copy that shares nothing with the source, so each can be released on its own. The target
// is written only on success and its old content is not released, so it should hold nothing that
// is still needed.
BOOL CopyStgMedium(const STGMEDIUM& source, STGMEDIUM* target) {
  if (target == nullptr) return FALSE;
  STGMEDIUM copy;
  copy.tymed = source.tymed;
  if (source.tymed == TYMED_HGLOBAL) {
    const SIZE_T size = GlobalSize(source.hGlobal);
    const void* from = GlobalLock(source.hGlobal);
    if (from == nullptr) return FALSE;
    copy.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
    void* to = copy.hGlobal != nullptr ? GlobalLock(copy.hGlobal) : nullptr;
    if (to != nullptr && size != 0) std::memcpy(to, from, size);
    // The source is unlocked before the allocation is tested, so a failure does not leave it
    // locked.
    GlobalUnlock(source.hGlobal);
    if (copy.hGlobal == nullptr) return FALSE;
    GlobalUnlock(copy.hGlobal);
  } else if (source.tymed == TYMED_MFPICT) {
    METAFILEPICT picture{};
    const auto* from = static_cast<const METAFILEPICT*>(GlobalLock(source.hGlobal));
    if (from == nullptr) return FALSE;
    const bool whole = GlobalSize(source.hGlobal) >= sizeof(METAFILEPICT);
    if (whole) picture = *from;
    GlobalUnlock(source.hGlobal);
    if (!whole) return FALSE;
    // Copying the record alone would leave two blocks with one metafile handle, and the second
    // release would delete it again. The metafile is therefore rebuilt from its bits, and the
    // copied record keeps the mapping mode and extents.
    const UINT size = GetMetaFileBitsEx(picture.hMF, 0, nullptr);
    std::vector<BYTE> bits(size);
    if (size == 0 || GetMetaFileBitsEx(picture.hMF, size, bits.data()) != size) return FALSE;
    picture.hMF = SetMetaFileBitsEx(size, bits.data());
    if (picture.hMF == nullptr) return FALSE;
    copy.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof picture);
    if (copy.hGlobal == nullptr) {
      // No block holds the new metafile yet, so it would be lost.
      DeleteMetaFile(picture.hMF);
      return FALSE;
    }
    std::memcpy(GlobalLock(copy.hGlobal), &picture, sizeof picture);
    GlobalUnlock(copy.hGlobal);
  } else if (source.tymed == TYMED_ENHMF) {
    // A null file name keeps the copy in memory.
    copy.hEnhMetaFile = CopyEnhMetaFile(source.hEnhMetaFile, nullptr);
    if (copy.hEnhMetaFile == nullptr) return FALSE;
  } else if (source.tymed == TYMED_GDI) {
    copy.hBitmap = CopyBitmap(source.hBitmap);
    if (copy.hBitmap == nullptr) return FALSE;
  } else {
    // Other kinds of medium are refused, not copied by handle.
    return FALSE;
  }
  *target = copy;
  return TRUE;
}
