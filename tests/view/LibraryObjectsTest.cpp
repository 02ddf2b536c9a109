// The library commands against a small library of our own: templates made
// at scale 1 and placed back at the page's scale, embedded objects refused,
// the answer of Replace Library Object, placing with the Connector tool,
// and the commands' enable rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/CUndoList.h"
#include "core/ToolsAndDragModes.h"
#include "export/raster/DibUtils.h"
#include "libraries/CLibraryItem.h"
#include "objects/oleobject/COleObject.h"
#include "platform/base/CMemFile.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/view/SelectionServicesSupport.h"
#include "view/commands/LibraryItemSource.h"
#include "view/interaction/NativePasteStream.h"
#include "tests/support/CommandState.h"

namespace {

// Command ids that the tests send to the view as WM_COMMAND and whose enabled state they query.
constexpr UINT kGetObject = 32886;
constexpr UINT kPutIntoLibrary = 32887;
constexpr UINT kReplaceItem = 33168;
constexpr UINT kCopyItem = 32978;

// The library bar with one current library: it keeps what it is given and
// selects the item added last; a replacement is taken only when accepted.
class FakeLibrary : public ILibraryItemSource {
 public:
  // Registers itself as the view's item source and keeps the former one. The member m_previous is
  // declared last, so the other fields are already initialised when the registration happens.
  FakeLibrary() : m_previous(SetLibraryItemSource(this)) {}
  ~FakeLibrary() override { SetLibraryItemSource(m_previous); }
  // A copy would restore the former source in its own destructor while the original is still in
  // use, so copying is ruled out.
  FakeLibrary(const FakeLibrary&) = delete;
  FakeLibrary& operator=(const FakeLibrary&) = delete;

  // With itemNeeded FALSE a current library is enough; with TRUE an item must be selected as well,
  // judged by the sign of the index alone.
  BOOL HasCurrentLibrary(BOOL itemNeeded) override { return current && (!itemNeeded || selected >= 0); }
  // Gives null without a current library, without a selection or with an index past the end. The
  // library keeps ownership of the item.
  CLibraryItem* GetSelectedItem() override {
    return current && selected >= 0 && selected < static_cast<int>(items.size()) ? items[selected].get() : nullptr;
  }
  const CFontMap* GetCurrentLibraryFontMap() override { return &fonts; }
  // Hands the object over to a new item and selects that item, so a following Get, Replace or Copy
  // command acts on it without further setup. The font map and the bitmap are ignored; the icon
  // comes from iconColor instead.
  BOOL AddItemFromSelection(std::unique_ptr<CMapObject>& object, CFontMap&, CBitmap*) override {
    auto item = std::make_unique<CLibraryItem>();
    item->m_Name = "Item";
    item->SetObject(std::move(object));
    items.push_back(std::move(item));
    selected = static_cast<int>(items.size()) - 1;
    return TRUE;
  }
  // The request is counted before the decision, so a test can tell a refusal by the library from a
  // command that did not ask at all. On refusal the object is not moved and stays with the caller.
  BOOL ReplaceSelectedItem(std::unique_ptr<CMapObject>& object, CFontMap&) override {
    ++replaceRequests;
    if (!acceptReplace || GetSelectedItem() == nullptr) return FALSE;
    GetSelectedItem()->SetObject(std::move(object));
    return TRUE;
  }

  // Builds a 29 by 29 icon of one colour. Because 0 means no icon, a black one cannot be offered.
  HBITMAP CopySelectedItemIcon() override {
    if (iconColor == 0) return nullptr;
    std::vector<std::uint32_t> pixels(29 * 29, iconColor);
    CBitmap icon;
    icon.CreateBitmap(29, 29, 1, 32, pixels.data());
    // Detach keeps the handle alive after the local CBitmap is gone; the caller now owns it.
    return static_cast<HBITMAP>(icon.Detach());
  }

  // Clearing this hides the library and its selected item from the view while items keeps its
  // content.
  bool current = true;
  bool acceptReplace = true;
  // 0x00RRGGBB of the selected item's icon; 0 for none.
  std::uint32_t iconColor = 0;
  // Index into items, or -1 for no selected item.
  int selected = -1;
  int replaceRequests = 0;
  std::vector<std::unique_ptr<CLibraryItem>> items;
  CFontMap fonts;

 private:
  ILibraryItemSource* m_previous;
};

class LibraryObjects : public services_support::ServicesFixture {
 protected:
  // One test works at scale 2, so the scale is reset before the base class tears down.
  void TearDown() override {
    m_document->m_Drawing.GetScaleCell()->SetDouble(1.0);
    services_support::ServicesFixture::TearDown();
  }
  // SendMessage returns only after the handler has run, so tests can check the result on the next
  // line.
  void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }
  bool IsEnabled(UINT id) { return CommandEnabled(m_view, id); }
  void SelectOnly(CMapObject* object) {
    m_view->ClearSelection(-1);
    m_view->AddToSelection(object, 1, 1);
  }
  // The texts of the message boxes shown while the call runs; each is
  // answered with OK.
  std::vector<std::string> MessagesDuring(const std::function<void()>& call, int expected) {
    // The answers are queued before the call because the command blocks while its message box is
    // open. Each answer notes the text, so the result has one entry per box that came up, in
    // order.
    std::vector<std::string> texts;
    for (int i = 0; i < expected; ++i)
      m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&texts](HWND, const CString& text) -> INT_PTR {
        texts.push_back(text.Str());
        return IDOK;
      });
    call();
    // Drops answers that were not used because fewer boxes came up than expected. They hold a
    // reference to the local texts and would otherwise answer a later prompt after it is gone.
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
    }
    return texts;
  }
  CDoublePoint ViewCentre() {
    // The halves are taken as doubles, so an odd width such as 801 gives 400.5 rather than a
    // truncated pixel; the point is then converted to page units in place.
    CRect client;
    m_view->GetClientRect(&client);
    CDoublePoint point(client.Width() * 0.5, client.Height() * 0.5);
    m_view->GetPageContext()->DeviceToPagePoint(point);
    return point;
  }
  // The midpoint is the same whichever of the two corners is the upper left one.
  static CDoublePoint CentreOf(CMapObject* object) {
    const CDoublePoint* a = object->GetBoundsCorner1();
    const CDoublePoint* b = object->GetBoundsCorner2();
    return CDoublePoint((a->x + b->x) / 2, (a->y + b->y) / 2);
  }
  // New objects are appended, so this is the one placed last. The page must not be empty.
  CMapObject* LastMember() { return m_root->GetMember(m_root->GetMemberCount() - 1); }

  // Built with the fixture and destroyed with it, so the fake is the registered source for the
  // whole of each test, TearDown included.
  FakeLibrary m_library;
};

// Follows one box through the whole cycle: 200 by 100 at scale 2 is stored divided by the scale,
// as 100 by 50, and the Get command multiplies it back.
TEST_F(LibraryObjects, AnItemPutAtScaleTwoIsStoredAtHalfSizeAndPlacedBackAtItsSize) {
  m_document->m_Drawing.GetScaleCell()->SetDouble(2.0);
  CShapeObject* box = AddBox(m_root, 500, 700, 200, 100);
  SelectOnly(box);
  Command(kPutIntoLibrary);
  ASSERT_EQ(m_library.items.size(), 1u);
  CMapObject* stored = m_library.items[0]->GetObject();
  ASSERT_NE(stored, nullptr);
  EXPECT_NEAR(stored->m_Cells.Width.GetValue(), 100, 1e-6);
  EXPECT_NEAR(stored->m_Cells.Height.GetValue(), 50, 1e-6);
  EXPECT_NEAR(stored->m_Cells.OriginX.GetValue(), 0, 1e-6) << "the pin at the origin";
  EXPECT_NEAR(stored->m_Cells.OriginY.GetValue(), 0, 1e-6);
  // The stored copy belongs to the item alone and must not refer to a group of the page.
  EXPECT_EQ(stored->GetOwningGroup(), nullptr);
  EXPECT_EQ(m_root->GetMemberCount(), 1) << "the page keeps its object";

  const int members = m_root->GetMemberCount();
  // The position before the command; one more afterwards means that placing the item is a single
  // undo step.
  const int steps = m_document->m_Drawing.GetUndoList()->GetPosition();
  Command(kGetObject);
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  CMapObject* placed = LastMember();
  EXPECT_NE(placed, box);
  EXPECT_NEAR(placed->m_Cells.Width.GetValue(), 200, 1e-6);
  EXPECT_NEAR(placed->m_Cells.Height.GetValue(), 100, 1e-6);
  const CDoublePoint centre = ViewCentre();
  EXPECT_NEAR(CentreOf(placed).x, centre.x, 1e-6);
  EXPECT_NEAR(CentreOf(placed).y, centre.y, 1e-6);
  // Index 0 in the selection: the placed object has taken the place of the box that was selected
  // before.
  EXPECT_EQ(m_view->FindInSelection(placed), 0);
  EXPECT_EQ(m_document->m_Drawing.GetUndoList()->GetPosition(), steps + 1);

  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), members);
}

// The right box is added first but picked second, so stacking order and picking order disagree and
// the test can tell which one the template follows.
TEST_F(LibraryObjects, SeveralObjectsBecomeOneGroupTemplateInStackingOrder) {
  CShapeObject* right = AddBox(m_root, 900, 500, 200, 100);
  CShapeObject* left = AddBox(m_root, 300, 500, 200, 100);
  m_view->AddToSelection(left, 1, 1);
  m_view->AddToSelection(right, 1, 1);
  // The caller owns the returned template, hence the unique_ptr.
  std::unique_ptr<CMapObject> templ(m_view->CopySelectionForLibrary(TRUE));
  ASSERT_NE(templ, nullptr);
  ASSERT_EQ(templ->GetMemberCount(), 2);
  // The pins are 600 apart and the boxes are 200 wide, so the group spans 800.
  EXPECT_NEAR(templ->m_Cells.Width.GetValue(), 800, 1e-6);
  EXPECT_NEAR(templ->m_Cells.Height.GetValue(), 100, 1e-6);
  EXPECT_NEAR(templ->m_Cells.OriginX.GetValue(), 0, 1e-6);
  // Stacking order: the box added first stays below, whatever the picking order.
  EXPECT_GT(templ->GetMember(0)->m_Cells.OriginX.GetValue(), templ->GetMember(1)->m_Cells.OriginX.GetValue());
}

TEST_F(LibraryObjects, ALineGluedToTwoSelectedBoxesKeepsItsEndsBesideThemInTheTemplate) {
  CShapeObject* a = AddBox(m_root, 400, 600, 200, 100);
  CShapeObject* b = AddBox(m_root, 1200, 900, 200, 100);
  CMapObjectArray pair;
  pair.Add(a);
  pair.Add(b);
  // Adds the glued line as the third member, behind the two boxes.
  m_view->ConnectObjects(pair, TRUE, FALSE);
  ASSERT_EQ(m_root->GetMemberCount(), 3);
  CMapObject* line = m_root->GetMember(2);
  ASSERT_EQ(line->Is2D(), 0);
  // Where the ends lie from the boxes' pins.
  const double beginX = line->PeekLineEnds().BeginX.GetValue() - a->m_Cells.OriginX.GetValue();
  const double beginY = line->PeekLineEnds().BeginY.GetValue() - a->m_Cells.OriginY.GetValue();
  const double endX = line->PeekLineEnds().EndX.GetValue() - b->m_Cells.OriginX.GetValue();
  const double endY = line->PeekLineEnds().EndY.GetValue() - b->m_Cells.OriginY.GetValue();
  // The casts give the list a single element type. The objects are picked in stacking order, so
  // the copies appear in the template as a, b and line.
  for (CMapObject* object : {static_cast<CMapObject*>(a), static_cast<CMapObject*>(b), line})
    m_view->AddToSelection(object, 1, 1);

  std::unique_ptr<CMapObject> templ(m_view->CopySelectionForLibrary(TRUE));
  ASSERT_NE(templ, nullptr);
  ASSERT_EQ(templ->GetMemberCount(), 3);
  CMapObject* copyA = templ->GetMember(0);
  CMapObject* copyB = templ->GetMember(1);
  CMapObject* copyLine = templ->GetMember(2);
  // The copies lie in the group's frame, so their absolute positions differ from those on the
  // page. The distance from an end to the pin of its box is not affected by that shift, and at
  // scale 1 it must come out unchanged.
  EXPECT_NEAR(copyLine->PeekLineEnds().BeginX.GetValue() - copyA->m_Cells.OriginX.GetValue(), beginX, 1e-6);
  EXPECT_NEAR(copyLine->PeekLineEnds().BeginY.GetValue() - copyA->m_Cells.OriginY.GetValue(), beginY, 1e-6);
  EXPECT_NEAR(copyLine->PeekLineEnds().EndX.GetValue() - copyB->m_Cells.OriginX.GetValue(), endX, 1e-6);
  EXPECT_NEAR(copyLine->PeekLineEnds().EndY.GetValue() - copyB->m_Cells.OriginY.GetValue(), endY, 1e-6);
  // Inside the group's own frame, which starts at its corner.
  EXPECT_GE(copyA->m_Cells.OriginX.GetValue(), 0.0);
  EXPECT_LE(copyB->m_Cells.OriginX.GetValue(), templ->m_Cells.Width.GetValue());
}

// Checks an embedded object picked directly and one nested in a group, as the refusal has to look
// at the members of a group too.
TEST_F(LibraryObjects, EmbeddedObjectsNeverEnterALibrary) {
  auto* ole = Add(m_root, new COleObject, 500, 500);
  auto* group = Add(m_root, new CGroupObject, 1200, 500, 400, 200);
  Add(group, new COleObject, 100, 100);
  // Puts one item into the library first, so that Replace has a selected item to work on and is
  // not turned away for want of one.
  std::unique_ptr<CMapObject> blank(new CShapeObject);
  m_library.AddItemFromSelection(blank, m_library.fonts, nullptr);
  CMapObject* kept = m_library.items[0]->GetObject();
  for (CMapObject* object : std::vector<CMapObject*>{ole, group}) {
    SelectOnly(object);
    for (UINT id : {kPutIntoLibrary, kReplaceItem}) {
      SCOPED_TRACE(id);
      const std::vector<std::string> messages = MessagesDuring([&] { Command(id); }, 1);
      EXPECT_EQ(messages, std::vector<std::string>{"Can not put OLE object to a library"});
    }
  }
  ASSERT_EQ(m_library.items.size(), 1u);
  EXPECT_EQ(m_library.items[0]->GetObject(), kept);
  // Zero requests: the view refuses before it asks the library to replace anything.
  EXPECT_EQ(m_library.replaceRequests, 0);
}

// The same command runs twice with the same selection, so the library's answer is the one thing
// that changes between the two messages.
TEST_F(LibraryObjects, ReplaceSaysWhetherTheLibraryTookTheChange) {
  CShapeObject* box = AddBox(m_root, 500, 500, 200, 100);
  SelectOnly(box);
  Command(kPutIntoLibrary);
  ASSERT_EQ(m_library.items.size(), 1u);
  CMapObject* before = m_library.items[0]->GetObject();

  m_library.acceptReplace = false;
  EXPECT_EQ(MessagesDuring([&] { Command(kReplaceItem); }, 1),
            std::vector<std::string>{"The library item was not changed."});
  EXPECT_EQ(m_library.items[0]->GetObject(), before);

  m_library.acceptReplace = true;
  EXPECT_EQ(MessagesDuring([&] { Command(kReplaceItem); }, 1),
            std::vector<std::string>{"The library item was changed."});
  // The new template exists before the old one is let go, so the two addresses cannot coincide.
  EXPECT_NE(m_library.items[0]->GetObject(), before);
}

TEST_F(LibraryObjects, GetWithTheConnectorToolJoinsTheSelectedBoxToTheItem) {
  // Serves only as the model for the library item; the box that gets connected is the one added
  // further down.
  CShapeObject* source = AddBox(m_root, 300, 300, 200, 100);
  SelectOnly(source);
  Command(kPutIntoLibrary);
  CShapeObject* box = AddBox(m_root, 1500, 1500, 200, 100);
  SelectOnly(box);
  // The Get command looks at the current tool when it runs, so the tool is set just before it and
  // put back right after.
  m_view->GetPageContext()->m_Tool = ToolConnector;
  const int members = m_root->GetMemberCount();
  Command(kGetObject);
  m_view->GetPageContext()->m_Tool = ToolSelect;

  ASSERT_EQ(m_root->GetMemberCount(), members + 2);
  CMapObject* placed = nullptr;
  CMapObject* line = nullptr;
  // Two members are new, the item and its connector. They are told apart by Is2D, so the test does
  // not depend on the order in which they were added.
  for (int i = members; i < m_root->GetMemberCount(); ++i) {
    CMapObject* member = m_root->GetMember(i);
    (member->Is2D() ? placed : line) = member;
  }
  ASSERT_NE(placed, nullptr);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetType(), 5) << "a routed connector";
  // The connector runs from the box that was selected to the item just placed, not the other way
  // round.
  EXPECT_EQ(line->m_pGluedBegin, box);
  EXPECT_EQ(line->m_pGluedEnd, placed);

  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), members) << "the item and its connector are one step";
}

// Checks the copied item from both sides: first the formats on the clipboard and the record inside
// the library format, then a real paste.
TEST_F(LibraryObjects, CopyLibraryItemOffersTheItemAsALibraryObjectThatPastes) {
  CShapeObject* box = AddBox(m_root, 500, 500, 200, 100);
  SelectOnly(box);
  Command(kPutIntoLibrary);
  // In the 0x00RRGGBB order of this field it is blue, which the pixel check below expects as
  // RGB(0, 0, 255).
  m_library.iconColor = 0x0000FF;
  Command(kCopyItem);
  {
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_TRUE(data.IsDataAvailable(static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Library Object"))));
    // The plain drawing format must be absent, so that a reader takes the content for a library
    // object.
    EXPECT_FALSE(data.IsDataAvailable(static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat())));
    EXPECT_TRUE(data.IsDataAvailable(CF_METAFILEPICT));
  }
  // The item's icon travels in its record, as Paste Item reads it.
  {
    const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Library Object"));
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    HGLOBAL block = data.GetGlobalData(format);
    ASSERT_NE(block, nullptr);
    // The block can be larger than what was written to it, so the buffer may end with bytes beyond
    // the record.
    std::vector<BYTE> bytes(GlobalSize(block));
    std::memcpy(bytes.data(), GlobalLock(block), bytes.size());
    GlobalUnlock(block);
    // The block from GetGlobalData belongs to the caller, and the bytes have been copied out by
    // now.
    GlobalFree(block);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    NativePasteStream stream;
    // The tail argument tells the reader to expect the library record, with the item's name and
    // icon, after the drawing data.
    ReadNativePasteStream(&file, nullptr, NativePasteTail::LibraryRecord, stream);
    ASSERT_TRUE(stream.hasRecord);
    EXPECT_EQ(stream.name, "Item");
    const auto dib = ParsePackedDib(stream.iconDib.data(), stream.iconDib.size());
    ASSERT_TRUE(dib.has_value());
    EXPECT_EQ(dib->layout.width, 29);
    // DibToBitmap takes a global memory handle, so the icon's bytes are copied into a movable
    // block first.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, stream.iconDib.size());
    std::memcpy(GlobalLock(copy), stream.iconDib.data(), stream.iconDib.size());
    GlobalUnlock(copy);
    HBITMAP icon = DibToBitmap(copy);
    GlobalFree(copy);
    ASSERT_NE(icon, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* previous = dc.SelectObject(CBitmap::FromHandle(icon));
    // Pixel (14, 14) is the middle of the 29 by 29 icon.
    EXPECT_EQ(dc.GetPixel(14, 14), RGB(0, 0, 255));
    // A bitmap cannot be deleted while it is selected into a device context, so the former one
    // goes back first.
    dc.SelectObject(previous);
    DeleteObject(icon);
  }
  const int members = m_root->GetMemberCount();
  m_view->OnEditPaste();
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  EXPECT_NEAR(LastMember()->m_Cells.Width.GetValue(), 200, 1e-6);
  EXPECT_NEAR(LastMember()->m_Cells.Height.GetValue(), 100, 1e-6);
  COleDataSource::ClearClipboard();
}

// Get and Copy need a selected item, Put needs a library and a page selection, and Replace needs
// all of these; each row of the table takes away one or more of them.
TEST_F(LibraryObjects, CommandsNeedingALibraryOrAnItemAreDisabledWithout) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  struct Case {
    const char* name;
    bool current;
    bool item;
    bool selection;
    bool get, put, replace, copy;
  } cases[] = {
      {"no current library", false, false, true, false, false, false, false},
      {"a library without a selected item", true, false, true, false, true, false, false},
      {"an item, nothing selected on the page", true, true, false, true, false, false, true},
      {"an item and a selection", true, true, true, true, true, true, true},
  };
  std::unique_ptr<CMapObject> blank(new CShapeObject);
  m_library.AddItemFromSelection(blank, m_library.fonts, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_library.current = c.current;
    // The item stays in the library throughout; only the index says whether it is selected.
    m_library.selected = c.item ? 0 : -1;
    m_view->ClearSelection(-1);
    if (c.selection) m_view->AddToSelection(box, 1, 1);
    EXPECT_EQ(IsEnabled(kGetObject), c.get);
    EXPECT_EQ(IsEnabled(kPutIntoLibrary), c.put);
    EXPECT_EQ(IsEnabled(kReplaceItem), c.replace);
    EXPECT_EQ(IsEnabled(kCopyItem), c.copy);
  }
  // Sent anyway without a library, the commands change nothing.
  m_library.current = false;
  const int members = m_root->GetMemberCount();
  Command(kGetObject);
  Command(kPutIntoLibrary);
  EXPECT_EQ(m_root->GetMemberCount(), members);
  EXPECT_EQ(m_library.items.size(), 1u);
}

}  // namespace
