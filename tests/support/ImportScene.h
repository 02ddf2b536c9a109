// A page with a group that a picture importer's CreateShapes fills, for the
// tests, fuzz targets and benchmarks of picture import.
#pragma once

#include <memory>

#include "objects/group/CGroupObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/MapObjectKinds.h"

namespace import_scene {

struct ImportPage {
  ImportPage() {
    SetScreenDpiForTesting(96);
    page.context.InitResolution();
    page.drawing.ResetPalette();
    group->SetPageContext(&page.context);
  }
  ImportPage(const ImportPage&) = delete;
  ImportPage& operator=(const ImportPage&) = delete;

  mapobject_kinds::KindsPage page;
  std::unique_ptr<CGroupObject> group = std::make_unique<CGroupObject>();
};

}  // namespace import_scene
