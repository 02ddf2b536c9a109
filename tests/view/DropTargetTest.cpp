// Data dragged onto a map view from another view or another program: the
// effect a drop would have, what follows the pointer, the resting picture,
// scrolling at the edges, leaving, the drop and its undo step, library
// items and the descriptor of dragged objects, on real map windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CUndoStep.h"
#include "document/DocumentServices.h"
#include "document/DragScrollTarget.h"
#include "mapstructure/CMapOperations.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/framework/ole/COleDropSource.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/view/ClipboardBlocks.h"
#include "tests/view/DrawingDragSupport.h"
#include "view/interaction/MapViewDragScroll.h"

namespace {

// These effects lie outside OLE's copy 1, move 2 and link 4, so an answer for the program's own
// formats cannot be mistaken for one given to foreign data.
constexpr DROPEFFECT kCopyObjects = 16;
constexpr DROPEFFECT kMoveObjects = 32;
constexpr DROPEFFECT kLibraryItem = 64;

using clipboard_blocks::Block;
using clipboard_blocks::DrawingFormat;
using clipboard_blocks::LibraryFormat;

// Offers a 30 by 20 bitmap as a GDI handle. The handle goes to the source with the medium, so it
// is not deleted here.
void AddBitmap(COleDataSource& source) {
  std::vector<std::uint32_t> pixels(30 * 20, 0x336699);
  STGMEDIUM medium;
  medium.tymed = TYMED_GDI;
  medium.hBitmap = CreateBitmap(30, 20, 1, 32, pixels.data());
  source.CacheData(CF_BITMAP, &medium);
}

// The frame is in hundredths of a millimetre, so the picture measures 40 by 20 mm whatever the
// size of the rectangle recorded in it. Closing the recorder yields the handle, which then goes to
// the source.
void AddEnhMetafile(COleDataSource& source) {
  CMetaFileDC recorder;
  const RECT frame{0, 0, 4000, 2000};
  recorder.CreateEnhanced(nullptr, nullptr, &frame, nullptr);
  recorder.Rectangle(0, 0, 100, 50);
  STGMEDIUM medium;
  medium.tymed = TYMED_ENHMF;
  medium.hEnhMetaFile = recorder.CloseEnhanced();
  source.CacheData(CF_ENHMETAFILE, &medium);
}

// The length of 8 is given explicitly to keep the terminating zero that CF_TEXT calls for; built
// from the literal alone, the string would stop after seven bytes.
void AddText(COleDataSource& source) { source.CacheGlobalData(CF_TEXT, Block(std::string("dropped\0", 8))); }

// "Object Descriptor": size, class, aspect, sizel, pointl, status and the
// two name offsets, then nothing.
std::string Descriptor(DWORD declared, LONG cx, LONG cy, LONG x, LONG y) {
  // 52 bytes is the whole fixed part: 4 for the size, 16 for the class, 4 for the aspect, 8 each
  // for sizel and pointl, and 4 each for the status and the two offsets. The fields not written
  // stay zero.
  std::string bytes(52, '\0');
  auto put = [&bytes](size_t at, DWORD value) { std::memcpy(&bytes[at], &value, sizeof value); };
  // The declared size is a parameter of its own, so that a test can make it disagree with the real
  // length of the block.
  put(0, declared);
  // The cast keeps the bits of a negative LONG, so a reader that takes the field as signed gets
  // the same number back.
  put(24, static_cast<DWORD>(cx));
  put(28, static_cast<DWORD>(cy));
  put(32, static_cast<DWORD>(x));
  put(36, static_cast<DWORD>(y));
  return bytes;
}

// The main window's drag record, as the drag source and the drop target
// keep it.
class DragRecordApplication : public IDocumentApplication {
 public:
  // Apart from the printer metrics and the drag record, the members answer as an application
  // without documents would, which is enough for a view under a drag.
  int GetOpeningState() override { return 0; }
  void RegisterOpenDocument(CPlexarDoc*) override {}
  void UnregisterDocument(CPlexarDoc*) override {}
  int GetDocumentCount() override { return 0; }
  CDocument* GetDocument(int) override { return nullptr; }
  IFontNameBox* GetFontNameCombo() override { return nullptr; }
  const CPrinterMetrics& GetPrinterMetrics() override { return metrics; }
  void SerializeFileList(CArchive&) override {}
  // Hands out the same record each time: what a test writes as the start of the drag is what the
  // view reads, and the hover view it notes can be read back.
  CMapDragState* GetMapDragState() override { return &drag; }
  CPrinterMetrics metrics;
  CMapDragState drag;
};

// Dragged data: the forms added to a source that a data object reads, as
// the drag loop hands them to a target.
class DragData {
 public:
  // The source is reference counted, so it is made with new and given up through InternalRelease
  // instead of being a plain member.
  DragData() : m_source(new COleDataSource) {}
  ~DragData() {
    m_data.Release();
    m_source->InternalRelease();
  }
  // A copy would release the same source a second time.
  DragData(const DragData&) = delete;
  DragData& operator=(const DragData&) = delete;
  COleDataSource& Source() { return *m_source; }
  // Attaches on the first call and returns the same object afterwards, so entering, moving and
  // dropping in one test read one and the same source.
  COleDataObject* Object() {
    if (!m_attached) m_data.Attach(m_source, TRUE);
    m_attached = true;
    return &m_data;
  }

 private:
  COleDataSource* m_source;
  COleDataObject m_data;
  bool m_attached = false;
};

// Calls the view's drop handlers directly or through the drag loop. To the recording DCs of its
// base it adds an application that owns the drag record, and map operations shared by document and
// view.
class DropTarget : public drawing_drag::DrawingDragFixture {
 protected:
  void SetUp() override {
    DrawingDragFixture::SetUp();
    // After a failed base setup there may be no view or document to work on.
    if (HasFatalFailure()) return;
    m_previousApplication = SetDocumentApplication(&m_application);
    // The document and the view each hold a pointer to these operations but the fixture owns them,
    // which is why TearDown clears both pointers before the delete.
    m_ops = new CMapOperations(m_document);
    m_document->SetMapOperations(m_ops);
    m_view->m_pMapOperations = m_ops;
  }
  void TearDown() override {
    // A test that stopped at a failed assertion can leave its drag open; leaving frees the drop
    // objects while the page and the view still exist.
    if (m_view->m_dropObjects.GetSize() > 0) m_view->OnDragLeave();
    m_view->ClearSelection(-1);
    m_view->m_DropTarget = nullptr;
    m_view->m_pMapOperations = nullptr;
    m_document->SetMapOperations(nullptr);
    delete m_ops;
    COleDataSource::ClearClipboard();
    // The application is a member of the fixture, so the previous one is put back before this
    // object goes away.
    SetDocumentApplication(m_previousApplication);
    DrawingDragFixture::TearDown();
  }

  // The "Plexar Drawing" bytes of a copy of count boxes placed on the page.
  std::string NativeBytes(int count, double w = 40, double h = 20) {
    // Five boxes to a row, 60 apart across and 40 apart down: box 7 lands at x 100 + 60 * 2 = 220
    // and y 100 + 40 * 1 = 140. The boxes are added to the page under test, so a test that
    // compares the page takes its dump or member count after this call.
    m_view->ClearSelection(-1);
    for (int i = 0; i < count; ++i) m_view->AddToSelection(Box(100 + 60 * (i % 5), 100 + 40 * (i / 5), w, h), 1, 1);
    return clipboard_blocks::CopiedDrawingBytes(m_view);
  }
  CPoint Centre() {
    CRect client;
    m_view->GetClientRect(&client);
    return client.CenterPoint();
  }
  // Counts over the DCs recorded since the last ForgetRecordedCalls, so a test forgets first and
  // then reads a plain number.
  int CountRecorded(const char* prefix) {
    int count = 0;
    for (const auto& dc : drawing_drag::g_recordedDcs) {
      const std::vector<std::string>* log = dc->Backend().RecordedLog();
      if (log == nullptr) continue;
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // test for the prefix.
      for (const std::string& call : *log) count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
  }
  // Sums the repeats as well: a figure drawn once and taken off once counts as two calls.
  int XorCallCount() {
    int count = 0;
    for (const auto& [call, times] : XorCalls()) count += times;
    return count;
  }
  CMapDragState& DragRecord() { return m_application.drag; }
  static CString TextOf(CMapObject* shape) {
    auto* block = dynamic_cast<CTextBlock*>(shape->GetTextBlock(0));
    return block != nullptr ? block->GetText() : CString("<no text>");
  }

  DragRecordApplication m_application;
  IDocumentApplication* m_previousApplication = nullptr;
  CMapOperations* m_ops = nullptr;
};

TEST_F(DropTarget, EachKindOfDataUnderEachKeysAnswersItsEffectAndHoveringChangesNothing) {
  // Copied before the dump and the step count are taken, since making the bytes adds boxes to the
  // page.
  const std::string native = NativeBytes(2);
  auto drawing = [&](COleDataSource& s) { s.CacheGlobalData(DrawingFormat(), Block(native)); };
  auto library = [&](COleDataSource& s) { s.CacheGlobalData(LibraryFormat(), Block(native)); };
  // The format is on offer but its block ends after 40 bytes, so it must be refused when read, not
  // when its name is looked up.
  auto cutShort = [&](COleDataSource& s) { s.CacheGlobalData(DrawingFormat(), Block(native.substr(0, 40))); };
  // A bitmap offered as a memory block instead of a GDI handle: the format is known, the medium is
  // not usable.
  auto bitmapBlock = [](COleDataSource& s) { s.CacheGlobalData(CF_BITMAP, Block("pixels")); };
  // Entering and moving have an expectation each, because foreign data is refused on entry and
  // answered only from the first move on.
  struct Case {
    const char* name;
    std::function<void(COleDataSource&)> add;
    DWORD keys;
    DROPEFFECT enter;
    DROPEFFECT over;
  };
  const Case cases[] = {
      {"drawing", drawing, 0, kMoveObjects, kMoveObjects},
      {"drawing with Ctrl", drawing, MK_CONTROL, kCopyObjects, kCopyObjects},
      {"drawing with Shift", drawing, MK_SHIFT, kMoveObjects, kMoveObjects},
      {"library item", library, 0, kLibraryItem, kLibraryItem},
      {"library item with Ctrl", library, MK_CONTROL, kLibraryItem, kLibraryItem},
      // Foreign data: no object server could take it, so only the moves
      // after entering answer.
      {"text", AddText, 0, DROPEFFECT_NONE, DROPEFFECT_COPY},
      {"text with Shift", AddText, MK_SHIFT, DROPEFFECT_NONE, DROPEFFECT_MOVE},
      {"text with Ctrl and Shift", AddText, MK_CONTROL | MK_SHIFT, DROPEFFECT_NONE, DROPEFFECT_LINK},
      {"text with Ctrl", AddText, MK_CONTROL, DROPEFFECT_NONE, DROPEFFECT_COPY},
      {"bitmap with Shift", AddBitmap, MK_SHIFT, DROPEFFECT_NONE, DROPEFFECT_MOVE},
      {"metafile", AddEnhMetafile, 0, DROPEFFECT_NONE, DROPEFFECT_COPY},
      // Unusable data is no drop for the whole drag.
      {"drawing cut short", cutShort, 0, DROPEFFECT_NONE, DROPEFFECT_NONE},
      {"bitmap no worker reads", bitmapBlock, 0, DROPEFFECT_NONE, DROPEFFECT_NONE},
      {"nothing known", [](COleDataSource& s) { s.CacheGlobalData(CF_LOCALE, Block("ab")); }, 0,
       DROPEFFECT_NONE, DROPEFFECT_NONE},
  };
  const std::string before = Dump();
  const INT_PTR steps = Undo()->GetSize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragData data;
    c.add(data.Source());
    EXPECT_EQ(m_view->OnDragEnter(data.Object(), c.keys, Centre()), c.enter);
    // The point differs from the one entered at, so this is a real move and not a repeated
    // position.
    EXPECT_EQ(m_view->OnDragOver(data.Object(), c.keys, Centre() + CPoint(30, 20)), c.over);
    EXPECT_EQ(m_view->GetSelectionCount(), 0) << "hovering selects nothing";
    m_view->OnDragLeave();
    EXPECT_EQ(m_view->m_dropObjects.GetSize(), 0);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Undo()->GetSize(), steps);
  }
}

TEST_F(DropTarget, TextDraggedThroughTheDragLoopBecomesATextShapeAtTheDropPoint) {
  // Made without DragData, because the loop is handed the source itself; the test releases its own
  // reference after the loop.
  auto* source = new COleDataSource;
  AddText(*source);
  COleDropSource dropSource;
  const int members = m_root->GetMemberCount();
  const CPoint drop = Centre() + CPoint(20, 10);
  // The button goes down inside the loop, where input reaches no window.
  m_driver.DuringDrag([&] {
    m_driver.MouseDown(Window(), Centre());
    m_driver.MouseMove(Window(), Centre(), MK_LBUTTON);
  });
  // The steps are queued before DoDragDrop is called and run inside its loop in the order given,
  // so the move comes before the release that ends the drag.
  m_driver.DuringDrag([&] { m_driver.MouseMove(Window(), drop, MK_LBUTTON); });
  m_driver.DuringDrag([&] { m_driver.MouseUp(Window(), drop); });
  // No effect has this value, so a loop that failed to write its result would show.
  DWORD effect = 99;
  EXPECT_EQ(DoDragDrop(source, &dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  source->InternalRelease();
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  // The dropped shape is appended to the page, so its index is the count from before the drop.
  CMapObject* shape = m_root->GetMember(members);
  EXPECT_EQ(TextOf(shape), CString("dropped"));
  CDoublePoint low;
  CDoublePoint high;
  shape->GetBounds(low, high);
  const CDoublePoint at = Page(drop);
  // The text shape is centred on the drop point; one page unit of slack covers the rounding
  // between pixels and the page.
  EXPECT_NEAR((low.x + high.x) / 2, at.x, 1.0);
  EXPECT_NEAR((low.y + high.y) / 2, at.y, 1.0);
  EXPECT_NE(shape->GetObjectId(), 0);
  for (const auto& [call, times] : XorCalls()) EXPECT_EQ(times % 2, 0) << call;
}

TEST_F(DropTarget, ForeignDataLandsAsItsKindOfObjectWithANewIdInAStepOfItsOwn) {
  struct Case {
    const char* name;
    void (*add)(COleDataSource&);
    std::function<bool(CMapObject*)> isKind;
  };
  const Case cases[] = {
      {"text", AddText, [](CMapObject* o) { return dynamic_cast<CShapeObject*>(o) != nullptr; }},
      {"bitmap", AddBitmap, [](CMapObject* o) { return dynamic_cast<CRasterPictureObject*>(o) != nullptr; }},
      {"metafile", AddEnhMetafile, [](CMapObject* o) { return dynamic_cast<CVectorPictureObject*>(o) != nullptr; }},
  };
  const std::string before = Dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragData data;
    c.add(data.Source());
    // The answer on entering is no drop for this data, as the table test shows, and yet the move
    // and the drop that follow must work.
    m_view->OnDragEnter(data.Object(), 0, Centre());
    m_view->OnDragOver(data.Object(), 0, Centre() + CPoint(10, 10));
    EXPECT_TRUE(m_view->OnDrop(data.Object(), DROPEFFECT_COPY, Centre() + CPoint(10, 10)));
    // The page starts empty and each pass undoes its drop, so the count is one in each of the
    // three passes.
    ASSERT_EQ(m_root->GetMemberCount(), 1);
    CMapObject* object = m_root->GetMember(0);
    EXPECT_TRUE(c.isKind(object));
    EXPECT_NE(object->GetObjectId(), 0);
    EXPECT_EQ(m_view->GetPrimarySelection(), object);
    EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
    // Not filtered by code: the step must hold this one record and nothing else.
    EXPECT_EQ(LastStepCodes(), std::vector<int>{50});
    // Besides checking the undo, this clears the page for the next kind of data.
    m_document->Undo();
    EXPECT_EQ(Dump(), before);
  }
}

TEST_F(DropTarget, TheSelectionDraggedOverTheViewItCameFromIsLeftToTheMouseDrag) {
  DragData data;
  data.Source().CacheGlobalData(DrawingFormat(), Block(NativeBytes(1)));
  // Start view and start page both match the view under the pointer, which marks the data as the
  // view's own selection. It then answers no effect and builds no drop objects.
  DragRecord().startView = m_view;
  DragRecord().startPage = m_context->GetCurrentPage();
  EXPECT_EQ(m_view->OnDragEnter(data.Object(), 0, Centre()), DROPEFFECT_NONE);
  EXPECT_EQ(m_view->OnDragOver(data.Object(), 0, Centre() + CPoint(20, 0)), DROPEFFECT_NONE);
  EXPECT_EQ(m_view->m_dropObjects.GetSize(), 0);
  EXPECT_EQ(DragRecord().hoverView, m_view) << "the view records itself as the drop target";

  // The same data over the view of another document is a move.
  CPlexarDoc* other = OpenMap();
  ASSERT_NE(other, nullptr);
  // Only the start view changes; the bytes are the same, so the different answer comes from where
  // the drag began.
  DragRecord().startView = ViewOf(other);
  EXPECT_EQ(m_view->OnDragEnter(data.Object(), 0, Centre()), kMoveObjects);
  m_view->OnDragLeave();
}

TEST_F(DropTarget, ThirteenObjectsFollowThePointerAsOneBandTwelveAsOutlines) {
  // Slot 0 is for twelve objects and slot 1 for thirteen, found as count - 12.
  int xorCalls[2] = {0, 0};
  for (int count : {12, 13}) {
    SCOPED_TRACE(count);
    DragData data;
    data.Source().CacheGlobalData(DrawingFormat(), Block(NativeBytes(count)));
    const CPoint start = Centre();
    // Drops what was recorded while the boxes were made and copied, so that only the drag is
    // counted.
    ForgetRecordedCalls();
    m_view->OnDragEnter(data.Object(), 0, start);
    ASSERT_EQ(m_view->m_nDragCount, count);
    m_view->OnDragOver(data.Object(), 0, start + CPoint(10, 0));
    const CDoubleRect band = m_view->m_rcDragBounds;
    const CDoublePoint pin(m_view->m_dropObjects[0]->m_Cells.OriginX.GetValue(),
                           m_view->m_dropObjects[0]->m_Cells.OriginY.GetValue());
    // The first move sets the baseline; the difference after the second is the cost of one step,
    // taking the old figures off and drawing the new ones.
    const int firstStep = XorCallCount();
    m_view->OnDragOver(data.Object(), 0, start + CPoint(30, 10));
    xorCalls[count - 12] = XorCallCount() - firstStep;
    // The objects and the band move by the pointer's step together.
    const CDoublePoint step = Page(start + CPoint(30, 10)) - Page(start + CPoint(10, 0));
    EXPECT_NEAR(m_view->m_dropObjects[0]->m_Cells.OriginX.GetValue() - pin.x, step.x, 1e-6);
    EXPECT_NEAR(m_view->m_dropObjects[0]->m_Cells.OriginY.GetValue() - pin.y, step.y, 1e-6);
    // The band stands for the objects only beyond twelve, so its travel is checked for thirteen
    // alone.
    if (count == 13) {
      EXPECT_NEAR(m_view->m_rcDragBounds.left - band.left, step.x, 1e-6);
      EXPECT_NEAR(m_view->m_rcDragBounds.bottom - band.bottom, step.y, 1e-6);
    }
    // Leaving takes every figure off the window again.
    m_view->OnDragLeave();
    for (const auto& [call, times] : XorCalls()) EXPECT_EQ(times % 2, 0) << call;
  }
  // Guards the comparison below, which would say little if the twelve outlines had not been drawn
  // at all.
  EXPECT_GT(xorCalls[0], 0);
  EXPECT_LT(xorCalls[1], xorCalls[0]) << "one band rather than thirteen outlines";
}

TEST_F(DropTarget, RestingShowsThePictureAfter250MsAndMovingOnTakesItAway) {
  DragData data;
  AddText(data.Source());
  m_view->OnDragEnter(data.Object(), 0, Centre());
  m_view->OnDragOver(data.Object(), 0, Centre() + CPoint(5, 5));
  ForgetRecordedCalls();
  // 249 ms and then one more pin the delay from both sides: nothing yet at 249, the picture at
  // 250.
  m_driver.Advance(249);
  EXPECT_EQ(m_view->m_bHoverFlag1, 0);
  EXPECT_EQ(CountRecorded("BitBlt("), 0);
  m_driver.Advance(1);
  EXPECT_EQ(m_view->m_bHoverFlag1, 1);
  ASSERT_NE(m_view->m_pDragPicture, nullptr);
  // One blit puts the picture on the window; the count of two further down is this one plus the
  // one that removes it.
  EXPECT_EQ(CountRecorded("BitBlt("), 1);

  // Moving on blits the same picture off before the outlines move.
  m_view->OnDragOver(data.Object(), 0, Centre() + CPoint(40, 5));
  EXPECT_EQ(m_view->m_bHoverFlag1, 0);
  EXPECT_EQ(CountRecorded("BitBlt("), 2);

  // A picture falling due while a step of the view is under way is skipped.
  m_view->m_bInDragOver = 1;
  m_driver.Advance(300);
  m_view->m_bInDragOver = 0;
  EXPECT_EQ(m_view->m_bHoverFlag1, 0);
  EXPECT_EQ(CountRecorded("BitBlt("), 2);

  m_view->OnDragLeave();
  EXPECT_EQ(m_view->m_pDragPicture, nullptr);
}

TEST_F(DropTarget, APictureOfTwoMillionPixelsOrMoreTurnsPicturesOffUntilTheDragLeaves) {
  struct Case {
    double zoom;
    int allowed;
  };
  // The same text is dragged at two zooms. At 400 its picture passes the limit, so pictures must
  // be switched off; at 1 they stay on.
  for (const Case& c : {Case{1.0, 1}, Case{400.0, 0}}) {
    SCOPED_TRACE(c.zoom);
    m_context->SetZoom(c.zoom);
    // The new scale has to be in force before the drag enters, so that the drop objects are
    // measured with it.
    m_context->UpdateScale();
    DragData data;
    AddText(data.Source());
    m_view->OnDragEnter(data.Object(), 0, Centre());
    m_view->OnDragOver(data.Object(), 0, Centre() + CPoint(5, 5));
    m_driver.Advance(250);
    EXPECT_EQ(m_view->m_bPreviewAllowed, c.allowed);
    // When the picture is refused none is kept, and the hover flag stays 0, so a later move has
    // nothing to blit off.
    EXPECT_EQ(m_view->m_pDragPicture != nullptr, c.allowed == 1);
    EXPECT_EQ(m_view->m_bHoverFlag1, c.allowed);
    m_view->OnDragLeave();
    // Leaving switches pictures on again, so one large drag does not affect the next.
    EXPECT_EQ(m_view->m_bPreviewAllowed, 1);
  }
}

TEST_F(DropTarget, NearAnEdgeTheViewScrollsOneLineEvery150MsAndNotFromTenPixelsIn) {
  CScrollBar* bar = m_view->GetFrameScrollBar(SB_HORZ);
  ASSERT_NE(bar, nullptr);
  CRect client;
  m_view->GetClientRect(&client);
  DragData data;
  AddText(data.Source());
  m_view->OnDragEnter(data.Object(), 0, Centre());

  const int start = bar->GetScrollPos();
  // The right edge lies one past the last pixel, so right - 10 is the tenth pixel from it and
  // still inside the band.
  m_view->OnDragOver(data.Object(), 0, CPoint(client.right - 10, client.Height() / 2));
  m_driver.Advance(149);
  EXPECT_EQ(bar->GetScrollPos(), start);
  m_driver.Advance(1);
  // The line is measured from the first scroll instead of assumed, and serves as the unit for the
  // later checks.
  const int line = bar->GetScrollPos() - start;
  EXPECT_GT(line, 0);
  m_driver.Advance(150);
  EXPECT_EQ(bar->GetScrollPos(), start + 2 * line);

  // Back at the left edge the view scrolls left; ten pixels in it stays.
  m_view->OnDragOver(data.Object(), 0, CPoint(9, client.Height() / 2));
  m_driver.Advance(150);
  EXPECT_EQ(bar->GetScrollPos(), start + line);
  m_view->OnDragOver(data.Object(), 0, CPoint(10, client.Height() / 2));
  // Three whole periods, long enough for a scroll that had not been stopped to show.
  m_driver.Advance(450);
  EXPECT_EQ(bar->GetScrollPos(), start + line);
  m_view->OnDragLeave();
}

// Through the drag loop, as a drag from the library bar docked at the left
// enters: crossing the edge band and resting in the view scrolls nothing;
// resting in the band scrolls a line towards that edge every 150 ms; the
// drop lands under the pointer on the page as the view then shows it.
TEST_F(DropTarget, ThroughTheDragLoopOnlyARestInTheEdgeBandScrollsAndTheDropLandsUnderThePointer) {
  CScrollBar* bar = m_view->GetFrameScrollBar(SB_HORZ);
  ASSERT_NE(bar, nullptr);
  CRect client;
  m_view->GetClientRect(&client);
  // Taken from the view because the expected positions are worked out from it; were it zero, a
  // view that never scrolled would pass as well.
  const int line = m_view->m_sizeLine.cx;
  ASSERT_GT(line, 0);
  const int middle = client.Height() / 2;
  auto* source = new COleDataSource;
  AddText(*source);
  COleDropSource dropSource;
  const int members = m_root->GetMemberCount();
  int start = 0;
  std::vector<int> positions;
  const CPoint drop = Centre() + CPoint(30, 20);

  // In at the left edge and straight on, at the pace of a moving hand.
  m_driver.DuringDrag([&] {
    // Read inside the loop, where the drag begins, to serve as the position the later ones are
    // compared with.
    start = bar->GetScrollPos();
    m_driver.MouseDown(Window(), CPoint(2, middle));
    m_driver.MouseMove(Window(), CPoint(3, middle), MK_LBUTTON);
  });
  // 13 is already out of the ten-pixel band, so the pointer is in it only at 2 and 3. The steps of
  // 40 pixels come 16 ms apart, which leaves far less than the 150 ms a scroll needs.
  for (int x = 13; x <= Centre().x; x += 40)
    m_driver.DuringDrag([&, x] {
      // The position is captured by value because this runs after the for loop has ended; the rest
      // may be captured by reference since the test is still on the stack.
      m_driver.Advance(16);
      m_driver.MouseMove(Window(), CPoint(x, middle), MK_LBUTTON);
    });
  // Resting mid-view for two seconds.
  m_driver.DuringDrag([&] { m_driver.Advance(2000); });
  // Resting in the band: two ticks.
  m_driver.DuringDrag([&] {
    // Noted before the pointer goes back to the band, so it covers both the crossing and the two
    // seconds of rest.
    positions.push_back(bar->GetScrollPos());
    m_driver.MouseMove(Window(), CPoint(client.left + 9, middle), MK_LBUTTON);
  });
  // Twice 150 ms, hence two lines to the left.
  m_driver.DuringDrag([&] { m_driver.Advance(300); });
  m_driver.DuringDrag([&] {
    positions.push_back(bar->GetScrollPos());
    // Moving out of the band must stop the scrolling; the second of rest that follows would
    // otherwise add several lines.
    m_driver.MouseMove(Window(), drop, MK_LBUTTON);
  });
  m_driver.DuringDrag([&] { m_driver.Advance(1000); });
  m_driver.DuringDrag([&] {
    positions.push_back(bar->GetScrollPos());
    m_driver.MouseUp(Window(), drop);
  });
  DWORD effect = 99;
  EXPECT_EQ(DoDragDrop(source, &dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  source->InternalRelease();

  // With a start of 500 and a line of 10 the positions would be 500, 480 and 480.
  EXPECT_EQ(positions, (std::vector<int>{start, start - 2 * line, start - 2 * line}));
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  CDoublePoint low;
  CDoublePoint high;
  m_root->GetMember(members)->GetBounds(low, high);
  // Converted after the drop, with the view already scrolled. A drop placed by the earlier scroll
  // position would be off by two lines.
  const CDoublePoint at = Page(drop);
  EXPECT_NEAR((low.x + high.x) / 2, at.x, 1.0);
  EXPECT_NEAR((low.y + high.y) / 2, at.y, 1.0);
}

// Timer callbacks as the application registers them: each steps the drop
// target view recorded in the drag state.
struct RecordedDragScroll {
  // Static because the timers call plain functions, which have no test object to reach; the test
  // therefore has to reset them itself.
  static inline std::vector<std::string> steps;
  static inline CMapDragState* drag = nullptr;
  // Looks the hover view up at each call, so the timers follow the drag to whichever view recorded
  // itself last, and do nothing while no drag record is set.
  static IDragScrollTarget* Target() { return drag != nullptr ? MapViewDragScrollTarget(drag->hoverView) : nullptr; }
  static void Tick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    // Noted before the target is looked up, so a timer that fires without a view still leaves its
    // trace.
    steps.push_back("tick");
    if (IDragScrollTarget* target = Target()) target->OnDragScrollTick();
  }
  static void Delay(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    steps.push_back("delay");
    if (IDragScrollTarget* target = Target()) target->OnDragScrollDelay(1);
  }
};

TEST_F(DropTarget, TheApplicationsTimersStepTheViewTheDragHoversOver) {
  // The list outlives the test, so entries from an earlier run are removed first.
  RecordedDragScroll::steps.clear();
  RecordedDragScroll::drag = &DragRecord();
  DragScrollCallbacks callbacks;
  callbacks.viewTick = &RecordedDragScroll::Tick;
  callbacks.viewDelay = &RecordedDragScroll::Delay;
  // The callbacks are shared by the whole program; the previous set is kept and put back at the
  // end.
  const DragScrollCallbacks previous = SetDragScrollCallbacks(callbacks);
  CScrollBar* bar = m_view->GetFrameScrollBar(SB_HORZ);
  ASSERT_NE(bar, nullptr);
  CRect client;
  m_view->GetClientRect(&client);
  DragData data;
  AddText(data.Source());
  m_view->OnDragEnter(data.Object(), 0, Centre());
  EXPECT_EQ(DragRecord().hoverView, m_view);

  m_view->OnDragOver(data.Object(), 0, Centre() + CPoint(5, 5));
  m_driver.Advance(250);
  // The pointer rests away from the edges, so only the delay falls due and no periodic step is
  // noted.
  EXPECT_EQ(RecordedDragScroll::steps, std::vector<std::string>{"delay"});
  EXPECT_EQ(m_view->m_bHoverFlag1, 1) << "the delayed step shows the picture";

  const int start = bar->GetScrollPos();
  m_view->OnDragOver(data.Object(), 0, CPoint(client.right - 10, client.Height() / 2));
  // 150 ms is enough for one periodic step but short of the 250 ms delay that the move started
  // again, so exactly one entry is added.
  m_driver.Advance(150);
  EXPECT_EQ(RecordedDragScroll::steps, (std::vector<std::string>{"delay", "tick"}));
  EXPECT_GT(bar->GetScrollPos(), start) << "the periodic step scrolls";
  m_view->OnDragLeave();
  SetDragScrollCallbacks(previous);
  // The record belongs to the fixture and goes with it, so the static pointer must not keep it.
  RecordedDragScroll::drag = nullptr;
}

TEST_F(DropTarget, ADropFromAnotherDocumentIsOneUndoStepAndLandsUnderThePointer) {
  const std::string native = NativeBytes(2);
  const std::string before = Dump();
  const int members = m_root->GetMemberCount();
  // A view of another document as the start of the drag holds no step in this one, so the drop has
  // to open and close its own.
  CPlexarDoc* other = OpenMap();
  ASSERT_NE(other, nullptr);
  DragRecord().startView = ViewOf(other);
  DragData data;
  data.Source().CacheGlobalData(DrawingFormat(), Block(native));
  const INT_PTR steps = Undo()->GetSize();
  m_view->OnDragEnter(data.Object(), 0, Centre());
  m_view->OnDragOver(data.Object(), 0, Centre() + CPoint(40, 0));
  // The drop point lies beyond the last move, so the drop itself must carry the objects the
  // remaining 20 by 30 pixels.
  EXPECT_TRUE(m_view->OnDrop(data.Object(), kMoveObjects, Centre() + CPoint(60, 30)));

  ASSERT_EQ(m_root->GetMemberCount(), members + 2);
  EXPECT_EQ(m_view->m_dropObjects.GetSize(), 0) << "the page owns the dropped objects";
  EXPECT_EQ(m_view->GetSelectionCount(), 2);
  EXPECT_EQ(Undo()->GetSize(), steps + 1);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  EXPECT_EQ(LastStepCodes({50}), std::vector<int>{50});
  // The copied pair keeps its middle under the drop point.
  CDoublePoint low;
  CDoublePoint high;
  m_root->GetMember(members)->GetBounds(low, high);
  CDoublePoint low2;
  CDoublePoint high2;
  m_root->GetMember(members + 1)->GetBounds(low2, high2);
  const CDoublePoint drop = Page(Centre() + CPoint(60, 30));
  // The two boxes are measured as one: the middle of their joint extent belongs under the pointer,
  // not the middle of either box.
  EXPECT_NEAR((std::min(low.x, low2.x) + std::max(high.x, high2.x)) / 2, drop.x, 1.0);
  EXPECT_NEAR((std::min(low.y, low2.y) + std::max(high.y, high2.y)) / 2, drop.y, 1.0);
  for (const auto& [call, times] : XorCalls()) EXPECT_EQ(times % 2, 0) << call;

  m_document->Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(DropTarget, ADropFromAViewOfTheSameDocumentJoinsTheStepTheSourceHolds) {
  const std::string native = NativeBytes(1);
  // A second frame on the same document supplies a second view, index 1, which plays the source of
  // the drag.
  CFrameWnd* frame = m_template->CreateNewFrame(m_document, nullptr);
  ASSERT_NE(frame, nullptr);
  m_template->InitialUpdateFrame(frame, m_document);
  // Binds the page's root to the context of the first view, the one that receives the drop.
  m_root->SetPageContext(m_context);
  DragRecord().startView = ViewOf(m_document, 1);
  DragData data;
  data.Source().CacheGlobalData(DrawingFormat(), Block(native));
  const INT_PTR steps = Undo()->GetSize();
  // Plays the part of the source, which keeps a step open for the whole drag so that both ends of
  // it are undone together.
  m_document->BeginUndoStep();
  CUndoStep* held = Undo()->GetOpenStep();
  m_view->OnDragEnter(data.Object(), 0, Centre());
  m_view->OnDragOver(data.Object(), 0, Centre() + CPoint(40, 0));
  EXPECT_TRUE(m_view->OnDrop(data.Object(), kMoveObjects, Centre() + CPoint(40, 0)));
  // The same step must still be open. Had the drop closed it, the source's later changes would
  // fall into another step.
  EXPECT_EQ(Undo()->GetOpenStep(), held) << "the drop opened and closed no step of its own";
  m_document->EndUndoStep();
  EXPECT_EQ(Undo()->GetSize(), steps + 1);
  EXPECT_EQ(LastStepCodes({50}), std::vector<int>{50});
}

TEST_F(DropTarget, LeavingFreesTheDropObjectsAndGivesTheirIdsBack) {
  DragData data;
  data.Source().CacheGlobalData(DrawingFormat(), Block(NativeBytes(2)));
  const std::string before = Dump();
  m_view->OnDragEnter(data.Object(), 0, Centre());
  m_view->OnDragOver(data.Object(), 0, Centre() + CPoint(20, 20));
  ASSERT_EQ(m_view->m_dropObjects.GetSize(), 2);
  // A set, because the ids may come back in a different order from the one they were taken in.
  std::set<int> ids;
  for (int i = 0; i < 2; ++i) ids.insert(m_view->m_dropObjects[i]->GetObjectId());
  m_view->OnDragLeave();

  EXPECT_EQ(m_view->m_dropObjects.GetSize(), 0);
  // The context lists the dragged objects for drawing; an entry left behind would point to a freed
  // object.
  EXPECT_EQ(m_context->m_DragList.GetSize(), 0);
  EXPECT_EQ(m_view->m_nDropFlags, 0);
  EXPECT_EQ(Dump(), before);
  for (int i = 0; i < 2; ++i) {
    // Asks for as many ids as were freed: each must be one of the old ones, which shows that
    // hovering uses up no ids for good.
    const int id = m_document->m_Drawing.GetPage(0)->NewObjectId();
    EXPECT_EQ(ids.count(id), 1u) << "id " << id << " was handed out again";
  }
}

TEST_F(DropTarget, ADropOnATopicAttachesAndTheConnectorToolAlsoConnects) {
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  CShapeObject* theme = Box(700, 500, 80, 40);
  CMapObject* topic = m_ops->AddTopic(theme, 1);
  ASSERT_NE(topic, nullptr);
  // This box lies away from the topic and will be the selected object that the connector starts
  // from.
  CShapeObject* plain = Box(150, 600, 40, 20);
  const std::string native = NativeBytes(1, 20, 10);
  CPlexarDoc* other = OpenMap();
  ASSERT_NE(other, nullptr);
  DragRecord().startView = ViewOf(other);
  // Has to come after NativeBytes, which clears the selection and selects the box it copies.
  m_view->ClearSelection(-1);
  m_view->AddToSelection(plain, 1, 1);
  m_context->m_Tool = ToolConnector;
  // Remembers the members by pointer, so that the two new ones can be found whatever their place
  // in the page.
  std::set<CMapObject*> before;
  for (int i = 0; i < m_root->GetMemberCount(); ++i) before.insert(m_root->GetMember(i));

  DragData data;
  data.Source().CacheGlobalData(DrawingFormat(), Block(native));
  // Brings the geometry up to date before the bounds are read, since the drop point is worked out
  // from them.
  topic->UpdateGeometry();
  CDoublePoint low;
  CDoublePoint high;
  topic->GetBounds(low, high);
  const CPoint onTopic = Device((low.x + high.x) / 2, (low.y + high.y) / 2);
  m_view->OnDragEnter(data.Object(), 0, onTopic + CPoint(30, 30));
  // The move, not the drop, picks the target and its frame, so both are checked before the button
  // is let go.
  m_view->OnDragOver(data.Object(), 0, onTopic);
  EXPECT_EQ(m_view->m_DropTarget, topic);
  EXPECT_FALSE(m_view->m_rcTargetFrame.IsRectEmpty());
  ASSERT_TRUE(m_view->OnDrop(data.Object(), kCopyObjects, onTopic));

  ASSERT_EQ(m_root->GetMemberCount(), static_cast<int>(before.size()) + 2) << "the dropped box and its connector";
  CMapObject* dropped = nullptr;
  CMapObject* connector = nullptr;
  for (int i = 0; i < m_root->GetMemberCount(); ++i) {
    CMapObject* object = m_root->GetMember(i);
    // Of the two new objects the box is two-dimensional and the connector is not, so Is2D chooses
    // which pointer receives the object.
    if (before.count(object) == 0) (object->Is2D() != 0 ? dropped : connector) = object;
  }
  ASSERT_NE(dropped, nullptr);
  ASSERT_NE(connector, nullptr);
  // The drop makes two separate links: the box is attached to the topic it fell on, while the
  // connector runs from the selected box to the dropped one and leaves the topic out.
  EXPECT_EQ(dropped->m_pAttachedTo, topic);
  EXPECT_EQ(connector->m_pGluedBegin, plain);
  EXPECT_EQ(connector->m_pGluedEnd, dropped);
  EXPECT_EQ(m_view->m_DropTarget, nullptr);
  m_context->m_Tool = ToolSelect;
}

TEST_F(DropTarget, ALibraryItemIsBuiltAtScaleOneAboutItsCentreAndBoundToNoPage) {
  CDoubleCell* scale = m_document->GetDrawing()->GetScaleCell();
  // A scale other than 1 shows both halves of the rule: the item is not enlarged by it, and the
  // drawing has it back afterwards.
  scale->SetDouble(2.0);
  struct Case {
    double w, h;
    double groupW, groupH;
  };
  // The second item is smaller than one unit each way, and its group is brought up to 1 by 1, with
  // the pin at 0.5, 0.5 instead of at the item's own centre.
  for (const Case& c : {Case{30, 20, 30, 20}, Case{0.5, 0.25, 1, 1}}) {
    SCOPED_TRACE(c.w);
    auto* templateShape = new CShapeObject;
    shape_scene::SetPlain(templateShape->m_Cells.Width, c.w);
    shape_scene::SetPlain(templateShape->m_Cells.Height, c.h);
    shape_scene::SetPlain(templateShape->m_Cells.LocPinX, c.w / 2);
    shape_scene::SetPlain(templateShape->m_Cells.LocPinY, c.h / 2);
    shape_scene::AddSection(templateShape, shape_scene::Rectangle(0, 0, c.w, c.h), true);
    CGroupObject* group = m_view->InstantiateLibraryItem(templateShape);
    // Deleted before the group is examined, so the group must hold a copy and not the template
    // itself.
    delete templateShape;
    ASSERT_NE(group, nullptr);
    EXPECT_DOUBLE_EQ(group->m_Cells.Width.GetValue(), c.groupW);
    EXPECT_DOUBLE_EQ(group->m_Cells.Height.GetValue(), c.groupH);
    EXPECT_DOUBLE_EQ(group->m_Cells.LocPinX.GetValue(), c.groupW / 2);
    EXPECT_DOUBLE_EQ(group->m_Cells.LocPinY.GetValue(), c.groupH / 2);
    EXPECT_DOUBLE_EQ(group->m_Cells.OriginX.GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(group->m_Cells.OriginY.GetValue(), 0.0);
    EXPECT_EQ(group->GetMemberCount(), 1);
    // Neither the group nor its member may refer to a page yet, since the item has not been
    // dropped on one.
    EXPECT_EQ(group->GetPageContext(), nullptr);
    EXPECT_EQ(group->GetMember(0)->GetPageContext(), nullptr);
    EXPECT_DOUBLE_EQ(scale->GetValue(), 2.0) << "the drawing's scale comes back";
    delete group;
  }
  scale->SetDouble(1.0);
}

TEST_F(DropTarget, TheObjectDescriptorIsTakenInPixelsOnlyWhenItsSizesAreUsable) {
  struct Case {
    const char* name;
    std::string bytes;
    CSize size;
    CSize offset;
  };
  // The sizes are in hundredths of a millimetre and an inch has 2540, so at 96 pixels to the inch
  // 2540 gives 96 and 1270 gives 48. The offset of 254 gives 9.6, rounded to 10, and its sign is
  // kept. A declared 20 ends before the size at byte 24, and a block of 36 bytes ends inside the
  // offset.
  const Case cases[] = {
      {"one inch by half an inch", Descriptor(52, 2540, 1270, 254, -254), CSize(96, 48), CSize(10, -10)},
      {"declared longer than the block", Descriptor(80, 2540, 1270, 0, 0), CSize(0, 0), CSize(0, 0)},
      {"declared shorter than its fields", Descriptor(20, 2540, 1270, 0, 0), CSize(0, 0), CSize(0, 0)},
      {"a block cut short", Descriptor(52, 2540, 1270, 0, 0).substr(0, 36), CSize(0, 0), CSize(0, 0)},
      {"a negative size", Descriptor(52, -2540, 1270, 0, 0), CSize(0, 0), CSize(0, 0)},
      {"beyond any window", Descriptor(52, 0x7FFFFFFF, 1270, 0, 0), CSize(0, 0), CSize(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragData data;
    // The text gives the drag something to drop; the descriptor only describes the data it comes
    // with.
    AddText(data.Source());
    data.Source().CacheGlobalData(ObjectDescriptorClipboardFormat(), Block(c.bytes));
    m_view->OnDragEnter(data.Object(), 0, Centre());
    // An unusable descriptor is dropped as a whole: one bad field leaves both the size and the
    // offset at zero.
    EXPECT_EQ(m_view->m_sizeDropObject, c.size);
    EXPECT_EQ(m_view->m_sizeDropOffset, c.offset);
    m_view->OnDragLeave();
  }
}

}  // namespace
