// An owner's local points taken to the page many at a time, as the rows of
// a section are when their path is worked out: each point comes out as
// LocalToWorld gives it, with the owner's frame read once where the default
// services map through it.
#pragma once

#include <optional>

#include "core/CDoublePoint.h"
#include "geometry/GeometryOwner.h"
#include "objects/mapobject/LocalToOuterPoints.h"

class CPagePointMapping {
 public:
  explicit CPagePointMapping(const CMapObject* owner);

  CDoublePoint operator()(CDoublePoint local) const {
    return m_Frame.has_value() ? (*m_Frame)(local) : LocalToWorld(m_Owner, local);
  }

  const CMapObject* Owner() const { return m_Owner; }

 private:
  const CMapObject* m_Owner;
  // Only with the default services and an owner whose LocalToOuter is the
  // plain mapping: other services, or another mapping, see every point.
  std::optional<CLocalToOuterPoints> m_Frame;
};
