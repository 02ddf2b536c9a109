// TIFF reading and writing over libtiff, with libtiff's I/O bound to a CFile.
#include "export/raster/TiffFile.h"

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "export/raster/DibAccessors.h"
#include "export/raster/DibFileIo.h"
#include "platform/gdi/PictureLimits.h"
#include "platform/base/Exceptions.h"

namespace {

// libtiff's own allocations stop here, so that a lying header cannot ask
// for more than the largest picture needs.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t{256} << 20;

// Group 4 packs a blank page into a few bits a row; no coding goes further.
constexpr std::int64_t kMaxCodingRatio = 1 << 14;

// OpenTiffOnStream passes its CFile as libtiff's client handle, and libtiff gives it back
// unchanged to each callback below. Callbacks that touch the file catch CException, since an
// exception must not unwind through libtiff's C frames.
CFile* FileOf(thandle_t handle) { return static_cast<CFile*>(handle); }

// A count below size is passed on as it is, so libtiff itself notices the end of the file; -1
// reports a failed read. Sizes beyond UINT would be cut by the cast and are refused.
tmsize_t TiffReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size < 0 || size > static_cast<tmsize_t>(UINT_MAX)) return -1;
  try {
    return static_cast<tmsize_t>(FileOf(handle)->Read(buffer, static_cast<UINT>(size)));
  } catch (const CException&) {
    return -1;
  }
}

// Write reports trouble by throwing, so reaching the return means that the full size was written.
tmsize_t TiffWriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size < 0 || size > static_cast<tmsize_t>(UINT_MAX)) return -1;
  try {
    FileOf(handle)->Write(buffer, static_cast<UINT>(size));
    return size;
  } catch (const CException&) {
    return -1;
  }
}

// An offset of -8 from the end arrives as 2^64 - 8 and turns back into -8 through the signed cast.
// CFile takes a LONG, so offsets outside its range fail here instead of wrapping to another place.
toff_t TiffSeekProc(thandle_t handle, toff_t offset, int whence) {
  const auto failed = static_cast<toff_t>(-1);
  // Offsets relative to the position or the end come as unsigned two's complement.
  const auto signedOffset = static_cast<std::int64_t>(offset);
  UINT from = CFile::begin;
  if (whence == SEEK_CUR) from = CFile::current;
  if (whence == SEEK_END) from = CFile::end;
  if (signedOffset > LONG_MAX || signedOffset < LONG_MIN || (from == CFile::begin && signedOffset < 0)) return failed;
  try {
    // Widening through DWORD avoids sign extension, so a position with its top bit set cannot turn
    // into the failure value.
    return static_cast<toff_t>(static_cast<DWORD>(FileOf(handle)->Seek(static_cast<LONG>(signedOffset), from)));
  } catch (const CException&) {
    return failed;
  }
}

// TIFFClose ends up here, but the CFile belongs to whoever opened it and stays open.
int TiffCloseProc(thandle_t) { return 0; }

// The reader also calls this for its plausibility check. A failure gives 0, which lets through
// pictures of at most 16384 bytes.
toff_t TiffSizeProc(thandle_t handle) {
  try {
    return FileOf(handle)->GetLength();
  } catch (const CException&) {
    return 0;
  }
}

// Answering 0 means that the file cannot be mapped, so libtiff uses the read and seek callbacks.
int TiffMapProc(thandle_t, void**, toff_t*) { return 0; }

void TiffUnmapProc(thandle_t, void*, toff_t) {}

// A nonzero answer tells libtiff that the message has been dealt with, so its global handlers are
// not called as well.
int TiffSilentHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the handle on every way out of a reader or writer.
class CTiffHandle {
 public:
  explicit CTiffHandle(TIFF* tif) : m_tif(tif) {}
  ~CTiffHandle() {
    if (m_tif) TIFFClose(m_tif);
  }
  // Two owners of one TIFF would close it twice.
  CTiffHandle(const CTiffHandle&) = delete;
  CTiffHandle& operator=(const CTiffHandle&) = delete;
  TIFF* Get() const { return m_tif; }

 private:
  TIFF* m_tif;
};

// Owns a DIB that stays locked while handle is set, so a failing reader can just return. Pass it
// by reference: a copy would free the same block again.
struct CDibBlock {
  HGLOBAL handle = nullptr;
  void* bits = nullptr;
  ~CDibBlock() {
    if (handle) {
      GlobalUnlock(handle);
      GlobalFree(handle);
    }
  }
  // For use after AllocateDib has succeeded. Clearing handle keeps the destructor from freeing the
  // block the caller now owns.
  HGLOBAL Release() {
    HGLOBAL result = handle;
    GlobalUnlock(handle);
    handle = nullptr;
    return result;
  }
};

bool AllocateDib(CDibBlock& dib, std::uint32_t width, std::uint32_t height, int bitCount) {
  dib.handle = CreateDib(static_cast<int>(width), static_cast<int>(height), bitCount);
  if (!dib.handle) return false;
  dib.bits = GlobalLock(dib.handle);
  return true;
}

// Handles whatever ReadStrips cannot take, such as tiles, several samples or another orientation.
// It needs four bytes a pixel for the raster besides the DIB.
bool ReadRgba(TIFF* tif, std::uint32_t width, std::uint32_t height, CDibBlock& dib) {
  char message[1024];
  // Asks libtiff whether it can convert this format at all; the reason it gives is not passed on.
  if (!TIFFRGBAImageOK(tif, message)) return false;
  std::vector<std::uint32_t> raster;
  try {
    raster.resize(static_cast<std::size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // With a bottom-left orientation, raster row 0 is the bottom row, just as in the DIB, so the
  // copy below needs no flip. The last argument, 0, lets libtiff carry on past damaged data.
  if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_BOTLEFT, 0)) return false;
  if (!AllocateDib(dib, width, height, 24)) return false;
  for (std::uint32_t y = 0; y < height; ++y) {
    BYTE* out = DibRow(dib.bits, static_cast<int>(y));
    const std::uint32_t* in = raster.data() + static_cast<std::size_t>(y) * width;
    // Each raster word holds red, green, blue and alpha. The first three are stored in the DIB's
    // order, blue first, and alpha is dropped.
    for (std::uint32_t x = 0; x < width; ++x) {
      *out++ = static_cast<BYTE>(TIFFGetB(in[x]));
      *out++ = static_cast<BYTE>(TIFFGetG(in[x]));
      *out++ = static_cast<BYTE>(TIFFGetR(in[x]));
    }
  }
  return true;
}

// Gives the DIB the colours that the TIFF's raw pixel values stand for, so ReadStrips can copy the
// pixels unchanged.
bool FillTable(TIFF* tif, int photometric, int bits, void* dib) {
  const int count = 1 << bits;
  if (photometric == PHOTOMETRIC_PALETTE) {
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return false;
    // Old writers stored 8-bit values in the 16-bit map.
    bool sixteenBit = false;
    // One value of 256 or more in any channel marks the whole map as 16-bit. Then 65535 becomes
    // 255 and 32768 becomes 127; otherwise the low byte is taken as it is.
    for (int i = 0; i < count; ++i) sixteenBit = sixteenBit || red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
    auto scale = [&](std::uint16_t v) {
      return static_cast<BYTE>(sixteenBit ? static_cast<std::uint32_t>(v) * 255 / 65535 : v & 0xFF);
    };
    for (int i = 0; i < count; ++i) SetDibColor(dib, i, scale(red[i]), scale(green[i]), scale(blue[i]));
    return true;
  }
  for (int i = 0; i < count; ++i) {
    // Spreads the values evenly over 0 to 255. For 4 bits, value 5 gives 5 * 255 / 15 = 85, or 170
    // when zero means white. With at least 1 bit the divisor is never 0.
    const int level = i * 255 / (count - 1);
    const BYTE grey = static_cast<BYTE>(photometric == PHOTOMETRIC_MINISWHITE ? 255 - level : level);
    SetDibColor(dib, i, grey, grey, grey);
  }
  return true;
}

// Expects the layout that ReadTiffToDib tests for: one sample, top row first, no tiles and
// rowsPerStrip above 0, without which the strip loop would not advance.
bool ReadStrips(TIFF* tif, std::uint32_t width, std::uint32_t height, int bits, int photometric,
                std::uint32_t rowsPerStrip, CDibBlock& dib) {
  if (!AllocateDib(dib, width, height, bits)) return false;
  if (!FillTable(tif, photometric, bits, dib.bits)) return false;
  const std::size_t rowBytes = DibRowBytes(dib.bits);
  // Whole rows are copied with memcpy, so both formats must agree on the bytes in a row.
  if (TIFFScanlineSize64(tif) != rowBytes) return false;
  const tmsize_t stripSize = TIFFStripSize(tif);
  if (stripSize <= 0) return false;
  std::vector<BYTE> strip;
  try {
    strip.resize(static_cast<std::size_t>(stripSize));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The default of UINT32_MAX means one strip for the whole picture. Clamping it to the height
  // also keeps first += rowsPerStrip from wrapping around.
  rowsPerStrip = std::min(rowsPerStrip, height);
  for (std::uint32_t first = 0, index = 0; first < height; first += rowsPerStrip, ++index) {
    const tmsize_t got = TIFFReadEncodedStrip(tif, index, strip.data(), stripSize);
    if (got < 0) return false;
    // The last strip is often shorter: 100 rows in strips of 32 leave 4 for strip 3. If fewer
    // bytes were decoded than expected, only the complete rows among them are copied.
    const std::uint32_t rows =
        std::min<std::uint32_t>(std::min(rowsPerStrip, height - first), static_cast<std::uint32_t>(got / rowBytes));
    for (std::uint32_t r = 0; r < rows; ++r) {
      // Strip rows run from the top down, DIB rows from the bottom up.
      std::memcpy(DibRow(dib.bits, static_cast<int>(height - 1 - (first + r))), strip.data() + r * rowBytes, rowBytes);
    }
  }
  return true;
}

}  // namespace

// Returns null if the stream cannot be opened in this mode. The caller closes the TIFF and must
// keep the CFile open until then, because closing may still write to it.
TIFF* OpenTiffOnStream(CFile* file, const char* name, const char* mode) {
  if (!file || !mode) return nullptr;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  // The handlers belong to this one TIFF, so libtiff's process-wide handlers stay as they are.
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffSilentHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffSilentHandler, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
  TIFF* tif = TIFFClientOpenExt(name ? name : "", mode, file, TiffReadProc, TiffWriteProc, TiffSeekProc,
                                TiffCloseProc, TiffSizeProc, TiffMapProc, TiffUnmapProc, options);
  // libtiff has copied the settings by now, so the options can go whether or not the open worked.
  TIFFOpenOptionsFree(options);
  return tif;
}

// Reads the first picture of the file. CTiffHandle and CDibBlock clean up on each early return,
// and ownership of the DIB leaves only through Release.
HGLOBAL ReadTiffToDib(CFile* file) {
  if (!file) return nullptr;
  CTiffHandle handle(OpenTiffOnStream(file, "", "r"));
  TIFF* tif = handle.Get();
  if (!tif) return nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t photometric = 0;
  // These tags have no usable default, so a file lacking one of them is refused, and the size is
  // checked before anything is computed from it.
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) ||
      !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || !IsPictureSizeAllowed(width, height)) {
    return nullptr;
  }
  // Tags missing from the file get libtiff's defaults through the calls below.
  std::uint16_t samples = 1;
  std::uint16_t bitsPerSample = 1;
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  std::uint32_t rowsPerStrip = UINT32_MAX;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  // Rows are rounded up to whole bytes: 10 pixels of 1 bit take 2.
  const std::int64_t pictureBytes =
      (std::int64_t{width} * samples * bitsPerSample + 7) / 8 * static_cast<std::int64_t>(height);
  // A 1-bit page of 1728 x 2200 is 475,200 bytes, so at 16384 to one the file must have at least
  // 29 bytes.
  if (!IsPictureSizePlausible(pictureBytes, static_cast<std::int64_t>(TiffSizeProc(file)), kMaxCodingRatio)) {
    return nullptr;
  }

  // Strips go straight into the DIB only when their rows already are DIB
  // rows: one sample of 1, 4 or 8 bits, top row first, grey or palette.
  // Everything else goes through libtiff's RGBA conversion.
  const bool direct = samples == 1 && (bitsPerSample == 1 || bitsPerSample == 4 || bitsPerSample == 8) &&
                      (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
                       photometric == PHOTOMETRIC_PALETTE) &&
                      orientation == ORIENTATION_TOPLEFT && !TIFFIsTiled(tif) && rowsPerStrip > 0;
  CDibBlock dib;
  // Either reader may fail with the DIB already allocated; dib then frees it on return.
  const bool ok = direct ? ReadStrips(tif, width, height, bitsPerSample, photometric, rowsPerStrip, dib)
                         : ReadRgba(tif, width, height, dib);
  return ok ? dib.Release() : nullptr;
}

// Chooses the interpretation from the colour table, so that grey pictures need no colour map. An
// inverted ramp is recognised for 1 bit only; with 4 or 8 bits it is stored as a palette.
int TiffPhotometricOf(const void* dib) {
  switch (DibBitCount(dib)) {
    case 1:
      if (IsDibGreyRamp(dib, false)) return PHOTOMETRIC_MINISBLACK;
      return IsDibGreyRamp(dib, true) ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_PALETTE;
    case 4:
    case 8:
      return IsDibGreyRamp(dib, false) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
    case 24:
      return PHOTOMETRIC_RGB;
    default:
      return PHOTOMETRIC_MINISBLACK;
  }
}

// The pixel values go out unchanged except for the red and blue swap at 24 bits. The tags have to
// be complete before the first scanline, as libtiff sets up the coding from them.
bool WriteTiffFromDib(HGLOBAL dib, CFile* file) {
  if (!file) return false;
  const CCheckedDib checked(dib);
  const void* picture = checked.Get();
  const int bits = DibBitCount(picture);
  if (!picture || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return false;
  CTiffHandle handle(OpenTiffOnStream(file, "", "w"));
  TIFF* tif = handle.Get();
  if (!tif) return false;

  const int width = DibWidth(picture);
  const int height = DibHeight(picture);
  const int samples = bits == 24 ? 3 : 1;
  const int photometric = TiffPhotometricOf(picture);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(samples));
  // TIFF counts bits per sample, so 24-bit pixels are recorded as 3 samples of 8.
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bits / samples));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(photometric));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<std::uint16_t>(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(ORIENTATION_TOPLEFT));
  // The suggested strip height depends on the bytes in a row, so width, samples and depth have to
  // be set already.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  if (photometric == PHOTOMETRIC_PALETTE) {
    // The map has an entry for every index a pixel can hold; those past the
    // DIB's table are black.
    const int entries = 1 << bits;
    std::vector<std::uint16_t> red(static_cast<std::size_t>(entries));
    std::vector<std::uint16_t> green(red.size());
    std::vector<std::uint16_t> blue(red.size());
    const RGBQUAD* table = DibColorTable(picture);
    for (int i = 0; i < entries && i < DibNumColors(picture); ++i) {
      // Equals multiplying by 257: 128 becomes 32896 and 255 becomes 65535. Even 1 becomes 257, so
      // FillTable recognises the map as 16-bit and gets the same bytes back.
      red[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(table[i].rgbRed * 65535 / 255);
      green[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(table[i].rgbGreen * 65535 / 255);
      blue[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(table[i].rgbBlue * 65535 / 255);
    }
    // libtiff copies the three arrays, so the vectors may end with this block. It takes their
    // length from the bits per sample set above.
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  // Group 4 takes bilevel pictures only.
  std::uint16_t compression = COMPRESSION_NONE;
  // A 1-bit picture with real colours and a 4-bit picture both stay uncompressed.
  if (bits == 1 && photometric != PHOTOMETRIC_PALETTE) compression = COMPRESSION_CCITTFAX4;
  if (bits == 8 || bits == 24) compression = COMPRESSION_PACKBITS;
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);

  const std::size_t rowBytes = DibRowBytes(picture);
  // Large enough for the DIB row copied in and for the scanline libtiff reads out.
  std::vector<BYTE> line(std::max<std::size_t>({rowBytes, static_cast<std::size_t>(TIFFScanlineSize64(tif))}));
  for (int y = 0; y < height; ++y) {
    // TIFF row 0 is the top one, which a DIB stores last.
    const BYTE* row = DibRow(picture, height - 1 - y);
    if (bits == 24) {
      for (int x = 0; x < width; ++x) {
        // Swaps blue and red on the way into line. The DIB is read-only here, while
        // TIFFWriteScanline takes a writable buffer, which is also why the other depths are
        // copied.
        line[3 * static_cast<std::size_t>(x)] = row[3 * static_cast<std::size_t>(x) + 2];
        line[3 * static_cast<std::size_t>(x) + 1] = row[3 * static_cast<std::size_t>(x) + 1];
        line[3 * static_cast<std::size_t>(x) + 2] = row[3 * static_cast<std::size_t>(x)];
      }
    } else {
      std::memcpy(line.data(), row, rowBytes);
    }
    // Rows go out in ascending order, as compressed strips require.
    if (TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(y), 0) < 0) return false;
  }
  // Writes out the last strip and the directory while a failure can still be reported; TIFFClose
  // in the destructor returns nothing.
  return TIFFFlush(tif) == 1;
}

HGLOBAL ReadTiffFile(const char* fileName) { return ReadDibFromFile(fileName, ReadTiffToDib); }

bool WriteTiffFile(HGLOBAL dib, const char* fileName) { return WriteDibToFile(dib, fileName, WriteTiffFromDib); }
