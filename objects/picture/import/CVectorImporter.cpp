// The importers' primitive list and its builders.
#include "objects/picture/import/CVectorImporter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

// Builds up the list of drawing primitives that CreateShapes later walks in the same order. Each
// builder gives Append a lambda that copies the template into a new record, sending points through
// Transform. The offset and scale are applied at the moment of the call, so moving m_Offset
// affects only records added afterwards.
CVectorImporter::CVectorImporter(double scale) : m_Scale(scale) {}

// Release is called without a null test, which relies on the list holding no empty entries; Append
// pushes only records it has allocated.
CVectorImporter::~CVectorImporter() {
  for (std::unique_ptr<CVectorPrimitive>& primitive : m_Primitives) {
    primitive->Release();
    primitive.reset();
  }
  m_Primitives.clear();
}

template <class Record, class Fill>
int CVectorImporter::Append(int kind, Fill fill) {
  // The record and a slot for it first, so that a failed allocation leaves
  // the template's buffers where they were.
  std::unique_ptr<Record> record;
  try {
    record = std::make_unique<Record>();
    if (m_Primitives.size() == m_Primitives.capacity()) {
      // Growing here, inside the try, means the push_back below finds a free slot and cannot fail
      // after fill has moved buffers out of the template. Capacity goes 16, 32, 64 and so on.
      m_Primitives.reserve(std::max<std::size_t>(16, m_Primitives.capacity() * 2));
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // ShapeBuilder::Handle picks its cast from this number, so the template's kind must match the
  // Record type.
  record->m_Kind = kind;
  fill(*record);
  m_Primitives.push_back(std::move(record));
  return static_cast<int>(m_Primitives.size()) - 1;
}

int CVectorImporter::AddLine(const CLinePrimitive& line) {
  return Append<CLinePrimitive>(line.m_Kind, [&](CLinePrimitive& record) {
    record.m_P1 = Transform(line.m_P1);
    record.m_P2 = Transform(line.m_P2);
  });
}

// The two points are opposite corners of the full ellipse's box, not the ends of the arc; the walk
// derives those from the angles.
int CVectorImporter::AddArc(const CArcPrimitive& arc) {
  return Append<CArcPrimitive>(arc.m_Kind, [&](CArcPrimitive& record) {
    record.m_P1 = Transform(arc.m_P1);
    record.m_P2 = Transform(arc.m_P2);
    record.m_StartAngle = arc.m_StartAngle;
    record.m_EndAngle = arc.m_EndAngle;
  });
}

int CVectorImporter::BeginFigure(const CBeginFigurePrimitive& begin) {
  return Append<CBeginFigurePrimitive>(begin.m_Kind, [](CBeginFigurePrimitive&) {});
}

// The centre is mapped like any drawn point because the finished shape's pin is rotated around it
// on the page.
int CVectorImporter::EndFigure(const CEndFigurePrimitive& end) {
  return Append<CEndFigurePrimitive>(end.m_Kind, [&](CEndFigurePrimitive& record) {
    record.m_RotationAngle = end.m_RotationAngle;
    record.m_RotationCenter = Transform(end.m_RotationCenter);
    record.m_Closed = end.m_Closed;
  });
}

// Takes a non-const template because the text moves out of it. On -1 the template still holds its
// text.
int CVectorImporter::AddText(CTextPrimitive& text) {
  return Append<CTextPrimitive>(text.m_Kind, [&](CTextPrimitive& record) {
    record.m_Anchor = Transform(text.m_Anchor);
    record.m_Text = std::move(text.m_Text);
    record.m_Angle = text.m_Angle;
    record.m_Style = text.m_Style;
    record.m_Size = text.m_Size;
    record.m_Color = text.m_Color;
    std::memcpy(record.m_FaceName, text.m_FaceName, sizeof record.m_FaceName);
    // Whatever the reader left there, the name ends inside its field.
    record.m_FaceName[sizeof record.m_FaceName - 1] = '\0';
    record.m_Alignment = text.m_Alignment;
    record.m_WantedHeight = text.m_WantedHeight;
  });
}

int CVectorImporter::AddBitmap(CBitmapPrimitive& bitmap) {
  return Append<CBitmapPrimitive>(bitmap.m_Kind, [&](CBitmapPrimitive& record) {
    record.m_P1 = Transform(bitmap.m_P1);
    record.m_P2 = Transform(bitmap.m_P2);
    record.m_Pixels = std::move(bitmap.m_Pixels);
    // Only the blocks move; the byte counts are copied and stay behind in the template, so a
    // reader must reset them before reusing it.
    record.m_PixelBytes = bitmap.m_PixelBytes;
    record.m_ColorTable = std::move(bitmap.m_ColorTable);
    record.m_ColorTableBytes = bitmap.m_ColorTableBytes;
    record.m_RowBytes = bitmap.m_RowBytes;
    record.m_Width = bitmap.m_Width;
    record.m_Height = bitmap.m_Height;
    record.m_BitsPerPixel = bitmap.m_BitsPerPixel;
  });
}

// Takes its place in the list like a drawn item. The walk styles a figure when it ends, so the
// last attributes before EndFigure decide the look of the whole figure.
int CVectorImporter::SetAttributes(const CAttributePrimitive& attributes) {
  return Append<CAttributePrimitive>(attributes.m_Kind, [&](CAttributePrimitive& record) {
    record.m_FillForeground = attributes.m_FillForeground;
    record.m_FillBackground = attributes.m_FillBackground;
    record.m_LineColor = attributes.m_LineColor;
    record.m_FillPattern = attributes.m_FillPattern;
    record.m_LineWeight = attributes.m_LineWeight;
    record.m_LinePattern = attributes.m_LinePattern;
  });
}

int CVectorImporter::AddBezier(const CBezierPrimitive& bezier) {
  return Append<CBezierPrimitive>(bezier.m_Kind, [&](CBezierPrimitive& record) {
    record.m_P0 = Transform(bezier.m_P0);
    record.m_P1 = Transform(bezier.m_P1);
    record.m_P2 = Transform(bezier.m_P2);
    record.m_P3 = Transform(bezier.m_P3);
  });
}
