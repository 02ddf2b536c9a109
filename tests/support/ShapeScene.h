// A real shape object on a page with a recording output device at 96 dpi,
// and helpers that give it sections of plain-valued rows, for the tests,
// fuzz target and benchmark of shape bounds, hit tests and drawing.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/MapObjectKinds.h"

namespace shape_scene {

inline void SetPlain(CDoubleCell& cell, double value) {
  cell.ClearFormula();
  cell.SetDouble(value);
}

// A section of a Start row and line rows through the local points, added
// to the shape with its paths computed.
inline CGeometrySection* AddSection(CShapeObject* shape, const std::vector<CDoublePoint>& points, bool filled) {
  const int index = shape->m_Sections.GetSize();
  auto* section = new CGeometrySection(shape);
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    CGeometryRow* row = i == 0 ? static_cast<CGeometryRow*>(new CStartRow(shape, 0, section, index))
                               : new CSegmentRow(shape, i, section, index, RowLineTo);
    SetPlain(row->X, points[static_cast<std::size_t>(i)].x);
    SetPlain(row->Y, points[static_cast<std::size_t>(i)].y);
    section->AddRow(row);
  }
  section->Filled.SetValue(filled ? 1 : 0);
  shape->m_Sections.Add(section);
  section->ComputePath();
  return section;
}

// The closed rectangle (x0, y0) - (x1, y1) in local coordinates.
inline std::vector<CDoublePoint> Rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// Dresses a shape as the body of a topic for the drawing benchmarks: w × h,
// filled and outlined, with two lines of 10-point text in one of two
// variants.
inline void DressAsTopicBody(CShapeObject* shape, double w, double h, int variant) {
  SetPlain(shape->m_Cells.Width, w);
  SetPlain(shape->m_Cells.Height, h);
  shape->m_FillPattern = 1;
  shape->m_LineWeight = 3;
  CTextBlock* text = shape->m_TextBlock;
  text->TheText.SetText(CString(variant % 2 == 0 ? "Main topic\nsecond line" : "Budget review\nQ3 figures"));
  text->TextWidth.SetDouble(w);
  text->TextHeight.SetDouble(h);
  auto* run = new CCharRun;
  run->m_EndPosition = text->TheText.GetText().GetLength();
  run->Size.SetValue(10);
  text->m_Character.Add(run);
  auto* paragraph = new CParaRun;
  paragraph->m_EndPosition = run->m_EndPosition;
  text->m_Paragraf.Add(paragraph);
  shape->SetShowText(1);
  AddSection(shape, Rectangle(0, 0, w, h), true);
}

struct Scene {
  Scene() {
    SetScreenDpiForTesting(96);
    page.context.InitResolution();
    page.context.UpdateScale();
    shape = page.root.Add<CShapeObject>(1);
    SetPlain(shape->m_Cells.Width, 200);
    SetPlain(shape->m_Cells.Height, 100);
    shape->SetShowText(0);
    shape->m_ShadowPattern = 0;
    dc.Attach(CreateRecordingDC(800, 600, 96));
    auto owned = std::make_unique<CGdiOutputDevice>(&dc);
    device = owned.get();
    page.context.SetOutputDevice(std::move(owned));
    // Everything is in the repaint area.
    page.context.m_DirtyRect = CDoubleRect(-1e6, 1e6, -1e6, 1e6);
    shape->m_ExtentRect = CDoubleRect(0, 200, 0, 100);
  }
  ~Scene() {
    page.context.SetOutputDevice(nullptr);
    SetScreenDpiForTesting(96);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The recorded calls since the last look, each cut after its argument list.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
    for (std::string& call : calls) call = call.substr(0, call.find(')') + 1);
    ClearRecordedCalls(dc.m_hDC);
    return calls;
  }

  mapobject_kinds::KindsPage page;
  CShapeObject* shape = nullptr;
  CDC dc;
  CGdiOutputDevice* device = nullptr;
};

}  // namespace shape_scene
