// Paste Item: clipboard drawings read into a library item (one object
// unwrapped, several as a group), the embedded-object refusal, the icon
// drawn in proportion, and damaged or hostile data that pastes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/CMainFrame.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "librarybar/LibraryObjectData.h"
#include "core/CFontMap.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CCmdUI.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"
#include "tests/support/ShapeScene.h"
#include "tests/support/CommandState.h"

namespace commandtests {
namespace {

using Bytes = std::vector<BYTE>;

// An outlined w x h box, its corners stored at (x, y).
CShapeObject* Box(double x, double y, double w, double h) {
  // The section's corners are local, (0, 0) to (w, h), while the bounds place the shape: Box(1000,
  // 500, 200, 100) spans (1000, 500) to (1200, 600).
  auto* shape = new CShapeObject;
  shape_scene::SetPlain(shape->m_Cells.Width, w);
  shape_scene::SetPlain(shape->m_Cells.Height, h);
  shape->SetShowText(0);
  // A shadow would colour pixels outside the outline, where the icon test expects white.
  shape->m_ShadowPattern = 0;
  shape->m_FillPattern = 1;
  shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, w, h), true);
  shape->SetBoundsCorners(CDoublePoint(x, y), CDoublePoint(x + w, y + h));
  return shape;
}

struct Record {
  const char* name;
  const char* secondText;
  Bytes dib;
};

// The block a copy puts on the clipboard: the flag word, the group of the
// objects, the font table and the library item record.
Bytes DrawingBlock(int flags, const std::vector<CMapObject*>& objects, const Record* record = nullptr) {
  CMemFile file;
  {
    // The inner scope ends the archive and the group before the file is measured; Close passes on
    // buffered bytes, so a length taken earlier could fall short.
    CArchive ar(&file, CArchive::store);
    ar << flags;
    CGroupObject group;
    for (CMapObject* object : objects) {
      group.AddChild(object);
      object->SetGroup(&group);
    }
    EXPECT_TRUE(group.Serialize(ar, 37));
    CFontMap fonts;
    fonts.Serialize(ar);
    // One int tells whether a record follows. A block without one therefore ends in four zero
    // bytes, and a block with a picture ends in the picture's bytes; the damage test counts its
    // offsets back from these ends.
    if (record == nullptr) {
      ar << 0;
    } else {
      ar << 1 << CString(record->name) << CString(record->secondText) << static_cast<int>(record->dib.size());
      if (!record->dib.empty()) ar.Write(record->dib.data(), static_cast<UINT>(record->dib.size()));
    }
    ar.Close();
  }
  Bytes bytes(static_cast<size_t>(file.GetLength()));
  // Writing left the position at the end of the file, so the read needs the rewind.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// A 2 x 1 packed DIB, 24 bits per pixel.
Bytes SmallDib() {
  // A 40-byte header and one pixel row: 2 pixels of 3 bytes make 6, padded to 8 because DIB rows
  // end on a four-byte boundary.
  Bytes dib(40 + 8, 0);
  // Stores the low byte first, as the header fields need: put(14, 24, 2) writes 24, then 0.
  auto put = [&dib](size_t at, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) dib[at + static_cast<size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
  };
  put(0, 40, 4);
  put(4, 2, 4);
  put(8, 1, 4);
  put(12, 1, 2);
  put(14, 24, 2);
  return dib;
}

// Replaces four bytes, low byte first; the cast to unsigned turns -1 into four 0xFF bytes. Nothing
// checks the range, so at + 4 must not pass the end.
void Overwrite(Bytes& bytes, size_t at, int value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<BYTE>(static_cast<unsigned>(value) >> (8 * i));
}

TEST(PasteItemRead, OneObjectStaysUnwrappedAndSeveralBecomeAGroup) {
  CPasteItemData one;
  const Bytes single = DrawingBlock(0, {Box(0, 0, 100, 50)});
  ASSERT_EQ(ReadPasteItemData(single.data(), single.size(), one), PasteItemRead::Read);
  EXPECT_NE(dynamic_cast<CShapeObject*>(one.object.get()), nullptr);
  EXPECT_FALSE(one.wholeGroup);
  EXPECT_FALSE(one.hasRecord);

  CPasteItemData three;
  const Bytes several = DrawingBlock(0, {Box(0, 0, 10, 10), Box(20, 0, 10, 10), Box(40, 0, 10, 10)});
  ASSERT_EQ(ReadPasteItemData(several.data(), several.size(), three), PasteItemRead::Read);
  auto* group = dynamic_cast<CGroupObject*>(three.object.get());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetMemberCount(), 3);
  EXPECT_TRUE(three.wholeGroup);

  const Record record{"Star", "A star", SmallDib()};
  CPasteItemData withRecord;
  const Bytes item = DrawingBlock(0, {Box(0, 0, 10, 10)}, &record);
  ASSERT_EQ(ReadPasteItemData(item.data(), item.size(), withRecord), PasteItemRead::Read);
  EXPECT_TRUE(withRecord.hasRecord);
  EXPECT_EQ(withRecord.name, CString("Star"));
  EXPECT_EQ(withRecord.secondText, CString("A star"));
  EXPECT_EQ(withRecord.iconDib, record.dib);

  CPasteItemData embedded;
  // The box alone would read normally with flag 0, so the refusal comes from the flag word, and no
  // object is handed over.
  const Bytes ole = DrawingBlock(1, {Box(0, 0, 10, 10)});
  EXPECT_EQ(ReadPasteItemData(ole.data(), ole.size(), embedded), PasteItemRead::EmbeddedObject);
  EXPECT_EQ(embedded.object, nullptr);
}

TEST(PasteItemRead, DamagedAndHostileDataReadsAsNothing) {
  const Record record{"Star", "A star", SmallDib()};
  const Bytes good = DrawingBlock(0, {Box(0, 0, 10, 10), Box(20, 0, 10, 10)}, &record);
  // Every cut of the block is short of its last field.
  for (size_t size = 0; size < good.size(); ++size) {
    // A fresh result for each cut keeps an object from one read out of the next check.
    CPasteItemData data;
    ASSERT_EQ(ReadPasteItemData(good.data(), size, data), PasteItemRead::Nothing) << size;
    EXPECT_EQ(data.object, nullptr);
  }
  // The picture is the last field and its four-byte size stands just before it: with 48 picture
  // bytes they start 48 and 52 bytes from the end.
  const size_t dibAt = good.size() - record.dib.size();
  const size_t dibSizeAt = dibAt - 4;
  // Offset 4 is the first int after the flag word. The last edit puts 7 over the 40 in the picture
  // header's own size field and leaves the lengths around it intact.
  const struct {
    const char* what;
    size_t at;
    int value;
  } edits[] = {
      {"a member count past the data", 4, 0x7FFFFFFF},
      {"a negative picture size", dibSizeAt, -1},
      {"a picture size past the data", dibSizeAt, 0x7FFFFFF0},
      {"a picture that is no bitmap", dibAt, 7},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.what);
    Bytes hostile = good;
    Overwrite(hostile, edit.at, edit.value);
    CPasteItemData data;
    // Any result but Read passes here, whichever way the data is turned down, as long as no
    // half-read object is left behind.
    EXPECT_NE(ReadPasteItemData(hostile.data(), hostile.size(), data), PasteItemRead::Read);
    EXPECT_EQ(data.object, nullptr);
  }
  // A font count far past the data.
  const Bytes plain = DrawingBlock(0, {Box(0, 0, 10, 10)});
  Bytes fonts = plain;
  // The record flag takes the last four bytes and the font count the four before it, hence size
  // minus 8.
  Overwrite(fonts, plain.size() - 8, 0x40000000);
  CPasteItemData data;
  EXPECT_EQ(ReadPasteItemData(fonts.data(), fonts.size(), data), PasteItemRead::Nothing);
}

// Runs the command in a real main frame whose library bar starts with one empty library, so a
// successful paste takes the item count from 0 to 1.
class PasteItemTest : public CommandsTest {
 protected:
  PasteItemTest() {
    m_frame = new CMainFrame;
    EXPECT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME));
    m_app.m_pMainWnd = m_frame;
    m_frame->m_wndLibraryBar.NewLibrary("Untitled");
    m_driver.Pump();
  }
  // The app's window pointer is cleared before the frame is destroyed, so it does not point at a
  // dead window in between.
  ~PasteItemTest() override {
    COleDataSource::ClearClipboard();
    m_app.m_pMainWnd = nullptr;
    // Nothing to ask about as the bar goes.
    if (CShapeLibrary* library = m_frame->m_wndLibraryBar.GetLibrary(0)) library->SetModified(FALSE);
    m_frame->DestroyWindow();
  }

  // Clipboard memory has to be moveable, so it is locked just for the copy. Caching hands the
  // block to the source, which is why it is not freed here; InternalRelease gives up this
  // function's reference and leaves the clipboard its own.
  void PutOnClipboard(const char* format, const Bytes& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    auto* source = new COleDataSource;
    source->CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormat(format)), block);
    source->SetClipboard();
    source->InternalRelease();
  }
  // Paste runs only while the library bar shows.
  void Paste() {
    m_frame->ShowControlBar(&m_frame->m_wndLibraryBar, TRUE, FALSE);
    // SendMessage returns once the command has been handled, so callers can check the library at
    // once.
    m_frame->SendMessage(WM_COMMAND, ID_LIBRARY_PASTE_ITEM);
  }

  CShapeLibrary* Library() { return m_frame->m_wndLibraryBar.GetLibrary(0); }
  // The icon of item 0; the caller deletes it.
  HBITMAP Icon() { return Library()->CopyItemIcon(0); }
  CMainFrame* m_frame = nullptr;
};

TEST_F(PasteItemTest, ADrawingBecomesAnItemWithAnIconDrawnInProportion) {
  // The box lies away from the origin, yet only its proportion may matter: 200 x 100 becomes 20 x
  // 10, and the margins (29 - 20) / 2 = 4.5 and (29 - 10) / 2 = 9.5 are cut to 4 and 9.
  PutOnClipboard("Plexar Drawing", DrawingBlock(0, {Box(1000, 500, 200, 100)}));
  Paste();
  ASSERT_EQ(Library()->GetItemCount(), 1);
  EXPECT_NE(dynamic_cast<CShapeObject*>(Library()->GetItem(0)->GetObject()), nullptr);
  EXPECT_EQ(Library()->GetItem(0)->m_Name, "");
  HBITMAP icon = Icon();
  ASSERT_NE(icon, nullptr);

  // Twice as wide as tall: a 20 x 10 box 4 pixels from the left and 9 from
  // the top of the 29 x 29 icon.
  CDC memory;
  ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
  // Pixels are read through the DC, so the icon has to be selected into it; the previous bitmap
  // goes back before the icon is deleted, as a selected bitmap must not be.
  CBitmap* previous = memory.SelectObject(CBitmap::FromHandle(icon));
  BITMAP info{};
  ASSERT_NE(::GetObject(icon, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 29);
  EXPECT_EQ(info.bmHeight, 29);
  const COLORREF white = RGB(255, 255, 255);
  // The box's outline (its fill is white) runs from (4, 9) to (24, 19).
  for (POINT edge : {POINT{4, 9}, POINT{4, 14}, POINT{14, 9}, POINT{24, 14}, POINT{14, 19}, POINT{24, 19}})
    EXPECT_NE(memory.GetPixel(edge), white) << edge.x << "," << edge.y;
  // The first four points lie one pixel beyond the left, top, right and bottom edges; (14, 14) is
  // inside the box, on its white fill.
  for (POINT outside : {POINT{3, 14}, POINT{14, 8}, POINT{25, 14}, POINT{14, 20}, POINT{14, 14}})
    EXPECT_EQ(memory.GetPixel(outside), white) << outside.x << "," << outside.y;
  memory.SelectObject(previous);
  ::DeleteObject(icon);
}

TEST_F(PasteItemTest, ALibraryObjectKeepsItsIconAndTexts) {
  const Record record{"Star", "A star", SmallDib()};
  PutOnClipboard("Plexar Library Object", DrawingBlock(0, {Box(0, 0, 10, 10), Box(20, 0, 10, 10)}, &record));
  Paste();
  ASSERT_EQ(Library()->GetItemCount(), 1);
  EXPECT_NE(dynamic_cast<CGroupObject*>(Library()->GetItem(0)->GetObject()), nullptr);
  EXPECT_EQ(Library()->GetItem(0)->m_Name, "Star");
  EXPECT_EQ(Library()->GetItem(0)->m_Text, "A star");
}

TEST_F(PasteItemTest, NothingIsAddedWithoutACurrentLibrary) {
  // Clearing the modified mark lets the library close without a question about saving.
  Library()->SetModified(FALSE);
  m_frame->m_wndLibraryBar.CloseCurrentLibrary();
  PutOnClipboard("Plexar Drawing", DrawingBlock(0, {Box(0, 0, 20, 10)}));
  Paste();
  EXPECT_EQ(m_frame->m_wndLibraryBar.GetLibraryCount(), 0);
}

TEST_F(PasteItemTest, AnEmbeddedObjectIsRefusedWithAMessageAndBadDataPastesNothing) {
  std::vector<std::string> boxes;
  // The handler appends to the local list, so the list records which messages the pastes bring up.
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&boxes](HWND, const CString& text) -> INT_PTR {
    boxes.push_back(text.Str());
    return IDOK;
  });
  PutOnClipboard("Plexar Drawing", DrawingBlock(1, {Box(0, 0, 20, 10)}));
  Paste();
  EXPECT_EQ(boxes, std::vector<std::string>{"Can not put OLE object to a library"});
  EXPECT_EQ(Library()->GetItemCount(), 0);

  Bytes cut = DrawingBlock(0, {Box(0, 0, 20, 10)});
  // Half a block ends before its last field; this paste must add no item and no second message, so
  // the list stays at one entry.
  cut.resize(cut.size() / 2);
  PutOnClipboard("Plexar Drawing", cut);
  Paste();
  EXPECT_EQ(Library()->GetItemCount(), 0);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(PasteItemTest, PasteIsEnabledWhileTheBarShowsAndTheClipboardHoldsADrawing) {
  auto enabled = [this] { return CommandEnabled(m_frame, ID_LIBRARY_PASTE_ITEM); };
  PutOnClipboard("Plexar Drawing", DrawingBlock(0, {Box(0, 0, 20, 10)}));
  EXPECT_FALSE(enabled());
  m_frame->ShowControlBar(&m_frame->m_wndLibraryBar, TRUE, FALSE);
  EXPECT_TRUE(enabled());
  // The bar still shows, so the new clipboard format alone turns the command off.
  PutOnClipboard("Other Data", Bytes{1, 2, 3});
  EXPECT_FALSE(enabled());
}

}  // namespace
}  // namespace commandtests
