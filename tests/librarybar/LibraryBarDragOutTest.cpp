// Dragging a library item onto an open map: the map's first view makes the
// object and the document serves it, so targets see the server item's
// formats; the map gains a copy and the library keeps its item.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "libraries/CShapeLibrary.h"
#include "librarybar/CLibraryBar.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/COleDropTarget.h"
#include "tests/document/MapViewAndPrinterFakes.h"
#include "tests/view/MapBuildSupport.h"

namespace {

// The application's list of open documents: the fixture's map alone.
class LibraryDragOutDocuments : public FakePrinterApplication {
 public:
  explicit LibraryDragOutDocuments(CDocument* document) : m_document(document) {}
  int GetDocumentCount() override { return m_document != nullptr ? 1 : 0; }
  CDocument* GetDocument(int index) override { return index == 0 ? m_document : nullptr; }

 private:
  CDocument* m_document;
};

// A window on the way to the map that notes what the drag offers.
class LibraryDragOutProbe : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    ++entered;
    libraryObject = data->IsDataAvailable(static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Library Object")));
    embedSource = data->IsDataAvailable(EmbedSourceClipboardFormat());
    return DROPEFFECT_NONE;
  }
  int entered = 0;
  BOOL libraryObject = FALSE;
  BOOL embedSource = FALSE;
};

class LibraryBarDragOut : public map_build::MapBuildFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MapBuildFixture::SetUp());
    m_folder = std::filesystem::temp_directory_path() /
               ("tessivo-dragout-" + std::to_string(getpid()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(m_folder);
    ASSERT_TRUE(m_bar.Create("Libraries", m_main, 182, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT));
    m_bar.MoveWindow(0, 0, 200, 300);
    // A window of its own beside the main window.
    CRect main;
    m_main->GetWindowRect(&main);
    ASSERT_TRUE(m_probeWindow.CreateEx(0, nullptr, "probe", WS_POPUP | WS_VISIBLE, main.right + 10, 0, 50, 50,
                                       nullptr, nullptr));
    ASSERT_TRUE(m_probe.Register(&m_probeWindow));
  }
  void TearDown() override {
    m_probe.Revoke();
    m_probeWindow.DestroyWindow();
    m_bar.QueryCloseAll();
    m_bar.DestroyWindow();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    MapBuildFixture::TearDown();
  }
  // A library whose one item is a 40 x 20 box named "Box".
  void OpenBoxLibrary() {
    CShapeLibrary library;
    library.m_Title = "boxes";
    CShapeObject* box = AddBox(100, 100);
    CBitmap icon;
    icon.CreateBitmap(CShapeLibrary::IconSize, CShapeLibrary::IconSize, 1, 32, nullptr);
    ASSERT_EQ(library.AddItem(box->Clone(), -1, &icon), 0);
    library.GetItem(0)->m_Name = "Box";
    const std::string path = (m_folder / "boxes.pxl").string();
    ASSERT_EQ(1, library.SaveToFile(path.c_str()));
    ASSERT_TRUE(m_bar.OpenLibrary(path.c_str()));
  }
  // Drags the first item over the probe and drops it in the middle of the
  // map window.
  void DragFirstItemOntoTheMap() {
    const CPoint item = m_bar.GetItemRect(0).CenterPoint();
    CRect client;
    m_view->GetClientRect(&client);
    const CPoint onMap = client.CenterPoint();
    const HWND probe = m_probeWindow.m_hWnd;
    const HWND map = m_view->m_hWnd;
    // The first move leaves the place the drag starts from.
    m_driver.DuringDrag([=, this] { m_driver.MouseMove(m_bar.m_hWnd, CPoint(item.x + 20, item.y), MK_LBUTTON); });
    m_driver.DuringDrag([=, this] { m_driver.MouseMove(probe, CPoint(10, 10), MK_LBUTTON); });
    m_driver.DuringDrag([=, this] { m_driver.MouseMove(map, onMap, MK_LBUTTON); });
    m_driver.DuringDrag([=, this] { m_driver.MouseMove(map, CPoint(onMap.x + 1, onMap.y), MK_LBUTTON); });
    m_driver.DuringDrag([=, this] { m_driver.MouseUp(map, CPoint(onMap.x + 1, onMap.y)); });
    m_driver.MouseDown(m_bar.m_hWnd, item);
    m_driver.MouseMove(m_bar.m_hWnd, CPoint(item.x + 10, item.y), MK_LBUTTON);
    m_driver.Pump();
  }

  CLibraryBar m_bar;
  CWnd m_probeWindow;
  LibraryDragOutProbe m_probe;
  std::filesystem::path m_folder;
};

TEST_F(LibraryBarDragOut, WithAMapOpenTheItemIsServedByItsDocumentAndPlacedOnTheMap) {
  ASSERT_NO_FATAL_FAILURE(OpenBoxLibrary());
  LibraryDragOutDocuments documents(m_document);
  const int before = m_root->GetMemberCount();
  EXPECT_EQ(CLibraryBar::FindDragOutView(), m_view);
  DragFirstItemOntoTheMap();
  EXPECT_EQ(m_probe.entered, 1);
  EXPECT_TRUE(m_probe.libraryObject);
  EXPECT_TRUE(m_probe.embedSource) << "the document's server item offers its own data";
  EXPECT_EQ(m_root->GetMemberCount(), before + 1) << "a copy on the map";
  CShapeLibrary* library = m_bar.GetLibrary(m_bar.GetCurrentLibrary());
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->GetItemCount(), 1) << "a drop on a map leaves the item";
}

TEST_F(LibraryBarDragOut, WithoutAnOpenDocumentTheBarWritesTheDataItself) {
  ASSERT_NO_FATAL_FAILURE(OpenBoxLibrary());
  LibraryDragOutDocuments documents(nullptr);
  const int before = m_root->GetMemberCount();
  DragFirstItemOntoTheMap();
  EXPECT_EQ(m_probe.entered, 1);
  EXPECT_TRUE(m_probe.libraryObject);
  EXPECT_FALSE(m_probe.embedSource);
  EXPECT_EQ(m_root->GetMemberCount(), before + 1) << "the map reads the bar's data the same way";
  EXPECT_EQ(m_bar.GetLibrary(m_bar.GetCurrentLibrary())->GetItemCount(), 1);
}

}  // namespace
