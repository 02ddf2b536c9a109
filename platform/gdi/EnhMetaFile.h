// Enhanced metafiles as handles that keep their exact bytes, their record
// enumeration and their playback onto any device context.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gdi/EmfFormat.h"

struct HENHMETAFILE__ {
  int unused;
};
using HENHMETAFILE = HENHMETAFILE__*;

// Takes a copy of the bytes when the header checks out against them; null
// otherwise. Records are checked as they are walked.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// The bytes as given; with a null buffer, their size. 0 when the buffer is
// too small or the handle is not a metafile.
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer);
// A copy in memory, or written to fileName (a stored Windows path or a POSIX
// one) and then kept in memory; null when the file cannot be written.
HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE metafile, LPCSTR fileName);
// Reads a .emf file; null when it cannot be read, is larger than any
// metafile we accept, or its header does not check out.
constexpr DWORD kMaxEnhMetaFileBytes = DWORD{256} << 20;
HENHMETAFILE GetEnhMetaFile(LPCSTR fileName);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
// The metafile handles alive now, so that tests can see one left behind.
int CountLiveEnhMetaFiles();
// With a null header, the size of ENHMETAHEADER; otherwise copies up to
// size bytes of it and answers how many.
UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header);

using ENHMFENUMPROC = int (*)(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int objects, LPARAM data);

// Calls proc for every record from the header to the end record, stopping
// at the first record whose size does not fit the metafile or when proc
// answers 0. With a DC, the metafile's frame is placed on rect and the
// DC's state is restored afterwards. FALSE when the walk stopped early.
BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC proc, LPVOID data, const RECT* rect);
// Plays every record; a malformed record stops playback with FALSE.
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect);
// Plays one record; inside EnumEnhMetaFile it uses that enumeration's
// placement and objects. FALSE for a malformed or unknown record.
BOOL PlayEnhMetaFileRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, UINT objects);
