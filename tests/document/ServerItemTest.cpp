// The server item: the "Plexar Drawing" block, the rendered formats, the
// extent, drawing and own data that leave the model as they found it, and
// the drag with the map view's drop source.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CMapDropSource.h"
#include "document/CVexaSrvrItem.h"
#include "objects/group/CGroupObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/COleDropTarget.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/ShapeScene.h"

namespace {

using Bytes = std::vector<BYTE>;

// The drawing owns the page from AddPage on, and a caller keeps only a borrowed pointer to the
// root, which dangles once the page is removed and deleted.
CGroupObject* AddRootPage(CPlexarDoc& document) {
  auto* page = new CMapPage;
  auto* root = new CGroupObject;
  page->SetRootGroup(root);
  page->SetName("First");
  document.m_Drawing.AddPage(page);
  return root;
}

// Puts the object into the group and points it back at that group, two separate steps. The result
// keeps its concrete type, so calls can be chained or nested, as when a COleObject goes into a
// freshly added inner group.
template <class T>
T* Add(CGroupObject& group, T* object = new T) {
  group.AddChild(object);
  object->SetGroup(&group);
  return object;
}

// Takes the two x values first and then the two y values, unlike the corner points it builds: (0,
// 100, 0, 50) gives the corners (0, 0) and (100, 50).
void SetBounds(CMapObject& object, double x0, double x1, double y0, double y1) {
  object.SetBoundsCorners(CDoublePoint(x0, y0), CDoublePoint(x1, y1));
}

// Renders one format and returns its bytes as a copy, so the result stays valid after the source
// and its item are gone. An empty result means the format could not be had. The block that
// GetGlobalData hands out belongs to the caller, hence the GlobalFree here and in the tests.
Bytes BlockOf(COleDataSource* source, CLIPFORMAT format) {
  COleDataObject data;
  data.Attach(source, TRUE);
  HGLOBAL block = data.GetGlobalData(format);
  if (block == nullptr) return {};
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  Bytes copy(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  return copy;
}

CLIPFORMAT DrawingFormat() { return static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat()); }

// An object whose drawing or writing fails, to prove what is put back.
class FailingObject : public CShapeObject {
 public:
  // Throws from the visibility query made while a group draws, so the exception has to pass out
  // through the item's OnDraw. It is a standard exception, which a test can tell from the archive
  // exception below.
  BOOL IsVisibleInView() override { throw std::runtime_error("draw failed"); }
  int Serialize(CArchive&, int) override { AfxThrowArchiveException(CArchiveException::generic); }
};

// Gives each test a new document with one page and an empty root group. Both pointers are
// borrowed: the document is destroyed with m_Documents, and a test that clears that list early
// must not use them afterwards.
class ServerItemTest : public DocumentTest {
 protected:
  void SetUp() override {
    document = NewDocument();
    root = AddRootPage(*document);
  }
  // A temporary group of copied objects, owned by the item.
  CVexaSrvrItem* CopyItem(CGroupObject* group, const char* text = "", const char* richText = "") {
    // TRUE makes the item the owner of the group. A test never deletes the group, and may look at
    // it only while the item is alive.
    return new CVexaSrvrItem(document, group, TRUE, text, richText);
  }
  CPlexarDoc* document = nullptr;
  CGroupObject* root = nullptr;
};

// ---- The "Plexar Drawing" block ----

TEST_F(ServerItemTest, TheDrawingBlockReadsBackInItsOrder) {
  // Reads the block field by field with no seeking, so each part also proves the length of the one
  // before it: flags, group, font table, library part, optional rectangle, hyperlink chunk,
  // padding. A field added or moved in the writer shifts all later reads.
  struct Case {
    const char* what;
    bool nestedOleObject;
    bool sourceRect;
    bool libraryItem;
    // Bit 1 stands for an OLE object in the group and bit 2 for a source rectangle. A library item
    // sets no bit; it is announced by an int of its own after the font table.
    int flags;
  } cases[] = {
      {"a plain copy", false, false, false, 0},
      {"a selection with its rectangle", false, true, false, 2},
      {"an OLE object inside a nested group", true, false, false, 1},
      {"a library item", false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* group = new CGroupObject;
    Add<CShapeObject>(*group)->SetObjectId(3);
    // The OLE object sits one level down, so the flag is set only if the search for it goes into
    // nested groups.
    if (c.nestedOleObject) Add<COleObject>(*Add<CGroupObject>(*group));
    CVexaSrvrItem* item = CopyItem(group);
    if (c.sourceRect) item->SetSourceRect(RECT{-5, 10, 400, 300});
    if (c.libraryItem) {
      auto library = std::make_unique<CServedLibraryItem>();
      library->name = "Cloud";
      library->secondText = "Weather";
      library->iconDib = {1, 2, 3};
      item->SetLibraryItem(std::move(library));
      auto fonts = std::make_unique<CFontMap>();
      fonts->Insert(7, CFontEntry("Arial", 0, 0));
      item->SetFontTable(std::move(fonts));
    }
    COleDataSource* source = item->OnGetClipboardData(FALSE, nullptr, nullptr);
    ASSERT_GE(source->GetFormatCount(), 1);
    EXPECT_EQ(source->GetFormat(0)->cfFormat, DrawingFormat());  // first of all formats
    if (c.libraryItem) EXPECT_EQ(item->GetFontTable(), nullptr);  // handed over once
    Bytes block = BlockOf(source, DrawingFormat());
    // The font table had to be queried before this release, and the block copied, because neither
    // the source nor the item may be touched from here on.
    source->InternalRelease();  // and the item with it
    ASSERT_FALSE(block.empty());

    // The file works directly on the vector's memory, so block has to outlive both the file and
    // the archive.
    CMemFile file(block.data(), static_cast<UINT>(block.size()));
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = document;
    int flags = -1;
    ar >> flags;
    EXPECT_EQ(flags, c.flags);
    CGroupObject read;
    ASSERT_EQ(read.Serialize(ar, 37), 1);
    // The nested case counts two members, the shape and the inner group. The OLE object belongs to
    // the inner group and is not counted here.
    EXPECT_EQ(read.GetMemberCount(), c.nestedOleObject ? 2 : 1);
    CFontMap fonts;
    // A font table is present even when the item has none, as an empty one. Skipping this read for
    // plain copies would put the library int out of step.
    fonts.Serialize(ar);
    EXPECT_EQ(fonts.GetCount(), c.libraryItem ? 1 : 0);
    int library = -1;
    ar >> library;
    EXPECT_EQ(library, c.libraryItem ? 1 : 0);
    if (library == 1) {
      CString name, text;
      int dibSize = 0;
      // The picture's byte count comes before its raw bytes, so it must be read and checked first;
      // the buffer below has room for just three.
      ar >> name >> text >> dibSize;
      EXPECT_EQ(name, CString("Cloud"));
      EXPECT_EQ(text, CString("Weather"));
      ASSERT_EQ(dibSize, 3);
      BYTE dib[3] = {};
      ar.Read(dib, 3);
      EXPECT_EQ(dib[2], 3);
    }
    // The rectangle takes up room only when its bit is set. Reading four ints without it would
    // swallow the head of the hyperlink chunk. The order is left, top, right, bottom, so index 0
    // is -5 and index 3 is 300.
    if (flags & 2) {
      int rect[4] = {};
      for (int& value : rect) ar >> value;
      EXPECT_EQ(rect[0], -5);
      EXPECT_EQ(rect[3], 300);
    }
    // The hyperlink chunk: a "HYPL" payload of only -1, then -1, and zeros
    // in the padding to whole 4096-byte steps.
    int length = 0;
    // The fifth byte stays zero and ends the four tag characters, which the string comparison
    // needs.
    char tag[5] = {};
    ar >> length;
    ar.Read(tag, 4);
    // The length counts the payload alone, not the length field, the tag or the closing -1.
    EXPECT_EQ(length, 4096);
    EXPECT_STREQ(tag, "HYPL");
    Bytes payload(4096);
    ASSERT_EQ(ar.Read(payload.data(), 4096), 4096u);
    int end = 0;
    std::memcpy(&end, payload.data(), 4);
    EXPECT_EQ(end, -1);
    EXPECT_EQ(std::count(payload.begin() + 4, payload.end(), 0), 4092);
    int last = 0;
    ar >> last;
    EXPECT_EQ(last, -1);
    // The chunk so far is 4 bytes of length, 4 of tag, 4096 of payload and 4 for the last -1,
    // together 4108. The next whole step is 8192, which leaves 4084 bytes of padding. The count
    // starts at the chunk, not at the start of the block.
    Bytes padding(8192 - 4108);
    ASSERT_EQ(ar.Read(padding.data(), static_cast<UINT>(padding.size())), padding.size());
    EXPECT_EQ(std::count(padding.begin(), padding.end(), 0), static_cast<long>(padding.size()));
    BYTE beyond = 0;
    // Nothing may follow the padding: a read of one more byte has to come back with zero bytes.
    EXPECT_EQ(ar.Read(&beyond, 1), 0u);
  }
}

TEST_F(ServerItemTest, TheDrawingBlockSurvivesTheSystemClipboard) {
  UiTestDriver driver;
  auto* group = new CGroupObject;
  Add<CShapeObject>(*group)->SetObjectId(5);
  COleDataSource* source = CopyItem(group, "Topic")->OnGetClipboardData(FALSE, nullptr, nullptr);
  // The bytes to compare with are taken while the source is still at hand, before the clipboard
  // gets it.
  const Bytes copied = BlockOf(source, DrawingFormat());
  source->SetClipboard();
  source->InternalRelease();
  // As another running copy finds it once this one has handed it over.
  COleDataSource::HandOverClipboard();
  COleDataObject pasted;
  ASSERT_TRUE(pasted.AttachClipboard());
  HGLOBAL block = pasted.GetGlobalData(DrawingFormat());
  ASSERT_NE(block, nullptr);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  EXPECT_EQ(Bytes(bytes, bytes + GlobalSize(block)), copied);
  GlobalUnlock(block);
  GlobalFree(block);
  HGLOBAL text = pasted.GetGlobalData(CF_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "Topic");
  GlobalUnlock(text);
  GlobalFree(text);
  // Leaves the clipboard empty, so that a later test cannot find this test's data.
  COleDataSource::ClearClipboard();
}

// The document that owns the copied item closes before the paste: what the
// item renders on request (the drawing when delayed, the text) was rendered
// as the document went and is still on the clipboard.
TEST_F(ServerItemTest, APasteAfterTheOwningDocumentClosedFindsTheCopiedData) {
  UiTestDriver driver;
  auto* group = new CGroupObject;
  Add<CShapeObject>(*group)->SetObjectId(5);
  CVexaSrvrItem* item = CopyItem(group, "Topic");
  // Has to come before OnGetClipboardData, which decides there whether the drawing is offered
  // ready or on request.
  item->DelayNativeData();
  COleDataSource* source = item->OnGetClipboardData(FALSE, nullptr, nullptr);
  const Bytes copied = BlockOf(source, DrawingFormat());
  ASSERT_FALSE(copied.empty());
  source->SetClipboard();
  source->InternalRelease();
  // Destroys the owning document while its data is on the clipboard. Resetting the pointer below
  // keeps the rest of the test from reaching freed memory.
  m_Documents.clear();
  document = nullptr;

  COleDataObject pasted;
  ASSERT_TRUE(pasted.AttachClipboard());
  HGLOBAL block = pasted.GetGlobalData(DrawingFormat());
  ASSERT_NE(block, nullptr);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  EXPECT_EQ(Bytes(bytes, bytes + GlobalSize(block)), copied);
  GlobalUnlock(block);
  GlobalFree(block);
  HGLOBAL text = pasted.GetGlobalData(CF_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "Topic");
  GlobalUnlock(text);
  GlobalFree(text);
  COleDataSource::ClearClipboard();
}

// ---- Rendering ----

TEST_F(ServerItemTest, TextAndRichTextAreOfferedOnlyWhenTheyHaveText) {
  const CLIPFORMAT rich = static_cast<CLIPFORMAT>(CPlexarDoc::GetRichTextClipboardFormat());
  // Rich text depends on plain text: the second row has rich text but an empty plain text, and
  // neither format is offered.
  struct Case {
    const char* text;
    const char* richText;
    bool offersText;
    bool offersRich;
  } cases[] = {
      {"", "", false, false},
      {"", "{\\rtf1 x}", false, false},
      {"Topic", "", true, false},
      {"Topic", "{\\rtf1 Topic}", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + "|" + c.richText);
    COleDataSource* source = CopyItem(new CGroupObject, c.text, c.richText)->OnGetClipboardData(FALSE, nullptr, nullptr);
    COleDataObject data;
    data.Attach(source, TRUE);
    // The data object goes on reading from the source after this, so it must be attached before
    // the test gives up its own reference.
    source->InternalRelease();
    EXPECT_EQ(data.IsDataAvailable(CF_TEXT) != FALSE, c.offersText);
    EXPECT_EQ(data.IsDataAvailable(rich) != FALSE, c.offersRich);
    if (c.offersText) {
      HGLOBAL text = data.GetGlobalData(CF_TEXT);
      ASSERT_NE(text, nullptr);
      // The block holds the text and its terminating zero: "Topic" takes 5 + 1 = 6 bytes.
      EXPECT_EQ(GlobalSize(text), std::strlen(c.text) + 1);
      EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), c.text);
      GlobalUnlock(text);
      GlobalFree(text);
    }
    if (c.offersRich) {
      HGLOBAL block = data.GetGlobalData(rich);
      ASSERT_NE(block, nullptr);
      EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), c.richText);
      GlobalUnlock(block);
      GlobalFree(block);
    }
  }
}

TEST_F(ServerItemTest, RenderingRefusesOnePartAndAHandleOfTheCallers) {
  // No data source is made here that would take the item with it on release, so the test has to
  // own the item itself.
  std::unique_ptr<CVexaSrvrItem> item(CopyItem(new CGroupObject, "Topic", "{\\rtf1 Topic}"));
  FORMATETC request;
  request.cfFormat = CF_TEXT;
  STGMEDIUM medium;
  // An lindex of -1 asks for the whole content, and any other value for a single part. Each
  // request below spoils one thing and then restores it, so every refusal has one cause.
  request.lindex = 0;
  EXPECT_FALSE(item->OnRenderData(&request, &medium));
  request.lindex = -1;
  request.tymed = TYMED_ENHMF;
  EXPECT_FALSE(item->OnRenderData(&request, &medium));
  request.tymed = TYMED_HGLOBAL;
  // A medium that already carries a handle asks the item to write into the caller's block. The
  // item refuses, and the block remains the test's to free.
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_FALSE(item->OnRenderData(&request, &medium));
  GlobalFree(medium.hGlobal);
  // Clears the freed handle. If it stayed, the next request would be refused for the handle and
  // not for its format, and the last one could not succeed.
  medium = STGMEDIUM{};
  request.cfFormat = CF_DIB;
  EXPECT_FALSE(item->OnRenderData(&request, &medium));
  request.cfFormat = CF_TEXT;
  // The same request with nothing spoilt succeeds, which shows that the refusals came from the
  // changed fields.
  ASSERT_TRUE(item->OnRenderData(&request, &medium));
  ReleaseStgMedium(&medium);
}

TEST_F(ServerItemTest, AnEnhancedMetafileDrawsAgainstTheTargetDeviceOrTheDisplay) {
  auto* group = new CGroupObject;
  SetBounds(*group, 0, 100, 0, 50);
  std::unique_ptr<CVexaSrvrItem> item(CopyItem(group));
  // A metafile header records the pixel size of the device it was drawn against, so it reveals
  // which reference device the item chose.
  auto deviceSize = [](HENHMETAFILE metafile) {
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(metafile, sizeof header, &header);
    return std::make_pair(header.szlDevice.cx, header.szlDevice.cy);
  };
  auto render = [&](DVTARGETDEVICE* target) {
    FORMATETC request;
    request.cfFormat = CF_ENHMETAFILE;
    request.tymed = TYMED_ENHMF;
    request.ptd = target;
    STGMEDIUM medium;
    EXPECT_TRUE(item->OnRenderData(&request, &medium));
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_ENHMF));
    const auto size = deviceSize(medium.hEnhMetaFile);
    ReleaseStgMedium(&medium);
    return size;
  };
  CDC display;
  ASSERT_TRUE(display.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
  EXPECT_EQ(render(nullptr), std::make_pair(display.GetDeviceCaps(HORZRES), display.GetDeviceCaps(VERTRES)));

  // The target device is a plain run of bytes, and requests point into it, so the vector must live
  // as long as they are used.
  std::vector<BYTE> pdf = MakeTargetDevice(kPdfPrinterDriver, kPdfPrinterName, "", nullptr);
  CDC printer;
  ASSERT_TRUE(printer.CreateDC(kPdfPrinterDriver, kPdfPrinterName, nullptr, nullptr));
  const auto onPrinter = render(reinterpret_cast<DVTARGETDEVICE*>(pdf.data()));
  EXPECT_EQ(onPrinter, std::make_pair(printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES)));
  // Guards the two comparisons above: if printer and display had the same size, an item that
  // ignored the target device would pass them.
  EXPECT_NE(onPrinter, render(nullptr));

  // A target device whose driver name lies outside it makes no picture.
  pdf[4] = 0xFF;
  // In a DVTARGETDEVICE the first four bytes are the size, and bytes 4 and 5 the offset of the
  // driver name. Both set to 0xFF give an offset of 65535.
  pdf[5] = 0xFF;
  FORMATETC request;
  request.cfFormat = CF_ENHMETAFILE;
  request.tymed = TYMED_ENHMF;
  request.ptd = reinterpret_cast<DVTARGETDEVICE*>(pdf.data());
  EXPECT_EQ(CVexaSrvrItem::CreateTargetDC(request.ptd), nullptr);
  STGMEDIUM medium;
  // With no device context for the target, rendering fails as a whole; it does not fall back to
  // the display, as it does for a null target.
  EXPECT_FALSE(item->OnRenderData(&request, &medium));
}

// ---- The item's extent, drawing and own data ----

TEST_F(ServerItemTest, TheExtentIsTheGroupsBoundsInHimetric) {
  auto* group = new CGroupObject;
  SetBounds(*group, 10, 60, 20, 45);
  std::unique_ptr<CVexaSrvrItem> item(CopyItem(group));
  const RECT& extent = item->GetItemExtent();
  // One unit of the group's bounds is ten of the extent: 10 becomes 100, 20 becomes 200, 60
  // becomes 600 and 45 becomes 450.
  EXPECT_EQ(extent.left, 100);
  EXPECT_EQ(extent.top, 200);
  EXPECT_EQ(extent.right, 600);
  EXPECT_EQ(extent.bottom, 450);
  CSize size;
  ASSERT_TRUE(item->OnGetExtent(DVASPECT_CONTENT, size));
  // The size reported to a container is larger than the extent by a margin of 500 on each side:
  // 600 - 100 + 1000 = 1500 wide and 450 - 200 + 1000 = 1250 high.
  EXPECT_EQ(size, CSize(1500, 1250));
}

TEST_F(ServerItemTest, AFlatGroupGetsAnExtentWithoutBeingChanged) {
  auto* group = new CGroupObject;
  SetBounds(*group, 0, 0, 0, 300);
  // The cell is set to zero as well as the bounds, so the checks below can see whether either was
  // widened to get a usable extent.
  group->m_Cells.Width.SetDouble(0.0);
  std::unique_ptr<CVexaSrvrItem> item(CopyItem(group));
  // The zero width is replaced by 10000, while the height keeps its real value of 300 * 10 = 3000.
  EXPECT_EQ(item->GetItemExtent().right, 10000);
  EXPECT_EQ(item->GetItemExtent().bottom, 3000);
  EXPECT_EQ(group->GetBoundsCorner2()->x, 0.0);
  EXPECT_EQ(group->m_Cells.Width.GetValue(), 0.0);

  // A group lying beyond 10000 keeps a length of its own.
  auto* far = new CGroupObject;
  SetBounds(*far, 2000, 2000, 0, 10);
  std::unique_ptr<CVexaSrvrItem> farItem(CopyItem(far));
  // Its left edge is at 2000 * 10 = 20000. A right edge fixed at 10000 would lie left of that and
  // give a negative width, so the substitute length has to be added to the left edge.
  EXPECT_EQ(farItem->GetItemExtent().right - farItem->GetItemExtent().left, 10000);

  // Read from a file, the page size is the extent.
  document->m_LoadedFromFile[0] = TRUE;
  auto* flat = new CGroupObject;
  SetBounds(*flat, 5, 80, 7, 7);
  std::unique_ptr<CVexaSrvrItem> loaded(CopyItem(flat));
  const RECT& extent = loaded->GetItemExtent();
  // The group's own position and size no longer count: it starts at 5 and is flat in height, yet
  // the extent starts at 0 and measures 21000 by 29700, that is 210 by 297 millimetres.
  EXPECT_EQ(extent.left, 0);
  EXPECT_EQ(extent.right, 21000);
  EXPECT_EQ(extent.bottom, 29700);
  EXPECT_EQ(flat->GetBoundsCorner2()->x, 80.0);
}

TEST_F(ServerItemTest, DrawingPutsTheObjectsInTheWindowWithAMargin) {
  auto* group = new CGroupObject;
  SetBounds(*group, 100, 300, 50, 150);
  auto* shape = Add<CShapeObject>(*group);
  shape_scene::SetPlain(shape->m_Cells.Width, 200);
  shape_scene::SetPlain(shape->m_Cells.Height, 100);
  shape_scene::SetPlain(shape->m_Cells.OriginX, 100);
  shape_scene::SetPlain(shape->m_Cells.OriginY, 50);
  // Text and shadow are switched off so that the recorded drawing calls come from the rectangle
  // alone.
  shape->SetShowText(0);
  shape->m_ShadowPattern = 0;
  shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 200, 100), true);
  const CPointTransform identity;
  group->SetWorldTransform(&identity);
  // The arguments are the x pair and then the y pair, and they match the group's bounds. The
  // rectangle is set by hand because a group asks a member to draw only where the drawing reaches
  // it.
  shape->m_ExtentRect = CDoubleRect(100, 300, 50, 150);
  std::unique_ptr<CVexaSrvrItem> item(CopyItem(group));
  CDC dc;
  dc.Attach(CreateRecordingDC(400, 400, 96));
  CSize size;
  ASSERT_TRUE(item->OnDraw(&dc, size));
  // Ten times the bounds plus both margins: 200 * 10 + 1000 = 3000 and 100 * 10 + 1000 = 2000.
  EXPECT_EQ(size, CSize(3000, 2000));
  const std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
  std::string drawn;
  // Searching backwards from position 0 matches only at the start of a call's text, so this keeps
  // calls by prefix. Calls that set up the mapping are left out, as their numbers could match the
  // corners by chance.
  for (const std::string& call : calls)
    if (call.rfind("Poly", 0) == 0 || call.rfind("LineTo", 0) == 0 || call.rfind("FillPath", 0) == 0) drawn += call + "\n";
  // The rectangle's corners in the window: 500 in from its edges.
  EXPECT_NE(drawn.find("500,500"), std::string::npos) << drawn;
  // The far corner (300, 150) is 200 and 100 units from the group's origin: 200 * 10 + 500 = 2500
  // and 100 * 10 + 500 = 1500.
  EXPECT_NE(drawn.find("2500,1500"), std::string::npos) << drawn;
}

TEST_F(ServerItemTest, DrawingPutsTheScaleAndTheGroupsContextBackAlsoWhenItThrows) {
  CDoubleCell& scale = *document->m_Drawing.GetScaleCell();
  // Any value other than 1 will do; a scale left over from drawing could otherwise not be told
  // from the restored one.
  scale.SetDouble(2.5);
  CPageContext viewContext;
  auto* group = new CGroupObject;
  SetBounds(*group, 0, 100, 0, 100);
  Add<CShapeObject>(*group);
  group->SetPageContext(&viewContext);
  std::unique_ptr<CVexaSrvrItem> item(CopyItem(group));
  CDC dc;
  dc.Attach(CreateRecordingDC(200, 200, 96));
  CSize size;
  EXPECT_TRUE(item->OnDraw(&dc, size));
  EXPECT_EQ(size, CSize(2000, 2000));
  EXPECT_EQ(scale.GetValue(), 2.5);
  EXPECT_EQ(group->GetPageContext(), &viewContext);

  // Added only after the first drawing, so the same item and group serve both the normal way out
  // and the one by exception.
  auto* failing = Add<FailingObject>(*group);
  failing->SetPageContext(&viewContext);
  // Where the drawing reaches, so that the group asks it to draw.
  failing->SetExtentRect(CDoubleRect(0, 100, 0, 100));
  EXPECT_THROW(item->OnDraw(&dc, size), std::runtime_error);
  EXPECT_EQ(scale.GetValue(), 2.5);
  EXPECT_EQ(group->GetPageContext(), &viewContext);
  // Index 1 is the failing object. Putting back the group's context is not enough, since its
  // members carry context pointers too, and these would be left on one that served only the
  // drawing.
  EXPECT_EQ(group->GetMember(1)->GetPageContext(), &viewContext);
}

TEST_F(ServerItemTest, TheItemsOwnDataIsAOnePageDocumentThatReadsBack) {
  // The item writes its data at a ratio of 1 and has to put the document's own ratio and scale
  // back, so all three start with values that differ from those written.
  document->m_Drawing.SetRatio("1 cm", "2 m");
  document->m_Drawing.GetScaleCell()->SetDouble(200.0);
  Add<CShapeObject>(*root)->SetObjectId(1);
  COleServerItem* embedded = document->GetEmbeddedItem();
  ASSERT_NE(embedded, nullptr);
  EXPECT_TRUE(document->IsEmbedded());
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = document;
    embedded->Serialize(ar);
    // Closing flushes the archive's buffer into the file; without it the bytes read below could be
    // incomplete.
    ar.Close();
  }
  EXPECT_EQ(document->m_Drawing.GetRatioLeft(), CString("1 cm"));
  EXPECT_EQ(document->m_Drawing.GetRatioRight(), CString("2 m"));
  EXPECT_EQ(document->m_Drawing.GetScale(), 200.0);

  Bytes data = bytes::FileBytes(file);
  const int header[] = {99, 0, 1, 999, 666, 1, 1};
  // The data must be longer than the header, or the comparison below would read past its end.
  ASSERT_GT(data.size(), sizeof header);
  EXPECT_EQ(std::memcmp(data.data(), header, sizeof header), 0);

  CPlexarDoc& read = *NewDocument();
  CMemFile in(data.data(), static_cast<UINT>(data.size()));
  CArchive ar(&in, CArchive::load);
  ar.m_pDocument = &read;
  read.Serialize(ar);
  ASSERT_EQ(read.m_Drawing.GetPageCount(), 1);
  // The written page carries a fixed name instead of "First" from AddRootPage. The spelling is
  // part of the stored data, so the comparison needs it letter for letter.
  EXPECT_EQ(read.m_Drawing.GetPage(0)->GetName(), CString("Plexar Obejct"));
  EXPECT_EQ(read.m_Drawing.GetPage(0)->GetRootGroup()->GetMemberCount(), 1);
  EXPECT_EQ(read.m_Drawing.GetRatioLeft(), CString("1"));
  EXPECT_EQ(read.m_Drawing.GetScale(), 1.0);

  // A failed write leaves the scale as it was too.
  Add<FailingObject>(*root);
  CMemFile failing;
  CArchive broken(&failing, CArchive::store);
  broken.m_pDocument = document;
  EXPECT_ANY_THROW(embedded->Serialize(broken));
  EXPECT_EQ(document->m_Drawing.GetRatioRight(), CString("2 m"));
  EXPECT_EQ(document->m_Drawing.GetScale(), 200.0);
  // Abort closes the archive without throwing, so the failed store does not try to write its
  // remainder when the archive is destroyed.
  broken.Abort();
}

// Having an item and being embedded are separate: without a page there is neither, while a
// document with a fixed page gets an item to serve but does not count as embedded.
TEST_F(ServerItemTest, TheEmbeddedItemNeedsAPageAndEmbedsOnlyADocumentWithoutAFixedPage) {
  CPlexarDoc& empty = *NewDocument();
  EXPECT_EQ(empty.GetEmbeddedItem(), nullptr);
  EXPECT_FALSE(empty.IsEmbedded());

  CPlexarDoc& fixed = *NewDocument();
  AddRootPage(fixed);
  fixed.m_LoadedFromFile[1] = TRUE;
  auto* item = static_cast<CVexaSrvrItem*>(fixed.GetEmbeddedItem());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetServedGroup(), fixed.m_Drawing.GetPage(0)->GetRootGroup());
  // A second request returns the same item, so a caller may hold on to the pointer and must not
  // treat it as a new one.
  EXPECT_EQ(fixed.GetEmbeddedItem(), item);
  EXPECT_FALSE(fixed.IsEmbedded());
}

// The document is read again under its embedded item: the page the item
// served is destroyed, and the item serves the first page of what was read
// rather than freed memory.
TEST_F(ServerItemTest, TheEmbeddedItemServesThePageReadInPlaceOfTheOneDestroyed) {
  auto* item = static_cast<CVexaSrvrItem*>(document->GetEmbeddedItem());
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->GetServedGroup(), root);
  CMapPage* old = document->m_Drawing.GetPage(0);
  document->m_Drawing.RemovePage(old);
  delete old;
  // Between the two pages the item serves nothing, so code that asks for the served group has to
  // expect null.
  EXPECT_EQ(item->GetServedGroup(), nullptr);
  CGroupObject* reread = AddRootPage(*document);
  EXPECT_EQ(item->GetServedGroup(), reread);
}

// ---- Dragging ----

TEST(MapDropSource, ADragOnItsOwnViewAndPageIsNoOleDrop) {
  docfakes::FakeApplication application;
  CMapDragState drag;
  application.dragState = &drag;
  // Made-up addresses stand in for views and pages. They may only be compared, never followed, so
  // the drop source must decide by identity alone.
  CView* views[2] = {reinterpret_cast<CView*>(0x10), reinterpret_cast<CView*>(0x20)};
  CMapPage* pages[2] = {reinterpret_cast<CMapPage*>(0x30), reinterpret_cast<CMapPage*>(0x40)};
  CMapDropSource source;
  // No drag is started here that would set the two buttons, so the test sets them: the left one
  // drops when released, the right one cancels.
  source.m_dwButtonDrop = MK_LBUTTON;
  source.m_dwButtonCancel = MK_RBUTTON;
  // Over its own view and page the OLE drag is cancelled whether or not the button is held. A
  // different page in the same view lets it go on, and releasing the button over another view
  // drops.
  struct Case {
    CView* hoverView;
    CMapPage* hoverPage;
    DWORD keys;
    SCODE expected;
  } cases[] = {
      {views[0], pages[0], MK_LBUTTON, DRAGDROP_S_CANCEL},
      {views[0], pages[0], 0, DRAGDROP_S_CANCEL},
      {views[0], pages[1], MK_LBUTTON, S_OK},
      {views[1], pages[0], 0, DRAGDROP_S_DROP},
      {nullptr, nullptr, MK_LBUTTON, S_OK},
  };
  drag.startView = views[0];
  drag.startPage = pages[0];
  for (const Case& c : cases) {
    drag.hoverView = c.hoverView;
    drag.hoverPage = c.hoverPage;
    EXPECT_EQ(source.QueryContinueDrag(FALSE, c.keys), c.expected);
  }
  // S_OK means the source has set a cursor itself, and the other answer leaves it to OLE. The
  // second list has values on both sides of the first, down to 0 and up to 256.
  for (DROPEFFECT effect : {16u, 32u, 64u, 128u}) EXPECT_EQ(source.GiveFeedback(effect), S_OK) << effect;
  for (DROPEFFECT effect : {0u, 1u, 2u, 4u, 8u, 256u})
    EXPECT_EQ(source.GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS) << effect;
}

// Accepts a copy on entering and moving, without which no drop would follow, and records in
// OnDropEx which effects the source allowed. The effect it returns there is what DoDrag reports
// back.
class ListTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
  DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT effect, DROPEFFECT list, CPoint) override {
    allowed = list;
    return effect;
  }
  DROPEFFECT allowed = 0;
};

// An item whose data can be linked to.
class LinkableItem : public CVexaSrvrItem {
 public:
  using CVexaSrvrItem::CVexaSrvrItem;
  // Adds a link source format to what the base class offers, whatever includeLink says. The
  // block's content is never filled in: the presence of the format is what counts here.
  COleDataSource* OnGetClipboardData(BOOL includeLink, LPPOINT offset, LPSIZE size) override {
    COleDataSource* source = CVexaSrvrItem::OnGetClipboardData(includeLink, offset, size);
    HGLOBAL moniker = GlobalAlloc(GMEM_MOVEABLE, 4);
    source->CacheGlobalData(LinkSourceClipboardFormat(), moniker);
    return source;
  }
};

TEST_F(ServerItemTest, DraggingAllowsTheLinkEffectOnlyWhenTheDataCanBeLinked) {
  UiTestDriver driver;
  CWnd view;
  CWnd other;
  // The windows stand side by side, x from 0 to 100 and from 200 to 300, so a point in one is
  // never over the other.
  ASSERT_TRUE(view.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr));
  driver.Pump();
  ListTarget target;
  ASSERT_TRUE(target.Register(&other));
  // DoDrag returns only when the drag is over, so the move and the release have to be queued
  // beforehand and run inside it. The caller asks for copy and move alone; a link effect seen by
  // the target must come from the item.
  auto drag = [&](CVexaSrvrItem* item) {
    driver.MouseDown(view, {10, 10});
    driver.DuringDrag([&] { driver.MouseMove(other, {5, 5}, MK_LBUTTON); });
    driver.DuringDrag([&] { driver.MouseUp(other, {5, 5}); });
    const RECT rect{0, 0, 50, 50};
    return item->DoDrag(&rect, CPoint(3, 4), FALSE, DROPEFFECT_COPY | DROPEFFECT_MOVE);
  };
  EXPECT_EQ(drag(CopyItem(new CGroupObject)), DROPEFFECT_COPY);
  EXPECT_EQ(target.allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE);
  EXPECT_EQ(drag(new LinkableItem(document, new CGroupObject, TRUE, "", "")), DROPEFFECT_COPY);
  EXPECT_EQ(target.allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
  // The target is taken off its window while that window still exists.
  target.Revoke();
  view.DestroyWindow();
  other.DestroyWindow();
}

}  // namespace
