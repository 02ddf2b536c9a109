// The picture writers: each renders the request once at its final size,
// converts the pixels for its format and writes the file through the
// safe-save path, so that a failed export leaves no file behind; a failure
// is told once, naming the file.
#include "export/pictures/CPictureExportServices.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "export/page/CExportPageContext.h"
#include "export/page/RenderMapToBitmap.h"
#include "export/pictures/PictureExportPass.h"
#include "export/pictures/VectorExportDrivers.h"
#include "export/raster/CColorQuantizer.h"
#include "export/raster/CImageFile.h"
#include "export/raster/DibFiles.h"
#include "export/raster/DibUtils.h"
#include "export/raster/JpegFiles.h"
#include "platform/gdi/PictureLimits.h"
#include "export/raster/PngFile.h"
#include "export/raster/RasterMessage.h"
#include "export/raster/TgaFile.h"
#include "export/raster/TiffFile.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Printer.h"
#include "resources/resource.h"

namespace {

enum class PictureFailure { kNone, kSize, kFile };

// One message per failed export, naming the file: the size refusals and
// allocation failures as running out of memory, everything else as a file
// that could not be written.
void ReportPictureFailure(const CString& path, PictureFailure failure) {
  if (failure == PictureFailure::kNone) return;
  const CString text = failure == PictureFailure::kSize ? LoadText(IDS_OUT_OF_MEMORY) + "\n" + path
                                                        : LoadText(IDS_CANNOT_OPEN_FILE) + " " + path + ".";
  ShowPrompt(text, CString(), MB_OK | MB_ICONEXCLAMATION);
}

// Returns 1, the value of IDOK, so a codec goes on as if the user had closed its message box with
// OK.
int SwallowRasterMessage(const char*, const char*, UINT) { return 1; }

// The codecs' own message boxes would say less than ours and come on top
// of it: while a writer runs they are held back.
class QuietRasterMessages {
 public:
  // Setting the handler returns the one before, which the destructor puts back. Guards nested
  // inside each other therefore unwind correctly.
  QuietRasterMessages() : m_previous(SetRasterMessageBox(&SwallowRasterMessage)) {}
  QuietRasterMessages(const QuietRasterMessages&) = delete;
  QuietRasterMessages& operator=(const QuietRasterMessages&) = delete;
  ~QuietRasterMessages() { SetRasterMessageBox(m_previous); }

 private:
  RasterMessageBox m_previous;
};

CBitmap* RenderForExport(CPlexarDoc& document, CPictureExportRequest& request, CRenderedBits* bits) {
  // The pass owns what Selected returns for the drawing and stays alive until the rendering has
  // returned.
  CPictureExportPass pass(document, request);
  return ::RenderMapToBitmap(&document.m_Drawing, &request, pass.Selected(), pass.SelectedCount(), bits);
}

// The request's picture as a packed DIB of the depth; null with the reason
// when it cannot be made.
HGLOBAL RenderDib(CPlexarDoc& document, CPictureExportRequest& request, int bitCount, PictureFailure* failure) {
  // Without a bits record the rendering is made at the screen's depth, and the conversion below
  // brings it to the requested one.
  std::unique_ptr<CBitmap> bitmap(RenderForExport(document, request, nullptr));
  // A refused size shows up as a bitmap without a handle, not as a null pointer. Every reason the
  // rendering has for failing is reported as kSize here.
  if (bitmap == nullptr || bitmap->GetSafeHandle() == nullptr) {
    *failure = PictureFailure::kSize;
    return nullptr;
  }
  HGLOBAL dib = BitmapToDibEx(static_cast<HBITMAP>(*bitmap), 0, bitCount, nullptr);
  // The reason is written only together with a null result, so callers start it at kNone. The
  // returned block belongs to the caller, who hands it to a DibHolder.
  if (dib == nullptr) *failure = PictureFailure::kSize;
  return dib;
}

// Frees a packed DIB however the writer ends.
class DibHolder {
 public:
  explicit DibHolder(HGLOBAL dib) : m_dib(dib) {}
  DibHolder(const DibHolder&) = delete;
  DibHolder& operator=(const DibHolder&) = delete;
  ~DibHolder() {
    if (m_dib != nullptr) GlobalFree(m_dib);
  }
  HGLOBAL Get() const { return m_dib; }

 private:
  HGLOBAL m_dib;
};

// The writers that take an open file: the file through the safe-save path,
// published only when the writer and the commit both succeed.
template <class Writer>
PictureFailure WriteThroughSafeSave(const CString& path, Writer write) {
  // The writer gets the open file and returns whether it succeeded. Every return before Commit
  // leaves the file unpublished. Exceptions end here and become a reason, so the callers need no
  // handlers of their own for the writing.
  try {
    CSafeSaveFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return PictureFailure::kFile;
    if (!write(file)) return PictureFailure::kFile;
    CFileException error;
    return file.Commit(&error) ? PictureFailure::kNone : PictureFailure::kFile;
  } catch (CException&) {
    return PictureFailure::kFile;
  } catch (std::bad_alloc&) {
    return PictureFailure::kSize;
  }
}

// The raster and EMF writers leave through this function on every path, which is what limits a
// failure to one message. Code that returns without it would fail silently.
BOOL Finish(const CString& path, PictureFailure failure) {
  ReportPictureFailure(path, failure);
  return failure == PictureFailure::kNone ? TRUE : FALSE;
}

// Whether the file could be written at all, asked before anything is drawn.
bool CanWritePictureTo(const CString& path) {
  // The probe is opened like the real file and then aborted, so nothing is published by asking.
  CSafeSaveFile probe;
  const bool opened = probe.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary) != 0;
  probe.Abort();
  return opened;
}

// Reads a DIB header's fields after the lock.
const BITMAPINFOHEADER* DibHeader(const void* data) { return static_cast<const BITMAPINFOHEADER*>(data); }

}  // namespace

CBitmap* CPictureExportServices::RenderMapToBitmap(CPlexarDoc& document, CPictureExportRequest& request,
                                                   CRenderedBits* bits) {
  return RenderForExport(document, request, bits);
}

BOOL CPictureExportServices::ExportBmp(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) {
  const QuietRasterMessages quiet;
  PictureFailure failure = PictureFailure::kNone;
  DibHolder dib(RenderDib(document, request, request.m_BitCount, &failure));
  // When no DIB was made, the reason set by RenderDib stands; only a failed write replaces it.
  if (dib.Get() != nullptr && WriteBmpFile(path, dib.Get()) == 0) failure = PictureFailure::kFile;
  return Finish(path, failure);
}

BOOL CPictureExportServices::ExportJpeg(CPlexarDoc& document, const CString& path, CPictureExportRequest& request,
                                        int quality) {
  const QuietRasterMessages quiet;
  PictureFailure failure = PictureFailure::kNone;
  // The depth is fixed at 24 and the request's own is ignored, since the loop below reads three
  // bytes a pixel.
  DibHolder dib(RenderDib(document, request, 24, &failure));
  if (dib.Get() == nullptr) return Finish(path, failure);
  const auto* data = static_cast<const BYTE*>(GlobalLock(dib.Get()));
  if (data == nullptr) return Finish(path, PictureFailure::kSize);
  const BITMAPINFOHEADER& header = *DibHeader(data);
  const std::int64_t width = header.biWidth;
  // The height is widened before it is negated, because the lowest 32-bit value has no positive
  // counterpart in 32 bits.
  const std::int64_t height = header.biHeight < 0 ? -std::int64_t{header.biHeight} : header.biHeight;
  // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  const std::int64_t packed = (width * 3 + 3) / 4 * 4;
  // The stride comes from the image size the conversion wrote; a header
  // without one, or with one too small for the rows, takes the padded width.
  std::int64_t stride = height > 0 ? static_cast<std::int64_t>(header.biSizeImage) / height : 0;
  if (stride < width * 3) stride = packed;
  const std::size_t available = GlobalSize(dib.Get());
  // Checked before any pixel is read: the header and all rows must lie inside the global block.
  // The products are formed in 64 bits, so that large sides do not wrap in 32.
  if (!IsPictureSizeAllowed(width, height) || header.biBitCount != 24 ||
      static_cast<std::uint64_t>(header.biSize) + static_cast<std::uint64_t>(stride * height) > available) {
    GlobalUnlock(dib.Get());
    return Finish(path, PictureFailure::kSize);
  }
  std::vector<BYTE> rgb;
  try {
    // Three bytes a pixel without padding, as the JPEG writer is given only a width and a height
    // and no stride.
    rgb.resize(static_cast<std::size_t>(width * height * 3));
  } catch (std::bad_alloc&) {
    GlobalUnlock(dib.Get());
    return Finish(path, PictureFailure::kSize);
  }
  // The DIB is bottom-up BGR: its last row is the picture's top.
  const BYTE* bits = data + header.biSize;
  for (std::int64_t row = 0; row < height; ++row) {
    // Row 0 of the target comes from the last stored row: with a height of 10 it reads row 9.
    const BYTE* source = bits + (height - 1 - row) * stride;
    BYTE* target = rgb.data() + row * width * 3;
    for (std::int64_t x = 0; x < width; ++x) {
      // Blue and red change places and green stays, which turns BGR into RGB.
      target[x * 3] = source[x * 3 + 2];
      target[x * 3 + 1] = source[x * 3 + 1];
      target[x * 3 + 2] = source[x * 3];
    }
  }
  // The pixels now live in rgb, so the block can be unlocked before the slow part, the encoding.
  GlobalUnlock(dib.Get());
  if (!WriteJpegFromBuffer(path, rgb.data(), static_cast<int>(width), static_cast<int>(height), true, quality))
    failure = PictureFailure::kFile;
  return Finish(path, failure);
}

BOOL CPictureExportServices::ExportGif(CPlexarDoc& document, const CString& path, CPictureExportRequest& request,
                                       IProgressStepper* progress, const COLORREF* preferred) {
  const QuietRasterMessages quiet;
  CRenderedBits bits;
  // Passing a bits record makes the rendering a 32-bit DIB section, whose pixels the quantizer
  // reads directly without a conversion in between.
  std::unique_ptr<CBitmap> bitmap(RenderForExport(document, request, &bits));
  if (bitmap == nullptr || bitmap->GetSafeHandle() == nullptr || bits.m_pBits == nullptr)
    return Finish(path, PictureFailure::kSize);
  HGLOBAL indexed = nullptr;
  try {
    auto quantizer = std::make_unique<CColorQuantizer>();
    quantizer->QuantizePixels(static_cast<const std::uint32_t*>(bits.m_pBits), bits.m_Width, bits.m_Height,
                              progress, preferred);
    // The indexed DIB is copied out because the quantizer is destroyed at the end of this block.
    indexed = quantizer->CopyDibToGlobal();
  } catch (std::bad_alloc&) {
    indexed = nullptr;
  }
  // The pixels belong to the bitmap, so it can go only after the quantizer is done with them.
  // Releasing it now frees four bytes a pixel before the second image is built.
  bitmap.reset();
  if (indexed == nullptr) return Finish(path, PictureFailure::kSize);
  DibHolder dib(indexed);
  // One step after quantizing and one after saving; the quantizer is given the same stepper for
  // its own progress.
  if (progress != nullptr) progress->StepIt();

  const auto* data = static_cast<const BYTE*>(GlobalLock(dib.Get()));
  if (data == nullptr) return Finish(path, PictureFailure::kSize);
  const BITMAPINFOHEADER header = *DibHeader(data);
  const int width = header.biWidth;
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const int colours = static_cast<int>(header.biClrUsed);
  // The header, four bytes a colour and one byte a pixel: with a 40-byte header, 256 colours and
  // 100 x 50 pixels that is 40 + 1024 + 5000 = 6064 bytes.
  const std::size_t needed = header.biSize + static_cast<std::size_t>(colours) * 4 +
                             static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  CImageFile image;
  // The tests run from left to right, so a colour count outside 1 to 256 or a block that is too
  // short is refused before an image is created or a row is read.
  bool made = colours > 0 && colours <= 256 && needed <= GlobalSize(dib.Get()) &&
              image.Create(width, height, 8, -1) != 0 && image.GetBits() != nullptr;
  if (made) {
    // The quantizer's rows are not padded; the image keeps its own stride.
    const BYTE* rows = data + header.biSize + colours * 4;
    BYTE* target = image.GetBits();
    // The row offsets are computed as signed values, so a negative stride, with rows stored
    // upwards in memory, also works.
    const int stride = image.GetStride();
    for (int row = 0; row < height; ++row)
      std::memcpy(target + static_cast<std::ptrdiff_t>(row) * stride, rows + static_cast<std::ptrdiff_t>(row) * width,
                  static_cast<std::size_t>(width));
    std::vector<BYTE> triples(static_cast<std::size_t>(colours) * 3);
    const BYTE* table = data + header.biSize;
    for (int i = 0; i < colours; ++i) {
      // The table holds blue, green, red and a reserved byte for each colour; the palette takes
      // red, green and blue without the fourth.
      triples[i * 3] = table[i * 4 + 2];
      triples[i * 3 + 1] = table[i * 4 + 1];
      triples[i * 3 + 2] = table[i * 4];
    }
    made = image.SetPalette(colours, triples.data()) != 0;
  }
  // The colour table and rows are read straight from the block, so it stays locked until the
  // palette has been set.
  GlobalUnlock(dib.Get());
  if (!made) return Finish(path, PictureFailure::kSize);
  const int saved = image.Save(path, -1);
  if (progress != nullptr) progress->StepIt();
  return Finish(path, saved != 0 ? PictureFailure::kNone : PictureFailure::kFile);
}

BOOL CPictureExportServices::ExportPng(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) {
  const QuietRasterMessages quiet;
  PictureFailure failure = PictureFailure::kNone;
  DibHolder dib(RenderDib(document, request, request.m_BitCount, &failure));
  // The lambda holds the DIB by reference, which is enough because it runs before this statement
  // ends. If the rendering failed, no file is opened and the earlier reason is kept.
  if (dib.Get() != nullptr)
    failure = WriteThroughSafeSave(path, [&](CFile& file) { return WritePngFromDib(dib.Get(), &file); });
  return Finish(path, failure);
}

BOOL CPictureExportServices::ExportTiff(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) {
  const QuietRasterMessages quiet;
  // A file that cannot be written is found before anything is drawn.
  if (!CanWritePictureTo(path)) return Finish(path, PictureFailure::kFile);
  PictureFailure failure = PictureFailure::kNone;
  DibHolder dib(RenderDib(document, request, request.m_BitCount, &failure));
  if (dib.Get() != nullptr)
    failure = WriteThroughSafeSave(path, [&](CFile& file) { return WriteTiffFromDib(dib.Get(), &file); });
  return Finish(path, failure);
}

BOOL CPictureExportServices::ExportTga(CPlexarDoc& document, const CString& path, CPictureExportRequest& request) {
  const QuietRasterMessages quiet;
  // Like the TIFF writer, this one asks for the file first, so a path that cannot be written costs
  // no rendering.
  if (!CanWritePictureTo(path)) return Finish(path, PictureFailure::kFile);
  PictureFailure failure = PictureFailure::kNone;
  // Always 24 bits, whatever depth the request names.
  DibHolder dib(RenderDib(document, request, 24, &failure));
  if (dib.Get() != nullptr)
    failure = WriteThroughSafeSave(path, [&](CFile& file) { return WriteTgaFromDib(dib.Get(), &file); });
  return Finish(path, failure);
}

BOOL CPictureExportServices::ExportEmf(CPlexarDoc& document, const CString& path, const CString& description,
                                       CPictureExportRequest& request) {
  // The metafile path does not go through RenderMapToBitmap, so it has to make the same page and
  // mode checks itself.
  if (request.m_pPage == nullptr || request.m_Mode < 0 || request.m_Mode > 2)
    return Finish(path, PictureFailure::kFile);
  CPictureExportPass pass(document, request);
  HDC reference = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (reference == nullptr) return Finish(path, PictureFailure::kFile);
  // At least 1, because the frame and the millimetre size below are divided by these values.
  const int dpiX = std::max(GetDeviceCaps(reference, LOGPIXELSX), 1);
  const int dpiY = std::max(GetDeviceCaps(reference, LOGPIXELSY), 1);

  // Drawing changes the current context, so the one before is remembered here and put back after
  // the recording.
  CPageContext* const previousCurrent = CPageContext::GetCurrent();
  CExportPageContext context;
  const std::vector<CMapObject*> drawn = ExportedObjects(request, pass.Selected(), pass.SelectedCount());
  const CExportExtent size = PrepareExportContext(context, &document.m_Drawing, request, drawn);
  if (!IsPictureSizeAllowed(size.width, size.height)) {
    DeleteDC(reference);
    return Finish(path, PictureFailure::kSize);
  }
  // The frame in hundredths of a millimetre, from the reference's dpi.
  const RECT frame{0, 0, static_cast<LONG>(size.width * 2540 / dpiX), static_cast<LONG>(size.height * 2540 / dpiY)};
  std::string text(static_cast<const char*>(description));
  // Windows expects the description to end with two null characters, which are added here as part
  // of the string. An empty description is passed as null instead.
  text.push_back('\0');
  text.push_back('\0');
  HDC recorder = CreateEnhMetaFile(reference, nullptr, &frame, description.IsEmpty() ? nullptr : text.c_str());
  if (recorder == nullptr) {
    DeleteDC(reference);
    return Finish(path, PictureFailure::kFile);
  }
  {
    CDC metafile;
    metafile.Attach(recorder);
    // In MM_TEXT one logical unit is one pixel, which matches the pixel coordinates the context
    // produces.
    metafile.SetMapMode(MM_TEXT);
    // No background: the picture is transparent where the map draws nothing.
    context.SetOutputTargets(context.DeviceToPageRect(
        RECT{0, 0, static_cast<LONG>(size.width), static_cast<LONG>(size.height)}));
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&metafile));
    DrawExportedObjects(context, request, drawn);
    // The output device points at the metafile object, which ends with this block, so it is
    // dropped first.
    context.SetOutputDevice(nullptr);
    // Detaching keeps the wrapper from deleting the recorder, whose handle CloseEnhMetaFile still
    // needs.
    metafile.Detach();
  }
  // The export context is a local variable and must not stay the current one after this function
  // returns.
  CPageContext::SetCurrent(previousCurrent);
  request.m_ScaleX = context.GetPixelsPerUnitX();
  request.m_ScaleY = context.GetPixelsPerUnitY();
  // Closing ends the recording and invalidates the recorder. As no file name was given at
  // creation, the picture exists only in memory until its bytes are written below.
  HENHMETAFILE picture = CloseEnhMetaFile(recorder);
  DeleteDC(reference);
  if (picture == nullptr) return Finish(path, PictureFailure::kFile);
  std::vector<BYTE> bytes;
  try {
    // With a null buffer the call only returns the size needed. A result of 0 leaves the vector
    // empty and is refused by the length check below.
    bytes.resize(GetEnhMetaFileBits(picture, 0, nullptr));
  } catch (std::bad_alloc&) {
    DeleteEnhMetaFile(picture);
    return Finish(path, PictureFailure::kSize);
  }
  const UINT read = bytes.empty() ? 0 : GetEnhMetaFileBits(picture, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(picture);
  // The header's millimetre size follows the reference's logical
  // resolution, so that readers size the picture as it was drawn.
  constexpr std::size_t kDeviceOffset = 72;
  // The offsets are those of the device size in pixels and in millimetres within the enhanced
  // metafile header, each a pair of 32-bit integers.
  constexpr std::size_t kMillimetresOffset = 80;
  // The second pair ends at byte 88, so anything shorter cannot be patched, and a partial read is
  // not written out.
  if (read < kMillimetresOffset + 8 || read != bytes.size()) return Finish(path, PictureFailure::kSize);
  std::int32_t device[2];
  std::memcpy(device, bytes.data() + kDeviceOffset, sizeof device);
  // A device 1000 pixels wide at 96 dpi is 264.58 millimetres and is stored as 264, the fraction
  // being cut off.
  const std::int32_t millimetres[2] = {static_cast<std::int32_t>(device[0] / (dpiX / 25.4)),
                                       static_cast<std::int32_t>(device[1] / (dpiY / 25.4))};
  // The pair is overwritten in place, so the metafile's length and its other records stay as
  // recorded.
  std::memcpy(bytes.data() + kMillimetresOffset, millimetres, sizeof millimetres);
  return Finish(path, WriteThroughSafeSave(path, [&](CFile& file) {
                  // A failed write is noticed through the exception that WriteThroughSafeSave
                  // catches, so the lambda can simply return true.
                  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
                  return true;
                }));
}

void CPictureExportServices::ExportEps(CPlexarDoc& document, const CString& path,
                                       const CVectorExportOptions& options) {
  // Only forwards to the vector driver. Neither the message guard nor Finish is used, and the
  // caller gets no result.
  WriteEpsExport(document, path, options);
}

void CPictureExportServices::ExportPdfFile(CPlexarDoc& document, const CString& path,
                                           const CVectorExportOptions& options) {
  // Forwards in the same way as ExportEps, so no outcome is returned here either.
  WritePdfExport(document, path, options);
}
