// A library item, kept at scale 1, pasted or dropped onto a drawing of
// another scale takes the drawing's scale, as one inserted from the library
// does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/CDrawing.h"
#include "platform/base/GlobalMemory.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "tests/view/ClipboardBlocks.h"
#include "tests/view/DrawingDragSupport.h"

namespace {

// A drop effect outside the standard copy, move and link bits (1, 2 and 4), handed to OnDrop for
// the library case.
constexpr DROPEFFECT kLibraryItem = 64;

using clipboard_blocks::Block;
using clipboard_blocks::DrawingFormat;
using clipboard_blocks::LibraryFormat;

class LibraryItemScale : public drawing_drag::DrawingDragFixture {
 protected:
  // The last case leaves the drawing at scale 2, so the scale goes back to 1 before the base class
  // tears down.
  void TearDown() override {
    m_view->ClearSelection(-1);
    COleDataSource::ClearClipboard();
    m_document->GetDrawing()->GetScaleCell()->SetDouble(1.0);
    DrawingDragFixture::TearDown();
  }

  // The native bytes of one w × h box copied at scale 1, as the library bar
  // hands an item over.
  std::string ItemBytes(double w, double h) {
    CShapeObject* box = Box(300, 300, w, h);
    m_view->ClearSelection(-1);
    m_view->AddToSelection(box, 1, 1);
    return clipboard_blocks::CopiedDrawingBytes(m_view);
  }

  // In client pixels: OnDrop takes it as it is, while PasteNative gets it converted through Page.
  CPoint Centre() {
    CRect client;
    m_view->GetClientRect(&client);
    return client.CenterPoint();
  }
};

TEST_F(LibraryItemScale, APastedOrDroppedItemTakesTheDrawingsScale) {
  // Copied before the loop touches the scale, so the bytes describe the box at scale 1 in all four
  // cases.
  const std::string item = ItemBytes(40, 20);
  struct Case {
    const char* path;
    bool drop;
    double scale;
  };
  const Case cases[] = {{"paste", false, 1.0}, {"paste", false, 2.0}, {"drop", true, 1.0}, {"drop", true, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at scale " + std::to_string(c.scale));
    m_document->GetDrawing()->GetScaleCell()->SetDouble(c.scale);
    // Counted afresh for each case, since the copied box and the objects placed earlier stay on
    // the page.
    const int members = m_root->GetMemberCount();
    COleDataSource* source = new COleDataSource;
    source->CacheGlobalData(LibraryFormat(), Block(item));
    {
      COleDataObject data;
      data.Attach(source, TRUE);
      if (c.drop) {
        m_view->OnDragEnter(&data, 0, Centre());
        EXPECT_TRUE(m_view->OnDrop(&data, kLibraryItem, Centre()));
      } else {
        EXPECT_EQ(m_view->PasteNative(&data, Page(Centre())), 1);
      }
      // The data object lets go of the source before the test drops its own reference below.
      data.Release();
    }
    source->InternalRelease();

    ASSERT_EQ(m_root->GetMemberCount(), members + 1);
    // New objects are appended, so the old count is the index of the placed one.
    CMapObject* placed = m_root->GetMember(members);
    // At scale 2 the 40 by 20 box must measure 80 by 40; at scale 1 it keeps its size.
    EXPECT_DOUBLE_EQ(placed->m_Cells.Width.GetValue(), 40 * c.scale);
    EXPECT_DOUBLE_EQ(placed->m_Cells.Height.GetValue(), 20 * c.scale);
  }
}

}  // namespace
