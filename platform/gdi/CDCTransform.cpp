// CDC: graphics modes and world transforms.
#include <cmath>

#include "platform/gdi/CDCInternal.h"

namespace {

std::string XformText(const XFORM& x) {
  return cdc::Format("%g,%g,%g,%g,%g,%g", x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

// A transform that maps the plane onto a line, or holds values no drawing
// can use, is refused rather than drawn with.
bool Usable(const GdiAffine& map) {
  // Finite entries can still multiply to an overflowing determinant, and NaN passes the != 0 test,
  // so the determinant needs its own finite check.
  return map.IsFinite() && map.Determinant() != 0 && std::isfinite(map.Determinant());
}

}  // namespace

int CDC::SetGraphicsMode(int mode) {
  auto d = cdc::Dc(m_hDC);
  if (!d || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  // Compatible mode is refused while a world transform is in force; the caller has to reset it
  // with MWT_IDENTITY first. The 0 returned leaves the mode as it was.
  if (mode == GM_COMPATIBLE && d->HasWorld()) return 0;
  cdc::Trace(*d, [&] { return cdc::Format("SetGraphicsMode(%d)", mode); });
  const int old = d->s.graphicsMode;
  d->s.graphicsMode = mode;
  return old;
}

int CDC::GetGraphicsMode() const {
  auto d = cdc::Dc(m_hAttribDC ? m_hAttribDC : m_hDC);
  return d ? d->s.graphicsMode : 0;
}

BOOL CDC::SetWorldTransform(const XFORM* xform) { return ModifyWorldTransform(xform, MWT_SET); }

BOOL CDC::ModifyWorldTransform(const XFORM* xform, DWORD mode) {
  auto d = cdc::Dc(m_hDC);
  if (!d || d->s.graphicsMode != GM_ADVANCED) return FALSE;
  if (mode != MWT_IDENTITY && !xform) return FALSE;
  // MWT_IDENTITY accepts a null xform and uses this default value as it stands, so a default
  // GdiAffine must remain the identity.
  GdiAffine next;
  switch (mode) {
    case MWT_IDENTITY:
      break;
    case MWT_SET:
      next = GdiAffine::FromXform(*xform);
      break;
    case MWT_LEFTMULTIPLY:
      // Left multiply applies xform before the current world, right multiply after it. With a
      // world that doubles x and an xform that adds 10, x = 1 gives 22 here and 12 for
      // MWT_RIGHTMULTIPLY.
      next = GdiAffine::FromXform(*xform).Then(d->s.world);
      break;
    case MWT_RIGHTMULTIPLY:
      next = d->s.world.Then(GdiAffine::FromXform(*xform));
      break;
    default:
      return FALSE;
  }
  // The combined result is tested, not just the argument, and before anything is stored, so a
  // refusal keeps the old transform.
  if (!Usable(next)) return FALSE;
  if (cdc::Recording(*d)) {
    cdc::Trace(*d, [&] {
      return mode == MWT_SET        ? "SetWorldTransform(" + XformText(*xform) + ")"
             : mode == MWT_IDENTITY ? std::string("ModifyWorldTransform(identity)")
                                    : cdc::Format("ModifyWorldTransform(%s,%lu)", XformText(*xform).c_str(),
                                                  static_cast<unsigned long>(mode));
    });
  }
  // Kept at the precision XFORM stores, so that reading it back and setting
  // it again changes nothing.
  d->s.world = GdiAffine::FromXform(next.ToXform());
  // GetGraphicsMode and GetWorldTransform read the attribute DC when there is one, so a separate
  // one gets the new world, along with the advanced mode it depends on.
  if (m_hAttribDC && m_hAttribDC != m_hDC) {
    if (auto a = cdc::Dc(m_hAttribDC)) {
      a->s.graphicsMode = d->s.graphicsMode;
      a->s.world = d->s.world;
    }
  }
  return TRUE;
}

BOOL CDC::GetWorldTransform(XFORM* xform) const {
  auto d = cdc::Dc(m_hAttribDC ? m_hAttribDC : m_hDC);
  if (!d || !xform) return FALSE;
  *xform = d->s.world.ToXform();
  return TRUE;
}

int SetGraphicsMode(HDC dc, int mode) { return cdc::TempDC(dc).SetGraphicsMode(mode); }
int GetGraphicsMode(HDC dc) { return cdc::TempDC(dc).GetGraphicsMode(); }
BOOL SetWorldTransform(HDC dc, const XFORM* xform) { return cdc::TempDC(dc).SetWorldTransform(xform); }
BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode) {
  return cdc::TempDC(dc).ModifyWorldTransform(xform, mode);
}
BOOL GetWorldTransform(HDC dc, XFORM* xform) { return cdc::TempDC(dc).GetWorldTransform(xform); }
