// FTP transfers against the tests' loopback server (tests/support/
// loopback_ftpd.py): a download and an upload of 1 MB and 50 MB through the
// transfer worker, whose loop moves 1024-byte blocks and reports each to the
// progress dialog, beside a plain libcurl transfer of the same file. Reports
// MB/s; the two figures side by side show whether the small blocks slow
// large maps. Skipped (with the reason) where the server cannot start.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "document/FtpMessages.h"
#include "exchange/ftp/CFTPTransfaringThread.h"
#include "platform/shell/Resources.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/Threads.h"
#include "resources/resource.h"
#include "tests/support/LoopbackFtpServer.h"

namespace {

namespace fs = std::filesystem;

loopbackftp::Server& FtpBenchServer() {
  static loopbackftp::Server server;
  return server;
}

// The local side's files, in a folder of their own that goes with the
// program; empty when none could be made.
class FtpBenchFolder {
 public:
  FtpBenchFolder() {
    char pattern[] = "/tmp/tessivo-ftp-bench-XXXXXX";
    if (mkdtemp(pattern) != nullptr) m_path = pattern;
  }
  ~FtpBenchFolder() {
    std::error_code ignored;
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
  }
  FtpBenchFolder(const FtpBenchFolder&) = delete;
  FtpBenchFolder& operator=(const FtpBenchFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

const std::string& FtpBenchLocalFolder() {
  static FtpBenchFolder folder;
  return folder.Path();
}

void FtpBenchWriteFile(const std::string& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131) & 0xFF);
  for (std::size_t written = 0; written < bytes; written += block.size())
    out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - written)));
}

// One transfer through the worker, the user-interface thread pumped until
// it ends; false when it did not end in time.
bool FtpBenchWorkerTransfer(UiTestDriver& driver, int download, const std::string& remote, const std::string& local) {
  loopbackftp::Server& server = FtpBenchServer();
  auto* worker = static_cast<CFTPTransfaringThread*>(
      AfxBeginThread(RUNTIME_CLASS(CFTPTransfaringThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
  if (worker == nullptr) return false;
  worker->SetConnection(download, "127.0.0.1", server.User().c_str(), server.Password().c_str(), server.Port());
  worker->AddFile(remote.c_str(), local.c_str());
  HANDLE handle = worker->m_hThread;
  worker->ResumeThread();
  for (int i = 0; i < 120000 && !WaitForThread(handle, 1); ++i) driver.Pump();
  driver.Pump();
  return WaitForThread(handle, 0) != FALSE;
}

std::size_t FtpBenchCurlWrite(char* data, std::size_t size, std::size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

std::size_t FtpBenchCurlRead(char* data, std::size_t size, std::size_t count, void* file) {
  return std::fread(data, size, count, static_cast<FILE*>(file));
}

// The same transfer with libcurl's easy interface and its own buffers.
bool FtpBenchCurlTransfer(int download, const std::string& remote, const std::string& local) {
  loopbackftp::Server& server = FtpBenchServer();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  const std::string url = "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/" + remote;
  FILE* file = std::fopen(local.c_str(), download ? "wb" : "rb");
  if (file == nullptr) {
    curl_easy_cleanup(curl);
    return false;
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERNAME, server.User().c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, server.Password().c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  if (download) {
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FtpBenchCurlWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
  } else {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &FtpBenchCurlRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
  }
  const CURLcode result = curl_easy_perform(curl);
  std::fclose(file);
  curl_easy_cleanup(curl);
  return result == CURLE_OK;
}

// args: megabytes, 1 download / 0 upload, 1 worker / 0 plain libcurl.
void BM_FtpTransfer(benchmark::State& state) {
  loopbackftp::Server& server = FtpBenchServer();
  if (!server.Running()) {
    state.SkipWithError(("no FTP server on loopback: " + server.Why()).c_str());
    return;
  }
  if (FtpBenchLocalFolder().empty()) {
    state.SkipWithError("no temporary folder for the local files");
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const int download = static_cast<int>(state.range(1));
  const bool worker = state.range(2) != 0;
  AfxSetResourceTables(&TessivoResourceTables());
  UiTestDriver driver;
  // Downloaded maps are announced to the user-interface thread; nothing
  // opens them here.
  AfxSetThreadMessageHandler([](MSG* msg) -> BOOL {
    if (msg->message == WM_FTP_FILE_DOWNLOADED) {
      delete reinterpret_cast<CFtpDownloadRecord*>(msg->lParam);
      return TRUE;
    }
    if (msg->message == WM_FTP_SHOW_DIALOG) {
      delete reinterpret_cast<CFtpDialogRecord*>(msg->lParam);
      return TRUE;
    }
    return FALSE;
  });
  const std::string name = "bench" + std::to_string(state.range(0)) + ".pxd";
  const std::string local = FtpBenchLocalFolder() + "/" + name;
  const std::string remote = server.Home() + "/" + name;
  if (download) {
    FtpBenchWriteFile(remote, bytes);
  } else {
    FtpBenchWriteFile(local, bytes);
  }
  for (auto _ : state) {
    // An upload replaces the file each time without the overwrite question.
    if (!download) {
      state.PauseTiming();
      fs::remove(remote);
      state.ResumeTiming();
    }
    const bool ok = worker ? FtpBenchWorkerTransfer(driver, download, name, local)
                           : FtpBenchCurlTransfer(download, name, local);
    if (!ok) {
      state.SkipWithError("the transfer did not end");
      break;
    }
  }
  AfxSetThreadMessageHandler(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(bytes) / 1e6,
                                              benchmark::Counter::kIsRate);
  fs::remove(local);
}

BENCHMARK(BM_FtpTransfer)
    ->ArgNames({"MB", "download", "worker"})
    ->ArgsProduct({{1, 50}, {1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
