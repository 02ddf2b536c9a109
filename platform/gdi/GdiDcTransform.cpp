// Affine maps for world transforms.
#include "platform/gdi/GdiDcTransform.h"

#include <cmath>

// Composes and inverts affine maps in doubles, with XFORM floats at the edges: CombineTransform
// widens both inputs, chains them with Then, and writes the output once the result is known to be
// finite, so out may also be one of the inputs.
XFORM GdiAffine::ToXform() const {
  return XFORM{static_cast<FLOAT>(m11), static_cast<FLOAT>(m12), static_cast<FLOAT>(m21),
               static_cast<FLOAT>(m22), static_cast<FLOAT>(dx),  static_cast<FLOAT>(dy)};
}

bool GdiAffine::IsFinite() const {
  for (double v : {m11, m12, m21, m22, dx, dy}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

GdiAffine GdiAffine::Then(const GdiAffine& n) const {
  return {m11 * n.m11 + m12 * n.m21, m11 * n.m12 + m12 * n.m22,      m21 * n.m11 + m22 * n.m21,
          m21 * n.m12 + m22 * n.m22, dx * n.m11 + dy * n.m21 + n.dx, dx * n.m12 + dy * n.m22 + n.dy};
}

std::optional<GdiAffine> GdiAffine::Inverse() const {
  const double det = Determinant();
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  GdiAffine r{m22 / det, -m12 / det, -m21 / det, m11 / det, 0, 0};
  // The offset is undone after the linear part, so it goes through the inverted matrix and is
  // negated: a scale of 2 with dx 10 inverts to 0.5 with dx -5.
  r.dx = -(dx * r.m11 + dy * r.m21);
  r.dy = -(dx * r.m12 + dy * r.m22);
  if (!r.IsFinite()) return std::nullopt;
  return r;
}

BOOL CombineTransform(XFORM* out, const XFORM* first, const XFORM* second) {
  if (!out || !first || !second) return FALSE;
  const GdiAffine r = GdiAffine::FromXform(*first).Then(GdiAffine::FromXform(*second));
  if (!r.IsFinite()) return FALSE;
  *out = r.ToXform();
  return TRUE;
}
