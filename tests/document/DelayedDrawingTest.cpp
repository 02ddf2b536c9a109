// The server item's drawing offered by delayed rendering, as a drag out of
// a map view offers it: first among the formats, built when it is asked
// for and from what the copied objects are then.
#include <gtest/gtest.h>

#include <vector>

#include "core/CMapPage.h"
#include "document/CVexaSrvrItem.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "tests/document/DocumentFixture.h"

namespace {

using Bytes = std::vector<BYTE>;

CLIPFORMAT DrawingFormat() { return static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat()); }

Bytes BlockOf(COleDataSource* source) {
  COleDataObject data;
  data.Attach(source, TRUE);
  HGLOBAL block = data.GetGlobalData(DrawingFormat());
  if (block == nullptr) return {};
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  Bytes copy(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  return copy;
}

void AddShape(CGroupObject& group, int id) {
  auto* shape = new CShapeObject;
  group.AddChild(shape);
  shape->SetGroup(&group);
  shape->SetObjectId(id);
}

class DelayedDrawing : public DocumentTest {};

TEST_F(DelayedDrawing, TheDrawingIsOfferedFirstAndBuiltWhenAskedFor) {
  CPlexarDoc* document = NewDocument();
  auto* page = new CMapPage;
  page->SetRootGroup(new CGroupObject);
  document->m_Drawing.AddPage(page);

  auto* group = new CGroupObject;
  AddShape(*group, 3);
  auto* item = new CVexaSrvrItem(document, group, TRUE, "", "");
  item->DelayNativeData();
  COleDataSource* offered = item->OnGetClipboardData(FALSE, nullptr, nullptr);
  ASSERT_GE(offered->GetFormatCount(), 1);
  EXPECT_EQ(offered->GetFormat(0)->cfFormat, DrawingFormat());
  FORMATETC request;
  request.cfFormat = DrawingFormat();
  EXPECT_EQ(offered->QueryGetData(&request), S_OK);

  // Changed after the offer: the block built at the request has it.
  AddShape(*group, 4);
  auto* reference = new CVexaSrvrItem(document, group, FALSE, "", "");
  COleDataSource* cached = reference->OnGetClipboardData(FALSE, nullptr, nullptr);
  const Bytes expected = BlockOf(cached);
  cached->InternalRelease();  // and the reference item with it

  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(BlockOf(offered), expected);
  // Asked again, built again.
  EXPECT_EQ(BlockOf(offered), expected);
  offered->InternalRelease();
}

}  // namespace
