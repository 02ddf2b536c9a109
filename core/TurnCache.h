// The cosine and sine of the angle one place of the program last turned
// points by. A map's shapes share a few angles (every branch on the left
// is turned by pi), and each repaint, bounds test and glue of a moved topic
// turns its points again: the values are worked out once per angle.
#pragma once

#include <cmath>
#include <cstring>

class CTurnCache {
 public:
  // std::cos and std::sin of angle; the last angle is kept bit for bit, so
  // -0.0 and 0.0, and NaNs of other bits, are angles of their own.
  void Get(double angle, double& cosine, double& sine) {
    if (!m_Known || std::memcmp(&angle, &m_Angle, sizeof angle) != 0) {
      m_Cos = std::cos(angle);
      m_Sin = std::sin(angle);
      m_Angle = angle;
      m_Known = true;
    }
    cosine = m_Cos;
    sine = m_Sin;
  }

 private:
  double m_Angle = 0.0;
  double m_Cos = 1.0;
  double m_Sin = 0.0;
  bool m_Known = false;
};
