// Drags between two processes under a real X server: one process drags its
// data out of its windows through the toolkit (text, a picture and a
// registered format, as text/plain, image/png and the format's name), the
// other takes the drop on a window's drop target as another program's data.
// Each side is a process of this test program in a role of its own; the
// pointer is driven by xdotool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/GlobalMemory.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/COleDropTarget.h"
#include "tests/support/ChildProcess.h"


namespace {

namespace fs = std::filesystem;
using child_process::Child;
using child_process::HaveTool;
using Clock = std::chrono::steady_clock;

constexpr const char* kRoleVariable = "TESSIVO_DRAG_ROLE";
constexpr const char* kOutputVariable = "TESSIVO_DRAG_OUTPUT";
const char* const kOwnText = "A topic dragged out";
const char* const kNamedFormat = "Tessivo Drag Test";
const char* const kNamedBytes = "named bytes";

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  const fs::path partial = path.string() + ".part";
  std::ofstream(partial, std::ios::binary) << text;
  fs::rename(partial, path);
}

// Runs the toolkit's events until done answers true or the time is up.
template <class Done>
bool PumpUntil(Done done, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    PumpMessages();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// ---- The roles, each run in a process of its own ----

// A drop target that writes what was dropped on it.
class RecordingTarget : public COleDropTarget {
 public:
  explicit RecordingTarget(fs::path output) : m_output(std::move(output)) {}
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override { return Answer(data); }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override { return Answer(data); }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override {
    std::string text;
    if (HGLOBAL block = data->GetGlobalData(CF_TEXT)) {
      const char* bytes = static_cast<const char*>(GlobalLock(block));
      if (bytes != nullptr) text.assign(bytes, strnlen(bytes, GlobalSize(block)));
      GlobalUnlock(block);
      GlobalFree(block);
    }
    std::string picture = "none";
    STGMEDIUM medium{};
    FORMATETC bitmap{};
    bitmap.cfFormat = CF_BITMAP;
    bitmap.dwAspect = DVASPECT_CONTENT;
    bitmap.lindex = -1;
    bitmap.tymed = TYMED_GDI;
    if (data->GetData(CF_BITMAP, &medium, &bitmap) && medium.hBitmap != nullptr) {
      BITMAP info{};
      GetObject(medium.hBitmap, sizeof info, &info);
      picture = std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight);
      ReleaseStgMedium(&medium);
    }
    std::string named;
    if (HGLOBAL block = data->GetGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormat(kNamedFormat)))) {
      const char* bytes = static_cast<const char*>(GlobalLock(block));
      if (bytes != nullptr) named.assign(bytes, GlobalSize(block));
      GlobalUnlock(block);
      GlobalFree(block);
    }
    WriteFile(m_output, "text=" + text + "\npicture=" + picture + "\nnamed=" + named + "\n");
    return TRUE;
  }

 private:
  static DROPEFFECT Answer(COleDataObject* data) {
    return data->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  fs::path m_output;
};

// This process's window with a drop target.
void RunOleTarget(const fs::path& output) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "ole target", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  RecordingTarget target(output);
  ASSERT_TRUE(target.Register(&window));
  PumpUntil([] { return false; }, std::chrono::seconds(1));
  WriteFile(output.string() + ".ready", "ready");
  PumpUntil([&] { return fs::exists(output); }, std::chrono::seconds(60));
  target.Revoke();
}

void OfferPictureAndNamed(COleDataSource& source);

// This process's data, dragged from its window once the button goes down
// there: text and, unless textOnly, a 30 by 20 picture and a registered
// format.
void RunOleSource(const fs::path& output, bool textOnly) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "ole source", WS_POPUP | WS_VISIBLE, CRect(500, 0, 800, 300), nullptr, 0));
  PumpUntil([] { return false; }, std::chrono::seconds(1));
  WriteFile(output.string() + ".ready", "ready");
  ASSERT_TRUE(PumpUntil([] { return (GetKeyState(VK_LBUTTON) & 0x8000) != 0; }, std::chrono::seconds(60)));
  auto* source = new COleDataSource;
  const std::string text = kOwnText;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  source->CacheGlobalData(CF_TEXT, block);
  if (!textOnly) OfferPictureAndNamed(*source);
  const DROPEFFECT effect = source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
  source->InternalRelease();
  WriteFile(output.string() + ".effect", std::to_string(effect));
  PumpUntil([] { return false; }, std::chrono::seconds(1));
}

void OfferPictureAndNamed(COleDataSource& source) {
  std::vector<BYTE> bits(30 * 20 * 4, 0x80);
  STGMEDIUM picture{};
  picture.tymed = TYMED_GDI;
  picture.hBitmap = CreateBitmap(30, 20, 1, 32, bits.data());
  FORMATETC format{};
  format.cfFormat = CF_BITMAP;
  format.dwAspect = DVASPECT_CONTENT;
  format.lindex = -1;
  format.tymed = TYMED_GDI;
  source.CacheData(CF_BITMAP, &picture, &format);
  const std::string named = kNamedBytes;
  HGLOBAL namedBlock = GlobalAlloc(GMEM_MOVEABLE, named.size());
  std::memcpy(GlobalLock(namedBlock), named.data(), named.size());
  GlobalUnlock(namedBlock);
  source.CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormat(kNamedFormat)), namedBlock);
}

// The role this process was started in, when it was.
TEST(SystemDragRole, Run) {
  const char* role = std::getenv(kRoleVariable);
  const char* output = std::getenv(kOutputVariable);
  if (role == nullptr || output == nullptr) GTEST_SKIP() << "run only as a side of a drag between processes";
  const std::string name = role;
  // A hidden window of ours makes the toolkit's application for every role.
  CWnd anchor;
  ASSERT_TRUE(anchor.CreateEx(0, nullptr, "anchor", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
  if (name == "ole-target") {
    RunOleTarget(output);
  } else if (name == "ole-source" || name == "ole-text-source") {
    RunOleSource(output, name == "ole-text-source");
  } else {
    FAIL() << "no role " << name;
  }
}

// ---- The driving side ----

bool WaitForFile(const fs::path& path, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// An X server of its own, and the two sides of a drag on it.
class SystemDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("Xvfb") || !HaveTool("xdotool") || !HaveTool("xwininfo"))
      GTEST_SKIP() << "Xvfb, xdotool or xwininfo is not installed";
    m_folder = fs::temp_directory_path() / ("tessivo-drag-" + std::to_string(getpid()));
    fs::create_directories(m_folder);
    m_server = std::make_unique<child_process::XServer>(71, "1024x768x24");
    m_display = m_server->Name();
    ASSERT_FALSE(m_display.empty()) << "no X server could be started";
  }
  void TearDown() override {
    m_sides.clear();
    m_server.reset();
    std::error_code ignored;
    if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
  }

  void StartSide(const std::string& role, const fs::path& output) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    m_sides.push_back(std::make_unique<Child>(
        std::vector<std::string>{self, "--gtest_filter=SystemDragRole.Run"},
        std::map<std::string, std::string>{{kRoleVariable, role},
                                           {kOutputVariable, output.string()},
                                           {"DISPLAY", m_display},
                                           // A side runs its one role whichever
                                           // shard of this program started it.
                                           {"GTEST_TOTAL_SHARDS", "1"},
                                           {"GTEST_SHARD_INDEX", "0"},
                                           {"QT_QPA_PLATFORM", "xcb"},
                                           {"XDG_RUNTIME_DIR", m_folder.string()}}));
    ASSERT_TRUE(m_sides.back()->Started());
  }

  // Presses in the source window, drags over to the target window in
  // steps and lets go there.
  void DragAcross() {
    std::string command = "DISPLAY=" + m_display + " xdotool mousemove 650 150 sleep 0.3 mousedown 1 sleep 0.3";
    for (int x = 640; x >= 200; x -= 20) command += " mousemove " + std::to_string(x) + " 150 sleep 0.05";
    command += " sleep 0.5 mousemove 205 152 sleep 0.5 mouseup 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  fs::path m_folder;
  std::string m_display;
  std::unique_ptr<child_process::XServer> m_server;
  std::vector<std::unique_ptr<Child>> m_sides;
};

TEST_F(SystemDrag, DataDraggedOutOfOneProcessLandsOnAnothersDropTarget) {
  const fs::path dropped = m_folder / "dropped.txt";
  const fs::path source = m_folder / "source.txt";
  ASSERT_NO_FATAL_FAILURE(StartSide("ole-target", dropped));
  ASSERT_NO_FATAL_FAILURE(StartSide("ole-source", source));
  ASSERT_TRUE(WaitForFile(dropped.string() + ".ready", std::chrono::seconds(60)));
  ASSERT_TRUE(WaitForFile(source.string() + ".ready", std::chrono::seconds(60)));
  ASSERT_NO_FATAL_FAILURE(DragAcross());
  ASSERT_TRUE(WaitForFile(dropped, std::chrono::seconds(30))) << "nothing was dropped";
  // The text as text/plain, the picture as PNG read back as a bitmap, the
  // registered format under its name.
  EXPECT_EQ(FileText(dropped), std::string("text=") + kOwnText + "\npicture=30x20\nnamed=" + kNamedBytes + "\n");
  ASSERT_TRUE(WaitForFile(source.string() + ".effect", std::chrono::seconds(30)));
  EXPECT_EQ(FileText(source.string() + ".effect"), std::to_string(DROPEFFECT_COPY)) << "the other side copied";
}

}  // namespace
