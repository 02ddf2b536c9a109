// JPEG pictures: decoded into DIB rows from the top down, encoded from them.
#include "export/raster/CJpegImageImpl.h"

#include <algorithm>
#include <vector>

#include "export/raster/JpegFiles.h"
#include "platform/gdi/PictureLimits.h"
#include "platform/base/CFile.h"
#include "platform/base/CSafeSaveFile.h"

namespace {

// A file within the picture limits needs far less; anything longer is not
// read into memory.
constexpr DWORD kLargestJpegFile = 256u << 20;

}  // namespace

int CJpegImageImpl::LoadFromMemory(const BYTE* data, std::size_t size) {
  std::vector<BYTE> row;
  bool grey = false;
  auto begin = [&](int width, int height, int components) {
    if (Create(width, height, 8 * components, -1) == 0) return false;
    grey = components == 1;
    row.assign(static_cast<std::size_t>(width) * components, 0);
    if (grey) {
      BYTE ramp[256];
      for (int i = 0; i < 256; ++i) ramp[i] = static_cast<BYTE>(i);
      SetPaletteChannels(256, ramp, ramp, ramp);
    }
    return true;
  };
  int pendingY = -1;
  // Each row is decoded into a buffer and stored when the next is asked for,
  // so that red, green, blue can become blue, green, red on the way.
  auto store = [&]() {
    if (pendingY < 0) return;
    BYTE* target = m_bits + static_cast<std::size_t>(m_height - 1 - pendingY) * m_stride;
    if (grey) {
      std::copy(row.begin(), row.end(), target);
    } else {
      for (std::size_t x = 0; x + 2 < row.size(); x += 3) {
        target[x] = row[x + 2];
        target[x + 1] = row[x + 1];
        target[x + 2] = row[x];
      }
    }
  };
  auto nextRow = [&](int y) -> BYTE* {
    store();
    pendingY = y;
    return row.data();
  };
  if (!DecodeJpeg(data, size, begin, nextRow)) {
    FreePicture();
    return 0;
  }
  store();
  return 1;
}

int CJpegImageImpl::Load(const char* fileName) {
  TakeName(fileName);
  std::vector<BYTE> bytes;
  try {
    CFile file;
    if (!file.Open(m_fileName, CFile::modeRead | CFile::shareDenyWrite)) return 0;
    const DWORD length = file.GetLength();
    if (length == 0 || length > kLargestJpegFile) return 0;
    bytes.resize(length);
    if (file.Read(bytes.data(), length) != length) return 0;
  } catch (CException&) {
    return 0;
  }
  return LoadFromMemory(bytes.data(), bytes.size());
}

int CJpegImageImpl::Save(const char* fileName) {
  TakeName(fileName);
  if (!m_dib) return 0;
  std::vector<BYTE> row(static_cast<std::size_t>(m_width) * 3);
  auto rowAt = [&](int y) -> const BYTE* {
    const int dibY = m_height - 1 - y;
    for (int x = 0; x < m_width; ++x) {
      GetPixelRGB(x, dibY, &row[3 * x], &row[3 * x + 1], &row[3 * x + 2]);
    }
    return row.data();
  };
  std::vector<BYTE> encoded;
  if (!EncodeJpeg(rowAt, m_width, m_height, 3, m_quality, encoded)) return 0;
  try {
    CSafeSaveFile file;
    if (!file.Open(m_fileName, CFile::modeCreate | CFile::modeWrite)) return 0;
    file.Write(encoded.data(), static_cast<UINT>(encoded.size()));
    CFileException error;
    return file.Commit(&error) ? 1 : 0;
  } catch (CException&) {
    return 0;
  }
}
