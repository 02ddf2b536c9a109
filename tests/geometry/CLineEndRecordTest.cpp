// Tests of the line-end table and of arrowhead drawing, hit tests and bounds.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CLineEndRecord.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A shape on a page context at 96 dpi (0.4 device pixels per unit at zoom
// 1 and scale 1) whose output device records every call.
struct LineEndScene {
  explicit LineEndScene(double scale = 1.0, double zoom = 1.0) : drawing() {
    drawing.scale.SetDouble(scale);
    context.drawing = &drawing;
    context.SetDrawing(&drawing);
    context.SetZoom(zoom);
    context.UpdateScale();
    owner.SetPageContext(&context);
    dc.Attach(CreateRecordingDC(4000, 4000, 96));
    device = static_cast<CGdiOutputDevice*>(context.GetOutputDevice());
    device->SetDC(&dc);
    record.m_pOwner = &owner;
  }
  ~LineEndScene() { device->SetDC(nullptr); }

  std::vector<std::string> Draw() {
    ClearRecordedCalls(dc.m_hDC);
    record.Draw(device);
    return GetRecordedCalls(dc.m_hDC);
  }

  FakeDrawing drawing;
  FakePageContext context;
  TestShape owner;
  CDC dc;
  CGdiOutputDevice* device = nullptr;
  CLineEndRecord record;
};

// The integers between the parentheses of a recorded call.
std::vector<int> CallCoordinates(const std::string& call) {
  std::vector<int> values;
  const std::size_t open = call.find('(');
  const std::size_t close = call.find(')');
  if (open == std::string::npos || close == std::string::npos) return values;
  std::size_t at = open + 1;
  while (at < close) {
    if (call[at] == '-' || std::isdigit(static_cast<unsigned char>(call[at]))) {
      std::size_t used = 0;
      values.push_back(std::stoi(call.substr(at), &used));
      at += used;
    } else {
      ++at;
    }
  }
  return values;
}

bool IsShapeCall(const std::string& call) {
  for (const char* name : {"MoveTo(", "LineTo(", "Polygon(", "Ellipse(", "Arc("})
    if (call.rfind(name, 0) == 0) return true;
  return false;
}

int CountCalls(const std::vector<std::string>& calls, const std::string& name) {
  int count = 0;
  for (const std::string& call : calls) count += call.rfind(name, 0) == 0 ? 1 : 0;
  return count;
}

}  // namespace

TEST(LineEndTable, SizesAndShortening) {
  struct Case {
    int type;
    int sizeCode;
    double size;
  };
  const Case cases[] = {
      {2, 2, 20.0}, {2, 0, 10.0}, {47, 4, 120.0}, {5, 1, 26.25}, {60, 3, 67.5}, {0, 2, 0.0},
      // Codes that no table row or factor covers cut nothing.
      {61, 2, 0.0}, {-1, 2, 0.0}, {2, 5, 0.0}, {2, -1, 0.0}, {1 << 30, 4, 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(GetLineEndSize(c.type, c.sizeCode), c.size) << c.type << "/" << c.sizeCode;

  std::vector<int> drawnOverThePath;
  for (int type = 0; type <= 60; ++type)
    if (LineEndShortensPath(type) == 0) drawnOverThePath.push_back(type);
  EXPECT_EQ(drawnOverThePath, (std::vector<int>{1, 3, 7, 16, 28, 43, 44}));
}

TEST(LineEndCut, ShortSegmentsAreCutToFinitePoints) {
  // The path runs from (0, 0) to the tip (length, 0); the cut circle of the
  // line end lies around the tip, at drawing scale 2.
  struct Case {
    int type;
    int sizeCode;
    double length;
    CDoublePoint cut;
  };
  const Case cases[] = {
      {2, 2, 100.0, {60.0, 0.0}},  // 20 x 2 back from the tip
      {2, 0, 100.0, {80.0, 0.0}},
      {4, 4, 10.0, {-150.0, 0.0}},  // the arrowhead is longer than the segment
      {4, 4, 0.0, {0.0, 0.0}},      // a segment of no length
      {61, 4, 100.0, {100.0, 0.0}},  // no table row: nothing is cut
  };
  for (const Case& c : cases) {
    const double radius = GetLineEndSize(c.type, c.sizeCode) * 2.0;
    const CDoublePoint cut = CutSegmentWithCircle(0.0, 0.0, c.length, 0.0, c.length, 0.0, radius);
    EXPECT_TRUE(std::isfinite(cut.x) && std::isfinite(cut.y)) << c.type << " " << c.length;
    EXPECT_NEAR(cut.x, c.cut.x, 1e-6) << c.type << " " << c.length;
    EXPECT_NEAR(cut.y, c.cut.y, 1e-6) << c.type << " " << c.length;
  }
}

TEST(LineEndDrawing, EveryTypeAndSizeStaysInsideItsBoundsAndRestoresTheDevice) {
  LineEndScene scene;
  const CDoublePoint tip(5000.0, 4000.0);
  for (int type = 0; type <= 61; ++type) {
    for (int sizeCode = 0; sizeCode <= 5; ++sizeCode) {
      scene.record.m_Type = type;
      scene.record.m_SizeCode = sizeCode;
      scene.record.m_Tip = tip;
      scene.record.m_Angle = 0.7;
      scene.record.m_LineWeight = 3;
      scene.device->m_LineStyle = 5;
      const HGDIOBJ penBefore = scene.dc.GetCurrentPen()->m_hObject;
      const HGDIOBJ brushBefore = scene.dc.GetCurrentBrush()->m_hObject;
      const std::vector<std::string> calls = scene.Draw();

      CDoublePoint min = tip;
      CDoublePoint max = tip;
      scene.record.ExtendBounds(&min, &max);
      const bool drawn = type >= 1 && type <= 60 && sizeCode <= 4;
      SCOPED_TRACE("type " + std::to_string(type) + " size " + std::to_string(sizeCode));
      EXPECT_EQ(scene.device->m_LineStyle, 5);
      EXPECT_EQ(scene.dc.GetCurrentPen()->m_hObject, penBefore);
      EXPECT_EQ(scene.dc.GetCurrentBrush()->m_hObject, brushBefore);
      if (!drawn) {
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(min, tip);
        EXPECT_EQ(max, tip);
        continue;
      }
      // Every arrowhead has an extent, and none reaches further than its
      // widest outline point (70 units at factor 1) turned on a diagonal.
      const double reach = std::max(max.x - min.x, max.y - min.y);
      EXPECT_GT(reach, 0.0);
      EXPECT_LT(reach, 160.0 * LineEndSizeFactor(sizeCode));

      int shapeCalls = 0;
      for (const std::string& call : calls) {
        if (!IsShapeCall(call)) continue;
        ++shapeCalls;
        const std::vector<int> values = CallCoordinates(call);
        const std::size_t used = call.rfind("Arc(", 0) == 0 ? 4 : values.size();
        for (std::size_t i = 0; i + 1 < used; i += 2) {
          EXPECT_GE(values[i], std::floor(min.x * 0.4) - 1) << call;
          EXPECT_LE(values[i], std::ceil(max.x * 0.4) + 1) << call;
          EXPECT_GE(values[i + 1], std::floor(min.y * 0.4) - 1) << call;
          EXPECT_LE(values[i + 1], std::ceil(max.y * 0.4) + 1) << call;
        }
      }
      EXPECT_GT(shapeCalls, 0);
    }
  }
}

TEST(LineEndDrawing, FilledTriangleIsAPolygonWithoutOutline) {
  LineEndScene scene;
  scene.record.m_Type = 2;
  scene.record.m_SizeCode = 2;
  scene.record.m_Tip = CDoublePoint(1000.0, 1000.0);
  scene.record.m_Angle = 0.0;
  scene.record.m_Color = RGB(255, 0, 0);
  const std::vector<std::string> calls = scene.Draw();
  ASSERT_EQ(CountCalls(calls, "Polygon("), 1);
  for (const std::string& call : calls) {
    if (call.rfind("Polygon(", 0) != 0) continue;
    EXPECT_EQ(call.rfind("Polygon(400,400 408,408 408,392) pen(null) brush(solid,#FF0000)", 0), 0u) << call;
  }
  EXPECT_EQ(CountCalls(calls, "LineTo("), 0);
}

TEST(LineEndDrawing, OutlineKindsDrawTheirStrokes) {
  struct Case {
    int type;
    int moves;
    int lines;
    int polygons;
    int ellipses;  // filled
    int arcs;      // framed circles
  };
  const Case cases[] = {
      // Retracing outlines draw open strokes and fill nothing.
      {7, 1, 8, 0, 0, 0}, {29, 1, 9, 0, 0, 0}, {30, 1, 10, 0, 0, 0}, {34, 1, 12, 0, 0, 0},
      {35, 1, 18, 0, 0, 0}, {40, 1, 10, 0, 0, 0}, {41, 1, 11, 0, 0, 0}, {42, 1, 16, 0, 0, 0},
      // Spokes: one stroke from the first point to each other point.
      {1, 2, 2, 0, 0, 0}, {28, 4, 4, 0, 0, 0},
      // Circles alone, and circles with an outline through the other points.
      {12, 0, 0, 0, 1, 0}, {13, 0, 0, 0, 0, 1}, {48, 1, 6, 0, 1, 0}, {59, 1, 4, 0, 0, 1},
      {38, 0, 0, 1, 0, 0},
  };
  LineEndScene scene;
  for (const Case& c : cases) {
    scene.record.m_Type = c.type;
    scene.record.m_SizeCode = 4;
    scene.record.m_Tip = CDoublePoint(2000.0, 2000.0);
    scene.record.m_Angle = kPi / 3.0;
    const std::vector<std::string> calls = scene.Draw();
    EXPECT_EQ(CountCalls(calls, "MoveTo("), c.moves) << c.type;
    EXPECT_EQ(CountCalls(calls, "LineTo("), c.lines) << c.type;
    EXPECT_EQ(CountCalls(calls, "Polygon("), c.polygons) << c.type;
    EXPECT_EQ(CountCalls(calls, "Ellipse("), c.ellipses) << c.type;
    EXPECT_EQ(CountCalls(calls, "Arc("), c.arcs) << c.type;
  }
}

TEST(LineEndDrawing, CircleSitsItsDistanceBackAlongThePath) {
  // Type 47: radius 15, centre 45 back from the tip; at factor 1 and angle
  // 0 the centre is (1045, 1000), device (418, 400), radius 6 pixels.
  LineEndScene scene;
  scene.record.m_Type = 47;
  scene.record.m_Tip = CDoublePoint(1000.0, 1000.0);
  const std::vector<std::string> calls = scene.Draw();
  ASSERT_EQ(CountCalls(calls, "Arc("), 1);
  for (const std::string& call : calls) {
    if (call.rfind("Arc(", 0) == 0) {
      EXPECT_EQ(call.rfind("Arc(412,394,424,406,", 0), 0u) << call;
    }
  }
}

TEST(LineEndDrawing, PenWidthFollowsWeightZoomAndPrinting) {
  struct Case {
    int weight;
    double zoom;
    int printingMark;
    int width;
  };
  const Case cases[] = {
      {0, 1.0, 1, 0},   // the device's thinnest line on screen
      {0, 1.0, 2, 1},   // a tenth of a millimetre when printing: 0.4 px, rounded up
      {0, 4.0, 2, 2},   // 1.6 px at zoom 4
      {10, 1.0, 1, 4},  // 10 x 0.4
      {10, 2.0, 2, 8},
      {3, 1.0, 1, 2},   // 1.2 rounded up
  };
  for (const Case& c : cases) {
    LineEndScene scene(1.0, c.zoom);
    scene.device->m_PrintingMark = c.printingMark;
    scene.record.m_Type = 19;
    scene.record.m_LineWeight = c.weight;
    scene.record.m_Tip = CDoublePoint(1000.0, 1000.0);
    const std::vector<std::string> calls = scene.Draw();
    const std::string pen = "pen(solid," + std::to_string(c.width) + ",";
    int checked = 0;
    for (const std::string& call : calls) {
      if (call.rfind("LineTo(", 0) != 0) continue;
      EXPECT_NE(call.find(pen), std::string::npos) << call << " weight " << c.weight << " zoom " << c.zoom;
      ++checked;
    }
    EXPECT_EQ(checked, 3);
  }
}

TEST(LineEndHitTest, DiscHitsWithinItsRadius) {
  // Type 12 at factor 1 and drawing scale 2: radius 30 around the tip.
  LineEndScene scene(2.0);
  scene.record.m_Type = 12;
  scene.record.m_Tip = CDoublePoint(500.0, 500.0);
  scene.record.m_Angle = 1.0;
  struct Case {
    CDoublePoint point;
    int hit;
  };
  const Case cases[] = {
      {{500.0, 500.0}, 1}, {{529.9, 500.0}, 1}, {{500.0, 470.1}, 1}, {{530.1, 500.0}, 0}, {{521.3, 521.3}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(scene.record.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
}

TEST(LineEndHitTest, RingHitsOnlyNearItsLine) {
  // Type 13 radius 15; tolerance 3 x scale / zoom + weight 4 >> 1 = 5.
  LineEndScene scene;
  scene.record.m_Type = 13;
  scene.record.m_LineWeight = 4;
  scene.record.m_Tip = CDoublePoint(500.0, 500.0);
  struct Case {
    double distance;
    int hit;
  };
  const Case cases[] = {{15.0, 1}, {19.9, 1}, {20.1, 0}, {10.1, 1}, {9.9, 0}, {0.0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(scene.record.HitTest(CDoublePoint(500.0, 500.0 + c.distance)), c.hit) << c.distance;
}

TEST(LineEndHitTest, FilledPolygonTestsTheUnscaledRegion) {
  // Type 4 (triangle 40 long, 40 wide) pointing left, at drawing scale 2:
  // in drawing units it spans x 500..540 around the tip (1000, 600) / 2.
  LineEndScene scene(2.0);
  scene.record.m_Type = 4;
  scene.record.m_Tip = CDoublePoint(1000.0, 600.0);
  scene.record.m_Angle = 0.0;
  struct Case {
    CDoublePoint point;
    int hit;
  };
  const Case cases[] = {
      {{1060.0, 600.0}, 1}, {{1070.0, 620.0}, 1}, {{1070.0, 650.0}, 0},
      {{1090.0, 600.0}, 0},  // past the base at 1080
      {{990.0, 600.0}, 0},   // before the tip
  };
  for (const Case& c : cases) EXPECT_EQ(scene.record.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;

  // Turned half a circle the triangle lies on the other side of the tip.
  scene.record.m_Angle = kPi;
  EXPECT_EQ(scene.record.HitTest(CDoublePoint(940.0, 600.0)), 1);
  EXPECT_EQ(scene.record.HitTest(CDoublePoint(1060.0, 600.0)), 0);
}

TEST(LineEndHitTest, SpokesHaveNoBackWhereClosedOutlinesDo) {
  // Both triangles reach 40 back at factor 2; the hit tolerance is 11.
  LineEndScene scene;
  scene.record.m_SizeCode = 4;
  scene.record.m_Tip = CDoublePoint(1000.0, 1000.0);
  struct Case {
    int type;
    CDoublePoint point;
    int hit;
  };
  const Case cases[] = {
      {1, {1020.0, 1020.0}, 1},  // on a spoke
      {1, {1040.0, 1000.0}, 0},  // where a back would be
      {19, {1040.0, 1000.0}, 1}, {19, {1020.0, 1020.0}, 1},
      {19, {1025.0, 1000.0}, 0},  // inside, away from every side
      {0, {1000.0, 1000.0}, 0},
  };
  for (const Case& c : cases) {
    scene.record.m_Type = c.type;
    EXPECT_EQ(scene.record.HitTest(c.point), c.hit) << c.type << " " << c.point.x << "," << c.point.y;
  }
}

TEST(LineEndGuards, BadNumbersDrawHitAndBoundNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double scale;
    CDoublePoint tip;
    double angle;
  };
  const Case cases[] = {
      {"zero drawing scale", 0.0, {100.0, 100.0}, 0.0},
      {"scale overflowing the outline", 1e308, {100.0, 100.0}, 0.0},
      {"nan tip", 1.0, {nan, 100.0}, 0.0},
      {"infinite tip", 1.0, {100.0, -inf}, 0.0},
      {"nan angle", 1.0, {100.0, 100.0}, nan},
      {"nan scale", nan, {100.0, 100.0}, 0.0},
  };
  for (const Case& c : cases) {
    for (int type : {2, 13, 19, 1, 48}) {
      LineEndScene scene(c.scale);
      scene.record.m_Type = type;
      scene.record.m_SizeCode = 4;
      scene.record.m_Tip = c.tip;
      scene.record.m_Angle = c.angle;
      EXPECT_TRUE(scene.Draw().empty()) << c.name << " " << type;
      EXPECT_EQ(scene.record.HitTest(CDoublePoint(100.0, 100.0)), 0) << c.name << " " << type;
      CDoublePoint min(0.0, 0.0);
      CDoublePoint max(1.0, 1.0);
      scene.record.ExtendBounds(&min, &max);
      EXPECT_EQ(min, CDoublePoint(0.0, 0.0)) << c.name << " " << type;
      EXPECT_EQ(max, CDoublePoint(1.0, 1.0)) << c.name << " " << type;
    }
  }
}

TEST(LineEndGuards, HugeScaleStillGivesFiniteDeviceCoordinates) {
  LineEndScene scene(1e200);
  for (int type : {2, 13, 19}) {
    scene.record.m_Type = type;
    scene.record.m_Tip = CDoublePoint(1e215, -1e215);
    for (const std::string& call : scene.Draw()) EXPECT_EQ(call.find("nan"), std::string::npos) << call;
    // In whole drawing units this point is past any int: it cannot hit.
    if (type == 2) {
      EXPECT_EQ(scene.record.HitTest(CDoublePoint(1e215, -1e215)), 0);
    }
    CDoublePoint min(0.0, 0.0);
    CDoublePoint max(0.0, 0.0);
    scene.record.ExtendBounds(&min, &max);
    EXPECT_TRUE(std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) && std::isfinite(max.y));
  }
}

TEST(LineEndRecord, OwnerlessRecordDoesNothing) {
  CLineEndRecord record;
  record.m_Type = 2;
  EXPECT_EQ(record.HitTest(CDoublePoint(0.0, 0.0)), 0);
  CDC dc;
  dc.Attach(CreateRecordingDC(100, 100, 96));
  CGdiOutputDevice device(&dc);
  record.Draw(&device);
  EXPECT_TRUE(GetRecordedCalls(dc.m_hDC).empty());
}

namespace {

// The export outline of each drawing mode: its code, its point count, and
// that its points are the view's, including the circle's square corners.
TEST(LineEndExportOutline, ModesGiveTheirCodesAndPoints) {
  const struct {
    int type;
    int code;
    int count;
  } cases[] = {
      {2, 1, 3},     // filled polygon: the three table points
      {7, 2, 9},     // closed outline: eight points and the first again
      {1, 130, 4},   // spokes: (first, second), (first, third)
      {12, 34, 2},   // disc of one table point: the square's two corners
      {47, 66, 9},   // ring with six outline points, the second again, two corners
      {0, 0, 0},     // no line end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    LineEndScene scene;
    scene.record.m_Type = c.type;
    scene.record.m_SizeCode = 2;
    scene.record.m_Tip = CDoublePoint(100, 200);
    scene.record.m_Angle = 0.0;
    CDoublePoint points[32];
    int code = -1;
    EXPECT_EQ(scene.record.GetExportOutline(points, 32, &code), c.count);
    EXPECT_EQ(code, c.code);
    if (c.code == 130) {
      EXPECT_EQ(points[0].x, points[2].x);
      EXPECT_EQ(points[0].y, points[2].y);
    }
    if (c.code == 1) {
      // Table row 2 is (0, 0), (20, 20), (20, -20) from the tip.
      EXPECT_DOUBLE_EQ(points[1].x, 120);
      EXPECT_DOUBLE_EQ(points[1].y, 220);
    }
    if (c.code == 34) {
      // Row 12: radius 15 with its centre on the tip.
      EXPECT_DOUBLE_EQ(points[0].x, 85);
      EXPECT_DOUBLE_EQ(points[0].y, 215);
      EXPECT_DOUBLE_EQ(points[1].x, 115);
      EXPECT_DOUBLE_EQ(points[1].y, 185);
    }
  }
  // Too small a buffer gives nothing rather than a partial outline.
  LineEndScene scene;
  scene.record.m_Type = 7;
  CDoublePoint few[4];
  int code = -1;
  EXPECT_EQ(scene.record.GetExportOutline(few, 4, &code), 0);
  EXPECT_EQ(code, 0);
}

}  // namespace
