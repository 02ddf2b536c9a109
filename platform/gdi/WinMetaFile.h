// Windows metafiles: the placeable header, metafile handles and their
// playback, and conversion to and from enhanced metafiles.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gdi/EnhMetaFile.h"

struct HMETAFILE__ {
  int unused;
};
using HMETAFILE = HMETAFILE__*;

// A metafile with its mapping mode and picture size, as the clipboard
// passes it. Extents are 0.01 mm for MM_ISOTROPIC / MM_ANISOTROPIC.
struct METAFILEPICT {
  LONG mm;
  LONG xExt;
  LONG yExt;
  HMETAFILE hMF;
};

// The 22-byte header some files put before the metafile: where the picture
// lies in its own units and how many of them make an inch.
constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderSize = 22;
struct WmfPlaceableHeader {
  DWORD key = kPlaceableKey;
  WORD handle = 0;
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
  WORD inch = 0;
  DWORD reserved = 0;
  WORD checksum = 0;
};
// The XOR of the header's first ten 16-bit words.
WORD PlaceableChecksum(const WmfPlaceableHeader& header);
// True when data starts with the key, the checksum matches and inch is
// not zero.
bool ReadPlaceableHeader(const BYTE* data, std::size_t size, WmfPlaceableHeader* header);
// The header's bytes with the checksum computed.
std::vector<BYTE> WritePlaceableHeader(const WmfPlaceableHeader& header);

// Takes a copy of the bytes when the metafile header checks out against
// them; null otherwise. Records are checked as they are played.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
// The bytes as given; with a null buffer, their size. 0 when the buffer is
// too small or the handle is not a metafile.
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer);
BOOL DeleteMetaFile(HMETAFILE metafile);
// The extent the metafile's first window-extent record sets, in its own
// logical units, with the records before it checked as playback checks
// them; false when there is none before a malformed record or the end.
bool FindMetaFileWindowExt(const BYTE* data, std::size_t size, SIZE* extent);
// The metafile handles alive now, so that tests can see one left behind.
int CountLiveMetaFiles();
// Plays the records onto the DC in its current mapping; the DC's state and
// objects are restored afterwards. A malformed record stops playback with
// FALSE after what came before it was drawn.
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);

// An enhanced metafile drawing the same picture. With a picture in an
// isotropic or anisotropic mode its extents give the frame; otherwise the
// drawn bounds do. Null when the header is not sound.
HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC reference, const METAFILEPICT* picture);
// The records our recorder writes, as a Windows metafile; paths become
// polygons and polylines. With a null buffer, the size needed; 0 when the
// buffer is too small or the metafile cannot be converted.
UINT GetWinMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE buffer, INT mapMode, HDC reference);
