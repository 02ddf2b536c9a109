// A page at 96 dpi with a recording output device, for the tests, fuzz
// target and benchmark of the picture objects.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/MapObjectKinds.h"

namespace picture_scene {

// Any output device of the drawing layer; the kind it reports is the
// picture route the test wants.
class KindDevice : public CGdiOutputDevice {
 public:
  explicit KindDevice(CDC* dc, int kind) : CGdiOutputDevice(dc) { m_PrintingMark = kind; }
  BOOL DrawImage(int x, int y, double angle, int mirror, int width, int height, CDC* memoryDC) override {
    images.push_back({x, y, angle, mirror, width, height, memoryDC != nullptr ? ::GetCurrentObject(memoryDC->m_hDC, OBJ_BITMAP) : nullptr});
    return TRUE;
  }
  struct Image {
    int x, y;
    double angle;
    int mirror, width, height;
    HGDIOBJ bitmap;
  };
  std::vector<Image> images;
};

struct Scene {
  explicit Scene(int kind = 1, HDC target = nullptr) {
    SetScreenDpiForTesting(96);
    page.context.InitResolution();
    page.context.UpdateScale();
    dc.Attach(target != nullptr ? target : CreateRecordingDC(800, 600, 96));
    auto owned = std::make_unique<KindDevice>(&dc, kind);
    device = owned.get();
    page.context.SetOutputDevice(std::move(owned));
    page.context.m_DirtyRect = CDoubleRect(-1e6, 1e6, -1e6, 1e6);
  }
  ~Scene() {
    page.context.SetOutputDevice(nullptr);
    SetScreenDpiForTesting(96);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  template <class Picture>
  Picture* Add(Picture* picture) {
    page.root.Adopt(picture);
    return picture;
  }
  // The recorded calls since the last look, each cut after its argument list.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
    for (std::string& call : calls) call = call.substr(0, call.find(')') + 1);
    ClearRecordedCalls(dc.m_hDC);
    return calls;
  }

  mapobject_kinds::KindsPage page;
  CDC dc;
  KindDevice* device = nullptr;
};

}  // namespace picture_scene
