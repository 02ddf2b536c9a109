// An object's local points taken to an outer frame (its page's, as a rule),
// many at a time: the cells, the turn's sine and cosine and the frame are
// read once, where LocalToOuter for each point reads them all again.
#pragma once

#include "core/CPointTransform.h"
#include "core/CDoublePoint.h"

class CMapObject;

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
