// Geometry rows draw their handles as real strip marks through the default
// owner services: which row of the strip, which state, centred where.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SplineTestSupport.h"
#include "geometry/GeometryOwner.h"
#include "tests/objects/HandleStripFixture.h"

namespace {

// One expected handle: its centre in shape coordinates, the source y of its strip row in pixels,
// and its state as a column number, not a pixel offset.
struct Mark {
  CDoublePoint local;
  int row;
  int state;
};

// The two transfers the painters make for one mark of a 16 x 16 cell.
std::vector<std::string> MarkCalls(const CMapObject* owner, const Mark& mark) {
  // Half of the 16-pixel cell is taken off to centre the mark. For a device point (60, 40), row 48
  // and state 5, the calls are BitBlt(52,32,16,16,src,0,48,SRCAND) and then
  // BitBlt(52,32,16,16,src,80,48,SRCPAINT): column 0 serves as the mask and 16 * 5 = 80 selects
  // the image.
  const POINT at = LocalToDevice(owner, mark.local);
  const std::string place = std::to_string(at.x - 8) + "," + std::to_string(at.y - 8) + ",16,16,src,";
  const std::string row = "," + std::to_string(mark.row);
  return {"BitBlt(" + place + "0" + row + ",SRCAND)",
          "BitBlt(" + place + std::to_string(16 * mark.state) + row + ",SRCPAINT)"};
}

std::vector<std::string> Blts(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& call : calls) {
    // Matches only at position 0, so other recorded calls drop out and the order of the transfers
    // is kept.
    if (call.rfind("BitBlt(", 0) == 0) out.push_back(call);
  }
  return out;
}

enum class Kind { Start, Line, Arc, SplineStart };

// One drawing situation and its marks. The marks must be listed in drawing order, control point
// before vertex, because the call lists are compared element by element.
struct Case {
  const char* name;
  Kind kind;
  int tool;
  bool lockVertex;
  int mode;
  int state;
  std::vector<Mark> marks;
};

// Vertex at (60, 40); the control point of line and arc at (30, 10); the
// spline start's control point at (25, 35).
const CDoublePoint kStart(10, 20);
const CDoublePoint kVertex(60, 40);
const CDoublePoint kControl(30, 10);
const CDoublePoint kSplineControl(25, 35);

TEST(RowHandleMarks, RowsDrawStripMarksByModeStateAndLock) {
  // An active handle is expected in state 5 whatever state is passed in, and an inactive one in
  // the given state. A lock turns marks into row 128, state 1; on a line, the vertex active in
  // mode 10 still keeps row 48, state 5, while the start row gives way to the lock even in mode
  // 12.
  const Case cases[] = {
      {"start, vertex active", Kind::Start, 0, false, 12, 1, {{kStart, 48, 5}}},
      {"start, vertex inactive", Kind::Start, 0, false, 3, 2, {{kStart, 48, 2}}},
      {"start, locked whatever the mode", Kind::Start, 0, true, 12, 1, {{kStart, 128, 1}}},
      {"line without an editing tool: vertex only", Kind::Line, 0, false, 11, 3, {{kVertex, 48, 5}}},
      {"line, control active", Kind::Line, 5, false, 1, 2, {{kControl, 96, 5}, {kVertex, 48, 2}}},
      {"line, vertex active", Kind::Line, 7, false, 10, 1, {{kControl, 96, 1}, {kVertex, 48, 5}}},
      {"line locked: inactive marks fixed", Kind::Line, 5, true, 10, 1, {{kControl, 128, 1}, {kVertex, 48, 5}}},
      {"arc, control active", Kind::Arc, 7, false, 1, 3, {{kControl, 80, 5}, {kVertex, 48, 3}}},
      {"arc locked", Kind::Arc, 5, true, 0, 2, {{kControl, 128, 1}, {kVertex, 128, 1}}},
      {"spline start, selected", Kind::SplineStart, 9, false, 1, 2, {{kSplineControl, 96, 5}}},
      {"spline start, given state", Kind::SplineStart, 9, false, 0, 2, {{kSplineControl, 96, 2}}},
      {"spline start locked", Kind::SplineStart, 14, true, 0, 1, {{kSplineControl, 128, 1}}},
  };
  TestHandleStrip strip;
  for (const Case& test : cases) {
    GeometryWorld world;
    CGeometryRow* row = nullptr;
    if (test.kind == Kind::SplineStart) {
      // Row 0 is the Start row, so the spline start under test is row 1.
      row = AddSpline(world, kStart, kSplineControl, {{60, 40, 0, 0, 0, 0}})->GetRow(1);
    } else {
      CGeometrySection* section = world.AddPolyline({kStart, kVertex});
      row = section->GetRow(test.kind == Kind::Start ? 0 : 1);
      // The cast is null for a Start row, which has no control point to set. A segment gets its
      // type here because AddPolyline makes only LineTo rows.
      if (auto* segment = dynamic_cast<CSegmentRow*>(row)) {
        segment->SetRowType(test.kind == Kind::Arc ? RowArcTo : RowLineTo);
        segment->A.SetDouble(kControl.x);
        segment->B.SetDouble(kControl.y);
      }
    }
    world.context.m_Tool = test.tool;
    world.shape.m_Protection = test.lockVertex ? LockVertex : 0;
    // Throws away whatever setup recorded, so the comparison below sees DrawHandles alone.
    world.TakeCalls();
    row->DrawHandles(test.mode, test.state);
    std::vector<std::string> expected;
    for (const Mark& mark : test.marks) {
      for (const std::string& call : MarkCalls(&world.shape, mark)) expected.push_back(call);
    }
    EXPECT_EQ(Blts(world.TakeCalls()), expected) << test.name;
  }
}

}  // namespace
