// A group's paint over more members than the read-ahead reaches, of every
// kind and shape of geometry it follows (no sections, a section without
// rows, open lines with line ends, nested groups, kinds it does not know):
// what it draws is what each member draws alone, in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/group/CGroupObject.h"
#include "tests/support/ShapeScene.h"

namespace {

using shape_scene::AddSection;
using shape_scene::Rectangle;
using shape_scene::SetPlain;

struct ReadAheadPage : mapobject_kinds::KindsPageOf<CGroupObject> {
  ReadAheadPage() {
    SetScreenDpiForTesting(96);
    context.InitResolution();
    context.UpdateScale();
    dc.Attach(CreateRecordingDC(800, 600, 96));
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
    context.m_DirtyRect = CDoubleRect(-1e6, 1e6, -1e6, 1e6);
  }
  ~ReadAheadPage() { context.SetOutputDevice(nullptr); }

  template <class T>
  T* Add(CGroupObject& group, T* child) {
    child->SetGroup(&group);
    child->SetPageContext(&context);
    child->m_ExtentRect = CDoubleRect(0, 200, 0, 100);
    group.AddChild(child);
    return child;
  }
  CShapeObject* AddShape(CGroupObject& group, int variant) {
    auto* shape = Add(group, new CShapeObject);
    SetPlain(shape->m_Cells.Width, 200);
    SetPlain(shape->m_Cells.Height, 100);
    shape->SetShowText(0);
    switch (variant % 4) {
      case 0:
        AddSection(shape, Rectangle(0, 0, 200, 100), true);
        break;
      case 1:
        AddSection(shape, {{0, 0}, {100, 50}, {200, 0}}, false);
        shape->m_LineBegin = 1;
        shape->m_LineEnd = 2;
        break;
      case 2:
        shape->m_Sections.Add(new CGeometrySection(shape));
        break;
      default:
        break;
    }
    return shape;
  }

  std::vector<std::string> Calls() {
    std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
    ClearRecordedCalls(dc.m_hDC);
    return calls;
  }

  CDC dc;
};

}  // namespace

TEST(PaintReadAhead, ManyMembersOfEveryKindDrawAsEachDrawsAlone) {
  ReadAheadPage p;
  auto* group = p.Add(p.root, new CGroupObject);
  std::vector<CMapObject*> members;
  for (int i = 0; i < 30; ++i) {
    if (i % 7 == 5) {
      auto* inner = p.Add(*group, new CGroupObject);
      p.AddShape(*inner, i);
      p.AddShape(*inner, i + 1);
      members.push_back(inner);
    } else if (i % 7 == 6) {
      members.push_back(p.Add(*group, new mapobject_kinds::TestBox));
    } else {
      members.push_back(p.AddShape(*group, i));
    }
  }
  p.Calls();

  EXPECT_EQ(group->IsVisibleInView(), TRUE);
  const std::vector<std::string> together = p.Calls();
  ASSERT_FALSE(together.empty());

  std::vector<std::string> alone;
  for (CMapObject* member : members) {
    member->IsVisibleInView();
    const std::vector<std::string> calls = p.Calls();
    alone.insert(alone.end(), calls.begin(), calls.end());
  }
  EXPECT_EQ(together, alone);
}
