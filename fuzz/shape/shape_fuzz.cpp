// Fuzz target: a shape whose one geometry section is read from arbitrary
// bytes and whose text comes from them too, bound to a page, fitted, and
// then drawn, hit-tested, bounded and written as image-map areas.
//
// Input: byte 0 picks the section format (even 13, odd 14) and the fill
// code (byte 0 / 2); byte 1 the length n of the text; n bytes of text; the
// section's archive bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CArchiveStream.h"
#include "objects/mapobject/CHtmlExportOptions.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/support/ShapeScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 0xFFFFFF) return 0;
  const int version = data[0] % 2 == 0 ? 13 : 14;
  const std::size_t textLength = data[1];
  if (size < 2 + textLength) return 0;
  std::vector<BYTE> bytes(data + 2 + textLength, data + size);

  shape_scene::Scene scene;
  CShapeObject* shape = scene.shape;
  shape->m_FillPattern = data[0] / 2;
  shape->m_ShadowPattern = data[0] % 3;
  shape->m_LineBegin = 4;
  shape->m_LineEnd = 2;
  shape->m_LineWeight = data[0] * 1000;
  shape->m_TextBlock->TheText.SetText(
      CString(reinterpret_cast<const char*>(data + 2), static_cast<int>(textLength)));
  shape->SetShowText(1);
  shape->SetHyperlinkFromText("x.org", 3);

  auto* section = new CGeometrySection(shape);
  shape->m_Sections.Add(section);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  try {
    CArchiveStream stream(&file, CArchiveStream::load, 128);
    if (section->Serialize(stream, version, 0) != CGeometrySection::ReadResult::Kept) return 0;
  } catch (CArchiveException&) {
    return 0;
  } catch (CFileException&) {
    return 0;
  }
  section->Filled.SetValue(data[0] % 4 == 0 ? 1 : 0);
  for (int i = 0; i < section->GetRowCount(); ++i) {
    section->GetRow(i)->SetOwner(shape);
    section->GetRow(i)->ResetFormulas();
  }

  shape->BindToPage(&scene.page.context, nullptr);
  shape->UpdateGeometry();
  section->ComputePath();
  shape->FitFrameToContent();
  shape->LayoutText();

  for (int kind : {1, 2, 3}) {
    scene.device->m_PrintingMark = kind;
    shape->IsVisibleInView();
  }
  CDoublePoint min, max;
  shape->GetBoundingBox(&shape->m_WorldTransform, &min, &max, 0);
  shape->SetBoundsCorners(min, max);
  for (const CDoublePoint point : {CDoublePoint(0, 0), CDoublePoint(50, 25), min, max}) {
    shape->HitTestBounds(&point, 3);
    shape->HitTestGeometry(point);
    CDoublePoint nearest;
    shape->FindNearestOutlinePoint(point, nearest);
    for (int tool : {0, 3, 6, 14}) {
      scene.page.context.m_Tool = tool;
      CHitInfo info;
      shape->HitTest(&point, &info, nullptr, TRUE);
    }
    scene.page.context.m_Tool = 0;
  }
  CString html;
  CHtmlExportOptions options;
  shape->WriteImageMapArea(html, "map", nullptr, options, CDoublePoint(0, 0), CDoublePoint(0.4, 0.4));
  return 0;
}
