// The vector picture: loading Windows and enhanced metafiles, sizing from
// them, copying, aligning and playing them on every kind of output.
#include "objects/picture/CVectorPictureObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/picture/PictureFrame.h"
#include "platform/base/CFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/WinMetaFile.h"

namespace {

constexpr int kOutputMetafile = 3;
// Size of the fixed header at the start of a Windows metafile. ReadMetafileStart takes the type
// from byte 0 of it, and ReadWmf takes the length, counted in 16-bit words, from byte 6.
constexpr std::size_t kMetaHeaderBytes = 18;
constexpr double kTenthMmPerInch = 254.0;

// Puts the value together low byte first, so p needs no alignment. ReadDword builds on it: the
// bytes 01 02 03 04 give 0x04030201.
WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD ReadDword(const BYTE* p) { return ReadWord(p) | (static_cast<DWORD>(ReadWord(p + 2)) << 16); }

// Needs 22 readable bytes at p. The four sides go through a signed 16-bit cast because a picture
// may start left of or above its origin: 0xFFF6 has to become -10, not 65526.
PlacementHeader ParsePlacementHeader(const BYTE* p) {
  PlacementHeader h{};
  h.key = ReadDword(p);
  h.handle = ReadWord(p + 4);
  h.left = static_cast<std::int16_t>(ReadWord(p + 6));
  h.top = static_cast<std::int16_t>(ReadWord(p + 8));
  h.right = static_cast<std::int16_t>(ReadWord(p + 10));
  h.bottom = static_cast<std::int16_t>(ReadWord(p + 12));
  h.inch = ReadWord(p + 14);
  h.reserved = ReadDword(p + 16);
  h.checksum = ReadWord(p + 20);
  return h;
}

// Where the metafile starts in file (0 or past the placeable header) and
// its header, read from the start; false when the file is too short or the
// metafile type is neither memory (1) nor disk (2).
bool ReadMetafileStart(CFile* file, PlacementHeader* placement, DWORD* offset, BYTE (&header)[kMetaHeaderBytes]) {
  // Starting from 0 makes the result independent of where the caller left the file. Seek and Read
  // may throw a CException, which both callers turn into a 0 result.
  file->Seek(0, CFile::begin);
  BYTE key[4];
  if (file->Read(key, sizeof key) < sizeof key) return false;
  *placement = PlacementHeader{};
  *offset = 0;
  // The four key bytes are already consumed, so the placeable header is read again from the start
  // as a whole. The metafile proper then begins at offset 22 instead of 0.
  if (ReadDword(key) == kPlaceableKey) {
    file->Seek(0, CFile::begin);
    BYTE bytes[sizeof(PlacementHeader)];
    if (file->Read(bytes, sizeof bytes) < sizeof bytes) return false;
    *placement = ParsePlacementHeader(bytes);
    *offset = sizeof(PlacementHeader);
  }
  file->Seek(static_cast<LONG>(*offset), CFile::begin);
  if (file->Read(header, kMetaHeaderBytes) < kMetaHeaderBytes) return false;
  const WORD type = ReadWord(header);
  return type == 1 || type == 2;
}

// The screen's pixels per inch, which a Windows metafile without a
// placeable header is drawn at.
double ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // The result is never zero, because ReadWmf divides by it; 96 stands in when there is no screen
  // context or it reports no resolution.
  return dpi > 0 ? dpi : 96.0;
}

}  // namespace

CVectorPictureObject::CVectorPictureObject() { InitMembers(); }

CVectorPictureObject::~CVectorPictureObject() { CVectorPictureObject::Clear(); }

void CVectorPictureObject::InitMembers() {
  m_Metafile = nullptr;
  // The locks are added to whatever the base class has already set, so other protection bits
  // survive.
  m_Protection |= LockRotate | LockFlipX | LockFlipY;
  InitDblClickAction();
}

void CVectorPictureObject::Clear() {
  DeleteMetafile();
  CMapObject::Clear();
}

// Clearing the handle after the release makes a second call harmless, which matters because Clear,
// the destructor and every method that replaces the metafile come through here.
void CVectorPictureObject::DeleteMetafile() {
  if (m_Metafile != nullptr) DeleteEnhMetaFile(m_Metafile);
  m_Metafile = nullptr;
}

int CVectorPictureObject::OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner,
                                         CDoublePoint* maxCorner, int) {
  return PictureFrame::GetBoundingBox(*this, frame, minCorner, maxCorner);
}

CMapObject* CVectorPictureObject::Clone() const { return PictureFrame::ClonePicture(*this); }

CMapObject* CVectorPictureObject::HitTestBounds(const CDoublePoint* point, int mode) {
  return PictureFrame::HitTestBounds(*this, point, mode);
}

int CVectorPictureObject::HitTestResizeHandle(double x, double y, int* result, int, int store) {
  return PictureFrame::HitTestResizeHandle(*this, x, y, result, store);
}

// The duplicate is made before DeleteMetafile runs, so a failed copy does not release the held
// handle here. The common part has been overwritten by then, however, so after a throw the object
// is a mixture; ClonePicture deletes such a copy and returns null.
void CVectorPictureObject::CopyPicture(const CVectorPictureObject* source) {
  CMapObject::CopyFrom(source);
  HENHMETAFILE copy = nullptr;
  if (source->m_Metafile != nullptr) {
    copy = CopyEnhMetaFile(source->m_Metafile, nullptr);
    // A copy without its picture would be reported as a good one.
    if (copy == nullptr) throw std::bad_alloc();
  }
  DeleteMetafile();
  m_Metafile = copy;
  m_Header = source->m_Header;
}

int CVectorPictureObject::LoadWmfFile(const char* path) {
  CFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) return 0;
  return ReadWmf(&file);
}

int CVectorPictureObject::IsWindowsMetafile(CFile* file) {
  try {
    PlacementHeader placement{};
    DWORD offset = 0;
    BYTE header[kMetaHeaderBytes];
    return ReadMetafileStart(file, &placement, &offset, header) ? 1 : 0;
  } catch (const CException&) {
    return 0;
  }
}

// Works in three stages: collect the metafile bytes in memory, convert them to an enhanced
// metafile, then work out a natural size. Members change only after the conversion has succeeded,
// so each early return of 0 leaves the picture untouched.
int CVectorPictureObject::ReadWmf(CFile* file) {
  PlacementHeader placement{};
  std::vector<BYTE> bits;
  try {
    DWORD offset = 0;
    BYTE header[kMetaHeaderBytes];
    if (!ReadMetafileStart(file, &placement, &offset, header)) return 0;
    // The header's size field is only a claim: never allocate past the
    // bytes the file holds.
    const std::uint64_t claimed = std::uint64_t{ReadDword(header + 6)} * 2;
    // The comparison with offset keeps the unsigned subtraction from wrapping. For example, a file
    // of 4022 bytes with a placeable header has 4000 bytes present; a claim of 5000 words, or
    // 10000 bytes, is therefore cut to 4000.
    const DWORD length = file->GetLength();
    const std::uint64_t present = length > offset ? length - offset : 0;
    bits.resize(static_cast<std::size_t>(std::min(claimed, present)));
    // ReadMetafileStart has moved past the 18 header bytes, but the conversion needs them too, so
    // reading restarts at the metafile's first byte.
    file->Seek(static_cast<LONG>(offset), CFile::begin);
    // The second resize drops the tail that a short read did not fill, so zero bytes are not
    // passed on as records.
    bits.resize(file->Read(bits.data(), static_cast<UINT>(bits.size())));
  } catch (const CException&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (bits.empty()) return 0;
  // A metafile's own window is its picture: it is mapped onto the whole
  // frame, as a screen-sized picture would be, rather than the frame
  // shrinking to what happens to be drawn.
  SIZE extent{};
  // An extent with a zero side cannot define a size or a mapping, so it counts as no window at
  // all.
  const bool hasWindow =
      FindMetaFileWindowExt(bits.data(), bits.size(), &extent) && extent.cx != 0 && extent.cy != 0;
  const double dpi = ScreenPixelsPerInch();
  // Extents may be negative when an axis is flipped, hence the absolute value. At 96 pixels per
  // inch an extent of 960 is 10 inches, or 2540 tenths of a millimetre.
  const double windowWidth = std::abs(static_cast<double>(extent.cx)) / dpi * kTenthMmPerInch;
  const double windowHeight = std::abs(static_cast<double>(extent.cy)) / dpi * kTenthMmPerInch;
  // METAFILEPICT wants hundredths of a millimetre for this mapping mode, so the tenths are
  // multiplied by 10: 2540 becomes 25400.
  const METAFILEPICT window{MM_ANISOTROPIC, static_cast<LONG>(std::lround(windowWidth * 10)),
                            static_cast<LONG>(std::lround(windowHeight * 10)), nullptr};
  HENHMETAFILE converted =
      SetWinMetaFileBits(static_cast<UINT>(bits.size()), bits.data(), nullptr, hasWindow ? &window : nullptr);
  if (converted == nullptr) return 0;

  double width = 0.0;
  double height = 0.0;
  // A placeable header wins over the window for the natural size, and a zero inch means there is
  // none to divide by. With left 0, right 2880 and inch 1440 the width is 2 inches, or 508 tenths
  // of a millimetre. Reversed sides give a negative size, which ApplyNaturalSize raises to one
  // scale unit.
  if (placement.inch != 0) {
    width = (static_cast<double>(placement.right) - placement.left) / placement.inch * kTenthMmPerInch;
    height = (static_cast<double>(placement.bottom) - placement.top) / placement.inch * kTenthMmPerInch;
  } else if (hasWindow) {
    width = windowWidth;
    height = windowHeight;
  } else {
    width = height = GetScaleValue();
  }
  DeleteMetafile();
  m_Metafile = converted;
  m_Header = placement;
  PictureFrame::ApplyNaturalSize(*this, width, height, nullptr);
  return 1;
}

int CVectorPictureObject::LoadEmfFile(const char* path) {
  HENHMETAFILE onDisk = GetEnhMetaFile(path);
  if (onDisk == nullptr) throw 0;
  // The handle from GetEnhMetaFile refers to the file on disk. Copying it with no file name yields
  // one held in memory, so the disk handle can be closed at once, whether or not the copy worked.
  HENHMETAFILE inMemory = CopyEnhMetaFile(onDisk, nullptr);
  DeleteEnhMetaFile(onDisk);
  if (inMemory == nullptr) throw 0;
  DeleteMetafile();
  m_Metafile = inMemory;
  // An enhanced metafile has no placeable header. Zeroing the old one sets inch to 0, so
  // IsVisibleInView no longer derives a size from a previously loaded file.
  m_Header = PlacementHeader{};
  SizeFromMetafileFrame();
  return 1;
}

int CVectorPictureObject::SetMetafile(HENHMETAFILE metafile) {
  // Passing the handle already held must not release it, since it is stored again on the next
  // line. A null handle is accepted and leaves the picture at the smallest size.
  if (metafile != m_Metafile) DeleteMetafile();
  m_Metafile = metafile;
  SizeFromMetafileFrame();
  return m_Metafile != nullptr ? 1 : 0;
}

void CVectorPictureObject::AttachMetafile(HENHMETAFILE metafile) {
  // Without this return, attaching the handle already held would delete it and then keep the dead
  // handle.
  if (metafile == m_Metafile) return;
  DeleteMetafile();
  m_Metafile = metafile;
}

void CVectorPictureObject::SetPosition(double x, double y) {
  topic_formulas::SetUnlessGuarded(m_Cells.OriginX, x);
  topic_formulas::SetUnlessGuarded(m_Cells.OriginY, y);
}

void CVectorPictureObject::SizeFromMetafileFrame() {
  ENHMETAHEADER header{};
  // With no metafile or an unreadable header the frame is all zeros, so both sides come out as 0
  // and ApplyNaturalSize falls back to one scale unit. Otherwise a frame 10000 wide at scale 1
  // gives 1000.
  if (m_Metafile == nullptr || GetEnhMetaFileHeader(m_Metafile, sizeof header, &header) == 0) header = ENHMETAHEADER{};
  const double scale = GetScaleValue();
  // The frame is in hundredths of a millimetre; differences are taken in
  // doubles so that no stored frame overflows.
  const double width = RoundToInt((static_cast<double>(header.rclFrame.right) - header.rclFrame.left) * scale / 10);
  const double height = RoundToInt((static_cast<double>(header.rclFrame.bottom) - header.rclFrame.top) * scale / 10);
  PictureFrame::ApplyNaturalSize(*this, width, height, nullptr);
}

double CVectorPictureObject::GetScaleValue() const {
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  const CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// Modes outside 1 to 11, such as the -1 passed by IsVisibleInView, reach only the final clipping,
// which compares rect with its own starting values and so changes nothing.
void CVectorPictureObject::AlignRect(RECT* rect, const SIZE* size, int mode) {
  const RECT entry = *rect;
  const LONG w = size->cx;
  const LONG h = size->cy;
  if (mode == 10) return;
  if (mode == 11) {
    const double width = static_cast<double>(rect->right) - rect->left;
    const double height = static_cast<double>(rect->bottom) - rect->top;
    // Cross-multiplying compares the two proportions without dividing by a side that may be zero.
    // For a 200 by 100 rect at the origin and a 50 by 50 size, 10000 exceeds 5000, so the height
    // limits: the fitted width is 100 and the rect runs from 50 to 150.
    if (width * h > height * w) {
      if (h == 0) return;
      const LONG fitted = static_cast<LONG>(w * height / h);
      rect->left = static_cast<LONG>((static_cast<double>(rect->left) + rect->right - fitted) / 2);
      rect->right = rect->left + fitted;
    } else {
      if (w == 0) return;
      const LONG fitted = static_cast<LONG>(h * width / w);
      rect->top = static_cast<LONG>((static_cast<double>(rect->top) + rect->bottom - fitted) / 2);
      rect->bottom = rect->top + fitted;
    }
    return;
  }
  if (mode >= 1 && mode <= 9) {
    // Modes 1 to 9 form a grid: the remainder picks left, centre or right, and the quotient below
    // picks top, middle or bottom. Mode 6 gives 2 and 1, so a 50 by 40 size in a 200 by 100 rect
    // at the origin lands at 150 to 200 across and 30 to 70 down.
    switch ((mode - 1) % 3) {
      case 0: rect->right = rect->left + w; break;
      case 1:
        rect->left = (rect->left + rect->right - w) / 2;
        rect->right = rect->left + w;
        break;
      default: rect->left = rect->right - w; break;
    }
    switch ((mode - 1) / 3) {
      case 0: rect->bottom = rect->top + h; break;
      case 1:
        rect->top = (rect->top + rect->bottom - h) / 2;
        rect->bottom = rect->top + h;
        break;
      default: rect->top = rect->bottom - h; break;
    }
  }
  // No side moves outward.
  rect->left = std::max(rect->left, entry.left);
  rect->top = std::max(rect->top, entry.top);
  rect->right = std::min(rect->right, entry.right);
  rect->bottom = std::min(rect->bottom, entry.bottom);
}

BOOL CVectorPictureObject::IsVisibleInView() {
  if (!CMapObject::IsVisibleInView() || GetGeometryEditMode() != -1) return FALSE;
  // Playing a metafile needs a GDI device context, so any other kind of output device ends here
  // with FALSE.
  auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  CDC* dc = device != nullptr ? device->GetDC() : nullptr;
  if (dc == nullptr) return FALSE;

  POINT corner1{};
  POINT corner2{};
  LocalToDevice(&corner1, CDoublePoint(0.0, 0.0));
  LocalToDevice(&corner2, CDoublePoint(m_Cells.Width.GetValue(), m_Cells.Height.GetValue()));
  // The mapping to the device may reverse an axis, so the corners are sorted to keep left below
  // right and top below bottom.
  RECT target{std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y), std::max(corner1.x, corner2.x),
              std::max(corner1.y, corner2.y)};
  if (m_Header.inch != 0) {
    // The picture is shown filling its box; the alignment that the natural
    // size would allow is kept as the mode that changes nothing.
    const SIZE natural{(m_Header.right - m_Header.left) * 254 / m_Header.inch,
                       (m_Header.bottom - m_Header.top) * 254 / m_Header.inch};
    AlignRect(&target, &natural, -1);
  }
  if (device->m_PrintingMark == kOutputMetafile && m_pPageContext->GetOutputMode() == 0) {
    return PlayThroughWindowsMetafile(dc, target);
  }
  // A picture without a metafile draws nothing.
  dc->PlayMetaFile(m_Metafile, &target);
  return TRUE;
}

// Records the picture into a temporary enhanced metafile, converts that to Windows metafile bits
// and plays the result on dc. The temporary metafile is deleted on every path once CloseEnhanced
// has returned it.
BOOL CVectorPictureObject::PlayThroughWindowsMetafile(CDC* dc, const RECT& target) {
  CDC reference;
  if (!reference.Attach(CreateDC(nullptr, nullptr, nullptr, nullptr))) return FALSE;
  // The intermediate recording is the picture alone at the target's size,
  // so that the Windows metafile's window spans exactly the picture.
  const LONG width = target.right - target.left;
  const LONG height = target.bottom - target.top;
  // The lower limit of 1 protects the divisions below. The frame is in hundredths of a millimetre,
  // so 96 pixels at 96 per inch become 2540.
  const int dpiX = std::max(1, reference.GetDeviceCaps(LOGPIXELSX));
  const int dpiY = std::max(1, reference.GetDeviceCaps(LOGPIXELSY));
  const RECT frame{0, 0, static_cast<LONG>(std::lround(width * 2540.0 / dpiX)),
                   static_cast<LONG>(std::lround(height * 2540.0 / dpiY))};
  CMetaFileDC recorder;
  if (!recorder.CreateEnhanced(&reference, nullptr, &frame, nullptr)) return FALSE;
  const RECT picture{0, 0, width, height};
  recorder.PlayMetaFile(m_Metafile, &picture);
  HENHMETAFILE recorded = recorder.CloseEnhanced();
  if (recorded == nullptr) return FALSE;

  std::vector<BYTE> bits;
  // The first call, without a buffer, only asks for the number of bytes; the second fills the
  // buffer. A size of 0 skips the second call and ends in FALSE.
  const UINT size = GetWinMetaFileBits(recorded, 0, nullptr, MM_ANISOTROPIC, dc->m_hDC);
  try {
    bits.resize(size);
  } catch (const std::bad_alloc&) {
    DeleteEnhMetaFile(recorded);
    return FALSE;
  }
  const UINT fetched = size != 0 ? GetWinMetaFileBits(recorded, size, bits.data(), MM_ANISOTROPIC, dc->m_hDC) : 0;
  DeleteEnhMetaFile(recorded);
  if (fetched == 0) return FALSE;

  HMETAFILE windowsMetafile = SetMetaFileBitsEx(fetched, bits.data());
  if (windowsMetafile != nullptr) {
    // The metafile's window maps onto the target, wherever the device's
    // own mapping puts it.
    POINT corners[2] = {{target.left, target.top}, {target.right, target.bottom}};
    // Must come before the mapping mode changes: target is in the logical units of the current
    // mapping, while the viewport calls below take device units.
    dc->LPtoDP(corners, 2);
    const int saved = dc->SaveDC();
    // The mode has to be set before the viewport extent, which GDI ignores in fixed modes such as
    // MM_TEXT. SaveDC and RestoreDC give the caller its own mapping back afterwards.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(corners[0].x, corners[0].y);
    dc->SetViewportExt(corners[1].x - corners[0].x, corners[1].y - corners[0].y);
    dc->PlayMetaFile(windowsMetafile);
    dc->RestoreDC(saved);
    DeleteMetaFile(windowsMetafile);
  }
  return TRUE;
}
