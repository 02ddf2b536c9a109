// A shape on a page context that maps page units 1:1 to device pixels and
// draws on a recording device, with helpers that build geometry sections.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/MapObjectKinds.h"
#include "core/CGdiOutputDevice.h"
#include "core/GeometryHelpers.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"

// Page units are device pixels, with no origin, and the scale-per-zoom
// factor can be set as a zoom would.
struct UnitPageContext : FakePageContext {
  UnitPageContext() {
    m_PixelsPerUnitX = 1.0;
    m_PixelsPerUnitY = 1.0;
  }
  void SetScalePerZoom(double value) { m_ScalePerZoom = value; }
  // Records the cell and reports 0. The pointers are not owned and nothing here empties the list,
  // so entries from setup stay in it unless a test clears them.
  int CellChanged(CCell* cell, CMapObject*) override {
    changed.push_back(cell);
    return 0;
  }
  std::vector<CCell*> changed;
};

// A shape whose formula names reach the rows of the given sections.
class GeometryShape : public mapobject_kinds::TestShape {
 public:
  explicit GeometryShape(const std::vector<CGeometrySection*>& list) : m_list(list) {}
  int GetGeometrySectionCount() const override { return static_cast<int>(m_list.size()); }
  int GetGeometryRowCount(int s) const override {
    // An unknown section gives -1, which keeps it distinct from a section that exists but has no
    // rows.
    return s >= 0 && s < GetGeometrySectionCount() ? m_list[static_cast<std::size_t>(s)]->GetRowCount() : -1;
  }
  int GetGeometryRowType(int s, int r) const override {
    CGeometryRow* row = Row(s, r);
    return row == nullptr ? 0 : row->GetRowType();
  }
  CCell* GetGeometryRowCell(int s, int r, int cell) override {
    CGeometryRow* row = Row(s, r);
    return row == nullptr ? nullptr : row->GetCell(cell);
  }
  CCell* GetGeometrySectionCell(int s, GeometrySectionCell which) override {
    if (s < 0 || s >= GetGeometrySectionCount()) return nullptr;
    CGeometrySection* section = m_list[static_cast<std::size_t>(s)];
    // Every value other than Visible yields the Filled cell.
    return which == GeometrySectionCell::Visible ? &section->Visible : &section->Filled;
  }

 private:
  CGeometryRow* Row(int s, int r) const {
    // Only the section index is checked here; the row index goes to the section's GetRow as it is,
    // and the callers above handle a null result.
    if (s < 0 || s >= GetGeometrySectionCount()) return nullptr;
    return m_list[static_cast<std::size_t>(s)]->GetRow(r);
  }
  // Held by reference, so sections added after the shape was built are seen at once. The vector
  // must outlive the shape.
  const std::vector<CGeometrySection*>& m_list;
};

// Owns a complete drawing setup for one test. Member order matters: the shape refers to the
// sections vector, and the DC, declared last, is destroyed first.
struct GeometryWorld {
  GeometryWorld() {
    context.page = &page;
    context.drawing = &drawing;
    shape.SetPageContext(&context);
    shape.GetTransformCells()->Width.SetDouble(200.0);
    shape.GetTransformCells()->Height.SetDouble(100.0);
    dc.Attach(CreateRecordingDC(640, 480, 96));
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
  }
  ~GeometryWorld() {
    for (CGeometrySection* section : sections) {
      section->DeleteRows();
      delete section;
    }
    // The output device lives in the context and still points at dc, which is destroyed before the
    // context, so the pointer is dropped here. The cast relies on the device set in the
    // constructor still being in place.
    static_cast<CGdiOutputDevice*>(context.GetOutputDevice())->SetDC(nullptr);
  }

  // A section through the given local points: a Start row, then LineTo rows.
  CGeometrySection* AddPolyline(const std::vector<CDoublePoint>& points) {
    auto* section = new CGeometrySection(&shape);
    // Taken before the push_back below, so it equals the position the section will have in the
    // list.
    const int sectionIndex = static_cast<int>(sections.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      CGeometryRow* row = i == 0 ? static_cast<CGeometryRow*>(new CStartRow(&shape, 0, section, sectionIndex))
                                 : new CSegmentRow(&shape, static_cast<int>(i), section, sectionIndex, RowLineTo);
      row->X.SetDouble(points[i].x);
      row->Y.SetDouble(points[i].y);
      row->UpdateScaleFactors();
      section->AddRow(row);
    }
    // Runs once all rows are present, so an update can look at neighbouring rows. The section
    // joins the list afterwards, so the shape cannot find it by index during this loop.
    for (int i = 0; i < section->GetRowCount(); ++i) section->GetRow(i)->UpdateDependentCells();
    sections.push_back(section);
    return section;
  }

  // Copies the log before clearing it, so each call returns just what was drawn since the previous
  // one.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
    ClearRecordedCalls(dc.m_hDC);
    return calls;
  }

  FakeDrawing drawing;
  FakePage page;
  UnitPageContext context;
  std::vector<CGeometrySection*> sections;
  GeometryShape shape{sections};
  CDC dc;
};
