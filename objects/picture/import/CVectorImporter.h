// The common base of the picture importers: the primitive list a reader
// fills in picture order, and the transform from picture coordinates to
// page units that every builder applies.
#pragma once

#include <memory>
#include <vector>

#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "objects/picture/VectorPrimitive.h"

class CGroupObject;
struct HWND__;

class CVectorImporter {
 public:
  // scale multiplies every offset picture coordinate: the drawing's scale
  // value for Insert Picture, 1 for the presentation import.
  explicit CVectorImporter(double scale);
  // Releases every primitive's buffers, in list order, then frees it.
  virtual ~CVectorImporter();
  CVectorImporter(const CVectorImporter&) = delete;
  CVectorImporter& operator=(const CVectorImporter&) = delete;

  // The builders append a transformed copy of the template and answer its
  // index, or -1 when it cannot be allocated (the list is unchanged then).
  // Buffers the template holds (text, pixels, colour table) move into the
  // copy. Every point is mapped as (p + offset) × scale; angles, sizes and
  // heights are copied as they are.
  int AddLine(const CLinePrimitive& line);
  int AddArc(const CArcPrimitive& arc);
  int BeginFigure(const CBeginFigurePrimitive& begin);
  int EndFigure(const CEndFigurePrimitive& end);
  int AddText(CTextPrimitive& text);
  int AddBitmap(CBitmapPrimitive& bitmap);
  int SetAttributes(const CAttributePrimitive& attributes);
  int AddBezier(const CBezierPrimitive& bezier);

  const std::vector<std::unique_ptr<CVectorPrimitive>>& GetPrimitives() const { return m_Primitives; }

  // Builds the objects of the list under group, which has its page
  // context, behind a progress window over parent. 0 when the walk
  // finished; 1 when it was abandoned: the failed flag is set and the
  // objects made before stay in the group.
  int CreateShapes(CGroupObject* group, HWND__* parent);

  // The picture's frame in page units, set by the reader: x1..x2 is
  // left..right, y1..y2 top..bottom.
  CDoubleRect m_Frame;
  // Added to picture coordinates before scaling; readers may move it while
  // they read.
  CDoublePoint m_Offset;
  std::vector<std::unique_ptr<CVectorPrimitive>> m_Primitives;
  double m_Scale;
  // Set when the conversion into objects is abandoned.
  BYTE m_Failed = 0;

 protected:
  CDoublePoint Transform(const CDoublePoint& point) const {
    return CDoublePoint((point.x + m_Offset.x) * m_Scale, (point.y + m_Offset.y) * m_Scale);
  }

 private:
  // Appends a new record of the template's kind filled by fill; -1 when
  // either allocation fails.
  template <class Record, class Fill>
  int Append(int kind, Fill fill);
};
