// The application's start and loop: InitInstance, idle processing while
// the queue is empty, and the end of the program when the main frame goes.
#include "tests/platform/ui/FrameworkFixture.h"

namespace fw {
namespace {

class CLoopApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    auto* frame = new CFrameWnd;
    if (!frame->LoadFrame(kMainFrameId)) return FALSE;
    m_pMainWnd = frame;
    CCommandLineInfo info;
    ParseCommandLine(info);
    m_command = info.m_nShellCommand;
    // Closing the frame is the first thing the loop will find to do.
    frame->PostMessage(WM_CLOSE);
    return TRUE;
  }
  BOOL OnIdle(LONG count) override {
    m_idleCounts.push_back(count);
    return CWinApp::OnIdle(count);
  }
  int ExitInstance() override {
    m_exited = true;
    return CWinApp::ExitInstance() + 40;
  }

  std::vector<LONG> m_idleCounts;
  CCommandLineInfo::ShellCommand m_command = CCommandLineInfo::FileNothing;
  bool m_exited = false;
};

TEST(FrameworkRunLoop, RunsUntilTheMainFrameCloses) {
  UiTestDriver driver;
  ScopedRegistryStore registry;
  AfxSetResourceTables(&TestResources());
  CLoopApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  const char* argv[] = {"tessivo", "/dde"};
  EXPECT_EQ(AfxWinMain(2, argv), 40);
  EXPECT_TRUE(app.m_exited);
  EXPECT_EQ(app.m_command, CCommandLineInfo::FileDDE);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  ASSERT_GE(app.m_idleCounts.size(), 2u);
  EXPECT_EQ(app.m_idleCounts[0], 0);
  EXPECT_EQ(app.m_idleCounts[1], 1) << "idle goes on while OnIdle asks for more";
  EXPECT_FALSE(app.IsRunning());
  AfxSetResourceTables(nullptr);
}

// A store that only counts the times it is asked to write its file.
class CFlushCountingStore : public CRegistryStore {
 public:
  bool Flush() override {
    ++flushes;
    return true;
  }
  int flushes = 0;
};

class CIdleFlushApp : public CLoopApp {
 public:
  explicit CIdleFlushApp(CFlushCountingStore& store) : m_store(store) {}
  BOOL OnIdle(LONG count) override {
    const int before = m_store.flushes;
    const BOOL more = CLoopApp::OnIdle(count);
    m_flushedAt.push_back(m_store.flushes - before);
    return more;
  }
  CFlushCountingStore& m_store;
  std::vector<int> m_flushedAt;
};

// The registry keeps what the program writes in memory; each turn of the
// loop, once, writes it out.
TEST(FrameworkRunLoop, EachIdleTurnWritesTheRegistryOnce) {
  UiTestDriver driver;
  CFlushCountingStore store;
  InstallRegistryStore install(store);
  AfxSetResourceTables(&TestResources());
  {
    CIdleFlushApp app(store);
    const char* argv[] = {"tessivo"};
    AfxWinMain(1, argv);
    ASSERT_GE(app.m_flushedAt.size(), 2u);
    EXPECT_EQ(app.m_flushedAt[0], 1);
    EXPECT_EQ(app.m_flushedAt[1], 0) << "the later calls of the same turn do not write again";
  }
  AfxSetResourceTables(nullptr);
}

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Once its loop first goes idle, the program is left alone for two seconds
// and then closed from another thread, which notes the processor time the
// program took meanwhile.
class CIdleApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    auto* frame = new CFrameWnd;
    if (!frame->LoadFrame(kMainFrameId)) return FALSE;
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    return TRUE;
  }
  BOOL OnIdle(LONG count) override {
    if (!m_watcher.joinable()) {
      const HWND frame = m_pMainWnd->GetSafeHwnd();
      m_watcher = std::thread([this, frame] {
        const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double wall = Seconds(CLOCK_MONOTONIC);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        m_idleShare = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu) / (Seconds(CLOCK_MONOTONIC) - wall);
        ::PostMessage(frame, WM_CLOSE, 0, 0);
      });
    }
    return CWinApp::OnIdle(count);
  }

  std::thread m_watcher;
  double m_idleShare = -1;
};

TEST(FrameworkRunLoop, AnIdleLoopSleeps) {
  UiTestDriver driver;
  ScopedRegistryStore registry;
  AfxSetResourceTables(&TestResources());
  CIdleApp app;
  const char* argv[] = {"tessivo"};
  EXPECT_EQ(AfxWinMain(1, argv), 0);
  ASSERT_TRUE(app.m_watcher.joinable());
  app.m_watcher.join();
  EXPECT_GE(app.m_idleShare, 0.0);
  EXPECT_LT(app.m_idleShare, 0.02) << "share of a core used while idle";
  AfxSetResourceTables(nullptr);
}

}  // namespace
}  // namespace fw
