// The workspace file: written from documents, views, frames and the library
// bar, read into the application's workspace members, old placements and
// damaged files.
#include <gtest/gtest.h>

#include <vector>

#include "core/CArchiveStream.h"
#include "core/CPageContext.h"
#include "document/Workspace.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/ByteBuilder.h"

namespace {

using bytes::ByteBuilder;
using Bytes = std::vector<BYTE>;

// SerializeWorkspace asks the application for its state, main window and library bar. Window and
// bar are null until a test sets them, so a WorkspaceApplication made just for reading loads a
// file with neither. The pointers are borrowed, and the test keeps their targets alive while it
// writes.
struct WorkspaceApplication : docfakes::FakeApplication {
  CWorkspaceState* GetWorkspaceState() override { return &state; }
  CWnd* GetMainWindow() override { return main; }
  IWorkspaceLibraryBar* GetLibraryBar() override { return bar; }
  CWorkspaceState state;
  CWnd* main = nullptr;
  IWorkspaceLibraryBar* bar = nullptr;
};

// Frames and views that the test owns.
struct TestFrame : CFrameWnd {
  // The framework's own version deletes the object once its window is gone. These frames are
  // locals of a test, so that delete would hit stack memory; the empty body leaves their lifetime
  // to the scope.
  void PostNcDestroy() override {}
};
struct OtherView : CView {
  void OnDraw(CDC*) override {}
  // Empty for the same reason as in TestFrame: the view is a local and must not delete itself.
  void PostNcDestroy() override {}
};

struct TestBar : CControlBar {
  // The bar is created visible and top-aligned under the given parent. It has no dock context yet;
  // the test adds one with EnableDocking when it wants the full bar state written.
  BOOL Make(CWnd* parent) { return CreateBar(nullptr, WS_VISIBLE, CBRS_TOP, parent, 0xE805); }
};

// The six size numbers are mostly distinct and width differs from height in two of the three, so a
// swapped order shows up in the written bytes. The index is not checked: 0 to 2 are valid.
struct FakeLibraryBar : IWorkspaceLibraryBar {
  CControlBar* GetControlBar() override { return window; }
  SIZE GetBarSize(int index) override { return sizes[index]; }
  // This value ends the bar state in the file, as the closing Int8(1) of the expected bytes.
  BYTE GetBarFlag() override { return 1; }
  CControlBar* window = nullptr;
  SIZE sizes[3] = {{150, 150}, {200, 90}, {60, 300}};
};

Bytes Write(IDocumentApplication& application) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  SerializeWorkspace(application, ar);
  // The archive buffers what it stores, so without the flush the memory file could still lack the
  // last bytes when they are compared.
  ar.Flush();
  return bytes::FileBytes(file);
}

struct ReadResult {
  int cause = 0;  // the archive exception's, 0 when the file reads
  // Independent of the cause: a file can load to its end with cause 0 and still be marked damaged,
  // because a bad part was left out.
  bool damaged = false;
};
// The data comes by value because the memory file wants a writable buffer and works on it
// directly; the copy lives until the function returns, longer than the file and the archive.
ReadResult Read(WorkspaceApplication& application, Bytes data) {
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  ReadResult result;
  try {
    SerializeWorkspace(application, ar);
    // Reached only when nothing was thrown. A reader that stops early, or a test file with surplus
    // bytes, fails here even if the values read look right.
    EXPECT_EQ(0u, ar.BytesLeft());
  } catch (CArchiveException& e) {
    result.cause = e.m_cause;
  }
  // Taken after the catch, so the mark is reported for refused files as well as for those that
  // load.
  result.damaged = ar.IsDamaged() != FALSE;
  return result;
}

// The current form: eleven int32, the normal rectangle as left, right,
// top, bottom.
ByteBuilder& Placement(ByteBuilder& b, int show, RECT r, int length = 44) {
  // Length 44 is eleven times four bytes, followed by flags 0 and the show command. A caller can
  // pass another length; that changes the field alone, not the number of bytes written.
  b.Int32(length).Int32(0).Int32(show);
  b.Int32(-1).Int32(-1).Int32(-1).Int32(-1);
  // The order is not that of RECT: {10, 20, 210, 120} is written as 10, 210, 20, 120. The caller's
  // own builder is extended and returned, so a chain can go on after the placement.
  return b.Int32(r.left).Int32(r.right).Int32(r.top).Int32(r.bottom);
}

class WorkspaceFile : public DocumentTest {
 protected:
  UiTestDriver driver;
  WorkspaceApplication application;
};

// The folder is stored in Windows form and read back in the program's own;
// a file that kept the POSIX form reads the same.
TEST_F(WorkspaceFile, AnEmptyWorkspaceIsSeventeenBytesAndItsFolder) {
  application.state.folder = "/tessivo-no-such-entry-4711/Maps";
  const Bytes expected =
      ByteBuilder().Int32(1).Int8(0).String("C:\\tessivo-no-such-entry-4711\\Maps").Int32(0).Int32(0);
  const Bytes written = Write(application);
  EXPECT_EQ(expected, written);
  // The fixed fields take 4 + 1 + 4 + 4 = 13 bytes and the string 4 more besides its characters,
  // which makes 17. The 34 characters are "C:\" (3), the long name (26), a backslash and "Maps"
  // (4).
  EXPECT_EQ(17u + 34u, written.size());

  WorkspaceApplication reader;
  ASSERT_EQ(0, Read(reader, written).cause);
  EXPECT_EQ("/tessivo-no-such-entry-4711/Maps", reader.state.folder);
  // A fresh reader, so the folder left by the first load cannot make this check pass.
  WorkspaceApplication posixReader;
  ASSERT_EQ(0, Read(posixReader, ByteBuilder().Int32(1).Int8(0).String("/old/Maps").Int32(0).Int32(0)).cause);
  EXPECT_EQ("/old/Maps", posixReader.state.folder);
  EXPECT_TRUE(reader.state.documents.empty());
  EXPECT_EQ(nullptr, reader.state.libraryBar);
}

TEST_F(WorkspaceFile, MapAndOutlineViewsWriteTheirRecordsAndReadBack) {
  CPlexarDoc* document = NewDocument();
  docfakes::AddPage(document->m_Drawing, "First");
  CMapPage* second = docfakes::AddPage(document->m_Drawing, "Second");
  // Root and topic get different ids, 4 and 7, so the written bytes tell which of the two a view
  // stored. Both views show the topic, yet the map view must store 4 and the outline 7.
  second->GetRootGroup()->SetObjectId(4);
  CGroupObject* topic = docfakes::AddMember(second->GetRootGroup());
  topic->SetObjectId(7);
  document->SetPathName("/maps/plan.pxd", FALSE);

  TestFrame main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr));
  TestFrame frame;
  // This rectangle, not the 50 by 50 one of the map view inside, is what the map view's record
  // holds as its placement.
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_CHILD | WS_VISIBLE, CRect(10, 20, 210, 120), &main, 1));
  CPageContext context;
  context.m_Tool = 5;
  docfakes::RecordingMapView map;
  map.shown = topic;  // a group opened in the view: the page's root is stored
  map.context = &context;
  ASSERT_TRUE(map.Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &frame, AFX_IDW_PANE_FIRST));
  document->AddView(&map);
  // Views of other kinds are not stored.
  OtherView other;
  // Added between the two stored views, so the view count of 2 and the outline record directly
  // after the map record show that it was skipped.
  document->AddView(&other);
  // An outline in no frame: no placement, and a z-order past every window.
  docfakes::RecordingOutlineView outline;
  outline.current = topic;
  document->AddView(&outline);
  application.documents = {document};
  application.main = &main;
  application.state.folder = "/maps";

  // Placement appends to the temporary builder it is given and returns it, and the rest of the
  // chain continues there. The temporary lives until the full expression ends, so the conversion
  // to Bytes still finds it.
  const Bytes expected = Placement(ByteBuilder()
                                       .Int32(1)
                                       .Int8(0)
                                       .String("C:\\maps")
                                       .Int32(1)
                                       .String("C:\\maps\\plan.pxd")
                                       .Int32(2)
                                       // map view: kind, page, page root's id, tool, present
                                       .Int32(1)
                                       .Int32(1)
                                       .Int32(4)
                                       .Int32(5)
                                       .Int8(1),
                                   SW_SHOWNORMAL, RECT{10, 20, 210, 120})
                                 .Int32(0)  // the frame is the main window's first descendant
                                 // outline view: kind, page, object id, tool 0, no placement
                                 .Int32(3)
                                 .Int32(1)
                                 .Int32(7)
                                 .Int32(0)
                                 .Int8(0)
                                 .Int32(2)  // not found among the frame and the view
                                 .Int32(0);  // no libraries
  EXPECT_EQ(expected, Write(application));

  WorkspaceApplication reader;
  // The reader gets the hand-built bytes, not the output of Write, so an error made alike in
  // writing and reading cannot cancel itself out.
  ASSERT_EQ(0, Read(reader, expected).cause);
  ASSERT_EQ(1u, reader.state.documents.size());
  const CWorkspaceDocument& read = reader.state.documents[0];
  EXPECT_EQ("/maps/plan.pxd", read.path);
  ASSERT_EQ(2u, read.views.size());
  EXPECT_EQ(1, read.views[0].kind);
  EXPECT_EQ(5, read.views[0].tool);
  ASSERT_TRUE(read.views[0].hasPlacement);
  EXPECT_EQ(CRect(read.views[0].placement.rcNormalPosition), CRect(10, 20, 210, 120));
  EXPECT_EQ(3, read.views[1].kind);
  EXPECT_EQ(7, read.views[1].objectId);
  EXPECT_FALSE(read.views[1].hasPlacement);
  EXPECT_EQ(2, read.views[1].zOrder);

  // The views are locals while the document keeps pointers to them. They leave its list before the
  // scope ends, or the document would hold dangling pointers.
  document->RemoveView(&map);
  document->RemoveView(&other);
  document->RemoveView(&outline);
  // Destroying the main window takes its child windows, the frame and the map view, with it while
  // their C++ objects still exist.
  main.DestroyWindow();
}

TEST_F(WorkspaceFile, TheLibraryBarStateFollowsTheLibraryPaths) {
  TestFrame main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr));
  CWnd dock;
  // The expected placement {0, 0, 300, 40} is the rectangle of this window, the bar's parent. Its
  // id is the one given to the bar below as its last dock bar.
  ASSERT_TRUE(dock.CreateEx(0, nullptr, "dock", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 40), &main, 0xE81B));
  TestBar window;
  ASSERT_TRUE(window.Make(&dock));
  FakeLibraryBar bar;
  bar.window = &window;
  // The remembered positions are set by hand, so the expected numbers do not depend on the bar
  // ever having been dragged or docked.
  window.m_ptMRUFloatPos = CPoint(300, 200);
  window.m_rectMRUDockPos = CRect(0, 0, 160, 40);
  window.m_nMRUDockID = 0xE81B;
  application.bar = &bar;
  application.state.folder = "/w";
  application.state.libraryPaths.AddTail("/lib/flow.pxl");
  // The prefix shared by both expected files. It is const and copied for each, so the bytes added
  // for one do not reach the other.
  const ByteBuilder head =
      ByteBuilder().Int32(1).Int8(0).String("C:\\w").Int32(0).Int32(1).String("C:\\lib\\flow.pxl");

  // Without a dock context the bar cannot be placed: the flag 0 ends the file.
  EXPECT_EQ(Bytes(ByteBuilder(head).Int8(0)), Write(application));

  // This gives the bar the dock context that the first write lacked; nothing else changes between
  // the two writes.
  window.EnableDocking(CBRS_ALIGN_ANY);
  // A named builder, because Placement takes a non-const reference and the copy of the head needs
  // a name to be extended.
  ByteBuilder body = ByteBuilder(head).Int8(1);
  const Bytes expected = Placement(body, SW_SHOWNORMAL, RECT{0, 0, 300, 40})
                             .Int32(150).Int32(150).Int32(200).Int32(90).Int32(60).Int32(300)
                             .Int8(0)                  // docked
                             .Int32(300).Int32(200)     // last float position
                             .Int32(0).Int32(160).Int32(0).Int32(40)  // left, right, top, bottom
                             .Int32(0xE81B)
                             .Int8(1);
  EXPECT_EQ(expected, Write(application));

  WorkspaceApplication reader;
  ASSERT_EQ(0, Read(reader, expected).cause);
  ASSERT_EQ(1, reader.state.libraryPaths.GetCount());
  EXPECT_EQ("/lib/flow.pxl", reader.state.libraryPaths.GetHead());
  // An assertion, not an expectation: the next line dereferences the pointer.
  ASSERT_NE(nullptr, reader.state.libraryBar);
  const CLibraryBarRecord& record = *reader.state.libraryBar;
  EXPECT_TRUE(record.hasPlacement);
  EXPECT_TRUE(record.hasDockState);
  EXPECT_EQ(CSize(record.sizes[1]), CSize(200, 90));
  EXPECT_EQ(CPoint(record.floatPosition), CPoint(300, 200));
  EXPECT_EQ(CRect(record.dockedRect), CRect(0, 0, 160, 40));
  EXPECT_EQ(0xE81B, record.dockBarId);
  EXPECT_EQ(1, record.flag);
  main.DestroyWindow();
}

// Old-format files hold 36-byte placements: length, flags and showCmd are
// replaced, the four 16-bit positions dropped; the bar state is the
// placement alone.
TEST_F(WorkspaceFile, OldFormatPlacementsReadBackWithTheirDefaults) {
  ByteBuilder b;
  // The Int8(1) after the version marks the old format, which makes the reader expect the shorter
  // placements.
  b.Int32(1).Int8(1).String("C:\\OLD").Int32(1).String("C:\\OLD\\A.PXD").Int32(1);
  b.Int32(1).Int32(0).Int32(0).Int32(0).Int8(1);
  // Twelve bytes of header, eight of 16-bit positions and sixteen of rectangle make 36. The odd
  // header values 40, 2 and 3 must come back as 44, 0 and 1, and 1, 301, 2, 202 as the rectangle
  // (1, 2, 301, 202).
  b.Int32(40).Int32(2).Int32(3).Int16(5).Int16(6).Int16(7).Int16(8).Int32(1).Int32(301).Int32(2).Int32(202);
  b.Int32(0);
  b.Int32(1).String("C:\\OLD\\A.PXL").Int8(1);
  // The file ends with this placement. Since Read expects no bytes left and no exception, the
  // reader must not look for sizes or a dock state after it.
  b.Int32(0).Int32(0).Int32(0).Int16(0).Int16(0).Int16(0).Int16(0).Int32(0).Int32(150).Int32(0).Int32(400);

  ASSERT_EQ(0, Read(application, b).cause);
  EXPECT_EQ(1, application.state.oldFormat);
  ASSERT_EQ(1u, application.state.documents.size());
  ASSERT_EQ(1u, application.state.documents[0].views.size());
  const CWorkspaceView& view = application.state.documents[0].views[0];
  ASSERT_TRUE(view.hasPlacement);
  EXPECT_EQ(44u, view.placement.length);
  EXPECT_EQ(0u, view.placement.flags);
  EXPECT_EQ(1u, view.placement.showCmd);
  EXPECT_EQ(CPoint(view.placement.ptMinPosition), CPoint(-1, -1));
  EXPECT_EQ(CPoint(view.placement.ptMaxPosition), CPoint(-1, -1));
  EXPECT_EQ(CRect(view.placement.rcNormalPosition), CRect(1, 2, 301, 202));
  ASSERT_NE(nullptr, application.state.libraryBar);
  EXPECT_TRUE(application.state.libraryBar->hasPlacement);
  EXPECT_FALSE(application.state.libraryBar->hasDockState);

  // Writing the old form keeps the positions' low 16 bits.
  WINDOWPLACEMENT placement{44, 0, 1, {70000, -1}, {2, 3}, {1, 2, 3, 4}};
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  SerializeOldWindowPlacement(ar, placement);
  ar.Flush();
  const Bytes expected =
      ByteBuilder().Int32(44).Int32(0).Int32(1).Int16(70000 & 0xFFFF).Int16(-1).Int16(2).Int16(3).Int32(1).Int32(3)
          .Int32(2).Int32(4);
  EXPECT_EQ(expected, bytes::FileBytes(file));
}

// What a reader refuses, skips or does not keep. Each file holds one
// document with one view whose fields the case sets.
TEST_F(WorkspaceFile, DamagedFilesAreRefusedOrTheirBadPartsLeftOut) {
  // The defaults describe a view that loads in full, so each case differs from a good file in the
  // one field it names.
  struct View {
    int kind = 1;
    int page = 0;
    int length = 44;
    int show = SW_SHOWNORMAL;
    RECT rect{0, 0, 100, 80};
  };
  auto file = [](int version, const View& v) {
    ByteBuilder b;
    b.Int32(version).Int8(0).String("/w").Int32(1).String("/w/a.pxd").Int32(1);
    b.Int32(v.kind).Int32(v.page).Int32(0).Int32(0).Int8(1);
    Placement(b, v.show, v.rect, v.length).Int32(0);
    // The last zero is the library count; with no libraries, no bar state follows. The lambda's
    // auto return type drops the reference, so the caller gets a copy and not a reference to the
    // local builder.
    return b.Int32(0);
  };
  // Two documents, the second ending inside its view record: the first stays.
  auto cutInSecond = [] {
    ByteBuilder b;
    b.Int32(1).Int8(0).String("/w").Int32(2).String("/w/a.pxd").Int32(1);
    Placement(b.Int32(1).Int32(0).Int32(0).Int32(0).Int8(1), SW_SHOWNORMAL, RECT{0, 0, 100, 80}).Int32(0);
    // The second document gets its path, a view count of 1, kind 1 and page 0; the data stops
    // where the object id should follow.
    b.String("/w/b.pxd").Int32(1).Int32(1).Int32(0);
    return Bytes(b);
  };
  struct Case {
    const char* what;
    Bytes data;
    int cause;
    size_t views;  // kept views of the first document
    bool placement;
    bool damaged;
  };
  // Three outcomes: a bad version, a count that is negative or too large, or missing data throws.
  // A bad kind or page drops the whole view. A bad placement keeps the view without it. The last
  // two load on to the end and mark the archive damaged, while the exceptions leave that mark
  // unset.
  const Case cases[] = {
      {"a good file", file(1, {}), 0, 1, true, false},
      {"version 0", file(0, {}), 0, 1, true, false},
      {"version 2", file(2, {}), CArchiveException::generic, 0, false, false},
      {"a negative version", file(-1, {}), CArchiveException::generic, 0, false, false},
      {"view kind 2", file(1, {.kind = 2}), 0, 0, false, true},
      {"a negative page", file(1, {.page = -1}), 0, 0, false, true},
      {"a placement 40 bytes long", file(1, {.length = 40}), 0, 1, false, true},
      {"show command 99", file(1, {.show = 99}), 0, 1, false, true},
      {"an inverted rectangle", file(1, {.rect = {100, 0, 10, 80}}), 0, 1, false, true},
      {"a rectangle far off every screen", file(1, {.rect = {0, 0, 5000000, 80}}), 0, 1, false, true},
      {"a document count the data cannot hold",
       ByteBuilder().Int32(1).Int8(0).String("/w").Int32(0x10000000), CArchiveException::endOfFile, 0, false,
       false},
      {"a view count the data cannot hold",
       ByteBuilder().Int32(1).Int8(0).String("/w").Int32(1).String("/a").Int32(1000000),
       CArchiveException::endOfFile, 0, false, false},
      {"a library count the data cannot hold",
       ByteBuilder().Int32(1).Int8(0).String("/w").Int32(0).Int32(5000).String("/l.pxl"),
       CArchiveException::endOfFile, 0, false, false},
      {"a negative library count", ByteBuilder().Int32(1).Int8(0).String("/w").Int32(0).Int32(-3),
       CArchiveException::generic, 0, false, false},
      {"a file cut inside its second document", cutInSecond(), CArchiveException::endOfFile, 1, true, false},
  };
  for (const Case& c : cases) {
    WorkspaceApplication reader;
    const ReadResult result = Read(reader, c.data);
    EXPECT_EQ(c.cause, result.cause) << c.what;
    EXPECT_EQ(c.damaged, result.damaged) << c.what;
    // The document list may be empty after an exception, so it is checked before its first entry
    // is used. No document and a document without views both count as 0.
    const size_t views = reader.state.documents.empty() ? 0 : reader.state.documents[0].views.size();
    // Stops the test on a mismatch, because the next line indexes the first view on the strength
    // of this count.
    ASSERT_EQ(c.views, views) << c.what;
    if (views > 0) EXPECT_EQ(c.placement, reader.state.documents[0].views[0].hasPlacement != FALSE) << c.what;
  }
}

// Bar sizes must be positive and bounded; others take 150. A file of
// version 0 has no bar state at all.
TEST_F(WorkspaceFile, BarSizesOutOfRangeTakeTheDefault) {
  auto file = [](int version, int width) {
    ByteBuilder b;
    b.Int32(version).Int8(0).String("/w").Int32(0).Int32(1).String("/l.pxl");
    // Version 0 ends after the library paths, so the width is not used.
    if (version == 0) return b;
    b.Int8(1);
    Placement(b, SW_SHOWNORMAL, RECT{0, 0, 10, 10});
    b.Int32(width).Int32(120).Int32(150).Int32(150).Int32(150).Int32(150);
    // The bar is floating, followed by seven zeros: two for the float position, four for the
    // docked rectangle and one for the dock bar id. The last byte is the flag.
    return b.Int8(1).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int8(0);
  };
  struct Case {
    int width;
    int read;
    bool damaged;
  };
  // The cases sit on both sides of each limit: 1 and MaxBarSize are kept, 0 and MaxBarSize + 1
  // become 150 and mark the file damaged.
  for (const Case& c : {Case{1, 1, false}, Case{MaxBarSize, MaxBarSize, false}, Case{0, 150, true},
                        Case{-20, 150, true}, Case{MaxBarSize + 1, 150, true}}) {
    WorkspaceApplication reader;
    const ReadResult result = Read(reader, file(1, c.width));
    ASSERT_EQ(0, result.cause) << c.width;
    EXPECT_EQ(c.damaged, result.damaged) << c.width;
    ASSERT_NE(nullptr, reader.state.libraryBar) << c.width;
    EXPECT_EQ(c.read, reader.state.libraryBar->sizes[0].cx) << c.width;
    // Width and height are judged separately: a size of 0 by 120 reads as 150 by 120.
    EXPECT_EQ(120, reader.state.libraryBar->sizes[0].cy) << c.width;
    EXPECT_TRUE(reader.state.libraryBar->floating) << c.width;
  }
  WorkspaceApplication reader;
  ASSERT_EQ(0, Read(reader, file(0, 100)).cause);
  EXPECT_EQ(1, reader.state.libraryPaths.GetCount());
  EXPECT_EQ(nullptr, reader.state.libraryBar);
}

}  // namespace
