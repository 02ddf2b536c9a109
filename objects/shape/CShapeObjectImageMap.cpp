// The HTML image-map areas of a shape: one polygon per visible section and
// one for its text.
#include <memory>

#include "core/NestedPolygons.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"

namespace {

// Owns the polygons of the list until they are written.
struct PolygonList {
  CIntPolygonList list;
  PolygonList() = default;
  PolygonList(const PolygonList&) = delete;
  PolygonList& operator=(const PolygonList&) = delete;
  ~PolygonList() {
    for (int i = 0; i < list.GetSize(); ++i) delete list[i];
  }
  CIntPolygon* Add() {
    auto polygon = std::make_unique<CIntPolygon>();
    list.Add(polygon.get());
    return polygon.release();
  }
};

}  // namespace

int CShapeObject::WriteImageMapArea(CString& text, const CString& baseName, void* application,
                                    const CHtmlExportOptions& options, const CDoublePoint& origin,
                                    const CDoublePoint& scale) {
  if (IsHidden(1) != 0) return 0;
  if ((m_TypeWord & NonPrinting) != 0) return 0;
  // The attributes come escaped from the base.
  CString attributes;
  if (BuildAreaAttributes(attributes, baseName, application, options) == 0) return 0;

  PolygonList polygons;
  if (m_LinePattern != 0 || m_FillPattern != 0) {
    for (int s = 0; s < m_Sections.GetSize(); ++s) {
      CGeometrySection* section = m_Sections[s];
      if (section->Visible.GetValue() == 0) continue;
      CIntPolygon* polygon = polygons.Add();
      CDevicePointArray points;
      POINT last{0, 0};
      for (int r = 0; r < section->GetRowCount(); ++r)
        section->GetRow(r)->AddDevicePoints(&points, &last, &origin, &scale);
      // A polygon is closed implicitly: a section that returns to its
      // start does not give the start twice.
      int count = points.GetSize();
      if (count > 1 && points[count - 1].x == points[0].x && points[count - 1].y == points[0].y) --count;
      for (int i = 0; i < count; ++i) polygon->m_points.Add(points[i]);
    }
  }
  if (GetShowText() != 0 && !m_TextBlock->TheText.GetText().IsEmpty())
    m_TextBlock->AppendImageMapPolygon(polygons.Add()->m_points, origin, scale);
  RemoveNestedPolygons(polygons.list);

  for (int i = 0; i < polygons.list.GetSize(); ++i) {
    const CIntPolygon* polygon = polygons.list[i];
    if (polygon->GetCount() == 0) continue;
    const POINT* p = polygon->GetPoints();
    CString line;
    line.Format("<AREA SHAPE=POLY COORDS=\"%d,%d", static_cast<int>(p[0].x), static_cast<int>(p[0].y));
    for (int k = 1; k < polygon->GetCount(); ++k) {
      CString more;
      more.Format(",%d,%d", static_cast<int>(p[k].x), static_cast<int>(p[k].y));
      line += more;
    }
    CString tail;
    tail.Format("\" %s>\r\n", attributes.c_str());
    line += tail;
    text += line;
  }
  return 1;
}
