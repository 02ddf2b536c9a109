// Data sources and readers, the system clipboard, target-device records,
// server items as renderers, and the drag loop between windows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/CFile.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/WinMetaFile.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/COleDropSource.h"
#include "platform/ui/framework/ole/COleDropTarget.h"
#include "platform/ui/framework/ole/COleServerDoc.h"
#include "platform/ui/framework/ole/COleServerItem.h"

namespace {

// The block is movable memory, so it has to be locked to get a pointer and unlocked again before
// it is handed on. Whoever receives the handle owns it: a data source that caches it, or the
// reader that asked for it to be rendered.
HGLOBAL OleDataTransferBlock(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// Takes its length from GlobalSize, so zero bytes inside the data count, and the exact comparisons
// in the tests need that size to be the one asked for. A null handle becomes a visible marker, so
// a missing format fails as a text mismatch. The block itself is left to the caller.
std::string Bytes(HGLOBAL block) {
  if (block == nullptr) return "<none>";
  std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
  GlobalUnlock(block);
  return bytes;
}

// For handles that GetGlobalData returns: each is the caller's own copy, so it is freed here once
// its bytes are read.
std::string OleDataTransferTakeBytes(HGLOBAL block) {
  std::string bytes = Bytes(block);
  if (block != nullptr) GlobalFree(block);
  return bytes;
}

// Registering the same name again yields the same number, so a test and a drop target can each
// look a format up by name without sharing a variable.
CLIPFORMAT Registered(const char* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormat(name)); }

// A source that renders one format on request and counts how often.
class CountingSource : public COleDataSource {
 public:
  // The counter belongs to the test and has to outlive the source, which may go only when its last
  // reader lets go.
  explicit CountingSource(int* renders) : m_renders(renders) {}

 protected:
  // Puts the format number into the text so the reader can tell which request was answered:
  // CF_TEXT is 1 and gives "rendered 1". The new block passes to the requester.
  BOOL OnRenderGlobalData(LPFORMATETC format, HGLOBAL* block) override {
    ++*m_renders;
    *block = OleDataTransferBlock("rendered " + std::to_string(format->cfFormat));
    return TRUE;
  }

 private:
  int* m_renders;
};

// Cached data is handed out as a fresh copy each time, while a delayed format goes back to the
// source on each request and its result is not kept.
TEST(OleDataSource, CachedDataIsCopiedAndDelayedDataRenderedAtEachRequest) {
  int renders = 0;
  auto* source = new CountingSource(&renders);
  const CLIPFORMAT block = Registered("Test OleDataTransferBlock");
  source->CacheGlobalData(block, OleDataTransferBlock("first"));
  source->CacheGlobalData(block, OleDataTransferBlock("second"));  // replaces, frees "first"
  source->DelayRenderData(CF_TEXT);
  // Three calls leave two entries, because the second block took over the place of the first under
  // the same format.
  ASSERT_EQ(source->GetFormatCount(), 2);
  EXPECT_EQ(source->GetFormat(0)->cfFormat, block);
  EXPECT_EQ(source->GetFormat(1)->cfFormat, CF_TEXT);

  COleDataObject data;
  data.Attach(source, TRUE);
  source->InternalRelease();  // the reader's reference keeps it
  // Asked for twice on purpose: the helper frees what it gets, so a second "second" shows that the
  // first free did not touch the cached block.
  EXPECT_EQ(OleDataTransferTakeBytes(data.GetGlobalData(block)), "second");
  EXPECT_EQ(OleDataTransferTakeBytes(data.GetGlobalData(block)), "second");
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(OleDataTransferTakeBytes(data.GetGlobalData(CF_TEXT)), "rendered 1");
  EXPECT_EQ(OleDataTransferTakeBytes(data.GetGlobalData(CF_TEXT)), "rendered 1");
  // Two requests for CF_TEXT made two renders; the cached reads before them made none.
  EXPECT_EQ(renders, 2);
  EXPECT_EQ(data.GetGlobalData(CF_DIB), nullptr);
}

// Starts from a request that fits the offer and then spoils the format, medium, index or aspect,
// so that each mismatch shows its own error code.
TEST(OleDataSource, QueriesSayWhyARequestCannotBeMet) {
  auto* source = new COleDataSource;
  // Only the medium is filled in. The other fields keep the defaults of FORMATETC, and the format
  // number comes from the first argument of DelayRenderData.
  FORMATETC picture;
  picture.tymed = TYMED_ENHMF;
  source->DelayRenderData(CF_ENHMETAFILE, &picture);
  struct Case {
    CLIPFORMAT format;
    DWORD aspect;
    LONG index;
    DWORD tymed;
    HRESULT expected;
  } cases[] = {
      {CF_ENHMETAFILE, DVASPECT_CONTENT, -1, TYMED_ENHMF | TYMED_HGLOBAL, S_OK},
      {CF_TEXT, DVASPECT_CONTENT, -1, TYMED_HGLOBAL, DV_E_FORMATETC},
      {CF_ENHMETAFILE, DVASPECT_CONTENT, -1, TYMED_HGLOBAL, DV_E_TYMED},
      {CF_ENHMETAFILE, DVASPECT_CONTENT, 0, TYMED_ENHMF, DV_E_LINDEX},
      {CF_ENHMETAFILE, DVASPECT_ICON, -1, TYMED_ENHMF, DV_E_DVASPECT},
  };
  // In the first row the request allows two media and the offer has one of them, which is enough
  // for S_OK. The third row asks for global memory alone, shares no medium with the offer and gets
  // DV_E_TYMED.
  for (const Case& c : cases) {
    FORMATETC request;
    request.cfFormat = c.format;
    request.dwAspect = c.aspect;
    request.lindex = c.index;
    request.tymed = c.tymed;
    EXPECT_EQ(source->QueryGetData(&request), c.expected) << c.format << " " << c.index << " " << c.tymed;
  }
  // A plain source has nothing to render what it offered late.
  FORMATETC request;
  request.cfFormat = CF_ENHMETAFILE;
  request.tymed = TYMED_ENHMF;
  STGMEDIUM medium;
  // QueryGetData accepts this same format and medium, because it only compares with what was
  // offered. GetData has to produce the picture, and there the request fails.
  EXPECT_EQ(source->GetData(&request, &medium), DV_E_FORMATETC);
  // A failed request leaves an empty medium, so there is nothing to release.
  EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_NULL));
  source->InternalRelease();
}

// ---- The system clipboard ----

class OleClipboard : public ::testing::Test {
 protected:
  // The destructor body runs before the members are destroyed, so the clipboard is emptied while
  // the driver still exists.
  ~OleClipboard() override { COleDataSource::ClearClipboard(); }
  UiTestDriver driver;
};

// Reads the same offer twice, first from the live source inside the process and then from what the
// system holds after the handover, and compares what survives.
TEST_F(OleClipboard, RegisteredFormatsAndTextReachAnotherCopyOfTheProgram) {
  const CLIPFORMAT drawing = Registered("Test Drawing");
  // The length is given because the text holds zero bytes: 4 for the number, 8 for " objects" and
  // 2 at the end make 14. Without it the string would stop after its first byte.
  std::string payload("\x01\x00\x00\x00 objects\x00\xff", 14);
  auto* source = new COleDataSource;
  source->CacheGlobalData(drawing, OleDataTransferBlock(payload));
  source->CacheGlobalData(CF_TEXT, OleDataTransferBlock(std::string("caf\xe9", 4) + '\0'));  // code page 1252
  source->CacheGlobalData(CF_DIB, OleDataTransferBlock("only here"));
  source->SetClipboard();
  source->InternalRelease();

  {
    // This process reads its own source, every format included.
    COleDataObject data;
    // The reader lives in its own scope, so it has let go of the source before the clipboard is
    // handed over.
    ASSERT_TRUE(data.AttachClipboard());
    // The creator's reference is already released; the one held by the clipboard keeps this
    // pointer valid.
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), source);
    EXPECT_EQ(OleDataTransferTakeBytes(data.GetGlobalData(drawing)), payload);
    EXPECT_TRUE(data.IsDataAvailable(CF_DIB));
  }

  // What the system keeps once the program has handed its data over is
  // what another running copy reads: names and text, not in-process forms.
  COleDataSource::HandOverClipboard();
  // With no owner left in the process, the next AttachClipboard has to read the system's copy.
  EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);
  COleDataObject other;
  ASSERT_TRUE(other.AttachClipboard());
  EXPECT_TRUE(other.IsDataAvailable(drawing));
  EXPECT_FALSE(other.IsDataAvailable(CF_DIB));
  EXPECT_EQ(OleDataTransferTakeBytes(other.GetGlobalData(drawing)), payload);
  // The accented letter comes back as the same single byte, and the closing zero is still part of
  // the block, five bytes in all.
  EXPECT_EQ(OleDataTransferTakeBytes(other.GetGlobalData(CF_TEXT)), std::string("caf\xe9", 4) + '\0');
  // Registering a name gives it a number but offers no data under it.
  EXPECT_EQ(other.GetGlobalData(Registered("Never Offered")), nullptr);
}

TEST_F(OleClipboard, FileDataReadsItsOwnCopyAndFormatQueriesFollowTheClipboard) {
  const CLIPFORMAT drawing = Registered("Test File Data");
  EXPECT_FALSE(IsClipboardFormatAvailable(drawing));
  auto* source = new COleDataSource;
  source->CacheGlobalData(drawing, OleDataTransferBlock(std::string("\x02\x00\x00\x00tail", 8)));
  source->SetClipboard();
  source->InternalRelease();
  EXPECT_TRUE(IsClipboardFormatAvailable(drawing));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));

  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_EQ(data.GetFileData(CF_TEXT), nullptr);
  // The caller owns the file object that GetFileData returns; for a format that is not on offer
  // the result is null, as the line before shows.
  std::unique_ptr<CFile> file(data.GetFileData(drawing));
  ASSERT_NE(file, nullptr);
  COleDataSource::ClearClipboard();  // the file keeps its own copy
  EXPECT_EQ(file->GetLength(), 8u);
  char bytes[16] = {};
  // Asks for 16 bytes and gets the 8 there are: reading past the end gives a short count and no
  // failure.
  EXPECT_EQ(file->Read(bytes, sizeof bytes), 8u);
  EXPECT_EQ(std::string(bytes, 8), std::string("\x02\x00\x00\x00tail", 8));
  file->Close();
  EXPECT_FALSE(IsClipboardFormatAvailable(drawing));
}

// ---- Target devices ----

TEST(OleTargetDevice, RecordsReadBackAndDamagedOnesAreRefused) {
  // Builds one good record and reads it back, then damages copies of it in one place at a time, so
  // that each refusal can be traced to a single field.
  DEVMODE mode{};
  std::strcpy(mode.dmDeviceName, "PDF File");
  mode.dmFields = DM_ORIENTATION;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  const std::vector<BYTE> record = MakeTargetDevice("PDF", "PDF File", "out.pdf", &mode);
  CString driver, device, port;
  DEVMODE read{};
  BOOL hasMode = FALSE;
  ASSERT_TRUE(ReadTargetDevice(reinterpret_cast<const DVTARGETDEVICE*>(record.data()),
                               static_cast<DWORD>(record.size()), &driver, &device, &port, &read, &hasMode));
  EXPECT_EQ(driver, CString("PDF"));
  EXPECT_EQ(device, CString("PDF File"));
  EXPECT_EQ(port, CString("out.pdf"));
  EXPECT_TRUE(hasMode);
  EXPECT_STREQ(read.dmDeviceName, "PDF File");
  EXPECT_EQ(read.dmOrientation, DMORIENT_LANDSCAPE);

  // Works on a copy, so the good record stays whole for the next case.
  auto patched = [&](std::size_t at, const void* bytes, std::size_t size) {
    std::vector<BYTE> copy = record;
    std::memcpy(copy.data() + at, bytes, size);
    return copy;
  };
  // The record starts with its total size in four bytes, followed by four two-byte offsets at 4,
  // 6, 8 and 10 for driver, device, port and device mode. This value overwrites the size and
  // claims far more than the buffer holds.
  const DWORD huge = 0x7FFFFFFF;
  // Two bytes past the end, so the driver name would start outside the record.
  const WORD beyond = static_cast<WORD>(record.size() + 2);
  // Names can start only after the 12 header bytes; offset 4 would have the reader take the offset
  // fields themselves for text.
  const WORD header = 4;
  WORD modeOffset = 0;
  // The place of the device mode depends on the names stored before it, so it is read from the
  // record instead of being assumed.
  std::memcpy(&modeOffset, record.data() + 10, 2);
  // Written over the length field of the device mode, which then claims 65535 bytes.
  const WORD modeTooLong = 0xFFFF;
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    DWORD available;
  } damaged[] = {
      {"size past the data", patched(0, &huge, 4), static_cast<DWORD>(record.size())},
      {"name offset past the record", patched(4, &beyond, 2), static_cast<DWORD>(record.size())},
      {"name offset inside the header", patched(6, &header, 2), static_cast<DWORD>(record.size())},
      {"device mode longer than the record", patched(modeOffset + 68, &modeTooLong, 2),
       static_cast<DWORD>(record.size())},
      {"record cut short", record, 8},
  };
  // The size passed along is what the reader may touch. In the last row the record is intact but
  // only 8 bytes are declared, fewer than the header needs.
  for (const Case& c : damaged) {
    EXPECT_FALSE(ReadTargetDevice(reinterpret_cast<const DVTARGETDEVICE*>(c.bytes.data()), c.available, &driver,
                                  &device, &port, &read, &hasMode))
        << c.what;
  }
  // A name that does not end inside the record.
  std::vector<BYTE> open = MakeTargetDevice("A", "", "", nullptr);
  open.resize(open.size() - 2);
  const DWORD openSize = static_cast<DWORD>(open.size());
  // The stored size is lowered to match the shortened buffer. Otherwise the size check alone would
  // refuse the record and the unterminated name would go untested.
  std::memcpy(open.data(), &openSize, 4);
  EXPECT_FALSE(ReadTargetDevice(reinterpret_cast<const DVTARGETDEVICE*>(open.data()), openSize, &driver, &device,
                                &port, &read, &hasMode));
}

// ---- Server items as renderers ----

class SquareItem : public COleServerItem {
 public:
  // TRUE marks the item as auto-delete, so the document or the last data source deletes it and the
  // tests do not. The flag must outlive the item, since the destructor writes to it.
  SquareItem(COleServerDoc* doc, bool* destroyed) : COleServerItem(doc, TRUE), m_destroyed(destroyed) {}
  ~SquareItem() override {
    if (m_destroyed) *m_destroyed = true;
  }
  // The window extent, the rectangle and the reported size agree on 2000 by 1000, and the tests
  // look for these numbers again in the metafile picture.
  BOOL OnDraw(CDC* dc, CSize& size) override {
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(2000, 1000);
    dc->Rectangle(0, 0, 2000, 1000);
    size = CSize(2000, 1000);
    return TRUE;
  }
  // Writes one int, which arrives in the embedded data as the four bytes 2a 00 00 00. Nothing is
  // read when loading.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << 42;
  }

 private:
  bool* m_destroyed;
};

class ServerDocument : public COleServerDoc {
 public:
  // The tests hold the document on the stack or in a unique_ptr, so it must not delete itself.
  ServerDocument() { m_bAutoDelete = FALSE; }
};

// Follows a picture from OnDraw to the reader, and then the lifetime of the item, which is tied to
// the source that renders from it.
TEST(OleServerItem, OffersItsDataAfterTheCallersAndRendersAMetafilePicture) {
  ServerDocument doc;
  bool destroyed = false;
  auto* item = new SquareItem(&doc, &destroyed);
  auto* source = new COleDataSource;
  const CLIPFORMAT own = Registered("Test Drawing");
  source->CacheGlobalData(own, OleDataTransferBlock("own"));
  CSize size(2000, 1000);
  // FALSE leaves the link out, which is why LinkSource is not available further down.
  item->GetClipboardData(source, FALSE, nullptr, &size);
  // The order counts, since readers go through the formats from the first: what the caller cached
  // beforehand stays ahead of what the item adds.
  const CLIPFORMAT expected[] = {own, EmbedSourceClipboardFormat(), ObjectDescriptorClipboardFormat(),
                                 CF_METAFILEPICT};
  ASSERT_EQ(source->GetFormatCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(source->GetFormat(i)->cfFormat, expected[i]) << i;

  COleDataObject data;
  data.Attach(source, TRUE);
  EXPECT_EQ(OleDataTransferTakeBytes(data.GetGlobalData(EmbedSourceClipboardFormat())), std::string("\x2a\0\0\0", 4));
  EXPECT_FALSE(data.IsDataAvailable(LinkSourceClipboardFormat()));
  const std::string descriptor = OleDataTransferTakeBytes(data.GetGlobalData(ObjectDescriptorClipboardFormat()));
  // 52 bytes is the fixed part of an OBJECTDESCRIPTOR; the strings it may refer to come after
  // that.
  ASSERT_GE(descriptor.size(), 52u);
  LONG extent[2];
  // The extent follows the 4-byte size, the 16-byte class id and the 4-byte aspect, so it starts
  // at 24.
  std::memcpy(extent, descriptor.data() + 24, sizeof extent);
  EXPECT_EQ(extent[0], 2000);
  EXPECT_EQ(extent[1], 1000);

  STGMEDIUM medium;
  FORMATETC picture;
  picture.tymed = TYMED_MFPICT;
  ASSERT_TRUE(data.GetData(CF_METAFILEPICT, &medium, &picture));
  ASSERT_EQ(medium.tymed, static_cast<DWORD>(TYMED_MFPICT));
  // For this medium the handle is a global block holding a METAFILEPICT, which in turn holds the
  // metafile handle. It has to be unlocked before the medium is released.
  const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(medium.hGlobal));
  EXPECT_EQ(pict->mm, MM_ANISOTROPIC);
  EXPECT_EQ(pict->xExt, 2000);
  EXPECT_EQ(pict->yExt, 1000);
  // With no buffer the call only reports the size needed, so a result above zero means a metafile
  // was really recorded.
  EXPECT_GT(GetMetaFileBitsEx(pict->hMF, 0, nullptr), 0u);
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);

  // The item that is no part of an embedding lives with its sources.
  source->InternalRelease();
  // The reader still holds a reference to the source, and the source in turn keeps the item.
  EXPECT_FALSE(destroyed);
  // Drops the last reference: the source goes, takes the item with it, and the item leaves the
  // document's list.
  data.Release();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(doc.GetItemCount(), 0);
}

TEST(OleServerItem, ASourceOutlivingItsItemKeepsOnlyWhatItCached) {
  // Held by pointer so that the document can end in the middle of the test, before the source
  // does.
  auto doc = std::make_unique<ServerDocument>();
  bool destroyed = false;
  auto* item = new SquareItem(doc.get(), &destroyed);
  COleDataSource* source = item->OnGetClipboardData(FALSE, nullptr, nullptr);
  doc.reset();  // the document deletes its auto-delete items
  EXPECT_TRUE(destroyed);
  COleDataObject data;
  data.Attach(source, TRUE);
  source->InternalRelease();
  // The embedded data was copied into the source when the source was made, so it does not need the
  // item.
  EXPECT_TRUE(data.IsDataAvailable(EmbedSourceClipboardFormat()));
  STGMEDIUM medium;
  FORMATETC picture;
  picture.tymed = TYMED_MFPICT;
  // The picture was only promised, and the item that would have drawn it is gone, so the request
  // fails.
  EXPECT_FALSE(data.GetData(CF_METAFILEPICT, &medium, &picture));
}

TEST(OleServerItem, FlushingTheClipboardKeepsRenderedDataAfterTheItemGoes) {
  UiTestDriver driver;
  auto doc = std::make_unique<ServerDocument>();
  bool destroyed = false;
  auto* item = new SquareItem(doc.get(), &destroyed);
  COleDataSource* source = item->OnGetClipboardData(FALSE, nullptr, nullptr);
  source->SetClipboard();
  source->InternalRelease();
  // Has to come while the item is alive, because this is when the promised picture is drawn and
  // stored. After the document has gone there would be nobody to draw it, as the test above shows.
  COleDataSource::FlushClipboard();
  doc.reset();
  EXPECT_TRUE(destroyed);
  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  STGMEDIUM medium;
  FORMATETC picture;
  picture.tymed = TYMED_MFPICT;
  ASSERT_TRUE(data.GetData(CF_METAFILEPICT, &medium, &picture));
  const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(medium.hGlobal));
  EXPECT_EQ(pict->xExt, 2000);
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  data.Release();
  COleDataSource::ClearClipboard();
}

// ---- The drag loop ----

class Target : public COleDropTarget {
 public:
  // What the target replies on entering and on each move; a test sets it to DROPEFFECT_NONE to
  // refuse the drag.
  DROPEFFECT answer = DROPEFFECT_COPY;
  std::vector<std::string> log;
  DROPEFFECT dropList = 0;
  // Reads the data on entry already, so a test can tell that the source is readable before any
  // drop.
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint point) override {
    log.push_back("enter " + std::to_string(point.x) + "," + std::to_string(point.y));
    seen = OleDataTransferTakeBytes(data->GetGlobalData(Registered("Test Drawing")));
    return answer;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint point) override {
    log.push_back("over " + std::to_string(point.x) + "," + std::to_string(point.y));
    return answer;
  }
  void OnDragLeave(CWnd*) override { log.push_back("leave"); }
  // Accepts the effect it is offered, which then becomes the result of the whole drag, and notes
  // the list of effects the source allows.
  DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT dropDefault, DROPEFFECT list, CPoint) override {
    log.push_back("drop " + std::to_string(dropDefault));
    dropList = list;
    return dropDefault;
  }
  std::string seen;
};

class Feedback : public COleDropSource {
 public:
  std::vector<DROPEFFECT> effects;
  // Records each effect and leaves the answer to the base class, so that the drag runs as it would
  // without the recording.
  SCODE GiveFeedback(DROPEFFECT effect) override {
    effects.push_back(effect);
    return COleDropSource::GiveFeedback(effect);
  }
};

class OleDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    // The windows lie 100 units apart, from 0 to 100 and from 200 to 300 across, so a point in one
    // is not over the other.
    ASSERT_TRUE(from.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(to.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr));
    driver.Pump();
    ASSERT_TRUE(target.Register(&to));
    source = new COleDataSource;
    source->CacheGlobalData(Registered("Test Drawing"), OleDataTransferBlock("objects"));
    // The drag loop expects the button to be down already when it starts.
    driver.MouseDown(from, {10, 10});
  }
  void TearDown() override {
    source->InternalRelease();
    // The target is revoked while its window still exists.
    target.Revoke();
    from.DestroyWindow();
    to.DestroyWindow();
  }
  // Declared first and so destroyed last, after the windows it drives.
  UiTestDriver driver;
  CWnd from;
  CWnd to;
  Target target;
  COleDataSource* source = nullptr;
  Feedback feedback;
};

// DoDragDrop does not return until the drag is over, so the input is queued beforehand and played
// back from inside the loop.
TEST_F(OleDrag, ADropOnAnotherWindowGivesItTheDataAndAnswersItsEffect) {
  driver.DuringDrag([&] { driver.MouseMove(from, {20, 10}, MK_LBUTTON); });
  driver.DuringDrag([&] { driver.MouseMove(to, {5, 6}, MK_LBUTTON); });
  driver.DuringDrag([&] { driver.MouseMove(to, {7, 8}, MK_LBUTTON); });
  driver.DuringDrag([&] { driver.MouseUp(to, {7, 8}); });
  // No drop effect has this value, so a result that was not written would show.
  DWORD effect = 99;
  EXPECT_EQ(DoDragDrop(source, &feedback, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  // The first move to the window is an enter and only the second an over. The release goes
  // straight to the drop, where 1 is DROPEFFECT_COPY, the target's last answer.
  EXPECT_EQ(target.log, (std::vector<std::string>{"enter 5,6", "over 7,8", "drop 1"}));
  EXPECT_EQ(target.dropList, DROPEFFECT_COPY | DROPEFFECT_MOVE);
  EXPECT_EQ(target.seen, "objects");
  // One entry for each of the three moves: none over the source window, which has no target, then
  // copy twice.
  EXPECT_EQ(feedback.effects, (std::vector<DROPEFFECT>{DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_COPY}));
}

TEST_F(OleDrag, EscapeOrRunningOutOfInputCancelsWithoutADrop) {
  driver.DuringDrag([&] { driver.MouseMove(to, {5, 6}, MK_LBUTTON); });
  driver.DuringDrag([&] { driver.KeyDown(to, VK_ESCAPE); });
  DWORD effect = 99;
  EXPECT_EQ(DoDragDrop(source, &feedback, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(target.log, (std::vector<std::string>{"enter 5,6", "leave"}));
  // Lets go of the key again, so that the second drag does not start with Escape held.
  driver.KeyUp(to, VK_ESCAPE);

  target.log.clear();
  driver.DuringDrag([&] { driver.MouseMove(to, {5, 6}, MK_LBUTTON); });
  // Here the queue holds a single move and no release. When the input runs out the loop cancels
  // and tells the target that the drag has left.
  EXPECT_EQ(DoDragDrop(source, &feedback, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(target.log, (std::vector<std::string>{"enter 5,6", "leave"}));
}

TEST_F(OleDrag, ReleasingOverNoTargetOrARefusingOneDropsNothing) {
  target.answer = DROPEFFECT_NONE;
  driver.DuringDrag([&] { driver.MouseMove(to, {5, 6}, MK_LBUTTON); });
  driver.DuringDrag([&] { driver.MouseUp(to, {5, 6}); });
  DWORD effect = 99;
  // Releasing the button over a target that answered none counts as a cancel, and the target sees
  // a leave instead of a drop.
  EXPECT_EQ(DoDragDrop(source, &feedback, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(target.log, (std::vector<std::string>{"enter 5,6", "leave"}));
}

// With a start rectangle the drag begins only once the pointer leaves it while the button is held.
TEST_F(OleDrag, AStartRectangleLeftWithTheButtonDownStartsTheDrag) {
  const RECT start{0, 0, 30, 30};
  // Released inside: no drag at all.
  driver.DuringDrag([&] { driver.MouseMove(from, {12, 12}, MK_LBUTTON); });
  driver.DuringDrag([&] { driver.MouseUp(from, {12, 12}); });
  EXPECT_EQ(source->DoDragDrop(DROPEFFECT_COPY, &start, &feedback), DROPEFFECT_NONE);
  // The drag loop was never entered, so no feedback was asked for.
  EXPECT_TRUE(feedback.effects.empty());

  // The first half ended with a release, so the button has to go down again.
  driver.MouseDown(from, {10, 10});
  // 40 lies beyond the right edge at 30, and this move starts the drag.
  driver.DuringDrag([&] { driver.MouseMove(from, {40, 12}, MK_LBUTTON); });
  driver.DuringDrag([&] { driver.MouseMove(to, {5, 6}, MK_LBUTTON); });
  driver.DuringDrag([&] { driver.MouseUp(to, {5, 6}); });
  EXPECT_EQ(source->DoDragDrop(DROPEFFECT_COPY, &start, &feedback), DROPEFFECT_COPY);
}

// The drop source decides from the Escape flag and the button state alone, so it can be asked
// directly, without windows or input.
TEST(OleDropSource, TheDraggingButtonDropsAndEscapeOrTheOtherButtonCancels) {
  COleDropSource source;
  source.m_dwButtonDrop = MK_LBUTTON;
  source.m_dwButtonCancel = MK_RBUTTON;
  EXPECT_EQ(source.QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
  EXPECT_EQ(source.QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
  EXPECT_EQ(source.QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
  // The dragging button is still down here, so it is the second button that cancels.
  EXPECT_EQ(source.QueryContinueDrag(FALSE, MK_LBUTTON | MK_RBUTTON), DRAGDROP_S_CANCEL);
  EXPECT_EQ(source.GiveFeedback(DROPEFFECT_MOVE), DRAGDROP_S_USEDEFAULTCURSORS);
}

}  // namespace
