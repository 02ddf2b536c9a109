// Conversion of the layer's device paths to Qt paths, shared by the backends
// that draw through QPainter.
#pragma once

#include <QPainterPath>

#include "platform/gdi/GdiBackend.h"

namespace gdi {

// Bezier points come in threes; PT_CLOSEFIGURE closes the figure it ends.
QPainterPath ToQPath(const GdiPathData& path);

}  // namespace gdi
