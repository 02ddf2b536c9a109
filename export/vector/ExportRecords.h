// The path, point, paint and image records through which the page
// renderers hand a map's objects to the vector writers.
#pragma once

#include <vector>

#include "export/vector/CExportDevice.h"

struct CExportPathPoint {
  enum Kind { kPoint = 1, kArc = 2, kBezier = 8 };
  // kPoint: x, y. kArc: centre x, y, radius x1, start and end angles y1
  // and x2 (degrees). kBezier: control points (x1, y1), (x2, y2), end x, y.
  int kind = kPoint;
  double x = 0;
  double y = 0;
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
};

struct CExportPath {
  unsigned char closed = 0;  // each subpath is closed before stroking
  unsigned char fill = 0;    // 1 filled, 0 stroked
  // The object's extent corners, the axis of gradient fills.
  CExportPathPoint frameStart;
  CExportPathPoint frameEnd;
  std::vector<CExportPathPoint> points;
  // One start index per subpath, then one past the last point.
  std::vector<int> subpathStarts;
  // Added to every point: the shadow offset, or 0.
  double dx = 0;
  double dy = 0;
};

struct CExportPaintRecord {
  int linePattern = 0;  // 0 no line, 1 solid, 2 to 16 dashed
  int lineColor = 0;
  int patternColor = 0;
  int color = 0;
  int lineWeight = 0;
  int pattern = 0;  // 0 none, 1 solid, 2 to 49 hatched, 50 and above gradient
};

struct CExportImage {
  double x = 0;       // the placement's corner
  double y = 0;
  double width = 0;   // negative for a mirrored picture
  double height = 0;
  double angle = 0;   // radians
  const unsigned char* pixels = nullptr;  // top row first
  int bytesPerRow = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
  int bitsPerPixel = 24;  // 24, or 8 with a colour table
  int bytesPerPixel = 3;
  const ExportColor* colors = nullptr;  // 256 entries for 8-bit pixels
};
