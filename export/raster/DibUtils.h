// Packed DIBs in global memory: conversion to and from bitmaps, colour
// tables, palettes and empty DIBs.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CImageList.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"

// A new bitmap holding the DIB, or null for a null handle or a block that
// is not a valid packed DIB.
HBITMAP DibToBitmap(HGLOBAL dib);
// As DibToBitmap for a packed DIB held in bytes.
HBITMAP DibBytesToBitmap(const std::vector<BYTE>& dib);
// A new movable DIB of the bitmap at 1, 4, 8 or 32 bits (its depth rounded
// up); null on failure. A null palette means the default palette.
HGLOBAL BitmapToDib(HBITMAP bitmap, HPALETTE palette);
// As BitmapToDib at the given depth (0: the bitmap's own, unrounded); a
// non-zero flag leaves half as much again room for the bits.
HGLOBAL BitmapToDibEx(HBITMAP bitmap, int flag, int bitCount, HPALETTE palette);
// Draws every image of the list side by side into a new bitmap compatible
// with the window's DC (the screen's for a null window), attached to
// bitmap. 1, or 0 on failure.
int ImageListToBitmap(CImageList* list, HWND window, CBitmap* bitmap);

// For a 40-byte or larger header, or a 12-byte core header.
WORD DibColorCount(const void* dibHeader);
WORD DibColorTableSize(const void* dibHeader);
// Colour table bytes of a 40-byte header as the file functions count them:
// biClrUsed entries, else 2^bits at 8 bits or fewer, else none.
DWORD DibTableBytes(const void* dibHeader);
// Where the bits begin in a packed DIB with a 40-byte header: after the
// header, the three masks of BI_BITFIELDS and the table of DibTableBytes.
std::size_t DibBitsOffset(const void* dibHeader);
// Bytes of the bits: biSizeImage, or the padded rows when it is 0.
std::size_t DibImageBytes(const void* dibHeader);

constexpr int kDibUseRgbColors = 0;
constexpr int kDibUsePaletteIndexes = 1;
// Turns the colour table into palette indexes 0..n-1 (use 1) or into the
// palette's colours (use 0). A null palette means the default palette. 1, or
// 0 for a null DIB.
int SetDibColorUsage(void* dibHeader, HPALETTE palette, int use);

// A movable, zero-filled DIB of 1, 4, 8, 16, 24 or 32 bits with a 40-byte
// header, biSizeImage and biClrUsed set and the VGA colours in its table
// (two black entries at 1 bit); null for a size outside the limits.
HGLOBAL CreateEmptyDib(int bitCount, int width, int height);

// A palette of the DIB's colour table with every peFlags set to flags, or
// null when it has no table.
HPALETTE MakeDibPalette(const void* dibHeader, BYTE flags);
