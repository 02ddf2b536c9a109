// TIFF files to and from packed DIBs, through libtiff on a CFile.
#pragma once

#include "platform/base/CFile.h"
#include "platform/base/GlobalMemory.h"

typedef struct tiff TIFF;

// A libtiff handle whose reads, writes and seeks go to the file; closing the
// handle leaves the file open. Warnings and errors are discarded. name is
// what libtiff calls the file, mode "r" or "w". Null on failure.
TIFF* OpenTiffOnStream(CFile* file, const char* name, const char* mode);

// A new fixed DIB of the first picture of the TIFF at the file's start:
// 1, 4 and 8-bit grey and palette pictures keep their depth, everything
// else libtiff can turn into RGBA becomes 24 bits. Null when the picture
// lacks a required tag, cannot be decoded or is larger than the limits.
HGLOBAL ReadTiffToDib(CFile* file);
// Writes a 1, 4, 8 or 24-bit DIB: 1 bit with CCITT Group 4, 8 and 24 bits
// with PackBits; grey when the table is the grey ramp (min-is-white for a
// 1-bit white-on-black table), else with a colour map. False for other
// depths or when a write fails.
bool WriteTiffFromDib(HGLOBAL dib, CFile* file);
// The photometric interpretation the writer gives a DIB.
int TiffPhotometricOf(const void* dib);

HGLOBAL ReadTiffFile(const char* fileName);
bool WriteTiffFile(HGLOBAL dib, const char* fileName);
