// The program's compiled-in resources and the framework's ways of loading them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/shell/ResourceTypes.h"

struct ResourceString {
  UINT id;
  const char* text;  // bytes in the process ANSI code page
};

// Tables as tessivo-rc writes them: each sorted by ascending id, no id twice.
// A kind the script lacks has a null table and a count of 0.
struct ResourceTables {
  const ResourceString* strings = nullptr;
  size_t stringCount = 0;
  const ResourceBitmap* bitmaps = nullptr;
  size_t bitmapCount = 0;
  const ResourceAccelerators* accelerators = nullptr;
  size_t acceleratorCount = 0;
  const ResourceMenu* menus = nullptr;
  size_t menuCount = 0;
  const ResourceDialog* dialogs = nullptr;
  size_t dialogCount = 0;
  const ResourceDialogInit* dialogInits = nullptr;
  size_t dialogInitCount = 0;
  const ResourceImage* cursors = nullptr;
  size_t cursorCount = 0;
  const ResourceImage* icons = nullptr;
  size_t iconCount = 0;
  const ResourceWave* waves = nullptr;
  size_t waveCount = 0;
  const ResourceEnhMetaFile* enhMetaFiles = nullptr;
  size_t enhMetaFileCount = 0;
};

// The program's own tables, defined by the source generated from the resource
// script (library tessivo_resources).
const ResourceTables& TessivoResourceTables();

// Makes tables the source of every resource from now on, routes
// CString::LoadString to its string table and LoadBitmap to its bitmaps;
// nullptr removes all of them. The tables must outlive their use.
void AfxSetResourceTables(const ResourceTables* tables);

// The text of a string-table id, or nullptr when the id has none.
const char* AfxFindResourceString(UINT id);

// Copies the text of id into buffer, cut to bufferMax - 1 bytes and always
// terminated. Returns the bytes copied; 0 with "" written for an unknown id;
// 0 without writing when there is no room even for the terminator.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// The resource of each kind with the given id in the installed tables, or
// nullptr when there is none.
const ResourceBitmap* AfxFindResourceBitmap(UINT id);
const ResourceAccelerators* AfxFindResourceAccelerators(UINT id);
const ResourceMenu* AfxFindResourceMenu(UINT id);
const ResourceDialog* AfxFindResourceDialog(UINT id);
const ResourceDialogInit* AfxFindResourceDialogInit(UINT id);
const ResourceImage* AfxFindResourceCursor(UINT id);
const ResourceImage* AfxFindResourceIcon(UINT id);
const ResourceWave* AfxFindResourceWave(UINT id);
const ResourceEnhMetaFile* AfxFindResourceEnhMetaFile(UINT id);

// A new metafile of the resource id of type "EnhMetaFile", owned by the
// caller (DeleteEnhMetaFile); nullptr when there is none or it cannot be read.
HENHMETAFILE AfxLoadEnhMetaFileResource(UINT id);

// The accelerator lookup in the form of a loader hook, for the window layer.
bool AfxLoadAcceleratorResource(UINT id, const ACCEL** entries, size_t* count);

// The picture of a cursor or icon as 0xAARRGGBB pixels in top-down rows;
// false, leaving pixels empty, when its DIB is not of the compiled form.
bool AfxResourceImagePixels(const ResourceImage& image, std::vector<std::uint32_t>* pixels);
