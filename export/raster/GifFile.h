// GIF pictures: reading GIF87a and GIF89a files into 8-bit index pictures and
// writing 8-bit pictures as GIF87a files, for CGifImageImpl.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/CFile.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/Palette.h"

// What a GIF file holds: its last image as palette indexes and the palette
// ready for CImageImpl::SetPaletteChannels.
struct CGifPicture {
  // 0 when the file held no image: the caller keeps its picture.
  int width = 0;
  int height = 0;
  // width x height indexes, top row first; rows a damaged file never
  // reached stay 0.
  std::vector<BYTE> pixels;
  // 0 when the file had neither a global nor a local colour table.
  int paletteCount = 0;
  BYTE red[256] = {};
  BYTE green[256] = {};
  BYTE blue[256] = {};
  // From a graphic control extension, -1 for none. With one, the palette
  // has 256 entries, this one black and at least one white, so that a
  // transparency mask can be drawn from it.
  int transparentIndex = -1;
};

// 1 when the stream holds a GIF (it may be damaged: reading then stops at
// the damage and keeps what was decoded), 0 when it does not start with
// "GIF8". Reads from the file's current position; never throws for short
// or malformed data.
int ReadGif(CFile& file, CGifPicture& picture);
// As ReadGif on the named file; 0 when it cannot be opened.
int ReadGifFile(const char* fileName, CGifPicture& picture);

// The picture the writer reads: rows bottom-up as in a DIB, stride bytes
// apart, 1, 4 or 8 bits of palette index per pixel.
struct CGifSource {
  int width = 0;
  int height = 0;
  int bitCount = 8;
  const BYTE* bits = nullptr;
  std::size_t stride = 0;
  // Up to 256 entries; entries the palette does not have are written black.
  const PALETTEENTRY* palette = nullptr;
  int paletteCount = 0;
};

enum class GifWriteResult {
  ok,
  notEightBit,    // more than 8 bits per pixel: "GIF Images must be 8 bit or less"
  badPicture,     // no pixels, a size outside the limits or a short stride
  cannotOpen,     // "Can't open GIF for writing"
  writeError,     // "Write Error in GIF file"
};

// Writes "GIF87a", a 256-entry global colour table and one LZW-coded image.
// A file's write errors come back as writeError, never as an exception.
GifWriteResult WriteGif(CFile& file, const CGifSource& source);
// Writes the named file through a safe save: the old file stays untouched
// unless the new one was written completely.
GifWriteResult WriteGifFile(const char* fileName, const CGifSource& source);
