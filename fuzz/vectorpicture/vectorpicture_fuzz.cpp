// Fuzz target: bytes read by a vector picture as a Windows metafile through
// an in-memory file and as an enhanced metafile file, then drawn on the
// recording device directly and through the metafile-output route, and
// copied.
//
// Input: byte 0 picks the output kind (bit 0: metafile output in mode 0,
// else screen) and the drawing scale (bits 1-2: 1, 2, 0.5 or 10); the rest
// are the file's bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/base/CMemFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/support/MapObjectKinds.h"

namespace {

// One file per process, rewritten for every input and removed at exit. The
// name lives in a plain array so that it outlasts every destructor.
char g_ScratchPath[64];

const char* ScratchPath() {
  if (g_ScratchPath[0] == '\0') {
    std::snprintf(g_ScratchPath, sizeof g_ScratchPath, "/tmp/tessivo-vectorpicture-fuzz-%d.emf",
                  static_cast<int>(getpid()));
    std::atexit([] { std::remove(g_ScratchPath); });
  }
  return g_ScratchPath;
}

bool WriteScratch(const BYTE* data, std::size_t size) {
  std::FILE* out = std::fopen(ScratchPath(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && written;
}

void DrawAndCopy(mapobject_kinds::KindsPage& page, CVectorPictureObject* picture, int kind) {
  picture->m_ExtentRect = CDoubleRect(-1e9, 1e9, -1e9, 1e9);
  page.context.m_DirtyRect = CDoubleRect(-1e9, 1e9, -1e9, 1e9);
  auto* device = static_cast<CGdiOutputDevice*>(page.context.GetOutputDevice());
  device->m_PrintingMark = kind;
  picture->IsVisibleInView();
  std::unique_ptr<CMapObject> copy(picture->Clone());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (std::size_t{1} << 20)) return 0;
  static const double kScales[] = {1.0, 2.0, 0.5, 10.0};
  const int kind = (data[0] & 1) != 0 ? 3 : 1;
  std::vector<BYTE> bytes(data + 1, data + size);

  mapobject_kinds::KindsPage page;
  page.drawing.scale.SetDouble(kScales[(data[0] >> 1) & 3]);
  page.context.InitResolution();
  page.context.UpdateScale();
  CDC dc;
  dc.Attach(CreateRecordingDC(200, 200, 96));
  page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
  auto* picture = page.root.Add<CVectorPictureObject>();
  picture->SetPosition(100, 100);

  {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    picture->IsWindowsMetafile(&file);
    if (picture->ReadWmf(&file) != 0) DrawAndCopy(page, picture, kind);
  }
  if (WriteScratch(bytes.data(), bytes.size())) {
    try {
      picture->LoadEmfFile(ScratchPath());
      DrawAndCopy(page, picture, kind);
    } catch (int) {
    }
  }
  page.context.SetOutputDevice(nullptr);
  return 0;
}
