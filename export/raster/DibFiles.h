// .bmp files to and from packed DIBs in global memory.
#pragma once

#include "platform/base/CFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CGdiObject.h"

// Reads a .bmp file into *dib: a fixed block with the packed DIB (header as
// stored, colour table, bits). With a colour table of 256 entries or fewer
// and a palette object given, a palette of the table is made in it. 1, or 0
// when the file is not a valid .bmp file (nothing is allocated then). Read
// errors other than a short file come as CFileException.
int ReadBmpFile(const char* fileName, HGLOBAL* dib, CPalette* palette);
// Writes a packed DIB as a .bmp file. 1, or 0 when the DIB is null or not
// valid or the file cannot be written; an old file is left as it was then.
int WriteBmpFile(const char* fileName, HGLOBAL dib);

// A movable block with the file's picture as a packed DIB with a 40-byte
// header, rows bottom-up; null when the file cannot be opened or holds no
// valid picture.
HGLOBAL LoadDibFile(const char* fileName);
// The same from the file's current position.
HGLOBAL LoadDib(CFile& file);
// The header of the DIB at the file's position (after a 14-byte file header
// when there is one), made a 40-byte header, with its masks and its colour
// table in four-byte entries; the file is left at the bits. Null when the
// header is short or not valid.
HGLOBAL ReadDibHeader(CFile& file);
// Writes a packed DIB with a 40-byte header as a .bmp file. 1, or 0 when the
// pointer is null or the file cannot be written.
int SaveDibFile(const char* fileName, const void* dibHeader);
// Writes the buffer in chunks of at most 32768 bytes: the length, or 0 when
// a chunk could not be written.
DWORD WriteFileChunked(CFile& file, const void* buffer, DWORD length);
