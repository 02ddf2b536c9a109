// Values of a common block that a native reader takes as their defaults
// mark the stream damaged, so that the open can warn; clean values do not.
#include <gtest/gtest.h>

#include <functional>

#include "objects/guide/CGuideObject.h"
#include "tests/objects/KindRecordSupport.h"

using namespace kind_records;

namespace {

TEST(RecordDamageMarks, OutOfRangeCommonBlockValuesTakeTheirDefaults) {
  struct Case {
    const char* name;
    std::function<void(CMapObject&)> set;
    bool damaged;
    int layer;
    int linePattern;
  };
  const Case cases[] = {
      {"clean", [](CMapObject& o) { o.m_LayerIndex = 8; }, false, 8, 1},
      {"no layer", [](CMapObject& o) { o.m_LayerIndex = -1; }, false, -1, 1},
      {"layer 9", [](CMapObject& o) { o.m_LayerIndex = 9; }, true, -1, 1},
      {"layer -2", [](CMapObject& o) { o.m_LayerIndex = -2; }, true, -1, 1},
      {"pattern 16", [](CMapObject& o) { o.m_LinePattern = 16; }, false, -1, 16},
      {"pattern 17", [](CMapObject& o) { o.m_LinePattern = 17; }, true, -1, 1},
      {"pattern -1", [](CMapObject& o) { o.m_LinePattern = -1; }, true, -1, 1},
  };
  for (const Case& c : cases) {
    CGuideObject written;
    written.m_LayerIndex = -1;
    written.m_LinePattern = 1;
    c.set(written);
    CGuideObject read;
    EXPECT_EQ(c.damaged, LoadNative(read, NativeRecord(written))) << c.name;
    EXPECT_EQ(c.layer, read.m_LayerIndex) << c.name;
    EXPECT_EQ(c.linePattern, read.m_LinePattern) << c.name;
  }
}

}  // namespace
