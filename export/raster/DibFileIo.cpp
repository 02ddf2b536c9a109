// Named-file wrappers of the DIB stream readers and writers.
#include "export/raster/DibFileIo.h"

#include "export/raster/PngFile.h"
#include "export/raster/TgaFile.h"
#include "export/raster/TiffFile.h"
#include "platform/base/CSafeSaveFile.h"

// Runs a stream reader or writer, passed as a function pointer, on a file opened by name. A kind
// number only selects one of three readers, which then takes the same path.
HGLOBAL ReadDibFromFile(const char* fileName, DibStreamReader reader) {
  if (!fileName) return nullptr;
  CFile file;
  if (!file.Open(fileName, CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite)) return nullptr;
  HGLOBAL dib = reader(&file);
  // Closes the file without throwing, whatever the reader returned.
  file.Abort();
  return dib;
}

bool WriteDibToFile(HGLOBAL dib, const char* fileName, DibStreamWriter writer) {
  if (!dib || !fileName) return false;
  CSafeSaveFile file;
  if (!file.Open(fileName, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
  // Leaving before Commit means that a failed writer does not replace the old file.
  if (!writer(dib, &file)) return false;
  CFileException error;
  return file.Commit(&error) != FALSE;
}

HGLOBAL ReadRasterFileOfKind(const char* fileName, int kind) {
  switch (kind) {
    case 8: return ReadDibFromFile(fileName, ReadTiffToDib);
    case 9: return ReadDibFromFile(fileName, ReadPngToDib);
    case 10: return ReadDibFromFile(fileName, ReadTgaToDib);
    default: return nullptr;
  }
}
