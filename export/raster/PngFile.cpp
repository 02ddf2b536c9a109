// PNG reading and writing over libpng. libpng reports errors by longjmp, so
// the code between setjmp and the libpng calls holds no object with a
// destructor: everything to release lives in a job record freed afterwards.
#include "export/raster/PngFile.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>

#include "export/raster/DibAccessors.h"
#include "export/raster/DibFileIo.h"
#include "platform/gdi/PictureLimits.h"
#include "platform/base/Exceptions.h"

namespace {

// Reads PNG data from a CFile into a packed DIB and writes a DIB out as PNG. The public functions
// create the libpng records, run RunPngRead or RunPngWrite on a job record, and then release what
// the job holds, whether it succeeded or not. libpng pulls and pushes bytes through PngRead and
// PngWrite. An error raised there or inside libpng arrives at PngError, which jumps to the setjmp
// in the running job function and makes it return false. Pixel rows are not buffered in between:
// libpng gets pointers straight into the locked DIB, in reverse order because a DIB stores its
// bottom row first.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngWarning(png_structp, png_const_charp) {}

// libpng expects exactly length bytes, so a short read counts as a failure. The CFile exception is
// caught here because it must not travel through libpng's C frames.
void PngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<CFile*>(png_get_io_ptr(png));
  bool ok = length <= UINT_MAX;
  if (ok) {
    try {
      ok = file->Read(data, static_cast<UINT>(length)) == length;
    } catch (const CException&) {
      ok = false;
    }
  }
  // Outside the handler: png_error does not return.
  if (!ok) png_error(png, "read failed");
}

// Same pattern as PngRead: the exception is turned into a flag first, and png_error jumps after
// the handler has been left.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<CFile*>(png_get_io_ptr(png));
  bool ok = length <= UINT_MAX;
  if (ok) {
    try {
      file->Write(data, static_cast<UINT>(length));
    } catch (const CException&) {
      ok = false;
    }
  }
  if (!ok) png_error(png, "write failed");
}

// CFile does not buffer, so there is nothing to push; the caller commits.
void PngFlush(png_structp) {}

// libpng reads ancillary chunks whole, so a chunk's length field would
// decide how much memory it takes; nothing it needs legitimately (rows,
// inflate windows, text) comes near this.
constexpr png_alloc_size_t kMaxLibpngAllocation = png_alloc_size_t{16} << 20;

// A block of exactly 16 MiB is still granted, one byte more is refused, and libpng treats the null
// as out of memory. Only the reader installs this; the DIB and the row table are allocated outside
// it.
png_voidp PngMalloc(png_structp, png_alloc_size_t size) {
  return size <= kMaxLibpngAllocation ? std::malloc(size) : nullptr;
}

void PngFree(png_structp, png_voidp block) { std::free(block); }

// Deflate packs at most about 1032 bytes into one.
constexpr std::int64_t kMaxDeflateRatio = 1100;

// The file is borrowed. The other pointers start null and are filled in as the work proceeds, so
// ReadPngToDib can tell after a jump what there is to release.
struct PngReadJob {
  CFile* file = nullptr;
  // Bytes from the PNG signature to the end of the file, measured before the signature is read.
  std::int64_t fileBytes = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Locked from the moment RunPngRead has created it; ReadPngToDib unlocks it, then hands it over
  // or frees it.
  HGLOBAL dib = nullptr;
  png_bytepp rows = nullptr;
};

// Needs both libpng records created and the signature already read. The order is fixed: header,
// requested transformations, png_read_update_info, a check of the resulting format, and only then
// the DIB and its rows.
bool RunPngRead(PngReadJob& job) {
  png_structp png = job.png;
  png_infop info = job.info;
  // After a jump nothing but this return runs, so no local changed since setjmp is read again.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, job.file, PngRead);
  // ReadPngToDib has taken the eight signature bytes from the file; without this libpng would look
  // for them again.
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, static_cast<png_uint_32>(kMaxPictureSide), static_cast<png_uint_32>(kMaxPictureSide));
  png_read_info(png, info);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  // The row size here is still the file's own, before any transformation. An 8-bit RGB picture of
  // 1000 x 1000 is 3,000,000 bytes, so with the ratio of 1100 at least 2727 bytes of file are
  // needed.
  if (!IsPictureSizeAllowed(width, height) ||
      !IsPictureSizePlausible(static_cast<std::int64_t>(png_get_rowbytes(png, info)) * height, job.fileBytes,
                              kMaxDeflateRatio)) {
    return false;
  }

  if (depth == 16) png_set_strip_16(png);
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      // The DIBs made here have 1, 8 or 24 bits, so 2 and 4-bit grey goes to 8 with its levels
      // scaled: level 1 of a 2-bit picture becomes 85.
      if (depth == 2 || depth == 4) png_set_expand_gray_1_2_4_to_8(png);
      break;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
      png_set_bgr(png);
      break;
    case PNG_COLOR_TYPE_PALETTE:
      // Indexes are only spread to one per byte, not scaled, because they must still point at the
      // same palette entry.
      if (depth == 2 || depth == 4) png_set_packing(png);
      break;
    default:
      return false;
  }
  // Compositing takes the alpha channel (or the transparent colour) away, so
  // a DIB without alpha shows what a viewer would show on the file's
  // background, or on paper.
  if ((colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
    png_color_16p fileBackground = nullptr;
    // A bKGD colour is in the file's own depth and gamma, so libpng is told to expand it. The
    // white used otherwise is already an 8-bit screen colour and needs no expansion.
    if (png_get_bKGD(png, info, &fileBackground) != 0) {
      png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    } else {
      png_color_16 white{0, 255, 255, 255, 255};
      png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
  }
  double fileGamma = 0;
  if (png_get_gAMA(png, info, &fileGamma) != 0) png_set_gamma(png, 2.2, fileGamma);
  png_set_interlace_handling(png);
  // From here on the getters describe the rows libpng will deliver, not the ones in the file, so
  // every transformation has to be requested above.
  png_read_update_info(png, info);

  const int outDepth = png_get_bit_depth(png, info);
  const int channels = png_get_channels(png, info);
  // Stays 0 for a result that fits none of the DIB formats, which ends the read. RGBA, for
  // example, has to arrive as three channels of 8 bits once its alpha is composited away.
  int bitCount = 0;
  if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
    if (outDepth == 8 && channels == 3) bitCount = 24;
  } else if (channels == 1 && (outDepth == 1 || outDepth == 8)) {
    bitCount = outDepth;
  }
  if (bitCount == 0) return false;

  job.dib = CreateDib(static_cast<int>(width), static_cast<int>(height), bitCount);
  if (!job.dib) return false;
  void* dib = GlobalLock(job.dib);
  // libpng writes this many bytes at each row pointer, so a difference would overrun the DIB's
  // rows or leave them partly filled.
  if (png_get_rowbytes(png, info) != DibRowBytes(dib)) return false;

  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) == 0) return false;
    for (int i = 0; i < count && i < DibNumColors(dib); ++i) {
      SetDibColor(dib, i, palette[i].red, palette[i].green, palette[i].blue);
    }
  } else if (bitCount <= 8) {
    // Grey needs a ramp in the colour table: for 1 bit the levels are 0 and 255, for 8 bits each
    // index is its own level.
    const int top = (1 << bitCount) - 1;
    for (int i = 0; i <= top; ++i) {
      const BYTE level = static_cast<BYTE>(i * 255 / top);
      SetDibColor(dib, i, level, level, level);
    }
  }
  png_uint_32 xPerMetre = 0;
  png_uint_32 yPerMetre = 0;
  int unit = 0;
  // The DIB fields are signed, hence the upper bound, and they count pixels per metre, so a pHYs
  // chunk without a unit is ignored.
  if (png_get_pHYs(png, info, &xPerMetre, &yPerMetre, &unit) != 0 && unit == PNG_RESOLUTION_METER &&
      xPerMetre <= INT_MAX && yPerMetre <= INT_MAX) {
    auto* header = static_cast<BITMAPINFOHEADER*>(dib);
    header->biXPelsPerMeter = static_cast<LONG>(xPerMetre);
    header->biYPelsPerMeter = static_cast<LONG>(yPerMetre);
  }

  // Plain malloc, recorded in the job, because a longjmp would skip a vector's destructor.
  job.rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
  if (!job.rows) return false;
  // With a height of 3, PNG rows 0, 1 and 2 land in DIB rows 2, 1 and 0.
  for (png_uint_32 i = 0; i < height; ++i) job.rows[i] = DibRow(dib, static_cast<int>(height - 1 - i));
  png_read_image(png, job.rows);
  // Reads on to the end chunk, so damage behind the pixels still makes the read fail.
  png_read_end(png, nullptr);
  return true;
}

// The file and the DIB are borrowed; what WritePngFromDib releases are the libpng records and the
// row table.
struct PngWriteJob {
  CFile* file = nullptr;
  const void* dib = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytepp rows = nullptr;
};

bool RunPngWrite(PngWriteJob& job) {
  png_structp png = job.png;
  png_infop info = job.info;
  const void* dib = job.dib;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, job.file, PngWrite, PngFlush);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(dib);
  // A zero or negative resolution counts as not given, and no pHYs chunk is written.
  if (header->biXPelsPerMeter > 0 && header->biYPelsPerMeter > 0) {
    png_set_pHYs(png, info, static_cast<png_uint_32>(header->biXPelsPerMeter),
                 static_cast<png_uint_32>(header->biYPelsPerMeter), PNG_RESOLUTION_METER);
  }
  const int width = DibWidth(dib);
  const int height = DibHeight(dib);
  // PNG counts bits per sample: 24-bit pixels are three samples of 8, and smaller depths have one
  // sample.
  const int depth = DibBitCount(dib) > 8 ? 8 : DibBitCount(dib);
  const int kind = DibColorKind(dib);
  const int colorType = kind == 2 ? PNG_COLOR_TYPE_RGB : kind == 3 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (kind == 3) {
    // Every index a pixel can hold gets an entry; those past the table are black.
    png_color palette[256] = {};
    const RGBQUAD* table = DibColorTable(dib);
    const int entries = 1 << depth;
    for (int i = 0; i < entries && i < DibNumColors(dib); ++i) {
      palette[i] = png_color{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
    }
    png_set_PLTE(png, info, palette, entries);
  }
  png_write_info(png, info);
  // Both settings work on libpng's own copy of each row, so the DIB stays unchanged. Kind 0 is
  // written as grey with its values inverted.
  if (kind == 0) png_set_invert_mono(png);
  if (kind == 2) png_set_bgr(png);
  job.rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * static_cast<std::size_t>(height)));
  if (!job.rows) return false;
  // The const_cast only suits libpng's signature; the rows are read, not changed.
  for (int i = 0; i < height; ++i) job.rows[i] = const_cast<BYTE*>(DibRow(dib, height - 1 - i));
  png_write_image(png, job.rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

HGLOBAL ReadPngToDib(CFile* file) {
  if (!file) return nullptr;
  png_byte signature[8];
  std::int64_t fileBytes = 0;
  try {
    fileBytes = static_cast<std::int64_t>(file->GetLength()) - static_cast<std::int64_t>(file->GetPosition());
    if (file->Read(signature, 8) != 8) return nullptr;
  } catch (const CException&) {
    return nullptr;
  }
  // Data of another format is refused before libpng is set up, but the file position has then
  // already moved by eight bytes.
  if (png_sig_cmp(signature, 0, 8) != 0) return nullptr;

  PngReadJob job;
  job.file = file;
  job.fileBytes = fileBytes;
  job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning, nullptr, PngMalloc,
                                     PngFree);
  if (!job.png) return nullptr;
  job.info = png_create_info_struct(job.png);
  // Without an info record the job is not run, and the cleanup below passes null in its place.
  const bool ok = job.info && RunPngRead(job);
  png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
  std::free(job.rows);
  if (job.dib) GlobalUnlock(job.dib);
  // An error in the middle of the rows leaves a partly filled DIB, which is dropped, not returned.
  if (!ok && job.dib) {
    GlobalFree(job.dib);
    return nullptr;
  }
  return ok ? job.dib : nullptr;
}

bool WritePngFromDib(HGLOBAL dib, CFile* file) {
  if (!dib || !file) return false;
  const CCheckedDib checked(dib);
  const int bits = DibBitCount(checked.Get());
  if (!checked.Get() || bits == 16 || bits == 32) return false;

  PngWriteJob job;
  job.file = file;
  job.dib = checked.Get();
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!job.png) return false;
  job.info = png_create_info_struct(job.png);
  const bool ok = job.info && RunPngWrite(job);
  png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr);
  std::free(job.rows);
  return ok;
}

HGLOBAL ReadPngFile(const char* fileName) { return ReadDibFromFile(fileName, ReadPngToDib); }

bool WritePngFile(HGLOBAL dib, const char* fileName) { return WriteDibToFile(dib, fileName, WritePngFromDib); }
