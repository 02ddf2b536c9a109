// Embedded objects of a document: items that travel whole through copies,
// memory images, native and compound files; finding an item's map object
// and the item of the selection; one in-place item per view; and the holder
// resized in one undo step when in-place editing ends.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaCntrItem.h"
#include "objects/group/CGroupObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"
#include "tests/document/UndoRoundTrip.h"
#include "tests/support/ByteBuilder.h"

namespace {

using Bytes = std::vector<BYTE>;

HENHMETAFILE Presentation() {
  CMetaFileDC recorder;
  const RECT frame{0, 0, 2540, 1270};
  recorder.CreateEnhanced(nullptr, nullptr, &frame, nullptr);
  recorder.FillSolidRect(3, 4, 50, 20, RGB(10, 200, 30));
  return recorder.CloseEnhanced();
}

Bytes PictureBytes(HENHMETAFILE picture) {
  Bytes bytes(picture != nullptr ? GetEnhMetaFileBits(picture, 0, nullptr) : 0);
  if (!bytes.empty()) GetEnhMetaFileBits(picture, static_cast<UINT>(bytes.size()), bytes.data());
  return bytes;
}

// What an item keeps of its object, for comparing two items.
struct Kept {
  Bytes data;
  Bytes picture;
  LONG cx = 0, cy = 0;
  bool operator==(const Kept&) const = default;
};

Kept KeptBy(IEmbeddedItem* embedded) {
  auto* item = dynamic_cast<CVexaCntrItem*>(embedded);
  if (item == nullptr) return {};
  SIZE extent{};
  item->GetExtent(&extent);
  return {item->GetStoredData(), PictureBytes(item->GetPresentation()), extent.cx, extent.cy};
}

const Bytes Data = {0x00, 0x01, 0xFE, 0xFF, 'o', 'l', 'e'};

class OleContainerItemTest : public DocumentTest {
 protected:
  void SetUp() override {
    m_Document = NewDocument();
    m_Page = docfakes::AddPage(m_Document->m_Drawing, "Page");
    Bind(m_Document, m_Page);
  }
  void TearDown() override { m_Documents.clear(); }

  void Bind(CPlexarDoc* document, CMapPage* page) {
    m_Context.SetDrawing(&document->m_Drawing);
    m_Context.SetCurrentPage(page);
    page->GetRootGroup()->SetPageContext(&m_Context);
  }

  // An OLE object at the end of the page, showing a new item of the
  // document that holds data, a picture and its extent.
  COleObject* AddOleObject(SIZE extent = SIZE{2540, 1270}) {
    auto* item = new CVexaCntrItem(m_Document);
    item->SetStoredData(Data);
    item->SetPresentation(Presentation(), extent);
    auto* object = docfakes::AddMember(m_Page->GetRootGroup(), new COleObject);
    object->SetPageContext(&m_Context);
    object->SetItem(item);
    object->FitFrameToContent();
    object->UpdateHandlePoints();
    return object;
  }

  CVexaCntrItem* ItemOf(COleObject* object) { return dynamic_cast<CVexaCntrItem*>(object->GetItem()); }

  CPlexarDoc* m_Document = nullptr;
  CMapPage* m_Page = nullptr;
  CPageContext m_Context;
};

TEST_F(OleContainerItemTest, CloneGetsAnItemOfItsOwnHoldingTheSameObject) {
  COleObject* object = AddOleObject();
  const Kept before = KeptBy(object->GetItem());
  ASSERT_FALSE(before.picture.empty());
  const int items = m_Document->GetItemCount();

  std::unique_ptr<CMapObject> copy(object->Clone());
  ASSERT_NE(copy, nullptr);
  auto* clone = dynamic_cast<COleObject*>(copy.get());
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone->GetItem(), nullptr);
  EXPECT_NE(clone->GetItem(), object->GetItem());
  EXPECT_EQ(KeptBy(clone->GetItem()), before);
  EXPECT_NE(ItemOf(clone)->GetItemNumber(), ItemOf(object)->GetItemNumber());
  EXPECT_EQ(m_Document->GetItemCount(), items + 1);
  EXPECT_DOUBLE_EQ(clone->m_Cells.Width.GetValue(), 254);
  EXPECT_EQ(clone->GetPageContext(), &m_Context);

  // Each item finds its own holder once that is on a page.
  EXPECT_EQ(m_Document->FindOleObjectOfItem(ItemOf(object)), object);
  EXPECT_EQ(m_Document->FindOleObjectOfItem(ItemOf(clone)), nullptr);
  docfakes::AddMember(m_Page->GetRootGroup(), copy.release());
  EXPECT_EQ(m_Document->FindOleObjectOfItem(ItemOf(clone)), clone);

  // Without an owning document there is nothing to copy through.
  COleObject loose;
  EXPECT_EQ(loose.Clone(), nullptr);
}

TEST_F(OleContainerItemTest, MemoryImagesCarryItemsAcrossAStorageReset) {
  COleObject* object = AddOleObject();
  object->AddConnectionPoint(new CConnectionPointRow);
  const Kept before = KeptBy(object->GetItem());
  const DWORD number = ItemOf(object)->GetItemNumber();
  ASSERT_TRUE(m_Document->CreateTemporaryRootStorage());

  m_Document->SaveOleObjectImages();
  EXPECT_EQ(object->GetItem(), nullptr);
  EXPECT_TRUE(object->HasMemoryImage());
  EXPECT_EQ(m_Document->GetItemCount(), 0);
  ASSERT_TRUE(m_Document->ResetRootStorage());
  m_Document->RestoreOleObjectImages();

  ASSERT_NE(object->GetItem(), nullptr);
  EXPECT_FALSE(object->HasMemoryImage());
  EXPECT_EQ(KeptBy(object->GetItem()), before);
  EXPECT_EQ(ItemOf(object)->GetItemNumber(), number);
  EXPECT_EQ(m_Document->GetItemCount(), 1);
  // The record read back gave the object nothing twice.
  EXPECT_EQ(object->GetConnectionPointCount(), 1);

  // An image still held when the object goes is freed with it (the
  // sanitizer's leak check would see it otherwise).
  m_Document->SaveOleObjectImages();
  EXPECT_TRUE(object->HasMemoryImage());
}

TEST_F(OleContainerItemTest, NativeFileKeepsTheItemByteForByte) {
  COleObject* object = AddOleObject();
  const Kept before = KeptBy(object->GetItem());
  // An object whose item part this program cannot read as an item: three
  // bytes where the item's block wants at least its extent.
  auto* foreign = docfakes::AddMember(m_Page->GetRootGroup(), new COleObject);
  foreign->m_ItemData = {1, 2, 3};
  const Bytes saved = undotrip::Snapshot(*m_Document);

  CMultiDocTemplate made(0, nullptr, nullptr, nullptr);
  CPlexarDoc* reader = NewDocument();
  reader->m_pDocTemplate = &made;
  CMemFile file(const_cast<BYTE*>(saved.data()), static_cast<UINT>(saved.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  ASSERT_TRUE(reader->SerializeBody(ar));
  reader->SerializeChunks(ar);
  reader->m_pDocTemplate = nullptr;
  CMapObject* root = reader->GetDrawing()->GetPage(0)->GetRootGroup();
  ASSERT_EQ(root->GetMemberCount(), 2);
  auto* read = dynamic_cast<COleObject*>(root->GetMember(0));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->GetItem(), nullptr);
  EXPECT_FALSE(read->HasNestedRecord());
  EXPECT_EQ(KeptBy(read->GetItem()), before);
  EXPECT_EQ(reader->FindOleObjectOfItem(ItemOf(read)), read);
  // The unreadable one is kept as read, and no half-made item is left.
  auto* kept = dynamic_cast<COleObject*>(root->GetMember(1));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetItem(), nullptr);
  EXPECT_TRUE(kept->HasNestedRecord());
  EXPECT_EQ(reader->GetItemCount(), 1);
  EXPECT_EQ(undotrip::Snapshot(*reader), saved);
}

TEST_F(OleContainerItemTest, CompoundFileKeepsTheItemThroughTheOpensStorageReset) {
  COleObject* object = AddOleObject();
  const Kept before = KeptBy(object->GetItem());
  docfakes::TemporaryFolder folder;
  const CString path = PathFromNative(folder.File("embedded.pxd"));
  ASSERT_TRUE(m_Document->CreateTemporaryRootStorage());
  ASSERT_TRUE(m_Document->COleDocument::OnSaveDocument(path));

  CPlexarDoc* reader = NewDocument();
  reader->LoadFromCompoundFile(path);
  CMapObject* root = reader->GetDrawing()->GetPage(0)->GetRootGroup();
  ASSERT_EQ(root->GetMemberCount(), 1);
  auto* read = dynamic_cast<COleObject*>(root->GetMember(0));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->HasMemoryImage());
  EXPECT_EQ(KeptBy(read->GetItem()), before);
  EXPECT_EQ(reader->GetItemCount(), 1);
}

TEST_F(OleContainerItemTest, PrimarySelectedItemIsTheFirstSelectedOleObjects) {
  COleObject* object = AddOleObject();
  auto* shape = docfakes::AddMember(m_Page->GetRootGroup(), new CShapeObject);
  docfakes::RecordingMapView view;
  EXPECT_EQ(m_Document->GetPrimarySelectedItem(&view), nullptr);
  view.selection = {object, shape};
  EXPECT_EQ(m_Document->GetPrimarySelectedItem(&view), ItemOf(object));
  view.selection = {shape, object};
  EXPECT_EQ(m_Document->GetPrimarySelectedItem(&view), nullptr);
}

// An item activated in a view, as a server's activation would.
class ActivatedItem : public CVexaCntrItem {
 public:
  using CVexaCntrItem::CVexaCntrItem;
  void ActivateIn(CView* view) {
    m_pView = view;
    OnActivate();
  }
};

TEST_F(OleContainerItemTest, ActivatingASecondItemInAViewClosesTheFirst) {
  auto* first = new ActivatedItem(m_Document);
  auto* second = new ActivatedItem(m_Document);
  auto* elsewhere = new ActivatedItem(m_Document);
  docfakes::RecordingMapView view;
  docfakes::RecordingMapView other;
  first->ActivateIn(&view);
  elsewhere->ActivateIn(&other);
  EXPECT_EQ(m_Document->GetInPlaceActiveItem(&view), first);

  second->ActivateIn(&view);
  EXPECT_FALSE(first->IsInPlaceActive());
  EXPECT_EQ(first->GetItemState(), COleClientItem::loadedState);
  EXPECT_TRUE(second->IsInPlaceActive());
  EXPECT_EQ(m_Document->GetInPlaceActiveItem(&view), second);
  EXPECT_TRUE(elsewhere->IsInPlaceActive()) << "another view's item stays";
  // Nothing can really be activated on this platform.
  EXPECT_FALSE(second->CanActivate());
  EXPECT_FALSE(second->DoVerb(0, &view));
}

TEST_F(OleContainerItemTest, EndingInPlaceEditingResizesTheHolderInOneUndoStep) {
  COleObject* object = AddOleObject();
  CVexaCntrItem* item = ItemOf(object);
  CUndoList* undo = m_Document->m_Drawing.GetUndoList();
  const INT_PTR steps = undo->GetSize();

  // Unchanged: no step is kept.
  item->OnDeactivateUI(FALSE);
  EXPECT_EQ(undo->GetSize(), steps);

  item->SetPresentation(Presentation(), SIZE{5080, 2540});
  item->OnDeactivateUI(FALSE);
  EXPECT_DOUBLE_EQ(object->m_Cells.Width.GetValue(), 508);
  EXPECT_DOUBLE_EQ(object->m_Cells.Height.GetValue(), 254);
  ASSERT_EQ(undo->GetSize(), steps + 1);
  CUndoStep* step = undo->GetAt(undo->GetSize() - 1);
  ASSERT_EQ(step->GetSize(), 2);
  for (INT_PTR i = 0; i < step->GetSize(); ++i) EXPECT_EQ(step->GetAt(i)->GetCode(), 106);
  EXPECT_TRUE(m_Document->IsModified());

  // A guarded Width keeps its value; a zero extent changes nothing.
  object->m_Cells.Width.SetStateBits(CellUserFormula);
  item->SetPresentation(Presentation(), SIZE{1000, 1000});
  item->OnDeactivateUI(FALSE);
  EXPECT_DOUBLE_EQ(object->m_Cells.Width.GetValue(), 508);
  EXPECT_DOUBLE_EQ(object->m_Cells.Height.GetValue(), 100);
  item->SetPresentation(Presentation(), SIZE{0, 3000});
  item->OnDeactivateUI(FALSE);
  EXPECT_DOUBLE_EQ(object->m_Cells.Height.GetValue(), 100);
  EXPECT_EQ(undo->GetSize(), steps + 2);
}

}  // namespace
