// A group's record holding every kind of child: pictures and OLE objects
// read in step with the siblings after them, and nesting bounded on read.
#include <gtest/gtest.h>

#include <memory>

#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/objects/KindRecordSupport.h"

using namespace kind_records;
using bytes::ByteBuilder;

namespace {

HBITMAP SmallBitmap() {
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 4, 3);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

HENHMETAFILE SmallMetafile() {
  const RECT frame{0, 0, 1000, 1000};
  HDC dc = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
  CDC::FromHandle(dc)->FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
  return CloseEnhMetaFile(dc);
}

// The guide after the pictures and the OLE object reads its own value
// only when every record before it took exactly its own bytes.
TEST(GroupRecord, PicturesAndOleObjectReadInStepWithTheGuideAfterThem) {
  CGroupObject group;
  auto* raster = new CRasterPictureObject;
  raster->SetBitmap(SmallBitmap(), nullptr, 0, 0, FALSE);
  auto* vector = new CVectorPictureObject;
  vector->AttachMetafile(SmallMetafile());
  auto* ole = new COleObject;
  COleObject plain;
  LoadNative(*ole, Cat({NativeCommonBlock(plain), ByteBuilder().Int32(3).Raw("xyz")}));
  auto* guide = new CGuideObject;
  guide->m_Orientation = 1;
  for (CMapObject* child : {static_cast<CMapObject*>(raster), static_cast<CMapObject*>(vector),
                            static_cast<CMapObject*>(ole), static_cast<CMapObject*>(guide)})
    group.m_Members.Add(child);

  const Bytes native = NativeRecord(group);
  const Bytes framework = FrameworkRecord(group);
  CGroupObject fromNative;
  LoadNative(fromNative, native);
  CGroupObject fromFramework;
  LoadFramework(fromFramework, framework);
  for (CGroupObject* read : {&fromNative, &fromFramework}) {
    ASSERT_EQ(4, read->m_Members.GetSize());
    EXPECT_EQ(3, read->m_Members[0]->GetType());
    EXPECT_NE(nullptr, static_cast<CRasterPictureObject*>(read->m_Members[0])->m_Bitmap);
    EXPECT_EQ(7, read->m_Members[1]->GetType());
    EXPECT_NE(nullptr, static_cast<CVectorPictureObject*>(read->m_Members[1])->m_Metafile);
    EXPECT_EQ(6, read->m_Members[2]->GetType());
    ASSERT_EQ(4, read->m_Members[3]->GetType());
    EXPECT_EQ(1, static_cast<CGuideObject*>(read->m_Members[3])->m_Orientation);
  }
  EXPECT_EQ(native, NativeRecord(fromNative));
  EXPECT_EQ(framework, FrameworkRecord(fromFramework));
}

// levels groups, each the only child of the one around it.
Bytes NestedGroups(int levels, bool native) {
  CGroupObject empty;
  const Bytes common = native ? NativeCommonBlock(empty) : FrameworkCommonBlock(empty);
  // Each outer group opens with one child of type 1 and closes, after the
  // groups inside it, with its common block.
  ByteBuilder data;
  for (int level = 1; level < levels; ++level) data.Int32(1).Int32(1);
  data.Int32(0);
  Bytes all = data;
  for (int level = 0; level < levels; ++level) all.insert(all.end(), common.begin(), common.end());
  return all;
}

int Depth(const CGroupObject& group) {
  int depth = 1;
  for (const CGroupObject* g = &group; g->m_Members.GetSize() == 1; ++depth)
    g = static_cast<const CGroupObject*>(g->m_Members[0]);
  return depth;
}

// 256 levels read; deeper files are damaged, and none of the groups read
// before the failure stays in the tree.
TEST(GroupRecord, NestingIsBoundedOnReadInBothForms) {
  for (bool native : {true, false}) {
    CGroupObject deepest;
    if (native)
      LoadNative(deepest, NestedGroups(256, native));
    else
      LoadFramework(deepest, NestedGroups(256, native));
    EXPECT_EQ(256, Depth(deepest)) << native;

    for (int levels : {257, 300}) {
      CGroupObject root;
      const int cause = native ? NativeReadCause(root, NestedGroups(levels, native))
                               : FrameworkReadCause(root, NestedGroups(levels, native));
      EXPECT_EQ(CArchiveException::generic, cause) << levels << " " << native;
      EXPECT_EQ(0, root.m_Members.GetSize());
    }
  }
}

}  // namespace

// A shape stored without sections (text only, or imported so) is no damaged
// figure: both forms read it back in its place.
TEST(GroupRecord, AShapeWithoutGeometryKeepsItsPlaceInItsGroup) {
  CGroupObject group;
  auto* bare = new CShapeObject;
  auto* guide = new CGuideObject;
  guide->m_Orientation = 1;
  group.m_Members.Add(bare);
  group.m_Members.Add(guide);
  ASSERT_EQ(0, bare->GetGeometrySectionCount());
  const Bytes native = NativeRecord(group);
  const Bytes framework = FrameworkRecord(group);
  CGroupObject fromNative;
  LoadNative(fromNative, native);
  CGroupObject fromFramework;
  LoadFramework(fromFramework, framework);
  for (CGroupObject* read : {&fromNative, &fromFramework}) {
    ASSERT_EQ(2, read->m_Members.GetSize());
    EXPECT_EQ(bare->GetType(), read->m_Members[0]->GetType());
    EXPECT_EQ(4, read->m_Members[1]->GetType());
  }
}
