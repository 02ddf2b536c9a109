// Lookup in the installed resource tables.
#include "platform/shell/Resources.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/base/StringTable.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

// Keeps one process-wide pointer to the installed resource tables and answers lookups by id from
// it. Each finder loads the pointer once, so its null check and its search see the same tables
// even if others are installed meanwhile, and passes the array of its kind to a shared binary
// search. The loaders build on the finders: they copy text, hand out pointers into the tables or
// decode pixels. Installing tables also sets the hooks through which string and bitmap code reach
// these lookups.
std::atomic<const ResourceTables*> g_tables{nullptr};

// Relies on the table being sorted by ascending id. With ids 10, 20, 40, a search for 30 stops at
// 40 and the equality test turns that into null; a search for 50 stops at last, which must be
// ruled out before it is dereferenced.
template <typename Entry>
const Entry* FindById(const Entry* table, size_t count, UINT id) {
  if (!table) return nullptr;
  const Entry* last = table + count;
  const Entry* found = std::lower_bound(table, last, id, [](const Entry& e, UINT wanted) { return e.id < wanted; });
  return found != last && found->id == id ? found : nullptr;
}

// On failure the outputs stay untouched; on success packedDib points into the table itself, so
// nothing is to be freed.
bool LoadBitmapResource(UINT id, const BYTE** packedDib, std::size_t* bytes) {
  const ResourceBitmap* bitmap = AfxFindResourceBitmap(id);
  if (!bitmap || !packedDib || !bytes) return false;
  *packedDib = bitmap->dib;
  *bytes = bitmap->bytes;
  return true;
}

}  // namespace

void AfxSetResourceTables(const ResourceTables* tables) {
  // The tables go in before the hooks, so a lookup through a newly set hook already finds them.
  g_tables.store(tables);
  AfxSetStringTableLookup(tables ? &AfxFindResourceString : nullptr);
  SetBitmapResourceLoader(tables ? &LoadBitmapResource : nullptr);
}

const char* AfxFindResourceString(UINT id) {
  const ResourceTables* tables = g_tables.load();
  const ResourceString* found = tables ? FindById(tables->strings, tables->stringCount, id) : nullptr;
  return found ? found->text : nullptr;
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  const char* text = AfxFindResourceString(id);
  // The check above keeps bufferMax - 1 from going negative before the cast. With bufferMax 5,
  // "Cancel" is cut to the 4 bytes "Canc", leaving room for the terminator.
  const size_t length = text ? std::min(std::strlen(text), static_cast<size_t>(bufferMax - 1)) : 0;
  if (length > 0) std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

const ResourceBitmap* AfxFindResourceBitmap(UINT id) {
  const ResourceTables* tables = g_tables.load();
  return tables ? FindById(tables->bitmaps, tables->bitmapCount, id) : nullptr;
}

const ResourceAccelerators* AfxFindResourceAccelerators(UINT id) {
  const ResourceTables* tables = g_tables.load();
  return tables ? FindById(tables->accelerators, tables->acceleratorCount, id) : nullptr;
}

const ResourceMenu* AfxFindResourceMenu(UINT id) {
  const ResourceTables* tables = g_tables.load();
  return tables ? FindById(tables->menus, tables->menuCount, id) : nullptr;
}

const ResourceDialog* AfxFindResourceDialog(UINT id) {
  const ResourceTables* tables = g_tables.load();
  return tables ? FindById(tables->dialogs, tables->dialogCount, id) : nullptr;
}

const ResourceDialogInit* AfxFindResourceDialogInit(UINT id) {
  const ResourceTables* tables = g_tables.load();
  return tables ? FindById(tables->dialogInits, tables->dialogInitCount, id) : nullptr;
}

const ResourceImage* AfxFindResourceCursor(UINT id) {
  const ResourceTables* tables = g_tables.load();
  return tables ? FindById(tables->cursors, tables->cursorCount, id) : nullptr;
}

const ResourceImage* AfxFindResourceIcon(UINT id) {
  const ResourceTables* tables = g_tables.load();
  return tables ? FindById(tables->icons, tables->iconCount, id) : nullptr;
}

const ResourceWave* AfxFindResourceWave(UINT id) {
  const ResourceTables* tables = g_tables.load();
  return tables ? FindById(tables->waves, tables->waveCount, id) : nullptr;
}

const ResourceEnhMetaFile* AfxFindResourceEnhMetaFile(UINT id) {
  const ResourceTables* tables = g_tables.load();
  return tables ? FindById(tables->enhMetaFiles, tables->enhMetaFileCount, id) : nullptr;
}

HENHMETAFILE AfxLoadEnhMetaFileResource(UINT id) {
  const ResourceEnhMetaFile* file = AfxFindResourceEnhMetaFile(id);
  // The size is passed on as a 32-bit UINT, so a larger one would be silently truncated by the
  // cast.
  if (file == nullptr || file->size > 0xFFFFFFFFu) return nullptr;
  return SetEnhMetaFileBits(static_cast<UINT>(file->size), file->bytes);
}

bool AfxLoadAcceleratorResource(UINT id, const ACCEL** entries, size_t* count) {
  const ResourceAccelerators* table = AfxFindResourceAccelerators(id);
  if (!table || !entries || !count) return false;
  *entries = table->entries;
  *count = table->count;
  return true;
}

bool AfxResourceImagePixels(const ResourceImage& image, std::vector<std::uint32_t>* pixels) {
  if (!pixels) return false;
  pixels->clear();
  constexpr size_t kHeader = 40;
  // The length is tested before any header field is read, and the dimensions before they are cast
  // to unsigned.
  if (!image.dib || image.bytes < kHeader || image.width <= 0 || image.height <= 0) return false;
  // Builds a little-endian value byte by byte, so dib needs no alignment: 28 00 00 00 gives 40.
  const auto field = [&image](size_t at, size_t size) {
    std::uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(image.dib[at + i]) << (8 * i);
    return value;
  };
  const size_t width = static_cast<size_t>(image.width);
  const size_t height = static_cast<size_t>(image.height);
  // The header must agree with the table entry: its size, width, height, 32 bits per pixel and no
  // compression. A negative height, which marks top-down rows, reads as a huge unsigned number and
  // is refused.
  if (field(0, 4) != kHeader || field(4, 4) != width || field(8, 4) != height || field(14, 2) != 32 ||
      field(16, 4) != 0 || image.bytes - kHeader < width * height * 4) {
    return false;
  }
  pixels->resize(width * height);
  for (size_t y = 0; y < height; ++y) {
    // With height 3, output row 0 comes from stored row 2 and output row 2 from stored row 0. Rows
    // of 4-byte pixels need no padding.
    const BYTE* row = image.dib + kHeader + (height - 1 - y) * width * 4;  // rows are stored bottom-up
    for (size_t x = 0; x < width; ++x) {
      // The stored bytes 11 22 33 FF become 0xFF332211.
      const BYTE* p = row + x * 4;
      (*pixels)[y * width + x] = static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
                                 static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
  }
  return true;
}
