// Scenes for the selection-handle and selected-point tests: a map window
// whose first page shows one page unit per pixel, boxes that show their
// handles, and the handle marks read back from the recording device.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CPointTransform.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/support/MapObjectKinds.h"
#include "tests/view/MapViewFixture.h"
#include "tests/view/PaintingSupport.h"

namespace handles_support {

using mapobject_kinds::TestBox;
using mapobject_kinds::TestGroup;

// At 96 dpi one page unit is 0.4 pixels at zoom 1.
constexpr double kOnePixelPerUnit = 2.5;

// A w by h object of kind T with its top-left at (x, y) in group, its pin
// in its middle, its handle points and bounds settled.
template <class T = TestBox>
T* AddObject(CMapObject* group, double x, double y, double w = 40, double h = 20) {
  auto* object = new T;
  object->SetGroup(group);
  object->SetPageContext(group->GetPageContext());
  object->m_Cells.Width.SetDouble(w);
  object->m_Cells.Height.SetDouble(h);
  object->m_Cells.LocPinX.SetDouble(w / 2);
  object->m_Cells.LocPinY.SetDouble(h / 2);
  object->m_Cells.OriginX.SetDouble(x + w / 2);
  object->m_Cells.OriginY.SetDouble(y + h / 2);
  if (auto* root = dynamic_cast<CGroupObject*>(group))
    root->AddChild(object);
  else
    static_cast<TestGroup*>(group)->Adopt(object);
  const CPointTransform frame = group->GetLocalFrame();
  object->SetWorldTransform(&frame);
  object->ResetChildOffset();
  object->UpdateHandlePoints();
  object->UpdateGeometry();
  return object;
}

// A connection point at the local point (x, y).
inline void AddConnectionPoint(CMapObject* object, double x, double y) {
  auto* row = new CConnectionPointRow;
  row->X.SetDouble(x);
  row->Y.SetDouble(y);
  object->AddConnectionPoint(row);
}

// One mark a handle painter copied: the strip's row, the state's column
// and the device point it was centred on.
struct Mark {
  int row;
  int state;
  int x;
  int y;
  bool operator==(const Mark&) const = default;
};

// The image halves of the masked copies, in drawing order.
inline std::vector<Mark> MarksIn(const std::vector<std::string>& calls) {
  std::vector<Mark> marks;
  for (const std::string& call : calls) {
    int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
    char op[16] = {};
    if (std::sscanf(call.c_str(), "BitBlt(%d,%d,%d,%d,src,%d,%d,%15[A-Z])", &x, &y, &w, &h, &sx, &sy, op) == 7 &&
        std::string(op) == "SRCPAINT" && w == 16 && h == 16)
      marks.push_back({sy, sx / 16, x + 8, y + 8});
  }
  return marks;
}

inline int CountContaining(const std::vector<std::string>& calls, const std::string& part) {
  int count = 0;
  for (const std::string& call : calls)
    if (call.find(part) != std::string::npos) ++count;
  return count;
}

// A map window whose view shows page 0 at one page unit per pixel, with
// the page's top-left at the client's, and a recording device to draw the
// selection on.
class HandlesScene : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    m_root = painting_support::ShowFirstPage(m_view, kOnePixelPerUnit, 0, 0);
    m_context = m_view->GetPageContext();
    m_recording.Attach(CreateRecordingDC(800, 600));
  }
  void TearDown() override {
    m_view->ClearSelection(-1);
    if (CGdiOutputDevice* device = Device()) device->SetDC(nullptr);
    MapViewFixture::TearDown();
  }

  CGdiOutputDevice* Device() { return dynamic_cast<CGdiOutputDevice*>(m_context->GetOutputDevice()); }

  // What DrawSelection asks of the recording device.
  std::vector<std::string> DrawRecorded(int erase = 0) {
    ClearRecordedCalls(m_recording.m_hDC);
    m_view->DrawSelection(&m_recording, erase);
    std::vector<std::string> calls = GetRecordedCalls(m_recording.m_hDC);
    Device()->SetDC(nullptr);
    return calls;
  }

  CGroupObject* m_root = nullptr;
  CPageContext* m_context = nullptr;
  CDC m_recording;
};

}  // namespace handles_support
