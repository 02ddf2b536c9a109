// An object's local points taken to an outer frame (its page's, as a rule),
// many at a time: the cells, the turn's sine and cosine and the frame are
// read once, where LocalToOuter for each point reads them all again.
#pragma once

#include "core/CDoublePoint.h"
#include "core/CPointTransform.h"
#include "core/TurnCache.h"
#include "objects/mapobject/CMapObject.h"

class CLocalToOuterPoints {
 public:
  // A null frame leaves the points in the object's group's frame.
  CLocalToOuterPoints(const CMapObject& object, const CPointTransform* frame);

  CDoublePoint operator()(CDoublePoint local) const;

  // Whether neither the object nor the frame is turned: a point's outer x
  // then follows from its local x alone, and its y from its y.
  bool TurnsNothing() const { return m_Angle == 0.0 && m_Frame.m_angle == 0.0; }

 private:
  CDoublePoint m_Offset;
  bool m_FlipX;
  bool m_FlipY;
  double m_Angle;
  double m_OriginX;
  double m_OriginY;
  double m_Cos = 1.0;
  double m_Sin = 0.0;
  bool m_HasFrame;
  CPointTransform m_Frame;
  double m_FrameCos = 1.0;
  double m_FrameSin = 0.0;
};

// Kept here, where the callers see them: extents and bounds take thousands
// of points through them in a batch.
inline CLocalToOuterPoints::CLocalToOuterPoints(const CMapObject& object, const CPointTransform* frame)
    : m_Offset(object.m_LocalOffset),
      m_FlipX(object.m_Cells.FlipX.IsTrue()),
      m_FlipY(object.m_Cells.FlipY.IsTrue()),
      m_Angle(object.m_Cells.Angle.GetValue()),
      m_OriginX(object.m_Cells.OriginX.GetValue()),
      m_OriginY(object.m_Cells.OriginY.GetValue()),
      m_HasFrame(frame != nullptr),
      m_Frame(frame) {
  // Most objects and frames of a map share their angles.
  static thread_local CTurnCache objectTurns;
  static thread_local CTurnCache frameTurns;
  if (m_Angle != 0.0) objectTurns.Get(m_Angle, m_Cos, m_Sin);
  if (m_Frame.m_angle != 0.0) frameTurns.Get(m_Frame.m_angle, m_FrameCos, m_FrameSin);
}

inline CDoublePoint CLocalToOuterPoints::operator()(CDoublePoint local) const {
  double x = local.x + m_Offset.x;
  double y = local.y + m_Offset.y;
  if (m_FlipX) x = 0 - x;
  if (m_FlipY) y = 0 - y;
  double placedX = m_OriginX;
  double placedY = m_OriginY;
  if (m_Angle != 0.0) {
    placedX += x * m_Cos - y * m_Sin;
    placedY += x * m_Sin + y * m_Cos;
  } else {
    placedX += x;
    placedY += y;
  }
  if (!m_HasFrame) return CDoublePoint(placedX, placedY);
  // As CPointTransform::Apply places a frame inside its parent.
  CDoublePoint offset(m_Frame.m_signX * placedX, m_Frame.m_signY * placedY);
  if (m_Frame.m_angle != 0.0)
    offset = CDoublePoint(offset.x * m_FrameCos - offset.y * m_FrameSin, offset.x * m_FrameSin + offset.y * m_FrameCos);
  return CDoublePoint(m_Frame.m_offsetX + offset.x, m_Frame.m_offsetY + offset.y);
}
